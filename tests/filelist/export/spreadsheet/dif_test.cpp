/*
 * Checks the DIF writer from its text up to a foreign reader. The first tests compare GetText()
 * with literal output, covering counts, padding, quoting and replaced characters. The file test
 * then requires the saved bytes to equal GetText(), so what holds for the text holds for the file,
 * and makes saving fail in two ways to see the old content survive. The last test sends difficult
 * names through LibreOffice and compares the CSV that comes out.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/safewrite.h"
#include "filelist/export/spreadsheet/dif.h"
#include "tests/filelist/export/spreadsheet/text_checks.h"
#include "tests/support/hostile_names.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Holds the title a writer has when SheetName is not set; tests that set a name cannot use it.
const std::string kHeader = "TABLE\r\n0,1\r\n\"Sheet\"\r\n";

// VECTORS carries the column count and TUPLES the row count, here 3 and 2. The second row has two
// cells and gets an empty third item, since every row must have as many items as VECTORS says.
// Digits are written as quoted text too, and no line break follows EOD.
TEST(DifText, TwoRowsOfThreeCells) {
  TDocDIF d;
  d.SetData({{"a", "b", "c"}, {"1", "2"}});
  EXPECT_EQ(d.GetText(), kHeader +
                             "VECTORS\r\n0,3\r\n\"\"\r\nTUPLES\r\n0,2\r\n\"\"\r\n"
                             "DATA\r\n0,0\r\n\"\"\r\n-1,0\r\n"
                             "BOT\r\n1,0\r\n\"a\"\r\n1,0\r\n\"b\"\r\n1,0\r\n\"c\"\r\n-1,0\r\n"
                             "BOT\r\n1,0\r\n\"1\"\r\n1,0\r\n\"2\"\r\n1,0\r\n\"\"\r\n-1,0\r\nEOD");
}

// Without rows the header is still complete, with both counts 0, and EOD follows the data header
// directly.
TEST(DifText, EmptyTable) {
  TDocDIF d;
  EXPECT_EQ(d.GetText(), kHeader +
                             "VECTORS\r\n0,0\r\n\"\"\r\nTUPLES\r\n0,0\r\n\"\"\r\n"
                             "DATA\r\n0,0\r\n\"\"\r\n-1,0\r\nEOD");
}

// A line break in a cell would start a line a DIF reader takes for the
// next item: every control character is written as U+FFFD.
TEST(DifText, QuotesDoubledLineBreaksReplacedBytesMadeValid) {
  TDocDIF d;
  d.SheetName = "File \"List\"";
  // One mark replaces one character, not one byte: CR LF gives two marks, while the two-byte
  // U+0085 and the three-byte U+2028 give one each. The lone byte E9 is read as Latin-1 and
  // becomes C3 A9.
  d.SetData({{"a\"b", "two\r\nlines", "caf\xE9", "tab\tnel\xC2\x85ls\xE2\x80\xA8"}});
  const std::string t = d.GetText();
  EXPECT_EQ(t.substr(0, 29), "TABLE\r\n0,1\r\n\"File \"\"List\"\"\"\r\n");
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_NE(t.find("BOT\r\n1,0\r\n\"a\"\"b\"\r\n1,0\r\n\"two" + fffd + fffd + "lines\"\r\n1,0\r\n\"caf\xC3\xA9\"\r\n" +
                   "1,0\r\n\"tab" + fffd + "nel" + fffd + "ls" + fffd + "\"\r\n-1,0"),
            std::string::npos)
      << t;
  // A longer row pads the first: five columns, the fifth item empty.
  d.AddRows({{"1", "2", "3", "4", "5"}});
  const std::string padded = d.GetText();
  EXPECT_NE(padded.find("VECTORS\r\n0,5\r\n"), std::string::npos) << padded;
  EXPECT_NE(padded.find("ls" + fffd + "\"\r\n1,0\r\n\"\"\r\n-1,0\r\nBOT\r\n"), std::string::npos) << padded;
}

TEST(DifFile, SavedWithoutMarkAndSafely) {
  test::TempDir dir;
  const std::string f = dir.file("list.dif");
  TDocDIF d;
  d.SheetName = "File List";
  d.SetData({{"x"}});
  ASSERT_TRUE(d.SaveToFile(f));
  EXPECT_EQ(test::ReadFile(f), d.GetText());  // starts with "TABLE": no mark

  test::WriteFile(f, "OLD");
  // Makes the safe write fail, so the save has to give up and report an error. The hook is global
  // and must be cleared before the next save, which would otherwise fail for this reason instead
  // of the directory's permissions.
  SetSafeWriteFaultHook([](std::uint64_t) { return true; });
  EXPECT_FALSE(d.SaveToFile(f));
  SetSafeWriteFaultHook({});
  EXPECT_FALSE(d.LastError().empty());
  EXPECT_EQ(test::ReadFile(f), "OLD");

  // Takes away write permission for the directory. Permission bits do not stop root, hence the
  // unprivileged run; the mode is restored before the checks so that the directory can be removed
  // even if one fails.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const bool failed = test::RunUnprivileged([&] { return !d.SaveToFile(f); });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_TRUE(failed);
  EXPECT_EQ(test::ReadFile(f), "OLD");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  // Only the target remains: neither failed save left a temporary file.
  EXPECT_EQ(entries, 1);
}

TEST(DifFile, FileAndLibreOfficeReadIt) {
  QB_REQUIRE_TOOL("file");
  QB_REQUIRE_TOOL("soffice");
  test::TempDir dir;
  TDocDIF d;
  d.SheetName = "File List";
  TStrArray2D rows{{"Name", "Path"}};
  for (const auto& n : test::HostileFileNames()) rows.push_back({n, "/data/" + n});
  for (const auto& t : test::HostileTagTexts()) rows.push_back({t, ""});
  d.SetData(rows);
  ASSERT_TRUE(d.SaveToFile(dir.file("a.dif")));
  EXPECT_NE(test::RunCommand("file -b " + dir.file("a.dif")).find("Data Interchange Format"),
            std::string::npos);
  // DIF has no encoding declaration: the import is told UTF-8 (76).
  const std::string log = test::RunTool(
      "cd " + dir.path() + " && soffice -env:UserInstallation=file://" + dir.file("profile") +
          " --headless --infilter=DIF:76 --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' "
          "--outdir out a.dif 2>&1",
      180).output;
  ASSERT_TRUE(fs::exists(dir.file("out/a.csv"))) << log;
  test::WriteFile(dir.file("rows.py"), R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for r in csv.reader(f):
        print('|'.join(c.encode('utf-8').hex() for c in r))
)");
  const std::string out = test::RunCommand("python3 " + dir.file("rows.py") + " " + dir.file("out/a.csv"));
  std::string expected;
  for (const auto& r : rows) {
    // DIF writes every control character as U+FFFD (each item stays on
    // its line); bytes that are not UTF-8 arrive in their Latin-1 reading.
    const auto back = [](const std::string& s) {
      std::string v;
      // Tabs and line feeds are handled on top of HostileReadBack, which describes what the XML
      // formats keep: "a\tb" is expected back as "a", U+FFFD, "b".
      for (char c : test::HostileReadBack(s)) {
        if (c == '\t' || c == '\n')
          v += "\xEF\xBF\xBD";
        else
          v += c;
      }
      return v;
    };
    expected += test::Hex(back(r[0])) + "|" + test::Hex(back(r[1])) + "\n";
  }
  // The whole output is compared, so a missing, extra or split row fails as well.
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace qb
