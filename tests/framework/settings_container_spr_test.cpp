/*
 * Checks how a settings model takes its captions and default texts from the numbered entries of
 * the global SprTexts table. A test declares tabs and options on a fresh model, then reads back
 * the stored records, the computed texts and the calls the recording view received. A language
 * switch has two steps in fixed order: Load refills the table, then UpdateLanguage makes the model
 * read it again. Options need a Control and the model needs MarkControlsBuilt before the view
 * hears of changes.
 */
#include "framework/settings_container_spr.h"

#include <gtest/gtest.h>

#include "core/docini.h"
#include "tests/framework/settings_fixture.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::RecordingView;

// Text IDs the tests borrow and the English texts the panel relies on.
constexpr std::int32_t kCaption = 700;
constexpr std::int32_t kDefault = 701;

// SprTexts outlives a single test, so SetUp refills it and TearDown empties it; a test that loads
// German or clears the table leaves nothing behind for the next one.
class SettingsSpr : public ::testing::Test {
 protected:
  void SetUp() override { Load(0); }
  void TearDown() override { SprTexts.clear(); }
  // A language with two texts of our own at kCaption and kDefault.
  static void Load(int language) {
    // The library texts go in first, so that our two entries are the last ones written at their
    // IDs.
    LoadLanguage(language);
    SprTexts[kCaption] = language == 0 ? "Save & close" : "Speichern & schließen";
    SprTexts[kDefault] = language == 0 ? "Untitled" : "Unbenannt";
  }
  // The model asks whether an option has a control, so a non-null address is enough here.
  QObject* Dummy() { return reinterpret_cast<QObject*>(&view); }  // never dereferenced
  RecordingView view;
};

TEST_F(SettingsSpr, TheLibraryTextsThePanelShows) {
  const struct {
    int id;
    const char* english;
  } texts[] = {{26, "Options"},    {51, "Activate All"}, {52, "Deactivate All"},
               {97, "Enlarge Input Field"}, {359, "Best Unit"}};
  for (const auto& t : texts) EXPECT_EQ(SprTexts[t.id], t.english) << t.id;
}

TEST_F(SettingsSpr, AnEmptyTextTableOnlyStoresTheLanguage) {
  TSettingsContainerSprModel m;
  m.SetView(&view);
  m.AddTab(kCaption, "s");
  m.AddCheckBox(0, "k", false, kCaption);
  // With a control set and the model marked built, a refresh would reach the view; the silence
  // checked below therefore comes from the empty table.
  m.MutableControl(0).Control = Dummy();
  m.MarkControlsBuilt();
  view.calls.clear();
  SprTexts.clear();
  m.UpdateLanguage(13);
  EXPECT_EQ(m.Language(), 13);
  EXPECT_TRUE(view.calls.empty());
  EXPECT_EQ(m.CaptionText(kCaption), "");  // outside the table: empty, no crash
}

// The text ID is 908 plus the number, rounded to an integer with halves going to the even side:
// 2.5 gives 908 + 2 = 910, but 3.5 gives 908 + 4 = 912. Text, an empty variant, a bool and a
// number too large for the integer give -1, even when the text reads like a number.
TEST_F(SettingsSpr, ProgTextFormsTakeNumbersOnly) {
  const struct {
    QVariant v;
    std::int32_t id;
  } cases[] = {
      {QVariant(5), 913},          {QVariant(qint64(7)), 915},   {QVariant(uint(1)), 909},
      {QVariant(short(2)), 910},   {QVariant(2.5), 910},         {QVariant(3.5f), 912},
      {QVariant(-1), 907},         {QVariant(QString("5")), -1}, {QVariant(), -1},
      {QVariant(true), -1},        {QVariant(1e30), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgTextID(c.v), c.id) << c.v.typeName();
  TSettingsContainerSprModel m;
  // A tab without a usable text ID is refused and the count stays 0, while a check box is still
  // added, with -1 as its caption ID. The 0 expected from the second AddTabProgText is the new
  // tab's index, not a text ID.
  EXPECT_EQ(m.AddTabProgText(QVariant(QString("x")), "s"), -1);
  EXPECT_EQ(m.TabCount(), 0);
  EXPECT_EQ(m.AddTabProgText(QVariant(0), "s"), 0);
  const auto box = m.AddCheckBoxProgText(0, "k", true, QVariant(QString("x")));
  EXPECT_EQ(m.Control(box).ControlType, sccCheckBox);
  EXPECT_EQ(m.Control(box).CaptionTextID, -1);
  EXPECT_EQ(m.Control(m.AddLabelProgText(0, QVariant(3))).CaptionTextID, 911);
}

// Check boxes, radio buttons and check panels get the ampersand doubled, because Qt would take a
// single one in a button text as a shortcut mark. Labels, HTML and edit rows keep the text as it
// is, input fields gain a colon and buttons gain three dots.
TEST_F(SettingsSpr, CaptionsByTypeDoubleAmpersandsAndAddColons) {
  TSettingsContainerSprModel m;
  m.AddTab(kCaption, "s");
  const struct {
    std::int32_t type;
    const char* caption;
    const char* items;
  } cases[] = {
      {sccLabel, "Save & close", ""},       {sccHTML, "Save & close", ""},
      {sccCheckBox, "Save && close", ""},   {sccRadioGroupButton, "Save && close", ""},
      {sccCheckPanel, "Save && close", ""}, {sccEdit, "Save & close:", ""},
      {sccEditRow, "Save & close", ""},     {sccRadioGroup, "Save & close:", ""},
      {sccIDComboBox, "Save & close:", ""}, {sccNumberComboBox, "Save & close:", ""},
      {sccCodePage, "Save & close:", ""},   {sccFolderEdit, "Save & close:", ""},
      {sccButton, "Save & close...", ""},   {sccMemo, "Save & close:", ""},
      {sccAlignment, "Save & close:", "Left|Right|Center"},
      {sccSizeType, "Save & close:", "Best Unit"},
      {sccEditTwoPartCaption, "", "Save & close:||Untitled"},
  };
  for (const auto& c : cases) {
    // The type number goes into the INI key, which keeps the keys of this table distinct.
    const auto id = m.AddControl(c.type, 0, kCaption, true, "k" + std::to_string(c.type), -1, 0, "", false);
    // SortMode and ValueList are the same for every row, so a difference in the result comes from
    // the type alone. The two-part caption is the row that turns both listed texts into items.
    m.MutableControl(id).SortMode = 1;
    m.MutableControl(id).ValueList = {kCaption, kDefault};
    const TSettingsOptionTexts t = m.OptionTexts(id);
    EXPECT_EQ(t.Caption, c.caption) << c.type;
    EXPECT_EQ(Implode("|", t.Items), c.items) << c.type;
  }
  const auto memo = m.AddControl(sccMemo, 0, kCaption, true, "memo", -1, 0, "", false);
  EXPECT_EQ(m.OptionTexts(memo).Hint, "Enlarge Input Field");
  // A type-18 combo without caption keeps an empty caption label.
  EXPECT_EQ(m.OptionTexts(m.AddIDComboBoxNoCaption(0, "g", 0, "x")).Caption, "");
}

TEST_F(SettingsSpr, LanguageSwitchReCaptionsAndKeepsSelections) {
  TSettingsContainerSprModel m;
  m.SetView(&view);
  m.AddTab(kCaption, "s");
  // Declared with a literal instead of a text ID, so the language switch has nothing to look up
  // and must leave this caption alone.
  m.AddTab("Literal", "t");
  const auto box = m.AddCheckBox(0, "k", true, kCaption);
  const auto combo = m.AddIDComboBox(0, "c", 1, "one", kCaption);
  m.AddIDComboBoxItem(combo, 1, "one", kCaption);
  m.AddIDComboBoxItem(combo, 2, "two", kDefault);
  for (auto id : {box, combo}) m.MutableControl(id).Control = Dummy();
  m.MarkControlsBuilt();
  // Picks the second item before the switch; refilling the list must not lose it.
  m.ControlChange(combo, "two", 2);
  EXPECT_EQ(m.Tab(0).Caption, "Save & close");
  EXPECT_EQ(m.Tab(0).CaptionSprId, kCaption);
  Load(1);
  // Drops the calls made while declaring, so the checks below see what UpdateLanguage alone
  // caused.
  view.calls.clear();
  m.UpdateLanguage(1);
  EXPECT_EQ(m.Language(), 1);
  EXPECT_EQ(m.Tab(0).Caption, "Speichern & schließen");
  EXPECT_EQ(m.Tab(1).Caption, "Literal");
  EXPECT_TRUE(view.Has("button " + SprTexts[26]));
  EXPECT_TRUE(view.Has("texts 0 Speichern && schließen"));
  EXPECT_TRUE(view.Has("items 1"));
  EXPECT_TRUE(view.Has("section menu " + SprTexts[51] + "|" + SprTexts[52]));
  // The selection is held as string ID and integer, not as the visible caption, and so survives
  // although the item now reads "Unbenannt".
  EXPECT_EQ(m.GetSettingStr(combo, ""), "two");
  EXPECT_EQ(m.GetSettingInt(combo, 0), 2);
  EXPECT_EQ(m.ItemCaption(m.Items(combo)[1]), "Unbenannt");
  EXPECT_EQ(m.GetSettingStr(box, ""), "1");
}

// A default text declared with a text ID follows the language until the
// option is typed into or loaded, and again after a reset.
TEST_F(SettingsSpr, DefaultTextsFollowTheLanguageUntilModified) {
  enum Step { kUntouched, kTyped, kLoaded, kResetAfterTyping };
  const struct {
    Step step;
    const char* german;
  } cases[] = {{kUntouched, "Unbenannt"},
               {kTyped, "typed"},
               {kLoaded, "stored"},
               {kResetAfterTyping, "Unbenannt"}};
  for (const auto& c : cases) {
    Load(0);
    TSettingsContainerSprModel m;
    m.SetView(&view);
    m.AddTab("t", "s", -1, true);
    const auto edit = m.AddEdit(0, "name", "", kCaption, -1, kDefault);
    m.MutableControl(edit).Control = Dummy();
    m.MarkControlsBuilt();
    // The option was declared with an empty default and a default text ID; after this call its
    // value is the English text of that ID.
    m.UpdateLanguage(0);
    EXPECT_EQ(m.GetSettingStr(edit, ""), "Untitled");
    if (c.step == kTyped || c.step == kResetAfterTyping) m.ControlChange(edit, "typed");
    if (c.step == kLoaded) {
      TDocINI ini;
      ini.WriteString("s", "name", "stored");
      m.LoadSettings(ini, false);
    }
    if (c.step == kResetAfterTyping) m.ResetToDefaults();
    Load(1);
    view.calls.clear();
    m.UpdateLanguage(1);
    EXPECT_EQ(m.GetSettingStr(edit, ""), c.german) << c.step;
    // The control is written again just when the value followed the language. A typed or loaded
    // text stays, so no "value" call may appear for it.
    EXPECT_EQ(view.Has("value " + std::to_string(edit)), c.step == kUntouched || c.step == kResetAfterTyping)
        << c.step;
  }
}

// A key the file lacks gives the default of the current language, which
// goes on following the language (even over a text typed before); a key the
// file holds stays as loaded.
TEST_F(SettingsSpr, MissingKeyOnLoadLeavesTheDefaultFollowing) {
  TSettingsContainerSprModel m;
  m.AddTab("t", "s", -1, true);
  const auto edit = m.AddEdit(0, "name", "", kCaption, -1, kDefault);
  m.MarkControlsBuilt();
  m.UpdateLanguage(0);
  m.ControlChange(edit, "typed");
  Load(1);
  m.UpdateLanguage(1);
  // Typing marked the option as modified, so the switch to German passed it by. This is the state
  // the load below has to undo.
  ASSERT_EQ(m.GetSettingStr(edit, ""), "typed");
  TDocINI without;
  without.WriteString("s", "other", "x");
  m.LoadSettings(without, true);
  EXPECT_EQ(m.GetSettingStr(edit, ""), "Unbenannt");
  EXPECT_FALSE(m.Control(edit).Modified);
  Load(0);
  m.UpdateLanguage(0);
  EXPECT_EQ(m.GetSettingStr(edit, ""), "Untitled");
  TDocINI with;
  // The stored text equals the English default on purpose: coming from the file is what makes it
  // modified, not being different from the default. It therefore stays "Untitled" when German is
  // loaded.
  with.WriteString("s", "name", "Untitled");
  m.LoadSettings(with, true);
  EXPECT_TRUE(m.Control(edit).Modified);
  Load(1);
  m.UpdateLanguage(1);
  EXPECT_EQ(m.GetSettingStr(edit, ""), "Untitled");
}

TEST_F(SettingsSpr, ResetReadsDefaultTextsOfTheCurrentLanguage) {
  TSettingsContainerSprModel m;
  m.AddTab("t", "s");
  const auto edit = m.AddEditNoCaption(0, "n", "x", -1, false, kDefault);
  // UpdateLanguage is left out here, so the German text can only come from the reset reading the
  // table itself. It replaces both the value and the stored DefaultText, which began as "x".
  Load(1);
  m.ResetToDefaults();
  EXPECT_EQ(m.GetSettingStr(edit, ""), "Unbenannt");
  EXPECT_EQ(m.Control(edit).DefaultText, "Unbenannt");
}

}  // namespace
}  // namespace qb
