/*
 * Checks how mount table text becomes entries, how a path finds the mount it lies on, and how far
 * one hanging path silences others. ParseMountInfo turns lines into entries, CoveringMount picks
 * one of them for a path, and SilenceScopeOf widens a path to its whole mount when the file system
 * type may go silent. Parsing and matching are tested on made-up lines and tables. The remaining
 * tests read the live table or use a hung mount, so their expected values are worked out from the
 * machine at run time.
 */
#include "core/mounttable.h"

#include <gtest/gtest.h>

#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

namespace qb {
namespace {

TEST(MountTable, MountInfoLinesGiveUnescapedPointsTypesAndDevices) {
  struct Case {
    const char* what;
    const char* line;
    std::vector<TMountEntry> want;
  };
  // The doubled backslashes put a single one into the line, so the parser sees \040 and turns
  // octal 40, decimal 32, into a blank. In the last escape case neither \9b nor the two-digit \04
  // has three octal digits, so both stay as text. The device comes from the third field: 98:0 is
  // makedev(98, 0).
  const Case cases[] = {
      {"plain, one optional field", "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw",
       {{"/mnt/parent", "ext3", makedev(98, 0)}}},
      {"no optional field", "21 27 0:20 / /proc rw,relatime - proc proc rw", {{"/proc", "proc", makedev(0, 20)}}},
      {"several optional fields", "40 1 0:33 / /media/usb rw shared:5 master:2 propagate_from:1 - vfat /dev/sdb1 rw",
       {{"/media/usb", "vfat", makedev(0, 33)}}},
      {"blank, tab and backslash escaped",
       "50 1 0:40 / /media/My\\040Disk\\011x\\134y rw - fuse.sshfs me@host:/a\\040b rw",
       {{"/media/My Disk\tx\\y", "fuse.sshfs", makedev(0, 40)}}},
      {"newline escaped", "51 1 0:41 / /mnt/a\\012b rw - nfs4 srv:/x rw", {{"/mnt/a\nb", "nfs4", makedev(0, 41)}}},
      {"a backslash not followed by octal digits stays",
       "52 1 0:42 / /mnt/a\\9b\\04 rw - nfs srv:/y rw", {{"/mnt/a\\9b\\04", "nfs", makedev(0, 42)}}},
      {"no separator", "53 1 0:43 / /mnt/x rw shared:1 ext4 /dev/sda rw", {}},
      {"cut short after the separator", "54 1 0:44 / /mnt/y rw - ext4", {}},
      {"too few fields", "55 1 0:45 /", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TMountEntry> got = ParseMountInfo(c.line);
    // Must stop here on a mismatch, since the loop indexes want by the size of got. A malformed
    // line expects no entry at all, rather than one with empty fields.
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].MountPoint, c.want[i].MountPoint);
      EXPECT_EQ(got[i].FsType, c.want[i].FsType);
      EXPECT_EQ(got[i].Device, c.want[i].Device);
    }
  }
}

TEST(MountTable, LinesKeepTheirOrderAndABadLineCostsOnlyItself) {
  // The bad line sits between good ones, so a parser that stopped at it would return one entry
  // instead of three.
  const std::vector<TMountEntry> got = ParseMountInfo(
      "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "garbage\n"
      "2 1 0:5 / /mnt/b rw - tmpfs tmpfs rw\n"
      "3 1 0:6 / /mnt/c rw - tmpfs tmpfs rw");  // no newline at the end
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].MountPoint, "/");
  EXPECT_EQ(got[1].MountPoint, "/mnt/b");
  EXPECT_EQ(got[2].MountPoint, "/mnt/c");
}

TEST(MountTable, ThisMachinesTableHasTheRoot) {
  bool root = false;
  for (const TMountEntry& m : ReadMountTable()) root = root || m.MountPoint == "/";
  EXPECT_TRUE(root);
}

TEST(MountTable, APathLiesOnTheLongestMountPointThatCoversIt) {
  // The devices 1 to 5 are mere labels here; the checks compare mount points.
  const std::vector<TMountEntry> table = {
      {"/", "ext4", 1},         {"/mnt/nfs", "nfs4", 2},        {"/mnt/nfs/inner", "ext4", 3},
      {"/mnt/nfsx", "ext4", 4}, {"/media/My Disk", "vfat", 5},
  };
  struct Case {
    const char* path;
    const char* want;
  };
  const Case cases[] = {
      {"/mnt/nfs/file", "/mnt/nfs"},
      {"/mnt/nfs", "/mnt/nfs"},
      {"/mnt/nfs/", "/mnt/nfs"},
      {"/mnt/nfs/inner/deep/x", "/mnt/nfs/inner"},
      {"/mnt/nfsx/file", "/mnt/nfsx"},  // a common prefix is not a covering folder
      {"/mnt/nf", "/"},
      {"/media/My Disk/a b", "/media/My Disk"},
      {"/home/u/f", "/"},
      {"/", "/"},
  };
  // /mnt/nfs/inner/deep/x lies under three of the points, and the longest wins. /mnt/nf lies under
  // the root alone, although it is a prefix of two other points.
  for (const Case& c : cases) {
    const TMountEntry* e = CoveringMount(table, c.path);
    ASSERT_NE(e, nullptr) << c.path;
    EXPECT_EQ(e->MountPoint, c.want) << c.path;
  }
  // Not even the root covers a relative path.
  EXPECT_EQ(CoveringMount(table, "relative/path"), nullptr);
}

TEST(MountTable, TheCachedTableSeesAMountMadeAfterItWasRead) {
  test::TempDir d;
  SilenceScopeOf(d.path() + "/x");  // the table is read now
  // Made after the lookup above: in the reverse order the first read could already hold the mount,
  // and the test would show nothing about a table that has gone stale.
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  EXPECT_EQ(SilenceScopeOf(mount.File("stathang.txt")), mount.Path());
}

TEST(MountTable, DeviceOfAPathByTheLongestMountOverIt) {
  // A blank in a point, a point that is a prefix of a longer name, a mount
  // over an earlier one at the same point.
  TMountTable t;
  t.Add("/", makedev(8, 1));
  t.Add("/mnt/hung", makedev(0, 40));
  t.Add("/mnt/my disk", makedev(0, 41));
  t.Add("/mnt/hung/inner", makedev(0, 42));
  t.Add("/srv", makedev(0, 43));
  // The later mount hides the earlier one at the same point, so /srv/x must give 0:44 and not
  // 0:43.
  t.Add("/srv", makedev(0, 44));
  const struct {
    const char* path;
    std::uint64_t device;
  } cases[] = {
      {"/home/u/a.txt", makedev(8, 1)},         {"/mnt/hung", makedev(0, 40)},
      {"/mnt/hung/hang.txt", makedev(0, 40)},   {"/mnt/hungry/a", makedev(8, 1)},
      {"/mnt/my disk/a", makedev(0, 41)},       {"/mnt/hung/inner/b", makedev(0, 42)},
      {"/srv/x", makedev(0, 44)},               {"relative/path", 0},
  };
  // /mnt/hungry/a falls back to the root's 8:1, because /mnt/hung is followed by "r" and not by a
  // slash. A path that no mount covers gives device 0.
  for (const auto& c : cases) EXPECT_EQ(t.DeviceOf(c.path), c.device) << c.path;
}

// Kernel file systems only: a btrfs subvolume's stat names a device of its
// own that the table does not list.
TEST(MountTable, TheProcessTableAgreesWithStat) {
  ASSERT_NE(ResolvedMountOf("/").Device, 0u);
  for (const char* path : {"/proc/self", "/dev"}) {
    struct stat st{};
    ASSERT_EQ(::stat(path, &st), 0) << path;
    EXPECT_EQ(ResolvedMountOf(path).Device, static_cast<std::uint64_t>(st.st_dev)) << path;
  }
}

TEST(MountTable, OnlyAMountThatMayGoSilentSilencesItsOtherPaths) {
  const struct {
    const char* type;
    bool silent;
  } cases[] = {{"nfs", true},   {"nfs4", true},  {"cifs", true},       {"fuse.sshfs", true},
               {"fuse", true},  {"fuseblk", true}, {"9p", true},       {"ext4", false},
               {"btrfs", false}, {"tmpfs", false}, {"overlay", false},  {"", false}};
  // The silent types are network file systems and those of the fuse family. An unknown, empty type
  // counts as one that answers.
  for (const auto& c : cases) EXPECT_EQ(MayGoSilent(c.type), c.silent) << c.type;
  // A local disk: a call that hangs there went through a link, so only its
  // own path is silenced.
  test::TempDir d;
  const std::string local = d.path() + "/x";
  const std::vector<TMountEntry> table = ReadMountTable();
  const TMountEntry* e = CoveringMount(table, local);
  ASSERT_NE(e, nullptr);
  // The temporary folder may itself lie on a network mount, so the expected scope follows from the
  // type found: the whole mount if it may go silent, else the path alone.
  EXPECT_EQ(SilenceScopeOf(local), MayGoSilent(e->FsType) ? e->MountPoint : local) << e->FsType;
  // A folder asked as "x/" and as "x" is one scope.
  EXPECT_EQ(SilenceScopeOf(local + "/"), SilenceScopeOf(local));
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  // One hanging file stands for its whole mount here, unlike on a local disk.
  EXPECT_EQ(SilenceScopeOf(mount.File("hang.txt")), mount.Path());
  // Only its own folder is the share's mount point; nothing is asked.
  EXPECT_TRUE(IsMountPointThatMayGoSilent(mount.Path()));
  // A trailing slash does not make it another folder.
  EXPECT_TRUE(IsMountPointThatMayGoSilent(mount.Path() + "/"));
  EXPECT_FALSE(IsMountPointThatMayGoSilent(mount.File("dir")));
  EXPECT_FALSE(IsMountPointThatMayGoSilent(d.path()));
}

}  // namespace
}  // namespace qb
