// A mount whose server stopped answering, for tests of what must not wait on
// one: our FUSE stand-in (tests/support/hangfs/hangfs.c) on a fresh folder.
// Armed from the start: statfs of the mount, stat of stathang.txt, listing
// hangdir/ and reads of hang*.txt wait in the kernel until Release().
// The server dies with the thread that made it (PR_SET_PDEATHSIG), so a
// crashed test leaves a dead mount (ENOTCONN), never a hung one.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

#ifndef QB_HANGFS_PATH
#define QB_HANGFS_PATH ""
#endif

namespace qb::test {

// The threads of this process now, a worker left behind in a held call
// included.
inline int ThreadCount() {
  int n = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') ++n;
    ::closedir(dir);
  }
  return n;
}

// Threads of this process held in a call on a FUSE mount.
inline int ThreadsInFuse() {
  int n = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/wchan");
      std::string wchan;
      in >> wchan;
      if (wchan.find("fuse") != std::string::npos || wchan.find("request_wait_answer") != std::string::npos) ++n;
    }
    ::closedir(dir);
  }
  return n;
}

class HungMount {
 public:
  // Mounted in a new folder under under, else under the temporary folder.
  explicit HungMount(std::string under = {}) {
    const std::string server = QB_HANGFS_PATH;
    if (server.empty()) {
      why_ = "hangfs (built only where pkg-config finds fuse3, package libfuse3-dev)";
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
    std::string pattern = under + "/qb-hung-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      why_ = "a temporary mount point";
      return;
    }
    path_ = pattern;
    // Everything the child needs is made before fork: after it, in a
    // threaded process, only async-signal-safe calls.
    const std::string options = "attr_timeout=0,entry_timeout=0,negative_timeout=0";
    const char* argv[] = {"hangfs", "-f", "-o", options.c_str(), path_.c_str(), nullptr};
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
      ::execv(server.c_str(), const_cast<char* const*>(argv));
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
    if (!mounted || exited) why_ = exited ? "a FUSE mount (hangfs exited)" : "a FUSE mount (not mounted in time)";
  }
  ~HungMount() {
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
  HungMount(const HungMount&) = delete;
  HungMount& operator=(const HungMount&) = delete;

  bool Ok() const { return why_.empty(); }
  // What is missing when !Ok(), for QB_REQUIRE_CAPABILITY.
  std::string Why() const { return why_; }
  const std::string& Path() const { return path_; }
  // Path() + "/" + name
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Every waiting call answers, and later ones at once.
  void Release() {
    if (pid_ > 0) ::kill(pid_, SIGUSR1);
  }
  // The calls wait again.
  // Returns once the server has taken the signal, so that the next call
  // waits for certain. The server takes its signals on one thread, a
  // release sent before this first: one signal is enough (a second, still
  // pending, would be taken after a later release and undo it).
  void Arm() {
    if (pid_ <= 0) return;
    const std::string armed = path_ + "/armed";
    ::kill(pid_, SIGUSR2);
    WaitUntil([&] {
      struct stat st;
      return ::stat(armed.c_str(), &st) == 0;
    }, 10);
  }

 private:
  // The mount point as /proc/self/mountinfo writes it: space, tab, newline
  // and backslash as octal escapes.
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

}  // namespace qb::test
