// The window's thread and the scheduler.
#pragma once

#include <cstdint>

namespace qb {

// The calling thread asks the scheduler for short turns on a core (Linux
// 6.12 and later: a custom slice of the fair scheduler). Its share of the
// CPU stays the same, but on a core shared with busy threads it is picked
// again sooner after each wait: the window's thread, which a loaded
// machine otherwise kept off its core for 30 ms and more at a time between
// two turns of its loop. False where the kernel has no such slice (nothing
// changes there). Threads started after it keep the default slice.
bool AskShortSchedulerSlice();
inline constexpr std::uint64_t kGuiSchedulerSliceNs = 1'000'000;

// The calling thread's slice in nanoseconds; 0 when the kernel does not say.
std::uint64_t SchedulerSliceNs();

}  // namespace qb
