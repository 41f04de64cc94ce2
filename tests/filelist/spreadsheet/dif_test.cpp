/*
 * Builds tables in memory, turns them into DIF text and compares that text byte by byte, then
 * saves files and checks what is left on disk when a save fails. The text tests go from SetData to
 * GetText. The file tests add SaveToFile, whose output must equal GetText. The last test hands a
 * saved file to LibreOffice, converts it to CSV and compares the cells with the rows put in, so it
 * covers how another reader takes the quoting and the encoding.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/safewrite.h"
#include "filelist/spreadsheet/dif.h"
#include "tests/filelist/spreadsheet/text_checks.h"
#include "tests/support/hostile_names.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "TABLE\r\n0,1\r\n\"Sheet\"\r\n";

TEST(DifText, TwoRowsOfThreeCells) {
  TDocDIF d;
  d.SetData({{"a", "b", "c"}, {"1", "2"}});
  // VECTORS carries the column count and TUPLES the row count, here 3 and 2. The second row has
  // two cells, so an empty third one is written to keep each tuple as wide as the widest row.
  EXPECT_EQ(d.GetText(), kHeader +
                             "VECTORS\r\n0,3\r\n\"\"\r\nTUPLES\r\n0,2\r\n\"\"\r\n"
                             "DATA\r\n0,0\r\n\"\"\r\n-1,0\r\n"
                             "BOT\r\n1,0\r\n\"a\"\r\n1,0\r\n\"b\"\r\n1,0\r\n\"c\"\r\n-1,0\r\n"
                             "BOT\r\n1,0\r\n\"1\"\r\n1,0\r\n\"2\"\r\n1,0\r\n\"\"\r\n-1,0\r\nEOD");
}

TEST(DifText, EmptyTable) {
  TDocDIF d;
  EXPECT_EQ(d.GetText(), kHeader +
                             "VECTORS\r\n0,0\r\n\"\"\r\nTUPLES\r\n0,0\r\n\"\"\r\n"
                             "DATA\r\n0,0\r\n\"\"\r\n-1,0\r\nEOD");
}

TEST(DifText, QuotesDoubledLineBreaksKeptBytesMadeValid) {
  TDocDIF d;
  d.SheetName = "File \"List\"";
  d.SetData({{"a\"b", "two\r\nlines", "caf\xE9"}});
  const std::string t = d.GetText();
  EXPECT_EQ(t.substr(0, 29), "TABLE\r\n0,1\r\n\"File \"\"List\"\"\"\r\n");
  // Inside a cell a quote is doubled and CR LF stays raw. The lone byte E9 is not valid UTF-8, so
  // it is written as C3 A9, its Latin-1 reading.
  EXPECT_NE(t.find("BOT\r\n1,0\r\n\"a\"\"b\"\r\n1,0\r\n\"two\r\nlines\"\r\n1,0\r\n\"caf\xC3\xA9\"\r\n-1,0"),
            std::string::npos);
  // A wider row added later widens the rows already stored: the first goes from three cells to
  // four.
  d.AddRows({{"1", "2", "3", "4"}});
  EXPECT_EQ(d.Rows()[0].size(), 4u);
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
  // The hook makes the write report a fault. It is process-wide state, so it must be reset before
  // the next save that is meant to run normally.
  SetSafeWriteFaultHook([](std::uint64_t) { return true; });
  EXPECT_FALSE(d.SaveToFile(f));
  SetSafeWriteFaultHook({});
  EXPECT_FALSE(d.LastError().empty());
  EXPECT_EQ(test::ReadFile(f), "OLD");

  // Mode 0555 forbids creating files in the folder. Root ignores mode bits, hence the unprivileged
  // run.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const bool failed = test::RunUnprivileged([&] { return !d.SaveToFile(f); });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_TRUE(failed);
  EXPECT_EQ(test::ReadFile(f), "OLD");
  int entries = 0;
  // Just list.dif may remain; a second entry would be a temporary file left by a failed save.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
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
  const std::string log = test::RunCommand(
      "cd " + dir.path() + " && timeout 120 soffice -env:UserInstallation=file://" +
      dir.file("profile") +
      " --headless --infilter=DIF:76 --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' "
      "--outdir out a.dif 2>&1");
  ASSERT_TRUE(fs::exists(dir.file("out/a.csv"))) << log;
  // Hex output keeps line breaks, quotes and control characters inside cells from disturbing the
  // line-by-line comparison.
  test::WriteFile(dir.file("rows.py"), R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for r in csv.reader(f):
        print('|'.join(c.encode('utf-8').hex() for c in r))
)");
  const std::string out = test::RunCommand("python3 " + dir.file("rows.py") + " " + dir.file("out/a.csv"));
  std::string expected;
  for (const auto& r : rows) {
    // DIF carries control characters as they are; bytes that are not UTF-8
    // arrive in their Latin-1 reading.
    const auto back = [](const std::string& s) {
      std::string v = test::HostileReadBack(s);
      const std::string repl = "\xEF\xBF\xBD";
      const auto p = v.find(repl);
      // The shared helper gives U+FFFD in some texts where DIF hands back the byte 01, so the
      // first one found is turned back.
      if (p != std::string::npos) v.replace(p, repl.size(), "\x01");
      return v;
    };
    expected += test::Hex(back(r[0])) + "|" + test::Hex(back(r[1])) + "\n";
  }
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace qb
