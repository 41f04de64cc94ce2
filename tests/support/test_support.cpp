/*
 * Runs outside programs and forked children for the tests, and supplies their scratch folders,
 * time zone changes, scaled waits and failure texts. RunTool does the process work: it spawns a
 * shell, gathers its output through a pipe and ends its process group at the deadline. RunCommand,
 * RunCommandAndErrors, HaveTool and RunPython are layers over it. RunTool and WaitUntil both take
 * their deadline from Budget, which scales seconds by TimeFactor. Both loops also stamp lastAlive
 * through NoteAlive, so another thread can tell a long wait from a stuck one.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/datetime.h"
#include "core/shell.h"

extern char** environ;

namespace qb::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the final name over the six X in place, hence
  // the writable buffer.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qbtest-XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    ADD_FAILURE() << "mkdtemp failed";
  }
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The calls below report failures through ec instead of throwing, since an exception leaving a
  // destructor would end the program.
  std::error_code ec;
  // Make unreadable folders removable again before deleting the tree. A
  // link is asked about first: one into a dead share would hold a follow.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The rights are added before increment opens the folder, so the walk enters a locked folder
    // too and reaches those inside it.
    if (!it->is_symlink(ec) && it->is_directory(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

double LocalTimeOfUnix(std::int64_t unixSeconds) {
  TDateTime value = 0;
  FileTimeToLocalDateTime(unixSeconds, 0, value);
  return value;
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
  // Copied because setenv may invalidate the pointer getenv returned. old_ stays without a value
  // when TZ was unset, which is not the same as an empty TZ.
  if (const char* old = std::getenv("TZ")) old_ = old;
  setenv("TZ", tz, 1);
  tzset();
  // Raised only after tzset, so a reader that acquires the new number also sees the zone change
  // made before it.
  TimeZoneGeneration.fetch_add(1, std::memory_order_release);
}

ScopedTimeZone::~ScopedTimeZone() {
  if (old_)
    setenv("TZ", old_->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  TimeZoneGeneration.fetch_add(1, std::memory_order_release);
}

std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15: 0xE9 gives 14 and 9,
  // \"e9\". A negative char would index before the table.
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string ShowList(const std::vector<std::string>& texts) {
  std::string s = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) s += (i ? "|" : "") + texts[i];
  return s + "]";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out.good()) << "cannot write " << path;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// An existing folder is a failure too, and the parent must be there already. The process's umask
// can take bits off the mode.
void MakeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool HaveTool(const std::string& name) {
  int status = 0;
  // Only the status counts, so both outputs are dropped. A shell that was killed or never started
  // gives -1 and reads as a missing tool.
  RunCommand("command -v " + ShellQuote(name) + " >/dev/null 2>&1", &status);
  return status == 0;
}

bool UnderCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

bool UnderEmulator() {
  if (sizeof(void*) != 4) return false;
  // qemu-user fakes /proc/self/maps and friends but not the status file,
  // whose name is the emulator's when the test runs as its argument.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("Name:")) return line.find("qemu-") != std::string::npos;
  return false;
}

namespace {

// GCC announces its sanitizers by macro, Clang through __has_feature. That test is nested because
// a preprocessor without __has_feature could not parse the call in the same condition.
bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

using Clock = std::chrono::steady_clock;

// True once no process of the shell's group is left (the shell, its
// leader, reaped as it ends).
bool GroupGone(pid_t shell, bool& reaped, int& waitStatus) {
  // An ended but unreaped shell still counts as a member of its group, so without this step the
  // check below would go on finding it.
  if (!reaped && waitpid(shell, &waitStatus, WNOHANG) == shell) reaped = true;
  // Signal 0 delivers nothing and only asks whether a target exists. Other errors, such as EPERM,
  // mean that a process is still there.
  return kill(-shell, 0) != 0 && errno == ESRCH;
}

}  // namespace

double TimeFactor() {
  // Worked out once, at the first call; later changes to the environment have no effect. With the
  // variable at 2, a sanitizer build gives 2 * 3 = 6.
  static const double factor = [] {
    double f = 1;
    if (const char* env = std::getenv("QB_TEST_TIME_FACTOR")) {
      char* end = nullptr;
      const double v = std::strtod(env, &end);
      // Text that does not begin with a number, zero and negative values leave the factor at 1.
      if (end != env && v > 0) f = v;
    }
    if (SanitizerBuild()) f *= 3;
    if (UnderEmulator()) f *= 5;
    return f;
  }();
  return factor;
}

std::chrono::milliseconds Budget(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * TimeFactor() * 1000));
}

int BudgetMs(double seconds) { return static_cast<int>(Budget(seconds).count()); }

namespace {
// Ticks of the steady clock, 0 until the first NoteAlive. Relaxed order is enough, as no other
// data is published with it.
std::atomic<Clock::rep> lastAlive{0};
}  // namespace

void NoteAlive() { lastAlive.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }

Clock::time_point LastAlive() { return Clock::time_point(Clock::duration(lastAlive.load(std::memory_order_relaxed))); }

bool WaitUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& idle) {
  const auto end = Clock::now() + Budget(seconds);
  while (!done()) {
    NoteAlive();
    // One last look, because the event may have come between the poll above and the deadline, for
    // instance while this thread was not scheduled.
    if (Clock::now() >= end) return done();
    if (idle)
      idle();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

// The views point into text, which must outlive them. A closing newline adds no empty line:
// \"a\\nb\" and \"a\\nb\\n\" both give two lines, the case SameLines reports as differing line
// ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A line as a failure shows it: whole up to 200 bytes; a longer one cut to
// 200 bytes from a little before from, the byte where it parts from the
// other line (a long XML or binary line differs far from its start).
std::string Cut(std::string_view line, std::size_t from) {
  constexpr std::size_t kShown = 200, kBefore = 40;
  if (line.size() <= kShown) return std::string(line);
  // For 1000 bytes parting at 500, start is min(460, 800) = 460; parting at 950 it is 800, so that
  // 200 bytes are still shown. The test against kBefore keeps the unsigned subtraction from
  // wrapping.
  const std::size_t start = std::min(from > kBefore ? from - kBefore : 0, line.size() - kShown);
  std::string shown = start > 0 ? "..." : "";
  shown += line.substr(start, kShown);
  if (start + kShown < line.size()) shown += "...";
  shown += " (" + std::to_string(line.size()) + " bytes";
  if (start > 0) shown += ", shown from byte " + std::to_string(start + 1);
  return shown + ")";
}

}  // namespace

::testing::AssertionResult SameLines(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const std::vector<std::string_view> a = SplitLines(actual), e = SplitLines(expected);
  std::size_t i = 0;
  while (i < a.size() && i < e.size() && a[i] == e[i]) ++i;
  auto failure = ::testing::AssertionFailure();
  failure << "texts differ: " << a.size() << " lines against " << e.size() << " expected";
  if (i < a.size() || i < e.size()) {
    std::size_t from = 0;
    // When one text has run out of lines, from stays 0 and the other's extra line is shown from
    // its start.
    if (i < a.size() && i < e.size())
      while (from < a[i].size() && from < e[i].size() && a[i][from] == e[i][from]) ++from;
    failure << "; first at line " << i + 1 << ":\n  actual:   "
            << (i < a.size() ? "\"" + Cut(a[i], from) + "\"" : std::string("(none)"))
            << "\n  expected: " << (i < e.size() ? "\"" + Cut(e[i], from) + "\"" : std::string("(none)"));
  } else {
    // Same lines, different bytes: the line ends.
    failure << "; the lines agree, the line ends differ (" << actual.size() << " bytes against "
            << expected.size() << ")";
  }
  return failure;
}

ToolRun RunTool(const std::string& command, double seconds, const std::function<void()>& idle) {
  ToolRun run;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of spawned programs; the copy that dup2 makes as
  // descriptor 1 lacks the flag and stays open for the command.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed for: " << command;
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so that a deadline reaches whatever the command
  // forks (LibreOffice's oosplash starts soffice.bin); default signals.
  sigset_t none, defaults;
  // Blocked and ignored signals outlast an exec, so without the reset the command could be deaf to
  // the SIGTERM sent at the deadline.
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  // Group 0 means a new group numbered like the child's pid, which is what lets kill(-pid) below
  // reach all of it.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must give up its write end, or read would never report the end of the output.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    ADD_FAILURE() << "cannot start /bin/sh for: " << command;
    return run;
  }
  const auto budget = Budget(seconds);
  const auto end = Clock::now() + budget;
  bool eof = false, reaped = false;
  int waitStatus = 0;
  char buf[65536];
  // Both are needed: the shell can exit while a background child still holds the pipe, and it can
  // close its output long before it exits.
  while (!(eof && reaped)) {
    NoteAlive();
    if (Clock::now() >= end) {
      run.timedOut = true;
      break;
    }
    // Once reaped, the pid is not waited for again, since the system may give it to another
    // process.
    if (!reaped && waitpid(pid, &waitStatus, WNOHANG) == pid) reaped = true;
    if (!eof) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, idle ? 5 : 50) > 0) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
          run.output.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
          eof = true;
      }
    } else if (!reaped) {
      std::this_thread::sleep_for(std::chrono::milliseconds(idle ? 2 : 5));
    }
    if (idle) idle();
  }
  close(fds[0]);
  if (run.timedOut) {
    kill(-pid, SIGTERM);
    const auto grace = Clock::now() + std::chrono::seconds(5);
    while (!GroupGone(pid, reaped, waitStatus) && Clock::now() < grace)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(-pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this blocking wait collects the shell and leaves no
    // zombie.
    if (!reaped) waitpid(pid, &waitStatus, 0);
    ADD_FAILURE() << "timed out after " << budget.count() / 1000.0 << " s: " << command
                  << "\noutput so far:\n" << run.output;
    return run;
  }
  // A shell ended by a signal has no exit status and gives -1, as does the timed-out return above,
  // which leaves the default in place.
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return run;
}

std::string RunCommand(const std::string& command, int* status) {
  ToolRun run = RunTool(command);
  if (status) *status = run.status;
  return std::move(run.output);
}

std::string RunCommandAndErrors(const std::string& command, int* status) {
  return RunCommand(command + " 2>&1", status);
}

std::string ShellQuote(const std::string& text) {
  // Within single quotes only the quote itself is special to the shell, so each one closes the
  // text, adds an escaped quote and reopens it: it's becomes 'it'\\''s'.
  std::string q = "'";
  for (char c : text) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

bool RunUnprivileged(const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Exit code 2 makes the parent return false without body having run.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    // _exit skips the exit handlers and stream buffers copied from the parent. Only the exit
    // status comes back, so changes body makes to variables are lost to the caller.
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string RunPython(const TempDir& dir, const std::string& name, const std::string& script,
                      const std::vector<std::string>& args, int* status) {
  WriteFile(dir.file(name), script);
  std::string command = "python3 " + ShellQuote(dir.file(name));
  for (const auto& a : args) command += " " + ShellQuote(a);
  return RunCommandAndErrors(command, status);
}

}  // namespace qb::test
