// Column IDs, the list's settings in an INI section, grouping columns.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/docini.h"
#include "filelist/filelistfilter.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistsettings.h"
#include "filelist/limits.h"
#include "tests/support/filelist_access.h"
#include "tests/support/reading_port.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Every value of the transcribed catalogue table: ID there and back.
TEST(ColumnIDs, RoundTripOfAllValues) {
  std::ifstream in(std::string(QB_TEST_DATA_DIR) + "/filelist/column_catalogue.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with '#' don't count towards rows, so notes in the table
    // leave the total checked at the end alone.
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string value, name, id;
    std::getline(ss, value, '\t');
    std::getline(ss, name, '\t');
    std::getline(ss, id, '\t');
    const auto type = static_cast<TFileListViewColumnType>(std::stoi(value));
    ++rows;
    SCOPED_TRACE(name);
    // The three custom types share one ID form, a prefix followed by the column's number. The
    // table's ID supplies only its first three letters for them, so "str" becomes "str12" when the
    // number is 12.
    const bool custom = type == flvColCustomStr || type == flvColCustomInt ||
                        type == flvColCustomDynamicContent;
    // The end marker is counted as a row but has no ID of its own. Its answer "unknown" cannot be
    // read back, so the way back is skipped.
    if (type == flvColMax) {
      EXPECT_EQ(ColumnTypeToColumnID(type, 0), "unknown");
      continue;
    }
    const std::string expected = custom ? id.substr(0, 3) + "12" : id;
    EXPECT_EQ(ColumnTypeToColumnID(type, 12), expected);
    // Both start values differ from what a good call must deliver, so a call that returned true
    // without writing its results would fail below.
    TFileListViewColumnType back = flvColMax;
    std::int32_t number = -1;
    EXPECT_TRUE(ColumnIDToColumnType(expected, back, number));
    EXPECT_EQ(back, type);
    // A built-in column ignores the 12 passed in above: its ID carries no number, and reading it
    // back gives 0.
    EXPECT_EQ(number, custom ? 12 : 0);
  }
  // A row added to or lost from the table shows up here, even if each remaining row passes.
  EXPECT_EQ(rows, 77);
}

TEST(ColumnIDs, CustomNumbersAndRefusals) {
  EXPECT_EQ(ColumnTypeToColumnID(flvColCustomInt, 7), "int7");
  EXPECT_EQ(ColumnTypeToColumnID(flvColCustomStr, -3), "str-3");
  TFileListViewColumnType t = flvColMax;
  std::int32_t n = 99;
  EXPECT_TRUE(ColumnIDToColumnType("int7", t, n));
  EXPECT_EQ(t, flvColCustomInt);
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(ColumnIDToColumnType("dyn-2147483648", t, n));
  // The smallest 32-bit value is written as a difference because the literal 2147483648 does not
  // fit an int; with a minus in front it would have a wider type.
  EXPECT_EQ(n, -2147483647 - 1);
  // Refused are a prefix without a number, the wrong letter case, a number beyond 32 bits, a blank
  // or lone sign before the digits, trailing text and hexadecimal notation. The number must fill
  // the whole rest of the ID.
  for (const char* bad : {"int", "intx", "Name", "unknown", "int99999999999", "int 7", "int+",
                          "NAME", "", "str7x", "dyn0x10"}) {
    SCOPED_TRACE(bad);
    // Both are set anew for each text, so the checks prove that a refusal writes flvColNone and 0
    // instead of leaving the caller's old values in place.
    t = flvColMax;
    n = 5;
    EXPECT_FALSE(ColumnIDToColumnType(bad, t, n));
    EXPECT_EQ(t, flvColNone);
    EXPECT_EQ(n, 0);
  }
  EXPECT_EQ(ColumnTypeToColumnID(static_cast<TFileListViewColumnType>(200), 0), "unknown");
}

// Each test gets its own list and an empty INI, as gtest builds a new fixture object per test. The
// list offers seven columns, of which the first four are visible, in the order of the loop in
// Offer. A second list passed through Offer has the same starting state, which lets tests compare
// the two.
struct ListFixture : ::testing::Test {
  TFileListModel list;
  TDocINI ini;
  void SetUp() override { Offer(list); }
  // The main window offers columns; name, date, size and path shown.
  static void Offer(TFileListModel& l) {
    l.MutableOptions().AllowColumnCustomization = true;
    std::int32_t position = 0;
    for (TFileListViewColumnType t : {flvColName, flvColDate, flvColSize, flvColPath, flvColExt,
                                      flvColType, flvColStatus}) {
      // DefaultVisible must be set before position goes up: path is visited at 3 and is shown, ext
      // at 4 and is hidden.
      l.ChangeColumnInfo(l.FindColumnInfo(t, 0, false), [&](TFileListViewColumnInfo& info) {
        info.Selectable = true;
        info.DefaultVisible = position < 4;
        info.DefaultPosition = position++;
      });
    }
    // The loop only changes defaults. The reset makes them the list's current order and
    // visibility, so it has to come last.
    ResetListSettings(l);
  }
  // The fallback text tells an absent key from one stored with an empty value.
  std::string Get(const char* key) { return ini.ReadString("filelist", key, "<missing>"); }
  // VisibleColumns holds indexes into ColumnInfos, in display order, so the result shows both
  // which columns are visible and how they are arranged.
  std::string Ids() {
    std::string out;
    for (std::int32_t i : list.VisibleColumns())
      out += (out.empty() ? "" : ",") + ColumnTypeToColumnID(list.ColumnInfos()[i].ColumnType,
                                                             list.ColumnInfos()[i].CustomIndex);
    return out;
  }
  // The header is kept apart from the column infos; reading it as well shows whether it was
  // rebuilt after a change.
  std::string HeaderCaptions() {
    std::string out;
    for (const auto& c : list.HeaderColumns()) out += (out.empty() ? "" : ",") + c.Caption;
    return out;
  }
};

// The column order is written even at its defaults, while other settings at their defaults leave
// no key.
TEST_F(ListFixture, OnlyChangedAtDefaultsWritesOnlyColumns) {
  SaveListSettings(list, ini, "filelist", true, true);
  ASSERT_EQ(ini.Sections.size(), 1u);
  EXPECT_EQ(ini.Sections[0].Items.size(), 1u);
  EXPECT_NE(Get("columns"), "<missing>");
  // A changed width is the second key.
  list.SetHeaderWidths({list.HeaderColumns()[0].Width + 7});
  SaveListSettings(list, ini, "filelist", true, true);
  // The second save goes into the same section and replaces the columns key, so only the width key
  // is added.
  EXPECT_EQ(ini.Sections[0].Items.size(), 2u);
  // The default width is 150, and 150 + 7 = 157. Columns whose width did not change are left out
  // of the value.
  EXPECT_EQ(Get("columnwidths"), "name=157");
}

TEST_F(ListFixture, EveryKeyWithoutOnlyChangedAndBack) {
  // The pattern is followed by the regex switch and then the case switch, as the keys read below
  // confirm: regex "1", matchcase "0".
  list.MutableFileNameFilter().SetFilter("rep.*", true, false);
  list.MutableFileExtensionFilter().SetCurrentExtensions("txt,log");
  list.MutableOptions().SearchSubDirectories = false;
  list.MutableOptions().AddHiddenFiles = true;
  list.MutableOptions().ApplyFilterForSingleFiles = true;
  list.MutableOptions().ShowFilterOptOnlyTextFiles = true;
  list.MutableOptions().AddOnlyTextFiles = true;
  // The folder has to exist, because a load does not take up a stored folder that is missing.
  test::TempDir dir;
  list.SetLastFolder(dir.path());
  SaveListSettings(list, ini, "filelist", false, false);
  EXPECT_EQ(Get("filter_name"), "rep.*");
  EXPECT_EQ(Get("filter_name_matchcase"), "0");
  EXPECT_EQ(Get("filter_name_regex"), "1");
  EXPECT_EQ(Get("filter_extension"), "txt,log");
  EXPECT_EQ(Get("subdirectories"), "0");
  EXPECT_EQ(Get("hiddenfiles"), "1");
  EXPECT_EQ(Get("filtersinglefiles"), "1");
  EXPECT_EQ(Get("initialdir_search"), dir.path());
  EXPECT_EQ(Get("onlytextfiles"), "1");
  // Hidden columns are written too, with 0, so their place in the order survives the save.
  EXPECT_EQ(Get("columns"), "name=1|date=1|size=1|path=1|ext=0|type=0|status=0");
  EXPECT_EQ(Get("columnwidths"), "<missing>");

  // The second list starts at defaults, so each value differing from them below can only have come
  // through the INI.
  TFileListModel other;
  other.MutableOptions().ShowFilterOptOnlyTextFiles = true;
  Offer(other);
  LoadListSettings(other, ini, "filelist", true);
  EXPECT_EQ(other.FileNameFilter().Pattern, "rep.*");
  EXPECT_TRUE(other.FileNameFilter().UseRegex);
  EXPECT_FALSE(other.FileNameFilter().MatchCase);
  EXPECT_EQ(other.FileExtensionFilter().GetCurrentExtensionsAsStr(","), "txt,log");
  EXPECT_FALSE(other.Options().SearchSubDirectories);
  EXPECT_TRUE(other.Options().AddHiddenFiles);
  EXPECT_TRUE(other.Options().ApplyFilterForSingleFiles);
  EXPECT_TRUE(other.Options().AddOnlyTextFiles);
  EXPECT_EQ(other.LastFolder(), dir.path());

  // Reset brings the options back; the initial folder stays.
  ResetListSettings(other);
  EXPECT_EQ(other.FileNameFilter().Pattern, "");
  EXPECT_FALSE(other.FileNameFilter().UseRegex);
  // Matching case is the default, so the reset has to turn the loaded 0 back on rather than clear
  // the flag.
  EXPECT_TRUE(other.FileNameFilter().MatchCase);
  EXPECT_EQ(other.FileExtensionFilter().GetCurrentExtensionsAsStr(","), "");
  EXPECT_TRUE(other.Options().SearchSubDirectories);
  EXPECT_FALSE(other.Options().AddHiddenFiles);
  EXPECT_EQ(other.LastFolder(), dir.path());
}

TEST_F(ListFixture, MissingKeysDefaultsOrKeep) {
  list.MutableOptions().SearchSubDirectories = false;
  list.MutableOptions().AddHiddenFiles = true;
  list.SetLastFolder("/kept");
  // The INI is empty here. With false as the last argument, a missing key leaves the list's
  // current value alone.
  LoadListSettings(list, ini, "filelist", false);
  EXPECT_FALSE(list.Options().SearchSubDirectories);
  EXPECT_TRUE(list.Options().AddHiddenFiles);
  EXPECT_EQ(list.LastFolder(), "/kept");
  // With true, a missing key means the default. This goes for the initial folder too, which
  // becomes empty here although ResetListSettings would leave it.
  LoadListSettings(list, ini, "filelist", true);
  EXPECT_TRUE(list.Options().SearchSubDirectories);
  EXPECT_FALSE(list.Options().AddHiddenFiles);
  EXPECT_EQ(list.LastFolder(), "");
}

// A stored first folder that is missing (a drive unplugged, a share down)
// leaves the current one in use, and the next save writes it back as it
// was until the user chooses a folder; empty changes nothing. Relative, it
// would name another folder at each start: refused, so the load names it.
TEST_F(ListFixture, DeletedInitialFolderKeepsTheCurrentOne) {
  test::TempDir dir;
  const struct {
    const char* name;
    std::string stored;
    bool refused;
    std::string savedBack;
  } cases[] = {
      {"a deleted folder", "/no/such/folder/at/all", false, "/no/such/folder/at/all"},
      {"a file, not a folder", dir.file("f.txt"), false, dir.file("f.txt")},
      {"empty", "", false, "/current"},
      {"relative", "no/such/folder", true, "/current"},
  };
  // The table above only needs the path; the file itself must be there before the first load, so
  // that the case tests a file and not a missing entry.
  test::WriteFile(dir.file("f.txt"), "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the same folder in use, since the previous round ended with dir.path()
    // chosen.
    list.SetLastFolder("/current");
    TDocINI stored;
    stored.WriteString("filelist", "initialdir_search", c.stored);
    LoadListSettings(list, stored, "filelist", true);
    EXPECT_EQ(list.LastFolder(), "/current");
    // The mark sits on the INI item that was read, the only one in its section. A missing folder
    // is not marked, as the value is well formed and may become valid again.
    EXPECT_EQ(stored.Sections[0].Items[0].Refused, c.refused);
    TDocINI saved;
    SaveListSettings(list, saved, "filelist", false, false);
    // Here the folder in use and the folder saved can part: for the deleted folder LastFolder
    // gives "/current", yet the save writes the stored path.
    EXPECT_EQ(saved.ReadString("filelist", "initialdir_search", "<missing>"), c.savedBack);
    // A folder the user chooses is the one saved.
    list.SetLastFolder(dir.path());
    TDocINI chosen;
    SaveListSettings(list, chosen, "filelist", false, false);
    EXPECT_EQ(chosen.ReadString("filelist", "initialdir_search", "<missing>"), dir.path());
  }
}

// Stored orders are outside input: foreign pieces are dropped, never made
// columns; offered columns missing from the value follow with their
// visibility.
TEST_F(ListFixture, MalformedColumnPiecesAreDropped) {
  const std::size_t infos = list.ColumnInfos().size();
  const std::int32_t typeInfo = list.FindColumnInfo(flvColType, 0, false);
  ASSERT_GE(typeInfo, 0);
  // Missing from the value below: keeps this.
  list.ChangeColumnInfo(typeInfo, [](TFileListViewColumnInfo& info) { info.Visible = true; });
  // "size=yes" is dropped for its value, so size takes its place from the last piece and comes
  // fourth. int7 and str99 are well-formed IDs of columns this list does not have, "bogus" is no
  // ID, "ext" lacks its value and "=1" its ID. The second path is a repeat and does not move the
  // first.
  ini.WriteString("filelist", "columns",
                  "size=yes|path=1|int7=1|str99=1|bogus=1|ext|=1|name=0|status=1|path=1|size=1");
  test::CountingReadingPort reading(list);
  LoadListSettings(list, ini, "filelist", false);
  EXPECT_EQ(list.ColumnInfos().size(), infos);
  // However many pieces the value has, the load reports one column change, not one per piece.
  EXPECT_EQ(reading.columnUpdates, 1);
  // The four lines below index the order directly, so a shorter one must end the test here.
  ASSERT_GE(list.ColumnOrder().size(), 4u);
  EXPECT_EQ(list.ColumnInfos()[list.ColumnOrder()[0]].ColumnType, flvColPath);
  // A hidden column keeps its place in the order: name is second here but absent from the visible
  // IDs below.
  EXPECT_EQ(list.ColumnInfos()[list.ColumnOrder()[1]].ColumnType, flvColName);
  EXPECT_EQ(list.ColumnInfos()[list.ColumnOrder()[2]].ColumnType, flvColStatus);
  EXPECT_EQ(list.ColumnInfos()[list.ColumnOrder()[3]].ColumnType, flvColSize);
  EXPECT_EQ(Ids(), "path,status,size,date,type");  // date was shown
  EXPECT_EQ(HeaderCaptions(), "Path,Status,Size,Date,Type");
  // Every offered column once.
  std::vector<int> seen(infos, 0);
  for (std::int32_t i : list.ColumnOrder()) ++seen[i];
  for (std::size_t i = 0; i < infos; ++i)
    EXPECT_EQ(seen[i], list.ColumnInfos()[i].Selectable ? 1 : 0) << i;
}

TEST_F(ListFixture, ColumnWidthsAndResetRebuildTheHeader) {
  // Bad pieces do not spoil their neighbours: size has no number, "nothing" is no ID and int3 is
  // not in this list, yet name and path are both taken.
  ini.WriteString("filelist", "columnwidths", "name=320|size=x|nothing=4|int3=9|path=90");
  LoadListSettings(list, ini, "filelist", false);
  EXPECT_EQ(list.HeaderColumns()[0].Width, 320);
  EXPECT_EQ(list.ColumnInfos()[list.FindColumnInfo(flvColPath, 0, false)].Width, 90);
  TDocINI out;
  SaveListSettings(list, out, "s", true, true);
  // Only widths that differ from the default come back out, so the dropped pieces leave no trace
  // in the new section.
  EXPECT_EQ(out.ReadString("s", "columnwidths", ""), "name=320|path=90");
  ResetListSettings(list);
  EXPECT_EQ(list.HeaderColumns()[0].Width, 150);
}

// Widths from a hand-edited file are brought into range: a negative one
// would hide its column, a huge one overflow the header's sums.
TEST_F(ListFixture, LoadedColumnWidthsAreClamped) {
  // The values cover both sides of the range: negative and zero rise to the minimum, the huge one
  // falls to the maximum, 4000 passes unchanged and 4001 is brought down.
  ini.WriteString("filelist", "columnwidths", "name=-5|size=2000000000|path=0|date=4000|ext=4001");
  LoadListSettings(list, ini, "filelist", false);
  // Widths are read from the column infos because ext is hidden and has no header column.
  auto width = [&](TFileListViewColumnType t) {
    return list.ColumnInfos()[list.FindColumnInfo(t, 0, false)].Width;
  };
  EXPECT_EQ(width(flvColName), limits::kMinColumnWidth);
  EXPECT_EQ(width(flvColSize), limits::kMaxColumnWidth);
  EXPECT_EQ(width(flvColPath), limits::kMinColumnWidth);
  EXPECT_EQ(width(flvColDate), 4000);
  EXPECT_EQ(width(flvColExt), limits::kMaxColumnWidth);
  EXPECT_EQ(list.HeaderColumns()[0].Width, limits::kMinColumnWidth);
}

// An extension filter has one form from its first load on: the saved text
// loads back to itself (a dot once hid a trailing CR, which the next load
// trimmed, so every save changed the file).
TEST_F(ListFixture, ExtensionFilterIsStableAfterTheFirstLoad) {
  // Letters become lower case, ';' becomes ',', and empty parts and dots vanish, so "*.doc" ends
  // as "*doc". Blanks and control characters are trimmed at the ends only; 0x7F stays. The lone
  // byte 0xFF is not valid UTF-8 and is saved as C3 BF, the UTF-8 form of U+00FF.
  const struct {
    const char* name;
    std::string stored, saved;
  } cases[] = {
      {"control character behind a dot", "\xFF\r.", "\xC3\xBF"},
      {"blanks behind a dot", ". \t.x", "x"},
      {"control characters around dots", "\x01.a.\x02,\x7F", "a,\x7f"},
      {"blank inside stays", "a b;c", "a b,c"},
      {"usual list", ".TXT; Jpg,, *.doc", "txt,jpg,*doc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDocINI stored;
    stored.WriteString("filelist", "filter_extension", c.stored);
    LoadListSettings(list, stored, "filelist", true);
    TDocINI first;
    SaveListSettings(list, first, "filelist", true, false);
    EXPECT_EQ(first.ReadString("filelist", "filter_extension", "<missing>"), c.saved);
    // A new list takes the saved text, so nothing left in the first one can hide a difference. The
    // second save must equal the first.
    TFileListModel again;
    Offer(again);
    LoadListSettings(again, first, "filelist", true);
    TDocINI second;
    SaveListSettings(again, second, "filelist", true, false);
    EXPECT_EQ(second.ReadString("filelist", "filter_extension", "<missing>"), c.saved);
  }
}

TEST_F(ListFixture, HiddenColumnRoundTrip) {
  TIntArray shown = list.VisibleColumns();
  // Position 1 is date, as the fixture shows name, date, size and path in that order.
  shown.erase(shown.begin() + 1);  // date hidden
  test::FileListModelAccess::SetVisibleColumnIndexes(list, shown);
  SaveListSettings(list, ini, "filelist", false, true);
  EXPECT_EQ(Get("columns"), "name=1|date=0|size=1|path=1|ext=0|type=0|status=0");
  TFileListModel other;
  Offer(other);
  LoadListSettings(other, ini, "filelist", true);
  // Comparing bare indexes works because both lists went through Offer and number their columns
  // alike.
  EXPECT_EQ(other.ColumnOrder(), list.ColumnOrder());
  EXPECT_EQ(other.VisibleColumns(), list.VisibleColumns());
}

// A pattern from a shared settings file cannot hang the name filter.
TEST_F(ListFixture, CatastrophicPatternFromSettingsEndsQuickly) {
  // Nested repeats let a backtracking matcher split a run of n letters in 2^(n-1) ways. The 30
  // letters below, followed by a "b" that rules out a match, would mean about 537 million
  // attempts.
  ini.WriteString("filelist", "filter_name", "(a+)+$");
  ini.WriteString("filelist", "filter_name_regex", "1");
  LoadListSettings(list, ini, "filelist", false);
  ASSERT_TRUE(list.FileNameFilter().UseRegex);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(list.MutableFileNameFilter().Matches(std::string(30, 'a') + "b.txt"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::Budget(5));
}

TEST(GroupingColumns, IdsMarkersAndOrder) {
  TFileListModel list;
  // The result is the index of the last column taken, so 1 means two. "none" counts as a column of
  // its own, while the one-character string holding a NUL adds nothing. It is built by count
  // because the literal "\0" would convert to an empty string.
  EXPECT_EQ(SetGroupingColumns(list, "path", "none", std::string(1, '\0')), 1);
  EXPECT_EQ(list.Options().GroupingColumns, (TFileListViewColumnTypeArr{flvColPath, flvColNone}));
  // Unusable IDs are skipped without leaving a gap, so str4 lands at index 0. Only its type is
  // kept; the number 4 does not appear in the grouping.
  EXPECT_EQ(SetGroupingColumns(list, "bogus", "", "str4"), 0);
  EXPECT_EQ(list.Options().GroupingColumns, (TFileListViewColumnTypeArr{flvColCustomStr}));
  // With no usable ID the result is -1, and the grouping set by the call before is emptied rather
  // than kept.
  EXPECT_EQ(SetGroupingColumns(list, "x", "y", "z"), -1);
  EXPECT_TRUE(list.Options().GroupingColumns.empty());
  // 4294967297 is 2^32 + 1 and would turn into a valid 1 if cut to 32 bits. Expecting 0 makes sure
  // the range is checked on the full 64-bit value.
  for (auto [in, out] : {std::pair<std::int64_t, int>{1, 1}, {2, 2}, {0, 0}, {3, 0}, {-1, 0},
                         {4294967297LL, 0}})
    EXPECT_EQ(IntToGroupOrder(in), out) << in;
  TFileListViewColumnTypeArr types;
  // The result is the index of the appended type, the same convention as SetGroupingColumns.
  EXPECT_EQ(AppendColumnType(types, flvColSize), 0);
  EXPECT_EQ(AppendColumnType(types, flvColName), 1);
}

}  // namespace
}  // namespace qb
