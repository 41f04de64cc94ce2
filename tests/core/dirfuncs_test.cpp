/*
 * Builds small folder trees in a temporary directory and checks the counts, listings and special
 * folder paths reported for them. In the statistics tests a flag decides whether hidden entries
 * count, and a failing call must return false with zeroed results. One test compares the counts
 * with a shell script's on a generated tree. The listing test keeps folders and symbolic links
 * apart, and the last test changes HOME and XDG_CONFIG_HOME, which the whole process shares.
 */
#include "core/dirfuncs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::TempDir;
using test::WriteFile;

// Sizes are the lengths of the texts written: 5 + 7 = 12 without the hidden file, and 12 + 3 = 15
// with it.
TEST(DirStatistics, TwoFilesAndAnEmptySubFolder) {
  TempDir d;
  WriteFile(d.file("a.txt"), "12345");
  WriteFile(d.file("b.bin"), "1234567");
  test::MakeDir(d.file("sub"));
  WriteFile(d.file(".hidden"), "123");
  for (const std::string& path : {d.path(), d.path() + "/"}) {
    TDirStatistics s;
    ASSERT_TRUE(GetDirStatistics(path, s, false));
    EXPECT_EQ(s.FilesAll, 2);
    EXPECT_EQ(s.FilesDirect, 2);
    EXPECT_EQ(s.FoldersAll, 1);
    EXPECT_EQ(s.FoldersDirect, 1);
    EXPECT_EQ(s.Depth, 1);
    EXPECT_EQ(s.TotalSize, 12);
  }
  TDirStatistics h;
  ASSERT_TRUE(GetDirStatistics(d.path(), h, true));
  EXPECT_EQ(h.FilesAll, 3);
  EXPECT_EQ(h.TotalSize, 15);
}

// The visible branch a/b/c is three levels deep, the hidden branch .h/deep/er/est four. Leaving
// out hidden entries drops that whole branch, so deep, er and est are not counted though their own
// names have no dot.
TEST(DirStatistics, DeeperLevelsCountInAllButNotDirect) {
  TempDir d;
  test::MakeDir(d.file("a"));
  test::MakeDir(d.file("a/b"));
  test::MakeDir(d.file("a/b/c"));
  WriteFile(d.file("a/b/c/f"), "xx");
  WriteFile(d.file("top"), "x");
  test::MakeDir(d.file(".h"));
  test::MakeDir(d.file(".h/deep"));
  test::MakeDir(d.file(".h/deep/er"));
  test::MakeDir(d.file(".h/deep/er/est"));
  TDirStatistics s;
  ASSERT_TRUE(GetDirStatistics(d.path(), s, false));
  EXPECT_EQ(s.FilesAll, 2);
  EXPECT_EQ(s.FilesDirect, 1);
  EXPECT_EQ(s.FoldersAll, 3);
  EXPECT_EQ(s.FoldersDirect, 1);
  EXPECT_EQ(s.Depth, 3);
  EXPECT_EQ(s.TotalSize, 3);
  // The record still holds the first result. FoldersAll must become 3 + 4 = 7 and not 3 + 7 = 10,
  // so the call has to start from zero.
  ASSERT_TRUE(GetDirStatistics(d.path(), s, true));
  EXPECT_EQ(s.FoldersAll, 7);
  EXPECT_EQ(s.FoldersDirect, 2);
  EXPECT_EQ(s.Depth, 4);

  std::int64_t files, folders, size;
  std::int32_t depth;
  // The first flag asks for deeper levels, the second for hidden entries. Without deeper levels
  // only top, with its one byte, and folder a are counted, and the depth stays at 1.
  ASSERT_TRUE(CountDirContents(d.path(), files, folders, size, depth, false, false));
  EXPECT_EQ(files, 1);
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(depth, 1);
  ASSERT_TRUE(CountDirContents(d.path(), files, folders, size, depth, true, false));
  EXPECT_EQ(files, 2);
  EXPECT_EQ(folders, 3);
  EXPECT_EQ(depth, 3);
}

TEST(DirStatistics, NotAFolderIsFalseWithZeros) {
  TempDir d;
  WriteFile(d.file("f"), "abc");
  for (const std::string& p : {d.file("f"), d.file("missing"), std::string()}) {
    TDirStatistics s;
    // Old values are put in first, so that a failing call which left the record untouched would
    // show.
    s.FilesAll = s.Depth = 7;
    EXPECT_FALSE(GetDirStatistics(p, s, true)) << p;
    EXPECT_EQ(s.FilesAll, 0);
    EXPECT_EQ(s.Depth, 0);
    EXPECT_EQ(s.TotalSize, 0);
    std::int64_t files = 5, folders = 5, size = 5;
    std::int32_t depth = 5;
    EXPECT_FALSE(CountDirContents(p, files, folders, size, depth, true, true));
    EXPECT_EQ(files + folders + size + depth, 0);
  }
}

TEST(DirStatistics, SymbolicLinkLoopEnds) {
  TempDir d;
  test::MakeDir(d.file("a"));
  WriteFile(d.file("a/f"), "1234");
  // The target is relative to the folder that holds the link, so a/link leads back to the top
  // folder, and following it blindly would enter a again and again.
  ASSERT_EQ(symlink("..", d.file("a/link").c_str()), 0);
  TDirStatistics s;
  ASSERT_TRUE(GetDirStatistics(d.path(), s, true));
  EXPECT_EQ(s.FilesAll, 1);
  EXPECT_EQ(s.TotalSize, 4);
  // Only an upper bound: folder a is level 1, and a link counted as one level more is accepted.
  EXPECT_LE(s.Depth, 2);
}

TEST(DirStatistics, NonAsciiPathsUsedAsTheyAre) {
  TempDir d;
  const std::string folder = d.file("Dokumente Jürgen ü €");
  test::MakeDir(folder);
  WriteFile(folder + "/ä.txt", "12");
  TDirStatistics s;
  ASSERT_TRUE(GetDirStatistics(folder, s, false));
  EXPECT_EQ(s.FilesAll, 1);
  EXPECT_EQ(s.TotalSize, 2);
}

// The counts equal what find gives on a generated tree with hidden parts.
TEST(DirStatistics, EqualsFindOnAGeneratedTree) {
  QB_REQUIRE(test::HaveTool("find") && test::HaveTool("awk"), "find and awk");
  TempDir d;
  const std::string t = d.file("T");
  test::MakeDir(t);
  std::mt19937 rng(21);
  std::vector<std::string> folders{t};
  for (int i = 0; i < 120; ++i) {
    // The parent may be any folder made so far, including a hidden one, so visible names also end
    // up below hidden folders.
    const std::string parent = folders[rng() % folders.size()];
    const std::string name = (rng() % 7 == 0 ? "." : "") + std::string("d") + std::to_string(i);
    folders.push_back(parent + "/" + name);
    test::MakeDir(folders.back());
  }
  for (int i = 0; i < 600; ++i) {
    const std::string parent = folders[rng() % folders.size()];
    const std::string name = (rng() % 9 == 0 ? "." : "") + std::string("f") + std::to_string(i);
    WriteFile(parent + "/" + name, std::string(rng() % 3000, 'x'));
  }
  const std::string script = std::string(QB_SOURCE_DIR) + "/tests/core/dirstats_reference.sh";
  for (bool hidden : {true, false}) {
    int status = 0;
    const std::string out =
        test::RunCommand("sh " + test::ShellQuote(script) + " " + test::ShellQuote(t) + (hidden ? "" : " nohidden"),
                         &status);
    ASSERT_EQ(status, 0) << out;
    TDirStatistics s;
    ASSERT_TRUE(GetDirStatistics(t, s, hidden));
    // The script's output is compared as text: files, folders, bytes and depth, separated by
    // blanks and ended by a line break.
    EXPECT_EQ(out, std::to_string(s.FilesAll) + " " + std::to_string(s.FoldersAll) + " " +
                       std::to_string(s.TotalSize) + " " + std::to_string(s.Depth) + "\n")
        << "hidden " << hidden;
  }
}

// A level as its listing tells it: hidden entries left out, folders and
// links apart and sorted without regard to case, links never followed (a
// dangling one and one to a file are listed as links too).
TEST(SubFolders, LevelFromTheListingLinksNotFollowed) {
  TempDir d;
  test::MakeDir(d.file("only-hidden"));
  test::MakeDir(d.file("only-hidden/.git"));
  test::MakeDir(d.file("with"));
  test::MakeDir(d.file("with/b"));
  test::MakeDir(d.file("with/B2"));
  test::MakeDir(d.file("with/a"));
  test::MakeDir(d.file("with/a/x"));
  test::MakeDir(d.file("with/.hidden"));
  WriteFile(d.file("with/file"), "");
  test::MakeDir(d.file("links"));
  ASSERT_EQ(symlink(d.file("only-hidden").c_str(), d.file("with/c-link").c_str()), 0);
  ASSERT_EQ(symlink(d.file("with/file").c_str(), d.file("links/to-file").c_str()), 0);
  ASSERT_EQ(symlink(d.file("missing").c_str(), d.file("links/Dangling").c_str()), 0);
  EXPECT_FALSE(HasSubFolders(d.file("only-hidden")));
  EXPECT_TRUE(HasSubFolders(d.file("with")));
  EXPECT_FALSE(HasSubFolders(d.file("missing")));
  // A link counts unasked: whether it leads to a folder is asked on opening.
  EXPECT_TRUE(HasSubFolders(d.file("links")));

  // Called with a trailing slash; the paths below must still hold a single one.
  const TFolderLevel with = ListFolderLevel(d.file("with") + "/");
  EXPECT_TRUE(with.Listed);
  std::vector<std::string> names;
  for (const TDirInfoRec& r : with.Folders) names.push_back(r.Name);
  // Sorting by byte value would put B2 first, since capital letters come before small ones in
  // ASCII.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "B2"}));
  EXPECT_EQ(with.Folders[0].Path, d.file("with/a"));
  ASSERT_EQ(with.Links.size(), 1u);
  EXPECT_EQ(with.Links[0].Name, "c-link");
  EXPECT_EQ(with.Links[0].Path, d.file("with/c-link"));

  const TFolderLevel links = ListFolderLevel(d.file("links"));
  EXPECT_TRUE(links.Folders.empty());
  ASSERT_EQ(links.Links.size(), 2u);
  EXPECT_EQ(links.Links[0].Name, "Dangling");
  EXPECT_EQ(links.Links[1].Name, "to-file");
  // Unlike the listing, this check follows the link: c-link leads to a folder, to-file to a file
  // and Dangling to nothing.
  EXPECT_TRUE(IsFolderPath(d.file("with/c-link")));
  EXPECT_FALSE(IsFolderPath(d.file("links/to-file")));
  EXPECT_FALSE(IsFolderPath(d.file("links/Dangling")));

  for (const std::string& p : {d.file("missing"), d.file("with/file")}) {
    const TFolderLevel none = ListFolderLevel(p);
    EXPECT_FALSE(none.Listed) << p;
    EXPECT_TRUE(none.Folders.empty() && none.Links.empty()) << p;
  }
}

TEST(SpecialFolders, DesktopOnlyWhenItExistsHomeAlways) {
  TempDir d;
  // The value is copied at once because setenv may make the pointer from getenv invalid.
  const char* oldHome = std::getenv("HOME");
  const std::string saved = oldHome ? oldHome : "";
  setenv("HOME", d.path().c_str(), 1);
  // Points to a folder that does not exist, so the desktop setting of the real account cannot
  // decide the result.
  setenv("XDG_CONFIG_HOME", d.file("cfg").c_str(), 1);
  EXPECT_EQ(GetSpecialFolderPath(sfProfile), d.path());
  EXPECT_EQ(GetSpecialFolderPath(sfDesktop), "");
  test::MakeDir(d.file("Desktop"));
  EXPECT_EQ(GetSpecialFolderPath(sfDesktop), d.file("Desktop"));
  EXPECT_EQ(GetSpecialFolderPath(7), "");
  setenv("HOME", saved.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace qb
