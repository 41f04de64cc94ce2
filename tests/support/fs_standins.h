// Shares as a user's machine has them, for tests of what must work on a
// slow one and never wait on a dead one: FUSE servers of tests/support/hangfs
// mounted on fresh folders, reached through real links from a test home.
//   DeadShare        hangfs-root: the server left; the root's getattr, every
//                    listing and statfs wait until Release() (reads of
//                    hang*.txt and getattr of stathang.txt too).
//   StatfsHangShare  hangfs-statfs: statfs, reads of hang*.txt and getattr
//                    of stathang.txt wait; the rest answers.
//   HungMount        hangfs (hung_mount.h): statfs, stathang.txt, hangdir/
//                    and reads of hang*.txt wait; armed and released again.
//   SlowShare        slowfs: a healthy passthrough of a local folder whose
//                    every call waits the given milliseconds first.
//   FailingShare     slowfs at once, whose files named eio* read EIO and
//                    whose files named denied* refuse opening (EACCES, also
//                    for root).
// A server dies with the thread that made it (PR_SET_PDEATHSIG), so a
// crashed test leaves a dead mount (ENOTCONN), never a hung one.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

#ifndef QB_HANGFS_ROOT_PATH
#define QB_HANGFS_ROOT_PATH ""
#endif
#ifndef QB_HANGFS_STATFS_PATH
#define QB_HANGFS_STATFS_PATH ""
#endif
#ifndef QB_SLOWFS_PATH
#define QB_SLOWFS_PATH ""
#endif

namespace qb::test {

class FuseStandIn {
 public:
  FuseStandIn(const FuseStandIn&) = delete;
  FuseStandIn& operator=(const FuseStandIn&) = delete;
  ~FuseStandIn() {
    if (pid_ > 0) {
      Release();
      if (::geteuid() == 0) {
        ::umount2(path_.c_str(), MNT_DETACH);
      } else {
        RunTool("fusermount3 -u -z " + ShellQuote(path_), 30);
      }
      ::kill(pid_, SIGTERM);
      int status = 0;
      if (!WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 5)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    if (!path_.empty()) ::rmdir(path_.c_str());
  }

  bool Ok() const { return why_.empty(); }
  // What is missing when !Ok(), for QB_REQUIRE_CAPABILITY.
  std::string Why() const { return why_; }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Every waiting call answers, and later ones at once (the hang servers).
  void Release() { Signal(SIGUSR1); }

 protected:
  // The signal to the server; false when there is none.
  bool Signal(int sig) { return pid_ > 0 && ::kill(pid_, sig) == 0; }

  // Mounts server on a new folder under under (else the temporary folder),
  // with env added to the server's environment.
  FuseStandIn(const std::string& server, const std::string& name, std::string under,
              const std::vector<std::string>& env = {}) {
    if (server.empty()) {
      why_ = name + " (built only where pkg-config finds fuse3, package libfuse3-dev)";
      return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = "/dev/fuse (a FUSE mount)";
      return;
    }
    if (::geteuid() != 0 && !HaveTool("fusermount3")) {
      why_ = "fusermount3 (package fuse3)";
      return;
    }
    if (under.empty()) {
      const char* tmp = ::getenv("TMPDIR");
      under = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = under + "/qb-" + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      why_ = "a temporary mount point";
      return;
    }
    path_ = pattern;
    // Everything the child needs is made before fork: after it, in a
    // threaded process, only async-signal-safe calls.
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string options = "attr_timeout=0,entry_timeout=0,negative_timeout=0";
    const char* argv[] = {name.c_str(), "-f", "-o", options.c_str(), path_.c_str(), nullptr};
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(126);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) ::dup2(null, 0);
      ::execve(server.c_str(), const_cast<char* const*>(argv), envp.data());
      ::_exit(127);
    }
    if (pid_ < 0) {
      why_ = "fork of the FUSE server";
      return;
    }
    // A stat of the mount point could hang once it is mounted: the mount
    // table says when it is there.
    bool exited = false;
    const bool mounted = WaitUntil(
        [&] {
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited = true;
            pid_ = -1;
          }
          return exited || Mounted();
        },
        10);
    if (!mounted || exited) why_ = exited ? "a FUSE mount (" + name + " exited)" : "a FUSE mount (not mounted in time)";
  }

 private:
  // The mount point as /proc/self/mountinfo writes it.
  std::string Escaped() const {
    std::string out;
    for (const char c : path_) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
        static const char* const kOct = "01234567";
        const auto u = static_cast<unsigned char>(c);
        out += '\\';
        out += kOct[(u >> 6) & 7];
        out += kOct[(u >> 3) & 7];
        out += kOct[u & 7];
      } else {
        out += c;
      }
    }
    return out;
  }
  bool Mounted() const {
    std::ifstream in("/proc/self/mountinfo");
    const std::string want = Escaped();
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string id, parent, dev, root, point;
      if (fields >> id >> parent >> dev >> root >> point && point == want) return true;
    }
    return false;
  }

  std::string path_;
  std::string why_;
  pid_t pid_ = -1;
};

class DeadShare : public FuseStandIn {
 public:
  explicit DeadShare(std::string under = {}) : FuseStandIn(QB_HANGFS_ROOT_PATH, "hangfs-root", std::move(under)) {}
};

class StatfsHangShare : public FuseStandIn {
 public:
  explicit StatfsHangShare(std::string under = {})
      : FuseStandIn(QB_HANGFS_STATFS_PATH, "hangfs-statfs", std::move(under)) {}
};

// root: the local folder it passes through; ms: each call's wait.
class SlowShare : public FuseStandIn {
 public:
  SlowShare(const std::string& root, int ms, std::string under = {})
      : FuseStandIn(QB_SLOWFS_PATH, "slowfs", std::move(under),
                    {"SLOWFS_ROOT=" + root, "SLOWFS_MS=" + std::to_string(ms)}) {}
};

// Whether file permissions keep this process from reading a file in folder
// (they do not keep root): only then is a file chmod 000 unreadable.
inline bool PermissionsHoldBack(const std::string& folder) {
  const std::string probe = folder + "/.qb-permission-probe";
  const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0);
  if (made < 0) return false;
  ::close(made);
  const int fd = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  ::unlink(probe.c_str());
  return fd < 0;
}

// root: the local folder it passes through, at once; files whose names
// begin with kEioPrefix read EIO, those with kDeniedPrefix cannot be opened
// (EACCES, whoever asks): the files a share cannot give, beside ones it does.
class FailingShare : public FuseStandIn {
 public:
  static constexpr const char* kEioPrefix = "eio-";
  static constexpr const char* kDeniedPrefix = "denied-";
  explicit FailingShare(const std::string& root, std::string under = {})
      : FuseStandIn(QB_SLOWFS_PATH, "slowfs", std::move(under),
                    {"SLOWFS_ROOT=" + root, "SLOWFS_MS=0", std::string("SLOWFS_EIO=") + kEioPrefix,
                     std::string("SLOWFS_DENIED=") + kDeniedPrefix}) {}
};

// Releases the stand-in when the action has not finished within the
// budget, so that a wait on it is a failure and not a test that never
// returns.
class Rescue {
 public:
  explicit Rescue(FuseStandIn& share, double seconds = 20)
      : thread_([this, &share, seconds] {
          if (WaitUntil([&] { return finished_.load(); }, seconds)) return;
          released_ = true;
          share.Release();
        }) {}
  ~Rescue() {
    finished_ = true;
    thread_.join();
  }
  Rescue(const Rescue&) = delete;
  Rescue& operator=(const Rescue&) = delete;
  // Whether the budget ran out: the action waited on the share.
  bool Released() const { return released_; }

 private:
  std::atomic<bool> finished_{false}, released_{false};
  std::thread thread_;
};

// A home folder of the test's own, HOME pointing at it while it lives, with
// real links out of it.
class TestHome {
 public:
  TestHome() : old_(::getenv("HOME") ? std::optional<std::string>(::getenv("HOME")) : std::nullopt) {
    ::setenv("HOME", dir_.path().c_str(), 1);
  }
  ~TestHome() {
    if (old_)
      ::setenv("HOME", old_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;
  const std::string& Path() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.file(name); }
  // A symbolic link name in the home to target; its path.
  std::string Link(const std::string& name, const std::string& target) const {
    const std::string link = dir_.file(name);
    EXPECT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link << " -> " << target;
    return link;
  }

 private:
  TempDir dir_;
  std::optional<std::string> old_;
};

}  // namespace qb::test
