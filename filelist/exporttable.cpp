#include "filelist/exporttable.h"

#include <algorithm>

#include "core/bignum.h"
#include "core/codepages.h"
#include "core/hashtable.h"
#include "core/datetime.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/utf8.h"
#include "filelist/filelistmodel.h"
#include "filelist/spreadsheet/columnspec.h"
#include "metadata/audio/audioinfo.h"
#include "metadata/text/textinfo.h"

namespace qb {

namespace {

// An info index selects a record only when it is 0 or more and inside the
// array: a stale index must give an empty cell, not a read past the end.
template <typename Arr>
const typename Arr::value_type* InfoAt(const Arr& arr, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= arr.size()) return nullptr;
  return &arr[static_cast<std::size_t>(index)];
}

std::string WithoutLastExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool EndsWithDelimiter(const std::string& s) {
  return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

// A folder path may be stored with a trailing "/"; its own name is then
// the name part, as for a file.
std::string WithoutTrailingDelimiter(const std::string& path, bool isFolder) {
  if (isFolder && path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

std::string NameCellText(const TFileListViewItem& item, const TFileListViewExportFormatInfo& e) {
  if (e.NameWithExtension) return e.NameWithPath ? item.FullPath : std::string(item.Name());
  std::string text = WithoutLastExtension(item.Name());
  if (e.NameWithPath) return item.FullPath.substr(0, item.NameOffset) + text;
  return text;
}

// A time the file system does not keep (or the list did not read) is 0:
// an empty cell rather than a date of 1899.
std::string FileTimeText(const std::string& format, TDateTime value, std::int64_t unixSeconds,
                         const FormatSettings& fs) {
  if (value == 0 && unixSeconds == 0) return std::string();
  return FormatDateTimeEx(format, value, unixSeconds, fs);
}

std::string FirstCharsText(const std::string& stored, std::int32_t count) {
  std::string text = Trim(NormalizeWhitespace(stored));
  const auto n = static_cast<std::size_t>(std::max<std::int32_t>(count, 0));
  text.resize(utf8::AdvanceChars(text, 0, n));
  return Trim(text);
}

// The list's English texts leave some counting words empty (a list that is
// not language-aware); a bare "12 " would be a plainly wrong summary, so the
// English word stands in.
std::string CountText(const std::string& singular, const std::string& plural,
                      const char* englishSingular, const char* englishPlural, std::int64_t n) {
  const std::string& word = n == 1 ? singular : plural;
  const char* fallback = n == 1 ? englishSingular : englishPlural;
  return std::to_string(n) + " " + (word.empty() ? std::string(fallback) : word);
}

// 2^d as an exact decimal; a depth no real format has (a corrupt header)
// gives "" instead of an overflow.
std::string ColorCountText(std::int32_t depth) {
  if (depth < 0 || depth > 128) return std::string();
  return ConvertNumberBase("1" + std::string(static_cast<std::size_t>(depth), '0'), 2, 10);
}

std::string ColorDepthText(std::int32_t d, const TFileListViewExportFormatInfo& e,
                           const std::string& colorsWord) {
  switch (e.ImageColorDepthFormat) {
    case 0: return std::to_string(d) + (e.ImageColorDepthUnit ? " bit" : "");
    case 1: {
      std::string n = ColorCountText(d);
      if (n.empty()) return n;
      return e.ImageColorDepthUnit ? n + " " + colorsWord : n;
    }
    case 2:
      switch (d) {
        case 1: return "Monochrom";
        case 15: case 16: return "High Color";
        case 24: return "True Color";
        case 30: case 32: case 36: case 42: case 48: return "Deep Color";
        default: return std::to_string(d) + " bit";
      }
    default: return std::string();
  }
}

// Print sizes: "0" when no size can be computed.
std::string PrintSizeText(double n, double r, double factor, const FormatSettings& fs) {
  if (n <= 0 || r < 1) return "0";
  return FormatFixed(static_cast<long double>(n / r * factor), 2, fs);
}

std::string ResolutionText(std::int32_t r, std::int32_t k, std::int32_t n, std::int32_t format,
                           bool unit, const FormatSettings& fs) {
  if (r == 0) return " ";
  auto suffix = [unit](const char* s) { return unit ? std::string(s) : std::string(); };
  switch (format) {
    case 0:
      if (unit && k == 1) return std::to_string(r) + " dpi";
      if (unit && k == 2) return std::to_string(r) + " dpc";
      if (unit && k != 0) return std::string();
      return std::to_string(r);
    case 1: {
      std::string v = k == 0 || k == 1 ? std::to_string(r)
                      : k == 2         ? std::to_string(RoundHalfEven(r * 2.54))
                                       : std::string();
      return v + suffix(" dpi");
    }
    case 2: {
      std::string v = k == 0 || k == 2 ? std::to_string(r)
                      : k == 1         ? std::to_string(RoundHalfEven(r / 2.54))
                                       : std::string();
      return v + suffix(" dpc");
    }
    case 3: {
      std::string v = k == 0 || k == 1 ? PrintSizeText(n, r, 1, fs)
                      : k == 2         ? PrintSizeText(n, r, 1 / 2.54, fs)
                                       : std::string();
      return v + suffix(" in");
    }
    case 4: {
      std::string v = k == 1             ? PrintSizeText(n, r, 2.54, fs)
                      : k == 0 || k == 2 ? PrintSizeText(n, r, 1, fs)
                                         : std::string();
      return v + suffix(" cm");
    }
    default: return std::string();
  }
}

// "#.##": up to two decimals, trailing zeros and a bare separator dropped
// (0 fps gives "0").
std::string FpsText(double fps, const FormatSettings& fs) {
  std::string t = FormatFixed(static_cast<long double>(fps), 2, fs);
  const auto sep = t.rfind(fs.decimalSeparator);
  if (sep == std::string::npos) return t;
  while (t.size() > sep + fs.decimalSeparator.size() && t.back() == '0') t.pop_back();
  if (t.size() == sep + fs.decimalSeparator.size()) t.resize(sep);
  return t;
}

std::string DurationText(double seconds, bool ms) {
  return FormatSecondsDuration(ms, ":", seconds);
}

}  // namespace

std::string GetPathCellText(const TFileListModel& list, const std::string& fullPath,
                            bool isFolder) {
  const auto& e = list.ExportFormatInfo;
  if (e.PathFormat == 0 && e.PathWithName && e.PathWithExtension) return fullPath;
  const std::string p = WithoutTrailingDelimiter(fullPath, isFolder);
  std::string folder, name, text;
  if (!SplitAtLastBackslash(p, folder, name)) {
    text = p;
  } else {
    std::string base = e.PathFormat == 1 ? GetFolderPathPart(p, -1) : folder;
    if (e.PathWithName) {
      if (!EndsWithDelimiter(base)) base += '/';
      text = base + (e.PathWithExtension ? name : WithoutLastExtension(name));
    } else {
      if (e.PathTrailingDelimiter && !EndsWithDelimiter(base)) base += '/';
      text = std::move(base);
    }
  }
  switch (e.PathFormat) {
    case 2: return GetShortPath(text);
    case 3: return e.PathFromLevel == 0 ? text : GetPathFromLevel(text, e.PathFromLevel);
    case 4: return ShortenPath(text, e.PathMaxLength > 0 ? e.PathMaxLength : 65);
    default: return text;
  }
}

std::string GetTextEncodingCellText(const TFileListModel& list, std::int32_t textInfoIndex) {
  const auto* t = InfoAt(list.TextInfos, textInfoIndex);
  if (!t) return std::string();
  const auto cp = static_cast<std::int32_t>(t->Encoding);
  return list.ExportFormatInfo.TextEncodingOption ? CodePageToShortNameBOM(cp, t->BOM)
                                                  : CodePageToShortName(cp);
}

std::string GetHiddenText(const TFileListModel& list, std::int32_t index) {
  const auto& e = list.ExportFormatInfo;
  return list.Items[static_cast<std::size_t>(index)].Hidden ? e.HiddenYesText : e.HiddenNoText;
}

std::string GetReadOnlyText(const TFileListModel& list, std::int32_t index) {
  const auto& e = list.ExportFormatInfo;
  return list.Items[static_cast<std::size_t>(index)].ReadOnly ? e.ReadOnlyYesText
                                                               : e.ReadOnlyNoText;
}

std::string GetExportCellText(const TFileListModel& list, std::int32_t index,
                              TFileListViewColumnType columnType, bool groupText,
                              const FormatSettings& fs) {
  const auto& item = list.Items[static_cast<std::size_t>(index)];
  const auto& e = list.ExportFormatInfo;
  const auto* folder = InfoAt(list.FolderInfos, item.FolderInfoIndex);
  const auto* text = InfoAt(list.TextInfos, item.TextInfoIndex);
  const auto* attr = InfoAt(list.AttributeInfos, item.AttributeInfoIndex);
  const auto* sums = InfoAt(list.CheckSumInfos, item.CheckSumInfoIndex);
  const auto* img = InfoAt(list.ImageInfos, item.ImageInfoIndex);
  const auto* audio = InfoAt(list.AudioInfos, item.AudioInfoIndex);
  const auto* video = InfoAt(list.VideoInfos, item.VideoInfoIndex);
  const auto* doc = InfoAt(list.DocumentInfos, item.DocumentInfoIndex);
  switch (columnType) {
    case flvColName:
      return groupText ? WithoutLastExtension(item.Name()) : NameCellText(item, e);
    case flvColExt: return item.Ext();
    case flvColType: return list.GetCategoryText(item.Category, groupText);
    case flvColSize:
      return FormatSize(IntToSizeType(e.SizeUnit, sizeTypeBestUnit), e.SizeDecimalPlaces,
                        e.SizeShowUnit, item.Size, e.SizeThousandSeparator, fs);
    case flvColDate: return FormatDateTimeEx(e.DateFormat2, item.Date, item.ModifiedUnix, fs);
    case flvColPath: return GetPathCellText(list, item.FullPath, item.IsFolder);
    case flvColFolder:
      return GetFolderPathPart(WithoutTrailingDelimiter(item.FullPath, item.IsFolder),
                               e.FolderLevel);
    case flvColNumbering: return std::to_string(index + 1);
    case flvColFileCountDirect: return folder ? std::to_string(folder->FileCountDirect) : "";
    case flvColFolderCountDirect: return folder ? std::to_string(folder->FolderCountDirect) : "";
    case flvColFileCountAll: return folder ? std::to_string(folder->FileCountAll) : "";
    case flvColFolderCountAll: return folder ? std::to_string(folder->FolderCountAll) : "";
    case flvColPathLength: return std::to_string(item.PathLength);
    case flvColFolderLevel: return std::to_string(item.PathLevel);
    case flvColFolderDeepness: return folder ? std::to_string(folder->Deepness) : "";
    case flvColVolumeName: {
      const auto* v = InfoAt(list.VolumeInfos, item.VolumeInfoIndex);
      return v ? v->VolumeName : "";
    }
    case flvColDateModified:
      return FileTimeText(e.DateModifiedFormat, item.Modified, item.ModifiedUnix, fs);
    case flvColDateAccessed:
      return FileTimeText(e.DateAccessedFormat, item.Accessed, item.AccessedUnix, fs);
    case flvColDateCreated:
      return FileTimeText(e.DateCreatedFormat, item.Created, item.CreatedUnix, fs);
    case flvColTextEncoding: return GetTextEncodingCellText(list, item.TextInfoIndex);
    case flvColTextBOM: return text ? (text->BOM ? e.BOMYesText : e.BOMNoText) : "";
    case flvColTextEncodingWithBOM:
      return text ? CodePageToShortNameBOM(static_cast<std::int32_t>(text->Encoding), text->BOM)
                  : "";
    case flvColTextLineBreakType:
      return text ? utf8::AsciiUpperCase(TextLineBreakToISOStr(text->LineBreak)) : "";
    case flvColTextLineCount: return text ? std::to_string(text->Lines) : "";
    case flvColTextCharCount: return text ? std::to_string(text->Chars) : "";
    case flvColTextWordCount: return text ? std::to_string(text->Words) : "";
    case flvColTextFirstChars: return text ? FirstCharsText(text->FirstChars, e.FirstCharsCount) : "";
    case flvColAttributeHidden: return GetHiddenText(list, index);
    case flvColAttributeReadOnly: return GetReadOnlyText(list, index);
    case flvColAttributeRating: return attr ? std::to_string(attr->Rating) : "";
    case flvColAttributeLink: return attr ? attr->Link : "";
    case flvColCheckSumMD5:
    case flvColCheckSumCRC32:
    case flvColCheckSumCRC32B:
    case flvColCheckSumSHA1:
    case flvColCheckSumSHA2_224:
    case flvColCheckSumSHA2_256:
    case flvColCheckSumSHA2_384:
    case flvColCheckSumSHA2_512:
      return sums ? (*sums)[static_cast<std::size_t>(columnType - flvColCheckSumMD5)] : "";
    case flvColImageWidth: return img ? std::to_string(img->Width) : "";
    case flvColImageHeight: return img ? std::to_string(img->Height) : "";
    case flvColImageAspectRatio:
      return img ? FormatAspectRatio(img->Width, img->Height, e.ImageAspectRatioFormat, false, ":", fs)
                 : "";
    case flvColImageColorDepth:
      return img ? ColorDepthText(img->ColorDepth, e, list.StrRes.StrColors) : "";
    case flvColImageResHoriz:
      return img ? ResolutionText(img->ResolutionX, img->ResolutionUnit, img->Width,
                                  e.ImageResXFormat, e.ImageResXUnit, fs)
                 : "";
    case flvColImageResVert:
      return img ? ResolutionText(img->ResolutionY, img->ResolutionUnit, img->Height,
                                  e.ImageResYFormat, e.ImageResYUnit, fs)
                 : "";
    case flvColImageImgCount: return img ? std::to_string(img->ImageCount) : "";
    case flvColAudioArtist: return audio ? audio->Artist : "";
    case flvColAudioTitle: return audio ? audio->Title : "";
    case flvColAudioAlbum: return audio ? audio->Album : "";
    case flvColAudioTrack: return audio ? TrackToTrackNumber(audio->Track, e.AudioTrackNumberOnly) : "";
    case flvColAudioDiscNumber: return audio ? audio->DiscNumber : "";
    case flvColAudioDuration:
      return audio ? DurationText(audio->DurationExact, e.AudioDurationMilliseconds) : "";
    case flvColAudioYear: return audio ? audio->Year : "";
    case flvColAudioGenre: return audio ? audio->Genre : "";
    case flvColAudioComment: return audio ? audio->Comment : "";
    case flvColAudioSampleRate:
      return audio ? SampleRateToStr(audio->SampleRate, e.AudioSampleRateUnit) : "";
    case flvColAudioBitRate: return audio ? BitRateToStr(audio->BitRate, e.AudioBitRateUnit) : "";
    case flvColAudioChannels:
      return audio ? AudioChannelsToStr(static_cast<TAudioInfoChannels>(audio->Channels)) : "";
    case flvColVideoWidth: return video ? std::to_string(video->Width) : "";
    case flvColVideoHeight: return video ? std::to_string(video->Height) : "";
    case flvColVideoAspectRatio:
      return video ? FormatAspectRatio(video->Width, video->Height, e.VideoAspectRatioFormat, false,
                                       ":", fs)
                   : "";
    case flvColVideoDuration:
      return video ? DurationText(video->DurationExact, e.VideoDurationMilliseconds) : "";
    case flvColVideoFPS: return video ? FpsText(video->FramesPerSecond, fs) : "";
    case flvColVideoBitrate: return video ? BitRateToStr(video->BitRate, e.VideoBitRateUnit) : "";
    case flvColDocumentAuthor: return doc ? doc->Author : "";
    case flvColDocumentTitle: return doc ? doc->Title : "";
    case flvColDocumentPageCount: return doc ? std::to_string(doc->PageCount) : "";
    case flvColCombinedWidth:
      return img ? std::to_string(img->Width) : video ? std::to_string(video->Width) : "";
    case flvColCombinedHeight:
      return img ? std::to_string(img->Height) : video ? std::to_string(video->Height) : "";
    case flvColCombinedAspectRatio:
      if (img)
        return FormatAspectRatio(img->Width, img->Height, e.CombinedAspectRatioFormat, false, ":", fs);
      if (video)
        return FormatAspectRatio(video->Width, video->Height, e.CombinedAspectRatioFormat, false,
                                 ":", fs);
      return "";
    case flvColCombinedDuration:
      if (audio) return DurationText(audio->DurationExact, e.CombinedDurationMilliseconds);
      if (video) return DurationText(video->DurationExact, e.CombinedDurationMilliseconds);
      return "";
    case flvColStatus: return list.GetStatusText(item.Status);
    default: return std::string();  // custom columns
  }
}

TFileListViewExportColumnFormatInfoArray GetExportColumnFormatInfos(const TFileListModel& list) {
  TFileListViewExportColumnFormatInfoArray infos;
  infos.reserve(list.ExportColumns.size());
  for (const auto& c : list.ExportColumns) {
    const auto t = static_cast<std::int32_t>(c.ColumnType);
    if (t >= 0 && t < kFileListViewColumnTypeCount)
      infos.push_back(list.ExportFormatInfo.Columns[static_cast<std::size_t>(t)]);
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

std::int64_t GetTotalSize(const TFileListModel& list) {
  std::int64_t total = 0;
  for (const auto& item : list.Items) total += item.Size;
  return total;
}

double GetTotalDuration(const TFileListModel& list) {
  double total = 0;
  for (const auto& item : list.Items) {
    if (const auto* a = InfoAt(list.AudioInfos, item.AudioInfoIndex)) total += a->DurationExact;
    if (const auto* v = InfoAt(list.VideoInfos, item.VideoInfoIndex)) total += v->DurationExact;
  }
  return total;
}

namespace {
template <typename Field>
std::int64_t SumText(const TFileListModel& list, Field field) {
  std::int64_t total = 0;
  for (const auto& item : list.Items)
    if (const auto* t = InfoAt(list.TextInfos, item.TextInfoIndex)) total += t->*field;
  return total;
}
}  // namespace

std::int64_t GetTotalLineCount(const TFileListModel& list) {
  return SumText(list, &TFileListViewTextInfo::Lines);
}
std::int64_t GetTotalCharCount(const TFileListModel& list) {
  return SumText(list, &TFileListViewTextInfo::Chars);
}
std::int64_t GetTotalWordCount(const TFileListModel& list) {
  return SumText(list, &TFileListViewTextInfo::Words);
}

bool HasInfoLines(const TFileListModel& list) {
  const auto& e = list.ExportFormatInfo;
  return e.InfoNumber || e.InfoSize || e.InfoDuration || e.InfoLineCount || e.InfoCharCount ||
         e.InfoWordCount;
}

namespace {
std::string InfoLineOf(const TFileListModel& list, std::int64_t count, std::int64_t size,
                       std::int64_t lines, std::int64_t chars, std::int64_t words,
                       double duration, const FormatSettings& fs) {
  const auto& e = list.ExportFormatInfo;
  const auto& s = list.StrRes;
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

// A bucket count near the item count keeps chains short when every item
// forms its own group (grouping by name or path).
std::uint32_t GroupBuckets(std::size_t items) {
  static constexpr std::uint32_t kPrimes[] = {263, 2053, 16411, 131101, 1048583, 4194319};
  for (auto p : kPrimes)
    if (p >= items) return p;
  return kPrimes[std::size(kPrimes) - 1];
}
}  // namespace

std::string GetInfoLine(const TFileListModel& list, const FormatSettings& fs) {
  return InfoLineOf(list, list.GetItemCount(), GetTotalSize(list), GetTotalLineCount(list),
                    GetTotalCharCount(list), GetTotalWordCount(list), GetTotalDuration(list), fs);
}

std::string GetGroupInfoLine(const TFileListModel& list, const TFileListViewExportGroup& g,
                             const FormatSettings& fs) {
  return InfoLineOf(list, g.FileCount, g.TotalSize, g.TotalLines, g.TotalChars, g.TotalWords,
                    g.TotalDuration, fs);
}

std::string GetGroupText(const TFileListModel& list, std::int32_t index,
                         const FormatSettings& fs) {
  std::string text;
  for (const auto column : list.GroupingColumns) {
    // Only the text so far is trimmed, never the last part: an empty last
    // part leaves a trailing " > " and A, "", B gives "A > > B".
    text = Trim(text);
    const std::string part =
        IsGroupColumn(column) ? GetExportCellText(list, index, column, true, fs) : std::string();
    text = text.empty() ? part : text + " > " + part;
  }
  return text;
}

bool GetExportGroups(const TFileListModel& list, std::int32_t target,
                     TFileListViewExportGroupArray& groups, std::vector<TStrArray2D>* links,
                     const TExportProgress& progress, const FormatSettings& fs) {
  groups.clear();
  if (links) links->clear();
  const std::size_t items = list.Items.size();
  const std::size_t n = list.ExportColumns.size();
  const bool withLinks =
      links && target == kExportTargetSpreadsheet && list.ExportFormatInfo.NameLinkSpreadsheet;
  TStrArray itemTexts;
  itemTexts.reserve(items);
  for (std::size_t i = 0; i < items; ++i)
    itemTexts.push_back(GetGroupText(list, static_cast<std::int32_t>(i), fs));
  TStrArray order = itemTexts;
  if (list.GroupOrder == 0)
    SortStrArray(order);
  else if (list.GroupOrder == 1)
    SortStrArrayDescending(order);
  TStrIntHashTable index(GroupBuckets(items));
  for (auto& t : order) {
    if (index.Contains(t)) continue;
    index.Put(t, static_cast<std::int32_t>(groups.size()));
    groups.emplace_back().Text = std::move(t);
  }
  if (links) links->resize(groups.size());
  const auto total = static_cast<std::int64_t>(items);
  for (std::size_t i = 0; i < items; ++i) {
    if (progress && i % 1000 == 0 && i > 0 && !progress(static_cast<std::int64_t>(i), total)) {
      groups.clear();
      if (links) links->clear();
      return false;
    }
    const auto gi = index.GetValue(itemTexts[i], -1);
    auto& g = groups[static_cast<std::size_t>(gi)];
    const auto& item = list.Items[i];
    ++g.FileCount;
    g.TotalSize += item.Size;
    if (const auto* t = InfoAt(list.TextInfos, item.TextInfoIndex)) {
      g.TotalLines += t->Lines;
      g.TotalChars += t->Chars;
      g.TotalWords += t->Words;
    }
    if (const auto* a = InfoAt(list.AudioInfos, item.AudioInfoIndex)) g.TotalDuration += a->DurationExact;
    if (const auto* v = InfoAt(list.VideoInfos, item.VideoInfoIndex)) g.TotalDuration += v->DurationExact;
    auto& row = g.Rows.emplace_back(n);
    g.ItemIndexes.push_back(static_cast<std::int32_t>(i));
    TStrArray* linkRow = links ? &(*links)[static_cast<std::size_t>(gi)].emplace_back(n) : nullptr;
    for (std::size_t c = 0; c < n; ++c) {
      const auto type = list.ExportColumns[c].ColumnType;
      if (type < flvColName || type > flvColStatus) continue;
      row[c] = GetExportCellText(list, static_cast<std::int32_t>(i), type, false, fs);
      if (withLinks && type == flvColName) (*linkRow)[c] = item.FullPath;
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
  const auto& e = list.ExportFormatInfo;
  const std::size_t n = list.ExportColumns.size();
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

bool GetExportTablePlain(const TFileListModel& list, bool withCaptions, bool withInfo,
                         std::int32_t target, TStrArray2D& table, TStrArray2D* links,
                         const TExportProgress& progress, const FormatSettings& fs) {
  table.clear();
  if (links) links->clear();
  const auto& e = list.ExportFormatInfo;
  const std::string info = withInfo ? GetInfoLine(list, fs) : std::string();
  const bool captionRow = withCaptions && e.ColumnHeaders;
  const bool infoRow = withInfo && !info.empty();
  const std::size_t n = list.ExportColumns.size();
  const std::size_t items = list.Items.size();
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
      const auto type = list.ExportColumns[c].ColumnType;
      if (type < flvColName || type > flvColStatus) continue;
      row[c] = GetExportCellText(list, static_cast<std::int32_t>(i), type, false, fs);
      if (withLinks && type == flvColName) (*links)[first + i][c] = list.Items[i].FullPath;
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

bool GetExportTable(const TFileListModel& list, bool withCaptions, bool withInfo,
                    bool withGroupCaptions, std::int32_t target, TStrArray2D& table,
                    TStrArray2D* links, const TExportProgress& progress,
                    const FormatSettings& fs) {
  if (list.GroupingOn && !list.GroupingColumns.empty())
    return GetExportTableGrouped(list, withGroupCaptions, target, table, links, progress, fs);
  return GetExportTablePlain(list, withCaptions, withInfo, target, table, links, progress, fs);
}

}  // namespace qb
