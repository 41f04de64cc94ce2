/*
 * Takes path strings apart, shortens them for display and turns them into URLs, and asks the
 * system about files, volumes and the running program. The syntax routines work on text alone and
 * never touch the disk; they share one process-wide path style, which decides whether the
 * backslash and the drive colon count as separators. They build on a few scanners that search from
 * the right for the last delimiter, the start of the name and the extension dot. The program
 * folder is the other shared state: an override under a mutex, with the link in /proc as the
 * source when none is set.
 */
#include "core/paths.h"

#include <QStorageInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include "core/utf8.h"

namespace qb {

// ---- Syntax -----------------------------------------------------------------------------

namespace {

// Relaxed order is enough because no other data is published through this value. The delimiter
// tests load it anew for each character, so a change made while another thread is inside a path
// routine can take effect halfway through one path.
std::atomic<PathStyle> g_style{PathStyle::Linux};

bool Windows() { return g_style.load(std::memory_order_relaxed) == PathStyle::Windows; }

// The slash separates in both styles, the backslash only in the Windows style. Routines that
// search for Backslash() instead are stricter: in the Windows style they pass over a slash.
bool IsDelim(char c) { return c == '/' || (c == '\\' && Windows()); }
bool IsDelimOrDrive(char c) { return IsDelim(c) || (c == ':' && Windows()); }
// The character that the routines "at the backslash" look at.
char Backslash() { return Windows() ? '\\' : '/'; }

constexpr std::size_t npos = std::string_view::npos;

std::size_t LastDelim(std::string_view s) {
  // The test decrements after comparing, so the body sees size-1 down to 0 and an empty text is
  // skipped without the unsigned index wrapping.
  for (std::size_t i = s.size(); i-- > 0;)
    if (IsDelim(s[i])) return i;
  return npos;
}

// Start of the name behind the last delimiter or drive separator.
std::size_t NameStart(std::string_view s) {
  // A path that ends in a delimiter gives its full size, that is, an empty name. In the Windows
  // style "C:a.txt" gives 2.
  for (std::size_t i = s.size(); i-- > 0;)
    if (IsDelimOrDrive(s[i])) return i + 1;
  return 0;
}

// The dot that starts the extension, a leading dot of the name included.
std::size_t ExtDot(std::string_view s) {
  const std::size_t dot = s.rfind('.');
  // A dot in front of the name belongs to a folder: in "/x.y/file" the dot is at 2 and the name
  // starts at 5, so there is no extension.
  if (dot == npos || dot < NameStart(s)) return npos;
  return dot;
}

// Removes every dot, not just a leading one, so "txt" and ".TXT" compare equal. Bytes outside A-Z
// pass unchanged, which leaves UTF-8 sequences intact.
std::string AsciiLowerNoDots(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '.') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// Keeps empty parts, so "a//b" gives "a", "" and "b", and joining with the same separator restores
// the text. The result has at least one part even for empty input; GetFolderPathPart relies on
// that when it writes parts[0].
TStrArray SplitAt(std::string_view s, char sep) {
  TStrArray parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = s.find(sep, start);
    if (p == npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, p - start));
    start = p + 1;
  }
}

}  // namespace

void SetPathStyle(PathStyle style) { g_style.store(style, std::memory_order_relaxed); }
PathStyle GetPathStyle() { return g_style.load(std::memory_order_relaxed); }

// ---- Extensions and names ------------------------------------------------------------------

bool HasFileExt(std::string_view fileName, std::string_view ext) {
  // Stays empty when the name has no extension, so such a name matches an empty ext or ".".
  std::string_view own;
  const std::size_t dot = ExtDot(fileName);
  // Here a dot that opens the name (".gitignore") starts no extension.
  if (dot != npos && dot != 0 && !IsDelim(fileName[dot - 1])) own = fileName.substr(dot);
  return AsciiLowerNoDots(own) == AsciiLowerNoDots(ext);
}

bool HasOneOfFileExts(std::string_view fileName, std::string_view ext1, std::string_view ext2) {
  return HasFileExt(fileName, ext1) || HasFileExt(fileName, ext2);
}

// Unlike HasFileExt, this counts a dot that opens the name: ".gitignore" gives "gitignore". "a"
// and "a." both give an empty text.
std::string GetFileExtWithoutDot(std::string_view fileName) {
  const std::size_t dot = ExtDot(fileName);
  return dot == npos ? std::string() : std::string(fileName.substr(dot + 1));
}

std::string GetFileNameWithoutExt(std::string_view fileName) {
  const std::size_t start = NameStart(fileName);
  const std::size_t dot = ExtDot(fileName);
  // ExtDot never returns a dot before the name start, so the subtraction cannot wrap.
  // "/a/b.tar.gz" gives "b.tar".
  return std::string(fileName.substr(start, (dot == npos ? fileName.size() : dot) - start));
}

std::string GetFileNameBeforeFirstDot(std::string_view fileName) {
  std::string name = GetFileNameWithoutExt(fileName);
  if (const std::size_t dot = name.find('.'); dot != npos) name.resize(dot);
  return name;
}

// The base keeps its folder: "/a/b.txt" gives "/a/b" and "txt". For "a." the base is "a" and the
// result false. fileName must not be a view into base or ext, because it is read again after base
// has been assigned.
bool SplitFileNameExt(std::string_view fileName, std::string& base, std::string& ext) {
  const std::size_t dot = ExtDot(fileName);
  base = std::string(fileName.substr(0, dot == npos ? fileName.size() : dot));
  ext = GetFileExtWithoutDot(fileName);
  return !ext.empty();
}

bool SplitFilePath(std::string_view path, std::string& folder, std::string& name,
                   std::string& ext) {
  // The outputs are cleared before path is read, so path must not be a view into one of them.
  folder.clear();
  name.clear();
  ext.clear();
  const std::size_t delim = LastDelim(path);
  const std::size_t nameStart = delim == npos ? 0 : delim + 1;
  // Only a dot of the name itself splits: "/x.y/file" has no extension.
  const std::size_t dot = path.rfind('.');
  if (dot == npos || dot < nameStart) return false;
  ext = std::string(path.substr(dot + 1));
  name = std::string(path.substr(nameStart, dot - nameStart));
  // A bare "b.txt" returns false although name and ext are already filled; the result says whether
  // all three parts were found. "/b.txt" returns true with an empty folder.
  if (delim == npos) return false;
  folder = std::string(path.substr(0, delim));
  return true;
}

bool SplitAtLastBackslash(std::string_view path, std::string& folder, std::string& name) {
  const std::size_t p = path.rfind(Backslash());
  if (p == npos) {
    folder.clear();
    name.clear();
    return false;
  }
  folder = std::string(path.substr(0, p));
  name = std::string(path.substr(p + 1));
  return true;
}

// ---- Folder parts and levels ----------------------------------------------------------------

int GetPathLevel(std::string_view path) {
  const char delim = Backslash();  // asked once: every entry's path passes here
  // The level is one less than the number of delimiters and never below 0: "/home/user/" has three
  // and gives 2.
  const auto n = static_cast<int>(std::count(path.begin(), path.end(), delim));
  return n > 0 ? n - 1 : 0;
}

std::string GetFolderPathPart(std::string_view path, int index) {
  auto dropTrailing = [](std::string_view s) {
    return !s.empty() && IsDelim(s.back()) ? s.substr(0, s.size() - 1) : s;
  };
  // Drops a trailing delimiter first, so a folder path is treated like a file path and its last
  // component is cut off. "/home/user/a.txt" becomes "/home/user", whose parts are "/", "home" and
  // "user".
  std::string_view folder = dropTrailing(path);
  folder = dropTrailing(folder.substr(0, NameStart(folder)));
  TStrArray parts = SplitAt(folder, Backslash());
  // The root of an absolute Linux path plays the drive.
  if (!Windows() && !path.empty() && path.front() == '/') parts[0] = "/";
  const long long count = static_cast<long long>(parts.size());
  // The wider type lets -i be formed even for the smallest int. Negative indexes count from the
  // end: with three parts -1 gives the last and -2 the second, while -3 is already out of range,
  // so the first part is reachable only as index 0.
  long long i = index;
  if (i < 0) {
    if (-i >= count) return "";
    i = count + i;
  }
  return i < count ? parts[static_cast<std::size_t>(i)] : "";
}

std::string GetPathFromLevel(std::string_view path, int level) {
  const char bs = Backslash();
  if (level == 0) return std::string(path);
  // Skips that many delimiters and returns what follows: "/home/user/x" at level 2 gives "user/x".
  // With too few delimiters the result is a single delimiter.
  if (level > 0) {
    std::size_t pos = 0;
    for (int n = 0; n < level; ++n) {
      const std::size_t p = path.find(bs, pos);
      if (p == npos) return std::string(1, bs);
      pos = p + 1;
    }
    return std::string(path.substr(pos));
  }
  // Starting at 1 makes the last delimiter count as 0 and the one before it as -1, so level -1 of
  // "/home/user/x" gives "/user/x", delimiter included. With too few delimiters the whole path
  // comes back.
  int counter = 1;
  for (std::size_t i = path.size(); i-- > 0;) {
    if (path[i] != bs) continue;
    if (--counter == level) return std::string(path.substr(i));
  }
  return std::string(path);
}

// ---- Program and command line -----------------------------------------------------------------

namespace {
// Guards the override below; an empty override means that none is set.
std::mutex g_programFolderMutex;
std::string g_programFolderOverride;
}  // namespace

std::string GetProgramFolder() {
  {
    std::lock_guard lock(g_programFolderMutex);
    if (!g_programFolderOverride.empty()) return g_programFolderOverride;
  }
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no terminator and cuts silently at the buffer size, so a completely filled
  // buffer is treated as a failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return "";
  buf.resize(static_cast<std::size_t>(n));
  const std::size_t slash = buf.rfind('/');
  return slash == npos ? "" : buf.substr(0, slash + 1);
}

std::string GetExeFolder() { return GetProgramFolder(); }

void SetProgramFolder(std::string folder) {
  // Adds the slash so that an override has the same form as the folder found through /proc. An
  // empty folder stays empty and thereby removes the override.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::lock_guard lock(g_programFolderMutex);
  g_programFolderOverride = std::move(folder);
}

bool IsFolderInZip(std::string_view folder) {
  // Five characters are the least that hold ".zip" and the delimiter. Only the end of the text is
  // tested, so "a.zip/sub/" gives false.
  if (folder.size() < 5 || !IsDelim(folder.back())) return false;
  return utf8::AsciiLowerCase(folder.substr(folder.size() - 5, 4)) == ".zip";
}

bool IsProgramFolderInZip() { return IsFolderInZip(GetProgramFolder()); }

// Read with read(2): a first std::ifstream sets up the C++ locale, a
// noticeable part of an empty start.
TStrArray GetCommandLineParams() {
  std::string all;
  if (const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC); fd >= 0) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        // A read interrupted by a signal is repeated; any other error ends the loop and keeps what
        // has arrived so far.
        if (errno == EINTR) continue;
        break;
      }
      all.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
  }
  TStrArray args;
  std::size_t start = 0;
  // Each argument ends in a NUL byte. Two in a row give an empty argument, which is kept, and the
  // final one moves start to the end of the text, so no extra argument appears.
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());  // the program itself
  return args;
}

bool HasCommandLineParam(std::string_view text, const TStrArray& params) {
  for (const auto& p : params)
    if (p == text) return true;
  return false;
}

// Reads the command line again on each call; for several tests, fetch the list once and use the
// other overload.
bool HasCommandLineParam(std::string_view text) {
  return HasCommandLineParam(text, GetCommandLineParams());
}

// ---- File-name validity and folders ---------------------------------------------------------

namespace {
constexpr std::string_view kInvalidNameChars = "/\\:*?\"><|";
}

std::string GetInvalidFileNameCharsText(std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < kInvalidNameChars.size(); ++i) {
    if (i > 0) out += separator;
    out += kInvalidNameChars[i];
  }
  return out;
}

// The same characters are refused in both path styles. An empty name passes.
bool IsValidFileName(std::string_view name) {
  return name.find_first_of(kInvalidNameChars) == npos;
}

bool IsRegularFile(std::string_view path) {
  if (path.empty()) return false;
  const std::string p(path);
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts as one.
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(std::string_view path) {
  if (path.empty()) return false;
  std::string p(path);
  // The length test keeps the root "/" from becoming an empty path.
  if (p.size() > 1 && IsDelim(p.back())) p.pop_back();
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- Display and short forms ------------------------------------------------------------------

namespace {

// "C:", or "\\server\share" of a UNC path; nothing in the Linux syntax.
std::size_t DriveLength(std::string_view path) {
  if (!Windows()) return 0;
  if (path.size() >= 2 && path[1] == ':') return 2;
  if (path.size() >= 2 && IsDelim(path[0]) && IsDelim(path[1])) {
    // Server and share: up to the fourth delimiter.
    int seen = 2;
    // The count starts at 2 for the two leading delimiters. In "\\srv\sh\a" the third is at 5 and
    // the fourth at 8, so the drive part is the first 8 bytes.
    for (std::size_t i = 2; i < path.size(); ++i) {
      if (IsDelim(path[i]) && ++seen == 4) return i;
    }
    return path.size();
  }
  return 0;
}

std::string FirstChars(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, utf8::AdvanceChars(s, 0, n)));
}

std::string LastChars(std::string_view s, std::size_t n) {
  const std::size_t count = utf8::CountChars(s);
  if (n >= count) return std::string(s);
  return std::string(s.substr(utf8::AdvanceChars(s, 0, count - n)));
}

}  // namespace

std::string ShortenPath(std::string_view path, int maxLength) {
  const char bs = Backslash();
  if (path.find(bs) == npos || static_cast<long>(utf8::CountChars(path)) <= maxLength)
    return std::string(path);

  const std::size_t driveLen = DriveLength(path);
  std::size_t nameStart = LastDelim(path);
  nameStart = nameStart == npos ? 0 : nameStart + 1;
  // For "C:a.txt" or a bare UNC share the last delimiter lies inside the drive part or is absent.
  // Moving the start behind the drive keeps the pieces from overlapping and the length below from
  // wrapping.
  if (nameStart < driveLen) nameStart = driveLen;
  std::string drive(path.substr(0, driveLen));
  std::string_view rest = path.substr(driveLen, nameStart - driveLen);
  const std::string fileName(path.substr(nameStart));
  // Leading delimiters move to the drive part; otherwise the first pass of the loop below would
  // only remove an empty folder.
  while (!rest.empty() && IsDelim(rest.front())) {
    drive += rest.front();
    rest.remove_prefix(1);
  }
  // With no folder to drop, the name alone is returned, without its drive and whatever its length.
  if (rest.empty()) return fileName;

  // "/home/user/docs/a.txt" with a limit of 16 first becomes "/.../user/docs/a.txt" (20
  // characters), then "/.../docs/a.txt" (15), which fits.
  const std::string prefix = drive + "..." + bs;
  std::string candidate;
  auto fits = [&] { return static_cast<long>(utf8::CountChars(candidate)) <= maxLength; };
  do {
    // Drop the first folder; without a backslash the whole rest goes, so the
    // loop always makes progress.
    const std::size_t p = rest.find(bs);
    rest = p == npos ? std::string_view() : rest.substr(p + 1);
    candidate = prefix + std::string(rest) + fileName;
  } while (!fits() && !rest.empty());

  if (fits()) return candidate;
  if (maxLength <= 5) return fileName;
  // The limit is at least 6 here, so half is at least 3 and the unsigned subtractions below cannot
  // wrap. The pieces add up to (half - 2) + 3 + (half - 1) = 2 * half, which never exceeds the
  // limit: 21 gives 8 + 3 + 9 = 20.
  const std::size_t half = static_cast<std::size_t>(maxLength / 2);
  return FirstChars(candidate, half - 2) + "..." + LastChars(candidate, half - 1);
}

// Builds 8.3-like names from the text alone. The disk is not consulted and the number is always 1,
// so two long names with the same beginning and extension give the same result.
std::string GetShortPath(std::string_view path) {
  const char bs = Backslash();
  TStrArray parts = SplitAt(path, bs);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& comp = parts[i];
    std::string kept;
    for (char c : comp) {
      const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        c == '(' || c == ')' || c == '-' || c == '.' || c == '_';
      if (keep)
        kept += c;
      else if (c == '+' || c == ',' || c == ';' || c == '=' || c == '[' || c == ']')
        kept += '_';
      else if (c == ':' && i == 0 && Windows())
        kept += c;
    }
    // A name made only of dropped characters (say, all non-ASCII) still
    // needs a component, or the path would gain an empty level.
    if (kept.empty() && !comp.empty()) kept = "_";
    const std::size_t dot = kept.rfind('.');
    const std::size_t limit = dot == npos ? 8 : 12;
    // A name within the limit keeps its case; a longer one is cut and put in capitals.
    // "LongFileName.html" becomes "LONGFI~1.HTM", and "My Documents", having lost its space,
    // becomes "MYDOCU~1".
    if (kept.size() > limit) {
      std::string ext = dot == npos ? "" : kept.substr(dot + 1);
      if (!ext.empty())
        kept = kept.substr(0, std::min<std::size_t>(dot, 6)) + "~1." + ext.substr(0, 3);
      else
        kept = kept.substr(0, 6) + "~1";
      kept = utf8::AsciiUpperCase(kept);
    }
    parts[i] = kept;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += bs;
    out += parts[i];
  }
  return out;
}

std::string GetVolumeLabel(std::string_view path) {
  if (path.empty()) return "";
  // The view need not be NUL-terminated, so its length is passed along. The path may be any file
  // or folder on the volume, not just its root.
  const QStorageInfo info(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!info.isValid()) return "";
  return info.name().toUtf8().toStdString();
}

std::string FileUrlFromPath(std::string_view path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  url.reserve(url.size() + path.size() + path.size() / 4);
  for (char ch : path) {
    // Through a signed char, bytes from 0x80 up would be negative and give a wrong index into the
    // hex digits. UTF-8 text is escaped byte by byte.
    const auto b = static_cast<unsigned char>(ch);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '.' || b == '_' || b == '~' || b == '/';
    if (keep) {
      url += ch;
    } else {
      url += '%';
      url += hex[b >> 4];
      url += hex[b & 15];
    }
  }
  return url;
}

}  // namespace qb
