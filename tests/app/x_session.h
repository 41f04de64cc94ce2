// What the tests on a real X server share: keys sent through the X server
// (xdotool, XTEST: they go where its focus is), screen pictures, openbox
// started and ended, and a main window made active as a user makes it.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb::test {

// The key goes to the X server while this process's event loop stands
// still: it is delivered at the next turn of whichever loop runs then.
inline bool XKey(const std::string& key) { return RunTool("xdotool key " + key, 60).status == 0; }

// Keys sent from threads of their own while the event loop runs on: for a
// step whose loop a probe times, where the seconds xdotool takes to start
// on a loaded machine would hold the loop and count as the window's hold.
// Each key's failure is reported; the destructor waits for them all.
class XKeysLater {
 public:
  XKeysLater() = default;
  XKeysLater(const XKeysLater&) = delete;
  XKeysLater& operator=(const XKeysLater&) = delete;
  ~XKeysLater() {
    for (std::thread& t : sent_) t.join();
  }
  void Send(const std::string& key) {
    sent_.emplace_back([key] { EXPECT_TRUE(XKey(key)) << "xdotool key " << key; });
  }

 private:
  std::vector<std::thread> sent_;
};

// Text typed through the X server, each character a key.
inline bool XType(const std::string& text) {
  return RunTool("xdotool type --delay 5 " + ShellQuote(text), 120).status == 0;
}

// Share of equal pixels of two images of one size.
inline double EqualShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  std::int64_t equal = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) equal += x.pixel(c, r) == y.pixel(c, r);
  return double(equal) / double(x.width() * x.height());
}

inline QImage ScreenArea(const QRect& r) {
  return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

class XSession {
 public:
  ~XSession() { EndOpenbox(); }

  // Starts openbox and waits until it manages the screen. One that does not
  // come up is ended and started again, three starts at most.
  bool StartOpenbox() {
    for (int start = 1; start <= 3; ++start) {
      wm_ = std::make_unique<QProcess>();
      wm_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
      if (wm_->waitForStarted(BudgetMs(5)) && WaitForQt(OpenboxManages, 10)) return true;
      std::fprintf(stderr, "openbox did not manage the screen: retry %d\n", start);
      EndOpenbox();
    }
    return false;
  }

  void EndOpenbox() {
    if (!wm_) return;
    wm_->terminate();
    if (!wm_->waitForFinished(BudgetMs(5))) {
      wm_->kill();
      wm_->waitForFinished(BudgetMs(5));
    }
    wm_.reset();
  }

  // The root names the window manager's check window, and that window
  // exists: a name left by a window manager that ended is not enough.
  static bool OpenboxManages() {
    const std::string root = RunTool("xprop -root _NET_SUPPORTING_WM_CHECK", 60).output;
    const std::string mark = "window id # ";
    const auto at = root.find(mark);
    if (at == std::string::npos) return false;
    const std::string id =
        root.substr(at + mark.size(), root.find_first_of(" ,\n", at + mark.size()) - at - mark.size());
    return RunTool("xprop -id " + ShellQuote(id) + " _NET_WM_NAME", 60).output.find("Openbox") != std::string::npos;
  }

  // A new window of type W, shown and active.
  template <typename W>
  std::unique_ptr<W> ActiveWindow() {
    auto w = std::make_unique<W>();
    w->show();
    // A window manager may hold back the first request (focus stealing).
    bool active = false;
    for (int i = 0; i < 10 && !active; ++i) {
      w->raise();
      w->activateWindow();
      active = QTest::qWaitForWindowActive(w.get(), BudgetMs(1));
      if (!active) {
        // Focus-stealing prevention may refuse the program's own request
        // for good; a user then clicks into the window, and so does this.
        const QPoint p = w->mapToGlobal(QPoint(w->width() / 2, 8));
        RunTool("xdotool mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1", 60);
        active = QTest::qWaitForWindowActive(w.get(), BudgetMs(1));
      }
    }
    EXPECT_TRUE(active);
    QTest::qWait(200);
    return w;
  }

 private:
  std::unique_ptr<QProcess> wm_;
};

}  // namespace qb::test
