// The GUI thread's event loop watched for long waits: a timer of the loop
// beats a TStallWatch (platform/stallwatch.h). A debugging aid.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/stallwatch.h"

namespace qb {

class TLoopStallWatch {
 public:
  // Watches the calling thread's event loop: a timer beats every third of
  // threshold, so a turn of the loop that comes threshold or more after the
  // one before reports the wait (from that beat, up to a third of threshold
  // before the loop stopped), with its stacks (sampled every sampleEvery),
  // to onStall on the watchdog's thread.
  TLoopStallWatch(std::chrono::milliseconds threshold, std::function<void(const TStall&)> onStall,
                  std::chrono::milliseconds sampleEvery = std::chrono::milliseconds(50));

 private:
  TStallWatch watch_;
  QTimer beat_;
};

// The program's debug option, off by default: with QB_STALL_STACKS set to
// a file's name, each wait of the GUI thread's loop of 150 ms or more is
// appended to that file ("-": standard error) with the stacks sampled
// during it. Null when the variable is not set or the file cannot be opened.
std::unique_ptr<TLoopStallWatch> LoopStallLogFromEnvironment();

}  // namespace qb
