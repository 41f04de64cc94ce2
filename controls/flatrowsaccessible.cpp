/*
 * Answers a screen reader's questions about a TFlatRowsView and sends the events that tell it
 * where focus and selection went. The factory gives Qt a FlatRowsAccessibleTable for the view; the
 * table makes cell objects on demand, registers them with QAccessible and keeps their ids under a
 * key of row and column. A cell stores just its numbers and reads model, header and selection at
 * the time of the question, so the table drops its cells once rows or columns move. Events name a
 * cell by child number, so ChildIndex, child and indexOfChild must keep to one numbering.
 */
#include "controls/flatrowsaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <deque>
#include <utility>
#include <vector>

#include "controls/flatrowsview.h"

namespace qb {

namespace {

// A view without a model counts as empty, which lets callers test ranges without asking for the
// model first.
int ModelRows(const TFlatRowsView& view) { return view.model() ? view.model()->rowCount(view.rootIndex()) : 0; }
int ModelColumns(const TFlatRowsView& view) {
  return view.model() ? view.model()->columnCount(view.rootIndex()) : 0;
}
int HeaderRows(const TFlatRowsView& view) { return view.header()->isHidden() ? 0 : 1; }
// A plain list, as QListView shows one: a single column and no header.
bool IsList(const TFlatRowsView& view) { return ModelColumns(view) == 1 && HeaderRows(view) == 0; }

// Children in the order Qt's own tables give them: the header's cells
// (row -1 here), then each row's cells in model order. -1 past int.
int ChildIndex(const TFlatRowsView& view, int row, int column) {
  // Worked out in long long, since rows times columns can pass int. With a header and 3 columns,
  // row 4 column 2 is (4 + 1) * 3 + 2 = 17, and the header's own column 2 is 2. Under a hidden
  // header, row -1 comes out negative and so gives -1.
  const long long index =
      (static_cast<long long>(row) + HeaderRows(view)) * ModelColumns(view) + column;
  return index >= 0 && index <= INT_MAX ? static_cast<int>(index) : -1;
}

// Rows whose every column is selected, as sorted disjoint spans: the view
// selects whole rows, so this costs the selection's ranges, never its rows.
std::vector<std::pair<int, int>> SelectedRowSpans(const TFlatRowsView& view) {
  // Ranges that leave out a column, or lie under another parent, add nothing: a row counts here
  // when one range covers it from first column to last.
  std::vector<std::pair<int, int>> spans;
  const QItemSelectionModel* selection = view.selectionModel();
  const int columns = ModelColumns(view);
  if (!selection || columns <= 0) return spans;
  for (const QItemSelectionRange& range : selection->selection())
    if (range.isValid() && range.parent() == view.rootIndex() && range.left() == 0 && range.right() == columns - 1)
      spans.emplace_back(range.top(), range.bottom());
  // The selection gives its ranges in no promised order, and the merge below compares each span
  // with the last one kept, so they must be sorted by their top row.
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& span : spans) {
    // The + 1 joins spans that merely touch: 0 to 4 and 5 to 9 become 0 to 9. Overlapping spans
    // melt together too, so no row is counted twice, and AllRowsSelected can look for a single
    // span.
    if (!merged.empty() && span.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, span.second);
    else
      merged.push_back(span);
  }
  return merged;
}

// Both ends belong to a span, hence the + 1: rows 3 to 5 are 3 rows.
long long CountSpans(const std::vector<std::pair<int, int>>& spans) {
  long long count = 0;
  for (const auto& [top, bottom] : spans) count += static_cast<long long>(bottom) - top + 1;
  return count;
}

// Qt takes these counts as int. A larger one is held at INT_MAX, where a plain cast could turn it
// negative.
int ClampCount(long long count) { return static_cast<int>(std::min<long long>(count, INT_MAX)); }

// One cell, or with row -1 one column's header. Holds no model index: the
// table deletes its cells on every change of the rows or columns.
class FlatRowsAccessibleCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  FlatRowsAccessibleCell(TFlatRowsView* view, int row, int column) : view_(view), row_(row), column_(column) {}

  const TFlatRowsView* View() const { return view_.data(); }
  int Row() const { return row_; }
  int Column() const { return column_; }

  // The limits are read from the model at each call, so a cell whose row has gone turns invalid by
  // itself. Row -1 passes as a header cell. The view is tested first because the rest dereferences
  // it.
  bool isValid() const override {
    return view_ && column_ >= 0 && column_ < ModelColumns(*view_) && row_ >= -1 && row_ < ModelRows(*view_);
  }
  // A cell has no QObject behind it; Qt reaches it through the id it was registered under.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  // Asks Qt for the view's interface, which is the table the factory made; columnHeaderCells
  // relies on that.
  QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const QAbstractItemModel* model = view_->model();
    // A header cell has a name and nothing else; other kinds of text come back empty.
    if (row_ < 0)
      return t == QAccessible::Name ? model->headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString()
                                    : QString();
    const QModelIndex index = Index();
    if (t == QAccessible::Description) return model->data(index, Qt::AccessibleDescriptionRole).toString();
    if (t != QAccessible::Name) return {};
    // A text the model gives for accessibility wins over the displayed one, so a cell that shows
    // just an icon can still be read aloud.
    const QString text = model->data(index, Qt::AccessibleTextRole).toString();
    return text.isEmpty() ? model->data(index, Qt::DisplayRole).toString() : text;
  }

  // Gives screen coordinates, as Qt expects of an accessible rectangle. A hidden column gives an
  // empty one, which state() then reports as invisible.
  QRect rect() const override {
    if (!isValid()) return {};
    if (row_ < 0) {
      const QHeaderView* header = view_->header();
      if (header->isHidden() || header->isSectionHidden(column_)) return {};
      // Section positions are relative to the header's viewport and already include the horizontal
      // scroll offset, so mapping that viewport's origin to the screen is all that remains.
      const QRect local(header->sectionViewportPosition(column_), 0, header->sectionSize(column_), header->height());
      return local.translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    const QRect local = view_->visualRect(Index());
    // An empty rectangle is returned as it is, since moving it would give a place to something
    // that has none.
    return local.isEmpty() ? QRect() : local.translated(view_->viewport()->mapToGlobal(QPoint(0, 0)));
  }

  QAccessible::Role role() const override {
    if (row_ < 0) return QAccessible::ColumnHeader;
    return view_ && IsList(*view_) ? QAccessible::ListItem : QAccessible::Cell;
  }

  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid()) return st;
    const QRect shown = rect();
    const QRect area = row_ < 0 ? view_->header()->viewport()->rect() : view_->viewport()->rect();
    // Both rectangles are in screen coordinates here. A cell cut by the edge still intersects the
    // viewport and stays visible; one scrolled out entirely does not.
    if (shown.isEmpty() ||
        !shown.intersects(area.translated((row_ < 0 ? view_->header()->viewport() : view_->viewport())
                                              ->mapToGlobal(QPoint(0, 0)))))
      st.invisible = true;
    // Selection, focus and the item flags have no meaning for a header cell, and row -1 has no
    // model index to ask them of.
    if (row_ < 0) return st;
    const QModelIndex index = Index();
    if (const QItemSelectionModel* selection = view_->selectionModel()) {
      st.selected = selection->isSelected(index);
      st.focused = selection->currentIndex() == index;
    }
    const Qt::ItemFlags flags = view_->model()->flags(index);
    const QVariant check = view_->model()->data(index, Qt::CheckStateRole);
    // A partly checked item is not reported as checked. Being checkable takes both the flag and a
    // check value from the model, since without the value there is no box to see.
    st.checked = check.isValid() && check.toInt() == Qt::Checked;
    st.checkable = (flags & Qt::ItemIsUserCheckable) && check.isValid();
    if (flags & Qt::ItemIsSelectable) {
      st.selectable = true;
      st.focusable = true;
      st.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
      st.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    st.editable = (flags & Qt::ItemIsEditable) != 0;
    st.disabled = !(flags & Qt::ItemIsEnabled);
    return st;
  }

  // Header cells do not offer the table cell interface: their row -1 would reach the screen reader
  // as a row index. The cast to the second base must come before the pointer becomes void*, as
  // that base lies at another address.
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableCellInterface && row_ >= 0 ? static_cast<QAccessibleTableCellInterface*>(this)
                                                             : nullptr;
  }

  bool isSelected() const override {
    return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(Index());
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  // Dereferences the view and its model, so call it only after isValid() has returned true.
  QModelIndex Index() const { return view_->model()->index(row_, column_, view_->rootIndex()); }

  // Clears itself when the view is destroyed, so a cell that outlives the view turns invalid
  // instead of pointing at freed memory.
  QPointer<TFlatRowsView> view_;
  int row_;
  int column_;
};

// The table for one view. QAccessible owns the registered cells; the table holds their ids and has
// them deleted when they are too many, when the model's shape changes, or when it goes itself.
class FlatRowsAccessibleTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit FlatRowsAccessibleTable(TFlatRowsView* view) : QAccessibleWidget(view, QAccessible::Table) {}
  ~FlatRowsAccessibleTable() override { DropCells(); }

  // The interface of a cell (row -1: a header cell), made and registered
  // on the first question; the oldest beyond kFlatRowsCellsKept goes.
  QAccessibleInterface* Cell(int row, int column) const {
    // The row goes in the upper 32 bits and the column in the lower. Adding 1 first turns the
    // header's row -1 into 0, so its cells never share a key with row 0: row 2 column 5 is 3 above
    // and 5 below.
    const quint64 key = (static_cast<quint64>(static_cast<quint32>(row + 1)) << 32) | static_cast<quint32>(column);
    if (const auto kept = cells_.constFind(key); kept != cells_.cend())
      if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*kept)) return cell;
    auto* cell = new FlatRowsAccessibleCell(View(), row, column);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    made_.push_back(key);
    // Age is counted from the making, not from the last use: a cell that is asked for again keeps
    // its place in the queue.
    while (made_.size() > static_cast<size_t>(kFlatRowsCellsKept)) {
      const auto old = cells_.constFind(made_.front());
      made_.pop_front();
      if (old == cells_.cend()) continue;
      // The id is copied out first, because erasing the entry invalidates the iterator it is read
      // through.
      const QAccessible::Id id = *old;
      cells_.erase(old);
      if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }
    return cell;
  }

  // ---- QAccessibleInterface
  QAccessible::Role role() const override { return IsList(*View()) ? QAccessible::List : QAccessible::Table; }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.multiSelectable = View()->selectionMode() == QAbstractItemView::MultiSelection;
    st.extSelectable = View()->selectionMode() == QAbstractItemView::ExtendedSelection;
    return st;
  }
  int childCount() const override {
    return ClampCount((static_cast<long long>(ModelRows(*View())) + HeaderRows(*View())) * ModelColumns(*View()));
  }
  QAccessibleInterface* child(int index) const override {
    const int columns = ModelColumns(*View());
    // The column test also keeps the division below from dividing by zero.
    if (index < 0 || columns <= 0 || index >= childCount()) return nullptr;
    // The reverse of ChildIndex: with a header and 3 columns, child 17 is row 17 / 3 - 1 = 4 and
    // column 17 % 3 = 2, while child 2 is row -1, the header's column 2.
    return Cell(index / columns - HeaderRows(*View()), index % columns);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The interface may be of any class or belong to another view's table; both give -1, as does a
    // cell whose row or column no longer exists.
    const auto* cell = dynamic_cast<const FlatRowsAccessibleCell*>(child);
    if (!cell || cell->View() != View() || !cell->isValid()) return -1;
    return ChildIndex(*View(), cell->Row(), cell->Column());
  }
  // The base asks every child for its rectangle: a million of them here.
  QAccessibleInterface* childAt(int x, int y) const override {
    const TFlatRowsView* view = View();
    const QPoint global(x, y);
    const QHeaderView* header = view->header();
    if (!header->isHidden()) {
      const QPoint at = header->viewport()->mapFromGlobal(global);
      if (header->viewport()->rect().contains(at)) {
        // The header's viewport is asked before the rows. A point on it but past the last column
        // has no section and ends here as null.
        const int column = header->logicalIndexAt(at.x());
        return column >= 0 ? Cell(-1, column) : nullptr;
      }
    }
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(global));
    return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = View()->currentIndex();
    return current.isValid() ? Cell(current.row(), current.column()) : nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // ---- QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    // Row -1 is refused here, though Cell would accept it: header cells are reached through child,
    // childAt or columnHeaderCells.
    if (row < 0 || row >= ModelRows(*View()) || column < 0 || column >= ModelColumns(*View())) return nullptr;
    return Cell(row, column);
  }
  QString columnDescription(int column) const override {
    return View()->model() ? View()->model()->headerData(column, Qt::Horizontal).toString() : QString();
  }
  QString rowDescription(int row) const override {
    return View()->model() ? View()->model()->headerData(row, Qt::Vertical).toString() : QString();
  }
  int columnCount() const override { return ModelColumns(*View()); }
  int rowCount() const override { return ModelRows(*View()); }

  int selectedRowCount() const override { return ClampCount(CountSpans(SelectedRowSpans(*View()))); }
  // Unlike the count, which adds up spans, this list has an entry for each selected row, so its
  // cost grows with the selection.
  QList<int> selectedRows() const override {
    QList<int> rows;
    for (const auto& [top, bottom] : SelectedRowSpans(*View()))
      for (int row = top; row <= bottom; ++row) rows.append(row);
    return rows;
  }
  bool isRowSelected(int row) const override {
    return View()->selectionModel() && View()->selectionModel()->isRowSelected(row, View()->rootIndex());
  }
  int selectedCellCount() const override {
    return ClampCount(CountSpans(SelectedRowSpans(*View())) * ModelColumns(*View()));
  }
  // At most as many as are kept: a longer list would hold cells already
  // deleted.
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    const int columns = ModelColumns(*View());
    for (const auto& [top, bottom] : SelectedRowSpans(*View()))
      for (int row = top; row <= bottom; ++row)
        for (int column = 0; column < columns; ++column) {
          if (cells.size() >= kFlatRowsCellsKept) return cells;
          cells.append(Cell(row, column));
        }
    return cells;
  }
  // Whole rows are the unit: a column counts as selected when every row is.
  int selectedColumnCount() const override { return AllRowsSelected() ? ModelColumns(*View()) : 0; }
  QList<int> selectedColumns() const override {
    QList<int> columns;
    if (AllRowsSelected())
      for (int column = 0; column < ModelColumns(*View()); ++column) columns.append(column);
    return columns;
  }
  bool isColumnSelected(int column) const override {
    return column >= 0 && column < ModelColumns(*View()) && AllRowsSelected();
  }
  bool selectRow(int row) override {
    TFlatRowsView* view = View();
    if (!view->selectionModel() || row < 0 || row >= ModelRows(*view) ||
        view->selectionMode() == QAbstractItemView::NoSelection)
      return false;
    // Single selection replaces the row that was selected; the other modes add this row to the
    // selection. The Rows flag below widens the index in column 0 to the whole row.
    const auto command = view->selectionMode() == QAbstractItemView::SingleSelection
                             ? QItemSelectionModel::ClearAndSelect
                             : QItemSelectionModel::Select;
    view->selectionModel()->select(view->model()->index(row, 0, view->rootIndex()),
                                   command | QItemSelectionModel::Rows);
    return true;
  }
  bool unselectRow(int row) override {
    TFlatRowsView* view = View();
    if (!view->selectionModel() || row < 0 || row >= ModelRows(*view)) return false;
    view->selectionModel()->select(view->model()->index(row, 0, view->rootIndex()),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
  }
  // Whole rows are what the view selects, so asking for a column reports failure.
  bool selectColumn(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  // Cells know their place by number: any move of rows or columns would
  // leave them naming another cell.
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    // New data leaves the places as they were, and cells read their text afresh at each question,
    // so they can stay.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) DropCells();
  }

 private:
  // The cast holds because the constructor takes nothing but a TFlatRowsView.
  TFlatRowsView* View() const { return static_cast<TFlatRowsView*>(widget()); }
  bool AllRowsSelected() const {
    const auto spans = SelectedRowSpans(*View());
    const int rows = ModelRows(*View());
    // Works because SelectedRowSpans joins touching ranges: 0 to 4 and 5 to 9 of ten rows arrive
    // as the one span 0 to 9. A view without rows has nothing selected.
    return rows > 0 && spans.size() == 1 && spans.front().first == 0 && spans.front().second == rows - 1;
  }
  // The ids are copied and both containers emptied before the first deletion, so neither still
  // names a cell that is being deleted. An id Qt no longer knows is passed over.
  void DropCells() {
    const auto ids = cells_.values();
    cells_.clear();
    made_.clear();
    for (QAccessible::Id id : ids)
      if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
  }

  // Ids and not pointers: an id whose cell has been deleted resolves to null, which Cell takes as
  // the sign to make a new one.
  mutable QHash<quint64, QAccessible::Id> cells_;
  mutable std::deque<quint64> made_;  // keys of cells_, oldest first
};

// Defined down here because it needs the whole table class. The header cell comes from the same
// store as the others, so asking twice normally gives the same object.
QList<QAccessibleInterface*> FlatRowsAccessibleCell::columnHeaderCells() const {
  if (!isValid() || view_->header()->isHidden()) return {};
  const auto* table = dynamic_cast<const FlatRowsAccessibleTable*>(parent());
  return table ? QList<QAccessibleInterface*>{table->Cell(-1, column_)} : QList<QAccessibleInterface*>{};
}

// Qt tries the names of an object's class and then of its base classes, so a subclass is caught
// when the name of TFlatRowsView comes up. Null lets Qt go on looking.
QAccessibleInterface* MakeFlatRowsAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String(TFlatRowsView::staticMetaObject.className())) return nullptr;
  auto* view = qobject_cast<TFlatRowsView*>(object);
  return view ? new FlatRowsAccessibleTable(view) : nullptr;
}

void SendCellEvent(TFlatRowsView* view, QAccessible::Event type, const QModelIndex& index) {
  const int child = ChildIndex(*view, index.row(), index.column());
  // For Qt, child -1 means the view itself, so a cell without a number must send no event instead
  // of a misleading one.
  if (child < 0) return;
  QAccessibleEvent event(view, type);
  // The event carries the number alone; a cell object is made later, if the screen reader asks for
  // that child.
  event.setChild(child);
  QAccessible::updateAccessibility(&event);
}

// Stops at the first valid range under the view's root, so the cost does not depend on how much
// was selected.
void SendFirstCellEvent(TFlatRowsView* view, QAccessible::Event type, const QItemSelection& selection) {
  for (const QItemSelectionRange& range : selection)
    if (range.isValid() && range.parent() == view->rootIndex()) {
      SendCellEvent(view, type, range.topLeft());
      return;
    }
}

}  // namespace

void InstallFlatRowsAccessible() {
  // The initialiser of a local static runs once, so each view's constructor can call this without
  // installing the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(&MakeFlatRowsAccessible);
    return true;
  }();
  (void)installed;
}

void NotifyFlatRowsFocus(TFlatRowsView* view, const QModelIndex& current) {
  if (QAccessible::isActive() && current.isValid() && view->hasFocus())
    SendCellEvent(view, QAccessible::Focus, current);
}

void NotifyFlatRowsSelection(TFlatRowsView* view, const QItemSelection& selected, const QItemSelection& deselected) {
  if (!QAccessible::isActive()) return;
  // The addition goes out before the removal. When a single selection moves from row 2 to row 7
  // under a shown header with 3 columns, child 24 is added, then child 9 removed.
  SendFirstCellEvent(view, QAccessible::SelectionAdd, selected);
  SendFirstCellEvent(view, QAccessible::SelectionRemove, deselected);
}

}  // namespace qb
