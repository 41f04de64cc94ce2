/*
 * Builds small XLSX documents in memory and compares the XML of the package parts, mostly byte for
 * byte, without saving a file. The part tests cover the fixed parts and the names and relationship
 * ids that tie them together. The sheet tests set data, column specifications and view options,
 * then cut single elements out of the sheet XML with Between. Two links run across parts: the
 * style numbers in cells are positions in the styles part, and the link ids in the sheet are
 * resolved by the sheet's relationships part.
 */
#include <gtest/gtest.h>

#include "tests/filelist/export/spreadsheet/text_checks.h"

#include "filelist/export/spreadsheet/xlsx.h"

namespace qb {
namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// The parts differ in their declaration: content types, workbook and sheet use the one above, most
// others this one with standalone. The sheet's relationships have a third form with upper-case
// UTF-8, written out in its test.
const std::string kDeclSa = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";
// These namespaces are identifiers that a reader compares character by character; nothing is
// loaded from them.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPkg = "http://schemas.openxmlformats.org/package/2006/relationships";
// Built from the constants above, so it has to stay below them: within one file globals are
// initialised in the order of their definition.
const std::string kSheetHead =
    kDecl + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kR + "\">";

using test::Between;

TEST(XlsxParts, FixedPartsWithoutStyles) {
  TDocXLSXMinimal x;
  x.SetData({{"a"}});
  // A table without column specifications needs no styles part, so neither the content types nor
  // the workbook relationships below may mention one. An entry for a part that is not in the
  // package would make the file invalid.
  EXPECT_FALSE(x.NeedsStyles());
  // The comparison covers every byte, down to the blank before "/>" in the worksheet entry.
  EXPECT_EQ(x.GetContentTypesXML(),
            kDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                    "worksheet+xml\" /><Override PartName=\"/xl/workbook.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                    "sheet.main+xml\"/><Override PartName=\"/docProps/app.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-"
                    "properties+xml\"/><Override PartName=\"/docProps/core.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                    "</Types>");
  EXPECT_EQ(x.GetRelsXML(),
            kDeclSa + "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kR +
                "/officeDocument\" Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                kPkg + "/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                       "<Relationship Id=\"rId3\" Type=\"" + kR +
                "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>");
  // The properties element is empty. A creation time here would make two saves of the same table
  // differ.
  EXPECT_EQ(x.GetCoreXML(),
            kDeclSa +
                "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>");
  // The sheet's name is repeated in this part, so it has to follow SheetName just as the workbook
  // does.
  EXPECT_EQ(x.GetAppXML(),
            kDeclSa +
                "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/"
                "2006/docPropsVTypes\"><TotalTime>0</TotalTime><DocSecurity>0</DocSecurity>"
                "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>Sheet</vt:lpstr>"
                "</vt:vector></TitlesOfParts></Properties>");
  EXPECT_EQ(x.GetWorkbookRelsXML(), kDeclSa + "<Relationships xmlns=\"" + kPkg +
                                        "\"><Relationship Id=\"rId1\" Type=\"" + kR +
                                        "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                        "</Relationships>");
  // r:id="rId1" is looked up in the workbook relationships checked just before, where rId1 leads
  // to worksheets/sheet1.xml. The two have to change together.
  EXPECT_EQ(x.GetWorkbookXML(),
            kDecl + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kR +
                "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"Sheet\" "
                "sheetId=\"1\" r:id=\"rId1\" /></sheets></workbook>");
}

TEST(XlsxParts, StylesWhenAnAlignmentPercentageOrDateIsSpecified) {
  // Each type is tried alone in a fresh document. The text column is centred, so that it has an
  // alignment as its reason for a style. No data is set: the column specifications alone decide.
  for (TCSDataType t : {csDataPercentage, csDataDate, csDataStr}) {
    TDocXLSXMinimal x;
    x.ColumnSpecifications().AddColumn(t, csWidthDefault, 0,
                                       t == csDataStr ? csAlignCenter : csAlignDefault);
    EXPECT_TRUE(x.NeedsStyles());
    // The searched piece runs up to the closing tag, so the styles entry must come last, after the
    // fixed ones.
    EXPECT_NE(x.GetContentTypesXML().find(
                  "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"),
              std::string::npos);
    // The styles take rId2 because rId1 is the worksheet, and the workbook refers to that id.
    EXPECT_NE(x.GetWorkbookRelsXML().find("<Relationship Id=\"rId2\" Type=\"" + kR +
                                          "/styles\" Target=\"styles.xml\"/></Relationships>"),
              std::string::npos);
  }
  TDocXLSXMinimal x;
  // The cell formats in cellXfs are numbered from 0: plain, left, centre, right, justify,
  // percentage. Cells refer to them by position, so a new format belongs at the end. Number format
  // 164 is the first id open to custom formats; lower ones are reserved for built-in formats.
  EXPECT_EQ(x.GetStylesXML(),
            kDeclSa + "<styleSheet xmlns=\"" + kMain +
                "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.00%\"/></numFmts>"
                "<fonts count=\"1\"><font /> </fonts><fills count=\"1\"><fill><patternFill "
                "patternType=\"none\"/></fill></fills><borders count=\"1\"><border><left/><right/>"
                "<top/><bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf />"
                "</cellStyleXfs><cellXfs count=\"6\"><xf /><xf applyAlignment=\"1\"><alignment "
                "horizontal=\"left\"/></xf><xf applyAlignment=\"1\"><alignment "
                "horizontal=\"center\"/></xf><xf applyAlignment=\"1\"><alignment "
                "horizontal=\"right\"/></xf><xf applyAlignment=\"1\"><alignment "
                "horizontal=\"justify\"/></xf><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
                "</cellXfs></styleSheet>");
}

TEST(XlsxParts, SheetNameIsMadeSafeEverywhere) {
  TDocXLSXMinimal x;
  // A sheet name may not contain [ ] : * ? / or a backslash and may have at most 31 characters.
  // "[" becomes one underscore, and the six characters after "c" become six.
  x.SheetName = "a<b>&[c]:*?/\\ \"q\" and a name far longer than thirty-one";
  EXPECT_EQ(x.ExcelSheetName(), "a<b>&_c______ \"q\" and a name fa");  // 31 characters
  // The cut comes before the escaping: "&lt;" counts as one character of the 31. The other order
  // could cut an entity in half.
  EXPECT_NE(x.GetWorkbookXML().find(
                "<sheet name=\"a&lt;b&gt;&amp;_c______ &quot;q&quot; and a name fa\" sheetId"),
            std::string::npos);
  EXPECT_NE(x.GetAppXML().find("<vt:lpstr>a&lt;b&gt;&amp;_c______ &quot;q&quot; and a name fa<"),
            std::string::npos);
  // A sheet cannot go without a name, so an empty one falls back to the default.
  x.SheetName = "";
  EXPECT_EQ(x.ExcelSheetName(), "Sheet");
}

TEST(XlsxSheet, PlainTableWithoutViewOrColumns) {
  TDocXLSXMinimal x;
  // Zoom 0 together with no frozen rows or columns means no sheetViews element at all.
  x.Zoom = 0;
  // The second row is shorter than the first. It is filled up to the widest row, hence the empty
  // B2 in the result.
  x.SetData({{"a", "b"}, {"c"}});
  EXPECT_EQ(x.GetSheetXML(),
            kSheetHead +
                "<sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
                "<c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
                "<row><c r=\"A2\" t=\"inlineStr\"><is><t>c</t></is></c>"
                "<c r=\"B2\" t=\"inlineStr\"><is><t></t></is></c></row></sheetData></worksheet>");
}

TEST(XlsxSheet, ViewWithFrozenRowAndZoom) {
  TDocXLSXMinimal x;
  x.SetData({{"a"}});
  // One frozen row gives ySplit 1, and the scrolling part begins at A2. The zoom is not set here,
  // so 100 is the default.
  x.FreezePositionVertical = 1;
  EXPECT_EQ(Between(x.GetSheetXML(), "<sheetViews>", "</sheetViews>"),
            "<sheetViews><sheetView tabSelected=\"1\" zoomScale=\"100\" zoomScaleNormal=\"100\" "
            "workbookViewId=\"0\"><pane xSplit=\"0\" ySplit=\"1\" topLeftCell=\"A2\" "
            "activePane=\"bottomRight\" state=\"frozen\"/></sheetView></sheetViews>");
  x.FreezePositionVertical = 0;
  // Two frozen columns push the first scrolling cell to C1: columns A and B stay, row 1 is free.
  x.FreezePositionHorizontal = 2;
  x.Zoom = 80;
  EXPECT_NE(x.GetSheetXML().find("zoomScale=\"80\" zoomScaleNormal=\"80\" workbookViewId=\"0\">"
                                 "<pane xSplit=\"2\" ySplit=\"0\" topLeftCell=\"C1\""),
            std::string::npos);
  x.FreezePositionHorizontal = 0;
  // Without a frozen row or column the pane element disappears, while the view itself remains
  // because the zoom is still 80.
  EXPECT_EQ(x.GetSheetXML().find("<pane"), std::string::npos);
  x.Zoom = 0;
  EXPECT_EQ(x.GetSheetXML().find("<sheetViews>"), std::string::npos);
}

TEST(XlsxSheet, ColumnWidths) {
  TDocXLSXMinimal x;
  x.Zoom = 0;
  x.DynamicColumnWidth = true;
  // The literal is split because a hex escape takes every hex digit that follows: "\x84bcdef"
  // would be read as one oversized escape.
  const std::string twenty = "\xC3\x84" "bcdefghijklmnopqrst";  // 20 characters, 21 bytes
  // The 300 letters in the last column would ask for more than the 255 that a column width may
  // have.
  x.SetData({{"ab", twenty, "x", "y", std::string(300, 'w')}});
  // Only the first three columns get a specification. The fourth and fifth have none and take
  // their width from DynamicColumnWidth.
  x.ColumnSpecifications().AddColumn(csDataDefault, csWidthDefault, 0, csAlignDefault);
  x.ColumnSpecifications().AddColumn(csDataDefault, csWidthDynamic, 0, csAlignDefault);
  x.ColumnSpecifications().AddColumn(csDataDefault, csWidthFixed, 3.5, csAlignDefault);
  const std::string s = x.GetSheetXML();
  // The 20 characters of the second column give 22, which is two more than the character count;
  // counting bytes would give 23. A default column has no width attribute, the fixed 3.5 becomes
  // 17, a single letter still gets 12, and 300 letters stop at 255.
  EXPECT_EQ(Between(s, "<cols>", "</cols>"),
            "<cols><col min=\"1\" max=\"1\"/>"
            "<col min=\"2\" max=\"2\" width=\"22\" customWidth=\"1\"/>"
            "<col min=\"3\" max=\"3\" width=\"17\" customWidth=\"1\"/>"
            "<col min=\"4\" max=\"4\" width=\"12\" customWidth=\"1\"/>"
            "<col min=\"5\" max=\"5\" width=\"255\" customWidth=\"1\"/></cols>");
  // In this mode the rows also carry their number and the span of columns, 1:5 for five cells. The
  // plain table above has bare row tags.
  EXPECT_NE(s.find("<row r=\"1\" spans=\"1:5\"><c r=\"A1\""), std::string::npos);
}

TEST(XlsxSheet, CellTypesByColumn) {
  TDocXLSXMinimal x;
  x.Zoom = 0;
  // Lets a column without a type of its own recognise numbers by content; the A cells below show
  // how far that goes.
  x.DynamicCellFormat = true;
  // Specifications apply in the order they are added, so these six calls describe columns A to F.
  x.ColumnSpecifications().AddColumn(csDataDefault, csWidthDefault, 0, csAlignDefault);
  x.ColumnSpecifications().AddColumn(csDataBoolean, csWidthDefault, 0, csAlignDefault);
  x.ColumnSpecifications().AddColumn(csDataPercentage, csWidthDefault, 0, csAlignDefault);
  x.ColumnSpecifications().AddColumn(csDataNumber, csWidthDefault, 0, csAlignDefault);
  x.ColumnSpecifications().AddColumn(csDataStr, csWidthDefault, 0, csAlignRight);
  x.ColumnSpecifications().AddColumn(csDataFormula, csWidthDefault, 0, csAlignDefault);
  x.SetData({{"42", "true", "50%", "1,5", "7", "SUM(1,2)"},
             {"-7", "false", "12,5 %", "12", "", ""},
             {"3.5", "1", "n/a", "abc", "", ""},
             {"", "yes", "", "", "", ""}});
  const std::string s = x.GetSheetXML();
  // The closing quote belongs to the search text, so "A1" cannot match a cell such as A10. A
  // missing cell comes back as a marker that names it in the failure message.
  const auto cell = [&](const std::string& ref) {
    return Between(s, "<c r=\"" + ref + "\"", "</c>");
  };
  EXPECT_EQ(cell("A1"), "<c r=\"A1\" t=\"n\"><v>42</v></c>");
  EXPECT_EQ(cell("A2"), "<c r=\"A2\" t=\"n\"><v>-7</v></c>");
  // Whole numbers such as 42 and -7 are recognised in an untyped column, but 3.5 stays text, as
  // does an empty cell.
  EXPECT_EQ(cell("A3"), "<c r=\"A3\" t=\"inlineStr\"><is><t>3.5</t></is></c>");
  EXPECT_EQ(cell("A4"), "<c r=\"A4\" t=\"inlineStr\"><is><t></t></is></c>");
  EXPECT_EQ(cell("B1"), "<c r=\"B1\" t=\"b\"><v>1</v></c>");
  EXPECT_EQ(cell("B2"), "<c r=\"B2\" t=\"b\"><v>0</v></c>");
  EXPECT_EQ(cell("B3"), "<c r=\"B3\" t=\"b\"><v>1</v></c>");
  // "true" and "1" become 1 and "false" becomes 0. Any other word stays text, because a boolean
  // cell may hold only 0 or 1.
  EXPECT_EQ(cell("B4"), "<c r=\"B4\" t=\"inlineStr\"><is><t>yes</t></is></c>");
  EXPECT_EQ(cell("C1"), "<c r=\"C1\" t=\"n\" s=\"5\"><v>0.5</v></c>");
  // A comma is read as the decimal sign and the blank before % is ignored: "12,5 %" is 12.5 / 100
  // = 0.125. Style 5 is the percentage entry of the styles part.
  EXPECT_EQ(cell("C2"), "<c r=\"C2\" t=\"n\" s=\"5\"><v>0.125</v></c>");
  // A text that is no percentage loses the number style along with the number type.
  EXPECT_EQ(cell("C3"), "<c r=\"C3\" t=\"inlineStr\"><is><t>n/a</t></is></c>");
  // The value is written with a point whatever the input used, since XML numbers do not know a
  // comma.
  EXPECT_EQ(cell("D1"), "<c r=\"D1\" t=\"n\"><v>1.5</v></c>");
  EXPECT_EQ(cell("D2"), "<c r=\"D2\" t=\"n\"><v>12</v></c>");
  // A number column cell that is no number stays text: "abc" in <v> would
  // make the workbook unreadable.
  EXPECT_EQ(cell("D3"), "<c r=\"D3\" t=\"inlineStr\"><is><t>abc</t></is></c>");
  // A text column keeps "7" as text despite the number recognition. Style 3 is the right-aligned
  // entry.
  EXPECT_EQ(cell("E1"), "<c r=\"E1\" t=\"inlineStr\" s=\"3\"><is><t>7</t></is></c>");
  // The formula is written without a stored result, so the program that opens the sheet has to
  // calculate it.
  EXPECT_EQ(cell("F1"), "<c r=\"F1\" t=\"str\"><f>SUM(1,2)</f></c>");
}

TEST(XlsxSheet, TextIsEscapedKeptAndCut) {
  TDocXLSXMinimal x;
  x.Zoom = 0;
  // One cell per problem: markup characters, a control character, a blank in front, a tab at the
  // end, a line break and a text over the length limit.
  x.SetData({{"Tom & Jerry <1>", "bad\x01.txt", " lead", "trail\t", "a\r\nb",
              std::string(40000, 'x')}});
  const std::string s = x.GetSheetXML();
  EXPECT_NE(s.find("<is><t>Tom &amp; Jerry &lt;1&gt;</t></is>"), std::string::npos);
  // XML 1.0 has no way to write U+0001, not even as a reference, so it becomes the replacement
  // character U+FFFD.
  EXPECT_NE(s.find("<is><t>bad\xEF\xBF\xBD.txt</t></is>"), std::string::npos);
  // Without xml:space="preserve" a reader may drop blanks at the edges. The attribute appears only
  // where it is needed, as the other cells show.
  EXPECT_NE(s.find("<is><t xml:space=\"preserve\"> lead</t></is>"), std::string::npos);
  EXPECT_NE(s.find("<is><t xml:space=\"preserve\">trail\t</t></is>"), std::string::npos);
  // An XML parser turns a raw CR LF into a single LF. Written as a reference, the CR survives.
  EXPECT_NE(s.find("<is><t>a&#13;\nb</t></is>"), std::string::npos);
  // A cell holds at most 32767 characters. The tags on both sides of the search text prove the
  // exact length, not just a minimum.
  EXPECT_NE(s.find("<t>" + std::string(32767, 'x') + "</t>"), std::string::npos);
}

TEST(XlsxSheet, LinksComeFromTheLinkTableOnly) {
  TDocXLSXMinimal x;
  x.Zoom = 0;
  x.CreateLinks = true;
  // A file name may look like a link. It has to come out as escaped text and must not create a
  // hyperlink.
  const std::string markup = "<a href=\"http://evil.invalid/\">x</a>.mp3";
  x.SetData({{"a.txt", markup}, {"Tom & Jerry.mp3", "plain"}});
  // The link table mirrors the data table: row and column give the cell. The empty second entries
  // leave column B without links.
  x.SetLinks({{"/My Files/a.txt", ""}, {"/m/Tom & Jerry #1 %.mp3", ""}});
  const std::string s = x.GetSheetXML();
  EXPECT_NE(s.find("<c r=\"A1\" t=\"inlineStr\"><is><t>a.txt</t></is></c>"), std::string::npos);
  EXPECT_NE(s.find("<c r=\"B1\" t=\"inlineStr\"><is><t>&lt;a href=&quot;http://evil.invalid/"
                   "&quot;&gt;x&lt;/a&gt;.mp3</t></is></c>"),
            std::string::npos);
  EXPECT_NE(s.find("</sheetData><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/>"
                   "<hyperlink ref=\"A2\" r:id=\"rId2\"/></hyperlinks></worksheet>"),
            std::string::npos);
  // The list and the relationships are read after GetSheetXML on purpose: the ids in both have to
  // match the ones just written into the sheet.
  EXPECT_EQ(x.Hyperlinks.size(), 2u);
  // The path is percent-encoded while its slashes stay. A raw "#" would start a fragment and a raw
  // "%" an escape, so "#1 %" becomes "%231%20%25".
  EXPECT_EQ(x.GetSheetRelsXML(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"" +
                kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kR +
                "/hyperlink\" Target=\"file:///My%20Files/a.txt\" TargetMode=\"External\"/>"
                "<Relationship Id=\"rId2\" Type=\"" + kR +
                "/hyperlink\" Target=\"file:///m/Tom%20%26%20Jerry%20%231%20%25.mp3\" "
                "TargetMode=\"External\"/></Relationships>");
  x.CreateLinks = false;
  // Switching the links off and building the sheet again must also empty the list, or two
  // relationships would remain without a cell that uses them.
  EXPECT_EQ(x.GetSheetXML().find("<hyperlinks>"), std::string::npos);
  EXPECT_TRUE(x.Hyperlinks.empty());
}

}  // namespace
}  // namespace qb
