// File-system questions asked within a deadline: a silent mount gives no
// answer instead of a waiting asker, and a path that did not answer is not
// asked again while its first question is still held.
#include "core/fsanswer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/dirfuncs.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

TEST(FsAnswer, LocalPathsAnswerAsStatDoes) {
  test::TempDir d;
  test::WriteFile(d.file("f"), "x");
  EXPECT_EQ(ExistsWithin(d.file("f")), std::optional<bool>(true));
  EXPECT_EQ(IsFolderWithin(d.file("f")), std::optional<bool>(false));
  EXPECT_EQ(IsFolderWithin(d.path()), std::optional<bool>(true));
  EXPECT_EQ(ExistsWithin(d.file("none")), std::optional<bool>(false));
  EXPECT_EQ(ExistsWithin(""), std::optional<bool>(false));
  EXPECT_EQ(IsSymLinkWithin(d.file("f")), std::optional<bool>(false));
}

// On a busy machine a worker may be scheduled after the deadline: on a
// local disk, which answers, that is still an answer, for one question and
// for a list of them.
TEST(FsAnswer, ALocalAnswerLaterThanTheDeadlineIsStillAnAnswer) {
  test::TempDir d;
  test::WriteFile(d.file("f"), "x");
  const auto slow = std::chrono::milliseconds(300);
  EXPECT_TRUE(FinishedWithin(d.file("f"), [slow] { std::this_thread::sleep_for(slow); }));
  std::vector<std::optional<bool>> got;
  AnswerEachWithin<bool>(
      {d.file("f"), d.file("none")},
      [slow](const std::string& p) {
        std::this_thread::sleep_for(slow);
        return ::access(p.c_str(), F_OK) == 0;
      },
      [&](std::size_t, std::optional<bool> a) { got.push_back(a); });
  EXPECT_EQ(got, (std::vector<std::optional<bool>>{true, false}));
}

// A worker that reaches a core only after the deadline (a busy machine) has
// asked nothing yet: a mount that answers once asked is not taken for a
// silent one, in each form of question.
TEST(FsAnswer, AWorkerScheduledAfterTheDeadlineStillAnswers) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  mount.Release();
  const std::string ok = mount.File("dir/ok.txt");
  ASSERT_TRUE(test::WaitUntil([&] { return ExistsWithin(ok) == std::optional<bool>(true); }, 10));
  struct LateStarts {
    LateStarts() { fsanswer_detail::StartThread = Late; }
    ~LateStarts() { fsanswer_detail::StartThread = fsanswer_detail::StartDetachedThread; }
    static bool Late(std::function<void()> run) {
      return fsanswer_detail::StartDetachedThread([run = std::move(run)] {
        std::this_thread::sleep_for(kFsAnswerDeadline * 5);
        run();
      });
    }
  } late;
  EXPECT_EQ(ExistsWithin(ok), std::optional<bool>(true));
  EXPECT_TRUE(FinishedWhileMoving(ok, [](TJobMotion&) {}));
  std::vector<std::optional<bool>> got;
  AnswerEachWithin<bool>(
      {ok, mount.File("dir/none"), ok}, [](const std::string& p) { return ::access(p.c_str(), F_OK) == 0; },
      [&](std::size_t, std::optional<bool> a) { got.push_back(a); });
  EXPECT_EQ(got, (std::vector<std::optional<bool>>{true, false, true}));
}

// Paths whose lookup waits on the silent mount, each a different one.
std::vector<std::string> HeldPaths(const test::HungMount& mount, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(mount.File("stathang.txt/n" + std::to_string(i)));
  return out;
}

TEST(FsAnswer, ASilentMountGivesNoAnswerAndIsNotAskedAgainWhileHeld) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  const std::string held = mount.File("stathang.txt");
  std::atomic<int> asked{0};
  // A deadline far beyond what a local answer needs, so that "no answer"
  // here can only be the mount's.
  const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(test::Budget(1));
  EXPECT_EQ(FinishedWithin(held,
                           [&asked, held] {
                             ++asked;
                             struct stat st;
                             ::stat(held.c_str(), &st);
                           },
                           deadline),
            false);
  // Held: another path of the mount is not started, answered at once.
  EXPECT_EQ(FinishedWithin(mount.File("dir/ok.txt"), [&asked] { ++asked; }, deadline), false);
  EXPECT_EQ(IsFolderWithin(mount.File("dir")), std::nullopt);
  EXPECT_EQ(asked.load(), 1);
  mount.Release();
  EXPECT_TRUE(test::WaitUntil([&] { return ExistsWithin(held) == std::optional<bool>(true); }, 10));
  EXPECT_TRUE(test::WaitUntil([&] { return FinishedWithin(held, [&asked] { ++asked; }, deadline); }, 10));
  EXPECT_EQ(asked.load(), 2);
}

// Each form of question: many paths on one silent mount cost about one
// deadline and one thread left behind, not one of each per path; a local
// path still answers meanwhile, and the mount answers again once released.
TEST(FsAnswer, ManyPathsOnASilentMountCostOneDeadlineAndOneThread) {
  struct Case {
    const char* what;
    // Asks about every path; the answers in order.
    std::function<std::vector<std::optional<bool>>(const std::vector<std::string>&)> ask;
  };
  const Case cases[] = {
      {"one question a path",
       [](const std::vector<std::string>& paths) {
         std::vector<std::optional<bool>> out;
         for (const std::string& p : paths) out.push_back(ExistsWithin(p));
         return out;
       }},
      {"one batch",
       [](const std::vector<std::string>& paths) {
         std::vector<std::optional<bool>> out(paths.size());
         AnswerEachWithin<bool>(
             paths, [](const std::string& p) { return ::access(p.c_str(), F_OK) == 0; },
             [&](std::size_t i, std::optional<bool> a) { out[i] = a; });
         return out;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::HungMount mount;
    QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
    test::TempDir d;
    test::WriteFile(d.file("local"), "x");
    const int before = test::ThreadCount();
    std::vector<std::string> paths = HeldPaths(mount, 50);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::optional<bool>> answers = c.ask(paths);
    EXPECT_LT(std::chrono::steady_clock::now() - start, test::Budget(1));
    for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], std::nullopt) << paths[i];
    EXPECT_EQ(c.ask({d.file("local")}), std::vector<std::optional<bool>>{true});
    EXPECT_TRUE(test::WaitUntil([&] { return test::ThreadCount() <= before + 1; }, 10))
        << test::ThreadCount() - before << " threads left behind";
    mount.Release();
    EXPECT_TRUE(test::WaitUntil(
        [&] { return c.ask({mount.File("dir/ok.txt")}) == std::vector<std::optional<bool>>{true}; }, 10));
    EXPECT_TRUE(test::WaitUntil([&] { return test::ThreadCount() <= before; }, 10));
  }
}

// A job that rightly takes long is waited for as long as it moves; one that
// stands still is given up after the deadline and told so; a walk through a
// folder whose listing does not come back gives no statistics at once, a
// local one the same as the plain walk.
TEST(FsAnswer, AJobIsWaitedForWhileItMovesAndAWalkGivesUpWhenItStandsStill) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  // Stretched on a slow machine: a 20 ms step must never look like a stall.
  const std::chrono::milliseconds deadline{test::BudgetMs(1)};
  // On the mount's letters only: the jobs themselves do not touch it.
  const std::string path = mount.File("ok.txt");
  const auto moving = [](TJobMotion& m) {
    for (int i = 0; i < 150; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++m.Moved;
    }
  };
  EXPECT_TRUE(FinishedWhileMoving(path, moving, deadline));
  std::atomic<bool> stopped{false};
  EXPECT_FALSE(FinishedWhileMoving(path, [&stopped](TJobMotion& m) {
    while (!m.Abandoned) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stopped = true;
  }, deadline));
  EXPECT_TRUE(test::WaitUntil([&] { return stopped.load(); }, 10));

  test::TempDir d;
  ASSERT_EQ(::mkdir(d.file("sub").c_str(), 0755), 0);
  test::WriteFile(d.file("sub/a.txt"), "abc");
  test::WriteFile(d.file("b.txt"), "de");
  TDirStatistics plain, within;
  ASSERT_TRUE(GetDirStatistics(d.path(), plain, false));
  ASSERT_EQ(GetDirStatisticsWithin(d.path(), within, false), std::optional<bool>(true));
  EXPECT_EQ(within.FilesAll, 2);
  EXPECT_EQ(within.TotalSize, plain.TotalSize);
  EXPECT_EQ(within.Depth, plain.Depth);
  EXPECT_EQ(GetDirStatisticsWithin(d.file("missing"), within, false), std::optional<bool>(false));

  mount.Release();
  ASSERT_TRUE(test::WaitUntil([&] { return FinishedWhileMoving(path, [](TJobMotion&) {}); }, 10));
  mount.Arm();
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(GetDirStatisticsWithin(mount.File("hangdir"), within, false), std::nullopt);
  EXPECT_EQ(within.FilesAll, 0);
  // Held: asked again, no answer at once.
  EXPECT_EQ(GetDirStatisticsWithin(mount.File("dir"), within, false), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
  mount.Release();
}

}  // namespace
}  // namespace qb
