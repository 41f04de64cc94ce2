/*
 * Checks the settings model without real widgets: declaring tabs and options, taking user changes,
 * reading values back, and sections and order lists. Many tests fill a fresh model with
 * DeclareFixture, act on it as the panel would, and compare the records, the getters, the events
 * gathered by Fired or the calls gathered by RecordingView. An option is addressed by its index
 * and holds its value as text and as integer, which have to agree by the rules of its type.
 * MarkControlsBuilt separates the silent setup phase from the phase in which tab clicks raise
 * events and controls are refreshed.
 */
#include "framework/settings_container.h"

#include <gtest/gtest.h>

#include <random>

#include "core/docini.h"
#include "tests/framework/settings_fixture.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::DeclareFixture;
using test::ChangeFixture;
using test::RecordingView;
using namespace test;  // fixture IDs

// Gives the message of a refused declaration. If nothing is raised, the returned marker matches no
// expected message, so the comparison fails with a readable text; an exception of another type
// passes through and fails the test.
std::string ErrorText(const std::function<void()>& declare) {
  try {
    declare();
  } catch (const SettingsDeclarationError& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// ---- Declaring ------------------------------------------------------------------

TEST(SettingsDeclaring, TabIDsGoInSequenceAndAWrongOneAddsNothing) {
  TSettingsContainerModel m;
  EXPECT_EQ(m.AddTab("a", "a"), 0);
  EXPECT_EQ(m.AddTab("b", "b", 1), 1);
  // A tab ID must equal the current number of tabs. With two tabs, 3 would leave a gap and 1 is
  // taken, so both are refused with 2 as the required ID.
  EXPECT_EQ(ErrorText([&] { m.AddTab("c", "c", 3); }), "SC-TAB-ID 3 INCORRECT - REQUIRED=2");
  EXPECT_EQ(ErrorText([&] { m.AddTab("c", "c", 1); }), "SC-TAB-ID 1 INCORRECT - REQUIRED=2");
  EXPECT_EQ(m.TabCount(), 2);
  // -1 asks for the next ID; getting 2 shows that the refused calls used none up.
  EXPECT_EQ(m.AddTab("c", "c", -1), 2);
}

TEST(SettingsDeclaring, ControlIDsLeaveFreeGapsAndRefuseReuse) {
  TSettingsContainerModel m;
  m.AddTab("t", "t");
  for (int i = 0; i < 5; ++i) m.AddCheckBox(0, "k" + std::to_string(i), false, "c");
  // Unlike tabs, options may skip IDs: with 0 to 4 taken, ID 10 stretches the array to 11 slots
  // and leaves 5 to 9 free.
  EXPECT_EQ(m.AddCheckBox(0, "ten", false, "c", 10), 10);
  EXPECT_EQ(m.ControlCount(), 11);
  for (int i = 5; i < 10; ++i) EXPECT_FALSE(m.IsControlID(i)) << i;
  EXPECT_EQ(ErrorText([&] { m.AddCheckBox(0, "key", false, "c", 10); }),
            "SC-CONTROL-ID 10 ALREADY IN USE - LEN=11 - INIKEY=key");
  EXPECT_EQ(ErrorText([&] { m.AddEdit(0, "mask", "", "c", 2); }),
            "SC-CONTROL-ID 2 ALREADY IN USE - LEN=11 - INIKEY=mask");
  // -1 takes the next index even after gaps; a gap can be filled later.
  EXPECT_EQ(m.AddCheckBox(0, "next", false, "c"), 11);
  EXPECT_EQ(m.AddCheckBox(0, "gap", false, "c", 7), 7);
  EXPECT_EQ(m.Control(10).INIKey, "ten");  // the refused declaration changed nothing
  // -1 is the one negative number with a meaning; -2 is refused with a different message than an
  // ID in use.
  EXPECT_EQ(ErrorText([&] { m.AddCheckBox(0, "neg", false, "c", -2); }),
            "SC-CONTROL-ID -2 INCORRECT - INIKEY=neg");
  // Free slots are skipped by every pass.
  EXPECT_EQ(m.ControlsOfTab(0), (TIntArray{0, 1, 2, 3, 4, 7, 10, 11}));
  // Slot 6 lies inside the array but holds no option, so the getter must give the fallback, as it
  // does for an index outside.
  EXPECT_EQ(m.GetSettingStr(6, "free"), "free");
}

// The text must be a whole decimal number, with a sign and outer blanks allowed. Hex forms,
// fractions and 99999999999, which exceeds 32 bits, give 0 instead of a partial or wrapped number.
TEST(SettingsDeclaring, NumericDefaultTextGivesTheDefaultInteger) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {{"65", 65}, {" 7 ", 7}, {"abc", 0}, {"4.5", 0}, {"", 0}, {"-3", -3},
               {"$1F", 0}, {"0x10", 0}, {"+12", 12}, {"99999999999", 0}};
  for (const auto& c : cases) {
    TSettingsContainerModel m;
    m.AddTab("t", "t");
    const auto a = m.AddEditNoCaption(0, "a", c.text);
    const auto b = m.AddEdit(0, "b", c.text, "B");
    // The forms with and without caption must parse alike, and the value must start out equal to
    // the default.
    for (auto id : {a, b}) {
      EXPECT_EQ(m.Control(id).DefaultInt, c.expected) << c.text;
      EXPECT_EQ(m.Control(id).ValueInt, c.expected) << c.text;
      EXPECT_EQ(m.Control(id).ValueText, c.text);  // the text is kept as given
    }
  }
}

TEST(SettingsDeclaring, RecordsCarryTheDeclaredForms) {
  TSettingsContainerModel m;
  DeclareFixture(m);
  // Radio buttons: the default index is checked, the others not.
  EXPECT_EQ(m.Control(fxMode).ValueText, "1");
  // The group holds the index of the checked button as its value, and its children are full
  // records of their own that point back to it. The buttons are not stored, since the group's
  // value already says which one is checked.
  EXPECT_EQ(m.Control(fxMode).Children, (TIntArray{fxModeShort, fxModeLong, fxModeFull}));
  for (auto [id, on] : {std::pair{fxModeShort, 0}, {fxModeLong, 1}, {fxModeFull, 0}}) {
    EXPECT_EQ(m.Control(id).ValueInt, on);
    EXPECT_EQ(m.Control(id).ValueText, std::to_string(on));
    EXPECT_EQ(m.Control(id).ParentControlID, fxMode);
    EXPECT_FALSE(m.Control(id).Stored);
  }
  // Shows how text and integer relate by type: an ID combo pairs a string ID with a number ("utf8"
  // with 65001), a number combo holds the same number twice, and a plain combo or a non-numeric
  // edit leaves the integer at 0.
  const struct {
    std::int32_t id, type;
    const char* text;
    std::int32_t valueInt;
  } forms[] = {
      {fxLabel, sccLabel, "", 0},         {fxRecursive, sccCheckBox, "1", 1},
      {fxMask, sccEdit, "*.txt", 0},      {fxLimit, sccEditNoCaption, "100", 100},
      {fxMode, sccRadioGroup, "1", 1},    {fxCodePage, sccIDComboBox, "utf8", 65001},
      {fxSeparator, sccComboBox, ";", 0}, {fxFontSize, sccNumberComboBox, "12", 12},
      {fxMargin, sccNumberComboBoxNoLabel, "5", 5}, {fxAlign, sccAlignment, "left", 0},
      {fxUnit, sccSizeType, "BestUnit", 0},        {fxGrouping, sccIDComboBox, "none", 0},
      {fxOrder, sccOrderList, "", 0},     {fxTabOrder, sccTabOrderList, "", 0},
  };
  for (const auto& f : forms) {
    EXPECT_EQ(m.Control(f.id).ControlType, f.type) << f.id;
    EXPECT_EQ(m.Control(f.id).ValueText, f.text) << f.id;
    EXPECT_EQ(m.Control(f.id).ValueInt, f.valueInt) << f.id;
  }
  EXPECT_EQ(m.Control(fxGrouping).Caption, "");  // no caption, still type 18
  EXPECT_EQ(m.Control(fxFontSize).ValueList, (TIntArray{6, 72, 1}));
  EXPECT_EQ(m.Control(fxCodePage).SortMode, 1);
  EXPECT_EQ(m.Items(fxCodePage).size(), 2u);
  EXPECT_EQ(m.ItemCaption(m.Items(fxSeparator)[2]), "TAB");
  // An order list keeps the record IDs of its entries, not their positions or string IDs; those
  // are in the entry records, as the next two checks show.
  EXPECT_EQ(m.Control(fxOrder).DefaultList, (TIntArray{fxOrderName, fxOrderExt, fxOrderSize}));
  EXPECT_EQ(m.Control(fxOrderExt).ValueIndex, 2);
  EXPECT_EQ(m.Control(fxOrderExt).ValueString, "ext");
  EXPECT_EQ(m.AddIDComboBoxItem(fxMask, 1, "x", "X"), -1);  // no item list: nothing added
}

TEST(SettingsDeclaring, SectionsHoldTheTabsDeclaredUntilEndSection) {
  TSettingsContainerModel m;
  // Must be set before the tabs are declared, because AddTab works out the open state of a tab
  // from it.
  m.DefaultTabOpen = true;
  m.AddTab("Top", "top");
  // A tab with section content takes in the tabs that follow, so tabs 2 and 3 get SectionID 1, the
  // index of this tab, until EndSection.
  m.AddTab("Files (x)", "", -1, false, false, scTabTypeHeader, scTabContentSection);
  m.AddTab("Size", "size", -1, false, false, scTabTypeDefault, scTabContentDefault, 1);
  // The last argument is the open mode; 2 keeps the tab closed although DefaultTabOpen is true.
  // The tab is active all the same, as being open and being active are separate states.
  m.AddTab("Name", "name", -1, true, false, scTabTypeCheckBox, scTabContentDefault, 2);
  m.EndSection();
  m.AddTab("Info", "info", -1, false, false, scTabTypeLabel);
  EXPECT_EQ(m.Tab(0).SectionID, -1);
  EXPECT_EQ(m.Tab(2).SectionID, 1);
  EXPECT_EQ(m.Tab(3).SectionID, 1);
  EXPECT_EQ(m.Tab(4).SectionID, -1);
  EXPECT_EQ(m.Tab(2).TabType, scTabTypeCheckBox);  // the default type
  EXPECT_TRUE(m.Tab(0).TabOpen);                     // open mode 0: DefaultTabOpen
  EXPECT_TRUE(m.Tab(2).TabOpen);
  EXPECT_FALSE(m.Tab(3).TabOpen);
  EXPECT_TRUE(m.Tab(3).TabActive);
  EXPECT_TRUE(m.Tab(4).TabActive);  // a label tab is always active
  EXPECT_EQ(m.SectionTabs(1), (TIntArray{2, 3}));
  // Tab 0 is an ordinary tab, so it has no section members.
  EXPECT_TRUE(m.SectionTabs(0).empty());
  EXPECT_EQ(m.TabActiveCount(), 1);  // label tabs do not count
}

// ---- Values and events ------------------------------------------------------------

struct Fired {
  std::vector<std::string> events;
  void Attach(TSettingsContainerModel& m) {
    m.OnCustomTabValueChange = [this](std::int32_t id, const std::string& v, std::int32_t n,
                                      double d) {
      // A value event reads "ID text integer"; the floating-point part is added only when it is
      // not zero, which keeps the common case short.
      events.push_back(std::to_string(id) + " " + v + " " + std::to_string(n) +
                       (d != 0 ? " " + std::to_string(d) : ""));
    };
    m.OnStandardTabValueChange = [this](std::int32_t tab, TSettingsContainerStandardTabType t) {
      events.push_back("standard " + std::to_string(tab) + " " + std::to_string(t));
    };
    m.OnTabActivationChange = [this](std::int32_t tab, bool s) {
      events.push_back("tab " + std::to_string(tab) + " " + std::to_string(s));
    };
  }
};

TEST(SettingsValues, UserChangesGiveTheValueFormOfEachType) {
  // Text and integer are passed as a control would give them, and the type decides which one
  // counts. Edits parse the text and ignore the integer, number combos, alignments and size types
  // build the text from the integer (4 becomes "GB"), and a plain combo reports 0 even though 7
  // was passed.
  const struct {
    std::int32_t id;
    const char* text;
    std::int32_t valueInt;
    const char* event;
  } cases[] = {
      {fxRecursive, "0", 0, "1 0 0"},
      {fxMask, "12a", 0, "2 12a 0"},       // not numeric: DefaultInt (0)
      {fxLimit, "12a", 0, "3 12a 100"},    // not numeric: DefaultInt 100
      {fxLimit, " 42 ", 0, "3  42  42"},   // numeric after trimming
      {fxCodePage, "win1252", 1252, "20 win1252 1252"},
      {fxSeparator, "|", 7, "21 | 0"},
      {fxFontSize, "", 14, "22 14 14"},
      {fxAlign, "", 2, "24 center 2"},
      {fxUnit, "", sizeTypeGB, "25 GB 4"},
      {fxModeShort, "1", 0, "4 short 0"},  // a button reports its group
  };
  for (const auto& c : cases) {
    TSettingsContainerModel m;
    DeclareFixture(m);
    // Some of these options are on tab 1, which starts inactive and would swallow their events.
    // Fired is attached afterwards, so it sees the option change alone.
    m.TabCheckBoxClick(1, true);
    Fired f;
    f.Attach(m);
    m.ControlChange(c.id, c.text, c.valueInt);
    // ASSERT instead of EXPECT, because the next line reads the first element and must not run on
    // an empty list.
    ASSERT_EQ(f.events.size(), 1u) << c.id;
    EXPECT_EQ(f.events[0], c.event);
    EXPECT_TRUE(m.Control(c.id).Modified);
  }
}

TEST(SettingsValues, RadioGroupsReportOnlyTheNewlyCheckedButton) {
  TSettingsContainerModel m;
  DeclareFixture(m);
  Fired f;
  f.Attach(m);
  // Checking one radio button unchecks another, which also reaches the model as a change. Ignoring
  // that half gives one event for a click instead of two.
  m.ControlChange(fxModeLong, "0");  // unchecking fires nothing
  EXPECT_TRUE(f.events.empty());
  m.ControlChange(fxModeFull, "1");
  EXPECT_EQ(f.events, (std::vector<std::string>{"4 full 2"}));
  // The group's integer is the index of the checked button and its text is that button's value
  // string. The buttons' own integers must move along, or a later pass over the controls would
  // show the old choice.
  EXPECT_EQ(m.GetSettingInt(fxMode, -1), 2);
  EXPECT_EQ(m.GetSettingStr(fxMode, ""), "full");
  EXPECT_EQ(m.Control(fxModeFull).ValueInt, 1);
  EXPECT_EQ(m.Control(fxModeLong).ValueInt, 0);
}

TEST(SettingsValues, InactiveTabsBulkAndStandardTabsDecideTheEvent) {
  TSettingsContainerModel m;
  DeclareFixture(m);
  Fired f;
  f.Attach(m);
  m.ControlChange(fxFontSize, "", 20);  // tab 1 is inactive
  EXPECT_TRUE(f.events.empty());
  EXPECT_EQ(m.GetSettingInt(fxFontSize, 0), 20);  // the value is taken all the same
  // Two switches let an inactive tab report: one for this tab and one for the whole model. The
  // first is turned off again before the second is tried, so each is shown to work alone; the
  // change to 20 made before them gave no event.
  m.SetTabExecuteAlsoIfNotActive(1, true);
  m.ControlChange(fxFontSize, "", 21);
  m.SetTabExecuteAlsoIfNotActive(1, false);
  m.ExecuteValueChangeOnlyIfTabActive = false;
  m.ControlChange(fxFontSize, "", 22);
  EXPECT_EQ(f.events, (std::vector<std::string>{"22 21 21", "22 22 22"}));
  f.events.clear();
  // A tab with a standard type reports the tab and that type in place of the single option, so the
  // change to 23 does not appear in the event.
  m.SetTabStandardType(1, scStandardTabLineBreaks);
  m.ControlChange(fxFontSize, "", 23);
  EXPECT_EQ(f.events, (std::vector<std::string>{"standard 1 4"}));
  f.events.clear();
  m.MarkControlsBuilt();
  m.ResetToDefaults();  // bulk: no event
  m.ControlChange(fxLabel, "x");  // a label has no value
  m.ControlChange(9999, "x");
  // Index 9 is inside the array but unused; it must be ignored just like 9999, which is outside.
  m.ControlChange(9, "x");        // a free slot
  EXPECT_TRUE(f.events.empty());
  // An order list always reports, active tab or not.
  m.SetTabActive(2, false);
  // The new order is cleaned before it is kept: 5 is no entry of this list and the second
  // fxOrderExt is a repeat, so both are dropped, and the entries left out follow in default order:
  // ext, name, size.
  m.OrderRearranged(fxOrder, {fxOrderExt, 5, fxOrderExt});
  EXPECT_EQ(f.events, (std::vector<std::string>{"27  0"}));
  EXPECT_EQ(m.Control(fxOrder).ValueList, (TIntArray{fxOrderExt, fxOrderName, fxOrderSize}));
}

TEST(SettingsValues, TabCheckBoxOpensReportsAndCountsInSections) {
  TSettingsContainerModel m;
  RecordingView view;
  m.SetView(&view);
  m.AddTab("Files (2)", "", -1, false, false, scTabTypeLabel, scTabContentSection);
  m.AddTab("A", "a");
  m.AddTab("B", "b");
  // No EndSection comes before this tab: a new section tab ends the one before it, so tab 4
  // belongs to section 3 and not to section 0.
  m.AddTab("C", "c", -1, false, false, scTabTypeLabel, scTabContentSection);
  m.AddTab("D", "d");
  Fired f;
  f.Attach(m);
  // Before the controls are built, a click still activates and opens the tab; it is only silent.
  m.TabCheckBoxClick(1, true);  // not built: no event, no caption
  EXPECT_TRUE(f.events.empty());
  EXPECT_TRUE(m.Tab(1).TabOpen);
  m.MarkControlsBuilt();
  m.TabCheckBoxClick(2, true);
  EXPECT_EQ(f.events, (std::vector<std::string>{"tab 2 1"}));
  EXPECT_EQ(m.Tab(0).Caption, "Files (2)");
  // Tabs 1 and 2 are both active now, so there is nothing left to activate in section 0, while
  // section 3 has just the inactive tab 4 and gives the opposite answers.
  EXPECT_FALSE(m.CanActivateAllInSection(0));
  EXPECT_TRUE(m.CanDeactivateAllInSection(0));
  EXPECT_TRUE(m.CanActivateAllInSection(3));
  EXPECT_FALSE(m.CanDeactivateAllInSection(3));
  f.events.clear();
  // Two tabs change, but a single event is raised, carrying the index of the section tab. With no
  // active tab left, the count disappears from the caption.
  m.SetSectionTabsActive(0, false);
  EXPECT_EQ(f.events, (std::vector<std::string>{"tab 0 0"}));
  EXPECT_EQ(m.Tab(0).Caption, "Files");
  EXPECT_TRUE(m.Tab(1).TabOpen);  // activating a section's tabs opens none
  EXPECT_TRUE(m.OpenWithCheckBox);
  // The menu item: tabs open, so a click closes all; then it opens the
  // sections holding an active check-box tab.
  EXPECT_FALSE(m.MenuItemClick());
  EXPECT_FALSE(m.AnyTabOpen());
  m.SetTabActive(4, true);
  EXPECT_EQ(m.Tab(3).Caption, "C (1)");
  EXPECT_TRUE(m.MenuItemClick());
  // Section 0 stays shut because its tabs were all deactivated above; section 3 opens for its
  // active tab 4.
  EXPECT_FALSE(m.Tab(0).TabOpen);
  EXPECT_TRUE(m.Tab(3).TabOpen);
  EXPECT_TRUE(view.Has("menu 1"));
}

TEST(SettingsValues, SectionCaptionsShowTheCountOfActiveTabs) {
  // The old count is cut off from one character before the bracket, on the assumption that this is
  // a blank. "Base(x)" therefore loses its "e" and becomes "Bas (1)". A new count is added only if
  // it is above 0 and wanted.
  const struct {
    const char* caption;
    std::int32_t count;
    bool show;
    const char* expected;
  } cases[] = {
      {"Base", 2, true, "Base (2)"},    {"Base", 0, true, "Base"},
      {"Base (x)", 3, true, "Base (3)"}, {"Base (x)", 0, true, "Base"},
      {"Base (x)", 3, false, "Base"},   {"Base(x)", 1, true, "Bas (1)"},
      {"(x)", 1, true, " (1)"},         {"", 0, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TSettingsContainerModel::SectionCaption(c.caption, c.count, c.show), c.expected)
        << c.caption << " " << c.count;
}

TEST(SettingsValues, GettersFallBackOutsideTheArrayAndTheirRange) {
  TSettingsContainerModel m;
  DeclareFixture(m);
  EXPECT_EQ(m.GetSettingStr(9999, "d"), "d");
  EXPECT_EQ(m.GetSettingStr(-1, "d"), "d");
  EXPECT_TRUE(m.GetSettingBool(fxRecursive, false));
  EXPECT_TRUE(m.GetSettingBool(9999, true));
  EXPECT_EQ(m.GetSettingInt(fxLimit, 0), 100);
  EXPECT_EQ(m.GetSettingSizeType(fxUnit, sizeTypeKB), sizeTypeBestUnit);
  EXPECT_EQ(m.GetSettingSizeType(9999, sizeTypeKB), sizeTypeKB);
  // The integer is set directly on an edit option, which lets the range checks be tried with
  // numbers no proper control of these types would give. 3 is out of range for alignment and
  // aspect ratio, which return the fallback 1, but is valid as a resolution format.
  m.MutableControl(fxLimit).ValueInt = 3;
  EXPECT_EQ(m.GetSettingAlignment(fxLimit, 1), 1);
  EXPECT_EQ(m.GetSettingAspectRatioFormat(fxLimit, 1), 1);
  EXPECT_EQ(m.GetSettingResolutionFormat(fxLimit, 1), 3);
  m.MutableControl(fxLimit).ValueInt = 2;
  EXPECT_EQ(m.GetSettingColorDepthFormat(fxLimit, 0), 2);
  // An out-of-range size type does not give the caller's fallback but sizeTypeBestUnit; the
  // fallback is for an index without an option, as checked above with 9999.
  m.MutableControl(fxLimit).ValueInt = 9;
  EXPECT_EQ(m.GetSettingSizeType(fxLimit, sizeTypeKB), sizeTypeBestUnit);
}

TEST(SettingsValues, OrderListsReadTheirEntriesIntIDs) {
  TSettingsContainerModel m;
  DeclareFixture(m);
  // The result holds the integer IDs given to the entries, in list order, and not the record IDs
  // that the list stores.
  EXPECT_EQ(m.ReadOrderAsIntIDs(fxOrder, false), (TIntArray{1, 2, 3}));
  EXPECT_TRUE(m.ReadOrderAsIntIDs(fxOrder, true).empty());  // only lists of tabs know activity
  EXPECT_TRUE(m.ReadOrderAsIntIDs(fxMask, false).empty());
  EXPECT_TRUE(m.ReadOrderAsIntIDs(9999, false).empty());
  m.OrderRearranged(fxTabOrder, {fxTabOrderColumns, fxTabOrderFormat});
  EXPECT_EQ(m.ReadOrderAsIntIDs(fxTabOrder, false), (TIntArray{2, 1}));
  // The entries of this list stand for tabs, so the second argument can leave out those whose tab
  // is inactive. Entry 1 returns to its old place once tab 1 is active, because the order itself
  // was not touched.
  EXPECT_EQ(m.ReadOrderAsIntIDs(fxTabOrder, true), (TIntArray{2}));  // tab 1 inactive
  m.SetTabActive(1, true);
  EXPECT_EQ(m.ReadOrderAsIntIDs(fxTabOrder, true), (TIntArray{2, 1}));
  EXPECT_EQ(m.OrderToText(fxTabOrder), "columns|format");
}

TEST(SettingsValues, TextToOrderTakesOnlyThisListsEntries) {
  TSettingsContainerModel m;
  DeclareFixture(m);
  const auto N = fxOrderName, E = fxOrderExt, S = fxOrderSize;
  // Parts are matched by value string or by the record ID of an own entry. Unknown and repeated
  // parts are skipped, then the missing entries follow in default order, so the result is complete
  // for any text: "size|name" gives size, name and then the absent ext. 2147483648 does not fit a
  // 32-bit ID and must be skipped as well, not wrapped to a negative one.
  const struct {
    std::string text;
    TIntArray expected;
    bool everyPartTaken;  // false: a part names no entry, or one already placed
  } cases[] = {
      {"size|name", {S, N, E}, true},
      {"bogus", {N, E, S}, false},
      {"", {N, E, S}, true},
      {"name|name|size", {N, S, E}, false},
      {"5|ext|size", {E, S, N}, false},  // record 5 belongs to the radio group
      {std::to_string(S) + "|name", {S, N, E}, true},  // an own entry ID stands for itself
      {std::to_string(fxTabOrderFormat) + "|ext", {E, N, S}, false},
      {"-1|2147483648|ext||size|", {E, S, N}, false},
      {"ext||size|", {E, S, N}, true},  // blank parts are the form
      {"ext|size|name|ext", {E, S, N}, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a call that forgets to write the flag
    // fails the test.
    bool everyPartTaken = !c.everyPartTaken;
    EXPECT_EQ(m.TextToOrder(fxOrder, c.text, &everyPartTaken), c.expected) << c.text;
    EXPECT_EQ(everyPartTaken, c.everyPartTaken) << c.text;
  }
  EXPECT_TRUE(m.TextToOrder(9999, "name").empty());
}

TEST(SettingsValues, RadioValueToIndexComparesExactly) {
  TSettingsContainerModel m;
  DeclareFixture(m);
  // 7 is no index of a button in this group, so it can only come back as the fallback: "Short"
  // differs in case alone and finds nothing.
  EXPECT_EQ(m.RadioValueToIndex(fxMode, "short", 7), 0);
  EXPECT_EQ(m.RadioValueToIndex(fxMode, "Short", 7), 7);
  EXPECT_EQ(m.RadioValueToIndex(fxMode, "full", 7), 2);
  EXPECT_EQ(m.RadioValueToIndex(9999, "full", 7), 7);
}

TEST(SettingsValues, ApplyAndResetSkipOptionsWithoutControlAndComboIntFollowsStrId) {
  TSettingsContainerModel m;
  RecordingView view;
  DeclareFixture(m);
  m.SetView(&view);
  QObject* const dummy = reinterpret_cast<QObject*>(&view);  // never dereferenced by the model
  // Just two options get a control. All others keep a null one and must be skipped, which is why
  // exactly two "value" calls are expected below.
  m.MutableControl(fxMask).Control = dummy;
  m.MutableControl(fxCodePage).Control = dummy;
  m.ApplyValuesToControls();  // not built: nothing
  EXPECT_TRUE(view.calls.empty());
  m.MarkControlsBuilt();
  ChangeFixture(m);
  view.calls.clear();
  // Puts the integer out of step with the string ID. Applying the values looks the item up by its
  // string ID again and restores 1252; otherwise the control and GetSettingInt would disagree.
  m.MutableControl(fxCodePage).ValueInt = 0;
  m.ApplyValuesToControls();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"value 2", "value 20"}));
  EXPECT_EQ(m.GetSettingInt(fxCodePage, -1), 1252);
  m.ResetToDefaults();
  EXPECT_EQ(m.GetSettingStr(fxMask, ""), "*.txt");
  // Resetting a radio group must also set its buttons, and a reset covers more than values: the
  // order lists, the active state of the tabs and the Modified marks go back too.
  EXPECT_EQ(m.GetSettingInt(fxMode, -1), 1);
  EXPECT_EQ(m.Control(fxModeLong).ValueInt, 1);
  EXPECT_EQ(m.Control(fxModeFull).ValueInt, 0);
  EXPECT_EQ(m.Control(fxOrder).ValueList, m.Control(fxOrder).DefaultList);
  EXPECT_FALSE(m.Tab(1).TabActive);
  EXPECT_FALSE(m.Control(fxMask).Modified);
  view.calls.clear();
  // Adding an item to a combo that already has a control must refresh its list at once, and with
  // items only, not with a second "value" call.
  m.AddIDComboBoxItem(fxCodePage, 1250, "win1250", "Central", true);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"items 20"}));
}

}  // namespace
}  // namespace qb
