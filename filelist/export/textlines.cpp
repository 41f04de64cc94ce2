#include "filelist/export/textlines.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/utf8.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/textexport.h"

namespace qb {
namespace {

constexpr std::size_t kCachedBlocks = 4;

bool IsTrimmedBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Line breaks as the view counts them: LF, CR LF or a lone CR. A block
// starts after a whole break (the writers put CR LF in one piece). memchr
// per break rather than a test per byte; a text without CR looks for one
// once.
template <typename OnBreak>
void ForBreaks(std::string_view s, std::size_t from, OnBreak&& onBreak) {
  const char* p = s.data();
  const std::size_t n = s.size();
  const auto next = [p, n](char c, std::size_t at) {
    const void* hit = at < n ? std::memchr(p + at, c, n - at) : nullptr;
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - p) : n;
  };
  std::size_t lf = next('\n', from), cr = next('\r', from);
  for (;;) {
    const std::size_t at = std::min(lf, cr);
    if (at >= n) return;
    const std::size_t after = at + (at == cr && lf < n && lf == at + 1 ? 2 : 1);
    onBreak(after);
    if (lf < after) lf = next('\n', after);
    if (cr < after) cr = next('\r', after);
  }
}

// The UTF-16 units of s's UTF-8 (the room of a copy): one per byte that
// is no continuation byte, two for one of F0 hex or above. Eight bytes at
// a time: a preview's text is mostly ASCII.
std::int64_t CountUtf16Units(std::string_view s) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
  // The high bits set in x, counted.
  const auto count = [](std::uint64_t x) { return static_cast<std::int64_t>(((x >> 7) * kOnes) >> 56); };
  std::int64_t units = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if ((w & kHigh) == 0) {
      units += 8;
      continue;
    }
    const std::uint64_t continuation = w & ~(w << 1) & kHigh;             // 10xxxxxx
    const std::uint64_t fourBytes = w & (w << 1) & (w << 2) & (w << 3) & kHigh;  // 1111xxxx
    units += 8 - count(continuation) + count(fourBytes);
  }
  for (; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) units += static_cast<unsigned char>(s[i]) >= 0xF0 ? 2 : 1;
  return units;
}

}  // namespace

TExportTextLines::TExportTextLines() = default;
TExportTextLines::~TExportTextLines() = default;

void TExportTextLines::Reset() {
  cache_.clear();
  sink_.reset();  // before the text it writes into
  out_.reset();
  plan_ = TExportPlan();
  blocks_.clear();
  first_.clear();
  columns_ = endBlock_ = endBytes_ = 0;
  lineCount_ = 1;
  longestLine_ = utf16Units_ = 0;
  isolate_ = trim_ = false;
}

bool TExportTextLines::Build(const TFileListModel& list, std::int32_t mode, bool display,
                             const TExportProgress& progress, const FormatSettings& fs,
                             std::int32_t codePage) {
  Reset();
  list_ = &list;
  mode_ = mode;
  codePage_ = mode == kExportModeTXT ? codePage : cpUTF8;
  display_ = display && (mode == kExportModeTXT || mode == kExportModeCSV);
  fs_ = fs;
  if (list.Items().empty()) return true;
  bool ok = Attempt(progress, false);
  // Without a right-to-left character no line can be reordered; with one
  // every cell is written isolated (the same lines, other bytes).
  if (ok && isolate_) ok = Attempt(progress, true);
  if (!ok) Reset();
  return ok;
}

bool TExportTextLines::Attempt(const TExportProgress& progress, bool isolate) {
  const bool lookForRtl = display_ && !isolate;
  isolate_ = isolate;
  cache_.clear();
  sink_.reset();
  out_ = std::make_unique<TExportTextOut>();
  out_->TakenInPieces = true;
  const TFileListModel& list = *list_;
  TExportTextForm form;
  form.Isolate = isolate;
  form.TrimWhole = false;
  form.CodePage = codePage_;
  form.AsStored = true;
  sink_ = MakeExportTextSink(list, mode_, *out_, form, fs_);
  if (!sink_) return true;
  trim_ = ExportTextTrimsBlanks(list, mode_);
  plan_ = PlanExport(list, fs_);
  columns_ = list.Options().ExportColumns.size();

  // The writing pass: every block's text is counted and dropped, the
  // first kept.
  blocks_.clear();
  blocks_.reserve(plan_.Items / static_cast<std::size_t>(std::max<std::int64_t>(1, BlockRows)) + 1);
  blocks_.push_back(Block{});
  first_.clear();
  std::int64_t breaks = 0, lineBytes = 0, longestBytes = -1, units = 0, endBreaks = 0;
  bool started = !trim_, sawRtl = false;
  const auto cut = [&] {
    std::string& t = out_->Text;
    Block& block = blocks_.back();
    const std::size_t b = blocks_.size() - 1;
    std::size_t from = 0;
    if (!started) {
      while (from < t.size() && IsTrimmedBlank(t[from])) ++from;
      block.Skip = static_cast<std::uint32_t>(std::min<std::size_t>(from, UINT32_MAX));
      started = from < t.size();
    }
    if (b == 0) first_ = t;
    if (lookForRtl && !sawRtl) sawRtl = utf8::HasRightToLeft(t);
    std::size_t lineStart = from;
    const auto endLine = [&](std::size_t at) {
      lineBytes += static_cast<std::int64_t>(at - lineStart);
      if (lineBytes > longestBytes) {
        longestBytes = lineBytes;
        longestLine_ = breaks;
      }
      lineBytes = 0;
    };
    ForBreaks(t, from, [&](std::size_t next) {
      std::size_t at = next - 1;
      if (t[at] == '\n' && at > lineStart && t[at - 1] == '\r') --at;
      endLine(at);
      ++breaks;
      lineStart = next;
    });
    lineBytes += static_cast<std::int64_t>(t.size() - lineStart);
    units += CountUtf16Units(std::string_view(t).substr(from));
    // Where the text ends: after its last byte, or after its last one
    // that is not blank when the whole text loses its blanks.
    std::size_t end = t.size();
    if (trim_)
      while (end > from && IsTrimmedBlank(t[end - 1])) --end;
    if (!trim_ || end > from) {
      std::int64_t after = 0;
      ForBreaks(std::string_view(t).substr(end), 0, [&](std::size_t) { ++after; });
      endBlock_ = b;
      endBytes_ = end;
      endBreaks = breaks - after;
    }
    t.clear();
  };
  std::int64_t rows = 0;
  TExportRange whole;
  whole.Plan = &plan_;
  whole.At = [&](const TExportPlace& place) {
    if (rows++ > 0 && (rows - 1) % std::max<std::int64_t>(1, BlockRows) == 0) {
      cut();
      blocks_.push_back(Block{breaks, place.Group, place.Row, 0});
    }
  };
  if (!StreamExport(list, *sink_, progress, fs_, &whole)) return false;
  cut();
  if (lineBytes > longestBytes) longestLine_ = breaks;
  if (lookForRtl && sawRtl) {
    isolate_ = true;
    return true;
  }
  lineCount_ = (trim_ ? endBreaks : breaks) + 1;
  longestLine_ = std::min(longestLine_, lineCount_ - 1);
  utf16Units_ = units;
  return true;
}

void TExportTextLines::Write(std::size_t b) {
  TExportRange piece;
  piece.Plan = &plan_;
  piece.Again = true;
  piece.From = TExportPlace{blocks_[b].Group, blocks_[b].Row};
  if (b + 1 < blocks_.size()) piece.To = TExportPlace{blocks_[b + 1].Group, blocks_[b + 1].Row};
  out_->Text.clear();
  StreamExport(*list_, *sink_, {}, fs_, &piece);
}

const TExportTextLines::Cached& TExportTextLines::BlockText(std::size_t b) {
  for (const Cached& c : cache_)
    if (c.Index == b) return c;
  Cached c;
  c.Index = b;
  if (b == 0) {
    c.Text = first_;
  } else {
    Write(b);
    c.Text = std::move(out_->Text);
    out_->Text = std::string();
  }
  ForBreaks(c.Text, blocks_[b].Skip, [&](std::size_t next) { c.LineStarts.push_back(next); });
  if (cache_.size() >= kCachedBlocks) cache_.pop_back();
  cache_.push_front(std::move(c));
  return cache_.front();
}

std::string_view TExportTextLines::Line(std::int64_t i) {
  line_.clear();
  if (i < 0 || i >= lineCount_ || !list_ || !sink_ || blocks_.empty()) return line_;
  // Until the next build a changed list is read with the old layout (rows
  // gone are left out); changed columns would not fit it.
  if (list_->Options().ExportColumns.size() != columns_) return line_;
  // The block holding the break before line i (line 0: the first block).
  std::size_t b = 0;
  std::int64_t pass = 0;
  if (i > 0) {
    const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), i - 1,
                                     [](std::int64_t v, const Block& block) { return v < block.Breaks; });
    b = static_cast<std::size_t>(it - blocks_.begin()) - 1;
    pass = i - blocks_[b].Breaks;
  }
  for (; b < blocks_.size() && b <= endBlock_; ++b) {
    const Cached& c = BlockText(b);
    const std::size_t end = b == endBlock_ ? std::min(endBytes_, c.Text.size()) : c.Text.size();
    std::size_t from = std::min<std::size_t>(blocks_[b].Skip, c.Text.size());
    if (pass > 0) {
      if (static_cast<std::size_t>(pass) > c.LineStarts.size()) return line_;
      from = c.LineStarts[static_cast<std::size_t>(pass) - 1];
      pass = 0;
    }
    const std::size_t at = std::min(c.Text.find_first_of("\r\n", from), end);
    if (at > from) line_.append(c.Text, from, at - from);
    if (at < c.Text.size() || b == endBlock_) break;
  }
  return line_;
}

}  // namespace qb
