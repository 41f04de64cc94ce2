// The window's thread asks for short turns on a core; the threads it
// starts do not inherit them.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/scheduling.h"

namespace qb {
namespace {

TEST(SchedulerSlice, TheAskingThreadAloneGetsTheShortSlice) {
  std::uint64_t before = 0, after = 0, child = 0, sibling = 0;
  bool asked = false;
  std::thread window([&] {
    before = SchedulerSliceNs();
    asked = AskShortSchedulerSlice();
    after = SchedulerSliceNs();
    std::thread started([&] { child = SchedulerSliceNs(); });
    started.join();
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
  EXPECT_EQ(after, kGuiSchedulerSliceNs);
  EXPECT_EQ(child, before) << "a thread the window's thread starts keeps the default";
  EXPECT_EQ(sibling, before) << "other threads are not touched";
  EXPECT_GT(before, kGuiSchedulerSliceNs);
}

}  // namespace
}  // namespace qb
