/*
 * Checks how TSettingsObj numbers and declares custom controls, converts their stored texts when
 * they are read, and passes resets and language changes on to whatever was registered with it.
 * Plain QObjects stand for the widgets: the fake bridge keeps values, table rows and language
 * calls by object address, and the tests compare those after the call. Bridge and registrations
 * therefore have to be in place before ResetSettings or UpdateRegisteredLanguage runs. Each test
 * builds its own settings object, so control IDs start at 0 again.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "framework/save_target.h"
#include "framework/settings_container_spr.h"
#include "framework/settings_object.h"
#include "tests/framework/settings_fakes.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::FakeFileList;
using test::FakeWidgetBridge;

// Without an explicit ID a control goes behind the last slot, here 2. Asking for 5 next grows the
// list to six slots and leaves 3 and 4 free, and a later control may claim such a slot by its ID.
TEST(SettingsObject, ControlIDsFreeSlotsAndTheInUseError) {
  TSettingsObj so;
  EXPECT_EQ(so.AddCustomLabel(0, 1, false, false, 0, 0, 0), 0);
  EXPECT_EQ(so.AddCustomLabel(0, 1, false, false, 0, 0, 1), 1);
  EXPECT_EQ(so.AddCustomLabel(0, 1, false), 2);
  EXPECT_EQ(so.AddCustomCheckBox(0, 1, false, "five", true, 5), 5);
  ASSERT_EQ(so.CustomControls().size(), 6u);
  EXPECT_FALSE(so.CustomControls()[3].InUse);
  EXPECT_FALSE(so.CustomControls()[4].InUse);
  EXPECT_EQ(so.AddCustomEdit(0, 1, false, "three", "x", 3), 3);
  try {
    so.AddCustomEdit(0, 1, false, "k", "", 1);
    FAIL() << "no error";
  } catch (const SettingsDeclarationError& e) {
    // LEN counts slots, not controls: slot 4 is still free, yet the length is 6.
    EXPECT_STREQ(e.what(), "SO-CONTROL-ID 1 ALREADY IN USE - LEN=6 - INIKEY=k");
  }
  // The refused declaration must not have written its key into the label that owns slot 1.
  EXPECT_EQ(so.CustomControls()[1].IniKey, "");
}

TEST(SettingsObject, DeclaredDefaults) {
  TSettingsObj so;
  const int a = so.AddCustomEdit(0, 1, false, "a", " 42 ");
  const int b = so.AddCustomEdit(0, 1, true, "b", "4.5");
  const int cb = so.AddCustomCheckBox(0, 1, true, "c", true);
  const int cp = so.AddCustomCodePageComboBox(0, 1, false, "cp", 1252);
  // The number is parsed from the trimmed text, while the text itself keeps its blanks.
  EXPECT_EQ(so.CustomControls()[a].DefaultInt, 42);
  EXPECT_EQ(so.CustomControls()[a].DefaultText, " 42 ");
  // "4.5" is no whole number, so the declared number is 0; nothing is rounded here, unlike in
  // GetCustomInt.
  EXPECT_EQ(so.CustomControls()[b].DefaultInt, 0);
  EXPECT_EQ(so.CustomControls()[b].ControlType, ctEditTextBeside);
  EXPECT_EQ(so.CustomControls()[cb].ControlType, ctRadioButton);
  EXPECT_EQ(so.CustomControls()[cb].DefaultText, "1");
  EXPECT_EQ(so.CustomControls()[cp].DefaultText, "win1252");
  EXPECT_EQ(so.CustomControls()[cp].DefaultInt, 1252);

  // The 2 is the ControlID of the default button, not its position or slot. So r2 starts checked,
  // r1 does not, and Members lists the slots in the order they were added.
  const int g = so.AddCustomRadioGroup(0, "g", 2);
  const int r1 = so.AddCustomRadioButton(0, g, 1, "one", 1);
  const int r2 = so.AddCustomRadioButton(0, g, 2, "two", 1);
  EXPECT_EQ(so.CustomControls()[r1].DefaultInt, 0);
  EXPECT_EQ(so.CustomControls()[r2].DefaultInt, 1);
  EXPECT_EQ(so.CustomControls()[r2].ControlID, 2);
  EXPECT_EQ(so.CustomControls()[r2].GroupIndex, g);
  EXPECT_EQ(so.CustomControls()[g].Members, (TIntArray{r1, r2}));
  EXPECT_EQ(so.CustomControls()[g].DefaultText, "2");
  // Slot a holds an edit, so it can't serve as the group of a radio button.
  EXPECT_THROW(so.AddCustomRadioButton(0, a, 1, "x", 1), SettingsDeclarationError);
}

TEST(SettingsObject, Readers) {
  TSettingsObj so;
  const int id = so.AddCustomEdit(0, 1, false, "n", "7");
  struct IntCase {
    const char* text;
    std::int32_t expected;
  };
  // A comma counts as a decimal point, and halves go to the even neighbour: 2.5 gives 2, 3.5 gives
  // 4. Values beyond 32 bits stop at the limits. Text that is no number gives the stored ValueInt,
  // 7, not the -1 passed by the caller, which is kept for unknown IDs.
  const IntCase ints[] = {{"2,6", 3}, {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {" 12 ", 12},
                          {"abc", 7}, {"1e300", INT32_MAX}, {"-1e300", INT32_MIN}};
  for (const IntCase& c : ints) {
    so.CustomControl(id)->ValueText = c.text;
    so.CustomControl(id)->ValueInt = 7;
    EXPECT_EQ(so.GetCustomInt(id, -1), c.expected) << c.text;
  }
  EXPECT_EQ(so.GetCustomInt(99, -1), -1);
  EXPECT_EQ(so.GetCustomInt(-1, -1), -1);
  so.CustomControl(id)->ValueText = " 2,25 ";
  EXPECT_DOUBLE_EQ(so.GetCustomFloat(id, 0), 2.25);
  so.CustomControl(id)->ValueText = "x";
  // For floats, unreadable text gives the default of the caller; ValueInt plays no part.
  EXPECT_DOUBLE_EQ(so.GetCustomFloat(id, 1.5), 1.5);

  const TColor green = 0x00FF00, fallback = 0x123456;
  // A color needs exactly one # and six hex digits in either case; blanks around it are ignored.
  const std::pair<const char*, TColor> colors[] = {
      {"#00FF00", green}, {"00FF00", fallback}, {"#00ff00", green},
      {"#GG0000", fallback}, {" #00FF00 ", green}, {"##00FF00", fallback}};
  for (const auto& [text, expected] : colors) {
    so.CustomControl(id)->ValueText = text;
    EXPECT_EQ(so.GetCustomColor(id, fallback), expected) << text;
  }
  EXPECT_EQ(so.GetCustomColor(42, fallback), fallback);
  EXPECT_EQ(so.GetCustomText(42, "d"), "d");
  // The text is still "##00FF00" from the loop, so the true result comes from ValueInt.
  so.CustomControl(id)->ValueInt = 1;
  EXPECT_TRUE(so.GetCustomBool(id, false));
  EXPECT_TRUE(so.GetCustomBool(42, true));
}

TEST(SettingsObject, ResetPerKindKeepsLanguageAndStorageSwitches) {
  FakeWidgetBridge bridge;
  FakeFileList list;
  TSaveSettingsContainerModel target;
  QObject check, combo, textCombo, splitter, panel, virtualList;
  TSettingsObj so;
  so.WidgetBridge = &bridge;
  so.RegisterFileListView(&list, "list");
  so.RegisterSaveSettingsContainer(&target, "target");
  so.RegisterCheckBox(&check, "s", "check", true);
  so.RegisterControl(&combo, rkComboBoxText, "s", "combo", 0, "dflt");
  so.RegisterControl(&textCombo, rkTextComboBox, "s", "text", 0, "t");
  so.RegisterSplitterPanel(&splitter, "s", "split");
  so.RegisterCollapsiblePanel(&panel, "s", "panel", false);
  so.RegisterControl(&virtualList, rkVirtualListView, "s", "table", 0, "");
  const int e = so.AddCustomEdit(0, 1, false, "e", "d");
  so.SetCustomValue(e, "changed");
  bridge.values[&splitter] = "5000";
  // A reset empties a virtual list, so it needs a row to lose.
  bridge.tables[&virtualList] = {{"a"}};
  target.OptOverwriteFile = true;
  so.Language = 3;
  so.CodePage = 1252;
  so.CodePageWriteBOM = true;
  so.SetAutoSaveOnExit(true);
  so.SetSaveToAppDir(true);
  so.SetSaveWindowSize(false);
  int resetEvents = 0;
  so.OnResetSettings = [&] { ++resetEvents; };
  so.ResetSettings();
  EXPECT_EQ(so.CodePage, 65001);
  EXPECT_FALSE(so.CodePageWriteBOM);
  EXPECT_EQ(so.Language, 3);
  EXPECT_TRUE(so.AutoSaveOnExit());
  EXPECT_TRUE(so.SaveToAppDir());
  EXPECT_FALSE(so.SaveWindowSize());
  EXPECT_EQ(so.GetCustomText(e, ""), "d");
  EXPECT_EQ(list.resets, 1);
  EXPECT_FALSE(target.OptOverwriteFile);
  EXPECT_EQ(bridge.values[&check], "1");
  EXPECT_EQ(bridge.values[&combo], "dflt");
  EXPECT_EQ(bridge.values[&textCombo], "t");
  EXPECT_EQ(bridge.values[&panel], "0");
  EXPECT_EQ(bridge.values[&splitter], "5000");  // positions are left alone
  EXPECT_TRUE(bridge.tables[&virtualList].empty());
  // The reset sends the current language to the text combo box again, and to no other widget.
  EXPECT_EQ(bridge.languageCalls, (std::vector<std::pair<const QObject*, int>>{{&textCombo, 3}}));
  EXPECT_EQ(resetEvents, 1);
}

TEST(SettingsObject, SwitchEventsOnlyOnChange) {
  TSettingsObj so;
  int events = 0;
  so.OnSaveSettingsChange = [&] { ++events; };
  // These are the values a new object already has, so setting them must not raise the event.
  so.SetSaveWindowSize(true);
  so.SetAutoSaveOnExit(false);
  EXPECT_EQ(events, 0);
  so.SetSaveToAppDir(true);
  so.SetSaveToAppDir(true);
  EXPECT_EQ(events, 1);
}

TEST(SettingsObject, LanguageReachesEveryKindThatTakesIt) {
  LoadLanguage(0);
  FakeWidgetBridge bridge;
  FakeFileList list;
  TSaveSettingsContainerModel target;
  TSettingsContainerSprModel container;
  QObject mirrored, plain, textCombo, check;
  TSettingsObj so;
  so.WidgetBridge = &bridge;
  so.RegisterSettingsContainer(&container);
  so.RegisterFileListView(&list, "list");
  so.RegisterSaveSettingsContainer(&target, "target");
  // Only a control registered with true is told about the language by the bridge; plain and the
  // check box must be missing from the calls below.
  so.RegisterBiDiFlipControl(&mirrored, true);
  so.RegisterBiDiFlipControl(&plain, false);
  so.RegisterControl(&textCombo, rkTextComboBox, "s", "k", 0, "");
  so.RegisterCheckBox(&check, "s", "c", false);
  so.SetURLAppendix("?x=1", "part");
  so.UpdateRegisteredLanguage(12);
  EXPECT_EQ(container.Language(), 12);
  EXPECT_EQ(container.URLAppendix, "?x=1");
  EXPECT_EQ(container.URLAppendixForURLPart, "part");
  EXPECT_EQ(list.languages, 1);
  EXPECT_EQ(target.Language(), 12);
  EXPECT_EQ(bridge.languageCalls,
            (std::vector<std::pair<const QObject*, int>>{{&mirrored, 12}, {&textCombo, 12}}));
}

TEST(SettingsObject, CustomTabsAndRegistrationIndexes) {
  LoadLanguage(0);
  TSettingsObj so;
  EXPECT_EQ(so.AddCustomTab(7, "page"), 0);
  so.SetCustomTabMenuCaption(0, 1);
  EXPECT_EQ(so.GetCustomTabMenuCaption(0), SprText(1));
  EXPECT_EQ(so.GetCustomTabMenuCaption(5), "");
  EXPECT_FALSE(so.GetCustomTabDivider(0));
  QObject split;
  // Two registrations are made, position first and open state second, and the index of the second
  // is returned. With an empty position key only the open state is added, so the next index is 2
  // and not 3.
  EXPECT_EQ(so.RegisterCollapsibleSplitterPanel(&split, "s", "pos", "open"), 1);
  EXPECT_EQ(so.Registrations()[0].Kind, rkCollapsibleSplitterPosition);
  EXPECT_EQ(so.Registrations()[1].Kind, rkCollapsibleSplitterOpenState);
  EXPECT_EQ(so.Registrations()[1].DefaultInt, 1);
  EXPECT_EQ(so.RegisterCollapsibleSplitterPanel(&split, "s", "", "open2"), 2);
  // The extension is given without its dot.
  so.SetProgFileExtSettings("qbs");
  EXPECT_EQ(so.StartFileName(), "start.qbs");
}

}  // namespace
}  // namespace qb
