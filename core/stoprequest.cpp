#include "core/stoprequest.h"

namespace qb {

namespace {
thread_local const std::atomic<bool>* tStopFlag = nullptr;
}

StopRequestScope::StopRequestScope(const std::atomic<bool>* flag) noexcept : previous_(tStopFlag) {
  tStopFlag = flag;
}

StopRequestScope::~StopRequestScope() { tStopFlag = previous_; }

bool StopRequested() noexcept {
  const std::atomic<bool>* flag = tStopFlag;
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace qb
