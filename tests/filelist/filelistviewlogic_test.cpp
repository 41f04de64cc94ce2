// The rules behind the list view: the date format derivation, ClearAll,
// the file limit's cut, the key table, drop placement, the popup's
// visibility and separators, the filter test and the in-place editor's
// texts and stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numbers.h"
#include "filelist/filelistfilter.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistviewlogic.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"

namespace qb {
namespace {

using test::Entry;
using test::FolderEntry;

using Strs = std::vector<std::string>;

// Entries are appended through the test access, so the item count is refreshed once after the last
// of them; tests rely on it for rows and positions.
void Fill(TFileListModel& list, std::initializer_list<const char*> names) {
  for (const char* n : names)
    test::FileListModelAccess::AppendEntry(list, Entry(std::string("/x/") + n));
  list.RefreshItemCount();
}

TEST(FileListViewLogic, DateFormatDerivation) {
  // Single day and month letters are doubled, a short year grows to four letters and upper case is
  // lowered; the time follows after a blank. So "d/M/yy" with "hh:nn:ss" gives "dd/mm/yyyy
  // hh:nn:ss".
  struct Case {
    const char* date;
    const char* time;
    const char* expected;
  } cases[] = {
      {"d.M.yyyy", "hh:nn:ss", "dd.mm.yyyy hh:nn:ss"},
      {"d/M/yy", "hh:nn:ss", "dd/mm/yyyy hh:nn:ss"},
      {"d/M/y", "hh:nn:ss", "dd/mm/yyyy hh:nn:ss"},
      // "mm" in the time part: the month keeps its single m.
      {"d.m.yyyy", "hh:mm:ss", "dd.m.yyyy hh:mm:ss"},
      {"dd.MM.yyyy", "HH:nn:ss", "dd.mm.yyyy hh:nn:ss"},
  };
  for (const Case& c : cases) EXPECT_EQ(DeriveDateFormat(c.date, c.time), c.expected) << c.date;
  const FormatSettings us = FormatSettings::ForLocale("en_US");
  // Only the date side is widened: day and month have two letters here, while the hour stays a
  // single h.
  EXPECT_EQ(DeriveDateFormat(us.shortDateFormat, us.longTimeFormat), "mm/dd/yyyy h:nn:ss");
  const FormatSettings de = FormatSettings::ForLocale("de_DE");
  EXPECT_EQ(DeriveDateFormat(de.shortDateFormat, de.longTimeFormat), "dd.mm.yyyy hh:nn:ss");
}

TEST(FileListViewLogic, FreshListAndClearAll) {
  TFileListModel list;
  EXPECT_EQ(list.GetItemCount(), 0);
  // The size is asserted first because the lines below index the four columns directly.
  ASSERT_EQ(list.Options().ExportColumns.size(), 4u);
  EXPECT_EQ(list.Options().ExportColumns[0].ColumnType, flvColName);
  EXPECT_EQ(list.Options().ExportColumns[1].ColumnType, flvColSize);
  EXPECT_EQ(list.Options().ExportColumns[2].ColumnType, flvColDate);
  EXPECT_EQ(list.Options().ExportColumns[3].ColumnType, flvColPath);
  EXPECT_TRUE(list.IsColumnVisible(flvColName) && list.IsColumnVisible(flvColDate) &&
              list.IsColumnVisible(flvColSize) && list.IsColumnVisible(flvColPath));
  EXPECT_TRUE(list.Options().UseThreads);
  EXPECT_TRUE(list.Options().ShowFileIcons);
  DisableThreads(list);
  EXPECT_FALSE(list.Options().UseThreads);

  Fill(list, {"a", "b"});
  // A requested reader and two audio records give ClearAll more to empty than rows, so the checks
  // below cannot pass on a state that was clear from the start.
  list.MutableReaderState(flvReaderAudio).ReaderRequested = true;
  list.AddInfo<TFileListViewAudioInfo>();
  list.AddInfo<TFileListViewAudioInfo>();
  // The epoch is read before clearing; only its growth matters, not its value.
  const auto epoch = list.Entries().Epoch();
  ClearAll(list);
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.AnnouncedRowCount(), 0);
  // The columns go along with the rows, so a caller that wants to show the list again has to set
  // them up anew.
  EXPECT_TRUE(list.VisibleColumns().empty());
  EXPECT_TRUE(list.HeaderColumns().empty());
  // The same step as every other emptying: a pass of before delivers nothing.
  EXPECT_GT(list.Entries().Epoch(), epoch);
  EXPECT_TRUE(list.Entries().Infos<TFileListViewAudioInfo>().empty());
  EXPECT_FALSE(list.ReaderStates()[flvReaderAudio].ReaderRequested);
  // The lookup by path is checked separately from the item count, as it has to forget the removed
  // entries too.
  EXPECT_FALSE(list.Entries().Contains("/x/a"));
}

TEST(FileListViewLogic, FileLimitCutIsARemoval) {
  TFileListModel list;
  Fill(list, {"a", "b", "c", "d"});
  // Collecting is switched on before the cut, since the callback below reads the removed paths.
  list.MutableOptions().CollectFilesRemoved = true;
  TStrArray removed;
  int done = 0;
  // The paths are copied inside the callback, at the moment the list reports the deletion, and the
  // counter shows how often it does so.
  list.SetOnDeletionDone([&] {
    ++done;
    removed = list.RemovedPaths();
  });
  // Zero means no limit, not an empty list: all four entries stay.
  SetFileLimit(list, 0);
  EXPECT_EQ(list.GetItemCount(), 4);
  // The cut takes entries from the end, so the order of the list decides which files survive.
  SetFileLimit(list, 2);
  EXPECT_EQ(test::EntryNames(list), (Strs{"a", "b"}));
  EXPECT_EQ(list.AnnouncedRowCount(), 2);
  // Two entries were removed but the report comes once, with both paths in it.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(removed, (TStrArray{"/x/c", "/x/d"}));
  SetFileLimit(list, 2);  // unchanged: nothing
  EXPECT_EQ(done, 1);
}

TEST(FileListViewLogic, KeyTable) {
  using K = TFileListKeyCommand;
  // Select all takes either Ctrl or Meta, and adding Shift cancels it. For Delete, Shift alone
  // removes the unselected rows and Ctrl alone removes all, but both together fall back to the
  // selected ones, the least surprising removal. Alt changes nothing there, and without allowDel
  // the key does nothing.
  struct Case {
    int key;
    bool ctrl, shift, alt, meta, allowDel;
    K expected;
  } cases[] = {
      {'A', true, false, false, false, true, K::kSelectAll},
      {'A', false, false, false, true, true, K::kSelectAll},
      {'A', true, true, false, false, true, K::kNone},
      {'A', false, false, false, false, true, K::kNone},
      {kFileListKeyDelete, false, false, false, false, true, K::kRemoveSelected},
      {kFileListKeyDelete, false, true, false, false, true, K::kRemoveNotSelected},
      {kFileListKeyDelete, true, false, false, false, true, K::kRemoveAll},
      {kFileListKeyDelete, true, true, false, false, true, K::kRemoveSelected},
      {kFileListKeyDelete, false, false, true, false, true, K::kRemoveSelected},
      {kFileListKeyDelete, true, false, false, false, false, K::kNone},
  };
  // The key and its modifiers are printed on a mismatch, as the cases have no names.
  for (const Case& c : cases)
    EXPECT_EQ(FileListKeyCommand(c.key, {c.ctrl, c.shift, c.alt, c.meta}, c.allowDel), c.expected)
        << c.key << c.ctrl << c.shift << c.alt << c.meta;
}

TEST(FileListViewLogic, DropPlacement) {
  using V = std::vector<std::int32_t>;
  using B = std::vector<bool>;
  // The expected vector lists old row numbers in their new order. A block dropped on a row below
  // it lands behind that row: 1 and 2 on 4 give 0, 3, 4, 1, 2. Dropped on a row above, it lands in
  // front: 3 and 4 on 1 give the same vector. A drop of -1 means the end, and selected rows keep
  // their order among themselves.
  struct Case {
    B selected;
    std::int32_t drop;
    V expected;
  } cases[] = {
      {{false, true, true, false, false}, 4, {0, 3, 4, 1, 2}},
      {{false, false, false, true, true}, 1, {0, 3, 4, 1, 2}},
      {{true, false, true, false, false}, -1, {1, 3, 4, 0, 2}},
      // On the block's own tail: the block goes to the end, nothing past it.
      {{false, false, false, true, true}, 4, {0, 1, 2, 3, 4}},
      {{true, true, true, true, true}, 2, {0, 1, 2, 3, 4}},
      {{false, false, true, false, false}, 0, {2, 0, 1, 3, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(RearrangedOrder(5, c.selected, c.drop), c.expected) << c.drop;
}

TEST(FileListViewLogic, RearrangeRowsMapsThroughTheFilterView) {
  TFileListModel list;
  Fill(list, {"a", "b", "c", "d", "e"});
  // Without a filter, rows and entries have the same numbers, so this is the first case of the
  // table above with names in place of numbers.
  EXPECT_TRUE(RearrangeRows(list, {false, true, true, false, false}, 4));
  EXPECT_EQ(test::EntryNames(list), (Strs{"a", "d", "e", "b", "c"}));
  EXPECT_FALSE(RearrangeRows(list, {}, 1));  // nothing selected

  // The filter view shows entries 2, 3, 4 (e, b, c) as rows 0 to 2.
  TFileListViewFilterRec cond;
  // The path pattern lets only b, c and e through, which leaves gaps between the shown entries and
  // makes row numbers differ from entry numbers.
  cond.ColumnType = flvColPath;
  cond.Text = "/x/[bce]";
  cond.Mode = 3;
  test::FileListModelAccess::SetFilterConditions(list, {cond});
  // The conditions are in place before the filter goes on; the row count below confirms that they
  // took effect.
  list.SetFilterOn(true);
  ASSERT_EQ(list.AnnouncedRowCount(), 3);
  // Row 2 (c) dropped on row 0 (e): the hidden a and d stay where they are.
  EXPECT_TRUE(RearrangeRows(list, {false, false, true}, 0));
  // The rows e, b, c become c, e, b and are put back into the same three slots, entries 2, 3 and
  // 4.
  EXPECT_EQ(test::EntryNames(list), (Strs{"a", "d", "c", "e", "b"}));

  // While a folder search is marked as running, a rearrangement is refused, even with a row
  // selected and a valid target.
  test::FileListModelAccess::SetSearchingFolder(list, true);
  EXPECT_FALSE(RearrangeRows(list, {true}, -1));
}

TEST(FileListViewLogic, PopUpVisibilityAndSeparators) {
  TFileListModel list;
  // The tags come in menu order and PopUpVisibility gives one flag for each, so the two vectors
  // are read in step by index.
  const auto tags = PopUpMenuTags({});
  auto shownTags = [&](const TFileListPopUpState& s) {
    std::vector<std::int32_t> out;
    // The state starts with the number of selected rows and then the number of rows, so {3, 3,
    // false} below is a full selection.
    const auto shown = PopUpVisibility(list, tags, s, {});
    for (std::size_t i = 0; i < tags.size(); ++i)
      if (shown[i]) out.push_back(tags[i]);
    return out;
  };
  using V = std::vector<std::int32_t>;
  // Empty list: add, search; import; filter; separators only between.
  EXPECT_EQ(shownTags({0, 0, false}),
            (V{flpAddFiles, flpSearchFolder, flpSeparator, flpImportFileList, flpSeparator, flpFilter}));
  list.MutableOptions().AllowColumnCustomization = true;
  // The columns entry depends on the customization option, not on rows, so it appears in an empty
  // list too.
  EXPECT_EQ(shownTags({0, 0, false}).back(), flpColumns);
  // Every row selected: no remove-selected or remove-others, remove all shown.
  const V all = shownTags({3, 3, false});
  EXPECT_EQ(std::count(all.begin(), all.end(), flpRemoveSelected), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), flpRemoveAll), 1);
  const V some = shownTags({1, 3, true});
  EXPECT_EQ(std::count(some.begin(), some.end(), flpRemoveWithStatus), 1);
  EXPECT_EQ(some.front(), flpOpen);
  // Nothing shown at all: no separator either.
  list.MutableOptions().ShowPopUpMenuFileAddingOptions = false;
  list.MutableOptions().AllowFileListImport = false;
  list.MutableOptions().AllowColumnCustomization = false;
  EXPECT_TRUE(shownTags({0, 0, false}).empty());

  // A custom item's tag is flpCustomBase plus its index in this vector, wherever it is placed.
  // Placement 1 puts it at the top of the menu and 0 at the bottom behind a separator, so the
  // second item comes first.
  std::vector<TFileListViewPopUpCustomItemRec> custom(2);
  custom[0].Placement = 1;
  custom[0].NeedsSelection = true;
  custom[1].Placement = 0;
  const auto ctags = PopUpMenuTags(custom);
  EXPECT_EQ(ctags.front(), flpCustomBase + 1);
  EXPECT_EQ(ctags.back(), flpCustomBase + 0);
  EXPECT_EQ(ctags[ctags.size() - 2], flpSeparator);
  EXPECT_EQ(PopUpMenuCaption(list.StrRes(), flpOpen), "Open...");
  EXPECT_EQ(PopUpMenuCaption(list.StrRes(), flpCopyToClipboard), "Copy to Clipboard");
}

// Stands in for the disk: a path containing ".bin" counts as binary, and the counter shows whether
// the filter asked at all. No file has to exist for the test.
class StubFs : public TFileListViewFileSystem {
 public:
  bool IsBinaryFile(const std::string& path) override {
    ++asked;
    return path.find(".bin") != std::string::npos;
  }
  int asked = 0;
};

TEST(FileListViewLogic, ItemMatchesFilter) {
  TFileListModel list;
  StubFs fs;
  test::FileListModelAccess::SetFileSystem(list, &fs);
  test::FileListModelAccess::AppendEntry(list, Entry("/x/a.txt"));
  test::FileListModelAccess::AppendEntry(list, Entry("/x/b.bin"));
  test::FileListModelAccess::AppendEntry(list, FolderEntry("/x/sub/"));
  auto hidden = Entry("/x/.hidden");
  hidden.Hidden = true;
  test::FileListModelAccess::AppendEntry(list, hidden);
  // From here on the entries are known by position: 0 is the text file, 1 the binary, 2 the folder
  // and 3 the hidden file.
  list.RefreshItemCount();
  EXPECT_FALSE(ItemMatchesFilter(list, 2));  // AddFolders off
  list.MutableOptions().AddFolders = true;
  EXPECT_TRUE(ItemMatchesFilter(list, 2));
  // Hidden entries are out because AddHiddenFiles is off by default and stays off in this test.
  EXPECT_FALSE(ItemMatchesFilter(list, 3));
  list.MutableOptions().AddOnlyTextFiles = true;
  EXPECT_TRUE(ItemMatchesFilter(list, 0));
  EXPECT_FALSE(ItemMatchesFilter(list, 1));
  // The earlier checks have already asked about files, so the counter must be cleared before the
  // folder is tested.
  fs.asked = 0;
  EXPECT_TRUE(ItemMatchesFilter(list, 2));  // folders are never read as files
  EXPECT_EQ(fs.asked, 0);
  list.MutableFileExtensionFilter().SetCurrentExtensions("txt");
  EXPECT_FALSE(ItemMatchesFilter(list, 1));
  EXPECT_TRUE(AnyItemNotMatching(list));
  // An index past the end is answered with false rather than read, just as GetContainingFolder
  // below gives an empty text for entry 9.
  EXPECT_FALSE(ItemMatchesFilter(list, 99));
  // The folder is given without a trailing slash.
  EXPECT_EQ(GetContainingFolder(list, 0), "/x");
  EXPECT_EQ(GetContainingFolder(list, 2), "/x");  // a folder's parent
  EXPECT_EQ(GetContainingFolder(list, 9), "");
}

// Two entries, a and b, each carry one custom string and one custom number, shown behind the name
// column. str_ and int_ index the column infos, whereas the cell functions take the position among
// the visible columns: name is 0, Note 1 and Level 2. Mixing up the two kinds of number addresses
// a different column.
class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FileListModelAccess::SetCustomColumnCounts(list_, 1, 1);
    for (const char* n : {"a", "b"}) {
      auto e = Entry(std::string("/x/") + n);
      e.EditCustomStrings() = {"s"};
      e.EditCustomInts() = {7};
      test::FileListModelAccess::AppendEntry(list_, e);
    }
    list_.RefreshItemCount();
    str_ = list_.AddColumnInfo(flvColCustomStr, 0, "Note", 80, 11, taLeftJustify, flvEditText,
                               flvFormatDefault, {}, true, true);
    // Level stores a number but shows the option with that index, so 0 is "low", 1 is "mid" and 2
    // is "high".
    int_ = list_.AddColumnInfo(flvColCustomInt, 0, "Level", 80, 12, taRightJustify, flvEditDropDownList,
                               flvFormatShowOption, {"low", "mid", "high"}, true, true);
    list_.SetVisibleColumns({{flvColName, 0}, {flvColCustomStr, 0}, {flvColCustomInt, 0}});
  }
  TFileListModel list_;
  std::int32_t str_ = -1, int_ = -1;
};

TEST_F(Editor, TextsStoresAndNeighbours) {
  EXPECT_EQ(GetCellEditText(list_, 0, 0), "a");
  EXPECT_EQ(GetCellEditText(list_, 0, 1), "s");
  // The editor text is the bare stored number; 7 lies outside the three options.
  EXPECT_EQ(GetCellEditText(list_, 1, 2), "7");
  // A row that does not exist gives an empty text instead of an access past the entries.
  EXPECT_EQ(GetCellEditText(list_, 5, 0), "");
  EXPECT_TRUE(StoreCellValue(list_, 0, 1, "new"));
  EXPECT_EQ(list_.Items()[0].CustomStrings()[0], "new");
  // The cases run in order on one cell, and value is what the cell must hold afterwards. Blanks
  // around a number are accepted. After -3 is stored, trailing letters, an empty text and a number
  // beyond 32 bits are refused, and each leaves -3 standing.
  struct IntCase {
    const char* text;
    bool stored;
    std::int64_t value;
  } ints[] = {{" 42 ", true, 42}, {"-3", true, -3}, {"12abc", false, -3},
              {"", false, -3},    {"99999999999", false, -3}};
  for (const IntCase& c : ints) {
    EXPECT_EQ(StoreCellValue(list_, 0, 2, c.text), c.stored) << c.text;
    EXPECT_EQ(list_.Items()[0].CustomInts()[0], c.value) << c.text;
  }
  EXPECT_FALSE(StoreCellValue(list_, 0, 0, "x"));  // built-in column
  // A column beyond the custom counts is refused, not written past the array.
  list_.ChangeColumnInfo(str_, [](TFileListViewColumnInfo& info) { info.CustomIndex = 3; });
  EXPECT_FALSE(StoreCellValue(list_, 0, 1, "x"));
  EXPECT_EQ(GetCellEditText(list_, 0, 1), "");
  // The valid index is put back because the cells below use this column again.
  list_.ChangeColumnInfo(str_, [](TFileListViewColumnInfo& info) { info.CustomIndex = 0; });

  EXPECT_EQ(GetOptionText(list_, 1, int_), "mid");
  // A number without an option is shown as itself, so an out-of-range value stays visible. The
  // search the other way is exact, including letter case, and gives -1 when nothing fits.
  EXPECT_EQ(GetOptionText(list_, 7, int_), "7");
  EXPECT_EQ(FindOptionIndex(list_, "high", int_), 2);
  EXPECT_EQ(FindOptionIndex(list_, "High", int_), -1);
  const auto cell = MakeCellInfo(list_, 0, 2);
  // The cell currently holds -3 from the cases above; 1 gives it a value that has an option.
  list_.ChangeEntry(0, [](TFileListViewItem& it) { it.EditCustomInts()[0] = 1; });
  // The drop-down editor works with option texts. The stored "1" opens as "mid", and choosing
  // "high" commits as "2".
  EXPECT_EQ(EditorStartText(list_, cell, "1"), "mid");
  EXPECT_EQ(EditorCommitValue(list_, cell, "high"), "2");
  // A text that is no option turns into "?", which is not a number, the kind of text
  // StoreCellValue refuses for such a column.
  EXPECT_EQ(EditorCommitValue(list_, cell, "none"), "?");

  const auto c01 = MakeCellInfo(list_, 0, 1);
  // 11 is the ID given to Note when the column was added, independent of its position and its
  // index in the column infos.
  EXPECT_EQ(c01.ColumnID, 11);
  EXPECT_EQ(CellBelow(list_, c01).ItemIndex, 1);
  // Entry 1 is the last row, so there is no cell below it; callers have to ask Exists before using
  // the result.
  EXPECT_FALSE(CellBelow(list_, MakeCellInfo(list_, 1, 1)).Exists());
  // Tab skips the name column and crosses rows; none after the last.
  const auto next = NextEditableCell(list_, MakeCellInfo(list_, 0, 2), true);
  // From Level in row 0 there is nothing further to the right, so the search goes on in row 1 and
  // stops at position 1, past the name.
  EXPECT_EQ(next.ItemIndex, 1);
  EXPECT_EQ(next.ColumnPosition, 1);
  // Backwards mirrors this: from Note in row 1 it passes over the name and ends at Level in row 0.
  const auto back = NextEditableCell(list_, MakeCellInfo(list_, 1, 1), false);
  EXPECT_EQ(back.ItemIndex, 0);
  EXPECT_EQ(back.ColumnPosition, 2);
  EXPECT_FALSE(NextEditableCell(list_, MakeCellInfo(list_, 1, 2), true).Exists());
}

}  // namespace
}  // namespace qb
