#include "filelist/foldersearch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "core/workerpool.h"

namespace qb {

namespace {
std::atomic<std::size_t> folderSearchesLeftBehind{0};
}  // namespace

// Shared by the asker and the walk, owned by both: a walk left behind in a
// silent mount keeps it alive after the list is gone.
struct TFolderSearchWorker::State {
  static constexpr std::size_t kWakeBatch = 512;
  std::mutex lock;
  std::condition_variable ready, room;
  // The first `filled` are waiting; the rest are spare records whose
  // strings keep their buffers, so a long walk copies without allocating.
  std::vector<TFolderSearchEvent> filling;
  std::size_t filled = 0;
  bool done = false;
  bool leftBehind = false;
  bool askerWaiting = false, walkWaiting = false;  // set while that side waits
  std::shared_ptr<TLoopWake> askerLoop;              // once the asker sleeps there
  std::exception_ptr error;
  std::atomic<bool> abort{false};

  // False when the walk is to stop.
  bool Put(const std::string& path, const TFileSearchRec* rec, std::int64_t filesSeen,
           std::int64_t foldersSeen, bool isFolder, bool leftOut = false) {
    if (abort.load(std::memory_order_relaxed)) return false;
    std::unique_lock<std::mutex> l(lock);
    if (filled >= kMaxWaiting) {
      walkWaiting = true;
      room.wait(l, [&] { return abort.load() || filled < kMaxWaiting; });
      walkWaiting = false;
    }
    if (abort.load()) return false;
    if (filled == filling.size()) filling.emplace_back();
    TFolderSearchEvent& e = filling[filled];
    e.Path = path;
    e.Entered = rec == nullptr && !leftOut;
    e.LeftOut = leftOut;
    if (rec) e.Rec = *rec;
    e.FilesSeen = filesSeen;
    e.FoldersSeen = foldersSeen;
    e.IsFolder = isFolder;
    ++filled;
    // A few findings wait for the asker's next turn (at most its wait); a
    // wake-up per finding held the walk up more than the finding cost.
    const bool wake = askerWaiting && filled >= kWakeBatch;
    std::shared_ptr<TLoopWake> loop = wake ? askerLoop : nullptr;
    // Woken under the lock, the asker would only wait for it again, and on
    // a busy core for as long as the walk is kept off its core.
    l.unlock();
    if (wake) ready.notify_one();
    if (loop) loop->Wake();
    return true;
  }
};

TFolderSearchWorker::TFolderSearchWorker(std::unique_ptr<TFileFinderObj> finder)
    : state_(std::make_shared<State>()) {
  State* s = state_.get();
  finder->OnFoundWithSearchRec = [s](TFileFinderObj& sender, const std::string& path,
                                     const TFileSearchRec& rec, std::int64_t, std::int64_t,
                                     std::int64_t filesSeen, std::int64_t, std::int64_t foldersSeen,
                                     bool isFolder) {
    if (!s->Put(path, &rec, filesSeen, foldersSeen, isFolder)) sender.Abort = true;
  };
  finder->OnEnterFolder = [s](TFileFinderObj& sender, const std::string& folder, std::int64_t,
                              std::int64_t filesSeen, std::int64_t, std::int64_t foldersSeen) {
    if (!s->Put(folder, nullptr, filesSeen, foldersSeen, true)) sender.Abort = true;
  };
  finder->OnLeftOut = [s](TFileFinderObj& sender, const std::string& path) {
    if (!s->Put(path, nullptr, sender.FilesSeen, sender.FoldersSeen, false, true)) sender.Abort = true;
  };
  // Stops a wait for an answer asked on the side, too.
  finder->Stop = &s->abort;
  thread_ = std::thread([state = state_, walk = std::move(finder)]() mutable {
    MarkBackgroundThread("qb-walk");
    try {
      walk->Execute();
    } catch (...) {
      state->error = std::current_exception();
    }
    walk.reset();  // before done, so that joining a finished walk is quick
    std::lock_guard<std::mutex> l(state->lock);
    state->done = true;
    if (state->leftBehind) --folderSearchesLeftBehind;
    state->ready.notify_one();
    if (state->askerLoop) state->askerLoop->Wake();
  });
}

TFolderSearchWorker::~TFolderSearchWorker() {
  Abort();
  bool done = false;
  {
    std::lock_guard<std::mutex> l(state_->lock);
    // A walk left behind wakes no loop.
    if (state_->askerLoop) state_->askerLoop->Forget();
    done = state_->done;
    if (!done) {
      state_->leftBehind = true;
      ++folderSearchesLeftBehind;
    }
  }
  if (done)
    thread_.join();
  else
    thread_.detach();
}

bool TFolderSearchWorker::Take(std::vector<TFolderSearchEvent>& batch, std::size_t& count, int waitMs,
                               const TLoopSleep& sleep) {
  State& s = *state_;
  std::unique_lock<std::mutex> l(s.lock, std::defer_lock);
  // The walk holds the lock a moment per finding. Held by a walk that lost
  // its core there, it would hold the asker as long: one that can sleep in
  // its loop does so for a moment and finds nothing new this time.
  count = 0;
  if (sleep && !l.try_lock()) {
    if (sleep(std::chrono::milliseconds(1))) return true;
  }
  if (!l.owns_lock()) l.lock();
  s.askerWaiting = false;
  if (s.filled == 0 && !s.done) {
    s.askerWaiting = true;
    std::optional<bool> slept;
    if (sleep) {
      if (!s.askerLoop) s.askerLoop = TLoopWake::ForThisThread();
      l.unlock();
      slept = sleep(std::chrono::milliseconds(waitMs));
      // Still marked as waiting until its next look: at most a wake for
      // nothing.
      if (slept && !l.try_lock()) return true;
      if (!l.owns_lock()) l.lock();
    }
    if (!slept) s.ready.wait_for(l, std::chrono::milliseconds(waitMs), [&] { return s.filled > 0 || s.done; });
    s.askerWaiting = false;
  }
  count = s.filled;
  if (count > 0) {
    std::swap(batch, s.filling);
    s.filled = 0;
    const bool wakeWalk = s.walkWaiting;
    l.unlock();
    if (wakeWalk) s.room.notify_one();
    return true;
  }
  if (!s.done) return true;
  if (s.error) std::rethrow_exception(s.error);
  return false;
}

void TFolderSearchWorker::Abort() {
  state_->abort = true;
  std::lock_guard<std::mutex> l(state_->lock);
  state_->room.notify_one();
}

std::size_t TFolderSearchWorker::LeftBehind() { return folderSearchesLeftBehind.load(); }

}  // namespace qb
