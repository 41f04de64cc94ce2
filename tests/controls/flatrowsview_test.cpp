// The flat row view as a user drives it: clicks with Shift and Ctrl select
// whole rows, keys move the current row and bring it into view, added rows
// leave the scroll position and the current row alone, the wheel scrolls
// rows, a right-to-left view puts the first column at the right, a
// million rows cost the view no model call per row, and a screen reader
// reads the rows and cells and hears where the current cell went.
#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QAccessible>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/flatrowsaccessible.h"
#include "controls/flatrowsview.h"
#include "controls/virtuallistview.h"
#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Rows of "r<row> c<column>" texts; counts the calls a view makes.
class CountingRows : public QAbstractTableModel {
 public:
  explicit CountingRows(int rows, int columns = 3) : rows_(rows), columns_(columns) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
    ++indexCalls;
    return QAbstractTableModel::index(row, column, parent);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    ++dataCalls;
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    if (auto it = texts_.find({index.row(), index.column()}); it != texts_.end()) return it->second;
    return QString("r%1 c%2").arg(index.row()).arg(index.column());
  }
  // A cell's new text, told to no view (as a reader's values arrive).
  void SetTextSilently(int row, int column, const QString& text) { texts_[{row, column}] = text; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString("Column %1").arg(section);
  }
  void Append(int count) {
    beginInsertRows({}, rows_, rows_ + count - 1);
    rows_ += count;
    endInsertRows();
  }
  void Reset(int rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
  }
  void Remove(int first, int last) {
    beginRemoveRows({}, first, last);
    rows_ -= last - first + 1;
    endRemoveRows();
  }
  void ResetCounts() { indexCalls = dataCalls = 0; }

  mutable long long indexCalls = 0;
  mutable long long dataCalls = 0;

 private:
  int rows_;
  int columns_;
  std::map<std::pair<int, int>, QString> texts_;
};

// The rows whose cells the view painted.
class RowPaints : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    rows.insert(index.row());
    QStyledItemDelegate::paint(painter, option, index);
  }
  mutable std::set<int> rows;
};

class FlatRowsViewTest : public test::GuiTest {
 protected:
  // The model tester walks every row on each change: not for the count of calls.
  void Build(int rows, bool withTester = true, int columns = 3) {
    model = std::make_unique<CountingRows>(rows, columns);
    if (withTester)
      tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    view = std::make_unique<TFlatRowsView>();
    view->setModel(model.get());
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->header()->setStretchLastSection(false);
    for (int c = 0; c < columns; ++c) view->setColumnWidth(c, 100);
    view->resize(340, 220);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), test::BudgetMs(10)));
    view->setFocus();
  }
  QPoint Center(int row, int column = 0) const { return view->visualRect(model->index(row, column)).center(); }
  void Click(int row, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, Center(row));
  }
  std::set<int> SelectedRows() const {
    std::set<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.insert(i.row());
    return rows;
  }
  bool CurrentInView() const {
    return view->viewport()->rect().contains(view->visualRect(view->currentIndex()));
  }

  std::unique_ptr<CountingRows> model;
  std::unique_ptr<QAbstractItemModelTester> tester;
  std::unique_ptr<TFlatRowsView> view;
};

TEST_F(FlatRowsViewTest, ClicksWithShiftAndCtrlSelectWholeRows) {
  Build(50);
  struct Step {
    int row;
    Qt::KeyboardModifiers mods;
    std::set<int> selected;
  } const steps[] = {
      {2, Qt::NoModifier, {2}},
      {5, Qt::ShiftModifier, {2, 3, 4, 5}},
      {3, Qt::ControlModifier, {2, 4, 5}},
      {8, Qt::ControlModifier, {2, 4, 5, 8}},
      {6, Qt::NoModifier, {6}},
      {1, Qt::ShiftModifier, {1, 2, 3, 4, 5, 6}},
  };
  for (const Step& s : steps) {
    Click(s.row, s.mods);
    EXPECT_EQ(SelectedRows(), s.selected) << "click on row " << s.row;
    EXPECT_EQ(view->currentIndex().row(), s.row);
    // Whole rows: every column of a selected row.
    for (int r : s.selected)
      EXPECT_TRUE(view->selectionModel()->isRowSelected(r, {})) << r;
  }
}

TEST_F(FlatRowsViewTest, KeysMoveTheCurrentRowAndScrollItIntoView) {
  Build(1000);
  Click(0);
  const int rowHeight = view->RowHeight();
  ASSERT_GT(rowHeight, 0);
  const int page = view->viewport()->height() / rowHeight;
  const int pageUpTo = 998 - (view->viewport()->height() + rowHeight - 1) / rowHeight;
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int current;
    std::set<int> selected;
  } const steps[] = {
      {Qt::Key_Down, Qt::NoModifier, 1, {1}},
      {Qt::Key_PageDown, Qt::NoModifier, 1 + page, {1 + page}},
      {Qt::Key_Down, Qt::ShiftModifier, 2 + page, {1 + page, 2 + page}},
      {Qt::Key_End, Qt::NoModifier, 999, {999}},
      {Qt::Key_Up, Qt::ShiftModifier, 998, {998, 999}},
      {Qt::Key_PageUp, Qt::NoModifier, pageUpTo, {pageUpTo}},
      {Qt::Key_Home, Qt::NoModifier, 0, {0}},
      {Qt::Key_Up, Qt::NoModifier, 0, {0}},
  };
  for (const Step& s : steps) {
    QTest::keyClick(view.get(), s.key, s.mods);
    EXPECT_EQ(view->currentIndex().row(), s.current) << QTest::toString(QKeySequence(s.key | s.mods));
    EXPECT_TRUE(CurrentInView()) << s.current;
    EXPECT_EQ(SelectedRows(), s.selected) << s.current;
  }
  // A row scrolled to by the end key sits at the bottom, whole.
  QTest::keyClick(view.get(), Qt::Key_End);
  const QRect last = view->visualRect(view->currentIndex());
  EXPECT_LE(last.bottom(), view->viewport()->rect().bottom());
  EXPECT_GT(last.bottom() + rowHeight, view->viewport()->rect().bottom());
  EXPECT_EQ(view->indexAt(last.center()), view->currentIndex());
}

TEST_F(FlatRowsViewTest, AddedRowsKeepTheScrollPositionAndTheCurrentRow) {
  Build(1000);
  view->scrollTo(model->index(500, 0), QAbstractItemView::PositionAtTop);
  Click(505);
  const int value = view->verticalScrollBar()->value();
  const int maximum = view->verticalScrollBar()->maximum();
  ASSERT_GT(value, 0);
  model->Append(2000);
  ASSERT_TRUE(test::WaitForQt([&] { return view->verticalScrollBar()->maximum() == maximum + 2000; }));
  EXPECT_EQ(view->verticalScrollBar()->value(), value);
  EXPECT_EQ(view->currentIndex().row(), 505);
  EXPECT_EQ(view->indexAt(Center(505)).row(), 505);
  EXPECT_EQ(SelectedRows(), std::set<int>{505});
  // The new last row is reachable at once.
  QTest::keyClick(view.get(), Qt::Key_End);
  EXPECT_EQ(view->currentIndex().row(), 2999);
  EXPECT_TRUE(CurrentInView());
}

TEST_F(FlatRowsViewTest, TheWheelScrollsRowsAndLeavesTheCurrentRow) {
  Build(1000);
  Click(1);
  const QPoint at = Center(2);
  QWheelEvent down(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &down);
  EXPECT_EQ(view->verticalScrollBar()->value(), QApplication::wheelScrollLines());
  EXPECT_EQ(view->indexAt(QPoint(at.x(), 1)).row(), QApplication::wheelScrollLines());
  EXPECT_EQ(view->currentIndex().row(), 1);
}

// A view that kept a record per row would ask the model for an index of
// every row when it lays them out; this one asks for the rows in view.
TEST_F(FlatRowsViewTest, AMillionRowsCostTheViewNoModelCallPerRow) {
  Build(0, false);
  model->ResetCounts();
  model->Append(1000000);
  ASSERT_TRUE(test::WaitForQt([&] { return view->verticalScrollBar()->maximum() > 999000; }));
  view->viewport()->repaint();
  Click(0);
  QTest::keyClick(view.get(), Qt::Key_End);
  view->repaint();
  EXPECT_EQ(view->currentIndex().row(), 999999);
  QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
  view->repaint();  // the header too
  EXPECT_EQ(view->selectionModel()->selection().size(), 1);
  EXPECT_TRUE(view->selectionModel()->isRowSelected(123456, {}));
  EXPECT_LT(model->indexCalls, 10000);
  EXPECT_LT(model->dataCalls, 10000);
  // A million more, laid out; then a change of every row.
  model->ResetCounts();
  model->Append(1000000);
  ASSERT_TRUE(test::WaitForQt([&] { return view->verticalScrollBar()->maximum() > 1999000; }));
  view->repaint();
  EXPECT_LT(model->indexCalls, 10000);
  EXPECT_LT(model->dataCalls, 10000);
  model->ResetCounts();
  emit model->dataChanged(model->index(0, 0), model->index(1999999, 2));
  view->repaint();
  EXPECT_LT(model->indexCalls, 10000);
  EXPECT_LT(model->dataCalls, 10000);
}

TEST_F(FlatRowsViewTest, RightToLeftPutsTheFirstColumnAtTheRight) {
  Build(20);
  view->setLayoutDirection(Qt::RightToLeft);
  QApplication::processEvents();
  const QRect first = view->visualRect(model->index(3, 0));
  const QRect second = view->visualRect(model->index(3, 1));
  EXPECT_GT(first.left(), second.left());
  EXPECT_EQ(first.right(), view->viewport()->width() - 1);
  // The header's section sits above its column.
  QHeaderView* h = view->header();
  EXPECT_EQ(h->sectionViewportPosition(0), first.left());
  // A click near the right edge hits the first column.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 5, first.center().y()));
  EXPECT_EQ(view->currentIndex(), model->index(3, 0));
  // Scrolled to the far end of the columns, the last column shows at the left.
  view->resize(200, 220);
  QApplication::processEvents();
  view->scrollTo(model->index(3, 2));
  const QRect last = view->visualRect(model->index(3, 2));
  EXPECT_GE(last.left(), 0);
  EXPECT_TRUE(view->viewport()->rect().contains(last));
  EXPECT_EQ(view->indexAt(last.center()), model->index(3, 2));
}

TEST_F(FlatRowsViewTest, HiddenAndResizedColumnsMoveTheCellsAndHits) {
  Build(20);
  view->setColumnHidden(1, true);
  QApplication::processEvents();
  EXPECT_TRUE(view->visualRect(model->index(0, 1)).isEmpty());
  EXPECT_EQ(view->columnViewportPosition(2), 100);
  EXPECT_EQ(view->indexAt(QPoint(150, Center(0).y())), model->index(0, 2));
  view->setColumnHidden(1, false);
  view->setColumnWidth(0, 40);
  QApplication::processEvents();
  EXPECT_EQ(view->indexAt(QPoint(60, Center(0).y())), model->index(0, 1));
  EXPECT_EQ(view->columnAt(30), 0);
}

// New texts in some cells while the rows stay (a reader's values): the rows
// in view whose texts changed are painted again and no other, also when
// they lie apart; a change out of view or in a hidden column paints none.
TEST_F(FlatRowsViewTest, OnlyTheRowsWhoseTextsChangedArePaintedAgain) {
  Build(1000, false);
  auto* painted = new RowPaints(view.get());
  view->setItemDelegate(painted);
  view->setColumnHidden(1, true);
  const auto paint = [] {
    QApplication::processEvents();
    QApplication::processEvents();
  };
  paint();
  const int inView = view->viewport()->height() / view->RowHeight();
  ASSERT_GT(inView, 7);
  // The first time every row in view counts as changed.
  painted->rows.clear();
  view->UpdateRowsWhoseTextsChanged();
  paint();
  EXPECT_GE(static_cast<int>(painted->rows.size()), inView);
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> cells;
    std::set<int> repainted;
  } cases[] = {
      {"two rows in view, apart", {{1, 0}, {7, 2}}, {1, 7}},
      {"nothing changed", {}, {}},
      {"a row out of view", {{900, 0}}, {}},
      {"a hidden column", {{2, 1}}, {}},
      {"the first row (its height is asked again)", {{0, 2}}, {0}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [row, column] : c.cells) model->SetTextSilently(row, column, QString("new %1").arg(++n));
    painted->rows.clear();
    view->UpdateRowsWhoseTextsChanged();
    paint();
    EXPECT_EQ(painted->rows, c.repainted);
  }
  // Scrolled by three rows: a row that was in view before with the same
  // texts is not painted again; asked again, no row is.
  QTest::keyClick(view.get(), Qt::Key_Down);
  for (int i = 0; i < inView + 2; ++i) QTest::keyClick(view.get(), Qt::Key_Down);
  paint();
  const int top = view->RowAt(0);
  ASSERT_GT(top, 0);
  painted->rows.clear();
  view->UpdateRowsWhoseTextsChanged();
  paint();
  EXPECT_FALSE(painted->rows.count(top)) << "row " << top << " was in view with the same texts";
  painted->rows.clear();
  view->UpdateRowsWhoseTextsChanged();
  paint();
  EXPECT_EQ(painted->rows, std::set<int>{});
}

// ---- What a screen reader gets ----------------------------------------------

struct Heard {
  const QObject* object;  // the view, or its header (an item view too)
  QAccessible::Event type;
  int child;
  int change;  // the model change of a TableModelChanged, else -1
};

std::vector<Heard>& HeardEvents() {
  static std::vector<Heard> heard;
  return heard;
}

void Hear(QAccessibleEvent* event) {
  const int change = event->type() == QAccessible::TableModelChanged
                         ? static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType()
                         : -1;
  HeardEvents().push_back({event->object(), event->type(), event->child(), change});
}

class FlatRowsAccessibleTest : public FlatRowsViewTest {
 protected:
  void SetUp() override {
    previous_ = QAccessible::installUpdateHandler(&Hear);
    QAccessible::setActive(true);
    HeardEvents().clear();
  }
  void TearDown() override {
    view.reset();
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(previous_);
    HeardEvents().clear();
  }
  void BuildFocused(int rows) {
    Build(rows);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), test::BudgetMs(10)));
    ASSERT_TRUE(view->hasFocus());
  }
  QAccessibleInterface* Table() const { return QAccessible::queryAccessibleInterface(view.get()); }
  // The row and column of the cell a child number names, {-2, -2} for none.
  std::pair<int, int> CellOf(int child) const {
    QAccessibleInterface* cell = Table()->child(child);
    if (!cell || !cell->tableCellInterface()) return {-2, -2};
    return {cell->tableCellInterface()->rowIndex(), cell->tableCellInterface()->columnIndex()};
  }
  // The cell of the last event of a type, {-1, -1} when none came.
  std::pair<int, int> LastCell(QAccessible::Event type) const {
    for (auto it = HeardEvents().rbegin(); it != HeardEvents().rend(); ++it)
      if (it->object == view.get() && it->type == type) return CellOf(it->child);
    return {-1, -1};
  }
  std::vector<int> Changes() const {
    std::vector<int> changes;
    for (const Heard& h : HeardEvents())
      if (h.object == view.get() && h.type == QAccessible::TableModelChanged) changes.push_back(h.change);
    return changes;
  }

 private:
  QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(FlatRowsAccessibleTest, TheTableShowsTheModelsRowsCellsAndHeaders) {
  struct Case {
    int columns;
    bool headerHidden;
    QAccessible::Role role;
    QAccessible::Role cellRole;
    int headerRows;
  } const cases[] = {
      {3, false, QAccessible::Table, QAccessible::Cell, 1},
      {3, true, QAccessible::Table, QAccessible::Cell, 0},
      // One column without a header reads as a list, as QListView's does.
      {1, true, QAccessible::List, QAccessible::ListItem, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, header hidden " << c.headerHidden);
    Build(50, true, c.columns);
    view->header()->setHidden(c.headerHidden);
    QAccessibleInterface* table = Table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->role(), c.role);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->rowCount(), 50);
    EXPECT_EQ(cells->columnCount(), c.columns);
    EXPECT_EQ(table->childCount(), (50 + c.headerRows) * c.columns);
    const int column = c.columns - 1;
    QAccessibleInterface* cell = cells->cellAt(7, column);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->role(), c.cellRole);
    EXPECT_EQ(cell->text(QAccessible::Name), QString("r7 c%1").arg(column));
    EXPECT_EQ(cell->parent(), table);
    ASSERT_TRUE(cell->tableCellInterface());
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 7);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), column);
    // Child numbers as Qt's own tables give them: header cells first.
    const int child = table->indexOfChild(cell);
    EXPECT_EQ(child, (7 + c.headerRows) * c.columns + column);
    EXPECT_EQ(table->child(child), cell);
    EXPECT_EQ(table->child(table->childCount()), nullptr);
    EXPECT_EQ(cells->columnDescription(column), QString("Column %1").arg(column));
    const QList<QAccessibleInterface*> heads = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(heads.size(), c.headerRows);
    if (c.headerRows > 0) {
      EXPECT_EQ(heads[0]->role(), QAccessible::ColumnHeader);
      EXPECT_EQ(heads[0]->text(QAccessible::Name), QString("Column %1").arg(column));
      EXPECT_EQ(table->child(column), heads[0]);
      EXPECT_EQ(table->indexOfChild(heads[0]), column);
    }
    // What lies under a point on the screen.
    const QPoint at = view->viewport()->mapToGlobal(Center(2, column));
    QAccessibleInterface* under = table->childAt(at.x(), at.y());
    ASSERT_TRUE(under);
    EXPECT_EQ(under->text(QAccessible::Name), QString("r2 c%1").arg(column));
    EXPECT_EQ(under->rect(), cells->cellAt(2, column)->rect());
    view.reset();
    tester.reset();
    model.reset();
  }
}

// Qt looks for a factory by each class name from the most derived up:
// the views built on this one are tables too.
TEST_F(FlatRowsAccessibleTest, DerivedViewsAreTablesToo) {
  TVirtualListView list;
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&list);
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->tableInterface());
}

TEST_F(FlatRowsAccessibleTest, SelectedRowsAndTheFocusedCellAreReported) {
  BuildFocused(50);
  QAccessibleTableInterface* cells = Table()->tableInterface();
  ASSERT_TRUE(cells);
  Click(4);
  Click(6, Qt::ControlModifier);
  Click(9, Qt::ControlModifier);
  Click(4, Qt::ControlModifier);
  EXPECT_EQ(cells->selectedRowCount(), 2);
  EXPECT_EQ(cells->selectedRows(), (QList<int>{6, 9}));
  EXPECT_EQ(cells->selectedCellCount(), 6);
  EXPECT_EQ(cells->selectedCells().size(), 6);
  EXPECT_TRUE(cells->isRowSelected(9));
  EXPECT_FALSE(cells->isRowSelected(4));
  EXPECT_EQ(cells->selectedColumnCount(), 0);
  const QAccessible::State on = cells->cellAt(6, 1)->state();
  EXPECT_TRUE(on.selected);
  EXPECT_FALSE(on.focused);
  EXPECT_TRUE(on.extSelectable);
  const QAccessible::State current = cells->cellAt(4, 0)->state();
  EXPECT_FALSE(current.selected);
  EXPECT_TRUE(current.focused);
  EXPECT_EQ(Table()->focusChild(), cells->cellAt(4, 0));
  // The screen reader selects and unselects rows through the table too.
  EXPECT_TRUE(cells->unselectRow(6));
  EXPECT_TRUE(cells->selectRow(20));
  EXPECT_EQ(SelectedRows(), (std::set<int>{9, 20}));
  QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(cells->selectedRowCount(), 50);
  EXPECT_EQ(cells->selectedColumnCount(), 3);
  EXPECT_TRUE(cells->isColumnSelected(2));
}

// Qt sends screen readers' events only while one listens: the xcb platform
// with the accessibility bus (tests/support/a11y_bus_run.sh) has one.
TEST_F(FlatRowsAccessibleTest, XServerKeysAndClicksTellWhereTheCurrentCellWent) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the xcb platform";
  QB_REQUIRE(test::WaitForQt([] { return QAccessible::isActive(); }),
             "an accessibility bus (at-spi2-core; tests/support/a11y_bus_run.sh)");
  BuildFocused(1000);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::pair<int, int> focus;
    std::pair<int, int> added;
  };
  const Step steps[] = {
      {"click", [&] { Click(3); }, {3, 0}, {3, 0}},
      {"down", [&] { QTest::keyClick(view.get(), Qt::Key_Down); }, {4, 0}, {4, 0}},
      {"end", [&] { QTest::keyClick(view.get(), Qt::Key_End); }, {999, 0}, {999, 0}},
      {"click in column 2",
       [&] { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Center(8, 2)); }, {8, 2}, {8, 0}},
      {"home", [&] { QTest::keyClick(view.get(), Qt::Key_Home); }, {0, 2}, {0, 0}},
  };
  std::pair<int, int> before{-1, -1};
  for (const Step& s : steps) {
    HeardEvents().clear();
    s.act();
    EXPECT_EQ(LastCell(QAccessible::Focus), s.focus) << s.what;
    EXPECT_EQ(LastCell(QAccessible::SelectionAdd), s.added) << s.what;
    // The row left behind is reported unselected (its first cell).
    const std::pair<int, int> removed = before.first < 0 ? before : std::pair<int, int>{before.first, 0};
    EXPECT_EQ(LastCell(QAccessible::SelectionRemove), removed) << s.what;
    before = s.focus;
  }
  // Without focus the current cell moves unheard, as in Qt's views.
  view->clearFocus();
  HeardEvents().clear();
  view->setCurrentIndex(model->index(5, 0));
  EXPECT_EQ(LastCell(QAccessible::Focus), (std::pair<int, int>{-1, -1}));
}

// A change of the rows is told, and the cells made before it are gone:
// they would name other rows now.
TEST_F(FlatRowsAccessibleTest, XServerRowChangesAreToldAndDropTheCells) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the xcb platform";
  QB_REQUIRE(test::WaitForQt([] { return QAccessible::isActive(); }),
             "an accessibility bus (at-spi2-core; tests/support/a11y_bus_run.sh)");
  Build(0, false);
  QAccessibleTableInterface* cells = Table()->tableInterface();
  ASSERT_TRUE(cells);
  struct Step {
    const char* what;
    std::function<void()> change;
    int told;
    int rows;
  };
  const Step steps[] = {
      {"reset", [&] { model->Reset(1000000); }, QAccessibleTableModelChangeEvent::ModelReset, 1000000},
      {"remove", [&] { model->Remove(5, 7); }, QAccessibleTableModelChangeEvent::RowsRemoved, 999997},
      {"append", [&] { model->Append(2); }, QAccessibleTableModelChangeEvent::RowsInserted, 999999},
  };
  for (const Step& s : steps) {
    const QAccessible::Id held = cells->rowCount() > 10 ? QAccessible::uniqueId(cells->cellAt(10, 0)) : 0;
    HeardEvents().clear();
    model->ResetCounts();
    s.change();
    EXPECT_EQ(Changes(), std::vector<int>{s.told}) << s.what;
    if (held != 0) {
      EXPECT_EQ(QAccessible::accessibleInterface(held), nullptr) << s.what;
    }
    EXPECT_EQ(cells->rowCount(), s.rows) << s.what;
    EXPECT_EQ(cells->cellAt(10, 0)->text(QAccessible::Name), QString("r10 c0")) << s.what;
    EXPECT_LT(model->indexCalls, 10000) << s.what;
  }
}

// Cells are made when asked and only a few kept: a walk over many rows
// leaves no cell per row behind.
TEST_F(FlatRowsAccessibleTest, AMillionRowsKeepNoCellPerRow) {
  Build(0, false);
  QAccessibleTableInterface* cells = Table()->tableInterface();
  ASSERT_TRUE(cells);
  model->ResetCounts();
  model->Reset(1000000);
  EXPECT_EQ(cells->rowCount(), 1000000);
  EXPECT_EQ(Table()->childCount(), 1000001 * 3);
  EXPECT_EQ(cells->cellAt(999999, 1)->text(QAccessible::Name), QString("r999999 c1"));
  view->repaint();
  EXPECT_LT(model->indexCalls, 10000);
  EXPECT_LT(model->dataCalls, 10000);

  std::vector<QAccessible::Id> walked;
  for (int row = 0; row < 100000; ++row) walked.push_back(QAccessible::uniqueId(cells->cellAt(row, row % 3)));
  const auto alive = std::count_if(walked.begin(), walked.end(),
                                   [](QAccessible::Id id) { return QAccessible::accessibleInterface(id) != nullptr; });
  EXPECT_LE(alive, kFlatRowsCellsKept);
  // The last ones asked are still the same objects.
  EXPECT_EQ(QAccessible::uniqueId(cells->cellAt(99999, 0)), walked.back());
}

}  // namespace
}  // namespace qb
