// File-system questions asked within a deadline: a silent mount gives no
// answer instead of a waiting asker, and a path that did not answer is not
// asked again while its first question is still held.
#include "core/fsanswer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>

#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

TEST(FsAnswer, LocalPathsAnswerAsStatDoes) {
  test::TempDir d;
  test::WriteFile(d.file("f"), "x");
  EXPECT_EQ(ExistsWithin(d.file("f")), std::optional<bool>(true));
  EXPECT_EQ(IsFileWithin(d.file("f")), std::optional<bool>(true));
  EXPECT_EQ(IsFolderWithin(d.file("f")), std::optional<bool>(false));
  EXPECT_EQ(IsFolderWithin(d.path()), std::optional<bool>(true));
  EXPECT_EQ(ExistsWithin(d.file("none")), std::optional<bool>(false));
  EXPECT_EQ(ExistsWithin(""), std::optional<bool>(false));
  EXPECT_EQ(IsSymLinkWithin(d.file("f")), std::optional<bool>(false));
}

TEST(FsAnswer, ASilentMountGivesNoAnswerAndIsNotAskedAgainWhileHeld) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  const std::string held = mount.File("stathang.txt");
  std::atomic<int> asked{0};
  // A deadline far beyond what a local answer needs, so that "no answer"
  // here can only be the mount's.
  const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(test::Budget(1));
  EXPECT_EQ(FinishedWithin("held",
                           [&asked, held] {
                             ++asked;
                             struct stat st;
                             ::stat(held.c_str(), &st);
                           },
                           deadline),
            false);
  EXPECT_EQ(IsFolderWithin(held), std::nullopt);
  // Busy: not started again, answered at once.
  EXPECT_EQ(FinishedWithin("held", [&asked] { ++asked; }, deadline), false);
  EXPECT_EQ(asked.load(), 1);
  mount.Release();
  EXPECT_TRUE(test::WaitUntil([&] { return IsFileWithin(held) == std::optional<bool>(true); }, 10));
  EXPECT_TRUE(test::WaitUntil([&] { return FinishedWithin("held", [&asked] { ++asked; }, deadline); }, 10));
  EXPECT_EQ(asked.load(), 2);
}

}  // namespace
}  // namespace qb
