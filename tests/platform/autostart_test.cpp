/*
 * Checks that autostart entries are written, removed and read back correctly, for one user and for
 * all users, by looking at the files in the two autostart folders. Tests set a state with
 * ApplyAutostart or plant a file by hand, then compare GetAutostartState and what is on disk; one
 * lets dex tell what a session would start. The writability check is shared by the whole process,
 * so the fixture installs one that says yes before each test and takes it out afterwards, along
 * with both folders.
 */
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/desktop_entry.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;

// test::WriteFile after making the file's folders.
void WriteWithFolders(const std::string& path, const std::string& text) {
  // TearDown deletes both autostart folders, so a test that plants a file first has no folder to
  // write into.
  fs::create_directories(fs::path(path).parent_path());
  test::WriteFile(path, text);
}

// The blank forces quoting: unquoted, the Exec line would split into "/opt/My" and "Tool/qb".
const std::string kProgram = "/opt/My Tool/qb";

class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSystemAutostartWritableCheck([](const std::string&) { return true; });
  }
  void TearDown() override {
    std::error_code ec;
    // With an error_code remove_all does not throw, and a folder the test never made counts as
    // nothing to remove.
    fs::remove_all(UserAutostartFolder(), ec);
    fs::remove_all(SystemAutostartFolder(), ec);
    SetSystemAutostartWritableCheck({});
  }
  static std::string User(const std::string& name) { return UserAutostartFolder() + "/" + name; }
  static std::string System(const std::string& name) { return SystemAutostartFolder() + "/" + name; }
};

TEST_F(Autostart, ModesWriteOneEntryAndReadBack) {
  // Blanks go both at the ends and inside. The result is the stem of the file names below, with
  // "Tray" added for a tray start.
  EXPECT_EQ(AutostartEntryName(" My Tool "), "MyTool");
  // The steps run in order with no cleanup between them, so each also shows that the entry of the
  // step before is gone. Going from {amTray, false} to {amNormal, true} must delete the user's
  // MyToolTray.desktop and create the system's MyTool.desktop.
  struct Step {
    TAutostartState state;
    bool user, userTray, system, systemTray;
  } steps[] = {
      {{amNone, false}, false, false, false, false},  {{amNormal, false}, true, false, false, false},
      {{amTray, false}, false, true, false, false},   {{amNormal, true}, false, false, true, false},
      {{amTray, true}, false, false, false, true},    {{amNone, false}, false, false, false, false},
  };
  for (const auto& s : steps) {
    std::string reason;
    ASSERT_TRUE(ApplyAutostart("My Tool", kProgram, s.state, reason)) << reason;
    EXPECT_EQ(GetAutostartState("My Tool", kProgram), s.state) << s.state.mode << s.state.allUsers;
    EXPECT_EQ(fs::exists(User("MyTool.desktop")), s.user);
    EXPECT_EQ(fs::exists(User("MyToolTray.desktop")), s.userTray);
    EXPECT_EQ(fs::exists(System("MyTool.desktop")), s.system);
    EXPECT_EQ(fs::exists(System("MyToolTray.desktop")), s.systemTray);
  }
  std::string reason;
  ASSERT_TRUE(ApplyAutostart("My Tool", kProgram, {amTray, false}, reason));
  TDesktopEntry e;
  ASSERT_TRUE(ReadDesktopEntry(User("MyToolTray.desktop"), e));
  // Each argument is quoted by itself, so the blank stays inside the path and "-tray" arrives as a
  // second argument.
  EXPECT_EQ(e.Value("Exec"), "\"/opt/My Tool/qb\" \"-tray\"");
}

TEST_F(Autostart, EntriesThatAreNotOursOrSwitchedOffCountAsOff) {
  // An entry counts when its program is ours, not when its file name is. In the fourth case the
  // file holds "My\\sTool"; unescaping turns "\\" into one backslash and leaves "\s", not a blank,
  // so the path differs. The last case spells our path with "..", which still leads to kProgram
  // and counts as on.
  struct Case {
    const char* text;
    TAutostartState state;
  } cases[] = {
      {"[Desktop Entry]\nType=Application\nName=X\nExec=\"/opt/Other/qb\"\n", {}},
      {"[Desktop Entry]\nType=Application\nName=X\nExec=\"/opt/My Tool/qb\"\nHidden=true\n", {}},
      {"[Desktop Entry]\nType=Application\nName=X\nExec=\"/opt/My Tool/qb\"\nX-GNOME-Autostart-enabled=false\n", {}},
      {"[Desktop Entry]\nType=Application\nName=X\nExec=/opt/My\\\\sTool/qb\n", {}},
      {"[Desktop Entry]\nType=Application\nName=X\nExec=\"/opt/My Tool/../My Tool/qb\"\n", {amNormal, false}},
  };
  for (const auto& c : cases) {
    WriteWithFolders(User("MyTool.desktop"), c.text);
    EXPECT_EQ(GetAutostartState("My Tool", kProgram), c.state) << c.text;
  }
}

// The XDG rule: a user file overrides the system file of the same name.
TEST_F(Autostart, UserFileOverridesTheAllUsersEntry) {
  std::string reason;
  ASSERT_TRUE(ApplyAutostart("My Tool", kProgram, {amNormal, true}, reason)) << reason;
  // The user file names another program altogether; sharing the file name is enough to turn the
  // all-users start off for this user.
  WriteWithFolders(User("MyTool.desktop"), "[Desktop Entry]\nType=Application\nName=X\nExec=/bin/true\nHidden=true\n");
  EXPECT_EQ(GetAutostartState("My Tool", kProgram), TAutostartState{});
}

TEST_F(Autostart, SessionStartsOnlyTheEntryWeChose) {
  QB_REQUIRE_TOOL("dex");
  const std::string program = std::string(std::getenv("HOME")) + "/bin dir/qb";
  // An empty file will do, since --dry-run prints the commands without running them.
  WriteWithFolders(program, "");
  std::string reason;
  ASSERT_TRUE(ApplyAutostart("Quillbox", program, {amTray, true}, reason)) << reason;
  // A system entry switched off for this user by a hidden user file.
  WriteWithFolders(System("Other.desktop"), "[Desktop Entry]\nType=Application\nName=O\nExec=/bin/true\n");
  WriteWithFolders(User("Other.desktop"), "[Desktop Entry]\nType=Application\nName=O\nExec=/bin/true\nHidden=true\n");
  int status = -1;
  std::string log = RunCommand("dex --autostart --dry-run --verbose 2>&1", &status);
  EXPECT_NE(log.find("Autostart file: " + System("QuillboxTray.desktop")), std::string::npos) << log;
  // dex prints the command after taking the quotes off, so the blank in "bin dir" appears bare
  // here.
  EXPECT_NE(log.find("Executing command: " + program + " -tray"), std::string::npos) << log;
  EXPECT_EQ(log.find("Autostart file: " + System("Other.desktop")), std::string::npos) << log;
  // Switched to a normal start for the user: the system tray entry goes too.
  ASSERT_TRUE(ApplyAutostart("Quillbox", program, {amNormal, false}, reason)) << reason;
  log = RunCommand("dex --autostart --dry-run --verbose 2>&1", &status);
  EXPECT_NE(log.find("Autostart file: " + User("Quillbox.desktop")), std::string::npos) << log;
  // Searching for the bare stem covers both folders: no tray entry may be left in either.
  EXPECT_EQ(log.find("QuillboxTray"), std::string::npos) << log;
  RunCommand("desktop-file-validate " + ShellQuote(User("Quillbox.desktop")) + " 2>&1", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(Autostart, FailedRemovalIsReportedWithWhatRemains) {
  std::string reason;
  ASSERT_TRUE(ApplyAutostart("My Tool", kProgram, {amTray, true}, reason)) << reason;
  // CI runs as root, which ignores folder permissions: a non-empty folder in
  // place of the file is what a removal fails on for every user.
  fs::remove(System("MyToolTray.desktop"));
  // The entry had to be removed first, because create_directories cannot make a folder where a
  // regular file stands. The inner "x" matters: an empty folder could still be removed.
  fs::create_directories(System("MyToolTray.desktop") + "/x");
  // A failed switch is not rolled back. The result is false and the reason names the leftover
  // file, yet the new user entry exists, so false does not mean that nothing changed.
  EXPECT_FALSE(ApplyAutostart("My Tool", kProgram, {amNormal, false}, reason));
  EXPECT_NE(reason.find("MyToolTray.desktop"), std::string::npos) << reason;
  EXPECT_TRUE(fs::exists(User("MyTool.desktop"))) << "the chosen entry is still written";
}

TEST_F(Autostart, AllUsersFolderWritabilityIsAsked) {
  // The check from SetUp would say yes to everyone; an empty function brings back the built-in
  // one.
  SetSystemAutostartWritableCheck({});
  // The test home is private (0700): another user cannot write into it.
  if (geteuid() == 0) {
    // Root is not held back by folder permissions, so a refusal can be seen only after giving up
    // its rights, which takes root to do.
    EXPECT_TRUE(test::RunUnprivileged([] { return !CanWriteSystemAutostart(); }));
  }
  EXPECT_TRUE(CanWriteSystemAutostart());
  SetSystemAutostartWritableCheck([](const std::string&) { return false; });
  EXPECT_FALSE(CanWriteSystemAutostart());
}

}  // namespace
}  // namespace qb
