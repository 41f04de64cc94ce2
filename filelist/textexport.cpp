#include "filelist/textexport.h"

#include <algorithm>
#include <utility>

#include "core/utf8.h"
#include "filelist/filelistmodel.h"
#include "filelist/htmlexport.h"
#include "filelist/spreadsheet/dif.h"

namespace qb {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Names and tags may hold bytes that are not UTF-8; every text reader
// would stumble over them.
void AppendValid(std::string& out, std::string_view text) {
  if (utf8::IsValid(text))
    out += text;
  else
    out += utf8::MakeValid(text);
}

std::string SubstituteTab(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  return UTF8StringReplace(text, "%tab%", "\t", rfReplaceAll | rfIgnoreCase);
}

bool NeedsQuotes(std::string_view field, const TCsvFormat& f) {
  return f.AlwaysQuote || field.find(f.Quote) != std::string_view::npos ||
         field.find(f.Separator) != std::string_view::npos ||
         field.find_first_of("\r\n") != std::string_view::npos;
}

void AppendCsvField(std::string& out, std::string_view field, const TCsvFormat& f) {
  if (!NeedsQuotes(field, f)) {
    AppendValid(out, field);
    return;
  }
  out += f.Quote;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t q = field.find(f.Quote, pos);
    if (q == std::string_view::npos) break;
    AppendValid(out, field.substr(pos, q + f.Quote.size() - pos));
    out += f.Quote;
    pos = q + f.Quote.size();
  }
  AppendValid(out, field.substr(pos));
  out += f.Quote;
}

// Padding by cycling through the pad text's characters.
class TPadder {
 public:
  explicit TPadder(std::string_view pad) {
    for (std::size_t i = 0; i < pad.size();) {
      const std::size_t len = utf8::DecodeAt(pad, i).len;
      // Each pad character as it will be written (a lone byte in its
      // Latin-1 reading).
      chars_.push_back(utf8::MakeValid(pad.substr(i, len)));
      i += len;
    }
  }
  void Append(std::string& out, std::size_t n) const {
    if (chars_.empty()) return;
    if (chars_.size() == 1 && chars_[0].size() == 1) {
      out.append(n, chars_[0][0]);
      return;
    }
    for (std::size_t i = 0; i < n; ++i) out += chars_[i % chars_.size()];
  }

 private:
  std::vector<std::string> chars_;
};

void AppendPadded(std::string& out, std::string_view text, std::size_t chars, std::size_t width,
                  TAlignment alignment, const TPadder& padder) {
  const std::size_t u = width > chars ? width - chars : 0;
  switch (alignment) {
    case taRightJustify:
      padder.Append(out, u);
      AppendValid(out, text);
      break;
    case taCenter:
      padder.Append(out, u / 2);
      AppendValid(out, text);
      padder.Append(out, u - u / 2);
      break;
    default:
      AppendValid(out, text);
      padder.Append(out, u);
      break;
  }
}

// One TXT line of cells (a row or the captions), without CR LF.
template <typename CellAt>
void AppendTxtLine(std::string& out, std::size_t columns, CellAt cellAt,
                   const std::vector<std::size_t>& widths,
                   const TFileListViewExportColumnFormatInfoArray& infos,
                   const TFileListViewExportFormatInfo& e, const TPadder& padder) {
  for (std::size_t c = 0; c < columns; ++c) {
    if (c > 0) AppendValid(out, e.TextVerticalSeparator);
    const std::string_view text = cellAt(c);
    AppendPadded(out, text, utf8::CountChars(text), widths[c], infos[c].Alignment, padder);
  }
}

struct TTxtLayout {
  const TFileListViewExportFormatInfo& e;
  const TFileListViewExportColumnFormatInfoArray& infos;
  std::vector<std::size_t> widths;
  std::string hline;  // with CR LF
  TPadder padder;

  TTxtLayout(const TFileListViewExportFormatInfo& options,
             const TFileListViewExportColumnFormatInfoArray& columns,
             const std::vector<const TStrArray2D*>& tables)
      : e(options),
        infos(columns),
        widths(ExportColumnWidths(columns, options.ColumnHeaders, tables)),
        padder(options.TextPaddingChar) {
    hline = utf8::MakeValid(
        HorizontalLine(e.TextHorizontalSeparator, ExportTableWidth(widths, e.TextVerticalSeparator)));
    hline += kCrLf;
  }
  void Row(std::string& out, const TStrArray& row) const {
    AppendTxtLine(
        out, infos.size(),
        [&](std::size_t c) { return c < row.size() ? std::string_view(row[c]) : std::string_view(); },
        widths, infos, e, padder);
  }
  void Captions(std::string& out) const {
    AppendTxtLine(
        out, infos.size(), [&](std::size_t c) { return std::string_view(infos[c].Caption); }, widths,
        infos, e, padder);
  }
  void Heading(std::string& out) const {
    if (e.OverallHeading && !e.OverallHeadingText.empty()) {
      AppendValid(out, e.OverallHeadingText);
      out += "\r\n\r\n";
    }
  }
  void Line(std::string& out) const {
    if (e.TextHorizontalLines) out += hline;
  }
};

std::string GroupedTXT(const TFileListModel& list, const TFileListViewExportGroupArray& groups,
                       const FormatSettings& fs) {
  const auto& e = list.ExportFormatInfo;
  const auto infos = GetExportColumnFormatInfos(list);
  std::vector<const TStrArray2D*> tables;
  for (const auto& g : groups) tables.push_back(&g.Rows);
  const TTxtLayout t(e, infos, tables);
  const bool info = HasInfoLines(list);
  std::string out;
  t.Heading(out);
  if (e.ColumnHeaders && !e.GroupColumnHeaders) {
    t.Captions(out);
    out += kCrLf;
    t.Line(out);
    if (e.GroupHeaders) out += kCrLf;
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) out += kCrLf;
    if (e.GroupHeaders) {
      AppendValid(out, groups[g].Text);
      out += kCrLf;
      t.Line(out);
    }
    if (e.GroupColumnHeaders) {
      t.Captions(out);
      out += kCrLf;
      t.Line(out);
    }
    for (const auto& row : groups[g].Rows) {
      t.Row(out, row);
      out += kCrLf;
    }
    if (info && e.GroupFileInfos) {
      t.Line(out);
      const std::string groupInfo = GetGroupInfoLine(list, groups[g], fs);
      if (!groupInfo.empty()) {
        AppendValid(out, groupInfo);
        out += kCrLf;
      }
    }
  }
  if (info) {
    out += kCrLf;
    t.Line(out);
    AppendValid(out, GetInfoLine(list, fs));
  }
  // The whole text trimmed in place (it may be large).
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t end = out.size();
  while (end > 0 && isBlank(out[end - 1])) --end;
  out.resize(end);
  std::size_t start = 0;
  while (start < out.size() && isBlank(out[start])) ++start;
  out.erase(0, start);
  return out;
}

void AppendCsvCaptions(std::string& out, const TFileListViewExportColumnFormatInfoArray& infos,
                       const TCsvFormat& format) {
  TStrArray captions;
  captions.reserve(infos.size());
  for (const auto& c : infos) captions.push_back(c.Caption);
  AppendCsvLine(out, captions, format);
}

bool GroupingActive(const TFileListModel& list) {
  return list.GroupingOn && !list.GroupingColumns.empty();
}

bool ExportCSVWithFormat(const TFileListModel& list, const TCsvFormat& format, std::string& text,
                         const TExportProgress& progress, const FormatSettings& fs) {
  text.clear();
  if (list.Items.empty()) return true;
  const auto infos = GetExportColumnFormatInfos(list);
  if (!GroupingActive(list)) {
    TStrArray2D table;
    if (!GetExportTablePlain(list, false, false, kExportTargetOther, table, nullptr, progress, fs))
      return false;
    text = TableToCSV(table, infos, list.ExportFormatInfo, format);
    return true;
  }
  TFileListViewExportGroupArray groups;
  if (!GetExportGroups(list, kExportTargetOther, groups, nullptr, progress, fs)) return false;
  if (list.ExportFormatInfo.ColumnHeaders) AppendCsvCaptions(text, infos, format);
  for (const auto& g : groups) {
    text += kCrLf;
    AppendCsvLine(text, {g.Text}, format);
    for (const auto& row : g.Rows) AppendCsvLine(text, row, format);
  }
  return true;
}

bool ExportDIF(const TFileListModel& list, std::string& text, const TExportProgress& progress,
               const FormatSettings& fs) {
  text.clear();
  if (list.Items.empty()) return true;
  TStrArray2D table;
  const bool done =
      GroupingActive(list)
          ? GetExportTableGrouped(list, true, kExportTargetOther, table, nullptr, progress, fs)
          : GetExportTablePlain(list, false, false, kExportTargetOther, table, nullptr, progress, fs);
  if (!done) return false;
  TDocDIF dif;
  dif.SheetName = FileListTitle(list);
  dif.SetData(std::move(table));
  text = dif.GetText();
  return true;
}

bool ExportTXTText(const TFileListModel& list, std::string& text, const TExportProgress& progress,
                   const FormatSettings& fs) {
  text.clear();
  if (list.Items.empty()) return true;
  if (!GroupingActive(list)) {
    TStrArray2D table;
    if (!GetExportTablePlain(list, false, false, kExportTargetOther, table, nullptr, progress, fs))
      return false;
    const bool info = HasInfoLines(list);
    text = TableToTXT(table, GetExportColumnFormatInfos(list), list.ExportFormatInfo, info,
                      info ? GetInfoLine(list, fs) : std::string());
    return true;
  }
  TFileListViewExportGroupArray groups;
  if (!GetExportGroups(list, kExportTargetOther, groups, nullptr, progress, fs)) return false;
  text = GroupedTXT(list, groups, fs);
  return true;
}

}  // namespace

TCsvFormat MakeCsvFormat(std::string_view separator, std::string_view quote,
                         bool quoteOnlyIfNecessary) {
  TCsvFormat f;
  f.Separator = SubstituteTab(separator);
  f.Quote = SubstituteTab(quote);
  f.AlwaysQuote = !quoteOnlyIfNecessary;
  if (f.Quote.empty()) {
    f.Quote = "\"";
    f.AlwaysQuote = false;
  }
  if (f.Separator.empty()) f.Separator = ";";
  return f;
}

void AppendCsvLine(std::string& out, const TStrArray& fields, const TCsvFormat& format) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += format.Separator;
    AppendCsvField(out, fields[i], format);
  }
  out += kCrLf;
}

std::string PaddingText(std::string_view pad, std::size_t n) {
  std::string out;
  TPadder(pad).Append(out, n);
  return out;
}

std::string PadCell(std::string_view text, std::size_t width, TAlignment alignment,
                    std::string_view pad) {
  std::string out;
  AppendPadded(out, text, utf8::CountChars(text), width, alignment, TPadder(pad));
  return out;
}

std::string HorizontalLine(std::string_view separator, std::size_t tableWidth) {
  const std::size_t len = utf8::CountChars(separator);
  if (tableWidth <= len) return std::string(separator);
  // The separator's characters cycled to the table width.
  std::string out;
  TPadder(separator).Append(out, tableWidth);
  return out;
}

std::vector<std::size_t> ExportColumnWidths(const TFileListViewExportColumnFormatInfoArray& columns,
                                            bool withCaptions,
                                            const std::vector<const TStrArray2D*>& tables) {
  std::vector<std::size_t> widths(columns.size(), 0);
  if (withCaptions)
    for (std::size_t c = 0; c < columns.size(); ++c) widths[c] = utf8::CountChars(columns[c].Caption);
  for (const TStrArray2D* t : tables)
    for (const auto& row : *t)
      for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
        // A cell's characters are at most its bytes: count only when it
        // could be wider.
        if (row[c].size() <= widths[c]) continue;
        widths[c] = std::max(widths[c], utf8::CountChars(row[c]));
      }
  return widths;
}

std::size_t ExportTableWidth(const std::vector<std::size_t>& widths,
                             std::string_view verticalSeparator) {
  std::size_t w = 0;
  for (auto x : widths) w += x;
  if (!widths.empty()) w += (widths.size() - 1) * utf8::CountChars(verticalSeparator);
  return w;
}

std::string TableToTXT(const TStrArray2D& rows, const TFileListViewExportColumnFormatInfoArray& columns,
                       const TFileListViewExportFormatInfo& options, bool withInfo,
                       const std::string& infoLine) {
  const TTxtLayout t(options, columns, {&rows});
  std::string out;
  std::size_t bytes = 0;
  for (const auto& r : rows)
    for (const auto& c : r) bytes += c.size();
  out.reserve(bytes + rows.size() * (2 + columns.size() * (options.TextVerticalSeparator.size() + 4)));
  t.Heading(out);
  if (options.ColumnHeaders) {
    t.Captions(out);
    out += kCrLf;
    t.Line(out);
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += kCrLf;
    t.Row(out, rows[r]);
  }
  if (withInfo) {
    out += kCrLf;
    t.Line(out);
    AppendValid(out, infoLine);
  }
  return out;
}

std::string TableToCSV(const TStrArray2D& rows, const TFileListViewExportColumnFormatInfoArray& columns,
                       const TFileListViewExportFormatInfo& options, const TCsvFormat& format) {
  std::string out;
  std::size_t bytes = 0;
  for (const auto& r : rows)
    for (const auto& c : r) bytes += c.size() + format.Separator.size();
  out.reserve(bytes + rows.size() * 2);
  if (options.ColumnHeaders) AppendCsvCaptions(out, columns, format);
  for (const auto& row : rows) AppendCsvLine(out, row, format);
  return out;
}

std::string FileListTitle(const TFileListModel& list) {
  return list.StrRes.StrFileList.empty() ? std::string("File List") : list.StrRes.StrFileList;
}

bool ExportText(const TFileListModel& list, std::int32_t mode, std::string& text,
                const TExportProgress& progress, const FormatSettings& fs) {
  switch (mode) {
    case kExportModeTXT: return ExportTXTText(list, text, progress, fs);
    case kExportModeCSV: {
      const auto& e = list.ExportFormatInfo;
      return ExportCSVWithFormat(
          list, MakeCsvFormat(e.CSVFieldSeparator, e.CSVQuoteChar, e.CSVQuoteOnlyIfNecessary), text,
          progress, fs);
    }
    case kExportModeHTML: return ExportHTMLText(list, text, progress, fs);
    case kExportModeDIF: return ExportDIF(list, text, progress, fs);
    default: text.clear(); return true;
  }
}

bool ExportTXT(const TFileListModel& list, std::string& text, const TExportProgress& progress,
               const FormatSettings& fs) {
  return ExportText(list, kExportModeTXT, text, progress, fs);
}
bool ExportCSV(const TFileListModel& list, std::string& text, const TExportProgress& progress,
               const FormatSettings& fs) {
  return ExportText(list, kExportModeCSV, text, progress, fs);
}
bool ExportHTML(const TFileListModel& list, std::string& text, const TExportProgress& progress,
                const FormatSettings& fs) {
  return ExportText(list, kExportModeHTML, text, progress, fs);
}
bool ExportDIFText(const TFileListModel& list, std::string& text, const TExportProgress& progress,
                   const FormatSettings& fs) {
  return ExportText(list, kExportModeDIF, text, progress, fs);
}

bool ExportTabSeparated(const TFileListModel& list, std::string& text,
                        const TExportProgress& progress, const FormatSettings& fs) {
  return ExportCSVWithFormat(list, MakeCsvFormat("\t", list.ExportFormatInfo.CSVQuoteChar, true),
                             text, progress, fs);
}

}  // namespace qb
