/*
 * Checks that a TSettingsObj reads and sets real Qt widgets through a TSettingsQtBridge. One test
 * registers five form controls, changes them, saves to a temporary file, resets and loads again;
 * the other switches the language and watches the layout direction. Controls are registered after
 * WidgetBridge is set and before the first user action or language update.
 */
#include "framework/qt/settings_widget_bridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include "controls/collapsiblepanel.h"
#include "controls/splitterpanel.h"
#include "core/docini.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"
#include "texts/text_table.h"

namespace qb {
namespace {

class SettingsBridge : public test::GuiTest {};

// What the user sets with mouse and keys is written; a loaded file sets
// the controls back; a reset returns their defaults.
TEST_F(SettingsBridge, FormControlsRoundTripThroughASettingsFile) {
  LoadLanguage(0);
  QWidget form;
  auto* box = new QCheckBox("Box", &form);
  auto* radio = new QRadioButton("Radio", &form);
  auto* combo = new QComboBox(&form);
  combo->addItems({"one", "two", "three"});
  auto* panel = new TCollapsiblePanel(&form);
  auto* splitter = new TSplitterPanel(&form);
  box->setGeometry(0, 0, 100, 20);
  radio->setGeometry(0, 30, 100, 20);
  combo->setGeometry(0, 60, 100, 24);
  panel->setGeometry(0, 100, 150, 100);
  splitter->setGeometry(0, 210, 200, 200);
  form.resize(300, 420);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::BudgetMs(10)));

  // Declared after the form and ahead of the settings object, which is given a plain pointer to
  // it: locals die in reverse order, so the settings object goes first.
  TSettingsQtBridge bridge;
  TSettingsObj so;
  so.ProgName = "Quillbox";
  so.SetProgFileExtSettings("qbs");
  so.WidgetBridge = &bridge;
  so.RegisterCheckBox(box, "w", "box", false);
  so.RegisterControl(radio, rkRadioButton, "w", "radio", 0, "0");
  so.RegisterControl(combo, rkComboBoxText, "w", "combo", 0, "one");
  so.RegisterCollapsiblePanel(panel, "w", "panel", true);
  so.RegisterSplitterPanel(splitter, "w", "split");
  so.OnSaveSettings = [&](TConfigSaver& d) { so.SaveWindowStateSettings(d); };
  so.OnLoadSettings = [&](TConfigSaver& d) { so.LoadWindowStateSettings(d); };

  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 10));
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, 10));
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_TRUE(box->isChecked());
  ASSERT_EQ(combo->currentText(), "two");
  panel->SetOpen(false);
  splitter->SetSplitterPositionRelativeInt(7500);

  test::TempDir dir;
  const std::string path = dir.file("form.qbs");
  ASSERT_TRUE(so.SaveSettings(2, path, false));
  TDocINI saved;
  saved.LoadFromFile(path);
  EXPECT_EQ(saved.ReadString("w", "box", ""), "1");
  EXPECT_EQ(saved.ReadString("w", "radio", ""), "1");
  EXPECT_EQ(saved.ReadString("w", "combo", ""), "two");
  EXPECT_EQ(saved.ReadString("w", "panel", ""), "0");
  // The splitter stands on whole pixels: the file holds what it reports.
  const int split = StrToIntDef(saved.ReadString("w", "split", ""), -1);
  EXPECT_EQ(split, splitter->GetSplitterPositionRelativeInt());
  EXPECT_NEAR(split, 7500, 300);

  so.ResetSettings();
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(combo->currentText(), "one");
  EXPECT_TRUE(panel->Open());

  ASSERT_TRUE(so.LoadSettings(path, false));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(radio->isChecked());
  EXPECT_EQ(combo->currentText(), "two");
  EXPECT_FALSE(panel->Open());
  // Moved away on purpose: if OwnerShow did not apply the loaded position again, the splitter
  // would stay near 2000 and miss the saved value, about 7500.
  splitter->SetSplitterPositionRelativeInt(2000);
  so.OwnerShow();
  EXPECT_NEAR(splitter->GetSplitterPositionRelativeInt(), split, 100);
}

TEST_F(SettingsBridge, OnlyMirroredControlsFollowArabic) {
  QWidget mirrored, plain;
  TSettingsQtBridge bridge;
  TSettingsObj so;
  so.WidgetBridge = &bridge;
  so.RegisterBiDiFlipControl(&mirrored, true);
  so.RegisterBiDiFlipControl(&plain, false);
  int arabic = -1;
  // The index is looked up by code; without a match arabic stays -1 and the assertion stops the
  // test before the language update.
  for (int l = 0; l < kLanguageCount; ++l)
    if (GetLanguageCode(l) == "AR") arabic = l;
  ASSERT_GE(arabic, 0);
  so.UpdateRegisteredLanguage(arabic);
  EXPECT_EQ(mirrored.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(plain.layoutDirection(), Qt::LeftToRight);
  // Going back to language 0 shows that the flip is also undone, not just applied.
  so.UpdateRegisteredLanguage(0);
  EXPECT_EQ(mirrored.layoutDirection(), Qt::LeftToRight);
}

}  // namespace
}  // namespace qb
