// A reading port for tests of the list alone: counts what the list asks of
// its reading controller and installs itself for its own lifetime. And the
// test thread in the GUI thread's place for a real controller: its wake and
// the drain of the hand-overs until reading is done.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "filelist/filelistmodel.h"
#include "filelist/filelistports.h"
#include "filelist/reading/filelistreading.h"
#include "tests/support/test_support.h"

namespace qb::test {

class CountingReadingPort final : public TFileListReadingPort {
 public:
  explicit CountingReadingPort(TFileListModel& list) : list_(list) { list_.SetReadingPort(this); }
  ~CountingReadingPort() override {
    if (list_.ReadingPort() == this) list_.SetReadingPort(nullptr);
  }
  CountingReadingPort(const CountingReadingPort&) = delete;
  CountingReadingPort& operator=(const CountingReadingPort&) = delete;

  void AfterAdding() override { ++afterAdding; }
  void StartCheckSumReading() override { ++checkSumPasses; }
  void UpdateReadOutFromColumns() override { ++columnUpdates; }
  void ReadingAfterDeletion() override { ++afterDeletion; }
  void ReadOutSwitchedOn(TFileListViewReadOut, bool) override { ++switchedOn; }
  void EntriesMoved() override { ++moved; }

  int afterAdding = 0, checkSumPasses = 0, columnUpdates = 0, afterDeletion = 0, switchedOn = 0, moved = 0;

 private:
  TFileListModel& list_;
};

// The controller's wake as the test thread hears it. Wake() may be called
// from any thread; WaitFor waits at most for (a shorter wait sees a wake
// that came before it) and says whether one came. The thread that makes it
// stands for the GUI thread: a Drain that finds the hand-over queue's lock
// taken wakes the loop from there and looks at no worker.
class WakeFlag {
 public:
  void Wake() {
    if (std::this_thread::get_id() == gui_) {
      ++guiWakes_;
      {
        std::lock_guard<std::mutex> g(holdMutex_);
        holding_ = false;
      }
      holdEnded_.notify_all();
    } else if (holdNext_.exchange(false)) {
      // Stays inside the queue's lock, which its caller holds, until the
      // GUI thread has found it taken.
      std::unique_lock<std::mutex> l(holdMutex_);
      holding_ = true;
      holdEnded_.wait_for(l, Budget(20), [&] { return !holding_; });
    }
    std::lock_guard<std::mutex> g(m_);
    woken_ = true;
    cv_.notify_one();
  }
  bool WaitFor(std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> l(m_);
    const bool woken = cv_.wait_for(l, most, [&] { return woken_; });
    woken_ = false;
    return woken;
  }
  // One drain; true when it looked at the workers.
  template <class Drainer>
  bool DrainThrough(Drainer& drainer) {
    const int before = guiWakes_.load();
    drainer.Drain();
    return guiWakes_.load() == before;
  }
  // The wakes that came from the test's own thread (a Drain's).
  int GuiWakes() const { return guiWakes_.load(); }
  // What a slow machine meets now and then: the next wake from another
  // thread (the stall watch's, every few milliseconds) holds the queue's
  // lock while the GUI thread drains. False if no such wake came.
  bool HoldNextWake() {
    holdNext_ = true;
    return WaitUntil([&] { return holding_.load(); }, 20);
  }

 private:
  const std::thread::id gui_ = std::this_thread::get_id();
  std::atomic<int> guiWakes_{0};
  std::atomic<bool> holdNext_{false}, holding_{false};
  std::mutex holdMutex_;
  std::condition_variable holdEnded_;
  std::mutex m_;
  std::condition_variable cv_;
  bool woken_ = false;
};

// For a worker held in its read, on a stall clock that moves only when the
// test moves it: a drain sees its last beat, then the clock passes the
// bound. A drain that found the queue's lock taken saw nothing: had the
// clock moved on, the next one would take the beat for a fresh one and the
// bound would never pass. False if no drain got through.
template <class Drainer>
bool PassStallBound(Drainer& drainer, WakeFlag& wake, std::atomic<std::int64_t>& now, std::int64_t boundMs) {
  if (!WaitUntil([&] { return wake.DrainThrough(drainer); }, 20)) return false;
  now += boundMs + 1;
  return true;
}

// Drains the controller's hand-overs as the GUI thread does until the
// list's reading is done (false once Budget(seconds) has passed); between
// runs after every drain.
inline bool DrainUntilDone(const TFileListModel& list, TFileListReadingOut& control, WakeFlag& wake,
                           double seconds, const std::function<void()>& between = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + Budget(seconds);
  while (!IsReadingOutDone(list)) {
    wake.WaitFor(std::chrono::milliseconds(20));
    control.Drain();
    if (between) between();
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
  return true;
}

}  // namespace qb::test
