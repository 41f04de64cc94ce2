// The language-aware list: language pass, settings interface, file-list
// commands and the binding of the window's menu items and buttons.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "filelist/filelistsettings.h"
#include "filelist/qt/filelistviewspr.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/test_support.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// Drives a real TFileListViewSpr through its setters, hooks and bound Qt controls, then checks the
// captions, options, messages or list contents that result. The tests build their own views, but
// the loaded language is shared by the whole process, so the fixture sets English before and after
// a test. Texts take two steps to reach a view: LoadLanguage changes the table that SprText reads,
// and SetLanguage then carries the texts into the header, popup and captions.
class ViewSpr : public test::GuiTest {
 protected:
  void SetUp() override { LoadLanguage(kLangEN); }
  void TearDown() override { LoadLanguage(kLangEN); }
  // Appends without clearing, so a second call on a filled list would add /x/f0 and so on again.
  // The count is refreshed once, after the last append.
  static void Fill(TFileListViewSpr& view, int n) {
    for (int i = 0; i < n; ++i) {
      test::FileListModelAccess::AppendEntry(view.List(), test::Entry("/x/f" + std::to_string(i)));
    }
    view.List().RefreshItemCount();
  }
};

TEST_F(ViewSpr, LanguageSwitchReachesHeaderPopupAndCategories) {
  TFileListViewSpr view;
  view.SetShowStandardPopUpMenu(true);
  view.SetLanguage();
  EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString().toStdString(), SprText(235));
  LoadLanguage(kLangDE);
  view.SetLanguage();
  // Same expression as before the switch, but SprText is evaluated now and yields the German text,
  // so a header left in English fails wherever the two differ.
  EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString().toStdString(), SprText(235));
  EXPECT_EQ(view.List().GetColumnCategoryCaption(flvColCombinedWidth), SprText(234));
  EXPECT_EQ(view.List().StrRes().StrRemoveAll, SprText(54));
  ASSERT_NE(view.StandardPopUpMenu(), nullptr);
  bool found = false;
  for (QAction* a : view.StandardPopUpMenu()->actions())
    found = found || a->text().toStdString().find(SprText(54)) != std::string::npos;
  EXPECT_TRUE(found);
}

// Custom popup entries with a text ID follow the language; one without
// keeps the caption its host gave it.
TEST_F(ViewSpr, CustomPopUpEntriesTakeTheirTexts) {
  TFileListViewSpr view;
  TFileListViewPopUpCustomItemRec byText;
  byText.ID = 7;
  byText.TextID = 54;
  byText.Caption = "placeholder";
  TFileListViewPopUpCustomItemRec own = byText;
  own.TextID = 0;
  own.Caption = "Own caption";
  own.Placement = 1;
  view.PopUpCustomItems = {byText, own};
  view.SetShowStandardPopUpMenu(true);
  // Reads the menu afresh on each call and keeps only actions whose data is at least
  // flpCustomBase, which leaves the standard entries out of the comparison.
  auto captions = [&] {
    std::vector<std::string> out;
    for (QAction* a : view.StandardPopUpMenu()->actions())
      if (a->data().toInt() >= flpCustomBase) out.push_back(a->text().toStdString());
    return out;
  };
  view.SetLanguage();
  EXPECT_EQ(captions(), (std::vector<std::string>{SprText(54), "Own caption"}));
  LoadLanguage(kLangDE);
  view.SetLanguage();
  // If the German text equalled the English caption, the next check would pass even with a menu
  // that had not been updated.
  ASSERT_NE(SprText(54), "Remove All");
  EXPECT_EQ(captions(), (std::vector<std::string>{SprText(54), "Own caption"}));
}

TEST_F(ViewSpr, SettingsThroughTheInterface) {
  TFileListViewSpr view;
  view.List().MutableOptions().AddHiddenFiles = true;
  TSettingsFileList& settings = view;
  TDocINI ini;
  settings.SaveSettings(ini, "filelist", false, true);
  EXPECT_EQ(ini.ReadString("filelist", "hiddenfiles", ""), "1");
  // The reset has to turn the option off first; otherwise the check after loading could not tell a
  // restored value from one that was never changed.
  settings.ResetSettings();
  EXPECT_FALSE(view.List().Options().AddHiddenFiles);
  settings.LoadSettings(ini, "filelist", true);
  EXPECT_TRUE(view.List().Options().AddHiddenFiles);
}

TEST_F(ViewSpr, ExportFailureIsToldWithText154) {
  TFileListViewSpr view;
  view.SetLanguage();
  Fill(view, 2);
  std::string told;
  view.OnMessage = [&](const std::string&, const std::string& text) { told = text; };
  // Folders cannot be created under /proc even by root, so this export fails whatever rights the
  // test runs with.
  view.ExportFileListHook(view, "/proc/no/such/folder/list.filelist");
  // rfind with position 0 matches only at the start: the message must begin with text 154, and
  // what follows it is free.
  EXPECT_EQ(told.rfind(SprText(154), 0), 0u) << told;
  test::TempDir dir;
  told.clear();
  view.ExportFileListHook(view, dir.file("ok.filelist"));
  EXPECT_EQ(told, "");
  EXPECT_EQ(test::ReadFile(dir.file("ok.filelist")), "/x/f0\r\n/x/f1\r\n");
}

TEST_F(ViewSpr, FilterButtonRunsTheDialog) {
  TFileListViewSpr view;
  view.SetLanguage();
  QPushButton button("Filter");
  view.SetButtonFilter(&button);
  test::GuardModal("the filter dialog");
  // Queued before the click because the click does not return while the modal dialog is open; the
  // dialog's own event loop fires the timer, which presses Cancel.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_TRUE(view.List().Options().SearchSubDirectories);
}

TEST_F(ViewSpr, BindingIsIdempotentAndSafe) {
  TFileListViewSpr view;
  int filters = 0;
  // Stands in for the dialog, so clicks can be counted without a modal loop.
  view.FilterOptionsDialogHook = [&](TFileListView&) {
    ++filters;
    return false;
  };
  QPushButton button("Filter");
  view.SetButtonFilter(&button);
  view.SetButtonFilter(&button);  // the same control: no second binding
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(filters, 1);

  // A second item for the same property: both run the command.
  QAction first("Remove all"), second("Remove all");
  view.SetMenuItemRemoveAll(&first);
  view.SetMenuItemRemoveAll(&second);
  Fill(view, 3);
  first.trigger();
  EXPECT_EQ(view.List().GetItemCount(), 0);
  // The first item has emptied the list, so it needs rows again for the second item's result to
  // mean anything.
  Fill(view, 3);
  second.trigger();
  EXPECT_EQ(view.List().GetItemCount(), 0);

  // Two controls, one command.
  QPushButton removeButton("Remove");
  view.SetButtonRemoveAll(&removeButton);
  Fill(view, 2);
  QTest::mouseClick(&removeButton, Qt::LeftButton);
  EXPECT_EQ(view.List().GetItemCount(), 0);

  // A deleted control, then clearing and binding anew.
  auto gone = std::make_unique<QPushButton>("Gone");
  view.SetButtonFilter(gone.get());
  gone.reset();
  // Deleting the bound control resets the property to null, so the getter never hands out a
  // dangling pointer.
  EXPECT_EQ(view.ButtonFilter(), nullptr);
  view.SetButtonFilter(nullptr);
  QTest::mouseClick(&button, Qt::LeftButton);  // still bound from before
  EXPECT_EQ(filters, 2);
  // Unlike the repeated call at the top, the property is null here, so the setter does not see the
  // same control and connects again. The earlier connection still exists, so one click now counts
  // twice: 2 + 2 = 4.
  view.SetButtonFilter(&button);  // bound again: runs twice from now on
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(filters, 4);
}

TEST_F(ViewSpr, ControlsOutliveTheList) {
  QPushButton button("Filter");
  QAction action("Import");
  {
    // The inner scope destroys the view while the button and action live on.
    TFileListViewSpr view;
    view.SetButtonFilter(&button);
    view.SetMenuItemImport(&action);
  }
  QTest::mouseClick(&button, Qt::LeftButton);  // the connection went with the list
  action.trigger();
  // There is no value to compare; getting here without a call into the destroyed view is the
  // result.
  SUCCEED();
}

}  // namespace
}  // namespace qb
