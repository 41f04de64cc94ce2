// A report-style view of a flat model whose rows all have one height: the
// row of a y coordinate and the y of a row are arithmetic, so the view
// keeps nothing per row and no model change costs it more than the rows in
// view. A horizontal QHeaderView carries the columns (widths, order,
// hidden ones, the sort arrow); painting, hit tests, keys, the mouse, drop
// indicator and editors behave as a QTreeView's without root decoration,
// with whole-row focus. Screen readers see it as a table
// (controls/flatrowsaccessible.h). GUI thread only.
#pragma once

#include <QAbstractItemView>
#include <QPixmap>
#include <QRect>
#include <vector>

class QHeaderView;
class QStyleOptionViewItem;

namespace qb {

class TFlatRowsView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit TFlatRowsView(QWidget* parent = nullptr);
  ~TFlatRowsView() override;

  // Owned by the view; its sections are the model's columns.
  QHeaderView* header() const { return header_; }

  void setModel(QAbstractItemModel* model) override;

  // Height of every row in pixels, taken from the first row's cells (0
  // without rows). Cached until the rows, the font or the style change.
  int RowHeight() const;
  // The row at a viewport y, -1 above the first or below the last.
  int RowAt(int y) const;
  // Viewport rectangle of a whole row across the columns' length (any row,
  // also one out of view).
  QRect RowRect(int row) const;

  int columnViewportPosition(int column) const;
  int columnWidth(int column) const;
  void setColumnWidth(int column, int width);
  int columnAt(int x) const;
  bool isColumnHidden(int column) const;
  void setColumnHidden(int column, bool hide);
  void resizeColumnToContents(int column);
  QModelIndex indexAbove(const QModelIndex& index) const;
  QModelIndex indexBelow(const QModelIndex& index) const;

  // The rows in view whose texts (the model's DisplayRole) differ from the
  // last time this was asked are drawn again, the others are not: for new
  // values of cells while the rows stay (a reader's hand-over), where a
  // repaint of every row in view held the window tens of ms on a busy core.
  void UpdateRowsWhoseTextsChanged();

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  // Only the rows in view are asked.
  int sizeHintForColumn(int column) const override;
  void reset() override;
  void doItemsLayout() override;

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Both also tell a listening screen reader (controls/flatrowsaccessible.h).
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  // The rows (any, in view or not) one under the other as the view paints
  // them, across the columns in view: a drag's picture.
  QPixmap RowsPixmap(const std::vector<int>& rows) const;

 private:
  int RowCount() const;
  int FirstRowInView() const;
  // The tallest cell of a row as the delegate sizes it.
  int RowSizeHint(int row) const;
  void PaintRow(QPainter& painter, const QStyleOptionViewItem& base, int row, int y, int height,
                const QModelIndex& current, bool rowFocus) const;
  void UpdateRow(int row);
  void SetHoverRow(int row);

  QHeaderView* header_ = nullptr;
  mutable int rowHeight_ = -1;  // -1: ask the first row again
  int hoverRow_ = -1;
  QRect dropRect_;  // where the drop indicator shows; empty: none
  bool inGeometries_ = false;
  // The texts of the rows in view at the last UpdateRowsWhoseTextsChanged,
  // a list per row from textsFirstRow_ on.
  int textsFirstRow_ = 0;
  std::vector<QStringList> textsInView_;
};

}  // namespace qb
