// File-system questions the GUI thread asks about paths that a user, a list
// or a setting names. A mount whose server stopped answering (NFS, SSHFS,
// SMB, FUSE) holds such a call in the kernel for as long as the server is
// silent, and nothing ends it; so the call runs on a worker and the asker
// waits at most a deadline. A worker that does not come back is left
// behind: it holds only what its query owns, never the asker's objects.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

// Short enough that a window waiting this long still answers its server's
// pings in time; a local file system answers far sooner.
inline constexpr std::chrono::milliseconds kFsAnswerDeadline{60};
// On a local disk, which answers, a slow answer is still an answer: on a
// busy machine a worker may wait longer than the deadline above just to be
// scheduled. Only a link from it into a silent share waits this long, once.
inline constexpr std::chrono::milliseconds kLocalFsAnswerDeadline{2000};

// Runs job on a worker thread; true when it finished within deadline.
// path is what job asks about: while an earlier job on the same mount has
// not come back after its deadline, a new one is not started and the
// answer is false at once, so a silent mount costs the asker one deadline,
// not one per path. An empty path holds nothing.
bool FinishedWithin(const std::string& path, std::function<void()> job,
                    std::chrono::milliseconds deadline = kFsAnswerDeadline);

// As FinishedWithin, for a job that may rightly take long (a walk through a
// large folder) but tells that it moves: it raises moved as it goes and
// stops when it finds abandoned set. The asker waits as long as it moves
// and gives up, false, once it stood still for the deadline.
// With turn, the asker keeps its own loop going meanwhile: turn() runs
// every kFsTurnEvery of the wait, and its false gives the job up at once
// (a cancel: the mount is not taken for silent).
struct TJobMotion {
  std::atomic<std::uint64_t> Moved{0};
  std::atomic<bool> Abandoned{false};
};
inline constexpr std::chrono::milliseconds kFsTurnEvery{10};
bool FinishedWhileMoving(const std::string& path, std::function<void(TJobMotion& motion)> job,
                         std::chrono::milliseconds deadline = kFsAnswerDeadline,
                         const std::function<bool()>& turn = {});

// query() asked on a worker; no value when it did not answer in time. query
// must own everything it uses (capture by value): it may outlive the asker.
template <typename T, typename Query>
std::optional<T> AnswerWithin(const std::string& path, Query query,
                              std::chrono::milliseconds deadline = kFsAnswerDeadline) {
  auto answer = std::make_shared<std::optional<T>>();
  if (!FinishedWithin(path, [answer, query = std::move(query)] { *answer = query(); }, deadline))
    return std::nullopt;
  return std::move(*answer);
}

namespace fsanswer_detail {
// deadline for a path on a mount that may go silent, else the local one.
std::chrono::milliseconds DeadlineFor(const std::string& path, std::chrono::milliseconds deadline);
// Mounts holding a question that outlived its asker's deadline.
std::string MountOf(const std::string& path);
bool Held(const std::string& mount);
void Hold(const std::string& mount);
void Unhold(const std::string& mount);
// Starts a worker, false when none can be had. A test puts a starter in its
// place whose workers come late, as a busy machine's do.
bool StartDetachedThread(std::function<void()> run);
extern bool (*StartThread)(std::function<void()> run);
}  // namespace fsanswer_detail

// query(paths[i]) for every path, in order, on one worker (a new one only
// when a mount falls silent), while the asker takes the answers in order:
// onAnswer(i, answer) on the asker's thread, no value for no answer. The
// asker gives up on a path after deadline without progress; later paths on
// its mount get no answer at once. A thread per question would cost more
// than the question at a million paths.
// The paths are shared, not copied: the asker may read them while the
// worker asks, and a worker left behind keeps them.
template <typename T, typename Query, typename OnAnswer>
void AnswerEachWithin(std::shared_ptr<const std::vector<std::string>> paths, Query query, OnAnswer onAnswer,
                      std::chrono::milliseconds deadline = kFsAnswerDeadline) {
  // The worker stays at most this far ahead of the asker.
  constexpr std::size_t kWindow = 1024;
  struct State {
    State(std::shared_ptr<const std::vector<std::string>> p, Query q) : paths(std::move(p)), query(std::move(q)) {}
    std::shared_ptr<const std::vector<std::string>> paths;
    Query query;
    std::mutex mutex;
    std::condition_variable progress, room;
    std::optional<T> answers[kWindow];
    std::size_t next = 0;      // first path not yet answered
    std::size_t taken = 0;     // first answer the asker has not taken
    unsigned generation = 0;   // a worker of an older one was abandoned
    std::string busyMount;     // the mount of path next while asked
    std::chrono::steady_clock::time_point askedAt;  // when that call began
    bool askerWaits = false, workerWaits = false;
  };
  const std::size_t n = paths ? paths->size() : 0;
  if (n == 0) return;
  auto st = std::make_shared<State>(std::move(paths), std::move(query));
  auto work = [st](unsigned generation) {
    std::unique_lock<std::mutex> lock(st->mutex);
    while (st->generation == generation && st->next < st->paths->size()) {
      if (st->next >= st->taken + kWindow) {
        st->workerWaits = true;
        st->room.wait(lock);
        st->workerWaits = false;
        continue;
      }
      const std::size_t i = st->next;
      const std::string& path = (*st->paths)[i];
      const std::string mount = fsanswer_detail::MountOf(path);
      const bool held = fsanswer_detail::Held(mount);
      if (!held) {
        st->busyMount = mount;
        st->askedAt = std::chrono::steady_clock::now();
      }
      lock.unlock();
      std::optional<T> answer;
      if (!held) answer = st->query(path);
      lock.lock();
      if (st->generation != generation) {
        lock.unlock();
        if (!held) fsanswer_detail::Unhold(mount);
        return;
      }
      st->answers[i % kWindow] = std::move(answer);
      st->busyMount.clear();
      ++st->next;
      // A wake-up per answer would cost more than a local answer: the asker
      // hears of a run of them, or of the last.
      if (st->askerWaits && (st->next - st->taken >= kWindow / 4 || st->next == st->paths->size()))
        st->progress.notify_one();
    }
  };
  std::unique_lock<std::mutex> lock(st->mutex);
  if (!fsanswer_detail::StartThread([work, g = st->generation] { work(g); })) st->next = n;
  while (st->taken < n) {
    if (st->taken == st->next) {
      st->askerWaits = true;
      // The deadline runs from the call's start: a worker not yet on a core
      // (a busy machine) has asked nothing yet.
      const auto limit = fsanswer_detail::DeadlineFor((*st->paths)[st->next], deadline);
      bool moved = false;
      for (;;) {
        const auto until = (st->busyMount.empty() ? std::chrono::steady_clock::now() : st->askedAt) + limit;
        moved = st->progress.wait_until(lock, until, [&] { return st->next > st->taken; });
        if (moved || (!st->busyMount.empty() && std::chrono::steady_clock::now() >= st->askedAt + limit)) break;
      }
      st->askerWaits = false;
      if (!moved) {
        // The worker sits in a call that does not come back: leave it there
        // and go on with a new one.
        ++st->generation;
        if (!st->busyMount.empty()) fsanswer_detail::Hold(st->busyMount);
        st->busyMount.clear();
        st->answers[st->next % kWindow].reset();
        ++st->next;
        if (st->next < n &&
            !fsanswer_detail::StartThread([work, g = st->generation] { work(g); }))
          st->next = n;
      }
      continue;
    }
    // All answers so far taken at once, each handed on without the lock.
    const std::size_t first = st->taken, end = st->next;
    std::vector<std::optional<T>> ready;
    ready.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) {
      ready.push_back(std::move(st->answers[i % kWindow]));
      st->answers[i % kWindow].reset();
    }
    st->taken = end;
    if (st->workerWaits) st->room.notify_one();
    lock.unlock();
    for (std::size_t i = first; i < end; ++i) onAnswer(i, std::move(ready[i - first]));
    lock.lock();
  }
}

template <typename T, typename Query, typename OnAnswer>
void AnswerEachWithin(std::vector<std::string> paths, Query query, OnAnswer onAnswer,
                      std::chrono::milliseconds deadline = kFsAnswerDeadline) {
  AnswerEachWithin<T>(std::make_shared<const std::vector<std::string>>(std::move(paths)), std::move(query),
                      std::move(onAnswer), deadline);
}

// The common questions, each asked within the deadline; no value: no answer.
std::optional<bool> ExistsWithin(const std::string& path);       // stat succeeds
std::optional<bool> IsFolderWithin(const std::string& path);     // stat: a folder
std::optional<bool> IsSymLinkWithin(const std::string& path);    // lstat: a link

}  // namespace qb
