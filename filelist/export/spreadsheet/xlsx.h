// The table as an Office Open XML workbook (SpreadsheetML) with one sheet.
// Every part is one line of XML, UTF-8 without a byte-order mark.
#pragma once

#include <string>

#include "filelist/export/spreadsheet/spreadsheet.h"

namespace qb {

class TDocXLSXMinimal : public TDocBaseSpreadsheetMinimal {
 public:
  // (cell reference, link target) of the last sheet text, in cell order.
  TStrStrArray Hyperlinks;

  // Writes the package onto fileName; the old file is replaced only when
  // the new one is complete. False with LastError() on any failure, on a
  // table over the sheet limits (nothing written) and on a cancel.
  bool SaveToFile(const std::string& fileName);

  // The texts of the parts, byte for byte as saved.
  std::string GetContentTypesXML() const;
  std::string GetRelsXML() const;
  std::string GetCoreXML() const;
  std::string GetAppXML() const;
  std::string GetWorkbookRelsXML() const;
  std::string GetWorkbookXML() const;
  std::string GetStylesXML() const;
  // Fills Hyperlinks as a side effect.
  std::string GetSheetXML();
  // The sheet's relationships; from Hyperlinks of the last sheet text.
  std::string GetSheetRelsXML() const;
  bool NeedsStyles() const { return spec_.NeedsStyles(); }

  // SheetName as Excel accepts it: "[]:*?/\" become "_", at most 31
  // characters, never empty.
  std::string ExcelSheetName() const;

 private:
  // The sheet part; false on a cancel. Each of the others writes one
  // element of it.
  bool WriteSheet(TTextSink& sink, bool withProgress);
  void WriteSheetView(std::string& out) const;  // zoom and frozen panes
  void WriteColumns(std::string& out) const;    // widths
  // The rows; fills Hyperlinks. colPart: the sheet has a column element.
  bool WriteSheetData(TTextSink& sink, bool withProgress, bool colPart);
  void WriteHyperlinks(TTextSink& sink) const;
};

}  // namespace qb
