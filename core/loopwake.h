// An asker that waits for a worker sleeps in its thread's event loop, as an
// idle window does, rather than on a condition: a window asleep on a
// condition answers nothing until the wait ends. The worker wakes the loop
// when it has something for the asker.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAbstractEventDispatcher;

namespace qb {

// Wakes the loop of the thread that made it, from any thread. After
// Forget() (the asker is gone) a wake does nothing. Neither waits for the
// other: an asker that waited to forget would wait for a waker that lost
// its core.
class TLoopWake {
 public:
  // The calling thread's loop; nothing to wake on a thread without one.
  static std::shared_ptr<TLoopWake> ForThisThread();
  void Wake();
  void Forget();

 private:
  QAbstractEventDispatcher* dispatcher_ = nullptr;
  std::atomic<bool> forgotten_{false};
};

// Runs the pending events flags (QEventLoop::ProcessEventsFlags, as an
// int: this header goes where Qt's keywords may not) lets through and,
// with none, sleeps in the loop until one comes, a TLoopWake of this
// thread wakes it or most passes.
void SleepInLoop(int flags, std::chrono::milliseconds most);

// How an asker that takes a worker's results sleeps meanwhile: in its loop
// for at most the time given (a wake ends it sooner); no value when it
// cannot sleep there (then it waits on the worker's condition), otherwise
// whether to go on.
using TLoopSleep = std::function<std::optional<bool>(std::chrono::milliseconds most)>;

}  // namespace qb
