/*
 * Drives the folder dialog with key presses and clicks over a temporary tree of A, A/Sub and B,
 * checking both what the window shows and what the dialog object holds. The modal tests fill in
 * the dialog's fields first and then hand a driver to ExecuteWith, which runs it inside Execute's
 * event loop; the driver has to press ok or cancel for Execute to return. Path edit, tree and
 * result follow one another, and the keyboard focus decides whether a move in the tree may
 * overwrite the edit. The tree reaches a path in steps, so the tests wait for its walks before
 * comparing paths.
 */
#include "controls/dirselectdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

#include "controls/buttonsedits.h"
#include "controls/optionspanel.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"
#include "texts/text_table.h"

namespace qb {
namespace {

class DirSelect : public test::GuiTest {
 protected:
  void SetUp() override {
    for (const char* f : {"A", "A/Sub", "B"}) test::MakeDir(d.file(f));
  }
  // The dialog with top nodes that only reach the fixture through "/".
  void Prepare(TDirSelectDialog& dlg) {
    // Only ProfilePath is filled in; the other members keep their defaults.
    TDirTreeEnvironment env;
    env.ProfilePath = d.path();
    dlg.TreeEnvironment = env;
  }
  template <class T = QWidget>
  static T* Find(QDialog* w, const char* name) {
    // Gives nullptr when there is no such child. The default T is enough for checks on visibility
    // and geometry.
    return w->findChild<T*>(QString::fromLatin1(name));
  }
  // Runs Execute with driver acting inside the modal loop.
  static bool ExecuteWith(TDirSelectDialog& dlg, std::function<void(QDialog*)> driver) {
    test::GuardModal("the folder dialog");
    QTimer::singleShot(0, [&dlg, driver] {
      // The window is fetched here, not before Execute, because it belongs to the run: Window() is
      // null again after closing. dlg can be held by reference since Execute blocks until the
      // driver is done.
      QDialog* w = dlg.Window();
      (void)QTest::qWaitForWindowExposed(w, test::BudgetMs(10));
      driver(w);
    });
    return dlg.Execute();
  }
  // The tree's walk to a path ends as its levels are listed.
  static bool TreeAt(QDialog* w, const std::string& path) {
    auto* tree = Find<TDirTreeView>(w, "tree");
    // Both conditions are needed: a matching path alone does not say that the walk has ended. The
    // wait keeps the event loop turning, and the result is false if the tree does not get there in
    // time.
    return test::WaitForQt([&] { return tree->Path() == path && !tree->WalksPending(); });
  }
  static void Type(QDialog* w, const std::string& text) {
    auto* edit = Find<QLineEdit>(w, "pathEdit");
    // The focus comes first, because the tree does not overwrite the edit while it is focused. The
    // old text is then cleared, and the new one arrives key by key, so the dialog also sees every
    // prefix of the path.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  test::TempDir d;
};

TEST_F(DirSelect, PlainFormShowsEditTreeOkCancel) {
  TDirSelectDialog dlg(false);
  Prepare(dlg);
  dlg.SetInitialDir(d.file("A"));
  const bool ok = ExecuteWith(dlg, [&](QDialog* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Select Directory"));
    QStringList visible;
    // Leaves out unnamed widgets and Qt's own helpers, whose names start with "qt_", such as a
    // scroll area's viewport. The names are sorted below because findChildren does not return them
    // alphabetically.
    for (QWidget* c : w->findChildren<QWidget*>())
      if (c->isVisible() && !c->objectName().isEmpty() && !c->objectName().startsWith(QStringLiteral("qt_")))
        visible << c->objectName();
    visible.sort();
    EXPECT_EQ(visible, (QStringList{"cancel", "ok", "pathEdit", "tree"}));
    EXPECT_EQ(Find<QLineEdit>(w, "pathEdit")->text(), QString::fromStdString(d.file("A")));
    EXPECT_TRUE(TreeAt(w, d.file("A"))) << Find<TDirTreeView>(w, "tree")->Path();
    QTest::mouseClick(Find<QPushButton>(w, "ok"), Qt::LeftButton);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(dlg.SelectedDir(), d.file("A"));
  EXPECT_EQ(dlg.SelectedDirs(), TStrArray{d.file("A")});
  EXPECT_EQ(dlg.Window(), nullptr);  // freed on closing
}

TEST_F(DirSelect, TypedPathMovesTheTreeMissingOneOnlyTheResult) {
  TDirSelectDialog dlg(false);
  Prepare(dlg);
  dlg.SetInitialDir(d.file("B"));
  const bool ok = ExecuteWith(dlg, [&](QDialog* w) {
    auto* tree = Find<TDirTreeView>(w, "tree");
    Type(w, d.file("A/Sub"));
    // No Enter was pressed: typing an existing folder is enough to move the tree.
    EXPECT_TRUE(TreeAt(w, d.file("A/Sub"))) << tree->Path();
    EXPECT_EQ(dlg.SelectedDir(), d.file("A/Sub"));
    Type(w, d.file("A/Missing"));
    // A folder that does not exist still becomes the result as typed.
    EXPECT_EQ(dlg.SelectedDir(), d.file("A/Missing"));
    // A click in the tree writes the edit once it has left the edit.
    tree->setFocus();
    tree->SetPath(d.file("B"));
    EXPECT_TRUE(TreeAt(w, d.file("B"))) << tree->Path();
    EXPECT_EQ(Find<QLineEdit>(w, "pathEdit")->text(), QString::fromStdString(d.file("B")));
    EXPECT_EQ(dlg.SelectedDir(), d.file("B"));
    QTest::mouseClick(Find<QPushButton>(w, "ok"), Qt::LeftButton);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(dlg.SelectedDir(), d.file("B"));
}

// Enter in the path moves the tree there and the dialog stays: a missing
// folder is said under the path until the next keystroke; OK accepts.
TEST_F(DirSelect, EnterInThePathMovesTheTreeAndOkAccepts) {
  // Return and the keypad's Enter are separate keys in Qt, so each gets a dialog of its own.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    TDirSelectDialog dlg(false);
    Prepare(dlg);
    dlg.SetInitialDir(d.file("B"));
    const bool ok = ExecuteWith(dlg, [&](QDialog* w) {
      auto* edit = Find<QLineEdit>(w, "pathEdit");
      auto* tree = Find<TDirTreeView>(w, "tree");
      // Also false when the label does not exist, so it can be asked at any point.
      auto said = [&] {
        QWidget* missing = Find(w, "missingFolder");
        return missing && missing->isVisible();
      };
      Type(w, d.file("A/Sub"));
      // Typing has already sent the tree towards A/Sub. Moving it to B first means that only the
      // Enter below can bring it back.
      tree->SetPath(d.file("B"));  // the typed text stands while the edit has the focus
      EXPECT_TRUE(TreeAt(w, d.file("B"))) << tree->Path();
      QTest::keyClick(edit, key);
      EXPECT_TRUE(TreeAt(w, d.file("A/Sub"))) << tree->Path();
      EXPECT_TRUE(w->isVisible());
      EXPECT_FALSE(said());
      Type(w, d.file("A/Missing"));
      QTest::keyClick(edit, key);
      EXPECT_TRUE(w->isVisible());
      EXPECT_TRUE(said());
      // It names the path.
      EXPECT_EQ(Find<QLabel>(w, "missingFolder")->text(),
                QString::fromStdString(d.file("A/Missing") + ": Directory not found."));
      EXPECT_EQ(edit->text(), QString::fromStdString(d.file("A/Missing")));
      Type(w, d.file("A"));
      // The typing alone took the message away; the Enter that follows finds the folder and does
      // not bring it back.
      EXPECT_FALSE(said());
      QTest::keyClick(edit, key);
      EXPECT_FALSE(said());
      EXPECT_TRUE(w->isVisible());
      QTest::mouseClick(Find<QPushButton>(w, "ok"), Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dlg.SelectedDir(), d.file("A"));
  }
}

TEST_F(DirSelect, OkAndCancelKeepAGapInBothDirections) {
  for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
    TDirSelectDialog dlg(false);
    Prepare(dlg);
    dlg.BiDiMode = dir;
    // Build gives the window without a modal loop, which is enough to read the layout.
    QDialog* w = dlg.Build();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, test::BudgetMs(10)));
    const QRect ok = Find(w, "ok")->geometry(), cancel = Find(w, "cancel")->geometry();
    // ok stands on the left in left-to-right and on the right in right-to-left, so the operands
    // swap. right() is the last pixel inside: with ok ending at 94 and cancel starting at 100 the
    // difference is 6, with five free pixels between them.
    EXPECT_GE(dir == Qt::LeftToRight ? cancel.left() - ok.right() : ok.left() - cancel.right(), 6) << dir;
    EXPECT_EQ(ok.top(), cancel.top());
  }
}

TEST_F(DirSelect, MultiSelectSplitsAtTheBar) {
  TDirSelectDialog dlg(true);
  Prepare(dlg);
  dlg.MultiSelect = true;
  ExecuteWith(dlg, [&](QDialog* w) {
    // Three pieces, the middle one blank: it is dropped, and the spaces around the bars do not
    // become part of the paths. SelectedDir gives the first of the two that remain.
    Type(w, d.file("A") + " | | " + d.file("B"));
    EXPECT_EQ(dlg.SelectedDirs(), (TStrArray{d.file("A"), d.file("B")}));
    EXPECT_EQ(dlg.SelectedDir(), d.file("A"));
    auto* tree = Find<TDirTreeView>(w, "tree");
    EXPECT_TRUE(test::WaitForQt([&] { return !tree->WalksPending(); }));
    EXPECT_EQ(tree->Paths(), (TStrArray{d.file("A"), d.file("B")}));
    QTest::mouseClick(Find<QPushButton>(w, "ok"), Qt::LeftButton);
  });
}

TEST_F(DirSelect, FilterOptionsMirrorAndSurviveCancel) {
  TDirSelectDialog dlg(true);
  Prepare(dlg);
  dlg.SetInitialDir(d.file("A"));
  const bool ok = ExecuteWith(dlg, [&](QDialog* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Add Files from Folder"));
    // Two check boxes stand for the one SearchSubDirs flag: this one on the narrow form, the other
    // among the options. A click on either must show in the other, even while that one is hidden.
    auto* top = Find<TCheckBoxML>(w, "subDirsTop");
    auto* option = Find<TCheckBoxML>(w, "subDirsOption");
    auto* filter = Find<QPushButton>(w, "filter");
    EXPECT_TRUE(top->isVisible());
    EXPECT_FALSE(Find(w, "options")->isVisible());
    EXPECT_EQ(filter->text(), QStringLiteral("Filter..."));
    QTest::mouseClick(top, Qt::LeftButton);
    EXPECT_FALSE(dlg.SearchSubDirs);
    EXPECT_FALSE(option->isChecked());
    // Taken before the click, since opening the options widens the window by 200.
    const int width = w->width();
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_EQ(w->width(), width + 200);
    EXPECT_TRUE(Find(w, "options")->isVisible());
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(filter->isVisible());
    EXPECT_FALSE(Find(w, "onlyText")->isVisible());
    // The second click on the shared setting turns it on again, hence SearchSubDirs is true at the
    // end.
    QTest::mouseClick(option, Qt::LeftButton);
    EXPECT_TRUE(dlg.SearchSubDirs);
    EXPECT_TRUE(top->isChecked());
    QTest::mouseClick(Find<TCheckBoxML>(w, "hidden"), Qt::LeftButton);
    QTest::mouseClick(Find<TCheckBoxML>(w, "matchCase"), Qt::LeftButton);
    QTest::mouseClick(Find<TCheckBoxML>(w, "regex"), Qt::LeftButton);
    QTest::keyClicks(Find<QLineEdit>(w, "nameEdit"), QStringLiteral("^a.*"));
    QTest::keyClicks(Find<QLineEdit>(w, "extEdit"), QStringLiteral("txt;md"));
    Type(w, d.file("B"));
    QTest::mouseClick(Find<QPushButton>(w, "cancel"), Qt::LeftButton);
  });
  // Cancel shows only in the return value: the options and the typed folder stay in the dialog
  // object.
  EXPECT_FALSE(ok);
  EXPECT_TRUE(dlg.SearchSubDirs);
  EXPECT_TRUE(dlg.AddHiddenFiles);
  EXPECT_FALSE(dlg.FilterNameMatchCase);
  EXPECT_TRUE(dlg.FilterNameIsRegEx);
  EXPECT_EQ(dlg.FilterNameStr, "^a.*");
  EXPECT_EQ(dlg.FilterExtensionCurrent, "txt;md");
  EXPECT_EQ(dlg.SelectedDir(), d.file("B"));
}

TEST_F(DirSelect, ExtensionCheckBoxesJoinWithCommas) {
  TDirSelectDialog dlg(true);
  Prepare(dlg);
  // The options are open from the start, so the narrow form's check box and the filter button are
  // hidden.
  dlg.FilterOptions = dsfoVisible;
  dlg.ShowOptionOnlyTextFiles = true;
  // With a list of extensions the panel offers a check box for each in place of the free edit, so
  // extEdit does not exist.
  dlg.FilterExtensionGeneral = "txt,csv,html,xlsx";
  dlg.FilterExtensionCurrent = "csv";
  ExecuteWith(dlg, [&](QDialog* w) {
    EXPECT_TRUE(Find(w, "options")->isVisible());
    EXPECT_FALSE(Find(w, "subDirsTop")->isVisible());
    EXPECT_FALSE(Find(w, "filter")->isVisible());
    EXPECT_EQ(Find(w, "extEdit"), nullptr);
    auto* panel = Find<TOptionsPanel>(w, "extPanel");
    ASSERT_NE(panel, nullptr);
    // The options follow the order of the list: 3 is xlsx and 0 is txt, while csv is already
    // ticked.
    QTest::mouseClick(panel->Options()[3].control, Qt::LeftButton);
    QTest::mouseClick(panel->Options()[0].control, Qt::LeftButton);
    QTest::mouseClick(Find<TCheckBoxML>(w, "onlyText"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "ok"), Qt::LeftButton);
  });
  // Joined in the list's order, not the order of the clicks: xlsx was ticked before txt but comes
  // last.
  EXPECT_EQ(dlg.FilterExtensionCurrent, "txt,csv,xlsx");
  EXPECT_TRUE(dlg.AddOnlyTextFiles);
}

TEST_F(DirSelect, SprVariantTakesTheLanguagesTexts) {
  // Loaded before the dialog is made, because the texts are checked straight after construction,
  // without a window.
  LoadLanguage(kLangDE);
  TDirSelectDialogSpr dlg(true);
  EXPECT_EQ(dlg.StrCaption, SprText(513));
  EXPECT_EQ(dlg.StrSearchSubDirs, SprText(271));
  // This text stays English even with German loaded.
  EXPECT_EQ(dlg.StrOnlyTextFiles, "Only Text Files");
  TDirSelectDialogSpr plain(false);
  // The constructor's flag picks the caption: text 513 with the file options, 503 for the plain
  // form.
  EXPECT_EQ(plain.StrCaption, SprText(503));
  // The loaded language outlasts the test, so English is put back for the tests that compare
  // English texts. The checks above are EXPECTs, which do not return early, so a failed one does
  // not skip this line.
  LoadLanguage(kLangEN);
}

}  // namespace
}  // namespace qb
