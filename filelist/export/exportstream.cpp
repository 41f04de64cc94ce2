/*
 * Plans the output order of a file list and feeds its rows to a sink. PlanExport decides between
 * grouped and plain order, PlanExportGroups builds the groups with their totals, and StreamExport
 * walks that plan once or twice, filling one reused row buffer through FillExportRow. A measuring
 * pass, where the sink asks for one, comes before Begin, and Finish comes last. TExportTableLayout
 * is a sink that adds caption, heading and separator rows and hands the resulting table rows to
 * callbacks.
 */
#include "filelist/export/exportstream.h"

#include <algorithm>

#include "core/hashtable.h"
#include "core/paths.h"
#include "filelist/columnvalues.h"
#include "filelist/filelistmodel.h"

namespace qb {

namespace {

// Only these columns contribute to a group text; for any other type GetGroupText uses an empty
// part.
bool IsGroupColumn(TFileListViewColumnType t) {
  switch (t) {
    case flvColName: case flvColExt: case flvColType: case flvColPath: case flvColFolder:
    case flvColPathLength: case flvColFolderLevel: case flvColVolumeName:
    case flvColTextEncoding: case flvColTextBOM: case flvColTextEncodingWithBOM:
    case flvColTextLineBreakType: case flvColImageWidth: case flvColImageHeight:
    case flvColImageColorDepth: case flvColImageImgCount: case flvColAudioArtist:
    case flvColAudioTitle: case flvColAudioAlbum: case flvColAudioYear: case flvColAudioGenre:
    case flvColAudioSampleRate: case flvColAudioBitRate: case flvColAudioChannels:
    case flvColVideoWidth: case flvColVideoHeight: case flvColVideoBitrate:
    case flvColDocumentAuthor: case flvColDocumentTitle: case flvColAttributeHidden:
    case flvColAttributeReadOnly: case flvColAttributeRating: case flvColCombinedWidth:
    case flvColCombinedHeight: case flvColStatus:
      return true;
    default: return false;
  }
}

// A bucket count near the item count keeps chains short when every item
// forms its own group (grouping by name or path).
std::uint32_t GroupBuckets(std::size_t items) {
  // The smallest prime not below the item count is taken: 3000 items get 16411 buckets. Beyond
  // 4194319 items the last prime is used and chains grow longer.
  static constexpr std::uint32_t kPrimes[] = {263, 2053, 16411, 131101, 1048583, 4194319};
  for (auto p : kPrimes)
    if (p >= items) return p;
  return kPrimes[std::size(kPrimes) - 1];
}

}  // namespace

std::string GetExportCellText(const TFileListModel& list, std::int32_t index,
                              TFileListViewColumnType columnType, bool groupText,
                              const FormatSettings& fs) {
  // The range test relies on flvColName and flvColStatus being the ends of the exportable column
  // types.
  if (columnType < flvColName || columnType > flvColStatus) return std::string();
  return FormatColumnValue(columnType, ColumnValue(list, index, columnType),
                           ExportTextOptions(list, fs, groupText));
}

std::string GetGroupText(const TFileListModel& list, std::int32_t index,
                         const FormatSettings& fs) {
  std::string text;
  for (const auto column : list.Options().GroupingColumns) {
    // Only the text so far is trimmed, never the last part: an empty last
    // part leaves a trailing " > " and A, "", B gives "A > > B".
    text = Trim(text);
    const std::string part =
        IsGroupColumn(column) ? GetExportCellText(list, index, column, true, fs) : std::string();
    // While the text is empty a part replaces it without a separator, so leading empty parts
    // vanish: "" followed by B gives "B".
    text = text.empty() ? part : text + " > " + part;
  }
  return text;
}

// The caller reuses row and links from item to item, so every cell is either set or cleared here;
// a skipped one would show the previous item's text or link. Both arrays must already have one
// entry per export column.
void FillExportRow(const TFileListModel& list, std::size_t item, TStrArray& row, TStrArray* links,
                   const FormatSettings& fs) {
  const std::size_t n = list.Options().ExportColumns.size();
  for (std::size_t c = 0; c < n; ++c) {
    const auto type = list.Options().ExportColumns[c].ColumnType;
    if (type < flvColName || type > flvColStatus) {
      row[c].clear();
      if (links) (*links)[c].clear();
      continue;
    }
    row[c] = GetExportCellText(list, static_cast<std::int32_t>(item), type, false, fs);
    if (links) {
      if (type == flvColName)
        (*links)[c] = list.Items()[item].FullPath;
      else
        (*links)[c].clear();
    }
  }
}

// Group texts are computed once per item, then a copy is sorted and reduced to distinct texts,
// which fixes the group order. The second walk runs in list order, so items inside a group keep
// the order of the list.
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
  // With GroupOrder 2 and texts B, A, B, B becomes group 0 and A group 1, and the second B is
  // skipped; items 0 and 2 then land in group 0.
  for (auto& t : order) {
    if (index.Contains(t)) continue;
    index.Put(t, static_cast<std::int32_t>(groups.size()));
    // The move empties the entry in order only; itemTexts must stay intact for the lookups below.
    groups.emplace_back().Text = std::move(t);
  }
  for (std::size_t i = 0; i < items; ++i) {
    // Each item text was put into the index through order, so the -1 default does not occur.
    const auto gi = index.GetValue(itemTexts[i], -1);
    auto& g = groups[static_cast<std::size_t>(gi)];
    const auto& item = list.Items()[i];
    ++g.FileCount;
    g.TotalSize += item.Size;
    // An item without this kind of information yields a null pointer and adds nothing to these
    // totals.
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

// The result borrows list and groups by pointer, so both must outlive its use by the sink.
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

TExportPlan PlanExport(const TFileListModel& list, const FormatSettings& fs) {
  TExportPlan plan;
  // Grouping switched on without a grouping column counts as ungrouped. THtmlSink tests the same
  // condition for itself, so the two must stay in step.
  plan.Grouped = list.Options().GroupingOn && !list.Options().GroupingColumns.empty();
  plan.Items = list.Items().size();
  if (plan.Grouped) plan.Groups = PlanExportGroups(list, fs);
  return plan;
}

// The nested lambdas share done and written: done counts rows over both passes for progress,
// written counts the items given to Row for the limit.
bool StreamExport(const TFileListModel& list, TExportSink& sink, const TExportProgress& progress,
                  const FormatSettings& fs, const TExportRange* range) {
  // Holds the plan when the caller brought none; it lives as long as the call because plan points
  // at it.
  TExportPlan planned;
  const TExportPlan* plan = range ? range->Plan : nullptr;
  if (!plan) {
    planned = PlanExport(list, fs);
    plan = &planned;
  }
  // From and To count only for a repeated range, At only for a whole stream.
  const bool again = range && range->Again;
  const TExportPlace from = again ? range->From : TExportPlace{};
  const std::optional<TExportPlace> to = again ? range->To : std::nullopt;
  const auto& at = range && !again ? range->At : std::function<void(const TExportPlace&)>();
  const bool grouped = plan->Grouped;
  // An ungrouped list is walked as a single group 0 holding every item, so one loop serves both
  // forms.
  const std::size_t groupCount = grouped ? plan->Groups.size() : 1;
  const std::size_t n = list.Options().ExportColumns.size();
  // A repeated range skips measuring, since its sink has already measured the whole list.
  const int passes = !again && sink.Passes() == 2 ? 2 : 1;
  const bool withLinks = sink.WantsNameLinks();
  const std::int64_t limit = again ? -1 : sink.RowLimit();
  // A capped writing pass ends early, and so does its progress.
  const auto items = static_cast<std::int64_t>(plan->Items);
  // The measuring pass ignores the limit: 5000 items in two passes with a limit of 100 give a
  // total of 5100.
  const std::int64_t total = (passes == 2 ? items : 0) + (limit >= 0 ? std::min(limit, items) : items);
  // At least 1, since the row lambda takes a remainder by it.
  const std::int64_t step = std::max<std::int64_t>(1, sink.ProgressStep());
  const TExportProgress& report = again ? TExportProgress() : progress;
  std::int64_t done = 0;
  TStrArray cells(n), links(withLinks ? n : 0);
  std::int64_t written = 0;
  const auto full = [&](bool measure) { return !measure && limit >= 0 && written >= limit; };
  // To is exclusive: with To at group 1, row 2, the rows of group 0 and rows 0 and 1 of group 1
  // pass, and row 2 stops the walk.
  const auto before = [&](std::size_t g, std::size_t r) {
    return !to || g < static_cast<std::size_t>(to->Group) ||
           (g == static_cast<std::size_t>(to->Group) && r < static_cast<std::size_t>(to->Row));
  };
  // One pass over the rows in output order, measuring or writing.
  const auto pass = [&](bool measure, TExportPlace start) {
    const auto row = [&](std::size_t i) {
      // Reports come before a row is filled and not at 0. A false answer ends the pass, and
      // StreamExport then returns without calling Finish.
      if (report && done % step == 0 && done > 0 && !report(done, total)) return false;
      ++done;
      // Progress lets the event loop turn: an entry gone meanwhile is
      // left out rather than read beyond the list.
      if (i >= list.Items().size()) return true;
      FillExportRow(list, i, cells, withLinks ? &links : nullptr, fs);
      // The row only refers to cells and links, which the next item overwrites, so a sink must
      // copy what it wants to keep.
      const TExportRow r{cells, withLinks ? &links : nullptr, static_cast<std::int32_t>(i)};
      if (measure) {
        sink.Measure(r);
      } else {
        sink.Row(r);
        ++written;
      }
      return true;
    };
    auto r = static_cast<std::size_t>(start.Row);
    // The starting row applies to the first group only; later groups begin at 0.
    for (auto g = static_cast<std::size_t>(start.Group); g < groupCount; ++g, r = 0) {
      const TFileListViewExportGroup* group = grouped ? &plan->Groups[g] : nullptr;
      const std::size_t rows = group ? group->ItemIndexes.size() : plan->Items;
      bool capped = false;
      for (; r < rows; ++r) {
        if (!before(g, r) || (capped = full(measure))) break;
        if (at && !measure) at(TExportPlace{static_cast<std::int32_t>(g), static_cast<std::int32_t>(r)});
        // A group opens with its first row, not ahead of it. A limit reached exactly between two
        // groups therefore opens no empty one, and a range resumed mid-group does not repeat the
        // heading.
        if (group && r == 0) {
          if (measure)
            sink.MeasureGroup(*group);
          else
            sink.GroupStart(*group);
        }
        if (!row(group ? static_cast<std::size_t>(group->ItemIndexes[r]) : r)) return false;
      }
      // A range ending inside a group leaves it open for the next piece;
      // a capped preview closes the groups it started.
      const bool stopped = r < rows;
      // r > 0 tells whether the group was opened when the cap struck. With a limit of 3 and groups
      // of 3 and 2 rows, the first closes normally and the second, capped at r = 0, gets no
      // GroupEnd.
      if (group && !measure && r > 0 && (!stopped || capped)) sink.GroupEnd(*group);
      if (stopped) break;
    }
    return true;
  };
  if (passes == 2 && !pass(true, TExportPlace{})) return false;
  if (!again) sink.Begin(MakeExportBegin(list, grouped ? &plan->Groups : nullptr));
  if (!pass(false, from)) return false;
  // A piece that stops at To leaves the sink unfinished; only one running to the end calls Finish.
  if (again) return to || sink.Finish();
  if (report && !report(total, total)) return false;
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

// scratch_ borrows its first cell for the group text and is cleared again, because GroupStart uses
// the same array as the empty row between groups.
void TExportTableLayout::MeasureGroup(const TFileListViewExportGroup& g) {
  if (groupHeaders_ && columns_ > 0) {
    scratch_[0] = g.Text;
    OnMeasure(scratch_);
    scratch_[0].clear();
  }
  if (groupCaptions_) OnMeasure(captionRow_);
}

// Announces the full table size before any row. Ten items in three groups with both heading rows
// give 10 + 3 * 2 + 2 = 18, the last 2 being the separators. An ungrouped caption is measured
// here, before OnBegin, since MeasureGroup is not called for such a list.
void TExportTableLayout::Begin(const TExportBegin& b) {
  std::int64_t rows = b.ItemCount;
  if (!b.Grouped) {
    if (captions_) {
      ++rows;
      if (OnMeasure) OnMeasure(captionRow_);
    }
  } else {
    const std::int64_t perGroup = (groupHeaders_ ? 1 : 0) + (groupCaptions_ ? 1 : 0);
    rows += b.GroupCount * perGroup + std::max<std::int64_t>(b.GroupCount - 1, 0);
  }
  if (OnBegin) OnBegin(rows, columns_);
  if (!b.Grouped && captions_) Hand(captionRow_, withLinks_ ? &noLinks_ : nullptr);
}

// Counts table rows, including captions, headings and separators, whereas the stream's limit
// counts items. The surplus the stream still sends is dropped here.
void TExportTableLayout::Hand(const TStrArray& cells, const TStrArray* links) {
  if (Limit >= 0 && handed_ >= Limit) return;
  ++handed_;
  OnRow(cells, links);
}

// The order of the rows and the options that add them must match the count made in Begin. Without
// columns the heading is still handed on, as an empty row, to keep that count true.
void TExportTableLayout::GroupStart(const TFileListViewExportGroup& g) {
  const TStrArray* links = withLinks_ ? &noLinks_ : nullptr;
  if (groups_++ > 0) Hand(scratch_, links);
  if (groupHeaders_) {
    if (columns_ > 0) scratch_[0] = g.Text;
    Hand(scratch_, links);
    if (columns_ > 0) scratch_[0].clear();
  }
  if (groupCaptions_) Hand(captionRow_, links);
}

void TExportTableLayout::Row(const TExportRow& r) { Hand(r.Cells, r.Links); }

}  // namespace qb
