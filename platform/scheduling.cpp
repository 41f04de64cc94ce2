#include "platform/scheduling.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace qb {
namespace {

// The kernel's struct sched_attr (glibc declares it only from 2.41).
struct TSchedAttr {
  std::uint32_t size;
  std::uint32_t sched_policy;
  std::uint64_t sched_flags;
  std::int32_t sched_nice;
  std::uint32_t sched_priority;
  std::uint64_t sched_runtime;
  std::uint64_t sched_deadline;
  std::uint64_t sched_period;
  std::uint32_t sched_util_min;
  std::uint32_t sched_util_max;
};

constexpr std::uint64_t kResetOnFork = 0x01;  // SCHED_FLAG_RESET_ON_FORK

bool GetAttr(TSchedAttr& attr) {
  std::memset(&attr, 0, sizeof attr);
  return ::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0;
}

// Gives the calling thread the window's short slice; passOn: whether the
// threads it starts from now on take it too.
bool SetShortSlice(bool passOn) {
  TSchedAttr attr;
  // Only the fair policy has a slice to ask for; its nice value is kept.
  if (!GetAttr(attr) || attr.sched_policy != 0) return false;
  attr.size = sizeof attr;
  attr.sched_flags = passOn ? 0 : kResetOnFork;
  attr.sched_runtime = kGuiSchedulerSliceNs;
  if (::syscall(SYS_sched_setattr, 0, &attr, 0) != 0) return false;
  return SchedulerSliceNs() == kGuiSchedulerSliceNs;
}

}  // namespace

bool AskShortSchedulerSlice() { return SetShortSlice(true); }

void PassShortSchedulerSliceNoFurther() {
  // A thread that never got the short slice keeps the default as it is.
  if (SchedulerSliceNs() == kGuiSchedulerSliceNs) (void)SetShortSlice(false);
}

std::uint64_t SchedulerSliceNs() {
  TSchedAttr attr;
  return GetAttr(attr) ? attr.sched_runtime : 0;
}

}  // namespace qb
