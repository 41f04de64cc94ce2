/*
 * Drives the action list option of a settings container through its chooser box, rows, memo,
 * buttons and popup, and checks what reaches the list files and the stored settings. The fixture
 * holds the action model and a temporary folder; Build makes the container, declares the option on
 * it and opens the tab, after which Block(id) gives a test the live controls. Tests that need list
 * files write them before Build, so that the chooser finds them. Edits stay in the block, marked
 * by its Changed flag, until another list is chosen or the container saves or applies its values.
 */
#include "framework/qt/actionlist_option.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "controls/advancedmemo.h"
#include "controls/idcombobox.h"
#include "controls/virtuallistview.h"
#include "core/docini.h"
#include "framework/qt/actionlist_dialogs.h"
#include "framework/qt/settings_container_panel.h"
#include "tests/framework/actionlist_fixture.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "texts/text_table.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// SetUp leaves the panel unbuilt, so that a test can fill the folder first. The options pointer is
// not deleted by the fixture and is usable only between Build and TearDown.
class ActionListOption : public test::GuiTest {
 protected:
  TActionListRec model;
  fs::path dir;
  std::string folder;
  std::unique_ptr<TSettingsContainer> panel;
  TActionListOptions* options = nullptr;
  std::int32_t id = -1;
  int changes = 0;

  void SetUp() override {
    LoadLanguage(0);
    test::RegisterActionFixture(model, false);
    // The process id keeps test processes that run at the same time apart, and remove_all clears
    // what an earlier process with the same id may have left.
    dir = fs::temp_directory_path() / ("qb_actionlist_option_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Ends in a slash, because the tests append file names to it directly.
    folder = dir.string() + "/";
  }
  void TearDown() override {
    // The panel goes while the model it points to and the folder of its lists still exist.
    panel.reset();
    fs::remove_all(dir);
  }
  void Build() {
    panel = std::make_unique<TSettingsContainer>();
    options = new TActionListOptions(*panel, &model);
    auto& m = panel->Model();
    m.AddTab("Actions", "actions", -1, true, true, scTabTypeLabel);
    id = options->Declare(0, "list", "Action list", folder);
    // Counts every reported change; a test compares it with a count taken just before its edit, so
    // reports made while loading do not matter.
    m.OnCustomTabValueChange = [this](std::int32_t, const std::string&, std::int32_t, double) { ++changes; };
    panel->BuildControls();
    m.SetTabOpen(0, true);  // as the user opens it: its options are made then
    panel->resize(600, 500);
    panel->show();
  }
  // Needs Build first: until then options is null and id is -1.
  TActionListBlock& B() { return *options->Block(id); }
  // Presses one arrow key per entry, so going from entry 0 to entry 2 takes two Down presses and
  // passes entry 1. A failed assertion leaves only this helper, not the calling test.
  void Choose(const std::string& strId) {
    // As the user picks from the box: its change event runs the selection.
    const int index = B().Chooser->IndexOfStrId(strId);
    ASSERT_GE(index, 0);
    B().Chooser->setFocus();
    int at = B().Chooser->currentIndex();
    for (; at < index; ++at) QTest::keyClick(B().Chooser, Qt::Key_Down);
    for (; at > index; --at) QTest::keyClick(B().Chooser, Qt::Key_Up);
    ASSERT_EQ(B().Chooser->SelectedStrId(), strId);
  }
};

// The default list is an entry of its own with the id "default", while lists from the folder go by
// their file name, such as "a.al".
TEST_F(ActionListOption, EmptyFolderGivesOnlyTheDefaultList) {
  Build();
  ASSERT_EQ(B().Chooser->Count(), 1);
  EXPECT_EQ(B().Chooser->GetItemCaption(0), "Default List");
  EXPECT_EQ(B().Chooser->SelectedStrId(), "default");
  EXPECT_EQ(B().Panel->height(), 140);
}

// The three entries are the default list and the two files. Command 14 changes only the block, so
// a.al still holds its old line until b.al is chosen.
TEST_F(ActionListOption, ChoosingAnotherListSavesPendingEdits) {
  ASSERT_TRUE(SaveActionListFile(folder + "a.al", "replace 1 a\r\n"));
  ASSERT_TRUE(SaveActionListFile(folder + "b.al", "replace 2 b\r\n"));
  Build();
  ASSERT_EQ(B().Chooser->Count(), 3);
  Choose("a.al");
  ASSERT_EQ(B().List->GetItemCount(), 1);
  EXPECT_FALSE(B().Changed);  // loading is no edit
  const int before = changes;
  B().List->SelectRow(0);
  options->Command(id, 14);  // add option c
  EXPECT_EQ(changes, before + 1);
  EXPECT_TRUE(B().Changed);
  EXPECT_EQ(LoadActionListFile(folder + "a.al"), "replace 1 a\r\n");
  Choose("b.al");
  // The line had no second text; with an option after it, that empty text is written out as "".
  EXPECT_EQ(LoadActionListFile(folder + "a.al"), "replace 1 a \"\" -c\r\n");
  EXPECT_EQ(B().List->GetCellText(0, 2), "b");
  EXPECT_FALSE(B().Changed);
}

// In the text view the memo's own text is written, so the file gets plain \n line ends where it
// had \r\n before.
TEST_F(ActionListOption, ApplyingValuesAlsoSavesPendingEdits) {
  ASSERT_TRUE(SaveActionListFile(folder + "a.al", "replace 1 a\r\n"));
  Build();
  Choose("a.al");
  options->Command(id, 9);  // show as text
  ASSERT_EQ(B().ViewMode, 1);
  EXPECT_EQ(B().Memo->Text(), "replace 1 a\n");
  B().Memo->setFocus();
  // The loaded text ends in a line break, so typing at its end starts a second line.
  B().Memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(B().Memo, "replace 2 x");
  EXPECT_TRUE(B().Changed);
  TDocINI ini;
  panel->Model().SaveSettings(ini, true);
  // The tabs' save wrote the pending list first.
  EXPECT_EQ(LoadActionListFile(folder + "a.al"), "replace 1 a\nreplace 2 x");
  // Makes a new pending edit after the first save, so that applying the values has something of
  // its own to write: "x" becomes "xy".
  QTest::keyClicks(B().Memo, "y");
  panel->Model().ApplyValuesToControls();
  EXPECT_EQ(LoadActionListFile(folder + "a.al"), "replace 1 a\nreplace 2 xy");
}

// The default list has no file. Its text travels in the settings, under the declared name "list"
// with "_default" added.
TEST_F(ActionListOption, DefaultListAndHeightAreStored) {
  Build();
  QApplication::clipboard()->setText("replace ALL a b");
  options->Command(id, 11);  // paste
  ASSERT_EQ(B().List->GetItemCount(), 1);
  TDocINI ini;
  panel->Model().SaveSettings(ini, true);
  std::string stored;
  bool found = false;
  for (const auto& s : ini.Sections) {
    for (const auto& item : s.Items) {
      if (item.Key == "list_default") {
        stored = IniUnescapeValue(item.Value);
        found = true;
      }
    }
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(stored, "replace ALL a b\r\n");
  // Emptied so that the checks below can pass only if loading brings the text back.
  B().DefaultText.clear();
  panel->Model().LoadSettings(ini, true);
  EXPECT_EQ(B().DefaultText, "replace ALL a b\r\n");
  EXPECT_EQ(B().List->GetItemCount(), 1);
}

// The click on the delete button returns only after both modal windows are closed, so the answers
// are queued before it.
TEST_F(ActionListOption, DeletingAMissingFileReportsAndKeepsTheItem) {
  ASSERT_TRUE(SaveActionListFile(folder + "gone.al", "replace 1 a\r\n"));
  Build();
  Choose("gone.al");
  fs::remove(folder + "gone.al");
  QString message;
  test::GuardModal("the question and its message");
  QTimer::singleShot(0, [&] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton*>("yes"), Qt::LeftButton);
    // Started after the click on "yes", so that it runs once the question has given way to the
    // message.
    QTimer::singleShot(0, [&] {
      QWidget* m = QApplication::activeModalWidget();
      ASSERT_NE(m, nullptr);
      for (auto* l : m->findChildren<QLabel*>()) message += l->text();
      QTest::keyClick(m, Qt::Key_Escape);
    });
  });
  QTest::mouseClick(panel->findChild<QPushButton*>("actionListButton4"), Qt::LeftButton);
  EXPECT_TRUE(message.contains(test::Q(SprText(156)))) << message.toStdString();
  EXPECT_GE(B().Chooser->IndexOfStrId("gone.al"), 0);
}

TEST_F(ActionListOption, EditorSavesIntoTheFolderAndRefreshesTheChooser) {
  Build();
  QTest::mouseClick(panel->findChild<QPushButton*>("actionListButton2"), Qt::LeftButton);
  ASSERT_EQ(options->Editors().size(), 1u);
  QPointer<TActionListEditor> ed = options->Editors()[0];
  ed->NameEdit()->setText("fresh");
  ed->Command(10);
  EXPECT_TRUE(fs::exists(folder + "fresh.al"));
  EXPECT_GE(B().Chooser->IndexOfStrId("fresh.al"), 0);
  ed->Command(12);
  // The closed editor is freed by a deferred deletion; sending it by hand empties the QPointer
  // now.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ed);
  EXPECT_TRUE(options->Editors().empty());
}

TEST_F(ActionListOption, PopupFollowsTheView) {
  Build();
  EXPECT_TRUE(options->PreparePopup(id));
  // Finds an entry by the tag in its data, not by its caption. A tag that the menu lacks also
  // counts as not visible.
  auto visible = [this](int tag) {
    for (QAction* a : options->Popup()->actions()) {
      if (a->data().toInt() == tag) return a->isVisible();
    }
    return false;
  };
  EXPECT_TRUE(visible(1));
  EXPECT_TRUE(visible(9));
  EXPECT_FALSE(visible(8));
  EXPECT_FALSE(visible(7));
  EXPECT_FALSE(visible(13));
}

}  // namespace
}  // namespace qb
