/*
 * Writes the list as an HTML page, with one table for a plain list and one per group for a grouped
 * list. THtmlSink receives the row stream and decides when tables, headings and info lines open
 * and close, while THtmlWriter appends the markup to the shared output text. Column widths
 * gathered in the measuring pass become percentage shares in the group captions. The colour, font
 * and length helpers turn option values into CSS text, falling back to a default where a name or
 * length does not fit.
 */
#include "filelist/export/htmlexport.h"

#include <memory>
#include <vector>

#include "core/paths.h"
#include "core/utf8.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/spreadsheet/xmltext.h"
#include "filelist/export/textexport.h"

namespace qb {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Holds references to the options, the column infos and the output string, so all three must
// outlive it. Values from the list and the options go through Text or a CSS helper; only fixed
// markup is appended directly.
struct THtmlWriter {
  const TFileListViewExportFormatInfo& e;
  const TFileListViewExportColumnFormatInfoArray& infos;
  std::string title;
  std::vector<bool> nameColumn;  // cells of these columns link to their item
  std::int32_t level;
  std::string& out;

  THtmlWriter(const TFileListViewExportFormatInfo& options,
              const TFileListViewExportColumnFormatInfoArray& columns, std::string t, std::string& o)
      : e(options), infos(columns), title(std::move(t)), level(options.HTMLFormattingLevel), out(o) {
    nameColumn.assign(columns.size(), false);
  }
  bool Styled() const { return level != 0; }

  void Text(std::string_view s) { AppendHtmlText(out, s); }

  void Head() {
    const TFileListViewExportFormatInfo defaults;
    out += "<!DOCTYPE HTML>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
    Text(title);
    out += "</title>\r\n";
    // Only level 2 writes a style sheet; any other nonzero level still gets the inline styles that
    // Styled controls.
    if (level == 2) {
      out += "<style type=\"text/css\">\r\n<!--\r\nbody{font-family:\"";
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

  // The trailing ";" lets the caption writers append further declarations; Row has none to add and
  // strips it.
  static const char* AlignStyle(TAlignment a) {
    switch (a) {
      case taRightJustify: return "text-align:right;";
      case taCenter: return "text-align:center;";
      default: return "";
    }
  }

  // path: the item's, for links in the name columns; nullptr for none.
  void Row(const TStrArray& row, const std::string* path) {
    out += "<tr>";
    // The column infos set the width of the table: missing cells come out empty and surplus ones
    // are ignored.
    for (std::size_t c = 0; c < infos.size(); ++c) {
      const std::string_view text = c < row.size() ? std::string_view(row[c]) : std::string_view();
      // Left alignment must take the plain branch: its style is empty, and remove_suffix(1) on an
      // empty view is undefined.
      if (!Styled() || infos[c].Alignment == taLeftJustify) {
        out += "<td>";
      } else {
        out += "<td style=\"";
        std::string_view style = AlignStyle(infos[c].Alignment);
        style.remove_suffix(1);  // no ";" after the last declaration
        out += style;
        out += "\">";
      }
      if (path && nameColumn[c]) {
        out += "<a href=\"";
        Text(FileUrlFromPath(*path));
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
    // CSS needs a point as decimal separator, whatever the user's format settings say.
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
          // The share is the column's width in characters against the table's: 10 of 40 is 25
          // percent, written with two decimals.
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

// Units match in lower case only, and a bare number passes, as CSS allows for line-height.
bool IsCssUnit(std::string_view unit) {
  return unit.empty() || unit == "px" || unit == "pt" || unit == "em" || unit == "%";
}

}  // namespace

// The lowest byte of the colour comes first: 0x123456 gives "563412", so red must sit in the low
// byte for CSS to read it as red.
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

// One unfit character discards the whole name for the fallback. Those refused are control
// characters and the ones that could end the quoted name, its declaration or the style block.
std::string CheckedCssFontName(std::string_view name, std::string_view fallback) {
  if (name.empty()) return std::string(fallback);
  for (char ch : name) {
    // Unsigned, so that bytes of multibyte UTF-8 characters do not count as negative and fail the
    // test for control characters.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 32 || b == 0x7F || std::string_view("\";{}<>\\").find(ch) != std::string_view::npos)
      return std::string(fallback);
  }
  // Names are outside text; the escaper still keeps bytes that are not
  // UTF-8 from reaching the page.
  std::string out;
  AppendHtmlText(out, name);
  return out;
}

// Accepts digits with an optional point, then a known unit: "1.5em", ".5" and "12." pass
// unchanged, while "-3px", "1 px" and "." give the fallback.
std::string CheckedCssLength(std::string_view value, std::string_view fallback) {
  std::size_t i = 0, digits = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i, ++digits;
  if (i < value.size() && value[i] == '.') {
    ++i;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || !IsCssUnit(value.substr(i))) return std::string(fallback);
  return std::string(value);
}

namespace {

// The document from the row stream; a grouped document with styled group
// captions measures the column shares in a first pass.
class THtmlSink : public TExportSink {
 public:
  // Keeps references to list, its options, out and fs, so these must live until the stream ends.
  THtmlSink(const TFileListModel& list, TExportTextOut& out, const FormatSettings& fs)
      : list_(list),
        e_(list.Options().ExportFormatInfo),
        out_(out),
        fs_(fs),
        infos_(GetExportColumnFormatInfos(list)),
        w_(e_, infos_, FileListTitle(list), out.Text),
        grouped_(list.Options().GroupingOn && !list.Options().GroupingColumns.empty()) {
    if (e_.NameLinkHTML)
      for (std::size_t c = 0; c < list.Options().ExportColumns.size() && c < infos_.size(); ++c)
        w_.nameColumn[c] = list.Options().ExportColumns[c].ColumnType == flvColName;
    widths_.assign(infos_.size(), 0);
    // The widths start from the captions, so a column is never measured narrower than its heading
    // when headings are on.
    if (e_.ColumnHeaders)
      for (std::size_t c = 0; c < infos_.size(); ++c) widths_[c] = utf8::CountChars(infos_[c].Caption);
  }
  // Widths matter only for the styled captions of groups; in every other case the second walk over
  // the list is spared.
  int Passes() const override { return grouped_ && e_.GroupColumnHeaders && w_.Styled() ? 2 : 1; }
  void Measure(const TExportRow& r) override {
    for (std::size_t c = 0; c < r.Cells.size() && c < widths_.size(); ++c) {
      // A cell's characters are at most its bytes: count only when it
      // could be wider.
      if (r.Cells[c].size() <= widths_[c]) continue;
      // The byte count only screens: "größe" has 7 bytes, so it is counted against a width of 5,
      // but its 5 characters leave the width as it is.
      widths_[c] = std::max(widths_[c], utf8::CountChars(r.Cells[c]));
    }
  }
  std::int64_t RowLimit() const override { return out_.RowLimit; }
  void Begin(const TExportBegin& b) override {
    out_.ExpectRows(b.ItemCount);
    info_ = HasInfoLines(list_);
    // Must follow the measuring pass and precede the first GroupStart, which uses the total for
    // its shares.
    tableWidth_ = ExportTableWidth(widths_, e_.TextVerticalSeparator);
    w_.Head();
    // A plain list has its single table opened here and closed in Finish; grouped lists open and
    // close theirs in GroupStart and GroupEnd.
    if (!grouped_) {
      w_.TableStart();
      if (e_.ColumnHeaders) w_.PlainCaptions();
    }
  }
  void GroupStart(const TFileListViewExportGroup& g) override {
    if (e_.GroupHeaders) {
      out_.Text += "<h2>";
      w_.Text(g.Text);
      out_.Text += "</h2>\r\n";
    }
    w_.TableStart();
    if (e_.GroupColumnHeaders) w_.GroupCaptions(widths_, tableWidth_);
  }
  void Row(const TExportRow& r) override {
    // The path is read from the list through the row's index, as this sink does not ask the stream
    // for links. StreamExport has checked that index just before the call.
    const std::string* path =
        e_.NameLinkHTML ? &list_.Items()[static_cast<std::size_t>(r.Item)].FullPath : nullptr;
    w_.Row(r.Cells, path);
    // Called once a row is complete, so a chunk handed on here ends with a whole table row.
    out_.Check();
  }
  void GroupEnd(const TFileListViewExportGroup& g) override {
    w_.TableEnd();
    // Needs both the list's info lines and the group option, and an empty line leaves no empty
    // paragraph behind.
    if (info_ && e_.GroupFileInfos) {
      const std::string groupInfo = GetGroupInfoLine(list_, g, fs_);
      if (!groupInfo.empty()) w_.Info(groupInfo);
    }
  }
  // The info line follows the last table, then the page is closed. The flush comes last so that
  // the closing tags reach Consume too.
  bool Finish() override {
    if (!grouped_) w_.TableEnd();
    if (info_) w_.Info(GetInfoLine(list_, fs_));
    out_.Text += "</body></html>";
    out_.Flush();
    return true;
  }

 private:
  const TFileListModel& list_;
  const TFileListViewExportFormatInfo& e_;
  TExportTextOut& out_;
  const FormatSettings& fs_;
  // Must stay declared before w_, which is built from a reference to it and sizes nameColumn by
  // its length.
  TFileListViewExportColumnFormatInfoArray infos_;
  THtmlWriter w_;
  bool grouped_, info_ = false;
  std::vector<std::size_t> widths_;
  std::size_t tableWidth_ = 0;
};

}  // namespace

std::unique_ptr<TExportSink> MakeHtmlSink(const TFileListModel& list, TExportTextOut& out,
                                          const FormatSettings& fs) {
  return std::make_unique<THtmlSink>(list, out, fs);
}

}  // namespace qb
