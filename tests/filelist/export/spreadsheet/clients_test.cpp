// Real clients open what the writers produce and read the same table back:
// openpyxl, odfpy, LibreOffice, xmllint, file and zipinfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "filelist/export/spreadsheet/ods.h"
#include "filelist/export/spreadsheet/xlsx.h"
#include "tests/filelist/export/spreadsheet/text_checks.h"
#include "tests/support/hostile_names.h"
#include "tests/support/python_module.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::Hex;
using test::Lines;

// The table: a caption row, one row per hostile name (name linked to its
// path, a number, the path) and one per hostile tag text.
struct Fixture {
  // Both tables run in step: links[r] belongs to rows[r]. A link row holds at most one entry, so
  // only the first column can be linked, and an empty link row leaves the whole row unlinked.
  TStrArray2D rows, links;
  Fixture() {
    rows.push_back({"Name", "Size", "Path"});
    links.push_back({});
    // Sizes are 1007, 2007, 3007 and so on, so each name row has its own number and a swapped row
    // shows up in the comparison.
    int n = 1;
    for (const auto& name : test::HostileFileNames()) {
      rows.push_back({name, std::to_string(n * 1000 + 7), "/data/" + name});
      links.push_back({"/data/" + name});
      ++n;
    }
    for (const auto& tag : test::HostileTagTexts()) {
      rows.push_back({tag, "", ""});
      links.push_back({});
    }
  }
  // The rows a reader returns, one line of hex cells joined by "|".
  std::string Expected() const {
    // Cells are compared as hex because a name may hold line breaks, "|" or bytes a terminal or
    // pipe would mangle. HostileReadBack turns the input into the text a reader gets, since some
    // bytes cannot be stored as they are.
    std::string out;
    for (const auto& r : rows) {
      std::string line = "row ";
      for (std::size_t c = 0; c < r.size(); ++c) line += (c ? "|" : "") + Hex(test::HostileReadBack(r[c]));
      out += line + "\n";
    }
    return out;
  }
  // Works on the common base class, so the XLSX and ODS writers get identical input and one
  // Expected() serves both.
  void Fill(TDocBaseSpreadsheetMinimal& d) const {
    d.SetData(rows);
    d.SetLinks(links);
    d.CreateLinks = true;
    d.DynamicColumnWidth = true;
    d.FreezePositionVertical = 1;
    d.SheetName = "File List";
    // Two specifications for three columns, on purpose: the path column has none and falls back to
    // DynamicColumnWidth, while the first two ask for the default width.
    d.ColumnSpecifications().AddColumn(csDataStr, csWidthDefault, 0, csAlignLeft);
    d.ColumnSpecifications().AddColumn(csDataNumber, csWidthDefault, 0, csAlignRight);
  }
};

// Prints the "row" lines of a CSV file the way Fixture::Expected does.
const char* kCsvRows = R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for r in csv.reader(f):
        print('row ' + '|'.join(c.encode('utf-8').hex() for c in r))
)";

// Each test gets a fresh pair of files in its own directory. If a save fails in SetUp, the fatal
// assertion keeps the test body from running against a file that is not there.
class Clients : public ::testing::Test {
 protected:
  void SetUp() override {
    Fixture f;
    TDocXLSXMinimal x;
    f.Fill(x);
    ASSERT_TRUE(x.SaveToFile(xlsx_)) << x.LastError();
    TDocODSMinimal o;
    f.Fill(o);
    ASSERT_TRUE(o.SaveToFile(ods_)) << o.LastError();
  }
  // Must stay the first member: the two paths below are initialised from it, in declaration order.
  test::TempDir dir_;
  std::string xlsx_ = dir_.file("a.xlsx");
  std::string ods_ = dir_.file("b.ods");
  Fixture f_;
};

TEST_F(Clients, OpenpyxlReadsValuesLayoutAndLinks) {
  QB_REQUIRE_PYTHON_MODULE(py, "openpyxl");
  const char* script = R"(import sys, warnings, urllib.parse
warnings.simplefilter('ignore')
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print('title', ws.title)
print('freeze', ws.freeze_panes)
print('width', ws.column_dimensions['A'].width, ws.column_dimensions['C'].width)
print('align', ws['A2'].alignment.horizontal, ws['B2'].alignment.horizontal, ws['B2'].data_type, ws['A2'].data_type)
for row in ws.iter_rows():
    print('row ' + '|'.join(('' if c.value is None else str(c.value)).encode('utf-8').hex() for c in row))
    for c in row:
        if c.hyperlink:
            t = c.hyperlink.target
            print('link', c.coordinate, t[:7], urllib.parse.unquote_to_bytes(t[7:]).hex())
)";
  int status = -1;
  test::WriteFile(dir_.file("x.py"), script);
  const std::string out = test::RunCommand(py + " " + dir_.file("x.py") + " " + xlsx_ + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("title File List\n"), std::string::npos) << out;
  // One frozen row means that the first cell that scrolls is A2.
  EXPECT_NE(out.find("freeze A2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("align left right n s\n"), std::string::npos) << out;
  // A is specified without a width; C is dynamic: "/data/" and the longest
  // name, 60 characters.
  EXPECT_NE(out.find("width 13.0 66.0\n"), std::string::npos) << out;
  EXPECT_EQ(Lines(out, "row "), f_.Expected());
  std::string links;
  // Sheet rows count from 1 and the vector from 0: rows[1], the first name, is A2. The expected
  // path is the raw one, without HostileReadBack, because percent-encoding keeps bytes that the
  // cell text has to replace.
  for (std::size_t r = 1; r < f_.rows.size(); ++r)
    if (!f_.links[r].empty())
      links += "link A" + std::to_string(r + 1) + " file:// " + Hex(f_.links[r][0]) + "\n";
  EXPECT_EQ(Lines(out, "link "), links);
}

// All cells are read through their paragraph text, so the number column must show the same digits
// as the input. Links carry no cell position here and are compared in document order.
TEST_F(Clients, OdfpyReadsEveryCellAsText) {
  QB_REQUIRE_PYTHON_MODULE(py, "odf");
  const char* script = R"(import sys, urllib.parse
from odf.opendocument import load
from odf import table, teletype, text
doc = load(sys.argv[1])
for tr in doc.spreadsheet.getElementsByType(table.TableRow):
    print('row ' + '|'.join(teletype.extractText(c).encode('utf-8').hex() for c in tr.getElementsByType(table.TableCell)))
for a in doc.spreadsheet.getElementsByType(text.A):
    t = a.getAttribute('href')
    print('link', t[:7], urllib.parse.unquote_to_bytes(t[7:]).hex())
)";
  int status = -1;
  test::WriteFile(dir_.file("o.py"), script);
  const std::string out = test::RunCommand(py + " " + dir_.file("o.py") + " " + ods_ + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(Lines(out, "row "), f_.Expected());
  std::string links;
  for (const auto& l : f_.links)
    if (!l.empty()) links += "link file:// " + Hex(l[0]) + "\n";
  EXPECT_EQ(Lines(out, "link "), links);
}

TEST_F(Clients, LibreOfficeConvertsBothToTheSameTable) {
  QB_REQUIRE_TOOL("soffice");
  // A profile of its own keeps the run apart from the user's settings and from an office instance
  // that is already open.
  const std::string profile = "file://" + dir_.file("profile");
  const std::string log = test::RunTool(
      "cd " + dir_.path() + " && soffice -env:UserInstallation=" + profile +
          " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir out " +
          "a.xlsx b.ods 2>&1",
      180).output;
  // soffice exits 0 even when it cannot load a file: the outputs must exist.
  ASSERT_TRUE(fs::exists(dir_.file("out/a.csv"))) << log;
  ASSERT_TRUE(fs::exists(dir_.file("out/b.csv"))) << log;
  test::WriteFile(dir_.file("csvrows.py"), kCsvRows);
  // Both CSV files are held against the same expectation, so the two formats are also shown to
  // agree with each other.
  for (const char* csv : {"out/a.csv", "out/b.csv"}) {
    const std::string out =
        test::RunCommand("python3 " + dir_.file("csvrows.py") + " " + dir_.file(csv) + " 2>&1");
    EXPECT_EQ(Lines(out, "row "), f_.Expected()) << csv;  // row count included
  }
}

// Checks the packages from outside: type detection, part order, how the first ODS entry is stored,
// and XML syntax of the parts.
TEST_F(Clients, PackagesAreWellFormedAndRecognised) {
  QB_REQUIRE_TOOL("xmllint");
  QB_REQUIRE_TOOL("file");
  QB_REQUIRE_TOOL("zipinfo");
  EXPECT_NE(test::RunCommand("file -b " + xlsx_).find("Microsoft Excel 2007+"), std::string::npos);
  EXPECT_NE(test::RunCommand("file -b " + ods_).find("OpenDocument Spreadsheet"), std::string::npos);
  // zipinfo -1 lists entries in archive order, so this fixes the order of the parts as well as
  // their names.
  EXPECT_EQ(test::RunCommand("zipinfo -1 " + xlsx_),
            "[Content_Types].xml\n_rels/.rels\ndocProps/core.xml\ndocProps/app.xml\n"
            "xl/_rels/workbook.xml.rels\nxl/workbook.xml\nxl/styles.xml\n"
            "xl/worksheets/sheet1.xml\nxl/worksheets/_rels/sheet1.xml.rels\n");
  EXPECT_EQ(test::RunCommand("zipinfo -1 " + ods_),
            "mimetype\ncontent.xml\nMETA-INF/manifest.xml\nsettings.xml\n");
  const std::string v = test::RunCommand("zipinfo -v " + ods_);
  // Cuts the listing before the second entry, so that the two checks below can only match
  // mimetype. Type detection reads that entry at a fixed offset near the start of the file, which
  // works only if it comes first, uncompressed and without an extra field.
  const std::string first = v.substr(0, v.find("Central directory entry #2"));
  EXPECT_NE(first.find("none (stored)"), std::string::npos) << first;
  EXPECT_NE(first.find("length of extra field:                          0 bytes"), std::string::npos)
      << first;
  for (const auto& pkg : {xlsx_, ods_}) {
    const std::string out = dir_.file(fs::path(pkg).stem().string() + "-parts");
    int status = -1;
    test::RunCommand("unzip -q -d " + out + " " + pkg, &status);
    ASSERT_EQ(status, 0);
    int parts = 0;
    // The mimetype entry has no extension and is passed over, as it is not XML.
    for (const auto& e : fs::recursive_directory_iterator(out)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".xml" && ext != ".rels") continue;
      ++parts;
      const std::string log = test::RunCommand("xmllint --noout " + test::ShellQuote(e.path().string()) + " 2>&1", &status);
      EXPECT_EQ(status, 0) << e.path() << log;
    }
    // Guards against a loop that found nothing to check. The ODS package has just three XML parts:
    // content, manifest and settings.
    EXPECT_GE(parts, 3);
  }
}

}  // namespace
}  // namespace qb
