#include "filelist/export/textexport.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/codepages.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/spreadsheet/dif.h"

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

// How the TXT sink writes a piece of text: the file's form, or a
// preview's (isolated cells; in a page that lacks characters, each as the
// page stores it, so the preview reads as the saved file).
struct TTxtForm {
  bool isolate = false;
  std::int32_t storedPage = cpUTF8;  // cpUTF8: written as it is
  TTxtColumns kind = TTxtColumns::kDisplay;

  // valid: UTF-8 already. The isolate marks never pass here: the page
  // has none, the view needs them.
  void Piece(std::string& out, std::string_view valid) const {
    if (storedPage != cpUTF8 && CountUnencodableChars(valid, storedPage) > 0)
      out += DecodeText(EncodeText(valid, storedPage, false), storedPage);
    else
      out += valid;
  }
  std::string Stored(std::string_view text) const {
    std::string out;
    Piece(out, utf8::MakeValid(text));
    return out;
  }
  void Cell(std::string& out, std::string_view text) const {
    if (isolate && !text.empty()) out += kIsolateStart;
    if (NeedsCellCleaning(text))
      Piece(out, utf8::ReplaceControls(text));
    else
      out += text;
    if (isolate && !text.empty()) out += kIsolateEnd;
  }
  // An information line: each " - " part a cell of its own when isolated.
  void InfoLine(std::string& out, std::string_view line) const {
    if (!isolate) {
      Piece(out, utf8::MakeValid(line));
      return;
    }
    for (std::size_t pos = 0;;) {
      const std::size_t sep = line.find(" - ", pos);
      Cell(out, line.substr(pos, sep == std::string_view::npos ? sep : sep - pos));
      if (sep == std::string_view::npos) break;
      out += " - ";
      pos = sep + 3;
    }
  }
};

// Padding by cycling through the pad text's characters.
class TPadder {
 public:
  TPadder() = default;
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
                  TAlignment alignment, const TPadder& padder, const TTxtForm& form = {}) {
  const std::size_t u = width > columns ? width - columns : 0;
  switch (alignment) {
    case taRightJustify:
      padder.Append(out, u);
      form.Cell(out, text);
      break;
    case taCenter:
      padder.Append(out, u / 2);
      form.Cell(out, text);
      padder.Append(out, u - u / 2);
      break;
    default:
      form.Cell(out, text);
      padder.Append(out, u);
      break;
  }
}

// One TXT line of cells (a row or the captions), without CR LF.
// separator: the vertical separator as written.
template <typename CellAt>
void AppendTxtLine(std::string& out, std::size_t columns, CellAt cellAt,
                   const std::vector<std::size_t>& widths,
                   const TFileListViewExportColumnFormatInfoArray& infos,
                   std::string_view separator, const TPadder& padder, const TTxtForm& form) {
  for (std::size_t c = 0; c < columns; ++c) {
    if (c > 0) out += separator;
    const std::string_view text = cellAt(c);
    AppendPadded(out, text, TxtCellColumns(text, form.kind), widths[c], infos[c].Alignment, padder,
                 form);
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
  TTxtSink(const TFileListModel& list, TExportTextOut& out, const FormatSettings& fs,
           const TExportTextForm& form)
      : list_(list), e_(list.Options().ExportFormatInfo), out_(out), fs_(fs),
        info_(HasInfoLines(list)), infos_(GetExportColumnFormatInfos(list)),
        trimWhole_(form.TrimWhole) {
    form_.isolate = form.Isolate;
    form_.kind = TxtColumnsOf(form.CodePage);
    form_.storedPage = form.AsStored ? form.CodePage : cpUTF8;
    padder_ = TPadder(form_.Stored(e_.TextPaddingChar));
    separator_ = form_.Stored(e_.TextVerticalSeparator);
    widths_.assign(infos_.size(), 0);
    if (e_.ColumnHeaders)
      for (std::size_t c = 0; c < infos_.size(); ++c) widths_[c] = TxtCellColumns(infos_[c].Caption, form_.kind);
  }
  int Passes() const override { return 2; }
  std::int64_t RowLimit() const override { return out_.RowLimit; }
  void Measure(const TExportRow& r) override {
    for (std::size_t c = 0; c < r.Cells.size() && c < widths_.size(); ++c) {
      // No character takes more columns than bytes (ASCII's cleaning
      // excepted): measure only when the cell could be wider.
      if (r.Cells[c].size() <= widths_[c] && form_.kind != TTxtColumns::kBytes) continue;
      widths_[c] = std::max(widths_[c], TxtCellColumns(r.Cells[c], form_.kind));
    }
  }
  void Begin(const TExportBegin& b) override {
    grouped_ = b.Grouped;
    out_.ExpectRows(b.ItemCount);
    hline_ = form_.Stored(HorizontalLine(e_.TextHorizontalSeparator,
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
      form_.Cell(out, g.Text);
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
        widths_, infos_, separator_, padder_, form_);
    if (grouped_) out += kCrLf;
    Check();
  }
  void GroupEnd(const TFileListViewExportGroup& g) override {
    if (!(info_ && e_.GroupFileInfos)) return;
    std::string& out = out_.Text;
    Line(out);
    const std::string groupInfo = GetGroupInfoLine(list_, g, fs_);
    if (!groupInfo.empty()) {
      form_.InfoLine(out, groupInfo);
      out += kCrLf;
    }
  }
  bool Finish() override {
    std::string& out = out_.Text;
    if (info_) {
      out += kCrLf;
      Line(out);
      form_.InfoLine(out, GetInfoLine(list_, fs_));
    }
    if (grouped_ && trimWhole_) {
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
      if (form_.isolate)
        form_.Cell(out, e_.OverallHeadingText);
      else
        form_.Piece(out, utf8::MakeValid(e_.OverallHeadingText));
      out += "\r\n\r\n";
    }
  }
  void Captions(std::string& out) const {
    AppendTxtLine(
        out, infos_.size(), [&](std::size_t c) { return std::string_view(infos_[c].Caption); },
        widths_, infos_, separator_, padder_, form_);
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
    if (!out_.Consume || !grouped_ || !trimWhole_) {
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

  const TFileListModel& list_;
  const TFileListViewExportFormatInfo& e_;
  TExportTextOut& out_;
  const FormatSettings& fs_;
  bool info_;
  TFileListViewExportColumnFormatInfoArray infos_;
  // False: the blanks at the start and end of a grouped text stay (a text
  // written in pieces trims them itself).
  bool trimWhole_;
  TTxtForm form_;
  TPadder padder_;
  std::string separator_;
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

std::string FileListTitle(const TFileListModel& list) {
  return list.StrRes().StrFileList.empty() ? std::string("File List") : list.StrRes().StrFileList;
}

std::unique_ptr<TExportSink> MakeTxtSink(const TFileListModel& list, TExportTextOut& out,
                                         const FormatSettings& fs, const TExportTextForm& form) {
  return std::make_unique<TTxtSink>(list, out, fs, form);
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
