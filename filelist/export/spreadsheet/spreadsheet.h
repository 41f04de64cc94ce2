// The table model shared by the spreadsheet writers: rectangular rows of
// UTF-8 cell texts, an optional link table of the same shape, the sheet
// settings and the column specifications. It knows nothing of the file list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "filelist/export/spreadsheet/columnspec.h"
#include "filelist/export/spreadsheet/limits.h"

namespace qb {

// Called with the rows written so far and the row count, before the first
// row and every limits::kProgressRowStep rows; returning false cancels the
// save (it then ends like a failure, without a reason).
using TSpreadsheetProgress = std::function<bool(std::int64_t rowsDone, std::int64_t rowsTotal)>;

// Pads every row with empty cells to the cell count of the longest row.
void PadRows(TStrArray2D& rows);
// The rectangular table operations shared by every writer's model.
inline void SetTableRows(TStrArray2D& table, TStrArray2D&& rows) {
  table = std::move(rows);
  PadRows(table);
}
inline void AddTableRows(TStrArray2D& table, const TStrArray2D& rows) {
  table.insert(table.end(), rows.begin(), rows.end());
  PadRows(table);
}

// What a cell's text is under its column's data type.
enum class TCellKind { Text, Number, Percentage, Date, Boolean, Formula };

// The kind of a cell; value is set for the typed kinds: the canonical
// number for Number and Percentage ("1,5" gives 1.5, "50%" 0.5), "1" or "0"
// for Boolean, the text for Date. A text that does not fit its column's type is Text (a
// number column's cell that is no number included: in a numeric cell it
// would make the file unreadable).
TCellKind ClassifyCell(TCSDataType type, std::string_view text, std::string& value);

// The shortest general form with up to 15 significant digits and "." as
// decimal separator (2.5, 4, 0.125, 1e+20).
std::string FormatGeneral15(double value);

// Collects written text and hands it on in chunks (to a file), or keeps it
// whole when no consumer is set.
class TTextSink {
 public:
  std::string buf;
  std::function<void(std::string_view)> consume;

  void Check() {
    if (consume && buf.size() >= kChunkBytes) Flush();
  }
  void Flush() {
    if (consume && !buf.empty()) {
      consume(buf);
      buf.clear();
    }
  }

 private:
  static constexpr std::size_t kChunkBytes = 1u << 20;
};

class TDocBaseSpreadsheetMinimal {
 public:
  TDocBaseSpreadsheetMinimal() = default;
  virtual ~TDocBaseSpreadsheetMinimal() = default;
  TDocBaseSpreadsheetMinimal(const TDocBaseSpreadsheetMinimal&) = delete;
  TDocBaseSpreadsheetMinimal& operator=(const TDocBaseSpreadsheetMinimal&) = delete;

  // Columns without a specified data type are typed cell by cell.
  bool DynamicCellFormat = false;
  // Columns without a specified width get one from their content.
  bool DynamicColumnWidth = false;
  // Cells with a non-empty entry in the link table become hyperlinks.
  bool CreateLinks = false;
  std::int32_t FreezePositionVertical = 0;    // rows frozen at the top
  std::int32_t FreezePositionHorizontal = 0;  // columns frozen at the left
  std::int32_t Zoom = 100;                    // percent
  std::string SheetName = "Sheet";
  TSpreadsheetProgress OnProgress;

  TColumnSpecificationObj& ColumnSpecifications() { return spec_; }
  const TColumnSpecificationObj& ColumnSpecifications() const { return spec_; }

  // Replaces the table (the moving form takes it without a copy).
  void SetData(const TStrArray2D& rows);
  void SetData(TStrArray2D&& rows);
  // Appends copies of rows, then pads all rows to the longest.
  void AddRows(const TStrArray2D& rows);

  // The link table: links[r][c] non-empty makes cell (r, c) a hyperlink
  // when CreateLinks is set. An entry starting with "/" is a local path and
  // is written as a file URL; any other entry is written as it is. Entries
  // beyond the table are ignored. Cell texts never make links themselves.
  void SetLinks(TStrArray2D links) { links_ = std::move(links); }

  // Rows handed over one at a time instead of a held table: the count and
  // the content widths (characters per column, as ContentWidth measures)
  // are known beforehand, and ForEach calls its callback once per row in
  // order (links: that row's link targets, or nullptr), returning false
  // when the callback or its own progress stopped it. The table set by
  // SetData is then not used; OnProgress is the source's business.
  using TRowCallback = std::function<bool(const TStrArray& cells, const TStrArray* links)>;
  struct TRowSource {
    std::int64_t Rows = 0;
    std::int32_t Columns = 0;
    std::vector<std::int32_t> ContentWidths;
    std::function<bool(const TRowCallback&)> ForEach;
  };
  void SetRowSource(TRowSource source) { source_ = std::move(source); }

  // One entry per column of the first row.
  TCSDataTypeArr GetColumnDataTypes() const;
  TCSAlignmentArr GetColumnAlignments() const;
  // A number text ("1,5", "12.5 %") as the canonical text of a numeric
  // cell ("1.5", "0.125"); false when it is no number.
  static bool NormalizeNumber(std::string_view text, std::string& value);

  // Why the last save returned false (empty after success or a cancel).
  const std::string& LastError() const { return lastError_; }
  bool WasCancelled() const { return cancelled_; }

 protected:
  // One file of a package, made when its turn comes (so a part can use
  // what an earlier one collected): a small text, or a routine that streams
  // it into a sink and returns false when cancelled. A part whose wanted()
  // says false at its turn is left out.
  struct TPackagePart {
    std::string name;  // relative path, "/" separators
    std::function<std::string()> text;
    std::function<bool(TTextSink&)> stream;
    std::function<bool()> wanted;
  };

  std::int32_t ColumnCount() const {
    if (source_.ForEach) return source_.Rows > 0 ? source_.Columns : 0;
    return rows_.empty() ? 0 : static_cast<std::int32_t>(rows_[0].size());
  }
  std::int64_t RowCount() const {
    return source_.ForEach ? source_.Rows : static_cast<std::int64_t>(rows_.size());
  }
  // Calls row(index, cells, links) for every row in order, from the held
  // table (with OnProgress) or from the row source; false when stopped.
  bool ForEachRow(bool withProgress,
                  const std::function<bool(std::size_t, const TStrArray&, const TStrArray*)>& row) const;
  // The width type of column (0-based): specified, else dynamic when
  // DynamicColumnWidth is set, else default; width is the specified one.
  TCSWidthType ColumnWidthType(std::int32_t column, double& width) const;
  // The content width of a column in characters, the cell texts counted as
  // they are (links do not travel in the text).
  std::int32_t ContentWidth(std::int32_t column) const;
  // The link target of a cell (links: its row of the link table), "" when
  // it is none.
  std::string LinkTarget(const TStrArray* links, std::size_t column) const;
  // Calls OnProgress when row is due; false when it asks to cancel.
  bool Progress(std::size_t row) const {
    if (!OnProgress || row % limits::kProgressRowStep != 0) return true;
    return OnProgress(static_cast<std::int64_t>(row), static_cast<std::int64_t>(rows_.size()));
  }

  // Writes the parts into a fresh folder beside target, packs them and
  // commits the package onto target; the folder is removed whatever
  // happens. False (with LastError) on any failure, the old target intact.
  bool SavePackage(const std::string& target, const std::vector<TPackagePart>& parts,
                   bool storeFirstUncompressed);

  TStrArray2D rows_;
  TStrArray2D links_;
  TRowSource source_;
  TColumnSpecificationObj spec_;
  std::string lastError_;
  bool cancelled_ = false;
};

}  // namespace qb
