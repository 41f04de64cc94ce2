// The Qt adapter over the file list, checked by QAbstractItemModelTester
// through adding, a folder search's unannounced entries, sorting, the filter
// view and every removal; and what a view asks of it.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "filelist/filelistfilter.h"
#include "filelist/filelistremoval.h"
#include "filelist/filelistsort.h"
#include "filelist/qt/filelistqtadapter.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/gui_app.h"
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
    });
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
