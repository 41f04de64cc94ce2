// The HTML export: the document at each level (exact text), escaping, links,
// grouped caption shares, checked style values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/filelistmodel.h"
#include "filelist/export/htmlexport.h"
#include "filelist/export/textexport.h"
#include "tests/filelist/export/export_fixture.h"
#include "tests/filelist/export/spreadsheet/text_checks.h"
#include "tests/support/filelist_access.h"
#include "tests/support/locales.h"

namespace qb {
namespace {

using test::Between;
using test::De;
using test::En;

// Every export here starts from a non-empty string, so an exporter that appended instead of
// replacing would leave "stale" in front and fail the exact comparison in the level 0 test.
// EXPECT_TRUE doesn't stop the test, so the text still comes back after a failed export.
std::string Html(const TFileListModel& list, const FormatSettings& fs = En()) {
  std::string text = "stale";
  EXPECT_TRUE(ExportHTML(list, text, {}, fs));
  return text;
}

// The whole document is compared, so a changed line ending, tag order or number format fails here.
// At level 0 no tag carries a style.
TEST(HtmlExport, LevelZeroDocument) {
  TFileListModel list{"dd.mm.yyyy"};
  test::FillSmallList(list);
  list.MutableOptions().ExportFormatInfo.HTMLFormattingLevel = 0;
  list.MutableOptions().ExportFormatInfo.OverallHeading = true;
  list.MutableOptions().ExportFormatInfo.OverallHeadingText = "Tom & Jerry <list>";
  EXPECT_EQ(Html(list),
            "<!DOCTYPE HTML>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>File List</title>\r\n"
            "</head><body>\r\n"
            "<h1>Tom &amp; Jerry &lt;list&gt;</h1>\r\n"
            "<table>\r\n"
            "<tr><td>Name</td><td>Size</td><td>Path</td></tr>\r\n"
            "<tr><td>report.txt</td><td>1.500 KB</td><td>/data/b/report.txt</td></tr>\r\n"
            "<tr><td>x.txt</td><td>10 Byte</td><td>/data/a/x.txt</td></tr>\r\n"
            "<tr><td>longer name.txt</td><td>1.953 MB</td><td>/data/b/longer name.txt</td></tr>\r\n"
            "</table>\r\n"
            "<p>3 Files - 1.955 MB</p>\r\n"
            "</body></html>");
}

TEST(HtmlExport, LevelsOneAndTwoStyles) {
  TFileListModel list{"dd.mm.yyyy"};
  test::FillSmallList(list);
  // This must stay a reference. The later assignments through it have to reach the list's own
  // options, which the next Html call reads.
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.HTMLFormattingLevel = 1;
  std::string t = Html(list);
  EXPECT_EQ(t.find("<style"), std::string::npos);
  EXPECT_NE(t.find("<table style=\"width:100%\">\r\n"
                   "<tr><td style=\"font-weight:bold\">Name</td>"
                   "<td style=\"text-align:right;font-weight:bold\">Size</td>"
                   "<td style=\"font-weight:bold\">Path</td></tr>\r\n"
                   "<tr><td>report.txt</td><td style=\"text-align:right\">1.500 KB</td>"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("<p style=\"font-style:italic\">3 Files - 1.955 MB</p>\r\n</body></html>"),
            std::string::npos);

  e.HTMLFormattingLevel = 2;
  // Red goes in the lowest byte of a colour value, so these three parts come out in the style
  // block in the order given, as #123456.
  e.HTMLFontColor = RGBToColor(0x12, 0x34, 0x56);
  e.HTMLBackgroundColor = clWhite;
  t = Html(list);
  // The cut text includes both markers. The space after the closing style tag is part of the
  // expected output.
  EXPECT_EQ(Between(t, "<style", "</head>"),
            "<style type=\"text/css\">\r\n<!--\r\n"
            "body{font-family:\"Arial\";font-size:12px;color:#123456;line-height:1.5;"
            "background-color:#FFFFFF}\r\n-->\r\n</style> \r\n</head>");
  // Values from a settings file are outside input.
  e.HTMLFontName = "Ar\"ial";
  // The quote in the font name would end the CSS string early, and this size would close the style
  // element. Each bad value is replaced by itself: the font, size and spacing fall back to Arial,
  // 12px and 1.5, while the valid colour set earlier stays.
  e.HTMLFontSize = "12px;}</style><script>";
  e.HTMLLineSpacing = "1.5e";
  t = Html(list);
  EXPECT_NE(t.find("body{font-family:\"Arial\";font-size:12px;color:#123456;line-height:1.5;"),
            std::string::npos);
  EXPECT_EQ(t.find("<script"), std::string::npos);
}

TEST(HtmlExport, StyleValueChecks) {
  EXPECT_EQ(HtmlHexColor(clBlack), "000000");
  EXPECT_EQ(HtmlHexColor(clWhite), "FFFFFF");
  // 255 is 0x0000FF, so only the low byte is set, and that byte is red. In the next case the bytes
  // 12 34 56 are likewise written from the low end, as 563412.
  EXPECT_EQ(HtmlHexColor(255), "FF0000");
  EXPECT_EQ(HtmlHexColor(0x123456), "563412");
  struct Case {
    std::string value, want;
  };
  // "d" is the fallback. A plain number passes without a unit, and so does a leading point. A
  // sign, a space, a second point, a missing number or an incomplete unit such as "1.5e" rejects
  // the whole value; nothing is trimmed or repaired.
  for (const Case& c : std::vector<Case>{{"12px", "12px"}, {"1.5", "1.5"}, {".5em", ".5em"},
                                         {"120%", "120%"}, {"10pt", "10pt"}, {"1.5e", "d"},
                                         {"", "d"}, {"px", "d"}, {"-1px", "d"}, {"1 px", "d"},
                                         {"12px;", "d"}, {"1..5", "d"}})
    EXPECT_EQ(CheckedCssLength(c.value, "d"), c.want) << c.value;
  // Characters that could end the quoted name, the rule or the style element give the fallback, as
  // do a line break and an empty name. UTF-8 bytes pass unchanged, and an apostrophe is kept but
  // written as an entity.
  for (const Case& c : std::vector<Case>{{"DejaVu Sans", "DejaVu Sans"}, {"Ar\"ial", "d"},
                                         {"a;b", "d"}, {"a{", "d"}, {"a}", "d"}, {"<x", "d"},
                                         {"a\\b", "d"}, {"a\nb", "d"}, {"", "d"},
                                         {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
                                         {"O'Neil", "O&apos;Neil"}})
    EXPECT_EQ(CheckedCssFontName(c.value, "d"), c.want) << c.value;
}

TEST(HtmlExport, EscapingAndLinks) {
  TFileListModel list{"dd.mm.yyyy"};
  test::FileListModelAccess::AppendEntry(list, test::ExportItem("/d/Tom & Jerry <b>.mp3"));
  // The byte E9 is shown as UTF-8 in the cell but stays %E9 in the link, which must keep the
  // path's own bytes. Likewise 01 is shown as the replacement character yet linked as %01.
  test::FileListModelAccess::AppendEntry(list, test::ExportItem("/d/caf\xE9 \x01\r.txt"));
  list.MutableOptions().ExportColumns = {{flvColName, 0}};
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.ColumnHeaders = false;
  e.InfoNumber = e.InfoSize = false;
  e.HTMLFormattingLevel = 0;
  std::string t = Html(list);
  EXPECT_NE(t.find("<tr><td>Tom &amp; Jerry &lt;b&gt;.mp3</td></tr>\r\n"
                   "<tr><td>caf\xC3\xA9 \xEF\xBF\xBD\r.txt</td></tr>\r\n"),
            std::string::npos)
      << t;
  e.NameLinkHTML = true;
  t = Html(list);
  EXPECT_NE(t.find("<tr><td><a href=\"file:///d/Tom%20%26%20Jerry%20%3Cb%3E.mp3\">"
                   "Tom &amp; Jerry &lt;b&gt;.mp3</a></td></tr>\r\n"
                   "<tr><td><a href=\"file:///d/caf%E9%20%01%0D.txt\">"),
            std::string::npos)
      << t;
  list.MutableOptions().GroupingOn = true;
  // Grouping by name puts the name without its extension in the heading, escaped like a cell. Each
  // group's table has a caption row even though ColumnHeaders is off.
  list.MutableOptions().GroupingColumns = {flvColName};
  t = Html(list);
  // Group rows link to the item named by the group's index, not the row's.
  EXPECT_NE(t.find("<h2>Tom &amp; Jerry &lt;b&gt;</h2>\r\n<table>\r\n<tr><td>Name</td></tr>\r\n"
                   "<tr><td><a href=\"file:///d/Tom%20%26%20Jerry%20%3Cb%3E.mp3\">"),
            std::string::npos)
      << t;
}

TEST(HtmlExport, GroupedCaptionShares) {
  TFileListModel list{"dd.mm.yyyy"};
  // The path has 1 + 18 + 1 + 10 = 30 characters and the name 10, so the shares are 10/40 and
  // 30/40.
  test::FileListModelAccess::AppendEntry(
      list, test::ExportItem("/" + std::string(18, 'a') + "/abcdef.txt"));
  list.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColPath, 0}};
  list.MutableOptions().GroupingOn = true;
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.ColumnHeaders = false;  // widths from the cells: 10 and 30
  e.TextVerticalSeparator = "";
  e.HTMLFormattingLevel = 1;
  // CSS accepts only a point as decimal mark, so the shares must read 25.00% and 75.00% under
  // these format settings too.
  std::string t = Html(list, De());
  EXPECT_NE(t.find("<tr><td style=\"font-weight:bold;width:25.00%\">Name</td>"
                   "<td style=\"font-weight:bold;width:75.00%\">Path</td></tr>\r\n"),
            std::string::npos)
      << t;
  // Widths count characters: a name of six CJK characters (22 bytes) and
  // its path take 10 and 13 of 23 characters.
  list.ChangeEntry(0, [](TFileListViewItem& it) {
    // Counting bytes would give 22 and 25 of 47, or 46.81% for the name, instead of 10/23 =
    // 43.48%.
    it = test::ExportItem("/d/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt");
  });
  t = Html(list, De());
  EXPECT_NE(t.find("<tr><td style=\"font-weight:bold;width:43.48%\">Name</td>"
                   "<td style=\"font-weight:bold;width:56.52%\">Path</td></tr>\r\n"),
            std::string::npos)
      << t;
  // A table of width 0 gives no share at all.
  list.MutableOptions().ExportColumns = {{flvColCustomStr, 0}};
  // With the caption empty too, the total width is 0, and a share worked out as 0/0 would not be a
  // number. The cell must then keep its bold style and have no width.
  e.Columns[flvColCustomStr].Caption = "";
  t = Html(list, De());
  EXPECT_NE(t.find("<tr><td style=\"font-weight:bold\"></td></tr>"), std::string::npos) << t;
  EXPECT_EQ(t.find("NAN"), std::string::npos);
}

}  // namespace
}  // namespace qb
