#include "filelist/textexport.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/codepages.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "filelist/exportstream.h"
#include "filelist/filelistmodel.h"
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

// A TXT cell keeps to its line: a control character or line separator in
// a name would start a line that reads as another row, a TAB would move
// the columns and an ESC would reach a terminal. Each becomes U+FFFD.
bool NeedsCellCleaning(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F) return true;
  }
  return false;
}

// First-strong isolates: a right-to-left cell keeps its place among the
// columns of a left-to-right line instead of joining its neighbours.
constexpr std::string_view kIsolateStart = "\xE2\x81\xA8";  // U+2068
constexpr std::string_view kIsolateEnd = "\xE2\x81\xA9";    // U+2069

void AppendTxtCell(std::string& out, std::string_view text, bool isolate) {
  if (isolate && !text.empty()) out += kIsolateStart;
  if (NeedsCellCleaning(text))
    out += utf8::ReplaceControls(text);
  else
    out += text;
  if (isolate && !text.empty()) out += kIsolateEnd;
}

// An information line of the preview: each " - " part isolated.
void AppendTxtInfoLine(std::string& out, std::string_view line, bool isolate) {
  if (!isolate) {
    AppendValid(out, line);
    return;
  }
  for (std::size_t pos = 0;;) {
    const std::size_t sep = line.find(" - ", pos);
    AppendTxtCell(out, line.substr(pos, sep == std::string_view::npos ? sep : sep - pos), true);
    if (sep == std::string_view::npos) break;
    out += " - ";
    pos = sep + 3;
  }
}

// How a TXT column counts a cell: as the saved file shows it. A Unicode
// page keeps every character, so the display width; a single-byte page
// stores each character as one byte, one column (a wide character it lacks
// is one "?", a combining mark one character of its own); ASCII writes a
// "?" for every byte of a character outside it; UTF-7 writes a character
// above U+FFFF as one "?".
enum class TTxtColumns { kDisplay, kChars, kBytes, kDisplayBMP };

TTxtColumns TxtColumnsOf(std::int32_t codePage) {
  if (codePage == cpASCII) return TTxtColumns::kBytes;
  if (IsSingleByteCodePage(codePage)) return TTxtColumns::kChars;
  if (codePage == cpUTF7) return TTxtColumns::kDisplayBMP;
  return TTxtColumns::kDisplay;
}

std::size_t TxtCellColumns(std::string_view text, TTxtColumns kind) {
  switch (kind) {
    case TTxtColumns::kChars: return utf8::CountChars(text);
    case TTxtColumns::kBytes:
      // Cleaning may lengthen the bytes: U+FFFD for a control, the Latin-1
      // form of a byte that is not UTF-8.
      return NeedsCellCleaning(text) ? utf8::ReplaceControls(text).size() : text.size();
    case TTxtColumns::kDisplayBMP: {
      std::size_t columns = 0;
      for (std::size_t i = 0; i < text.size();) {
        const utf8::CodePoint cp = utf8::DecodeAt(text, i);
        i += cp.len;
        columns += cp.code > 0xFFFF ? 1 : static_cast<std::size_t>(utf8::CharWidth(cp.code));
      }
      return columns;
    }
    case TTxtColumns::kDisplay: break;
  }
  return utf8::DisplayWidth(text);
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

// columns: the display width of text; the padding fills the rest of the
// column width, so wide characters (CJK, emoji) keep the columns aligned.
void AppendPadded(std::string& out, std::string_view text, std::size_t columns, std::size_t width,
                  TAlignment alignment, const TPadder& padder, bool isolate = false) {
  const std::size_t u = width > columns ? width - columns : 0;
  switch (alignment) {
    case taRightJustify:
      padder.Append(out, u);
      AppendTxtCell(out, text, isolate);
      break;
    case taCenter:
      padder.Append(out, u / 2);
      AppendTxtCell(out, text, isolate);
      padder.Append(out, u - u / 2);
      break;
    default:
      AppendTxtCell(out, text, isolate);
      padder.Append(out, u);
      break;
  }
}

// One TXT line of cells (a row or the captions), without CR LF.
template <typename CellAt>
void AppendTxtLine(std::string& out, std::size_t columns, CellAt cellAt,
                   const std::vector<std::size_t>& widths,
                   const TFileListViewExportColumnFormatInfoArray& infos,
                   const TFileListViewExportFormatInfo& e, const TPadder& padder, bool isolate,
                   TTxtColumns kind) {
  for (std::size_t c = 0; c < columns; ++c) {
    if (c > 0) AppendValid(out, e.TextVerticalSeparator);
    const std::string_view text = cellAt(c);
    AppendPadded(out, text, TxtCellColumns(text, kind), widths[c], infos[c].Alignment, padder,
                 isolate);
  }
}

void AppendCsvCaptions(std::string& out, const TFileListViewExportColumnFormatInfoArray& infos,
                       const TCsvFormat& format, bool isolate = false) {
  TStrArray captions;
  captions.reserve(infos.size());
  for (const auto& c : infos) captions.push_back(c.Caption);
  AppendCsvLine(out, captions, format, isolate);
}

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

// TXT: the widths are measured in a first pass over the rows, then the
// lines are written. A grouped text is trimmed as a whole: blanks are held
// back at each hand-over until a later character shows they are inner.
class TTxtSink : public TExportSink {
 public:
  // info: the information lines are written (the list's and, with
  // GroupFileInfos, each group's). codePage: the page the text is saved
  // in, which decides how a cell's columns are counted.
  TTxtSink(const TFileListViewExportFormatInfo& options,
           TFileListViewExportColumnFormatInfoArray columns, TExportTextOut& out, bool isolate,
           bool info, std::function<std::string()> infoLine,
           std::function<std::string(const TFileListViewExportGroup&)> groupInfoLine = {},
           std::int32_t codePage = cpUTF8)
      : e_(options), out_(out), isolate_(isolate), info_(info), infoLine_(std::move(infoLine)),
        groupInfoLine_(std::move(groupInfoLine)), infos_(std::move(columns)),
        padder_(e_.TextPaddingChar), kind_(TxtColumnsOf(codePage)) {
    widths_.assign(infos_.size(), 0);
    if (e_.ColumnHeaders)
      for (std::size_t c = 0; c < infos_.size(); ++c) widths_[c] = TxtCellColumns(infos_[c].Caption, kind_);
  }
  // False: the blanks at the start and end of a grouped text stay (a text
  // written in pieces trims them itself).
  bool TrimWhole = true;

  int Passes() const override { return 2; }
  std::int64_t RowLimit() const override { return out_.RowLimit; }
  void Measure(const TExportRow& r) override {
    for (std::size_t c = 0; c < r.Cells.size() && c < widths_.size(); ++c) {
      // No character takes more columns than bytes (ASCII's cleaning
      // excepted): measure only when the cell could be wider.
      if (r.Cells[c].size() <= widths_[c] && kind_ != TTxtColumns::kBytes) continue;
      widths_[c] = std::max(widths_[c], TxtCellColumns(r.Cells[c], kind_));
    }
  }
  void Begin(const TExportBegin& b) override {
    grouped_ = b.Grouped;
    out_.ExpectRows(b.ItemCount);
    hline_ = utf8::MakeValid(HorizontalLine(e_.TextHorizontalSeparator,
                                            ExportTableWidth(widths_, e_.TextVerticalSeparator)));
    hline_ += kCrLf;
    std::string& out = out_.Text;
    Heading(out);
    if (!grouped_) {
      if (e_.ColumnHeaders) {
        Captions(out);
        out += kCrLf;
        Line(out);
      }
      return;
    }
    if (e_.ColumnHeaders && !e_.GroupColumnHeaders) {
      Captions(out);
      out += kCrLf;
      Line(out);
      if (e_.GroupHeaders) out += kCrLf;
    }
  }
  void GroupStart(const TFileListViewExportGroup& g) override {
    std::string& out = out_.Text;
    if (groups_++ > 0) out += kCrLf;
    if (e_.GroupHeaders) {
      AppendTxtCell(out, g.Text, isolate_);
      out += kCrLf;
      Line(out);
    }
    if (e_.GroupColumnHeaders) {
      Captions(out);
      out += kCrLf;
      Line(out);
    }
  }
  void Row(const TExportRow& r) override {
    std::string& out = out_.Text;
    if (!grouped_ && rows_ > 0) out += kCrLf;
    ++rows_;
    AppendTxtLine(
        out, infos_.size(),
        [&](std::size_t c) { return c < r.Cells.size() ? std::string_view(r.Cells[c]) : std::string_view(); },
        widths_, infos_, e_, padder_, isolate_, kind_);
    if (grouped_) out += kCrLf;
    Check();
  }
  void GroupEnd(const TFileListViewExportGroup& g) override {
    if (!(info_ && e_.GroupFileInfos)) return;
    std::string& out = out_.Text;
    Line(out);
    const std::string groupInfo = groupInfoLine_ ? groupInfoLine_(g) : std::string();
    if (!groupInfo.empty()) {
      AppendTxtInfoLine(out, groupInfo, isolate_);
      out += kCrLf;
    }
  }
  bool Finish() override {
    std::string& out = out_.Text;
    if (info_) {
      out += kCrLf;
      Line(out);
      AppendTxtInfoLine(out, infoLine_ ? infoLine_() : std::string(), isolate_);
    }
    if (grouped_ && TrimWhole) {
      std::size_t end = out.size();
      while (end > 0 && IsBlankByte(out[end - 1])) --end;
      out.resize(end);
      TrimStart();
    }
    out_.Flush();
    return true;
  }

 private:
  void Heading(std::string& out) const {
    if (e_.OverallHeading && !e_.OverallHeadingText.empty()) {
      if (isolate_)
        AppendTxtCell(out, e_.OverallHeadingText, true);
      else
        AppendValid(out, e_.OverallHeadingText);
      out += "\r\n\r\n";
    }
  }
  void Captions(std::string& out) const {
    AppendTxtLine(
        out, infos_.size(), [&](std::size_t c) { return std::string_view(infos_[c].Caption); },
        widths_, infos_, e_, padder_, isolate_, kind_);
  }
  void Line(std::string& out) const {
    if (e_.TextHorizontalLines) out += hline_;
  }
  // Blanks at the very start of a grouped text go.
  void TrimStart() {
    if (started_) return;
    std::string& out = out_.Text;
    std::size_t start = 0;
    while (start < out.size() && IsBlankByte(out[start])) ++start;
    out.erase(0, start);
    started_ = !out.empty();
  }
  void Check() {
    if (!out_.Consume || !grouped_ || !TrimWhole) {
      out_.Check();
      return;
    }
    std::string& out = out_.Text;
    if (out.size() < (1u << 20)) return;
    TrimStart();
    std::size_t end = out.size();
    while (end > 0 && IsBlankByte(out[end - 1])) --end;
    std::string tail = out.substr(end);
    out.resize(end);
    out_.Flush();
    out.assign(tail);  // keeps the buffer's capacity for the next rows
  }

  const TFileListViewExportFormatInfo& e_;
  TExportTextOut& out_;
  bool isolate_, info_;
  std::function<std::string()> infoLine_;
  std::function<std::string(const TFileListViewExportGroup&)> groupInfoLine_;
  TFileListViewExportColumnFormatInfoArray infos_;
  TPadder padder_;
  TTxtColumns kind_;
  std::vector<std::size_t> widths_;
  std::string hline_;
  bool grouped_ = false, started_ = false;
  std::size_t rows_ = 0, groups_ = 0;
};

class TCsvSink : public TExportSink {
 public:
  TCsvSink(const TFileListModel& list, TExportTextOut& out, TCsvFormat format, bool isolate)
      : e_(list.Options().ExportFormatInfo),
        out_(out),
        format_(std::move(format)),
        isolate_(isolate) {}
  std::int64_t RowLimit() const override { return out_.RowLimit; }
  void Begin(const TExportBegin& b) override {
    out_.ExpectRows(b.ItemCount);
    if (e_.ColumnHeaders) AppendCsvCaptions(out_.Text, b.Columns, format_, isolate_);
  }
  void GroupStart(const TFileListViewExportGroup& g) override {
    out_.Text += kCrLf;
    AppendCsvLine(out_.Text, {g.Text}, format_, isolate_);
  }
  void Row(const TExportRow& r) override {
    AppendCsvLine(out_.Text, r.Cells, format_, isolate_);
    out_.Check();
  }
  bool Finish() override {
    out_.Flush();
    return true;
  }

 private:
  const TFileListViewExportFormatInfo& e_;
  TExportTextOut& out_;
  TCsvFormat format_;
  bool isolate_;
};

// DIF of the export table's rows (header with the row count first).
class TDifRows {
 public:
  TDifRows(TExportTextOut& out, std::string sheetName) : out_(out), sheetName_(std::move(sheetName)) {}
  void Begin(std::int64_t rows, std::size_t columns) {
    out_.ExpectRows(rows);
    AppendDifHeader(out_.Text, sheetName_, columns, static_cast<std::size_t>(rows));
  }
  void Row(const TStrArray& cells) {
    AppendDifRow(out_.Text, cells);
    out_.Check();
  }
  bool Finish() {
    out_.Text += "EOD";
    out_.Flush();
    return true;
  }

 private:
  TExportTextOut& out_;
  std::string sheetName_;
};

// The DIF text from the export table's layout of the stream.
class TDifTextSink : public TExportTableLayout {
 public:
  TDifTextSink(const TFileListModel& list, TExportTextOut& out)
      : TExportTableLayout(list, false, true, false), dif_(out, FileListTitle(list)) {
    Limit = out.RowLimit;
    OnBegin = [this](std::int64_t rows, std::size_t columns) { dif_.Begin(rows, rows > 0 ? columns : 0); };
    OnRow = [this](const TStrArray& cells, const TStrArray*) { dif_.Row(cells); };
    OnFinish = [this] { return dif_.Finish(); };
  }

 private:
  TDifRows dif_;
};

TCsvFormat ListCsvFormat(const TFileListModel& list, std::int32_t mode) {
  const auto& e = list.Options().ExportFormatInfo;
  if (mode == kExportModeTSV) return MakeCsvFormat("\t", e.CSVQuoteChar, true);
  return MakeCsvFormat(e.CSVFieldSeparator, e.CSVQuoteChar, e.CSVQuoteOnlyIfNecessary);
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

void AppendCsvLine(std::string& out, const TStrArray& fields, const TCsvFormat& format,
                   bool isolate) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += format.Separator;
    const bool wrap = isolate && !fields[i].empty();
    if (wrap) out += kIsolateStart;
    AppendCsvField(out, fields[i], format);
    if (wrap) out += kIsolateEnd;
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
  AppendPadded(out, text, utf8::DisplayWidth(text), width, alignment, TPadder(pad));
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

std::size_t ExportTableWidth(const std::vector<std::size_t>& widths,
                             std::string_view verticalSeparator) {
  std::size_t w = 0;
  for (auto x : widths) w += x;
  if (!widths.empty()) w += (widths.size() - 1) * utf8::CountChars(verticalSeparator);
  return w;
}

std::string TableToTXT(const TStrArray2D& rows, const TFileListViewExportColumnFormatInfoArray& columns,
                       const TFileListViewExportFormatInfo& options, bool withInfo,
                       const std::string& infoLine, bool isolateCells) {
  TExportTextOut out;
  TTxtSink sink(options, columns, out, isolateCells, withInfo, [&] { return infoLine; });
  for (std::size_t r = 0; r < rows.size(); ++r)
    sink.Measure({rows[r], nullptr, static_cast<std::int32_t>(r)});
  TExportBegin begin;
  begin.Columns = columns;
  sink.Begin(begin);
  for (std::size_t r = 0; r < rows.size(); ++r) sink.Row({rows[r], nullptr, static_cast<std::int32_t>(r)});
  sink.Finish();
  return std::move(out.Text);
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
  return list.StrRes().StrFileList.empty() ? std::string("File List") : list.StrRes().StrFileList;
}

std::unique_ptr<TExportSink> MakeTxtSink(const TFileListModel& list, TExportTextOut& out,
                                         const FormatSettings& fs, bool isolate, bool trimWhole,
                                         std::int32_t codePage) {
  auto sink = std::make_unique<TTxtSink>(
      list.Options().ExportFormatInfo, GetExportColumnFormatInfos(list), out, isolate,
      HasInfoLines(list), [&list, &fs] { return GetInfoLine(list, fs); },
      [&list, &fs](const TFileListViewExportGroup& g) { return GetGroupInfoLine(list, g, fs); },
      codePage);
  sink->TrimWhole = trimWhole;
  return sink;
}

std::unique_ptr<TExportSink> MakeCsvSink(const TFileListModel& list, std::int32_t mode,
                                         TExportTextOut& out, bool isolate) {
  return std::make_unique<TCsvSink>(list, out, ListCsvFormat(list, mode), isolate);
}

std::unique_ptr<TExportSink> MakeDifTextSink(const TFileListModel& list, TExportTextOut& out) {
  return std::make_unique<TDifTextSink>(list, out);
}

bool ExportTextTrimsBlanks(const TFileListModel& list, std::int32_t mode) {
  return mode == kExportModeTXT && list.Options().GroupingOn &&
         !list.Options().GroupingColumns.empty();
}

}  // namespace qb
