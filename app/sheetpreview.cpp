/*
 * Holds a finished string table and answers the queries of Qt's item views from it. SetTable swaps
 * the whole table between the model reset calls and settles the column count, which columnCount
 * and data then rely on.
 */
#include "app/sheetpreview.h"

#include <utility>

#include "core/basic.h"
#include "core/qtstrings.h"

namespace qb {

void TSheetPreviewModel::SetTable(TStrArray2D table, std::vector<Qt::Alignment> alignments) {
  beginResetModel();
  table_ = std::move(table);
  alignments_ = std::move(alignments);
  columns_ = table_.empty() ? 0 : static_cast<int>(table_[0].size());
  // An empty first row means no columns, so the rows are dropped as well and rowCount agrees.
  if (columns_ == 0) table_.clear();
  endResetModel();
}

int TSheetPreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(table_.size());
}

int TSheetPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant TSheetPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int r = index.row(), c = index.column();
  if (r < 0 || r >= rowCount() || c < 0 || c >= columns_) return {};
  if (role == Qt::DisplayRole) {
    const TStrArray& row = table_[r];
    // Rows may be shorter than the first one; their missing cells show as empty text.
    if (c >= static_cast<int>(row.size())) return QString();
    return ToQStringAsSaved(row[c]);
  }
  if (role == Qt::TextAlignmentRole) {
    const Qt::Alignment h =
        c < static_cast<int>(alignments_.size()) ? alignments_[c] : Qt::Alignment(Qt::AlignLeft);
    return static_cast<int>(h | Qt::AlignVCenter);
  }
  return {};
}

QVariant TSheetPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0) return {};
  // section counts from 0, the letters and row numbers from 1.
  if (orientation == Qt::Horizontal)
    return QString::fromStdString(IntToLetters(true, section + 1));
  return section + 1;
}

Qt::ItemFlags TSheetPreviewModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qb
