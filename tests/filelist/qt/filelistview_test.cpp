// The list view driven as a user drives it: keys, header clicks, the check
// zone, the popup opened by a right click, drops of its own rows, the
// selection relay, the in-place editor, the clipboard and the shell
// commands; destroyed while reader passes run.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QPaintEvent>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QTextOption>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "controls/fswaitview.h"
#include "filelist/reading/filelistreading.h"
#include "filelist/qt/filelistview.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/gui_app.h"
#include "tests/support/hang_guard.h"
#include "tests/support/hung_mount.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Entry;
using test::FolderEntry;

using Strs = std::vector<std::string>;

class FakeShell : public TFileListShell {
 public:
  bool Open(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  bool Properties(const std::string& path) override {
    properties.push_back(path);
    return propertiesSent;
  }
  bool ConfirmRun(const std::string& path, const std::string&, const std::string&) override {
    asked.push_back(path);
    return false;
  }
  void Inform(const std::string&, const std::string& text) override { informed.push_back(text); }
  void Error(const std::string&, const std::string& text) override { errors.push_back(text); }
  Strs opened, properties, asked, informed, errors;
  bool propertiesSent = true;
};

class FileListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::GuiApp();
    view_ = std::make_unique<TFileListView>();
    view_->SetShell(&shell_);
    tester_ = std::make_unique<QAbstractItemModelTester>(
        &view_->QtAdapter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    view_->resize(640, 320);
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), test::BudgetMs(10)));
  }
  void Fill(std::initializer_list<const char*> names, const std::string& folder = "/x/") {
    for (const char* n : names) test::FileListModelAccess::AppendEntry(List(), Entry(folder + n));
    List().RefreshItemCount();
  }
  TFileListModel& List() { return view_->List(); }
  // The filter view showing the entries whose path matches.
  void FilterPath(const std::string& regex) {
    TFileListViewFilterRec cond;
    cond.ColumnType = flvColPath;
    cond.Text = regex;
    cond.Mode = 3;
    test::FileListModelAccess::SetFilterConditions(List(), {cond});
    view_->SetFilterOn(true);
  }
  Strs Names() {
    Strs out;
    for (const auto& it : List().Items()) out.emplace_back(it.Name());
    return out;
  }
  void Select(std::initializer_list<int> rows) {
    view_->clearSelection();
    for (int r : rows)
      view_->selectionModel()->select(view_->model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  QPoint CellCenter(int row, int column) { return view_->visualRect(view_->model()->index(row, column)).center(); }

  FakeShell shell_;
  std::unique_ptr<TFileListView> view_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(FileListViewTest, FreshView) {
  EXPECT_EQ(view_->model()->rowCount(), 0);
  EXPECT_EQ(view_->header()->count(), 4);
  EXPECT_EQ(view_->model()->headerData(0, Qt::Horizontal).toString(), "Name");
  EXPECT_TRUE(List().Options().UseThreads);
  EXPECT_TRUE(List().Options().ShowFileIcons);
  view_->DisableThreads();
  EXPECT_FALSE(List().Options().UseThreads);
  EXPECT_FALSE(List().Options().DateFormat.empty());
  // The dialogs start at home, not in the program's folder.
  EXPECT_EQ(List().LastFolder(), QDir::homePath().toStdString());
  // Rows appear only when announced.
  test::FileListModelAccess::AppendEntry(List(), Entry("/x/a"));
  EXPECT_EQ(view_->model()->rowCount(), 0);
  List().RefreshItemCount();
  EXPECT_EQ(view_->model()->rowCount(), 1);
}

// Whether "26 Byte" drawn in a cell of the given direction shows the
// narrow word ("26") left of the wide one ("Byte"): the ink is split at
// its widest blank gap, the blank between the words.
bool NarrowWordFirst(const QString& text, Qt::LayoutDirection direction) {
  QImage img(400, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  QTextOption option;
  option.setTextDirection(direction);
  option.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  painter.drawText(QRectF(0, 0, 400, 40), text, option);
  painter.end();
  std::vector<bool> ink(400, false);
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 40; ++y)
      if (qGray(img.pixel(x, y)) < 128) ink[static_cast<std::size_t>(x)] = true;
  const auto first = static_cast<int>(std::find(ink.begin(), ink.end(), true) - ink.begin());
  const auto last = 399 - static_cast<int>(std::find(ink.rbegin(), ink.rend(), true) - ink.rbegin());
  int gapStart = first, gapLength = 0;
  for (int x = first, run = 0; x <= last; ++x) {
    run = ink[static_cast<std::size_t>(x)] ? 0 : run + 1;
    if (run > gapLength) {
      gapLength = run;
      gapStart = x - run + 1;
    }
  }
  return gapStart - first < last - (gapStart + gapLength);
}

// A size cell in a right-to-left window reads "26 Byte" from left to
// right, not "Byte 26"; right-to-left texts and left-to-right windows are
// painted as they are, and the list's own texts carry no marks.
TEST_F(FileListViewTest, RightToLeftCellsKeepTheirOrder) {
  TFileListViewItem it = Entry("/x/a.txt");
  it.Size = 26;
  test::FileListModelAccess::AppendEntry(List(), it);
  List().RefreshItemCount();
  int sizeColumn = -1;
  for (int c = 0; c < view_->model()->columnCount(); ++c)
    if (view_->model()->headerData(c, Qt::Horizontal).toString() == "Size") sizeColumn = c;
  ASSERT_GE(sizeColumn, 0);
  const QVariant cell = view_->model()->index(0, sizeColumn).data();
  ASSERT_EQ(cell.toString(), "26 Byte");
  auto* delegate = qobject_cast<QStyledItemDelegate*>(view_->itemDelegate());
  ASSERT_NE(delegate, nullptr);

  // The fault itself: drawn right-to-left as it is, the unit comes first.
  const QString raw = cell.toString();
  ASSERT_TRUE(NarrowWordFirst(raw, Qt::LeftToRight));
  EXPECT_FALSE(NarrowWordFirst(raw, Qt::RightToLeft)) << "the fixture no longer shows the swap";

  view_->setLayoutDirection(Qt::RightToLeft);
  EXPECT_TRUE(NarrowWordFirst(delegate->displayText(cell, QLocale()), Qt::RightToLeft));
  // Texts that begin right-to-left stay as they are.
  const QString arabic = QString::fromUtf8("\u0645\u0644\u0641 26");
  EXPECT_EQ(delegate->displayText(arabic, QLocale()), arabic);
  view_->setLayoutDirection(Qt::LeftToRight);
  EXPECT_EQ(delegate->displayText(cell, QLocale()), raw);
  // Only painting changes: the list's text is still the plain one.
  EXPECT_EQ(view_->model()->index(0, sizeColumn).data().toString(), "26 Byte");
}

// A change of every cell of a long list (a reader's hand-over) repaints
// the rows in view, wherever the view is scrolled.
TEST_F(FileListViewTest, AChangeOfEveryRowRepaintsTheRowsInView) {
  for (int i = 0; i < 3000; ++i)
    test::FileListModelAccess::AppendEntry(List(), Entry("/x/old " + std::to_string(i)));
  List().RefreshItemCount();
  struct Painted : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } painted;
  view_->viewport()->installEventFilter(&painted);
  for (const int at : {0, 1500, 2999}) {
    SCOPED_TRACE(at);
    view_->scrollTo(view_->model()->index(at, 0), QAbstractItemView::PositionAtTop);
    const QModelIndex top = view_->indexAt(QPoint(0, 0));
    ASSERT_TRUE(top.isValid());
    const QModelIndex bottom = view_->indexAt(QPoint(0, view_->viewport()->height() - 1));
    const auto drawn = [&](const QModelIndex& i) {
      return !i.isValid() || painted.region.contains(view_->visualRect(i));
    };
    ASSERT_TRUE(test::WaitForQt([&] { return drawn(top) && drawn(bottom); }));  // the scroll's own paint
    painted.region = QRegion();
    test::FileListModelAccess::ChangeEachEntry(List(),
                                               [](TFileListViewItem& it) { it.FullPath += "x"; });
    view_->QtAdapter().invalidate();
    EXPECT_TRUE(test::WaitForQt([&] { return drawn(top); })) << top.row();
    EXPECT_TRUE(test::WaitForQt([&] { return drawn(bottom); })) << bottom.row();
  }
  view_->viewport()->removeEventFilter(&painted);
}

// A sort has the view lay out every row in a turn of its own; a change of
// every row meanwhile (a reader's hand-over) does not lay them out at once.
TEST_F(FileListViewTest, AChangeOfEveryRowLeavesTheLayoutToItsTurn) {
  for (int i = 0; i < 3000; ++i) test::FileListModelAccess::AppendEntry(List(), Entry("/x/f" + std::to_string(i)));
  List().RefreshItemCount();
  int layouts = 0;
  view_->OnItemsLaidOut = [&] { ++layouts; };
  ASSERT_TRUE(test::WaitForQt([&] { return layouts > 0; }));  // the adding's
  layouts = 0;
  QHeaderView* h = view_->header();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
  view_->QtAdapter().invalidate();
  EXPECT_EQ(layouts, 0);
  EXPECT_TRUE(test::WaitForQt([&] { return layouts > 0; }));
  view_->OnItemsLaidOut = nullptr;
}

// A long adding reaches the view in steps; once they are done the keys
// reach every entry: Ctrl+End goes to the last, Ctrl+A selects them all.
TEST_F(FileListViewTest, KeysReachEveryRowOfALongAddingOnceItsStepsAreDone) {
  const int n = TFileListQtAdapter::kRowsPerTurn + 4464;
  for (int i = 0; i < n; ++i)
    test::FileListModelAccess::AppendEntry(List(), Entry("/x/f" + std::to_string(i)));
  List().RefreshItemCount();
  EXPECT_EQ(view_->model()->rowCount(), TFileListQtAdapter::kRowsPerTurn);
  ASSERT_TRUE(test::WaitForQt([&] { return !view_->QtAdapter().RowsPending(); }));
  ASSERT_EQ(view_->model()->rowCount(), n);
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellCenter(0, 0));
  ASSERT_EQ(view_->currentIndex().row(), 0);
  QTest::keyClick(view_.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view_->currentIndex().row(), n - 1);
  EXPECT_EQ(view_->currentIndex().data().toString(), QString("f%1").arg(n - 1));
  EXPECT_TRUE(view_->viewport()->rect().intersects(view_->visualRect(view_->currentIndex())));
  QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view_->SelectedRowCount(), n);
}

// Right after a long adding, while its rows are still on their way to the
// view, the keys that move towards the end reach the list's last entry.
TEST_F(FileListViewTest, EndKeysRightAfterALongAddingReachTheLastEntry) {
  const int n = TFileListQtAdapter::kRowsPerTurn + 4464;
  const int lastTold = TFileListQtAdapter::kRowsPerTurn - 1;
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int from;           // the current row before the key
    int selectedAfter;  // rows selected afterwards
  } const cases[] = {
      {"End", Qt::Key_End, Qt::NoModifier, 0, 1},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 0, 1},
      {"Shift+End", Qt::Key_End, Qt::ShiftModifier, 0, n},
      {"PageDown", Qt::Key_PageDown, Qt::NoModifier, lastTold, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->RemoveAll();
    for (int i = 0; i < n; ++i) test::FileListModelAccess::AppendEntry(List(), Entry("/x/f" + std::to_string(i)));
    List().RefreshItemCount();
    ASSERT_TRUE(view_->QtAdapter().RowsPending());
    view_->setFocus();
    view_->setCurrentIndex(view_->model()->index(c.from, 0));
    ASSERT_EQ(view_->currentIndex().row(), c.from);
    QTest::keyClick(view_.get(), c.key, c.mods);
    const int row = view_->currentIndex().row();
    if (c.key == Qt::Key_PageDown) {
      EXPECT_GT(row, lastTold);
      EXPECT_LT(row, n);
    } else {
      EXPECT_EQ(row, n - 1);
    }
    EXPECT_EQ(view_->currentIndex().data().toString(), QString("f%1").arg(row));
    EXPECT_EQ(view_->SelectedRowCount(), c.selectedAfter);
  }
}

// Select All right after a long adding: the rows still on their way to
// the view are entries of the list too, and Delete takes exactly what was
// selected.
TEST_F(FileListViewTest, SelectAllRightAfterALongAddingTakesEveryEntry) {
  const int n = 2 * TFileListQtAdapter::kRowsPerTurn + 1000;
  auto add = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      test::FileListModelAccess::AppendEntry(List(), Entry("/x/f" + std::to_string(i)));
    List().RefreshItemCount();
  };
  add(0, n);
  ASSERT_TRUE(view_->QtAdapter().RowsPending());
  view_->setFocus();
  QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view_->SelectedRowCount(), n);
  // Entries that come after the Select All are not selected: Delete keeps them.
  add(n, n + 3);
  QTest::keyClick(view_.get(), Qt::Key_Delete);
  EXPECT_EQ(Names(), (Strs{"f" + std::to_string(n), "f" + std::to_string(n + 1), "f" + std::to_string(n + 2)}));
}

// A change of the column set keeps the arrow on the column the rows are
// sorted by (or takes it away with that column), and every selected row
// selected in each of its cells.
TEST_F(FileListViewTest, ArrowAndSelectionFollowAColumnChange) {
  Fill({"b", "c", "a", "d"});
  for (int i = 0; i < 4; ++i)
    List().ChangeEntry(i, [i](TFileListViewItem& it) { it.Size = 40 - 10 * i; });
  QHeaderView* h = view_->header();
  ASSERT_EQ(h->count(), 4);  // Name, Date, Size, Path
  const int x = h->sectionViewportPosition(2) + h->sectionSize(2) / 2;
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));  // Size
  ASSERT_EQ(Names(), (Strs{"d", "a", "c", "b"}));
  ASSERT_EQ(h->sortIndicatorSection(), 2);
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellCenter(1, 0));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(3, 0));
  ASSERT_EQ(view_->SelectedRowCount(), 2);
  // The rows stay selected: no selection change is relayed.
  int relayed = 0;
  view_->OnSelectFileListItem = [&](std::int32_t, bool, std::int32_t, std::int32_t, const std::string&) { ++relayed; };
  auto everyCellOfTheSelectedRows = [&] {
    for (int r = 0; r < view_->model()->rowCount(); ++r)
      for (int c = 0; c < view_->model()->columnCount(); ++c)
        EXPECT_EQ(view_->selectionModel()->isSelected(view_->model()->index(r, c)), r == 1 || r == 3)
            << r << "," << c;
  };
  struct Case {
    TFileListViewColumnTypeArr columns;
    int arrow;  // -1: no arrow
  } cases[] = {
      {{flvColName, flvColType, flvColDate, flvColSize, flvColPath}, 3},  // one more, before Size
      {{flvColSize, flvColName}, 0},                                      // fewer, Size first
      {{flvColName, flvColType, flvColPath, flvColExt, flvColSize, flvColDate}, 4},
      {{flvColName, flvColPath, flvColExt}, -1},  // Size gone: no arrow
      {{flvColName, flvColSize, flvColPath, flvColType}, -1},  // nor when it comes back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns.size());
    test::FileListModelAccess::SetVisibleColumnTypes(List(), c.columns);
    ASSERT_EQ(h->count(), static_cast<int>(c.columns.size()));
    EXPECT_EQ(h->isSortIndicatorShown(), c.arrow >= 0);
    if (c.arrow >= 0) {
      EXPECT_EQ(h->sortIndicatorSection(), c.arrow);
      EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    everyCellOfTheSelectedRows();
    EXPECT_EQ(view_->SelectedRowCount(), 2);
  }
  EXPECT_EQ(relayed, 0);
  EXPECT_EQ(Names(), (Strs{"d", "a", "c", "b"}));
}

TEST_F(FileListViewTest, KeyTable) {
  struct Case {
    Qt::KeyboardModifiers mods;
    Strs expected;
  } cases[] = {
      {Qt::NoModifier, {"a", "c", "e"}},
      {Qt::ShiftModifier, {"b", "d"}},
      {Qt::ControlModifier, {}},
      {Qt::ControlModifier | Qt::ShiftModifier, {"a", "c", "e"}},
      {Qt::AltModifier, {"a", "c", "e"}},
  };
  for (const Case& c : cases) {
    List().RemoveAllEntries();
    List().RefreshItemCount();
    Fill({"a", "b", "c", "d", "e"});
    Select({1, 3});
    QTest::keyClick(view_.get(), Qt::Key_Delete, c.mods);
    EXPECT_EQ(Names(), c.expected) << c.mods;
  }
  List().MutableOptions().AllowDelKey = false;
  Fill({"f"});
  Select({0});
  QTest::keyClick(view_.get(), Qt::Key_Delete);
  EXPECT_EQ(List().GetItemCount(), 4);
}

// After Delete the row after the deleted ones is the current row (the
// last row when they were the last), so the keys go on from there; the
// view stays where it was. Driven by clicks and keys.
TEST_F(FileListViewTest, DeleteThenDownGoesOnAfterTheDeletedRows) {
  Fill({"a", "b", "c", "d", "e", "f", "g", "h"});
  const auto current = [&] {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.siblingAtColumn(0).data().toString().toStdString() : std::string("(none)");
  };
  const auto selectedNames = [&] {
    Strs out;
    const std::vector<bool> rows = view_->SelectedRows();
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r]) out.emplace_back(List().Items()[r].Name());
    return out;
  };
  view_->setFocus();
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellCenter(1, 0));
  QTest::keyClick(view_.get(), Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(selectedNames(), (Strs{"b", "c"}));
  struct Step {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Strs names, selected;
    std::string current;
  } const steps[] = {
      {"Delete b and c", Qt::Key_Delete, {}, {"a", "d", "e", "f", "g", "h"}, {}, "d"},
      {"Down", Qt::Key_Down, {}, {"a", "d", "e", "f", "g", "h"}, {"e"}, "e"},
      {"Delete e", Qt::Key_Delete, {}, {"a", "d", "f", "g", "h"}, {}, "f"},
      {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, {"a", "d", "f", "g", "h"}, {"f", "g"}, "g"},
      {"Delete f and g", Qt::Key_Delete, {}, {"a", "d", "h"}, {}, "h"},
      {"Delete the last", Qt::Key_Delete, {}, {"a", "d", "h"}, {}, "h"},  // nothing selected: nothing goes
      {"Space selects it", Qt::Key_Space, Qt::ControlModifier, {"a", "d", "h"}, {"h"}, "h"},
      {"Delete the last row", Qt::Key_Delete, {}, {"a", "d"}, {}, "d"},
      {"Down at the end", Qt::Key_Down, {}, {"a", "d"}, {}, "d"},
      {"Up", Qt::Key_Up, {}, {"a", "d"}, {"a"}, "a"},
      {"Shift+Delete keeps a", Qt::Key_Delete, Qt::ShiftModifier, {"a"}, {}, "a"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    QTest::keyClick(view_.get(), s.key, s.mods);
    EXPECT_EQ(Names(), s.names);
    EXPECT_EQ(selectedNames(), s.selected);
    EXPECT_EQ(current(), s.current);
  }
}

// A removal keeps the rest as the user left it: the selected rows that stay
// stay selected (nothing relayed), the current row stays on its entry or,
// when it goes, passes to the next one, the view does not scroll, and
// nothing is reset. Told run by run, and as one change of the layout for a
// removal of very many runs.
TEST_F(FileListViewTest, ARemovalKeepsSelectionCurrentRowAndScrollPosition) {
  const int many = 2 * static_cast<int>(TFileListQtAdapter::kRemovalRunsTold) + 100;
  const struct {
    const char* name;
    int rows;
    int step;     // every step-th row has status 1 and goes
    int current;  // the current row before
    const char* currentAfter;
  } cases[] = {
      {"a few runs", 400, 7, 101, "f101"},
      {"a few runs, the current row goes", 400, 7, 98, "f99"},
      {"very many runs", many, 2, 101, "f101"},
      {"very many runs, the current row goes", many, 2, 100, "f101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view_->RemoveAll();
    for (int i = 0; i < c.rows; ++i) {
      test::FileListModelAccess::AppendEntry(List(), Entry("/x/f" + std::to_string(i)));
      List().ChangeEntry(i, [&](TFileListViewItem& it) { it.Status = i % c.step == 0 ? 1 : 0; });
    }
    List().RefreshItemCount();
    ASSERT_TRUE(test::WaitForQt([&] { return view_->verticalScrollBar()->maximum() > 0; }));
    // Rows 10 to 30 and 101 selected.
    view_->selectionModel()->select(QItemSelection(view_->model()->index(10, 0), view_->model()->index(30, 3)),
                                    QItemSelectionModel::ClearAndSelect);
    view_->selectionModel()->select(view_->model()->index(101, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view_->selectionModel()->setCurrentIndex(view_->model()->index(c.current, 0), QItemSelectionModel::NoUpdate);
    // Scrolled away from every row that goes or changes.
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum() / 2);
    int scrolled = view_->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    const auto selectedPaths = [&](bool onlyKept) {
      std::set<std::string> out;
      for (std::int32_t i : SelectedItemIndexes(List(), view_->SelectedRows())) {
        const TFileListViewItem& it = List().Items()[static_cast<std::size_t>(i)];
        if (!onlyKept || it.Status == 0) out.insert(it.FullPath);
      }
      return out;
    };
    const std::set<std::string> selectedBefore = selectedPaths(true);
    int relayed = 0;
    view_->OnSelectFileListItem = [&](std::int32_t, bool, std::int32_t, std::int32_t, const std::string&) { ++relayed; };
    QSignalSpy reset(view_->model(), &QAbstractItemModel::modelReset);
    view_->RemoveByStatus(1, true);
    view_->OnSelectFileListItem = nullptr;
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(relayed, 0);
    EXPECT_EQ(selectedPaths(false), selectedBefore);
    EXPECT_EQ(view_->currentIndex().data().toString(), c.currentAfter);
    EXPECT_EQ(view_->verticalScrollBar()->value(), scrolled);

    // Delete with the current row the last of the first selected run: the
    // row after the run is current, nothing selected, the view where it was.
    const std::vector<bool> rows = view_->SelectedRows();
    const auto first = std::find(rows.begin(), rows.end(), true);
    ASSERT_NE(first, rows.end());
    const auto afterRun = std::find(first, rows.end(), false);
    ASSERT_NE(afterRun, rows.end());
    const int lastSelected = static_cast<int>(afterRun - rows.begin()) - 1;
    const QString next = view_->model()->index(lastSelected + 1, 0).data().toString();
    view_->selectionModel()->setCurrentIndex(view_->model()->index(lastSelected, 0), QItemSelectionModel::NoUpdate);
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum() / 2);
    scrolled = view_->verticalScrollBar()->value();
    QTest::keyClick(view_.get(), Qt::Key_Delete);
    EXPECT_EQ(view_->SelectedRowCount(), 0);
    EXPECT_EQ(view_->currentIndex().data().toString(), next);
    EXPECT_EQ(view_->verticalScrollBar()->value(), scrolled);
    const int at = view_->currentIndex().row();
    QTest::keyClick(view_.get(), Qt::Key_Down);
    EXPECT_EQ(view_->currentIndex().row(), at + 1);
    EXPECT_EQ(view_->SelectedRowCount(), 1);
  }
}

// Type-ahead through key events: a letter goes to the next name that
// begins with it after the current row (round to the first), the same
// letter again to the one after, letters typed together to a name that
// begins with them; case does not count, for any letter; a name nothing
// matches leaves the current row where it is.
TEST_F(FileListViewTest, TypeAheadGoesToTheNextNameTyped) {
  Fill({"apple", "Banana", "blueberry", "cherry", "\xC3\x84pfel", "\xC3\xA9" "clair", "\xFF-raw",
        "\xCE\x95\xCE\xBB\xCE\xB9\xCE\xAC", "\xE2\x84\xAA" "iwi", "avocado"});
  // Keys typed within Qt's interval continue one search; the wait for the
  // next one to begin is the interval itself.
  const int interval = QApplication::keyboardInputInterval();
  QApplication::setKeyboardInputInterval(test::BudgetMs(0.15));
  QElapsedTimer typed;
  const auto type = [&](const QString& keys) {
    if (typed.isValid()) {
      ASSERT_TRUE(test::WaitUntil([&] { return typed.elapsed() > QApplication::keyboardInputInterval(); }, 10));
    }
    for (const QChar ch : keys) {
      const int key = ch.unicode() < 0x80 ? static_cast<int>(ch.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(view_.get(), &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(view_.get(), &release);
    }
    typed.start();
  };
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellCenter(0, 0));
  const struct {
    QString keys;
    int row;
  } steps[] = {
      {"b", 1},             // the next after the current row
      {"b", 2},             // the same letter again: the one after
      {"b", 1},             // round to the first
      {"bl", 2},            // typed together
      {"\u00e4", 4},        // Äpfel
      {"\u00c9", 5},        // éclair
      {"\u00ff", 6},        // a byte that is not UTF-8 reads as its Latin-1 letter
      {"\u03b5", 7},        // Ελιά
      {"k", 8},             // the Kelvin sign folds to k
      {"zz", 8},            // nothing begins so
      {"a", 9},
      {"a", 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.keys.toStdString());
    type(s.keys);
    EXPECT_EQ(view_->currentIndex().row(), s.row);
    EXPECT_EQ(view_->SelectedRows(), [&] {
      std::vector<bool> one(10, false);
      one[static_cast<std::size_t>(s.row)] = true;
      return one;
    }());
  }
  QApplication::setKeyboardInputInterval(interval);
}

TEST_F(FileListViewTest, SelectAllKeys) {
  Fill({"a", "b", "c"});
  QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view_->SelectedRowCount(), 0);
  QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view_->SelectedRowCount(), 3);
  // No commands while a folder search runs.
  test::FileListModelAccess::SetSearchingFolder(List(), true);
  QTest::keyClick(view_.get(), Qt::Key_Delete);
  EXPECT_EQ(List().GetItemCount(), 3);
  test::FileListModelAccess::SetSearchingFolder(List(), false);
}

TEST_F(FileListViewTest, HeaderClicksShareOneToggle) {
  Fill({"b", "c", "a"});
  List().ChangeEntry(0, [](TFileListViewItem& it) { it.Size = 30; });
  List().ChangeEntry(1, [](TFileListViewItem& it) { it.Size = 10; });
  List().ChangeEntry(2, [](TFileListViewItem& it) { it.Size = 20; });
  int sorted = 0;
  List().SetOnSortingDone([&] { ++sorted; });
  QHeaderView* h = view_->header();
  auto clickHeader = [&](int section) {
    const int x = h->sectionViewportPosition(section) + h->sectionSize(section) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
  };
  // The arrow follows the sorts done, not the header's own flipping.
  auto arrowIs = [&](int section, Qt::SortOrder order) {
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(h->sortIndicatorSection(), section);
    EXPECT_EQ(h->sortIndicatorOrder(), order);
  };
  EXPECT_FALSE(h->isSortIndicatorShown());
  Select({0});
  clickHeader(0);  // Name ascending
  EXPECT_EQ(Names(), (Strs{"a", "b", "c"}));
  EXPECT_EQ(view_->SelectedRowCount(), 0);
  arrowIs(0, Qt::AscendingOrder);
  clickHeader(0);  // descending
  EXPECT_EQ(Names(), (Strs{"c", "b", "a"}));
  arrowIs(0, Qt::DescendingOrder);
  clickHeader(2);  // Size: the toggle says ascending again
  EXPECT_EQ(Names(), (Strs{"c", "a", "b"}));
  arrowIs(2, Qt::AscendingOrder);
  clickHeader(2);
  EXPECT_EQ(Names(), (Strs{"b", "a", "c"}));
  arrowIs(2, Qt::DescendingOrder);
  EXPECT_EQ(sorted, 4);
  List().MutableOptions().AllowSortingColumnHeaders = false;
  clickHeader(0);
  EXPECT_EQ(sorted, 4);
  arrowIs(2, Qt::DescendingOrder);
}

TEST_F(FileListViewTest, CheckZoneTogglesAndRelaysEntry) {
  Fill({"a", "b", "c"});
  view_->SetCheckboxes(true);
  EXPECT_EQ(view_->CheckBoxImages().Count(), 2);
  std::vector<std::pair<std::int32_t, bool>> events;
  view_->OnCheckItem = [&](std::int32_t, bool checked, std::int32_t index, std::int32_t, const std::string&) {
    events.emplace_back(index, checked);
  };
  const QRect zone = view_->CheckRect(1);
  ASSERT_TRUE(zone.isValid());
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, zone.center());
  EXPECT_TRUE(List().Items()[1].Checked);
  // The first pixel right of the zone does not toggle.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, QPoint(zone.right() + 1, zone.center().y()));
  EXPECT_TRUE(List().Items()[1].Checked);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], std::make_pair(1, true));
  // Under the filter view the row maps to its entry.
  FilterPath("/x/c");
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->CheckRect(0).center());
  EXPECT_TRUE(List().Items()[2].Checked);
  EXPECT_EQ(events.back(), std::make_pair(2, true));
}

// A custom entry reports one entry: row, index, ID and path all of the
// current row when it is selected, else of the first selected row, also
// under the filter view where rows and entries differ.
TEST_F(FileListViewTest, CustomPopUpEntryReportsOneConsistentEntry) {
  Fill({"a", "b", "c", "d"});
  for (std::int32_t i = 0; i < List().Entries().Count(); ++i)
    List().ChangeEntry(i, [i](TFileListViewItem& it) { it.ID = 50 + i; });
  TFileListViewPopUpCustomItemRec custom;
  custom.ID = 77;
  custom.Caption = "Mine";
  view_->PopUpCustomItems = {custom};
  view_->SetShowStandardPopUpMenu(true);
  struct Report {
    std::int32_t id, row, index, entryId;
    std::string path;
    bool operator==(const Report&) const = default;
  };
  std::vector<Report> reports;
  view_->OnPopUpClick = [&](std::int32_t id, std::int32_t row, std::int32_t index, std::int32_t entryId,
                            const std::string& path) { reports.push_back({id, row, index, entryId, path}); };
  auto click = [&](int row, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, mods, CellCenter(row, 0));
  };
  auto choose = [&](int row) {
    reports.clear();
    const QPoint pos = CellCenter(row, 0);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, pos, view_->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view_->viewport(), &ev);
    QMenu* menu = view_->StandardPopUpMenu();
    for (QAction* a : menu->actions())
      if (a->data().toInt() == flpCustomBase && a->isVisible()) a->trigger();
    menu->hide();
    return reports.size() == 1 ? reports[0] : Report{};
  };
  click(2);
  EXPECT_EQ(choose(2), (Report{77, 2, 2, 52, "/x/c"}));
  // Rows 1 and 3 chosen, then 3 left again: the current row is no longer
  // selected.
  click(1);
  click(3, Qt::ControlModifier);
  click(3, Qt::ControlModifier);
  ASSERT_EQ(view_->currentIndex().row(), 3);
  EXPECT_EQ(choose(3), (Report{77, 1, 1, 51, "/x/b"}));
  // Under the filter view row 0 shows entry 1 and row 1 entry 3.
  FilterPath("/x/[bd]");
  ASSERT_EQ(view_->model()->rowCount(), 2);
  click(1);
  click(0, Qt::ControlModifier);
  click(0, Qt::ControlModifier);
  ASSERT_EQ(view_->currentIndex().row(), 0);
  EXPECT_EQ(choose(0), (Report{77, 1, 3, 53, "/x/d"}));
  click(0);
  EXPECT_EQ(choose(0), (Report{77, 0, 1, 51, "/x/b"}));
}

TEST_F(FileListViewTest, PopUpByRightClick) {
  view_->SetShowStandardPopUpMenu(true);
  view_->SetShowStandardPopUpMenu(true);  // unchanged: the same menu
  QMenu* menu = view_->StandardPopUpMenu();
  ASSERT_NE(menu, nullptr);
  auto shown = [&] {
    QStringList out;
    for (QAction* a : menu->actions())
      if (a->isVisible()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
  };
  auto rightClick = [&](QPoint pos) {
    QContextMenuEvent ev(QContextMenuEvent::Mouse, pos, view_->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view_->viewport(), &ev);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
  };
  rightClick(QPoint(10, 10));
  EXPECT_EQ(shown(), (QStringList{"Add Files...", "Search Folder...", "-", "Import File List...", "-",
                                  // the filter's caption comes with the language
                                  "..."}));
  Fill({"a", "b", "c"});
  List().ChangeEntry(1, [](TFileListViewItem& it) { it.Status = 4; });
  List().SetVisibleColumnsByTypes({flvColName, flvColStatus});
  Select({0, 1, 2});
  rightClick(CellCenter(0, 0));
  QStringList all = shown();
  EXPECT_TRUE(all.contains("Remove all"));
  EXPECT_FALSE(all.contains("Remove selected"));
  EXPECT_EQ(all.front(), "Open...");
  EXPECT_NE(all.back(), "-");
  // The status submenus list only statuses some entry has.
  QMenu* statusMenu = nullptr;
  for (QAction* a : menu->actions())
    if (a->data().toInt() == flpRemoveWithStatus) statusMenu = a->menu();
  ASSERT_NE(statusMenu, nullptr);
  QStringList statuses;
  for (QAction* a : statusMenu->actions())
    if (a->isVisible()) statuses << a->text();
  EXPECT_EQ(statuses, (QStringList{"New", "Error"}));
  // A click on a submenu entry removes by status.
  for (QAction* a : statusMenu->actions())
    if (a->data().toInt() == 4) a->trigger();
  EXPECT_EQ(Names(), (Strs{"a", "c"}));
  // Off and on again: a fresh menu.
  view_->SetShowStandardPopUpMenu(false);
  EXPECT_EQ(view_->StandardPopUpMenu(), nullptr);
  view_->SetShowStandardPopUpMenu(true);
  EXPECT_NE(view_->StandardPopUpMenu(), nullptr);
}

TEST_F(FileListViewTest, DropOfOwnRows) {
  Fill({"a", "b", "c", "d", "e"});
  int done = 0;
  view_->OnRearrangingDone = [&] { ++done; };
  view_->ColumnClicked(0);
  EXPECT_TRUE(view_->header()->isSortIndicatorShown());
  auto drop = [&](QPoint pos, const QByteArray& token) {
    QMimeData mime;
    mime.setData(TFileListView::RowsMimeType(), token);
    // Qt hands a drop only to the widget that took the drag in.
    QDragEnterEvent enter(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &enter);
    QDropEvent ev(QPointF(pos), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &ev);
    return ev.isAccepted();
  };
  Select({1, 2});
  EXPECT_TRUE(drop(CellCenter(4, 1), view_->DragToken()));
  EXPECT_EQ(Names(), (Strs{"a", "d", "e", "b", "c"}));
  EXPECT_EQ(view_->SelectedRowCount(), 0);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(view_->header()->isSortIndicatorShown());  // no longer sorted
  // Into the empty area: the block goes to the end.
  Select({0, 2});
  EXPECT_TRUE(drop(QPoint(20, view_->viewport()->height() - 4), view_->DragToken()));
  EXPECT_EQ(Names(), (Strs{"d", "b", "c", "a", "e"}));
  // Another list's rows, and drops while rearranging is off, are refused.
  Select({0});
  EXPECT_FALSE(drop(CellCenter(3, 0), "other"));
  view_->SetAllowItemRearranging(false);
  EXPECT_FALSE(drop(CellCenter(3, 0), view_->DragToken()));
  EXPECT_EQ(Names(), (Strs{"d", "b", "c", "a", "e"}));
  EXPECT_EQ(done, 2);
}

// Rows dragged by the pointer offer other programs a copy of the files (or
// a link), never a move, and show a picture of the rows dragged, with the
// number of them when not all are in it. The offscreen platform ends the
// drag at once; the drag the view made is looked at (a real one goes to a
// second window under FileListViewXServer).
TEST_F(FileListViewTest, ADragOffersCopyOrLinkAndShowsTheRows) {
  std::vector<const char*> names;
  std::vector<std::string> owned;
  for (int i = 0; i < 40; ++i) owned.push_back("f" + std::to_string(i));
  for (const std::string& n : owned) names.push_back(n.c_str());
  for (const char* n : names) test::FileListModelAccess::AppendEntry(List(), Entry(std::string("/x/") + n));
  List().RefreshItemCount();
  ASSERT_TRUE(test::WaitForQt([&] { return view_->RowHeight() > 0; }));
  const int h = view_->RowHeight();
  const struct {
    const char* name;
    std::vector<int> rows;  // selected; the first is pressed
    int inPicture;
  } cases[] = {
      {"one row", {2}, 1},
      {"two rows", {3, 1}, 2},
      {"a row out of view too", {1, 39}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Select(std::initializer_list<int>{});
    for (int r : c.rows)
      view_->selectionModel()->select(view_->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPoint from = CellCenter(c.rows.front(), 0);
    QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, from);
    // The first move makes Qt's view ready to drag, the next one drags.
    QTest::mouseMove(view_->viewport(), from + QPoint(0, 1));
    QTest::mouseMove(view_->viewport(), from + QPoint(0, 3 * QApplication::startDragDistance()));
    QDrag* drag = view_->findChild<QDrag*>();
    ASSERT_NE(drag, nullptr) << "no drag began";
    EXPECT_EQ(drag->supportedActions(), Qt::CopyAction | Qt::LinkAction);
    EXPECT_EQ(drag->defaultAction(), Qt::CopyAction);
    QList<QUrl> want;
    std::vector<int> sorted = c.rows;
    std::sort(sorted.begin(), sorted.end());
    for (int r : sorted) want << QUrl::fromLocalFile(QString("/x/f%1").arg(r));
    EXPECT_EQ(drag->mimeData()->urls(), want);
    const QSize picture = drag->pixmap().deviceIndependentSize().toSize();
    EXPECT_EQ(picture.height(), c.inPicture * h);
    EXPECT_GT(picture.width(), 0);
    // The number of the rows beside them when not all are in the picture:
    // the only place of the text colour on selected rows.
    const QImage image = drag->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb text = view_->palette().color(QPalette::Text).rgba();
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) textPixels += image.pixel(x, y) == text;
    EXPECT_EQ(textPixels > 0, c.inPicture < static_cast<int>(c.rows.size())) << textPixels;
    // The pressed row hangs from the pointer where it was taken.
    const int pressedAt = static_cast<int>(std::count_if(sorted.begin(), sorted.end(), [&](int r) { return r < c.rows.front(); }));
    EXPECT_EQ(drag->hotSpot().y(), pressedAt * h + from.y() - view_->visualRect(view_->model()->index(c.rows.front(), 0)).top());
    QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, from);
    delete drag;
  }
}

TEST_F(FileListViewTest, SelectionRelayReportsTheEntry) {
  Fill({"a", "b", "c"});
  List().ChangeEntry(2, [](TFileListViewItem& it) { it.ID = 77; });
  FilterPath("/x/c");
  std::vector<std::tuple<std::int32_t, bool, std::int32_t, std::int32_t, std::string>> seen;
  view_->OnSelectFileListItem = [&](std::int32_t row, bool sel, std::int32_t index, std::int32_t id,
                                    const std::string& path) { seen.emplace_back(row, sel, index, id, path); };
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellCenter(0, 1));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_tuple(0, true, 2, 77, std::string("/x/c")));
  // Select all over many rows relays nothing rather than a flood.
  view_->SetFilterOn(false);
  for (int i = 0; i < 2000; ++i)
    test::FileListModelAccess::AppendEntry(List(), Entry("/y/" + std::to_string(i)));
  List().RefreshItemCount();
  seen.clear();
  QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(seen.empty());
}

class EditorTest : public FileListViewTest {
 protected:
  void SetUp() override {
    FileListViewTest::SetUp();
    test::FileListModelAccess::SetCustomColumnCounts(List(), 1, 1);
    List().AddColumnInfo(flvColCustomStr, 0, "Note", 100, 11, taLeftJustify, flvEditText, flvFormatDefault,
                         {}, true, true);
    List().AddColumnInfo(flvColCustomInt, 0, "Level", 100, 12, taLeftJustify, flvEditDropDownList,
                         flvFormatShowOption, {"low", "mid", "high"}, true, true);
    for (const char* n : {"a", "b", "c"}) {
      auto e = Entry(std::string("/x/") + n);
      e.EditCustomStrings() = {std::string("note ") + n};
      e.EditCustomInts() = {0};
      test::FileListModelAccess::AppendEntry(List(), e);
    }
    List().SetVisibleColumns({{flvColName, 0}, {flvColCustomStr, 0}, {flvColCustomInt, 0}});
    List().RefreshItemCount();
    view_->OnCellChange = [this](const TFileListViewCellInfo&, std::int32_t index, std::int32_t,
                                 const std::string& oldText, const std::string& newText, bool& can) {
      changes_.push_back(std::to_string(index) + ":" + oldText + ">" + newText);
      can = allow_;
    };
    view_->OnCellChangeDone = [this] { ++done_; };
  }
  QLineEdit* Edit() { return qobject_cast<QLineEdit*>(view_->EditorWidget()); }
  void OpenAt(int row, int column) {
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, CellCenter(row, column));
  }
  Strs changes_;
  int done_ = 0;
  bool allow_ = true;
};

TEST_F(EditorTest, DoubleClickEnterEscTab) {
  int dbl = 0;
  view_->OnDblClickItem = [&](std::int32_t, std::int32_t, std::int32_t, const std::string&) { ++dbl; };
  // The window's own Esc (the main window's Exit) is not what the key means
  // while an edit is open.
  QAction exit(view_.get());
  exit.setShortcut(Qt::Key_Escape);
  view_->addAction(&exit);
  QSignalSpy exitSpy(&exit, &QAction::triggered);
  view_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get(), test::BudgetMs(10)));
  OpenAt(0, 1);
  ASSERT_TRUE(view_->EditorOpen());
  ASSERT_NE(Edit(), nullptr);
  EXPECT_EQ(Edit()->text(), "note a");
  EXPECT_EQ(dbl, 1);  // raised also when the editor opened
  Edit()->selectAll();
  QTest::keyClicks(Edit(), "first");
  QTest::keyClick(Edit(), Qt::Key_Return);
  EXPECT_EQ(List().Items()[0].CustomStrings()[0], "first");
  // Enter moved down one row.
  ASSERT_TRUE(view_->EditorOpen());
  EXPECT_EQ(view_->EditCell().ItemIndex, 1);
  QTest::keyClicks(Edit(), "typed");
  QTest::keyClick(Edit(), Qt::Key_Escape);
  EXPECT_EQ(exitSpy.count(), 0);
  EXPECT_FALSE(view_->EditorOpen());
  EXPECT_EQ(List().Items()[1].CustomStrings()[0], "note b");  // Esc discards
  QApplication::processEvents();

  // Tab goes to the option column, Shift+Tab back; the same text is no change.
  OpenAt(2, 1);
  ASSERT_TRUE(view_->EditorOpen());
  QTest::keyClick(Edit(), Qt::Key_Tab);
  ASSERT_TRUE(view_->EditorOpen());
  EXPECT_EQ(view_->EditCell().ColumnPosition, 2);
  auto* combo = qobject_cast<QComboBox*>(view_->EditorWidget());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), "low");
  combo->setCurrentIndex(2);
  QTest::keyClick(combo, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(List().Items()[2].CustomInts()[0], 2);  // "high" stored as its index
  EXPECT_EQ(view_->EditCell().ColumnPosition, 1);
  EXPECT_EQ(view_->EditCell().ItemIndex, 2);
  const int before = static_cast<int>(changes_.size());
  QTest::keyClick(Edit(), Qt::Key_Tab);  // unchanged text: no OnCellChange
  EXPECT_EQ(static_cast<int>(changes_.size()), before);
  // Tab on the last editable cell of the last row closes without opening.
  QTest::keyClick(view_->EditorWidget(), Qt::Key_Tab);
  EXPECT_FALSE(view_->EditorOpen());
  EXPECT_EQ(changes_, (Strs{"0:note a>first", "2:0>2"}));
  EXPECT_GE(done_, 3);
}

TEST_F(EditorTest, FocusLossCommitsAndRowChangesClose) {
  OpenAt(1, 1);
  ASSERT_TRUE(view_->EditorOpen());
  Edit()->setText("by focus");
  view_->setFocus();  // the editor loses the focus: commit
  EXPECT_EQ(List().Items()[1].CustomStrings()[0], "by focus");
  // A vetoed change stores nothing.
  allow_ = false;
  view_->CloseCellEditor();
  OpenAt(0, 1);
  Edit()->setText("vetoed");
  QTest::keyClick(Edit(), Qt::Key_Return);
  EXPECT_EQ(List().Items()[0].CustomStrings()[0], "note a");
  allow_ = true;
  // A sort closes the editor without committing.
  view_->CloseCellEditor();
  OpenAt(0, 1);
  Edit()->setText("lost");
  view_->ColumnClicked(0);
  EXPECT_FALSE(view_->EditorOpen());
  for (const auto& it : List().Items()) EXPECT_NE(it.CustomStrings()[0], "lost");
  // A column registered without an edit type opens no editor.
  OpenAt(0, 0);
  EXPECT_FALSE(view_->EditorOpen());
  // Nor does one the host vetoes at the start.
  view_->OnCellChangeInit = [](const TFileListViewCellInfo&, std::int32_t, std::int32_t, std::string&,
                               bool& can, bool&) { can = false; };
  OpenAt(0, 1);
  EXPECT_FALSE(view_->EditorOpen());
  // Without an input the value is applied at once when it changed.
  view_->OnCellChangeInit = [](const TFileListViewCellInfo&, std::int32_t, std::int32_t, std::string& value,
                               bool&, bool& show) {
    value = "direct";
    show = false;
  };
  OpenAt(0, 1);
  EXPECT_FALSE(view_->EditorOpen());
  const std::int32_t row0 = RowToItemIndex(List(), 0);
  EXPECT_EQ(List().Items()[static_cast<std::size_t>(row0)].CustomStrings()[0], "direct");
}

TEST_F(FileListViewTest, ClipboardAndShellCommands) {
  test::TempDir dir;
  const std::string a = dir.path() + "/one file.txt";
  const std::string b = dir.path() + "/two;\nthree.txt";
  test::WriteFile(a, "x");
  test::WriteFile(b, "y");
  test::FileListModelAccess::AppendEntry(List(), Entry(a));
  test::FileListModelAccess::AppendEntry(List(), Entry(b));
  test::FileListModelAccess::AppendEntry(List(), Entry(dir.path() + "/gone.txt"));
  test::FileListModelAccess::AppendEntry(List(), FolderEntry(dir.path() + "/"));
  List().RefreshItemCount();
  Select({0, 1, 2});
  view_->CopySelectedToClipboard();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  const QList<QUrl> urls = mime->urls();
  ASSERT_EQ(urls.size(), 3);
  EXPECT_EQ(urls[0].toLocalFile().toStdString(), a);
  EXPECT_EQ(urls[1].toLocalFile().toStdString(), b);

  view_->OpenSelected();  // the missing file is skipped
  EXPECT_EQ(shell_.opened, (Strs{a, b}));
  shell_.opened.clear();
  view_->OpenContainingFolders();  // one folder, once
  EXPECT_EQ(shell_.opened, (Strs{dir.path()}));
  shell_.opened.clear();
  Select({3});
  view_->OpenContainingFolders();  // a folder entry's parent
  EXPECT_EQ(shell_.opened.size(), 1u);
  EXPECT_NE(shell_.opened[0], dir.path());

  shell_.propertiesSent = false;
  Select({0});
  view_->ShowSelectedProperties();
  EXPECT_EQ(shell_.properties, (Strs{a}));
  ASSERT_EQ(shell_.informed.size(), 1u);
  EXPECT_NE(shell_.informed[0].find(a), std::string::npos);

  // A desktop entry is opened only after asking.
  const std::string desk = dir.path() + "/run.desktop";
  test::WriteFile(desk, "[Desktop Entry]\n");
  test::FileListModelAccess::AppendEntry(List(), Entry(desk));
  List().RefreshItemCount();
  Select({4});
  shell_.opened.clear();
  view_->OpenSelected();
  EXPECT_EQ(shell_.asked, (Strs{desk}));
  EXPECT_TRUE(shell_.opened.empty());

  // Refused during a folder search.
  test::FileListModelAccess::SetSearchingFolder(List(), true);
  view_->OpenSelected();
  EXPECT_EQ(shell_.asked.size(), 1u);
  test::FileListModelAccess::SetSearchingFolder(List(), false);
}

TEST_F(FileListViewTest, SearchFolderDialogAddsAndReportsMissing) {
  test::TempDir dir;
  test::WriteFile(dir.path() + "/a.txt", "1");
  test::WriteFile(dir.path() + "/b.txt", "2");
  view_->DisableThreads();
  std::string chosen = dir.path();
  view_->SearchFolderDialogHook = [&](TFileListView&, TStrArray& folders) {
    folders = {chosen};
    return true;
  };
  List().MutableOptions().ShowFileSearchProgressDialog = false;
  std::vector<TIntArray> addingDone;  // the window counts and previews on it
  List().SetOnAddingDone([&](const TIntArray& added) { addingDone.push_back(added); });
  view_->ShowSearchFolderDialog();
  EXPECT_EQ(view_->model()->rowCount(), 2);
  ASSERT_EQ(addingDone.size(), 1u);
  EXPECT_EQ(addingDone[0].size(), 2u);
  chosen = dir.path() + "/missing";
  view_->ShowSearchFolderDialog();
  EXPECT_EQ(shell_.errors, (Strs{chosen + ": Directory not found."}));
  EXPECT_EQ(List().GetItemCount(), 2);
}

// A chosen folder whose stat does not come back (a share whose server is
// silent): the wait shows with Cancel; cancelled, nothing is added and the
// folder is not said to be missing.
TEST_F(FileListViewTest, SearchFolderThatDoesNotAnswerIsNeverMissing) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  const TFsWaitViewFactory oldView = FsWaitViewFactory();
  InstallFsWaitWindow();
  view_->DisableThreads();
  view_->SearchFolderDialogHook = [&](TFileListView&, TStrArray& folders) {
    folders = {mount.File("stathang.txt")};
    return true;
  };
  bool cancelled = false;
  test::WhenModal(
      "the wait for a silent folder", [&](QWidget* wait) {
        auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("fsWaitCancel"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        cancelled = true;
      },
      [](QWidget* m) { return m->objectName() == QStringLiteral("fsWaitWindow"); });
  view_->ShowSearchFolderDialog();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(shell_.errors, Strs{});
  EXPECT_EQ(List().GetItemCount(), 0);
  SetFsWaitViewFactory(oldView);
  mount.Release();
}

// The plain list reads the file-list files it finds as the language-aware
// one does: the paths they name join the list.
TEST_F(FileListViewTest, FileListFilesFoundAreImported) {
  test::TempDir dir, named;
  test::WriteFile(named.file("x.txt"), "x");
  test::WriteFile(named.file("y.txt"), "y");
  test::WriteFile(dir.file("found.filelist"), named.file("x.txt") + "\r\n" + named.file("y.txt") + "\r\n");
  view_->DisableThreads();
  List().MutableOptions().ShowFileSearchProgressDialog = false;
  view_->SearchFolderDialogHook = [&](TFileListView&, TStrArray& folders) {
    folders = {dir.path()};
    return true;
  };
  // The popup menu's Search Folder entry.
  view_->SetShowStandardPopUpMenu(true);
  ASSERT_NE(view_->StandardPopUpMenu(), nullptr);
  QAction* search = nullptr;
  for (QAction* a : view_->StandardPopUpMenu()->actions())
    if (a->data().toInt() == flpSearchFolder) search = a;
  ASSERT_NE(search, nullptr);
  search->trigger();
  Strs paths;
  for (const auto& it : List().Items()) paths.push_back(it.FullPath);
  Strs expected{dir.file("found.filelist"), named.file("x.txt"), named.file("y.txt")};
  std::sort(paths.begin(), paths.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(paths, expected);
}

TEST(FileListViewLifetime, DestroyedWhilePassesRun) {
  test::GuiApp();
  test::TempDir dir;
  for (int i = 0; i < 200; ++i) test::WriteFile(dir.path() + "/f" + std::to_string(i) + ".txt", std::string(5000, 'a'));
  for (int round = 0; round < 3; ++round) {
    auto view = std::make_unique<TFileListView>();
    view->List().MutableOptions().ShowFileSearchProgressDialog = false;
    view->List().SetReadOut(flvReadCheckSums, true);
    view->List().SetReadOut(flvReadText, true);
    view->List().SetVisibleColumnsByTypes({flvColName, flvColCheckSumSHA2_512, flvColTextLineCount});
    test::FileListModelAccess::SearchFolder(view->List(), dir.path(), false, true);
    EXPECT_EQ(view->List().GetItemCount(), 200);
    if (round == 1) QApplication::processEvents();
    view.reset();  // passes cancelled and joined; their posted calls dropped
    QApplication::processEvents();
  }
}

// ---- A real window under Xvfb ----------------------------------------------

// xdotool with these arguments, while this process keeps answering the X
// server. What the input does is waited for by the step that checks it.
void Xdo(const QStringList& args) {
  std::string command = "xdotool";
  for (const QString& a : args) command += " " + test::ShellQuote(a.toStdString());
  test::RunServed(command);
}

// A screenshot of the whole screen when QB_XVFB_SHOTS names a folder.
void Shot(const char* name) {
  const QByteArray dir = qgetenv("QB_XVFB_SHOTS");
  if (!dir.isEmpty())
    test::RunServed("import -window root " + test::ShellQuote(dir.toStdString() + "/" + name + ".png"));
}

std::string Join(const std::vector<std::string>& names) {
  std::string all;
  for (const auto& n : names) all += n + " ";
  return all;
}

QStringList Pos(const QPoint& p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }

// Each entry shows its file type's icon from the installed icon themes,
// also where no desktop names a theme (the offscreen platform and a plain
// X server; CTest runs it under Xvfb too): a picture, a PDF and a folder
// show three different icons, and two pictures one.
TEST(FileListViewXServer, FileTypesShowIconsOfTheirOwn) {
  test::GuiApp();
  test::TempDir d;
  for (const char* f : {"a.png", "b.pdf", "c.png"}) std::ofstream(d.file(f)) << "x";
  ASSERT_EQ(mkdir(d.file("sub").c_str(), 0755), 0);
  TFileListView view;
  view.List().MutableOptions().AddFolders = true;
  view.List().MutableOptions().AddFilesFromFolders = false;
  for (const char* f : {"a.png", "b.pdf", "sub", "c.png"}) view.List().AddItem(d.file(f), false);
  view.List().RefreshItemCount();
  ASSERT_EQ(view.model()->rowCount(), 4);
  std::vector<QImage> icons;
  for (int r = 0; r < 4; ++r) {
    const QIcon icon = view.model()->index(r, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull()) << r;
    icons.push_back(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
  }
  EXPECT_TRUE(icons[0] != icons[1]) << "PNG and PDF";
  EXPECT_TRUE(icons[0] != icons[2]) << "PNG and folder";
  EXPECT_TRUE(icons[1] != icons[2]) << "PDF and folder";
  EXPECT_TRUE(icons[0] == icons[3]) << "two PNG files";
}

// The list as a user meets it in a real window: clicks and Ctrl+click
// select, two rows dragged onto another with the pointer, the popup by
// a right click and its entry clicked (the clipboard then read by xclip),
// and the keys. Runs only on the xcb platform (CTest starts it under
// xvfb-run).
TEST(FileListViewXServer, PointerKeysPopupAndClipboard) {
  test::GuiApp();
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE_TOOL("xdotool");
  TFileListView view;
  FakeShell shell;
  view.SetShell(&shell);
  QAbstractItemModelTester tester(&view.QtAdapter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  for (const char* n : {"c", "a", "f", "b", "e", "d"})
    test::FileListModelAccess::AppendEntry(view.List(), Entry(std::string("/x/") + n));
  view.List().RefreshItemCount();
  view.SetShowStandardPopUpMenu(true);
  int rearranged = 0;
  view.OnRearrangingDone = [&] { ++rearranged; };
  auto names = [&] {
    Strs out;
    for (const auto& it : view.List().Items()) out.emplace_back(it.Name());
    return out;
  };
  view.resize(500, 300);
  view.move(40, 40);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, test::BudgetMs(10)));
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view, test::BudgetMs(10)));
  auto at = [&](int row) {
    const QRect r = view.visualRect(view.model()->index(row, 0));
    return view.viewport()->mapToGlobal(QPoint(r.left() + 20, r.center().y()));
  };

  // A click on the Name header sorts.
  const QHeaderView* header = view.header();
  Xdo(Pos(header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(0) + 30, header->height() / 2)))
      << "click" << "1");
  EXPECT_TRUE(test::WaitForQt([&] { return names() == Strs{"a", "b", "c", "d", "e", "f"}; })) << Join(names());

  // Click, then Ctrl+click.
  Xdo(Pos(at(0)) << "click" << "1");
  Xdo(Pos(at(1)) << "keydown" << "ctrl" << "click" << "1" << "keyup" << "ctrl");
  EXPECT_TRUE(test::WaitForQt(
      [&] { return view.SelectedRows() == std::vector<bool>{true, true, false, false, false, false}; }));
  Shot("1-selected");

  // Rows 0 and 1 dragged onto row 4. The drag runs its own event loop, so
  // the pointer moves come from a process of their own.
  test::XdoDrag(at(1), at(4), 2);
  EXPECT_TRUE(test::WaitForQt([&] { return rearranged > 0; }));
  EXPECT_EQ(rearranged, 1);
  EXPECT_EQ(names(), (Strs{"c", "d", "e", "a", "b", "f"}));
  EXPECT_EQ(view.SelectedRowCount(), 0);
  Shot("2-dropped");

  // Ctrl+A selects all.
  Xdo(Pos(at(0)) << "click" << "1");
  Xdo({"key", "ctrl+a"});
  EXPECT_TRUE(test::WaitForQt([&] { return view.SelectedRowCount() == 6; })) << view.SelectedRowCount();

  // The popup by a right click; its entries follow the selection.
  Xdo(Pos(at(2)) << "click" << "1");
  Xdo(Pos(at(2)) << "click" << "3");
  QMenu* menu = view.StandardPopUpMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(test::WaitForQt([&] { return menu->isVisible(); }));
  Shot("3-popup");
  QAction* copy = nullptr;
  for (QAction* a : menu->actions())
    if (a->data().toInt() == flpCopyToClipboard) copy = a;
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->isVisible());
  Xdo(Pos(menu->mapToGlobal(menu->actionGeometry(copy).center())) << "click" << "1");
  EXPECT_TRUE(test::WaitForQt([&] { return !menu->isVisible(); }));
  if (test::HaveTool("xclip")) {
    const std::string uris = test::RunServed("xclip -selection clipboard -t text/uri-list -o").output;
    EXPECT_EQ(QByteArray::fromStdString(uris).trimmed().toStdString(), "file:///x/e");
  }

  // Delete removes the selected row, Shift+Delete the others.
  Xdo({"key", "Delete"});
  EXPECT_TRUE(test::WaitForQt([&] { return names() == Strs{"c", "d", "a", "b", "f"}; })) << Join(names());
  Xdo(Pos(at(1)) << "click" << "1");
  EXPECT_TRUE(test::WaitForQt([&] { return view.SelectedRowCount() == 1; }));
  Xdo({"key", "shift+Delete"});
  EXPECT_TRUE(test::WaitForQt([&] { return names() == Strs{"d"}; })) << Join(names());
  Shot("4-removed");
}

// Another window that takes dropped files, as a file manager's folder
// does: it takes the action the drag proposes, and notes what it was
// offered and the picture the drag showed.
class FileDropTarget : public QWidget {
 public:
  FileDropTarget() { setAcceptDrops(true); }
  int drops = 0;
  Qt::DropActions offered;
  Qt::DropAction proposed = Qt::IgnoreAction;
  QList<QUrl> urls;
  QSize picture;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
  void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
  void dropEvent(QDropEvent* e) override {
    offered = e->possibleActions();
    proposed = e->proposedAction();
    urls = e->mimeData()->urls();
    // The drag runs while its source waits in it.
    const auto* source = qobject_cast<const QWidget*>(e->source());
    const QDrag* drag = source ? source->findChild<QDrag*>() : nullptr;
    picture = drag ? drag->pixmap().deviceIndependentSize().toSize() : QSize();
    e->acceptProposedAction();
    ++drops;
  }
};

// A row dragged with the real pointer into another window offers it a copy
// or a link of the file, never a move, also when the user holds Shift (a
// move in file managers); the drag shows the row. The list stays as it was.
TEST(FileListViewXServer, ADragIntoAnotherWindowOffersACopyNeverAMove) {
  test::GuiApp();
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE_TOOL("xdotool");
  TFileListView view;
  for (const char* n : {"a", "b", "c"}) test::FileListModelAccess::AppendEntry(view.List(), Entry(std::string("/x/") + n));
  view.List().RefreshItemCount();
  view.resize(400, 240);
  view.move(40, 40);
  view.show();
  FileDropTarget target;
  target.resize(300, 240);
  target.move(520, 40);
  target.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, test::BudgetMs(10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, test::BudgetMs(10)));
  const auto at = [&](int row) {
    const QRect r = view.visualRect(view.model()->index(row, 0));
    return view.viewport()->mapToGlobal(QPoint(r.left() + 20, r.center().y()));
  };
  const QPoint into = target.mapToGlobal(target.rect().center());
  for (const char* held : {"", "shift"}) {
    SCOPED_TRACE(*held ? held : "no key held");
    const int before = target.drops;
    // Selected beforehand: a click right before the press would make a
    // double click of it.
    view.setCurrentIndex(view.model()->index(1, 0));
    ASSERT_EQ(view.SelectedRowCount(), 1);
    test::XdoDrag(at(1), into, 0, held);
    ASSERT_TRUE(test::WaitForQt([&] { return target.drops > before; })) << "the drop did not arrive";
    EXPECT_EQ(target.offered, Qt::CopyAction | Qt::LinkAction);
    EXPECT_EQ(target.proposed, Qt::CopyAction);
    EXPECT_EQ(target.urls, QList<QUrl>{QUrl::fromLocalFile("/x/b")});
    EXPECT_EQ(target.picture.height(), view.RowHeight());
    Shot(*held ? "5-dropped-with-shift" : "5-dropped");
  }
  Strs names;
  for (const auto& it : view.List().Items()) names.emplace_back(it.Name());
  EXPECT_EQ(names, (Strs{"a", "b", "c"}));
}

// A row dragged onto the folder a real file manager shows (pcmanfm, a
// program of its own, over the X server's drag protocol): the file is
// copied there and stays where it was, also when the user holds Shift,
// which asks a file manager to move. Runs in its own entry under Xvfb.
TEST(FileListDragXServer, ARowDroppedIntoAFileManagersFolderIsCopied) {
  test::GuiApp();
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE_TOOL("xdotool");
  QB_REQUIRE_TOOL("pcmanfm");
  test::TempDir d;
  for (const char* folder : {"home", "run", "src", "qb-drop-target"}) ASSERT_EQ(mkdir(d.file(folder).c_str(), 0700), 0);
  const std::string dest = d.file("qb-drop-target");
  const struct {
    const char* name;
    const char* held;
  } cases[] = {{"three.txt", ""}, {"four.txt", "shift"}};
  TFileListView view;
  FakeShell shell;  // nothing of the list opens a file meanwhile
  view.SetShell(&shell);
  for (const auto& c : cases) {
    std::ofstream(d.file(std::string("src/") + c.name)) << "content of " << c.name << "\n";
    view.List().AddItem(d.file(std::string("src/") + c.name), false);
  }
  view.List().RefreshItemCount();
  ASSERT_EQ(view.model()->rowCount(), 2);

  // The file manager with a home and settings of its own, local files only
  // (no session bus, no mount daemons), showing the target folder.
  QProcess fm;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  for (const auto& [name, value] : {std::pair{"HOME", d.file("home")}, {"XDG_CONFIG_HOME", d.file("home/.config")},
                                    {"XDG_CACHE_HOME", d.file("home/.cache")}, {"XDG_DATA_HOME", d.file("home/.local")},
                                    {"XDG_RUNTIME_DIR", d.file("run")}, {"GIO_USE_VFS", std::string("local")},
                                    {"NO_AT_BRIDGE", std::string("1")}})
    env.insert(name, QString::fromStdString(value));
  fm.setProcessEnvironment(env);
  fm.setProcessChannelMode(QProcess::ForwardedChannels);
  fm.start("pcmanfm", {QString::fromStdString(dest)});
  ASSERT_TRUE(fm.waitForStarted(test::BudgetMs(10)));
  std::string window;
  ASSERT_TRUE(test::WaitForQt([&] {
    window = test::RunServed("xdotool search --onlyvisible --name '^qb-drop-target$'").output;
    return !window.empty();
  }, 30)) << "pcmanfm showed no window of the folder";
  window = window.substr(0, window.find('\n'));
  std::map<std::string, int> geometry;
  std::istringstream lines(test::RunServed("xdotool getwindowgeometry --shell " + window).output);
  for (std::string line; std::getline(lines, line);)
    if (const auto eq = line.find('='); eq != std::string::npos) geometry[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  ASSERT_GT(geometry["WIDTH"], 300);
  // Into the folder's own view, right of its side pane.
  const QPoint into(geometry["X"] + geometry["WIDTH"] * 2 / 3, geometry["Y"] + geometry["HEIGHT"] / 2);

  view.resize(480, 240);
  view.move(geometry["X"] + geometry["WIDTH"] + 40, 40);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, test::BudgetMs(10)));
  for (int row = 0; row < 2; ++row) {
    const auto& c = cases[row];
    SCOPED_TRACE(*c.held ? c.held : "no key held");
    const QRect r = view.visualRect(view.model()->index(row, 0));
    const QPoint from = view.viewport()->mapToGlobal(QPoint(r.left() + 20, r.center().y()));
    view.setCurrentIndex(view.model()->index(row, 0));
    ASSERT_EQ(view.SelectedRowCount(), 1);
    test::XdoDrag(from, into, 0, c.held);
    const std::string copied = dest + "/" + c.name;
    const std::string content = std::string("content of ") + c.name + "\n";
    EXPECT_TRUE(test::WaitForQt([&] { return test::ReadFile(copied) == content; }, 30))
        << c.name << " did not arrive in the folder";
    EXPECT_EQ(test::ReadFile(d.file(std::string("src/") + c.name)), content) << "the file left its folder";
    Shot(*c.held ? "fm-dropped-with-shift" : "fm-dropped");
  }
  EXPECT_EQ(view.List().GetItemCount(), 2);
  fm.terminate();
  if (!fm.waitForFinished(test::BudgetMs(5))) {
    fm.kill();
    fm.waitForFinished(test::BudgetMs(5));
  }
}

// The search-folder dialog as a user fills it: its entry in the popup
// clicked, the folder typed into the path box, OK clicked; the folder's
// files arrive through the search (and its progress window).
TEST(FileListViewXServer, SearchFolderThroughTheDialog) {
  test::GuiApp();
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE_TOOL("xdotool");
  test::TempDir dir;
  const std::string folder = dir.path() + "/generated";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  for (int i = 0; i < 300; ++i) test::WriteFile(folder + "/file " + std::to_string(i) + ".txt", "x");
  TFileListView view;
  view.SetShowStandardPopUpMenu(true);
  view.DisableThreads();
  view.resize(500, 300);
  view.move(40, 40);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, test::BudgetMs(10)));
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view, test::BudgetMs(10)));
  Xdo(Pos(view.viewport()->mapToGlobal(QPoint(50, 50))) << "click" << "3");
  QMenu* menu = view.StandardPopUpMenu();
  ASSERT_TRUE(test::WaitForQt([&] { return menu->isVisible(); }));
  QAction* search = nullptr;
  for (QAction* a : menu->actions())
    if (a->data().toInt() == flpSearchFolder) search = a;
  ASSERT_NE(search, nullptr);
  test::GuardModal("the search-folder dialog");
  bool typed = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* d = QApplication::activeModalWidget();
    if (!d || !d->isVisible()) return;
    auto* path = d->findChild<QLineEdit*>(QStringLiteral("pathEdit"));
    auto* ok = d->findChild<QWidget*>(QStringLiteral("ok"));
    if (!path || !ok) return;
    poll.stop();
    (void)QTest::qWaitForWindowExposed(d, test::BudgetMs(10));
    Shot("5-search-dialog");
    Xdo(Pos(path->mapToGlobal(path->rect().center())) << "click" << "1");
    EXPECT_TRUE(test::WaitForQt([&] { return path->hasFocus(); }));
    Xdo({"key", "ctrl+a"});
    Xdo({"type", "--delay", "5", QString::fromStdString(folder)});
    typed = test::WaitForQt([&] { return path->text().toStdString() == folder; });
    Xdo(Pos(ok->mapToGlobal(ok->rect().center())) << "click" << "1");
  });
  poll.start(50);
  Xdo(Pos(menu->mapToGlobal(menu->actionGeometry(search).center())) << "click" << "1");
  EXPECT_TRUE(test::WaitForQt([&] { return view.List().GetItemCount() >= 300; }, 30));
  EXPECT_TRUE(typed);
  EXPECT_EQ(view.List().GetItemCount(), 300);
  EXPECT_EQ(view.model()->rowCount(), 300);
  Shot("6-searched");
}

// The desktop's open once for real: a stub xdg-open first on PATH records
// its arguments; a name with blanks, ";" and a newline arrives as one.
TEST(FileListViewDesktop, XServerDefaultOpenPassesOneArgument) {
  // The offscreen platform hands no URL to xdg-open: the run under
  // xvfb-run (FileListView.DefaultOpenUnderXvfb) is the one that opens.
  test::GuiApp();  // the platform's name exists only once the application does
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  test::TempDir dir;
  const std::string record = dir.path() + "/record";
  test::WriteFile(dir.path() + "/xdg-open",
                  "#!/bin/sh\nprintf '%s\\n' \"$#\" >> '" + record + "'\nprintf '%s\\0' \"$@\" >> '" + record + "'\n");
  ASSERT_EQ(chmod((dir.path() + "/xdg-open").c_str(), 0755), 0);
  const std::string name = dir.path() + "/a b;\nrm -rf x.txt";
  test::WriteFile(name, "x");
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(dir.path()) + ":" + oldPath);
  TFileListView view;
  test::FileListModelAccess::AppendEntry(view.List(), Entry(name));
  view.List().RefreshItemCount();
  view.selectAll();
  view.OpenSelected();
  qputenv("PATH", oldPath);
  // The stub's second line ends its record.
  std::string got;
  test::WaitForQt([&] {
    got = test::ReadFile(record);
    return got.find('\0') != std::string::npos;
  });
  ASSERT_FALSE(got.empty()) << "the stub xdg-open recorded nothing";
  EXPECT_EQ(got.substr(0, 2), "1\n");
  const std::string arg = got.substr(2, got.find('\0', 2) - 2);
  EXPECT_EQ(QUrl(QString::fromStdString(arg)).toLocalFile().toStdString(), name) << arg;
}

}  // namespace
}  // namespace qb
