// The list saved as XLSX, ODS and DIF: what the entry points hand the
// writers (sheet name, freeze, links, grouped layout), progress over both
// stages, cancel and failure leaving the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filelist/filelistmodel.h"
#include "filelist/export/savespreadsheet.h"
#include "tests/filelist/export/export_fixture.h"
#include "tests/filelist/export/spreadsheet/text_checks.h"
#include "tests/support/filelist_access.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::Between;

struct SavedList {
  test::TempDir dir;
  TFileListModel list{"dd.mm.yyyy"};
  SavedList() { test::FillSmallList(list); }
  std::string Part(const std::string& file, const std::string& part) {
    return test::RunCommand("unzip -p " + dir.file(file) + " " + test::ShellQuote(part));
  }
};

TEST(SaveSpreadsheet, WorkbookSettingsFromTheList) {
  QB_REQUIRE_TOOL("unzip");
  SavedList s;
  s.list.MutableStrRes().StrFileList = "Dateiliste";
  s.list.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = true;
  s.list.MutableOptions().ExportFormatInfo.SpreadsheetFixedHeader = true;
  TExportSaveResult r;
  ASSERT_TRUE(SaveAsXLSX(s.list, s.dir.file("a.xlsx"), {}, &r)) << r.LastError;
  ASSERT_TRUE(SaveAsODS(s.list, s.dir.file("a.ods"), {}, &r)) << r.LastError;
  ASSERT_TRUE(SaveAsDIF(s.list, s.dir.file("a.dif"), {}, &r)) << r.LastError;

  // The workbooks' sheet is "File List" in every language; DIF follows it.
  EXPECT_NE(s.Part("a.xlsx", "xl/workbook.xml").find("<sheet name=\"File List\""), std::string::npos);
  const std::string content = s.Part("a.ods", "content.xml");
  EXPECT_NE(content.find("table:name=\"File List\""), std::string::npos);
  EXPECT_EQ(test::ReadFile(s.dir.file("a.dif")).substr(0, 26), "TABLE\r\n0,1\r\n\"Dateiliste\"\r\n");

  const std::string sheet = s.Part("a.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("ySplit=\"1\" topLeftCell=\"A2\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<cols>"), std::string::npos);
  EXPECT_NE(sheet.find("<hyperlink ref=\"A2\""), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("<hyperlink ref=\"C2\""), std::string::npos);  // only name cells link
  EXPECT_NE(s.Part("a.xlsx", "xl/worksheets/_rels/sheet1.xml.rels").find("file:///data/b/report.txt"),
            std::string::npos);
  EXPECT_NE(content.find("xlink:href=\"file:///data/b/report.txt\""), std::string::npos);
  // Caption row and three rows; the DIF table holds the captions too.
  EXPECT_NE(sheet.find("<row r=\"4\""), std::string::npos);
  EXPECT_EQ(sheet.find("<row r=\"5\""), std::string::npos);
  EXPECT_NE(test::ReadFile(s.dir.file("a.dif")).find("TUPLES\r\n0,4\r\n"), std::string::npos);

  // No captions: no frozen row, whatever the fixed-header option says.
  s.list.MutableOptions().ExportFormatInfo.ColumnHeaders = false;
  s.list.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = false;
  ASSERT_TRUE(SaveAsXLSX(s.list, s.dir.file("a.xlsx")));  // over the old file
  const std::string plain = s.Part("a.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_EQ(plain.find("<pane"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("<hyperlink"), std::string::npos);
  EXPECT_EQ(plain.find("<row r=\"4\""), std::string::npos);

  // Grouped: the grouped layout (group rows, captions per group, a gap).
  s.list.MutableOptions().ExportFormatInfo.ColumnHeaders = true;
  s.list.MutableOptions().GroupingOn = true;
  ASSERT_TRUE(SaveAsDIF(s.list, s.dir.file("a.dif")));
  EXPECT_NE(test::ReadFile(s.dir.file("a.dif")).find("TUPLES\r\n0,8\r\n"), std::string::npos);
}

// A column's width follows its widest cell in characters: 20 Hebrew
// letters (40 bytes) with ".txt" give 24 characters, width 26.
TEST(SaveSpreadsheet, XlsxColumnWidthCountsCharacters) {
  QB_REQUIRE_TOOL("unzip");
  SavedList s;
  std::string hebrew;
  for (int i = 0; i < 20; ++i) hebrew += "\xD7\x90";  // alef
  test::FileListModelAccess::AppendEntry(s.list, test::ExportItem("/d/" + hebrew + ".txt"));
  s.list.MutableOptions().ExportColumns = {{flvColName, 0}};
  ASSERT_TRUE(SaveAsXLSX(s.list, s.dir.file("a.xlsx")));
  const std::string sheet = s.Part("a.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<col min=\"1\" max=\"1\" width=\"26\" customWidth=\"1\"/>"), std::string::npos)
      << sheet;
}

TEST(SaveSpreadsheet, ProgressCancelAndFailureKeepTheOldFile) {
  test::TempDir dir;
  TFileListModel list{"dd.mm.yyyy"};
  for (int i = 0; i < 2500; ++i)
    test::FileListModelAccess::AppendEntry(list, test::ExportItem("/d/f" + std::to_string(i)));
  list.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColPath, 0}};
  using Save = bool (*)(const TFileListModel&, const std::string&, const TExportProgress&,
                        TExportSaveResult*, const FormatSettings&);
  const std::vector<std::pair<std::string, Save>> savers = {
      {"a.xlsx", &SaveAsXLSX}, {"a.ods", &SaveAsODS}, {"a.dif", &SaveAsDIF}};
  for (const auto& [name, save] : savers) {
    const std::string f = dir.file(name);
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    TExportSaveResult r;
    ASSERT_TRUE(save(list, f, [&](std::int64_t d, std::int64_t t) {
      calls.emplace_back(d, t);
      return true;
    }, &r, SystemFormatSettings())) << name << r.LastError;
    ASSERT_FALSE(calls.empty());
    // One run: the total never changes, done never goes back.
    for (std::size_t i = 1; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].second, calls[0].second) << name;
      EXPECT_GE(calls[i].first, calls[i - 1].first) << name;
    }
    EXPECT_LE(calls.back().first, calls.back().second);

    test::WriteFile(f, "OLD");
    // In the table; in the workbook writers' stage too (DIF writes at once).
    for (double stop : {0.1, 0.75}) {
      if (stop > 0.5 && name == "a.dif") continue;
      r = {};
      EXPECT_FALSE(save(list, f, [&](std::int64_t d, std::int64_t t) { return d < stop * t; }, &r,
                        SystemFormatSettings()))
          << name << stop;
      EXPECT_TRUE(r.WasCancelled) << name << stop;
      EXPECT_EQ(r.LastError, "") << name;
      EXPECT_TRUE(test::ReadFile(f) == "OLD") << name;
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    const bool failed = test::RunUnprivileged([&] {
      TExportSaveResult denied;
      return !save(list, f, {}, &denied, SystemFormatSettings()) && !denied.LastError.empty() &&
             !denied.WasCancelled;
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(failed) << name;
    EXPECT_TRUE(test::ReadFile(f) == "OLD") << name;
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 3);  // nothing left beside the targets
}

}  // namespace
}  // namespace qb
