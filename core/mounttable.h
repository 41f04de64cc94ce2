// Which mounted file system a path lies on, from the kernel's mount table
// (/proc/self/mountinfo), without touching the path itself: a stat of a
// path on a hung network or FUSE mount may never return, the table is
// read from the kernel alone. The number is the mount's (a btrfs
// subvolume's stat may name another): compare it only with numbers from
// this table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class TMountTable {
 public:
  // The process's mounts now; empty when the table cannot be read.
  static TMountTable Current();
  // Parses the text of a mountinfo file (tests give their own).
  static TMountTable FromMountInfo(std::string_view text);
  // A mount at point (absolute, no trailing "/" but for "/") whose file
  // system has the device number device (st_dev); a later one over the
  // same point hides the earlier, as the kernel's does.
  void Add(std::string point, std::uint64_t device);
  // The device of the file system the absolute path lies on by its text
  // (symbolic links are not followed); 0 when no mount covers it.
  std::uint64_t DeviceOf(std::string_view path) const;

 private:
  struct TMount {
    std::string Point;
    std::uint64_t Device = 0;
  };
  std::vector<TMount> mounts_;
};

}  // namespace qb
