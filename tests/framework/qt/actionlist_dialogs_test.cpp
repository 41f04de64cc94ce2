/*
 * Runs the action list editor and the new action dialog as a user would, with clicks, shortcuts
 * and typed text, against a temporary folder and a combo box of stored lists. Message boxes block
 * the call that opens them, so a test queues its answer first and only then triggers the save or
 * close. Results are checked in the files, the combo box, the callbacks and the editor's modified
 * state. Windows are deleted through posted events, which the tests flush by hand before they look
 * at the outcome.
 */
#include "framework/qt/actionlist_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "controls/advancedmemo.h"
#include "controls/buttonsedits.h"
#include "controls/idcombobox.h"
#include "controls/virtuallistview.h"
#include "framework/qt/actionlist_controls.h"
#include "tests/framework/actionlist_fixture.h"
#include "tests/support/gui.h"
#include "texts/text_table.h"
#include "tests/support/hang_guard.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Runs act on the next modal dialog; act must close it.
void OnModal(std::function<void(QWidget*)> act) {
  test::GuardModal("the dialog");
  // The zero timer fires once an event loop runs, which is the dialog's own loop. So this has to
  // be called before the step that opens the dialog, as that step does not return until the dialog
  // is closed.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    act(w);
  });
}

// Queues a click on the button with this object name for the next dialog. If text is given, it
// receives the longest label, which is taken to be the message; it must still exist when the
// dialog opens.
void Answer(const char* button, QString* text = nullptr) {
  OnModal([button, text](QWidget* w) {
    if (text) {
      for (auto* l : w->findChildren<QLabel*>()) {
        // The comparison starts from what text already holds, so a string used for a second dialog
        // has to be cleared first, or a longer old message would stay.
        if (l->text().size() > text->size()) *text = l->text();
      }
    }
    auto* b = w->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  });
}

// Holds what an editor needs around it: the model, a folder of its own and the combo box of stored
// lists. The editor points to these, so it has to be gone before they are.
class ActionEditor : public test::GuiTest {
 protected:
  TActionListRec model;
  fs::path dir;
  std::string folder;
  // Becomes null when the editor deletes itself, which lets tests check for that and lets TearDown
  // skip an editor already closed.
  QPointer<TActionListEditor> ed;
  TIDComboBox stored;
  int unregistered = 0;

  void SetUp() override {
    LoadLanguage(0);
    test::RegisterActionFixture(model, false);
    // The process id keeps test programs running at the same time out of each other's folder.
    // Anything left there under the same id is removed first.
    dir = fs::temp_directory_path() / ("qb_actionlist_editor_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    folder = dir.string() + "/";
    // The clipboard outlives a single test, and the popup test counts on finding no text in it.
    QApplication::clipboard()->clear();
    stored.AddItem("Default List", "default", alkDefault);
  }
  void TearDown() override {
    if (ed) {
      ed->Command(12);
      // Deferred deletion otherwise waits for an event loop. Flushing it here removes the editor
      // while the folder and the combo box still exist.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    fs::remove_all(dir);
  }
  // Creates the file and its combo box entry together, as the editor works with both. The caption
  // is the name up to the first dot, so "old.al" is listed as "old".
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(SaveActionListFile(folder + name, text));
    stored.AddItem(name.substr(0, name.find('.')), name, alkStored);
  }
  void Open(std::int32_t kind, const std::string& text, int mode = 0) {
    ed = new TActionListEditor;
    ed->StoredLists = &stored;
    // The callbacks and the stored lists are set before Open. The 7 passed to Open is the control
    // number that OnValueChange later hands back.
    ed->OnUnregister = [this](std::int32_t) { ++unregistered; };
    ed->Open(3, 7, &model, folder, "al", kind, text, 0, mode, 0);
    ed->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(ed, test::BudgetMs(10)));  // for the window's shortcuts
  }
  void TypeName(const QString& name) {
    ed->NameEdit()->setFocus();
    // Selecting everything makes the typed name replace the present one instead of adding to it.
    ed->NameEdit()->selectAll();
    QTest::keyClicks(ed->NameEdit(), name);
  }
  // Returns only after any question it raises has been answered, so each expected answer must be
  // queued beforehand.
  void ClickSave() { QTest::mouseClick(ed->findChild<QPushButton*>("save"), Qt::LeftButton); }
};

TEST_F(ActionEditor, NewListNeedsAValidName) {
  Open(alkNew, "");
  EXPECT_EQ(ed->windowTitle(), "New Action List");
  EXPECT_EQ(ed->NameEdit()->text(), "New Action List");
  // First an empty name, then one with a slash: each is refused with its own message, the editor
  // stays open and the folder stays empty.
  ed->NameEdit()->clear();
  QString text;
  Answer("ok", &text);
  ClickSave();
  EXPECT_EQ(text, "Please specify a name for the Action List.");
  TypeName("a/b");
  text.clear();
  Answer("ok", &text);
  ClickSave();
  EXPECT_TRUE(text.startsWith("The name may not contain any of the following characters:")) << text.toStdString();
  EXPECT_TRUE(text.contains("/ \\ : * ? \" > < |"));
  EXPECT_TRUE(ed && ed->isVisible());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ActionEditor, AddRowsAndSaveNewList) {
  Open(alkNew, "");
  TypeName("mine");
  auto* p1 = ed->Config()->Param(1).Edit;
  p1->setFocus();
  QTest::keyClicks(p1, "a b");
  QTest::mouseClick(ed->Config()->Scope(1).All, Qt::LeftButton);
  QTest::mouseClick(ed->findChild<QPushButton*>("add"), Qt::LeftButton);
  ASSERT_EQ(ed->ListView()->GetItemCount(), 1);
  EXPECT_TRUE(ed->Modified());
  std::string value;
  bool nameChanged = false;
  // Set only after the row was added, so the values recorded here come from the save. The value
  // handed over is the file name with its extension, not the full path.
  ed->OnValueChange = [&](std::int32_t control, std::int32_t kind, const std::string& v) {
    EXPECT_EQ(control, 7);
    EXPECT_EQ(kind, alkStored);
    value = v;
  };
  ed->OnActionListChange = [&](std::int32_t, bool changed) { nameChanged = changed; };
  QTest::keyClick(ed, Qt::Key_S, Qt::ControlModifier);
  // "mine" gets the extension given to Open. The parameter is quoted for its blank, the empty
  // second parameter is left out as no options follow, and the line ends in CR LF.
  EXPECT_EQ(LoadActionListFile(folder + "mine.al"), "replace ALL \"a b\"\r\n");
  EXPECT_EQ(value, "mine.al");
  EXPECT_TRUE(nameChanged);
  EXPECT_FALSE(ed->Modified());
  EXPECT_EQ(ed->windowTitle(), "Edit Action List: mine");
  EXPECT_GE(stored.IndexOfStrId("mine.al"), 0);
  EXPECT_EQ(stored.SelectedStrId(), "mine.al");
}

// Yes renames, so old.al must vanish from the folder and from the combo box. No saves a second
// list, and both must be present in both places.
TEST_F(ActionEditor, RenameOrSaveAsNew) {
  for (const char* answer : {"yes", "no"}) {
    Write("old.al", "replace 1 a\r\n");
    Open(alkStored, folder + "old.al");
    EXPECT_EQ(ed->NameEdit()->text(), "old");
    ASSERT_EQ(ed->ListView()->GetItemCount(), 1);
    TypeName("new");
    QString text;
    Answer(answer, &text);
    ClickSave();
    EXPECT_TRUE(text.startsWith("You have changed the name of the Action List."));
    EXPECT_TRUE(fs::exists(folder + "new.al"));
    const bool renamed = std::string(answer) == "yes";
    EXPECT_EQ(fs::exists(folder + "old.al"), !renamed) << answer;
    EXPECT_EQ(stored.IndexOfStrId("old.al") >= 0, !renamed) << answer;
    EXPECT_GE(stored.IndexOfStrId("new.al"), 0);
    // Closes this editor and removes its files and entries, so the second pass starts without
    // traces of the first.
    ed->Command(12);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove(folder + "new.al");
    fs::remove(folder + "old.al");
    stored.ClearItems();
  }
}

TEST_F(ActionEditor, OverwriteAsksAndCancelWritesNothing) {
  Write("a.al", "replace 1 a\r\n");
  Write("b.al", "replace 2 b\r\n");
  Open(alkStored, folder + "a.al");
  TypeName("b");
  Answer("no");  // keep a.al, save as new
  QString text;
  // The second question opens only after the first is answered: wait for it
  // rather than for a fixed time, which a slow machine can miss.
  test::GuardModal("the second question");
  // The timer also ticks while the first question is open. It passes over any dialog whose labels
  // lack "already exists", leaving that one to the answer queued above.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&text, &poll] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    QString labels;
    for (auto* l : w->findChildren<QLabel*>()) labels += l->text();
    if (!labels.contains("already exists")) return;
    // Stopped before the click, so that no further tick can press a button in a dialog that is
    // closing.
    poll.stop();
    text = labels;
    QTest::mouseClick(w->findChild<QPushButton*>("no"), Qt::LeftButton);  // Cancel
  });
  poll.start(20);
  ClickSave();
  EXPECT_TRUE(text.contains("An Action List with your chosen name already exists."));
  // Cancelling must leave the existing b.al as it was and keep the editor modified, since nothing
  // has been saved.
  EXPECT_EQ(LoadActionListFile(folder + "b.al"), "replace 2 b\r\n");
  EXPECT_TRUE(ed->Modified());
}

TEST_F(ActionEditor, ClosingModifiedNewListAsksAndDiscards) {
  Open(alkNew, "");
  TypeName("x");
  QString text;
  // No row was added, only a name typed, yet closing still asks. The button named "no" discards
  // here, so no file may appear.
  Answer("no", &text);  // Discard Changes
  QTest::keyClick(ed, Qt::Key_Escape);
  EXPECT_EQ(text, "Do you want to save the Action List? ");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ed);
  EXPECT_EQ(unregistered, 1);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ActionEditor, SwitchingModesKeepsActionsAndModifiedState) {
  Write("l.al", "replace 1 a b -c\r\ncase xyz\r\n");
  Open(alkStored, folder + "l.al");
  EXPECT_FALSE(ed->Modified());
  int settingsChanges = 0;
  ed->OnSettingsChange = [&](std::int32_t) { ++settingsChanges; };
  // Switching to text shows the loaded rows with plain line feeds, though the file has CR LF. The
  // switch alone must not count as a change.
  QTest::keyClick(ed, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(ed->DialogMode(), 1);
  EXPECT_EQ(ed->Memo()->Text(), "replace 1 a b -c\ncase xyz\n");
  EXPECT_FALSE(ed->Modified());
  // The text ends with a line break, so the end is an empty line and the typed action becomes the
  // third row when switching back. Each of the two switches reports a settings change.
  ed->Memo()->moveCursor(QTextCursor::End);
  ed->Memo()->setFocus();
  QTest::keyClicks(ed->Memo(), "replace 2 c");
  EXPECT_TRUE(ed->Modified());
  QTest::keyClick(ed, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(ed->DialogMode(), 0);
  EXPECT_EQ(ed->ListView()->GetItemCount(), 3);
  EXPECT_TRUE(ed->Modified());
  EXPECT_EQ(settingsChanges, 2);
}

TEST_F(ActionEditor, PasteAndPopup) {
  Open(alkNew, "");
  EXPECT_FALSE(ed->PreparePopup());  // no rows, no selection, no clipboard text
  // Pasting with an empty clipboard must add no row and must not mark the list as modified.
  ed->Command(41);
  EXPECT_EQ(ed->ListView()->GetItemCount(), 0);
  EXPECT_FALSE(ed->Modified());
  // The last line has no line end and still has to become a row.
  QApplication::clipboard()->setText("replace 1 a b\r\nmove 2 3");
  ASSERT_TRUE(ed->PreparePopup());
  ed->ListView()->setFocus();
  QTest::keyClick(ed->ListView(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(ed->ListView()->GetItemCount(), 2);
  EXPECT_TRUE(ed->Modified());
  ed->ListView()->SelectRow(0);
  ASSERT_TRUE(ed->PreparePopup());
  // Looks an entry up by its caption. One that is not in the menu counts as not visible, so a
  // changed caption fails the check as well.
  auto visible = [this](const char* text) {
    for (QAction* a : ed->Popup()->actions()) {
      if (a->text() == text) return a->isVisible();
    }
    return false;
  };
  EXPECT_TRUE(visible("Copy"));
  EXPECT_TRUE(visible("Swap Parameters"));
  EXPECT_TRUE(visible("Remove Selected"));
  // Picking the row loads it into the configuration; Update replaces it.
  EXPECT_TRUE(ed->UpdateButton()->isVisibleTo(ed));
  EXPECT_EQ(ed->Config()->Param(2).Edit->Text(), "b");
  ed->Config()->Param(2).Edit->SetText("B");
  QTest::mouseClick(ed->UpdateButton(), Qt::LeftButton);
  // Column 3 holds the second parameter, after type, scope and first parameter. Update changes the
  // row in place, so the count stays at 2.
  EXPECT_EQ(ed->ListView()->GetCellText(0, 3), "B");
  EXPECT_EQ(ed->ListView()->GetItemCount(), 2);
}

// A mouse click on a row loads it into the configuration, the first row
// of a fresh list (already the current row) too.
TEST_F(ActionEditor, ClickingARowLoadsIt) {
  Write("pick.al", "replace 1 a b\r\nreplace 1 c d\r\nreplace 1 e f\r\n");
  Open(alkStored, folder + "pick.al");
  TVirtualListView* list = ed->ListView();
  ASSERT_EQ(list->GetItemCount(), 3);
  auto click = [&](int row, Qt::KeyboardModifiers mods = {}) {
    const QPoint at = list->visualRect(list->Model()->index(row, 3)).center();
    // An item view receives mouse events through its viewport, and visualRect gives positions in
    // those coordinates, so the click goes there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, at);
  };
  auto loaded = [&] { return ed->Config()->Param(2).Edit->Text(); };
  EXPECT_FALSE(ed->UpdateButton()->isVisibleTo(ed));
  click(0);
  EXPECT_EQ(loaded(), "b");
  EXPECT_TRUE(ed->UpdateButton()->isVisibleTo(ed));
  click(2);
  EXPECT_EQ(loaded(), "f");
  // With Ctrl, row 1 joins the selected row 2 and is loaded. The same click again takes it out,
  // and the panel keeps "d" instead of going back to the "f" of row 2.
  click(1, Qt::ControlModifier);
  EXPECT_EQ(loaded(), "d");
  click(1, Qt::ControlModifier);  // leaving a row loads nothing
  EXPECT_EQ(loaded(), "d");
  EXPECT_FALSE(list->IsRowSelected(1));
  EXPECT_FALSE(ed->Modified());
}

TEST_F(ActionEditor, DefaultListIsHandedBackNotWritten) {
  Open(alkDefault, "replace 1 a\r\n");
  std::string handed;
  ed->OnDefaultActionListChange = [&](std::int32_t, const std::string& t) { handed = t; };
  ed->Command(52);  // remove all
  ClickSave();
  EXPECT_EQ(handed, "");
  EXPECT_TRUE(fs::is_empty(dir));
  // Saving the default list goes through the callback and leaves the folder empty. This command
  // turns it into a list with a name to fill in, and the next save does write a file.
  ed->Command(11);  // save as new list
  EXPECT_TRUE(ed->NameEdit()->isVisibleTo(ed));
  TypeName("fromdefault");
  ClickSave();
  EXPECT_TRUE(fs::exists(folder + "fromdefault.al"));
}

TEST_F(ActionEditor, NewActionDialogAppendsRowsAndLines) {
  TVirtualListView view;
  AddActionListColumns(&view, {});
  TAdvancedMemo memo;
  // The same dialog is run against both kinds of target: the list view gets rows, the memo gets
  // text lines. The casts give the list one common element type.
  for (QWidget* target : {static_cast<QWidget*>(&view), static_cast<QWidget*>(&memo)}) {
    QPointer<TActionListNewActionDialog> d = new TActionListNewActionDialog;
    int closed = 0;
    // Counts only calls that carry the 5 passed to Open, so an unregister with another number
    // would leave the count at 0.
    d->OnUnregister = [&](std::int32_t i) { closed += i == 5; };
    d->Open(5, 1, 0, 0, &model, target);
    EXPECT_EQ(d->windowTitle(), "New Action");
    d->Config()->Param(1).Edit->setFocus();
    QTest::keyClicks(d->Config()->Param(1).Edit, "x");
    QTest::mouseClick(d->Config()->Scope(1).Selected, Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("add"), Qt::LeftButton);
    // The dialog stays open after adding, so a second click adds the same action again. Cancel
    // then closes it and takes back neither of the two.
    QTest::mouseClick(d->findChild<QPushButton*>("add"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    EXPECT_EQ(closed, 1);
  }
  ASSERT_EQ(view.GetItemCount(), 2);
  EXPECT_EQ(view.Data().Item(1).ID, 2);
  EXPECT_EQ(memo.Text(), "replace SELECTED x\nreplace SELECTED x\n");
}

}  // namespace
}  // namespace qb
