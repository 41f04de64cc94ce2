#include "core/filefinder.h"

#include <dirent.h>  // getdents64
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/fsanswer.h"
#include "core/limits.h"
#include "core/mounttable.h"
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
  // Which times were read: the epoch itself is a time like any other.
  bool haveM = false, haveA = false, haveB = false;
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
      out.haveM = (mask & sx.stx_mask & STATX_MTIME) != 0;
      out.haveA = (mask & sx.stx_mask & STATX_ATIME) != 0;
      if (mask & sx.stx_mask & STATX_BTIME) {
        out.bSec = sx.stx_btime.tv_sec;
        out.bNs = static_cast<std::int32_t>(sx.stx_btime.tv_nsec);
        out.haveB = true;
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
  out.haveM = out.haveA = true;
  return true;
}

// A time that was not read stays 0 (its Has flag tells); every read one,
// the epoch included, goes through the conversion all routes share. False:
// not read, or its local form cannot be represented (a year past 9999
// there), which is no time a date text can show.
bool LocalDateTime(bool have, std::int64_t sec, std::int32_t nsec, TDateTime& value) {
  value = 0;
  return have && FileTimeToLocalDateTime(sec, nsec, value);
}

void SetTimes(TFileSearchRec& rec, const EntryStat& st) {
  rec.ModifiedUnix = st.mSec;
  rec.ModifiedNsec = st.mNs;
  rec.AccessedUnix = st.aSec;
  rec.AccessedNsec = st.aNs;
  rec.CreatedUnix = st.bSec;
  rec.CreatedNsec = st.bNs;
  rec.HasModified = LocalDateTime(st.haveM, st.mSec, st.mNs, rec.Modified);
  rec.HasAccessed = LocalDateTime(st.haveA, st.aSec, st.aNs, rec.Accessed);
  rec.HasCreated = LocalDateTime(st.haveB, st.bSec, st.bNs, rec.Created);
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

// A folder opened and listed on the side, for the walk to enter: the
// names (each ended by a NUL) and types as the listing gave them.
struct SideListing {
  int fd = -1;
  DevIno key = kNoKey;
  std::string names;
  std::vector<std::pair<std::size_t, unsigned char>> entries;  // name offset, d_type
  SideListing() = default;
  SideListing(const SideListing&) = delete;
  SideListing& operator=(const SideListing&) = delete;
  ~SideListing() {
    if (fd >= 0) close(fd);
  }
};

// What a side question brings back: the entry's status (through a link),
// and for a folder the walk is to enter, that folder opened and listed.
struct SideAnswer {
  bool ok = false;
  EntryStat st;
  std::shared_ptr<SideListing> listing;
};

// The side question itself, on a pool worker: it owns everything it uses
// (dirFd is a duplicate it closes, or AT_FDCWD with name a full path), so
// a call that never comes back holds nothing of the walk's.
SideAnswer AskSide(int dirFd, const std::string& name, StatFields fields, bool enterFolder) {
  SideAnswer a;
  a.ok = StatAt(dirFd, name.c_str(), true, fields, a.st);
  if (a.ok && S_ISDIR(a.st.mode) && enterFolder) {
    auto listing = std::make_shared<SideListing>();
    listing->fd = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st{};
    if (listing->fd >= 0 && fstat(listing->fd, &st) == 0)
      listing->key = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    std::vector<char> buffer(listing->fd >= 0 ? 64 * 1024 : 0);
    for (;;) {
      if (listing->fd < 0) break;
      const ssize_t got = getdents64(listing->fd, buffer.data(), buffer.size());
      if (got <= 0) break;
      for (std::size_t pos = 0; pos < static_cast<std::size_t>(got);) {
        const auto* de = reinterpret_cast<const dirent64*>(buffer.data() + pos);
        if (de->d_reclen == 0) break;
        pos += de->d_reclen;
        listing->entries.emplace_back(listing->names.size(), de->d_type);
        listing->names.append(de->d_name).push_back('\0');
      }
    }
    a.listing = std::move(listing);
  }
  if (dirFd != AT_FDCWD) close(dirFd);
  return a;
}

using SidePending = std::shared_ptr<TFsPending<SideAnswer>>;

// An entry whose calls may cross into a mount that can go silent, taken
// at the end of its folder.
struct Pending {
  std::size_t nameOff = 0, nameLen = 0;
  bool mountPoint = false;  // a folder that is itself such a mount's root
  SidePending answer;       // null: not asked yet (its scope had a call under way)
  std::string scope;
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
  // This folder's row in the results' folder table, once an entry of it
  // is kept.
  std::uint32_t resultFolder = TFoundEntries::kNoFolder;
  std::vector<Pending> pending;
  std::size_t pendingNext = 0;
  bool mountsBelow = false;  // a mount that may go silent lies below it
};

}  // namespace

TFileFinderObj::TFileFinderObj() = default;

TFileFinderObj::TFileFinderObj(std::string_view folder, bool recursive)
    : StartFolder(folder), Recursive(recursive) {}

bool TFileFinderObj::Execute() {
  Abort = false;
  FilesFound = FilesSeen = FoldersFound = FoldersSeen = LeftOut = 0;
  if (StartFolder.empty() || !IsFolder(StartFolder)) return false;
  Walk();
  Sort();
  return true;
}

// One walk over the tree: a stack of folder frames instead of recursion, so
// any depth is safe. Every descriptor the walk opened is closed when it ends,
// also when a callback throws.
class TFileFinderObj::TWalker {
 public:
  explicit TWalker(TFileFinderObj& finder);
  ~TWalker();
  TWalker(const TWalker&) = delete;
  TWalker& operator=(const TWalker&) = delete;

  void Run();

 private:
  void ReadFolder(int fd, Frame& frame);
  void TakeEntry(int fd, Frame& frame, const char* name, unsigned type);
  void AddPending(int fd, Frame& frame, const char* name, bool mountPoint, std::string scope);
  void TakePending(Frame& frame);
  void LeaveOut();
  bool Enter(const std::string& name, bool noFollow);
  bool Leave();
  void VisitFolder(const Entry& e);
  void VisitFile(Frame& frame, const Entry& e);
  bool IsTextFile(Frame& frame);
  void Accept(const Entry& e);
  void EntryDone();

  TFileFinderObj& f_;
  const bool extensionFilterActive_;
  const bool nameFilterActive_;
  // Like the filters, what is read of each entry's status is fixed for the
  // run: a walk nobody asks dates of reads sizes only, and folders (which
  // have no size) are not looked at unless their dates are wanted.
  const bool wantDate_;
  const bool wantRec_;
  const StatFields fields_;
  const bool statFolders_;

  std::string path_;  // the folder on top of the stack, with its trailing "/"
  // stack_[0, depth_) are the folders being walked; frames above depth_ are
  // kept for their buffers, so a walk allocates per level, not per folder.
  std::vector<Frame> stack_;
  std::size_t depth_ = 0;
  // Folders being walked (and, when following links, every folder walked):
  // a folder met again is a loop or a second way to the same place.
  std::unordered_set<DevIno, DevInoHash> inside_;
  // One listing buffer for the whole walk.
  std::vector<char> listing_;
  TFileSearchRec searchRec_;  // reused: its Name keeps its buffer
  std::string entryPath_;     // the entry being visited
  std::string name_;          // its name
  // The mount points (with a trailing "/") of mounts that may go silent, as
  // the table stood when the walk began: a folder that is one is entered
  // through a side question.
  std::vector<std::string> silentPoints_;
  // The last side question per scope: while it is under way, later entries
  // of that scope wait for it rather than hold a worker each.
  std::unordered_map<std::string, SidePending> lastAsked_;
  // A folder listed on the side, for the next Enter.
  std::shared_ptr<SideListing> listed_;
  std::string sidePath_;  // scratch for the path of an entry asked about
};

TFileFinderObj::TWalker::TWalker(TFileFinderObj& finder)
    : f_(finder),
      extensionFilterActive_(!finder.ExtensionFilter.AllowAllExtensions),
      nameFilterActive_(!finder.NameFilter.AllowAllNames),
      wantDate_(static_cast<bool>(finder.OnFoundWithDetails) || (finder.FillLists && finder.FillDetails)),
      wantRec_(static_cast<bool>(finder.OnFoundWithSearchRec)),
      fields_(wantRec_ ? StatFields::kAll : wantDate_ ? StatFields::kSizeDate : StatFields::kSize),
      statFolders_(finder.IncludeFolders && (wantDate_ || wantRec_)),
      path_(finder.StartFolder),
      listing_(64 * 1024) {
  if (path_.back() != '/') path_ += '/';
  for (const TMountEntry& m : ReadMountTable())
    if (MayGoSilent(m.FsType) && m.MountPoint != "/") silentPoints_.push_back(m.MountPoint + "/");
}

TFileFinderObj::TWalker::~TWalker() {
  for (std::size_t i = 0; i < depth_; ++i)
    if (stack_[i].fd >= 0) close(stack_[i].fd);
}

void TFileFinderObj::TWalker::EntryDone() {
  if (f_.OnEntryDone)
    f_.OnEntryDone(f_, path_, f_.FilesFound, f_.FilesSeen, f_.FoldersFound, f_.FoldersSeen, entryPath_);
}

// Reads every entry of the folder open as fd (which stays open). The type
// the listing gives spares a status call for every entry whose status nobody
// needs.
void TFileFinderObj::TWalker::ReadFolder(int fd, Frame& frame) {
  for (;;) {
    const ssize_t got = getdents64(fd, listing_.data(), listing_.size());
    if (got <= 0) return;  // end, or a folder that cannot be listed further
    for (std::size_t pos = 0; pos < static_cast<std::size_t>(got);) {
      const auto* de = reinterpret_cast<const dirent64*>(listing_.data() + pos);
      if (de->d_reclen == 0) return;
      pos += de->d_reclen;
      TakeEntry(fd, frame, de->d_name, de->d_type);
    }
  }
}

void TFileFinderObj::TWalker::TakeEntry(int fd, Frame& frame, const char* name, unsigned type) {
  if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) return;
  if (name[0] == '.' && !f_.IncludeHidden) return;
  Entry e;
  if (type == DT_UNKNOWN) {
    if (!StatAt(fd, name, false, fields_, e.st)) return;
    e.haveStat = true;
    type = S_ISDIR(e.st.mode) ? DT_DIR : S_ISREG(e.st.mode) ? DT_REG
           : S_ISLNK(e.st.mode)                             ? DT_LNK
                                                            : DT_UNKNOWN;
  }
  if (type == DT_LNK) {
    e.isLink = true;
    // Where the link leads is found by the local links alone; a target on
    // a mount that may go silent is asked on the side.
    sidePath_.assign(path_).append(name);
    const TMountEntry target = ResolvedMountOf(sidePath_);
    if (MayGoSilent(target.FsType)) return AddPending(fd, frame, name, false, target.MountPoint);
    if (!StatAt(fd, name, true, fields_, e.st)) return;  // dangling
    e.haveStat = true;
    if (S_ISDIR(e.st.mode) && f_.FollowSymlinks) {
      type = DT_DIR;
    } else if (S_ISREG(e.st.mode)) {
      type = DT_REG;
    } else {
      return;
    }
  }
  if (type == DT_DIR) {
    if (frame.mountsBelow && f_.Recursive && !e.isLink) {
      sidePath_.assign(path_).append(name).push_back('/');
      if (std::find(silentPoints_.begin(), silentPoints_.end(), sidePath_) != silentPoints_.end()) {
        sidePath_.pop_back();
        return AddPending(fd, frame, name, true, sidePath_);
      }
    }
    e.isFolder = true;
    if (statFolders_ && !e.haveStat) e.haveStat = StatAt(fd, name, e.isLink, fields_, e.st);
  } else if (type == DT_REG) {
    if (f_.IncludeFiles) {
      e.passed = true;
      if (extensionFilterActive_) {
        std::string ext = GetFileExtWithoutDot(name);
        if (f_.LowerCaseExtensions) ext = utf8::LowerCase(ext);
        e.passed = f_.ExtensionFilter.Matches(ext, false);
      }
      if (e.passed && nameFilterActive_) e.passed = f_.NameFilter.Matches(name);
      if (e.passed && !e.haveStat) e.haveStat = StatAt(fd, name, false, fields_, e.st);
      e.passed = e.passed && e.haveStat;  // vanished meanwhile
    }
  } else {
    return;  // FIFOs, sockets, devices: never files here
  }
  e.nameOff = frame.names.size();
  e.nameLen = std::strlen(name);
  frame.names.append(name, e.nameLen);
  frame.entries.push_back(e);
}

void TFileFinderObj::TWalker::AddPending(int fd, Frame& frame, const char* name, bool mountPoint,
                                         std::string scope) {
  Pending p;
  p.nameOff = frame.names.size();
  p.nameLen = std::strlen(name);
  frame.names.append(name, p.nameLen);
  p.mountPoint = mountPoint;
  p.scope = std::move(scope);
  SidePending& last = lastAsked_[p.scope];
  // One call at a time per scope: a folder of a thousand links into a dead
  // share holds one worker, not a thousand.
  if ((!last || last->Ready()) && !IsScopeSilent(p.scope)) {
    const int dirFd = fd >= 0 ? dup(fd) : -1;
    const std::string asked = dirFd >= 0 ? std::string(name) : sidePath_;
    const bool enter = mountPoint || (f_.FollowSymlinks && f_.Recursive);
    const StatFields fields = fields_;
    sidePath_.assign(path_).append(name);
    p.answer = AskFsPending<SideAnswer>(sidePath_, [dirFd = dirFd >= 0 ? dirFd : AT_FDCWD, asked, fields, enter] {
      return AskSide(dirFd, asked, fields, enter);
    });
    last = p.answer;
  }
  frame.pending.push_back(std::move(p));
}

void TFileFinderObj::TWalker::LeaveOut() {
  ++f_.LeftOut;
  if (f_.OnLeftOut) f_.OnLeftOut(f_, entryPath_);
}

// Takes the next answer asked on the side for the folder on top and visits
// the entry it makes, as the listing would have.
void TFileFinderObj::TWalker::TakePending(Frame& frame) {
  Pending p = frame.pending[frame.pendingNext++];
  name_.assign(frame.names, p.nameOff, p.nameLen);
  entryPath_.assign(path_).append(name_);
  const bool stopped = f_.Stop && f_.Stop->load();
  if (stopped) return;
  if (!p.answer) {
    if (IsScopeSilent(p.scope)) return LeaveOut();
    const int dirFd = frame.fd >= 0 ? dup(frame.fd) : -1;
    const std::string asked = dirFd >= 0 ? name_ : entryPath_;
    const bool enter = p.mountPoint || (f_.FollowSymlinks && f_.Recursive);
    const StatFields fields = fields_;
    p.answer = AskFsPending<SideAnswer>(entryPath_, [dirFd = dirFd >= 0 ? dirFd : AT_FDCWD, asked, fields, enter] {
      return AskSide(dirFd, asked, fields, enter);
    });
    lastAsked_[p.scope] = p.answer;
  }
  std::optional<SideAnswer> answer = p.answer->Wait(f_.Stop);
  if (!answer) {
    if (!(f_.Stop && f_.Stop->load())) LeaveOut();
    return;
  }
  if (!answer->ok) return;  // dangling
  Entry e;
  e.isLink = !p.mountPoint;
  e.haveStat = true;
  e.st = answer->st;
  if (S_ISDIR(e.st.mode)) {
    if (!p.mountPoint && !f_.FollowSymlinks) return;
    e.isFolder = true;
    listed_ = answer->listing;
    VisitFolder(e);
    listed_.reset();
  } else if (S_ISREG(e.st.mode)) {
    if (!f_.IncludeFiles) return;
    e.passed = true;
    if (extensionFilterActive_) {
      std::string ext = GetFileExtWithoutDot(name_);
      if (f_.LowerCaseExtensions) ext = utf8::LowerCase(ext);
      e.passed = f_.ExtensionFilter.Matches(ext, false);
    }
    if (e.passed && nameFilterActive_) e.passed = f_.NameFilter.Matches(name_);
    VisitFile(frame, e);
  }
}

// Pushes the folder path_ names, up to its entries: false when nothing was
// pushed (aborted, or a folder already being walked). name is the folder's
// name in the folder on top of the stack.
bool TFileFinderObj::TWalker::Enter(const std::string& name, bool noFollow) {
  if (f_.Abort) return false;
  int fd = -1;
  DevIno key = kNoKey;
  const std::shared_ptr<SideListing> listed = std::move(listed_);
  if (listed) {
    // Opened and listed on the side: the descriptor is the frame's now.
    fd = std::exchange(listed->fd, -1);
    key = listed->key;
  } else if (depth_ > 0 && stack_[depth_ - 1].fd >= 0) {
    fd = openat(stack_[depth_ - 1].fd, name.c_str(),
                O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
  } else {
    fd = OpenFolder(path_, noFollow);
  }
  struct stat st{};
  if (!listed && fd >= 0 && fstat(fd, &st) == 0)
    key = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  if (fd >= 0 && !(key == kNoKey) && !inside_.insert(key).second) {
    close(fd);
    return false;
  }
  if (depth_ == stack_.size()) stack_.emplace_back();
  Frame& frame = stack_[depth_];
  frame.pathLen = path_.size();
  frame.entries.clear();
  frame.names.clear();
  frame.next = 0;
  frame.key = key;
  frame.resultFolder = TFoundEntries::kNoFolder;
  frame.pending.clear();
  frame.pendingNext = 0;
  frame.mountsBelow = false;
  if (!silentPoints_.empty())
    for (const std::string& point : silentPoints_)
      if (point.size() > path_.size() && point.starts_with(path_)) frame.mountsBelow = true;
  frame.fd = fd;  // owned by the frame from here on, so a throwing callback cannot leak it
  ++depth_;       // counted before the callback so that an Abort there still unwinds it
  if (f_.OnEnterFolder)
    f_.OnEnterFolder(f_, path_, f_.FilesFound, f_.FilesSeen, f_.FoldersFound, f_.FoldersSeen);
  if (fd >= 0 && !f_.Abort) {
    if (listed) {
      for (const auto& [off, type] : listed->entries) TakeEntry(fd, frame, listed->names.c_str() + off, type);
    } else {
      ReadFolder(fd, frame);
    }
  }
  // Each folder keeps its descriptor while it is among the innermost few, so
  // a subfolder (and a file the text test reads) opens relative to its
  // parent instead of by a path that grows with the depth.
  const bool keep = !frame.pending.empty() ||
                    std::any_of(frame.entries.begin(), frame.entries.end(), [&](const Entry& e) {
                      return e.isFolder ? f_.Recursive : e.passed && f_.OnlyTextFiles;
                    });
  if (!keep && fd >= 0) {
    close(fd);
    frame.fd = -1;
  }
  if (depth_ > limits::kFinderOpenFolders) {
    Frame& old = stack_[depth_ - 1 - limits::kFinderOpenFolders];
    if (old.fd >= 0) close(old.fd);
    old.fd = -1;
  }
  return true;
}

// Pops the finished folder on top: false when the walk is done.
bool TFileFinderObj::TWalker::Leave() {
  Frame& frame = stack_[depth_ - 1];
  if (!f_.FollowSymlinks && !(frame.key == kNoKey)) inside_.erase(frame.key);
  if (frame.fd >= 0) close(frame.fd);
  frame.fd = -1;
  --depth_;
  if (depth_ == 0) return false;
  // The parent's folder entry that led here is done with its subtree.
  entryPath_.assign(path_, 0, path_.size() - 1);
  path_.resize(stack_[depth_ - 1].pathLen);
  EntryDone();
  return true;
}

void TFileFinderObj::TWalker::Accept(const Entry& e) {
  const std::int64_t size = e.isFolder ? 0 : e.st.size;
  TDateTime date = 0;
  if (e.haveStat && wantDate_) LocalDateTime(e.st.haveM, e.st.mSec, e.st.mNs, date);
  if (e.isFolder) {
    ++f_.FoldersFound;
  } else {
    ++f_.FilesFound;
    f_.TotalSize += size;
  }
  if (f_.FillLists) {
    std::uint32_t& folder = stack_[depth_ - 1].resultFolder;
    if (folder == TFoundEntries::kNoFolder) folder = f_.found_.AddFolder(path_);
    const std::uint8_t flags = TFoundEntries::kInList | (f_.FillDetails ? TFoundEntries::kInDetails : 0);
    f_.found_.Add(e.isFolder ? TFoundEntries::kFolders : TFoundEntries::kFiles, folder, name_, size, date, flags);
  }
  if (f_.OnFound)
    f_.OnFound(f_, entryPath_, f_.FilesFound, f_.FilesSeen, f_.FoldersFound, f_.FoldersSeen, e.isFolder);
  if (f_.OnFoundWithDetails)
    f_.OnFoundWithDetails(f_, entryPath_, size, date, f_.TotalSize, f_.FilesFound, f_.FilesSeen, f_.FoldersFound,
                          f_.FoldersSeen, e.isFolder);
  if (f_.OnFoundWithSearchRec) {
    const EntryStat& st = e.st;  // all 0 when the status could not be read
    TFileSearchRec& rec = searchRec_;
    rec.Name.assign(name_);
    rec.IsFolder = e.isFolder;
    rec.IsHidden = !name_.empty() && name_[0] == '.';
    rec.IsReadOnly = e.haveStat && (st.mode & 0222) == 0;
    rec.IsSymlink = e.isLink;
    rec.Size = size;
    SetTimes(rec, e.haveStat ? st : EntryStat{});
    f_.OnFoundWithSearchRec(f_, entryPath_, rec, f_.TotalSize, f_.FilesFound, f_.FilesSeen, f_.FoldersFound,
                            f_.FoldersSeen, e.isFolder);
  }
}

// The text test on the file being visited, opened relative to its folder so
// that no path length limits it. A file that cannot be opened or read is
// not a text file.
bool TFileFinderObj::TWalker::IsTextFile(Frame& frame) {
  // A folder among the outer ones has lost its descriptor to the cap on
  // open folders; now innermost again, it opens once more.
  if (frame.fd < 0) frame.fd = OpenFolder(path_, false);
  return frame.fd >= 0 && !IsBinaryFileAt(frame.fd, name_, entryPath_);
}

void TFileFinderObj::TWalker::VisitFolder(const Entry& e) {
  ++f_.FoldersSeen;
  if (f_.IncludeFolders) Accept(e);
  if (f_.Recursive) {
    path_.append(name_).push_back('/');
    if (Enter(name_, !e.isLink)) return;  // its entries come next; EntryDone on leaving it
    path_.resize(path_.size() - name_.size() - 1);
  }
  EntryDone();
}

void TFileFinderObj::TWalker::VisitFile(Frame& frame, const Entry& e) {
  ++f_.FilesSeen;
  // The text test reads the file, so it runs last and only for files the
  // filters kept.
  if (e.passed && (!f_.OnlyTextFiles || IsTextFile(frame))) Accept(e);
  EntryDone();
}

void TFileFinderObj::TWalker::Run() {
  if (!Enter(std::string(), false)) return;  // the start folder may itself be a link
  while (depth_ > 0) {
    Frame& frame = stack_[depth_ - 1];
    if (f_.Abort) frame.next = frame.entries.size();
    if (frame.next == frame.entries.size()) {
      // What was asked on the side comes last, its answer most likely in.
      if (!f_.Abort && frame.pendingNext < frame.pending.size()) {
        TakePending(frame);
        continue;
      }
      if (!Leave()) break;
      continue;
    }
    const Entry e = frame.entries[frame.next++];
    name_.assign(frame.names, e.nameOff, e.nameLen);  // frame may move when a child is pushed
    entryPath_.assign(path_).append(name_);
    if (e.isFolder)
      VisitFolder(e);
    else
      VisitFile(frame, e);
  }
}

void TFileFinderObj::Walk() { TWalker(*this).Run(); }

// Sorts the detail records; the file list follows their order. Files listed
// without details (from a run with FillDetails off) keep their order after
// the sorted ones instead of dropping out of the list.
void TFileFinderObj::Sort() {
  if (!(SortByName || SortByDate || SortBySize) || FileDetails.size() < 2) return;
  using Record = TFoundEntries::Record;
  const std::vector<Record>& records = found_.Records(TFoundEntries::kFiles);
  struct Keyed {
    std::string folder, name;
    std::size_t index;
  };
  std::vector<Keyed> keys;
  keys.reserve(FileDetails.size());
  // Folder keys once per folder row, not per file.
  std::vector<std::string> folderKeys;
  std::vector<bool> folderKeyMade;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (!(r.flags & TFoundEntries::kInDetails)) continue;
    std::string folderKey;
    if (GroupByFolder) {
      if (r.folder >= folderKeys.size()) {
        folderKeys.resize(r.folder + 1);
        folderKeyMade.resize(r.folder + 1);
      }
      if (!folderKeyMade[r.folder]) {
        folderKeys[r.folder] = utf8::LowerCase(found_.FolderOf(r));
        folderKeyMade[r.folder] = true;
      }
      folderKey = folderKeys[r.folder];
    }
    keys.push_back({std::move(folderKey),
                    SortByName ? utf8::LowerCase(GetFileNameWithoutExt(std::string(found_.NameOf(r)))) : std::string(),
                    i});
  }
  auto compareKey = [&](const Keyed& a, const Keyed& b) -> int {
    if (GroupByFolder) {
      if (const int c = a.folder.compare(b.folder)) return c;
    }
    if (SortByName) return a.name.compare(b.name);
    const Record& x = records[a.index];
    const Record& y = records[b.index];
    if (SortByDate) return x.date < y.date ? -1 : x.date > y.date ? 1 : 0;
    return x.size < y.size ? -1 : x.size > y.size ? 1 : 0;
  };
  std::stable_sort(keys.begin(), keys.end(), [&](const Keyed& a, const Keyed& b) {
    const int c = compareKey(a, b);
    return SortAscending ? c < 0 : c > 0;
  });
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (const Keyed& k : keys) sorted.push_back(records[k.index]);
  for (const Record& r : records)
    if (!(r.flags & TFoundEntries::kInDetails)) sorted.push_back(r);
  found_.Replace(TFoundEntries::kFiles, std::move(sorted));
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

// ---- Result storage ------------------------------------------------------------

std::uint32_t TFoundEntries::AddFolder(std::string_view path) {
  folders_.emplace_back(path);
  return static_cast<std::uint32_t>(folders_.size() - 1);
}

void TFoundEntries::Add(Kind kind, std::uint32_t folder, std::string_view name, std::int64_t size, TDateTime date,
                        std::uint8_t flags) {
  Part& part = part_[kind];
  Record r{};
  r.folder = folder;
  r.nameLen = static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), 0xFFFF));
  r.flags = flags;
  r.nameOff = names_.size();
  r.size = size;
  r.date = date;
  names_.append(name.data(), r.nameLen);
  part.records.push_back(r);
  for (int slot = 0; slot < 2; ++slot) {
    if (flags & (slot == 0 ? kInList : kInDetails)) {
      ++part.count[slot];
      // Still every record: the identity needs no index.
      if (part.indexValid[slot]) part.index[slot].push_back(static_cast<std::uint32_t>(part.records.size() - 1));
    } else {
      part.indexValid[slot] = false;
    }
  }
}

std::string TFoundEntries::PathOf(const Record& r) const {
  const std::string& folder = folders_[r.folder];
  std::string path;
  path.reserve(folder.size() + r.nameLen);
  path.append(folder).append(NameOf(r));
  return path;
}

TAdvandedFileRec TFoundEntries::DetailsOf(const Record& r) const {
  TAdvandedFileRec rec;
  rec.Path = PathOf(r);
  rec.Folder = folders_[r.folder];
  rec.Name = GetFileNameWithoutExt(std::string(NameOf(r)));
  rec.Size = r.size;
  rec.Date = r.date;
  return rec;
}

std::size_t TFoundEntries::Count(Kind kind, Flags flag) const { return part_[kind].count[Slot(flag)]; }

const TFoundEntries::Record& TFoundEntries::At(Kind kind, Flags flag, std::size_t i) const {
  const Part& part = part_[kind];
  const int slot = Slot(flag);
  if (part.count[slot] == part.records.size()) return part.records[i];
  if (!part.indexValid[slot]) {
    part.index[slot].clear();
    for (std::size_t k = 0; k < part.records.size(); ++k)
      if (part.records[k].flags & flag) part.index[slot].push_back(static_cast<std::uint32_t>(k));
    part.indexValid[slot] = true;
  }
  return part.records[part.index[slot][i]];
}

void TFoundEntries::Recount(Part& part) {
  std::erase_if(part.records, [](const Record& r) { return (r.flags & (kInList | kInDetails)) == 0; });
  for (int slot = 0; slot < 2; ++slot) {
    part.count[slot] = 0;
    part.indexValid[slot] = false;
    part.index[slot].clear();
  }
  for (const Record& r : part.records) {
    if (r.flags & kInList) ++part.count[0];
    if (r.flags & kInDetails) ++part.count[1];
  }
  // With every list empty the names and folders of no one go too.
  if (part_[kFiles].records.empty() && part_[kFolders].records.empty()) {
    folders_.clear();
    names_.clear();
  }
}

void TFoundEntries::Clear(Kind kind, Flags flag) {
  for (Record& r : part_[kind].records) r.flags &= static_cast<std::uint8_t>(~flag);
  Recount(part_[kind]);
}

void TFoundEntries::Replace(Kind kind, std::vector<Record> records) {
  part_[kind].records = std::move(records);
  Recount(part_[kind]);
}

std::size_t TFoundEntries::HeapBytes() const {
  std::size_t n = names_.capacity() + folders_.capacity() * sizeof(std::string);
  for (const std::string& f : folders_)
    if (f.capacity() > 15) n += f.capacity() + 1;
  for (const Part& p : part_) {
    n += p.records.capacity() * sizeof(Record);
    for (const auto& i : p.index) n += i.capacity() * sizeof(std::uint32_t);
  }
  return n;
}

bool FindFileSearchRec(const std::string& path, TFileSearchRec& rec) {
  rec = TFileSearchRec();
  if (path.empty()) return false;
  std::string_view trimmed(path);
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
  // The entry itself first: for anything but a link (or a path with a
  // trailing "/", which must name a folder) its status is the answer, and
  // importing a long list costs one status call per path instead of two.
  EntryStat st;
  const bool exact = trimmed.size() == path.size();
  if (!StatAt(AT_FDCWD, exact ? path.c_str() : std::string(trimmed).c_str(), false,
              StatFields::kAll, st))
    return false;
  const bool isLink = S_ISLNK(st.mode);
  if ((isLink || !exact) && !StatAt(AT_FDCWD, path.c_str(), true, StatFields::kAll, st))
    return false;
  const bool isFolder = S_ISDIR(st.mode);
  if (!isFolder && !S_ISREG(st.mode)) return false;  // FIFOs, devices, sockets: as the walk
  rec.Name.assign(name);
  rec.IsSymlink = isLink;
  rec.IsFolder = isFolder;
  rec.IsHidden = !name.empty() && name[0] == '.';
  rec.IsReadOnly = (st.mode & 0222) == 0;
  rec.Size = isFolder ? 0 : st.size;
  SetTimes(rec, st);
  return true;
}

}  // namespace qb
