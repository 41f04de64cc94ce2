// The mount table: which file system a path lies on, by its text alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "core/mounttable.h"

namespace qb {
namespace {

TEST(MountTable, DeviceOfAPathByTheLongestMountOverIt) {
  // An escaped blank in a point, a point that is a prefix of a longer name,
  // a mount over an earlier one at the same point.
  const TMountTable t = TMountTable::FromMountInfo(
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /mnt/hung rw - fuse.x x rw\n"
      "31 22 0:41 / /mnt/my\\040disk rw - ext4 /dev/sdb1 rw\n"
      "32 30 0:42 / /mnt/hung/inner rw - tmpfs t rw\n"
      "33 22 0:43 / /srv rw - ext4 a rw\n"
      "34 22 0:44 / /srv rw - ext4 b rw\n"
      "broken line\n");
  const struct {
    const char* path;
    std::uint64_t device;
  } cases[] = {
      {"/home/u/a.txt", makedev(8, 1)},         {"/mnt/hung", makedev(0, 40)},
      {"/mnt/hung/hang.txt", makedev(0, 40)},   {"/mnt/hungry/a", makedev(8, 1)},
      {"/mnt/my disk/a", makedev(0, 41)},       {"/mnt/hung/inner/b", makedev(0, 42)},
      {"/srv/x", makedev(0, 44)},               {"relative/path", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(t.DeviceOf(c.path), c.device) << c.path;
}

// Kernel file systems only: a btrfs subvolume's stat names a device of its
// own that the table does not list.
TEST(MountTable, TheProcessTableAgreesWithStat) {
  const TMountTable t = TMountTable::Current();
  ASSERT_NE(t.DeviceOf("/"), 0u);
  for (const char* path : {"/proc/self", "/dev"}) {
    struct stat st{};
    ASSERT_EQ(::stat(path, &st), 0) << path;
    EXPECT_EQ(t.DeviceOf(path), static_cast<std::uint64_t>(st.st_dev)) << path;
  }
}

}  // namespace
}  // namespace qb
