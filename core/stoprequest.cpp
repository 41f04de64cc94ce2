/*
 * Three thread-local pointers connect a thread to its stop flag, beat counter and progress record;
 * a scope sets and restores them, and the free functions act on the calling thread's own.
 */
#include "core/stoprequest.h"

namespace qb {

namespace {
thread_local const std::atomic<bool>* tStopFlag = nullptr;
thread_local std::atomic<std::uint64_t>* tBeats = nullptr;
thread_local TReadProgress* tProgress = nullptr;
}

StopRequestScope::StopRequestScope(const std::atomic<bool>* flag, std::atomic<std::uint64_t>* beats,
                                   TReadProgress* progress) noexcept
    : previous_(tStopFlag), previousBeats_(tBeats), previousProgress_(tProgress) {
  // Null arguments replace the outer values too, so an inner scope without beats or progress
  // suspends both until it ends.
  tStopFlag = flag;
  tBeats = beats;
  tProgress = progress;
}

StopRequestScope::~StopRequestScope() {
  tStopFlag = previous_;
  tBeats = previousBeats_;
  tProgress = previousProgress_;
}

bool StopRequested() noexcept {
  // The beat is counted even when no flag is set.
  if (tBeats) tBeats->fetch_add(1, std::memory_order_relaxed);
  const std::atomic<bool>* flag = tStopFlag;
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace qb

namespace qb {

void ReportReadProgress(std::int64_t done, std::int64_t total) noexcept {
  if (!tProgress) return;
  tProgress->Total.store(total, std::memory_order_relaxed);
  tProgress->Done.store(done, std::memory_order_relaxed);
}

}  // namespace qb
