// The lines of a text export made when asked for: the same lines as the
// whole text (the preview's display form), whatever the block size, the
// grouping, the options and the names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistremoval.h"
#include "filelist/export/textexport.h"
#include "filelist/export/textlines.h"
#include "tests/filelist/export/export_fixture.h"
#include "tests/support/export_oracles.h"
#include "tests/support/filelist_access.h"
#include "tests/support/locales.h"

namespace qb {
namespace {

using test::En;

// Lines as the view splits them: at LF, CR LF or a lone CR.
std::vector<std::string> ViewLines(const std::string& text) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      out.back() += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out.emplace_back();
  }
  return out;
}

// The hostile names (a line break, blanks at the edges, a byte that is not
// UTF-8), a right-to-left name, and plain ones in three folders; size
// first, right-aligned, so a grouped TXT starts with blanks it loses.
void Fill(TFileListModel& list, int plain, bool rtl) {
  for (const auto& name : test::HostileFileNames())
    test::FileListModelAccess::AppendEntry(list, test::ExportItem("/data/h/" + name, 7));
  if (rtl)
    test::FileListModelAccess::AppendEntry(
        list, test::ExportItem("/data/r/\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt", 3));
  for (int i = 0; i < plain; ++i)
    test::FileListModelAccess::AppendEntry(
        list,
        test::ExportItem("/data/f" + std::to_string(i % 3) + "/n" + std::to_string(i) + ".txt", i));
  list.MutableOptions().ExportColumns = {{flvColSize, 0}, {flvColName, 0}, {flvColFolder, 0}};
  list.MutableOptions().GroupingColumns = {flvColFolder};
}

// exactLongest false: a grouped TXT, whose last line may be named the
// longest for the blanks it loses at the end.
void ExpectSameLines(TExportTextLines& lines, const std::vector<std::string>& want,
                     bool exactLongest = true) {
  ASSERT_EQ(lines.LineCount(), static_cast<std::int64_t>(want.size()));
  // Forwards, then backwards: blocks made again after leaving the cache.
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(std::string(lines.Line(static_cast<std::int64_t>(i))), want[i]) << "line " << i;
  for (std::size_t i = want.size(); i-- > 0;)
    ASSERT_EQ(std::string(lines.Line(static_cast<std::int64_t>(i))), want[i]) << "line " << i;
  EXPECT_EQ(lines.Line(-1), "");
  EXPECT_EQ(lines.Line(static_cast<std::int64_t>(want.size())), "");
  std::size_t longest = 0;
  for (const auto& l : want) longest = std::max(longest, l.size());
  ASSERT_LT(lines.LongestLine(), lines.LineCount());
  if (exactLongest) {
    EXPECT_EQ(want[static_cast<std::size_t>(lines.LongestLine())].size(), longest);
  }
}

TEST(ExportTextLines, EveryLineIsTheWholeTextsLine) {
  struct Mode {
    const char* name;
    std::int32_t mode;
  };
  const Mode modes[] = {{"TXT", kExportModeTXT}, {"CSV", kExportModeCSV}, {"HTML", kExportModeHTML},
                        {"DIF", kExportModeDIF}};
  struct Options {
    const char* name;
    bool heading, headers, groupHeaders, groupColumnHeaders, info, lines;
  };
  const Options options[] = {
      {"plain", false, true, true, false, false, true},
      {"heading, info lines, group captions", true, true, true, true, true, true},
      {"bare", false, false, false, false, false, false},
      {"captions only per group", false, false, false, true, true, false},
  };
  for (const Mode& m : modes)
    for (const bool grouped : {false, true})
      for (const Options& o : options)
        for (const bool rtl : {false, true})
          for (const int plain : {0, 5, 70}) {
            TFileListModel list{"dd.mm.yyyy"};
            Fill(list, plain, rtl);
            list.MutableOptions().GroupingOn = grouped;
            auto& e = list.MutableOptions().ExportFormatInfo;
            e.OverallHeading = o.heading;
            e.OverallHeadingText = " Heading ";
            e.ColumnHeaders = o.headers;
            e.GroupHeaders = o.groupHeaders;
            e.GroupColumnHeaders = o.groupColumnHeaders;
            e.GroupFileInfos = o.info;
            e.TextHorizontalLines = o.lines;
            e.InfoNumber = e.InfoSize = o.info;
            e.InfoDuration = e.InfoLineCount = e.InfoCharCount = e.InfoWordCount = false;
            std::string whole;
            ASSERT_TRUE(test::ExportPreviewText(list, m.mode, -1, whole, {}, En()));
            const auto want = ViewLines(whole);
            for (const std::int64_t block : {1, 2, 3, 64}) {
              SCOPED_TRACE(std::string(m.name) + (grouped ? " grouped, " : ", ") + o.name +
                           (rtl ? ", right to left, " : ", ") + std::to_string(plain) + " plain rows, blocks of " +
                           std::to_string(block));
              TExportTextLines lines;
              lines.BlockRows = block;
              ASSERT_TRUE(lines.Build(list, m.mode, true, {}, En()));
              ExpectSameLines(lines, want, !(grouped && m.mode == kExportModeTXT));
              EXPECT_EQ(lines.Isolated(), rtl && (m.mode == kExportModeTXT || m.mode == kExportModeCSV));
            }
          }
}

// Not the display form: the saved text's lines, right-to-left cells as
// they are. An empty list has one empty line.
TEST(ExportTextLines, PlainFormAndEmptyList) {
  TFileListModel list{"dd.mm.yyyy"};
  TExportTextLines lines;
  ASSERT_TRUE(lines.Build(list, kExportModeTXT, true, {}, En()));
  EXPECT_EQ(lines.LineCount(), 1);
  EXPECT_EQ(lines.Line(0), "");
  Fill(list, 10, true);
  std::string saved;
  ASSERT_TRUE(ExportText(list, kExportModeTXT, saved, {}, En()));
  lines.BlockRows = 4;
  ASSERT_TRUE(lines.Build(list, kExportModeTXT, false, {}, En()));
  EXPECT_FALSE(lines.Isolated());
  ExpectSameLines(lines, ViewLines(saved));
}

// The room a copy of the text takes is its UTF-16 length: two-, three- and
// four-byte characters at every place in an eight-byte word, and at the
// end of a block of any length.
TEST(ExportTextLines, Utf16UnitsAreTheTextsUtf16Length) {
  const char* const characters[] = {"\xC3\x84", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
  TFileListModel list{"dd.mm.yyyy"};
  for (int lead = 0; lead < 9; ++lead)
    for (const char* c : characters)
      test::FileListModelAccess::AppendEntry(
          list, test::ExportItem("/d/" + std::string(static_cast<std::size_t>(lead), 'a') + c + c + ".txt", 1));
  list.MutableOptions().ExportColumns = {{flvColName, 0}};
  std::string whole;
  ASSERT_TRUE(test::ExportPreviewText(list, kExportModeCSV, -1, whole, {}, En()));
  std::int64_t want = 0;
  for (const char32_t c : utf8::ToUtf32(whole)) want += c >= 0x10000 ? 2 : 1;
  for (const std::int64_t block : {1, 5, 64}) {
    TExportTextLines lines;
    lines.BlockRows = block;
    ASSERT_TRUE(lines.Build(list, kExportModeCSV, true, {}, En()));
    EXPECT_EQ(lines.Utf16Units(), want) << "blocks of " << block;
  }
}

// A cancelled build leaves the lines of an empty text; the progress runs
// over both passes of an aligned text.
TEST(ExportTextLines, ProgressAndCancel) {
  TFileListModel list{"dd.mm.yyyy"};
  Fill(list, 3000, false);
  const auto items = static_cast<std::int64_t>(list.Items().size());
  std::int64_t last = 0, total = 0;
  TExportTextLines lines;
  ASSERT_TRUE(lines.Build(list, kExportModeTXT, true, [&](std::int64_t done, std::int64_t all) {
    EXPECT_GE(done, last);
    last = done;
    total = all;
    return true;
  }, En()));
  EXPECT_EQ(total, 2 * items);
  EXPECT_EQ(last, total);
  EXPECT_GT(lines.LineCount(), items);
  EXPECT_FALSE(lines.Build(list, kExportModeTXT, true, [](std::int64_t done, std::int64_t) { return done < 2000; }, En()));
  EXPECT_EQ(lines.LineCount(), 1);
  EXPECT_EQ(lines.Line(0), "");
}

// The list emptied or its columns changed before the next build: no line
// reads beyond the list, changed columns give empty lines.
TEST(ExportTextLines, AListChangedSinceTheBuildIsNotReadBeyond) {
  for (const bool grouped : {false, true}) {
    TFileListModel list{"dd.mm.yyyy"};
    Fill(list, 300, false);
    list.MutableOptions().GroupingOn = grouped;
    TExportTextLines lines;
    lines.BlockRows = 8;
    ASSERT_TRUE(lines.Build(list, kExportModeCSV, true, {}, En()));
    const std::int64_t count = lines.LineCount();
    RemoveAll(list);
    for (std::int64_t i = 0; i < count; ++i) lines.Line(i);
    Fill(list, 300, false);
    list.MutableOptions().ExportColumns.pop_back();
    for (std::int64_t i = 0; i < count; ++i) ASSERT_EQ(lines.Line(i), "") << i;
  }
}

}  // namespace
}  // namespace qb
