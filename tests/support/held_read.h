// A read that waits in the kernel, for any user, the way a read of a hung
// network or FUSE mount does: a read of a pseudo-terminal's device, which
// returns only when a line is written to the other end. Nothing the
// reader threads do (their cancel flag, the stop request) ends it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "tests/support/test_support.h"

namespace qb::test {

class HeldRead {
 public:
  HeldRead() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) device_ = ::ptsname(master_);
  }
  // Every read still held ends before the device goes: a thread left
  // behind in Wait must not outlive this object.
  ~HeldRead() {
    Release();
    WaitUntil([this] { return released.load() == waiting.load(); }, 20);
    if (master_ >= 0) ::close(master_);
  }
  HeldRead(const HeldRead&) = delete;
  HeldRead& operator=(const HeldRead&) = delete;
  const std::string& Device() const { return device_; }
  // Ends up to lines reads waiting on the device (each takes one line).
  void Release(int lines = 16) {
    for (int i = 0; i < lines; ++i) {
      if (::write(master_, "x\n", 2) != 2) break;
    }
  }
  // One read of the device, as a reader would do it: blocking.
  void Wait() {
    const int fd = ::open(device_.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    ++waiting;
    char line[16];
    [[maybe_unused]] const ssize_t n = ::read(fd, line, sizeof line);
    ::close(fd);
    ++released;
  }
  std::atomic<int> waiting{0}, released{0};

 private:
  int master_ = -1;
  std::string device_;
};

}  // namespace qb::test
