/*
 * Turns the table into the XML parts of an Office Open XML workbook with one sheet and hands them
 * to SavePackage. SaveToFile builds the small parts up front and streams the sheet, whose cells
 * are classified, styled and appended row by row. Cells with a link are recorded in Hyperlinks on
 * the way; that list then feeds both the sheet's hyperlinks element and its relationships part, so
 * the sheet must be written first. Style numbers, relationship ids and the condition for the
 * styles part recur in several methods and have to agree.
 */
#include "filelist/export/spreadsheet/xlsx.h"

#include <charconv>

#include "core/basic.h"
#include "core/utf8.h"
#include "filelist/export/spreadsheet/limits.h"
#include "filelist/export/spreadsheet/xmltext.h"

namespace qb {

namespace {

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves both as the namespace of the r:id attributes and as the prefix of relationship types.
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kDeclStandalone =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A cell as the sheet stores it: its type ("inlineStr" text, "n" number,
// "b" boolean, "str" a formula's cached text), the cellXfs style (-1 none)
// and the value written.
struct TCell {
  // AppendCell chooses the element by the first letter alone, so a new type starting with s or i
  // would be written as a formula or an inline string.
  const char* type;
  int style;
  // A view, not a copy: it points into the row's text or the caller's number buffer and has to be
  // appended before either changes.
  std::string_view value;
};

// The cell of a text that is no link; number holds the converted value.
TCell TypedCell(TCSDataType type, std::string_view text, std::string& number) {
  switch (ClassifyCell(type, text, number)) {
    case TCellKind::Number: return {"n", -1, number};
    // Style 5 is the sixth cellXfs entry of GetStylesXML, the 0.00% format, so 0.5 shows as
    // 50.00%.
    case TCellKind::Percentage: return {"n", 5, number};
    case TCellKind::Boolean: return {"b", -1, number};
    case TCellKind::Formula: return {"str", -1, text};
    default: return {"inlineStr", -1, text};  // dates stay text in this format
  }
}

void AppendCell(std::string& out, std::string_view ref, const TCell& cell) {
  out += "<c r=\"";
  out += ref;
  out += "\" t=\"";
  out += cell.type;
  out += '"';
  if (cell.style >= 0) {
    out += " s=\"";
    // Writes a single digit, which is enough for styles 0 to 9; the style table ends at 5.
    out += static_cast<char>('0' + cell.style);
    out += '"';
  }
  out += '>';
  const std::string_view value = cell.value;
  if (cell.type[0] == 's') {
    out += "<f>";
    AppendXmlText(out, value);
    out += "</f>";
  } else if (cell.type[0] == 'i') {
    // Readers drop leading and trailing blanks unless told to keep them.
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())))
      out += "<is><t xml:space=\"preserve\">";
    else
      out += "<is><t>";
    AppendXmlText(out, value);
    out += "</t></is>";
  } else {
    out += "<v>";
    AppendXmlText(out, value);
    out += "</v>";
  }
  out += "</c>";
}

}  // namespace

// Puts underscores in place of the characters Excel forbids in sheet names and keeps at most its
// 31 characters: "a/b:c" becomes "a_b_c". Working byte by byte is possible because these
// characters are ASCII and never occur inside a multi-byte UTF-8 sequence. GetAppXML and
// GetWorkbookXML both call this, so the two parts carry the same name.
std::string TDocXLSXMinimal::ExcelSheetName() const {
  std::string name;
  for (char c : SheetName) {
    switch (c) {
      case '[': case ']': case ':': case '*': case '?': case '/': case '\\': name += '_'; break;
      default: name += c;
    }
  }
  name = std::string(CutChars(utf8::MakeValid(name), 31));
  return name.empty() ? "Sheet" : name;
}

std::string TDocXLSXMinimal::GetContentTypesXML() const {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
      "Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Override "
      "PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\" "
      "/><Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
      "<Override PartName=\"/docProps/core.xml\" "
      "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
  // Has to follow the same condition as the relationship in GetWorkbookRelsXML and the part in
  // SaveToFile, or the package would declare a part it lacks or hold one it does not declare.
  if (NeedsStyles())
    s += "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  return s + "</Types>";
}

// Readers start from this part to find the others, so the targets must match the part names in
// SaveToFile.
std::string TDocXLSXMinimal::GetRelsXML() const {
  return std::string(kDeclStandalone) + "<Relationships xmlns=\"" + kPkgRelNs + "\">" +
         "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "/officeDocument\" "
         "Target=\"xl/workbook.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + kPkgRelNs + "/metadata/core-properties\" "
         "Target=\"docProps/core.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + kRelNs + "/extended-properties\" "
         "Target=\"docProps/app.xml\"/></Relationships>";
}

// The element is left empty, so no author or creation time is stored in the document.
std::string TDocXLSXMinimal::GetCoreXML() const {
  return std::string(kDeclStandalone) +
         "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>";
}

std::string TDocXLSXMinimal::GetAppXML() const {
  std::string s = std::string(kDeclStandalone) +
                  "<Properties "
                  "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                  "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                  "<TotalTime>0</TotalTime><DocSecurity>0</DocSecurity><TitlesOfParts>"
                  "<vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>";
  AppendXmlText(s, ExcelSheetName());
  return s + "</vt:lpstr></vt:vector></TitlesOfParts></Properties>";
}

std::string TDocXLSXMinimal::GetWorkbookRelsXML() const {
  // rId1 is the id by which the sheet element in GetWorkbookXML refers to the sheet.
  std::string s = std::string(kDeclStandalone) + "<Relationships xmlns=\"" + kPkgRelNs + "\">" +
                  "<Relationship Id=\"rId1\" Type=\"" + kRelNs +
                  "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  if (NeedsStyles())
    s += std::string("<Relationship Id=\"rId2\" Type=\"") + kRelNs +
         "/styles\" Target=\"styles.xml\"/>";
  return s + "</Relationships>";
}

std::string TDocXLSXMinimal::GetWorkbookXML() const {
  std::string s = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><workbook xmlns=\"") +
                  kMainNs + "\" xmlns:r=\"" + kRelNs +
                  "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"";
  AppendXmlAttribute(s, ExcelSheetName());
  return s + "\" sheetId=\"1\" r:id=\"rId1\" /></sheets></workbook>";
}

// Cells refer to cellXfs entries by position: 0 is plain, 1 to 4 are left, center, right and
// justify, 5 is the percent format. WriteSheetData uses the alignment value itself as the index
// and TypedCell uses 5, so the entries must keep their order, and an added one needs the count
// raised. The number format has id 164 because custom formats start there.
std::string TDocXLSXMinimal::GetStylesXML() const {
  return std::string(kDeclStandalone) + "<styleSheet xmlns=\"" + kMainNs + "\">" +
         "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.00%\"/></numFmts>"
         "<fonts count=\"1\"><font /> </fonts>"
         "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf /></cellStyleXfs><cellXfs count=\"6\"><xf />"
         "<xf applyAlignment=\"1\"><alignment horizontal=\"left\"/></xf>"
         "<xf applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
         "<xf applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf>"
         "<xf applyAlignment=\"1\"><alignment horizontal=\"justify\"/></xf>"
         "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
}

// With no consumer set, the sink never flushes and the whole sheet gathers in buf. Hyperlinks is
// refilled as a side effect, so GetSheetRelsXML matches the sheet only after this call or a save.
std::string TDocXLSXMinimal::GetSheetXML() {
  TTextSink sink;
  WriteSheet(sink, false);
  // buf is a member of a local object, and a return would copy it without the explicit move.
  return std::move(sink.buf);
}

bool TDocXLSXMinimal::WriteSheet(TTextSink& sink, bool withProgress) {
  // Without this, a second save would list the links of the first one again.
  Hyperlinks.clear();
  // The reference stays valid across flushes, since Flush empties this same string.
  std::string& out = sink.buf;
  out += "<?xml version=\"1.0\" encoding=\"utf-8\"?><worksheet xmlns=\"";
  out += kMainNs;
  out += "\" xmlns:r=\"";
  out += kRelNs;
  out += "\">";
  // The format prescribes the order of the elements: view, columns, data, then hyperlinks.
  if (FreezePositionVertical > 0 || FreezePositionHorizontal > 0 || Zoom > 0) WriteSheetView(out);
  const bool colPart = DynamicColumnWidth || spec_.HasWidths() || spec_.HasAlignments();
  if (colPart) WriteColumns(out);
  // A stopped walk leaves the XML unfinished; returning false makes SavePackage give up the
  // package.
  if (!WriteSheetData(sink, withProgress, colPart)) return false;
  if (CreateLinks && !Hyperlinks.empty()) WriteHyperlinks(sink);
  out += "</worksheet>";
  return true;
}

void TDocXLSXMinimal::WriteSheetView(std::string& out) const {
  out += "<sheetViews><sheetView tabSelected=\"1\" zoomScale=\"";
  AppendInt(out, Zoom);
  out += "\" zoomScaleNormal=\"";
  AppendInt(out, Zoom);
  out += "\" workbookViewId=\"0\">";
  if (FreezePositionVertical > 0 || FreezePositionHorizontal > 0) {
    out += "<pane xSplit=\"";
    AppendInt(out, std::max(FreezePositionHorizontal, 0));
    out += "\" ySplit=\"";
    AppendInt(out, std::max(FreezePositionVertical, 0));
    out += "\" topLeftCell=\"";
    // The first cell that scrolls: one frozen row and no frozen column give column 1, row 2.
    // Negative positions count as 0.
    out += GetCellName(std::max(FreezePositionHorizontal, 0) + 1,
                       std::max(FreezePositionVertical, 0) + 1);
    out += "\" activePane=\"bottomRight\" state=\"frozen\"/>";
  }
  out += "</sheetView></sheetViews>";
}

void TDocXLSXMinimal::WriteColumns(std::string& out) const {
  out += "<cols>";
  for (std::int32_t c = 0; c < ColumnCount(); ++c) {
    out += "<col min=\"";
    AppendInt(out, c + 1);
    out += "\" max=\"";
    AppendInt(out, c + 1);
    out += '"';
    double fixedCm = 0;
    const TCSWidthType type = ColumnWidthType(c, fixedCm);
    if (type != csWidthDefault) {
      // A dynamic width gets a tenth on top and is at least 12: 20 characters give 22, 5 give 12.
      // The product is computed in 64 bits, as a ContentWidth near INT32_MAX times 11 would
      // overflow 32. A fixed width counts 5 characters per centimetre, so 2.5 cm gives 12; it is
      // limited to 1e6 before the cast because converting a double that is out of range is
      // undefined.
      std::int64_t width = 0;
      if (type == csWidthDynamic)
        width = std::max<std::int64_t>(std::int64_t{ContentWidth(c)} * 11 / 10, 12);
      else if (fixedCm > 0)
        width = static_cast<std::int64_t>(std::min(fixedCm * 5, 1e6));
      width = std::min<std::int64_t>(width, limits::kMaxColumnWidthChars);
      out += " width=\"";
      AppendInt(out, width);
      out += "\" customWidth=\"1\"";
    }
    out += "/>";
  }
  out += "</cols>";
}

bool TDocXLSXMinimal::WriteSheetData(TTextSink& sink, bool withProgress, bool colPart) {
  std::string& out = sink.buf;
  out += "<sheetData>";
  const std::int32_t columns = ColumnCount();
  const TCSDataTypeArr types = GetColumnDataTypes();
  const TCSAlignmentArr aligns = GetColumnAlignments();
  TStrArray letters(static_cast<std::size_t>(columns));
  // The letters are made once per column, so a cell reference costs only a copy and the row
  // number.
  for (std::int32_t c = 0; c < columns; ++c) letters[static_cast<std::size_t>(c)] = GetColumnLetters(c + 1);
  std::string spans;
  if (colPart) {
    // Begins with the quote that closes the r attribute: with 3 columns, row 7 opens with r="7"
    // spans="1:3".
    spans = "\" spans=\"1:";
    AppendInt(spans, columns);
    spans += "\">";
  }
  std::string ref, number;
  const bool done = ForEachRow(withProgress, [&](std::size_t r, const TStrArray& row,
                                                 const TStrArray* links) {
    char rowBuf[24];
    const auto rowEnd = std::to_chars(rowBuf, rowBuf + sizeof rowBuf, r + 1).ptr;
    const std::string_view rowNo(rowBuf, static_cast<std::size_t>(rowEnd - rowBuf));
    if (colPart) {
      out += "<row r=\"";
      out += rowNo;
      out += spans;
    } else {
      out += "<row>";
    }
    // A row source could deliver more cells than its Columns says; the extra ones are dropped,
    // since types, aligns and letters have no entry for them.
    for (std::size_t c = 0; c < row.size() && c < letters.size(); ++c) {
      ref = letters[c];
      ref += rowNo;
      const std::string_view text = CutChars(row[c], static_cast<std::size_t>(limits::kMaxCellChars));
      std::string link = LinkTarget(links, c);
      // A linked cell skips TypedCell and stays text, so "123" with a link does not become a
      // number.
      TCell cell{"inlineStr", -1, text};
      if (!link.empty())
        Hyperlinks.emplace_back(ref, std::move(link));
      else
        cell = TypedCell(types[c], text, number);
      // A cell can name only one style, so a percentage keeps style 5 and its column's alignment
      // is not applied.
      if (cell.style < 0 && aligns[c] >= csAlignLeft && aligns[c] <= csAlignJustify)
        cell.style = aligns[c];
      AppendCell(out, ref, cell);
    }
    out += "</row>";
    // Checking once per row keeps the buffer near one chunk while a file is written, however long
    // the table is.
    sink.Check();
    return true;
  });
  if (!done) return false;
  out += "</sheetData>";
  return true;
}

// The link at index i gets the id i + 1, so the third one is rId3. GetSheetRelsXML numbers the
// same list in the same way, and the pairing of cell and target rests on that.
void TDocXLSXMinimal::WriteHyperlinks(TTextSink& sink) const {
  std::string& out = sink.buf;
  out += "<hyperlinks>";
  for (std::size_t i = 0; i < Hyperlinks.size(); ++i) {
    out += "<hyperlink ref=\"";
    out += Hyperlinks[i].first;
    out += "\" r:id=\"rId";
    AppendInt(out, static_cast<std::int64_t>(i + 1));
    out += "\"/>";
    sink.Check();
  }
  out += "</hyperlinks>";
}

std::string TDocXLSXMinimal::GetSheetRelsXML() const {
  std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>") +
                  "<Relationships xmlns=\"" + kPkgRelNs + "\">";
  for (std::size_t i = 0; i < Hyperlinks.size(); ++i) {
    s += "<Relationship Id=\"rId";
    AppendInt(s, static_cast<std::int64_t>(i + 1));
    s += "\" Type=\"";
    s += kRelNs;
    s += "/hyperlink\" Target=\"";
    // A URL may contain an ampersand, which has to be escaped inside an attribute.
    AppendXmlAttribute(s, Hyperlinks[i].second);
    s += "\" TargetMode=\"External\"/>";
  }
  return s + "</Relationships>";
}

bool TDocXLSXMinimal::SaveToFile(const std::string& fileName) {
  // Wraps a finished string as a part's text routine. The parts made through it are complete
  // before SavePackage starts, so they must not depend on Hyperlinks.
  const auto text = [](std::string made) { return [made] { return made; }; };
  std::vector<TPackagePart> parts;
  parts.push_back({"[Content_Types].xml", text(GetContentTypesXML()), {}, {}});
  parts.push_back({"_rels/.rels", text(GetRelsXML()), {}, {}});
  parts.push_back({"docProps/core.xml", text(GetCoreXML()), {}, {}});
  parts.push_back({"docProps/app.xml", text(GetAppXML()), {}, {}});
  parts.push_back({"xl/_rels/workbook.xml.rels", text(GetWorkbookRelsXML()), {}, {}});
  parts.push_back({"xl/workbook.xml", text(GetWorkbookXML()), {}, {}});
  if (NeedsStyles()) parts.push_back({"xl/styles.xml", text(GetStylesXML()), {}, {}});
  // Streamed because the sheet grows with the table; passing true lets OnProgress report and
  // cancel, which GetSheetXML does without.
  parts.push_back({"xl/worksheets/sheet1.xml", {},
                   [this](TTextSink& sink) { return WriteSheet(sink, true); }, {}});
  // Made after the sheet, whose links it lists.
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels", [this] { return GetSheetRelsXML(); }, {},
                   [this] { return CreateLinks && !Hyperlinks.empty(); }});
  return SavePackage(fileName, parts, false);
}

}  // namespace qb
