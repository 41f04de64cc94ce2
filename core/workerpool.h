// Threads kept for work. Starting a thread costs its starter little on an
// idle machine, but on a core shared with busy threads the new thread tends
// to take the core at once, and the starter waits up to a scheduler period
// (about 10 ms) to run again: the window's thread started a reader's thread
// for each checksum pass. A job given to a waiting thread costs its giver a
// wake-up.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace qb {

// Makes the calling thread background work (SCHED_BATCH): it keeps its
// share of the cores, but its wake-ups no longer take the core from the
// thread running there, which was often the window's: a worker woken for
// each batch of answers kept the window off its core for milliseconds on
// a busy machine. The window's thread, woken, still takes the core from
// them. The pool's threads are so from their start. name (at most 15
// bytes) is what a debugger, top and the tests see.
void MarkBackgroundThread(const char* name);

// Runs job on a thread of the pool: one that waits for work, or a new one
// when none waits for it, so that a job held in a silent share never holds
// another. Threads beyond a few end after a while without work. A forked
// child starts with none.
void PostToWorkerPool(std::function<void()> job);

// What std::thread offers the reading, on a pooled thread: joinable until
// joined or detached; join() returns once the work has returned and what
// it holds is gone. Destroyed joinable, it detaches.
class TPooledThread {
 public:
  TPooledThread() = default;
  explicit TPooledThread(std::function<void()> work);
  TPooledThread(TPooledThread&&) noexcept = default;
  TPooledThread& operator=(TPooledThread&& other) noexcept;
  ~TPooledThread() = default;
  TPooledThread(const TPooledThread&) = delete;
  TPooledThread& operator=(const TPooledThread&) = delete;

  bool joinable() const { return static_cast<bool>(state_); }
  void join();
  void detach() { state_.reset(); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace qb
