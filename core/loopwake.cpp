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
  // A wake that passed this test before Forget() ends with the dispatcher
  // still there: the asker's thread goes on after Forget(), and its loop
  // ends long after its last asker.
  if (dispatcher_ && !forgotten_.load()) dispatcher_->wakeUp();
}

void TLoopWake::Forget() { forgotten_.store(true); }

void SleepInLoop(int flags, std::chrono::milliseconds most) {
  QTimer bound;
  bound.setTimerType(Qt::PreciseTimer);
  bound.setSingleShot(true);
  bound.start(most);
  QCoreApplication::processEvents(QEventLoop::ProcessEventsFlags::fromInt(flags) | QEventLoop::WaitForMoreEvents);
}

}  // namespace qb
