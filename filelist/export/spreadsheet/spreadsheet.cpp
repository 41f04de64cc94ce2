/*
 * Holds the table that the spreadsheet writers share, sorts cell texts into typed values and turns
 * a list of package parts into a finished file. Rows come either from the held table, kept
 * rectangular by padding, or from a row source, which takes precedence once its ForEach is set. A
 * writer's stream routine pulls its rows through ForEachRow while SavePackage runs it. SavePackage
 * writes the parts in list order into a temporary folder, packs them there and copies the package
 * onto the target last, so a failure before that step leaves the target alone.
 */
#include "filelist/export/spreadsheet/spreadsheet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/datetime.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "core/zipobjects.h"

namespace qb {

// Rows of 2, 5 and 3 cells all end up with 5. ColumnCount and ContentWidth rely on this: the first
// looks at row 0 alone, the second indexes the rows without a bounds check.
void PadRows(TStrArray2D& rows) {
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  for (auto& r : rows)
    if (r.size() < width) r.resize(width);
}

// to_chars ignores the locale, so the separator is a point everywhere. Rounding to 15 digits hides
// binary noise: 0.1 + 0.2 gives 0.3.
std::string FormatGeneral15(double value) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  if (s == "-0") s = "0";
  return s;
}

// For Text and Formula, value keeps whatever an earlier call left in it, so a caller has to use
// the cell text for these two kinds.
TCellKind ClassifyCell(TCSDataType type, std::string_view text, std::string& value) {
  switch (type) {
    // Only integers become numbers here; "1,5" stays text, though a number column would convert
    // it.
    case csDataDynamic:
      if (IsIntegerText(text)) {
        value.assign(text);
        return TCellKind::Number;
      }
      break;
    case csDataNumber:
      // An integer is copied as written; going through a double would round it to 15 digits.
      if (IsIntegerText(text)) {
        value.assign(text);
        return TCellKind::Number;
      }
      // In a number column "50%" stays text, whereas a percentage column turns it into 0.5.
      if (text.find('%') == std::string_view::npos &&
          TDocBaseSpreadsheetMinimal::NormalizeNumber(text, value))
        return TCellKind::Number;
      break;
    case csDataPercentage:
      if (TDocBaseSpreadsheetMinimal::NormalizeNumber(text, value)) return TCellKind::Percentage;
      break;
    case csDataDate:
      if (IsValidISODate(text, "-")) {
        value.assign(text);
        return TCellKind::Date;
      }
      break;
    case csDataBoolean:
      // The comparison is exact, so "TRUE" remains text.
      if (text == "true" || text == "1" || text == "false" || text == "0") {
        value = text == "true" || text == "1" ? "1" : "0";
        return TCellKind::Boolean;
      }
      break;
    case csDataFormula: return TCellKind::Formula;
    default: break;
  }
  return TCellKind::Text;
}

void TDocBaseSpreadsheetMinimal::SetData(const TStrArray2D& rows) {
  rows_.clear();
  AddRows(rows);
}

void TDocBaseSpreadsheetMinimal::SetData(TStrArray2D&& rows) { SetTableRows(rows_, std::move(rows)); }

void TDocBaseSpreadsheetMinimal::AddRows(const TStrArray2D& rows) { AddTableRows(rows_, rows); }

TCSDataTypeArr TDocBaseSpreadsheetMinimal::GetColumnDataTypes() const {
  // Specifications past the last table column are ignored, and columns past the last specification
  // keep this fallback.
  TCSDataTypeArr types(static_cast<std::size_t>(ColumnCount()),
                       DynamicCellFormat ? csDataDynamic : csDataDefault);
  for (std::size_t i = 0; i < types.size() && i < spec_.Columns().size(); ++i)
    if (spec_.Columns()[i].DataType != csDataDefault) types[i] = spec_.Columns()[i].DataType;
  return types;
}

TCSAlignmentArr TDocBaseSpreadsheetMinimal::GetColumnAlignments() const {
  TCSAlignmentArr al(static_cast<std::size_t>(ColumnCount()), csAlignDefault);
  for (std::size_t i = 0; i < al.size() && i < spec_.Columns().size(); ++i)
    if (spec_.Columns()[i].Alignment != csAlignDefault) al[i] = spec_.Columns()[i].Alignment;
  return al;
}

bool TDocBaseSpreadsheetMinimal::NormalizeNumber(std::string_view text, std::string& value) {
  // For "12.5 %" the sign is dropped, Trim removes the blank left behind, and 12.5 / 100 is
  // formatted as "0.125". When parsing fails, value is not touched.
  const bool percent = text.find('%') != std::string_view::npos;
  std::string t;
  if (percent) {
    for (char c : text)
      if (c != '%') t += c;
  } else {
    t.assign(text);
  }
  double v = 0;
  if (!TryStrToFloatAnySep(Trim(t), v)) return false;
  value = FormatGeneral15(percent ? v / 100 : v);
  return true;
}

TCSWidthType TDocBaseSpreadsheetMinimal::ColumnWidthType(std::int32_t column,
                                                         double& width) const {
  TCSWidthType type = csWidthDefault;
  width = 0;
  if (spec_.GetWidth(column, type, width)) return type;
  return DynamicColumnWidth ? csWidthDynamic : csWidthDefault;
}

std::int32_t TDocBaseSpreadsheetMinimal::ContentWidth(std::int32_t column) const {
  // The held rows are not used with a source, so the widths have to come with it; a column without
  // an entry counts as 0.
  if (source_.ForEach)
    return static_cast<std::size_t>(column) < source_.ContentWidths.size()
               ? source_.ContentWidths[static_cast<std::size_t>(column)]
               : 0;
  std::size_t best = 0;
  for (const auto& r : rows_) {
    const std::string& cell = r[static_cast<std::size_t>(column)];
    if (cell.size() <= best) continue;  // no more characters than bytes
    best = std::max(best, utf8::CountChars(cell));
  }
  return static_cast<std::int32_t>(std::min<std::size_t>(best, INT32_MAX));
}

// Rows handed to the callback before a stop are not taken back, so the caller has to discard its
// partial output on false.
bool TDocBaseSpreadsheetMinimal::ForEachRow(
    bool withProgress, const std::function<bool(std::size_t, const TStrArray&, const TStrArray*)>& row) const {
  if (source_.ForEach) {
    std::size_t r = 0;
    return source_.ForEach([&](const TStrArray& cells, const TStrArray* links) {
      return row(r++, cells, links);
    });
  }
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (withProgress && !Progress(r)) return false;
    if (!row(r, rows_[r], r < links_.size() ? &links_[r] : nullptr)) return false;
  }
  return true;
}

std::string TDocBaseSpreadsheetMinimal::LinkTarget(const TStrArray* links, std::size_t column) const {
  if (!CreateLinks || !links || column >= links->size()) return "";
  const std::string& link = (*links)[column];
  if (!link.empty() && link[0] == '/') return FileUrlFromPath(link);
  return link;
}

namespace {

// Copies the finished package onto the target by a safe write, so the
// target gets the rules of every other writer (temporary beside it, rename
// when complete, a symlinked target's file replaced, fsync).
bool CommitFileOnto(const std::string& source, const std::string& target, std::string& error) {
  // A failed Open is reported through error, while read failures throw FileError, which
  // SavePackage turns into LastError().
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("cannot read the package " + source + ": " + std::strerror(errno));
  // Closes the descriptor on each way out, the throws included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  TSafeFileWriter w(target);
  if (!w.Open(false, false)) {
    error = "cannot create a temporary file beside " + target;
    return false;
  }
  std::string buf(1u << 20, '\0');
  for (;;) {
    const ssize_t got = ::read(fd, buf.data(), buf.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError("cannot read the package " + source + ": " + std::strerror(errno));
    }
    if (got == 0) break;
    w.Write(std::string_view(buf.data(), static_cast<std::size_t>(got)));
  }
  // Reached only at end of file, so a read error never commits half a copy.
  w.Commit();
  return true;
}

}  // namespace

bool TDocBaseSpreadsheetMinimal::SavePackage(const std::string& target,
                                             const std::vector<TPackagePart>& parts,
                                             bool storeFirstUncompressed) {
  lastError_.clear();
  cancelled_ = false;
  if (RowCount() > limits::kMaxSheetRows ||
      ColumnCount() > limits::kMaxSheetColumns) {
    lastError_ = "the table has more rows or columns than a sheet holds (" +
                 std::to_string(limits::kMaxSheetRows) + " rows, " +
                 std::to_string(limits::kMaxSheetColumns) + " columns)";
    return false;
  }
  // A fresh folder of our own beside the target: same file system, no
  // existing folder or symlink of a predictable name is ever touched, and a
  // save killed midway leaves it to the next save in that folder.
  const TSafeWriteTempFolder temp(target);
  const std::string& folder = temp.Path();
  if (folder.empty()) {
    lastError_ = "cannot create a temporary folder beside " + target + ": " + std::strerror(errno);
    return false;
  }
  bool ok = false;
  try {
    TStrArray files;
    bool complete = true;
    for (const TPackagePart& part : parts) {
      if (part.wanted && !part.wanted()) continue;
      const std::string path = folder + "/" + part.name;
      if (part.stream) {
        TSafeFileWriter w(path);
        if (!w.Open(false, true)) {
          lastError_ = "cannot create " + path;
          complete = false;
          break;
        }
        TTextSink sink;
        sink.consume = [&w](std::string_view bytes) { w.Write(bytes); };
        if (!part.stream(sink)) {
          // lastError_ stays empty here, which is how a caller tells a cancel from a failure.
          cancelled_ = true;
          complete = false;
          break;
        }
        // Check hands on the buffer only once it holds 1 MiB; without this flush the tail, or the
        // whole of a small part, would be missing from the file.
        sink.Flush();
        w.Commit();
      } else if (!SaveTextFile(part.text(), path, 65001, false, false)) {
        lastError_ = "cannot create " + path;
        complete = false;
        break;
      }
      // Parts that were left out never get here, so the packer sees just the files that exist, in
      // part order.
      files.push_back(path);
    }
    if (complete) {
      // The packer gets a name inside our folder, never the user's file.
      TZipperFilelist zipper(folder + "/package.zip", files);
      zipper.SetBaseFolder(folder);
      zipper.StoreFirstUncompressed = storeFirstUncompressed;
      if (!zipper.Zip())
        lastError_ = "cannot pack " + target;
      else
        ok = CommitFileOnto(zipper.ZipFileName, target, lastError_);
    }
  } catch (const FileError& e) {  // ZipError included
    lastError_ = e.what();
    ok = false;
  }
  if (ok) lastError_.clear();
  return ok;
}

}  // namespace qb
