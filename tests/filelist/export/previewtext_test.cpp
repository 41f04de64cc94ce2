// The text previews of a long list: the output with the rows after a cap
// left out, laid out as the whole output is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8.h"
#include "filelist/export/exportstream.h"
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

constexpr int kRows = 9;

// Nine files in three folders; the widest name is the last row's, so a
// preview that measured only its own rows would pad differently.
std::string NameOf(int i) {
  return i == kRows - 1 ? "n8 with the longest name of all.txt" : "n" + std::to_string(i) + ".txt";
}

void FillPreviewList(TFileListModel& list) {
  for (int i = 0; i < kRows; ++i)
    test::FileListModelAccess::AppendEntry(
        list, test::ExportItem("/data/f" + std::to_string(i / 3) + "/" + NameOf(i), 100 * i));
  list.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColSize, 0}, {flvColFolder, 0}};
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.InfoDuration = e.InfoLineCount = e.InfoCharCount = false;
  list.MutableOptions().GroupingColumns = {flvColFolder};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find('\n', from);
    std::string line = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

bool Names(const std::string& line, int from, int to) {
  for (int i = from; i < to; ++i)
    if (line.find(NameOf(i)) != std::string::npos) return true;
  return false;
}

TEST(PreviewText, RowsAfterTheCapAreLeftOutAndTheRestIsAsInTheWholeText) {
  struct Case {
    const char* name;
    std::int32_t mode;
    bool grouped;
  };
  const std::vector<Case> cases = {
      {"TXT", kExportModeTXT, false}, {"TXT grouped", kExportModeTXT, true},
      {"CSV", kExportModeCSV, false}, {"CSV grouped", kExportModeCSV, true},
      {"HTML", kExportModeHTML, false}, {"HTML grouped", kExportModeHTML, true},
      {"DIF", kExportModeDIF, false},
  };
  for (const Case& c : cases) {
    for (const int limit : {1, 4, kRows - 1, kRows, kRows + 5}) {
      SCOPED_TRACE(std::string(c.name) + ", limit " + std::to_string(limit));
      TFileListModel list{"dd.mm.yyyy"};
      FillPreviewList(list);
      list.MutableOptions().GroupingOn = c.grouped;
      std::string whole, preview;
      ASSERT_TRUE(ExportText(list, c.mode, whole, {}, En()));
      ASSERT_TRUE(test::ExportPreviewText(list, c.mode, limit, preview, {}, En()));
      if (limit >= kRows) {
        EXPECT_TRUE(test::SameLines(preview, whole));
        continue;
      }
      // Every line of the preview is a line of the whole text, in the same
      // order; the whole text's lines it lacks are the later rows' and
      // what belongs only to them (their group's header and lines).
      const auto shown = Lines(preview), all = Lines(whole);
      std::size_t at = 0;
      for (const std::string& line : shown) {
        while (at < all.size() && all[at] != line) {
          EXPECT_FALSE(Names(all[at], 0, limit)) << "left out: " << all[at];
          ++at;
        }
        ASSERT_LT(at, all.size()) << "not in the whole text: " << line;
        ++at;
      }
      for (int i = 0; i < kRows; ++i)
        EXPECT_EQ(preview.find(NameOf(i)) != std::string::npos, i < limit) << NameOf(i);
      // The end is the whole text's: its information line, closing tags.
      EXPECT_EQ(shown.back(), all.back());
    }
  }
}

// The writing pass stops at the cap; the measuring pass sees every row.
TEST(PreviewText, TheStreamMeasuresEveryRowAndWritesUpToTheLimit) {
  struct Counter : TExportSink {
    std::int64_t limit = -1;
    int measured = 0, written = 0, groupsStarted = 0, groupsEnded = 0;
    int Passes() const override { return 2; }
    std::int64_t RowLimit() const override { return limit; }
    void Measure(const TExportRow&) override { ++measured; }
    void Begin(const TExportBegin&) override {}
    void GroupStart(const TFileListViewExportGroup&) override { ++groupsStarted; }
    void Row(const TExportRow&) override { ++written; }
    void GroupEnd(const TFileListViewExportGroup&) override { ++groupsEnded; }
    bool Finish() override { return true; }
  };
  struct Case {
    bool grouped;
    std::int64_t limit;
    int written, groups;
  };
  for (const Case c : {Case{false, -1, kRows, 0}, Case{false, 3, 3, 0}, Case{false, 0, 0, 0},
                       Case{true, 4, 4, 2}, Case{true, 3, 3, 1}, Case{true, 0, 0, 0}, Case{true, -1, kRows, 3}}) {
    SCOPED_TRACE(std::to_string(c.grouped) + " " + std::to_string(c.limit));
    TFileListModel list{"dd.mm.yyyy"};
    FillPreviewList(list);
    list.MutableOptions().GroupingOn = c.grouped;
    Counter sink;
    sink.limit = c.limit;
    ASSERT_TRUE(StreamExport(list, sink, {}, En()));
    EXPECT_EQ(sink.measured, kRows);
    EXPECT_EQ(sink.written, c.written);
    EXPECT_EQ(sink.groupsStarted, c.groups);
    EXPECT_EQ(sink.groupsEnded, c.groups);
  }
}

}  // namespace
}  // namespace qb
