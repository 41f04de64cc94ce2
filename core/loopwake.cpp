#include "core/loopwake.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace qb {

std::shared_ptr<TLoopWake> TLoopWake::ForThisThread() {
  auto wake = std::make_shared<TLoopWake>();
  wake->dispatcher_ = QAbstractEventDispatcher::instance();
  return wake;
}

void TLoopWake::Wake() {
  // Under the lock: the asker cannot forget it, and its thread end, meanwhile.
  const std::lock_guard<std::mutex> lock(mutex_);
  if (dispatcher_) dispatcher_->wakeUp();
}

void TLoopWake::Forget() {
  const std::lock_guard<std::mutex> lock(mutex_);
  dispatcher_ = nullptr;
}

void SleepInLoop(int flags, std::chrono::milliseconds most) {
  QTimer bound;
  bound.setTimerType(Qt::PreciseTimer);
  bound.setSingleShot(true);
  bound.start(most);
  QCoreApplication::processEvents(QEventLoop::ProcessEventsFlags::fromInt(flags) | QEventLoop::WaitForMoreEvents);
}

}  // namespace qb
