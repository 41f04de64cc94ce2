// A mount whose server stopped answering, for tests of what must not wait on
// one: our FUSE stand-in (tests/support/hangfs/hangfs.c) on a fresh folder.
// Armed from the start: statfs of the mount, stat of stathang.txt, listing
// hangdir/ and reads of hang*.txt wait in the kernel until Release().
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/fs_standins.h"
#include "tests/support/test_support.h"

#ifndef QB_HANGFS_PATH
#define QB_HANGFS_PATH ""
#endif

namespace qb::test {

// Threads of this process of that name (as top shows them).
inline int ThreadsNamed(const std::string& name) {
  int n = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::string comm;
      std::getline(in, comm);
      if (comm == name) ++n;
    }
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

class HungMount : public FuseStandIn {
 public:
  // Mounted in a new folder under under, else under the temporary folder.
  explicit HungMount(std::string under = {}) : FuseStandIn(QB_HANGFS_PATH, "hangfs", std::move(under)) {}

  // The calls wait again.
  // Returns once the server has taken the signal, so that the next call
  // waits for certain. The server takes its signals on one thread, a
  // release sent before this first: one signal is enough (a second, still
  // pending, would be taken after a later release and undo it).
  void Arm() {
    if (!Signal(SIGUSR2)) return;
    const std::string armed = File("armed");
    WaitUntil([&] {
      struct stat st;
      return ::stat(armed.c_str(), &st) == 0;
    }, 10);
  }
};

}  // namespace qb::test
