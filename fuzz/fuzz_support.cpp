/*
 * Puts an input on disk for parsers that need a path: the name depends on process and extension,
 * and an exit handler unlinks every path handed out.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

namespace qb::fuzz {

namespace {

std::set<std::string>& Written() {
  static std::set<std::string> paths;
  return paths;
}

void RemoveWritten() {
  for (const std::string& p : Written()) ::unlink(p.c_str());
}

std::string ScratchFolder() {
  struct stat st;
  if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

std::string WriteInputFile(const std::uint8_t* data, std::size_t size, std::string_view ext) {
  static const std::string stem = ScratchFolder() + "/qbfuzz-" + std::to_string(::getpid()) + ".";
  std::string path = stem + std::string(ext);
  // The set is empty just on the first call, so the handler registers once. Calling Written()
  // first also builds the set before atexit, so it is destroyed after the handler runs.
  if (Written().empty()) std::atexit(RemoveWritten);
  Written().insert(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than asked, so the loop resumes at done.
    const ssize_t w = ::write(fd, data + done, size - done);
    if (w <= 0) std::abort();
    done += std::size_t(w);
  }
  ::close(fd);
  return path;
}

}  // namespace qb::fuzz
