// The walk of a folder search on a thread of its own, so that a folder on a
// mount whose server went silent holds that thread and not the window. The
// asking thread takes what the walk found, in the walk's order, and does
// everything with the list itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/filefinder.h"
#include "core/loopwake.h"

namespace qb {

// One finding of the walk: an entry it accepted, or a folder it entered.
struct TFolderSearchEvent {
  std::string Path;
  TFileSearchRec Rec;  // entries only
  std::int64_t FilesSeen = 0, FoldersSeen = 0;
  bool Entered = false;  // a folder entered (Rec unused), not an entry
  bool IsFolder = false;
  // An entry the walk left out because it did not answer (Rec unused).
  bool LeftOut = false;
};

class TFolderSearchWorker {
 public:
  // Findings wait for the asker at most this many at once; then the walk
  // waits for room.
  static constexpr std::size_t kMaxWaiting = 4096;

  // Runs finder (its filters and options as set; its found and enter-folder
  // callbacks are the worker's) on a new thread, which owns it.
  explicit TFolderSearchWorker(std::unique_ptr<TFileFinderObj> finder);
  // Stops the walk. A walk that has ended is joined; one still in a call
  // (a silent mount) is left behind and ends on its own when the call
  // returns: it touches nothing of the caller's.
  ~TFolderSearchWorker();
  TFolderSearchWorker(const TFolderSearchWorker&) = delete;
  TFolderSearchWorker& operator=(const TFolderSearchWorker&) = delete;

  // Waits up to waitMs for findings and hands them over: batch's first count
  // elements, in order (batch's old elements are taken back for reuse).
  // count 0 after a wait with nothing new. False once the walk has ended
  // and all was handed over; what the walk threw is rethrown then. With
  // sleep the asker waits asleep in its loop, which the walk wakes.
  bool Take(std::vector<TFolderSearchEvent>& batch, std::size_t& count, int waitMs,
            const TLoopSleep& sleep = {});
  // The walk stops at its next finding; nothing more is handed over.
  void Abort();
  // Walks left behind that have not ended yet (for the program's exit).
  static std::size_t LeftBehind();

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace qb
