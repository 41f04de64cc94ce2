// File-system questions about paths that a user, a list, a link or a
// setting names. A mount whose server stopped answering (NFS, SSHFS, SMB,
// FUSE) holds such a call in the kernel for as long as the server is
// silent, and nothing ends it; a healthy share over a VPN takes 100 ms or
// more per call. So the GUI thread never makes such a call: it asks on a
// worker and takes the answer as an event (AskFs), or, where the user waits
// on the answer (OK, Enter, Save), runs its event loop until it comes
// (AwaitFs), showing after a moment what it waits for, with Cancel.
// There is no deadline: a late answer is an answer. "Silent" is a status:
// a call unanswered for FsSilentAfter() makes its mount's scope silent
// until the call returns; walks and batches leave such paths out and say
// so. A worker in a call that does not come back holds only what its
// question owns, never the asker's objects.
#pragma once

#include <algorithm>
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

#include "core/loopwake.h"
#include "core/workerpool.h"

class QObject;

namespace qb {

// How long a call goes unanswered before its scope is said to be silent: a
// share answering each call in a second or two works, one silent this long
// is shown as not responding (and walks go past it). A status only.
std::chrono::milliseconds FsSilentAfter();
// Tests shorten it for their scope.
class ScopedFsSilentAfter {
 public:
  explicit ScopedFsSilentAfter(std::chrono::milliseconds after);
  ~ScopedFsSilentAfter();
  ScopedFsSilentAfter(const ScopedFsSilentAfter&) = delete;
  ScopedFsSilentAfter& operator=(const ScopedFsSilentAfter&) = delete;

 private:
  std::chrono::milliseconds old_;
};
// A user waiting on an answer is shown so after this long.
inline constexpr std::chrono::milliseconds kFsShowWaitAfter{300};
// The asker's loop turns at least this often while it takes a batch: the
// window's slice. A worker held off a busy core leaves the asker waiting,
// and at 10 ms a drop of a million paths held the window 30 to 70 ms.
inline constexpr std::chrono::milliseconds kFsTurnEvery{4};

// Whether a call in the scope (ResolvedSilenceScopeOf) has gone unanswered
// for FsSilentAfter() and not returned yet.
bool IsScopeSilent(const std::string& scope);
// The silent scope that path lies in, empty when none: by the path's text
// first, then resolved (local links followed). A worker's call.
std::string SilentScopeOf(const std::string& path);

namespace fsanswer_detail {
// Counts a call in path's scope as under way from now until EndCall; the
// scope is silent while one of them has run FsSilentAfter(). The returned
// key ends it; BeginCall resolves the path (a worker's call).
struct TCallKey {
  std::string Scope;
  std::uint64_t Id = 0;
  std::chrono::steady_clock::time_point Began;
};
TCallKey BeginCall(const std::string& path);
void EndCall(const TCallKey& key);
// Runs deliver on the GUI (main) thread as an event; at once when there is
// no application (a test without one).
void Deliver(std::function<void()> deliver);
// Made on the GUI thread, asked there: whether context still lives.
std::function<bool()> AliveCheck(const QObject* context);

// The nested wait of AwaitFs: Done() from any thread ends it.
class TFsWait {
 public:
  explicit TFsWait(std::string path);
  ~TFsWait();
  TFsWait(const TFsWait&) = delete;
  TFsWait& operator=(const TFsWait&) = delete;
  // What the worker calls when the answer is in (and written).
  std::function<void()> Done();
  // Turns the event loop until Done(); false when the user cancelled.
  bool Run();

 private:
  struct State;
  std::string path_;
  std::shared_ptr<State> state_;
};
}  // namespace fsanswer_detail

// What a waiting user sees: after kFsShowWaitAfter, "Waiting for <path>…"
// with Cancel (cancel() when it is pressed); after FsSilentAfter() it adds
// that the path does not respond, and still waits. The controls install the
// window; without one the wait is not shown and cannot be cancelled.
class TFsWaitView {
 public:
  virtual ~TFsWaitView() = default;
  virtual void Show(const std::string& path, std::function<void()> cancel) = 0;
  virtual void SetSilent() = 0;
};
using TFsWaitViewFactory = std::function<std::unique_ptr<TFsWaitView>()>;
void SetFsWaitViewFactory(TFsWaitViewFactory factory);
TFsWaitViewFactory FsWaitViewFactory();

// query() on a worker, onAnswer(answer) on the GUI thread as an event when
// it comes, however late; not at all once context is gone. query must own
// everything it uses (capture by value): it may outlive the asker.
template <typename T, typename Query, typename OnAnswer>
void AskFs(const std::string& path, const QObject* context, Query query, OnAnswer onAnswer) {
  std::function<bool()> alive = fsanswer_detail::AliveCheck(context);
  PostToWorkerPool([path, alive, query = std::move(query), onAnswer = std::move(onAnswer)]() mutable {
    const fsanswer_detail::TCallKey key = fsanswer_detail::BeginCall(path);
    auto answer = std::make_shared<T>(query());
    fsanswer_detail::EndCall(key);
    fsanswer_detail::Deliver([alive, answer, onAnswer = std::move(onAnswer)]() mutable {
      if (alive()) onAnswer(std::move(*answer));
    });
  });
}

// query() on a worker while the GUI thread's event loop runs, for a user
// who waits on the answer: the window shows the wait (TFsWaitView) and
// offers Cancel. No value only when the user cancelled. Input to other
// windows waits until the wait is shown (it is then modal).
template <typename T, typename Query>
std::optional<T> AwaitFs(const std::string& path, Query query) {
  auto answer = std::make_shared<std::optional<T>>();
  fsanswer_detail::TFsWait wait(path);
  PostToWorkerPool([path, answer, query = std::move(query), done = wait.Done()] {
    const fsanswer_detail::TCallKey key = fsanswer_detail::BeginCall(path);
    *answer = query();
    fsanswer_detail::EndCall(key);
    done();
  });
  if (!wait.Run()) return std::nullopt;
  return std::move(*answer);
}

// A question asked on a worker for a thread that is not the GUI's (a
// folder walk, a reader): it goes on meanwhile and takes the answer later.
template <typename T>
class TFsPending {
 public:
  bool Ready() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answer_.has_value();
  }
  // Waits for the answer; no value when the call has gone unanswered for
  // FsSilentAfter() (its scope is then silent) or stop turned true.
  std::optional<T> Wait(const std::atomic<bool>* stop = nullptr) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (answer_) return answer_;
      if (stop && stop->load()) return std::nullopt;
      const auto now = std::chrono::steady_clock::now();
      if (began_ && now - *began_ >= FsSilentAfter()) return std::nullopt;
      changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
  }
  void Began() {
    std::lock_guard<std::mutex> lock(mutex_);
    began_ = std::chrono::steady_clock::now();
  }
  void Answer(T answer) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answer_ = std::move(answer);
    }
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> began_;
  std::optional<T> answer_;
};

template <typename T, typename Query>
std::shared_ptr<TFsPending<T>> AskFsPending(const std::string& path, Query query) {
  auto pending = std::make_shared<TFsPending<T>>();
  PostToWorkerPool([path, pending, query = std::move(query)] {
    const fsanswer_detail::TCallKey key = fsanswer_detail::BeginCall(path);
    pending->Began();
    T answer = query();
    fsanswer_detail::EndCall(key);
    pending->Answer(std::move(answer));
  });
  return pending;
}

// query(paths[i]) for every path, in order, on one pool worker, while the
// GUI thread takes the answers in order: onAnswer(i, answer), no value for
// a path whose call went unanswered FsSilentAfter() (its scope is then
// silent; the worker is left there and another goes on) or that lies in a
// scope silent already. turn() runs at least every kFsTurnEvery of a wait
// (the asker's loop); its false stops: later paths get no onAnswer, and
// AnswerEach returns false. With sleep, an asker that has taken every
// answer so far sleeps in its loop until the worker wakes it (sleep's false
// stops as turn's does). The paths are shared, not copied.
template <typename T, typename Query, typename OnAnswer>
bool AnswerEach(std::shared_ptr<const std::vector<std::string>> paths, Query query, OnAnswer onAnswer,
                const std::function<bool()>& turn, const TLoopSleep& sleep = {}) {
  constexpr std::size_t kWindow = 1024;
  // One worker's answers, handed over without a lock the asker could find
  // held: a worker that loses its core while holding one would keep the
  // asker (the window) waiting until it gets a core again. A worker left in
  // a silent call keeps its own channel; the asker goes on with a new one.
  struct Channel {
    explicit Channel(std::size_t from) : next(from), taken(from) {}
    std::optional<T> answers[kWindow];  // [taken, next) the asker's to take
    std::atomic<std::size_t> next;      // first path not yet answered
    std::atomic<std::size_t> taken;     // first answer the asker has not taken
    std::atomic<std::int64_t> askedAt{0};  // steady ticks of the call under way, 0 when none
    std::atomic<bool> askerWaits{false}, workerWaits{false}, gone{false};
    // Only for waits: the worker's for room, the asker's without a sleep.
    std::mutex mutex;
    std::condition_variable progress, room;
  };
  struct Shared {
    Shared(std::shared_ptr<const std::vector<std::string>> p, Query q) : paths(std::move(p)), query(std::move(q)) {}
    std::shared_ptr<const std::vector<std::string>> paths;
    Query query;
    std::shared_ptr<TLoopWake> wake;  // the asker's loop, while it sleeps there
  };
  const std::size_t n = paths ? paths->size() : 0;
  if (n == 0) return true;
  auto sh = std::make_shared<Shared>(std::move(paths), std::move(query));
  const auto notify = [](Channel& c, std::condition_variable& cv) {
    // Taken and let go: a waiter between its test and its wait has the
    // lock, so it has tested what was stored before this.
    { std::lock_guard<std::mutex> lock(c.mutex); }
    cv.notify_one();
  };
  auto work = [sh, notify](std::shared_ptr<Channel> c) {
    const std::size_t size = sh->paths->size();
    for (std::size_t i = c->next.load(); i < size; ++i) {
      if (i >= c->taken.load() + kWindow) {
        std::unique_lock<std::mutex> lock(c->mutex);
        c->workerWaits.store(true);
        c->room.wait(lock, [&] { return c->gone.load() || i < c->taken.load() + kWindow; });
        c->workerWaits.store(false);
      }
      if (c->gone.load()) return;
      const std::string& path = (*sh->paths)[i];
      std::optional<T> answer;
      if (SilentScopeOf(path).empty()) {
        const fsanswer_detail::TCallKey key = fsanswer_detail::BeginCall(path);
        c->askedAt.store(std::max<std::int64_t>(1, key.Began.time_since_epoch().count()));
        answer = sh->query(path);
        fsanswer_detail::EndCall(key);
        c->askedAt.store(0);
      }
      if (c->gone.load()) return;
      c->answers[i % kWindow] = std::move(answer);
      c->next.store(i + 1);
      // A wake-up per answer would cost more than a local answer: the asker
      // hears of a run of them, or of the last; it also looks every turn.
      if (c->askerWaits.load() &&
          (i + 1 - c->taken.load() >= kWindow / 4 || i + 1 == size)) {
        notify(*c, c->progress);
        if (sh->wake) sh->wake->Wake();
      }
    }
  };
  if (sleep) sh->wake = TLoopWake::ForThisThread();
  // A worker left behind wakes nothing once the asker is gone.
  struct Forget {
    const std::shared_ptr<TLoopWake>& wake;
    ~Forget() {
      if (wake) wake->Forget();
    }
  } forget{sh->wake};
  auto c = std::make_shared<Channel>(0);
  PostToWorkerPool([work, c] { work(c); });
  const auto leave = [&notify](Channel& ch) {
    ch.gone.store(true);
    if (ch.workerWaits.load()) notify(ch, ch.room);
  };
  const auto stop = [&] {
    leave(*c);
    return false;
  };
  auto turnedAt = std::chrono::steady_clock::now();
  const auto turnIfDue = [&](bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!turn || (!force && now - turnedAt < kFsTurnEvery)) return true;
    const bool goOn = turn();
    turnedAt = std::chrono::steady_clock::now();
    return goOn;
  };
  std::vector<std::optional<T>> ready;
  for (std::size_t taken = 0; taken < n;) {
    if (c->next.load() == taken) {
      c->askerWaits.store(true);
      std::optional<bool> slept;
      // Looked at again once the worker can see that the asker waits.
      if (c->next.load() == taken) {
        if (sleep) slept = sleep(kFsTurnEvery);
        if (!slept) {
          std::unique_lock<std::mutex> lock(c->mutex);
          c->progress.wait_for(lock, kFsTurnEvery, [&] { return c->next.load() > taken; });
        }
      }
      c->askerWaits.store(false);
      if (slept) {
        // The sleep was the loop's turn.
        turnedAt = std::chrono::steady_clock::now();
        if (!*slept) return stop();
      }
      if (c->next.load() > taken) continue;
      const std::int64_t askedAt = c->askedAt.load();
      if (askedAt != 0 && std::chrono::steady_clock::now().time_since_epoch().count() - askedAt >=
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(FsSilentAfter()).count()) {
        // The worker sits in a call that does not come back: it is left
        // there, its scope now silent, and a new one goes on.
        leave(*c);
        onAnswer(taken, std::optional<T>());
        ++taken;
        c = std::make_shared<Channel>(taken);
        if (taken < n) PostToWorkerPool([work, c] { work(c); });
        if (!turnIfDue(false)) return stop();
        continue;
      }
      if (!slept && !turnIfDue(true)) return stop();
      continue;
    }
    // All answers so far taken at once, each handed on after the worker
    // has its room back.
    const std::size_t first = taken, end = c->next.load();
    ready.clear();
    for (std::size_t i = first; i < end; ++i) {
      ready.push_back(std::move(c->answers[i % kWindow]));
      c->answers[i % kWindow].reset();
    }
    taken = end;
    c->taken.store(end);
    if (c->workerWaits.load()) notify(*c, c->room);
    for (std::size_t i = first; i < end; ++i) onAnswer(i, std::move(ready[i - first]));
    if (!turnIfDue(false)) return stop();
  }
  return true;
}

}  // namespace qb
