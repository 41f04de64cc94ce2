/*
 * Keeps table rows and turns them into DIF text: a header with title and sizes, one tuple per row,
 * then EOD. Saving builds the whole text in memory before the file is written.
 */
#include "filelist/spreadsheet/dif.h"

#include "core/errors.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "filelist/spreadsheet/spreadsheet.h"

namespace qb {

namespace {

// Invalid UTF-8 is replaced before quoting, and inner quotes are doubled: a"b becomes "a""b".
void AppendQuoted(std::string& out, std::string_view text) {
  const std::string valid = utf8::MakeValid(text);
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

std::string TDocDIF::GetText() const {
  // The first row alone decides the declared column count, so the rows should be equally wide.
  const std::size_t columns = rows_.empty() ? 0 : rows_[0].size();
  std::string s = "TABLE\r\n0,1\r\n";
  // The title is quoted like a cell: a quote in it would end the string.
  AppendQuoted(s, SheetName);
  s += "\r\nVECTORS\r\n0," + std::to_string(columns) + "\r\n\"\"\r\nTUPLES\r\n0," +
       std::to_string(rows_.size()) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\n";
  for (const auto& row : rows_) {
    s += "BOT\r\n";
    for (const auto& cell : row) {
      // Each cell is written as a string, numbers included.
      s += "1,0\r\n";
      AppendQuoted(s, cell);
      s += "\r\n";
    }
    s += "-1,0\r\n";
  }
  return s + "EOD";
}

bool TDocDIF::SaveToFile(const std::string& fileName) {
  // Cleared first, so the error describes the latest save; both a false return and a FileError
  // fill it.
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
