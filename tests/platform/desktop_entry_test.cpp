/*
 * Tests desktop entries layer by layer: Exec values alone, then whole files, then an entry
 * launched by GLib. An Exec value passes two layers, its own argument quoting and the escaping
 * used for strings in the file. Writing therefore applies BuildExecValue before the file escaping,
 * and reading undoes them in the opposite order, ending with SplitExecValue. TDesktopEntry sits
 * between the two and hands out values with the file escaping already undone.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::WriteFile;

// Program folders under the isolated home whose names hold every character
// the Exec quoting must survive. GLib 2.74 looks for the program before it
// turns "%%" back into "%", so it cannot load an entry whose program path
// holds "%": that one is only validated.
const std::string kHostileFolder = "p q\"$x`y\\z";
// The percent sign has to be written as "%%", since a single one would begin a field code.
const std::string kPercentFolder = "p q\"$x`y\\z%w";

TEST(ExecValue, QuotesEachArgumentByTheDesktopEntryRules) {
  // The field code follows the arguments unquoted, and an empty one adds nothing, not even a
  // blank. Inside an argument a percent sign is data: "100%" becomes "100%%", just as "$c" becomes
  // "\$c".
  struct Case {
    TStrArray argv;
    const char* field;
    const char* value;
  } cases[] = {
      {{"/usr/bin/quillbox"}, "%f", R"("/usr/bin/quillbox" %f)"},
      {{"/opt/my app/qb", "-tray"}, "", R"("/opt/my app/qb" "-tray")"},
      {{"/a\"b/$c/`d`/e\\f/100%"}, "", R"("/a\"b/\$c/\`d\`/e\\f/100%%")"},
  };
  for (const auto& c : cases) {
    std::string value, reason;
    ASSERT_TRUE(BuildExecValue(c.argv, c.field, value, reason)) << reason;
    EXPECT_EQ(value, c.value);
    TStrArray back;
    // Escaping and unescaping stand for the trip through a file. The split drops the field code,
    // so the first case gives back the program alone.
    ASSERT_TRUE(SplitExecValue(UnescapeDesktopValue(EscapeDesktopValue(value)), back));
    EXPECT_EQ(back, c.argv);
  }
}

TEST(ExecValue, RefusesProgramsTheKeyCannotCarry) {
  // The desktop entry specification bars "=" from the program's path. The limits apply to the
  // first item alone, as the call after the loop shows.
  for (const char* bad : {"", "/opt/a=b/qb", "/opt/a\nb/qb", "/opt/a\tb/qb"}) {
    std::string value, reason;
    EXPECT_FALSE(BuildExecValue({bad}, "%f", value, reason)) << bad;
    EXPECT_FALSE(reason.empty());
  }
  std::string value, reason;
  EXPECT_TRUE(BuildExecValue({"/opt/qb", "a=b\nc"}, "", value, reason)) << "only the program is restricted";
}

TEST(ExecValue, SplitsForeignLines) {
  // Field codes disappear even within an argument: "--name=%c" leaves "--name=", while a lone "%U"
  // leaves no empty argument behind. The last two cases fail on a quote that is never closed and
  // on a backslash before "q", which needs no escape.
  struct Case {
    const char* value;
    TStrArray argv;
    bool ok;
  } cases[] = {
      {"gedit %U", {"gedit"}, true},
      {"env A=1 /usr/bin/x --name=%c %f", {"env", "A=1", "/usr/bin/x", "--name="}, true},
      {R"("/a b/x" "100%%")", {"/a b/x", "100%"}, true},
      {R"("/a b/x)", {}, false},
      {R"("/a\qb")", {}, false},
  };
  for (const auto& c : cases) {
    TStrArray argv;
    EXPECT_EQ(SplitExecValue(c.value, argv), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(argv, c.argv) << c.value;
    }
  }
}

TEST(DesktopEntryFile, WritesReadsAndKeepsOtherGroups) {
  const std::string path = XdgDataHome() + "/applications/t.desktop";
  std::filesystem::create_directories(XdgDataHome() + "/applications");
  // In the file Comment reads "\sa\nb", where "\s" is a blank and "\n" a line break. The escaped
  // blank survives at the start of the value, while the plain blanks around "=" do not count.
  WriteFile(path, "# c\n[Desktop Entry]\nName = X\nComment=\\sa\\nb\nType=Application\n\n[Desktop Action new]\nName=N\nExec=x\n");
  TDesktopEntry e;
  ASSERT_TRUE(ReadDesktopEntry(path, e));
  EXPECT_EQ(e.Value("Name"), "X");
  EXPECT_EQ(e.Value("Comment"), " a\nb");
  EXPECT_EQ(e.otherGroups, "[Desktop Action new]\nName=N\nExec=x\n");
  e.Set("Name", "Y");
  std::string reason;
  ASSERT_TRUE(WriteDesktopEntry(path, e, reason)) << reason;
  // Rewriting tidies the main group: the "# c" line is dropped and "Name = X" becomes "Name=Y" in
  // its old place. The action group comes back unchanged through otherGroups.
  EXPECT_EQ(ReadFile(path),
            "[Desktop Entry]\nName=Y\nComment=\\sa\\nb\nType=Application\n\n[Desktop Action new]\nName=N\nExec=x\n");
  EXPECT_FALSE(ReadDesktopEntry(XdgDataHome() + "/applications/none.desktop", e));
}

TEST(DesktopEntryFile, SanitizesNames) {
  // Slashes, blanks and underscores are dropped, while dots, "+" and digits stay. "/../" shrinks
  // to "..", so the result is one file name and not a path.
  EXPECT_EQ(SanitizeDesktopName("My Tool/../x+Y_1"), "mytool..x+y1");
}

// The hostile program path: desktop-file-validate accepts the entry, and
// GLib's launcher runs exactly that program with the file as one argument.
TEST(DesktopEntryFile, HostileProgramPathLaunchesWithTheRightArguments) {
  QB_REQUIRE_TOOL("desktop-file-validate");
  QB_REQUIRE_TOOL("gio");
  const std::string home = std::getenv("HOME");
  const std::string folder = home + "/" + kHostileFolder;
  std::filesystem::create_directories(folder);
  const std::string program = folder + "/quillbox";
  const std::string out = home + "/argv.out";
  // The script records its own path and its arguments, each ended by a NUL, so a blank inside an
  // argument cannot be mistaken for a border between two.
  WriteFile(program, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > " + ShellQuote(out) + "\n");
  chmod(program.c_str(), 0755);
  std::string exec, reason;
  ASSERT_TRUE(BuildExecValue({program}, "%f", exec, reason)) << reason;
  TDesktopEntry e;
  e.Set("Type", "Application");
  e.Set("Name", "Quillbox");
  e.Set("Exec", exec);
  const std::string desktop = XdgDataHome() + "/applications/hostile.desktop";
  ASSERT_TRUE(WriteDesktopEntry(desktop, e, reason)) << reason;
  int status = -1;
  std::string log = RunCommand("desktop-file-validate " + ShellQuote(desktop) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
  // Nothing is created at the percent path, because this copy is validated and read back but not
  // launched.
  TDesktopEntry percent = e;
  ASSERT_TRUE(BuildExecValue({home + "/" + kPercentFolder + "/quillbox"}, "%f", exec, reason)) << reason;
  percent.Set("Exec", exec);
  ASSERT_TRUE(WriteDesktopEntry(desktop + ".percent.desktop", percent, reason)) << reason;
  log = RunCommand("desktop-file-validate " + ShellQuote(desktop + ".percent.desktop") + " 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
  EXPECT_EQ(DesktopEntryProgram(percent), home + "/" + kPercentFolder + "/quillbox");
  // The blank and ";" would break the name apart if it reached a shell unquoted on the way.
  const std::string arg = home + "/a b;c.qbs";
  WriteFile(arg, "x");
  RunCommand("gio launch " + ShellQuote(desktop) + " " + ShellQuote(arg) + " 2>&1", &status);
  ASSERT_EQ(status, 0);
  // The launched program may run after gio has ended.
  std::string got;
  // got keeps the last content read, so running out of time shows as an empty string in the
  // comparison below.
  test::WaitUntil([&] { return !(got = ReadFile(out)).empty(); }, 10);
  // The NUL is built by count because a "\0" literal would be taken as an empty string.
  EXPECT_EQ(got, program + std::string(1, '\0') + arg + std::string(1, '\0'));
}

}  // namespace
}  // namespace qb
