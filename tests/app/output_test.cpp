// The main window's output as a user drives it: a fixture with hostile names
// dropped on the window, a format chosen in the combo, save, print and
// clipboard clicked, the dialogs replaced by recorders. The files written
// are read back by outside programs (file, iconv, Python csv, openpyxl,
// xmllint, LibreOffice, ImageMagick, poppler).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/prog.h"
#include "tests/support/file_items.h"
#include "tests/app/window_drivers.h"
#include "app/storageformats.h"
#include "controls/linesview.h"
#include "controls/idcombobox.h"
#include "controls/imagescrollbox.h"
#include "core/fsanswer.h"
#include "core/safewrite.h"
#include "filelist/export/exportstream.h"
#include "filelist/export/exportcolumns.h"
#include "filelist/export/htmlexport.h"
#include "filelist/qt/filelistview.h"
#include "filelist/qt/imageprint.h"
#include "filelist/export/textexport.h"
#include "filelist/filelistfile.h"
#include "filelist/filelistmodel.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/settings_container_panel.h"
#include "framework/settings_object.h"
#include "tests/support/filelist_access.h"
#include "tests/support/fs_standins.h"
#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/python_module.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_seen.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::ChooseFormat;
using test::Drop;
using test::Lines;
using test::Recorder;

using test::Q;
using test::S;
using test::TempDir;


// The fixture's names: blanks, &, <, quotes and non-ASCII.
const std::vector<std::string>& FixtureNames() {
  static const std::vector<std::string> names = {
      "Tom & Jerry.mp3", "<img src=x onerror=\"alert(1)\">.txt", " lead blank.txt",
      "\xC3\x84rger.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt"};
  return names;
}
constexpr const char* kFolderName = "sub folder";


class OutputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::GuiApp();
    InstallProgramTexts();
    LoadLanguage(kLangEN);
  }
  void TearDown() override {
    SetSafeWriteFaultHook({});
    SetFsWaitViewFactory({});
    LoadLanguage(kLangEN);
  }

  static std::vector<std::string> MakeFixture(const TempDir& dir) {
    std::vector<std::string> paths;
    for (const auto& f : FixtureNames()) {
      test::WriteFile(dir.file(f), "content of " + f);
      paths.push_back(dir.file(f));
    }
    std::filesystem::create_directory(dir.file(kFolderName));
    paths.push_back(dir.file(kFolderName));
    return paths;
  }



  static void Click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  }

  // The fixture dropped with both include boxes ticked, the Path column off
  // (its text depends on the temporary folder), opening after creation off.
  std::unique_ptr<Tprog> FilledWindow(const TempDir& dir, Recorder& rec) {
    auto w = std::make_unique<Tprog>();
    rec.Install(*w);
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
    Click(w->cb_folders);
    Click(w->cb_openfileaftercreation);
    w->SC->Model().TabCheckBoxClick(5, false);
    Drop(*w, MakeFixture(dir));
    // The preview the adding asked for.
    EXPECT_TRUE(test::WaitForQt([&] { return !w->PreviewPending(); }));
    // Adding a folder may show its progress window; the shortcuts need the
    // main window active again.
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
    return w;
  }

  static void Save(Tprog& w, Recorder& rec, const std::string& path) {
    rec.Answer = path;
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
  }
};

// LibreOffice converts a file to CSV (UTF-8, comma, double quote) in a
// private profile, with a time limit; "" when it fails.
std::string ConvertToCsv(const TempDir& dir, const std::string& file, const std::string& filter) {
  const std::string out = dir.file("converted");
  std::filesystem::create_directory(out);
  const test::ToolRun run =
      test::RunTool("soffice -env:UserInstallation=file://" + dir.file("profile") + " --headless " +
                        (filter.empty() ? "" : "--infilter=" + test::ShellQuote(filter) + " ") +
                        "--convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76 --outdir " +
                        test::ShellQuote(out) + " " + test::ShellQuote(file) + " 2>&1",
                    180);
  if (run.status != 0) return "";
  const std::filesystem::path p(file);
  return test::ReadFile(out + "/" + p.stem().string() + ".csv");
}

// The first cells of each CSV row, read by Python's csv module.
std::string FirstCells(const TempDir& dir, const std::string& csvFile, const std::string& encoding,
                       const std::string& delimiter) {
  return test::RunPython(dir, "cells.py",
                         "import csv,sys\n"
                         "rows=list(csv.reader(open(sys.argv[1],newline='',encoding=sys.argv[2]),"
                         "delimiter=sys.argv[3]))\n"
                         "print(len(rows))\n"
                         "for r in rows: print(r[0] if r else '')\n",
                         {csvFile, encoding, delimiter});
}

// What every table of the fixture holds in its Name column: the caption,
// then the entries in list order.
std::string ExpectedNameColumn(Tprog& w) {
  std::string out = std::to_string(w.List().GetItemCount() + 1) + "\nName\n";
  for (std::int32_t i = 0; i < w.List().GetItemCount(); ++i)
    out += GetExportCellText(w.List(), i, flvColName) + "\n";
  return out;
}

// ---- One table over the ten formats ------------------------------------------

TEST_F(OutputTest, EveryFormatGoesThroughItsDialogWriterAndClipboard) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  TFileListModel& list = w->List();
  ASSERT_EQ(list.GetItemCount(), 6);
  enum Clip { kText, kImage, kPrintImage };
  struct Case {
    std::int32_t Format;
    const char* Ext;
    const char* Proposed;
    const char* Magic;  // the file's first bytes
    Clip Clipboard;
    std::string (*Text)(const TFileListModel&);  // the clipboard's routine
  };
  const auto txt = [](const TFileListModel& l) { std::string s; ExportTXT(l, s); return s; };
  const auto csv = [](const TFileListModel& l) { std::string s; ExportCSV(l, s); return s; };
  const auto html = [](const TFileListModel& l) { std::string s; ExportHTML(l, s); return s; };
  const auto tabs = [](const TFileListModel& l) { std::string s; ExportTabSeparated(l, s); return s; };
  const auto dif = [](const TFileListModel& l) { std::string s; ExportDIFText(l, s); return s; };
  const Case cases[] = {
      {sfTXT, "TXT", "File List", "Name", kText, txt},
      {sfHTML, "HTML", "filelist", "<", kText, html},
      {sfCSV, "CSV", "filelist", "Name", kText, csv},
      {sfXLSX, "XLSX", "filelist", "PK\x03\x04", kText, tabs},
      {sfODS, "ODS", "filelist", "PK\x03\x04", kText, tabs},
      {sfDIF, "DIF", "filelist", "TABLE", kText, dif},
      {sfPNG, "PNG", "filelist", "\x89PNG", kImage, nullptr},
      {sfJPG, "JPG", "filelist", "\xFF\xD8\xFF", kImage, nullptr},
      {sfBMP, "BMP", "filelist", "BM", kImage, nullptr},
      {sfPrint, "", "", "%PDF", kPrintImage, nullptr},
  };
  const QImage bitmap = RenderToImageAndPrintObj(list, kRenderBitmap)->GetBitmap().copy();
  const QImage printLayout = RenderToImageAndPrintObj(list, kRenderMeasured)->GetBitmap().copy();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Format);
    ChooseFormat(*w, c.Format);
    rec.Saves.clear();
    rec.PrintDialogs = 0;
    const std::string path = out.file("list." + std::string(c.Format == sfPrint ? "pdf" : c.Ext));
    rec.PdfPath = c.Format == sfPrint ? path : "";
    Save(*w, rec, path);
    if (c.Format == sfPrint) {
      EXPECT_TRUE(rec.Saves.empty());
      EXPECT_EQ(rec.PrintDialogs, 1);
    } else {
      ASSERT_EQ(rec.Saves.size(), 1u);
      EXPECT_EQ(rec.Saves[0].Proposed, c.Proposed);
      EXPECT_EQ(rec.Saves[0].Extension, c.Ext);
      EXPECT_TRUE(rec.Saves[0].AskOverwrite);  // the images ask as well
      EXPECT_EQ(rec.PrintDialogs, 0);
    }
    EXPECT_TRUE(rec.Errors.empty()) << (rec.Errors.empty() ? "" : rec.Errors[0]);
    const std::string bytes = test::ReadFile(path);
    EXPECT_EQ(bytes.rfind(c.Magic, 0), 0u) << bytes.substr(0, 16);
    // The writer: the text formats hold the routine's text, the lossless
    // images the list's bitmap pixel for pixel.
    if (c.Format == sfTXT || c.Format == sfCSV || c.Format == sfHTML) {
      EXPECT_EQ(bytes, c.Text(list));
    } else if (c.Format == sfPNG || c.Format == sfBMP) {
      EXPECT_EQ(QImage(Q(path)).convertToFormat(QImage::Format_RGB32),
                bitmap.convertToFormat(QImage::Format_RGB32));
    } else if (c.Format == sfJPG) {
      EXPECT_EQ(QImage(Q(path)).size(), bitmap.size());
    }

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(w->bt_clipbrd, Qt::LeftButton);
    const QImage clipped = QGuiApplication::clipboard()->image();
    switch (c.Clipboard) {
      case kText:
        EXPECT_TRUE(clipped.isNull());
        EXPECT_EQ(S(QGuiApplication::clipboard()->text()), c.Text(list));
        break;
      case kImage: EXPECT_EQ(clipped.size(), bitmap.size()); break;
      case kPrintImage: EXPECT_EQ(clipped.size(), printLayout.size()); break;
    }
  }
  // Ctrl+P prints whatever format is chosen. A shortcut reaches only the
  // active window: the work windows of the saves above may still be handing
  // the activation back on a busy machine.
  ChooseFormat(*w, sfCSV);
  rec.PrintDialogs = 0;
  rec.PdfPath = out.file("ctrlp.pdf");
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
  QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(rec.PrintDialogs, 1);
  EXPECT_EQ(test::ReadFile(rec.PdfPath).rfind("%PDF", 0), 0u);
  // A cancelled print dialog prints nothing.
  rec.PdfPath.clear();
  QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(rec.PrintDialogs, 2);
  EXPECT_TRUE(rec.Errors.empty());
}

// ---- Messages before any output ----------------------------------------------

TEST_F(OutputTest, EmptyListAndNoColumnStopEveryCommandWithTheirMessage) {
  const std::string emptyText =
      "With your current settings, no export is possible.\r\n\r\n"
      "Please add at least one file or one folder to the list.";
  const std::string noColumnText =
      "With your current settings, no export is possible.\r\n\r\n"
      "Please select at least one column for the export from the section \"Columns\".";
  struct Command {
    const char* Name;
    std::function<void(Tprog&)> Do;
  };
  const Command commands[] = {
      {"save button", [](Tprog& w) { QTest::mouseClick(w.bt_save, Qt::LeftButton); }},
      {"Ctrl+S", [](Tprog& w) { QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier); }},
      {"Ctrl+P", [](Tprog& w) { QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier); }},
      {"clipboard button", [](Tprog& w) { QTest::mouseClick(w.bt_clipbrd, Qt::LeftButton); }},
      {"Shift+Ctrl+C",
       [](Tprog& w) { QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); }},
  };
  TempDir dir, out;
  test::WriteFile(dir.file("one.txt"), "1");
  for (bool withEntry : {false, true}) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(command.Name) + (withEntry ? ", no column" : ", empty list"));
      Recorder rec;
      Tprog w;
      rec.Install(w);
      rec.Answer = out.file("never.txt");
      rec.PdfPath = out.file("never.pdf");
      w.show();
      w.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w, test::BudgetMs(10)));
      if (withEntry) {
        w.AddPaths({dir.file("one.txt")});
        for (std::int32_t tab : {1, 2, 4, 5}) w.SC->Model().TabCheckBoxClick(tab, false);
        ASSERT_TRUE(w.List().Options().ExportColumns.empty());
      }
      QGuiApplication::clipboard()->setText("untouched");
      command.Do(w);
      ASSERT_EQ(rec.Errors.size(), 1u);
      EXPECT_EQ(rec.Errors[0], withEntry ? noColumnText : emptyText);
      EXPECT_TRUE(rec.Saves.empty());
      EXPECT_EQ(rec.PrintDialogs, 0);
      EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "untouched");
      EXPECT_FALSE(std::filesystem::exists(rec.Answer));
      EXPECT_FALSE(std::filesystem::exists(rec.PdfPath));
    }
  }
}

// Reading still running: the question names each category, attributes too;
// Cancel writes nothing, Yes writes the list as far as it was read.
TEST_F(OutputTest, UnfinishedReadingAsksAndListsTheCategories) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  TFileListModel& list = w->List();
  list.MutableReaderState(flvReaderCheckSums).ReaderRunning = true;
  Save(*w, rec, out.file("list.txt"));
  ASSERT_EQ(rec.Questions.size(), 1u);
  EXPECT_EQ(rec.Questions[0],
            "There has not yet been read out all necessary information from the files. "
            "Therefore, a full export is not possible at the moment.\r\n\r\n"
            "Missing Information: \r\n- Check Sums\r\n\r\n"
            "Do you want to save the unfinished list?");
  EXPECT_TRUE(rec.Saves.empty());
  EXPECT_FALSE(std::filesystem::exists(out.file("list.txt")));
  rec.Yes = true;
  Save(*w, rec, out.file("list.txt"));
  ASSERT_EQ(rec.Saves.size(), 1u);
  std::string txt;
  ExportTXT(w->List(), txt);
  EXPECT_EQ(test::ReadFile(out.file("list.txt")), txt);

  // Only attributes pending: the question still names what is missing.
  list.MutableReaderState(flvReaderCheckSums).ReaderRunning = false;
  list.MutableReaderState(flvReaderAttributes).ReaderRequested = true;
  rec.Yes = false;
  QTest::mouseClick(w->bt_clipbrd, Qt::LeftButton);
  ASSERT_EQ(rec.Questions.size(), 3u);
  EXPECT_NE(rec.Questions[2].find("\r\n- " + SprText(329) + "\r\n"), std::string::npos)
      << rec.Questions[2];
  // Several: in the fixed order.
  list.MutableReaderState(flvReaderAudio).ReaderRunning = true;
  list.MutableReaderState(flvReaderVolume).ReaderRunning = true;
  QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
  ASSERT_EQ(rec.Questions.size(), 4u);
  EXPECT_NE(rec.Questions[3].find(": \r\n- Audio Information\r\n- " + SprText(329) +
                                  "\r\n- Data Medium Information\r\n\r\n"),
            std::string::npos)
      << rec.Questions[3];
  EXPECT_EQ(rec.PrintDialogs, 0);
}

// ---- Folder, overwrite, opening ----------------------------------------------

TEST_F(OutputTest, SaveFolderIsRememberedAndOnlyWrittenFilesOpen) {
  TempDir dir, first, second;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  Save(*w, rec, first.file("a.txt"));
  EXPECT_EQ(w->InitialDirSave, first.path());
  ChooseFormat(*w, sfPNG);
  Save(*w, rec, second.file("b.png"));
  ASSERT_EQ(rec.Saves.size(), 2u);
  EXPECT_EQ(rec.Saves[1].Dir, first.path());
  EXPECT_EQ(w->InitialDirSave, second.path());
  EXPECT_TRUE(rec.Opened.empty());  // the box is not ticked

  Click(w->cb_openfileaftercreation);
  ASSERT_TRUE(w->cb_openfileaftercreation->isChecked());
  Save(*w, rec, second.file("c.png"));
  EXPECT_EQ(rec.Saves.back().Dir, second.path());
  ASSERT_EQ(rec.Opened.size(), 1u);
  EXPECT_EQ(rec.Opened[0], second.file("c.png"));
  // Cancelled: nothing written, nothing opened, the folder unchanged.
  Save(*w, rec, "");
  EXPECT_EQ(rec.Opened.size(), 1u);
  EXPECT_EQ(w->InitialDirSave, second.path());

  // A writer that fails: text 154, the old file byte for byte, not opened
  // although a file of that name exists.
  for (std::int32_t format : {sfTXT, sfCSV, sfHTML, sfXLSX, sfODS, sfDIF, sfPNG, sfJPG, sfBMP}) {
    SCOPED_TRACE(format);
    ChooseFormat(*w, format);
    const std::string path = second.file("old." + std::string(StorageFormatInfo(format).Extension));
    test::WriteFile(path, "the old bytes");
    rec.Errors.clear();
    SetSafeWriteFaultHook([](std::uint64_t) { return true; });
    Save(*w, rec, path);
    SetSafeWriteFaultHook({});
    ASSERT_EQ(rec.Errors.size(), 1u);
    EXPECT_EQ(rec.Errors[0].rfind("File could not be created.", 0), 0u) << rec.Errors[0];
    EXPECT_TRUE(test::SameLines(test::ReadFile(path), "the old bytes"));
    EXPECT_EQ(rec.Opened.size(), 1u);
  }
}

// The list saved onto a link that another user put into a shared folder
// (sticky, everybody may write): in every format the save is refused with
// the link named, in the window's language, and the file behind it stays.
TEST_F(OutputTest, SaveOntoAnotherUsersLinkInASharedFolderIsRefused) {
  TempDir dir, place;
  const std::string shared = place.file("shared"), kept = place.file("important.txt");
  ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  test::WriteFile(kept, "the old bytes");
  const std::string link = shared + "/out";
  ASSERT_EQ(::symlink(kept.c_str(), link.c_str()), 0);
  QB_REQUIRE_CAPABILITY(::lchown(link.c_str(), ::geteuid() == 65534 ? 65533 : 65534, static_cast<gid_t>(-1)) == 0,
                        "a link of another owner (lchown, as root)");
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  for (std::int32_t format : {sfTXT, sfCSV, sfHTML, sfXLSX, sfODS, sfDIF, sfPNG, sfJPG, sfBMP}) {
    SCOPED_TRACE(format);
    const int language = format == sfTXT ? kLangEN : kLangDE;
    LoadLanguage(language);
    ChooseFormat(*w, format);
    rec.Errors.clear();
    Save(*w, rec, link);
    ASSERT_EQ(rec.Errors.size(), 1u);
    EXPECT_EQ(rec.Errors[0].rfind(SprText(154), 0), 0u) << rec.Errors[0];
    EXPECT_NE(rec.Errors[0].find(SafeWriteLinkRefusedMessage(link)), std::string::npos) << rec.Errors[0];
    EXPECT_TRUE(test::SameLines(test::ReadFile(kept), "the old bytes"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1);
}

// ---- A share that answers slowly ------------------------------------------------

// Every output onto a share that takes 100 ms for each call, reached
// through a link in the home folder: the same bytes as on the local disk
// (the PDF the same text), no message, never "does not respond". The
// silence is the program's own (5 s), as budgets grow: a wait is said
// silent when the whole of it outlasts the silence, and a save there takes
// more than a second, whatever the build.
TEST_F(OutputTest, OnASlowShareEveryOutputIsTheLocalOne) {
  TempDir dir, local, served;
  test::SlowShare share(served.path(), 100);
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  test::TestHome home;
  const std::string nas = home.Link("nas", share.Path());
  auto seen = std::make_shared<test::WaitSeen>();
  SetFsWaitViewFactory([seen] { return std::make_unique<test::CountingWaitView>(seen); });
  const ScopedFsSilentAfter silence(test::Budget(5));
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  for (std::int32_t format : {sfTXT, sfCSV, sfHTML, sfXLSX, sfODS, sfDIF, sfPNG, sfJPG, sfBMP}) {
    const std::string name = std::string("list.") + StorageFormatInfo(format).Extension;
    SCOPED_TRACE(name);
    ChooseFormat(*w, format);
    Save(*w, rec, local.file(name));
    Save(*w, rec, nas + "/" + name);
    EXPECT_TRUE(test::SameLines(test::ReadFile(served.file(name)), test::ReadFile(local.file(name))));
  }
  ChooseFormat(*w, sfPrint);
  for (const std::string& pdf : {local.file("list.pdf"), nas + "/list.pdf"}) {
    rec.PdfPath = pdf;
    QTest::mouseClick(w->bt_save, Qt::LeftButton);
  }
  EXPECT_TRUE(rec.Errors.empty()) << rec.Errors.front();
  // The list file written there and read back.
  TFileListFileReport report;
  ASSERT_TRUE(ExportFileList(w->List(), local.file("list.qbl"), &report)) << report.Error;
  ASSERT_TRUE(ExportFileList(w->List(), nas + "/list.qbl", &report)) << report.Error;
  EXPECT_EQ(test::ReadFile(served.file("list.qbl")), test::ReadFile(local.file("list.qbl")));
  TFileListModel back;
  ASSERT_TRUE(ImportFileList(back, nas + "/list.qbl", true, &report)) << report.Error;
  // Its files, the folder's line left out as on reading any list.
  EXPECT_EQ(back.GetItemCount(), static_cast<std::int32_t>(FixtureNames().size()));
  // The settings saved there and loaded from there.
  TSettingsObj& so = w->SP->SettingsObj();
  std::vector<TSettingsMessage> messages;
  so.OnMessage = [&](const TSettingsMessage& m) { messages.push_back(m); };
  ASSERT_TRUE(so.SaveSettings(2, local.file("mine.qbs"), false));
  ASSERT_TRUE(so.SaveSettings(2, nas + "/mine.qbs", false));
  EXPECT_EQ(test::ReadFile(served.file("mine.qbs")), test::ReadFile(local.file("mine.qbs")));
  EXPECT_TRUE(so.LoadSettings(nas + "/mine.qbs", false));
  EXPECT_TRUE(messages.empty()) << messages.front().Text;
  SetFsWaitViewFactory({});
  EXPECT_EQ(seen->silent, 0) << "a slow share was said not to respond";

  QB_REQUIRE_TOOL("pdftotext");
  EXPECT_EQ(test::RunCommandAndErrors("pdftotext -layout " + test::ShellQuote(served.file("list.pdf")) + " -"),
            test::RunCommandAndErrors("pdftotext -layout " + test::ShellQuote(local.file("list.pdf")) + " -"));
}

// On a share that takes a second for each call the window's loop is never
// held by a call there: a save, a list file and a settings file written
// and read with the loop turning, the wait shown with its path.
TEST_F(OutputTest, OnAVerySlowShareTheWindowKeepsTurning) {
  TempDir dir, served;
  test::SlowShare share(served.path(), 1000);
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  test::TestHome home;
  const std::string nas = home.Link("nas", share.Path());
  auto seen = std::make_shared<test::WaitSeen>();
  SetFsWaitViewFactory([seen] { return std::make_unique<test::CountingWaitView>(seen); });
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  test::LoopLatenessProbe probe;
  Save(*w, rec, nas + "/list.txt");
  TFileListFileReport report;
  EXPECT_TRUE(ExportFileList(w->List(), nas + "/list.qbl", &report)) << report.Error;
  // Imported into a list of a window, which turns the loop while it waits.
  TFileListView backView;
  TFileListModel& back = backView.List();
  EXPECT_TRUE(ImportFileList(back, nas + "/list.qbl", true, &report)) << report.Error;
  TSettingsObj& so = w->SP->SettingsObj();
  EXPECT_TRUE(so.SaveSettings(2, nas + "/mine.qbs", false));
  EXPECT_TRUE(so.LoadSettings(nas + "/mine.qbs", false));
  SetFsWaitViewFactory({});
  EXPECT_LE(probe.Longest(), probe.Allowed(0.1)) << "the loop was held";
  EXPECT_TRUE(rec.Errors.empty()) << rec.Errors.front();
  EXPECT_FALSE(test::ReadFile(served.file("list.txt")).empty());
  EXPECT_EQ(back.GetItemCount(), static_cast<std::int32_t>(FixtureNames().size()));
  EXPECT_EQ(seen->shown, 5);
}

// ---- The hostile fixture in the memo -------------------------------------------

TEST_F(OutputTest, HostileNamesInTheMemoEqualTheGoldenText) {
  TempDir dir;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  EXPECT_EQ(S(w->la_files_caption->text()), "Files and Folders (6)");
  const std::string golden = test::ReadFile(std::string(QB_TEST_DATA_DIR) + "/app/hostile_list.txt");
  ASSERT_FALSE(golden.empty());
  std::string txt;
  ASSERT_TRUE(ExportTXT(w->List(), txt));
  EXPECT_EQ(txt, golden);
  EXPECT_EQ(w->memo_preview->Text(), Lines(golden));
}

// ---- Text encodings and fonts from the export pages ----------------------------

TEST_F(OutputTest, TextFormatsUseTheirEncodingBomAndMemoFont) {
  std::map<std::int32_t, TTextFileEncoding> encodings = {
      {sfTXT, {1252, false}}, {sfCSV, {65001, true}}, {sfHTML, {1200, true}}};
  std::map<std::int32_t, TPreviewFontSetting> fonts = {
      {sfTXT, {true, "DejaVu Sans Mono", 15}}, {sfDIF, {true, "DejaVu Sans Mono", 15}},
      {sfCSV, {true, "Liberation Mono", 0}},   {sfHTML, {true, "DejaVu Serif", 9}}};
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  w->ExportEncoding = [&](std::int32_t format) { return encodings[format]; };
  w->PreviewFont = [&](std::int32_t format) { return fonts[format]; };
  const QFont defaultFont = w->memo_preview->font();
  struct Font {
    std::int32_t Format;
    const char* Family;
    int PointSize;  // 0: the default's
  };
  for (const Font& f : {Font{sfCSV, "Liberation Mono", 0}, Font{sfHTML, "DejaVu Serif", 9},
                        Font{sfDIF, "DejaVu Sans Mono", 15}, Font{sfTXT, "DejaVu Sans Mono", 15}}) {
    SCOPED_TRACE(f.Format);
    ChooseFormat(*w, f.Format);
    EXPECT_EQ(S(w->memo_preview->font().family()), f.Family);
    EXPECT_EQ(w->memo_preview->font().pointSize(), f.PointSize ? f.PointSize : defaultFont.pointSize());
  }
  // A change of the CSV font while TXT is chosen waits for CSV.
  ChooseFormat(*w, sfTXT);
  fonts[sfCSV] = {true, "DejaVu Serif", 11};
  w->CreatePreview();
  EXPECT_EQ(S(w->memo_preview->font().family()), "DejaVu Sans Mono");
  ChooseFormat(*w, sfCSV);
  EXPECT_EQ(S(w->memo_preview->font().family()), "DejaVu Serif");
  EXPECT_EQ(w->memo_preview->font().pointSize(), 11);

  // TXT: Windows-1252 without mark; CSV: UTF-8 with mark; HTML: UTF-8
  // without mark whatever the reader says.
  ChooseFormat(*w, sfTXT);
  Save(*w, rec, out.file("list.txt"));
  ChooseFormat(*w, sfCSV);
  Save(*w, rec, out.file("list.csv"));
  ChooseFormat(*w, sfHTML);
  Save(*w, rec, out.file("list.html"));
  ASSERT_TRUE(rec.Errors.empty());
  const std::string txt = test::ReadFile(out.file("list.txt"));
  const std::string csv = test::ReadFile(out.file("list.csv"));
  const std::string html = test::ReadFile(out.file("list.html"));
  std::string csvText, htmlText;
  ExportCSV(w->List(), csvText);
  ExportHTML(w->List(), htmlText);
  EXPECT_EQ(csv, "\xEF\xBB\xBF" + csvText);
  EXPECT_EQ(html, htmlText);
  EXPECT_NE(txt.find("\xC4rger"), std::string::npos);  // Ä in Windows-1252
  EXPECT_NE(txt.find("??.txt"), std::string::npos);     // CJK has no code there

  QB_REQUIRE_TOOL("file");
  QB_REQUIRE_TOOL("iconv");
  const auto kind = [](const std::string& path) {
    // Without its CSV test `file` names the encoding of the CSV file too.
    return test::RunCommandAndErrors("file -b -e csv " + test::ShellQuote(path));
  };
  EXPECT_NE(kind(out.file("list.csv")).find("UTF-8 (with BOM)"), std::string::npos)
      << kind(out.file("list.csv"));
  EXPECT_NE(kind(out.file("list.txt")).find("ISO-8859"), std::string::npos)
      << kind(out.file("list.txt"));
  EXPECT_EQ(kind(out.file("list.txt")).find("UTF-8"), std::string::npos);
  EXPECT_EQ(kind(out.file("list.html")).find("BOM"), std::string::npos);
  // The Windows-1252 bytes read back as the UTF-8 export, CJK as "?".
  encodings[sfTXT] = {65001, false};
  std::string utf8;
  ExportTXT(w->List(), utf8);
  const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC";
  const std::size_t at = utf8.find(cjk);
  ASSERT_NE(at, std::string::npos);
  // Every stored character is one column: the two wide characters become
  // two "?", and the name's padding takes the two columns they gave up.
  utf8.replace(at, cjk.size(), "??");
  utf8.insert(utf8.find(".txt", at) + 4, "  ");
  EXPECT_EQ(test::RunCommandAndErrors("iconv -f CP1252 -t UTF-8 " + test::ShellQuote(out.file("list.txt"))), utf8);
}

// Without replaced readers the window's own settings decide: the code page
// and mark of the text page, the preview font of the CSV page.
TEST_F(OutputTest, ExportPagesOfTheWindowSettingsReachSaveAndMemo) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  ASSERT_NE(w->SP, nullptr);
  TSettingsObj& so = w->SP->SettingsObj();
  so.SetCustomValue(fsTextEncoding, "win1252");
  so.SetCustomValue(fsTextBOM, "0");
  so.SetCustomValue(fsCSVBOM, "1");
  so.SetCustomValue(fsCSVPreviewFontName, "DejaVu Serif");
  so.SetCustomValue(fsCSVPreviewFontSize, "13");
  ChooseFormat(*w, sfCSV);
  EXPECT_EQ(S(w->memo_preview->font().family()), "DejaVu Serif");
  EXPECT_EQ(w->memo_preview->font().pointSize(), 13);
  Save(*w, rec, out.file("list.csv"));
  ChooseFormat(*w, sfTXT);
  Save(*w, rec, out.file("list.txt"));
  ASSERT_TRUE(rec.Errors.empty());
  EXPECT_EQ(test::ReadFile(out.file("list.csv")).rfind("\xEF\xBB\xBF", 0), 0u);
  const std::string txt = test::ReadFile(out.file("list.txt"));
  EXPECT_NE(txt.find("\xC4rger"), std::string::npos);
  EXPECT_EQ(txt.find("\xC3\x84rger"), std::string::npos);
}

// ---- Files read back by outside programs ----------------------------------------

TEST_F(OutputTest, CsvReadByPythonAndHtmlByXmllint) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  ChooseFormat(*w, sfCSV);
  Save(*w, rec, out.file("list.csv"));
  ChooseFormat(*w, sfHTML);
  Save(*w, rec, out.file("list.html"));
  ASSERT_TRUE(rec.Errors.empty());
  const std::string html = test::ReadFile(out.file("list.html"));
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror="), std::string::npos);
  EXPECT_NE(html.find("Tom &amp; Jerry"), std::string::npos);

  QB_REQUIRE_TOOL("python3");
  EXPECT_EQ(FirstCells(out, out.file("list.csv"), "utf-8",
                       w->List().Options().ExportFormatInfo.CSVFieldSeparator),
            ExpectedNameColumn(*w));
  QB_REQUIRE_TOOL("xmllint");
  int status = -1;
  const std::string lint =
      test::RunCommandAndErrors("xmllint --html --noout " + test::ShellQuote(out.file("list.html")), &status);
  EXPECT_EQ(status, 0) << lint;
  EXPECT_EQ(lint, "");
}

TEST_F(OutputTest, XlsxReadByOpenpyxlWithTheFrozenHeader) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  w->List().MutableOptions().ExportFormatInfo.SpreadsheetFixedHeader = true;
  ChooseFormat(*w, sfXLSX);
  Save(*w, rec, out.file("list.xlsx"));
  ASSERT_TRUE(rec.Errors.empty());
  QB_REQUIRE_PYTHON_MODULE(python, "openpyxl");
  const std::string script =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
      "print(ws.freeze_panes)\n"
      "rows=list(ws.iter_rows(values_only=True))\n"
      "print(len(rows))\n"
      "for r in rows: print(r[0])\n";
  test::WriteFile(out.file("read.py"), script);
  const std::string got =
      test::RunCommandAndErrors(python + " -W ignore " + test::ShellQuote(out.file("read.py")) + " " +
                                test::ShellQuote(out.file("list.xlsx")));
  EXPECT_EQ(got, "A2\n" + ExpectedNameColumn(*w));
}

TEST_F(OutputTest, OdsAndDifConvertedByLibreOffice) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  ChooseFormat(*w, sfODS);
  Save(*w, rec, out.file("list.ods"));
  ChooseFormat(*w, sfDIF);
  Save(*w, rec, out.file("list.dif"));
  ASSERT_TRUE(rec.Errors.empty());
  QB_REQUIRE_TOOL("soffice");
  QB_REQUIRE_TOOL("python3");
  for (const auto& [file, filter] : {std::pair<std::string, std::string>{"list.ods", ""},
                                     {"list.dif", "DIF:76"}}) {
    SCOPED_TRACE(file);
    const std::string csv = ConvertToCsv(out, out.file(file), filter);
    ASSERT_FALSE(csv.empty());
    test::WriteFile(out.file(file + ".csv"), csv);
    EXPECT_EQ(FirstCells(out, out.file(file + ".csv"), "utf-8", ","), ExpectedNameColumn(*w));
  }
}

TEST_F(OutputTest, ImagesIdentifiedAndPrintReadFromThePdf) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  for (std::int32_t format : {sfPNG, sfJPG, sfBMP}) {
    ChooseFormat(*w, format);
    Save(*w, rec, out.file(std::string("list.") + StorageFormatInfo(format).StrId));
  }
  ChooseFormat(*w, sfPrint);
  rec.PdfPath = out.file("list.pdf");
  QTest::mouseClick(w->bt_save, Qt::LeftButton);
  ASSERT_TRUE(rec.Errors.empty());
  // The preview shows the image the file holds (the list is below the cap).
  ChooseFormat(*w, sfPNG);
  const QImage preview = w->imagescrollbox_preview->Picture();
  EXPECT_EQ(w->PreviewRows, w->PreviewTotalRows);

  QB_REQUIRE_TOOL("identify");
  const std::string size = std::to_string(preview.width()) + "x" + std::to_string(preview.height());
  for (const auto& [file, type] : {std::pair<std::string, std::string>{"list.png", "PNG"},
                                   {"list.jpg", "JPEG"},
                                   {"list.bmp", "BMP3"}}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(test::RunCommandAndErrors("identify -format '%m %wx%h' " + test::ShellQuote(out.file(file))),
              type + " " + size);
  }
  EXPECT_EQ(test::RunCommandAndErrors("identify -format %Q " + test::ShellQuote(out.file("list.jpg"))), "100");

  QB_REQUIRE_TOOL("pdfinfo");
  QB_REQUIRE_TOOL("pdftotext");
  const std::string info = "\n" + test::RunCommandAndErrors("pdfinfo " + test::ShellQuote(rec.PdfPath));
  const auto field = [&info](const std::string& name) {
    const std::size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos) return std::string();
    const std::size_t from = info.find_first_not_of(' ', at + name.size() + 2);
    return info.substr(from, info.find('\n', from) - from);
  };
  EXPECT_EQ(field("Title"), "File List") << info;
  EXPECT_EQ(field("Pages"), "1") << info;
  EXPECT_EQ(field("Page size"), "595 x 842 pts (A4)") << info;
  const std::string text = test::RunCommandAndErrors("pdftotext -layout " + test::ShellQuote(rec.PdfPath) + " -");
  for (const std::string& name : {std::string("Tom & Jerry.mp3"), std::string("\xC3\x84rger.txt"),
                                  std::string("<img src=x onerror=\"alert(1)\">.txt"),
                                  std::string(kFolderName)})
    EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
}

// ---- The capped image preview ---------------------------------------------------

TEST_F(OutputTest, ImagePreviewDrawsTheCapAndSaysSo) {
  Recorder rec;
  Tprog w;
  rec.Install(w);
  TFileListModel& list = w.List();
  const int rows = kPreviewImageRowCap * 3;
  for (int i = 0; i < rows; ++i) {
    test::FileListModelAccess::AppendEntry(
        list, test::Entry("/data/file " + std::to_string(i) + ".txt", 0, 1));
  }
  list.RefreshItemCount();
  for (std::int32_t format : {sfPNG, sfPrint}) {
    SCOPED_TRACE(format);
    ChooseFormat(w, format);
    EXPECT_EQ(w.PreviewRows, kPreviewImageRowCap);
    EXPECT_EQ(w.PreviewTotalRows, rows);
    EXPECT_EQ(S(w.la_preview_caption->text()),
              "Preview  (" + std::to_string(kPreviewImageRowCap) + " / " + std::to_string(rows) +
                  " Lines)");
    const QImage full =
        RenderToImageAndPrintObj(list, format == sfPNG ? kRenderBitmap : kRenderMeasured)->GetBitmap();
    const QImage shown = w.imagescrollbox_preview->Picture();
    EXPECT_LE(shown.width(), full.width());  // the longest names are not among the first rows
    EXPECT_LT(shown.height(), full.height() / 2);
    EXPECT_LE(shown.height(), 20000);
  }
  ChooseFormat(w, sfTXT);
  EXPECT_EQ(S(w.la_preview_caption->text()), "Preview");
}

// ---- The whole text preview ---------------------------------------------------

// A list longer than the old cap of 10,000 rows: every text format's
// preview holds every row, Ctrl+End brings the last row into view, and
// Select All and Copy there puts the saved file's text on the clipboard
// (DIF: the DIF text).
// The caption names no count.
TEST_F(OutputTest, TextPreviewShowsEveryLineAndCopiesTheSavedText) {
  Recorder rec;
  Tprog w;
  rec.Install(w);
  w.cb_openfileaftercreation->setChecked(false);
  w.resize(900, 700);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TempDir out;
  TFileListModel& list = w.List();
  const int rows = 10003;
  for (int i = 0; i < rows; ++i)
    test::FileListModelAccess::AppendEntry(
        list, test::Entry("/data/file " + std::to_string(i) + ".txt", i, 1));
  const std::string widest = std::string(80, 'w') + ".txt";
  list.ChangeEntry(rows - 1, [&](TFileListViewItem& it) { it.FullPath = "/data/" + widest; });
  list.RefreshItemCount();
  for (std::int32_t format : {sfCSV, sfHTML, sfDIF, sfTXT}) {
    SCOPED_TRACE(StorageFormatInfo(format).StrId);
    ChooseFormat(w, format);
    EXPECT_EQ(w.PreviewRows, rows);
    EXPECT_EQ(w.PreviewTotalRows, rows);
    EXPECT_EQ(S(w.la_preview_caption->text()), "Preview");
    TLinesView& memo = *w.memo_preview;
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    int line = -1, pos = -1;
    memo.CaretPosition(line, pos);
    ASSERT_EQ(line, memo.LineCount() - 1);
    EXPECT_TRUE(memo.viewport()->rect().contains(memo.CursorRect()));
    EXPECT_EQ(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
    bool lastRowShown = false;
    for (std::int64_t i = memo.FirstVisibleLine(); i <= line; ++i)
      lastRowShown = lastRowShown || memo.Line(i).find(widest) != std::string_view::npos;
    EXPECT_TRUE(lastRowShown);

    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    const std::string file = out.file(std::string("list.") + StorageFormatInfo(format).StrId);
    Save(w, rec, file);
    ASSERT_TRUE(rec.Errors.empty());
    std::string saved = test::ReadFile(file);
    if (saved.rfind("\xEF\xBB\xBF", 0) == 0) saved.erase(0, 3);
    ASSERT_NE(saved.find(widest), std::string::npos);
    // DIF shows and copies its DIF text, which leaves out the caption row
    // of the sheet the DIF file holds.
    std::string copied = saved;
    if (format == sfDIF) {
      ASSERT_TRUE(ExportDIFText(list, copied));
    }
    EXPECT_TRUE(S(QGuiApplication::clipboard()->text()) == copied) << "the clipboard holds another text";
    if (format != sfTXT) continue;
    // Line by line the preview is the file (widths from every row).
    std::vector<std::string> savedLines;
    for (std::size_t from = 0; from <= saved.size();) {
      const std::size_t at = saved.find("\r\n", from);
      savedLines.push_back(saved.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) break;
      from = at + 2;
    }
    ASSERT_EQ(memo.LineCount(), static_cast<std::int64_t>(savedLines.size()));
    for (std::int64_t i = 0; i < memo.LineCount(); ++i)
      ASSERT_EQ(std::string(memo.Line(i)), savedLines[static_cast<std::size_t>(i)]) << "line " << i;
    EXPECT_GE(savedLines[2].size(), widest.size()) << "padded for the widest name";
  }
}

// Under Xvfb (its own CTest entry): what another X client pastes.
TEST_F(OutputTest, XServerClipboardTextAndImage) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the xcb platform";
  QB_REQUIRE_TOOL("xclip");
  TempDir dir;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  const auto served = [](const std::string& args) {
    return QByteArray::fromStdString(test::RunServed("xclip -selection clipboard -o" + args).output);
  };
  ChooseFormat(*w, sfDIF);
  QTest::mouseClick(w->bt_clipbrd, Qt::LeftButton);
  std::string dif;
  ExportDIFText(w->List(), dif);
  EXPECT_EQ(served("").toStdString(), dif);
  ChooseFormat(*w, sfPNG);
  QTest::mouseClick(w->bt_clipbrd, Qt::LeftButton);
  QImage got;
  ASSERT_TRUE(got.loadFromData(served(" -t image/png"), "PNG"));
  EXPECT_EQ(got.size(), w->imagescrollbox_preview->Picture().size());
}

}  // namespace
}  // namespace qb
