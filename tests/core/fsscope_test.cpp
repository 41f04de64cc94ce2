// Where a path's calls go: its place resolved through local links, never
// asking a share on the way; a call unanswered for the silent time makes its
// share silent, a status that ends when the call returns; a slow share
// answers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/fsanswer.h"
#include "core/mounttable.h"
#include "tests/support/fs_standins.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Runs f on a thread of its own and fails, instead of hanging, when it does
// not come back in time (it is then left behind).
template <typename F>
auto WithinBudget(F f, double seconds = 10) {
  using R = decltype(f());
  auto result = std::make_shared<std::optional<R>>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([f, result, done] {
    *result = f();
    *done = true;
  }).detach();
  EXPECT_TRUE(test::WaitUntil([&] { return done->load(); }, seconds)) << "the call did not come back";
  return done->load() ? **result : R{};
}

TEST(FsScope, LocalLinksResolveAsTheKernelDoes) {
  test::TempDir d;
  test::MakeDir(d.file("real"));
  test::MakeDir(d.file("real/sub"));
  test::WriteFile(d.file("real/sub/f"), "x");
  ASSERT_EQ(::symlink("real", d.file("rel").c_str()), 0);
  ASSERT_EQ(::symlink(d.file("real/sub").c_str(), d.file("abs").c_str()), 0);
  ASSERT_EQ(::symlink("rel/sub", d.file("chain").c_str()), 0);
  ASSERT_EQ(::symlink("loop", d.file("loop").c_str()), 0);
  char buf[PATH_MAX];
  ASSERT_NE(::realpath(d.path().c_str(), buf), nullptr);
  const std::string base = buf;
  const struct {
    std::string path, want;
  } cases[] = {
      {d.file("real/sub/f"), base + "/real/sub/f"},
      {d.file("rel/sub/f"), base + "/real/sub/f"},
      {d.file("abs/f"), base + "/real/sub/f"},
      {d.file("chain/f"), base + "/real/sub/f"},
      // ".." goes up from where the link led, as the kernel's does.
      {d.file("abs/../sub/./f"), base + "/real/sub/f"},
      {d.file("rel/"), base + "/real"},
      {d.file("missing/x"), base + "/missing/x"},
      {d.file("loop/x"), base + "/loop/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveLocalLinks(c.path), c.want) << c.path;
}

// A link from the home into a share whose server left: the share is never
// asked on the way, the link's path has the share's scope and a local file
// beside the link its own.
TEST(FsScope, ALinkIntoADeadShareHasTheSharesScopeAndTheDiskStaysItsOwn) {
  test::TempDir home;
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  ASSERT_EQ(::symlink(share.Path().c_str(), home.file("nas").c_str()), 0);
  test::WriteFile(home.file("local.txt"), "x");
  const std::string inShare = WithinBudget([&] { return ResolveLocalLinks(home.file("nas/ok.txt")); });
  EXPECT_EQ(inShare, share.File("ok.txt"));
  EXPECT_EQ(WithinBudget([&] { return ResolvedSilenceScopeOf(home.file("nas/ok.txt")); }), share.Path());
  EXPECT_EQ(WithinBudget([&] { return ResolvedSilenceScopeOf(home.file("nas")); }), share.Path());
  EXPECT_EQ(WithinBudget([&] { return ResolvedMountOf(home.file("nas/x")).MountPoint; }), share.Path());
  const std::string local = WithinBudget([&] { return ResolvedSilenceScopeOf(home.file("local.txt")); });
  EXPECT_EQ(local, ResolveLocalLinks(home.file("local.txt")));
  share.Release();
}

// Silent is a status: set once a call went unanswered for the silent time,
// for that share only, and gone when the call returns; the question asked
// meanwhile on a thread that waits gets no answer after that time.
TEST(FsScope, SilentIsAStatusOfTheShareUntilItsCallReturns) {
  const ScopedFsSilentAfter quick(std::chrono::milliseconds(200));
  test::TempDir home;
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const std::string link = home.file("nas");
  ASSERT_EQ(::symlink(share.Path().c_str(), link.c_str()), 0);
  test::WriteFile(home.file("local.txt"), "x");
  const auto statOf = [](const std::string& p) {
    return [p] {
      struct stat st {};
      return ::stat(p.c_str(), &st) == 0;
    };
  };
  const auto began = std::chrono::steady_clock::now();
  const std::optional<bool> dead = AskFsPending<bool>(link + "/stathang.txt", statOf(link + "/stathang.txt"))->Wait();
  EXPECT_FALSE(dead.has_value());
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(200));
  EXPECT_TRUE(IsScopeSilent(share.Path()));
  EXPECT_EQ(WithinBudget([&] { return SilentScopeOf(link + "/other.txt"); }), share.Path());
  // The local file beside the link answers, and its disk is not silent.
  EXPECT_EQ(AskFsPending<bool>(home.file("local.txt"), statOf(home.file("local.txt")))->Wait(),
            std::optional<bool>(true));
  EXPECT_EQ(WithinBudget([&] { return SilentScopeOf(home.file("local.txt")); }), "");
  share.Release();
  EXPECT_TRUE(test::WaitUntil([&] { return !IsScopeSilent(share.Path()); }, 10));
  EXPECT_EQ(AskFsPending<bool>(link + "/ok.txt", statOf(link + "/ok.txt"))->Wait(), std::optional<bool>(true));
}

// A share answering each call after a delay below the silent time answers
// every question, in each form a worker thread asks.
TEST(FsScope, ASlowShareAnswers) {
  test::TempDir root, home;
  for (int i = 0; i < 3; ++i) test::WriteFile(root.file("f" + std::to_string(i)), "x");
  test::SlowShare share(root.path(), 100);
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const std::string link = home.file("slow");
  ASSERT_EQ(::symlink(share.Path().c_str(), link.c_str()), 0);
  for (int i = 0; i < 3; ++i) {
    const std::string p = link + "/f" + std::to_string(i);
    EXPECT_EQ(AskFsPending<bool>(p,
                                 [p] {
                                   struct stat st {};
                                   return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
                                 })
                  ->Wait(),
              std::optional<bool>(true))
        << p;
  }
  EXPECT_FALSE(IsScopeSilent(share.Path()));
}

}  // namespace
}  // namespace qb
