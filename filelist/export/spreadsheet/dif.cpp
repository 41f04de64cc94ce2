#include "filelist/export/spreadsheet/dif.h"

#include "core/errors.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "filelist/export/spreadsheet/spreadsheet.h"

namespace qb {

namespace {

// A string item is one line: a reader of DIF goes line by line, so a line
// break (or any control character) in a cell would cost it its place.
// They are written as U+FFFD.
void AppendQuoted(std::string& out, std::string_view text) {
  const std::string valid = utf8::ReplaceControls(text);
  out += '"';
  for (char c : valid) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

void TDocDIF::SetData(const TStrArray2D& rows) {
  rows_.clear();
  AddRows(rows);
}

void TDocDIF::SetData(TStrArray2D&& rows) { SetTableRows(rows_, std::move(rows)); }

void TDocDIF::AddRows(const TStrArray2D& rows) { AddTableRows(rows_, rows); }

void AppendDifHeader(std::string& out, std::string_view sheetName, std::size_t columns,
                     std::size_t rows) {
  out += "TABLE\r\n0,1\r\n";
  // The title is quoted like a cell: a quote in it would end the string.
  AppendQuoted(out, sheetName);
  out += "\r\nVECTORS\r\n0," + std::to_string(columns) + "\r\n\"\"\r\nTUPLES\r\n0," +
         std::to_string(rows) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\n";
}

void AppendDifRow(std::string& out, const TStrArray& cells) {
  out += "BOT\r\n";
  for (const auto& cell : cells) {
    out += "1,0\r\n";
    AppendQuoted(out, cell);
    out += "\r\n";
  }
  out += "-1,0\r\n";
}

std::string TDocDIF::GetText() const {
  std::string s;
  AppendDifHeader(s, SheetName, rows_.empty() ? 0 : rows_[0].size(), rows_.size());
  for (const auto& row : rows_) AppendDifRow(s, row);
  return s + "EOD";
}

bool TDocDIF::SaveToFile(const std::string& fileName) {
  lastError_.clear();
  try {
    if (SaveTextFile(GetText(), fileName, Encoding, false, false)) return true;
    lastError_ = "cannot create " + fileName;
  } catch (const FileError& e) {
    lastError_ = e.what();
  }
  return false;
}

}  // namespace qb
