// The folder search's walk on its worker: what it hands over, when it
// waits and how it wakes an asker asleep in its loop. The list's side
// (order, filters, a silent mount) is tested in addingentries_test.cpp.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "filelist/foldersearch.h"
#include "tests/support/loop_sleep.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// A walk that fails keeps what it found before the failure, and its
// exception reaches the asker after those findings.
TEST(FolderSearchWorker, ThreadedWalkErrorComesAfterItsFindings) {
  test::TempDir dir;
  for (int i = 0; i < 6; ++i) test::WriteFile(dir.file("f" + std::to_string(i)), "x");
  auto finder = std::make_unique<TFileFinderObj>(dir.path(), true);
  finder->FillLists = false;
  int done = 0;
  finder->OnEntryDone = [&](TFileFinderObj&, const std::string&, std::int64_t, std::int64_t,
                            std::int64_t, std::int64_t, const std::string&) {
    if (++done == 3) throw std::runtime_error("walk failed");
  };
  TFolderSearchWorker worker(std::move(finder));
  std::vector<TFolderSearchEvent> batch;
  std::vector<TFolderSearchEvent> taken;
  std::size_t count = 0;
  std::string error;
  try {
    while (worker.Take(batch, count, 50)) taken.insert(taken.end(), batch.begin(), batch.begin() + count);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "walk failed");
  ASSERT_EQ(taken.size(), 4u);  // the folder entered, then three files
  EXPECT_TRUE(taken[0].Entered);
  for (std::size_t i = 1; i < taken.size(); ++i) {
    EXPECT_FALSE(taken[i].Entered);
    EXPECT_EQ(taken[i].Rec.Size, 1);
    EXPECT_EQ(taken[i].FilesSeen, static_cast<std::int64_t>(i));
  }
}

// The walk is background work: its wake-ups do not take the core from the
// window's thread, which stays as it was. Started from a plain thread, as
// the window's is, whatever the test runs under.
TEST(FolderSearchWorker, TheWalkRunsAsBackgroundWork) {
  test::TempDir dir;
  test::WriteFile(dir.file("f"), "x");
  std::thread([&] {
    const sched_param plain{};
    ASSERT_EQ(::pthread_setschedparam(::pthread_self(), SCHED_OTHER, &plain), 0);
    auto finder = std::make_unique<TFileFinderObj>(dir.path(), true);
    finder->FillLists = false;
    std::atomic<int> policy{-1};
    finder->OnEntryDone = [&](TFileFinderObj&, const std::string&, std::int64_t, std::int64_t, std::int64_t,
                              std::int64_t, const std::string&) { policy = ::sched_getscheduler(0); };
    TFolderSearchWorker worker(std::move(finder));
    std::vector<TFolderSearchEvent> batch;
    std::size_t count = 0;
    while (worker.Take(batch, count, 50)) {
    }
    EXPECT_EQ(policy.load(), SCHED_BATCH);
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
  }).join();
}

// An asker that does not take leaves the walk waiting with a window of
// findings, not a copy of the whole folder; taking lets it go on to the end.
TEST(FolderSearchWorker, ThreadedWalkWaitsForRoom) {
  test::TempDir dir;
  const std::size_t files = TFolderSearchWorker::kMaxWaiting + 1000;
  for (std::size_t i = 0; i < files; ++i) test::WriteFile(dir.file("f" + std::to_string(i)), "");
  auto finder = std::make_unique<TFileFinderObj>(dir.path(), true);
  finder->FillLists = false;
  std::atomic<std::size_t> walked{0};
  finder->OnEntryDone = [&](TFileFinderObj&, const std::string&, std::int64_t, std::int64_t,
                            std::int64_t, std::int64_t, const std::string&) { ++walked; };
  TFolderSearchWorker worker(std::move(finder));
  // The window is full once the folder and kMaxWaiting - 1 files wait.
  ASSERT_TRUE(test::WaitUntil([&] { return walked.load() >= TFolderSearchWorker::kMaxWaiting - 1; }, 20));
  std::vector<TFolderSearchEvent> batch;
  std::size_t count = 0, entries = 0, largest = 0;
  while (worker.Take(batch, count, 50)) {
    largest = std::max(largest, count);
    for (std::size_t i = 0; i < count; ++i) entries += batch[i].Entered ? 0 : 1;
  }
  EXPECT_EQ(entries, files);
  EXPECT_LE(largest, TFolderSearchWorker::kMaxWaiting);
}

// An asker with nothing to take sleeps in its loop, where events run, and
// the walk wakes it with its findings: it is not left to its bound.
TEST(FolderSearchWorker, AnAskerSleepsInItsLoopUntilTheWalkWakesIt) {
  static int argc = 1;
  static char name[] = "foldersearch_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  test::TempDir dir;
  for (int i = 0; i < 3; ++i) test::WriteFile(dir.file("f" + std::to_string(i)), "x");
  // The walk waits at its first entry until the asker sleeps.
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened = gate->get_future().share();
  auto finder = std::make_unique<TFileFinderObj>(dir.path(), true);
  finder->FillLists = false;
  finder->OnEntryDone = [opened](TFileFinderObj&, const std::string&, std::int64_t, std::int64_t, std::int64_t,
                                 std::int64_t, const std::string&) { opened.wait(); };
  TFolderSearchWorker worker(std::move(finder));
  // Only a sleep as long as the wait asked for waits for a wake; a shorter
  // one is a moment's pause while the walk holds the lock (a walk that
  // ended meanwhile woke no one).
  const int hour = 3600 * 1000;
  test::WakeOnlySleep sleep([gate] { gate->set_value(); }, 10, std::chrono::milliseconds(hour));
  std::vector<TFolderSearchEvent> batch;
  std::size_t count = 0, files = 0;
  while (!sleep.GuardFired() && worker.Take(batch, count, hour, sleep.Sleep()))
    for (std::size_t i = 0; i < count; ++i) files += batch[i].Entered ? 0 : 1;
  EXPECT_FALSE(sleep.GuardFired());
  EXPECT_TRUE(sleep.FirstRan());
  EXPECT_EQ(files, 3u);
}

}  // namespace
}  // namespace qb
