#include "filelist/textlines.h"

#include <algorithm>
#include <utility>

#include "core/textfile.h"
#include "core/utf8.h"
#include "filelist/filelistmodel.h"
#include "filelist/textexport.h"

namespace qb {
namespace {

constexpr std::size_t kCachedBlocks = 4;
constexpr std::int64_t kProgressStep = 1000;

bool IsTrimmedBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

enum class TStep { kAt, kGroupStart, kRow, kGroupEnd };

// The rows in output order from position (g, r) up to (g1, r1), not
// included: visit(kAt, g, r) before each row (and before its group's
// start), kGroupStart and kGroupEnd around a group's rows (grouped lists),
// kRow with the item. Ungrouped, the items are the rows of group 0. False
// when visit stopped it.
template <typename Visit>
bool WalkRows(const TFileListViewExportGroupArray* groups, std::size_t items, std::size_t g,
              std::size_t r, std::size_t g1, std::size_t r1, Visit&& visit) {
  const std::size_t count = groups ? groups->size() : 1;
  for (; g < count && (g < g1 || (g == g1 && r < r1)); ++g, r = 0) {
    const std::size_t n = groups ? (*groups)[g].ItemIndexes.size() : items;
    for (; r < n && (g < g1 || r < r1); ++r) {
      if (!visit(TStep::kAt, g, r)) return false;
      if (r == 0 && groups && !visit(TStep::kGroupStart, g, 0)) return false;
      const std::size_t item = groups ? static_cast<std::size_t>((*groups)[g].ItemIndexes[r]) : r;
      if (!visit(TStep::kRow, g, item)) return false;
    }
    if (r < n) break;
    if (groups && !visit(TStep::kGroupEnd, g, 0)) return false;
  }
  return true;
}

// Line breaks as the view counts them: LF, CR LF or a lone CR. A block
// starts after a whole break (the writers put CR LF in one piece).
template <typename OnBreak>
void ForBreaks(std::string_view s, std::size_t from, OnBreak&& onBreak) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] != '\r' && s[i] != '\n') continue;
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    onBreak(i + 1);
  }
}

}  // namespace

TExportTextLines::TExportTextLines() = default;
TExportTextLines::~TExportTextLines() = default;

void TExportTextLines::Reset() {
  cache_.clear();
  sink_.reset();  // before the text it writes into
  out_.reset();
  groups_.clear();
  blocks_.clear();
  first_.clear();
  begin_ = TExportBegin();
  items_ = columns_ = endBlock_ = endBytes_ = 0;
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
  // The text is taken a block at a time: no room is kept for the rest.
  out_->RowLimit = 0;
  const TFileListModel& list = *list_;
  sink_ = MakeExportTextSink(list, mode_, *out_, isolate, false, fs_, codePage_);
  if (!sink_) return true;
  trim_ = ExportTextTrimsBlanks(list, mode_);
  const bool grouped = list.Options().GroupingOn && !list.Options().GroupingColumns.empty();
  groups_ = grouped ? PlanExportGroups(list, fs_) : TFileListViewExportGroupArray();
  items_ = list.Items().size();
  columns_ = list.Options().ExportColumns.size();
  const TFileListViewExportGroupArray* groups = grouped ? &groups_ : nullptr;
  const bool links = sink_->WantsNameLinks();
  cells_.assign(columns_, std::string());
  links_.assign(links ? columns_ : 0, std::string());

  const int passes = sink_->Passes() == 2 ? 2 : 1;
  const auto total = static_cast<std::int64_t>(items_) * passes;
  std::int64_t done = 0;
  const auto step = [&] {
    if (progress && done % kProgressStep == 0 && done > 0 && !progress(done, total)) return false;
    ++done;
    return true;
  };
  // Progress lets the event loop turn: an entry gone meanwhile is left
  // out rather than read beyond the list.
  const auto row = [&](std::size_t item) {
    if (item >= list.Items().size()) return false;
    FillExportRow(list, item, cells_, links ? &links_ : nullptr, fs_);
    return true;
  };
  const auto rowOf = [&](std::size_t item) {
    return TExportRow{cells_, links ? &links_ : nullptr, static_cast<std::int32_t>(item)};
  };
  const std::size_t all = groups ? groups_.size() : 1;
  if (passes == 2 &&
      !WalkRows(groups, items_, 0, 0, all, 0, [&](TStep s, std::size_t g, std::size_t i) {
        if (s == TStep::kGroupStart) sink_->MeasureGroup(groups_[g]);
        if (s != TStep::kRow) return true;
        if (!step()) return false;
        if (row(i)) sink_->Measure(rowOf(i));
        return true;
      }))
    return false;

  // The writing pass: every block's text is counted and dropped, the
  // first kept.
  blocks_.clear();
  blocks_.reserve(items_ / static_cast<std::size_t>(std::max<std::int64_t>(1, BlockRows)) + 1);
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
    for (std::size_t i = from; i < t.size(); ++i)
      if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) units += static_cast<unsigned char>(t[i]) >= 0xF0 ? 2 : 1;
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
  sink_->Begin(begin_ = MakeExportBegin(list, groups));
  if (!WalkRows(groups, items_, 0, 0, all, 0, [&](TStep s, std::size_t g, std::size_t i) {
        switch (s) {
          case TStep::kAt:
            if (rows > 0 && rows % std::max<std::int64_t>(1, BlockRows) == 0) {
              cut();
              blocks_.push_back(Block{breaks, static_cast<std::int32_t>(g), static_cast<std::int32_t>(i), 0});
            }
            return true;
          case TStep::kGroupStart: sink_->GroupStart(groups_[g]); return true;
          case TStep::kGroupEnd: sink_->GroupEnd(groups_[g]); return true;
          case TStep::kRow:
            if (!step()) return false;
            ++rows;
            if (row(i)) sink_->Row(rowOf(i));
            return true;
        }
        return true;
      }))
    return false;
  if (progress && !progress(total, total)) return false;
  sink_->Finish();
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
  const TFileListModel& list = *list_;
  const bool grouped = begin_.Grouped;
  const TFileListViewExportGroupArray* groups = grouped ? &groups_ : nullptr;
  const Block& from = blocks_[b];
  const bool last = b + 1 == blocks_.size();
  const std::size_t g1 = last ? (grouped ? groups_.size() : 1) : static_cast<std::size_t>(blocks_[b + 1].Group);
  const std::size_t r1 = last ? 0 : static_cast<std::size_t>(blocks_[b + 1].Row);
  const bool links = !links_.empty();
  out_->Text.clear();
  WalkRows(groups, items_, static_cast<std::size_t>(from.Group), static_cast<std::size_t>(from.Row), g1, r1,
           [&](TStep s, std::size_t g, std::size_t i) {
             if (s == TStep::kGroupStart) sink_->GroupStart(groups_[g]);
             if (s == TStep::kGroupEnd) sink_->GroupEnd(groups_[g]);
             if (s == TStep::kRow && i < list.Items().size()) {
               FillExportRow(list, i, cells_, links ? &links_ : nullptr, fs_);
               sink_->Row(TExportRow{cells_, links ? &links_ : nullptr, static_cast<std::int32_t>(i)});
             }
             return true;
           });
  if (last) sink_->Finish();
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
  // A page that lacks some of the line's characters: the line as the file
  // holds it, each lost character its "?", so the columns line up.
  if (codePage_ != cpUTF8 && CountUnencodableChars(line_, codePage_) > 0)
    line_ = DecodeText(EncodeText(line_, codePage_, false), codePage_);
  return line_;
}

}  // namespace qb
