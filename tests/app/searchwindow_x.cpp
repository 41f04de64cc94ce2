// The folder search's progress window on a real X server, with and without
// a window manager: Esc typed before or after the window maps cancels the
// search and never ends the program, and the window has left the screen
// before the window's work after the adding starts. Keys are sent with
// xdotool (XTEST), so they go where the X server's focus is.
//
// Run on Xvfb (tests/support/xvfb_run.sh) with the xcb platform; the openbox case starts openbox
// itself. Not a *_test.cpp: the offscreen run of the test folders does not
// pick it up (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/prog.h"
#include "filelist/qt/filelistdesktop.h"
#include "filelist/qt/filelistviewspr.h"
#include "tests/app/app_env.h"
#include "tests/app/window_drivers.h"
#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

constexpr int kFiles = 800;

// The real progress window, slowed to about 2 ms an entry so that a search
// of kFiles entries lasts well beyond the keys sent to it.
class SlowProgress : public TFileListViewProgressWindow {
 public:
  explicit SlowProgress(std::function<void(SlowProgress&)> onEntry) : onEntry_(std::move(onEntry)) {}
  void SetCurrentFile(const std::string& path) override {
    TFileListViewProgressWindow::SetCurrentFile(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (onEntry_) onEntry_(*this);
  }
  QDialog* Window() { return Object().Window(); }

 private:
  std::function<void(SlowProgress&)> onEntry_;
};

// The key goes to the X server while this process's event loop stands
// still: it is delivered at the next turn of whichever loop runs then.
bool XKey(const char* key) {
  return test::RunTool(std::string("xdotool key ") + key, 60).status == 0;
}

// Share of equal pixels of two images of one size.
double EqualShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  std::int64_t equal = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) equal += x.pixel(c, r) == y.pixel(c, r);
  return double(equal) / double(x.width() * x.height());
}

QImage ScreenArea(const QRect& r) {
  return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

class SearchWindowX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::AppEnv::Isolate(); }
  void SetUp() override {
    test::AppEnv::ClearSettings();
    for (int i = 0; i < kFiles; ++i) test::WriteFile(dir_.file("f" + std::to_string(i) + ".txt"), "x");
  }
  void TearDown() override {
    EndOpenbox();
    test::AppEnv::ClearSettings();
  }

  // Starts openbox and waits until it manages the screen. One that does not
  // come up is ended and started again, three starts at most.
  bool StartOpenbox() {
    for (int start = 1; start <= 3; ++start) {
      wm_ = std::make_unique<QProcess>();
      wm_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
      if (wm_->waitForStarted(test::BudgetMs(5)) && test::WaitForQt(OpenboxManages, 10)) return true;
      std::fprintf(stderr, "openbox did not manage the screen: retry %d\n", start);
      EndOpenbox();
    }
    return false;
  }

  void EndOpenbox() {
    if (!wm_) return;
    wm_->terminate();
    if (!wm_->waitForFinished(test::BudgetMs(5))) {
      wm_->kill();
      wm_->waitForFinished(test::BudgetMs(5));
    }
    wm_.reset();
  }

  // The root names the window manager's check window, and that window
  // exists: a name left by a window manager that ended is not enough.
  static bool OpenboxManages() {
    const std::string root = test::RunTool("xprop -root _NET_SUPPORTING_WM_CHECK", 60).output;
    const std::string mark = "window id # ";
    const auto at = root.find(mark);
    if (at == std::string::npos) return false;
    const std::string id = root.substr(at + mark.size(), root.find_first_of(" ,\n", at + mark.size()) - at - mark.size());
    return test::RunTool("xprop -id " + test::ShellQuote(id) + " _NET_WM_NAME", 60).output.find("Openbox") !=
           std::string::npos;
  }

  std::unique_ptr<Tprog> ActiveWindow() {
    auto w = std::make_unique<Tprog>();
    w->show();
    // A window manager may hold back the first request (focus stealing).
    bool active = false;
    for (int i = 0; i < 10 && !active; ++i) {
      w->raise();
      w->activateWindow();
      active = QTest::qWaitForWindowActive(w.get(), test::BudgetMs(1));
      if (!active) {
        // Focus-stealing prevention may refuse the program's own request
        // for good; a user then clicks into the window, and so does this.
        const QPoint p = w->mapToGlobal(QPoint(w->width() / 2, 8));
        test::RunTool("xdotool mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1", 60);
        active = QTest::qWaitForWindowActive(w.get(), test::BudgetMs(1));
      }
    }
    EXPECT_TRUE(active);
    QTest::qWait(200);
    return w;
  }

  // Esc before the progress window maps: the key is queued for the main
  // window, which the progress window blocks once the search begins; the
  // key never ends the program, during the search or after it.
  void EscBeforeTheWindowMaps() {
    auto w = ActiveWindow();
    w->List().SetCreateSearchProgress([] { return std::make_unique<SlowProgress>(nullptr); });
    ASSERT_TRUE(XKey("Escape"));
    test::Drop(*w, {dir_.path()});
    QTest::qWait(500);
    EXPECT_TRUE(w->isVisible()) << "Esc ended the program";
    EXPECT_GT(w->List().GetItemCount(), 0);
    EXPECT_FALSE(w->List().SearchingFolder());
  }

  // Esc once the progress window is on screen: it holds the keyboard.
  void EscOnceTheWindowShows() {
    auto w = ActiveWindow();
    bool sent = false, active = false, cancelled = false;
    w->List().SetCreateSearchProgress([&] {
      return std::make_unique<SlowProgress>([&](SlowProgress& p) {
        if (sent || !p.Window() || !p.Window()->windowHandle() || !p.Window()->windowHandle()->isExposed())
          return;
        sent = true;
        // The window manager's (or the program's) activation has some time,
        // more on a loaded machine (seen to miss a second beside the journey).
        active = test::WaitForQt([&] { return QApplication::activeWindow() == p.Window(); });
        XKey("Escape");
        // The search goes on once the key has arrived, whatever the pace of
        // the machine: the entries left then show whether it stopped.
        cancelled = test::WaitForQt([&] { return p.Canceled(); });
      });
    });
    test::Drop(*w, {dir_.path()});
    ASSERT_TRUE(sent);
    EXPECT_TRUE(active) << "the progress window did not take the keyboard";
    EXPECT_TRUE(cancelled) << "Esc did not reach the progress window";
    EXPECT_TRUE(w->isVisible()) << "Esc ended the program";
    EXPECT_LT(w->List().GetItemCount(), kFiles) << "the search was not cancelled";
  }

  // When the adding's end reaches the window, the screen where the progress
  // window stood shows the list again, not the progress window.
  void GoneBeforeTheWorkAfterAdding() {
    auto w = ActiveWindow();
    QRect area;
    QImage shown;
    int entries = 0;
    w->List().SetCreateSearchProgress([&] {
      return std::make_unique<SlowProgress>([&](SlowProgress& p) {
        if (!p.Window() || ++entries < 100) return;
        if (entries == 100) {
          // Over the list's white rows, where the window's grey stands out.
          p.Window()->move(w->lv_files->viewport()->mapToGlobal(QPoint(10, 10)));
          return;
        }
        if (entries != kFiles - 50) return;
        area = p.Window()->geometry().intersected(
            QRect(w->lv_files->viewport()->mapToGlobal(QPoint(0, 0)), w->lv_files->viewport()->size()));
        shown = ScreenArea(area);
      });
    });
    QImage after;
    auto done = w->List().OnAddingDone();
    w->List().SetOnAddingDone([&](const TIntArray& added) {
      after = ScreenArea(area);
      if (done) done(added);
    });
    test::Drop(*w, {dir_.path()});
    ASSERT_EQ(w->List().GetItemCount(), kFiles);
    ASSERT_GT(area.width() * area.height(), 20000) << "no room over the list";
    ASSERT_FALSE(shown.isNull());
    // The window's own pictures differ only where its counters changed.
    EXPECT_LT(EqualShare(shown, after), 0.5) << "the progress window is still on the screen";
  }

  test::TempDir dir_;
  std::unique_ptr<QProcess> wm_;
};

TEST_F(SearchWindowX, NoWindowManagerEscBeforeTheWindowMaps) { EscBeforeTheWindowMaps(); }
TEST_F(SearchWindowX, NoWindowManagerEscOnceTheWindowShows) { EscOnceTheWindowShows(); }
TEST_F(SearchWindowX, NoWindowManagerGoneBeforeTheWorkAfterAdding) { GoneBeforeTheWorkAfterAdding(); }

TEST_F(SearchWindowX, OpenboxEscBeforeTheWindowMaps) {
  QB_REQUIRE_TOOL("openbox");
  ASSERT_TRUE(StartOpenbox());
  EscBeforeTheWindowMaps();
}
TEST_F(SearchWindowX, OpenboxEscOnceTheWindowShows) {
  QB_REQUIRE_TOOL("openbox");
  ASSERT_TRUE(StartOpenbox());
  EscOnceTheWindowShows();
}
TEST_F(SearchWindowX, OpenboxGoneBeforeTheWorkAfterAdding) {
  QB_REQUIRE_TOOL("openbox");
  ASSERT_TRUE(StartOpenbox());
  GoneBeforeTheWorkAfterAdding();
}

}  // namespace
}  // namespace qb
