// The text exports: padding, lines, CSV quoting, the TXT, CSV,
// tab-separated and DIF texts of a small list (exact bytes), cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/textfile.h"
#include "core/utf8.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/textexport.h"
#include "tests/filelist/export/export_fixture.h"
#include "tests/support/export_oracles.h"
#include "tests/support/filelist_access.h"
#include "tests/support/locales.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::En;

TEST(TextExportParts, PaddingAndLines) {
  // The pattern is repeated and cut at the width, here after two and a half rounds.
  EXPECT_EQ(PaddingText("ab", 5), "ababa");
  // An empty pattern can never fill a width, so the result is empty rather than an endless loop.
  EXPECT_EQ(PaddingText("", 5), "");
  // Width counts characters: the two-byte letter is one of the three, and the cut does not fall
  // inside it.
  EXPECT_EQ(PaddingText("\xC3\xA4-", 3), "\xC3\xA4-\xC3\xA4");
  struct Case {
    std::string text;
    std::size_t width;
    TAlignment alignment;
    std::string pad, want;
  };
  // In the centred case three fill characters are shared out as one left and two right. The umlaut
  // case has 5 characters in 6 bytes, so width 7 leaves room for "ab"; counting bytes would leave
  // room for only one letter.
  const std::vector<Case> cases = {
      {"x", 4, taCenter, ".", ".x.."},  // the odd character goes right
      {"x", 4, taRightJustify, ".", "...x"},
      {"x", 4, taLeftJustify, ".", "x..."},
      {"toolong", 3, taRightJustify, ".", "toolong"},  // never cut
      {"\xC3\x84rger", 7, taLeftJustify, "ab", "\xC3\x84rgerab"},  // characters, not bytes
      {"caf\xE9", 5, taLeftJustify, " ", "caf\xC3\xA9 "},  // Latin-1 reading, one character
      {"x", 3, taLeftJustify, "", "x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PadCell(c.text, c.width, c.alignment, c.pad), c.want) << c.text;
  EXPECT_EQ(HorizontalLine("-=", 5), "-=-=-");
  // A pattern longer than the width is returned whole, unlike the repeated one above, which is cut
  // to 5.
  EXPECT_EQ(HorizontalLine("abc", 2), "abc");
  EXPECT_EQ(HorizontalLine("", 5), "");
  // Three dashes of three bytes each: a width of 3 means nine bytes here.
  EXPECT_EQ(HorizontalLine("\xE2\x80\x94", 3), "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94");
}

TEST(TextExportParts, CsvSettingsAndQuoting) {
  // The tab placeholder is found in any letter case and also inside a longer text, so a quote may
  // become a tab followed by "x".
  const TCsvFormat tab = MakeCsvFormat("%TaB%", "%tab%x", true);
  EXPECT_EQ(tab.Separator, "\t");
  EXPECT_EQ(tab.Quote, "\tx");
  // An empty quote setting falls back to the double quote for fields that need one, but it also
  // turns off quoting everything. With a quote given, the same false does quote every field, as
  // the case with the empty second field below shows.
  const TCsvFormat noQuote = MakeCsvFormat(",", "", false);
  EXPECT_EQ(noQuote.Quote, "\"");
  EXPECT_FALSE(noQuote.AlwaysQuote);
  // An empty separator would run the fields together, so a semicolon takes its place.
  EXPECT_EQ(MakeCsvFormat("", "\"", true).Separator, ";");

  struct Case {
    TStrArray fields;
    TCsvFormat format;
    std::string want;
  };
  const TCsvFormat semi = MakeCsvFormat(";", "\"", true);
  // A field needs quotes if it holds the separator, the quote text, CR or LF. Quote texts inside
  // are doubled as a whole: with a two-character quote, a''b gets four in the middle and two at
  // each end. A line without fields is still a line.
  const std::vector<Case> cases = {
      {{"a", "b"}, semi, "a;b\r\n"},
      {{"a\"b"}, semi, "\"a\"\"b\"\r\n"},
      {{"a;b"}, semi, "\"a;b\"\r\n"},
      {{"a\r\nb"}, semi, "\"a\r\nb\"\r\n"},
      {{"a\nb", "c\rd"}, semi, "\"a\nb\";\"c\rd\"\r\n"},  // lone LF and CR quoted
      {{"a", ""}, MakeCsvFormat(";", "\"", false), "\"a\";\"\"\r\n"},
      {{"it's", "x"}, MakeCsvFormat("::", "''", true), "it's::x\r\n"},  // exact match only
      {{"a''b"}, MakeCsvFormat("::", "''", true), "''a''''b''\r\n"},
      {{"a::b", "caf\xE9"}, MakeCsvFormat("::", "'", true), "'a::b'::caf\xC3\xA9\r\n"},
      {{}, semi, "\r\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCsvLine(out, c.fields, c.format);
    EXPECT_EQ(out, c.want);
  }
}

// A fresh three-file list per test, so option changes in one test do not reach another.
struct SmallList {
  TFileListModel list{"dd.mm.yyyy"};
  SmallList() { test::FillSmallList(list); }
  std::string Export(std::int32_t mode) {
    // The old content must be replaced, not appended to. The success check lives here, so callers
    // look only at the text.
    std::string text = "stale";
    EXPECT_TRUE(ExportText(list, mode, text, {}, En()));
    return text;
  }
};

TEST(TextExport, PlainTxtGolden) {
  SmallList s;
  // Each column is as wide as its widest text: 15 for the names, 8 for the sizes, 23 for the
  // paths. With two blanks between columns that makes 15 + 2 + 8 + 2 + 23 = 50, the length of the
  // lines. The last line has no line break.
  EXPECT_EQ(s.Export(kExportModeTXT),
            "Name                 Size  Path                   \r\n"
            "--------------------------------------------------\r\n"
            "report.txt       1.500 KB  /data/b/report.txt     \r\n"
            "x.txt             10 Byte  /data/a/x.txt          \r\n"
            "longer name.txt  1.953 MB  /data/b/longer name.txt\r\n"
            "--------------------------------------------------\r\n"
            "3 Files - 1.955 MB");
}

TEST(TextExport, PlainTxtOptions) {
  SmallList s;
  // A reference into the list's own options, so each assignment takes effect at the next export.
  auto& e = s.list.MutableOptions().ExportFormatInfo;
  e.OverallHeading = true;
  e.OverallHeadingText = "My List";
  e.ColumnHeaders = false;
  e.TextHorizontalLines = false;
  e.InfoNumber = e.InfoSize = false;
  // The pattern starts anew in each cell: "report.txt" lacks 5 characters and gets "._._.", while
  // "x.txt" lacks 10 and gets five full pairs. The right-aligned "10 Byte" lacks one and gets a
  // single point in front.
  e.TextPaddingChar = "._";
  e.TextVerticalSeparator = "|";
  EXPECT_EQ(s.Export(kExportModeTXT),
            "My List\r\n\r\n"
            "report.txt._._.|1.500 KB|/data/b/report.txt._._.\r\n"
            "x.txt._._._._._|.10 Byte|/data/a/x.txt._._._._._\r\n"
            "longer name.txt|1.953 MB|/data/b/longer name.txt");
}

TEST(TextExport, GroupedTxtGolden) {
  SmallList s;
  // Groups come out sorted, so folder a leads although the list begins with a file from b.
  s.list.MutableOptions().GroupingOn = true;
  // The right-aligned size caption leads when it comes first: trimmed.
  s.list.MutableOptions().ExportColumns = {{flvColSize, 0}, {flvColName, 0}};
  // The widths are taken over all groups: "x.txt" is padded to the 15 characters of a name in the
  // other group, so the columns line up through the whole text. Each group closes with its own
  // count, and the total follows once at the end.
  EXPECT_EQ(s.Export(kExportModeTXT),
            "a\r\n"
            "-------------------------\r\n"
            "    Size  Name           \r\n"
            "-------------------------\r\n"
            " 10 Byte  x.txt          \r\n"
            "-------------------------\r\n"
            "1 File - 10 Byte\r\n"
            "\r\n"
            "b\r\n"
            "-------------------------\r\n"
            "    Size  Name           \r\n"
            "-------------------------\r\n"
            "1.500 KB  report.txt     \r\n"
            "1.953 MB  longer name.txt\r\n"
            "-------------------------\r\n"
            "2 Files - 1.955 MB\r\n"
            "\r\n"
            "-------------------------\r\n"
            "3 Files - 1.955 MB");
  // Without group headers the captions appear once at the top, and only a blank line separates the
  // groups.
  s.list.MutableOptions().ExportFormatInfo.GroupHeaders = false;
  s.list.MutableOptions().ExportFormatInfo.GroupColumnHeaders = false;
  s.list.MutableOptions().ExportFormatInfo.GroupFileInfos = false;
  EXPECT_EQ(s.Export(kExportModeTXT),
            "Size  Name           \r\n"  // the leading padding trimmed
            "-------------------------\r\n"
            " 10 Byte  x.txt          \r\n"
            "\r\n"
            "1.500 KB  report.txt     \r\n"
            "1.953 MB  longer name.txt\r\n"
            "\r\n"
            "-------------------------\r\n"
            "3 Files - 1.955 MB");
}

TEST(TextExport, CsvTabAndDifGolden) {
  SmallList s;
  // No field holds a semicolon, so nothing is quoted. Unlike the TXT, the text ends with a line
  // break and has no totals, which a CSV reader would take for data.
  EXPECT_EQ(s.Export(kExportModeCSV),
            "Name;Size;Path\r\n"
            "report.txt;1.500 KB;/data/b/report.txt\r\n"
            "x.txt;10 Byte;/data/a/x.txt\r\n"
            "longer name.txt;1.953 MB;/data/b/longer name.txt\r\n");
  s.list.MutableOptions().ExportFormatInfo.CSVQuoteOnlyIfNecessary = false;
  std::string tab;
  // The tab export uses its own separator and leaves fields unquoted even though the list now asks
  // for quotes everywhere.
  ASSERT_TRUE(ExportTabSeparated(s.list, tab, {}, En()));
  EXPECT_EQ(tab,
            "Name\tSize\tPath\r\n"
            "report.txt\t1.500 KB\t/data/b/report.txt\r\n"
            "x.txt\t10 Byte\t/data/a/x.txt\r\n"
            "longer name.txt\t1.953 MB\t/data/b/longer name.txt\r\n");
  // The export must not leave its tab settings behind in the list, or the next CSV would be
  // written with them.
  EXPECT_EQ(s.list.Options().ExportFormatInfo.CSVFieldSeparator, ";");
  EXPECT_FALSE(s.list.Options().ExportFormatInfo.CSVQuoteOnlyIfNecessary);

  s.list.MutableOptions().GroupingOn = true;
  s.list.MutableOptions().ExportFormatInfo.CSVFieldSeparator = " ";  // the group texts hold none
  s.list.MutableOptions().ExportFormatInfo.GroupHeaders = false;     // does not matter for CSV
  // Everything is quoted because the setting changed above is still in force. Each group starts
  // with an empty line and its text as a line of one field.
  EXPECT_EQ(s.Export(kExportModeCSV),
            "\"Name\" \"Size\" \"Path\"\r\n"
            "\r\n\"a\"\r\n"
            "\"x.txt\" \"10 Byte\" \"/data/a/x.txt\"\r\n"
            "\r\n\"b\"\r\n"
            "\"report.txt\" \"1.500 KB\" \"/data/b/report.txt\"\r\n"
            "\"longer name.txt\" \"1.953 MB\" \"/data/b/longer name.txt\"\r\n");

  s.list.MutableOptions().GroupingOn = false;
  // No caption row in the plain DIF, whatever ColumnHeaders says.
  const std::string dif = s.Export(kExportModeDIF);
  // The first 60 characters are exactly the DIF header. VECTORS gives the three columns and TUPLES
  // the three rows; a caption row would have made that four.
  EXPECT_EQ(dif.substr(0, 60), "TABLE\r\n0,1\r\n\"File List\"\r\nVECTORS\r\n0,3\r\n\"\"\r\nTUPLES\r\n0,3\r\n\"\"\r\n");
  EXPECT_EQ(dif.find("Name"), std::string::npos);
  s.list.MutableOptions().GroupingOn = true;
  const std::string grouped = s.Export(kExportModeDIF);
  // Two caption rows, three rows, one gap (GroupHeaders is off).
  EXPECT_NE(grouped.find("TUPLES\r\n0,6\r\n"), std::string::npos) << grouped;
}

TEST(TextExport, GroupTextIsAQuotedField) {
  SmallList s;
  s.list.MutableOptions().GroupingOn = true;
  s.list.MutableOptions().GroupingColumns = {flvColName};
  // Keeps just the first entry, which is then replaced by one whose name holds both the separator
  // and the quote.
  s.list.RemoveEntriesIf([](std::int32_t index, const TFileListViewItem&) { return index > 0; });
  s.list.ChangeEntry(0,
                     [](TFileListViewItem& it) { it = test::ExportItem("/d/Artist; \"X\".txt"); });
  s.list.MutableOptions().ExportFormatInfo.ColumnHeaders = false;
  // Grouping by name uses the name without its extension. Quotes are set only where needed here,
  // so "0 Byte" stays bare while the group text, the name and the path are quoted with their inner
  // quotes doubled.
  EXPECT_EQ(s.Export(kExportModeCSV),
            "\r\n\"Artist; \"\"X\"\"\"\r\n"
            "\"Artist; \"\"X\"\".txt\";0 Byte;\"/d/Artist; \"\"X\"\".txt\"\r\n");
}

// TXT saved in a code page counts its columns as the file stores them: in
// a single-byte page every stored character is one column (a wide name
// loses each character to one "?", a combining mark is a "?" of its own,
// ASCII writes a "?" per byte), in UTF-7 a character above U+FFFF is one
// "?". Read back in its page, every path starts in the caption's column,
// grouped or not; the preview in that page is the file's text.
TEST(TextExport, TxtInACodePageAlignsTheColumnsItStores) {
  TFileListModel list{"dd.mm.yyyy"};
  // One name each with wide characters, a combining accent, plain letters and a character above
  // U+FFFF. The accent literal is split because the "c" after it would be read as another hex
  // digit.
  for (const char* name : {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "e\xCC\x81" "cole.txt", "plain.txt",
                           "emoji \xF0\x9F\x98\x80.txt"})
    test::FileListModelAccess::AppendEntry(list, test::ExportItem(std::string("/data/") + name, 5));
  // The path comes last, so the column where it starts shows whether both columns before it were
  // padded correctly.
  list.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColSize, 0}, {flvColPath, 0}};
  list.MutableOptions().GroupingColumns = {flvColFolder};
  test::TempDir dir;
  // Losses are counted per written character. The names hold 3 + 1 + 1 = 5 characters that the
  // single-byte pages lack, and each name appears again in its path, which makes 10. UTF-7 loses
  // just the emoji, twice.
  const struct {
    std::int32_t cp;
    std::int64_t lost;  // -1: not checked
  } pages[] = {{cpWindows1252, 10}, {cpLatin2, 10}, {cpASCII, -1}, {cpUTF7, 2}, {cpUTF8, 0}};
  for (const bool grouped : {false, true}) {
    list.MutableOptions().GroupingOn = grouped;
    for (const auto& p : pages) {
      SCOPED_TRACE(std::to_string(p.cp) + (grouped ? " grouped" : ""));
      const std::string path = dir.file("list.txt");
      std::int64_t lost = -1;
      ASSERT_TRUE(SaveExportText(list, kExportModeTXT, path, p.cp, false, lost, {}, En()));
      if (p.lost >= 0) {
        EXPECT_EQ(lost, p.lost);
      }
      // Decoding with the page used for saving gives the text as a reader of the file would see
      // it, question marks included.
      const std::string stored = DecodeText(test::ReadFile(path), p.cp);
      std::size_t pathColumn = std::string::npos, rows = 0;
      for (std::size_t from = 0; from < stored.size();) {
        std::size_t end = stored.find("\r\n", from);
        // The last line may end without a line break. Then end is the text's length, and from
        // moves past it, which ends the loop.
        if (end == std::string::npos) end = stored.size();
        const std::string line = stored.substr(from, end - from);
        from = end + 2;
        // Only the captions and the file rows contain a path column; rules, group headers and
        // totals are skipped.
        const bool caption = line.rfind("Name", 0) == 0, row = line.find(".txt") != std::string::npos;
        if (!caption && !row) continue;
        const std::size_t at = line.find(caption ? "Path" : "/data/");
        ASSERT_NE(at, std::string::npos) << line;
        // Measured in display columns, because in UTF-8 a wide character fills two columns and a
        // combining mark none; bytes or characters would give false differences.
        const std::size_t column = utf8::DisplayWidth(line.substr(0, at));
        // The first matching line sets the expected column and the others are held against it, so
        // no width is fixed in the test.
        if (pathColumn == std::string::npos) pathColumn = column;
        EXPECT_EQ(column, pathColumn) << line;
        ++rows;
      }
      // Guards against a loop that matched nothing and therefore compared nothing.
      EXPECT_GE(rows, 5u);  // the captions and four files
      std::string preview;
      ASSERT_TRUE(test::ExportPreviewText(list, kExportModeTXT, -1, preview, {}, En(), p.cp));
      EXPECT_EQ(preview, stored);
    }
  }
}

TEST(TextExport, EmptyListOtherModesAndCancel) {
  TFileListModel empty{"dd.mm.yyyy"};
  // With no entries the result is empty in every one of these modes: no captions, no rules and no
  // DIF header.
  for (std::int32_t mode : {0, 1, 3, 4}) {
    std::string text = "stale";
    EXPECT_TRUE(ExportText(empty, mode, text));
    EXPECT_EQ(text, "") << mode;
  }
  SmallList s;
  // Numbers that stand for no text format count as success with an empty text, not as an error.
  for (std::int32_t mode : {2, 5, -1}) EXPECT_EQ(s.Export(mode), "") << mode;

  TFileListModel big{"dd.mm.yyyy"};
  // Enough entries for a progress report beyond the first one, so the callback gets a chance to
  // refuse in the middle of the work.
  for (int i = 0; i < 2500; ++i)
    test::FileListModelAccess::AppendEntry(big, test::ExportItem("/d/f" + std::to_string(i)));
  big.MutableOptions().ExportColumns = {{flvColName, 0}};
  for (bool grouped : {false, true}) {
    big.MutableOptions().GroupingOn = grouped;
    for (std::int32_t mode : {0, 1, 3, 4}) {
      std::string text = "stale";
      std::int64_t last = 0;
      EXPECT_FALSE(ExportText(big, mode, text, [&](std::int64_t done, std::int64_t) {
        last = done;
        return done < 500;
      })) << mode;
      // A cancelled export hands back neither the old text nor a half-finished one.
      EXPECT_EQ(text, "");
      // Shows that the export ended because the callback refused, which it does only from 500 on.
      EXPECT_GE(last, 500);
    }
    std::string text = "stale";
    EXPECT_FALSE(ExportTabSeparated(big, text, [](std::int64_t d, std::int64_t) { return d < 500; }));
    EXPECT_EQ(text, "");
  }
  // Cancelling the tab export must also leave the list's CSV settings as they were; both still
  // have their defaults.
  EXPECT_EQ(big.Options().ExportFormatInfo.CSVFieldSeparator, ";");
  EXPECT_TRUE(big.Options().ExportFormatInfo.CSVQuoteOnlyIfNecessary);
}

}  // namespace
}  // namespace qb
