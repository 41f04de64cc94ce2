// The table as an OpenDocument spreadsheet (ODF 1.2) with one table. Every
// XML entry is one line, UTF-8 without a byte-order mark.
#pragma once

#include <string>

#include "filelist/export/spreadsheet/spreadsheet.h"

namespace qb {

class TDocODSMinimal : public TDocBaseSpreadsheetMinimal {
 public:
  // Writes the package onto fileName (mimetype first and stored); the old
  // file is replaced only when the new one is complete. False with
  // LastError() on any failure, on a table over the sheet limits (nothing
  // written) and on a cancel.
  bool SaveToFile(const std::string& fileName);

  std::string GetContentXML();
  std::string GetManifestXML() const;
  std::string GetSettingsXML() const;
  // A freeze position or the zoom is above 0.
  bool NeedsSettings() const {
    return FreezePositionVertical > 0 || FreezePositionHorizontal > 0 || Zoom > 0;
  }

 private:
  // The content part; false on a cancel. Each of the others writes one
  // element of it.
  bool WriteContent(TTextSink& sink, bool withProgress);
  void WriteAutomaticStyles(std::string& out) const;  // column widths, cell alignments
  void WriteTableColumns(std::string& out) const;
  bool WriteRows(TTextSink& sink, bool withProgress);
};

}  // namespace qb
