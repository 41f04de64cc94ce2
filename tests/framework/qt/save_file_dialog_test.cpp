/*
 * Checks how a save dialog is built, what path it hands back, and how existing files fare when
 * overwriting or deleting. A modal call blocks until its window closes, so each test arms the
 * answer first and then makes the call. The files lie in the fixture's temporary directory, where
 * their bytes can be compared before and after. Agreeing to overwrite only yields the path;
 * replacing the content is left to SafeWriteFile.
 */
#include "framework/qt/save_file_dialog.h"

#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "controls/types.h"
#include "core/safewrite.h"
#include "core/utf8.h"
#include "framework/file_type_captions.h"
#include "tests/framework/qt/answer_modal.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/test_support.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::S;

// Types name into the open file dialog and presses Return, or Escape.
void TypeIntoFileDialog(const QString& name, bool cancel = false) {
  const auto isFileDialog = [](QWidget* w) { return qobject_cast<TFileDialog*>(w) != nullptr; };
  test::WhenModal("the file dialog", [=](QWidget* w) {
    auto* dlg = qobject_cast<TFileDialog*>(w);
    // Cancelling leaves before the name field is touched, so name is ignored then.
    if (cancel) {
      QTest::keyClick(dlg, Qt::Key_Escape);
      return;
    }
    auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // The field already holds the suggested name; selecting it lets the typed name replace it
    // instead of joining it.
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
  }, isFileDialog);
}

// Language 0 is loaded because the tests compare literal English captions. The fault hook is set
// through a free function and outlasts a test, so it is cleared after each one.
class SaveFileDialog : public test::GuiTest {
 protected:
  void SetUp() override { LoadLanguage(0); }
  void TearDown() override { SetSafeWriteFaultHook({}); }
  test::TempDir dir_;
};

TEST_F(SaveFileDialog, TitlesAndFiltersByExtension) {
  const struct {
    const char* ext;
    const char* caption;
    const char* title;
    const char* filter;
  } cases[] = {
      {"XLSX", "", "Save as XLSX-File", "XLSX-Files (*.xlsx)|*.xlsx"},
      {"txt", "", "Save as Text File", "Text Files (*.txt)|*.txt"},
      {"PNG", "", "Save as PNG-Image", "PNG-Images (*.png)|*.png"},
      {"html", "", "Save as HTML-Web Page", "HTML-Web Pages (*.html)|*.html"},
      {"DIF", "", "Save as DIF-File", "DIF-Files (*.dif)|*.dif"},
      {"xlsx", "Excel Workbook", "Save as XLSX-File", "Excel Workbook (*.xlsx)|*.xlsx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetSaveAsTitle(c.ext), c.title) << c.ext;
    // GetSaveDialogFilter knows only the extension, so a row with its own caption can be checked
    // only through the dialog.
    if (!*c.caption) {
      EXPECT_EQ(GetSaveDialogFilter(c.ext), c.filter) << c.ext;
    }
    auto dlg = MakeSaveFileDialog("list", c.ext, dir_.path(), "", c.caption);
    EXPECT_EQ(S(dlg->windowTitle()), c.title);
    EXPECT_EQ(dlg->NameFilters().size(), 1);
    // The dialog shows the part before the bar: "XLSX-Files (*.xlsx)|*.xlsx" becomes "XLSX-Files
    // (*.xlsx)".
    EXPECT_EQ(S(dlg->NameFilters().value(0)), std::string(c.filter).substr(0, std::string(c.filter).find('|')));
    EXPECT_EQ(dlg->DefaultSuffix(), utf8::AsciiLowerCase(c.ext));
    EXPECT_EQ(dlg->Folder(), dir_.path());
    EXPECT_EQ(dlg->Mode(), TFileDialogMode::kSave);
    EXPECT_FALSE(dlg->ConfirmOverwrite);
    EXPECT_EQ(S(dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text()), "list");
  }
  // A title passed in wins over the one derived from the extension.
  EXPECT_EQ(S(MakeSaveFileDialog("x", "csv", "", "Own title", "")->windowTitle()), "Own title");
}

TEST_F(SaveFileDialog, ChoosingANameGivesThePathWithTheDefaultExtension) {
  // "report" has no extension, so the lower-cased "CSV" is appended and report.csv comes back.
  TypeIntoFileDialog("report");
  EXPECT_EQ(ShowSaveFileDialog("list", "CSV", dir_.path(), true), dir_.file("report.csv"));
  TypeIntoFileDialog("", true);
  EXPECT_TRUE(IsNoValue(ShowSaveFileDialog("list", "CSV", dir_.path(), true)));
}

TEST_F(SaveFileDialog, OverwritingIsAskedForEveryFormatAndNeverDeletes) {
  for (const char* ext : {"png", "xlsx", "txt"}) {
    const std::string path = dir_.file(std::string("old.") + ext);
    test::WriteFile(path, "old bytes");
    std::string question;
    // No keeps the dialog open for another name; here the user cancels.
    bool stayed = false;
    test::WhenModal("the file dialog", [&, ext](QWidget* w) {
      auto* dlg = qobject_cast<TFileDialog*>(w);
      ASSERT_NE(dlg, nullptr);
      auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      edit->selectAll();
      QTest::keyClicks(edit, QString("old.") + ext);
      // The question opens inside the Return key press below, which does not come back until it is
      // answered, so the answer must be armed first.
      test::AnswerModal("no", &question);
      QTest::keyClick(edit, Qt::Key_Return);
      stayed = dlg->isVisible();
      // After "no" the dialog is still running; without Escape, ShowSaveFileDialog would not
      // return.
      QTest::keyClick(edit, Qt::Key_Escape);
    }, [](QWidget* w) { return qobject_cast<TFileDialog*>(w) != nullptr; });
    EXPECT_TRUE(IsNoValue(ShowSaveFileDialog("old", ext, dir_.path(), true))) << ext;
    EXPECT_TRUE(stayed);
    EXPECT_NE(question.find(path), std::string::npos) << question;
    EXPECT_NE(question.find(SprText(162)), std::string::npos);
    EXPECT_EQ(test::ReadFile(path), "old bytes");

    TypeIntoFileDialog(QString("old.") + ext);
    test::AnswerModal("yes");
    EXPECT_EQ(ShowSaveFileDialog("old", ext, dir_.path(), true), path);
    EXPECT_EQ(test::ReadFile(path), "old bytes") << "Yes must leave the file to the writer";
  }
  // Nothing to overwrite: no question; without askOverwrite none either.
  EXPECT_TRUE(ConfirmOverwrite(dir_.file("new.txt")));
  // old.txt still exists here, and no answer is armed because no question may come. The typed
  // extension is not doubled.
  TypeIntoFileDialog("old.txt");
  EXPECT_EQ(ShowSaveFileDialog("old", "txt", dir_.path(), false), dir_.file("old.txt"));
}

TEST_F(SaveFileDialog, AFailingWriterAfterYesKeepsTheOldFile) {
  const std::string path = dir_.file("list.csv");
  test::WriteFile(path, "old bytes");
  test::AnswerModal("yes");
  ASSERT_TRUE(ConfirmOverwrite(path));
  SetSafeWriteFaultHook([](std::uint64_t) { return true; });
  // Starts as true so that only a false result or an exception, either being a valid way to fail,
  // can clear it.
  bool written = true;
  try {
    written = SafeWriteFile(path, "new bytes", false);
  } catch (const std::exception&) {
    written = false;
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(test::ReadFile(path), "old bytes");
  // The same write succeeds once the hook is gone, which shows that the hook caused the failure.
  SetSafeWriteFaultHook({});
  EXPECT_TRUE(SafeWriteFile(path, "new bytes", false));
  EXPECT_EQ(test::ReadFile(path), "new bytes");
}

TEST_F(SaveFileDialog, DeleteFileCheckedReportsAFileThatStays) {
  const std::string file = dir_.file("gone.txt");
  test::WriteFile(file, "x");
  EXPECT_TRUE(DeleteFileChecked(file));
  EXPECT_FALSE(std::filesystem::exists(file));

  const std::string folder = dir_.file("locked");
  std::filesystem::create_directory(folder);
  const std::string stays = folder + "/stays.txt";
  test::WriteFile(stays, "x");
  chmod(dir_.path().c_str(), 0755);
  // Removing an entry needs write permission on its folder, not on the file. The parent's 0755
  // lets another user reach the folder.
  chmod(folder.c_str(), 0555);
  // The child cannot show a box: it checks the deletion itself; the box is
  // checked here with a file the process cannot delete either.
  EXPECT_TRUE(test::RunUnprivileged([&] {
    std::error_code ec;
    std::filesystem::remove(stays, ec);
    return std::filesystem::exists(stays);
  }));
  // With write permission back, the deletion below fails because the folder still holds stays.txt.
  chmod(folder.c_str(), 0755);
  std::string message;
  test::AnswerModal("ok", &message);
  EXPECT_FALSE(DeleteFileChecked(dir_.path() + "/locked"));  // a folder with content
  EXPECT_NE(message.find(SprText(171)), std::string::npos) << message;
  EXPECT_NE(message.find(SprText(173)), std::string::npos);
}

}  // namespace
}  // namespace qb
