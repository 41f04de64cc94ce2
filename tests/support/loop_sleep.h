// An asker's sleep in its loop (TLoopSleep) for tests of a worker's wake:
// it is bounded only by a guard, which fires when no wake comes, so a
// missing wake fails the test rather than passing after the bound.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "core/loopwake.h"
#include "tests/support/test_support.h"

namespace qb::test {

class WakeOnlySleep {
 public:
  // first runs as an event inside the first sleep (it lets the worker go).
  // A sleep asked for less than moment is the asker's pause while the
  // worker holds their lock a moment, not a wait for its wake: no wake is
  // owed, so it ends at its bound.
  explicit WakeOnlySleep(std::function<void()> first, double seconds = 10,
                         std::chrono::milliseconds moment = std::chrono::milliseconds(0))
      : first_(std::move(first)), guardMs_(BudgetMs(seconds)), moment_(moment) {
    guard_.setSingleShot(true);
    QObject::connect(&guard_, &QTimer::timeout, [this] { guardFired_ = true; });
  }
  // The asker's sleep; false (stop) once the guard has fired.
  std::optional<bool> operator()(std::chrono::milliseconds most) {
    if (++sleeps_ == 1) QTimer::singleShot(0, [this] {
        firstRan_ = true;
        first_();
      });
    guard_.start(guardMs_);
    SleepInLoop(0, most < moment_ ? most : std::chrono::milliseconds(std::chrono::hours(1)));
    guard_.stop();
    return !guardFired_;
  }
  TLoopSleep Sleep() {
    return [this](std::chrono::milliseconds most) { return (*this)(most); };
  }
  bool GuardFired() const { return guardFired_; }
  bool FirstRan() const { return firstRan_; }
  int Sleeps() const { return sleeps_; }

 private:
  std::function<void()> first_;
  int guardMs_;
  std::chrono::milliseconds moment_;
  QTimer guard_;
  bool guardFired_ = false, firstRan_ = false;
  int sleeps_ = 0;
};

}  // namespace qb::test
