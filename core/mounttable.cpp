#include "core/mounttable.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <mutex>
#include <sstream>

namespace qb {
namespace {

// The kernel writes blank, tab, newline and backslash in paths as a
// backslash and three octal digits.
std::string Unescaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && s.size() - i > 3 && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<TMountEntry> ParseMountInfo(std::string_view text) {
  // id parent major:minor root mount-point options [optional...] - type source super-options
  std::vector<TMountEntry> out;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    const std::vector<std::string_view> f = Fields(line);
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (f.size() < 7 || dash + 2 >= f.size() || f[4].empty() || f[4][0] != '/') continue;
    out.push_back({Unescaped(f[4]), Unescaped(f[dash + 1]), Unescaped(f[dash + 2])});
  }
  return out;
}

std::vector<TMountEntry> ReadMountTable() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseMountInfo(text.str());
}

std::string MountPointIn(const std::vector<TMountEntry>& entries, std::string_view path) {
  std::string_view best = "/";
  for (const TMountEntry& e : entries) {
    const std::string& mp = e.MountPoint;
    if (mp.size() < best.size() || path.compare(0, mp.size(), mp) != 0) continue;
    if (mp.size() == path.size() || mp == "/" || path[mp.size()] == '/') best = mp;
  }
  return std::string(best);
}

std::string MountPointOf(const std::string& path) {
  // Never destroyed: workers left behind may ask while the process ends.
  struct Cache {
    std::mutex mutex;
    int fd = -1;
    bool read = false;
    std::chrono::steady_clock::time_point polled;
    std::vector<TMountEntry> entries;
  };
  static Cache* cache = new Cache;
  std::string absolute = path;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    absolute = (::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/")) + "/" + path;
  }
  std::lock_guard<std::mutex> lock(cache->mutex);
  if (cache->fd < 0) cache->fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  bool changed = !cache->read;
  const auto now = std::chrono::steady_clock::now();
  // A poll per path would cost more than a local answer; a mount made
  // within the last millisecond is seen at the next.
  if (cache->fd >= 0 && now - cache->polled >= std::chrono::milliseconds(1)) {
    cache->polled = now;
    // The kernel flags a changed table with POLLPRI|POLLERR, once per change.
    pollfd p{cache->fd, POLLPRI, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) changed = true;
  }
  if (changed) {
    cache->entries = ReadMountTable();
    cache->read = true;
  }
  return MountPointIn(cache->entries, absolute);
}

}  // namespace qb
