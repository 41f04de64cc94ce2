// What a new user meets first in the main window, driven with keys and the
// mouse: the menus' texts and direction, Esc while a folder search runs and
// while a list or panel is open, the
// header's sort arrow after adding, column widths through a language switch,
// column captions through a language switch after a profile was loaded,
// a mistyped folder in the search dialog and the messages of failed saves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/prog.h"
#include "app/settingstree.h"
#include "app/storageformats.h"
#include "controls/linesview.h"
#include "core/zipobjects.h"
#include "filelist/qt/filelistdesktop.h"
#include "filelist/qt/filelistviewspr.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/settings_container_panel.h"
#include "tests/app/app_env.h"
#include "tests/app/window_drivers.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"
#include "texts/text_table.h"
#include "texts/text_tables.h"

namespace qb {
namespace {

using test::Drop;
using test::Q;
using test::Recorder;
using test::S;
using test::TempDir;

class FirstUse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::AppEnv::Isolate(); }
  void SetUp() override { test::AppEnv::ClearSettings(); }
  void TearDown() override { test::AppEnv::ClearSettings(); }

  static std::unique_ptr<Tprog> ShownWindow() {
    auto w = std::make_unique<Tprog>();
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
    return w;
  }

  // The header position of a column type, -1 when not shown.
  static int Section(Tprog& w, TFileListViewColumnType wanted) {
    TFileListViewColumnType type = flvColNone;
    std::int32_t custom = 0;
    for (int i = 0; i < w.lv_files->header()->count(); ++i)
      if (w.List().GetVisibleColumnType(i, type, custom) && type == wanted) return i;
    return -1;
  }

  static void ClickHeader(Tprog& w, int section) {
    QHeaderView* h = w.lv_files->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2,
                             h->height() / 2));
  }

  static std::vector<std::int64_t> Sizes(Tprog& w) {
    std::vector<std::int64_t> sizes;
    for (const auto& item : w.List().Items()) sizes.push_back(item.Size);
    return sizes;
  }
};

// A separator carries no text (the style would draw it as a section title)
// and no entry shows the name it has in the code, in any language.
TEST_F(FirstUse, MenusShowNoObjectNames) {
  auto w = ShownWindow();
  for (int language : {kLangEN, kLangAR, kLangDE}) {
    SCOPED_TRACE(language);
    w->SP->SOLanguageChange(language);
    int entries = 0, separators = 0;
    for (QMenu* menu : w->findChildren<QMenu*>()) {
      for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        SCOPED_TRACE(S(menu->objectName()) + " / " + S(name));
        if (a->isSeparator()) {
          ++separators;
          EXPECT_TRUE(a->text().isEmpty()) << S(a->text());
          continue;
        }
        ++entries;
        EXPECT_FALSE(a->text().isEmpty());
        if (!name.isEmpty()) {
          EXPECT_NE(a->text(), name);
        }
        EXPECT_FALSE(a->text().startsWith(QStringLiteral("m_")));
      }
    }
    EXPECT_GT(entries, 20);
    EXPECT_GT(separators, 4);
  }
}

// Menus are windows of their own; in Arabic each opens right to left.
TEST_F(FirstUse, MenusFollowTheWindowDirection) {
  auto w = ShownWindow();
  for (int language : {kLangAR, kLangDE, kLangAR}) {
    w->SP->SOLanguageChange(language);
    const Qt::LayoutDirection want = language == kLangAR ? Qt::RightToLeft : Qt::LeftToRight;
    ASSERT_EQ(w->layoutDirection(), want);
    const auto menus = w->findChildren<QMenu*>();
    ASSERT_GE(menus.size(), 3);
    for (QMenu* m : menus) EXPECT_EQ(m->layoutDirection(), want) << S(m->objectName()) << " " << language;
  }
}

// Esc is the menu's key for Exit. When it reaches the main window while a
// folder search runs (its progress window not yet holding the keyboard, see
// searchwindow_x.cpp for the real keys), Exit cancels the search and keeps
// what was found; the window stays. Afterwards Exit ends the window again.
TEST_F(FirstUse, ExitDuringASearchCancelsIt) {
  TempDir dir;
  for (int i = 0; i < 400; ++i) test::WriteFile(dir.file("f" + std::to_string(i) + ".txt"), "x");
  auto w = ShownWindow();
  // The real progress window, about 2 ms an entry: the search outlasts the
  // window's refresh interval.
  struct SlowSearchWindow : TFileListViewProgressWindow {
    void SetCurrentFile(const std::string& path) override {
      TFileListViewProgressWindow::SetCurrentFile(path);
      QTest::qSleep(2);
    }
  };
  w->List().SetCreateSearchProgress([] { return std::make_unique<SlowSearchWindow>(); });
  bool sent = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (sent || !w->List().SearchingFolder() || w->List().GetItemCount() == 0) return;
    sent = true;
    w->m_exit->trigger();
  });
  driver.start(0);
  Drop(*w, {dir.path()});
  driver.stop();
  ASSERT_TRUE(sent);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->List().SearchingFolder());
  EXPECT_GT(w->List().GetItemCount(), 0);
  EXPECT_LT(w->List().GetItemCount(), 400);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
}

// Entries added to a list sorted by a header click come at the end: the
// arrow goes. An automatic sort sorts them in, and the arrow names its
// column, or nothing when that column is not shown.
TEST_F(FirstUse, SortArrowFollowsTheOrderAfterAdding) {
  TempDir dir;
  auto file = [&](const std::string& name, std::size_t size) {
    test::WriteFile(dir.file(name), std::string(size, 'a'));
    return dir.file(name);
  };
  auto w = ShownWindow();
  Drop(*w, {file("a.txt", 300), file("b.txt", 100), file("c.txt", 200)});
  QHeaderView* h = w->lv_files->header();
  const int size = Section(*w, flvColSize), name = Section(*w, flvColName);
  ASSERT_GE(size, 0);
  ASSERT_GE(name, 0);
  ClickHeader(*w, size);
  EXPECT_EQ(Sizes(*w), (std::vector<std::int64_t>{100, 200, 300}));
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), size);

  // No automatic sort: the order is kept as the list has it.
  Drop(*w, {file("d.txt", 50), file("e.txt", 400)});
  EXPECT_EQ(Sizes(*w), (std::vector<std::int64_t>{100, 200, 300, 50, 400}));
  EXPECT_FALSE(h->isSortIndicatorShown());

  // Sorted automatically by size, descending.
  w->List().MutableOptions().AutoSortColumn = flvColSize;
  w->List().MutableOptions().AutoSortOrder = soDescending;
  ClickHeader(*w, name);
  ASSERT_TRUE(h->isSortIndicatorShown());
  Drop(*w, {file("f.txt", 1000)});
  EXPECT_EQ(Sizes(*w), (std::vector<std::int64_t>{1000, 400, 300, 200, 100, 50}));
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), size);
  EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);

  // Sorted automatically by a column the list does not show.
  ASSERT_EQ(Section(*w, flvColPathLength), -1);
  w->List().MutableOptions().AutoSortColumn = flvColPathLength;
  w->List().MutableOptions().AutoSortOrder = soAscending;
  ClickHeader(*w, name);
  ASSERT_TRUE(h->isSortIndicatorShown());
  Drop(*w, {file("gg.txt", 10)});
  EXPECT_FALSE(h->isSortIndicatorShown());
  EXPECT_EQ(w->List().Items().back().Name(), "gg.txt");
}

// A column the user widened keeps its width through a language switch and
// back.
TEST_F(FirstUse, ColumnWidthsSurviveALanguageSwitch) {
  auto w = ShownWindow();
  QHeaderView* h = w->lv_files->header();
  const int section = Section(*w, flvColSize);
  ASSERT_GE(section, 0);
  const int before = h->sectionSize(section);
  const QPoint edge(h->sectionViewportPosition(section) + before - 1, h->height() / 2);
  QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(h->viewport(), edge + QPoint(40, 0));
  QTest::mouseMove(h->viewport(), edge + QPoint(80, 0));
  QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, edge + QPoint(80, 0));
  const int widened = h->sectionSize(section);
  ASSERT_GT(widened, before + 40);
  const int nameWidth = h->sectionSize(Section(*w, flvColName));
  for (int language : {kLangDE, kLangAR, kLangEN}) {
    w->SP->SOLanguageChange(language);
    EXPECT_EQ(h->sectionSize(Section(*w, flvColSize)), widened) << language;
    EXPECT_EQ(h->sectionSize(Section(*w, flvColName)), nameWidth) << language;
  }
}

// The search dialog's OK with a folder that does not exist says so and
// stays open with the typed path; corrected, the search runs.
TEST_F(FirstUse, MistypedFolderKeepsTheSearchDialog) {
  struct Shell : TFileListShell {
    std::vector<std::string> errors;
    void Error(const std::string&, const std::string& text) override { errors.push_back(text); }
  } shell;
  TempDir dir;
  for (const char* f : {"one.txt", "two.txt"}) test::WriteFile(dir.file(f), f);
  auto w = ShownWindow();
  w->lv_files->SetShell(&shell);
  const QString typo = Q(dir.path() + "/no such folder");
  int step = 0;
  QString keptPath;
  bool keptOpen = false;
  QTimer driver;
  test::GuardModal("the folder dialog");
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("pathEdit")) : nullptr;
    auto* ok = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("ok")) : nullptr;
    if (step == 0 && edit && ok) {
      step = 1;
      edit->selectAll();
      QTest::keyClicks(edit, typo);
      QTest::keyClick(edit, Qt::Key_Return);  // moves the tree, the dialog stays
      QTest::mouseClick(ok, Qt::LeftButton);
    } else if (step == 1) {
      step = 2;
      keptOpen = edit && ok && dialog->isVisible();
      if (!keptOpen) return;
      keptPath = edit->text();
      edit->selectAll();
      QTest::keyClicks(edit, Q(dir.path()));
      QTest::keyClick(edit, Qt::Key_Return);
      QTest::mouseClick(ok, Qt::LeftButton);
    }
  });
  driver.start(50);
  QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier);
  driver.stop();
  EXPECT_EQ(step, 2);
  ASSERT_EQ(shell.errors.size(), 1u);
  // The message names the folder it did not find.
  EXPECT_NE(shell.errors[0].find(SprText(177)), std::string::npos) << shell.errors[0];
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(keptPath, typo);
  EXPECT_EQ(w->List().GetItemCount(), 2);
}

// The texts the window shows at first: buttons, labels (the panel's
// section and column captions among them), menus and the list's header,
// without a trailing "..." or a count in brackets.
std::set<std::string> ShownTexts(Tprog& w) {
  QStringList texts;
  for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
    if (b->isVisibleTo(&w)) texts << b->text();
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->isVisibleTo(&w)) texts << l->text();
  for (QMenu* m : w.findChildren<QMenu*>()) {
    texts << m->title();
    for (QAction* a : m->actions())
      if (!a->isSeparator()) texts << a->text();
  }
  const QAbstractItemModel* model = w.lv_files->model();
  for (int c = 0; c < model->columnCount(); ++c) texts << model->headerData(c, Qt::Horizontal).toString();
  std::set<std::string> out;
  static const QRegularExpression count(QStringLiteral(" \\(\\d+\\)$"));
  for (QString t : texts) {
    t.replace(QStringLiteral("&&"), QStringLiteral("&")).remove(count);
    if (t.endsWith(QStringLiteral("..."))) t.chop(3);
    t = t.trimmed();
    if (!t.isEmpty()) out.insert(S(t));
  }
  return out;
}

// Every text the window shows at first comes from the language's own table:
// none is the English text that a missing entry falls back to.
TEST_F(FirstUse, WindowCaptionsAreTranslated) {
  const struct {
    int language;
    TextTable library, program;
  } languages[] = {
      {kLangDE, kLibraryTextsDE, kProgramTextsDE},       {kLangDA, kLibraryTextsDA, kProgramTextsDA},
      {kLangPTBR, kLibraryTextsPTBR, kProgramTextsPTBR}, {kLangES, kLibraryTextsES, kProgramTextsES},
      {kLangZHSIMP, kLibraryTextsZHSIMP, kProgramTextsZHSIMP},
      {kLangFR, kLibraryTextsFR, kProgramTextsFR},       {kLangRU, kLibraryTextsRU, kProgramTextsRU},
      {kLangNL, kLibraryTextsNL, kProgramTextsNL},       {kLangIT, kLibraryTextsIT, kProgramTextsIT},
      {kLangJA, kLibraryTextsJA, kProgramTextsJA},       {kLangPL, kLibraryTextsPL, kProgramTextsPL},
      {kLangAR, kLibraryTextsAR, kProgramTextsAR},
  };
  std::multimap<std::string, int> english;
  for (const TextTable& t : {kLibraryTextsEN, kProgramTextsEN})
    for (const TextEntry& e : t) english.emplace(e.text, e.id);
  const auto has = [](const TextTable& t, int id) {
    for (const TextEntry& e : t)
      if (e.id == id) return true;
    return false;
  };
  auto w = ShownWindow();
  for (const auto& l : languages) {
    w->SP->SOLanguageChange(l.language);
    std::string gaps;
    for (const std::string& text : ShownTexts(*w)) {
      const auto [first, last] = english.equal_range(text);
      if (first == last) continue;
      bool own = false;
      for (auto it = first; it != last && !own; ++it)
        own = has(it->second >= 908 ? l.program : l.library, it->second);
      if (!own) gaps += " \"" + text + "\" (" + std::to_string(first->second) + ")";
    }
    EXPECT_TRUE(gaps.empty()) << "language " << l.language << ":" << gaps;
  }
}

// The texts of the first row of an XLSX sheet, in column order.
std::vector<std::string> XlsxFirstRow(const std::string& path) {
  const std::string sheet = TZipFileExtractor(path).ExtractToString("xl/worksheets/sheet1.xml");
  const std::size_t begin = sheet.find("<row");
  const std::size_t end = sheet.find("</row>", begin);
  std::vector<std::string> cells;
  if (begin == std::string::npos || end == std::string::npos) return cells;
  const QString row = Q(sheet.substr(begin, end - begin));
  const QRegularExpression text(QStringLiteral("<t[^>]*>([^<]*)</t>"));
  for (auto it = text.globalMatch(row); it.hasNext();) cells.push_back(S(it.next().captured(1)));
  return cells;
}

// Started with a profile the program wrote (no header keys in it), the
// column captions of the list, the preview and every saved file follow each
// language switch; the caption the user typed stays as typed.
TEST_F(FirstUse, CaptionsFollowTheLanguageAfterAProfileWasLoaded) {
  TempDir dir, out;
  test::WriteFile(dir.file("a.txt"), "abc");
  const std::string profile = out.file("prof.qbs");
  {
    auto first = ShownWindow();
    ASSERT_TRUE(first->SP->SettingsObj().SaveSettings(2, profile, false));
  }
  ASSERT_EQ(test::ReadFile(profile).find("header="), std::string::npos);
  Tprog::CommandLineHook = [profile] { return TStrArray{profile}; };
  auto w = ShownWindow();
  Recorder rec;
  rec.Install(*w);
  w->cb_openfileaftercreation->setChecked(false);
  Drop(*w, {dir.file("a.txt")});
  // The Name column's header typed into its edit on the Name tab.
  const TColumnTabDecl* name = FindColumnTab(1);
  ASSERT_NE(name, nullptr);
  auto* options = w->SC->findChild<QWidget*>(QStringLiteral("bt_tab%1").arg(name->Tab));
  ASSERT_NE(options, nullptr);
  QTest::mouseClick(options, Qt::LeftButton);
  auto* edit = qobject_cast<QLineEdit*>(w->SC->Model().Control(name->HeaderID).Control);
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("Mein Name"));
  const std::string typed = "Mein Name";

  const char sep = w->List().Options().ExportFormatInfo.CSVFieldSeparator.empty()
                       ? ','
                       : w->List().Options().ExportFormatInfo.CSVFieldSeparator[0];
  for (int language : {kLangEN, kLangDE, kLangAR, kLangEN}) {
    SCOPED_TRACE(language);
    w->SP->SOLanguageChange(language);
    const std::vector<std::string> captions = {typed, SprText(290), SprText(238), SprText(241)};
    std::string row;
    for (const std::string& c : captions) row += (row.empty() ? "" : std::string(1, sep)) + c;
    // The list's own header.
    const auto header = [&](TFileListViewColumnType type) {
      return S(w->lv_files->model()->headerData(Section(*w, type), Qt::Horizontal).toString());
    };
    EXPECT_EQ(header(flvColSize), SprText(238));
    EXPECT_EQ(header(flvColPath), SprText(241));
    // The preview and the saved CSV.
    test::ChooseFormat(*w, sfCSV);
    w->FlushPreview();
    // The preview sets each cell apart for display in an Arabic window.
    const std::string preview = S(Q(w->memo_preview->Text()).remove(QChar(0x2068)).remove(QChar(0x2069)));
    EXPECT_EQ(preview.substr(0, preview.find('\n')), row);
    rec.Answer = out.file("list" + std::to_string(language) + ".csv");
    QTest::mouseClick(w->bt_save, Qt::LeftButton);
    const std::string csv = test::ReadFile(rec.Answer);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), row);
    // The saved XLSX.
    test::ChooseFormat(*w, sfXLSX);
    rec.Answer = out.file("list" + std::to_string(language) + ".xlsx");
    QTest::mouseClick(w->bt_save, Qt::LeftButton);
    EXPECT_EQ(XlsxFirstRow(rec.Answer), captions);
  }
  EXPECT_TRUE(rec.Errors.empty());
}

// A failed save or print names the file and the system's reason.
TEST_F(FirstUse, FailedOutputNamesTheFileAndTheReason) {
  TempDir dir;
  test::WriteFile(dir.file("plain"), "a file, not a folder");
  std::filesystem::create_directory(dir.file("taken.txt"));
  test::WriteFile(dir.file("entry.txt"), "entry");
  Recorder rec;
  rec.Yes = true;  // save while reading goes on
  auto w = ShownWindow();
  rec.Install(*w);
  Drop(*w, {dir.file("entry.txt")});
  const struct {
    std::int32_t format;
    std::string target;
    int reason;  // errno whose text the message gives; 0: any reason
  } cases[] = {
      {sfTXT, dir.file("taken.txt"), EISDIR},  {sfTXT, dir.file("plain") + "/list.txt", ENOTDIR},
      {sfCSV, dir.file("plain") + "/list.csv", ENOTDIR}, {sfXLSX, dir.file("plain") + "/list.xlsx", 0},
      {sfPNG, dir.file("plain") + "/list.png", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    test::ChooseFormat(*w, c.format);
    rec.Errors.clear();
    rec.Answer = c.target;
    QTest::mouseClick(w->bt_save, Qt::LeftButton);
    ASSERT_EQ(rec.Errors.size(), 1u);
    const std::string& m = rec.Errors[0];
    EXPECT_EQ(m.rfind(SprText(154), 0), 0u) << m;
    EXPECT_NE(m.find("\r\n\r\n" + c.target), std::string::npos) << m;
    const std::size_t reasonAt = m.find("\r\n\r\n", m.find(c.target));
    ASSERT_NE(reasonAt, std::string::npos) << m;
    EXPECT_GT(m.size(), reasonAt + 4) << m;
    if (c.reason) {
      EXPECT_NE(m.find(std::strerror(c.reason), reasonAt), std::string::npos) << m;
    }
  }
  // Printing into a file that cannot be made.
  test::ChooseFormat(*w, sfPrint);
  rec.Errors.clear();
  rec.PdfPath = dir.file("plain") + "/list.pdf";
  QTest::mouseClick(w->bt_save, Qt::LeftButton);
  ASSERT_EQ(rec.Errors.size(), 1u);
  EXPECT_NE(rec.Errors[0].find(rec.PdfPath), std::string::npos) << rec.Errors[0];
  EXPECT_NE(rec.Errors[0].find(std::strerror(ENOTDIR)), std::string::npos) << rec.Errors[0];
}


// Esc belongs to what is open where the user is: the format box's list and
// a column's Options panel close and the window stays; with nothing open,
// the window closes.
TEST_F(FirstUse, EscapeClosesWhatIsOpenBeforeTheWindow) {
  const TColumnTabDecl* name = FindColumnTab(1);
  ASSERT_NE(name, nullptr);
  struct Case {
    const char* what;
    // Opens it as a user does; returns the control that has the focus.
    std::function<QWidget*(Tprog&)> open;
    std::function<bool(Tprog&)> isOpen;
  };
  const Case cases[] = {
      {"the format box's list",
       [](Tprog& w) -> QWidget* {
         w.cb_storageformat->setFocus();
         QTest::keyClick(w.cb_storageformat, Qt::Key_F4);
         QWidget* popup = QApplication::activePopupWidget();
         return popup ? popup->focusWidget() : nullptr;
       },
       [](Tprog& w) { return w.cb_storageformat->view()->isVisible(); }},
      {"a column's Options panel, the focus in its edit",
       [name](Tprog& w) -> QWidget* {
         auto* options = w.SC->findChild<QPushButton*>(QStringLiteral("bt_tab%1").arg(name->Tab));
         if (!options) return nullptr;
         QTest::mouseClick(options, Qt::LeftButton);
         auto* edit = qobject_cast<QLineEdit*>(w.SC->Model().Control(name->HeaderID).Control);
         if (!edit) return nullptr;
         QTest::mouseClick(edit, Qt::LeftButton);
         return edit->hasFocus() ? edit : nullptr;
       },
       [name](Tprog& w) { return w.SC->TabBody(name->Tab)->isVisible(); }},
      {"a column's Options panel, the focus on its button",
       [name](Tprog& w) -> QWidget* {
         auto* options = w.SC->findChild<QPushButton*>(QStringLiteral("bt_tab%1").arg(name->Tab));
         if (!options) return nullptr;
         options->setFocus();
         QTest::keyClick(options, Qt::Key_Space);
         return options;
       },
       [name](Tprog& w) { return w.SC->TabBody(name->Tab)->isVisible(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = ShownWindow();
    QWidget* focus = c.open(*w);
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(c.isOpen(*w));
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(test::WaitForQt([&] { return !c.isOpen(*w); }));
    EXPECT_TRUE(w->isVisible());
    if (!w->isVisible()) continue;
    // Nothing is open any more: the next Esc is the window's.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
  }
}

// Esc in a column's header edit takes back what was typed since the edit
// got the focus, in the edit and the preview (the list's own header keeps
// the language's name throughout); the panel stays open, and the next Esc
// closes it.
TEST_F(FirstUse, EscapeInTheHeaderEditRestoresTheCaption) {
  TempDir dir;
  test::WriteFile(dir.file("a.txt"), "abc");
  const TColumnTabDecl* name = FindColumnTab(1);
  ASSERT_NE(name, nullptr);
  auto w = ShownWindow();
  Recorder rec;
  rec.Install(*w);
  Drop(*w, {dir.file("a.txt")});
  test::ChooseFormat(*w, sfCSV);
  auto* options = w->SC->findChild<QPushButton*>(QStringLiteral("bt_tab%1").arg(name->Tab));
  ASSERT_NE(options, nullptr);
  QTest::mouseClick(options, Qt::LeftButton);
  auto* edit = qobject_cast<QLineEdit*>(w->SC->Model().Control(name->HeaderID).Control);
  ASSERT_NE(edit, nullptr);
  const auto header = [&] {
    return S(w->lv_files->model()->headerData(Section(*w, flvColName), Qt::Horizontal).toString());
  };
  const auto previewHeader = [&] {
    w->FlushPreview();
    const std::string preview = w->memo_preview->Text();
    const std::string first = preview.substr(0, preview.find('\n'));
    return first.substr(0, first.find_first_of(",;"));
  };
  const std::string name0 = S(edit->text());
  const std::string listHeader = header();
  ASSERT_EQ(previewHeader(), name0);
  const struct {
    const char* what;
    std::string atFocus;  // what the edit holds when it gets the focus
  } cases[] = {{"the caption it started with", name0}, {"a caption typed before", name0 + "Y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_End);
    if (c.atFocus != S(edit->text())) {
      // Typed, then the focus went elsewhere and came back.
      QTest::keyClicks(edit, "Y");
      options->setFocus();
      QTest::mouseClick(edit, Qt::LeftButton);
      QTest::keyClick(edit, Qt::Key_End);
    }
    ASSERT_EQ(S(edit->text()), c.atFocus);
    QTest::keyClicks(edit, "X");
    ASSERT_EQ(previewHeader(), c.atFocus + "X");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(S(edit->text()), c.atFocus);
    EXPECT_EQ(previewHeader(), c.atFocus);
    EXPECT_EQ(header(), listHeader);
    EXPECT_TRUE(w->SC->TabBody(name->Tab)->isVisible());
    EXPECT_TRUE(w->isVisible());
  }
  // Nothing left to take back: Esc closes the panel.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(test::WaitForQt([&] { return !w->SC->TabBody(name->Tab)->isVisible(); }));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(previewHeader(), name0 + "Y");
}

}  // namespace
}  // namespace qb
