/*
 * Pins down the XML the ODS writer produces, without building a package. Most tests fill a writer,
 * call GetContentXML() and compare the whole string or one section of it: plain rows, column
 * styles, typed cells, paragraphs and links. The last one takes the manifest and the view
 * settings, which depend on each other, since the manifest may list settings.xml only when
 * NeedsSettings() is true. Options and data can be set in any order before a getter is called, and
 * the getters reflect changes made between calls.
 */
#include <gtest/gtest.h>

#include "tests/filelist/export/spreadsheet/text_checks.h"

#include "filelist/export/spreadsheet/ods.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// The start of the root element, left open after a blank. Documents with links have one more
// namespace between this and kFo, which is why the two are kept apart.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content office:version=\"1.2\" "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" ";
// Ends the root start tag, so it must come last of the head pieces.
const std::string kFo = "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\">";
const std::string kTail = "</table:table></office:spreadsheet></office:body></office:document-content>";

using test::Between;

// With no column specified and no dynamic width, there is neither a style section nor any
// table-column element. An empty cell becomes an element without type or paragraph, and the cell
// that pads the second row looks just the same.
TEST(OdsContent, PlainTable) {
  TDocODSMinimal o;
  o.SheetName = "A&B <x>";
  o.SetData({{"a", ""}, {"b c"}});
  EXPECT_EQ(o.GetContentXML(),
            kHead + kFo +
                "<office:body><office:spreadsheet><table:table table:name=\"A&amp;B &lt;x&gt;\">"
                "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a</text:p>"
                "</table:table-cell><table:table-cell/></table:table-row><table:table-row>"
                "<table:table-cell office:value-type=\"string\"><text:p>b c</text:p>"
                "</table:table-cell><table:table-cell/></table:table-row>" + kTail);
}

// Takes one column through each way to a width. The first is dynamic, and its 20 characters give
// 4cm. The second asks for the default and gets no width, although DynamicColumnWidth is on. The
// third is fixed at 3.4cm and not marked as optimal. The fourth has no specification, so
// DynamicColumnWidth applies; its single character gives 2.5cm.
TEST(OdsContent, ColumnStylesAndWidths) {
  TDocODSMinimal o;
  o.DynamicColumnWidth = true;
  o.SetData({{std::string(20, 'x'), "short", "z", "w"}});
  o.ColumnSpecifications().AddColumn(csDataDefault, csWidthDynamic, 0, csAlignLeft);
  o.ColumnSpecifications().AddColumn(csDataDefault, csWidthDefault, 0, csAlignRight);
  o.ColumnSpecifications().AddColumn(csDataDefault, csWidthFixed, 3.4, csAlignCenter);
  const std::string s = o.GetContentXML();
  // The cell styles come as a full set of four: justify is there although no column uses it.
  EXPECT_EQ(Between(s, "<office:automatic-styles>", "</office:automatic-styles>"),
            "<office:automatic-styles>"
            "<style:style style:name=\"col1\" style:family=\"table-column\"><style:table-column-"
            "properties style:column-width=\"4cm\" style:use-optimal-column-width=\"true\"/>"
            "</style:style><style:style style:name=\"col2\" style:family=\"table-column\">"
            "<style:table-column-properties/></style:style><style:style style:name=\"col3\" "
            "style:family=\"table-column\"><style:table-column-properties "
            "style:column-width=\"3.4cm\"/></style:style><style:style style:name=\"col4\" "
            "style:family=\"table-column\"><style:table-column-properties "
            "style:column-width=\"2.5cm\" style:use-optimal-column-width=\"true\"/></style:style>"
            "<style:style style:name=\"cellalleft\" style:family=\"table-cell\"><style:paragraph-"
            "properties fo:text-align=\"start\"/></style:style><style:style "
            "style:name=\"cellalcenter\" style:family=\"table-cell\"><style:paragraph-properties "
            "fo:text-align=\"center\"/></style:style><style:style style:name=\"cellalright\" "
            "style:family=\"table-cell\"><style:paragraph-properties fo:text-align=\"end\"/>"
            "</style:style><style:style style:name=\"cellaljustify\" style:family=\"table-cell\">"
            "<style:paragraph-properties fo:text-align=\"justify\"/></style:style>"
            "</office:automatic-styles>");
  // Columns must come before the first row and refer to the styles by name, so these names have to
  // match the ones above. Alignment is attached as the column's default cell style; the fourth
  // column has none and leaves the attribute out.
  EXPECT_NE(s.find("<table:table table:name=\"Sheet\"><table:table-column "
                   "table:style-name=\"col1\" table:default-cell-style-name=\"cellalleft\"/>"
                   "<table:table-column table:style-name=\"col2\" "
                   "table:default-cell-style-name=\"cellalright\"/><table:table-column "
                   "table:style-name=\"col3\" table:default-cell-style-name=\"cellalcenter\"/>"
                   "<table:table-column table:style-name=\"col4\"/><table:table-row>"),
            std::string::npos);
}

// The first row holds values that fit their column type, the second ones that do not. The first
// column becomes dynamic through DynamicCellFormat, the others have a type of their own.
TEST(OdsContent, CellTypes) {
  TDocODSMinimal o;
  o.DynamicCellFormat = true;
  o.ColumnSpecifications().AddColumn(csDataDefault, csWidthDefault, 0, csAlignDefault);
  o.ColumnSpecifications().AddColumn(csDataDate, csWidthDefault, 0, csAlignDefault);
  o.ColumnSpecifications().AddColumn(csDataBoolean, csWidthDefault, 0, csAlignDefault);
  o.ColumnSpecifications().AddColumn(csDataPercentage, csWidthDefault, 0, csAlignDefault);
  o.ColumnSpecifications().AddColumn(csDataNumber, csWidthDefault, 0, csAlignDefault);
  o.SetData({{"42", "2024-02-29", "1", "50%", "1,5"}, {"3.5", "2024-02-30", "no", "x", "abc"}});
  const std::string s = o.GetContentXML();
  const std::string row1 = Between(s, "<table:table-row>", "</table:table-row>");
  // The typed attribute holds the converted value, while the paragraph keeps the text as given:
  // "50%" has the value 0.5, and "1,5" has 1.5.
  EXPECT_EQ(row1,
            "<table:table-row>"
            "<table:table-cell office:value-type=\"float\" office:value=\"42\"><text:p>42</text:p>"
            "</table:table-cell><table:table-cell office:value-type=\"date\" "
            "office:date-value=\"2024-02-29\"><text:p>2024-02-29</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\">"
            "<text:p>1</text:p></table:table-cell><table:table-cell "
            "office:value-type=\"percentage\" office:value=\"0.5\"><text:p>50%</text:p>"
            "</table:table-cell><table:table-cell office:value-type=\"float\" "
            "office:value=\"1.5\"><text:p>1,5</text:p></table:table-cell></table:table-row>");
  // Skips the closing tag, 18 characters long, to search behind the first row only.
  const std::string row2 = s.substr(s.find("</table:table-row>") + 18);
  // What does not fit is written as a string instead of being dropped or causing an error.
  // February 30 has the form of a date but does not exist. "3.5" stays text in the dynamic column,
  // although a column declared as a number would convert it.
  for (const char* text : {"3.5", "2024-02-30", "no", "x", "abc"})
    EXPECT_NE(row2.find(std::string("<table:table-cell office:value-type=\"string\"><text:p>") +
                        text + "</text:p></table:table-cell>"),
              std::string::npos)
        << text;
}

TEST(OdsContent, StringCellsCarryTheirTextAsParagraph) {
  TDocODSMinimal o;
  o.SetData({{" lead  x", "trail\t", "two\nlines", "<&>\x01"}});
  const std::string s = o.GetContentXML();
  for (const char* text : {"<text:p> lead  x</text:p>", "<text:p>trail\t</text:p>",
                           "<text:p>two\nlines</text:p>", "<text:p>&lt;&amp;&gt;\xEF\xBF\xBD</text:p>"})
    EXPECT_NE(s.find(std::string("<table:table-cell office:value-type=\"string\">") + text),
              std::string::npos)
        << text;
  // No cell repeats its text in an attribute, so the paragraph is the only place a reader can take
  // it from.
  EXPECT_EQ(s.find("string-value"), std::string::npos);
}

// The second cell looks like an HTML link but has no entry in the link table, so it is written as
// escaped text. Only the first cell gets a text:a element.
TEST(OdsContent, LinksComeFromTheLinkTableOnly) {
  TDocODSMinimal o;
  o.CreateLinks = true;
  o.SetData({{"a.txt", "<a href=\"http://evil.invalid/\">x</a>"}});
  o.SetLinks({{"/My Files/Tom & Jerry.txt"}});
  const std::string s = o.GetContentXML();
  // The xlink namespace has to be declared at the root, or the href attributes below would make
  // the document invalid.
  EXPECT_EQ(s.find(kHead + "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + kFo), 0u);
  // In the target, blanks become %20 and "&" becomes %26, while the slashes stay. The path already
  // starts with one, which gives three after "file:".
  EXPECT_NE(s.find("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>"
                   "<text:a xlink:href=\"file:///My%20Files/Tom%20%26%20Jerry.txt\">a.txt</text:a>"
                   "</text:p></table:table-cell><table:table-cell office:value-type=\"string\">"
                   "<text:p>&lt;a href=&quot;http://evil.invalid/&quot;&gt;x&lt;/a&gt;</text:p>"),
            std::string::npos);
  // The link table is still set; the switch alone is enough to leave the links out.
  o.CreateLinks = false;
  EXPECT_EQ(o.GetContentXML().find("text:a"), std::string::npos);
}

TEST(OdsParts, ManifestAndSettings) {
  TDocODSMinimal o;
  o.SetData({{"a"}});
  o.FreezePositionVertical = 1;
  o.SheetName = "File List";
  // One frozen row is a view setting, and those have a part of their own.
  ASSERT_TRUE(o.NeedsSettings());
  EXPECT_EQ(o.GetManifestXML(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
            "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
            "<manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument."
            "spreadsheet\" manifest:version=\"1.2\" manifest:full-path=\"/\"/>"
            "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content."
            "xml\"/><manifest:file-entry manifest:media-type=\"text/xml\" "
            "manifest:full-path=\"settings.xml\"/></manifest:manifest>");
  // Builds one setting element, to keep the long expectation below readable.
  const auto item = [](const char* name, const char* type, const char* value) {
    return std::string("<config:config-item config:name=\"") + name + "\" config:type=\"" + type +
           "\">" + value + "</config:config-item>";
  };
  // The frozen row count shows up as the vertical split position and the bottom position, both 1,
  // while the horizontal values stay 0. The sheet name appears twice, as the key of the table
  // entry and as the active table, and must be the table name used in content.xml for a reader to
  // apply the settings.
  EXPECT_TRUE(test::SameLines(o.GetSettingsXML(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-settings "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
            "xmlns:ooo=\"http://openoffice.org/2004/office\" office:version=\"1.2\">"
            "<office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
            "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
            "<config:config-item-map-named config:name=\"Tables\"><config:config-item-map-entry "
            "config:name=\"File List\">" +
                item("CursorPositionX", "int", "0") + item("CursorPositionY", "int", "0") +
                item("HorizontalSplitMode", "short", "0") +
                item("VerticalSplitMode", "short", "2") +
                item("HorizontalSplitPosition", "int", "0") +
                item("VerticalSplitPosition", "int", "1") + item("PositionLeft", "int", "0") +
                item("PositionRight", "int", "0") + item("PositionTop", "int", "0") +
                item("PositionBottom", "int", "1") + item("ZoomType", "short", "0") +
                item("ZoomValue", "int", "100") +
                "</config:config-item-map-entry></config:config-item-map-named>"
                "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">File List"
                "</config:config-item></config:config-item-map-entry></config:config-item-map-"
                "indexed></config:config-item-set></office:settings></office:document-settings>"));
  // With no frozen row and no zoom there is nothing to store. The manifest must drop its entry at
  // the same time, or it would name a part the package does not have.
  o.FreezePositionVertical = 0;
  o.Zoom = 0;
  EXPECT_FALSE(o.NeedsSettings());
  EXPECT_EQ(o.GetManifestXML().find("settings.xml"), std::string::npos);
}

}  // namespace
}  // namespace qb
