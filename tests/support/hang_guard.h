// The hang guard of the Qt-side tests. A test that drives a modal dialog,
// a menu or a nested event loop arms it; when what the test waits for does
// not come, the test fails within its budget with what was on screen,
// instead of waiting until ctest kills it without a word.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace qb::test {

// The visible windows of this process, one line each: class, object name,
// title, and whether it is the active modal window or popup.
inline std::string DescribeWindows() {
  std::string text;
  const QWidget* modal = QApplication::activeModalWidget();
  const QWidget* popup = QApplication::activePopupWidget();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    text += "  " + std::string(w->metaObject()->className());
    if (!w->objectName().isEmpty()) text += " \"" + w->objectName().toStdString() + "\"";
    text += " titled \"" + w->windowTitle().toStdString() + "\"";
    if (w == modal) text += " (modal)";
    if (w == popup) text += " (popup)";
    text += "\n";
  }
  return text.empty() ? "  (no window shown)\n" : text;
}

namespace hang_guard_detail {

using Clock = std::chrono::steady_clock;

// One guard per test program. The Qt side lives in the test's thread; the
// watchdog thread only reads what it wrote, under the lock.
struct State {
  std::mutex lock;
  bool armed = false;
  bool failed = false;  // the budget ran out with a window open
  std::string what;
  std::string test;
  std::string windows;  // as the last turn of the event loop saw them
  Clock::time_point deadline;
  Clock::duration budget{};
  Clock::time_point failedAt;
  QPointer<QTimer> ticker;
  bool watching = false;
};

inline State& Guard() {
  static State state;
  return state;
}

inline std::string CurrentTest() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("(no test)");
}

// Under X the whole screen, elsewhere the windows one by one; the files'
// paths, or why there are none.
inline std::string SaveScreenshots() {
  const QString folder = QDir::tempPath() + QStringLiteral("/qb-hang-%1").arg(::getpid());
  if (!QDir().mkpath(folder)) return "  (no screenshot: cannot create " + folder.toStdString() + ")\n";
  std::string saved;
  const QString stem = folder + "/" + QString::fromStdString(CurrentTest());
  if (QGuiApplication::platformName() == QStringLiteral("xcb") && QGuiApplication::primaryScreen()) {
    const QString file = stem + ".png";
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(file)) saved += "  " + file.toStdString() + "\n";
  } else {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      const QString file = stem + QStringLiteral("-%1.png").arg(++n);
      if (w->grab().save(file)) saved += "  " + file.toStdString() + "\n";
    }
  }
  return saved.empty() ? "  (no screenshot saved)\n" : saved;
}

// Ends what holds the test: popups closed, the modal window rejected (or
// hidden, when it is no dialog); its exec() returns.
inline void EndOpenWindows() {
  for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->done(QDialog::Rejected);
    else
      modal->hide();
  }
}

inline bool AnythingOpen() { return QApplication::activeModalWidget() || QApplication::activePopupWidget(); }

// A turn of the test's event loop: the windows noted for the watchdog; at
// the deadline, nothing open ends the guard, a window still open fails the
// test and is ended, and so is every one after it until the test ends.
inline void Tick() {
  State& g = Guard();
  NoteAlive();
  std::unique_lock<std::mutex> l(g.lock);
  if (!g.armed) return;
  g.windows = DescribeWindows();
  if (g.failed) {
    l.unlock();
    EndOpenWindows();
    return;
  }
  if (Clock::now() < g.deadline) return;
  if (!AnythingOpen()) {
    g.armed = false;
    if (g.ticker) g.ticker->stop();
    return;
  }
  g.failed = true;
  g.failedAt = Clock::now();
  const std::string what = g.what;
  const double seconds = std::chrono::duration<double>(g.budget).count();
  const std::string windows = g.windows;
  l.unlock();
  ADD_FAILURE() << "hang guard: " << what << " not done within " << seconds << " s; windows open:\n"
                << windows << "screenshots:\n"
                << SaveScreenshots() << "the open windows are ended now";
  EndOpenWindows();
}

// Ends the process when the test's thread stays away from its event loop
// and its bounded waits for a budget past the deadline (blocked in a call),
// or has not ended a budget after the guard failed it.
inline void Watch() {
  State& g = Guard();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::unique_lock<std::mutex> l(g.lock);
    if (!g.armed) continue;
    const auto now = Clock::now();
    const auto since = std::max(g.deadline, LastAlive());
    const bool blocked = now > since + g.budget;
    const bool notEnded = g.failed && now > g.failedAt + 2 * g.budget;
    if (!blocked && !notEnded) continue;
    std::fprintf(stderr,
                 "hang guard: %s: %s: %s; windows when last seen:\n%s"
                 "the test program ends here\n",
                 g.test.c_str(), g.what.c_str(),
                 blocked ? "the test's thread has not come back to its event loop or a bounded wait"
                         : "the test failed above and has not ended since",
                 g.windows.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(3);
  }
}

// The guard ends with the test it was armed in.
class Disarmer : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    State& g = Guard();
    std::lock_guard<std::mutex> l(g.lock);
    g.armed = g.failed = false;
    if (g.ticker) g.ticker->stop();
  }
};

}  // namespace hang_guard_detail

// Arms the guard for what the test drives next (what: the dialog, menu or
// loop, in a user's words), for Budget(seconds) from now; each call arms it
// again with a fresh budget. At the end of the budget a modal window or a
// popup still open fails the test with what, the windows present and
// screenshots (their paths), and is ended (a dialog rejected, anything else
// hidden), as is every one after it until the test ends. Nothing open by
// then: the guard has nothing to do. When the test's thread comes back
// neither to its event loop nor to a bounded wait for a further budget
// (blocked in a call), or the failed test goes on for two budgets more, a
// watchdog thread writes the same to standard error and ends the process
// with status 3. The guard ends with the test.
inline void GuardModal(const std::string& what, double seconds = 30) {
  using namespace hang_guard_detail;
  State& g = Guard();
  std::lock_guard<std::mutex> l(g.lock);
  if (!g.ticker) {
    g.ticker = new QTimer(qApp);
    QObject::connect(g.ticker, &QTimer::timeout, g.ticker, &Tick);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Disarmer);
  }
  if (!g.watching) {
    g.watching = true;
    std::thread(&Watch).detach();
  }
  g.armed = true;
  g.failed = false;
  g.what = what;
  g.test = CurrentTest();
  g.windows = DescribeWindows();
  g.budget = Budget(seconds);
  g.deadline = Clock::now() + g.budget;
  NoteAlive();
  g.ticker->start(100);
}

// Runs act on the next visible modal window for which ready holds (when
// given), once it is there, polled as a user waits for a dialog; the guard
// armed for what. A window that does not come within the budget fails the
// test, naming what and the windows there were.
inline void WhenModal(const std::string& what, std::function<void(QWidget*)> act,
                      std::function<bool(QWidget*)> ready = {}, double seconds = 30) {
  using hang_guard_detail::Clock;
  GuardModal(what, seconds);
  const Clock::time_point end = Clock::now() + Budget(seconds);
  const std::string test = hang_guard_detail::CurrentTest();
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    // A test that ended without the window leaves nothing for the next one.
    if (hang_guard_detail::CurrentTest() != test) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && (!ready || ready(w))) {
      timer->stop();
      timer->deleteLater();
      act(w);
      return;
    }
    if (Clock::now() < end) return;
    timer->stop();
    timer->deleteLater();
    ADD_FAILURE() << "hang guard: no modal window for " << what << " within the budget; windows:\n"
                  << DescribeWindows();
  });
  timer->start(10);
}

}  // namespace qb::test
