// The table in the Data Interchange Format: a header section, then one
// tuple per row; every cell is a string value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/basic.h"
#include "filelist/export/spreadsheet/columnspec.h"

namespace qb {

// The parts of the text: the header for a table of rows x columns, one
// row's tuple; "EOD" ends the text.
void AppendDifHeader(std::string& out, std::string_view sheetName, std::size_t columns,
                     std::size_t rows);
void AppendDifRow(std::string& out, const TStrArray& cells);

class TDocDIF {
 public:
  std::int32_t Encoding = 65001;  // code page of the saved file
  std::string SheetName = "Sheet";

  // Held beside the other writers' specifications; the DIF text does not
  // use it.
  TColumnSpecificationObj& ColumnSpecifications() { return spec_; }

  // Replaces the table, then pads every row to the longest (the moving
  // form takes it without a copy).
  void SetData(const TStrArray2D& rows);
  void SetData(TStrArray2D&& rows);
  void AddRows(const TStrArray2D& rows);

  // CR LF after every line but the last ("EOD"). Texts are quoted with
  // inner quotes doubled; bytes that are not UTF-8 take their Latin-1
  // reading; control characters and line separators become U+FFFD, so every
  // string item stays on its one line.
  std::string GetText() const;

  // Writes GetText() in Encoding without a byte-order mark by a safe
  // write. False with LastError() on any failure; the old file then stays.
  bool SaveToFile(const std::string& fileName);
  const std::string& LastError() const { return lastError_; }

 private:
  TStrArray2D rows_;
  TColumnSpecificationObj spec_;
  std::string lastError_;
};

}  // namespace qb
