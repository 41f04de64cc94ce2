// The Qt adapter over the file list, checked by QAbstractItemModelTester
// through adding, a folder search's unannounced entries, sorting, the filter
// view and every removal; and what a view asks of it.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "filelist/filelistfilter.h"
#include "filelist/filelistremoval.h"
#include "filelist/filelistsort.h"
#include "filelist/qt/filelistqtadapter.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/gui_app.h"
#include "tests/support/hostile_names.h"
#include "tests/support/qt_wait.h"

namespace qb {
namespace {

using test::Entry;

class QtAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    test::GuiApp();
    list_.RebuildHeader(true, true, true);
    model_ = std::make_unique<TFileListQtAdapter>(list_);
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model_.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  void Add(const std::string& name, std::int64_t size = 0) {
    test::FileListModelAccess::AppendEntry(list_, Entry("/d/" + name, size));
  }
  QString Cell(int row, int column) { return model_->index(row, column).data().toString(); }

  TFileListModel list_;
  std::unique_ptr<TFileListQtAdapter> model_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(QtAdapter, RowsAppearOnlyWhenAnnounced) {
  EXPECT_EQ(model_->columnCount(), 4);
  EXPECT_EQ(model_->headerData(0, Qt::Horizontal).toString(), "Name");
  QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
  Add("b");
  Add("a");
  EXPECT_EQ(model_->rowCount(), 0);  // a search appends without announcing
  list_.RefreshItemCount();
  EXPECT_EQ(model_->rowCount(), 2);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(Cell(0, 0), "b");
  EXPECT_EQ(Cell(1, 3), "/d/a");
  EXPECT_FALSE(model_->index(0, 0).data(Qt::CheckStateRole).isValid());
  EXPECT_EQ(model_->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(QtAdapter, SortMovesPersistentIndexesWithTheEntries) {
  for (auto [n, s] : {std::pair{"c", 3}, {"a", 1}, {"b", 2}}) Add(n, s);
  list_.RefreshItemCount();
  QPersistentModelIndex c(model_->index(0, 0));
  QSignalSpy layout(model_.get(), &QAbstractItemModel::layoutChanged);
  Sort(list_, flvColName, 0, false);
  EXPECT_EQ(layout.count(), 1);
  EXPECT_EQ(c.row(), 2);
  EXPECT_EQ(c.data().toString(), "c");
  Sort(list_, flvColSize, 0, true);
  EXPECT_EQ(c.row(), 0);
  // Entries not yet announced: the sort resets instead.
  Add("0", 9);
  QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
  Sort(list_, flvColSize, 0, true);
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model_->rowCount(), 4);
  EXPECT_EQ(Cell(0, 0), "0");
}

// A long appending reaches the views a step per turn of the event loop, so
// that no turn lays out a million rows; more appended meanwhile joins the
// steps, and a reset or a sort in between takes every row at once.
TEST_F(QtAdapter, ALongAppendingReachesTheViewsAStepPerTurn) {
  constexpr int step = TFileListQtAdapter::kRowsPerTurn;
  const auto addAnnounced = [&](int n) {
    for (int i = 0; i < n; ++i) Add("f" + std::to_string(list_.GetItemCount()));
    list_.RefreshItemCount();
  };
  const auto turnsUntilDone = [&] {
    int turns = 0;
    while (model_->RowsPending() && turns < 100) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      ++turns;
    }
    return turns;
  };
  QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
  addAnnounced(2 * step + 5);
  EXPECT_EQ(model_->rowCount(), step);
  EXPECT_TRUE(model_->RowsPending());
  EXPECT_EQ(Cell(step - 1, 0), QString::fromStdString("f" + std::to_string(step - 1)));
  addAnnounced(3);  // appended while the steps go on: no reset
  // Changed texts wait for the steps, whose layouts repaint every row.
  QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
  model_->invalidate();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_GE(turnsUntilDone(), 1);
  EXPECT_FALSE(model_->RowsPending());
  ASSERT_EQ(model_->rowCount(), 2 * step + 8);
  ASSERT_EQ(inserted.count(), 3);
  const std::pair<int, int> steps[] = {{0, step - 1}, {step, 2 * step - 1}, {2 * step, 2 * step + 7}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(inserted[i][1].toInt(), steps[i].first);
    EXPECT_EQ(inserted[i][2].toInt(), steps[i].second);
  }
  EXPECT_EQ(Cell(2 * step + 7, 0), QString::fromStdString("f" + std::to_string(2 * step + 7)));
  model_->invalidate();
  EXPECT_EQ(changed.count(), 1);

  // A filter switched on in between resets the rows: all of them are there
  // at once, and the step still posted adds none.
  addAnnounced(step + 1);
  ASSERT_TRUE(model_->RowsPending());
  list_.SetFilterOn(true);
  EXPECT_FALSE(model_->RowsPending());
  EXPECT_EQ(model_->rowCount(), list_.AnnouncedRowCount());
  inserted.clear();
  // The step still posted has fired by the time a later step-long timer has.
  ASSERT_TRUE(test::WaitPastPending(TFileListQtAdapter::kStepPauseMs));
  EXPECT_EQ(inserted.count(), 0);
  list_.SetFilterOn(false);

  // A sort in between moves rows the views had not yet been told of.
  addAnnounced(step + 1);
  ASSERT_TRUE(model_->RowsPending());
  Sort(list_, flvColName, 0, false);
  EXPECT_FALSE(model_->RowsPending());
  ASSERT_EQ(model_->rowCount(), list_.GetItemCount());
  EXPECT_FALSE(Cell(0, 0).isEmpty());
  EXPECT_FALSE(Cell(list_.GetItemCount() - 1, 0).isEmpty());
  EXPECT_EQ(turnsUntilDone(), 0);
}

// A long sort lets the loop turn while the records move: a view that
// paints then gets no texts rather than other entries' or moved-out ones.
TEST_F(QtAdapter, CellsAreEmptyWhileASortMovesTheRecords) {
  const int n = 70000;
  for (int i = 0; i < n; ++i) Add("f" + std::to_string((i * 7919) % n));
  list_.RefreshItemCount();
  int asked = 0;
  list_.SetRunLongWork([&](const auto& work) {
    work([&](std::int64_t, std::int64_t) {
      if (list_.Entries().Moving()) {
        ++asked;
        EXPECT_EQ(Cell(0, 0), QString());
        EXPECT_EQ(Cell(n - 1, 3), QString());
      }
      return true;
    }, TRunAside{});
  });
  Sort(list_, flvColName, 0, false);
  EXPECT_GT(asked, 0);
  EXPECT_EQ(Cell(0, 0), "f0");
  EXPECT_EQ(Cell(n - 1, 3), "/d/f9999");
}

// Columns switched on or off are inserted or removed at the end, every
// caption and cell told again: no reset, the rows and their persistent
// indexes stay.
TEST_F(QtAdapter, ColumnsOnAndOffKeepTheRowsAndTheirIndexes) {
  for (auto [n, s] : {std::pair{"c", 3}, {"a", 1}, {"b", 2}}) Add(n, s);
  list_.RefreshItemCount();
  QPersistentModelIndex b(model_->index(2, 0));
  QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(model_.get(), &QAbstractItemModel::columnsInserted);
  QSignalSpy removed(model_.get(), &QAbstractItemModel::columnsRemoved);
  struct Step {
    const char* name;
    TFileListViewColumnTypeArr columns;
    QString lastCaption, lastCellOfB;
  } steps[] = {
      {"one more in the middle", {flvColName, flvColDate, flvColSize, flvColExt, flvColPath}, "Path", "/d/b"},
      {"two less", {flvColName, flvColPath, flvColSize}, "Size", "2 Byte"},
      {"only the name", {flvColName}, "Name", "b"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    test::FileListModelAccess::SetVisibleColumnTypes(list_, step.columns);
    ASSERT_EQ(model_->columnCount(), static_cast<int>(step.columns.size()));
    const int last = model_->columnCount() - 1;
    EXPECT_EQ(model_->headerData(last, Qt::Horizontal).toString(), step.lastCaption);
    EXPECT_EQ(Cell(2, last), step.lastCellOfB);
    EXPECT_EQ(b.row(), 2);
    EXPECT_EQ(b.data().toString(), "b");
  }
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(removed.count(), 2);
  EXPECT_EQ(model_->rowCount(), 3);
}

TEST_F(QtAdapter, FilterAndRemovals) {
  for (const char* n : {"a1", "b1", "a2", "b2", "a3"}) Add(n);
  list_.RefreshItemCount();
  test::FileListModelAccess::SetFilterConditions(list_, {{flvColPath, "/D/A", 2, true, 0}});
  list_.SetFilterOn(true);
  EXPECT_EQ(model_->rowCount(), 3);
  EXPECT_EQ(Cell(2, 0), "a3");
  Sort(list_, flvColName, 0, true);
  EXPECT_EQ(Cell(0, 0), "a3");
  RemoveSelected(list_, {true});
  EXPECT_EQ(model_->rowCount(), 2);
  EXPECT_EQ(list_.GetItemCount(), 4);
  list_.SetFilterOn(false);
  EXPECT_EQ(model_->rowCount(), 4);
  list_.ChangeEntry(0, [](TFileListViewItem& it) { it.Status = 1; });
  RemoveByStatus(list_, 1, true);
  RemoveItemsByKind(list_, true, false);
  EXPECT_EQ(model_->rowCount(), 0);
  Add("x");
  Add("y");
  list_.FinishAdding();
  RemoveNotSelected(list_, {true});
  RemoveFrom(list_, 0);
  Add("z");
  list_.RefreshItemCount();
  RemoveAll(list_);
  EXPECT_EQ(model_->rowCount(), 0);
  RemoveNonexistent(list_);
}

// A removal tells the views which rows go, a run at a time (the last one
// first) while the entries are still there: no reset; every other row keeps
// its persistent index (a selection, the current row), and the tester sees
// the rows around each run unchanged. Under the filter view only the rows
// shown count; the hidden entries stay.
TEST_F(QtAdapter, RemovalsTellTheRowsThatGo) {
  using Runs = std::vector<std::pair<int, int>>;
  const auto selected = [](std::initializer_list<int> rows) {
    std::vector<bool> flags(8, false);
    for (int r : rows) flags[static_cast<std::size_t>(r)] = true;
    return flags;
  };
  const struct {
    const char* name;
    std::function<void(TFileListModel&)> remove;
    Runs told;  // in the order told
    const char* left;
    bool filter = false;
  } cases[] = {
      {"selected rows", [&](TFileListModel& l) { RemoveSelected(l, selected({1, 2, 5})); }, {{5, 5}, {1, 2}}, "adegh"},
      {"rows not selected", [&](TFileListModel& l) { RemoveNotSelected(l, selected({0, 7})); }, {{1, 6}}, "ah"},
      {"by status", [&](TFileListModel& l) { RemoveByStatus(l, 1, true); }, {{6, 7}, {3, 3}, {0, 0}}, "bcef"},
      {"the tail", [&](TFileListModel& l) { RemoveFrom(l, 6); }, {{6, 7}}, "abcdef"},
      {"all", [](TFileListModel& l) { RemoveAll(l); }, {{0, 7}}, ""},
      {"selected rows of the filter view", [&](TFileListModel& l) { RemoveSelected(l, selected({1})); }, {{1, 1}}, "abdefgh", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveAll(list_);
    const std::string names = "abcdefgh";
    for (std::size_t i = 0; i < names.size(); ++i) {
      Add(std::string(1, names[i]));
      list_.ChangeEntry(static_cast<std::int32_t>(i), [&](TFileListViewItem& it) { it.Status = (i == 0 || i == 3 || i >= 6) ? 1 : 0; });
    }
    list_.RefreshItemCount();
    if (c.filter) {
      // The rows show a, c and e (entries 0, 2, 4); the others are hidden.
      test::FileListModelAccess::SetFilterConditions(list_, {{flvColPath, "/d/[ace]", 3, false, 0}});
      list_.SetFilterOn(true);
      ASSERT_EQ(model_->rowCount(), 3);
    }
    std::vector<QPersistentModelIndex> rows;
    for (int r = 0; r < model_->rowCount(); ++r) rows.emplace_back(model_->index(r, 1));
    std::vector<QString> texts;
    for (const QPersistentModelIndex& i : rows) texts.push_back(i.sibling(i.row(), 0).data().toString());
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy layout(model_.get(), &QAbstractItemModel::layoutChanged);
    c.remove(list_);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(layout.count(), 0);
    Runs told;
    for (const auto& args : removed) told.emplace_back(args[1].toInt(), args[2].toInt());
    EXPECT_EQ(told, c.told);
    std::string left;
    for (const auto& it : list_.Items()) left += it.Name();
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(model_->rowCount(), list_.AnnouncedRowCount());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      bool gone = false;
      for (const auto& run : c.told) gone = gone || (static_cast<int>(r) >= run.first && static_cast<int>(r) <= run.second);
      EXPECT_EQ(rows[r].isValid(), !gone) << r;
      if (!gone) {
        EXPECT_EQ(rows[r].sibling(rows[r].row(), 0).data().toString(), texts[r]) << r;
      }
    }
    list_.SetFilterOn(false);
  }
}

// A removal of very many runs is told as one change of the layout, the
// persistent indexes moved and the removed ones invalid (each run on its
// own would cost the views a pass); the rows are those of the list.
TEST_F(QtAdapter, ARemovalOfManyRunsIsOneChangeOfTheLayout) {
  const int runs = static_cast<int>(TFileListQtAdapter::kRemovalRunsTold) + 1;
  const int n = 2 * runs + 1;
  for (int i = 0; i < n; ++i) Add("f" + std::to_string(i));
  list_.RefreshItemCount();
  std::vector<bool> odd(static_cast<std::size_t>(n), false);
  for (int r = 1; r < n; r += 2) odd[static_cast<std::size_t>(r)] = true;
  QPersistentModelIndex f0(model_->index(0, 0)), f1(model_->index(1, 0)), last(model_->index(n - 1, 2));
  QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
  QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy layout(model_.get(), &QAbstractItemModel::layoutChanged);
  RemoveSelected(list_, odd);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(layout.count(), 1);
  ASSERT_EQ(model_->rowCount(), runs + 1);
  EXPECT_EQ(f0.row(), 0);
  EXPECT_FALSE(f1.isValid());
  EXPECT_EQ(last.row(), runs);
  EXPECT_EQ(last.column(), 2);
  EXPECT_EQ(last.sibling(last.row(), 0).data().toString(), QString::fromStdString("f" + std::to_string(n - 1)));
  EXPECT_EQ(Cell(1, 0), "f2");
}

// Rows still on their way to the views (a long appending's steps) are
// taken off the steps; the told ones are told. The steps then bring the
// rest, and every row shows its entry.
TEST_F(QtAdapter, ARemovalDuringALongAppendingTellsOnlyTheToldRows) {
  constexpr int step = TFileListQtAdapter::kRowsPerTurn;
  for (int i = 0; i < step + 10; ++i) Add("f" + std::to_string(i));
  list_.RefreshItemCount();
  ASSERT_EQ(model_->rowCount(), step);
  std::vector<bool> gone(static_cast<std::size_t>(step + 10), false);
  gone[0] = gone[step + 5] = true;
  QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
  RemoveSelected(list_, gone);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed[0][1].toInt(), 0);
  EXPECT_EQ(removed[0][2].toInt(), 0);
  EXPECT_EQ(model_->rowCount(), step - 1);
  ASSERT_TRUE(test::WaitForQt([&] { return !model_->RowsPending(); }));
  ASSERT_EQ(model_->rowCount(), step + 8);
  EXPECT_EQ(Cell(0, 0), "f1");
  EXPECT_EQ(Cell(step + 3, 0), QString::fromStdString("f" + std::to_string(step + 4)));
  EXPECT_EQ(Cell(step + 4, 0), QString::fromStdString("f" + std::to_string(step + 6)));
  // Every pending row gone with the told one before it: caught up at once.
  for (int i = 0; i < step + 10; ++i) Add("g" + std::to_string(i));
  list_.RefreshItemCount();
  ASSERT_TRUE(model_->RowsPending());
  QSignalSpy caughtUp(model_.get(), &TFileListQtAdapter::RowsCaughtUp);
  RemoveFrom(list_, step);
  EXPECT_FALSE(model_->RowsPending());
  EXPECT_EQ(caughtUp.count(), 1);
  EXPECT_EQ(model_->rowCount(), step);
}

// Type-ahead's search over the rows answers exactly as Qt's own search of
// the same model would (every row's text asked as a QString): names of
// every kind (a byte that is not UTF-8, letters whose case folds to
// another letter or two), each way the search is asked, and under the
// filter view.
TEST_F(QtAdapter, TypeAheadAnswersAsQtsOwnSearchDoes) {
  std::vector<std::string> names = test::HostileFileNames();
  for (const char* n : {"Stra\xC3\x9F" "e", "stress", "\xE2\x84\xAA" "elvin", "kilo", "\xCE\xA3\xCE\xB1\xCF\x82",
                        "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xC4\xB0stanbul", "istanbul", "\xF0\x9F\x98\x80 smile",
                        "\xC7\x85" "ebel", "tom"})
    names.emplace_back(n);
  for (const std::string& n : names) Add(n);
  list_.RefreshItemCount();
  const QString prefixes[] = {"",      "t",          "T",  "TOM",       "\u00e4", "\u00c4R", "caf\u00e9",
                              "CAF\u00c9", "\u00e9", "\u03c3", "\u03a3",    "\u03c2", "k",   "K",
                              "\u212a", "\u00df",      "ss", "STRASSE", "\u0130", "i",      "\U0001F600",
                              "=",     " ",          "\t", "\u65e5",     "\u01c6", "\u01c4", "zz",  "/d/t"};
  const Qt::MatchFlags flagSets[] = {Qt::MatchStartsWith | Qt::MatchWrap, Qt::MatchStartsWith,
                                     Qt::MatchStartsWith | Qt::MatchCaseSensitive | Qt::MatchWrap};
  const auto rowsOf = [](const QModelIndexList& found) {
    std::vector<int> rows;
    for (const QModelIndex& i : found) rows.push_back(i.row());
    return rows;
  };
  const auto compare = [&](const char* view) {
    const int last = model_->rowCount() - 1;
    for (const QString& prefix : prefixes)
      for (Qt::MatchFlags flags : flagSets)
        for (int start : {0, 5, last})
          for (int column : {0, 3})
            for (int hits : {1, -1}) {
              const QModelIndex from = model_->index(start, column);
              EXPECT_EQ(rowsOf(model_->match(from, Qt::DisplayRole, prefix, hits, flags)),
                        rowsOf(model_->QAbstractItemModel::match(from, Qt::DisplayRole, prefix, hits, flags)))
                  << view << ": \"" << prefix.toStdString() << "\" flags " << flags.toInt() << " from " << start
                  << " column " << column << " hits " << hits;
            }
  };
  compare("all rows");
  test::FileListModelAccess::SetFilterConditions(list_, {{flvColName, "[^a]*", 3, false, 0}});
  list_.SetFilterOn(true);
  ASSERT_LT(model_->rowCount(), list_.GetItemCount());
  compare("the filter view");
}

TEST_F(QtAdapter, CheckMarksAndIcons) {
  Add("a");
  list_.ChangeEntry(0, [](TFileListViewItem& it) { it.IconIndex = 3; });
  list_.RefreshItemCount();
  std::int32_t asked = -1;
  model_->IconProvider = [&](std::int32_t i) {
    asked = i;
    QPixmap p(4, 4);
    p.fill(Qt::red);
    return QIcon(p);
  };
  EXPECT_FALSE(model_->setData(model_->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_FALSE(list_.Items()[0].Checked);
  list_.MutableOptions().Checkboxes = true;
  EXPECT_TRUE(model_->flags(model_->index(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(model_->setData(model_->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(list_.Items()[0].Checked);
  EXPECT_EQ(model_->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  EXPECT_FALSE(model_->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(model_->index(0, 1).data(Qt::DecorationRole).isValid());
}

}  // namespace
}  // namespace qb
