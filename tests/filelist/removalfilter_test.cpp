// Removing entries and the column-condition filter view: the removal
// forms, their events, rows that differ from entries, the filter's
// conditions and its rebuild after every change.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "filelist/filelistfilter.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistremoval.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/reading_port.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Entry;

using Strs = std::vector<std::string>;

class Removal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"a", "b", "c", "d", "e"})
      test::FileListModelAccess::AppendEntry(list_, Entry(std::string("/x/") + n));
    list_.RefreshItemCount();
    list_.MutableOptions().CollectFilesRemoved = true;
    list_.SetOnDeletionDone([this] {
      ++done_;
      seen_ = list_.RemovedPaths();
    });
  }
  TFileListModel list_;
  test::CountingReadingPort reading_{list_};
  int done_ = 0;
  TStrArray seen_;
};

TEST_F(Removal, SelectedAndNotSelected) {
  const std::vector<bool> sel{false, true, false, true};
  RemoveSelected(list_, sel);
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a", "c", "e"}));
  EXPECT_EQ(seen_, (TStrArray{"/x/b", "/x/d"}));
  EXPECT_TRUE(list_.RemovedPaths().empty());
  EXPECT_EQ(list_.AnnouncedRowCount(), 3);
  RemoveNotSelected(list_, {true});
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a"}));
  EXPECT_EQ(done_, 2);
  EXPECT_EQ(reading_.afterDeletion, 2);
}

TEST_F(Removal, ShortCuts) {
  RemoveSelected(list_, {});
  EXPECT_EQ(done_, 0);  // nothing selected: nothing at all
  RemoveNotSelected(list_, std::vector<bool>(5, true));
  EXPECT_EQ(done_, 0);
  EXPECT_EQ(list_.GetItemCount(), 5);
  RemoveNotSelected(list_, {});
  EXPECT_EQ(list_.GetItemCount(), 0);
  EXPECT_EQ(list_.AnnouncedRowCount(), 0);
  EXPECT_EQ(done_, 1);
  EXPECT_EQ(seen_.size(), 5u);
}

TEST_F(Removal, VetoKeepsEntriesButStillFinishes) {
  std::vector<std::int32_t> asked;
  test::FileListModelAccess::SetOnDeleteItem(
      list_, [&](std::int32_t row, std::int32_t index, std::int32_t, bool& can) {
        asked.push_back(row * 10 + index);
        can = false;
      });
  RemoveSelected(list_, {true, false, true});
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 22}));
  EXPECT_EQ(done_, 1);
  EXPECT_TRUE(seen_.empty());
  asked.clear();
  RemoveAll(list_);  // asks nobody
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(list_.GetItemCount(), 0);
  EXPECT_EQ(seen_, (TStrArray{"/x/a", "/x/b", "/x/c", "/x/d", "/x/e"}));
}

// A Remove All hands its records over whole and their paths are read out
// only when asked: they still come in order, before a path removed later,
// and a second Remove All before anyone asked keeps the first's.
TEST_F(Removal, RemoveAllsPathsKeepTheirOrderUntilAsked) {
  list_.RemoveAllEntries(true);
  for (const char* n : {"f", "g"}) test::FileListModelAccess::AppendEntry(list_, Entry(std::string("/x/") + n));
  list_.RefreshItemCount();
  list_.RemoveAllEntries(true);
  list_.AddRemovedPath("/x/h");
  EXPECT_EQ(list_.RemovedPaths(), (TStrArray{"/x/a", "/x/b", "/x/c", "/x/d", "/x/e", "/x/f", "/x/g", "/x/h"}));
  list_.ClearRemovedPaths();
  EXPECT_TRUE(list_.RemovedPaths().empty());
}

TEST_F(Removal, KindStatusAndTail) {
  list_.ChangeEntry(1, [](TFileListViewItem& it) { it.IsFolder = true; });
  list_.ChangeEntry(3, [](TFileListViewItem& it) { it.IsFolder = true; });
  list_.ChangeEntry(0, [](TFileListViewItem& it) { it.Status = 2; });
  list_.ChangeEntry(3, [](TFileListViewItem& it) { it.Status = 2; });
  RemoveItemsByKind(list_, false, false);
  EXPECT_EQ(list_.GetItemCount(), 5);
  EXPECT_EQ(done_, 1);
  RemoveByStatus(list_, 2, false);
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a", "d"}));
  RemoveItemsByKind(list_, false, true);
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a"}));
  test::FileListModelAccess::AppendEntry(list_, Entry("/x/f"));
  test::FileListModelAccess::AppendEntry(list_, Entry("/x/g"));
  list_.RefreshItemCount();
  RemoveFrom(list_, 1);  // the file limit's cut
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a"}));
  EXPECT_EQ(seen_, (TStrArray{"/x/f", "/x/g"}));
  RemoveFrom(list_, 5);
  EXPECT_EQ(done_, 4);
}

TEST_F(Removal, NonexistentThroughTheFileSystem) {
  test::TempDir dir;
  std::ofstream(dir.file("here")) << "x";
  list_.RemoveAllEntries();
  test::FileListModelAccess::AppendEntry(list_, Entry(dir.file("here")));
  test::FileListModelAccess::AppendEntry(list_, Entry(dir.file("gone")));
  test::FileListModelAccess::AppendEntry(list_, test::FolderEntry(dir.path() + "/"));
  test::FileListModelAccess::AppendEntry(
      list_, test::FolderEntry(dir.file("here")));  // a file where a folder was
  list_.RefreshItemCount();
  RemoveNonexistent(list_);
  ASSERT_EQ(list_.GetItemCount(), 2);
  EXPECT_EQ(list_.Items()[0].FullPath, dir.file("here"));
  EXPECT_TRUE(list_.Items()[1].IsFolder);
}

TEST_F(Removal, RowsDifferFromEntries) {
  // Entries not yet announced are never lost to a row-based removal.
  test::FileListModelAccess::AppendEntry(list_, Entry("/x/f"));
  RemoveNotSelected(list_, {true, true});
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a", "b", "f"}));
  // Under the filter view rows map through the filtered entries, and the
  // hidden ones stay.
  test::FileListModelAccess::SetFilterConditions(list_,
                                                 {{flvColPath, "/x/[bf]", 3, false, 0}});
  list_.SetFilterOn(true);
  ASSERT_EQ(list_.FilteredIndexes(), (TIntArray{1, 2}));
  RemoveSelected(list_, {false, true});
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a", "b"}));
  EXPECT_EQ(list_.FilteredIndexes(), (TIntArray{1}));
  EXPECT_EQ(list_.AnnouncedRowCount(), 1);
  RemoveNotSelected(list_, {});
  EXPECT_EQ(test::EntryNames(list_), (Strs{"a"}));
  EXPECT_TRUE(list_.FilteredIndexes().empty());
  EXPECT_EQ(list_.AnnouncedRowCount(), 0);
}

class Filter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* p : {"/home/u/Music/a.mp3", "/home/u/music/b.ogg", "/home/u/musical/c",
                          "/home/u/docs/abc", "/home/u/docs/xabc", "/home/u/Doc1"})
      test::FileListModelAccess::AppendEntry(list_, Entry(p));
    TFileListViewAudioInfo abba, tribute;
    abba.Done = tribute.Done = true;
    abba.Artist = "Abba";
    tribute.Artist = "ABBA Tribute";
    list_.SetInfo(0, abba);
    list_.SetInfo(1, tribute);
    list_.RefreshItemCount();
  }
  TIntArray Shown(TFileListViewColumnType col, const std::string& text, int mode, bool ignoreCase) {
    test::FileListModelAccess::SetFilterConditions(list_, {{col, text, mode, ignoreCase, 0}});
    ComputeFilteredIndexes(list_);
    return list_.FilteredIndexes();
  }
  TFileListModel list_;
};

TEST_F(Filter, ConditionTable) {
  struct Row {
    TFileListViewColumnType col;
    const char* text;
    int mode;
    bool ignoreCase;
    TIntArray shown;
  } rows[] = {
      {flvColPath, "/music/", 1, true, {0, 1}},
      {flvColPath, "/music/", 1, false, {1}},
      {flvColPath, "/home/u/doc1", 0, true, {5}},
      {flvColPath, "/home/u/doc1", 0, false, {}},
      {flvColPath, "/home/u/docs", 2, false, {3, 4}},
      {flvColPath, ".*/docs/a.c", 3, false, {3}},
      {flvColPath, ".*/DOCS/A.C", 3, true, {3}},
      {flvColPath, ".*\\d", 3, true, {0, 5}},  // \d stays a digit when caseless
      {flvColPath, ".*\\w", 3, true, {0, 1, 2, 3, 4, 5}},
      {flvColPath, "(", 3, false, {}},
      {flvColPath, "x", 7, false, {}},
      {flvColAudioArtist, "ABBA", 2, true, {0, 1}},
      {flvColAudioArtist, "", 1, false, {0, 1}},  // no audio slot: no match
      {flvColSize, "0", 0, false, {}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Shown(r.col, r.text, r.mode, r.ignoreCase), r.shown) << r.text << " " << r.mode;
}

TEST_F(Filter, FirstMatchingEnabledConditionKeeps) {
  test::FileListModelAccess::SetFilterConditions(list_,
                                                 {{flvColPath, "/home/u/Doc1", 0, false, 1},
                                                  {flvColSize, "x", 1, false, 0},
                                                  {flvColPath, "abc", 1, false, 0},
                                                  {flvColPath, "musical", 1, false, 0}});
  ComputeFilteredIndexes(list_);
  EXPECT_EQ(list_.FilteredIndexes(), (TIntArray{2, 3, 4}));
  test::FileListModelAccess::SetFilterConditions(list_, {});
  ComputeFilteredIndexes(list_);
  EXPECT_TRUE(list_.FilteredIndexes().empty());
}

TEST_F(Filter, OnOffAndRebuildAfterChanges) {
  test::FileListModelAccess::SetFilterConditions(list_, {{flvColPath, "docs", 1, false, 0}});
  list_.SetFilterOn(true);
  EXPECT_EQ(list_.AnnouncedRowCount(), 2);
  test::FileListModelAccess::AppendEntry(list_, Entry("/docs/new"));
  list_.RefreshItemCount();
  EXPECT_EQ(list_.FilteredIndexes(), (TIntArray{3, 4, 6}));
  EXPECT_EQ(list_.AnnouncedRowCount(), 3);
  RemoveByStatus(list_, 0, true);
  EXPECT_TRUE(list_.FilteredIndexes().empty());
  EXPECT_EQ(list_.AnnouncedRowCount(), 0);
  test::FileListModelAccess::AppendEntry(list_, Entry("/docs/x"));
  test::FileListModelAccess::AppendEntry(list_, Entry("/y"));
  list_.RefreshItemCount();
  list_.SetFilterOn(false);
  EXPECT_EQ(list_.AnnouncedRowCount(), 2);
  EXPECT_EQ(list_.FilterConditions().size(), 1u);
}

}  // namespace
}  // namespace qb
