// The flat row view as a user drives it: clicks with Shift and Ctrl select
// whole rows, keys move the current row and bring it into view, added rows
// leave the scroll position and the current row alone, the wheel scrolls
// rows, a right-to-left view puts the first column at the right, and a
// million rows cost the view no model call per row.
#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/flatrowsview.h"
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
    return QString("r%1 c%2").arg(index.row()).arg(index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString("Column %1").arg(section);
  }
  void Append(int count) {
    beginInsertRows({}, rows_, rows_ + count - 1);
    rows_ += count;
    endInsertRows();
  }
  void ResetCounts() { indexCalls = dataCalls = 0; }

  mutable long long indexCalls = 0;
  mutable long long dataCalls = 0;

 private:
  int rows_;
  int columns_;
};

class FlatRowsViewTest : public test::GuiTest {
 protected:
  // The model tester walks every row on each change: not for the count of calls.
  void Build(int rows, bool withTester = true) {
    model = std::make_unique<CountingRows>(rows);
    if (withTester)
      tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    view = std::make_unique<TFlatRowsView>();
    view->setModel(model.get());
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->header()->setStretchLastSection(false);
    for (int c = 0; c < 3; ++c) view->setColumnWidth(c, 100);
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

}  // namespace
}  // namespace qb
