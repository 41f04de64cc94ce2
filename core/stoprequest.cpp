#include "core/stoprequest.h"

namespace qb {

namespace {
thread_local const std::atomic<bool>* tStopFlag = nullptr;
thread_local std::atomic<std::uint64_t>* tBeats = nullptr;
}

StopRequestScope::StopRequestScope(const std::atomic<bool>* flag, std::atomic<std::uint64_t>* beats) noexcept
    : previous_(tStopFlag), previousBeats_(tBeats) {
  tStopFlag = flag;
  tBeats = beats;
}

StopRequestScope::~StopRequestScope() {
  tStopFlag = previous_;
  tBeats = previousBeats_;
}

bool StopRequested() noexcept {
  if (tBeats) tBeats->fetch_add(1, std::memory_order_relaxed);
  const std::atomic<bool>* flag = tStopFlag;
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace qb
