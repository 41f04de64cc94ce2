#include "filelist/filelistcelltexts.h"

#include "core/basic.h"
#include "core/codepages.h"
#include "core/utf8.h"
#include "metadata/audio/audioinfo.h"
#include "metadata/text/textinfo.h"
#include "core/datetime.h"
#include "core/paths.h"
#include "core/rounding.h"

#include <cctype>
#include <cmath>
#include "filelist/filelistmodel.h"

namespace qb {

namespace {

const std::string kBlank = " ";

template <class Array>
const typename Array::value_type* Slot(const Array& array, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return nullptr;
  return &array[static_cast<std::size_t>(index)];
}

std::string Dec(std::int64_t v) { return std::to_string(v); }

std::string Duration(double seconds, bool ms) { return FormatSecondsDuration(ms, ":", seconds); }

// "#.##": at most two decimals, no trailing zeros.
std::string UpToTwoDecimals(double v, const FormatSettings& fs) {
  std::string s = FormatFixed(v, 2, fs);
  const auto sep = s.rfind(fs.decimalSeparator);
  if (sep == std::string::npos || !std::isdigit(static_cast<unsigned char>(s.back()))) return s;
  while (s.back() == '0') s.pop_back();
  if (s.size() == sep + fs.decimalSeparator.size()) s.resize(sep);
  return s;
}

}  // namespace

std::string TFileListCellTexts::ColorDepthText(std::int32_t depth, std::int32_t format,
                                               bool unit) const {
  switch (format) {
    case 0:
      return Dec(depth) + (unit ? " bit" : "");
    case 1:
      return FormatFixed(std::ldexp(1.0L, depth), 0, fs_) + (unit ? " " + list_.StrRes.StrColors : "");
    case 2:
      switch (depth) {
        case 1:
          return "Monochrom";
        case 15:
        case 16:
          return "High Color";
        case 24:
          return "True Color";
        case 30:
        case 32:
        case 36:
        case 42:
        case 48:
          return "Deep Color";
        default:
          return Dec(depth) + " bit";
      }
    default:
      return std::string();
  }
}

std::string TFileListCellTexts::ResolutionText(std::int32_t r, std::int32_t unit, std::int32_t pixels,
                                               std::int32_t format, bool showUnit) const {
  if (r == 0) return kBlank;
  const auto physical = [&](double factor) {
    if (pixels < 1 || r < 1) return std::string("0");
    return FormatFixed(static_cast<double>(pixels) / r * factor, 2, fs_);
  };
  std::string value, word;
  switch (format) {
    case 0:
      value = Dec(r);
      word = unit == 1 ? " dpi" : unit == 2 ? " dpc" : "";
      break;
    case 1:
      value = unit == 2 ? Dec(RoundHalfEven(r * 2.54)) : Dec(r);
      word = " dpi";
      break;
    case 2:
      value = unit == 1 ? Dec(RoundHalfEven(r / 2.54)) : Dec(r);
      word = " dpc";
      break;
    case 3:
      value = physical(unit == 2 ? 1 / 2.54 : 1);
      word = " in";
      break;
    case 4:
      value = physical(unit == 1 ? 2.54 : 1);
      word = " cm";
      break;
    default:
      return std::string();
  }
  return showUnit ? value + word : value;
}

std::int32_t RowToItemIndex(const TFileListModel& list, std::int32_t row) {
  if (row < 0) return -1;
  std::int64_t index = row;
  if (list.FilterOn) {
    if (static_cast<std::size_t>(row) >= list.FilteredIndexes.size()) return -1;
    index = list.FilteredIndexes[static_cast<std::size_t>(row)];
  }
  if (index < 0 || index >= list.GetItemCount()) return -1;
  return static_cast<std::int32_t>(index);
}

std::string TFileListCellTexts::SizeText(std::int64_t bytes) const {
  return FormatSize(list_.FileSizeType, list_.FileSizeDecimalPlaces, list_.FileSizeIncludeUnit,
                    bytes, true, fs_);
}

std::string TFileListCellTexts::DateText(TDateTime value) const {
  return FormatDateTime(list_.DateFormat, value, fs_);
}

std::string TFileListCellTexts::CustomIntText(std::int64_t v, TFileListViewFormatType format,
                                              const TStrArray& options) const {
  const auto w = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  switch (format) {
    case flvFormatDefault:
      return Dec(v);
    case flvFormatShowOption:
      if (w >= 0 && static_cast<std::size_t>(w) < options.size())
        return options[static_cast<std::size_t>(w)];
      return Dec(w);
    case flvFormatSecToHMS:
      return SecondsToTimeStr(w, ":");
    case flvFormatSecToMSorHMS:
      return SecondsToShortTimeStr(w, ":");
    case flvFormatBytesToBestUnit:
      return SizeText(v);
    case flvFormatFileDate: {
      // A packed date whose fields form no valid date or time shows nothing.
      const auto p = static_cast<std::uint32_t>(w);
      TDateTime value = 0;
      if (!TryEncodeDateTime(static_cast<int>(p >> 25) + 1980, static_cast<int>((p >> 21) & 15),
                             static_cast<int>((p >> 16) & 31), static_cast<int>((p >> 11) & 31),
                             static_cast<int>((p >> 5) & 63), static_cast<int>(p & 31) * 2, 0,
                             value))
        return std::string();
      return FormatDateTime("c", value, fs_);
    }
    case flvFormatLeadingZeros2:
      return PadLeft(Dec(w), '0', 2);
    case flvFormatLeadingZeros3:
      return PadLeft(Dec(w), '0', 3);
    case flvFormatLeadingZeros4:
      return PadLeft(Dec(w), '0', 4);
    case flvFormatPercentFromInt:
      return Dec(v) + " %";
  }
  return std::string();
}

std::string TFileListCellTexts::RowCellText(std::int32_t row, std::int32_t position) const {
  const std::int32_t item = RowToItemIndex(list_, row);
  if (item < 0 || position < 0 ||
      static_cast<std::size_t>(position) >= list_.VisibleColumns.size())
    return std::string();
  const TFileListViewColumnInfo* column =
      Slot(list_.ColumnInfos, list_.VisibleColumns[static_cast<std::size_t>(position)]);
  if (!column) return std::string();
  return CellText(item, column->ColumnType, column->CustomIndex, column);
}

std::string TFileListCellTexts::CellText(std::int32_t itemIndex, TFileListViewColumnType type,
                                         std::int32_t customIndex,
                                         const TFileListViewColumnInfo* column) const {
  const TFileListViewItem* it = Slot(list_.Items, itemIndex);
  if (!it) return std::string();
  const TFileListViewFolderInfo* folder = Slot(list_.FolderInfos, it->FolderInfoIndex);
  if (type >= flvColAttributeHidden) return AttributeCellText(itemIndex, type, customIndex, column);
  switch (type) {
    case flvColName:
      return std::string(it->Name());
    case flvColExt:
      return it->Ext();
    case flvColType:
      return list_.GetCategoryText(it->Category, false);
    case flvColSize:
      return SizeText(it->Size);
    case flvColDate:
      return DateText(it->Date);
    case flvColPath:
      return it->FullPath;
    case flvColFolder:
      return GetFolderPathPart(it->FullPath, list_.ExportFormatInfo.FolderLevel);
    case flvColNumbering:
      return Dec(static_cast<std::int64_t>(itemIndex) + 1);
    case flvColFileCountDirect:
      return folder ? Dec(folder->FileCountDirect) : kBlank;
    case flvColFolderCountDirect:
      return folder ? Dec(folder->FolderCountDirect) : kBlank;
    case flvColFileCountAll:
      return folder ? Dec(folder->FileCountAll) : kBlank;
    case flvColFolderCountAll:
      return folder ? Dec(folder->FolderCountAll) : kBlank;
    case flvColPathLength:
      return Dec(it->PathLength);
    case flvColFolderLevel:
      return Dec(it->PathLevel);
    case flvColFolderDeepness:
      return folder ? Dec(folder->Deepness) : kBlank;
    case flvColVolumeName: {
      const TFileListViewVolumeInfo* vol = Slot(list_.VolumeInfos, it->VolumeInfoIndex);
      return vol ? vol->VolumeName : kBlank;
    }
    case flvColDateModified:
      return DateText(it->Modified);
    case flvColDateAccessed:
      return DateText(it->Accessed);
    case flvColDateCreated:
      return DateText(it->Created);

    default:
      break;
  }
  return MediaCellText(*it, type);
}

std::string TFileListCellTexts::MediaCellText(const TFileListViewItem& item,
                                              TFileListViewColumnType type) const {
  const TFileListViewExportFormatInfo& o = list_.ExportFormatInfo;
  const TFileListViewTextInfo* text = Slot(list_.TextInfos, item.TextInfoIndex);
  const TFileListViewImageInfo* image = Slot(list_.ImageInfos, item.ImageInfoIndex);
  const TFileListViewAudioInfo* audio = Slot(list_.AudioInfos, item.AudioInfoIndex);
  const TFileListViewVideoInfo* video = Slot(list_.VideoInfos, item.VideoInfoIndex);
  const TFileListViewDocumentInfo* doc = Slot(list_.DocumentInfos, item.DocumentInfoIndex);
  const auto encoding = [](const TFileListViewTextInfo& t, bool withBom) {
    const auto cp = static_cast<std::int32_t>(t.Encoding);
    return withBom ? CodePageToShortNameBOM(cp, t.BOM) : CodePageToShortName(cp);
  };
  switch (type) {
    case flvColTextEncoding:
      return text ? encoding(*text, o.TextEncodingOption) : "BINARY";
    case flvColTextEncodingWithBOM:
      return text ? encoding(*text, true) : "BINARY";
    case flvColTextBOM:
      return text ? (text->BOM ? list_.StrRes.StrYes : list_.StrRes.StrNo) : "0";
    case flvColTextLineBreakType:
      return text ? utf8::AsciiUpperCase(TextLineBreakToISOStr(text->LineBreak)) : "UNKNOWN";
    case flvColTextLineCount:
      return text ? Dec(text->Lines) : "0";
    case flvColTextCharCount:
      return text ? Dec(text->Chars) : "0";
    case flvColTextWordCount:
      return text ? Dec(text->Words) : "0";
    case flvColTextFirstChars: {
      if (!text) return kBlank;
      const std::string s = Trim(NormalizeWhitespace(text->FirstChars));
      const std::size_t n = o.FirstCharsCount > 0 ? static_cast<std::size_t>(o.FirstCharsCount) : 0;
      return Trim(std::string_view(s).substr(0, utf8::AdvanceChars(s, 0, n)));
    }
    case flvColImageWidth:
      return image ? Dec(image->Width) : kBlank;
    case flvColImageHeight:
      return image ? Dec(image->Height) : kBlank;
    case flvColImageAspectRatio:
      return image ? FormatAspectRatio(image->Width, image->Height, o.ImageAspectRatioFormat,
                                       false, ":", fs_)
                   : kBlank;
    case flvColImageColorDepth:
      return image ? ColorDepthText(image->ColorDepth, o.ImageColorDepthFormat,
                                    o.ImageColorDepthUnit)
                   : kBlank;
    case flvColImageResHoriz:
      return image ? ResolutionText(image->ResolutionX, image->ResolutionUnit, image->Width,
                                    o.ImageResXFormat, o.ImageResXUnit)
                   : kBlank;
    case flvColImageResVert:
      return image ? ResolutionText(image->ResolutionY, image->ResolutionUnit, image->Height,
                                    o.ImageResYFormat, o.ImageResYUnit)
                   : kBlank;
    case flvColImageImgCount:
      return image ? Dec(image->ImageCount) : kBlank;
    case flvColAudioArtist:
      return audio ? audio->Artist : kBlank;
    case flvColAudioTitle:
      return audio ? audio->Title : kBlank;
    case flvColAudioAlbum:
      return audio ? audio->Album : kBlank;
    case flvColAudioDiscNumber:
      return audio ? audio->DiscNumber : kBlank;
    case flvColAudioYear:
      return audio ? audio->Year : kBlank;
    case flvColAudioGenre:
      return audio ? audio->Genre : kBlank;
    case flvColAudioComment:
      return audio ? audio->Comment : kBlank;
    case flvColAudioTrack:
      return audio ? TrackToTrackNumber(audio->Track, o.AudioTrackNumberOnly) : kBlank;
    case flvColAudioDuration:
      return audio ? Duration(audio->DurationExact, o.AudioDurationMilliseconds) : kBlank;
    case flvColAudioSampleRate:
      return audio ? SampleRateToStr(audio->SampleRate, o.AudioSampleRateUnit) : kBlank;
    case flvColAudioBitRate:
      return audio ? BitRateToStr(audio->BitRate, o.AudioBitRateUnit) : kBlank;
    case flvColAudioChannels:
      return audio ? AudioChannelsToStr(static_cast<TAudioInfoChannels>(audio->Channels)) : kBlank;
    case flvColVideoWidth:
      return video ? Dec(video->Width) : kBlank;
    case flvColVideoHeight:
      return video ? Dec(video->Height) : kBlank;
    case flvColVideoAspectRatio:
      return video ? FormatAspectRatio(video->Width, video->Height, o.VideoAspectRatioFormat,
                                       false, ":", fs_)
                   : kBlank;
    case flvColVideoDuration:
      return video ? Duration(video->DurationExact, o.VideoDurationMilliseconds) : kBlank;
    case flvColVideoFPS:
      return video ? UpToTwoDecimals(video->FramesPerSecond, fs_) : kBlank;
    case flvColVideoBitrate:
      return video ? BitRateToStr(video->BitRate, o.VideoBitRateUnit) : kBlank;
    case flvColDocumentAuthor:
      return doc ? doc->Author : kBlank;
    case flvColDocumentTitle:
      return doc ? doc->Title : kBlank;
    case flvColDocumentPageCount:
      return doc ? Dec(doc->PageCount) : kBlank;
    // Image values win over video ones, audio durations over video ones.
    case flvColCombinedWidth:
      return image ? Dec(image->Width) : video ? Dec(video->Width) : kBlank;
    case flvColCombinedHeight:
      return image ? Dec(image->Height) : video ? Dec(video->Height) : kBlank;
    case flvColCombinedAspectRatio:
      if (image)
        return FormatAspectRatio(image->Width, image->Height, o.CombinedAspectRatioFormat, false,
                                 ":", fs_);
      if (video)
        return FormatAspectRatio(video->Width, video->Height, o.CombinedAspectRatioFormat, false,
                                 ":", fs_);
      return kBlank;
    case flvColCombinedDuration:
      if (audio) return Duration(audio->DurationExact, o.CombinedDurationMilliseconds);
      if (video) return Duration(video->DurationExact, o.CombinedDurationMilliseconds);
      return kBlank;
    default:
      return std::string();
  }
}

std::string TFileListCellTexts::AttributeCellText(std::int32_t itemIndex,
                                                  TFileListViewColumnType type,
                                                  std::int32_t customIndex,
                                                  const TFileListViewColumnInfo* column) const {
  const TFileListViewItem* it = &list_.Items[static_cast<std::size_t>(itemIndex)];
  const TFileListViewAttributeInfo* attr = Slot(list_.AttributeInfos, it->AttributeInfoIndex);
  switch (type) {
    case flvColAttributeHidden:
      return it->Hidden ? list_.StrRes.StrYes : list_.StrRes.StrNo;
    case flvColAttributeReadOnly:
      return it->ReadOnly ? list_.StrRes.StrYes : list_.StrRes.StrNo;
    case flvColAttributeRating:
      return attr ? Dec(attr->Rating) : kBlank;
    case flvColAttributeLink:
      return attr ? attr->Link : kBlank;
    case flvColCheckSumMD5:
    case flvColCheckSumCRC32:
    case flvColCheckSumCRC32B:
    case flvColCheckSumSHA1:
    case flvColCheckSumSHA2_224:
    case flvColCheckSumSHA2_256:
    case flvColCheckSumSHA2_384:
    case flvColCheckSumSHA2_512: {
      const TFileListViewCheckSumInfo* sums = Slot(list_.CheckSumInfos, it->CheckSumInfoIndex);
      return sums ? (*sums)[static_cast<std::size_t>(type - flvColCheckSumMD5)] : kBlank;
    }
    case flvColStatus:
      return list_.GetStatusText(it->Status);
    // A settings profile can name any custom column: an index the entry
    // does not hold shows nothing.
    case flvColCustomStr: {
      const std::string* s = Slot(it->CustomStrings, customIndex);
      return s ? *s : std::string();
    }
    case flvColCustomInt: {
      const std::int64_t* v = Slot(it->CustomInts, customIndex);
      if (!v) return std::string();
      static const TStrArray kNoOptions;
      return CustomIntText(*v, column ? column->FormatType : flvFormatDefault,
                           column ? column->DropDownItems : kNoOptions);
    }
    case flvColCustomDynamicContent:
      return OnFetchDynamicColumnContent ? OnFetchDynamicColumnContent(itemIndex, customIndex)
                                         : std::string("?");
    default:
      return MediaCellText(*it, type);
  }
}

}  // namespace qb
