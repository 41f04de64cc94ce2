/*
 * Checks how a file extension is tied to the program on a Linux desktop and untied again. Two
 * tests run on text alone: taking our default out of a mimeapps.list, and normalizing an
 * extension. The others write real files under HOME and the XDG folders and ask xdg-mime, mimetype
 * and gio for the outcome, so the answer does not rest on the code under test alone. That state
 * lives on disk and not in the fixture, so a test that associates the extension also removes it.
 */
#include "platform/associations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>

#include "platform/desktop_entry.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;

// AssociateFileExtension is given only the extension and "Settings", yet the desktop tools must
// answer with exactly this type.
const std::string kType = "application/x-quillbox-settings";

// Creates missing parent folders first, so a test can name a path in a config or data folder that
// does not exist yet.
void Put(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  test::WriteFile(path, text);
}

// An empty answer means that there is no default, because error output is dropped and the line end
// trimmed. The arguments reach a shell as they are, so callers quote paths themselves.
std::string Query(const std::string& args) { return Trim(RunCommand("xdg-mime query " + args + " 2>/dev/null")); }

// Only our id in the default section may go: the same line under Added Associations stays, as do
// CRLF line ends, odd spacing and another program's id in a shared list. A line that named us
// alone disappears whole, even without a line end, and its section header remains.
TEST(MimeAppsList, RemovesOnlyOurDefault) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"[Default Applications]\napplication/x-quillbox-settings=halvcrest-quillbox.desktop\n",
       "[Default Applications]\n"},
      {"# c\r\n[Added Associations]\r\napplication/x-quillbox-settings=halvcrest-quillbox.desktop;\r\n"
       "[Default Applications]\r\n  text/plain = gedit.desktop\r\n"
       "application/x-quillbox-settings=other.desktop;halvcrest-quillbox.desktop;\r\n",
       "# c\r\n[Added Associations]\r\napplication/x-quillbox-settings=halvcrest-quillbox.desktop;\r\n"
       "[Default Applications]\r\n  text/plain = gedit.desktop\r\n"
       "application/x-quillbox-settings=other.desktop;\r\n"},
      {"[Default Applications]\napplication/x-quillbox-settings=other.desktop", "[Default Applications]\napplication/x-quillbox-settings=other.desktop"},
      {"[Default Applications]\napplication/x-quillbox-settings=halvcrest-quillbox.desktop", "[Default Applications]\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveMimeAppsDefault(c.before, kType, kDesktopId), c.after) << c.before;
}

// Blanks around it and the leading dot go, and letters become lower case. An empty result means
// refusal, here for path separators, wildcard characters and line breaks.
TEST(MimeAppsList, ExtensionsAreNormalized) {
  EXPECT_EQ(NormalizeExtension(" .QBS "), "qbs");
  for (const char* bad : {"", ".", "a/b", "*", "a\nb", "x[1]"}) EXPECT_EQ(NormalizeExtension(bad), "") << bad;
}

class Associations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
    // static and outlast this function. The object is made once per process and not deleted.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  const std::string home_ = std::getenv("HOME");
  // The blank in the folder name is deliberate: the path has to survive quoting in the desktop
  // entry and come back unchanged from GetAssociatedProgram.
  const std::string program_ = home_ + "/my apps/quillbox";
};

// The whole round: nothing, associated, another program's default kept
// byte for byte around ours, removed again.
TEST_F(Associations, AssociateAndRemoveUnderIsolatedFolders) {
  QB_SKIP_UNDER_EMULATOR("QProcess cannot start programs under qemu-user");
  QB_REQUIRE_TOOL("xdg-mime");
  QB_REQUIRE_TOOL("mimetype");
  QB_REQUIRE_TOOL("desktop-file-validate");
  QB_REQUIRE_TOOL("gio");
  Put(program_, "#!/bin/sh\n");
  const std::string mimeapps = XdgConfigHome() + "/mimeapps.list";
  // There is no section for defaults here, so ours has to be added after this text. Later checks
  // compare the start of the file with it byte for byte.
  const std::string foreign =
      "# kept\n[Added Associations]\ntext/plain=gedit.desktop;\n[Removed Associations]\nimage/png=x.desktop;\n";
  Put(mimeapps, foreign);
  Put(home_ + "/t.qbs", "[General]\n");
  // Nothing may be associated beforehand, or the later answers would prove nothing.
  EXPECT_EQ(Query("default " + kType), "");
  EXPECT_EQ(GetAssociatedProgram("qbs", "Settings"), "");

  std::string reason;
  ASSERT_TRUE(AssociateFileExtension(".QBS", "Settings", "Quillbox", program_, reason)) << reason;
  EXPECT_EQ(Query("default " + kType), kDesktopId);
  // The file holds plain text, so only its extension can lead to our type; after the removal the
  // same query falls back to text/plain.
  EXPECT_EQ(Query("filetype " + ShellQuote(home_ + "/t.qbs")), kType);
  EXPECT_NE(RunCommand("gio info -a standard::content-type " + ShellQuote(home_ + "/t.qbs")).find(kType),
            std::string::npos);
  EXPECT_EQ(GetAssociatedProgram("qbs", "Settings"), program_);
  int status = -1;
  std::string log = RunCommand("desktop-file-validate " + ShellQuote(ProgramDesktopFile()) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
  TDesktopEntry entry;
  ASSERT_TRUE(ReadDesktopEntry(ProgramDesktopFile(), entry));
  EXPECT_EQ(entry.Value("Icon"), "halvcrest-quillbox");
  EXPECT_EQ(ReadFile(mimeapps).substr(0, foreign.size()), foreign);

  ASSERT_TRUE(RemoveFileAssociation("qbs", "Settings", reason)) << reason;
  EXPECT_EQ(Query("default " + kType), "");
  EXPECT_EQ(Query("filetype " + ShellQuote(home_ + "/t.qbs")), "text/plain");
  EXPECT_EQ(GetAssociatedProgram("qbs", "Settings"), "");
  EXPECT_FALSE(fs::exists(ProgramDesktopFile()));
  std::string after = ReadFile(mimeapps);
  EXPECT_EQ(after.substr(0, foreign.size()), foreign);
  EXPECT_EQ(after.find("quillbox"), std::string::npos) << after;
}

TEST_F(Associations, AnotherProgramsDefaultIsReportedWithItsPath) {
  QB_SKIP_UNDER_EMULATOR("QProcess cannot start programs under qemu-user");
  QB_REQUIRE_TOOL("xdg-mime");
  std::string reason;
  Put(program_, "#!/bin/sh\n");
  ASSERT_TRUE(AssociateFileExtension("qbs", "Settings", "Quillbox", program_, reason)) << reason;
  // The entry names a bare command with a field code. The expected /usr/bin/sh shows that the
  // command is looked up on the search path and %f is dropped.
  Put(XdgDataHome() + "/applications/other.desktop",
      "[Desktop Entry]\nType=Application\nName=Other\nExec=sh %f\nMimeType=" + kType + ";\n");
  RunCommand("xdg-mime default other.desktop " + kType);
  EXPECT_EQ(GetAssociatedProgram("qbs", "Settings"), "/usr/bin/sh");
  // Removal succeeds although the default is no longer ours, and must leave the other program's
  // choice in place.
  ASSERT_TRUE(RemoveFileAssociation("qbs", "Settings", reason)) << reason;
  EXPECT_EQ(Query("default " + kType), "other.desktop") << "another program's default survives our removal";
  // Clears the foreign default, since the round-trip test expects to start without one.
  fs::remove(XdgDataHome() + "/applications/other.desktop");
  fs::remove(XdgConfigHome() + "/mimeapps.list");
}

TEST_F(Associations, RefusesWhatCannotWork) {
  QB_SKIP_UNDER_EMULATOR("QProcess cannot start programs under qemu-user");
  std::string reason;
  EXPECT_FALSE(AssociateFileExtension("", "Settings", "Quillbox", program_, reason));
  // An equals sign is not allowed in the program path of a desktop entry, so the call is refused,
  // and the next check makes sure no entry is left behind.
  EXPECT_FALSE(AssociateFileExtension("qbs", "Settings", "Quillbox", home_ + "/a=b/qb", reason));
  EXPECT_FALSE(fs::exists(ProgramDesktopFile()));
  std::string out;
  EXPECT_FALSE(RunTool("quillbox-no-such-tool", {}, out, reason));
  EXPECT_NE(reason.find("quillbox-no-such-tool"), std::string::npos);
  // A tool that starts but ends with a status other than 0 counts as failed too.
  EXPECT_FALSE(RunTool("sh", {"-c", "exit 3"}, out, reason));
  // The arguments reach the tool without a shell: "a b" stays one argument and $(x) is not
  // expanded. printf repeats its format for each, which gives "a b|$(x)|".
  EXPECT_TRUE(RunTool("printf", {"%s|", "a b", "$(x)"}, out, reason));
  EXPECT_EQ(out, "a b|$(x)|");
}

}  // namespace
}  // namespace qb
