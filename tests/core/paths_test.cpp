/*
 * Checks the path text functions under Windows and Linux syntax, along with a few that ask the
 * real system about folders, the program's location and volume labels. The syntax in force is
 * shared state, not an argument: it is Linux until a PathStyleScope switches it, and leaving the
 * scope's block puts it back. The table tests pair both forms of a path in one row, and BothStyles
 * runs a row's check once under each syntax. Anything that changes shared state has to restore it,
 * because later checks in the same process count on the defaults.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace qb {
namespace {

// Each row holds the Windows form of an example and its Linux form; both
// must give the same answer under their own syntax.
struct PathPair {
  const char* windows;
  // The trailing underscore avoids the macro "linux", which GCC predefines in its GNU modes on
  // Linux.
  const char* linux_;
};

// The check receives true in the Windows pass and false in the Linux pass, and uses that to pick
// the matching member of each PathPair.
struct BothStyles : ::testing::Test {
  template <typename F>
  void Each(const char* what, F&& check) {
    {
      // All rows share the same expectation lines, so this trace is what tells which row and which
      // syntax failed.
      SCOPED_TRACE(std::string(what) + " (Windows)");
      PathStyleScope scope(PathStyle::Windows);
      check(true);
    }
    {
      // No scope is opened here: the pass relies on Linux being the default, so the Windows scope
      // above must already have ended with its own block.
      SCOPED_TRACE(std::string(what) + " (Linux)");
      check(false);
    }
  }
};

// The Linux pass of BothStyles depends on both facts checked here, the default and the restoring.
TEST(PathStyleSwitch, DefaultsToLinuxAndScopeRestores) {
  EXPECT_EQ(GetPathStyle(), PathStyle::Linux);
  {
    PathStyleScope scope(PathStyle::Windows);
    EXPECT_EQ(GetPathStyle(), PathStyle::Windows);
  }
  EXPECT_EQ(GetPathStyle(), PathStyle::Linux);
}

// The wanted extension is compared without its dots and without regard to case: "..t." becomes "t"
// and matches "x.t.x.t". An empty wanted extension, or a lone dot, matches names that have none. A
// name whose only dot comes first counts as having none here, although GetFileExtWithoutDot gives
// "gitignore" for the same name.
TEST_F(BothStyles, HasFileExt) {
  struct Case {
    PathPair file;
    const char* ext;
    bool expected;
  } cases[] = {
      {{"archive.tar.gz", "archive.tar.gz"}, ".GZ", true},
      {{"archive.tar.gz", "archive.tar.gz"}, "tar.gz", false},  // "targz" vs "gz"
      {{"readme", "readme"}, "", true},
      {{"readme", "readme"}, ".", true},
      {{".gitignore", ".gitignore"}, "gitignore", false},
      {{".gitignore", ".gitignore"}, "", true},
      {{"C:\\dir\\.gitignore", "/dir/.gitignore"}, "gitignore", false},
      {{"a.TXT", "a.TXT"}, "txt", true},
      {{"a.TXT", "a.TXT"}, ".Txt", true},
      {{"a.", "a."}, "", true},
      {{"C:\\dir.d\\file", "/dir.d/file"}, "d", false},
      {{"C:\\dir.d\\file", "/dir.d/file"}, "", true},
      {{"x.t.x.t", "x.t.x.t"}, "..t.", true},
  };
  for (const auto& c : cases) {
    Each(c.file.linux_, [&](bool win) {
      EXPECT_EQ(HasFileExt(win ? c.file.windows : c.file.linux_, c.ext), c.expected) << c.ext;
    });
  }
  // One match among the listed extensions is enough.
  EXPECT_TRUE(HasOneOfFileExts("a.jpeg", "jpg", "jpeg"));
  EXPECT_FALSE(HasOneOfFileExts("a.png", "jpg", "jpeg"));
}

// The name parts are cut at different dots: for "/x/a.tar.gz" the last dot gives "a.tar" and "gz",
// the first gives "a". A leading dot counts as a dot here, so ".gitignore" has an empty name and
// the extension "gitignore".
TEST_F(BothStyles, ExtensionAndNameParts) {
  struct Case {
    PathPair file;
    const char* extWithoutDot;
    const char* nameWithoutExt;
    const char* beforeFirstDot;
    // Unlike the two name columns, the base keeps the folder, and without a dot in the name it is
    // the whole path.
    PathPair base;  // SplitFileNameExt
  } cases[] = {
      {{"a.", "a."}, "", "a", "a", {"a", "a"}},
      {{"C:\\dir.d\\file", "/dir.d/file"}, "", "file", "file", {"C:\\dir.d\\file", "/dir.d/file"}},
      {{".gitignore", ".gitignore"}, "gitignore", "", "", {"", ""}},
      {{"C:\\x\\a.tar.gz", "/x/a.tar.gz"}, "gz", "a.tar", "a", {"C:\\x\\a.tar", "/x/a.tar"}},
      {{"C:\\x\\readme", "/x/readme"}, "", "readme", "readme", {"C:\\x\\readme", "/x/readme"}},
      {{"C:\\x\\.config.bak", "/x/.config.bak"}, "bak", ".config", "", {"C:\\x\\.config", "/x/.config"}},
      {{"", ""}, "", "", "", {"", ""}},
  };
  for (const auto& c : cases) {
    Each(c.file.linux_, [&](bool win) {
      const char* f = win ? c.file.windows : c.file.linux_;
      EXPECT_EQ(GetFileExtWithoutDot(f), c.extWithoutDot);
      EXPECT_EQ(GetFileNameWithoutExt(f), c.nameWithoutExt);
      EXPECT_EQ(GetFileNameBeforeFirstDot(f), c.beforeFirstDot);
      // The "?" can't be a right answer, so an output that the function leaves unwritten when it
      // returns false is noticed.
      std::string base = "?", ext = "?";
      // The result tells whether the extension is non-empty, not whether a dot was found: "a."
      // gives false, yet its base is "a" without the dot.
      EXPECT_EQ(SplitFileNameExt(f, base, ext), *c.extWithoutDot != '\0');
      EXPECT_EQ(base, win ? c.base.windows : c.base.linux_);
      EXPECT_EQ(ext, c.extWithoutDot);
    });
  }
}

TEST(PathSyntax, TheSyntaxesDifferWhereLinuxNamesMayHoldBackslashOrColon) {
  // In the Linux syntax "\" and ":" are ordinary name characters.
  EXPECT_EQ(GetFileExtWithoutDot("dir.d\\file"), "d\\file");
  EXPECT_EQ(GetFileNameWithoutExt("C:name.txt"), "C:name");
  // There is no "/" in this text, so the Linux syntax sees a bare file name and no folder.
  EXPECT_EQ(GetPathLevel("C:\\a\\b.txt"), 0);
  // The same inputs follow under the Windows syntax, where the backslash ends a folder and the
  // colon ends a drive.
  PathStyleScope scope(PathStyle::Windows);
  EXPECT_EQ(GetFileExtWithoutDot("dir.d\\file"), "");
  EXPECT_EQ(GetFileNameWithoutExt("C:name.txt"), "name");
  EXPECT_EQ(GetFileExtWithoutDot("C:/x.y/file"), "");  // "/" is a delimiter too
}

// Splitting at the last dot of the whole path would turn "C:\x.y\file"
// into folder "C:", name "x", extension "y\file". The dot of a folder must
// never split.
TEST_F(BothStyles, SplitFilePathLooksForTheDotOnlyInTheName) {
  // True needs both a delimiter and a dot in the name. The two ways to fail differ: without a dot
  // all three outputs are emptied, even the folder, while "file.txt" without a delimiter still
  // delivers "file" and "txt". An empty part is no failure: "/file.txt" gives true with an empty
  // folder, and "/a/b." gives true with an empty extension.
  struct Case {
    PathPair path;
    bool result;
    PathPair folder;
    const char* name;
    const char* ext;
  } cases[] = {
      {{"C:\\x.y\\file", "/x.y/file"}, false, {"", ""}, "", ""},
      {{"C:\\a.b\\c", "/a.b/c"}, false, {"", ""}, "", ""},
      {{"C:\\x.y\\file.txt", "/x.y/file.txt"}, true, {"C:\\x.y", "/x.y"}, "file", "txt"},
      {{"C:\\a\\b.tar.gz", "/a/b.tar.gz"}, true, {"C:\\a", "/a"}, "b.tar", "gz"},
      {{"C:\\a\\.hidden", "/a/.hidden"}, true, {"C:\\a", "/a"}, "", "hidden"},
      {{"file.txt", "file.txt"}, false, {"", ""}, "file", "txt"},  // no delimiter
      {{"noext", "noext"}, false, {"", ""}, "", ""},
      {{"C:\\a\\b.", "/a/b."}, true, {"C:\\a", "/a"}, "b", ""},
      {{"\\file.txt", "/file.txt"}, true, {"", ""}, "file", "txt"},
  };
  for (const auto& c : cases) {
    Each(c.path.linux_, [&](bool win) {
      std::string folder = "?", name = "?", ext = "?";
      EXPECT_EQ(SplitFilePath(win ? c.path.windows : c.path.linux_, folder, name, ext), c.result);
      EXPECT_EQ(folder, win ? c.folder.windows : c.folder.linux_);
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(ext, c.ext);
    });
  }
}

// The delimiter at the cut belongs to neither half, so "/a/" gives "/a" and an empty name. Without
// a delimiter both outputs are emptied; the input is not handed back as the name. In the Linux
// syntax the cut is at "/".
TEST_F(BothStyles, SplitAtLastBackslash) {
  struct Case {
    PathPair path;
    bool result;
    PathPair folder;
    const char* name;
  } cases[] = {
      {{"C:\\a\\b.txt", "/a/b.txt"}, true, {"C:\\a", "/a"}, "b.txt"},
      {{"C:\\a\\", "/a/"}, true, {"C:\\a", "/a"}, ""},
      {{"b.txt", "b.txt"}, false, {"", ""}, ""},
  };
  for (const auto& c : cases) {
    Each(c.path.linux_, [&](bool win) {
      std::string folder = "?", name = "?";
      EXPECT_EQ(SplitAtLastBackslash(win ? c.path.windows : c.path.linux_, folder, name), c.result);
      EXPECT_EQ(folder, win ? c.folder.windows : c.folder.linux_);
      EXPECT_EQ(name, c.name);
    });
  }
  // Under Windows syntax "/" does end a folder when an extension is looked up, but it is no place
  // to cut for this function.
  PathStyleScope scope(PathStyle::Windows);
  std::string folder, name;
  EXPECT_FALSE(SplitAtLastBackslash("C:/a/b.txt", folder, name));  // backslash only
}

// The level is the number of folders below the root, which is one less than the number of
// delimiters and not below 0: "/a/b/file.txt" has three delimiters and level 2, "file.txt" has
// none and level 0.
TEST_F(BothStyles, LevelsAndFolderParts) {
  struct Level {
    PathPair path;
    int level;
  } levels[] = {
      {{"C:\\file.txt", "/file.txt"}, 0},
      {{"C:\\a\\b\\file.txt", "/a/b/file.txt"}, 2},
      {{"C:\\a\\b.txt", "/a/b.txt"}, 1},
      {{"C:\\", "/"}, 0},
      {{"C:\\a\\", "/a/"}, 1},
      {{"file.txt", "file.txt"}, 0},
      {{"", ""}, 0},
  };
  for (const auto& c : levels) {
    Each(c.path.linux_, [&](bool win) {
      EXPECT_EQ(GetPathLevel(win ? c.path.windows : c.path.linux_), c.level);
    });
  }

  // Index 0 is the drive, the Linux root or the first folder of a relative path. Positive indexes
  // go on to the right, negative ones count leftwards from the last folder. The text after the
  // last delimiter is not a folder, so index 3 of "/a/b/c.txt" is empty, and so is index 0 of
  // "c.txt".
  struct Part {
    PathPair path;
    // The table includes the smallest int, which has no positive counterpart, so an implementation
    // can't simply negate the index. It is written as a subtraction because 2147483648 does not
    // fit an int.
    int index;
    PathPair expected;
  } parts[] = {
      {{"C:\\a\\b\\c.txt", "/a/b/c.txt"}, 0, {"C:", "/"}},
      {{"C:\\a\\b\\c.txt", "/a/b/c.txt"}, 1, {"a", "a"}},
      {{"C:\\a\\b\\c.txt", "/a/b/c.txt"}, 2, {"b", "b"}},
      {{"C:\\a\\b\\c.txt", "/a/b/c.txt"}, 3, {"", ""}},
      {{"C:\\a\\b\\c.txt", "/a/b/c.txt"}, -1, {"b", "b"}},
      {{"C:\\a\\b\\c.txt", "/a/b/c.txt"}, -2, {"a", "a"}},
      {{"C:\\a\\b\\c.txt", "/a/b/c.txt"}, -3, {"", ""}},  // the drive is never reached
      {{"C:\\a\\b\\c\\", "/a/b/c/"}, -1, {"b", "b"}},    // a folder: its parent's name
      {{"C:\\a.txt", "/a.txt"}, 0, {"C:", "/"}},
      {{"C:\\a.txt", "/a.txt"}, -1, {"", ""}},
      {{"a\\b\\c.txt", "a/b/c.txt"}, 0, {"a", "a"}},
      {{"a\\b\\c.txt", "a/b/c.txt"}, -1, {"b", "b"}},
      {{"c.txt", "c.txt"}, 0, {"", ""}},
      {{"C:\\a\\b\\c.txt", "/a/b/c.txt"}, -2147483647 - 1, {"", ""}},
  };
  for (const auto& c : parts) {
    Each(c.path.linux_, [&](bool win) {
      EXPECT_EQ(GetFolderPathPart(win ? c.path.windows : c.path.linux_, c.index),
                win ? c.expected.windows : c.expected.linux_)
          << c.index;
    });
  }
}

// A positive level n returns what follows the n-th delimiter, and a bare delimiter if there are
// fewer than n. A negative level starts the result at a delimiter counted from the end: -1 takes
// the second last, giving "\b\c.txt", and -2 the third last. The Linux path begins with that third
// last delimiter, so -2 already returns it whole, while the Windows form loses its drive.
TEST_F(BothStyles, GetPathFromLevelForLevelsMinusThreeToFive) {
  const PathPair path = {"C:\\a\\b\\c.txt", "/a/b/c.txt"};
  struct Case {
    int level;
    PathPair expected;
  } cases[] = {
      {-4, {"C:\\a\\b\\c.txt", "/a/b/c.txt"}},  // fewer backslashes: unchanged
      {-3, {"C:\\a\\b\\c.txt", "/a/b/c.txt"}},
      {-2, {"\\a\\b\\c.txt", "/a/b/c.txt"}},
      {-1, {"\\b\\c.txt", "/b/c.txt"}},
      {0, {"C:\\a\\b\\c.txt", "/a/b/c.txt"}},
      {1, {"a\\b\\c.txt", "a/b/c.txt"}},
      {2, {"b\\c.txt", "b/c.txt"}},
      {3, {"c.txt", "c.txt"}},
      {4, {"\\", "/"}},
      {5, {"\\", "/"}},
  };
  for (const auto& c : cases) {
    Each(path.linux_, [&](bool win) {
      EXPECT_EQ(GetPathFromLevel(win ? path.windows : path.linux_, c.level),
                win ? c.expected.windows : c.expected.linux_)
          << c.level;
    });
  }
}

TEST(FileNameValidity, NineCharactersAndNothingElse) {
  // The argument is the text placed between the characters; it does not follow the last one.
  EXPECT_EQ(GetInvalidFileNameCharsText(" "), "/ \\ : * ? \" > < |");
  EXPECT_EQ(GetInvalidFileNameCharsText(""), "/\\:*?\"><|");
  // The std::string matters: looping over the bare literal would also visit its terminating zero.
  for (char c : std::string("/\\:*?\"><|"))
    EXPECT_FALSE(IsValidFileName(std::string("a") + c + "b")) << c;
  EXPECT_FALSE(IsValidFileName("a:b"));
  // Only the nine characters decide. Device names, trailing dots or spaces and the empty name all
  // pass, so a caller for whom these matter has to check them separately.
  EXPECT_TRUE(IsValidFileName("con"));
  EXPECT_TRUE(IsValidFileName("trailing. "));
  EXPECT_TRUE(IsValidFileName(""));
  EXPECT_TRUE(IsValidFileName("\xC3\xA4\xE2\x82\xAC"));
}

TEST(Folders, IsFolderOnRealFiles) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  test::WriteFile(dir.file("file"), "x");
  // The target comes first and the new link second. The next link gets a target that is not
  // created, so following it finds nothing.
  std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("link"));
  std::filesystem::create_symlink(dir.file("missing"), dir.file("dangling"));
  EXPECT_TRUE(IsFolder(dir.path()));
  EXPECT_TRUE(IsFolder(dir.file("sub")));
  EXPECT_TRUE(IsFolder(dir.file("sub") + "/"));  // one trailing delimiter removed
  EXPECT_TRUE(IsFolder(dir.file("link")));       // a link to a folder counts
  EXPECT_FALSE(IsFolder(dir.file("file")));
  // Removing the delimiter leaves a plain file, so a trailing "/" does not make it a folder.
  EXPECT_FALSE(IsFolder(dir.file("file") + "/"));
  EXPECT_FALSE(IsFolder(dir.file("dangling")));
  EXPECT_FALSE(IsFolder(dir.file("missing")));
  EXPECT_FALSE(IsFolder(""));
  // The root consists of nothing but a delimiter and must survive the removal of a trailing one.
  EXPECT_TRUE(IsFolder("/"));
}

// The order matters: the real folder is read first, then overridden, then restored, and the last
// check uses the copy taken at the start.
TEST(ProgramAndCommandLine, ProgramFolderCommandLineAndZipTest) {
  const std::string folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  // The trailing delimiter lets callers append a file name directly, as the stat call below does.
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(GetExeFolder(), folder);
  struct stat st {};
  // Shows that the folder is the real one: an entry named test_core has to be there when the test
  // runs.
  EXPECT_EQ(stat((folder + "test_core").c_str(), &st), 0) << folder;
  EXPECT_FALSE(IsProgramFolderInZip());

  // The override is given without a trailing delimiter and comes back with one, which the zip test
  // depends on.
  SetProgramFolder("/tmp/Tools/App.ZIP");
  EXPECT_EQ(GetProgramFolder(), "/tmp/Tools/App.ZIP/");
  EXPECT_TRUE(IsProgramFolderInZip());
  // An empty text ends the override. Without this step the invented folder would stay in force for
  // later tests.
  SetProgramFolder("");
  EXPECT_EQ(GetProgramFolder(), folder);

  // The folder must end in ".zip" plus one delimiter, in either case of letters. A missing
  // delimiter, a longer extension or a doubled delimiter gives false; nothing needs to stand
  // before ".zip".
  struct Zip {
    PathPair folder;
    bool expected;
  } zips[] = {
      {{"D:\\Tools\\App.ZIP\\", "/Tools/App.ZIP/"}, true},
      {{"D:\\Tools\\app.zip\\", "/Tools/app.zip/"}, true},
      {{"D:\\Tools\\App.ZIP", "/Tools/App.ZIP"}, false},
      {{"D:\\Tools\\App.ZIPX\\", "/Tools/App.ZIPX/"}, false},
      {{"D:\\Tools\\\\", "/Tools//"}, false},
      {{".zip\\", ".zip/"}, true},
  };
  for (const auto& z : zips) {
    EXPECT_EQ(IsFolderInZip(z.folder.linux_), z.expected) << z.folder.linux_;
    // The Linux form is checked before this scope opens, and the scope closes with each turn of
    // the loop, so the next row starts in Linux syntax again.
    PathStyleScope scope(PathStyle::Windows);
    EXPECT_EQ(IsFolderInZip(z.folder.windows), z.expected) << z.folder.windows;
  }

  const TStrArray params = {"-batch", "-Tray", ""};
  EXPECT_TRUE(HasCommandLineParam("-batch", params));
  EXPECT_FALSE(HasCommandLineParam("-tray", params));  // case matters
  // The list holds an empty entry, and an empty parameter is looked up like any other text.
  EXPECT_TRUE(HasCommandLineParam("", params));
  EXPECT_FALSE(HasCommandLineParam("-batch", {}));
  // This process: its own arguments without parameter 0 (the program).
  std::vector<std::string> own = ::testing::internal::GetArgvs();
  // GoogleTest keeps the arguments as they were before it removed its own flags, so a run with a
  // filter can still be compared in full.
  own.erase(own.begin());
  EXPECT_EQ(GetCommandLineParams(), TStrArray(own.begin(), own.end()));
  // Without a list the search covers the arguments of this process.
  for (const auto& p : GetCommandLineParams()) EXPECT_TRUE(HasCommandLineParam(p));
  EXPECT_FALSE(HasCommandLineParam(folder + "test_core_paths_test"));
}

// Folders after the root give way to "..." from the left until the text fits. With limit 20 the
// Windows path of 23 characters becomes "C:\...\bbb\ccc\file.txt", still 23, and then
// "C:\...\ccc\file.txt" with 19. If dropping every folder isn't enough, the middle is cut out:
// limit 8 keeps "C:" and "txt" around the dots.
TEST_F(BothStyles, ShortenPath) {
  struct Case {
    PathPair path;
    // This is not a strict limit. Limit 7 yields six characters, the same as limit 6, and from 5
    // down the whole file name is returned, however long it is.
    int maxLength;
    PathPair expected;
  } cases[] = {
      {{"C:\\aaa\\bbb\\ccc\\file.txt", "/aaa/bbb/ccc/file.txt"}, 20,
       {"C:\\...\\ccc\\file.txt", "/.../ccc/file.txt"}},
      {{"C:\\aaa\\bbb\\ccc\\file.txt", "/aaa/bbb/ccc/file.txt"}, 200,
       {"C:\\aaa\\bbb\\ccc\\file.txt", "/aaa/bbb/ccc/file.txt"}},
      // "..." replacing one folder may be longer than the folder, so the
      // loop goes on; the Linux form is two characters shorter and fits.
      {{"C:\\aaa\\bbb\\ccc\\file.txt", "/aaa/bbb/ccc/file.txt"}, 22,
       {"C:\\...\\ccc\\file.txt", "/aaa/bbb/ccc/file.txt"}},
      {{"C:\\a\\bbb\\file.txt", "/a/bbb/file.txt"}, 16,
       {"C:\\...\\file.txt", "/a/bbb/file.txt"}},
      {{"C:\\folder\\averyverylongname.txt", "/folder/averyverylongname.txt"}, 8,
       {"C:...txt", "/....txt"}},
      {{"C:\\folder\\averyverylongname.txt", "/folder/averyverylongname.txt"}, 7,
       {"C...xt", "/...xt"}},
      {{"C:\\folder\\averyverylongname.txt", "/folder/averyverylongname.txt"}, 6,
       {"C...xt", "/...xt"}},
      {{"C:\\folder\\averyverylongname.txt", "/folder/averyverylongname.txt"}, 5,
       {"averyverylongname.txt", "averyverylongname.txt"}},
      {{"C:\\folder\\averyverylongname.txt", "/folder/averyverylongname.txt"}, 0,
       {"averyverylongname.txt", "averyverylongname.txt"}},
      {{"C:\\file.txt", "/file.txt"}, 3, {"file.txt", "file.txt"}},  // no folder to drop
      {{"noslash-at-all.txt", "noslash-at-all.txt"}, 3, {"noslash-at-all.txt", "noslash-at-all.txt"}},
  };
  for (const auto& c : cases) {
    Each(c.path.linux_, [&](bool win) {
      EXPECT_EQ(ShortenPath(win ? c.path.windows : c.path.linux_, c.maxLength),
                win ? c.expected.windows : c.expected.linux_)
          << c.maxLength;
    });
  }
}

// Counting bytes would shorten the first path, although it fits exactly. The second has 13
// characters: its folder becomes "...", and then two characters from the front and three from the
// back remain around the cut, eight in all.
TEST(ShortenPathLinux, CountsCharactersNotBytes) {
  // 12 characters, 15 bytes.
  EXPECT_EQ(ShortenPath("/x/y/\xC3\xA4\xC3\xB6\xC3\xBC.txt", 12), "/x/y/\xC3\xA4\xC3\xB6\xC3\xBC.txt");
  // The middle cut never splits a character.
  EXPECT_EQ(ShortenPath("/ab/\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC", 8),
            "/....\xC3\xA4\xC3\xB6\xC3\xBC");
}

// Server and share act as the root and are not replaced by "..." themselves. At 30 both folders go
// and 27 characters remain. At 20 that is still too long, so the middle cut keeps eight characters
// in front and nine behind. With no folder to drop, the name alone is returned.
TEST(ShortenPathWindows, UncPathsKeepServerAndShare) {
  PathStyleScope scope(PathStyle::Windows);
  EXPECT_EQ(ShortenPath("\\\\server\\share\\aaa\\bbb\\file.txt", 30), "\\\\server\\share\\...\\file.txt");
  EXPECT_EQ(ShortenPath("\\\\server\\share\\aaa\\bbb\\file.txt", 20), "\\\\server...\\file.txt");
  EXPECT_EQ(ShortenPath("\\\\server\\share\\file.txt", 10), "file.txt");
  // Only forward slashes: no backslash, so unchanged.
  EXPECT_EQ(ShortenPath("C:/aaa/bbb/file.txt", 5), "C:/aaa/bbb/file.txt");
}

// Each component is converted on its own. Spaces, non-ASCII characters and stray colons are
// dropped, and characters such as "+" or "[" become "_". What is still too long turns into upper
// case with six characters, "~1" and three of the last extension: "My Document.docx" gives
// "MYDOCU~1.DOC". Twelve characters with a dot, as in "abcdefgh.ijk", are kept, whereas the twelve
// of "a+b,c;d=e[f]" have no dot and are shortened.
TEST_F(BothStyles, GetShortPathBuildsEightDotThreeNames) {
  struct Case {
    PathPair path;
    PathPair expected;
  } cases[] = {
      {{"C:\\Program Files\\Long Folder Name\\My Document.docx",
        "/Program Files/Long Folder Name/My Document.docx"},
       {"C:\\PROGRA~1\\LONGFO~1\\MYDOCU~1.DOC", "/PROGRA~1/LONGFO~1/MYDOCU~1.DOC"}},
      {{"C:\\a b\\c", "/a b/c"}, {"C:\\ab\\c", "/ab/c"}},
      {{"C:\\a+b,c;d=e[f]\\x", "/a+b,c;d=e[f]/x"}, {"C:\\A_B_C_~1\\x", "/A_B_C_~1/x"}},
      {{"C:\\a+b\\x", "/a+b/x"}, {"C:\\a_b\\x", "/a_b/x"}},
      // Short components keep case and length even beyond 8.3.
      {{"C:\\abcdefgh.ijk\\x", "/abcdefgh.ijk/x"}, {"C:\\abcdefgh.ijk\\x", "/abcdefgh.ijk/x"}},
      {{"C:\\abc.defghijk\\x", "/abc.defghijk/x"}, {"C:\\abc.defghijk\\x", "/abc.defghijk/x"}},
      {{"C:\\archive.tar.gz.backup", "/archive.tar.gz.backup"}, {"C:\\ARCHIV~1.BAC", "/ARCHIV~1.BAC"}},
      {{"C:\\averylongname.", "/averylongname."}, {"C:\\AVERYL~1", "/AVERYL~1"}},
      {{"C:\\.averylongext", "/.averylongext"}, {"C:\\~1.AVE", "/~1.AVE"}},
      // A name of nothing but dropped characters becomes "_", never empty.
      {{"C:\\\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\\x.txt",
        "/\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0/x.txt"},
       {"C:\\_\\x.txt", "/_/x.txt"}},
      {{"C:\\   \\x", "/   /x"}, {"C:\\_\\x", "/_/x"}},
      {{"C:\\caf\xC3\xA9\\x", "/caf\xC3\xA9/x"}, {"C:\\caf\\x", "/caf/x"}},
      {{"C:\\a\\", "/a/"}, {"C:\\a\\", "/a/"}},
      {{"", ""}, {"", ""}},
  };
  for (const auto& c : cases) {
    Each(c.path.linux_, [&](bool win) {
      EXPECT_EQ(GetShortPath(win ? c.path.windows : c.path.linux_),
                win ? c.expected.windows : c.expected.linux_);
    });
  }
  // ":" survives only in a Windows drive.
  EXPECT_EQ(GetShortPath("/a:b/c"), "/ab/c");
  // The colon after the drive letter stays, the one inside "a:b" is dropped.
  PathStyleScope scope(PathStyle::Windows);
  EXPECT_EQ(GetShortPath("C:\\a:b\\c"), "C:\\ab\\c");
}

TEST(VolumeLabel, PathBasedLookupNeverFails) {
  test::TempDir dir;
  // Whatever the test machine's label, paths on one device share it and a
  // missing path gives the empty text.
  test::WriteFile(dir.file("f"), "x");
  EXPECT_EQ(GetVolumeLabel(dir.path()), GetVolumeLabel(dir.file("f")));
  // Both texts name the root folder, so the spelling of a path must not influence the label.
  EXPECT_EQ(GetVolumeLabel("/"), GetVolumeLabel("/."));
  EXPECT_EQ(GetVolumeLabel(""), "");
  EXPECT_EQ(GetVolumeLabel(dir.file("no/such/path")), "");
}

}  // namespace
}  // namespace qb
