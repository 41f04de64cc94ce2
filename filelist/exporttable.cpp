#include "filelist/exporttable.h"

#include <algorithm>

#include "core/bignum.h"
#include "core/codepages.h"
#include "core/datetime.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/utf8.h"
#include "filelist/columnvalues.h"
#include "filelist/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/spreadsheet/columnspec.h"
#include "metadata/audio/audioinfo.h"
#include "metadata/text/textinfo.h"

namespace qb {

namespace {

// The list's English texts leave some counting words empty (a list that is
// not language-aware); a bare "12 " would be a plainly wrong summary, so the
// English word stands in.
std::string CountText(const std::string& singular, const std::string& plural,
                      const char* englishSingular, const char* englishPlural, std::int64_t n) {
  const std::string& word = n == 1 ? singular : plural;
  const char* fallback = n == 1 ? englishSingular : englishPlural;
  return std::to_string(n) + " " + (word.empty() ? std::string(fallback) : word);
}

}  // namespace

std::string GetExportCellText(const TFileListModel& list, std::int32_t index,
                              TFileListViewColumnType columnType, bool groupText,
                              const FormatSettings& fs) {
  if (columnType < flvColName || columnType > flvColStatus) return std::string();
  return FormatColumnValue(columnType, ColumnValue(list, index, columnType),
                           ExportTextOptions(list, fs, groupText));
}

TFileListViewExportColumnFormatInfoArray GetExportColumnFormatInfos(const TFileListModel& list) {
  TFileListViewExportColumnFormatInfoArray infos;
  infos.reserve(list.Options().ExportColumns.size());
  for (const auto& c : list.Options().ExportColumns) {
    const auto t = static_cast<std::int32_t>(c.ColumnType);
    if (t >= 0 && t < kFileListViewColumnTypeCount)
      infos.push_back(list.Options().ExportFormatInfo.Columns[static_cast<std::size_t>(t)]);
    else
      infos.emplace_back();
  }
  return infos;
}

std::unique_ptr<TColumnSpecificationObj> GetExportColumnSpecifications(
    const TFileListModel& list) {
  auto spec = std::make_unique<TColumnSpecificationObj>();
  for (const auto& info : GetExportColumnFormatInfos(list))
    spec->AddColumn(csDataStr, csWidthDynamic, 0, AlignmentToCSAlignment(info.Alignment));
  return spec;
}

namespace {
struct TListTotals {
  std::int64_t size = 0, lines = 0, chars = 0, words = 0;
  double duration = 0;
};
enum : unsigned { kTotalSize = 1, kTotalText = 2, kTotalDuration = 4 };

// The asked totals in one pass: at a million entries each pass is a wait
// the window notices.
TListTotals SumTotals(const TFileListModel& list, unsigned what) {
  TListTotals t;
  if (what == 0) return t;
  for (const auto& item : list.Items()) {
    t.size += item.Size;
    if (what & kTotalText)
      if (const auto* text = InfoOf<TFileListViewTextInfo>(list, item)) {
        t.lines += text->Lines;
        t.chars += text->Chars;
        t.words += text->Words;
      }
    if (what & kTotalDuration) {
      if (const auto* a = InfoOf<TFileListViewAudioInfo>(list, item)) t.duration += a->DurationExact;
      if (const auto* v = InfoOf<TFileListViewVideoInfo>(list, item)) t.duration += v->DurationExact;
    }
  }
  return t;
}
}  // namespace

bool HasInfoLines(const TFileListModel& list) {
  const auto& e = list.Options().ExportFormatInfo;
  return e.InfoNumber || e.InfoSize || e.InfoDuration || e.InfoLineCount || e.InfoCharCount ||
         e.InfoWordCount;
}

namespace {
std::string InfoLineOf(const TFileListModel& list, std::int64_t count, std::int64_t size,
                       std::int64_t lines, std::int64_t chars, std::int64_t words,
                       double duration, const FormatSettings& fs) {
  const auto& e = list.Options().ExportFormatInfo;
  const auto& s = list.StrRes();
  TStrArray parts;
  if (e.InfoNumber) parts.push_back(CountText(s.StrFile, s.StrFiles, "File", "Files", count));
  if (e.InfoSize) parts.push_back(FormatSizeAuto(size, fs));
  if (e.InfoLineCount && lines > 0)
    parts.push_back(CountText(s.StrLine, s.StrLines, "Line", "Lines", lines));
  if (e.InfoCharCount && chars > 0)
    parts.push_back(CountText(s.StrCharacter, s.StrCharacters, "Character", "Characters", chars));
  if (e.InfoWordCount && words > 0)
    parts.push_back(CountText(s.StrWord, s.StrWords, "Word", "Words", words));
  if (e.InfoDuration && duration > 0) {
    const bool ms = e.AudioDurationMilliseconds || e.VideoDurationMilliseconds ||
                    e.CombinedDurationMilliseconds;
    parts.push_back(FormatSecondsDuration(ms, ":", duration));
  }
  std::string line;
  for (const auto& p : parts) {
    if (!line.empty()) line += " - ";
    line += p;
  }
  return line;
}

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

}  // namespace

std::string GetInfoLine(const TFileListModel& list, const FormatSettings& fs) {
  // Only the totals the line shows.
  const auto& e = list.Options().ExportFormatInfo;
  const unsigned what = (e.InfoSize ? kTotalSize : 0u) |
                        (e.InfoLineCount || e.InfoCharCount || e.InfoWordCount ? kTotalText : 0u) |
                        (e.InfoDuration ? kTotalDuration : 0u);
  const TListTotals t = SumTotals(list, what);
  return InfoLineOf(list, list.GetItemCount(), t.size, t.lines, t.chars, t.words, t.duration, fs);
}

std::string GetGroupInfoLine(const TFileListModel& list, const TFileListViewExportGroup& g,
                             const FormatSettings& fs) {
  return InfoLineOf(list, g.FileCount, g.TotalSize, g.TotalLines, g.TotalChars, g.TotalWords,
                    g.TotalDuration, fs);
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
    text = text.empty() ? part : text + " > " + part;
  }
  return text;
}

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

bool GetExportGroups(const TFileListModel& list, std::int32_t target,
                     TFileListViewExportGroupArray& groups, std::vector<TStrArray2D>* links,
                     const TExportProgress& progress, const FormatSettings& fs) {
  groups = PlanExportGroups(list, fs);
  if (links) links->clear();
  const std::size_t n = list.Options().ExportColumns.size();
  const bool withLinks = links && target == kExportTargetSpreadsheet &&
                         list.Options().ExportFormatInfo.NameLinkSpreadsheet;
  if (links) links->resize(groups.size());
  const auto total = static_cast<std::int64_t>(list.Items().size());
  std::int64_t done = 0;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    auto& g = groups[gi];
    for (const auto i : g.ItemIndexes) {
      if (progress && done % 1000 == 0 && done > 0 && !progress(done, total)) {
        groups.clear();
        if (links) links->clear();
        return false;
      }
      ++done;
      auto& row = g.Rows.emplace_back(n);
      TStrArray* linkRow = links ? &(*links)[gi].emplace_back(n) : nullptr;
      FillExportRow(list, static_cast<std::size_t>(i), row, withLinks ? linkRow : nullptr, fs);
    }
  }
  if (progress && !progress(total, total)) {
    groups.clear();
    if (links) links->clear();
    return false;
  }
  return true;
}

void GroupsToExportTable(const TFileListModel& list, bool withGroupCaptions, TStrArray2D& table,
                         const TFileListViewExportGroupArray& groups,
                         const std::vector<TStrArray2D>* groupLinks, TStrArray2D* links) {
  table.clear();
  if (links) links->clear();
  const auto& e = list.Options().ExportFormatInfo;
  const std::size_t n = list.Options().ExportColumns.size();
  const bool captions = e.GroupColumnHeaders && withGroupCaptions;
  TStrArray captionRow(n);
  if (captions) {
    const auto infos = GetExportColumnFormatInfos(list);
    for (std::size_t c = 0; c < n; ++c) captionRow[c] = infos[c].Caption;
  }
  auto add = [&](TStrArray row) {
    table.push_back(std::move(row));
    if (links) links->emplace_back(n);
  };
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) add(TStrArray(n));
    if (e.GroupHeaders) {
      TStrArray row(n);
      if (n > 0) row[0] = groups[g].Text;
      add(std::move(row));
    }
    if (captions) add(captionRow);
    for (std::size_t r = 0; r < groups[g].Rows.size(); ++r) {
      table.push_back(groups[g].Rows[r]);
      if (links) {
        const bool have = groupLinks && g < groupLinks->size() && r < (*groupLinks)[g].size();
        links->push_back(have ? (*groupLinks)[g][r] : TStrArray(n));
      }
    }
  }
}

bool GetExportTableGrouped(const TFileListModel& list, bool withGroupCaptions,
                           std::int32_t target, TStrArray2D& table, TStrArray2D* links,
                           const TExportProgress& progress, const FormatSettings& fs) {
  TFileListViewExportGroupArray groups;
  std::vector<TStrArray2D> groupLinks;
  if (!GetExportGroups(list, target, groups, links ? &groupLinks : nullptr, progress, fs)) {
    table.clear();
    if (links) links->clear();
    return false;
  }
  GroupsToExportTable(list, withGroupCaptions, table, groups, links ? &groupLinks : nullptr,
                      links);
  return true;
}

namespace {

// The plain table of the first itemLimit items.
bool PlainTable(const TFileListModel& list, bool withCaptions, bool withInfo, std::int32_t target,
                TStrArray2D& table, TStrArray2D* links, const TExportProgress& progress,
                const FormatSettings& fs, std::size_t itemLimit) {
  table.clear();
  if (links) links->clear();
  const auto& e = list.Options().ExportFormatInfo;
  const std::string info = withInfo ? GetInfoLine(list, fs) : std::string();
  const bool captionRow = withCaptions && e.ColumnHeaders;
  const bool infoRow = withInfo && !info.empty();
  const std::size_t n = list.Options().ExportColumns.size();
  const std::size_t items = std::min(list.Items().size(), itemLimit);
  const std::size_t first = captionRow ? 1 : 0;
  const std::size_t rows = items + first + (infoRow ? 1 : 0);
  table.assign(rows, TStrArray(n));
  const bool withLinks =
      links && target == kExportTargetSpreadsheet && e.NameLinkSpreadsheet;
  if (links) links->assign(rows, TStrArray(n));

  if (captionRow) {
    const auto infos = GetExportColumnFormatInfos(list);
    for (std::size_t c = 0; c < n; ++c) table[0][c] = infos[c].Caption;
  }
  const auto total = static_cast<std::int64_t>(items);
  for (std::size_t i = 0; i < items; ++i) {
    if (progress && i % 1000 == 0 && i > 0 && !progress(static_cast<std::int64_t>(i), total)) {
      table.clear();
      if (links) links->clear();
      return false;
    }
    auto& row = table[first + i];
    for (std::size_t c = 0; c < n; ++c) {
      const auto type = list.Options().ExportColumns[c].ColumnType;
      if (type < flvColName || type > flvColStatus) continue;
      row[c] = GetExportCellText(list, static_cast<std::int32_t>(i), type, false, fs);
      if (withLinks && type == flvColName) (*links)[first + i][c] = list.Items()[i].FullPath;
    }
  }
  if (progress && !progress(total, total)) {
    table.clear();
    if (links) links->clear();
    return false;
  }
  // With no columns the row exists but has no cell for the text.
  if (infoRow && n > 0) table.back()[0] = info;
  return true;
}

}  // namespace

bool GetExportTablePlain(const TFileListModel& list, bool withCaptions, bool withInfo,
                         std::int32_t target, TStrArray2D& table, TStrArray2D* links,
                         const TExportProgress& progress, const FormatSettings& fs) {
  return PlainTable(list, withCaptions, withInfo, target, table, links, progress, fs,
                    list.Items().size());
}

bool GetExportTable(const TFileListModel& list, bool withCaptions, bool withInfo,
                    bool withGroupCaptions, std::int32_t target, TStrArray2D& table,
                    TStrArray2D* links, const TExportProgress& progress,
                    const FormatSettings& fs) {
  if (list.Options().GroupingOn && !list.Options().GroupingColumns.empty())
    return GetExportTableGrouped(list, withGroupCaptions, target, table, links, progress, fs);
  return GetExportTablePlain(list, withCaptions, withInfo, target, table, links, progress, fs);
}

bool GetExportTableHead(const TFileListModel& list, std::size_t maxRows, TStrArray2D& table,
                        std::int64_t& totalRows, const TExportProgress& progress,
                        const FormatSettings& fs) {
  totalRows = 0;
  if (list.Options().GroupingOn && !list.Options().GroupingColumns.empty()) {
    if (!GetExportTableGrouped(list, true, kExportTargetOther, table, nullptr, progress, fs))
      return false;
    totalRows = static_cast<std::int64_t>(table.size());
    if (table.size() > maxRows) table.resize(maxRows);
    return true;
  }
  if (!PlainTable(list, false, false, kExportTargetOther, table, nullptr, progress, fs, maxRows))
    return false;
  totalRows = static_cast<std::int64_t>(list.Items().size());
  return true;
}

}  // namespace qb
