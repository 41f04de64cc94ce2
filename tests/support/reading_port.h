// A reading port for tests of the list alone: counts what the list asks of
// its reading controller and installs itself for its own lifetime. And the
// test thread in the GUI thread's place for a real controller: its wake and
// the drain of the hand-overs until reading is done.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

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

  int afterAdding = 0, checkSumPasses = 0, columnUpdates = 0, afterDeletion = 0, switchedOn = 0;

 private:
  TFileListModel& list_;
};

// The controller's wake as the test thread hears it. Wake() may be called
// from any thread; WaitFor waits at most for (a shorter wait sees a wake
// that came before it) and says whether one came.
class WakeFlag {
 public:
  void Wake() {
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

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool woken_ = false;
};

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
