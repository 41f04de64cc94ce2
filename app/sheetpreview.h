// The spreadsheet preview's rows: the export table as it is, read only,
// with the sheet's letters over the columns and row numbers beside them.
// Cells are asked for when painted, so a long list costs no widget items.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "core/basic.h"

namespace qb {

class TSheetPreviewModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The table's first row fixes the column count; alignments[c] aligns
  // column c (left where missing).
  void SetTable(TStrArray2D table, std::vector<Qt::Alignment> alignments);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  TStrArray2D table_;
  std::vector<Qt::Alignment> alignments_;
  int columns_ = 0;
};

}  // namespace qb
