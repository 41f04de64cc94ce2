/*
 * Writes the table as an OpenDocument spreadsheet package. SaveToFile lists the parts and
 * SavePackage obtains each one through its callback; the small parts are returned as whole
 * strings, while content.xml is written row by row into a sink. Within the content, styles come
 * first, then the columns that refer to them by name, then the rows. The sheet name, the style
 * names and the test for a settings part are each used in more than one place and have to agree.
 */
#include "filelist/export/spreadsheet/ods.h"

#include <charconv>

#include "core/basic.h"
#include "filelist/export/spreadsheet/limits.h"
#include "filelist/export/spreadsheet/xmltext.h"

namespace qb {

namespace {

constexpr const char* kXlinkNs = "http://www.w3.org/1999/xlink";
// The namespace ODF assigns to its fo: attributes (LibreOffice reads the
// alignment only under this name).
constexpr const char* kFoNs = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
constexpr const char* kOooNs = "http://openoffice.org/2004/office";
// The manifest's root entry spells out the same type; the two must stay equal.
constexpr const char* kMime = "application/vnd.oasis.opendocument.spreadsheet";

// "col1", "col2", ...: a column's style, named in the automatic styles and
// referred to by its table column.
void AppendColumnStyleName(std::string& out, std::int32_t column) {
  out += "col";
  AppendInt(out, column + 1);
}

// A linked cell is written as a string whatever its column's data type, so a number with a link
// loses its numeric value. The target is escaped as an attribute, the visible text as element
// content.
void AppendLinkCell(std::string& out, std::string_view link, std::string_view text) {
  out += "<table:table-cell office:value-type=\"string\"><text:p><text:a xlink:href=\"";
  AppendXmlAttribute(out, link);
  out += "\">";
  AppendXmlText(out, text);
  out += "</text:a></text:p></table:table-cell>";
}

// Typed cells keep the value in their attribute and the table's text in
// text:p, as LibreOffice writes them, so every reader sees both. Blanks,
// TAB and LF stay characters, the form LibreOffice writes in link cells:
// LibreOffice 7.4 drops text:tab and text:line-break in a cell (a tab of
// its own files included) and text:s inside a link, while both it and odfpy
// read the characters back unchanged. number: room for the converted value.
void AppendTypedCell(std::string& out, TCSDataType dataType, std::string_view text,
                     std::string& number) {
  // Stays null for kinds without a typed form, which then take the empty or string branch below.
  const char* type = nullptr;
  const char* attr = "office:value=\"";
  const TCellKind kind = ClassifyCell(dataType, text, number);
  // A view into number, not a copy: it holds until the next cell reuses that string.
  std::string_view value = number;
  switch (kind) {
    case TCellKind::Number: type = "float"; break;
    case TCellKind::Percentage: type = "percentage"; break;
    case TCellKind::Date: type = "date"; attr = "office:date-value=\""; break;
    case TCellKind::Boolean:
      type = "boolean";
      attr = "office:boolean-value=\"";
      // The attribute takes words, not digits: "1" becomes true and any other converted value
      // false.
      value = number == "1" ? "true" : "false";
      break;
    default: break;  // a formula has no form of its own here: text
  }
  if (type) {
    out += "<table:table-cell office:value-type=\"";
    out += type;
    out += "\" ";
    out += attr;
    AppendXmlAttribute(out, value);
    out += "\"><text:p>";
    AppendXmlText(out, text);
    out += "</text:p></table:table-cell>";
  } else if (text.empty()) {
    // An empty cell still gets its element, since a cell's column follows from its position in the
    // row; leaving it out would shift the later cells left.
    out += "<table:table-cell/>";
  } else {
    out += "<table:table-cell office:value-type=\"string\"><text:p>";
    AppendXmlText(out, text);
    out += "</text:p></table:table-cell>";
  }
}

}  // namespace

std::string TDocODSMinimal::GetContentXML() {
  TTextSink sink;
  WriteContent(sink, false);
  // The buffer is a member, so a plain return would copy it; the move hands it over.
  return std::move(sink.buf);
}

// Returns false when the rows were stopped, and the text then ends inside the open table, so it
// must be discarded. The reference to sink.buf is taken once and used throughout, also after the
// sink's checks between rows.
bool TDocODSMinimal::WriteContent(TTextSink& sink, bool withProgress) {
  std::string& out = sink.buf;
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content office:version=\"1.2\" "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" ";
  // Link cells use the xlink prefix, so a link written without this declaration would make the XML
  // invalid.
  if (CreateLinks) {
    out += "xmlns:xlink=\"";
    out += kXlinkNs;
    out += "\" ";
  }
  out += "xmlns:fo=\"";
  out += kFoNs;
  out += "\">";
  // One condition governs both the style definitions and the columns that name them; splitting it
  // could leave columns pointing at styles that do not exist.
  const bool autoStyles = DynamicColumnWidth || spec_.HasWidths() || spec_.HasAlignments();
  if (autoStyles) WriteAutomaticStyles(out);
  out += "<office:body><office:spreadsheet><table:table table:name=\"";
  AppendXmlAttribute(out, SheetName);
  out += "\">";
  if (autoStyles) WriteTableColumns(out);
  if (!WriteRows(sink, withProgress)) return false;
  out += "</table:table></office:spreadsheet></office:body></office:document-content>";
  return true;
}

void TDocODSMinimal::WriteAutomaticStyles(std::string& out) const {
  out += "<office:automatic-styles>";
  // Each column gets a style, even one with a default width and thus no width attribute, because
  // WriteTableColumns refers to a style for each column.
  for (std::int32_t c = 0; c < ColumnCount(); ++c) {
    out += "<style:style style:name=\"";
    AppendColumnStyleName(out, c);
    out += "\" style:family=\"table-column\"><style:table-column-properties";
    double fixedCm = 0;
    const TCSWidthType type = ColumnWidthType(c, fixedCm);
    if (type != csWidthDefault) {
      // A dynamic width allows 0.2 cm per character with a floor of 2.5 cm: 30 characters give 6
      // cm, while 8 would give 1.6 cm and are raised to 2.5.
      const double cm = type == csWidthDynamic ? std::max(ContentWidth(c) * 0.2, 2.5) : fixedCm;
      out += " style:column-width=\"";
      out += FormatGeneral15(cm);
      out += "cm\"";
      if (type == csWidthDynamic) out += " style:use-optimal-column-width=\"true\"";
    }
    out += "/></style:style>";
  }
  // All four alignment styles are written as soon as one column is aligned. Their names are
  // repeated in WriteTableColumns and must match there.
  if (spec_.HasAlignments())
    out +=
        "<style:style style:name=\"cellalleft\" style:family=\"table-cell\"><style:paragraph-"
        "properties fo:text-align=\"start\"/></style:style><style:style "
        "style:name=\"cellalcenter\" style:family=\"table-cell\"><style:paragraph-properties "
        "fo:text-align=\"center\"/></style:style><style:style style:name=\"cellalright\" "
        "style:family=\"table-cell\"><style:paragraph-properties "
        "fo:text-align=\"end\"/></style:style><style:style style:name=\"cellaljustify\" "
        "style:family=\"table-cell\"><style:paragraph-properties "
        "fo:text-align=\"justify\"/></style:style>";
  out += "</office:automatic-styles>";
}

void TDocODSMinimal::WriteTableColumns(std::string& out) const {
  for (std::int32_t c = 0; c < ColumnCount(); ++c) {
    out += "<table:table-column table:style-name=\"";
    AppendColumnStyleName(out, c);
    out += '"';
    // The cells carry no style name themselves, so alignment reaches them through this column
    // default. A column beyond the specifications gets no attribute.
    switch (spec_.GetAlignment(c, csAlignDefault)) {
      case csAlignLeft: out += " table:default-cell-style-name=\"cellalleft\""; break;
      case csAlignCenter: out += " table:default-cell-style-name=\"cellalcenter\""; break;
      case csAlignRight: out += " table:default-cell-style-name=\"cellalright\""; break;
      case csAlignJustify: out += " table:default-cell-style-name=\"cellaljustify\""; break;
      default: break;
    }
    out += "/>";
  }
}

bool TDocODSMinimal::WriteRows(TTextSink& sink, bool withProgress) {
  std::string& out = sink.buf;
  const TCSDataTypeArr types = GetColumnDataTypes();
  // Shared by all cells of the run so that its storage is reused.
  std::string number;
  return ForEachRow(withProgress, [&](std::size_t, const TStrArray& row, const TStrArray* links) {
    out += "<table:table-row>";
    // Cells beyond the known column types are dropped, and a row shorter than the table simply
    // ends early.
    for (std::size_t c = 0; c < row.size() && c < types.size(); ++c) {
      // The cut comes before the cell is classified or linked, so both see the shortened text: of
      // 40000 characters the first 32767 remain.
      const std::string_view text =
          CutChars(row[c], static_cast<std::size_t>(limits::kMaxCellChars));
      const std::string link = LinkTarget(links, c);
      if (!link.empty())
        AppendLinkCell(out, link, text);
      else
        AppendTypedCell(out, types[c], text, number);
    }
    out += "</table:table-row>";
    // Checked once per row, so the sink is consulted only when a row element is complete.
    sink.Check();
    // This callback never stops the run itself; a false from WriteRows originates in ForEachRow.
    return true;
  });
}

std::string TDocODSMinimal::GetManifestXML() const {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"><manifest:file-entry "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\" "
      "manifest:version=\"1.2\" manifest:full-path=\"/\"/><manifest:file-entry "
      "manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>";
  // The same test decides in SaveToFile whether the part is added, so the manifest lists
  // settings.xml exactly when the package has it.
  if (NeedsSettings())
    s += "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"settings.xml\"/>";
  return s + "</manifest:manifest>";
}

std::string TDocODSMinimal::GetSettingsXML() const {
  // A negative freeze position counts as no freeze.
  const std::int32_t h = std::max(FreezePositionHorizontal, 0);
  const std::int32_t v = std::max(FreezePositionVertical, 0);
  std::string s = std::string(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-settings "
                      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                      "xmlns:xlink=\"") +
                  kXlinkNs +
                  "\" xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
                  "xmlns:ooo=\"" +
                  kOooNs +
                  "\" office:version=\"1.2\"><office:settings><config:config-item-set "
                  "config:name=\"ooo:view-settings\"><config:config-item-map-indexed "
                  "config:name=\"Views\"><config:config-item-map-entry><config:config-item-map-"
                  "named config:name=\"Tables\"><config:config-item-map-entry config:name=\"";
  // The entry is matched to the sheet by name, so this must be the name given to the table in the
  // content; ActiveTable below repeats it.
  AppendXmlAttribute(s, SheetName);
  s += "\">";
  const auto item = [&s](const char* name, const char* type, std::int64_t value) {
    s += "<config:config-item config:name=\"";
    s += name;
    s += "\" config:type=\"";
    s += type;
    s += "\">";
    AppendInt(s, value);
    s += "</config:config-item>";
  };
  item("CursorPositionX", "int", 0);
  item("CursorPositionY", "int", 0);
  // Each direction is set on its own. With just a caption row frozen, v is 1 and h is 0: the
  // vertical mode is 2, the vertical split position and PositionBottom are 1, and the horizontal
  // values stay 0.
  item("HorizontalSplitMode", "short", h > 0 ? 2 : 0);
  item("VerticalSplitMode", "short", v > 0 ? 2 : 0);
  item("HorizontalSplitPosition", "int", h);
  item("VerticalSplitPosition", "int", v);
  item("PositionLeft", "int", 0);
  item("PositionRight", "int", h);
  item("PositionTop", "int", 0);
  item("PositionBottom", "int", v);
  item("ZoomType", "short", 0);
  item("ZoomValue", "int", Zoom);
  s += "</config:config-item-map-entry></config:config-item-map-named><config:config-item "
       "config:name=\"ActiveTable\" config:type=\"string\">";
  AppendXmlText(s, SheetName);
  return s + "</config:config-item></config:config-item-map-entry></config:config-item-map-"
             "indexed></config:config-item-set></office:settings></office:document-settings>";
}

bool TDocODSMinimal::SaveToFile(const std::string& fileName) {
  std::vector<TPackagePart> parts;
  // OpenDocument expects mimetype as the first entry of the package, where a reader can recognise
  // the format without unpacking the rest; keep it ahead of the other parts.
  parts.push_back({"mimetype", [] { return std::string(kMime); }, {}, {}});
  // Passed as a writing callback rather than a string, so the sheet can go out in pieces. It is
  // the one part that reports progress, and its false result signals a stop.
  parts.push_back({"content.xml", {},
                   [this](TTextSink& sink) { return WriteContent(sink, true); }, {}});
  parts.push_back({"META-INF/manifest.xml", [this] { return GetManifestXML(); }, {}, {}});
  if (NeedsSettings())
    parts.push_back({"settings.xml", [this] { return GetSettingsXML(); }, {}, {}});
  return SavePackage(fileName, parts, true);
}

}  // namespace qb
