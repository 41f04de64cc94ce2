// The mount table as the kernel lists it (/proc/self/mountinfo), read
// without asking any mounted file system for anything: a stat or statvfs of
// a path on a mount whose server stopped answering (NFS, SSHFS, SMB, FUSE)
// waits for as long as the server is silent; the table comes from the
// kernel alone. Paths are matched by their text: links are not followed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

struct TMountEntry {
  std::string MountPoint;  // unescaped: "\040" is a blank again
  std::string FsType;      // "ext4", "nfs4", "fuse.sshfs", ...
  // The mount's device number (st_dev of its files; a btrfs subvolume's
  // stat may name another): compare it only with numbers from this table.
  std::uint64_t Device = 0;
};

// The entries of mountinfo text in its order; malformed lines are skipped.
std::vector<TMountEntry> ParseMountInfo(std::string_view text);
// This process's mount table; empty when it cannot be read.
std::vector<TMountEntry> ReadMountTable();

// The entry an absolute path lies on by its letters alone (no file system
// is asked): the covering one with the longest point, the later among equal
// ones (a mount over another at the same point hides it); null when none.
const TMountEntry* CoveringMount(const std::vector<TMountEntry>& entries, std::string_view path);

// Whether a file system of this type can stop answering for good while it
// stays mounted: a network or FUSE one. A local disk answers, slowly at
// worst; a call on it that never returns went through a link elsewhere.
bool MayGoSilent(std::string_view fsType);
// Whether path lies on a mount that may go silent (by the cached table).
bool MayGoSilentAt(const std::string& path);
// Whether path is the mount point itself of such a mount.
bool IsMountPointThatMayGoSilent(const std::string& path);
// What a call on path that does not answer tells about other paths: its
// mount point when that mount may go silent, else the path alone (so that
// a link from a local disk into a dead share does not silence the disk).
// A relative path is taken from the working folder. The process's table is
// cached and read again when the kernel reports a change. By the path's
// letters: a link is not followed (see ResolvedSilenceScopeOf).
std::string SilenceScopeOf(const std::string& path);

// The path as the kernel resolves it, as far as local file systems tell:
// links on local mounts are followed (lstat, readlink), "." and ".." are
// taken on the resolved folder; from the first component that lies on a
// mount that may go silent the rest is kept as text, so that mount is never
// asked. Absolute (a relative path is taken from the working folder), no
// trailing "/" but for "/". Stops following after 40 links.
// It calls the file system: a worker's call, never the GUI thread's.
std::string ResolveLocalLinks(const std::string& path);
// SilenceScopeOf of the resolved path: a file reached through a local link
// into a share has the share's scope; a local file has its own path. The
// folder part of the last resolution is kept per thread, so a run of paths
// in one folder costs one lstat each. A worker's call.
std::string ResolvedSilenceScopeOf(const std::string& path);
// The mount entry (from the cached table) of where the path resolves to; a
// worker's call. Device is that of the file's mount, not of the path's text.
TMountEntry ResolvedMountOf(const std::string& path);

// The table as devices, for the reader threads: which device a path lies
// on, found once per pass without a stat that could hang.
class TMountTable {
 public:
  // A mount at point (absolute, no trailing "/" but for "/") whose file
  // system has the device number device (st_dev); a later one over the
  // same point hides the earlier, as the kernel's does.
  void Add(std::string point, std::uint64_t device);
  // The device of the file system the absolute path lies on by its text
  // (symbolic links are not followed); 0 when no mount covers it.
  std::uint64_t DeviceOf(std::string_view path) const;

 private:
  std::vector<TMountEntry> mounts_;
};

}  // namespace qb
