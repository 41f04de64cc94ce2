// The hung-mount stand-in holds each call it promises to hold, in the kernel,
// until released, and answers the rest at once: the tests of what must not
// wait on a mount rely on both.
#include "tests/support/hung_mount.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace qb {
namespace {

// The number of the system call a thread of this process sits in; -1 when
// it runs in user space or has ended.
long SyscallOf(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string first;
  if (!(in >> first) || first == "running") return -1;
  try {
    return std::stol(first);
  } catch (...) {
    return -1;
  }
}

// Runs call on a thread; the thread is joined after Release.
struct HeldCall {
  explicit HeldCall(std::function<void()> call)
      : thread([this, call] {
          tid = ::syscall(SYS_gettid);
          call();
          done = true;
        }) {}
  ~HeldCall() {
    if (thread.joinable()) thread.join();
  }
  std::atomic<long> tid{0};
  std::atomic<bool> done{false};
  std::thread thread;
};

int ReadOne(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char c = 0;
  const ssize_t n = ::read(fd, &c, 1);
  ::close(fd);
  return n == 1 ? c : -1;
}

bool ListOne(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  while (::readdir(dir)) {
  }
  ::closedir(dir);
  return true;
}

TEST(HungMount, HeldCallsWaitInTheKernelUntilReleasedAndAgainWhenArmed) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"statfs of the mount", [&] { struct statvfs s; ::statvfs(mount.Path().c_str(), &s); }},
      {"stat of stathang.txt", [&] { struct stat s; ::stat(mount.File("stathang.txt").c_str(), &s); }},
      {"listing of hangdir", [&] { ListOne(mount.File("hangdir")); }},
      {"read of hang.txt", [&] { ReadOne(mount.File("hang.txt")); }},
      {"read of hang7.txt", [&] { ReadOne(mount.File("hang7.txt")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int round = 0; round < 2; ++round) {
      HeldCall held(c.call);
      // Held means: sitting in a system call and not done, and still so
      // while the other, answering calls go through.
      EXPECT_TRUE(test::WaitUntil([&] { return held.tid && SyscallOf(held.tid) >= 0; }, 10));
      EXPECT_EQ(ReadOne(mount.File("ok.txt")), 'x');
      EXPECT_TRUE(ListOne(mount.File("dir")));
      struct stat st;
      EXPECT_EQ(::stat(mount.File("dir/ok.txt").c_str(), &st), 0);
      EXPECT_FALSE(held.done);
      // Between the open and the read that waits, the thread runs in user
      // space for a moment: it is asked again until it sits in its call.
      EXPECT_TRUE(test::WaitUntil([&] { return SyscallOf(held.tid) >= 0; }, 10));
      EXPECT_FALSE(held.done);
      mount.Release();
      EXPECT_TRUE(test::WaitUntil([&] { return held.done.load(); }, 10));
      mount.Arm();
    }
  }
}

TEST(HungMount, AReleasedMountAnswersLikeAnyOther) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  mount.Release();
  struct statvfs s;
  EXPECT_EQ(::statvfs(mount.Path().c_str(), &s), 0);
  EXPECT_EQ(ReadOne(mount.File("hang3.txt")), 'x');
  struct stat st;
  ASSERT_EQ(::stat(mount.File("stathang.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 8192);
  EXPECT_TRUE(ListOne(mount.File("hangdir")));
  EXPECT_NE(::stat(mount.File("missing.txt").c_str(), &st), 0);
}

}  // namespace
}  // namespace qb
