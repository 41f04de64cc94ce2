/*
 * Builds one HTML page from the file list as a string. The table cells come ready-made from the
 * text export helpers, and a small writer appends tags and escaped text to a string owned by its
 * caller. An ungrouped list becomes a single table through TableToHTML, which works on plain rows
 * and never sees the list. A grouped list drives the writer directly, with one table per group. In
 * both cases Head has to run first, and the code using the writer appends the closing body and
 * html tags itself.
 */
#include "filelist/htmlexport.h"

#include <vector>

#include "core/paths.h"
#include "filelist/filelistmodel.h"
#include "filelist/spreadsheet/xmltext.h"
#include "filelist/textexport.h"

namespace qb {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Holds references to the options, the columns and the output, so all three must outlive it.
// Callers may append to the same string between calls, as the group headings do.
struct THtmlWriter {
  const TFileListViewExportFormatInfo& e;
  const TFileListViewExportColumnFormatInfoArray& infos;
  std::string title;
  std::vector<bool> nameColumn;        // cells of these columns link to their item
  const TStrArray* itemPaths = nullptr;  // the path of each item, for the links
  // 0 writes bare tags, any other value inline styles, and 2 also the style block in the head.
  std::int32_t level;
  std::string& out;

  THtmlWriter(const TFileListViewExportFormatInfo& options,
              const TFileListViewExportColumnFormatInfoArray& columns, std::string t, std::string& o)
      : e(options), infos(columns), title(std::move(t)), level(options.HTMLFormattingLevel), out(o) {
    // One flag per column, because Row indexes this by column without a bounds check.
    nameColumn.assign(columns.size(), false);
  }
  bool Styled() const { return level != 0; }

  void Text(std::string_view s) { AppendHtmlText(out, s); }

  void Head() {
    const TFileListViewExportFormatInfo defaults;
    out += "<!DOCTYPE HTML>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
    Text(title);
    out += "</title>\r\n";
    if (level == 2) {
      out += "<style type=\"text/css\">\r\n<!--\r\nbody{font-family:\"";
      // Font name and lengths land inside a style block, so a setting that fails its check is
      // replaced by the value of a default-constructed options record.
      out += CheckedCssFontName(e.HTMLFontName, defaults.HTMLFontName);
      out += "\";font-size:";
      out += CheckedCssLength(e.HTMLFontSize, defaults.HTMLFontSize);
      out += ";color:#";
      out += HtmlHexColor(e.HTMLFontColor);
      out += ";line-height:";
      out += CheckedCssLength(e.HTMLLineSpacing, defaults.HTMLLineSpacing);
      out += ";background-color:#";
      out += HtmlHexColor(e.HTMLBackgroundColor);
      out += "}\r\n-->\r\n</style> \r\n";
    }
    out += "</head><body>\r\n";
    if (e.OverallHeading && !e.OverallHeadingText.empty()) {
      out += "<h1>";
      Text(e.OverallHeadingText);
      out += "</h1>\r\n";
    }
  }

  void TableStart() {
    out += Styled() ? "<table style=\"width:100%\">\r\n" : "<table>\r\n";
  }
  void TableEnd() { out += "</table>\r\n"; }

  // A non-empty result ends in ";" so that the caption writers can append more declarations; Row
  // cuts it off again.
  static const char* AlignStyle(TAlignment a) {
    switch (a) {
      case taRightJustify: return "text-align:right;";
      case taCenter: return "text-align:center;";
      default: return "";
    }
  }

  // Runs over the columns, not the cells: a short row is filled up with empty cells and surplus
  // cells are dropped. A negative item writes the row without links.
  void Row(const TStrArray& row, std::int32_t item) {
    out += "<tr>";
    for (std::size_t c = 0; c < infos.size(); ++c) {
      const std::string_view text = c < row.size() ? std::string_view(row[c]) : std::string_view();
      // Taking left-aligned cells out here also keeps remove_suffix below away from the empty
      // string AlignStyle returns for them.
      if (!Styled() || infos[c].Alignment == taLeftJustify) {
        out += "<td>";
      } else {
        out += "<td style=\"";
        std::string_view style = AlignStyle(infos[c].Alignment);
        style.remove_suffix(1);  // no ";" after the last declaration
        out += style;
        out += "\">";
      }
      if (item >= 0 && nameColumn[c] && itemPaths &&
          static_cast<std::size_t>(item) < itemPaths->size()) {
        out += "<a href=\"";
        Text(FileUrlFromPath((*itemPaths)[static_cast<std::size_t>(item)]));
        out += "\">";
        Text(text);
        out += "</a>";
      } else {
        Text(text);
      }
      out += "</td>";
    }
    out += "</tr>\r\n";
  }

  void PlainCaptions() {
    out += "<tr>";
    for (const auto& c : infos) {
      if (!Styled()) {
        out += "<td>";
      } else {
        out += "<td style=\"";
        out += AlignStyle(c.Alignment);
        out += "font-weight:bold\">";
      }
      Text(c.Caption);
      out += "</td>";
    }
    out += "</tr>\r\n";
  }

  // Captions with each column's share of the table width; a table of
  // width 0 gives no share (never "NAN%").
  void GroupCaptions(const std::vector<std::size_t>& widths, std::size_t tableWidth) {
    // CSS wants a point in numbers, whatever separator the user's own settings have.
    FormatSettings dot;
    dot.decimalSeparator = ".";
    out += "<tr>";
    for (std::size_t c = 0; c < infos.size(); ++c) {
      if (!Styled()) {
        out += "<td>";
      } else {
        out += "<td style=\"";
        out += AlignStyle(infos[c].Alignment);
        out += "font-weight:bold";
        if (tableWidth > 0) {
          out += ";width:";
          // The cast comes first so that the division keeps its fraction: a column 10 wide in a
          // table of 40 gives 25.00%.
          out += FormatFixed(static_cast<long double>(widths[c]) * 100 / tableWidth, 2, dot);
          out += "%";
        }
        out += "\">";
      }
      Text(infos[c].Caption);
      out += "</td>";
    }
    out += "</tr>\r\n";
  }

  void Info(const std::string& text) {
    out += Styled() ? "<p style=\"font-style:italic\">" : "<p>";
    Text(text);
    out += "</p>\r\n";
  }
};

// Units match exactly and in lower case. The empty unit lets a bare number such as a line height
// of 1.5 through.
bool IsCssUnit(std::string_view unit) {
  return unit.empty() || unit == "px" || unit == "pt" || unit == "em" || unit == "%";
}

}  // namespace

// The lowest byte is written first, so 0xFF8000 becomes "0080FF". Bits above the third byte are
// ignored.
std::string HtmlHexColor(TColor color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (int shift : {0, 8, 16}) {
    const int channel = (color >> shift) & 0xFF;
    s += kDigits[channel >> 4];
    s += kDigits[channel & 15];
  }
  return s;
}

// One unsuitable character rejects the whole name instead of being cut out. The fallback is
// returned as given, unchecked.
std::string CheckedCssFontName(std::string_view name, std::string_view fallback) {
  if (name.empty()) return std::string(fallback);
  for (char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    // These characters could end the quoted name, its declaration or the style block. The
    // comparison uses the unsigned value because a plain char may be negative for bytes from 0x80
    // up, which would then count as control characters and reject names outside ASCII.
    if (b < 32 || b == 0x7F || std::string_view("\";{}<>\\").find(ch) != std::string_view::npos)
      return std::string(fallback);
  }
  // Names are outside text; the escaper still keeps bytes that are not
  // UTF-8 from reaching the page.
  std::string out;
  AppendHtmlText(out, name);
  return out;
}

// Accepts digits with at most one point, then a known unit: "12px", "1.5" and ".5em" pass, while
// "-3px" and "12 px" give the fallback.
std::string CheckedCssLength(std::string_view value, std::string_view fallback) {
  std::size_t i = 0, digits = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i, ++digits;
  if (i < value.size() && value[i] == '.') {
    ++i;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i, ++digits;
  }
  // Digits are counted on both sides of the point, so a lone "." is refused here.
  if (digits == 0 || !IsCssUnit(value.substr(i))) return std::string(fallback);
  return std::string(value);
}

// Row r links to rowPaths[r], so the paths must run parallel to the rows; null writes no links,
// and rows past the end of the paths stay plain.
std::string TableToHTML(const TStrArray2D& rows,
                        const TFileListViewExportColumnFormatInfoArray& columns,
                        const TFileListViewExportFormatInfo& options, const std::string& title,
                        bool withInfo, const std::string& infoLine, const TStrArray* rowPaths,
                        const std::vector<bool>& linkColumns) {
  std::string out;
  std::size_t bytes = 0;
  for (const auto& r : rows)
    for (const auto& c : r) bytes += c.size() + 16;
  // Only an estimate to save reallocations; escaping, styles and links may need more, and the
  // string then grows as usual.
  out.reserve(bytes + rows.size() * 8 + 512);
  THtmlWriter w(options, columns, title, out);
  if (rowPaths) {
    w.itemPaths = rowPaths;
    // The flags may be fewer or more than the columns: missing ones stay false, extra ones are
    // ignored.
    for (std::size_t c = 0; c < linkColumns.size() && c < columns.size(); ++c)
      w.nameColumn[c] = linkColumns[c];
  }
  w.Head();
  w.TableStart();
  if (options.ColumnHeaders) w.PlainCaptions();
  for (std::size_t r = 0; r < rows.size(); ++r) w.Row(rows[r], static_cast<std::int32_t>(r));
  w.TableEnd();
  if (withInfo) w.Info(infoLine);
  out += "</body></html>";
  return out;
}

// The text is cleared at the start and assigned only from a finished page, so a false return
// leaves it empty and not half written. An empty list counts as success with empty text.
bool ExportHTMLText(const TFileListModel& list, std::string& text, const TExportProgress& progress,
                    const FormatSettings& fs) {
  text.clear();
  if (list.Items.empty()) return true;
  const auto& e = list.ExportFormatInfo;
  const bool info = HasInfoLines(list);
  const auto infos = GetExportColumnFormatInfos(list);
  TStrArray paths;
  std::vector<bool> nameColumn;
  if (e.NameLinkHTML) {
    paths.reserve(list.Items.size());
    for (const auto& item : list.Items) paths.push_back(item.FullPath);
    // The grouped branch puts this vector in place of the writer's own, so it needs one flag for
    // each element of infos, in the same order.
    for (const auto& c : list.ExportColumns) nameColumn.push_back(c.ColumnType == flvColName);
  }

  // Grouping switched on without a grouping column is exported as a plain table.
  if (!list.GroupingOn || list.GroupingColumns.empty()) {
    TStrArray2D table;
    if (!GetExportTablePlain(list, false, false, kExportTargetOther, table, nullptr, progress, fs))
      return false;
    // Row r belongs to item r only when the table holds one row per item.
    const bool rowIsItem = table.size() == list.Items.size();
    text = TableToHTML(table, infos, e, FileListTitle(list), info,
                       info ? GetInfoLine(list, fs) : std::string(),
                       e.NameLinkHTML && rowIsItem ? &paths : nullptr, nameColumn);
    return true;
  }

  std::string out;
  THtmlWriter w(e, infos, FileListTitle(list), out);
  if (e.NameLinkHTML) {
    w.itemPaths = &paths;
    w.nameColumn = nameColumn;
  }
  TFileListViewExportGroupArray groups;
  if (!GetExportGroups(list, kExportTargetOther, groups, nullptr, progress, fs)) return false;
  std::vector<const TStrArray2D*> tables;
  for (const auto& g : groups) tables.push_back(&g.Rows);
  // Measured over the rows of all groups together, so that the same column gets the same share in
  // each group's table.
  const auto widths = ExportColumnWidths(infos, e.ColumnHeaders, tables);
  const std::size_t tableWidth = ExportTableWidth(widths, e.TextVerticalSeparator);
  w.Head();
  for (const auto& g : groups) {
    if (e.GroupHeaders) {
      out += "<h2>";
      w.Text(g.Text);
      out += "</h2>\r\n";
    }
    w.TableStart();
    if (e.GroupColumnHeaders) w.GroupCaptions(widths, tableWidth);
    // Rows of a group do not follow the list's numbering, so each brings its item index along; a
    // row without one gets -1 and no link.
    for (std::size_t r = 0; r < g.Rows.size(); ++r)
      w.Row(g.Rows[r], r < g.ItemIndexes.size() ? g.ItemIndexes[r] : -1);
    w.TableEnd();
    if (info && e.GroupFileInfos) {
      const std::string groupInfo = GetGroupInfoLine(list, g, fs);
      if (!groupInfo.empty()) w.Info(groupInfo);
    }
  }
  // Summarizes the whole list after the last group, whether or not the groups had info lines of
  // their own.
  if (info) w.Info(GetInfoLine(list, fs));
  out += "</body></html>";
  text = std::move(out);
  return true;
}

}  // namespace qb
