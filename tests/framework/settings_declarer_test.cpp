/*
 * Declares tabs and controls through the declaring layer and reads them back from the settings
 * object behind it, whose state is what counts. The tests follow numbers on their way in: program
 * text numbers turn into text IDs, controls get consecutive IDs, and default texts come back as
 * typed values. Every test builds its own object, because IDs depend on what was declared before.
 */
#include "framework/settings_declarer.h"

#include <gtest/gtest.h>

#include "framework/settings_object.h"

namespace qb {
namespace {

TEST(SettingsDeclarer, ProgramTextNumbersBecomeTextIDsAndIDsFollowTheTable) {
  TSettingsObj so;
  TSettingsDeclarer d(so);
  const std::int32_t tab = d.AddSettingsTabProgText(149, "page");
  // A program text number gains 908: 149 gives 1057 here, later 1 gives 909 and 4 gives 912.
  ASSERT_EQ(so.CustomTabs().at(tab).CaptionTextID, 1057);
  d.SetSettingsTabMenuCaption(tab, 150);
  EXPECT_EQ(so.CustomTabs().at(tab).MenuCaptionTextID, 1058);
  // A tab outside the declared ones changes nothing.
  EXPECT_FALSE(d.SetSettingsTabMenuCaption(5, 151));
  EXPECT_EQ(so.CustomTabCount(), 1);

  const std::int32_t a = d.AddSettingsLabelProgText(tab, 1, true);
  const std::int32_t b = d.AddSettingsLabel(tab, 12, false);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(so.CustomControl(a)->CaptionTextID, 909);
  EXPECT_EQ(so.CustomControl(b)->CaptionTextID, 12);

  const std::int32_t box = d.AddSettingsCheckBoxProgText(tab, 2, "box", true);
  EXPECT_EQ(so.CustomControl(box)->ControlType, ctCheckBox);  // never a lone radio button
  EXPECT_TRUE(d.GetSettingBool(box, false));
  const std::int32_t edit = d.AddSettingsEditProgText(tab, 3, true, "edit", "7");
  EXPECT_EQ(so.CustomControl(edit)->ControlType, ctEditTextBeside);
  EXPECT_EQ(d.GetSettingInt(edit, 0), 7);
  EXPECT_DOUBLE_EQ(d.GetSettingFloat(edit, 0), 7.0);
  const std::int32_t color = d.AddSettingsColorEdit(tab, 20, false, "color", "#FF0000");
  // The text puts red first, the number keeps red in its lowest byte, so #FF0000 becomes 0x0000FF.
  EXPECT_EQ(d.GetSettingColor(color, 0), 0x0000FF);
  const std::int32_t group = d.AddSettingsRadioGroup(tab, "mode", 1);
  const std::int32_t item = d.AddSettingsRadioButton(tab, group, 1, "long", 4);
  EXPECT_EQ(item, group + 1);
  EXPECT_EQ(so.CustomControl(item)->CaptionTextID, 912);

  EXPECT_EQ(d.GetSettingStr(9999, "d"), "d");
  EXPECT_EQ(d.GetSettingStr(edit, "d"), "7");
}

TEST(SettingsDeclarer, ADuplicateExplicitIDFailsTheDeclaration) {
  TSettingsObj so;
  TSettingsDeclarer d(so);
  d.AddSettingsTab(11, "page");
  d.AddSettingsEdit(0, 12, false, "first", "", 3);
  try {
    d.AddSettingsCheckBox(0, 12, "second", false, 3);
    FAIL() << "no exception";
  } catch (const SettingsDeclarationError& e) {
    // The error names the key that was turned away, not the first one that holds ID 3.
    EXPECT_STREQ(e.what(), "SO-CONTROL-ID 3 ALREADY IN USE - LEN=4 - INIKEY=second");
  }
}

TEST(SettingsDeclarer, HelpTextsSkipMissingNumbers) {
  TSettingsObj so;
  TSettingsDeclarer d(so);
  d.SetHelpTexts(174, 175, 176);
  EXPECT_EQ(d.HelpTexts(), (TIntArray{1082, 1083, 1084}));
  // A missing number closes up: two IDs remain, with no gap between them.
  d.SetHelpTexts(174, std::nullopt, 176);
  EXPECT_EQ(d.HelpTexts(), (TIntArray{1082, 1084}));
  d.SetHelpTexts(std::nullopt);
  EXPECT_TRUE(d.HelpTexts().empty());
}

}  // namespace
}  // namespace qb
