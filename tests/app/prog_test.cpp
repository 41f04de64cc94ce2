// The main window driven as a user drives it: files dropped on it, the
// format chosen in the combo, save, print and clipboard clicked, with the
// dialogs replaced by recorders. Set QB_APP_SCREENSHOTS to a folder to keep
// a picture of the window per preview kind, in English and Arabic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QAbstractItemModel>
#include <QTableView>
#include <QSplitter>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/prog.h"
#include "app/settingstree.h"
#include "app/storageformats.h"
#include "controls/linesview.h"
#include "controls/collapsiblesplitterpanel.h"
#include "controls/rawpanel.h"
#include "controls/idcombobox.h"
#include "controls/imagecheckbox.h"
#include "controls/imagescrollbox.h"
#include "core/safewrite.h"
#include "framework/qt/settings_container_panel.h"
#include "filelist/export/exportcolumns.h"
#include "filelist/export/textexport.h"
#include "framework/orl_prog_obj.h"
#include "tests/app/app_env.h"
#include "tests/app/window_drivers.h"
#include "tests/support/export_oracles.h"
#include "tests/support/qt_wait.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"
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



// Drives a Tprog with clicks, key presses and drops, then compares its previews, saved files and
// clipboard with what the export functions return for the same list. FilledWindow is the usual
// start: it installs the Recorder first, so a save dialog is answered from rec.Answer and what the
// window asked for is read from rec.Saves, rec.Errors and rec.Opened. A preview can lag behind the
// change that calls for it, so tests run FlushPreview or wait before they read one after a drop or
// a tab change. Settings are cleared before and after each test, because several checks count on
// the default ticks.
class ProgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::AppEnv::Isolate(); }
  void SetUp() override { test::AppEnv::ClearSettings(); }
  void TearDown() override {
    // The hook is global and would outlive the test that set it, making the saves of later tests
    // fail. An empty function takes it out.
    SetSafeWriteFaultHook({});
    test::AppEnv::ClearSettings();
  }

  // Three files with hostile names and an empty folder.
  std::vector<std::string> MakeFixture(const TempDir& dir) {
    // The ampersand and the angle brackets need escaping in HTML and XML. The third name is UTF-8:
    // an A with umlaut before "rger", then one CJK character.
    const std::vector<std::string> files = {"Tom & Jerry.txt", "a <b> c.txt",
                                            "\xC3\x84rger \xE6\x97\xA5.txt"};
    std::vector<std::string> paths;
    for (const auto& f : files) {
      test::WriteFile(dir.file(f), "content of " + f);
      paths.push_back(dir.file(f));
    }
    // The folder is the fourth path and only becomes an entry while Folders is ticked, which is
    // why FilledWindow ticks that box before the drop.
    std::filesystem::create_directory(dir.file("sub folder"));
    paths.push_back(dir.file("sub folder"));
    return paths;
  }



  // The sheet preview holds the export table cell for cell, under the
  // sheet's column letters, aligned as the columns are.
  static void ExpectGridShowsTheExportTable(Tprog& w) {
    TStrArray2D table;
    // An empty list is not exported here, so the table stays without rows and the model must then
    // have neither rows nor columns.
    if (w.List().GetItemCount() > 0)
      test::ExportTable(w.List(), true, false, true, test::kExportTargetOther, table);
    const QAbstractItemModel* m = w.grid_preview->model();
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(m->rowCount(), static_cast<int>(table.size()));
    // The return is needed: table[0] and the modulo by rowCount below both require at least one
    // row.
    if (table.empty()) {
      EXPECT_EQ(m->columnCount(), 0);
      return;
    }
    ASSERT_EQ(m->columnCount(), static_cast<int>(table[0].size()));
    const auto formats = GetExportColumnFormatInfos(w.List());
    for (int c = 0; c < m->columnCount(); ++c) {
      // IntToLetters counts from 1 while model columns count from 0, hence c + 1.
      EXPECT_EQ(S(m->headerData(c, Qt::Horizontal).toString()), IntToLetters(true, c + 1));
      // Row 1 is the first entry under the captions. With captions alone, 1 % 1 gives 0, so the
      // caption row is asked instead of a row that does not exist.
      const int align = m->index(1 % m->rowCount(), c).data(Qt::TextAlignmentRole).toInt();
      // Only right alignment is told apart; a left and a centred column would both pass as "not
      // right".
      EXPECT_EQ((align & Qt::AlignRight) != 0, formats[c].Alignment == taRightJustify) << c;
    }
    for (int r = 0; r < m->rowCount(); ++r) {
      EXPECT_EQ(m->headerData(r, Qt::Vertical).toInt(), r + 1);
      for (int c = 0; c < m->columnCount(); ++c)
        EXPECT_EQ(S(m->index(r, c).data().toString()), table[r][c]) << r << "," << c;
    }
  }

  // A window with the fixture dropped and both include boxes ticked.
  std::unique_ptr<Tprog> FilledWindow(const TempDir& dir, Recorder& rec) {
    auto w = std::make_unique<Tprog>();
    // Comes before the window is shown or filled, so a dialog asked for on the way is already
    // recorded. The callers declare rec ahead of the window, so the window is destroyed first.
    rec.Install(*w);
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
    // Folders starts unticked, so one click turns it on. The point 5 pixels from the left edge
    // hits the check mark; the middle of a wide box can lie beside the caption, where a QCheckBox
    // ignores the click.
    QTest::mouseClick(w->cb_folders, Qt::LeftButton, {}, QPoint(5, w->cb_folders->height() / 2));
    Drop(*w, MakeFixture(dir));
    w->FlushPreview();
    // Another window left open after the drop could hold the keyboard and take the keys meant for
    // the main window. Class name and title are gathered so that the failure says which one it
    // was.
    QString others;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t != w.get() && t->isVisible()) others += t->metaObject()->className() + QString(" ") + t->windowTitle() + ";";
    EXPECT_TRUE(others.isEmpty()) << S(others);
    // Activated a second time because the drop may have brought up other windows. Qt matches
    // shortcuts such as Ctrl+S only in the active window.
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
    return w;
  }
};

TEST_F(ProgTest, FreshStartShowsTxtMemoAndTheFourColumns) {
  Tprog w;
  EXPECT_EQ(w.StorageFormat, sfTXT);
  EXPECT_EQ(w.cb_storageformat->SelectedStrId(), "txt");
  // isHidden is asked, not isVisible: the window has not been shown yet, so isVisible would be
  // false for all its children, whichever preview is chosen.
  EXPECT_FALSE(w.memo_preview->isHidden());
  EXPECT_TRUE(w.grid_preview->isHidden());
  EXPECT_TRUE(w.imagescrollbox_preview->isHidden());
  EXPECT_TRUE(w.cb_files->isChecked());
  EXPECT_FALSE(w.cb_folders->isChecked());
  EXPECT_TRUE(w.cb_openfileaftercreation->isChecked());
  const TFileListViewColumnTypeIndexRecArr expected = {
      {flvColName, 0}, {flvColExt, 0}, {flvColSize, 0}, {flvColPath, 0}};
  EXPECT_EQ(w.List().Options().ExportColumns, expected);
  EXPECT_EQ(S(w.la_files_caption->text()), "Files");
  EXPECT_EQ(S(w.bt_save->text()), "Save...");
  EXPECT_TRUE(w.FormReady);
  // Once, after the window's first paint.
  EXPECT_EQ(w.PreviewBuilds, 0);
  w.show();
  // Waits for a first build and for no pending one, so that a second build already queued would
  // still be counted and break the expected 1.
  ASSERT_TRUE(test::WaitForQt([&] { return w.PreviewBuilds > 0 && !w.PreviewPending(); }));
  EXPECT_EQ(w.PreviewBuilds, 1);
}

// Closing the preview side by its caption bar stops building the preview;
// opening it again builds it once more.
TEST_F(ProgTest, CollapsedPreviewIsNotBuilt) {
  Tprog w;
  w.resize(1000, 700);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  QWidget* bar = w.sps_preview->CaptionBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
  ASSERT_FALSE(w.sps_preview->Open());
  EXPECT_FALSE(w.ShowPreview);
  EXPECT_FALSE(w.m_view_preview->isChecked());
  // Showing the window may already have built a preview, so the count is remembered and compared
  // instead of a fixed number.
  const std::int32_t built = w.PreviewBuilds;
  // Called directly, not through a list change: the closed panel alone must make it return without
  // a build.
  w.CreatePreview();
  EXPECT_EQ(w.PreviewBuilds, built);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
  EXPECT_TRUE(w.sps_preview->Open());
  EXPECT_TRUE(w.ShowPreview);
  EXPECT_TRUE(w.m_view_preview->isChecked());
  // Checked right after the click with no wait, so opening the panel has to build within the click
  // itself.
  EXPECT_GT(w.PreviewBuilds, built);
}

TEST_F(ProgTest, DropFillsListCaptionAndMemo) {
  TempDir dir;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  EXPECT_EQ(w->List().GetItemCount(), 4);
  EXPECT_EQ(S(w->la_files_caption->text()), "Files and Folders (4)");
  std::string txt;
  // The expected text is exported from the same list, so the memo must show what a save as TXT
  // would write.
  ASSERT_TRUE(ExportTXT(w->List(), txt));
  EXPECT_EQ(w->memo_preview->Text(), Lines(txt));
  // Guards the comparison above, which would also pass if the export and the memo were both empty.
  for (const char* name : {"Tom & Jerry.txt", "a <b> c.txt", "sub folder"})
    EXPECT_NE(txt.find(name), std::string::npos) << name;
  // Only Folders ticked: the files leave the list and the caption names folders.
  QTest::mouseClick(w->cb_files, Qt::LeftButton, {}, QPoint(5, w->cb_files->height() / 2));
  // The three files go and "sub folder" stays, so the count falls from 4 to 1, and does so within
  // the click.
  EXPECT_EQ(S(w->la_files_caption->text()), "Folders (1)");
}

// Ticking a column tab adds its column at its place in the column order,
// to the list and to the preview; unticking removes it.
TEST_F(ProgTest, ColumnTabsDecideTheExportedColumns) {
  TempDir dir;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  w->SC->Model().TabCheckBoxClick(3, true);  // Type
  w->FlushPreview();
  // Type was ticked last but stands third, between Format and Size: the place comes from the
  // column order, not from the order of ticking.
  const TFileListViewColumnTypeIndexRecArr withType = {
      {flvColName, 0}, {flvColExt, 0}, {flvColType, 0}, {flvColSize, 0}, {flvColPath, 0}};
  EXPECT_EQ(w->List().Options().ExportColumns, withType);
  std::string txt;
  ExportTXT(w->List(), txt);
  EXPECT_EQ(w->memo_preview->Text(), Lines(txt));
  EXPECT_NE(txt.find("Type"), std::string::npos);
  // Tabs 1, 2, 4 and 5 are on by default and 3 was ticked above, so switching off 1 to 5 leaves no
  // column at all.
  for (std::int32_t tab : {1, 2, 3, 4, 5}) w->SC->Model().TabCheckBoxClick(tab, false);
  EXPECT_TRUE(w->List().Options().ExportColumns.empty());
  // The list still has its four entries, so the refusal can only come from the missing columns.
  QTest::mouseClick(w->bt_save, Qt::LeftButton);
  ASSERT_EQ(rec.Errors.size(), 1u);
  EXPECT_EQ(rec.Errors[0], SprText(959) + "\r\n\r\n" + SprText(961));
}

TEST_F(ProgTest, EveryFormatSavesThroughItsDialogAndWriter) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  // The box is ticked by default; unticked, it must keep rec.Opened empty through all nine saves.
  w->cb_openfileaftercreation->setChecked(false);
  struct Case {
    std::int32_t Format;
    const char* Ext;
    const char* Proposed;
    const char* Magic;  // the file's first bytes
  };
  // The first bytes tell the kinds apart: XLSX and ODS are both ZIP archives and start with "PK".
  // An empty Magic matches any file, so TXT and CSV are compared in full after the loop. TXT alone
  // proposes "File List" as its name.
  const Case cases[] = {
      {sfTXT, "TXT", "File List", ""},       {sfCSV, "CSV", "filelist", ""},
      {sfHTML, "HTML", "filelist", "<"},     {sfXLSX, "XLSX", "filelist", "PK"},
      {sfODS, "ODS", "filelist", "PK"},      {sfDIF, "DIF", "filelist", "TABLE"},
      {sfPNG, "PNG", "filelist", "\x89PNG"}, {sfJPG, "JPG", "filelist", "\xFF\xD8"},
      {sfBMP, "BMP", "filelist", "BM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ext);
    ChooseFormat(*w, c.Format);
    // Saves is emptied for each format so that exactly one dialog is counted. Errors is not, so
    // one failed save also fails the checks of the formats after it.
    rec.Saves.clear();
    rec.Answer = out.file(std::string("list.") + c.Ext);
    QTest::mouseClick(w->bt_save, Qt::LeftButton);
    ASSERT_EQ(rec.Saves.size(), 1u);
    EXPECT_EQ(rec.Saves[0].Proposed, c.Proposed);
    EXPECT_EQ(rec.Saves[0].Extension, c.Ext);
    EXPECT_TRUE(rec.Saves[0].AskOverwrite);  // images ask as well
    EXPECT_TRUE(rec.Errors.empty());
    const std::string bytes = test::ReadFile(rec.Answer);
    // rfind with position 0 looks at the start only, so a result of 0 means the file begins with
    // Magic.
    EXPECT_EQ(bytes.rfind(c.Magic, 0), 0u);
    // The folder of the chosen path is kept as the start folder for the next save dialog.
    EXPECT_EQ(w->InitialDirSave, out.path());
  }
  std::string txt, csv;
  ExportTXT(w->List(), txt);
  ExportCSV(w->List(), csv);
  EXPECT_EQ(test::ReadFile(out.file("list.TXT")), txt);
  EXPECT_EQ(test::ReadFile(out.file("list.CSV")), csv);
  EXPECT_TRUE(rec.Opened.empty());
  // The PNG is decoded as well, since a right signature says nothing about the rest of the file.
  EXPECT_FALSE(QImage(Q(out.file("list.PNG"))).isNull());

  // CSV read back by Python's csv module: a caption row and four entries
  // (the separator is "," where the decimal separator is ".").
  if (test::HaveTool("python3")) {
    const std::string rows = test::RunPython(
        out, "rows.py",
        "import csv,sys\nr=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),"
        "delimiter=','))\nprint(len(r), r[0][0] if r else '')\n",
        {out.file("list.CSV")});
    EXPECT_EQ(rows, "5 Name\n");
  }
}

TEST_F(ProgTest, OpenAfterCreationOpensTheWrittenFile) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  rec.Answer = out.file("list.txt");
  // "Open after creation" is ticked by default, so nothing has to be set first. The shortcut works
  // because FilledWindow leaves the window active.
  QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(rec.Opened.size(), 1u);
  EXPECT_EQ(rec.Opened[0], rec.Answer);
  // Cancelled dialog: nothing written, nothing opened.
  rec.Answer.clear();
  // An empty Answer plays the cancelled dialog. Opened is not cleared in between, so a count still
  // at 1 shows that nothing was added.
  QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(rec.Opened.size(), 1u);
}

TEST_F(ProgTest, EmptyListAndNoColumnShowTheirMessages) {
  Recorder rec;
  Tprog w;
  rec.Install(w);
  QTest::mouseClick(w.bt_save, Qt::LeftButton);
  ASSERT_EQ(rec.Errors.size(), 1u);
  EXPECT_EQ(rec.Errors[0],
            "With your current settings, no export is possible.\r\n\r\n"
            "Please add at least one file or one folder to the list.");
  TempDir dir;
  test::WriteFile(dir.file("one.txt"), "1");
  w.AddPaths({dir.file("one.txt")});
  // The columns are cleared in the list's options directly, leaving the tabs ticked: the check
  // must look at the list.
  w.List().MutableOptions().ExportColumns.clear();
  QTest::mouseClick(w.bt_clipbrd, Qt::LeftButton);
  // Errors from both clicks add up, so the clipboard button's message is the second entry.
  ASSERT_EQ(rec.Errors.size(), 2u);
  EXPECT_EQ(rec.Errors[1], SprText(959) + "\r\n\r\n" + SprText(961));
  EXPECT_TRUE(rec.Saves.empty());
}

TEST_F(ProgTest, FailingWriterReportsAndKeepsTheOldFile) {
  TempDir dir, out;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  // A text format, a ZIP-based one and an image, so that different writers meet the fault.
  for (std::int32_t format : {sfTXT, sfXLSX, sfPNG}) {
    SCOPED_TRACE(format);
    ChooseFormat(*w, format);
    rec.Answer = out.file("old." + std::string(StorageFormatInfo(format).Extension));
    test::WriteFile(rec.Answer, "the old bytes");
    rec.Errors.clear();
    rec.Opened.clear();
    // Returning true makes the write fail. The hook is set for the click alone, after the old file
    // is in place and before it is read back.
    SetSafeWriteFaultHook([](std::uint64_t) { return true; });
    QTest::mouseClick(w->bt_save, Qt::LeftButton);
    SetSafeWriteFaultHook({});
    ASSERT_EQ(rec.Errors.size(), 1u);
    // Only the start of the message is compared; what follows text 154 is left open.
    EXPECT_EQ(rec.Errors[0].rfind(SprText(154), 0), 0u);
    EXPECT_TRUE(test::SameLines(test::ReadFile(rec.Answer), "the old bytes"));
    // The open box is still ticked here, so a failed save must not open the old file in place of
    // the new one.
    EXPECT_TRUE(rec.Opened.empty());
  }
}

TEST_F(ProgTest, FormatChoiceSwitchesThePreview) {
  TempDir dir;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  ChooseFormat(*w, sfXLSX);
  EXPECT_FALSE(w->grid_preview->isHidden());
  EXPECT_TRUE(w->memo_preview->isHidden());
  ExpectGridShowsTheExportTable(*w);
  EXPECT_EQ(w->grid_preview->model()->columnCount(), 4);
  // One caption row and the four dropped entries make 5 rows.
  EXPECT_EQ(w->grid_preview->model()->rowCount(), 5);
  ChooseFormat(*w, sfPNG);
  EXPECT_FALSE(w->imagescrollbox_preview->isHidden());
  EXPECT_TRUE(w->grid_preview->isHidden());
  // Print is an entry of the format combo too, and choosing it turns the save button into a print
  // button. The CSV choice below turns it back.
  ChooseFormat(*w, sfPrint);
  EXPECT_EQ(S(w->bt_save->text()), "Print...");
  ChooseFormat(*w, sfCSV);
  EXPECT_EQ(S(w->bt_save->text()), "Save...");
  std::string csv;
  ExportCSV(w->List(), csv);
  EXPECT_EQ(w->memo_preview->Text(), Lines(csv));

  // The clipboard: tab-separated text for a spreadsheet, an image for PNG.
  ChooseFormat(*w, sfODS);
  QTest::mouseClick(w->bt_clipbrd, Qt::LeftButton);
  std::string tabbed;
  ExportTabSeparated(w->List(), tabbed);
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()), tabbed);
  ChooseFormat(*w, sfPNG);
  QTest::mouseClick(w->bt_clipbrd, Qt::LeftButton);
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}

// Every column tab's check box follows the language, like the group tabs:
// the tabs of a closed group are made when the user first opens it, in the
// language chosen meanwhile, and change with the later choices.
TEST_F(ProgTest, ColumnTabCaptionsFollowTheLanguage) {
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  std::int32_t count = 0;
  const TColumnTabDecl* tabs = ColumnTabDecls(count);
  // Before any language change the texts are English, so each declared caption must equal the text
  // its ID stands for.
  for (std::int32_t i = 0; i < count; ++i) EXPECT_EQ(SprText(tabs[i].CaptionID), tabs[i].Caption);
  const TSettingsContainerSprModel& model = w.SC->Model();
  std::int32_t closedGroups = 0;
  // English comes last, so the switch back from a right-to-left language is covered too.
  for (int language : {kLangDE, kLangAR, kLangEN}) {
    w.SP->SOLanguageChange(language);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t group = model.Tab(tabs[i].Tab).SectionID;
      // The first tab met in a closed group opens it, so the group's other tabs are skipped here
      // and closedGroups counts that group once.
      if (model.Tab(group).TabOpen) continue;
      ++closedGroups;
      // Until the group is opened, its tabs have no check box at all, so the language change
      // cannot have reached them.
      EXPECT_EQ(w.SC->findChild<QCheckBox*>(QStringLiteral("cb_tab%1").arg(tabs[i].Tab)), nullptr);
      auto* arrow = w.SC->findChild<TImageCheckBox*>(QStringLiteral("bt_tab%1").arg(group));
      ASSERT_NE(arrow, nullptr) << group;
      QTest::mouseClick(arrow, Qt::LeftButton);
      ASSERT_TRUE(model.Tab(group).TabOpen) << group;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      auto* box = w.SC->findChild<QCheckBox*>(QStringLiteral("cb_tab%1").arg(tabs[i].Tab));
      ASSERT_NE(box, nullptr) << tabs[i].Tab;
      // Qt shows "&&" as one ampersand and takes a single one as a shortcut mark. Undoing the
      // doubling gives back the plain text of the table.
      const std::string shown = S(box->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
      EXPECT_EQ(shown, SprText(tabs[i].CaptionID)) << language << " tab " << tabs[i].Tab;
    }
  }
  EXPECT_GT(closedGroups, 5);  // the default leaves all but the general columns closed
}

// The sheet preview of an empty list is an empty sheet; in an Arabic
// window the sheet still runs from A on the left.
TEST_F(ProgTest, SheetPreviewEmptyAndInArabic) {
  {
    // The inner block ends this window before FilledWindow runs, which fails if another top-level
    // window is visible.
    Tprog w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
    ChooseFormat(w, sfXLSX);
    ExpectGridShowsTheExportTable(w);
  }
  TempDir dir;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  // Switched only after the window is filled: in a right-to-left layout the check mark sits at the
  // right edge, and FilledWindow's click near the left edge would miss it.
  w->SP->SOLanguageChange(kLangAR);
  ChooseFormat(*w, sfODS);
  ASSERT_EQ(w->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(w->grid_preview->layoutDirection(), Qt::LeftToRight);
  ExpectGridShowsTheExportTable(*w);
  // The layout direction is only a setting; the positions prove that column 0 really lies left of
  // column 1.
  EXPECT_LT(w->grid_preview->columnViewportPosition(0), w->grid_preview->columnViewportPosition(1));
  // Clearing the list empties the sheet.
  QTest::keySequence(w.get(), QKeySequence("Shift+Ctrl+W"));
  w->FlushPreview();
  ExpectGridShowsTheExportTable(*w);
}

TEST_F(ProgTest, EscapeClosesTheWindow) {
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  w.activateWindow();
  QTest::keyClick(&w, Qt::Key_Escape);
  // The window lives on the stack and is read after Esc, so closing may hide it but must not
  // delete it.
  EXPECT_FALSE(w.isVisible());
}

TEST_F(ProgTest, ArabicCaptionsAndScreenshots) {
  TempDir dir;
  Recorder rec;
  auto w = FilledWindow(dir, rec);
  w->resize(1079, 791);
  const char* folder = std::getenv("QB_APP_SCREENSHOTS");
  for (int language : {kLangEN, kLangAR}) {
    w->SP->SOLanguageChange(language);
    EXPECT_EQ(w->layoutDirection(), language == kLangAR ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_EQ(S(w->cb_files->text()), SprText(10));
    EXPECT_EQ(S(w->bt_save->text()), SprText(200) + "...");
    for (std::int32_t format : {sfTXT, sfODS, sfPNG, sfPrint}) {
      ChooseFormat(*w, format);
      // The button text checked above belongs to the saving formats; printing has a text of its
      // own in each language.
      if (format == sfPrint) {
        EXPECT_EQ(S(w->bt_save->text()), SprText(228) + "...");
      }
      // Pictures are taken only if the variable is set and not empty. Names are made of the
      // language and the format's StrId, so the eight do not overwrite each other.
      if (folder && *folder)
        w->grab().save(Q(std::string(folder) + "/prog_" + (language == kLangAR ? "ar" : "en") +
                         "_" + StorageFormatInfo(format).StrId + ".png"));
    }
    // Leaves the print format before the next language, whose first checks expect the save text on
    // the button.
    ChooseFormat(*w, sfTXT);
  }
}

}  // namespace
}  // namespace qb
