/*
 * Drives a save-target panel bound to a settings container model and checks both directions.
 * Clicks and typing on the panel's controls must land in the model's fields, raise its change
 * callback and appear in the INI text the model writes; values loaded into the model must show in
 * the controls after a refresh. A second case switches the text table and the panel between two
 * languages and compares the translated placeholders and captions. In both cases the storage
 * profile is set before the panel is built on the model.
 */
#include "framework/qt/save_target_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "core/docini.h"
#include "tests/support/gui.h"
#include "texts/text_table.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class SaveTargetPanel : public test::GuiTest {};

TEST_F(SaveTargetPanel, UserChoicesReachTheModelAndItsFile) {
  LoadLanguage(0);
  TSaveSettingsContainerModel model;
  model.SetStorageProfile(spImgAllFromFile);
  int changes = 0;
  model.OnChange = [&] { ++changes; };
  TSaveTargetPanel panel(&model);
  panel.SetLanguage(0);
  panel.resize(360, 260);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  EXPECT_TRUE(panel.NewFileButton()->isChecked());
  EXPECT_EQ(panel.FormatBox()->count(), 30);
  EXPECT_FALSE(panel.FormatBox()->isEditable());

  // The point lies near the left edge at half height, so the click aims at the button's indicator
  // and does not depend on how wide the caption is.
  QTest::mouseClick(panel.OverwriteButton(), Qt::LeftButton, {}, QPoint(8, panel.OverwriteButton()->height() / 2));
  EXPECT_TRUE(model.OptOverwriteFile);
  panel.FormatBox()->setFocus();
  QTest::keyClick(panel.FormatBox(), Qt::Key_Down);
  QTest::keyClick(panel.FormatBox(), Qt::Key_Down);
  EXPECT_EQ(model.ValFormat, "PNG");
  panel.NameBox()->lineEdit()->selectAll();
  QTest::keyClicks(panel.NameBox()->lineEdit(), "%num%-x");
  EXPECT_EQ(model.ValName, "%num%-x");
  QTest::mouseClick(panel.DeleteOriginalBox(), Qt::LeftButton, {}, QPoint(8, panel.DeleteOriginalBox()->height() / 2));
  EXPECT_TRUE(model.OptDeleteOriginalFile);
  panel.ChooseFolder = [](const std::string&) { return std::string("/srv/out"); };
  QTest::mouseClick(panel.BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(model.ValFolder, "/srv/out");
  EXPECT_GT(changes, 4);

  TDocINI ini;
  model.SaveSettings(ini, "t", true);
  EXPECT_EQ(ini.GetText(),
            "[t]\r\nfolder=/srv/out\r\nname=%num%-x\r\nformat=PNG\r\noverwrite_file=1\r\n"
            "delete_original_file=1\r\n");

  // A load shows in the controls; hidden options are not shown.
  TDocINI other;
  other.LoadFromText("[t]\r\nname=%name%\r\noverwrite_file=0\r\n");
  model.LoadSettings(other, "t", true);
  model.ShowDeleteOriginalFile = false;
  panel.Refresh();
  EXPECT_EQ(panel.NameBox()->currentText(), "%name%");
  EXPECT_TRUE(panel.NewFileButton()->isChecked());
  EXPECT_FALSE(panel.DeleteOriginalBox()->isVisible());
}

TEST_F(SaveTargetPanel, GermanPlaceholdersAndCaptions) {
  LoadLanguage(1);
  TSaveSettingsContainerModel model;
  model.SetStorageProfile(spImgDefFromFile);
  TSaveTargetPanel panel(&model);
  panel.SetLanguage(1);
  EXPECT_EQ(panel.FolderBox()->itemText(2), "%ordner%/%jjjj%-%mm%-%tt%");
  EXPECT_EQ(panel.FolderBox()->currentText(), "<beibehalten>");
  EXPECT_EQ(panel.OverwriteButton()->text().toStdString(), SprText(499));
  // The text table is switched first and the panel told afterwards, the same order as at the start
  // of the test.
  LoadLanguage(0);
  panel.SetLanguage(0);
  EXPECT_EQ(panel.FolderBox()->itemText(2), "%folder%/%yyyy%-%mm%-%dd%");
}

}  // namespace
}  // namespace qb
