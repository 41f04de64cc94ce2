// The pool's threads: a job goes to a thread that waits for work, so the
// one who gives it starts no thread, and never waits behind another job.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/workerpool.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

long ThisThreadsId() { return static_cast<long>(::syscall(SYS_gettid)); }

// True once the thread sleeps (a pool thread back waiting for work), false
// when it has not within the budget.
bool WaitUntilAsleep(long tid) {
  return test::WaitUntil(
      [tid] {
        std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
      },
      10);
}

// The process's threads.
std::set<long> Threads() {
  std::set<long> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(std::stol(e.path().filename().string()));
  return ids;
}

// The thread a joined job ran on.
long RunAndJoin() {
  std::atomic<long> tid{0};
  TPooledThread t([&] { tid = ThisThreadsId(); });
  t.join();
  return tid.load();
}

struct Latch {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  void Open() {
    {
      std::lock_guard<std::mutex> l(m);
      open = true;
    }
    cv.notify_all();
  }
  bool Wait(int ms) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return open; });
  }
};

// The pool's threads are background work, a new one and one that waited
// alike: a worker woken for a batch does not take the core from the
// window's thread, which stays as it was. Given from a plain thread, as
// the window's is, whatever the test runs under.
TEST(WorkerPool, ItsThreadsAreBackgroundWorkAndTheGiverIsNot) {
  std::thread([] {
    const sched_param plain{};
    ASSERT_EQ(::pthread_setschedparam(::pthread_self(), SCHED_OTHER, &plain), 0);
    for (const char* round : {"new or waiting", "waiting"}) {
      SCOPED_TRACE(round);
      std::atomic<int> policy{-1};
      TPooledThread t([&] { policy = ::sched_getscheduler(0); });
      t.join();
      EXPECT_EQ(policy.load(), SCHED_BATCH);
    }
    std::atomic<int> started{-1};
    std::thread([&] { started = ::sched_getscheduler(0); }).join();
    EXPECT_EQ(started.load(), SCHED_OTHER) << "a thread the giver starts itself is not background work";
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
  }).join();
}

TEST(WorkerPool, AJobGoesToTheThreadThatWaitsAndNeverBehindAnother) {
  const long first = RunAndJoin();
  ASSERT_NE(first, 0);
  ASSERT_TRUE(WaitUntilAsleep(first)) << "the pool's thread did not go back to wait";
  // The next job takes a thread that waits: none is started for it.
  const std::set<long> before = Threads();
  const long next = RunAndJoin();
  EXPECT_TRUE(before.count(next)) << "the job ran on a new thread";
  ASSERT_TRUE(WaitUntilAsleep(next));

  // Jobs given before the waiting threads woke for them: none may wait
  // behind another, which here stays until all have begun (as one in a
  // silent share would stay).
  constexpr int kJobs = 8;
  std::mutex m;
  std::condition_variable changed;
  int begun = 0;
  std::vector<TPooledThread> jobs;
  for (int i = 0; i < kJobs; ++i)
    jobs.emplace_back([&] {
      std::unique_lock<std::mutex> l(m);
      ++begun;
      changed.notify_all();
      changed.wait_for(l, std::chrono::milliseconds(test::BudgetMs(5)), [&] { return begun == kJobs; });
    });
  for (TPooledThread& j : jobs) j.join();
  EXPECT_EQ(begun, kJobs) << "jobs waited behind others";
}

TEST(WorkerPool, JoinWaitsForTheWorkAndWhatItHoldsDetachLetsItRun) {
  struct Holds {
    std::atomic<bool>* gone;
    ~Holds() { *gone = true; }
  };
  std::atomic<bool> gone{false};
  Latch go;
  TPooledThread t([&go, holds = std::make_shared<Holds>(Holds{&gone})] { go.Wait(test::BudgetMs(10)); });
  EXPECT_TRUE(t.joinable());
  go.Open();
  t.join();
  EXPECT_FALSE(t.joinable());
  EXPECT_TRUE(gone) << "joined before what the work held was gone";

  auto ran = std::make_shared<Latch>();  // the work may outlive the test
  TPooledThread detached([ran] { ran->Open(); });
  detached.detach();
  EXPECT_FALSE(detached.joinable());
  EXPECT_TRUE(ran->Wait(test::BudgetMs(10)));

  // Moved, the handle keeps the work; the one moved from has none.
  TPooledThread from([] {});
  TPooledThread to;
  to = std::move(from);
  EXPECT_FALSE(from.joinable());  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(to.joinable());
  to.join();
}

}  // namespace
}  // namespace qb
