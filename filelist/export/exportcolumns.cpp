/*
 * Builds what an export shows around its rows: a format record and a specification for each
 * exported column, and a summary line for the whole list or for one group. Both summary lines come
 * from one helper and differ only in whose counters they pass, the list's totals or the group's.
 * The options in ExportFormatInfo decide which parts appear, so the list and its groups follow the
 * same choice.
 */
#include "filelist/export/exportcolumns.h"

#include <algorithm>

#include "core/datetime.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/spreadsheet/columnspec.h"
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

TFileListViewExportColumnFormatInfoArray GetExportColumnFormatInfos(const TFileListModel& list) {
  TFileListViewExportColumnFormatInfoArray infos;
  infos.reserve(list.Options().ExportColumns.size());
  // A type outside the catalogue gets a default record instead of being skipped, so entry i here
  // still belongs to ExportColumns[i] and the specifications keep one column per export column.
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

// Looks at the options only. True does not promise text: with just InfoLineCount on and no lines
// counted, GetInfoLine still returns "".
bool HasInfoLines(const TFileListModel& list) {
  const auto& e = list.Options().ExportFormatInfo;
  return e.InfoNumber || e.InfoSize || e.InfoDuration || e.InfoLineCount || e.InfoCharCount ||
         e.InfoWordCount;
}

namespace {
// The five counters share one type, so a swapped pair compiles unnoticed. The order is lines,
// chars, words, while TFileListViewExportGroup declares words before chars.
std::string InfoLineOf(const TFileListModel& list, std::int64_t count, std::int64_t size,
                       std::int64_t lines, std::int64_t chars, std::int64_t words,
                       double duration, const FormatSettings& fs) {
  const auto& e = list.Options().ExportFormatInfo;
  const auto& s = list.StrRes();
  TStrArray parts;
  if (e.InfoNumber) parts.push_back(CountText(s.StrFile, s.StrFiles, "File", "Files", count));
  if (e.InfoSize) parts.push_back(FormatSizeAuto(size, fs));
  // Number and size appear even at zero; the parts from here on are dropped at zero. With number,
  // lines and characters on, 12 files, 0 lines and 40 characters give "12 Files - 40 Characters"
  // in English.
  if (e.InfoLineCount && lines > 0)
    parts.push_back(CountText(s.StrLine, s.StrLines, "Line", "Lines", lines));
  if (e.InfoCharCount && chars > 0)
    parts.push_back(CountText(s.StrCharacter, s.StrCharacters, "Character", "Characters", chars));
  if (e.InfoWordCount && words > 0)
    parts.push_back(CountText(s.StrWord, s.StrWords, "Word", "Words", words));
  if (e.InfoDuration && duration > 0) {
    // The duration is a single sum, so one of the three options is enough to show it with
    // milliseconds.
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

}  // namespace

std::string GetInfoLine(const TFileListModel& list, const FormatSettings& fs) {
  const TFileListTotals& t = list.Entries().Totals();
  return InfoLineOf(list, list.GetItemCount(), t.Size, t.Lines, t.Chars, t.Words,
                    t.Duration.Value(), fs);
}

std::string GetGroupInfoLine(const TFileListModel& list, const TFileListViewExportGroup& g,
                             const FormatSettings& fs) {
  return InfoLineOf(list, g.FileCount, g.TotalSize, g.TotalLines, g.TotalChars, g.TotalWords,
                    g.TotalDuration, fs);
}

}  // namespace qb
