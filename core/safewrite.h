// Safe writing: every file the program writes goes to a temporary file in
// the target's folder and is renamed over the target only when complete.
// On any failure the old file stays as it was and the temporary is removed.
// A link on the way to a target is followed only where the system's
// protection against links planted in shared folders would follow it
// (MayFollowLink); another is refused, naming it.
// Temporaries have short names (".qbtmp-" and a hash of the target's name,
// then the writer's process id), so a target of any allowed name length can
// be saved. A writer holds an advisory lock (flock) on its temporary while
// it writes, a package writer on its temporary folder; a commit removes the
// temporaries, files and folders, in its folder that no live writer holds
// (left by a save killed midway). Nothing else is touched.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qb {

// Creates the folder and every missing level above it. True when the folder
// exists afterwards. An empty path counts as the current folder (true).
bool ForceFolders(const std::string& folder);

// The folder part of a path without the trailing "/" ("" when the path has
// no "/"; "/" for a file in the root).
std::string FolderOfPath(const std::string& path);

// Whether a link may be followed by the user follower: the rule of the
// kernel's fs.protected_symlinks, which root gets round by resolving links
// itself. In a sticky folder everybody may write to (/tmp), only a link of
// the follower or of the folder's owner; elsewhere any link.
bool MayFollowLink(uid_t follower, uid_t linkOwner, uid_t folderOwner, mode_t folderMode);

// The message of a refused link, "<F>" standing for the link's path: the
// program's language sets it (English until then).
void SetSafeWriteLinkRefusedText(std::string text);
// The message for the link at path, as a refusal gives it.
std::string SafeWriteLinkRefusedMessage(const std::string& link);

// Test hook: called before every write of a chunk with the number of bytes
// already written to the temporary file. Returning true makes that write fail
// as an I/O error would; the hook may also end the process to simulate a
// crash. An empty function removes the hook. Not for use while other threads
// write.
using TSafeWriteFaultHook = std::function<bool(std::uint64_t bytesWritten)>;
void SetSafeWriteFaultHook(TSafeWriteFaultHook hook);

// A fresh name for a temporary beside target (the prefix, the hash of the
// target's name, this process's id, a counter and a random part); the caller
// creates it with O_EXCL and tries again on EEXIST.
std::string SafeWriteTempName(const std::string& target);
// Removes the temporaries in folder ("" the current one) that no writer
// holds any more (killed during a save): files, and temporary folders with
// everything in them; those of running writers, links, and every entry
// whose name is not exactly a temporary's stay.
void RemoveStaleSafeWriteTempsIn(const std::string& folder);
// The same for the folder of target.
void RemoveStaleSafeWriteTemps(const std::string& target);
// Locks a temporary just created as fd at path for its writer (held until fd
// is closed). False when that fails or a cleaner removed the file first:
// the caller then makes a new one.
bool LockSafeWriteTemp(int fd, const std::string& path);

// A private folder beside target, for a writer that builds its output from
// several files (the XLSX and ODS packages): made under a temporary's name
// and held locked as long as this object lives, so that a save killed
// midway leaves a folder the next commit in that folder removes. The
// destructor removes the folder with its content.
class TSafeWriteTempFolder {
 public:
  // Path() is empty when no folder could be made (errno tells why).
  explicit TSafeWriteTempFolder(const std::string& target);
  ~TSafeWriteTempFolder();
  TSafeWriteTempFolder(const TSafeWriteTempFolder&) = delete;
  TSafeWriteTempFolder& operator=(const TSafeWriteTempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// One safe write of one target. Usage: Open, any number of Write, Commit.
// Destroying an uncommitted writer removes its temporary file.
class TSafeFileWriter {
 public:
  explicit TSafeFileWriter(std::string targetPath);
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Creates the temporary file beside the target. With createFolders the
  // missing folders of the target's path are created first. With
  // keepExisting the current content of the target, when it exists, is
  // copied first (appending). False, with nothing changed, when a folder or
  // the temporary cannot be created, or the target exists and is not a
  // regular file (or cannot be read for keepExisting), and when the links
  // on the way run in a loop. Links are followed: the writer replaces the
  // file a link leads to, never the link. Throws FileError, with nothing
  // changed, for a link that may not be followed (MayFollowLink), and when
  // writing the copied content fails.
  bool Open(bool keepExisting, bool createFolders);

  // Appends bytes to the temporary. Throws FileError (after removing the
  // temporary) when the write fails.
  void Write(std::string_view bytes);

  // Flushes the temporary to disk and renames it over the target. Throws
  // FileError when that fails; the temporary is removed and the target keeps
  // its old content. With whileFlushing, the flush (seconds on a slow disk)
  // runs on a thread of its own while whileFlushing is called every few
  // milliseconds on the caller's (a window turns its event loop there).
  void Commit(const std::function<void()>& whileFlushing = {});

  // Commit, unless stop turned true before the rename: then false, the
  // temporary removed and the target untouched.
  bool CommitUnlessStopped(const std::atomic<bool>& stop);

  // Removes the temporary; the target is untouched.
  void Abort() noexcept;

  const std::string& TempPath() const { return temp_; }

 private:
  [[noreturn]] void Fail(const std::string& what, int err);
  bool DoCommit(const std::function<void()>& whileFlushing, const std::atomic<bool>* stop);

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
};

// The whole content in one safe write. False when the file cannot be
// created (see TSafeFileWriter::Open); throws FileError when writing fails
// or a link on the way is refused.
bool SafeWriteFile(const std::string& path, std::string_view bytes, bool createFolders);

// ---- Saving onto a share -------------------------------------------------------
// A target may lie on a share that takes 100 ms or more per call, or never
// answers: the GUI thread makes no call there. Its writers write a staging
// file on the local temporary folder (TStagedFile), and a worker places it
// onto the target by one safe write while the window waits (AwaitPlace*).

// A private folder in the system's temporary folder (TMPDIR), under a
// temporary's name and locked like a package's folder, holding one file of
// the target's name: what a writer writes instead of the target. The folder
// goes with its content when the object goes (a worker placing it shares it).
class TStagedFile {
 public:
  explicit TStagedFile(std::string target);
  const std::string& Target() const { return target_; }
  // Empty when no folder could be made (errno tells why).
  const std::string& Path() const { return path_; }
  // text with the staging path put back to the target's: a writer's error
  // names the file the user chose.
  std::string NamingTarget(std::string text) const;

 private:
  std::string target_, path_;
  std::unique_ptr<TSafeWriteTempFolder> folder_;
};

struct TPlaceResult {
  bool Ok = false;
  bool Cancelled = false;  // the user ended the wait: the target is as it was
  int Err = 0;             // errno of the failing call
  std::string Error;       // a FileError's text (a refused link, a failed write)
};
// Why a failed placing failed, asked on the worker after the failure (it may
// stat the target): the target and the errno of the failing call.
using TPlaceReason = std::function<std::string(const std::string& target, int err)>;

// A worker's call (it may wait long on a share): the file at source, or
// bytes, onto target by one safe write. When stop turns true before the
// rename the target stays untouched and the temporary is removed (Cancelled).
TPlaceResult PlaceFileOnto(const std::string& source, const std::string& target, bool createFolders,
                           const std::atomic<bool>* stop = nullptr);
TPlaceResult PlaceBytesOnto(std::string_view bytes, const std::string& target, bool createFolders,
                            const std::atomic<bool>* stop = nullptr);

// The GUI thread's: the placing runs on a worker while the loop turns
// (AwaitFs: after a moment "Waiting for <target>…" with Cancel). A cancel
// returns at once, Cancelled; the worker stops at its next step and removes
// its temporary. reason, when given, fills Error of a failure without one,
// on the worker. The worker lets staged go before it answers: given the only
// reference, the staging folder is removed there, not on the caller's thread.
TPlaceResult AwaitPlaceStaged(std::shared_ptr<const TStagedFile> staged, bool createFolders,
                              TPlaceReason reason = {});
TPlaceResult AwaitPlaceBytes(const std::string& target, std::string bytes, bool createFolders,
                             TPlaceReason reason = {});

}  // namespace qb
