// The program's file dialog driven as a user does: typed names and Enter,
// double-clicks, Up, the type filter, the overwrite question; and on a
// share whose server stopped answering, reached through a link: the window
// keeps answering, shows what it waits for, and Cancel leaves it as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "controls/filedialog.h"
#include "controls/fswaitview.h"
#include "core/fsanswer.h"
#include "tests/framework/qt/answer_modal.h"
#include "tests/support/gui.h"
#include "tests/support/fs_standins.h"
#include "tests/support/hang_guard.h"
#include "tests/support/hung_mount.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace filedialog_test {
namespace {

using test::Q;
using test::S;

QLineEdit* NameEdit(TFileDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
QLineEdit* LookIn(TFileDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("lookInEdit")); }
QTreeView* List(TFileDialog& d) { return d.findChild<QTreeView*>(QStringLiteral("fileList")); }
QLabel* ListStatus(TFileDialog& d) { return d.findChild<QLabel*>(QStringLiteral("listStatus")); }

// The names the list shows, top to bottom.
std::vector<std::string> Names(TFileDialog& d) {
  std::vector<std::string> out;
  QAbstractItemModel* m = List(d)->model();
  for (int r = 0; r < m->rowCount(); ++r) out.push_back(S(m->index(r, 0).data().toString()));
  return out;
}

int RowOf(TFileDialog& d, const std::string& name) {
  const std::vector<std::string> names = Names(d);
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

QPoint RowCentre(TFileDialog& d, int row) {
  return List(d)->visualRect(List(d)->model()->index(row, 0)).center();
}

void Type(QLineEdit* edit, const std::string& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, Q(text));
}

// The wait window, once shown.
QDialog* WaitWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("fsWaitWindow") && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

class FileDialog : public test::GuiTest {
 protected:
  void SetUp() override {
    InstallFsWaitWindow();
    ASSERT_EQ(::mkdir(dir_.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir_.file("Beta").c_str(), 0755), 0);
    for (const char* f : {"sub/inner.txt", "a.txt", "b.csv", "C.TXT", ".hidden.txt"}) test::WriteFile(dir_.file(f), f);
  }
  void TearDown() override { SetFsWaitViewFactory({}); }

  // The dialog shown on dir_ with its listing in.
  void Show(TFileDialog& d, const QString& filters = QStringLiteral("Text (*.txt);;All (*)")) {
    d.SetNameFilters(filters);
    d.SetFolder(dir_.path());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, test::BudgetMs(5)));
    ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));
  }
  // Enter in the name edit; true when the dialog then closed accepted.
  static bool Enter(TFileDialog& d, const std::string& typed) {
    Type(NameEdit(d), typed);
    QTest::keyClick(NameEdit(d), Qt::Key_Return);
    return !d.isVisible() && d.result() == QDialog::Accepted;
  }

  test::TempDir dir_;
};

TEST_F(FileDialog, ListsFoldersFirstThenTheFilesOfTheChosenType) {
  TFileDialog d(TFileDialogMode::kOpenFile);
  Show(d);
  // Hidden entries stay out; the type matches in any case.
  EXPECT_EQ(Names(d), (std::vector<std::string>{"Beta", "sub", "a.txt", "C.TXT"}));
  QAbstractItemModel* m = List(d)->model();
  EXPECT_EQ(S(m->headerData(0, Qt::Horizontal).toString()), "Name");
  EXPECT_EQ(S(m->headerData(1, Qt::Horizontal).toString()), "Size");
  EXPECT_EQ(S(m->headerData(2, Qt::Horizontal).toString()), "Modified");
  const int a = RowOf(d, "a.txt");
  EXPECT_FALSE(m->index(a, 1).data().toString().isEmpty());
  EXPECT_FALSE(m->index(a, 2).data().toString().isEmpty());
  EXPECT_TRUE(m->index(RowOf(d, "sub"), 1).data().toString().isEmpty());
  EXPECT_EQ(S(LookIn(d)->text()), dir_.path());

  auto* type = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  type->setFocus();
  QTest::keyClick(type, Qt::Key_Down);
  EXPECT_EQ(type->currentIndex(), 1);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"Beta", "sub", "a.txt", "b.csv", "C.TXT"}));
}

TEST_F(FileDialog, ATypedNameIsCheckedBeforeTheDialogCloses) {
  const struct {
    const char* typed;  // "<dir>/" stands for the folder shown
    const char* accepted;
    const char* entered;  // the folder then shown
    const char* message;  // a box naming the path
  } cases[] = {
      {"a.txt", "a.txt", "", ""},
      {"sub/inner.txt", "sub/inner.txt", "", ""},
      {"<dir>/b.csv", "b.csv", "", ""},
      {"sub", "", "sub", ""},
      {"<dir>/sub/", "", "sub", ""},
      {"missing.txt", "", "", "File not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TFileDialog d(TFileDialogMode::kOpenFile);
    Show(d);
    std::string typed = c.typed;
    if (typed.rfind("<dir>/", 0) == 0) typed = dir_.file(typed.substr(6));
    std::string message;
    if (*c.message) test::AnswerModal("ok", &message);
    const bool accepted = Enter(d, typed);
    EXPECT_EQ(accepted, *c.accepted != 0);
    if (*c.accepted) {
      EXPECT_EQ(d.SelectedFiles(), TStrArray{dir_.file(c.accepted)});
    }
    if (*c.entered) {
      EXPECT_EQ(d.Folder(), dir_.file(c.entered));
      EXPECT_TRUE(NameEdit(d)->text().isEmpty());
      ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));
      EXPECT_EQ(Names(d), std::vector<std::string>{"inner.txt"});
    }
    if (*c.message) {
      EXPECT_TRUE(d.isVisible());
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      EXPECT_NE(message.find(dir_.file(c.typed)), std::string::npos) << message;
    }
  }
}

TEST_F(FileDialog, DoubleClickAndKeysMoveThroughFolders) {
  TFileDialog d(TFileDialogMode::kOpenFile);
  Show(d);
  QTreeView* list = List(d);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCentre(d, RowOf(d, "sub")));
  EXPECT_EQ(d.Folder(), dir_.file("sub"));
  ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));
  EXPECT_EQ(Names(d), std::vector<std::string>{"inner.txt"});

  // Backspace in the list: up, standing on the folder just left.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(d.Folder(), dir_.path());
  ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));
  EXPECT_EQ(list->currentIndex().row(), RowOf(d, "sub"));
  // Enter on it goes in again; the Up button comes back.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(d.Folder(), dir_.file("sub"));
  QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("upButton")), Qt::LeftButton);
  EXPECT_EQ(d.Folder(), dir_.path());
  ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));

  // A folder typed into "Look in".
  Type(LookIn(d), dir_.file("Beta"));
  QTest::keyClick(LookIn(d), Qt::Key_Return);
  EXPECT_EQ(d.Folder(), dir_.file("Beta"));
  EXPECT_TRUE(d.isVisible());
  ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));
  EXPECT_TRUE(Names(d).empty());
  QTest::keyClick(LookIn(d), Qt::Key_Backspace);  // in the edit, a character
  EXPECT_EQ(d.Folder(), dir_.file("Beta"));

  // A double-click on a file takes it.
  Type(LookIn(d), dir_.path());
  QTest::keyClick(LookIn(d), Qt::Key_Return);
  ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCentre(d, RowOf(d, "C.TXT")));
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.SelectedFiles(), TStrArray{dir_.file("C.TXT")});
}

TEST_F(FileDialog, SeveralFilesAreChosenInTheList) {
  TFileDialog d(TFileDialogMode::kOpenFiles);
  Show(d);
  QTreeView* list = List(d);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(d, RowOf(d, "a.txt")));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(d, RowOf(d, "C.TXT")));
  EXPECT_EQ(S(NameEdit(d)->text()), "\"a.txt\" \"C.TXT\"");
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("fileDialogAccept")), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.SelectedFiles(), (TStrArray{dir_.file("a.txt"), dir_.file("C.TXT")}));
}

TEST_F(FileDialog, SavingAddsTheExtensionAndAsksOnlyForAFileThatIsThere) {
  const struct {
    const char* typed;
    const char* target;  // "" for none: the dialog stays
    bool asked;
    bool yes;
  } cases[] = {
      {"report", "report.txt", false, false},
      {"report.csv", "report.csv", false, false},
      {"a", "a.txt", true, true},
      {"a", "", true, false},
      {"sub", "", false, false},  // a folder: entered
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.yes ? " yes" : ""));
    TFileDialog d(TFileDialogMode::kSave);
    d.SetDefaultSuffix("csv");
    std::vector<std::string> asked;
    d.ConfirmOverwrite = [&](const std::string& path) {
      asked.push_back(path);
      return c.yes;
    };
    Show(d, QStringLiteral("Text (*.txt)"));
    EXPECT_EQ(Enter(d, c.typed), *c.target != 0);
    EXPECT_EQ(asked.size(), c.asked ? 1U : 0U);
    if (*c.target) {
      EXPECT_EQ(d.SelectedFiles(), TStrArray{dir_.file(c.target)});
      EXPECT_EQ(d.TargetExisted(), c.asked);
    }
  }
  // The type's extension replaces the one typed; a type of several masks
  // takes the default.
  TFileDialog d(TFileDialogMode::kSave);
  d.SetDefaultSuffix("csv");
  Show(d, QStringLiteral("Text (*.txt);;Tables (*.csv *.tsv)"));
  Type(NameEdit(d), "list.csv");
  auto* type = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  type->setFocus();
  QTest::keyClick(type, Qt::Key_Down);
  EXPECT_EQ(S(NameEdit(d)->text()), "list.csv");
  QTest::keyClick(type, Qt::Key_Up);
  EXPECT_EQ(S(NameEdit(d)->text()), "list.txt");
  QTest::keyClick(type, Qt::Key_Down);
  EXPECT_TRUE(Enter(d, "table"));
  EXPECT_EQ(d.SelectedFiles(), TStrArray{dir_.file("table.csv")});
}

TEST_F(FileDialog, SavingIntoAFolderThatIsNotThereIsSaid) {
  TFileDialog d(TFileDialogMode::kSave);
  Show(d);
  std::string message;
  test::AnswerModal("ok", &message);
  EXPECT_FALSE(Enter(d, "nowhere/list.txt"));
  EXPECT_TRUE(d.isVisible());
  EXPECT_NE(message.find("Directory not found."), std::string::npos) << message;
  EXPECT_NE(message.find(dir_.file("nowhere")), std::string::npos) << message;
  // Esc cancels.
  QTest::keyClick(NameEdit(d), Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(d.SelectedFiles().empty());
}

TEST_F(FileDialog, ConvenienceFunctionsGiveThePathsOrNothing) {
  test::WhenModal("the open dialog", [&](QWidget* w) {
    auto* d = qobject_cast<TFileDialog*>(w);
    ASSERT_TRUE(test::WaitForQt([&] { return !d->Listing(); }));
    Enter(*d, "a.txt");
  });
  EXPECT_EQ(GetOpenFileName(nullptr, "Open", dir_.path(), QStringLiteral("All (*)")), dir_.file("a.txt"));
  test::WhenModal("the save dialog", [&](QWidget* w) {
    auto* d = qobject_cast<TFileDialog*>(w);
    EXPECT_EQ(S(NameEdit(*d)->text()), "list");
    EXPECT_EQ(d->Folder(), dir_.path());
    QTest::keyClick(NameEdit(*d), Qt::Key_Escape);
  });
  EXPECT_EQ(GetSaveFileName(nullptr, "Save", dir_.file("list"), QStringLiteral("Text (*.txt)")), "");
}

// ---- A share whose server stopped answering -----------------------------------------

class FileDialogHung : public FileDialog {};

// Typed into a folder whose stat waits: the wait window comes, says after
// a while that the path does not respond, and Cancel leaves the dialog
// open as it was; the window answers throughout. In save mode the target
// that did not answer is neither overwritten nor asked about.
TEST_F(FileDialogHung, ATypedPathIntoADeadShareCanBeCancelled) {
  test::HungMount mount(dir_.path());
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  ASSERT_EQ(::symlink(mount.Path().c_str(), dir_.file("share").c_str()), 0);
  const ScopedFsSilentAfter silentSoon(std::chrono::milliseconds(test::BudgetMs(0.5)));
  for (TFileDialogMode mode : {TFileDialogMode::kOpenFile, TFileDialogMode::kSave}) {
    SCOPED_TRACE(mode == TFileDialogMode::kSave ? "save" : "open");
    TFileDialog d(mode);
    int asked = 0;
    d.ConfirmOverwrite = [&](const std::string&) { return ++asked, true; };
    Show(d);
    test::LoopLatenessProbe gaps;
    std::string waiting, silent;
    test::WhenModal(
        "the wait window",
        [&](QWidget* w) {
          auto* text = w->findChild<QLabel*>(QStringLiteral("fsWaitText"));
          waiting = S(text->text());
          EXPECT_TRUE(test::WaitForQt([&] { return text->text().contains(QStringLiteral("does not respond")); }));
          silent = S(text->text());
          QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("fsWaitCancel")), Qt::LeftButton);
        },
        [](QWidget* w) { return w->objectName() == QStringLiteral("fsWaitWindow"); });
    EXPECT_FALSE(Enter(d, "share/stathang.txt"));
    EXPECT_LE(gaps.Longest().count(), gaps.Allowed(0.1).count());
    EXPECT_EQ(waiting, "Waiting for " + dir_.file("share/stathang.txt") + "…");
    EXPECT_EQ(silent, dir_.file("share/stathang.txt") + ": does not respond");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(WaitWindow(), nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(d.SelectedFiles().empty());
    // The dialog still works.
    EXPECT_TRUE(Enter(d, "a.txt"));
  }
  mount.Release();
}

// A folder of the share whose listing waits: the list says so after a
// moment, then that it does not respond; the user goes elsewhere and the
// late answer changes nothing there.
TEST_F(FileDialogHung, AFolderThatDoesNotListShowsItWaitsAndCanBeLeft) {
  test::HungMount mount(dir_.path());
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  ASSERT_EQ(::symlink(mount.Path().c_str(), dir_.file("share").c_str()), 0);
  const ScopedFsSilentAfter silentSoon(std::chrono::milliseconds(test::BudgetMs(0.5)));
  TFileDialog d(TFileDialogMode::kOpenFile);
  Show(d);
  test::LoopLatenessProbe gaps;
  EXPECT_FALSE(Enter(d, "share/hangdir"));
  EXPECT_EQ(d.Folder(), dir_.file("share/hangdir"));
  QLabel* status = ListStatus(d);
  ASSERT_TRUE(test::WaitForQt([&] { return status->isVisible(); }));
  EXPECT_EQ(S(status->text()), "Waiting for " + dir_.file("share/hangdir") + "…");
  ASSERT_TRUE(test::WaitForQt([&] { return status->text().contains(QStringLiteral("does not respond")); }));
  EXPECT_EQ(S(status->text()), dir_.file("share/hangdir") + ": does not respond");
  EXPECT_TRUE(Names(d).empty());

  Type(LookIn(d), dir_.path());
  QTest::keyClick(LookIn(d), Qt::Key_Return);
  ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));
  EXPECT_FALSE(status->isVisible());
  EXPECT_LE(gaps.Longest().count(), gaps.Allowed(0.1).count());
  // The link into the share may still wait for its target: it shows once
  // that answers, so it is left out of the comparison.
  const auto withoutShare = [&] {
    std::vector<std::string> names = Names(d);
    names.erase(std::remove(names.begin(), names.end(), "share"), names.end());
    return names;
  };
  const std::vector<std::string> here = withoutShare();
  ASSERT_FALSE(here.empty());

  // The late (empty) listing comes once the server answers: a second
  // dialog's listing of the same folder, asked after it, shows that it has.
  mount.Release();
  TFileDialog other(TFileDialogMode::kOpenFile);
  other.SetFolder(dir_.file("share/hangdir"));
  ASSERT_TRUE(test::WaitForQt([&] { return !other.Listing(); }));
  ASSERT_TRUE(test::WaitPastPending());
  EXPECT_EQ(d.Folder(), dir_.path());
  EXPECT_EQ(withoutShare(), here);
}

// The share's top folder lists at once though files there block their
// reads (never read) and one stat waits (its size comes later); a link to
// a file whose stat waits marks only itself.
TEST_F(FileDialogHung, EntriesThatDoNotAnswerHoldOnlyThemselves) {
  test::HungMount mount(dir_.path());
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  ASSERT_EQ(::symlink(mount.Path().c_str(), dir_.file("share").c_str()), 0);
  ASSERT_EQ(::symlink(mount.File("stathang.txt").c_str(), dir_.file("sub/dead.txt").c_str()), 0);
  ASSERT_EQ(::symlink(dir_.file("a.txt").c_str(), dir_.file("sub/good.txt").c_str()), 0);
  ASSERT_EQ(::symlink(dir_.file("Beta").c_str(), dir_.file("sub/folder").c_str()), 0);
  const ScopedFsSilentAfter silentSoon(std::chrono::milliseconds(test::BudgetMs(0.5)));
  TFileDialog d(TFileDialogMode::kOpenFile);
  Show(d, QStringLiteral("All (*)"));
  test::LoopLatenessProbe gaps;

  EXPECT_FALSE(Enter(d, "share"));
  ASSERT_TRUE(test::WaitForQt([&] { return RowOf(d, "hang.txt") >= 0; }));
  EXPECT_EQ(Names(d).size(), 15U);
  EXPECT_EQ(Names(d).front(), "dir");
  EXPECT_TRUE(d.Listing());  // the stat of stathang.txt is out

  Type(LookIn(d), dir_.file("sub"));
  QTest::keyClick(LookIn(d), Qt::Key_Return);
  ASSERT_TRUE(test::WaitForQt([&] { return RowOf(d, "dead.txt (does not respond)") >= 0; }));
  EXPECT_EQ(Names(d), (std::vector<std::string>{"folder", "dead.txt (does not respond)", "good.txt", "inner.txt"}));
  QAbstractItemModel* m = List(d)->model();
  EXPECT_TRUE(m->index(RowOf(d, "good.txt"), 1).data().toString().contains(
      QLocale().formattedDataSize(5, 1, QLocale::DataSizeTraditionalFormat)));
  EXPECT_LE(gaps.Longest().count(), gaps.Allowed(0.1).count());
  mount.Release();
  ASSERT_TRUE(test::WaitForQt([&] { return !d.Listing(); }));
  EXPECT_EQ(Names(d), (std::vector<std::string>{"folder", "dead.txt", "good.txt", "inner.txt"}));
}


// A share whose server left, its root reached through a link in the home:
// the folder of the link lists at once (the link marks only itself), and
// the typed link waits with the wait window until the user cancels.
TEST_F(FileDialogHung, ALinkToADeadShareWaitsOnlyWhereTheUserWaits) {
  test::TestHome home;
  test::DeadShare share(home.Path());
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  home.Link("nas", share.Path());
  test::WriteFile(home.File("letter.txt"), "x");
  const ScopedFsSilentAfter silentSoon(std::chrono::milliseconds(test::BudgetMs(0.5)));
  TFileDialog d(TFileDialogMode::kSave);
  d.SetNameFilters(QStringLiteral("All (*)"));
  d.SetFolder(home.Path());
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, test::BudgetMs(5)));
  test::LoopLatenessProbe gaps;
  ASSERT_TRUE(test::WaitForQt([&] { return RowOf(d, "nas (does not respond)") >= 0; }));
  EXPECT_GE(RowOf(d, "letter.txt"), 0);
  bool shown = false;
  test::WhenModal(
      "the wait window",
      [&](QWidget* w) {
        shown = true;
        QTest::keyClick(w, Qt::Key_Escape);
      },
      [](QWidget* w) { return w->objectName() == QStringLiteral("fsWaitWindow"); });
  EXPECT_FALSE(Enter(d, "~/nas/list.txt"));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.Folder(), home.Path());
  EXPECT_LE(gaps.Longest().count(), gaps.Allowed(0.1).count());
  share.Release();
}

}  // namespace
}  // namespace filedialog_test
}  // namespace qb
