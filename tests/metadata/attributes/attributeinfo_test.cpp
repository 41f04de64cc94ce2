/*
 * Checks what TAttributeInfo reports for files on disk: the link held in a shortcut, the star
 * rating, and whether a rating could be read at all. The tests that need files make them in a
 * temporary folder of their own, read them by path and compare the getters, partly with one object
 * for several files to show that nothing is left over. Two free functions, for rating conversion
 * and for attribute flags, are called directly.
 */
#include "metadata/attributes/attributeinfo.h"

#include <sys/xattr.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/shell.h"
#include "tests/support/shell_link.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

TEST(AttributeInfo, ReadsByExtensionAndAcceptsFolders) {
  test::TempDir dir;
  test::WriteFile(dir.file("site.url"), "[InternetShortcut]\r\nURL=https://example.org/a?b=1\r\n");
  test::WriteFile(dir.file("lower.URL"), "[InternetShortcut]\nURL=http://lower.example\n");
  test::WriteFile(dir.file("nosection.url"), "[Other]\nURL=http://wrong.example\n");
  test::WriteFile(dir.file("notes.txt"), "text");
  test::WriteFile(dir.file("song.mp3"), "ID3");
  ASSERT_EQ(mkdir(dir.file("Photos.JPG").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("links.url").c_str(), 0755), 0);
  // A plain open of a FIFO for reading blocks until a writer comes, so a reader that opened either
  // pipe would hang this test instead of failing it.
  ASSERT_EQ(mkfifo(dir.file("pipe.url").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.file("pipe.mp3").c_str(), 0600), 0);
  // ratingRead: a rating was asked and answered (0 stars here: none set);
  // no other file has one, not even 0 stars.
  const struct {
    const char* name;
    bool result;
    const char* link;
    bool ratingRead;
  } rows[] = {
      {"site.url", true, "https://example.org/a?b=1", false},
      {"lower.URL", true, "http://lower.example", false},
      {"nosection.url", true, "", false},
      {"notes.txt", true, "", false},
      {"song.mp3", true, "", true},
      {"Photos.JPG", true, "", true},  // a folder counts as existing
      {"links.url", true, "", false},  // a folder is never read as a file
      {"pipe.url", true, "", false},   // exists, but a FIFO is never opened
      {"pipe.mp3", true, "", false},
      {"missing.url", false, "", false},
      {"missing.mp3", false, "", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TAttributeInfo a;
    // ReadFromFile must leave Tag alone: the 9 has to survive each read, a failed one too.
    a.Tag = 9;
    EXPECT_EQ(a.ReadFromFile(dir.file(r.name)), r.result);
    EXPECT_EQ(a.FileName(), dir.file(r.name));
    EXPECT_EQ(a.Link(), r.link);
    EXPECT_EQ(a.Rating(), 0);
    EXPECT_EQ(a.RatingRead(), r.ratingRead);
    EXPECT_EQ(a.Tag, 9);
  }
}

TEST(AttributeInfo, OneObjectReadsSeveralFiles) {
  test::TempDir dir;
  test::WriteFile(dir.file("a.url"), "[InternetShortcut]\nURL=http://a.example\n");
  test::WriteFile(dir.file("b.txt"), "");
  // The constructor that takes a path reads at once; no ReadFromFile call is needed before Link().
  TAttributeInfo a(dir.file("a.url"));
  EXPECT_EQ(a.Link(), "http://a.example");
  EXPECT_TRUE(a.ReadFromFile(dir.file("b.txt")));
  EXPECT_EQ(a.Link(), "");  // reset between files
}

TEST(AttributeInfo, LinkTargetAndRatingThroughTheShellHelpers) {
  test::TempDir dir;
  test::WriteFile(dir.file("data.LNK"), test::BuildLink({"", "C:\\Data\\a.txt", u"", "", ""}));
  TAttributeInfo a(dir.file("data.LNK"));
  EXPECT_EQ(a.Link(), "C:\\Data\\a.txt");
  EXPECT_EQ(a.Rating(), 0);
  test::WriteFile(dir.file("broken.lnk"), "L\0\0\0 damaged");
  EXPECT_TRUE(a.ReadFromFile(dir.file("broken.lnk")));
  EXPECT_EQ(a.Link(), "");

  test::WriteFile(dir.file("song.mp3"), "ID3");
  test::WriteFile(dir.file("notes.txt"), "x");
  ASSERT_EQ(mkdir(dir.file("Photos.JPG").c_str(), 0755), 0);
  // The stored value counts half stars, so "8" is 4 stars and "10" is 5. Not every file system
  // takes user attributes; this first call finds out, and the later ones may then assert.
  QB_REQUIRE_CAPABILITY(::setxattr(dir.file("song.mp3").c_str(), "user.baloo.rating", "8", 1, 0) == 0,
                        "user extended attributes on " + dir.path());
  ASSERT_EQ(::setxattr(dir.file("Photos.JPG").c_str(), "user.baloo.rating", "10", 2, 0), 0);
  // notes.txt gets a valid rating too, so that the 0 expected below can come only from its
  // extension.
  ASSERT_EQ(::setxattr(dir.file("notes.txt").c_str(), "user.baloo.rating", "10", 2, 0), 0);
  EXPECT_TRUE(a.ReadFromFile(dir.file("song.mp3")));
  EXPECT_EQ(a.Rating(), 4);
  EXPECT_TRUE(a.ReadFromFile(dir.file("Photos.JPG")));  // a folder is asked like a file
  EXPECT_EQ(a.Rating(), 5);
  EXPECT_TRUE(a.ReadFromFile(dir.file("notes.txt")));  // not a rated extension
  EXPECT_EQ(a.Rating(), 0);
  EXPECT_FALSE(a.RatingRead());
  // An attribute that cannot be asked is no rating of 0 stars (for root,
  // who reads it anyway, the rating).
  ASSERT_EQ(::chmod(dir.file("song.mp3").c_str(), 0), 0);
  // Mode 0 does not stop root, so the expectations follow what this process can really read.
  const bool privileged = ::access(dir.file("song.mp3").c_str(), R_OK) == 0;
  EXPECT_TRUE(a.ReadFromFile(dir.file("song.mp3")));
  EXPECT_EQ(a.RatingRead(), privileged);
  EXPECT_EQ(a.Rating(), privileged ? 4 : 0);
}

TEST(AttributeInfo, StarsFromTheHundredScale) {
  // The rows stand on both sides of each step: 0|1, 11|12, 35|36, 66|67 and 85|86. Values outside
  // the scale are clamped, -3 to no star and 250 to 5.
  const std::pair<int, int> rows[] = {{-3, 0}, {0, 0}, {1, 1}, {11, 1}, {12, 2}, {25, 2}, {35, 2}, {36, 3},
                                      {50, 3}, {66, 3}, {67, 4}, {75, 4}, {85, 4}, {86, 5}, {99, 5}, {250, 5}};
  for (auto [r, stars] : rows) EXPECT_EQ(ShellRatingToStars(r), stars) << r;
}

TEST(AttributeInfo, LinuxReadingOfFileAttributes) {
  test::TempDir dir;
  test::WriteFile(dir.file("plain"), "x");
  test::WriteFile(dir.file(".hidden"), "x");
  test::WriteFile(dir.file("locked"), "x");
  ASSERT_EQ(chmod(dir.file("locked").c_str(), 0444), 0);
  ASSERT_EQ(symlink("plain", dir.file("link").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file(".config").c_str(), 0755), 0);
  test::WriteFile(dir.file("holes"), "");
  // Growing an empty file to 64 MiB without writing leaves a hole: a large size with hardly any
  // blocks behind it.
  ASSERT_EQ(truncate(dir.file("holes").c_str(), 64 << 20), 0);

  TFileAttributeFlags f;
  ASSERT_TRUE(ReadFileAttributeFlags(dir.file("plain"), f));
  EXPECT_TRUE(f.Normal);
  ASSERT_TRUE(ReadFileAttributeFlags(dir.file(".hidden"), f));
  EXPECT_TRUE(f.Hidden);
  // The same f was Normal two calls earlier, so this also shows that old flags are cleared.
  EXPECT_FALSE(f.Normal);
  ASSERT_TRUE(ReadFileAttributeFlags(dir.file("locked"), f));
  EXPECT_TRUE(f.ReadOnly);
  ASSERT_TRUE(ReadFileAttributeFlags(dir.file("link"), f));
  EXPECT_TRUE(f.ReparsePoint);
  ASSERT_TRUE(ReadFileAttributeFlags(dir.file("fifo"), f));
  EXPECT_TRUE(f.System);
  // With the trailing slash the last path component is empty; the leading dot of .config must be
  // found all the same.
  ASSERT_TRUE(ReadFileAttributeFlags(dir.file(".config") + "/", f));
  EXPECT_TRUE(f.Directory);
  EXPECT_TRUE(f.Hidden);
  ASSERT_TRUE(ReadFileAttributeFlags(dir.file("holes"), f));
  EXPECT_TRUE(f.Sparse);
  EXPECT_FALSE(ReadFileAttributeFlags(dir.file("missing"), f));
  EXPECT_TRUE(ReadFileAttributeFlags(dir.path() + "/.", f));
  EXPECT_FALSE(f.Hidden);  // "." and ".." are no hidden names
}

}  // namespace
}  // namespace qb
