// The main window's start-up, its program object, its events and its end,
// driven through real widgets, key presses and the settings files the
// start-up reads.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTableWidget>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/prog.h"
#include "controls/collapsiblesplitterpanel.h"
#include "app/storageformats.h"
#include "controls/linesview.h"
#include "controls/collapsiblepanel.h"
#include "controls/idcombobox.h"
#include "controls/imagescrollbox.h"
#include "controls/splitterpanel.h"
#include "core/config.h"
#include "filelist/qt/filelistdesktop.h"
#include "filelist/qt/filelistviewspr.h"
#include "filelist/reading/filelistreaderthreads.h"
#include "filelist/export/textexport.h"
#include "framework/orl_prog_obj.h"
#include "app/formatsettings.h"
#include "framework/qt/prog_obj_mainwindow.h"
#include "framework/qt/settings_container_panel.h"
#include "framework/qt/settings_window.h"
#include "framework/settings_object.h"
#include "texts/program_texts.h"
#include "tests/app/app_env.h"
#include "tests/app/window_drivers.h"
#include "tests/support/filelist_access.h"
#include "tests/support/hang_guard.h"
#include "tests/support/locales.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::ChooseFormat;
using test::Drop;
using test::Lines;

using test::AppEnv;
using test::Q;
using test::S;
using test::TempDir;


// Runs the event loop until the requested preview is built.
void SettlePreview(Tprog& w) {
  (void)test::WaitForQt([&] { return !w.PreviewPending(); }, 10);
}

// Shows the window and waits for the start-up's preview, which follows
// the first paint.
void ShowAndBuildFirstPreview(Tprog& w) {
  w.show();
  ASSERT_TRUE(test::WaitForQt([&] { return w.PreviewBuilds > 0 && !w.PreviewPending(); }));
}

class ProgEvents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AppEnv::Isolate(); }
  void SetUp() override { AppEnv::ClearSettings(); }
  void TearDown() override { AppEnv::ClearSettings(); }


  static std::vector<std::string> ThreeFilesAndAFolder(const TempDir& dir) {
    std::vector<std::string> paths;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
      test::WriteFile(dir.file(name), name);
      paths.push_back(dir.file(name));
    }
    std::filesystem::create_directory(dir.file("folder"));
    paths.push_back(dir.file("folder"));
    return paths;
  }
};

TEST_F(ProgEvents, FreshStartTakesTheDefaults) {
  Tprog w;
  EXPECT_EQ(S(w.windowTitle()), "Quillbox");
  EXPECT_EQ(w.SP->Language(), kLangEN);
  EXPECT_EQ(w.cb_storageformat->SelectedStrId(), "txt");
  EXPECT_FALSE(w.memo_preview->isHidden());
  EXPECT_TRUE(w.grid_preview->isHidden());
  EXPECT_TRUE(w.imagescrollbox_preview->isHidden());
  EXPECT_TRUE(w.cb_files->isChecked());
  EXPECT_FALSE(w.cb_folders->isChecked());
  QStringList headers;
  for (int i = 0; i < w.lv_files->model()->columnCount(); ++i)
    headers << w.lv_files->model()->headerData(i, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"Name", "Format", "Size", "Path"}));
  ShowAndBuildFirstPreview(w);
  EXPECT_EQ(w.PreviewBuilds, 1);
  // The menu bar: the window's file menu, the program object's settings
  // menu, the view menu, then the information menu.
  QStringList top;
  for (QAction* a : w.menuBar()->actions()) top << a->objectName();
  EXPECT_EQ(top.mid(0, 3), (QStringList{"", "m_settings", ""}));
  EXPECT_EQ(w.menuBar()->actions().value(0), w.m_file->menuAction());
  EXPECT_EQ(w.menuBar()->actions().value(2), w.m_view->menuAction());
  EXPECT_FALSE(w.m_settings->actions().isEmpty());
}

// The start file chooses CSV: after the start-up the combo, the memo and
// the one visible preview agree, and the preview was built once, after the
// window became ready, although the command line added files first; the
// window is painted before that build starts.
TEST_F(ProgEvents, StartFileAndCommandLineBuildOnePreviewAtTheEnd) {
  TempDir dir;
  test::WriteFile(dir.file("a.txt"), "a");
  std::filesystem::create_directory(dir.file("sub"));
  test::WriteFile(dir.file("sub/b.txt"), "b");
  {
    // The start file as the program writes it, with CSV chosen.
    Tprog first;
    first.cb_storageformat->SetSelectedIntId(sfCSV);
    first.InitialDirSave = "/tmp/saves";
    const std::string folder = AppEnv::SettingsFolder();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(first.SP->SettingsObj().SaveSettings(2, folder + "start.qbs", false));
  }
  Tprog::CommandLineHook = [&] { return TStrArray{dir.file("sub"), dir.file("a.txt")}; };
  Tprog w;
  EXPECT_EQ(w.PreviewBuilds, 0);
  struct FirstPaint : QObject {
    Tprog* w = nullptr;
    int buildsAtPaint = -1;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && buildsAtPaint < 0) buildsAtPaint = w->PreviewBuilds;
      return false;
    }
  } paint;
  paint.w = &w;
  w.installEventFilter(&paint);
  bool paintedAtBuild = false;
  w.OnLongWork = [&](TLongWork&) { paintedAtBuild = paint.buildsAtPaint >= 0; };
  ShowAndBuildFirstPreview(w);
  w.removeEventFilter(&paint);
  EXPECT_EQ(paint.buildsAtPaint, 0);
  EXPECT_TRUE(paintedAtBuild);
  EXPECT_EQ(w.cb_storageformat->SelectedStrId(), "csv");
  EXPECT_EQ(w.StorageFormat, sfCSV);
  EXPECT_EQ(w.InitialDirSave, "/tmp/saves");
  EXPECT_FALSE(w.memo_preview->isHidden());
  EXPECT_TRUE(w.grid_preview->isHidden());
  EXPECT_TRUE(w.imagescrollbox_preview->isHidden());
  EXPECT_EQ(w.List().GetItemCount(), 2);
  std::string csv;
  ASSERT_TRUE(ExportCSV(w.List(), csv));
  EXPECT_EQ(w.memo_preview->Text(), Lines(csv));
  EXPECT_NE(csv.find("b.txt"), std::string::npos);
  EXPECT_EQ(w.PreviewBuilds, 1);
}

// The window's own two keys: loaded, saved, an unknown format ignored,
// and the reset back to TXT and the working folder.
TEST_F(ProgEvents, WindowKeysLoadSaveAndReset) {
  Tprog w;
  TConfigSaver doc;
  doc.WriteString("main", "storage_format", "ods");
  doc.WriteString("main", "initialdir_save", "/srv/out");
  w.SPSettingsLoad(doc);
  EXPECT_EQ(w.StorageFormat, sfODS);
  EXPECT_FALSE(w.grid_preview->isHidden());
  EXPECT_TRUE(w.memo_preview->isHidden());
  EXPECT_EQ(w.InitialDirSave, "/srv/out");
  doc.WriteString("main", "storage_format", "docx");
  w.SPSettingsLoad(doc);
  EXPECT_EQ(w.StorageFormat, sfODS);

  // Saved through the settings object into a file of its own.
  TempDir out;
  ASSERT_TRUE(w.SP->SettingsObj().SaveSettings(2, out.file("mine.qbs"), false));
  TConfigSaver back;
  back.LoadFromText(test::ReadFile(out.file("mine.qbs")));
  EXPECT_EQ(back.ReadString("main", "storage_format", ""), "ods");
  EXPECT_EQ(back.ReadString("main", "initialdir_save", ""), "/srv/out");

  w.SPSettingsReset();
  EXPECT_EQ(w.StorageFormat, sfTXT);
  EXPECT_EQ(w.cb_storageformat->SelectedStrId(), "txt");
  EXPECT_EQ(w.InitialDirSave, std::filesystem::current_path().string());
  EXPECT_FALSE(w.memo_preview->isHidden());
}

// The include and format panels keep their open state in the settings,
// the columns side its share of the width.
TEST_F(ProgEvents, PanelStatesAreStoredAndRestored) {
  const std::string folder = AppEnv::SettingsFolder();
  std::filesystem::create_directories(folder);
  int position = 0;
  {
    Tprog first;
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first, test::BudgetMs(10)));
    first.sp_client->SetSplitterPosition(first.sp_client->width() / 2);
    position = first.sp_client->SplitterPosition();
    first.m_view_include->trigger();
    ASSERT_FALSE(first.pa_include->Open());
    ASSERT_TRUE(first.SP->SettingsObj().SaveSettings(2, folder + "start.qbs", false));
  }
  TConfigSaver stored;
  stored.LoadFromText(test::ReadFile(folder + "start.qbs"));
  EXPECT_EQ(stored.ReadString("windowsize", "state_include", ""), "0");
  EXPECT_NE(stored.ReadString("windowsize", "ratio_horizontal", ""), "");
  Tprog second;
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second, test::BudgetMs(10)));
  ASSERT_TRUE(test::WaitPastPending());  // the stored states apply once the window is shown
  EXPECT_FALSE(second.pa_include->Open());
  EXPECT_FALSE(second.m_view_include->isChecked());
  EXPECT_TRUE(second.pa_storageformat->Open());
  EXPECT_NEAR(second.sp_client->SplitterPosition(), position, 2);
}

// Every caption row follows a language switch made through the program
// object; the save button names printing while Print is chosen.
TEST_F(ProgEvents, LanguageSwitchRecaptionsEveryRow) {
  Tprog w;
  struct Row {
    const char* Name;
    std::function<QString()> Text;
    int TextID;
    bool Dots;
  };
  const auto action = [](QAction* a) { return [a] { return a->text(); }; };
  const auto menu = [](QMenu* m) { return [m] { return m->menuAction()->text(); }; };
  const auto button = [](QAbstractButton* b) { return [b] { return b->text(); }; };
  const auto label = [](QLabel* l) { return [l] { return l->text(); }; };
  const std::vector<Row> rows = {
      {"m_file", menu(w.m_file), 9, false},
      {"m_save", action(w.m_save), 908, true},
      {"m_print", action(w.m_print), 909, true},
      {"m_clipbrd", action(w.m_clipbrd), 910, false},
      {"m_addfiles", action(w.m_addfiles), 506, true},
      {"bt_addfiles", button(w.bt_addfiles), 506, true},
      {"m_searchdir", action(w.m_searchdir), 508, true},
      {"bt_searchdir", button(w.bt_searchdir), 508, true},
      {"m_removeselected", action(w.m_removeselected), 61, false},
      {"m_removenotselected", action(w.m_removenotselected), 62, false},
      {"m_removeall", action(w.m_removeall), 54, false},
      {"m_exportfilelist", action(w.m_exportfilelist), 260, true},
      {"m_importfilelist", action(w.m_importfilelist), 259, true},
      {"m_exit", action(w.m_exit), 222, false},
      {"m_view", menu(w.m_view), 123, false},
      {"m_view_files", action(w.m_view_files), 10, false},
      {"cb_files", button(w.cb_files), 10, false},
      {"m_view_preview", action(w.m_view_preview), 15, false},
      {"sps_preview", label(w.la_preview_caption), 15, false},
      {"m_view_include", action(w.m_view_include), 514, false},
      {"pa_include", label(w.la_include), 514, false},
      {"m_view_columns", action(w.m_view_columns), 568, false},
      {"la_columns", label(w.la_columns), 568, false},
      {"m_view_storageformat", action(w.m_view_storageformat), 212, false},
      {"pa_storageformat", label(w.la_storageformat), 212, false},
      {"la_files_desc", label(w.la_files_desc), 511, false},
      {"bt_removeall", button(w.bt_removeall), 53, false},
      {"cb_folders", button(w.cb_folders), 247, false},
      {"bt_filter", button(w.bt_filter), 90, true},
      {"cb_openfileaftercreation", button(w.cb_openfileaftercreation), 184, false},
      {"bt_save", button(w.bt_save), 200, true},
      {"bt_clipbrd", button(w.bt_clipbrd), 535, false},
  };
  const std::string englishFile = S(w.m_file->menuAction()->text());
  for (int language : {kLangDE, kLangAR, kLangEN}) {
    SCOPED_TRACE(language);
    w.SP->SOLanguageChange(language);
    EXPECT_EQ(w.Language, language);
    EXPECT_EQ(w.layoutDirection(), language == kLangAR ? Qt::RightToLeft : Qt::LeftToRight);
    for (const Row& r : rows)
      EXPECT_EQ(S(r.Text()), SprText(r.TextID) + (r.Dots ? "..." : "")) << r.Name;
    EXPECT_EQ(S(w.la_files_caption->text()), SprText(10));
    if (language == kLangDE) {
      EXPECT_NE(S(w.m_file->menuAction()->text()), englishFile);
    }
  }
  w.cb_storageformat->SetSelectedIntId(sfPrint);
  w.cb_storageformatSelectionChange("print", sfPrint);
  w.SP->SOLanguageChange(kLangDE);
  EXPECT_EQ(S(w.bt_save->text()), SprText(228) + "...");
  w.SP->SOLanguageChange(kLangEN);
  EXPECT_EQ(S(w.bt_save->text()), "Print...");
}

// A language switch re-captions the window but keeps what the user typed:
// only headers and yes/no texts still at their defaults follow.
TEST_F(ProgEvents, LanguageSwitchKeepsTheUsersOwnTexts) {
  TempDir dir;
  test::WriteFile(dir.file("a.txt"), "a");
  Tprog w;
  w.AddPaths({dir.file("a.txt")});
  auto& model = w.SC->Model();
  model.ControlChange(5, "My Names");  // the Name column's header
  model.ControlChange(169, "oui");     // the yes text of hidden files
  const auto& info = w.List().Options().ExportFormatInfo;
  ASSERT_EQ(info.Columns[flvColName].Caption, "My Names");
  w.SP->SOLanguageChange(kLangDE);
  EXPECT_EQ(info.Columns[flvColName].Caption, "My Names");
  EXPECT_EQ(info.HiddenYesText, "oui");
  EXPECT_EQ(info.Columns[flvColSize].Caption, SprText(238));
  EXPECT_EQ(info.ReadOnlyNoText, SprText(1050));
  w.FlushPreview();
  EXPECT_NE(w.memo_preview->Text().find("My Names"), std::string::npos);
}

// The settings menu holds the six export pages first; each entry opens the
// settings window at its page.
TEST_F(ProgEvents, SettingsMenuOpensTheExportPages) {
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  QStringList entries;
  for (QAction* a : w.m_settings->actions()) entries << a->objectName();
  EXPECT_EQ(entries.mid(0, 6), (QStringList{"m_settings_tab0", "m_settings_tab1", "m_settings_tab2",
                                            "m_settings_tab3", "m_settings_tab4", "m_settings_tab5"}));
  EXPECT_TRUE(entries.contains("m_settings_reset"));
  for (std::int32_t page : {kFormatPageCSV, kFormatPagePrint}) {
    SCOPED_TRACE(page);
    QAction* entry = w.SPWindow->FindAction("m_settings_tab" + std::to_string(page));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    TSOWindow* settings = SettingsWindowOf(w.SP->SettingsObj());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->pc()->currentWidget(), settings->Page(page));
    // The entry names its page ("Export CSV..." opens "CSV").
    const QString tab = settings->pc()->tabText(settings->pc()->currentIndex());
    EXPECT_TRUE(entry->text().contains(tab)) << S(entry->text()) << " / " << S(tab);
    settings->close();
  }
  // Left open when the main window goes: it goes first.
  w.SPWindow->FindAction("m_settings_tab0")->trigger();
  ASSERT_NE(SettingsWindowOf(w.SP->SettingsObj()), nullptr);
}

// Each shortcut of the menu reaches its command.
TEST_F(ProgEvents, MenuShortcutsReachTheirCommands) {
  TempDir dir, out;
  Tprog w;
  std::vector<std::string> saves, printed, searched;
  w.Dialogs.SaveFile = [&](const std::string& p, const std::string&, const std::string&, bool) {
    saves.push_back(p);
    return std::string();
  };
  w.Dialogs.PrintSetup = [&](QPrinter&) {
    printed.push_back("print");
    return false;
  };
  w.Dialogs.ShowError = [](const std::string&) {};
  w.lv_files->SearchFolderDialogHook = [&](TFileListView&, TStrArray&) {
    searched.push_back("search");
    return false;
  };
  w.lv_files->ImportFileListsHook = [](TFileListView&, const TStrArray&) {};
  w.lv_files->ExportFileListHook = [](TFileListView&, const std::string&) {};
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, test::BudgetMs(10)));
  w.AddPaths({ThreeFilesAndAFolder(dir)[0]});
  SettlePreview(w);

  // A modal file dialog opened by a shortcut: its title, then cancelled.
  const auto dialogTitle = [&](const QKeySequence& key) {
    QString title;
    test::GuardModal("the dialog of " + key.toString().toStdString());
    QTimer::singleShot(50, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        title = modal->windowTitle();
        modal->close();
      }
    });
    QTest::keySequence(&w, key);
    // The platform gives the activation back only when asked.
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, test::BudgetMs(10)));
    return S(title);
  };
  QTest::keySequence(&w, QKeySequence("Ctrl+S"));
  EXPECT_EQ(saves.size(), 1u);
  QTest::keySequence(&w, QKeySequence("Ctrl+P"));
  EXPECT_EQ(printed.size(), 1u);
  QApplication::clipboard()->clear();
  QTest::keySequence(&w, QKeySequence("Shift+Ctrl+C"));
  EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
  QTest::keySequence(&w, QKeySequence("Ctrl+D"));
  EXPECT_EQ(searched.size(), 1u);
  EXPECT_EQ(dialogTitle(QKeySequence("Ctrl+O")), w.List().StrRes().StrAddFilesTitle);
  EXPECT_EQ(dialogTitle(QKeySequence("Ctrl+I")), w.List().StrRes().StrImportFileList);
  EXPECT_EQ(dialogTitle(QKeySequence("Ctrl+E")), w.List().StrRes().StrExportFileList);

  QTest::keySequence(&w, QKeySequence("Ctrl+Alt+F"));
  EXPECT_FALSE(w.sps_files->Open());
  QTest::keySequence(&w, QKeySequence("Ctrl+Alt+F"));
  EXPECT_TRUE(w.sps_files->Open());
  for (auto [key, panel] : {std::pair{"Ctrl+Alt+I", w.pa_include},
                            std::pair{"Ctrl+Alt+S", w.pa_storageformat}}) {
    SCOPED_TRACE(key);
    QTest::keySequence(&w, QKeySequence(key));
    EXPECT_FALSE(panel->Open());
    QTest::keySequence(&w, QKeySequence(key));
    EXPECT_TRUE(panel->Open());
  }
  // The preview side: closed, nothing is built; opened, built at once.
  QTest::keySequence(&w, QKeySequence("Ctrl+Alt+P"));
  EXPECT_FALSE(w.ShowPreview);
  const std::int32_t built = w.PreviewBuilds;
  w.RequestPreview();
  EXPECT_FALSE(w.PreviewPending());
  QTest::keySequence(&w, QKeySequence("Ctrl+Alt+P"));
  EXPECT_TRUE(w.ShowPreview);
  EXPECT_EQ(w.PreviewBuilds, built + 1);

  QTest::keySequence(&w, QKeySequence("Shift+Ctrl+W"));
  EXPECT_EQ(w.List().GetItemCount(), 0);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

// Esc that reaches the main window while work turns the loop before its
// window shows (a drop's first half second, a folder search whose window is
// switched off) cancels that work and leaves the program running; once the
// work has ended, Esc is Exit again. The key comes at the work's first turn.
TEST_F(ProgEvents, EscBeforeTheProgressWindowShowsCancelsTheWork) {
  TempDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 300; ++i) {
    files.push_back(dir.file("f" + std::to_string(i) + ".txt"));
    test::WriteFile(files.back(), "x");
  }
  // Each dropped path takes 1 ms of the list's clock: the drop turns the
  // loop every few paths, whatever the pace of the build.
  struct SlowFs : TFileListViewFileSystem {
    std::chrono::steady_clock::time_point now;
    bool FindFirst(const std::string& path, TFileSearchRec& rec) override {
      now += std::chrono::milliseconds(1);
      return TFileListViewFileSystem::FindFirst(path, rec);
    }
  };
  struct Recorded : TFileListViewProgressWindow {
    explicit Recorded(std::vector<bool>& c) : cancelled(c) {}
    ~Recorded() override { cancelled.push_back(Canceled()); }
    std::vector<bool>& cancelled;
  };
  const struct {
    const char* name;
    std::vector<std::string> dropped;
    bool searchWindow;
  } cases[] = {
      {"a drop of files", files, true},
      {"a folder search without its window", {dir.path()}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tprog w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
    SlowFs fs;
    test::FileListModelAccess::SetFileSystem(w.List(), &fs);
    test::FileListModelAccess::SetAddingClock(w.List(), [&] { return fs.now; });
    w.List().MutableOptions().ShowFileSearchProgressDialog = c.searchWindow;
    std::vector<bool> cancelled;
    w.List().SetCreateSearchProgress([&] { return std::make_unique<Recorded>(cancelled); });
    bool sent = false;
    QTimer::singleShot(0, &w, [&] {
      sent = true;
      QTest::keyClick(&w, Qt::Key_Escape);
    });
    Drop(w, c.dropped);
    ASSERT_TRUE(sent) << "the work did not turn the loop";
    EXPECT_TRUE(w.isVisible()) << "Esc ended the program";
    EXPECT_FALSE(w.List().SearchingFolder());
    EXPECT_GT(std::count(cancelled.begin(), cancelled.end(), true), 0) << "the work was not cancelled";
    if (c.searchWindow) {
      EXPECT_LT(w.List().GetItemCount(), static_cast<std::int32_t>(files.size()));
    }
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible()) << "Esc did not end the program once the work had ended";
    test::FileListModelAccess::SetFileSystem(w.List(), nullptr);
  }
}

TEST_F(ProgEvents, DropOfThreeFilesAndAFolderBuildsOnePreview) {
  TempDir dir;
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  QTest::mouseClick(w.cb_folders, Qt::LeftButton, {}, QPoint(5, w.cb_folders->height() / 2));
  SettlePreview(w);
  const std::int32_t before = w.PreviewBuilds;
  Drop(w, ThreeFilesAndAFolder(dir));
  SettlePreview(w);
  EXPECT_EQ(w.List().GetItemCount(), 4);
  EXPECT_EQ(S(w.la_files_caption->text()), SprText(250) + " (4)");
  EXPECT_EQ(w.PreviewBuilds, before + 1);
  std::string txt;
  ASSERT_TRUE(ExportTXT(w.List(), txt));
  EXPECT_EQ(w.memo_preview->Text(), Lines(txt));
}

// A preview asked for just before a folder search is built once, after
// the search, with every entry it found: the search's turns do not build
// one of a list that is still growing.
TEST_F(ProgEvents, APreviewAskedForBeforeAFolderSearchIsBuiltOnceAfterIt) {
  TempDir dir;
  for (const char* name : {"tree/a/1.txt", "tree/a/2.txt", "tree/b/3.txt", "tree/b/c/4.txt"}) {
    std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
    test::WriteFile(dir.file(name), name);
  }
  Tprog w;
  ShowAndBuildFirstPreview(w);
  const std::int32_t before = w.PreviewBuilds;
  w.RequestPreview();
  Drop(w, {dir.file("tree")});
  SettlePreview(w);
  EXPECT_EQ(w.List().GetItemCount(), 4);
  EXPECT_EQ(w.PreviewBuilds, before + 1);
  std::string txt;
  ASSERT_TRUE(ExportTXT(w.List(), txt));
  EXPECT_EQ(w.memo_preview->Text(), Lines(txt));
}

// A format chosen while the drop's preview is still pending builds once:
// the direct build takes over the pending request.
TEST_F(ProgEvents, FormatChosenWhilePendingBuildsOnce) {
  TempDir dir;
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  SettlePreview(w);
  const std::int32_t before = w.PreviewBuilds;
  Drop(w, ThreeFilesAndAFolder(dir));
  ASSERT_TRUE(w.PreviewPending());
  w.cb_storageformat->setFocus();
  QTest::keyClick(w.cb_storageformat, Qt::Key_Down);
  ASSERT_NE(w.StorageFormat, sfTXT);
  EXPECT_EQ(w.PreviewBuilds, before + 1);
  EXPECT_FALSE(w.PreviewPending());
  // The drop's adding and the view's steps, which would ask again, are over
  // once the rows have caught up and a step's pause has passed.
  ASSERT_TRUE(test::WaitForQt([&] { return !w.lv_files->QtAdapter().RowsPending() && !w.List().SearchingFolder(); }));
  ASSERT_TRUE(test::WaitPastPending(TFileListQtAdapter::kStepPauseMs));
  SettlePreview(w);
  EXPECT_EQ(w.PreviewBuilds, before + 1);
}

// A status line longer than the list is wide (several categories, one
// held) wraps in the window instead of losing its end.
TEST_F(ProgEvents, LongReadingStatusShowsWhole) {
  Tprog w;
  w.setWindowState(Qt::WindowNoState);
  w.resize(1079, 791);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  QCoreApplication::processEvents();
  const int shownWidth = w.width();
  w.lv_filesReadingOutStatus(
      4, 14, {{"Images", 3, 10}, {"Video", 1, 2}, {"Documents", 0, 1}, {"Check Sums", 1, 4, true}}, test::En());
  const QString text = w.la_status->text();
  // The lines the text takes at the label's width fit in the label, once
  // the layout has had its turns, and the window kept its width (a line
  // that does not wrap would widen it, or be cut off).
  const auto fits = [&] {
    if (w.width() != shownWidth) return false;
    const QRect label = w.la_status->contentsRect();
    return w.la_status->fontMetrics()
               .boundingRect(QRect(0, 0, label.width(), 10000), Qt::TextWordWrap, text)
               .height() <= label.height();
  };
  ASSERT_GT(w.la_status->fontMetrics().horizontalAdvance(text), w.lv_files->width())
      << "the case needs a line longer than the list is wide";
  EXPECT_TRUE(test::WaitForQt(fits, 5)) << S(text);
  EXPECT_TRUE(w.close());
}

TEST_F(ProgEvents, ReadingStatusTextAndBar) {
  Tprog w;
  ASSERT_FALSE(SprText(kTextReadsHeld).empty());
  const TFileListViewReadingOutStatusInfoArray two = {{"Audio", 3, 10}, {"Image", 1, 4}};
  struct Case {
    const char* Name;
    const FormatSettings& Fs;
    std::int32_t Current, Count;
    TFileListViewReadingOutStatusInfoArray Status;
    std::string Tail;
    int Bar;
  };
  const Case cases[] = {
      {"en_US", test::En(), 4, 14, two, "Audio (3/10) - Image (1/4) - 28.57 % ", 29},
      {"de_DE", test::De(), 4, 14, two, "Audio (3/10) - Image (1/4) - 28,57 % ", 29},
      {"nothing to do", test::En(), 1, 0, {}, "0.00 % ", 0},
      {"past the end", test::De(), 15, 14, {{"Audio", 14, 14}}, "Audio (14/14) - 100,00 % ", 100},
      {"held", test::En(), 5, 14, {{"Audio", 3, 10}, {"Check Sums", 1, 4, true}},
       "Audio (3/10) - Check Sums (1/4, " + SprText(kTextReadsHeld) + ") - 35.71 % ", 36},
      {"skipped", test::En(), 3, 12, {{"Text Files", 3, 12, false, 9}},
       "Text Files (3/12, 9 " + SprText(kTextSkippedNoResponse) + ") - 25.00 % ", 25},
      {"long file", test::En(), 28, 28, {{"Check Sums", 28, 28, false, 0, 1536, 5368709120}},
       "Check Sums (28/28, 1.500 KB / 5.000 GB) - 100.00 % ", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    w.lv_filesReadingOutStatus(c.Current, c.Count, c.Status, c.Fs);
    EXPECT_FALSE(w.pa_status->isHidden());
    EXPECT_EQ(S(w.la_status->text()), SprText(718) + ": " + c.Tail);
    EXPECT_EQ(w.pb_status->value(), c.Bar);
  }
  w.lv_filesReadingOutDone();
  EXPECT_TRUE(w.pa_status->isHidden());
  EXPECT_EQ(w.pb_status->value(), 0);
  // Files left unread because their drive does not respond stay said.
  w.List().MutableReaderState(flvReaderText).ReaderSkipped = 9;
  w.lv_filesReadingOutDone();
  EXPECT_FALSE(w.pa_status->isHidden());
  EXPECT_NE(S(w.la_status->text()).find("9 " + SprText(kTextSkippedNoResponse)), std::string::npos)
      << S(w.la_status->text());
  w.List().MutableReaderState(flvReaderText).ReaderSkipped = 0;
  w.lv_filesReadingOutDone();
  EXPECT_TRUE(w.pa_status->isHidden());
}

// Background reading fills a column the list shows, reports its progress
// through the strip and ends with the strip hidden and the preview rebuilt.
TEST_F(ProgEvents, ReaderThreadsFillColumnsInTheBackground) {
  TempDir dir;
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  test::WriteFile(dir.file("abc.txt"), "abc");
  w.SC->Model().TabCheckBoxClick(68, true);  // MD5
  w.AddPaths({dir.file("abc.txt")});
  (void)test::WaitForQt([&] { return w.lv_files->IsReadingOutDone(); }, 20);
  ASSERT_TRUE(w.lv_files->IsReadingOutDone());
  SettlePreview(w);
  EXPECT_TRUE(w.pa_status->isHidden());
  EXPECT_EQ(w.pb_status->value(), 0);
  EXPECT_NE(w.memo_preview->Text().find("900150983CD24FB0D6963F7D28E17F72"), std::string::npos)
      << w.memo_preview->Text();
}

// Entries added after a reading column was ticked, by the folder search as
// by a drop, are counted in the caption, read, and shown in the preview.
TEST_F(ProgEvents, EveryWayOfAddingCountsAndReadsTheNewEntries) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("first"));
  std::filesystem::create_directory(dir.file("second"));
  std::filesystem::create_directory(dir.file("third"));
  for (const char* name :
       {"first/a.txt", "first/b.txt", "first/c.txt", "second/d.txt", "second/e.txt", "third/f.txt"})
    test::WriteFile(dir.file(name), name);
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  w.SC->Model().TabCheckBoxClick(68, true);  // MD5
  std::string chosen;
  w.lv_files->SearchFolderDialogHook = [&](TFileListView&, TStrArray& folders) {
    folders = {chosen};
    return true;
  };
  auto settle = [&] {
    (void)test::WaitForQt([&] { return w.lv_files->IsReadingOutDone(); }, 20);
    ASSERT_TRUE(w.lv_files->IsReadingOutDone());
    SettlePreview(w);
  };
  struct Step {
    const char* Name;
    std::function<void()> Add;
    int Count;
  };
  const Step steps[] = {
      {"drop", [&] { w.AddPaths({dir.file("first")}); }, 3},
      {"folder search", [&] { chosen = dir.file("second"); w.m_searchdir->trigger(); }, 5},
      {"command line", [&] { w.SPOpenFiles({}, {dir.file("third")}); }, 6},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    const std::int32_t before = w.PreviewBuilds;
    step.Add();
    settle();
    ASSERT_EQ(w.List().GetItemCount(), step.Count);
    EXPECT_EQ(S(w.la_files_caption->text()), SprText(10) + " (" + std::to_string(step.Count) + ")");  // "Files"
    EXPECT_GT(w.PreviewBuilds, before);
    const auto& sums = w.List().Entries().Infos<TFileListViewCheckSumInfo>();
    for (const TFileListViewItem& item : w.List().Items()) {
      ASSERT_GE(item.CheckSumInfoIndex(), 0) << item.FullPath;
      EXPECT_EQ(sums.at(static_cast<std::size_t>(item.CheckSumInfoIndex()))[0].size(), 32u) << item.FullPath;
    }
  }
}

// A checksum pass over one large file shows the status strip from its
// start, long before the file's hash is handed over.
TEST_F(ProgEvents, StatusStripShowsFromTheStartOfAChecksumPass) {
  TempDir dir;
  const std::string big = dir.file("big.bin");
  {
    std::ofstream f(big, std::ios::binary);
  }
  std::filesystem::resize_file(big, 1ULL << 30);  // sparse
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  w.SC->Model().TabCheckBoxClick(68, true);  // MD5
  w.AddPaths({big});
  ASSERT_TRUE(w.List().ReaderStates()[flvReaderCheckSums].ReaderRunning);
  EXPECT_FALSE(w.pa_status->isHidden());
  EXPECT_EQ(S(w.la_status->text()).rfind(SprText(718) + ": ", 0), 0u) << S(w.la_status->text());
  EXPECT_TRUE(w.close());  // the end of a pass hiding the strip is tested above
}

// The process's descriptors open on path.
int DescriptorsOf(const std::string& path) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec) == path) ++n;
  }
  return n;
}

// Closing while a checksum pass runs over a large file: the pass is
// stopped and its thread joined, not left behind; the file is let go and
// nothing reaches the freed window.
TEST_F(ProgEvents, CloseWhileReadingStopsAndJoinsTheReaders) {
  TempDir dir;
  const std::string big = dir.file("big.bin");
  {
    std::ofstream f(big, std::ios::binary);
  }
  std::filesystem::resize_file(big, 1ULL << 30);  // sparse
  const std::size_t abandoned = TFileListReaderThreads::Abandoned();
  auto w = std::make_unique<Tprog>();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), test::BudgetMs(10)));
  w->SC->Model().TabCheckBoxClick(68, true);  // MD5
  w->AddPaths({big});
  ASSERT_TRUE(w->List().ReaderStates()[flvReaderCheckSums].ReaderRunning);
  EXPECT_TRUE(test::WaitUntil([&] { return DescriptorsOf(big) > 0; }, 10)) << "the pass never opened the file";
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->PreviewPending());
  w.reset();
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), abandoned) << "the reader was left behind, not joined";
  EXPECT_EQ(DescriptorsOf(big), 0);
  QTest::qWait(20);  // a late wake finds nothing to deliver to
}

}  // namespace
}  // namespace qb
