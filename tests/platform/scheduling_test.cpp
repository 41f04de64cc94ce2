// The window's thread asks for short turns on a core; the threads it starts
// take them too until it passes them no further.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/scheduling.h"

namespace qb {
namespace {

std::uint64_t SliceOfAThreadStartedNow() {
  std::uint64_t slice = 0;
  std::thread started([&] { slice = SchedulerSliceNs(); });
  started.join();
  return slice;
}

TEST(SchedulerSlice, TheAskingThreadPassesTheShortSliceOnUntilToldNot) {
  std::uint64_t before = 0, after = 0, toolkit = 0, stillOwn = 0, worker = 0, sibling = 0;
  bool asked = false;
  std::thread window([&] {
    before = SchedulerSliceNs();
    asked = AskShortSchedulerSlice();
    after = SchedulerSliceNs();
    toolkit = SliceOfAThreadStartedNow();
    PassShortSchedulerSliceNoFurther();
    stillOwn = SchedulerSliceNs();
    worker = SliceOfAThreadStartedNow();
  });
  window.join();
  std::thread other([&] { sibling = SchedulerSliceNs(); });
  other.join();
  if (before == 0) {
    // A kernel without custom slices says none, and the call says so.
    EXPECT_FALSE(asked);
    return;
  }
  ASSERT_TRUE(asked);
  EXPECT_GT(before, kGuiSchedulerSliceNs);
  EXPECT_EQ(after, kGuiSchedulerSliceNs);
  EXPECT_EQ(toolkit, kGuiSchedulerSliceNs) << "a thread started before the hand-over ends shares it";
  EXPECT_EQ(stillOwn, kGuiSchedulerSliceNs) << "the window's thread keeps its own";
  EXPECT_EQ(worker, before) << "a thread started after takes the default";
  EXPECT_EQ(sibling, before) << "other threads are not touched";
}

TEST(SchedulerSlice, AThreadThatNeverAskedKeepsTheDefaultWhenItPassesNoFurther) {
  std::uint64_t before = 0, after = 0, started = 0;
  std::thread plain([&] {
    before = SchedulerSliceNs();
    PassShortSchedulerSliceNoFurther();
    after = SchedulerSliceNs();
    started = SliceOfAThreadStartedNow();
  });
  plain.join();
  EXPECT_EQ(after, before);
  EXPECT_EQ(started, before);
}

}  // namespace
}  // namespace qb
