// Shared helpers for the test executables: temporary folders, unprivileged
// children, and the rule for what a test requires of the machine.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::test {

// A fresh folder (mkdtemp) removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Sets TZ for this process and restores the old value on destruction, also
// when an assertion ends the test early.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// The local date-time of a Unix time in the process's zone, as the list
// keeps a file's time (0 where the calendar cannot hold it).
double LocalTimeOfUnix(std::int64_t unixSeconds);

// A list of texts for a failure message: {"a", "b"} -> "[a|b]".
std::string ShowList(const std::vector<std::string>& texts);

// Lower-case hex digits of every byte: "\x01A" -> "0141".
std::string HexBytes(std::string_view bytes);

// Writes bytes to a file, replacing it; aborts the test on failure.
void WriteFile(const std::string& path, const std::string& bytes);
// Makes one folder (mode 755); fails the test when it cannot.
void MakeDir(const std::string& path);
// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// True when a program of that name is on PATH.
bool HaveTool(const std::string& name);
// True when the environment says the run is CI's (CI=true).
bool UnderCI();
// True in a 32-bit test program on a kernel that runs it through qemu-user.
bool UnderEmulator();
// How many times longer than on a quiet machine a test waits for an event:
// the number in QB_TEST_TIME_FACTOR (default 1, for a loaded machine more),
// times 3 in a sanitizer build and times 5 under qemu-user.
double TimeFactor();
// seconds times TimeFactor(): the budget of one wait.
std::chrono::milliseconds Budget(double seconds);
// The same in milliseconds, for Qt's waits (QTest::qWaitFor and friends).
int BudgetMs(double seconds);
// Polls done() until it holds or the budget of seconds is used up; true when
// it held. Between polls calls idle (a GUI test passes a turn of its event
// loop) or sleeps a few milliseconds. A wait for an event, never a timing.
bool WaitUntil(const std::function<bool()>& done, double seconds,
               const std::function<void()>& idle = {});
// The test's thread is not stuck: every poll of a bounded wait (WaitUntil,
// RunTool) and every turn the hang guard sees calls it. LastAlive() is safe
// from any thread; the hang guard's watchdog reads it.
void NoteAlive();
std::chrono::steady_clock::time_point LastAlive();

// Two texts compared line by line: on a difference, the first differing
// line (number and both versions, cut to 200 bytes) and the line counts,
// never the whole texts, so that a failure stays small however long they are.
::testing::AssertionResult SameLines(std::string_view actual, std::string_view expected);

// What an outside program did.
struct ToolRun {
  std::string output;     // standard output, as far as it came
  int status = -1;        // exit status; -1 when killed or not started
  bool timedOut = false;  // the budget ran out first
};
// The one way the tests run an outside program (LibreOffice, Chromium, xclip,
// pdftotext, ...): command runs through /bin/sh in a process group of its own,
// standard input from /dev/null. It is done when the shell has exited and its
// output has ended; whatever it left running in its group is ended then. When
// Budget(seconds) runs out first, the whole group gets SIGTERM, five seconds
// later SIGKILL, and the test fails with the command, its output so far and
// "timed out". While waiting, idle is called every few milliseconds.
inline constexpr double kToolSeconds = 300;
ToolRun RunTool(const std::string& command, double seconds = kToolSeconds,
                const std::function<void()>& idle = {});
// RunTool with the default budget: the standard output; *status gets the
// exit status when given.
std::string RunCommand(const std::string& command, int* status = nullptr);
// RunCommand with the error output merged into the standard output.
std::string RunCommandAndErrors(const std::string& command, int* status = nullptr);
// The shell-quoted form of a text.
std::string ShellQuote(const std::string& text);
// Runs body in a forked child that, when the tests run as root, first
// becomes the unprivileged user 65534, so that permissions apply; true when
// body returned true. Only for checks of permission handling.
bool RunUnprivileged(const std::function<bool()>& body);
// Writes script to dir as <name> and runs it with python3 and the given
// (shell-quoted here) arguments; standard error joins standard output.
std::string RunPython(const TempDir& dir, const std::string& name, const std::string& script,
                      const std::vector<std::string>& args, int* status = nullptr);

}  // namespace qb::test

// The one skip rule. A test that needs something this machine may lack (an
// outside tool, a Python module, a reference library, extended attributes,
// the immutable flag, sparse files) states it through a QB_REQUIRE macro:
// under CI (CI=true, which .ci/run sets) a missing requirement fails the
// test; elsewhere the test skips with a message that names what is missing.
// Used in the test body itself (a skip or failure inside a helper would only
// leave the helper).
#define QB_REQUIRE(present, what)                                                      \
  do {                                                                                 \
    if (!(present)) {                                                                  \
      if (::qb::test::UnderCI()) FAIL() << "required but missing: " << (what);        \
      GTEST_SKIP() << "missing, test skipped: " << (what);                             \
    }                                                                                  \
  } while (0)

// An outside program on PATH.
#define QB_REQUIRE_TOOL(tool) QB_REQUIRE(::qb::test::HaveTool(tool), std::string("tool ") + (tool))

// A capability of the file system or system the test runs on; ok tells
// whether the attempt to use it worked.
#define QB_REQUIRE_CAPABILITY(ok, what) QB_REQUIRE(ok, std::string("capability: ") + (what))

// The one skip CI allows: the i386 tests run under qemu-user, on CI as well,
// so what the emulator cannot do is not a missing requirement of the machine.
#define QB_SKIP_UNDER_EMULATOR(reason)                                                 \
  do {                                                                                 \
    if (::qb::test::UnderEmulator()) GTEST_SKIP() << "not under qemu-user: " << (reason); \
  } while (0)
