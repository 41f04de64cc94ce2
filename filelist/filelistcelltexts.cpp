#include "filelist/filelistcelltexts.h"

#include "filelist/filelistmodel.h"

namespace qb {

std::int32_t RowToItemIndex(const TFileListModel& list, std::int32_t row) {
  if (row < 0) return -1;
  std::int64_t index = row;
  if (list.FilterOn()) {
    if (static_cast<std::size_t>(row) >= list.FilteredIndexes().size()) return -1;
    index = list.FilteredIndexes()[static_cast<std::size_t>(row)];
  }
  if (index < 0 || index >= list.GetItemCount()) return -1;
  return static_cast<std::int32_t>(index);
}

std::string TFileListCellTexts::SizeText(std::int64_t bytes) const {
  TColumnValue size;
  size.Kind = TColumnValueKind::kInteger;
  size.Integer = bytes;
  return FormatColumnValue(flvColSize, size, options_);
}

std::string TFileListCellTexts::RowCellText(std::int32_t row, std::int32_t position) const {
  return EntryCellText(RowToItemIndex(list_, row), position);
}

std::string TFileListCellTexts::EntryCellText(std::int32_t item, std::int32_t position) const {
  if (item < 0 || position < 0 ||
      static_cast<std::size_t>(position) >= list_.VisibleColumns().size())
    return std::string();
  const TFileListViewColumnInfo* column =
      ElementAt(list_.ColumnInfos(), list_.VisibleColumns()[static_cast<std::size_t>(position)]);
  if (!column) return std::string();
  return CellText(item, column->ColumnType, column->CustomIndex, column);
}

std::string TFileListCellTexts::CellText(std::int32_t itemIndex, TFileListViewColumnType type,
                                         std::int32_t customIndex,
                                         const TFileListViewColumnInfo* column) const {
  if (!list_.Entries().Find(itemIndex)) return std::string();
  return FormatColumnValue(
      type, ColumnValue(list_, itemIndex, type, customIndex, &OnFetchDynamicColumnContent),
      options_, column);
}

}  // namespace qb
