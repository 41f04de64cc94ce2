/*
 * Works out the column setup and the summary lines for an export of the file list. Column formats
 * are looked up per export column, and the spreadsheet column specifications are made from those
 * formats, so both keep the order and number of the export columns. A summary of the whole list
 * first adds up the entries' numbers, while a group's summary takes the counters the group already
 * carries. Both end in the same formatter and so share part order, wording and separator.
 */
#include "filelist/exporttable.h"

#include <algorithm>

#include "core/datetime.h"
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
  // Only exactly 1 takes the singular, so 0 reads "0 Files". With an empty plural and n = 12, the
  // fallback gives "12 Files".
  const std::string& word = n == 1 ? singular : plural;
  const char* fallback = n == 1 ? englishSingular : englishPlural;
  return std::to_string(n) + " " + (word.empty() ? std::string(fallback) : word);
}

}  // namespace

TFileListViewExportColumnFormatInfoArray GetExportColumnFormatInfos(const TFileListModel& list) {
  TFileListViewExportColumnFormatInfoArray infos;
  infos.reserve(list.Options().ExportColumns.size());
  for (const auto& c : list.Options().ExportColumns) {
    const auto t = static_cast<std::int32_t>(c.ColumnType);
    // The type indexes the Columns array, so it is range-checked first. A type outside it still
    // adds a default entry: without that, later formats would slide onto the wrong columns.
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
// Bits to be joined with |: size and duration together are 1 | 4 = 5.
enum : unsigned { kTotalSize = 1, kTotalText = 2, kTotalDuration = 4 };

// The asked totals in one pass: at a million entries each pass is a wait
// the window notices.
TListTotals SumTotals(const TFileListModel& list, unsigned what) {
  TListTotals t;
  // The entry count does not come from here, so a line that shows only the number of files costs
  // no pass.
  if (what == 0) return t;
  for (const auto& item : list.Items()) {
    t.size += item.Size;
    if (what & kTotalText)
      if (const auto* text = InfoOf<TFileListViewTextInfo>(list, item)) {
        // An entry without text information adds nothing to these three sums.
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

// True means only that a part is asked for. The line itself can still come out empty, as when only
// the word count is on and there are no words.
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
  // Lines, characters, words and duration are dropped at zero, whereas the file count and size
  // appear even then.
  if (e.InfoLineCount && lines > 0)
    parts.push_back(CountText(s.StrLine, s.StrLines, "Line", "Lines", lines));
  if (e.InfoCharCount && chars > 0)
    parts.push_back(CountText(s.StrCharacter, s.StrCharacters, "Character", "Characters", chars));
  if (e.InfoWordCount && words > 0)
    parts.push_back(CountText(s.StrWord, s.StrWords, "Word", "Words", words));
  if (e.InfoDuration && duration > 0) {
    // The duration is one sum over audio and video, so any of the three options switches
    // milliseconds on for it.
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
  // Only the totals the line shows.
  const auto& e = list.Options().ExportFormatInfo;
  // Size and word count give 1 | 2 = 3. Totals not asked for may stay 0, since InfoLineOf checks
  // the same options.
  const unsigned what = (e.InfoSize ? kTotalSize : 0u) |
                        (e.InfoLineCount || e.InfoCharCount || e.InfoWordCount ? kTotalText : 0u) |
                        (e.InfoDuration ? kTotalDuration : 0u);
  const TListTotals t = SumTotals(list, what);
  return InfoLineOf(list, list.GetItemCount(), t.size, t.lines, t.chars, t.words, t.duration, fs);
}

std::string GetGroupInfoLine(const TFileListModel& list, const TFileListViewExportGroup& g,
                             const FormatSettings& fs) {
  // Reads no entries: the group's counters must be filled before the call.
  return InfoLineOf(list, g.FileCount, g.TotalSize, g.TotalLines, g.TotalChars, g.TotalWords,
                    g.TotalDuration, fs);
}

}  // namespace qb
