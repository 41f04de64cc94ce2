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
// changes there). The threads it starts take the same slice until
// PassShortSchedulerSliceNoFurther(): the toolkit's threads made with the
// application are on the window's answer path too (the X connection's
// reader wakes the window's thread for each event; with the default slice
// it waited for its core behind busy threads).
bool AskShortSchedulerSlice();
// The threads the calling thread starts from now on take the default slice
// (the program's own workers, which should not push ahead of others).
void PassShortSchedulerSliceNoFurther();
inline constexpr std::uint64_t kGuiSchedulerSliceNs = 1'000'000;

// The calling thread's slice in nanoseconds; 0 when the kernel does not say.
std::uint64_t SchedulerSliceNs();

}  // namespace qb
