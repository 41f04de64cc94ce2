#include "core/safewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/fsanswer.h"
#include "core/errors.h"
#include "core/limits.h"

namespace qb {

namespace {

TSafeWriteFaultHook& FaultHook() {
  static TSafeWriteFaultHook hook;
  return hook;
}

constexpr std::string_view kTempPrefix = ".qbtmp-";

std::string FolderPrefix(const std::string& target) {
  const std::string folder = FolderOfPath(target);
  return folder.empty() ? std::string() : (folder == "/" ? folder : folder + "/");
}

// The part of a temporary's name that names its target: the prefix and a
// hash of the target's name. Short, so that a target whose name is near the
// 255-byte limit still gets a temporary beside it.
std::string TempStem(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string_view name = std::string_view(target).substr(slash == std::string::npos ? 0 : slash + 1);
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x-", static_cast<unsigned>(h));
  return std::string(kTempPrefix) + hex;
}

}  // namespace

std::string SafeWriteTempName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}()};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%ld-%u-%08llx", static_cast<long>(getpid()), counter.fetch_add(1),
                static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
  return FolderPrefix(target) + TempStem(target) + suffix;
}

namespace {

bool IsHex(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsDigits(std::string_view s) {
  if (s.empty() || s.size() > 20) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Exactly the names SafeWriteTempName makes: the prefix, 8 hex digits, the
// process id, the counter and 8 hex digits, joined by "-".
bool IsSafeWriteTempName(std::string_view name) {
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return false;
  name.remove_prefix(kTempPrefix.size());
  std::string_view parts[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t dash = name.find('-');
    if ((i < 3) != (dash != std::string_view::npos)) return false;
    parts[i] = name.substr(0, dash);
    if (i < 3) name.remove_prefix(dash + 1);
  }
  return parts[0].size() == 8 && IsHex(parts[0]) && IsDigits(parts[1]) && IsDigits(parts[2]) &&
         parts[3].size() == 8 && IsHex(parts[3]);
}

}  // namespace

bool LockSafeWriteTemp(int fd, const std::string& path) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX);
  } while (r != 0 && errno == EINTR);
  if (r != 0) return false;
  // A cleaner that took the file between its creation and the lock has
  // removed it: the name must still lead to this file.
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

void RemoveStaleSafeWriteTempsIn(const std::string& folder) {
  const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  DIR* dir = ::fdopendir(dfd);
  if (!dir) {
    ::close(dfd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (IsSafeWriteTempName(e->d_name)) names.emplace_back(e->d_name);
  const std::string prefix = folder.empty() ? std::string() : (folder.back() == '/' ? folder : folder + "/");
  for (const std::string& name : names) {
    // Never through a link, only a regular file or a folder; a writer that
    // lives holds the lock, so only a dead writer's temporary is taken.
    const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && (S_ISREG(held.st_mode) || S_ISDIR(held.st_mode)) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      if (S_ISREG(held.st_mode))
        ::unlinkat(dfd, name.c_str(), 0);
      else
        DeleteFolderRecursive(prefix + name);  // links inside are removed, never followed
    }
    ::close(fd);
  }
  ::closedir(dir);
}

void RemoveStaleSafeWriteTemps(const std::string& target) { RemoveStaleSafeWriteTempsIn(FolderOfPath(target)); }

TSafeWriteTempFolder::TSafeWriteTempFolder(const std::string& target) {
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string path = SafeWriteTempName(target);
    if (::mkdir(path.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Held until the folder is gone: the mark of a live writer to cleaners.
    if (fd_ >= 0 && LockSafeWriteTemp(fd_, path)) {
      path_ = std::move(path);
      return;
    }
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    ::rmdir(path.c_str());
  }
  errno = EEXIST;
}

TSafeWriteTempFolder::~TSafeWriteTempFolder() {
  if (!path_.empty()) DeleteFolderRecursive(path_);
  if (fd_ >= 0) ::close(fd_);
}

namespace {

bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);  // best effort: the rename is already done
  ::close(dfd);
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool ForceFolders(const std::string& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec);
}

void SetSafeWriteFaultHook(TSafeWriteFaultHook hook) { FaultHook() = std::move(hook); }

bool MayFollowLink(uid_t follower, uid_t linkOwner, uid_t folderOwner, mode_t folderMode) {
  const bool shared = (folderMode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !shared || linkOwner == follower || linkOwner == folderOwner;
}

namespace {

struct LinkRefusedText {
  std::mutex lock;
  std::string text =
      "The link \"<F>\" belongs to another user and lies in a folder everybody can write to. "
      "It is not followed; nothing was saved.";
};

LinkRefusedText& RefusedText() {
  static LinkRefusedText text;
  return text;
}

// The names of a path pushed onto a stack of names still to walk, the first
// one on top.
void PushNames(std::vector<std::string>& rest, std::string_view path) {
  const std::size_t bottom = rest.size();
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".") rest.emplace_back(name);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
  }
  std::reverse(rest.begin() + static_cast<std::ptrdiff_t>(bottom), rest.end());
}

// The path with every link on it followed, each judged in the folder that
// holds it, as the kernel judges a link it follows; a refused one throws.
// Names that do not exist (yet) are taken as written. The path as given
// when it holds no link; "" with errno set when the links cannot be
// followed (a loop, an unreadable link).
std::string ResolveLinksForWrite(const std::string& path) {
  std::vector<std::string> rest;
  PushNames(rest, path);
  std::string done;  // the part walked, without links: "" for the root
  if (path.front() != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return path;  // the system resolves it, unjudged as before
    done = cwd;
    std::free(cwd);
    if (done == "/") done.clear();
  }
  bool linked = false, missing = false;
  for (int links = 0; !rest.empty();) {
    const std::string name = std::move(rest.back());
    rest.pop_back();
    if (name == "..") {
      done.erase(done.empty() ? 0 : done.rfind('/'));
      continue;
    }
    std::string next = done + "/" + name;
    struct stat lst {};
    if (!missing && ::lstat(next.c_str(), &lst) != 0) missing = true;
    if (missing || !S_ISLNK(lst.st_mode)) {
      done = std::move(next);
      continue;
    }
    if (++links > 40) {  // the kernel's limit
      errno = ELOOP;
      return {};
    }
    struct stat folder {};
    if (::stat(done.empty() ? "/" : done.c_str(), &folder) != 0) return {};
    if (!MayFollowLink(::geteuid(), lst.st_uid, folder.st_uid, folder.st_mode))
      throw FileError(SafeWriteLinkRefusedMessage(next));
    char to[PATH_MAX];
    const ssize_t n = ::readlink(next.c_str(), to, sizeof to);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof to)) {
      if (n >= 0) errno = ENAMETOOLONG;
      return {};
    }
    if (to[0] == '/') done.clear();
    PushNames(rest, std::string_view(to, static_cast<std::size_t>(n)));
    linked = true;
  }
  if (!linked) return path;
  return done.empty() ? "/" : done;
}

}  // namespace

void SetSafeWriteLinkRefusedText(std::string text) {
  LinkRefusedText& t = RefusedText();
  const std::lock_guard<std::mutex> hold(t.lock);
  t.text = std::move(text);
}

std::string SafeWriteLinkRefusedMessage(const std::string& link) {
  LinkRefusedText& t = RefusedText();
  std::string message;
  {
    const std::lock_guard<std::mutex> hold(t.lock);
    message = t.text;
  }
  const std::size_t at = message.find("<F>");
  if (at == std::string::npos)
    message += " " + link;
  else
    message.replace(at, 3, link);
  return message;
}

TSafeFileWriter::TSafeFileWriter(std::string targetPath) : target_(std::move(targetPath)) {}

TSafeFileWriter::~TSafeFileWriter() { Abort(); }

bool TSafeFileWriter::Open(bool keepExisting, bool createFolders) {
  Abort();
  written_ = 0;
  if (target_.empty() || target_.back() == '/') return false;

  // The links are followed once, here, and the writer keeps to the path
  // found: what a link leads to is replaced, never the link.
  std::string path = ResolveLinksForWrite(target_);
  if (path.empty()) return false;
  if (createFolders) {
    const std::string folder = FolderOfPath(path);
    struct stat fst {};
    if (!folder.empty() && ::stat(folder.c_str(), &fst) != 0) {
      if (!ForceFolders(folder)) return false;
      // A link put in place of a folder being made is judged as well.
      path = ResolveLinksForWrite(path);
      if (path.empty()) return false;
    }
  }
  target_ = std::move(path);

  // Not followed any more: a link there now came after the walk.
  struct stat st {};
  bool exists = ::lstat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;

  int src = -1;
  if (exists && keepExisting) {
    src = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (src < 0) return false;
    struct stat sst {};
    if (::fstat(src, &sst) != 0 || !S_ISREG(sst.st_mode)) {
      ::close(src);
      return false;
    }
  }

  // The mode 0666 lets the umask decide for a new file, as a plain create
  // would; an existing file keeps its mode.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = SafeWriteTempName(target_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
    // Held until the writer ends: the mark of a live writer to cleaners.
    if (fd_ >= 0 && !LockSafeWriteTemp(fd_, temp_)) {
      ::close(std::exchange(fd_, -1));
      ::unlink(temp_.c_str());
    }
  }
  if (fd_ < 0) {
    temp_.clear();
    if (src >= 0) ::close(src);
    return false;
  }
  if (exists) {
    ::fchmod(fd_, st.st_mode & 07777);
    // Keeping the owner needs privileges; without them the file is ours.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
    }
  }

  if (src >= 0) {
    std::unique_ptr<char[]> buf(new char[limits::kFileChunkBytes]);
    for (;;) {
      ssize_t r = ::read(src, buf.get(), limits::kFileChunkBytes);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        ::close(src);
        Abort();
        return false;
      }
      if (r == 0) break;
      try {
        Write(std::string_view(buf.get(), static_cast<std::size_t>(r)));
      } catch (...) {
        ::close(src);
        throw;
      }
    }
    ::close(src);
  }
  return true;
}

void TSafeFileWriter::Fail(const std::string& what, int err) {
  Abort();
  throw FileError(what + " \"" + target_ + "\": " + std::strerror(err));
}

void TSafeFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError("write to a file that is not open: \"" + target_ + "\"");
  while (!bytes.empty()) {
    std::size_t n = std::min(bytes.size(), limits::kWriteChunkBytes);
    if (FaultHook() && FaultHook()(written_)) Fail("cannot write", EIO);
    if (!WriteAll(fd_, bytes.data(), n)) Fail("cannot write", errno);
    written_ += n;
    bytes.remove_prefix(n);
  }
}

void TSafeFileWriter::Commit(const std::function<void()>& whileFlushing) { DoCommit(whileFlushing, nullptr); }

bool TSafeFileWriter::CommitUnlessStopped(const std::atomic<bool>& stop) { return DoCommit({}, &stop); }

bool TSafeFileWriter::DoCommit(const std::function<void()>& whileFlushing, const std::atomic<bool>* stop) {
  if (fd_ < 0) throw FileError("commit of a file that is not open: \"" + target_ + "\"");
  if (FaultHook() && FaultHook()(written_)) Fail("cannot write", EIO);
  int flushError = 0;
  if (whileFlushing) {
    auto flushed = std::async(std::launch::async, [fd = fd_] { return ::fsync(fd) == 0 ? 0 : errno; });
    while (flushed.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) whileFlushing();
    flushError = flushed.get();
  } else if (::fsync(fd_) != 0) {
    flushError = errno;
  }
  if (flushError != 0) Fail("cannot flush", flushError);
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) Fail("cannot close", errno);
  // The last moment a cancel keeps the old file: the rename, once begun,
  // ends with the new one in place.
  if (stop && stop->load()) {
    Abort();
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail("cannot replace", errno);
  temp_.clear();
  SyncFolder(FolderOfPath(target_));
  RemoveStaleSafeWriteTemps(target_);
  return true;
}

void TSafeFileWriter::Abort() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool SafeWriteFile(const std::string& path, std::string_view bytes, bool createFolders) {
  TSafeFileWriter w(path);
  if (!w.Open(false, createFolders)) return false;
  w.Write(bytes);
  w.Commit();
  return true;
}

// ---- Saving onto a share -------------------------------------------------------

namespace {

std::string StagingRoot() {
  std::error_code ec;
  std::string root = std::filesystem::temp_directory_path(ec).string();
  if (ec || root.empty()) root = "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // What saves killed midway left here goes once per run.
  static std::once_flag swept;
  std::call_once(swept, [&] { RemoveStaleSafeWriteTempsIn(root); });
  return root;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() || name == "." || name == ".." ? std::string("file") : name;
}

// One safe write of target fed by feed(writer), which returns false when
// stopped. Every failure is an answer, never an exception.
template <typename Feed>
TPlaceResult Place(const std::string& target, bool createFolders, const std::atomic<bool>* stop, Feed feed) {
  TPlaceResult result;
  const auto stopped = [&] { return stop && stop->load(); };
  try {
    TSafeFileWriter w(target);
    errno = 0;
    if (!w.Open(false, createFolders)) {
      result.Err = errno;
      return result;
    }
    if (stopped() || !feed(w)) {
      result.Cancelled = true;
      return result;
    }
    const bool committed = stop ? w.CommitUnlessStopped(*stop) : (w.Commit(), true);
    if (!committed) {
      result.Cancelled = true;
      return result;
    }
    result.Ok = true;
  } catch (const std::exception& e) {
    result.Err = errno;
    result.Error = e.what();
  }
  return result;
}

template <typename Query>
TPlaceResult AwaitPlacing(const std::string& target, Query query) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::optional<TPlaceResult> answer = AwaitFs<TPlaceResult>(target, [stop, query = std::move(query)] {
    return query(stop.get());
  });
  if (answer) return std::move(*answer);
  // The worker, wherever it waits, sees this at its next step.
  stop->store(true);
  TPlaceResult cancelled;
  cancelled.Cancelled = true;
  return cancelled;
}

}  // namespace

TStagedFile::TStagedFile(std::string target) : target_(std::move(target)) {
  folder_ = std::make_unique<TSafeWriteTempFolder>(StagingRoot() + "/" + BaseName(target_));
  if (!folder_->Path().empty()) path_ = folder_->Path() + "/" + BaseName(target_);
}

std::string TStagedFile::NamingTarget(std::string text) const {
  if (path_.empty()) return text;
  for (std::size_t at = text.find(path_); at != std::string::npos; at = text.find(path_, at + target_.size()))
    text.replace(at, path_.size(), target_);
  return text;
}

TPlaceResult PlaceFileOnto(const std::string& source, const std::string& target, bool createFolders,
                           const std::atomic<bool>* stop) {
  return Place(target, createFolders, stop, [&](TSafeFileWriter& w) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("cannot open \"" + source + "\": " + std::strerror(errno));
    std::unique_ptr<char[]> buf(new char[limits::kWriteChunkBytes]);
    for (;;) {
      if (stop && stop->load()) {
        ::close(fd);
        w.Abort();
        return false;
      }
      const ssize_t n = ::read(fd, buf.get(), limits::kWriteChunkBytes);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        ::close(fd);
        throw FileError("cannot read \"" + source + "\": " + std::strerror(err));
      }
      if (n == 0) break;
      try {
        w.Write(std::string_view(buf.get(), static_cast<std::size_t>(n)));
      } catch (...) {
        ::close(fd);
        throw;
      }
    }
    ::close(fd);
    return true;
  });
}

TPlaceResult PlaceBytesOnto(std::string_view bytes, const std::string& target, bool createFolders,
                            const std::atomic<bool>* stop) {
  return Place(target, createFolders, stop, [&](TSafeFileWriter& w) {
    while (!bytes.empty()) {
      if (stop && stop->load()) {
        w.Abort();
        return false;
      }
      const std::size_t n = std::min(bytes.size(), limits::kWriteChunkBytes);
      w.Write(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
    return true;
  });
}

namespace {
void Explain(TPlaceResult& r, const std::string& target, const TPlaceReason& reason) {
  if (!r.Ok && !r.Cancelled && r.Error.empty() && reason) r.Error = reason(target, r.Err);
}
}  // namespace

TPlaceResult AwaitPlaceStaged(std::shared_ptr<const TStagedFile> staged, bool createFolders, TPlaceReason reason) {
  const std::string target = staged->Target();
  // Handed over whole: the worker lets it go once placed, before it answers,
  // so its folder is removed there. Unlinking a list of a million lines
  // held the window's thread 45 ms on a busy core.
  auto held = std::make_shared<std::shared_ptr<const TStagedFile>>(std::move(staged));
  return AwaitPlacing(target, [held, createFolders, reason](const std::atomic<bool>* stop) {
    const std::shared_ptr<const TStagedFile> staged = std::move(*held);
    TPlaceResult placed = PlaceFileOnto(staged->Path(), staged->Target(), createFolders, stop);
    Explain(placed, staged->Target(), reason);
    placed.Error = staged->NamingTarget(std::move(placed.Error));
    return placed;
  });
}

TPlaceResult AwaitPlaceBytes(const std::string& target, std::string bytes, bool createFolders, TPlaceReason reason) {
  auto held = std::make_shared<const std::string>(std::move(bytes));
  return AwaitPlacing(target, [held, target, createFolders, reason](const std::atomic<bool>* stop) {
    TPlaceResult placed = PlaceBytesOnto(*held, target, createFolders, stop);
    Explain(placed, target, reason);
    return placed;
  });
}

}  // namespace qb
