/*
 * Turns a row and column position of the list view into the entry and column behind them, and then
 * into text. A row goes through the filter to an entry index, a position goes through the visible
 * columns to a column info, and the pair is formatted under the options fixed at construction. A
 * row, position or entry that does not exist gives empty text.
 */
#include "filelist/filelistcelltexts.h"

#include "filelist/filelistmodel.h"

namespace qb {

std::int32_t RowToItemIndex(const TFileListModel& list, std::int32_t row) {
  if (row < 0) return -1;
  std::int64_t index = row;
  if (list.FilterOn()) {
    // Under a filter the row is a position in FilteredIndexes: with {4, 7, 9}, row 2 is entry 9
    // and row 3 is none.
    if (static_cast<std::size_t>(row) >= list.FilteredIndexes().size()) return -1;
    index = list.FilteredIndexes()[static_cast<std::size_t>(row)];
  }
  // Also checks an index taken from the filter, so one beyond the present entry count gives -1.
  if (index < 0 || index >= list.GetItemCount()) return -1;
  return static_cast<std::int32_t>(index);
}

std::string TFileListCellTexts::SizeText(std::int64_t bytes) const {
  // The bytes are wrapped as a size column's value so that they pass through the same formatter as
  // the cells.
  TColumnValue size;
  size.Kind = TColumnValueKind::kInteger;
  size.Integer = bytes;
  return FormatColumnValue(flvColSize, size, options_);
}

namespace {
const TFileListViewColumnInfo* VisibleColumnAt(const TFileListModel& list, std::int32_t position) {
  if (position < 0 || static_cast<std::size_t>(position) >= list.VisibleColumns().size()) return nullptr;
  return ElementAt(list.ColumnInfos(), list.VisibleColumns()[static_cast<std::size_t>(position)]);
}
}  // namespace

std::string TFileListCellTexts::EntryCellText(std::int32_t item, std::int32_t position) const {
  const TFileListViewColumnInfo* column = VisibleColumnAt(list_, position);
  if (item < 0 || !column) return std::string();
  return CellText(item, column->ColumnType, column->CustomIndex, column);
}

std::string_view TFileListCellTexts::RowCellTextView(std::int32_t row, std::int32_t position,
                                                     std::string& buffer) const {
  const std::int32_t item = RowToItemIndex(list_, row);
  const TFileListViewColumnInfo* column = VisibleColumnAt(list_, position);
  // Cleared first, so that an early return does not show the text of the previous call.
  buffer.clear();
  if (item < 0 || !column) return buffer;
  // The list's name and path forms show a name or path as the list holds
  // it (the export's forms and a group's text shorten them): a search over
  // a million names makes no copy of each.
  const bool asHeld = !options_.NameAndPathForms && !options_.GroupText;
  if (asHeld && (column->ColumnType == flvColName || column->ColumnType == flvColPath)) {
    // Here buffer stays empty, so callers must read the returned view and not buffer.
    if (const TFileListViewItem* it = list_.Entries().Find(item))
      return column->ColumnType == flvColName ? it->Name() : std::string_view(it->FullPath);
  }
  buffer = CellText(item, column->ColumnType, column->CustomIndex, column);
  return buffer;
}

std::string TFileListCellTexts::CellText(std::int32_t itemIndex, TFileListViewColumnType type,
                                         std::int32_t customIndex,
                                         const TFileListViewColumnInfo* column) const {
  if (!list_.Entries().Find(itemIndex)) return std::string();
  // The handler is read at each call, so one set after construction takes effect from the next
  // text on.
  return FormatColumnValue(
      type, ColumnValue(list_, itemIndex, type, customIndex, &OnFetchDynamicColumnContent),
      options_, column);
}

}  // namespace qb
