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
#include "tests/app/x_session.h"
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
  explicit SlowProgress(std::function<void(SlowProgress&)> onEntry, bool* cancelled = nullptr)
      : onEntry_(std::move(onEntry)), cancelled_(cancelled) {}
  ~SlowProgress() override {
    if (cancelled_ && Canceled()) *cancelled_ = true;
  }
  void SetCurrentFile(const std::string& path) override {
    TFileListViewProgressWindow::SetCurrentFile(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (onEntry_) onEntry_(*this);
  }
  QDialog* Window() { return Object().Window(); }

 private:
  std::function<void(SlowProgress&)> onEntry_;
  bool* cancelled_;
};

class SearchWindowX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::AppEnv::Isolate(); }
  void SetUp() override {
    test::AppEnv::ClearSettings();
    for (int i = 0; i < kFiles; ++i) test::WriteFile(dir_.file("f" + std::to_string(i) + ".txt"), "x");
  }
  void TearDown() override {
    x_.EndOpenbox();
    test::AppEnv::ClearSettings();
  }
  bool StartOpenbox() { return x_.StartOpenbox(); }
  std::unique_ptr<Tprog> ActiveWindow() { return x_.ActiveWindow<Tprog>(); }

  // Esc before the progress window maps: the key is queued for the main
  // window. Where it arrives depends on the machine's pace: at a turn of the
  // drop before any window shows, or while the search's window is not yet
  // active (either cancels the work), or once that window blocks the main
  // one (dropped: the search runs to its end). It never ends the program,
  // during the search or after it.
  void EscBeforeTheWindowMaps() {
    auto w = ActiveWindow();
    bool cancelled = false;
    w->List().SetCreateSearchProgress([&] { return std::make_unique<SlowProgress>(nullptr, &cancelled); });
    ASSERT_TRUE(test::XKey("Escape"));
    test::Drop(*w, {dir_.path()});
    QTest::qWait(500);
    EXPECT_TRUE(w->isVisible()) << "Esc ended the program";
    EXPECT_FALSE(w->List().SearchingFolder());
    EXPECT_TRUE(cancelled || w->List().GetItemCount() == kFiles)
        << "neither cancelled nor searched to the end: " << w->List().GetItemCount() << " entries";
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
        test::XKey("Escape");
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
        shown = test::ScreenArea(area);
      });
    });
    QImage after;
    auto done = w->List().OnAddingDone();
    w->List().SetOnAddingDone([&](const TIntArray& added) {
      after = test::ScreenArea(area);
      if (done) done(added);
    });
    test::Drop(*w, {dir_.path()});
    ASSERT_EQ(w->List().GetItemCount(), kFiles);
    ASSERT_GT(area.width() * area.height(), 20000) << "no room over the list";
    ASSERT_FALSE(shown.isNull());
    // The window's own pictures differ only where its counters changed.
    EXPECT_LT(test::EqualShare(shown, after), 0.5) << "the progress window is still on the screen";
  }

  test::TempDir dir_;
  test::XSession x_;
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
