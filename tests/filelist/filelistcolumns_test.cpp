// The column catalogue, the column infos and the visible columns.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/basic.h"
#include "filelist/filelistmodel.h"
#include "tests/support/filelist_access.h"
#include "tests/support/reading_port.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// An empty cell between two tabs is kept, but an empty last cell is lost: "a\t\tb" gives three
// cells, "a\t" gives one and an empty line gives none. The table therefore writes a missing value
// as "-", or its row would come out a cell short.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string cell;
  while (std::getline(ss, cell, '\t')) out.push_back(cell);
  return out;
}

// Names are joined in the order of kNames, not by bit value, and the table's last column must use
// the same order: the audio and video bits together read "Audio,Video". A bit without a name here
// adds nothing, so a mask of such bits alone reads "-", as zero does.
std::string NeedsText(std::uint32_t needs) {
  static const std::pair<std::uint32_t, const char*> kNames[] = {
      {flvReadText, "Text"},         {flvReadImage, "Image"},   {flvReadAudio, "Audio"},
      {flvReadVideo, "Video"},       {flvReadDocument, "Document"}, {flvReadFolder, "Folder"},
      {flvReadCheckSums, "CheckSums"}, {flvReadAttributes, "Attributes"}, {flvReadVolume, "Volume"}};
  std::string out;
  for (const auto& [bit, name] : kNames)
    if (needs & bit) out += (out.empty() ? "" : ",") + std::string(name);
  return out.empty() ? "-" : out;
}

// Every row of the catalogue against the transcribed table.
TEST(ColumnCatalogue, RowsMatchTheTable) {
  std::ifstream in(std::string(QB_TEST_DATA_DIR) + "/filelist/column_catalogue.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    // Blank lines and comment lines are passed over before the row count goes up, so they don't
    // shift the values expected below.
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    // This must stop the test, not just report: the checks below read cells up to f[8].
    ASSERT_EQ(f.size(), 9u) << line;
    const int value = std::stoi(f[0]);
    // The first cell has to equal the number of rows read so far, so the table lists the values 0,
    // 1, 2 and on without a gap or a repeat. Together with the final count this shows that no type
    // is left out.
    ASSERT_EQ(value, rows) << line;
    const TFileListViewColumnCatalogueRow& r = ColumnCatalogueRow(value);
    EXPECT_EQ(r.Type, value);
    EXPECT_EQ(r.IDText, f[2]) << f[1];
    EXPECT_EQ(std::string(r.Caption), f[3] == "-" ? "" : f[3]) << f[1];
    // A caption without a text ID reads "fixed" when it has words of its own and "-" when it has
    // none. A second ID is joined with a plus: 12 and 34 would read "12+34".
    std::string ids = r.CaptionTextId < 0 ? (r.Caption[0] ? "fixed" : "-") : std::to_string(r.CaptionTextId);
    if (r.CaptionTextId2 >= 0) ids += "+" + std::to_string(r.CaptionTextId2);
    EXPECT_EQ(ids, f[4]) << f[1];
    EXPECT_EQ(r.Width == 0 ? "-" : std::to_string(r.Width), f[5]) << f[1];
    // A row of width 0 has "-" for both width and alignment, so its Alignment is not compared with
    // anything.
    const std::string align = r.Width == 0 ? "-" : r.Alignment == taRightJustify ? "right" : "left";
    EXPECT_EQ(align, f[6]) << f[1];
    std::string cat = r.CategoryTextId < 0 ? "-" : std::to_string(r.CategoryTextId);
    // The flag is written behind whatever the first ID gave, so a row with the flag but no ID
    // would read "-+320".
    if (r.CategoryProperty) cat += "+320";
    EXPECT_EQ(cat, f[7]) << f[1];
    EXPECT_EQ(NeedsText(r.Needs), f[8]) << f[1];
    ++rows;
  }
  EXPECT_EQ(rows, kFileListViewColumnTypeCount);
  // A value below or above the table is answered with the row of flvColNone, so callers may pass a
  // type they haven't checked.
  EXPECT_EQ(ColumnCatalogueRow(-3).Type, flvColNone);
  EXPECT_EQ(ColumnCatalogueRow(77).Type, flvColNone);
}

// The category IDs of image and document columns follow the text table.
TEST(ColumnCatalogue, CategoryTextsReadAsTheirColumns) {
  // The expected strings are the texts of language 0, so it has to be loaded before the first
  // SprText.
  LoadLanguage(0);
  EXPECT_EQ(SprText(ColumnCatalogueRow(flvColImageWidth).CategoryTextId), "Image");
  EXPECT_EQ(SprText(ColumnCatalogueRow(flvColDocumentTitle).CategoryTextId), "Document");
  EXPECT_EQ(SprText(ColumnCatalogueRow(flvColTextBOM).CategoryTextId), "Text File");
  EXPECT_EQ(SprText(kColumnCategoryPropertyTextId), "Property");
  for (const auto& r : kFileListViewColumnCatalogue) {
    // A caption put together from two IDs can't equal the text of one, so those rows are skipped,
    // as are rows without an ID and the five types named here.
    if (r.CaptionTextId >= 0 && r.CaptionTextId2 < 0 && r.Type != flvColDocumentPageCount &&
        r.Type != flvColAttributeReadOnly && r.Type != flvColAudioSampleRate &&
        r.Type != flvColAudioBitRate && r.Type != flvColVideoBitrate) {
      EXPECT_EQ(SprText(r.CaptionTextId), r.Caption) << r.IDText;
    }
  }
}

TEST(ColumnInfos, RegistrationOrderAndDefaults) {
  TFileListModel list;
  // The checks below index up to 71, so a wrong size has to end the test here.
  ASSERT_EQ(list.ColumnInfos().size(), 72u);
  for (std::size_t k = 0; k < 72; ++k) {
    const TFileListViewColumnInfo& info = list.ColumnInfos()[k];
    EXPECT_EQ(info.ColumnType, kFileListViewColumnRegistrationOrder[k]) << k;
    EXPECT_EQ(info.Caption, ColumnCatalogueRow(info.ColumnType).Caption) << k;
    EXPECT_EQ(info.Width, ColumnCatalogueRow(info.ColumnType).Width) << k;
    EXPECT_EQ(info.DefaultWidth, info.Width) << k;
    EXPECT_EQ(info.CustomIndex, 0);
    EXPECT_FALSE(info.Selectable);
  }
  // The loop above compares with the registration constant itself and would follow a change of it.
  // These literal numbers pin the first 23 places: place 1 holds type 4, for example, so a place
  // is not a type.
  const std::vector<int> firstTypes = {1, 4, 5, 2, 3, 6, 13, 17, 18, 19, 16, 14, 15, 11, 12, 9, 10, 7, 8, 72, 20, 22, 21};
  for (std::size_t k = 0; k < firstTypes.size(); ++k)
    EXPECT_EQ(list.ColumnInfos()[k].ColumnType, firstTypes[k]) << k;
  EXPECT_EQ(list.ColumnInfos()[71].ColumnType, flvColCheckSumSHA2_512);
  // Every built-in type once.
  std::vector<int> seen(kFileListViewColumnTypeCount, 0);
  // A type registered twice would count 2 and a forgotten one 0.
  for (const auto& info : list.ColumnInfos()) ++seen[info.ColumnType];
  for (int t = 1; t <= 72; ++t) EXPECT_EQ(seen[t], 1) << t;

  // Shown after creation: Name, Date, Size, Path.
  std::vector<TFileListViewColumnType> shown;
  // VisibleColumns holds indexes into ColumnInfos, not types, so each one is looked up there
  // first.
  for (std::int32_t i : list.VisibleColumns()) shown.push_back(list.ColumnInfos()[i].ColumnType);
  EXPECT_EQ(shown, (std::vector<TFileListViewColumnType>{flvColName, flvColDate, flvColSize, flvColPath}));
  ASSERT_EQ(list.HeaderColumns().size(), 4u);
  EXPECT_EQ(list.HeaderColumns()[2].Caption, "Size");
  EXPECT_EQ(list.HeaderColumns()[2].Alignment, taRightJustify);
  EXPECT_EQ(list.HeaderColumns()[3].Width, 300);
  EXPECT_EQ(list.GetColumnCategoryCaption(flvColName), "NOT IMPLEMENTED");
  EXPECT_EQ(list.GetColumnCategoryCaption(flvColMax), "NOT IMPLEMENTED");
}

// Asks GetVisibleColumnType for each place in the header and gives the types in that order, so
// repeated columns show up as often as they are shown. A failed lookup is reported, but the loop
// goes on.
std::vector<TFileListViewColumnType> Shown(const TFileListModel& list) {
  std::vector<TFileListViewColumnType> out;
  for (std::size_t p = 0; p < list.VisibleColumns().size(); ++p) {
    TFileListViewColumnType t;
    std::int32_t custom;
    EXPECT_TRUE(list.GetVisibleColumnType(static_cast<std::int32_t>(p), t, custom));
    out.push_back(t);
  }
  return out;
}

TEST(VisibleColumns, SettersCustomColumnsAndRepeats) {
  TFileListModel list;
  // flvColNone is dropped and the others keep their order: four asked for, two shown.
  list.SetVisibleColumnsByTypes({flvColNone, flvColPath, flvColNone, flvColStatus});
  EXPECT_EQ(Shown(list), (std::vector<TFileListViewColumnType>{flvColPath, flvColStatus}));
  EXPECT_EQ(list.HeaderColumns().size(), 2u);

  // A list of nothing but flvColNone empties the header; it doesn't leave the columns set before.
  list.SetVisibleColumnsByTypes({flvColNone, flvColNone});
  EXPECT_TRUE(list.VisibleColumns().empty());
  EXPECT_TRUE(list.HeaderColumns().empty());

  // A custom column gets one info, reused on the next call.
  list.SetVisibleColumns({{flvColName, 0}, {flvColCustomStr, 2}});
  // The 72 built-in infos come first, so the first custom column lands at index 72.
  ASSERT_EQ(list.ColumnInfos().size(), 73u);
  EXPECT_EQ(list.ColumnInfos()[72].ColumnType, flvColCustomStr);
  EXPECT_EQ(list.ColumnInfos()[72].CustomIndex, 2);
  EXPECT_EQ(list.ColumnInfos()[72].Width, 0);
  // Type and custom index together name a column: index 2 finds info 72 again and index 3 adds
  // info 73, so the count goes up by one, not two.
  list.SetVisibleColumns({{flvColCustomStr, 2}, {flvColCustomStr, 3}});
  EXPECT_EQ(list.ColumnInfos().size(), 74u);
  EXPECT_EQ(list.VisibleColumns(), (TIntArray{72, 73}));

  // One column twice in the header.
  test::FileListModelAccess::SetVisibleColumnTypes(list, {flvColSize, flvColSize});
  EXPECT_EQ(Shown(list), (std::vector<TFileListViewColumnType>{flvColSize, flvColSize}));
  EXPECT_EQ(list.HeaderColumns().size(), 2u);
  EXPECT_TRUE(list.IsColumnVisible(flvColSize));
  EXPECT_FALSE(list.IsColumnVisible(flvColName));

  // Both start with values that the failed lookup must overwrite, so the checks show that it
  // resets its outputs. Place 2 is the first one past the two columns shown.
  TFileListViewColumnType t = flvColName;
  std::int32_t custom = 9;
  EXPECT_FALSE(list.GetVisibleColumnType(2, t, custom));
  EXPECT_EQ(t, flvColNone);
  EXPECT_EQ(custom, 0);
  EXPECT_FALSE(list.GetVisibleColumnType(-1, t, custom));
}

// Keeps the flags of each call in order, so a test can check how often the header was announced as
// changed as well as what changed.
class HeaderSpy : public TFileListViewSink {
 public:
  std::vector<std::uint32_t> changes;
  void headerChanged(std::uint32_t flags) override { changes.push_back(flags); }
};

TEST(VisibleColumns, CaptionsOnlyForRegisteredColumns) {
  TFileListModel list;
  HeaderSpy spy;
  list.SetSink(&spy);
  // Giving a caption to a custom column that has no info neither creates the info nor tells the
  // sink.
  list.SetColumnCaption(flvColCustomInt, "Nope");
  EXPECT_TRUE(spy.changes.empty());
  EXPECT_EQ(list.FindColumnInfo(flvColCustomInt, 0, false), -1);
  list.SetColumnCaption(flvColSize, "Größe");
  ASSERT_EQ(spy.changes.size(), 1u);
  EXPECT_EQ(spy.changes[0], flvHeaderCaptions);
  EXPECT_EQ(list.HeaderColumns()[2].Caption, "Größe");
  // While the header is locked nothing is rebuilt.
  list.SetHeaderLocked(true);
  list.SetColumnCaption(flvColName, "N");
  EXPECT_EQ(list.HeaderColumns()[0].Caption, "Name");
  list.SetHeaderLocked(false);
  // The caption set under the lock was stored in the column info while the header kept its own
  // copy. This rebuild carries it over.
  list.RebuildHeader(true, false, false);
  EXPECT_EQ(list.HeaderColumns()[0].Caption, "N");
}

TEST(AutoSize, WidthsAndGuardRows) {
  struct Row {
    std::vector<std::int32_t> stored;
    std::int32_t control;
    std::vector<std::int32_t> want;
  };
  // The widths share the control width less 25, in proportion. The first three add up to 550: a
  // control of 300 leaves 275, so 150 becomes 75; 575 leaves 550 and changes nothing; 26 leaves 1,
  // so each share is below one and cut to 0. In the last row the stored widths add up to
  // 4294967294, more than 32 bits signed can hold.
  const Row rows[] = {
      {{150, 100, 300}, 300, {75, 50, 150}},
      {{150, 100, 300}, 575, {150, 100, 300}},
      {{150, 100, 300}, 1125, {300, 200, 600}},
      {{150, 100, 300}, 26, {0, 0, 0}},
      // No space or no width to share: the stored widths stay.
      {{150, 100, 300}, 25, {150, 100, 300}},
      {{150, 100, 300}, 0, {150, 100, 300}},
      {{150, 100, 300}, -2147483647 - 1, {150, 100, 300}},
      {{0, 0}, 800, {0, 0}},
      {{}, 800, {}},
      {{-100, 50}, 800, {-100, 50}},
      {{2147483647, 2147483647}, 2147483647, {1073741810, 1073741810}},
  };
  for (const Row& r : rows) EXPECT_EQ(AutoSizeColumnWidths(r.stored, r.control), r.want) << r.control;

  TFileListModel list;
  test::FileListModelAccess::SetVisibleColumnTypes(list, {flvColName, flvColSize, flvColPath});
  list.SetControlWidth(300);
  list.SetColumnAutoSize(true);
  // The fitted widths go into the header columns: 275 shared over 550 halves each stored width.
  EXPECT_EQ(list.HeaderColumns()[0].Width, 75);
  EXPECT_EQ(list.HeaderColumns()[2].Width, 150);
  EXPECT_EQ(list.ColumnInfos()[list.VisibleColumns()[0]].Width, 150);  // stored widths kept
  // A control of 10 leaves nothing to share, so the header goes back to the stored 150 instead of
  // keeping 75 or falling to 0.
  list.SetControlWidth(10);
  list.RebuildHeader(false, true, false);
  EXPECT_EQ(list.HeaderColumns()[0].Width, 150);
  list.SetColumnAutoSize(false);
  EXPECT_EQ(list.HeaderColumns()[1].Width, 100);
}

TEST(ColumnLayout, GetApplyAndEmpty) {
  TFileListModel list;
  EXPECT_TRUE(test::FileListModelAccess::GetColumnLayout(list).empty());  // nothing selectable
  // An empty layout is taken at its word: the four columns shown after creation go too.
  list.ApplyColumnLayout(true, false, {});
  EXPECT_TRUE(list.VisibleColumns().empty());
  EXPECT_TRUE(list.HeaderColumns().empty());

  // Position runs against the index and DefaultPosition with it, so the current and the default
  // layout must come out in opposite orders. A mix-up of the two fields would show.
  for (std::int32_t i = 0; i < 4; ++i) {
    list.ChangeColumnInfo(i, [i](TFileListViewColumnInfo& info) {
      info.Selectable = true;
      info.Position = 3 - i;
      info.DefaultPosition = i;
      info.DefaultVisible = i % 2 == 0;
    });
  }
  list.ChangeColumnInfo(5, [](TFileListViewColumnInfo& info) {
    info.Selectable = true;
    info.Position = 1000;  // outside: left out
    info.DefaultPosition = -1;
  });
  // The visible list is set by index and then marked in the infos, so the layout read next gives 0
  // and 2 as visible.
  test::FileListModelAccess::SetVisibleColumnIndexes(list, {2, 0});
  list.MarkVisibleColumns();
  const TFileListViewColumnVisInfoArray layout = test::FileListModelAccess::GetColumnLayout(list);
  const TFileListViewColumnVisInfoArray want = {{3, false}, {2, true}, {1, false}, {0, true}};
  EXPECT_EQ(layout, want);
  const TFileListViewColumnVisInfoArray defaults = {{0, true}, {1, false}, {2, true}, {3, false}};
  EXPECT_EQ(list.GetDefaultColumnLayout(), defaults);

  // Made after the setup, so the count below covers the one ApplyColumnLayout call.
  test::CountingReadingPort reading(list);
  // Index 99 has no info and is skipped without using up a position: column 3 gets position 1, not
  // 2. Column 0 keeps its place in the order but is hidden.
  list.ApplyColumnLayout(true, true, {{1, true}, {99, true}, {3, true}, {0, false}});
  EXPECT_EQ(reading.columnUpdates, 1);
  EXPECT_EQ(list.VisibleColumns(), (TIntArray{1, 3}));
  EXPECT_EQ(list.ColumnOrder(), (TIntArray{1, 3, 0}));
  EXPECT_EQ(list.ColumnInfos()[3].Position, 1);
  EXPECT_FALSE(list.ColumnInfos()[0].Visible);
  EXPECT_EQ(list.HeaderColumns().size(), 2u);

  // Widths go by place among the visible columns, not by info index: 11 to info 1 and 22 to info
  // 3. The third width has no column and is ignored.
  list.StoreColumnWidths({11, 22, 33});
  EXPECT_EQ(list.ColumnInfos()[1].Width, 11);
  EXPECT_EQ(list.ColumnInfos()[3].Width, 22);
}

// A width-only rebuild (every resize with auto size) starts no checksum
// pass; a change of the visible checksum columns does.
TEST(VisibleColumns, ChecksumPassOnlyWhenItsColumnsChange) {
  TFileListModel list;
  test::CountingReadingPort reading(list);
  // A reference, so each check below reads the count as it stands then.
  const int& passes = reading.checkSumPasses;
  list.SetReadOut(flvReadCheckSums, true);
  test::FileListModelAccess::SetVisibleColumnTypes(list, {flvColName, flvColCheckSumMD5});
  EXPECT_EQ(passes, 1);
  list.SetColumnAutoSize(true);
  for (int w = 300; w < 400; w += 10) {
    list.SetControlWidth(w);
    list.RebuildHeader(false, true, false);
  }
  list.SetColumnCaption(flvColName, "File");
  // The same checksum column in another place is no change of the set, so the count stays at 1.
  test::FileListModelAccess::SetVisibleColumnTypes(list, {flvColCheckSumMD5, flvColName});
  EXPECT_EQ(passes, 1);
  // SHA1 is new to the set, so a pass starts although MD5 was shown before.
  test::FileListModelAccess::SetVisibleColumnTypes(list, {flvColCheckSumMD5, flvColCheckSumSHA1});
  EXPECT_EQ(passes, 2);
  list.SetReadOut(flvReadCheckSums, false);
  // Taking the checksum columns away, with their reading switched off, starts no pass.
  test::FileListModelAccess::SetVisibleColumnTypes(list, {flvColName});
  EXPECT_EQ(passes, 2);
}

}  // namespace
}  // namespace qb
