// The columns panel's tree as declared: tabs, control IDs, keys, defaults,
// the gaps, the order list, and what an INI round trip stores.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/settingstree.h"
#include "core/docini.h"
#include "framework/settings_container_spr.h"
#include "tests/support/test_support.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// Holds the tree built by DeclareSettingsTree against literal IDs, keys, defaults and counts, so a
// renumbered tab or a renamed key shows up here before stored settings stop matching. Texts are
// loaded once for the suite, then SetUp declares a fresh tree for each test. Three tests read the
// tree as declared; the last changes one value, saves the tree to a TDocINI and loads that into a
// second tree.
class SettingsTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The texts are installed first, then a language is loaded, and both happen before SetUp
    // declares the first tree.
    InstallProgramTexts();
    LoadLanguage(0);
  }
  // GoogleTest makes a new fixture object per test, so SC is empty at this point and a change made
  // in one test cannot reach another.
  void SetUp() override { DeclareSettingsTree(SC); }
  TSettingsContainerSprModel SC;
};

TEST_F(SettingsTreeTest, TabsAndActiveColumns) {
  ASSERT_EQ(SC.TabCount(), kSettingsTreeTabCount);
  // Collected as a set, this checks which columns are on but not their order. Label tabs are left
  // out. The order is checked at the end of the test through ActiveColumnsInOrder.
  std::set<std::int32_t> active;
  for (const auto& tab : SC.Tabs())
    if (tab.TabType != scTabTypeLabel && tab.TabActive) active.insert(tab.TabID);
  EXPECT_EQ(active, (std::set<std::int32_t>{1, 2, 4, 5}));
  std::int32_t count = 0;
  ColumnTabDecls(count);
  // The column order list further down must have the same 69 entries; a new column tab changes
  // both numbers.
  EXPECT_EQ(count, 69);
  EXPECT_EQ(SC.Tab(0).INISection, "columns_general");
  EXPECT_TRUE(SC.Tab(0).DefaultValueOpen);
  EXPECT_EQ(SC.Tab(81).INISection, "table_structure");
  EXPECT_TRUE(SC.Tab(81).BoldCaption);
  EXPECT_EQ(SC.Tab(5).INISection, "column_path");
  EXPECT_TRUE(SC.Tab(5).ExecuteValueChangeAlsoIfThisTabIsNotActive);
  EXPECT_EQ(SC.SectionTabs(12), (TIntArray{13, 14, 15, 16, 17, 18, 19}));
  // A fresh start exports Name, Format, Size and Path, in that order.
  const TFileListViewColumnTypeIndexRecArr expected = {
      {flvColName, 0}, {flvColExt, 0}, {flvColSize, 0}, {flvColPath, 0}};
  EXPECT_EQ(ActiveColumnsInOrder(SC), expected);
}

TEST_F(SettingsTreeTest, ControlIdsKeysAndDefaults) {
  struct Row {
    std::int32_t ID, Tab, Type;
    const char* Key;
    const char* DefaultText;
    std::int32_t DefaultInt, CaptionTextID;
  };
  // An empty DefaultText or a CaptionTextID of -1 means "not compared", while DefaultInt is
  // compared in every row. Edits holding a number carry it twice: control 25 has the text "65" and
  // the integer 65.
  const Row rows[] = {
      {0, 1, sccLabel, "", "", 0, 290},
      {1, 1, sccCheckBox, "path", "", 0, 913},
      {2, 1, sccCheckBox, "extension", "", 1, 912},
      {5, 1, sccEdit, "header", "Name", 0, 911},
      {6, 1, sccAlignment, "align", "", 0, 609},
      {14, 4, sccNumberComboBox, "decimalplaces", "", 3, 377},
      {16, 4, sccAlignment, "align", "", 1, 609},
      {17, 5, sccLabel, "", "", 0, 290},
      {18, 5, sccRadioGroup, "format", "", 0, -1},
      {23, 5, sccNumberComboBoxNoLabel, "fromlevel", "", 2, -1},
      {25, 5, sccEditNoCaption, "path_max_len", "65", 65, -1},
      {35, 9, sccComboBox, "format", kDefaultDateFormat, 0, 290},
      {44, 13, sccRadioGroup, "format", "", 1, -1},
      {47, 13, sccNumberComboBoxNoLabel, "level", "", 1, -1},
      {52, 15, sccEdit, "header", "Files", 0, 911},
      {148, 52, sccEdit, "yes", "yes", 0, 923},
      {149, 52, sccEdit, "no", "no", 0, 924},
      {160, 57, sccEdit, "number", "50", 50, 393},
      {207, 80, sccAlignment, "align", "", 1, 609},
      {210, 82, sccCheckBox, "autosort", "", 0, 958},
      {211, 82, sccIDComboBox, "autosort_column", "name", 0, -1},
      {212, 82, sccIDComboBox, "autosort_order", "up", 0, 652},
      {214, 83, sccTabOrderList, "column_order", "", 0, -1},
      {286, 84, sccEditNoCaption, "overallheading_text", "File List", 0, -1},
      {294, 84, sccCheckBox, "duration", "", 1, 944},
      {297, 85, sccIDComboBox, "groupingcol1", "type", 0, -1},
      {299, 85, sccIDComboBox, "groupingcol3", "none", -1, -1},
      {300, 85, sccIDComboBox, "group_order", "up", 0, 652},
      {303, 85, sccCheckBox, "file_infos", "", 1, 952},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ID);
    // An ASSERT, so that Control is not asked for an ID the tree does not have.
    ASSERT_TRUE(SC.IsControlID(r.ID));
    const auto& c = SC.Control(r.ID);
    EXPECT_EQ(c.Tab, r.Tab);
    EXPECT_EQ(c.ControlType, r.Type);
    EXPECT_EQ(c.INIKey, r.Key);
    if (*r.DefaultText) {
      EXPECT_EQ(c.DefaultText, r.DefaultText);
    }
    EXPECT_EQ(c.DefaultInt, r.DefaultInt);
    if (r.CaptionTextID >= 0) {
      EXPECT_EQ(c.CaptionTextID, r.CaptionTextID);
    }
  }
  // Radio buttons take the next free IDs: tab 5's 19 to 22 and 24.
  for (std::int32_t id : {19, 20, 21, 22, 24}) EXPECT_EQ(SC.Control(id).ControlType, sccRadioGroupButton);
  // The numbering has holes, and these three IDs must stay without a control. Closing a gap would
  // shift the IDs after it.
  for (std::int32_t gap : {73, 117, 295}) EXPECT_FALSE(SC.IsControlID(gap)) << gap;
  EXPECT_EQ(SC.Items(211).size(), 53u);
  EXPECT_EQ(SC.Items(298).size(), 34u);  // "Other Column..." and 33 columns
}

TEST_F(SettingsTreeTest, OrderListHoldsEveryColumnTabEndingWithPath) {
  const auto& list = SC.Control(kColumnOrderListID);
  // The entries are controls themselves, numbered from 215 to 283: 283 - 215 + 1 = 69, one for
  // each column tab.
  ASSERT_EQ(list.DefaultList.size(), 69u);
  EXPECT_EQ(list.DefaultList.front(), 215);
  EXPECT_EQ(list.DefaultList.back(), 283);
  EXPECT_EQ(SC.Control(215).ValueString, "number");
  EXPECT_EQ(SC.Control(283).ValueString, "path");
  // An entry's ValueIndex is the ID of its column tab, here 5 for Path, and its ValueString is the
  // column's name.
  EXPECT_EQ(SC.Control(283).ValueIndex, 5);
  std::set<std::int32_t> tabs;
  for (std::int32_t entry : list.DefaultList) tabs.insert(SC.Control(entry).ValueIndex);
  std::int32_t count = 0;
  const TColumnTabDecl* decls = ColumnTabDecls(count);
  // Looks from the tabs to the list: a column tab without an entry would have no place in the
  // order. With as many entries as tabs, a doubled entry would also show, as some tab would then
  // be missing.
  for (std::int32_t i = 0; i < count; ++i) EXPECT_TRUE(tabs.count(decls[i].Tab)) << decls[i].Tab;
}

// With "save only changed values": an untouched tree stores the open group
// and the four active tabs; one change adds exactly its key, and a fresh
// tree loading the file has it again. Python's configparser reads the file.
TEST_F(SettingsTreeTest, IniRoundTripStoresOnlyChangedValues) {
  SC.ResetToDefaults();
  test::TempDir dir;
  // Saves the INI to a file and returns it as one line of section:key=value items in file order,
  // so a single comparison covers content and order. Setting optionxform to str keeps configparser
  // from lowercasing the keys.
  auto sectionsAndKeys = [&](const TDocINI& ini) {
    const std::string file = dir.file("start.ini");
    EXPECT_TRUE(ini.SaveToFile(file));
    return test::RunPython(dir, "keys.py",
                           "import configparser,sys\n"
                           "c=configparser.RawConfigParser()\nc.optionxform=str\n"
                           "c.read(sys.argv[1],encoding='utf-8')\n"
                           "print(' '.join(s+':'+k+'='+c[s][k] for s in c.sections() for k in c[s]))\n",
                           {file});
  };
  TDocINI untouched;
  // The second argument asks for changed values only, yet the open group and the active tabs are
  // written although they are at their defaults.
  SC.SaveSettings(untouched, true);
  EXPECT_EQ(sectionsAndKeys(untouched),
            "columns_general:open=1 column_name:active=1 column_format:active=1 "
            "column_size:active=1 column_path:active=1\n");

  // Control 13 is on by default, so "0" is a real change. It adds one key to the Size column's
  // section, right after its active key, and leaves the others alone.
  SC.ControlChange(13, "0");  // thousand separator off
  TDocINI changed;
  SC.SaveSettings(changed, true);
  EXPECT_EQ(sectionsAndKeys(changed),
            "columns_general:open=1 column_name:active=1 column_format:active=1 "
            "column_size:active=1 column_size:thousandseparator=0 column_path:active=1\n");

  // A second tree starts from the defaults, so a 0 in control 13 can only have come from the INI.
  TSettingsContainerSprModel fresh;
  DeclareSettingsTree(fresh);
  fresh.LoadSettings(changed, true);
  EXPECT_EQ(fresh.Control(13).ValueInt, 0);
  // Control 12 was not stored, so loading must leave it at its default of 1.
  EXPECT_EQ(fresh.Control(12).ValueInt, 1);
  EXPECT_EQ(ActiveColumnsInOrder(fresh), ActiveColumnsInOrder(SC));
}

}  // namespace
}  // namespace qb
