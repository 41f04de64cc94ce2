// The mount table as the kernel lists it (/proc/self/mountinfo), read
// without asking any mounted file system for anything: a statvfs of a mount
// whose server stopped answering waits for as long as the server is silent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qb {

struct TMountEntry {
  std::string MountPoint;  // unescaped: "\040" is a blank again
  std::string FsType;      // "ext4", "nfs4", "fuse.sshfs", ...
  std::string Source;      // the device or server share
};

// The entries of mountinfo text in its order; malformed lines are skipped.
std::vector<TMountEntry> ParseMountInfo(std::string_view text);
// This process's mount table; empty when it cannot be read.
std::vector<TMountEntry> ReadMountTable();

// The mount point (longest covering entry of the table) that path lies on,
// by its letters alone: no file system is asked. A relative path is taken
// from the working folder; "/" when nothing covers it. The table is cached
// and read again when the kernel reports a change.
std::string MountPointOf(const std::string& path);
// Longest covering mount point of an absolute path within entries.
std::string MountPointIn(const std::vector<TMountEntry>& entries, std::string_view path);

}  // namespace qb
