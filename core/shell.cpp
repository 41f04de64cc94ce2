/*
 * Answers questions about paths and file times and pulls the targets out of Windows link files.
 * Volume names go through one shared cache behind a mutex, keyed by device and emptied whenever
 * the label source is replaced. The timespec and FILETIME conversions both end in the overload
 * that takes seconds and nanoseconds. The two link readers load a whole file of limited size first
 * and parse it in memory, and they answer "" whenever a step fails.
 */
#include "core/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/docini.h"
#include "core/limits.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "core/utf8.h"

namespace qb {

// ---- Volume names ----------------------------------------------------------------------------

namespace {

// The lock guards both the map and the source; take it before touching either.
struct VolumeCache {
  std::mutex lock;
  std::map<dev_t, std::string> labels;
  TVolumeLabelSource source;
};

// The cache is built on the first call, which C++ makes thread-safe, so no static initialisation
// order matters.
VolumeCache& Volumes() {
  static VolumeCache cache;
  return cache;
}

// The key is the device number, so two paths on one file system share an entry. A failed stat
// returns "" and stores nothing, so the same path is examined afresh next time.
std::string CachedVolumeName(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "";
  VolumeCache& c = Volumes();
  TVolumeLabelSource source;
  {
    std::lock_guard<std::mutex> g(c.lock);
    if (auto it = c.labels.find(st.st_dev); it != c.labels.end()) return it->second;
    // The source is copied here and called after the lock is released: a slow lookup then holds up
    // no other thread, and a source that calls back into this cache cannot deadlock.
    source = c.source;
  }
  std::string label = source ? source(path) : GetVolumeLabel(path);
  std::lock_guard<std::mutex> g(c.lock);
  // An empty label is stored too, so an unnamed volume is not looked up again. If another thread
  // stored the device meanwhile, emplace keeps that entry.
  c.labels.emplace(st.st_dev, label);
  return label;
}

}  // namespace

TVolumeInfo::TVolumeInfo(const std::string& path) { ReadFromPath(path); }

void TVolumeInfo::ReadFromPath(const std::string& path) {
  if (path.empty()) return;
  VolumeName = CachedVolumeName(path);
}

void SetVolumeLabelSource(TVolumeLabelSource source) {
  VolumeCache& c = Volumes();
  std::lock_guard<std::mutex> g(c.lock);
  c.source = std::move(source);
  // Names given by the previous source would otherwise still be served.
  c.labels.clear();
}

void ClearVolumeNameCache() {
  VolumeCache& c = Volumes();
  std::lock_guard<std::mutex> g(c.lock);
  c.labels.clear();
}

// ---- File times ------------------------------------------------------------------------------

bool FileTimeToLocalDateTime(std::int64_t unixSeconds, std::int32_t nanoseconds, TDateTime& value) {
  if (!UnixTimeToDateTime(unixSeconds, value)) return false;
  // Nanoseconds out of range do not fail the conversion; the whole-second value stands.
  if (nanoseconds < 0 || nanoseconds >= 1000000000) return true;
  // Whole milliseconds, as the Windows system time has them. Before 1899-12-30
  // the time of day is the magnitude of the fraction.
  const double fraction = static_cast<double>(nanoseconds / 1000000) / 86400000.0;
  // Example: -1.25 is 06:00 on 1899-12-29, and 500 ms later is about -1.2500058, so the fraction
  // must be subtracted there.
  value = value >= 0 ? value + fraction : value - fraction;
  return true;
}

TDateTime FileTimeToLocalDateTime(const struct timespec& fileTime) {
  TDateTime value = 0;
  FileTimeToLocalDateTime(static_cast<std::int64_t>(fileTime.tv_sec),
                          static_cast<std::int32_t>(fileTime.tv_nsec), value);
  return value;
}

TDateTime FileTimeToLocalDateTime(std::uint64_t windowsFileTime) {
  constexpr std::uint64_t kTicksPerSecond = 10000000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  if (windowsFileTime >= (1ull << 63)) return 0;  // beyond what Windows converts
  struct timespec ts {};
  // The division comes first, so the quotient fits a signed 64-bit value before the offset is
  // taken off. 116444736000000000 ticks give 11644473600 seconds, hence 0, the start of 1970;
  // earlier times become negative seconds.
  ts.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(windowsFileTime / kTicksPerSecond) -
                                  kSecondsFrom1601To1970);
  if (static_cast<std::int64_t>(ts.tv_sec) !=
      static_cast<std::int64_t>(windowsFileTime / kTicksPerSecond) - kSecondsFrom1601To1970)
    return 0;  // a 32-bit time_t cannot hold it
  // The remainder counts forward from the whole second, also before 1970: 5000000 ticks are
  // 500000000 ns.
  ts.tv_nsec = static_cast<long>(windowsFileTime % kTicksPerSecond) * 100;
  return FileTimeToLocalDateTime(ts);
}

// ---- Ratings ---------------------------------------------------------------------------------

std::int32_t ShellRatingToStars(std::int32_t value) {
  if (value <= 0) return 0;
  if (value <= 11) return 1;
  if (value <= 35) return 2;
  if (value <= 66) return 3;
  if (value <= 85) return 4;
  return 5;
}

std::int32_t GetShellRating(const std::string& path, bool /*coInitialize*/) {
  char buffer[32];
  const ssize_t n = ::getxattr(path.c_str(), "user.baloo.rating", buffer, sizeof buffer);
  // ERANGE means a value longer than the buffer. It counts as no rating, like a missing attribute,
  // and not as a failure.
  if (n < 0 && errno != ENODATA && errno != ENOTSUP && errno != ERANGE) return -1;
  if (n <= 0) return 0;
  // The length is passed along because an attribute value need not end in a NUL. Text that is not
  // a number becomes 0.
  std::int32_t halfStars = StrToIntDef(Trim(std::string_view(buffer, static_cast<std::size_t>(n))), 0);
  if (halfStars <= 0) return 0;
  if (halfStars > 10) halfStars = 10;
  // Into the shell's value scale, so one mapping serves every source.
  static const std::int32_t kValueOfStars[] = {0, 1, 25, 50, 75, 99};
  // Adding one before halving rounds up: 7 half stars give index 4, value 75 and four stars. After
  // the clamp the index is 1 to 5, within the table.
  return ShellRatingToStars(kValueOfStars[(halfStars + 1) / 2]);
}

std::string ShellPropertiesPath(std::string_view path) {
  std::string p = Trim(path);
  // The length test keeps the root, and only one slash goes: "/a//" becomes "/a/".
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// ---- Shell links -----------------------------------------------------------------------------

namespace {

// A whole small regular file; false when it is missing, no regular file,
// larger than maxBytes or unreadable.
bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the type is then checked
  // on the descriptor itself, so a path swapped in between changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<std::uint64_t>(st.st_size) <= maxBytes;
  if (ok) {
    out.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    // A read may return less than asked, so it is repeated. The buffer keeps its first size, so
    // bytes added to the file meanwhile are not read.
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);  // a file that shrank meanwhile reads as far as it goes
  }
  ::close(fd);
  return ok;
}

// Little-endian on any host: 4C 00 00 00 gives 0x4C. The caller must have checked that four bytes
// exist at this position. Without the unsigned char cast, a byte of 80 hex or more could be
// sign-extended into the higher bits.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

// A NUL-terminated string at offset within block, in the system ANSI code
// page or UTF-16LE; false when the offset or the terminator lies outside.
bool StringAt(std::string_view block, std::size_t offset, bool wide, std::string& out) {
  // Offsets come straight from the file, and substr throws on one beyond the end.
  if (offset >= block.size()) return false;
  std::string_view rest = block.substr(offset);
  if (!wide) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return false;
    out = DecodeText(rest.substr(0, end), cpWindows1252);
    return true;
  }
  // Only a zero pair on a unit boundary ends the text: in 41 00 00 01 the two middle bytes belong
  // to different units.
  for (std::size_t i = 0; rest.size() - i >= 2; i += 2) {
    if (rest[i] == 0 && rest[i + 1] == 0) {
      out = utf8::MakeValid(DecodeText(rest.substr(0, i), cpUTF16LE));
      return true;
    }
  }
  return false;
}

std::string JoinWindowsPath(const std::string& base, const std::string& suffix) {
  if (suffix.empty()) return base;
  // A drive root already ends in a backslash: "C:\" and "a.txt" give "C:\a.txt", while
  // "\\server\share" needs one added.
  if (base.empty() || base.back() == '\\') return base + suffix;
  return base + "\\" + suffix;
}

}  // namespace

// Walks the file in order: header, optional ID list, link info. Each length is compared with the
// bytes left before pos moves, so pos never passes the end and the subtractions cannot wrap. A
// local path wins over a network share.
std::string ParseShellLinkTarget(std::string_view b) {
  // ShellLinkHeader: size 0x4C, the link class ID, then the link flags.
  static const unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
  constexpr std::size_t kHeaderSize = 0x4C;
  if (b.size() < kHeaderSize || U32(b, 0) != kHeaderSize) return "";
  for (std::size_t i = 0; i < 16; ++i)
    if (static_cast<unsigned char>(b[4 + i]) != kLinkClsid[i]) return "";
  const std::uint32_t flags = U32(b, 20);
  constexpr std::uint32_t kHasIdList = 0x1, kHasLinkInfo = 0x2, kForceNoLinkInfo = 0x100;

  std::size_t pos = kHeaderSize;
  // The ID list is not used, but its length is needed to find what follows. The length leaves out
  // its own two bytes: a list of 0x10 bytes puts the link info at 0x4C + 2 + 0x10 = 0x5E.
  if (flags & kHasIdList) {
    if (b.size() - pos < 2) return "";
    const std::size_t idListSize = U16(b, pos);
    pos += 2;
    if (b.size() - pos < idListSize) return "";
    pos += idListSize;
  }
  if (!(flags & kHasLinkInfo) || (flags & kForceNoLinkInfo)) return "";

  // LinkInfo: size, header size, flags, then offsets from its start.
  if (b.size() - pos < 28) return "";
  const std::size_t infoSize = U32(b, pos);
  // At least 28 bytes make the fixed fields below, the last at 24 to 27, readable.
  if (infoSize < 28 || b.size() - pos < infoSize) return "";
  // Cutting the view here keeps the offsets inside from reaching data behind the block.
  const std::string_view info = b.substr(pos, infoSize);
  const std::uint32_t infoHeaderSize = U32(info, 4);
  const std::uint32_t infoFlags = U32(info, 8);
  const std::uint32_t localBaseOffset = U32(info, 16);
  const std::uint32_t networkOffset = U32(info, 20);
  const std::uint32_t suffixOffset = U32(info, 24);
  // The two Unicode offsets at 0x1C and 0x20 end at 0x24. The header size says whether they are
  // present, the block size whether they can be read.
  const bool hasUnicode = infoHeaderSize >= 0x24 && info.size() >= 0x24;
  constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1, kNetworkRelativeLink = 0x2;

  std::string suffix;
  // The suffix is read first because both kinds of target need it. A Unicode offset of 0 falls
  // back to the ANSI text, but a nonzero one that leads nowhere rejects the link.
  if (hasUnicode && U32(info, 0x20) != 0) {
    if (!StringAt(info, U32(info, 0x20), true, suffix)) return "";
  } else if (!StringAt(info, suffixOffset, false, suffix)) {
    return "";
  }

  if (infoFlags & kVolumeIdAndLocalBasePath) {
    std::string base;
    if (hasUnicode && U32(info, 0x1C) != 0) {
      if (!StringAt(info, U32(info, 0x1C), true, base)) return "";
    } else if (!StringAt(info, localBaseOffset, false, base)) {
      return "";
    }
    // An empty local path is no answer yet; the network part may still supply one.
    if (!base.empty()) return JoinWindowsPath(base, suffix);
  }
  if (infoFlags & kNetworkRelativeLink) {
    // CommonNetworkRelativeLink: size, flags, net name offset, device name
    // offset, provider type, then (when the net name offset is above 0x14)
    // the Unicode offsets.
    if (networkOffset >= info.size() || info.size() - networkOffset < 20) return "";
    const std::string_view net = info.substr(networkOffset);
    const std::size_t netSize = U32(net, 0);
    if (netSize < 20 || netSize > net.size()) return "";
    const std::string_view link = net.substr(0, netSize);
    const std::uint32_t netNameOffset = U32(link, 8);
    std::string share;
    // A name offset above 0x14 leaves room for two Unicode offsets, at 0x14 and 0x18, hence the
    // 0x1C bytes required.
    if (netNameOffset > 0x14 && link.size() >= 0x1C) {
      if (!StringAt(link, U32(link, 0x14), true, share)) return "";
    } else if (!StringAt(link, netNameOffset, false, share)) {
      return "";
    }
    if (!share.empty()) return JoinWindowsPath(share, suffix);
  }
  return "";
}

std::string GetShortcutTarget(const std::string& path) {
  try {
    std::string bytes;
    if (!ReadSmallFile(path, limits::kMaxShellLinkBytes, bytes)) return "";
    return ParseShellLinkTarget(bytes);
  } catch (...) {
    return "";  // an allocation failure on a reader thread is no reason to die
  }
}

std::string GetInternetShortcutURL(const std::string& path) {
  try {
    std::string bytes;
    if (!ReadSmallFile(path, limits::kMaxShellLinkBytes, bytes)) return "";
    TDocINI ini;
    // Passing false yields the plain code page; with true a marked file's number would have
    // cpFromMark added, which DecodeText does not take off.
    if (!ini.LoadFromText(DecodeText(bytes, DetectCodePageOfBytes(bytes, false)))) return "";
    // Windows reads the names of a profile file without regard to case
    // ("url=", "[internetshortcut]"), and so do the programs that write them.
    for (const TDocINI::TSection& section : ini.Sections) {
      if (utf8::AsciiLowerCase(section.Name) != "internetshortcut") continue;
      // The first match ends the search even when its value is empty; a section without the key
      // lets a later one of the same name be tried.
      for (const TDocINI::TItem& item : section.Items)
        if (utf8::AsciiLowerCase(item.Key) == "url") return IniUnescapeValue(item.Value);
    }
    return "";
  } catch (...) {
    return "";
  }
}

std::string ExpandShortPath(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a dangling link gives "".
  return !path.empty() && ::stat(path.c_str(), &st) == 0 ? path : std::string();
}

}  // namespace qb
