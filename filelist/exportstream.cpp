/*
 * Drives an export as a series of events: StreamExport plans the groups, lets a two-pass sink
 * measure the rows, then calls Begin, the rows with their group starts and ends, and Finish.
 * TExportTableLayout turns such events into flat table rows, adding captions, group headings and
 * blank separators through its callbacks. The row total it announces in Begin has to agree with
 * the rows GroupStart adds.
 */
#include "filelist/exportstream.h"

#include <algorithm>

#include "core/hashtable.h"
#include "filelist/columnvalues.h"
#include "filelist/filelistmodel.h"

namespace qb {

namespace {

// A bucket count near the item count keeps chains short when every item
// forms its own group (grouping by name or path).
std::uint32_t GroupBuckets(std::size_t items) {
  // Ascending, so the first size not below the item count is taken: 3000 items give 16411, none
  // give 263. Beyond the last size the table stays at 4194319 buckets and its chains grow.
  static constexpr std::uint32_t kPrimes[] = {263, 2053, 16411, 131101, 1048583, 4194319};
  for (auto p : kPrimes)
    if (p >= items) return p;
  return kPrimes[std::size(kPrimes) - 1];
}

}  // namespace

// Each item's group text is computed once; a sorted copy fixes the group order and the table maps
// a text to its group's position. Any GroupOrder but 0 and 1 leaves groups in order of first
// appearance.
TFileListViewExportGroupArray PlanExportGroups(const TFileListModel& list,
                                               const FormatSettings& fs) {
  TFileListViewExportGroupArray groups;
  const std::size_t items = list.Items().size();
  TStrArray itemTexts;
  itemTexts.reserve(items);
  for (std::size_t i = 0; i < items; ++i)
    itemTexts.push_back(GetGroupText(list, static_cast<std::int32_t>(i), fs));
  TStrArray order = itemTexts;
  if (list.Options().GroupOrder == 0)
    SortStrArray(order);
  else if (list.Options().GroupOrder == 1)
    SortStrArrayDescending(order);
  TStrIntHashTable index(GroupBuckets(items));
  for (auto& t : order) {
    if (index.Contains(t)) continue;
    // The position is taken before the group is appended, and the text is stored as key before it
    // is moved from.
    index.Put(t, static_cast<std::int32_t>(groups.size()));
    groups.emplace_back().Text = std::move(t);
  }
  // Walks the items in list order, so the indexes within a group ascend whatever the order of the
  // groups.
  for (std::size_t i = 0; i < items; ++i) {
    // Each item text also went through order, so its group exists; -1 would not be a usable index.
    const auto gi = index.GetValue(itemTexts[i], -1);
    auto& g = groups[static_cast<std::size_t>(gi)];
    const auto& item = list.Items()[i];
    ++g.FileCount;
    g.TotalSize += item.Size;
    if (const auto* t = InfoOf<TFileListViewTextInfo>(list, item)) {
      g.TotalLines += t->Lines;
      g.TotalChars += t->Chars;
      g.TotalWords += t->Words;
    }
    if (const auto* a = InfoOf<TFileListViewAudioInfo>(list, item)) g.TotalDuration += a->DurationExact;
    if (const auto* v = InfoOf<TFileListViewVideoInfo>(list, item)) g.TotalDuration += v->DurationExact;
    g.ItemIndexes.push_back(static_cast<std::int32_t>(i));
  }
  return groups;
}

// A null groups means an ungrouped export, while an empty array still counts as grouped. The
// result points to list and groups, so both must outlive its use.
TExportBegin MakeExportBegin(const TFileListModel& list,
                             const TFileListViewExportGroupArray* groups) {
  TExportBegin b;
  b.List = &list;
  b.Columns = GetExportColumnFormatInfos(list);
  b.Grouped = groups != nullptr;
  b.ItemCount = static_cast<std::int64_t>(list.Items().size());
  b.GroupCount = groups ? static_cast<std::int64_t>(groups->size()) : 0;
  b.Groups = groups;
  return b;
}

// Returns false when progress cancels, otherwise what Finish returns. After a cancel neither
// Finish nor a pending GroupEnd is called.
bool StreamExport(const TFileListModel& list, TExportSink& sink, const TExportProgress& progress,
                  const FormatSettings& fs) {
  const std::size_t n = list.Options().ExportColumns.size();
  const std::size_t items = list.Items().size();
  const bool grouped = list.Options().GroupingOn && !list.Options().GroupingColumns.empty();
  TFileListViewExportGroupArray groups;
  if (grouped) groups = PlanExportGroups(list, fs);
  const int passes = sink.Passes() == 2 ? 2 : 1;
  const bool withLinks = sink.WantsNameLinks();
  // Both passes count: 10 items in two passes make 20 steps.
  const auto total = static_cast<std::int64_t>(items) * passes;
  // At least 1, as it is the divisor in the progress test.
  const std::int64_t step = std::max<std::int64_t>(1, sink.ProgressStep());
  std::int64_t done = 0;
  // Reused for each row, so a sink must copy whatever it keeps past the call.
  TStrArray cells(n), links(withLinks ? n : 0);
  const std::int64_t limit = sink.RowLimit();
  std::int64_t written = 0;
  // A negative limit means no limit and 0 writes no rows. Measuring ignores it, so widths come
  // from all rows.
  const auto full = [&](bool measure) { return !measure && limit >= 0 && written >= limit; };
  // One pass over the rows in output order; measuring or writing.
  const auto pass = [&](bool measure) {
    const auto row = [&](std::size_t i) {
      if (progress && done % step == 0 && done > 0 && !progress(done, total)) return false;
      ++done;
      // Progress lets the event loop turn: an entry gone meanwhile is
      // left out rather than read beyond the list.
      if (i >= list.Items().size()) return true;
      FillExportRow(list, i, cells, withLinks ? &links : nullptr, fs);
      const TExportRow r{cells, withLinks ? &links : nullptr, static_cast<std::int32_t>(i)};
      if (measure) {
        sink.Measure(r);
      } else {
        sink.Row(r);
        ++written;
      }
      return true;
    };
    if (!grouped) {
      for (std::size_t i = 0; i < items && !full(measure); ++i)
        if (!row(i)) return false;
      return true;
    }
    for (const auto& g : groups) {
      if (full(measure)) break;
      if (measure)
        sink.MeasureGroup(g);
      else
        sink.GroupStart(g);
      for (const auto i : g.ItemIndexes) {
        if (full(measure)) break;
        if (!row(static_cast<std::size_t>(i))) return false;
      }
      // Also reached when the limit stops a group midway, so a started group is closed.
      if (!measure) sink.GroupEnd(g);
    }
    return true;
  };
  if (passes == 2 && !pass(true)) return false;
  // Comes after measuring, so the sink knows its sizes here. The groups are local and end with
  // this function.
  sink.Begin(MakeExportBegin(list, grouped ? &groups : nullptr));
  if (!pass(false)) return false;
  if (progress && !progress(total, total)) return false;
  return sink.Finish();
}

TExportTableLayout::TExportTableLayout(const TFileListModel& list, bool withCaptions,
                                       bool withGroupCaptions, bool withLinks)
    : captions_(withCaptions && list.Options().ExportFormatInfo.ColumnHeaders),
      groupCaptions_(withGroupCaptions && list.Options().ExportFormatInfo.GroupColumnHeaders),
      groupHeaders_(list.Options().ExportFormatInfo.GroupHeaders),
      withLinks_(withLinks),
      columns_(list.Options().ExportColumns.size()),
      captionRow_(columns_),
      scratch_(columns_),
      noLinks_(columns_) {
  if (captions_ || groupCaptions_) {
    const auto infos = GetExportColumnFormatInfos(list);
    for (std::size_t c = 0; c < columns_; ++c) captionRow_[c] = infos[c].Caption;
  }
}

// Measures the same rows GroupStart will write. OnMeasure must be set for a measuring pass.
void TExportTableLayout::MeasureGroup(const TFileListViewExportGroup& g) {
  if (groupHeaders_ && columns_ > 0) {
    scratch_[0] = g.Text;
    OnMeasure(scratch_);
    // scratch_ must be blank again, because GroupStart also writes it as the separator row.
    scratch_[0].clear();
  }
  if (groupCaptions_) OnMeasure(captionRow_);
}

void TExportTableLayout::Begin(const TExportBegin& b) {
  std::int64_t rows = b.ItemCount;
  if (!b.Grouped) {
    if (captions_) {
      ++rows;
      if (OnMeasure) OnMeasure(captionRow_);
    }
  } else {
    const std::int64_t perGroup = (groupHeaders_ ? 1 : 0) + (groupCaptions_ ? 1 : 0);
    // One blank row between groups: 10 items in 3 groups with heading and captions give 10 + 3 * 2
    // + 2 = 18. The max keeps zero groups from subtracting a row.
    rows += b.GroupCount * perGroup + std::max<std::int64_t>(b.GroupCount - 1, 0);
  }
  if (OnBegin) OnBegin(rows, columns_);
  if (!b.Grouped && captions_) OnRow(captionRow_, withLinks_ ? &noLinks_ : nullptr);
}

void TExportTableLayout::GroupStart(const TFileListViewExportGroup& g) {
  const TStrArray* links = withLinks_ ? &noLinks_ : nullptr;
  // No separator before the first group. Begin does not reset groups_, so a layout serves one
  // export.
  if (groups_++ > 0) OnRow(scratch_, links);
  if (groupHeaders_) {
    if (columns_ > 0) scratch_[0] = g.Text;
    // Written even without columns, since Begin counted it.
    OnRow(scratch_, links);
    if (columns_ > 0) scratch_[0].clear();
  }
  if (groupCaptions_) OnRow(captionRow_, links);
}

void TExportTableLayout::Row(const TExportRow& r) { OnRow(r.Cells, r.Links); }

}  // namespace qb
