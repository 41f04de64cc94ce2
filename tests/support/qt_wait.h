// The waits of the Qt-side tests: the event loop runs while they poll, so
// that this process keeps answering its windows' and clipboard's requests.
#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace qb::test {

// What a Qt test does between two polls.
inline void EventLoopTurn() { QTest::qWait(5); }

// done() polled with the event loop running, within Budget(seconds).
inline bool WaitForQt(const std::function<bool()>& done, double seconds = 10) {
  return WaitUntil(done, seconds, EventLoopTurn);
}

// Waits until a marker started now has run: a timer of intervalMs + 1 ms,
// or with 0 an event posted now. What was posted before it, and the timers
// due within intervalMs, have run by then, so that an absence checked after
// it is seen however slow the machine is. False when the budget ran out.
inline bool WaitPastPending(int intervalMs = 0, double seconds = 10) {
  auto ran = std::make_shared<bool>(false);
  if (intervalMs == 0)
    QMetaObject::invokeMethod(QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
  else
    QTimer::singleShot(intervalMs + 1, Qt::PreciseTimer, QCoreApplication::instance(), [ran] { *ran = true; });
  return WaitForQt([&] { return *ran; }, seconds);
}

// An outside program run while the event loop serves what it asks of us
// (xclip reads the clipboard this process owns).
inline ToolRun RunServed(const std::string& command, double seconds = 60) {
  return RunTool(command, seconds, EventLoopTurn);
}

// A drag with the real pointer (xdotool) from one point to another in eight
// moves, each sideStep pixels further right than the straight way. Its
// pauses are a hand's pace, so that the press counts as the start of a drag
// and a drop target hears the pointer come; they decide no result. Runs
// while the event loop turns, as a drag runs an event loop of its own.
// held: a key held down throughout (xdotool's name, "shift").
inline void XdoDrag(const QPoint& from, const QPoint& to, int sideStep, const std::string& held = {}) {
  std::string script = "xdotool mousemove " + std::to_string(from.x()) + " " + std::to_string(from.y());
  if (!held.empty()) script += " keydown " + held;
  script += " mousedown 1; sleep 0.3";
  for (int step = 1; step <= 8; ++step)
    script += "; xdotool mousemove " + std::to_string(from.x() + (to.x() - from.x()) * step / 8 + step * sideStep) +
              " " + std::to_string(from.y() + (to.y() - from.y()) * step / 8) + "; sleep 0.1";
  script += "; sleep 0.3; xdotool mouseup 1";
  if (!held.empty()) script += " keyup " + held;
  RunServed("sh -c " + ShellQuote(script));
}

// Measures how late the GUI thread's loop runs: a 10 ms timer whose
// longest gap between two runs, less the interval, is how long the loop was
// held. Beside it a plain thread sleeps 10 ms at a time and notes how late
// it wakes, and after each sleep works half a millisecond of its own CPU
// time and notes how much longer that took by the clock: what a busy
// machine did to every thread in those moments, to one that wakes and to
// one that works. A test compares Longest() with Allowed(0.1) ("the window
// answers"): the budget stretched as work was stretched, plus the
// machine's own lateness, so only a hold by the program fails it.
class LoopLatenessProbe {
 public:
  LoopLatenessProbe() {
    // Counted from here: an action that holds the loop from its first
    // moment gives the timer no run, and is a hold all the same.
    Reset();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = std::chrono::steady_clock::now();
      if (ran_ && now - last_ - std::chrono::milliseconds(10) > longest_) {
        longest_ = now - last_ - std::chrono::milliseconds(10);
        longestEnded_ = now;
      }
      last_ = now;
      ran_ = true;
    });
    timer_.start();
    reference_ = std::thread([this] {
      // The stretch of work over the last ten pieces, not one: a single
      // preemption in half a millisecond says little of the machine.
      constexpr int kPieces = 10;
      std::int64_t wallNs[kPieces] = {}, cpuNs[kPieces] = {};
      for (int piece = 0; !stop_.load(); piece = (piece + 1) % kPieces) {
        const auto before = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto woke = std::chrono::steady_clock::now();
        const std::int64_t lateMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(woke - before - std::chrono::milliseconds(10)).count();
        std::int64_t seen = machineLongestMs_.load();
        while (lateMs > seen && !machineLongestMs_.compare_exchange_weak(seen, lateMs)) {
        }
        const std::int64_t cpuFrom = ThreadCpuNs();
        std::int64_t cpu = 0;
        while ((cpu = ThreadCpuNs() - cpuFrom) < 500'000) {
        }
        cpuNs[piece] = cpu;
        wallNs[piece] = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - woke).count();
        std::int64_t wall = 0, worked = 0;
        for (int i = 0; i < kPieces; ++i) {
          wall += wallNs[i];
          worked += cpuNs[i];
        }
        if (wallNs[kPieces - 1] == 0 || worked == 0) continue;  // not ten pieces yet
        const std::int64_t stretch = wall * 100 / worked;
        seen = stretchPercent_.load();
        while (stretch > seen && !stretchPercent_.compare_exchange_weak(seen, stretch)) {
        }
      }
    });
  }
  ~LoopLatenessProbe() {
    stop_ = true;
    reference_.join();
  }
  LoopLatenessProbe(const LoopLatenessProbe&) = delete;
  LoopLatenessProbe& operator=(const LoopLatenessProbe&) = delete;
  // The longest hold since the start (or Reset), in milliseconds; what has
  // been held up to now counts too.
  std::chrono::milliseconds Longest() const {
    auto longest = longest_;
    if (ran_) longest = std::max(longest, std::chrono::steady_clock::now() - last_ - std::chrono::milliseconds(10));
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
  }
  // How late the plain thread woke at most in the same time.
  std::chrono::milliseconds MachineLongest() const { return std::chrono::milliseconds(machineLongestMs_.load()); }
  // How many times longer by the clock work took at most than its CPU time
  // (1 on an idle core).
  double MachineStretch() const { return std::max<std::int64_t>(100, stretchPercent_.load()) / 100.0; }
  // The bound for Longest(): Budget(seconds) as stretched, plus the
  // machine's lateness.
  std::chrono::milliseconds Allowed(double seconds) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Budget(seconds) * MachineStretch()) +
           MachineLongest();
  }
  // From now on: what came before (the test's own typing, a dialog's
  // building) is not counted.
  void Reset() {
    longest_ = {};
    last_ = std::chrono::steady_clock::now();
    ran_ = true;
    machineLongestMs_ = 0;
    stretchPercent_ = 100;
  }
  // When the longest hold ended, for a failure message.
  std::chrono::steady_clock::time_point LongestEnded() const { return longestEnded_; }

 private:
  QTimer timer_;
  bool ran_ = false;
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::duration longest_{};
  std::chrono::steady_clock::time_point longestEnded_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> machineLongestMs_{0};
  std::atomic<std::int64_t> stretchPercent_{100};
  std::thread reference_;

  static std::int64_t ThreadCpuNs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
};

}  // namespace qb::test
