// Real clients read the text and HTML exports of the hostile names back:
// Python's csv module (strict), html5lib (strict), tidy and headless
// Chromium.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "core/utf8.h"
#include "filelist/export/exportcolumns.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/textexport.h"
#include "tests/filelist/export/export_fixture.h"
#include "tests/filelist/export/spreadsheet/text_checks.h"
#include "tests/support/export_oracles.h"
#include "tests/support/python_module.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::Hex;
using test::Lines;

// A multiset, not a set, so that two files with equal rows still count as two: an export that
// drops or doubles one of them makes the comparison fail.
std::multiset<std::string> LineSet(const std::string& text, const std::string& prefix) {
  std::istringstream in(Lines(text, prefix));
  std::multiset<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.insert(line);
  return out;
}

// The table is taken once, in the constructor, so the expected cells stay the same when a test
// later changes separators, HTML level or grouping on the list. The list must be filled before
// that. EXPECT_TRUE is used because gtest's ASSERT macros return from the function and cannot
// stand in a constructor.
struct HostileList {
  TFileListModel list{"dd.mm.yyyy"};
  TStrArray2D table;  // caption row and the rows, as the exports see them
  HostileList() {
    test::FillHostileList(list);
    EXPECT_TRUE(test::ExportTable(list, true, false, true, test::kExportTargetOther, table));
  }
  // "row " lines of hex cells; read(s) maps a cell to what the client sees.
  template <typename Read>
  std::string Expected(Read read, std::size_t from = 0) const {
    // from = 1 leaves out the caption row. Cells "a" and "b" give "row 61|62". Hex keeps a record
    // on one line even when a cell holds a line break or a bar.
    std::string out;
    for (std::size_t r = from; r < table.size(); ++r) {
      std::string line = "row ";
      // An empty cell adds nothing between its bars, so the number of fields in a row still shows.
      for (std::size_t c = 0; c < table[r].size(); ++c) line += (c ? "|" : "") + Hex(read(table[r][c]));
      out += line + "\n";
    }
    return out;
  }
};

TEST(ExportClients, PythonCsvReadsTheSameCells) {
  QB_REQUIRE_PYTHON_MODULE(py, "csv");
  test::TempDir dir;
  // newline='' hands line breaks to the csv module unchanged, so those inside quoted fields
  // survive. With strict=True malformed input raises, which ends the script with a nonzero status.
  test::WriteFile(dir.file("rows.py"), R"(import csv, sys
sep = '\t' if sys.argv[2] == 'tab' else sys.argv[2]
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for r in csv.reader(f, delimiter=sep, quotechar='"', strict=True):
        print('row ' + '|'.join(c.encode('utf-8').hex() for c in r))
)");
  HostileList h;
  // CSV keeps control characters; bytes that are not UTF-8 take their
  // Latin-1 reading.
  const std::string want = h.Expected([](const std::string& s) { return utf8::MakeValid(s); });
  for (const char* sep : {";", "tab"})
    for (bool onlyIfNecessary : {true, false}) {
      auto& e = h.list.MutableOptions().ExportFormatInfo;
      // The word "tab" stands for the separator on the command line, where the script turns it
      // into a real tab; the export option spells it "%tab%".
      e.CSVFieldSeparator = std::string(sep) == "tab" ? "%tab%" : sep;
      e.CSVQuoteOnlyIfNecessary = onlyIfNecessary;
      std::string text;
      ASSERT_TRUE(ExportCSV(h.list, text));
      test::WriteFile(dir.file("a.csv"), text);
      int status = -1;
      const std::string out = test::RunCommand(
          py + " " + dir.file("rows.py") + " " + dir.file("a.csv") + " " + test::ShellQuote(sep) + " 2>&1",
          &status);
      ASSERT_EQ(status, 0) << out;
      EXPECT_EQ(Lines(out, "row "), want) << sep << onlyIfNecessary;  // one record per row, N fields
    }
}

class HtmlClients : public ::testing::Test {
 protected:
  // level 0/1/2 plain as l0.html ..., grouped (level 2) as g.html.
  void SetUp() override {
    auto& e = h_.list.MutableOptions().ExportFormatInfo;
    e.NameLinkHTML = true;
    e.OverallHeading = true;
    e.OverallHeadingText = test::HostileTagTexts()[0];
    for (int level : {0, 1, 2}) {
      e.HTMLFormattingLevel = level;
      std::string text;
      // A fatal failure here makes gtest skip the test body, so no test reads a page that was not
      // written.
      ASSERT_TRUE(ExportHTML(h_.list, text));
      test::WriteFile(dir_.file("l" + std::to_string(level) + ".html"), text);
    }
    // This runs after the loop, so g.html is written with the last level set there, 2.
    h_.list.MutableOptions().GroupingOn = true;
    h_.list.MutableOptions().GroupingColumns = {flvColAudioArtist};
    std::string text;
    ASSERT_TRUE(ExportHTML(h_.list, text));
    test::WriteFile(dir_.file("g.html"), text);
    h_.list.MutableOptions().GroupingOn = false;
  }
  // The tests tell the grouped page by "g.html" in its path. A plain page named, say, "img.html"
  // would be taken for a grouped one and miss the ordered comparison.
  std::vector<std::string> Pages() const {
    return {dir_.file("l0.html"), dir_.file("l1.html"), dir_.file("l2.html"), dir_.file("g.html")};
  }
  test::TempDir dir_;
  HostileList h_;
};

// Cells, links and elements of a page as html5lib builds it.
const char* kHtmlRows = R"(import sys, urllib.parse, html5lib
strict = sys.argv[2] == 'strict'
p = html5lib.HTMLParser(strict=strict, namespaceHTMLElements=False)
doc = p.parse(open(sys.argv[1], 'rb').read())
print('elements', len(doc.findall('.//script')), len(doc.findall('.//img')))
print('h1', ''.join(doc.find('.//h1').itertext()).encode('utf-8').hex())
for tr in doc.iter('tr'):
    print('row ' + '|'.join(''.join(td.itertext()).encode('utf-8').hex() for td in tr.findall('td')))
for a in doc.iter('a'):
    h = a.get('href')
    print('link', h[:7], urllib.parse.unquote_to_bytes(h[7:]).hex())
print('dom', 'INJECTED' in open(sys.argv[1], encoding='utf-8').read())
)";

TEST_F(HtmlClients, Html5libParsesStrictlyAndReadsTheCells) {
  QB_REQUIRE_PYTHON_MODULE(py, "html5lib");
  test::WriteFile(dir_.file("rows.py"), kHtmlRows);
  const std::string want = h_.Expected(test::HostileReadBack);
  std::string links;
  for (const auto& item : h_.list.Items()) links += "link file:// " + Hex(item.FullPath) + "\n";
  for (const auto& page : Pages()) {
    int status = -1;
    const std::string out =
        test::RunCommand(py + " " + dir_.file("rows.py") + " " + page + " strict 2>&1", &status);
    ASSERT_EQ(status, 0) << page << out;  // strict: any parse error raises
    // Markup inside a name must arrive as text; a script or img element in the parsed tree means
    // that it was taken as a tag.
    EXPECT_NE(out.find("elements 0 0\n"), std::string::npos) << page;
    EXPECT_NE(out.find("h1 " + Hex(test::HostileTagTexts()[0]) + "\n"), std::string::npos) << page;
    if (page.find("g.html") == std::string::npos) {
      EXPECT_EQ(Lines(out, "row "), want) << page;
      EXPECT_EQ(Lines(out, "link "), links) << page;
    } else {
      // Groups reorder the rows and repeat the captions.
      auto rows = LineSet(out, "row ");
      // The first line of want with its line break, which the next line cuts off because LineSet
      // stores lines without it. Erasing by value removes every copy from the multiset, as needed
      // when each group repeats the captions.
      const std::string captions = Lines(want, "row ").substr(0, want.find('\n') + 1);
      rows.erase(captions.substr(0, captions.size() - 1));
      EXPECT_EQ(rows, LineSet(h_.Expected(test::HostileReadBack, 1), "row ")) << page;
      EXPECT_EQ(LineSet(out, "link "), LineSet(links, "link ")) << page;
    }
  }
}

TEST_F(HtmlClients, TidyFindsNoErrors) {
  QB_REQUIRE_TOOL("tidy");
  for (const auto& page : Pages()) {
    int status = -1;
    const std::string out = test::RunCommand("tidy -q -e -utf8 " + page + " 2>&1", &status);
    // 0 clean, 1 warnings only, 2 errors.
    EXPECT_LT(status, 2) << page << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << page << out;
    // The status check above lets warnings through, so this message is looked for by its text.
    EXPECT_EQ(out.find("illegal characters found in URI"), std::string::npos) << page << out;
  }
}

TEST_F(HtmlClients, ChromiumShowsTheNamesAndRunsNothing) {
  QB_REQUIRE_TOOL("chromium");
  QB_REQUIRE_PYTHON_MODULE(py, "html5lib");
  test::WriteFile(dir_.file("rows.py"), kHtmlRows);
  const std::string want = h_.Expected(test::HostileReadBack);
  // QB_HTML_SCREENSHOTS keeps the pictures for review.
  const char* keep = std::getenv("QB_HTML_SCREENSHOTS");
  // Without the variable the pictures go into the test's own temporary directory, beside the
  // pages.
  const std::string shots = keep ? keep : dir_.file("shots");
  fs::create_directories(shots);
  for (const auto& page : Pages()) {
    const std::string base =
        "chromium --headless --no-sandbox --disable-gpu --user-data-dir=" + dir_.file("profile") + " ";
    // The dump is the page's tree after Chromium has loaded it, so changes made by a script that
    // ran would show. Error output is dropped to keep browser messages out of the saved HTML.
    const test::ToolRun dump = test::RunTool(base + "--dump-dom file://" + page + " 2>/dev/null", 120);
    ASSERT_EQ(dump.status, 0) << page;
    const std::string& dom = dump.output;
    const std::string dumped = page + ".dom.html";
    test::WriteFile(dumped, dom);
    // Parsed loosely, since this is Chromium's own serialisation and not the exported file; the
    // strict test covers that one.
    const std::string out = test::RunCommand(py + " " + dir_.file("rows.py") + " " + dumped + " loose 2>&1");
    // The script prints True here if the dumped page contains the text INJECTED anywhere.
    EXPECT_NE(out.find("dom False\n"), std::string::npos) << page;  // nothing ran
    EXPECT_NE(out.find("elements 0 0\n"), std::string::npos) << page;
    if (page.find("g.html") == std::string::npos) {
      EXPECT_EQ(Lines(out, "row "), want) << page;
    }
    // The stem keeps the pictures apart: l0.html becomes l0.png, g.html becomes g.png.
    const std::string png = shots + "/" + fs::path(page).stem().string() + ".png";
    test::RunTool(base + "--window-size=1000,700 --screenshot=" + png + " file://" + page + " >/dev/null 2>&1",
                  120);
    EXPECT_TRUE(fs::exists(png)) << png;
  }
}

}  // namespace
}  // namespace qb
