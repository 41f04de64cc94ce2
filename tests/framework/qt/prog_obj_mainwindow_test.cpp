/*
 * Tests how a program object and its binding drive a real main window: menus, information dialog,
 * splash screen, pictures, window geometry, tray icon and settings panel. The fixture makes the
 * window, the program object and the binding in that order, and most behaviour starts with
 * StartProgram, so tests set their hooks and options before calling it. Splash and information
 * windows are deleted some time after they close, so tests wait or send the deferred deletions
 * before they expect them gone. The XServer tests need the xcb platform and ask outside tools what
 * the X server or window manager is told. One of them runs this same test program again as a child
 * process.
 */
#include "framework/qt/prog_obj_mainwindow.h"

#include <QCheckBox>
#include <QIconEngine>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

#include <filesystem>

#include "controls/htmlpanel.h"
#include "core/config.h"
#include "core/paths.h"
#include "framework/qt/info_dialog.h"
#include "framework/qt/prog_obj_tray.h"
#include "framework/qt/settings_container_panel.h"
#include "framework/qt/splash_screen.h"
#include "framework/settings_declarer.h"
#include "framework/settings_object.h"
#include "tests/support/counting_icon.h"
#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::S;
using test::Q;

// A picture of one colour; the tests recognise it by its size or by a single pixel.
QPixmap Filled(int w, int h, Qt::GlobalColor color) {
  QPixmap p(w, h);
  p.fill(color);
  return p;
}

// The program object and the binding are made for the window and are not deleted by the fixture.
// Tests that need another set-up change the hooks and options first and then call StartProgram.
class ProgObjWindow : public test::GuiTest {
 protected:
  static void SetUpTestSuite() {
    // This function hides the one of the base class, which therefore has to be called by name.
    GuiTest::SetUpTestSuite();
    InstallProgramTexts();
  }
  void SetUp() override {
    // The program folder and the configuration are set up before the program object exists, so
    // that each test starts without settings left by an earlier one.
    SetProgramFolder(prog_.path() + "/");
    DeleteConfigFolder("Quillbox");
    window_ = std::make_unique<QMainWindow>();
    window_->resize(640, 480);
    sp_ = new TOrlProgObj(window_.get());
    sp_->SetProgName("Quillbox");
    sp_->SetProgFileExtSettings("qbs");
    // Gives the start-up an empty command line, so that the flags of the test runner do not reach
    // it.
    sp_->CommandLineParamsHook = [] { return TStrArray{}; };
    sp_->ProgramFolderInZipHook = [] { return false; };
    // Only the test of the automatic splash turns this on; elsewhere a splash would be one more
    // window in the way.
    sp_->SplashScreenAutoShow = false;
    binding_ = new TProgObjMainWindow(sp_, window_.get());
  }
  void TearDown() override {
    // The window goes first; then the program folder and the language, which are global and may
    // have been changed by the test, are put back. The short wait lets pending events run before
    // the next test.
    window_.reset();
    SetProgramFolder("");
    LoadLanguage(0);
    QTest::qWait(1);
  }
  // Null until the dialog is first shown, and again after it was closed and deleted.
  QDialog* Info() { return binding_->InfoDialog().Window(); }
  // Needs an open dialog. Tab names are "tab" and the page number, so page 5000 is "tab5000".
  QString CurrentTab() {
    auto* pc = Info()->findChild<QTabWidget*>("pc");
    return pc->currentWidget()->objectName();
  }

  test::TempDir prog_;
  std::unique_ptr<QMainWindow> window_;
  TOrlProgObj* sp_ = nullptr;
  TProgObjMainWindow* binding_ = nullptr;
};

// The custom tab is added before the start and comes first in the settings menu, with a divider of
// its own.
TEST_F(ProgObjWindow, MenuBarInOrderAndF1OpensHelp) {
  sp_->SettingsObj().AddCustomTab(kProgramTextBase, "tab");
  ASSERT_TRUE(sp_->StartProgram());
  window_->show();
  // The key press further down needs a window that is really on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), test::BudgetMs(10)));
  QStringList top;
  for (QAction* a : window_->menuBar()->actions()) top << a->objectName();
  EXPECT_EQ(top, (QStringList{"m_settings", "m_info"}));
  QStringList settings;
  for (QAction* a : binding_->FindMenu("m_settings")->actions()) settings << a->objectName();
  EXPECT_EQ(settings, (QStringList{"m_settings_tab0", "m_settings_divider1",
                                   "m_settings_systemintegeration", "m_settings_fileassociations",
                                   "m_settings_divider2", "m_settings_language",
                                   "m_settings_divider3", "m_settings_save", "m_settings_reset"}));
  // Qt shows a doubled ampersand as one; a single one would mark a shortcut key.
  EXPECT_EQ(binding_->FindAction("m_info")->text(), "Info && Help");
  EXPECT_EQ(window_->windowTitle(), "Quillbox");

  QTest::keyClick(window_.get(), Qt::Key_F1);
  ASSERT_NE(Info(), nullptr);
  EXPECT_TRUE(Info()->isVisible());
  EXPECT_EQ(CurrentTab(), "tab5000");
  EXPECT_EQ(S(Info()->windowTitle()), SprText(792));
  EXPECT_EQ(Info()->height(), 600);
}

// Goes through the real menus by keyboard, so the whole way from a menu entry to its target is
// covered, not only the handler.
TEST_F(ProgObjWindow, MenuClicksReachTheirTargets) {
  std::vector<int> pages;
  sp_->ShowSettingsDialogHook = [&](std::int32_t page) { pages.push_back(page); };
  ASSERT_TRUE(sp_->StartProgram());
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), test::BudgetMs(10)));
  // Open the settings menu with the keyboard and pick the language entry.
  QMenu* menu = binding_->FindMenu("m_settings");
  window_->menuBar()->setActiveAction(menu->menuAction());
  // The menu has to be on the screen before it can take the Return key.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, test::BudgetMs(10)));
  menu->setActiveAction(binding_->FindAction("m_settings_language"));
  QTest::keyClick(menu, Qt::Key_Return);
  // Compares the whole list, so a second call of the hook would fail as well as a wrong page.
  EXPECT_EQ(pages, std::vector<int>{7001});
  // The information entry for the licence tab.
  QMenu* info = binding_->FindMenu("m_info");
  window_->menuBar()->setActiveAction(info->menuAction());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(info, test::BudgetMs(10)));
  info->setActiveAction(binding_->FindAction("m_info5"));
  QTest::keyClick(info, Qt::Key_Return);
  ASSERT_NE(Info(), nullptr);
  // The number in "m_info5" is added to 5000 to give the page.
  EXPECT_EQ(CurrentTab(), "tab5005");
}

// Follows one dialog through its life: shown, switched to another tab, re-captioned, closed and
// built again.
TEST_F(ProgObjWindow, InformationDialogTabsAndRebuild) {
  TInfoDialogObj& dlg = binding_->InfoDialog();
  dlg.SetHelpTexts({908, 909, 910});
  dlg.SetProgInfo("QB", "2009", "2022", "22.5.23", "220523");
  dlg.ShowDialog(5000);
  QDialog* first = Info();
  ASSERT_NE(first, nullptr);
  auto* hp = first->findChild<THTMLPanel*>("hp5000");
  ASSERT_NE(hp, nullptr);
  // The first help page starts with its title in bold, followed by the first of the texts handed
  // over, 908.
  EXPECT_TRUE(hp->HTML().starts_with("<b>" + SprText(764) + "</b><p2>" + SprText(908) + "<p>"));
  EXPECT_NE(first->findChild<THTMLPanel*>("hp5005")->HTML().find("Version 22.5.23"),
            std::string::npos);
  // Another tab while open: the same window.
  dlg.ShowDialog(5001);
  EXPECT_EQ(Info(), first);
  EXPECT_EQ(CurrentTab(), "tab5001");
  // No header picture: the header is hidden.
  EXPECT_FALSE(first->findChild<QLabel*>("headerimg")->isVisible());
  // The language switch re-captions the open window.
  LoadLanguage(kLangDE);
  // The text table is switched before the dialog is told, as the dialog's new captions are
  // compared with that table.
  dlg.SetLanguage(kLangDE);
  auto* pc = first->findChild<QTabWidget*>("pc");
  EXPECT_EQ(S(pc->tabText(0)), SprText(764));
  EXPECT_EQ(S(first->windowTitle()), SprText(792));
  // Closed by the user, then built again at the licence tab.
  QTest::keyClick(first, Qt::Key_Escape);
  QTest::qWait(1);
  // Escape only closes the dialog. Its deletion has to run before Info() is null, and only then
  // does the next call show that a new window is built.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Info(), nullptr);
  dlg.ShowDialog(5005);
  ASSERT_NE(Info(), nullptr);
  EXPECT_EQ(CurrentTab(), "tab5005");
}

// A header picture makes the label visible; the picture is 40 pixels high and the label 41.
TEST_F(ProgObjWindow, InformationDialogHeaderAndHeight) {
  binding_->ImgHeaderEN = Filled(730, 40, Qt::blue);
  TInfoDialogObj& dlg = binding_->InfoDialog();
  dlg.SetHelpTexts({908, 909, 910, 911, 912, 913});
  dlg.ShowDialog(5000);
  ASSERT_NE(Info(), nullptr);
  EXPECT_EQ(Info()->height(), 690);
  auto* header = Info()->findChild<QLabel*>("headerimg");
  EXPECT_TRUE(header->isVisible());
  EXPECT_EQ(header->height(), 41);
  Info()->close();
}

// Covers both ways a splash goes away: its own timer, and a click on the picture.
TEST_F(ProgObjWindow, SplashClosesByItselfAndOnClick) {
  ShowSplashScreen(Filled(120, 80, Qt::red), 100);
  TSplashScreen* s = CurrentSplashScreen();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->size(), QSize(120, 80));
  // A second call neither makes a second window nor restarts the timer.
  ASSERT_TRUE(test::WaitForQt([&] { return s->Ticks() >= 1; }));
  // Taken once at least one tick has passed, so that a timer started again from 0 could show as a
  // smaller number.
  const int ticks = s->Ticks();
  ShowSplashScreen(Filled(10, 10, Qt::red), 100);
  EXPECT_EQ(CurrentSplashScreen(), s);
  EXPECT_GE(s->Ticks(), ticks);
  ASSERT_TRUE(test::WaitForQt([&] { return CurrentSplashScreen() == nullptr; }));

  // The long duration makes sure that the click, and not the timer, closes this one.
  ShowSplashScreen(Filled(120, 80, Qt::red), 60000);
  s = CurrentSplashScreen();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(s, test::BudgetMs(10)));
  QTest::mouseClick(s->findChild<QLabel*>("splashimage"), Qt::LeftButton);
  ASSERT_TRUE(test::WaitForQt([&] { return CurrentSplashScreen() == nullptr; }));
}

// A closed splash waits for its deletion; a new start in between (a second
// window of the program) shows a new one. Showing a splash window runs the
// pending events, its own deletion among them.
TEST_F(ProgObjWindow, ASplashClosedButNotYetDeletedIsNotShownAgain) {
  ShowSplashScreen(Filled(120, 80, Qt::red), 60000);
  // A QPointer, because the old window is deleted while the test still refers to it.
  QPointer<TSplashScreen> old = CurrentSplashScreen();
  ASSERT_NE(old, nullptr);
  old->close();
  // A closed splash no longer counts as the current one, even before its deletion.
  EXPECT_EQ(CurrentSplashScreen(), nullptr);
  ShowSplashScreen(Filled(60, 40, Qt::red), 60000);
  TSplashScreen* fresh = CurrentSplashScreen();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old.data());
  EXPECT_TRUE(fresh->isVisible());
  EXPECT_EQ(fresh->size(), QSize(60, 40));
  ASSERT_TRUE(test::WaitForQt([&] { return old.isNull(); }));
  // The late deletion of the old window must not clear the reference to the new one.
  EXPECT_EQ(CurrentSplashScreen(), fresh);
  fresh->close();
  ASSERT_TRUE(test::WaitForQt([&] { return CurrentSplashScreen() == nullptr; }));
}

// The start-up itself shows the splash here, and its size of 100 x 50 tells that the English
// picture was used.
TEST_F(ProgObjWindow, SplashPictureByLanguage) {
  sp_->SplashScreenAutoShow = true;
  sp_->SplashScreenDuration = 60000;
  binding_->ImgSplashScreenEN = Filled(100, 50, Qt::red);
  ASSERT_TRUE(sp_->StartProgram());
  ASSERT_NE(CurrentSplashScreen(), nullptr);
  EXPECT_EQ(CurrentSplashScreen()->size(), QSize(100, 50));
  CurrentSplashScreen()->close();
  ASSERT_TRUE(test::WaitForQt([&] { return CurrentSplashScreen() == nullptr; }));
}

// The pictures given as files are read when first shown: a file written
// after it was handed over shows; one that cannot be read shows nothing.
TEST_F(ProgObjWindow, PicturesGivenAsFilesAreReadWhenFirstShown) {
  struct Row {
    const char* name;
    bool written;
  };
  // The row's name is part of the file names, so the pictures written for the first row cannot be
  // found by the second.
  const Row rows[] = {{"written later", true}, {"never written", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString splash = QString::fromStdString(prog_.file(std::string(r.name) + " splash.png"));
    const QString header = QString::fromStdString(prog_.file(std::string(r.name) + " header.png"));
    binding_->ImgSplashScreenEN = TLazyPicture::FromFile(splash);
    binding_->ImgHeaderEN = TLazyPicture::FromFile(header);
    // Not null although no file exists yet: only the path is known at this point.
    EXPECT_FALSE(binding_->ImgSplashScreenEN.IsNull());
    if (r.written) {
      ASSERT_TRUE(Filled(90, 60, Qt::red).save(splash, "PNG"));
      ASSERT_TRUE(Filled(730, 40, Qt::blue).save(header, "PNG"));
    }
    // Called directly with the language and the duration, without a program start.
    sp_->ShowSplashHook(kLangEN, 60000);
    TSplashScreen* s = CurrentSplashScreen();
    EXPECT_EQ(s != nullptr, r.written);
    if (s) {
      EXPECT_EQ(s->size(), QSize(90, 60));
      s->close();
      ASSERT_TRUE(test::WaitForQt([&] { return CurrentSplashScreen() == nullptr; }));
    }
    binding_->InfoDialog().ShowDialog(5000);
    ASSERT_NE(Info(), nullptr);
    auto* picture = Info()->findChild<QLabel*>("headerimg");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->isVisible(), r.written);
    if (r.written) {
      // A pixel from inside the header shows that the label holds the picture from the file.
      EXPECT_EQ(picture->pixmap().toImage().pixel(5, 5), QColor(Qt::blue).rgb());
    }
    Info()->close();
    // Removes the closed dialog, so that the next row builds a new one and reads its own header
    // file.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The direction and the menu texts both have to follow the language, and switching back must undo
// both.
TEST_F(ProgObjWindow, ArabicMirrorsTheWindowAndBack) {
  ASSERT_TRUE(sp_->StartProgram());
  sp_->SetLanguage(kLangAR);
  EXPECT_EQ(window_->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(S(binding_->FindAction("m_settings")->text()), SprText(11));
  sp_->SetLanguage(kLangEN);
  EXPECT_EQ(window_->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(binding_->FindAction("m_settings")->text(), "Settings");
}

TEST_F(ProgObjWindow, GeometryUnderAnInjectedScreen) {
  // The screens are replaced by one of 1024 x 768, so the results do not depend on the machine.
  binding_->PrimaryScreenOverride = [] { return TWindowRect{0, 0, 1024, 768}; };
  binding_->ScreensOverride = [] { return std::vector<TWindowRect>{{0, 0, 1024, 768}}; };
  // At 1000 x 700 the window is smaller than the screen and is still maximized, while at 900 x 700
  // it stays as it is. The limit thus lies below the full screen width.
  window_->resize(1000, 700);
  sp_->MaximizeIfTooBig();
  EXPECT_TRUE(window_->windowState() & Qt::WindowMaximized);
  // Clears the first result; otherwise the second check would see the old state.
  window_->setWindowState(Qt::WindowNoState);
  window_->resize(900, 700);
  sp_->MaximizeIfTooBig();
  EXPECT_FALSE(window_->windowState() & Qt::WindowMaximized);

  TConfigSaver doc;
  // A left of -5000 lies outside the only screen and becomes 0, while the top and the size are
  // kept as stored.
  doc.LoadFromText("[windowsize]\ntop=40\nleft=-5000\nwidth=500\nheight=400\n");
  sp_->LoadWindowSize(doc);
  EXPECT_EQ(window_->size(), QSize(500, 400));
  EXPECT_EQ(window_->pos(), QPoint(0, 40));
}

TEST_F(ProgObjWindow, CloseToTheTrayAndExitFromItsMenu) {
  // Set before the start, because the tray menu is there right after it only if a tray is
  // available.
  binding_->TrayIcon().TrayAvailableOverride = [] { return true; };
  sp_->TrayCloseToTrayIcon = true;
  ASSERT_TRUE(sp_->StartProgram());
  QMenu* menu = binding_->TrayIcon().Menu();
  ASSERT_NE(menu, nullptr);
  QStringList names;
  for (QAction* a : menu->actions()) names << a->objectName() + "=" + a->text();
  EXPECT_EQ(names, (QStringList{"tray_open=Open", "tray_divider=", "tray_exit=Exit"}));
  EXPECT_EQ(binding_->TrayIcon().Icon()->toolTip(), QStringLiteral("Quillbox"));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), test::BudgetMs(10)));
  // close() returns false because the window refuses to close; it is hidden instead, and the tray
  // icon appears.
  EXPECT_FALSE(window_->close());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(binding_->TrayIcon().IsVisible());
  // Opening from the tray is the reverse: the window shows and the icon goes.
  menu->findChild<QAction*>("tray_open")->trigger();
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(binding_->TrayIcon().IsVisible());
  menu->findChild<QAction*>("tray_exit")->trigger();
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(ProgObjWindow, MinimizedWindowGoesToTheTray) {
  binding_->TrayIcon().TrayAvailableOverride = [] { return true; };
  sp_->TrayMinimizeToTrayIcon = true;
  ASSERT_TRUE(sp_->StartProgram());
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), test::BudgetMs(10)));
  window_->showMinimized();
  // The window is hidden some time after the change to minimized, not within the call, so the test
  // waits for it.
  ASSERT_TRUE(test::WaitForQt([&] { return !window_->isVisible(); }));
  EXPECT_TRUE(binding_->TrayIcon().IsVisible());
  sp_->TrayRestore();
  EXPECT_TRUE(window_->isVisible());
}

// Without a tray a hidden window could not be brought back, so the option to close to the tray has
// no effect and close() succeeds.
TEST_F(ProgObjWindow, NoTrayOnTheDesktopKeepsTheWindow) {
  binding_->TrayIcon().TrayAvailableOverride = [] { return false; };
  sp_->TrayCloseToTrayIcon = true;
  ASSERT_TRUE(sp_->StartProgram());
  EXPECT_EQ(binding_->TrayIcon().Menu(), nullptr);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), test::BudgetMs(10)));
  EXPECT_TRUE(window_->close());
}

// Registering a panel only makes it known; its controls are built by the program start.
TEST_F(ProgObjWindow, StartBuildsTheRegisteredSettingsPanel) {
  auto* panel = new TSettingsContainer(window_.get());
  const std::int32_t tab = panel->Model().AddTabProgText(0, "options");
  panel->Model().AddCheckBoxProgText(tab, "flag", true, 1);
  sp_->Declarer().RegisterSettingsContainer(&panel->Model());
  EXPECT_FALSE(panel->ControlsBuilt());
  // Counted before the start, so the test does not rely on the panel having no check boxes of its
  // own.
  const auto boxesBefore = panel->findChildren<QCheckBox*>().size();
  ASSERT_TRUE(sp_->StartProgram());
  EXPECT_TRUE(panel->ControlsBuilt());
  EXPECT_GT(panel->findChildren<QCheckBox*>().size(), boxesBefore);
}

// The same through a real X server: the CTest entry starts these under
// xvfb-run (1280 x 1024, no window manager), and xdotool reads where the
// window really is.
QRect XGeometry(QWidget& w) {
  // Returns an empty rectangle if the output does not match, which equals none of the expected
  // ones, so a caller that waits simply asks again. The dot has to match line breaks too, since
  // position and size are on different lines. "Position: 200,120" followed by "Geometry: 700x500"
  // gives {200, 120, 700, 500}.
  const QString out =
      QString::fromStdString(test::RunServed("xdotool getwindowgeometry " + std::to_string(w.winId())).output);
  const auto m = QRegularExpression(R"(Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+))",
                                    QRegularExpression::DotMatchesEverythingOption)
                     .match(out);
  if (!m.hasMatch()) return {};
  return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
          m.captured(4).toInt()};
}

// Each row uses a window and a program object of its own instead of those of the fixture, so no
// position carries over. The settings are loaded before the window is shown, and the X server is
// then asked for the result. The file lists top before left, while the expected rectangle starts
// with left.
TEST_F(ProgObjWindow, XServerWindowRestoredFromASettingsFile) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE(test::HaveTool("xdotool"), "xdotool");
  struct Row {
    const char* ini;
    QRect expected;
  };
  const Row rows[] = {
      {"top=120\nleft=200\nwidth=700\nheight=500\n", {200, 120, 700, 500}},
      // A monitor that is gone: the window comes back on screen.
      {"top=100\nleft=-5000\nwidth=600\nheight=400\n", {0, 100, 600, 400}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ini);
    QMainWindow window;
    window.resize(300, 200);
    auto* sp = new TOrlProgObj(&window);
    sp->SetProgFileExtSettings("qbs");
    new TProgObjMainWindow(sp, &window);
    test::WriteFile(prog_.file("stored.qbs"), std::string("[windowsize]\n") + r.ini);
    ASSERT_TRUE(sp->SettingsObj().LoadSettings(prog_.file("stored.qbs"), false));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::BudgetMs(10)));
    // The X server places the window a moment after it maps.
    test::WaitForQt([&] { return XGeometry(window) == r.expected; });
    // The result of the wait is not used; this check decides, and it prints the real position if
    // it fails.
    EXPECT_EQ(XGeometry(window), r.expected);
  }
}

// No title bar or taskbar shows the splash: it is made without the
// program's icon, which a window otherwise takes when it is made.
TEST_F(ProgObjWindow, XServerSplashIsMadeWithoutTheProgramsIcon) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  // Counts how often the application icon is asked for, and has to be in place before the splash
  // is made.
  test::CountingAppIcon icon;
  ShowSplashScreen(Filled(120, 80, Qt::red), 60000);
  TSplashScreen* s = CurrentSplashScreen();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(s, test::BudgetMs(10)));
  EXPECT_EQ(icon.asked, 0);
  // The same icon reaches an ordinary window: the count is no dead end.
  {
    QWidget plain;
    plain.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&plain, test::BudgetMs(10)));
    EXPECT_GT(icon.asked, 0);
  }
  s->close();
  ASSERT_TRUE(test::WaitForQt([&] { return CurrentSplashScreen() == nullptr; }));
}

// The information dialog offers only the close button: what the window
// manager is told (the Motif hints) allows no minimising or maximising.
// KWin and Mutter follow them; Openbox keeps both buttons on every
// resizable window whatever a window asks.
TEST_F(ProgObjWindow, XServerInformationDialogOffersOnlyClose) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE_TOOL("xprop");
  binding_->InfoDialog().ShowDialog(5000);
  QDialog* info = Info();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(info));
  const std::string out =
      test::RunCommand("xprop -id " + std::to_string(info->winId()) + " _MOTIF_WM_HINTS");
  // "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = flags, functions, decorations, ..."
  const QStringList values = Q(out.substr(out.find('=') + 1)).split(',', Qt::SkipEmptyParts);
  ASSERT_GE(values.size(), 3) << out;
  // Base 0 lets toUInt read both hexadecimal values such as 0x3 and decimal ones.
  const unsigned flags = values[0].trimmed().toUInt(nullptr, 0);
  const unsigned functions = values[1].trimmed().toUInt(nullptr, 0);
  const unsigned decorations = values[2].trimmed().toUInt(nullptr, 0);
  constexpr unsigned kHintsFunctions = 1, kHintsDecorations = 2;
  constexpr unsigned kFuncAll = 1, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
  constexpr unsigned kDecorAll = 1, kDecorTitle = 8, kDecorMinimize = 32, kDecorMaximize = 64;
  // The functions and decorations count only if their flag is set; without it the masks below
  // would prove nothing.
  ASSERT_TRUE(flags & kHintsFunctions) << out;
  ASSERT_TRUE(flags & kHintsDecorations) << out;
  // The bit for "all" must be clear too: with it set, the other bits name what is taken away
  // instead of what is offered.
  EXPECT_EQ(functions & (kFuncAll | kFuncMinimize | kFuncMaximize), 0u) << out;
  EXPECT_NE(functions & kFuncClose, 0u) << out;
  EXPECT_EQ(decorations & (kDecorAll | kDecorMinimize | kDecorMaximize), 0u) << out;
  EXPECT_NE(decorations & kDecorTitle, 0u) << out;
  info->close();
}

// A host program with batch mode on, run as a child process by the test
// below (it does nothing in an ordinary run): exit code 0 when the start-up
// asked to end, else it shows its window for a while and ends with 4.
using ProgObjWindowChild = ProgObjWindow;
// Has a suite name of its own, so that the filter given to the child process selects just this
// test. It leaves through _exit, so its exit code comes from here and not from the test runner.
TEST_F(ProgObjWindowChild, BatchHost) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("QB_BATCH_HOST")) << "started by ProgObjWindow.XServerBatchRunMapsNoWindow";
  QMainWindow window;
  auto* sp = new TOrlProgObj(&window);
  sp->SetProgName("Quillbox batch host");
  sp->SetProgFileExtSettings("qbs");
  sp->EnableBatchProcessor = true;
  sp->ProgramFolderInZipHook = [] { return false; };
  bool batchRan = false;
  sp->OnBatchProcess = [&](const TStrArray&, const TStrArray&, const TStrArray&,
                           TKeyValueArrayObj&) { batchRan = true; };
  new TProgObjMainWindow(sp, &window);
  // No hook replaces the command line here, so the "-cl" given by the parent reaches the start-up.
  sp->StartProgram();  // the process's own command line
  // Code 3 means that the program asked to end without having run the batch, which the parent can
  // tell from a good run.
  if (sp->TerminateRequested()) _exit(batchRan ? 0 : 3);
  if (sp->ShowMainForm()) window.show();
  // Up until the test has seen the window (QB_BATCH_SEEN appears).
  const std::string seen = qEnvironmentVariable("QB_BATCH_SEEN").toStdString();
  test::WaitForQt([&] { return ::access(seen.c_str(), F_OK) == 0; }, 60);
  // Reached whether the file appeared or the wait ran out; the parent learns from its own search,
  // not from this code, whether the window was seen.
  _exit(4);
}

// Runs the host once with batch mode asked for and once without. The second run guards the first:
// it shows that the search does find the window when there is one.
TEST_F(ProgObjWindow, XServerBatchRunMapsNoWindow) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE(test::HaveTool("xdotool"), "xdotool");
  struct Row {
    const char* extra;
    int exitCode;
    bool mapped;
  };
  // Without "-cl" the same host maps its window: the search below sees it
  // and then lets the host end.
  const Row rows[] = {{" -cl", 0, false}, {"", 4, true}};
  const std::string seen = prog_.path() + "/seen";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.extra);
    ::unlink(seen.c_str());
    bool mapped = false;
    // The child gets the temporary folder as its home, so its settings stay out of the user's.
    // While it runs, the callback searches for its window.
    const test::ToolRun child = test::RunTool(
        "env QB_BATCH_HOST=1 QB_BATCH_SEEN=" + test::ShellQuote(seen) + " HOME=" + test::ShellQuote(prog_.path()) +
            " " + test::ShellQuote(QCoreApplication::applicationFilePath().toStdString()) +
            " --gtest_filter=ProgObjWindowChild.BatchHost" + r.extra + " >/dev/null 2>&1",
        120, [&] {
          if (mapped) return;
          // Looks only for visible windows; a window that was made but never mapped does not
          // count.
          mapped = !test::RunTool("xdotool search --onlyvisible --name 'Quillbox batch host'", 60).output.empty();
          // Written only after the window was found, as this file is the sign for the host to end.
          if (mapped) test::WriteFile(seen, "");
        });
    // The exit code and the search are checked separately: a batch run must end with 0 and also
    // never have shown its window.
    EXPECT_EQ(child.status, r.exitCode);
    EXPECT_EQ(mapped, r.mapped);
  }
}

}  // namespace
}  // namespace qb
