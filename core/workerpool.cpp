#include "core/workerpool.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <deque>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace qb {

namespace {

struct Pool {
  std::mutex mutex;
  std::condition_variable work;
  std::deque<std::function<void()>> jobs;
  int idle = 0;
  int threads = 0;
};

Pool& Workers() {
  // A child forked from this process has none of its threads: its pool
  // starts empty, or its first job would wait for a thread that is not
  // there.
  static Pool* pool = [] {
    auto* p = new Pool;
    ::pthread_atfork([] { Workers().mutex.lock(); }, [] { Workers().mutex.unlock(); },
                     [] {
                       Pool& child = Workers();
                       child.jobs.clear();
                       child.idle = 0;
                       child.threads = 0;
                       child.mutex.unlock();
                     });
    return p;
  }();
  return *pool;
}

// Threads beyond these end after a while without work.
constexpr int kKeptWorkers = 4;

bool StartThread(std::function<void()> run) {
  try {
    std::thread(std::move(run)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void RunWorker() {
  MarkBackgroundThread("qb-worker");
  Pool& pool = Workers();
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    ++pool.idle;
    const bool got = pool.work.wait_for(lock, std::chrono::seconds(20), [&] { return !pool.jobs.empty(); });
    --pool.idle;
    if (!got) {
      if (pool.threads > kKeptWorkers) break;
      continue;
    }
    std::function<void()> job = std::move(pool.jobs.front());
    pool.jobs.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what it holds goes here, not under the lock
    lock.lock();
  }
  --pool.threads;
}

}  // namespace

void MarkBackgroundThread(const char* name) {
  (void)::pthread_setname_np(::pthread_self(), name);
#ifdef SCHED_BATCH
  const sched_param param{};
  // Refused only where the policy is unknown; the thread then runs as it was.
  (void)::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &param);
#endif
}

void PostToWorkerPool(std::function<void()> job) {
  Pool& pool = Workers();
  std::unique_lock<std::mutex> lock(pool.mutex);
  pool.jobs.push_back(std::move(job));
  // Jobs given earlier may not have woken their waiting threads yet: each
  // job needs a waiting thread of its own, or it would wait behind
  // another, which may sit in a silent share for good.
  if (pool.jobs.size() <= static_cast<std::size_t>(pool.idle)) {
    lock.unlock();
    pool.work.notify_one();
    return;
  }
  ++pool.threads;
  lock.unlock();
  if (!StartThread(RunWorker)) {
    lock.lock();
    --pool.threads;
    // No thread to be had: the job waits for one that frees itself.
  }
}

TPooledThread::TPooledThread(std::function<void()> work) : state_(std::make_shared<State>()) {
  PostToWorkerPool([state = state_, work = std::move(work)]() mutable {
    try {
      work();
    } catch (...) {
      std::terminate();  // as a thread of its own would
    }
    work = nullptr;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->done = true;
    }
    state->ended.notify_all();
  });
}

TPooledThread& TPooledThread::operator=(TPooledThread&& other) noexcept {
  state_ = std::move(other.state_);
  return *this;
}

void TPooledThread::join() {
  if (!state_) return;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->ended.wait(lock, [&] { return state_->done; });
  lock.unlock();
  state_.reset();
}

}  // namespace qb
