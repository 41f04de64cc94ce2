// Files whose size the system does not tell (those of /proc): reads end at
// the cap for such files, however long the file goes on, and every read
// stops at the thread's stop request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/errors.h"
#include "core/limits.h"
#include "core/stoprequest.h"
#include "core/textfile.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

constexpr const char* kEndless = "/proc/self/pagemap";  // about 256 GiB, stat says 0

bool Readable(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char b[8];
  const bool ok = ::read(fd, b, sizeof b) == static_cast<ssize_t>(sizeof b);
  ::close(fd);
  return ok;
}

// Runs work in a child process; true when it ended well within seconds.
// A child still running then is killed, so a read that never ends fails
// the test instead of hanging it.
bool EndsWithin(int seconds, const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  const auto deadline = std::chrono::steady_clock::now() + test::Budget(seconds);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(UnsizedFiles, EndlessFileIsReadOnlyUpToTheCap) {
  QB_REQUIRE_CAPABILITY(Readable(kEndless), "a readable /proc/self/pagemap");
  // Detection judges the first bytes; loading gives up at the cap.
  // What it decides depends on the process's memory map; that it decides
  // in time is the point.
  EXPECT_TRUE(EndsWithin(20, [] {
    DetectCodePageOfFile(kEndless, false);
    return true;
  }));
  EXPECT_TRUE(EndsWithin(20, [] { return IsBinaryFile(kEndless); }));
  EXPECT_TRUE(EndsWithin(20, [] {
    try {
      (void)LoadTextFile(kEndless);
    } catch (const FileError&) {
      return true;
    }
    return false;
  }));
}

TEST(UnsizedFiles, ShortUnsizedFileReadsWhole) {
  // A /proc file with text and no size in stat is read to its end.
  const std::string comm = test::ReadFile("/proc/self/comm");
  QB_REQUIRE_CAPABILITY(!comm.empty(), "a readable /proc/self/comm");
  EXPECT_EQ(LoadTextFile("/proc/self/comm"), comm);
  EXPECT_EQ(LoadTextFile("/proc/self/comm", 1024), comm);
}

// A flag set before the read: nothing is read, the read raises FileError;
// the same calls without a scope, or after it, read as usual.
TEST(UnsizedFiles, StopRequestEndsEveryRead) {
  test::TempDir dir;
  const std::string f = dir.file("a.txt");
  test::WriteFile(f, std::string(300000, 'a') + "\xC3\xA9");
  std::atomic<bool> stop{true};
  {
    const StopRequestScope scope(&stop);
    EXPECT_TRUE(StopRequested());
    EXPECT_THROW(DetectCodePageOfFile(f, false), FileError);
    EXPECT_THROW(LoadTextFile(f), FileError);
    EXPECT_THROW(LoadTextFileWithCodePage(f, cpUTF8), FileError);
    EXPECT_THROW(IsBinaryFile(f), FileError);
    stop = false;
    EXPECT_EQ(DetectCodePageOfFile(f, false), cpUTF8);
  }
  stop = true;
  EXPECT_FALSE(StopRequested());
  EXPECT_EQ(LoadTextFile(f).size(), 300002u);
}

// "lang.cfg" and the other small configuration files are read under a cap:
// a huge one costs no memory and counts as unreadable.
TEST(UnsizedFiles, CappedLoadRefusesLargerFiles) {
  test::TempDir dir;
  const std::string f = dir.file("lang.cfg");
  test::WriteFile(f, "lang=de\r\n");
  EXPECT_EQ(LoadTextFile(f, 9), "lang=de\r\n");
  EXPECT_THROW(LoadTextFile(f, 8), FileError);
  ASSERT_EQ(::truncate(f.c_str(), static_cast<off_t>(limits::kMaxConfigFileBytes + 1)), 0);
  EXPECT_THROW(LoadTextFile(f, limits::kMaxConfigFileBytes), FileError);
  EXPECT_EQ(LoadTextFile(dir.file("missing.cfg"), 8), "");
}

}  // namespace
}  // namespace qb
