#include "core/fsanswer.h"

#include <sys/stat.h>

#include "core/mounttable.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <map>
#include <system_error>
#include <thread>

namespace qb {
namespace {

struct Pending {
  std::mutex mutex;
  std::condition_variable finished;
  bool started = false;  // the job's call has begun; the deadline runs from then
  std::chrono::steady_clock::time_point startedAt;
  bool done = false;
  bool abandoned = false;
};

// Never destroyed: a worker left behind may return while the process ends.
struct Holds {
  std::mutex mutex;
  std::map<std::string, int> count;
};
Holds& HeldMounts() {
  static Holds* holds = new Holds;
  return *holds;
}

std::optional<struct stat> StatWithin(const std::string& path, bool link) {
  if (path.empty()) return std::nullopt;
  return AnswerWithin<struct stat>(path, [path, link] {
    struct stat st{};
    if ((link ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0) st.st_mode = 0;
    return st;
  });
}

}  // namespace

namespace fsanswer_detail {

std::string MountOf(const std::string& path) { return SilenceScopeOf(path); }

std::chrono::milliseconds DeadlineFor(const std::string& path, std::chrono::milliseconds deadline) {
  return MayGoSilentAt(path) ? deadline : std::max(deadline, kLocalFsAnswerDeadline);
}

bool Held(const std::string& mount) {
  Holds& holds = HeldMounts();
  std::lock_guard<std::mutex> lock(holds.mutex);
  return holds.count.count(mount) != 0;
}

void Hold(const std::string& mount) {
  Holds& holds = HeldMounts();
  std::lock_guard<std::mutex> lock(holds.mutex);
  ++holds.count[mount];
}

void Unhold(const std::string& mount) {
  Holds& holds = HeldMounts();
  std::lock_guard<std::mutex> lock(holds.mutex);
  const auto it = holds.count.find(mount);
  if (it != holds.count.end() && --it->second <= 0) holds.count.erase(it);
}

bool StartDetachedThread(std::function<void()> run) {
  try {
    std::thread(std::move(run)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool (*StartThread)(std::function<void()> run) = StartDetachedThread;

}  // namespace fsanswer_detail

bool FinishedWhileMoving(const std::string& path, std::function<void(TJobMotion& motion)> job,
                         std::chrono::milliseconds deadline, const std::function<bool()>& turn) {
  const std::string mount = path.empty() ? std::string() : SilenceScopeOf(path);
  if (!mount.empty() && fsanswer_detail::Held(mount)) return false;
  struct Moving : Pending {
    TJobMotion motion;
    bool held = false;  // given up as silent: the mount waits for this job
  };
  auto pending = std::make_shared<Moving>();
  const bool started = fsanswer_detail::StartThread([pending, job = std::move(job), mount] {
    {
      std::lock_guard<std::mutex> lock(pending->mutex);
      pending->started = true;
      pending->startedAt = std::chrono::steady_clock::now();
    }
    pending->finished.notify_all();
    job(pending->motion);
    std::unique_lock<std::mutex> lock(pending->mutex);
    pending->done = true;
    if (pending->abandoned) {
      const bool held = pending->held;
      lock.unlock();
      if (held) fsanswer_detail::Unhold(mount);
      return;
    }
    pending->finished.notify_all();
  });
  if (!started) return false;
  std::unique_lock<std::mutex> lock(pending->mutex);
  // Waits for ready until the time until, the asker's turn after every
  // slice. No value: the turn gave the job up.
  const auto waitFor = [&](auto until, auto ready) -> std::optional<bool> {
    for (;;) {
      const auto slice = turn ? std::min(until, std::chrono::steady_clock::now() + kFsTurnEvery) : until;
      if (pending->finished.wait_until(lock, slice, ready)) return true;
      if (turn) {
        lock.unlock();
        const bool goOn = turn();
        lock.lock();
        if (!goOn) return std::nullopt;
        if (ready()) return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
    }
  };
  const auto giveUp = [&](bool silent) {
    pending->abandoned = true;
    pending->motion.Abandoned = true;
    pending->held = silent && !mount.empty();
    if (pending->held) fsanswer_detail::Hold(mount);
    return false;
  };
  // A worker not yet on a core has asked nothing: on a busy machine that
  // wait alone outlasted the deadline, and an answering mount was taken
  // for silent.
  const auto isStarted = [&] { return pending->started; };
  if (!turn)
    pending->finished.wait(lock, isStarted);
  else if (!waitFor(std::chrono::steady_clock::time_point::max(), isStarted))
    return giveUp(false);
  const auto limit = fsanswer_detail::DeadlineFor(path, deadline);
  auto until = pending->startedAt + limit;
  std::uint64_t seen = pending->motion.Moved.load();
  for (;;) {
    const std::optional<bool> done = waitFor(until, [&] { return pending->done; });
    if (!done) return giveUp(false);
    if (*done) return true;
    const std::uint64_t now = pending->motion.Moved.load();
    if (now == seen) break;
    seen = now;
    until = std::chrono::steady_clock::now() + limit;
  }
  return giveUp(true);
}

// A job that never tells it moves is given up at the first deadline.
bool FinishedWithin(const std::string& path, std::function<void()> job, std::chrono::milliseconds deadline) {
  return FinishedWhileMoving(path, [job = std::move(job)](TJobMotion&) { job(); }, deadline);
}

std::optional<bool> ExistsWithin(const std::string& path) {
  const auto st = StatWithin(path, false);
  if (!st) return path.empty() ? std::optional<bool>(false) : std::nullopt;
  return st->st_mode != 0;
}

std::optional<bool> IsFolderWithin(const std::string& path) {
  const auto st = StatWithin(path, false);
  if (!st) return path.empty() ? std::optional<bool>(false) : std::nullopt;
  return S_ISDIR(st->st_mode);
}

std::optional<bool> IsSymLinkWithin(const std::string& path) {
  const auto st = StatWithin(path, true);
  if (!st) return path.empty() ? std::optional<bool>(false) : std::nullopt;
  return S_ISLNK(st->st_mode);
}

}  // namespace qb
