#include "platform/qt/loopstallwatch.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace qb {

TLoopStallWatch::TLoopStallWatch(std::chrono::milliseconds threshold, std::function<void(const TStall&)> onStall,
                                 std::chrono::milliseconds sampleEvery)
    : watch_(threshold, std::move(onStall), sampleEvery) {
  // Each beat wakes the loop, and on a busy core a woken thread may wait
  // for its turn: a third of the threshold finds every wait of it.
  beat_.setTimerType(Qt::PreciseTimer);
  beat_.setInterval(std::max<std::chrono::milliseconds::rep>(1, threshold.count() / 3));
  QObject::connect(&beat_, &QTimer::timeout, [this] { watch_.Beat(); });
  beat_.start();
}

std::unique_ptr<TLoopStallWatch> LoopStallLogFromEnvironment() {
  const QByteArray name = qgetenv("QB_STALL_STACKS");
  if (name.isEmpty()) return nullptr;
  std::FILE* out = name == "-" ? stderr : std::fopen(name.constData(), "a");
  if (!out) return nullptr;
  std::fprintf(out, "waits of the GUI thread's loop of 150 ms or more, process %d\n", static_cast<int>(getpid()));
  std::fflush(out);
  // The file stays open for the process's life: a wait may end while the
  // program closes.
  return std::make_unique<TLoopStallWatch>(std::chrono::milliseconds(150), [out](const TStall& stall) {
    std::fputs(StallText(stall).c_str(), out);
    std::fflush(out);
  });
}

}  // namespace qb
