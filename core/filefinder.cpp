#include "core/filefinder.h"

#include <dirent.h>  // getdents64
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "core/limits.h"
#include "core/paths.h"
#include "core/shell.h"
#include "core/textfile.h"
#include "core/utf8.h"

namespace qb {

namespace {

// What the walk keeps of an entry's status.
struct EntryStat {
  std::int64_t size = 0;
  std::int64_t mSec = 0, aSec = 0, bSec = 0;
  std::int32_t mNs = 0, aNs = 0, bNs = 0;
  std::uint32_t mode = 0;
};

// The status fields a run reads: the size for TotalSize always, the
// modification time for detail records and OnFoundWithDetails, the rest
// only for the search record.
enum class StatFields { kSize, kSizeDate, kAll };

// statx gives the birth time where the file system keeps one, and asks
// only for what the run needs (cheaper on network and FUSE file systems);
// fstatat is the fallback for kernels (or emulators) without it.
bool StatAt(int dirFd, const char* name, bool follow, StatFields fields, EntryStat& out) {
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
#ifdef STATX_BTIME
  static bool haveStatx = true;
  if (haveStatx) {
    unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE;
    if (fields != StatFields::kSize) mask |= STATX_MTIME;
    if (fields == StatFields::kAll) mask |= STATX_ATIME | STATX_BTIME;
    struct statx sx{};
    if (statx(dirFd, name, flags | AT_NO_AUTOMOUNT, mask, &sx) == 0) {
      out.mode = sx.stx_mode;
      out.size = static_cast<std::int64_t>(sx.stx_size);
      out.mSec = sx.stx_mtime.tv_sec;
      out.mNs = static_cast<std::int32_t>(sx.stx_mtime.tv_nsec);
      out.aSec = sx.stx_atime.tv_sec;
      out.aNs = static_cast<std::int32_t>(sx.stx_atime.tv_nsec);
      if (sx.stx_mask & STATX_BTIME) {
        out.bSec = sx.stx_btime.tv_sec;
        out.bNs = static_cast<std::int32_t>(sx.stx_btime.tv_nsec);
      }
      return true;
    }
    if (errno != ENOSYS) return false;
    haveStatx = false;
  }
#endif
  struct stat st{};
  if (fstatat(dirFd, name, &st, flags) != 0) return false;
  out.mode = st.st_mode;
  out.size = static_cast<std::int64_t>(st.st_size);
  out.mSec = st.st_mtim.tv_sec;
  out.mNs = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
  out.aSec = st.st_atim.tv_sec;
  out.aNs = static_cast<std::int32_t>(st.st_atim.tv_nsec);
  return true;
}

// A time the file system does not keep stays 0; every other one goes
// through the conversion all routes share.
TDateTime LocalDateTime(std::int64_t sec, std::int32_t nsec) {
  if (sec == 0 && nsec == 0) return 0;
  return FileTimeToLocalDateTime(sec, nsec);
}

// Opens a folder for listing. folder ends with "/". A path too long for
// one system call is opened piece by piece, each piece relative to the
// last, so that depth alone never makes a folder unreachable. With
// noFollow a symbolic link as the last component is refused.
int OpenFolder(const std::string& folder, bool noFollow) {
  std::string target = folder;
  if (target.size() > 1 && target.back() == '/') target.pop_back();  // "x/" would follow x
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (target.size() <= limits::kPathPieceBytes)
    return open(target.c_str(), flags | (noFollow ? O_NOFOLLOW : 0));
  int dirFd = AT_FDCWD;
  std::size_t pos = 0;
  while (pos < target.size()) {
    std::size_t end = target.size();
    if (target.size() - pos > limits::kPathPieceBytes) {
      end = target.rfind('/', pos + limits::kPathPieceBytes);
      if (end == std::string::npos || end <= pos) {
        if (dirFd != AT_FDCWD) close(dirFd);
        return -1;  // a single name longer than a piece: no such folder
      }
    }
    const bool last = end == target.size();
    const std::string piece = target.substr(pos, end - pos);
    const int fd = openat(dirFd, piece.c_str(), flags | (last && noFollow ? O_NOFOLLOW : 0));
    if (dirFd != AT_FDCWD) close(dirFd);
    if (fd < 0) return -1;
    dirFd = fd;
    pos = end + 1;
  }
  return dirFd;
}

struct DevIno {
  std::uint64_t dev, ino;
  bool operator==(const DevIno&) const = default;
};
// A folder whose identity could not be read.
constexpr DevIno kNoKey{~0ull, ~0ull};
struct DevInoHash {
  std::size_t operator()(const DevIno& k) const {
    return std::hash<std::uint64_t>()(k.ino * 0x9E3779B97F4A7C15ull ^ k.dev);
  }
};

struct Entry {
  std::size_t nameOff = 0, nameLen = 0;
  bool isFolder = false;
  bool isLink = false;
  bool passed = false;  // file: extension and name filters passed, status read
  bool haveStat = false;
  EntryStat st;
};

// A folder being walked: its entries, read at once so that no descriptor
// stays open while its subfolders are walked.
struct Frame {
  std::size_t pathLen = 0;  // the walk's path string is this folder's path
  std::vector<Entry> entries;
  std::string names;
  std::size_t next = 0;
  DevIno key = kNoKey;  // nothing to forget on leaving
  int fd = -1;          // open while among the innermost folders
};

}  // namespace

TFileFinderObj::TFileFinderObj() = default;

TFileFinderObj::TFileFinderObj(std::string_view folder, bool recursive)
    : StartFolder(folder), Recursive(recursive) {}

bool TFileFinderObj::Execute() {
  Abort = false;
  FilesFound = FilesSeen = FoldersFound = FoldersSeen = 0;
  if (StartFolder.empty() || !IsFolder(StartFolder)) return false;
  Walk();
  Sort();
  return true;
}

void TFileFinderObj::Walk() {
  const bool extensionFilterActive = !ExtensionFilter.AllowAllExtensions;
  const bool nameFilterActive = !NameFilter.AllowAllNames;
  // Like the filters, what is read of each entry's status is fixed for the
  // run: a walk nobody asks dates of reads sizes only, and folders (which
  // have no size) are not looked at unless their dates are wanted.
  const bool wantDate = static_cast<bool>(OnFoundWithDetails) || (FillLists && FillDetails);
  const bool wantRec = static_cast<bool>(OnFoundWithSearchRec);
  const StatFields fields = wantRec    ? StatFields::kAll
                            : wantDate ? StatFields::kSizeDate
                                       : StatFields::kSize;
  const bool statFolders = IncludeFolders && (wantDate || wantRec);

  std::string path = StartFolder;
  if (path.back() != '/') path += '/';
  // stack[0, depth) are the folders being walked; frames above depth are
  // kept for their buffers, so a walk allocates per level, not per folder.
  std::vector<Frame> stack;
  std::size_t depth = 0;
  // Folders being walked (and, when following links, every folder walked):
  // a folder met again is a loop or a second way to the same place.
  std::unordered_set<DevIno, DevInoHash> inside;
  // One listing buffer for the whole walk.
  std::vector<char> listing(64 * 1024);

  auto entryDone = [&](const std::string& folder, const std::string& entryPath) {
    if (OnEntryDone)
      OnEntryDone(*this, folder, FilesFound, FilesSeen, FoldersFound, FoldersSeen, entryPath);
  };

  // Reads every entry of the folder open as fd (which stays open). The
  // type the listing gives spares a status call for every entry whose
  // status nobody needs.
  auto readFolder = [&](int fd, Frame& frame) {
    for (;;) {
      const ssize_t got = getdents64(fd, listing.data(), listing.size());
      if (got <= 0) return;  // end, or a folder that cannot be listed further
      for (std::size_t pos = 0; pos < static_cast<std::size_t>(got);) {
        const auto* de = reinterpret_cast<const dirent64*>(listing.data() + pos);
        if (de->d_reclen == 0) return;
        pos += de->d_reclen;
        const char* name = de->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (name[0] == '.' && !IncludeHidden) continue;
        Entry e;
        unsigned type = de->d_type;
        if (type == DT_UNKNOWN) {
          if (!StatAt(fd, name, false, fields, e.st)) continue;
          e.haveStat = true;
          type = S_ISDIR(e.st.mode) ? DT_DIR : S_ISREG(e.st.mode) ? DT_REG
                 : S_ISLNK(e.st.mode)                             ? DT_LNK
                                                                  : DT_UNKNOWN;
        }
        if (type == DT_LNK) {
          e.isLink = true;
          if (!StatAt(fd, name, true, fields, e.st)) continue;  // dangling
          e.haveStat = true;
          if (S_ISDIR(e.st.mode) && FollowSymlinks) {
            type = DT_DIR;
          } else if (S_ISREG(e.st.mode)) {
            type = DT_REG;
          } else {
            continue;
          }
        }
        if (type == DT_DIR) {
          e.isFolder = true;
          if (statFolders && !e.haveStat) e.haveStat = StatAt(fd, name, e.isLink, fields, e.st);
        } else if (type == DT_REG) {
          if (IncludeFiles) {
            e.passed = true;
            if (extensionFilterActive) {
              std::string ext = GetFileExtWithoutDot(name);
              if (LowerCaseExtensions) ext = utf8::LowerCase(ext);
              e.passed = ExtensionFilter.Matches(ext, false);
            }
            if (e.passed && nameFilterActive) e.passed = NameFilter.Matches(name);
            if (e.passed && !e.haveStat) e.haveStat = StatAt(fd, name, false, fields, e.st);
            e.passed = e.passed && e.haveStat;  // vanished meanwhile
          }
        } else {
          continue;  // FIFOs, sockets, devices: never files here
        }
        e.nameOff = frame.names.size();
        e.nameLen = std::strlen(name);
        frame.names.append(name, e.nameLen);
        frame.entries.push_back(e);
      }
    }
  };

  // Walk(path) up to its entries: false when nothing was pushed (aborted,
  // or a folder already being walked). name is the folder's name in the
  // folder on top of the stack.
  auto enter = [&](const std::string& name, bool noFollow) -> bool {
    if (Abort) return false;
    int fd = -1;
    if (depth > 0 && stack[depth - 1].fd >= 0) {
      fd = openat(stack[depth - 1].fd, name.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    } else {
      fd = OpenFolder(path, noFollow);
    }
    DevIno key = kNoKey;
    struct stat st{};
    if (fd >= 0 && fstat(fd, &st) == 0) {
      key = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
      if (!inside.insert(key).second) {
        close(fd);
        return false;
      }
    }
    if (depth == stack.size()) stack.emplace_back();
    Frame& frame = stack[depth];
    frame.pathLen = path.size();
    frame.entries.clear();
    frame.names.clear();
    frame.next = 0;
    frame.key = key;
    frame.fd = -1;
    ++depth;  // counted before the callback so that an Abort there still unwinds it
    if (OnEnterFolder)
      OnEnterFolder(*this, path, FilesFound, FilesSeen, FoldersFound, FoldersSeen);
    if (fd >= 0 && !Abort) readFolder(fd, frame);
    // Each folder keeps its descriptor while it is among the innermost
    // few, so a subfolder opens relative to its parent instead of by a
    // path that grows with the depth.
    const bool hasFolders =
        Recursive && std::any_of(frame.entries.begin(), frame.entries.end(),
                                 [](const Entry& e) { return e.isFolder; });
    frame.fd = hasFolders ? fd : -1;
    if (frame.fd < 0 && fd >= 0) close(fd);
    if (depth > limits::kFinderOpenFolders) {
      Frame& old = stack[depth - 1 - limits::kFinderOpenFolders];
      if (old.fd >= 0) close(old.fd);
      old.fd = -1;
    }
    return true;
  };

  TFileSearchRec searchRec;  // reused: its Name keeps its buffer
  auto accept = [&](const std::string& entryPath, const Entry& e, std::string_view name) {
    const std::int64_t size = e.isFolder ? 0 : e.st.size;
    const TDateTime date = e.haveStat && wantDate ? LocalDateTime(e.st.mSec, e.st.mNs) : 0;
    if (e.isFolder) {
      ++FoldersFound;
    } else {
      ++FilesFound;
      TotalSize += size;
    }
    if (FillLists) {
      (e.isFolder ? FolderList : FileList).push_back(entryPath);
      if (FillDetails) {
        TAdvandedFileRec rec;
        rec.Path = entryPath;
        rec.Folder = path;
        rec.Name = GetFileNameWithoutExt(name);
        rec.Size = size;
        rec.Date = date;
        (e.isFolder ? FolderDetails : FileDetails).push_back(std::move(rec));
      }
    }
    if (OnFound)
      OnFound(*this, entryPath, FilesFound, FilesSeen, FoldersFound, FoldersSeen, e.isFolder);
    if (OnFoundWithDetails)
      OnFoundWithDetails(*this, entryPath, size, date, TotalSize, FilesFound, FilesSeen,
                         FoldersFound, FoldersSeen, e.isFolder);
    if (OnFoundWithSearchRec) {
      const EntryStat& st = e.st;  // all 0 when the status could not be read
      TFileSearchRec& rec = searchRec;
      rec.Name.assign(name);
      rec.IsFolder = e.isFolder;
      rec.IsHidden = !name.empty() && name[0] == '.';
      rec.IsReadOnly = e.haveStat && (st.mode & 0222) == 0;
      rec.IsSymlink = e.isLink;
      rec.Size = size;
      rec.ModifiedUnix = st.mSec;
      rec.ModifiedNsec = st.mNs;
      rec.AccessedUnix = st.aSec;
      rec.AccessedNsec = st.aNs;
      rec.CreatedUnix = st.bSec;
      rec.CreatedNsec = st.bNs;
      rec.Modified = LocalDateTime(st.mSec, st.mNs);
      rec.Accessed = LocalDateTime(st.aSec, st.aNs);
      rec.Created = LocalDateTime(st.bSec, st.bNs);
      OnFoundWithSearchRec(*this, entryPath, rec, TotalSize, FilesFound, FilesSeen, FoldersFound,
                           FoldersSeen, e.isFolder);
    }
  };

  const std::string noName;
  if (!enter(noName, false)) return;  // the start folder may itself be a link
  std::string entryPath;
  std::string name;
  while (depth > 0) {
    Frame& frame = stack[depth - 1];
    if (Abort) frame.next = frame.entries.size();
    if (frame.next == frame.entries.size()) {
      if (!FollowSymlinks && !(frame.key == kNoKey)) inside.erase(frame.key);
      if (frame.fd >= 0) close(frame.fd);
      frame.fd = -1;
      --depth;
      if (depth == 0) break;
      // The parent's folder entry that led here is done with its subtree.
      entryPath.assign(path, 0, path.size() - 1);
      path.resize(stack[depth - 1].pathLen);
      entryDone(path, entryPath);
      continue;
    }
    const Entry e = frame.entries[frame.next++];
    name.assign(frame.names, e.nameOff, e.nameLen);  // frame may move when a child is pushed
    entryPath.assign(path).append(name);
    if (e.isFolder) {
      ++FoldersSeen;
      if (IncludeFolders) accept(entryPath, e, name);
      if (Recursive) {
        path.append(name).push_back('/');
        if (enter(name, !e.isLink)) continue;
        path.resize(path.size() - name.size() - 1);
      }
    } else {
      ++FilesSeen;
      // The binary test reads the file, so it runs last and only for files
      // the filters kept; IsBinaryFile opens regular files only.
      if (e.passed && !(OnlyTextFiles && IsBinaryFile(entryPath))) accept(entryPath, e, name);
    }
    entryDone(path, entryPath);
  }
}

void TFileFinderObj::Sort() {
  if (!(SortByName || SortByDate || SortBySize) || FileDetails.size() < 2) return;
  struct Keyed {
    std::string folder, name;
    std::size_t index;
  };
  std::vector<Keyed> keys;
  keys.reserve(FileDetails.size());
  for (std::size_t i = 0; i < FileDetails.size(); ++i) {
    const TAdvandedFileRec& r = FileDetails[i];
    keys.push_back({GroupByFolder ? utf8::LowerCase(r.Folder) : std::string(),
                    SortByName ? utf8::LowerCase(r.Name) : std::string(), i});
  }
  auto compareKey = [&](const Keyed& a, const Keyed& b) -> int {
    if (GroupByFolder) {
      if (const int c = a.folder.compare(b.folder)) return c;
    }
    if (SortByName) return a.name.compare(b.name);
    const TAdvandedFileRec& x = FileDetails[a.index];
    const TAdvandedFileRec& y = FileDetails[b.index];
    if (SortByDate) return x.Date < y.Date ? -1 : x.Date > y.Date ? 1 : 0;
    return x.Size < y.Size ? -1 : x.Size > y.Size ? 1 : 0;
  };
  std::stable_sort(keys.begin(), keys.end(), [&](const Keyed& a, const Keyed& b) {
    const int c = compareKey(a, b);
    return SortAscending ? c < 0 : c > 0;
  });
  TAdvancedFileRecArr sorted;
  sorted.reserve(FileDetails.size());
  for (const Keyed& k : keys) sorted.push_back(std::move(FileDetails[k.index]));
  FileDetails = std::move(sorted);
  FileList.clear();
  for (const TAdvandedFileRec& r : FileDetails) FileList.push_back(r.Path);
}

TStrArray TFileFinderObj::GetFilesInFolder(std::string_view folder,
                                           std::string_view extension) const {
  TStrArray out;
  if (folder.empty()) return out;
  std::string suffix = ".";
  suffix += extension;
  for (const std::string& f : FileList)
    if (f.starts_with(folder) && f.ends_with(suffix)) out.push_back(f);
  return out;
}

bool FindFileSearchRec(const std::string& path, TFileSearchRec& rec) {
  rec = TFileSearchRec();
  if (path.empty()) return false;
  EntryStat st;
  if (!StatAt(AT_FDCWD, path.c_str(), true, StatFields::kAll, st)) return false;
  const bool isFolder = S_ISDIR(st.mode);
  if (!isFolder && !S_ISREG(st.mode)) return false;  // FIFOs, devices, sockets: as the walk
  std::string_view trimmed(path);
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
  EntryStat link;
  rec.IsSymlink = StatAt(AT_FDCWD, std::string(trimmed).c_str(), false, StatFields::kSize, link) &&
                  S_ISLNK(link.mode);
  rec.Name.assign(name);
  rec.IsFolder = isFolder;
  rec.IsHidden = !name.empty() && name[0] == '.';
  rec.IsReadOnly = (st.mode & 0222) == 0;
  rec.Size = isFolder ? 0 : st.size;
  rec.ModifiedUnix = st.mSec;
  rec.ModifiedNsec = st.mNs;
  rec.AccessedUnix = st.aSec;
  rec.AccessedNsec = st.aNs;
  rec.CreatedUnix = st.bSec;
  rec.CreatedNsec = st.bNs;
  rec.Modified = LocalDateTime(st.mSec, st.mNs);
  rec.Accessed = LocalDateTime(st.aSec, st.aNs);
  rec.Created = LocalDateTime(st.bSec, st.bNs);
  return true;
}

}  // namespace qb
