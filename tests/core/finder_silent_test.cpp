// The folder walk beside a share that does not answer: a link into it, or a
// folder that is its mount point, is asked on the side and left out after
// the silent time, counted and named; the folder's other entries are found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/filefinder.h"
#include "core/fsanswer.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

struct WalkSeen {
  std::vector<std::string> found, leftOut;
  std::int64_t leftOutCount = 0;
};

WalkSeen WalkFolder(const std::string& folder, bool followLinks) {
  TFileFinderObj finder(folder, true);
  finder.FillLists = false;
  finder.IncludeFolders = true;
  finder.FollowSymlinks = followLinks;
  WalkSeen seen;
  finder.OnFound = [&](TFileFinderObj&, const std::string& path, std::int64_t, std::int64_t, std::int64_t,
                       std::int64_t, bool) { seen.found.push_back(path); };
  finder.OnLeftOut = [&](TFileFinderObj&, const std::string& path) { seen.leftOut.push_back(path); };
  EXPECT_TRUE(finder.Execute());
  seen.leftOutCount = finder.LeftOut;
  std::sort(seen.found.begin(), seen.found.end());
  return seen;
}

// Links into the share whose target's status never comes (stathang.txt) or
// whose listing never comes (hangdir, followed): each is left out, the rest
// of the tree (a sub-folder after the link included) is walked.
TEST(FinderSilentShare, LinksIntoADeadShareAreLeftOutAndCounted) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  const ScopedFsSilentAfter silentAfter(std::chrono::milliseconds(300));
  struct Case {
    const char* target;
    bool follow;
  };
  for (const Case& c : {Case{"stathang.txt", false}, Case{"hangdir", true}}) {
    SCOPED_TRACE(c.target);
    test::TempDir d;
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
      expected.push_back(d.file("f" + std::to_string(i) + ".txt"));
      test::WriteFile(expected.back(), "x");
    }
    ASSERT_EQ(::mkdir(d.file("sub").c_str(), 0755), 0);
    expected.push_back(d.file("sub"));
    expected.push_back(d.file("sub/inner.txt"));
    test::WriteFile(expected.back(), "x");
    ASSERT_EQ(::symlink(mount.File(c.target).c_str(), d.file("dead").c_str()), 0);
    std::sort(expected.begin(), expected.end());
    // Were the walk to wait on the link itself, this ends the wait, so that
    // the verdict is a failure rather than a test that never returns.
    std::atomic<bool> finished{false};
    std::thread rescue([&] {
      if (!test::WaitUntil([&] { return finished.load(); }, 20)) mount.Release();
    });
    const WalkSeen seen = WalkFolder(d.path(), c.follow);
    finished = true;
    rescue.join();
    EXPECT_EQ(seen.found, expected);
    EXPECT_EQ(seen.leftOutCount, 1);
    EXPECT_EQ(seen.leftOut, std::vector<std::string>{d.file("dead")});
    // Removing the folder would follow the link into the share.
    ::unlink(d.file("dead").c_str());
  }
  mount.Release();
}

// The links of a folder into a share that answers are followed as before:
// the side question brings their answer, and the entry is found.
TEST(FinderSilentShare, LinksIntoAShareThatAnswersAreFound) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  mount.Release();
  test::TempDir d;
  test::WriteFile(d.file("local.txt"), "x");
  ASSERT_EQ(::symlink(mount.File("stathang.txt").c_str(), d.file("there.txt").c_str()), 0);
  const WalkSeen seen = WalkFolder(d.path(), false);
  EXPECT_EQ(seen.found, (std::vector<std::string>{d.file("local.txt"), d.file("there.txt")}));
  EXPECT_EQ(seen.leftOutCount, 0);
}

}  // namespace
}  // namespace qb
