/*
 * Runs the settings code against real folders: a user folder per application below
 * XDG_CONFIG_HOME, and one program folder set with SetProgramFolder. The tests cover which names
 * are accepted, how text is written and looked up, which folder is asked first, and how a settings
 * tree is deleted without following links. The fixture empties the user tree and sets a new
 * program folder before each test. Both the environment and the program folder belong to the whole
 * process, so a test that changes one must put it back or leave that to the fixture.
 */
#include "core/config.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/errors.h"
#include "core/limits.h"
#include "core/paths.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Requires the variable to be set, because a string cannot be built from a null pointer.
std::string ConfigHome() { return std::getenv("XDG_CONFIG_HOME"); }

// Uses lstat, so a link counts as present even when its target is gone, and removing a link can be
// told from removing its target.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Every test starts with an empty settings tree and a private program
// folder.
class Config : public ::testing::Test {
 protected:
  // The error code overload keeps a failed removal from throwing. A tree that does not exist is no
  // error at all.
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(ConfigHome() + "/Halvcrest", ec);
    SetProgramFolder(program_.path());
  }
  // The program folder is process-wide, so it must not go on pointing at this test's temporary
  // folder.
  void TearDown() override { SetProgramFolder(""); }

  // Builds the path without GetConfigFolder, so the checks do not depend on the code they test.
  std::string UserFile(const std::string& app, const std::string& name) {
    return ConfigHome() + "/Halvcrest/" + app + "/" + name;
  }
  std::string ProgramFile(const std::string& name) { return program_.file(name); }

  // GoogleTest creates a new fixture object for each test, so every test has its own folder.
  test::TempDir program_;
};

// SetUp deletes a whole tree below the settings folder. This test makes sure that folder lies in a
// temporary home and not in the user's real one.
TEST_F(Config, TheTestMainIsolatesTheSettingsFolder) {
  const std::string home = std::getenv("HOME");
  // rfind with position 0 can only match at the start, so this checks the prefix.
  EXPECT_EQ(home.rfind("/tmp/qbhome-", 0), 0u) << home;
  EXPECT_EQ(ConfigHome(), home + "/config");
  EXPECT_EQ(GetConfigFolder("Quillbox"), ConfigHome() + "/Halvcrest/Quillbox/");
  // Asking for the folder's path must not create it. Saving does that.
  EXPECT_FALSE(Exists(ConfigHome() + "/Halvcrest/Quillbox"));  // not created
}

// A relative XDG_CONFIG_HOME is treated like an unset one, as otherwise the settings would move
// with the current directory.
TEST_F(Config, FolderFallsBackToHomeWhenXdgIsUnsetOrRelative) {
  const std::string xdg = ConfigHome();
  const std::string home = std::getenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(GetConfigFolder("App"), home + "/.config/Halvcrest/App/");
  setenv("XDG_CONFIG_HOME", "relative/path", 1);
  EXPECT_EQ(GetConfigFolder("App"), home + "/.config/Halvcrest/App/");
  // The other tests need the old value. The checks above are EXPECTs, so this line is reached even
  // when one of them fails.
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  EXPECT_EQ(GetConfigFolder("App"), xdg + "/Halvcrest/App/");
}

// Each name is tried as the application and as the file name. The backslash is refused too,
// although Linux allows it in a file name.
TEST_F(Config, NamesThatWouldLeaveTheFolderAreRefused) {
  for (const char* bad : {"", ".", "..", "a/b", "../x", "/abs", "a\\b"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(GetConfigFolder(bad), "");
    EXPECT_FALSE(SaveUserConfigFile(bad, "x.cfg", "a=1"));
    EXPECT_FALSE(SaveUserConfigFile("App", bad, "a=1"));
    EXPECT_FALSE(SaveProgramConfigFile(bad, "a=1"));
    EXPECT_EQ(ReadUserConfigFile(bad, "x.cfg"), "");
    EXPECT_EQ(ReadProgramConfigValue(bad, "a"), "");
    EXPECT_FALSE(DeleteConfigFolder(bad));
  }
  // These are the places a file would land in if "." or ".." were accepted as an application name.
  EXPECT_FALSE(Exists(ConfigHome() + "/Halvcrest/x.cfg"));
  EXPECT_FALSE(Exists(ConfigHome() + "/x.cfg"));
}

TEST_F(Config, SavingWritesSevenBitTextAndCreatesTheFolder) {
  // The literal is split because a hex escape takes as many hex digits as follow, so the "a" of
  // "ais" would otherwise become part of the escape.
  ASSERT_TRUE(SaveUserConfigFile("App", "lang.cfg", "lang=Fran\xC3\xA7" "ais\r\nx=\xE2\x82\xAC"));
  // One "?" per byte of the character.
  EXPECT_EQ(test::ReadFile(UserFile("App", "lang.cfg")), "lang=Fran??ais\r\nx=???");
  EXPECT_EQ(ReadUserConfigValue("App", "lang.cfg", "lang"), "Fran??ais");

  // An empty text leaves an empty file.
  ASSERT_TRUE(SaveUserConfigFile("App", "empty.cfg", ""));
  EXPECT_TRUE(Exists(UserFile("App", "empty.cfg")));
  EXPECT_EQ(test::ReadFile(UserFile("App", "empty.cfg")), "");

  // The program folder: an empty text is refused and the old file stays.
  ASSERT_TRUE(SaveProgramConfigFile("p.cfg", "k=old"));
  EXPECT_FALSE(SaveProgramConfigFile("p.cfg", ""));
  EXPECT_EQ(test::ReadFile(ProgramFile("p.cfg")), "k=old");
  ASSERT_TRUE(SaveProgramConfigFile("p.cfg", "k=new"));
  EXPECT_EQ(ReadProgramConfigFile("p.cfg"), "k=new");

  // Replaced through a temporary file: nothing else is left in the folders.
  int entries = 0;
  // Only lang.cfg and empty.cfg may be here. A temporary file left behind would raise the count.
  for (const auto& e : fs::directory_iterator(ConfigHome() + "/Halvcrest/App")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
  entries = 0;
  for (const auto& e : fs::directory_iterator(program_.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(Config, AReadOnlyProgramFolderFailsAndTheUserFolderServes) {
  // As root no permission bit stops a write, so the unusable program folder
  // is one that does not exist (it is never created).
  SetProgramFolder(program_.file("missing"));
  EXPECT_FALSE(SaveProgramConfigFile("lang.cfg", "lang=de"));
  EXPECT_FALSE(Exists(program_.file("missing")));
  EXPECT_EQ(ReadProgramConfigFile("lang.cfg"), "");
  // The last argument selects the program folder. A failed save there is reported and not
  // redirected, so the caller must choose the user folder itself, as the next line does.
  EXPECT_FALSE(SaveLanguageChoice("App", "de", true));
  ASSERT_TRUE(SaveLanguageChoice("App", "de", false));
  EXPECT_EQ(ReadLanguageChoice("App"), "de");
}

// The first matching line wins, and blanks around the value are kept. A line starting with a
// blank, another case or a longer key does not match.
TEST_F(Config, ValuesAreFoundByExactKeyAtTheLineStart) {
  test::WriteFile(ProgramFile("k.cfg"),
                  " lang=blank\n"
                  "Lang=upper\n"
                  "langx=other\n"
                  "lang= first = value \n"
                  "lang=second\n");
  EXPECT_EQ(ReadProgramConfigValue("k.cfg", "lang"), " first = value ");
  EXPECT_EQ(ReadProgramConfigValue("k.cfg", "Lang"), "upper");
  EXPECT_EQ(ReadProgramConfigValue("k.cfg", "missing"), "");
  // An empty key finds nothing.
  EXPECT_EQ(ReadProgramConfigValue("k.cfg", ""), "");
  EXPECT_EQ(ReadProgramConfigValue("nofile.cfg", "lang"), "");
  // The value must end before the CR, so "a" gives "1" without a trailing control character.
  test::WriteFile(ProgramFile("crlf.cfg"), "a=1\r\nb=2\r\n");
  EXPECT_EQ(ReadProgramConfigValue("crlf.cfg", "a"), "1");
  EXPECT_EQ(ReadProgramConfigValue("crlf.cfg", "b"), "2");
  // A key holding "=": the value starts after the line's first "=".
  test::WriteFile(ProgramFile("eq.cfg"), "a=b=c\n");
  EXPECT_EQ(ReadProgramConfigValue("eq.cfg", "a=b"), "b=c");
  // Encoding detection: a UTF-16 file with its mark reads as text.
  test::WriteFile(ProgramFile("u16.cfg"), std::string("\xFF\xFEk\0=\0v\0", 8));
  EXPECT_EQ(ReadProgramConfigValue("u16.cfg", "k"), "v");
}

// The last argument says whether the program folder is asked first. The other folder is used when
// the first gives nothing.
TEST_F(Config, ReadConfigValueOrderAndEmptyValues) {
  test::WriteFile(ProgramFile("lang.cfg"), "lang=\nother=p\n");
  ASSERT_TRUE(SaveUserConfigFile("App", "lang.cfg", "lang=de\nother=u\n"));
  // An empty value in the first file counts as missing.
  EXPECT_EQ(ReadConfigValue("App", "lang.cfg", "lang", true), "de");
  EXPECT_EQ(ReadConfigValue("App", "lang.cfg", "lang", false), "de");
  EXPECT_EQ(ReadConfigValue("App", "lang.cfg", "other", true), "p");
  EXPECT_EQ(ReadConfigValue("App", "lang.cfg", "other", false), "u");
  EXPECT_EQ(ReadConfigValue("App", "lang.cfg", "none", true), "");
  EXPECT_EQ(ReadLanguageChoice("App"), "de");
  ASSERT_TRUE(SaveLanguageChoice("App", "fr", true));
  EXPECT_EQ(ReadLanguageChoice("App"), "fr");  // program folder first
  // This application has no user file, so even with the user folder first the value comes from the
  // program folder.
  EXPECT_EQ(ReadConfigValue("Other", "lang.cfg", "lang", false), "fr");
}

// A huge "lang.cfg" (a hand-made or damaged one) is not read into memory:
// it counts as unreadable in either folder.
TEST_F(Config, AConfigFileOverTheCapIsUnreadable) {
  for (const bool program : {true, false}) {
    SCOPED_TRACE(program ? "program folder" : "user folder");
    ASSERT_TRUE(SaveLanguageChoice("App", "de", program));
    const std::string f = program ? ProgramFile("lang.cfg") : UserFile("App", "lang.cfg");
    EXPECT_EQ(ReadLanguageChoice("App"), "de");
    // Growing the file with truncate takes it one byte past the cap without writing any data.
    ASSERT_EQ(::truncate(f.c_str(), static_cast<off_t>(limits::kMaxConfigFileBytes + 1)), 0);
    // A file that is too large throws, unlike a missing one, which reads as empty.
    EXPECT_THROW(ReadLanguageChoice("App"), FileError);
    // The program folder is read first, so a leftover file there would decide the second round
    // before the user file is looked at.
    ASSERT_EQ(::unlink(f.c_str()), 0);
  }
}

// Opening a FIFO for reading waits until a writer appears, so the file type must be checked before
// the open. A directory likewise reads as empty.
TEST_F(Config, ANonRegularConfigFileIsNeverOpened) {
  ASSERT_EQ(mkfifo(ProgramFile("fifo.cfg").c_str(), 0600), 0);
  EXPECT_EQ(ReadProgramConfigValue("fifo.cfg", "a"), "");  // would block if opened
  fs::create_directory(ProgramFile("dir.cfg"));
  EXPECT_EQ(ReadProgramConfigFile("dir.cfg"), "");
}

// The tree mixes nested folders, a hidden file, links to a folder and to a file, a dangling link
// and a FIFO. All of them must go, since a folder can only be removed once it is empty, while the
// link targets outside must survive.
TEST_F(Config, DeleteConfigFolderRemovesTheTreeButNeverFollowsLinks) {
  EXPECT_TRUE(DeleteConfigFolder("App"));  // missing: true

  test::TempDir outside;
  test::WriteFile(outside.file("precious.txt"), "keep");
  fs::create_directory(outside.file("dir"));
  test::WriteFile(outside.file("dir/inner.txt"), "keep");

  ASSERT_TRUE(SaveUserConfigFile("App", "a.cfg", "a=1"));
  ASSERT_TRUE(SaveUserConfigFile("Sibling", "b.cfg", "b=1"));
  const std::string folder = ConfigHome() + "/Halvcrest/App";
  fs::create_directories(folder + "/sub/deeper/deepest");
  test::WriteFile(folder + "/sub/deeper/deepest/x", "x");
  test::WriteFile(folder + "/.hidden", "x");
  fs::create_directory_symlink(outside.file("dir"), folder + "/sub/link-to-dir");
  fs::create_symlink(outside.file("precious.txt"), folder + "/link-to-file");
  fs::create_symlink(outside.file("gone"), folder + "/dangling");
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);

  EXPECT_TRUE(DeleteConfigFolder("App"));
  EXPECT_FALSE(Exists(folder));
  EXPECT_EQ(test::ReadFile(outside.file("precious.txt")), "keep");
  EXPECT_EQ(test::ReadFile(outside.file("dir/inner.txt")), "keep");
  EXPECT_EQ(ReadUserConfigValue("Sibling", "b.cfg", "b"), "1");  // siblings untouched
  EXPECT_TRUE(DeleteConfigFolder("App"));  // again: already gone
}

// Reading goes through the link but deleting does not: the link disappears and the folder it
// points to keeps its files.
TEST_F(Config, AConfigFolderThatIsALinkLosesOnlyTheLink) {
  test::TempDir target;
  test::WriteFile(target.file("settings.cfg"), "k=v");
  fs::create_directories(ConfigHome() + "/Halvcrest");
  fs::create_directory_symlink(target.path(), ConfigHome() + "/Halvcrest/App");
  EXPECT_EQ(ReadUserConfigValue("App", "settings.cfg", "k"), "v");
  EXPECT_TRUE(DeleteConfigFolder("App"));
  EXPECT_FALSE(Exists(ConfigHome() + "/Halvcrest/App"));
  EXPECT_EQ(test::ReadFile(target.file("settings.cfg")), "k=v");
}

// A file that cannot be removed: immutable for root (who may delete
// anything else), a read-only folder for everyone else.
class Undeletable {
 public:
  Undeletable(const std::string& folder, const std::string& file) : folder_(folder), file_(file) {
    // Permission bits do not stop root, so the immutable flag is needed. Not every file system
    // supports it, and then ok_ stays false.
    if (geteuid() == 0) {
      fd_ = open(file.c_str(), O_RDONLY);
      int flags = 0;
      if (fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        // Added to the flags just read, so the file's other attributes are kept.
        flags |= FS_IMMUTABLE_FL;
        ok_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
      }
    } else {
      // Deleting a file needs write permission on its folder, not on the file, so the folder is
      // the one made read-only.
      ok_ = chmod(folder.c_str(), 0555) == 0;
    }
  }
  // Undoes the lock, because otherwise the next SetUp could not clear the settings tree.
  ~Undeletable() {
    if (fd_ >= 0) {
      int flags = 0;
      if (ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd_, FS_IOC_SETFLAGS, &flags);
      }
      close(fd_);
    } else {
      chmod(folder_.c_str(), 0755);
    }
  }
  // Must be asked before relying on the lock, as the constructor reports a failure in no other
  // way.
  bool ok() const { return ok_; }

 private:
  std::string folder_, file_;
  // Stays open for the object's whole life. The destructor clears the flag through it, and a value
  // of -1 sends it to the chmod branch instead.
  int fd_ = -1;
  bool ok_ = false;
};

// One file that cannot be removed makes the whole call fail, and the folders above it stay.
TEST_F(Config, DeleteStopsAtAFileThatCannotBeRemoved) {
  ASSERT_TRUE(SaveUserConfigFile("App", "a.cfg", "a=1"));
  const std::string folder = ConfigHome() + "/Halvcrest/App";
  fs::create_directory(folder + "/locked");
  test::WriteFile(folder + "/locked/file", "x");
  // Created after the file is written, since a locked folder would refuse it. It is released at
  // the end of the test body, before the next SetUp.
  Undeletable lock(folder + "/locked", folder + "/locked/file");
  QB_REQUIRE_CAPABILITY(lock.ok(), "an undeletable file (the immutable flag as root, a read-only folder otherwise)");
  EXPECT_FALSE(DeleteConfigFolder("App"));
  EXPECT_TRUE(Exists(folder));
  EXPECT_TRUE(Exists(folder + "/locked/file"));
}

TEST_F(Config, ConfigSaverSavesAndLoadsInBothFolders) {
  TConfigSaver saver;
  ASSERT_TRUE(saver.WriteString("main", "from", "user"));
  ASSERT_TRUE(saver.SaveToUserFolder("start.qbs", "App"));
  EXPECT_TRUE(Exists(UserFile("App", "start.qbs")));
  TConfigSaver program;
  ASSERT_TRUE(program.WriteString("main", "from", "program"));
  ASSERT_TRUE(program.WriteString("main", "only", "program"));
  ASSERT_TRUE(program.SaveToProgramFolder("start.qbs"));
  // The saver follows the same name rules as the plain files: no empty application name and no
  // path in the file name.
  EXPECT_FALSE(saver.SaveToUserFolder("start.qbs", ""));
  EXPECT_FALSE(saver.SaveToUserFolder("../start.qbs", "App"));

  // Both present: only the first one tried is loaded.
  TConfigSaver a;
  ASSERT_TRUE(a.LoadFromFolders("start.qbs", "App", true));
  EXPECT_EQ(a.ReadString("main", "from", ""), "program");
  TConfigSaver b;
  ASSERT_TRUE(b.LoadFromFolders("start.qbs", "App", false));
  EXPECT_EQ(b.ReadString("main", "from", ""), "user");
  // The folders are not merged. The key "only" exists just in the program file, which was not
  // loaded, so the default comes back.
  EXPECT_EQ(b.ReadString("main", "only", "none"), "none");

  // The first missing or empty: the other one.
  test::WriteFile(ProgramFile("start.qbs"), "");
  TConfigSaver c;
  EXPECT_FALSE(c.LoadFromProgramFolder("start.qbs"));
  ASSERT_TRUE(c.LoadFromFolders("start.qbs", "App", true));
  EXPECT_EQ(c.ReadString("main", "from", ""), "user");
  TConfigSaver d;
  EXPECT_FALSE(d.LoadFromFolders("none.qbs", "App", false));
  EXPECT_FALSE(d.LoadFromUserFolder("start.qbs", "Other"));

  SetProgramFolder(program_.file("missing"));
  EXPECT_FALSE(saver.SaveToProgramFolder("start.qbs"));
  EXPECT_FALSE(Exists(program_.file("missing")));
}

// Checks that "/" and the home folder are recognised under any of several spellings, such as
// "/tmp/..", a link to the root or "keep/.." inside the home.
TEST(DeleteFolderRecursiveGuards, RefusesTheRootAndHomeByIdentity) {
  // Were a guard to fail, the removal would start on the real root: run as
  // an unprivileged child, where it could remove nothing of the system.
  test::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string rootLink = dir.file("root-link");
  const std::string home = dir.file("home");
  fs::create_directories(home + "/keep");
  ASSERT_EQ(chmod(home.c_str(), 0777), 0);
  // With these modes the child has the right to delete "keep", so its survival shows that the call
  // was refused and not merely denied.
  ASSERT_EQ(chmod((home + "/keep").c_str(), 0777), 0);
  ASSERT_EQ(symlink("/", rootLink.c_str()), 0);
  // The result is returned as one bool, and the change to HOME stays in the child process.
  EXPECT_TRUE(test::RunUnprivileged([&] {
    bool refused = true;
    for (const std::string& p : {std::string(""), std::string("/"), std::string("/."), std::string("//"),
                                 std::string("///"), std::string("/tmp/.."), rootLink, rootLink + "/"})
      refused = refused && !DeleteFolderRecursive(p);
    setenv("HOME", home.c_str(), 1);
    refused = refused && !DeleteFolderRecursive(home) && !DeleteFolderRecursive(home + "/keep/..");
    return refused;
  }));
  EXPECT_TRUE(Exists(rootLink));
  EXPECT_TRUE(Exists(home + "/keep"));

  // A missing folder counts as success, and a trailing slash on an ordinary folder does not
  // prevent its removal.
  EXPECT_TRUE(DeleteFolderRecursive(dir.file("missing")));
  fs::create_directories(dir.file("t/a/b"));
  EXPECT_TRUE(DeleteFolderRecursive(dir.file("t") + "/"));
  EXPECT_FALSE(Exists(dir.file("t")));
}

}  // namespace
}  // namespace qb
