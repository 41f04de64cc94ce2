#include "core/mounttable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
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

// "major:minor" as a device number; 0 when it is not one.
std::uint64_t DeviceNumber(std::string_view field) {
  const std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return 0;
  unsigned major = 0, minor = 0;
  const auto a = std::from_chars(field.data(), field.data() + colon, major);
  const auto b = std::from_chars(field.data() + colon + 1, field.data() + field.size(), minor);
  if (a.ec != std::errc() || a.ptr != field.data() + colon || b.ec != std::errc() ||
      b.ptr != field.data() + field.size())
    return 0;
  return static_cast<std::uint64_t>(makedev(major, minor));
}

bool Covers(std::string_view point, std::string_view path) {
  if (point == "/") return !path.empty() && path[0] == '/';
  return path.size() >= point.size() && path.compare(0, point.size(), point) == 0 &&
         (path.size() == point.size() || path[point.size()] == '/');
}

std::string MountInfoText() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  return (::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/")) + "/" + path;
}

// The entry covering path in the cached table (read again when the kernel
// reports a change), copied out under the lock.
TMountEntry CachedEntryOf(const std::string& absolute) {
  // Never destroyed: workers left behind may ask while the process ends.
  struct Cache {
    std::mutex mutex;
    int fd = -1;
    bool read = false;
    std::chrono::steady_clock::time_point polled;
    std::vector<TMountEntry> entries;
  };
  static Cache* cache = new Cache;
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
  const TMountEntry* e = CoveringMount(cache->entries, absolute);
  return e ? *e : TMountEntry{"/", "", 0};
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
    std::string point = Unescaped(f[4]);
    while (point.size() > 1 && point.back() == '/') point.pop_back();
    out.push_back({std::move(point), Unescaped(f[dash + 1]), DeviceNumber(f[2])});
  }
  return out;
}

std::vector<TMountEntry> ReadMountTable() { return ParseMountInfo(MountInfoText()); }

const TMountEntry* CoveringMount(const std::vector<TMountEntry>& entries, std::string_view path) {
  const TMountEntry* best = nullptr;
  for (const TMountEntry& e : entries)
    if (Covers(e.MountPoint, path) && (!best || e.MountPoint.size() >= best->MountPoint.size())) best = &e;
  return best;
}

bool MayGoSilent(std::string_view fsType) {
  if (fsType.substr(0, 4) == "fuse") return true;  // fuse, fuseblk, fuse.sshfs, ...
  static const std::string_view kRemote[] = {"nfs",  "nfs4",   "cifs", "smb3",   "smbfs",  "ceph", "9p",
                                             "afs",  "ncpfs",  "coda", "lustre", "davfs",  "gfs2", "ocfs2",
                                             "glusterfs", "virtiofs", "orangefs"};
  for (std::string_view t : kRemote)
    if (fsType == t) return true;
  return false;
}

bool MayGoSilentAt(const std::string& path) { return MayGoSilent(CachedEntryOf(Absolute(path)).FsType); }

bool IsMountPointThatMayGoSilent(const std::string& path) {
  std::string absolute = Absolute(path);
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  const TMountEntry e = CachedEntryOf(absolute);
  return MayGoSilent(e.FsType) && e.MountPoint == absolute;
}

std::string SilenceScopeOf(const std::string& path) {
  // "x/" and "x" are one folder: one scope.
  std::string absolute = Absolute(path);
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  const TMountEntry e = CachedEntryOf(absolute);
  return MayGoSilent(e.FsType) ? e.MountPoint : absolute;
}

namespace {

// Follows the components of rest onto resolved (absolute, no trailing "/"
// but for "/"), asking only entries of local mounts.
std::string Resolve(std::string resolved, std::string rest, int& links) {
  std::size_t pos = 0;
  while (pos < rest.size()) {
    while (pos < rest.size() && rest[pos] == '/') ++pos;
    if (pos >= rest.size()) break;
    std::size_t end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(pos, end - pos);
    pos = end;
    if (part == ".") continue;
    if (part == "..") {
      const std::size_t slash = resolved.rfind('/');
      resolved.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
      continue;
    }
    std::string candidate = resolved == "/" ? "/" + part : resolved + "/" + part;
    // On a mount that may go silent (its mount point included) nothing more
    // is asked: the rest stays text.
    if (MayGoSilent(CachedEntryOf(candidate).FsType)) {
      if (pos < rest.size()) candidate.append(rest, pos, std::string::npos);
      while (candidate.size() > 1 && candidate.back() == '/') candidate.pop_back();
      return candidate;
    }
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ++links > 40) {
      resolved = std::move(candidate);
      continue;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(candidate.c_str(), target.data(), target.size());
    if (n <= 0) {
      resolved = std::move(candidate);
      continue;
    }
    target.resize(static_cast<std::size_t>(n));
    target.append(rest, pos, std::string::npos);
    rest = std::move(target);
    pos = 0;
    if (!rest.empty() && rest[0] == '/') resolved = "/";
  }
  return resolved;
}

}  // namespace

std::string ResolveLocalLinks(const std::string& path) {
  int links = 0;
  return Resolve("/", Absolute(path), links);
}

namespace {

// The resolved path and the entry it lies on.
std::pair<std::string, TMountEntry> ResolvedPlace(const std::string& path) {
  // A run of paths mostly shares its folder: that part is resolved once.
  struct Last {
    std::string folder, resolved;
    std::chrono::steady_clock::time_point at;
  };
  thread_local Last last;
  const std::string absolute = Absolute(path);
  const std::size_t slash = absolute.rfind('/');
  const std::string folder = absolute.substr(0, slash == 0 ? 1 : slash);
  const auto now = std::chrono::steady_clock::now();
  // A link changed meanwhile is seen within a second.
  if (last.folder != folder || now - last.at > std::chrono::seconds(1)) {
    last.resolved = ResolveLocalLinks(folder);
    last.folder = folder;
    last.at = now;
  }
  int links = 0;
  std::string resolved =
      slash + 1 < absolute.size() ? Resolve(last.resolved, absolute.substr(slash + 1), links) : last.resolved;
  TMountEntry e = CachedEntryOf(resolved);
  return {std::move(resolved), std::move(e)};
}

}  // namespace

TMountEntry ResolvedMountOf(const std::string& path) { return ResolvedPlace(path).second; }

std::string ResolvedSilenceScopeOf(const std::string& path) {
  auto [resolved, e] = ResolvedPlace(path);
  // A local file answers for itself only.
  return MayGoSilent(e.FsType) ? e.MountPoint : resolved;
}

void TMountTable::Add(std::string point, std::uint64_t device) {
  while (point.size() > 1 && point.back() == '/') point.pop_back();
  mounts_.push_back({std::move(point), std::string(), device});
}

std::uint64_t TMountTable::DeviceOf(std::string_view path) const {
  const TMountEntry* e = CoveringMount(mounts_, path);
  return e ? e->Device : 0;
}

}  // namespace qb
