// Every export format and option set that changes the written bytes, over
// one small hostile list, compared byte for byte with committed files in
// tests/filelist/export/golden/. Packages are compared entry by entry (the entry
// list and each unzipped entry's bytes), so a different zlib cannot fail
// them. QB_WRITE_GOLDEN=1 writes the files instead of comparing.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/textfile.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/htmlexport.h"
#include "filelist/export/savespreadsheet.h"
#include "filelist/export/textexport.h"
#include "tests/filelist/export/export_fixture.h"
#include "tests/support/export_oracles.h"
#include "tests/support/filelist_access.h"
#include "tests/support/locales.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Runs each case of GoldenCases along one path: FillGoldenList fills a fresh list, the case's
// setup changes its options, and its output returns the bytes to compare. Writers that return a
// string and writers that save a file are wrapped into the same TOutput type, so the comparing
// test need not tell them apart. Two further tests multiply the same entries to thousands, one to
// compare a save in pieces with the whole text, the other to cancel a save halfway. A change to
// the entries or options in FillGoldenList that reaches the output calls for newly written golden
// files.
const std::string kGoldenDir = std::string(QB_SOURCE_DIR) + "/tests/filelist/export/golden/";

// Eight entries: quotes and separators, line breaks, control characters,
// right-to-left text, a byte that is not UTF-8, markup, a formula-like name
// with a TAB, a very long name. Dates: an ordinary one, the epoch, none.
void FillGoldenList(TFileListModel& list) {
  struct Row {
    std::string path;
    std::int64_t size;
    int date;  // 0 ordinary, 1 the epoch, 2 none
    // An empty title means the entry gets no audio record at all, which is a different case from a
    // record with an empty title.
    std::string title;
    std::int32_t lines;  // -1: no text information
  };
  const std::vector<Row> rows = {
      {"/data/a/Tom & \"Jerry\";, 'x'.mp3", 1536, 0, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \"q\"", -1},
      {"/data/a/two\nlines\r\nend.txt", 0, 1, "", 12},
      {"/data/b/bad\x01\x1b\x7f.txt", 2048000, 2, "", 0},
      {"/data/b/\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE6\x97\xA5\xE6\x9C\xAC.txt", 999, 0, "", 3},
      {"/data/c/caf\xE9.TXT", 1, 1, "caf\xE9 \xC3\x84", -1},
      {"/data/c/<b>&amp;</b>'s.html", 1048576, 0, "<script>x</script>", 7},
      {"/data/=1+1\t.csv", 123456789012, 2, " =SUM(A1) ", -1},
      {"/data/" + std::string(300, 'x') + ".dat", 42, 0, "", 100000},
  };
  for (const auto& r : rows) {
    auto item = test::ExportItem(r.path, r.size);
    switch (r.date) {
      case 0:
        // Date is derived from the Unix time in the current time zone, so a test that compares the
        // written dates must fix the zone before it fills the list.
        item.ModifiedUnix = 1700000000;  // 2023-11-14 22:13:20 UTC
        item.Date = test::LocalTimeOfUnix(item.ModifiedUnix);
        break;
      case 1:
        item.ModifiedUnix = 0;
        item.Date = test::LocalTimeOfUnix(0);
        break;
      // Time 0 is a real date here, the epoch of case 1, so a missing date has to be marked by a
      // flag and cannot be told from the value.
      default: item.MissingTimes |= kMissingModified; break;
    }
    // Odd sizes make an entry hidden. That is 999 and 1, so the hidden column holds both states
    // without another field in Row.
    item.Hidden = r.size % 2 == 1;
    const auto entry = test::FileListModelAccess::AppendEntry(list, item);
    if (!r.title.empty()) {
      TFileListViewAudioInfo a;
      a.Done = true;
      a.Title = r.title;
      list.SetInfo(entry, a);
    }
    // A count of 0 still creates a record: the entry with the control characters has text
    // information with 0 lines, while -1 leaves the record out.
    if (r.lines >= 0) {
      TFileListViewTextInfo t;
      t.Done = true;
      t.Lines = r.lines;
      t.Chars = r.lines * 10;
      list.SetInfo(entry, t);
    }
  }
  // These nine columns put numbers, texts, a date, a flag and a custom column without a value side
  // by side, so filled and empty cells meet in the same row.
  list.MutableOptions().ExportColumns = {
      {flvColNumbering, 0},       {flvColName, 0},       {flvColSize, 0},
      {flvColDateModified, 0},    {flvColAudioTitle, 0}, {flvColTextLineCount, 0},
      {flvColAttributeHidden, 0}, {flvColPath, 0},       {flvColCustomStr, 0}};
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.DateModifiedFormat = "yyyy-mm-dd hh:nn:ss";
  e.InfoNumber = e.InfoSize = e.InfoLineCount = e.InfoCharCount = true;
  e.InfoDuration = e.InfoWordCount = false;
  e.OverallHeading = true;
  e.OverallHeadingText = "Files \"all\" <here>";
  // Grouping columns are set here but grouping itself is not switched on; a setup such as kGrouped
  // has only to flip GroupingOn. Four of the eight names end in txt, in either letter case, so the
  // groups differ in length.
  list.MutableOptions().GroupingColumns = {flvColExt};
}

using TListSetup = std::function<void(TFileListModel&)>;

// What one case writes: a text, or the bytes of a saved file.
using TOutput = std::function<std::string(const TFileListModel&, const std::string& folder)>;

// A file that cannot be opened gives an empty string and no error, so the caller has to treat
// empty as missing. Binary mode keeps line breaks as they are stored.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A package as text: each entry's name line, then its bytes.
std::string PackageEntries(const std::string& path) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
  // The failure is returned as text, so it shows up as a difference from the golden file instead
  // of ending the run.
  if (!za) return "cannot open " + path;
  std::string out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    // The name is copied into the result while the archive is open, because st.name points into
    // memory the archive owns.
    out += "=== entry ";
    out += st.name;
    out += " ===\n";
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (!f) {
      out += "cannot read\n";
      continue;
    }
    std::string buf(64 * 1024, '\0');
    for (;;) {
      const zip_int64_t got = zip_fread(f, buf.data(), buf.size());
      // 0 is the end of the entry and a negative value a read error. Both end the loop, so after
      // an error the entry is shorter than the golden text expects.
      if (got <= 0) break;
      out.append(buf.data(), static_cast<std::size_t>(got));
    }
    zip_fclose(f);
    out += "\n";
  }
  zip_close(za);
  return out;
}

// The mode is captured by value because the returned function runs long after this call has ended.
// EXPECT is used inside it since ASSERT would need a function that returns void; after a failed
// export the text written so far is still returned and compared.
TOutput Text(std::int32_t mode) {
  return [mode](const TFileListModel& list, const std::string&) {
    std::string text;
    EXPECT_TRUE(ExportText(list, mode, text, {}, test::En()));
    return text;
  };
}

const TOutput kTsv = [](const TFileListModel& list, const std::string&) {
  std::string text;
  EXPECT_TRUE(ExportTabSeparated(list, text, {}, test::En()));
  return text;
};

// Takes the preview route through a test helper instead of ExportText, which is why the same list
// has separate golden files for its display form.
const TOutput kTxtDisplay = [](const TFileListModel& list, const std::string&) {
  std::string text;
  EXPECT_TRUE(test::ExportPreviewText(list, kExportModeTXT, -1, text, {}, test::En()));
  return text;
};

using TSaver = bool (*)(const TFileListModel&, const std::string&, const TExportProgress&,
                        TExportSaveResult*, const FormatSettings&);

// The fixed name "out" cannot collide, because the caller passes a new temporary folder for each
// case. The package flag picks the comparison form: entries unpacked for XLSX and ODS, raw bytes
// for DIF.
TOutput Saved(TSaver save, bool package) {
  return [save, package](const TFileListModel& list, const std::string& folder) {
    const std::string path = folder + "/out";
    TExportSaveResult result;
    EXPECT_TRUE(save(list, path, {}, &result, test::En())) << result.LastError;
    return package ? PackageEntries(path) : ReadBytes(path);
  };
}

// The fields are in the order the braces in GoldenCases fill them. The name must be unique, or two
// cases would write and compare the same file.
struct GoldenCase {
  const char* name;  // the golden file's name
  TListSetup setup;
  TOutput output;
};

// A function that does nothing is needed here: calling an empty std::function would throw.
const TListSetup kPlain = [](TFileListModel&) {};
const TListSetup kGrouped = [](TFileListModel& l) { l.MutableOptions().GroupingOn = true; };

std::vector<GoldenCase> GoldenCases() {
  const TOutput txt = Text(kExportModeTXT), csv = Text(kExportModeCSV),
                html = Text(kExportModeHTML), dif = Text(kExportModeDIF);
  return {
      {"txt-aligned.txt", kPlain, txt},
      {"txt-aligned-grouped.txt", kGrouped, txt},
      {"txt-grouped-descending-no-group-captions.txt",
       [](TFileListModel& l) {
         l.MutableOptions().GroupingOn = true;
         l.MutableOptions().GroupOrder = 1;
         l.MutableOptions().ExportFormatInfo.GroupColumnHeaders = false;
       },
       txt},
      {"txt-unaligned.txt",
       [](TFileListModel& l) {
         // An empty padding string covers the layout without aligned columns, and the separator
         // and heading options are changed with it, so one file covers them together.
         auto& e = l.MutableOptions().ExportFormatInfo;
         e.TextPaddingChar = "";
         e.TextHorizontalLines = false;
         e.TextVerticalSeparator = "|";
         e.OverallHeading = false;
       },
       txt},
      {"txt-padding-dots-no-captions.txt",
       [](TFileListModel& l) {
         auto& e = l.MutableOptions().ExportFormatInfo;
         // Two characters but three bytes, since the middle dot takes two bytes in UTF-8. Padding
         // that counted or cut by bytes would split the dot.
         e.TextPaddingChar = ".\xC2\xB7";
         e.TextHorizontalSeparator = "=-";
         e.ColumnHeaders = false;
       },
       txt},
      {"txt-display-isolated.txt", kPlain, kTxtDisplay},
      {"txt-display-isolated-grouped.txt", kGrouped, kTxtDisplay},
      {"csv-semicolon.csv", kPlain, csv},
      {"csv-grouped.csv", kGrouped, csv},
      {"csv-comma-always-quoted.csv",
       [](TFileListModel& l) {
         auto& e = l.MutableOptions().ExportFormatInfo;
         e.CSVFieldSeparator = ",";
         e.CSVQuoteOnlyIfNecessary = false;
       },
       csv},
      {"csv-tab-single-quote.csv",
       [](TFileListModel& l) {
         auto& e = l.MutableOptions().ExportFormatInfo;
         e.CSVFieldSeparator = "%TAB%";
         e.CSVQuoteChar = "'";
         e.ColumnHeaders = false;
       },
       csv},
      {"csv-empty-separator-and-quote.csv",
       [](TFileListModel& l) {
         auto& e = l.MutableOptions().ExportFormatInfo;
         // Separator and quote are both empty although quoting is demanded for each field, the
         // extreme in which neither option supplies a character.
         e.CSVFieldSeparator = "";
         e.CSVQuoteChar = "";
         e.CSVQuoteOnlyIfNecessary = false;
       },
       csv},
      {"tsv.txt", kPlain, kTsv},
      {"tsv-grouped.txt", kGrouped, kTsv},
      {"html-raw.html",
       [](TFileListModel& l) { l.MutableOptions().ExportFormatInfo.HTMLFormattingLevel = 0; },
       html},
      {"html-minimal-links.html",
       [](TFileListModel& l) {
         l.MutableOptions().ExportFormatInfo.HTMLFormattingLevel = 1;
         l.MutableOptions().ExportFormatInfo.NameLinkHTML = true;
       },
       html},
      {"html-formatted.html",
       [](TFileListModel& l) {
         auto& e = l.MutableOptions().ExportFormatInfo;
         e.HTMLFontName = "Noto \"Sans\"";
         e.HTMLFontSize = "11pt";
         // The three bytes of each colour differ, so swapping red and blue would change the
         // written bytes.
         e.HTMLFontColor = 0x123456;
         e.HTMLBackgroundColor = 0xF0E0D0;
       },
       html},
      {"html-formatted-grouped-links.html",
       [](TFileListModel& l) {
         l.MutableOptions().GroupingOn = true;
         l.MutableOptions().ExportFormatInfo.NameLinkHTML = true;
       },
       html},
      {"html-grouped-raw-no-infos.html",
       [](TFileListModel& l) {
         l.MutableOptions().GroupingOn = true;
         l.MutableOptions().ExportFormatInfo.HTMLFormattingLevel = 0;
         l.MutableOptions().ExportFormatInfo.GroupFileInfos = false;
         l.MutableOptions().ExportFormatInfo.GroupHeaders = false;
       },
       html},
      {"dif-text.dif", kPlain, dif},
      {"dif-text-grouped.dif", kGrouped, dif},
      {"dif-saved.dif", kPlain, Saved(SaveAsDIF, false)},
      {"dif-saved-grouped.dif", kGrouped, Saved(SaveAsDIF, false)},
      {"xlsx-plain.xlsx.txt", kPlain, Saved(SaveAsXLSX, true)},
      {"xlsx-links-frozen.xlsx.txt",
       [](TFileListModel& l) {
         l.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = true;
         l.MutableOptions().ExportFormatInfo.SpreadsheetFixedHeader = true;
       },
       Saved(SaveAsXLSX, true)},
      {"xlsx-grouped-links.xlsx.txt",
       [](TFileListModel& l) {
         l.MutableOptions().GroupingOn = true;
         l.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = true;
       },
       Saved(SaveAsXLSX, true)},
      {"ods-plain.ods.txt", kPlain, Saved(SaveAsODS, true)},
      {"ods-links-frozen.ods.txt",
       [](TFileListModel& l) {
         l.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = true;
         l.MutableOptions().ExportFormatInfo.SpreadsheetFixedHeader = true;
       },
       Saved(SaveAsODS, true)},
      {"ods-grouped-no-captions.ods.txt",
       [](TFileListModel& l) {
         l.MutableOptions().GroupingOn = true;
         l.MutableOptions().ExportFormatInfo.ColumnHeaders = false;
         l.MutableOptions().ExportFormatInfo.GroupColumnHeaders = false;
       },
       Saved(SaveAsODS, true)},
  };
}

TEST(ExportGolden, EveryFormatAndOptionSetByteForByte) {
  // Must come before the list is filled. With UTC the ordinary date 1700000000 is written as
  // 2023-11-14 22:13:20 on machines in any zone.
  const test::ScopedTimeZone tz("UTC");
  // Setting the variable to any value, even an empty one or 0, selects writing, because only its
  // presence is tested.
  const bool write = std::getenv("QB_WRITE_GOLDEN") != nullptr;
  for (const auto& c : GoldenCases()) {
    SCOPED_TRACE(c.name);
    // A new list for each case keeps the options of one setup from leaking into the next.
    TFileListModel list("dd.mm.yyyy");
    FillGoldenList(list);
    c.setup(list);
    test::TempDir dir;
    const std::string got = c.output(list, dir.path());
    const std::string golden = kGoldenDir + c.name;
    if (write) {
      std::ofstream(golden, std::ios::binary) << got;
      continue;
    }
    const std::string want = ReadBytes(golden);
    // Ends the whole test at the first missing file, so later cases do not run. An empty golden
    // file counts as missing too.
    ASSERT_FALSE(want.empty()) << "missing golden file " << golden;
    // Compared as a bool so that a difference prints two sizes and not the complete contents of
    // both files.
    EXPECT_TRUE(got == want) << "differs from " << golden << " (" << got.size() << " bytes, "
                             << want.size() << " bytes wanted)";
  }
}

// A list large enough that a save hands its text on in several pieces: the
// file equals the whole text encoded at once, in every kind of code page
// (a stateful one included), and counts the same lost characters.
TEST(ExportGolden, StreamedSaveEqualsTheWholeTextInEveryCodePage) {
  const test::ScopedTimeZone tz("UTC");
  TFileListModel list("dd.mm.yyyy");
  FillGoldenList(list);
  // The eight entries as they stand before the loop. Index i modulo 8 walks through them again and
  // again until the list holds 12000.
  const auto seed = list.Items();
  for (int i = 0; list.Items().size() < 12000; ++i) {
    auto item = seed[static_cast<std::size_t>(i) % seed.size()];
    // The number goes after the extension, so i = 0 turns a path ending in .mp3 into one ending in
    // .mp30. This keeps the appended paths distinct.
    item.FullPath += std::to_string(i);
    test::FileListModelAccess::AppendEntry(list, item);
  }
  struct Mode {
    std::int32_t mode;
    bool grouped;
  };
  const Mode modes[] = {{kExportModeTXT, false}, {kExportModeTXT, true}, {kExportModeCSV, false},
                        {kExportModeTSV, true},  {kExportModeHTML, true}, {kExportModeDIF, false}};
  // 65001 is UTF-8, 1252 has no Hebrew or Japanese characters and so must lose some, 1200 is
  // UTF-16 and 65000 is UTF-7, whose shift state has to survive the border between two pieces.
  const struct {
    std::int32_t cp;
    bool bom;
  } pages[] = {{65001, false}, {65001, true}, {1252, false}, {1200, true}, {65000, false}};
  test::TempDir dir;
  for (const auto& m : modes) {
    // The list is shared by all modes, so grouping is assigned each time, also when it is off.
    list.MutableOptions().GroupingOn = m.grouped;
    for (const auto& p : pages) {
      SCOPED_TRACE(std::to_string(m.mode) + (m.grouped ? " grouped" : "") + " in " +
                   std::to_string(p.cp));
      // The whole text as laid out for the page (TXT counts its columns
      // as the page stores them).
      TExportTextOut whole;
      ASSERT_TRUE(WriteExportText(list, m.mode, whole, {}, test::En(), p.cp));
      // 3 << 19 is 1572864 bytes. With a shorter text the comparison would hold even if joining
      // the pieces were broken.
      ASSERT_GT(whole.Text.size(), 3u << 19) << "the text must span several pieces";
      const std::string path = dir.file("out");
      // No count can be -1, so a save that left the value unset would fail the comparison below.
      std::int64_t lost = -1;
      ASSERT_TRUE(SaveExportText(list, m.mode, path, p.cp, p.bom, lost, {}, test::En()));
      EXPECT_TRUE(ReadBytes(path) == EncodeText(whole.Text, p.cp, p.bom));
      EXPECT_EQ(lost, CountUnencodableChars(whole.Text, p.cp));
    }
  }
}

// A cancel during the save leaves the old file and nothing beside it.
TEST(ExportGolden, CancelledStreamedSaveKeepsTheOldFile) {
  TFileListModel list("dd.mm.yyyy");
  FillGoldenList(list);
  // Starts at 8 entries, so the index runs 0, 1, 2 and so on round the first eight while the list
  // grows to 5000, well past the cancel point of 3000.
  while (list.Items().size() < 5000)
    test::FileListModelAccess::AppendEntry(list, list.Items()[list.Items().size() % 8]);
  test::TempDir dir;
  const std::string path = dir.file("list.txt");
  std::ofstream(path) << "old";
  for (const auto mode : {kExportModeTXT, kExportModeCSV, kExportModeHTML, kExportModeDIF}) {
    std::int64_t lost = 0, last = 0;
    EXPECT_FALSE(SaveExportText(list, mode, path, 65001, false, lost,
                                [&](std::int64_t done, std::int64_t) {
                                  last = done;
                                  return done < 3000;
                                }));
    // Shows that the save really got as far as the cancel. A save that failed earlier for another
    // reason would also return false and keep the old file.
    EXPECT_GE(last, 3000);
    EXPECT_EQ(ReadBytes(path), "old") << mode;
    // The default iterator marks the end, so the distance is the number of folder entries:
    // list.txt and no leftover temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

}  // namespace
}  // namespace qb
