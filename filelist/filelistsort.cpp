#include "filelist/filelistsort.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/paths.h"
#include "core/utf8.h"
#include "filelist/filelistfilter.h"

namespace qb {

namespace {

template <class Array>
const typename Array::value_type* At(const Array& array, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return nullptr;
  return &array[static_cast<std::size_t>(index)];
}

bool IsFloatColumn(TFileListViewColumnType c) {
  switch (c) {
    case flvColDate:
    case flvColDateModified:
    case flvColDateAccessed:
    case flvColDateCreated:
    case flvColImageAspectRatio:
    case flvColAudioDuration:
    case flvColVideoAspectRatio:
    case flvColVideoDuration:
    case flvColVideoFPS:
    case flvColCombinedAspectRatio:
    case flvColCombinedDuration:
      return true;
    default:
      return false;
  }
}

bool IsTextColumn(TFileListViewColumnType c) {
  switch (c) {
    case flvColName:
    case flvColExt:
    case flvColPath:
    case flvColFolder:
    case flvColVolumeName:
    case flvColTextFirstChars:
    case flvColAudioArtist:
    case flvColAudioTitle:
    case flvColAudioAlbum:
    case flvColAudioTrack:
    case flvColAudioDiscNumber:
    case flvColAudioYear:
    case flvColAudioGenre:
    case flvColAudioComment:
    case flvColDocumentAuthor:
    case flvColDocumentTitle:
    case flvColAttributeLink:
    case flvColCustomStr:
    case flvColCustomDynamicContent:
      return true;
    default:
      return c >= flvColCheckSumMD5 && c <= flvColCheckSumSHA2_512;
  }
}

std::string TextKey(const TFileListModel& list, std::int32_t index, TFileListViewColumnType c,
                    std::int32_t customIndex, const TFetchDynamicColumnContent& fetchDynamic,
                    const TFileListCellTexts& cells) {
  const TFileListViewItem& it = list.Items[static_cast<std::size_t>(index)];
  const TFileListViewAudioInfo* audio = At(list.AudioInfos, it.AudioInfoIndex);
  const TFileListViewDocumentInfo* doc = At(list.DocumentInfos, it.DocumentInfoIndex);
  switch (c) {
    case flvColName: return utf8::UpperCase(it.Name());
    case flvColExt: return it.Ext();  // already upper case
    case flvColPath: return utf8::UpperCase(it.FullPath);
    case flvColFolder:
      return utf8::UpperCase(GetFolderPathPart(it.FullPath, list.ExportFormatInfo.FolderLevel));
    case flvColVolumeName: {
      const TFileListViewVolumeInfo* v = At(list.VolumeInfos, it.VolumeInfoIndex);
      return v ? v->VolumeName : std::string();
    }
    case flvColTextFirstChars:
      return At(list.TextInfos, it.TextInfoIndex) ? cells.CellText(index, c) : std::string();
    case flvColAudioArtist: return audio ? audio->Artist : std::string();
    case flvColAudioTitle: return audio ? audio->Title : std::string();
    case flvColAudioAlbum: return audio ? audio->Album : std::string();
    case flvColAudioTrack: return audio ? audio->Track : std::string();
    case flvColAudioDiscNumber: return audio ? audio->DiscNumber : std::string();
    case flvColAudioYear: return audio ? audio->Year : std::string();
    case flvColAudioGenre: return audio ? audio->Genre : std::string();
    case flvColAudioComment: return audio ? audio->Comment : std::string();
    case flvColDocumentAuthor: return doc ? doc->Author : std::string();
    case flvColDocumentTitle: return doc ? doc->Title : std::string();
    case flvColAttributeLink: {
      const TFileListViewAttributeInfo* a = At(list.AttributeInfos, it.AttributeInfoIndex);
      return a ? a->Link : std::string();
    }
    case flvColCustomStr: {
      const std::string* s = At(it.CustomStrings, customIndex);
      return s ? utf8::UpperCase(*s) : std::string();
    }
    case flvColCustomDynamicContent:
      return fetchDynamic ? utf8::UpperCase(fetchDynamic(index, customIndex)) : "?";
    default: {
      const TFileListViewCheckSumInfo* sums = At(list.CheckSumInfos, it.CheckSumInfoIndex);
      return sums ? (*sums)[static_cast<std::size_t>(c - flvColCheckSumMD5)] : std::string();
    }
  }
}

double FloatKey(const TFileListModel& list, const TFileListViewItem& it,
                TFileListViewColumnType c) {
  const TFileListViewImageInfo* image = At(list.ImageInfos, it.ImageInfoIndex);
  const TFileListViewVideoInfo* video = At(list.VideoInfos, it.VideoInfoIndex);
  const TFileListViewAudioInfo* audio = At(list.AudioInfos, it.AudioInfoIndex);
  double v = 0;
  switch (c) {
    case flvColDate: v = it.Date; break;
    case flvColDateModified: v = it.Modified; break;
    case flvColDateAccessed: v = it.Accessed; break;
    case flvColDateCreated: v = it.Created; break;
    case flvColImageAspectRatio: v = image ? image->AspectRatio : 0; break;
    case flvColAudioDuration: v = audio ? audio->DurationExact : 0; break;
    case flvColVideoAspectRatio: v = video ? video->AspectRatio : 0; break;
    case flvColVideoDuration: v = video ? video->DurationExact : 0; break;
    case flvColVideoFPS: v = video ? video->FramesPerSecond : 0; break;
    case flvColCombinedAspectRatio:
      v = image ? image->AspectRatio : video ? video->AspectRatio : 0;
      break;
    case flvColCombinedDuration:
      v = audio ? audio->DurationExact : video ? video->DurationExact : 0;
      break;
    default: break;
  }
  // A reader's 0/0 counts as missing: NaN has no place in an order.
  return std::isnan(v) ? 0 : v;
}

std::int64_t IntegerKey(const TFileListModel& list, const TFileListViewItem& it,
                        TFileListViewColumnType c, std::int32_t customIndex) {
  const TFileListViewFolderInfo* folder = At(list.FolderInfos, it.FolderInfoIndex);
  const TFileListViewTextInfo* text = At(list.TextInfos, it.TextInfoIndex);
  const TFileListViewImageInfo* image = At(list.ImageInfos, it.ImageInfoIndex);
  const TFileListViewVideoInfo* video = At(list.VideoInfos, it.VideoInfoIndex);
  const TFileListViewAudioInfo* audio = At(list.AudioInfos, it.AudioInfoIndex);
  const TFileListViewDocumentInfo* doc = At(list.DocumentInfos, it.DocumentInfoIndex);
  const TFileListViewAttributeInfo* attr = At(list.AttributeInfos, it.AttributeInfoIndex);
  switch (c) {
    case flvColType: return it.Category;
    case flvColSize: return it.Size;
    case flvColNumbering: return 0;
    case flvColFileCountDirect: return folder ? folder->FileCountDirect : 0;
    case flvColFolderCountDirect: return folder ? folder->FolderCountDirect : 0;
    case flvColFileCountAll: return folder ? folder->FileCountAll : 0;
    case flvColFolderCountAll: return folder ? folder->FolderCountAll : 0;
    case flvColFolderDeepness: return folder ? folder->Deepness : 0;
    case flvColPathLength: return it.PathLength;
    case flvColFolderLevel: return it.PathLevel;
    case flvColTextEncoding: return text ? static_cast<std::int64_t>(text->Encoding) : -1;
    case flvColTextBOM: return text ? (text->BOM ? 1 : 0) : -1;
    case flvColTextEncodingWithBOM:
      return text ? static_cast<std::int64_t>(text->Encoding) * 10 + (text->BOM ? 1 : 0) : -1;
    case flvColTextLineBreakType: return text ? static_cast<std::int64_t>(text->LineBreak) : -1;
    case flvColTextLineCount: return text ? text->Lines : -1;
    case flvColTextCharCount: return text ? text->Chars : -1;
    case flvColTextWordCount: return text ? text->Words : -1;
    case flvColImageWidth: return image ? image->Width : -1;
    case flvColImageHeight: return image ? image->Height : -1;
    case flvColImageColorDepth: return image ? image->ColorDepth : -1;
    case flvColImageResHoriz: return image ? image->ResolutionX : -1;
    case flvColImageResVert: return image ? image->ResolutionY : -1;
    case flvColImageImgCount: return image ? image->ImageCount : -1;
    case flvColAudioSampleRate: return audio ? audio->SampleRate : 0;
    case flvColAudioBitRate: return audio ? audio->BitRate : 0;
    case flvColAudioChannels: return audio ? audio->Channels : -1;
    case flvColVideoWidth: return video ? video->Width : -1;
    case flvColVideoHeight: return video ? video->Height : -1;
    case flvColVideoBitrate: return video ? video->BitRate : 0;
    case flvColDocumentPageCount: return doc ? doc->PageCount : -1;
    case flvColAttributeHidden: return it.Hidden ? 1 : 0;
    case flvColAttributeReadOnly: return it.ReadOnly ? 1 : 0;
    case flvColAttributeRating: return attr ? attr->Rating : -1;
    case flvColCombinedWidth: return image ? image->Width : video ? video->Width : -1;
    case flvColCombinedHeight: return image ? image->Height : video ? video->Height : -1;
    case flvColStatus: return it.Status;
    case flvColCustomInt: {
      const std::int64_t* v = At(it.CustomInts, customIndex);
      return v ? *v : 0;
    }
    default: return 0;
  }
}

template <class Key>
void SortIndexes(std::vector<std::int32_t>& order, const std::vector<Key>& keys, bool descending) {
  const Key* k = keys.data();
  if (descending)
    std::stable_sort(order.begin(), order.end(),
                     [k](std::int32_t a, std::int32_t b) { return k[b] < k[a]; });
  else
    std::stable_sort(order.begin(), order.end(),
                     [k](std::int32_t a, std::int32_t b) { return k[a] < k[b]; });
}

}  // namespace

bool ComputeSortKeys(const TFileListModel& list, TFileListViewColumnType column,
                     std::int32_t customIndex, const TFetchDynamicColumnContent& fetchDynamic,
                     TFileListSortKeys& keys) {
  if (column <= flvColNone || column >= flvColMax) return false;
  if (column == flvColCustomStr && (customIndex < 0 || customIndex >= list.CustomStrColumnCount))
    return false;
  if (column == flvColCustomInt && (customIndex < 0 || customIndex >= list.CustomIntColumnCount))
    return false;
  const std::size_t n = list.Items.size();
  keys = TFileListSortKeys();
  if (IsTextColumn(column)) {
    keys.Kind = TFileListSortKeyKind::kText;
    keys.Texts.resize(n);
    const TFileListCellTexts cells(list);
    for (std::size_t i = 0; i < n; ++i)
      keys.Texts[i] =
          TextKey(list, static_cast<std::int32_t>(i), column, customIndex, fetchDynamic, cells);
  } else if (IsFloatColumn(column)) {
    keys.Kind = TFileListSortKeyKind::kFloat;
    keys.Floats.resize(n);
    for (std::size_t i = 0; i < n; ++i) keys.Floats[i] = FloatKey(list, list.Items[i], column);
  } else {
    keys.Kind = TFileListSortKeyKind::kInteger;
    keys.Integers.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      keys.Integers[i] = IntegerKey(list, list.Items[i], column, customIndex);
  }
  return true;
}

std::vector<std::int32_t> SortedOrder(const TFileListSortKeys& keys, bool descending) {
  const std::size_t n = keys.Kind == TFileListSortKeyKind::kText    ? keys.Texts.size()
                        : keys.Kind == TFileListSortKeyKind::kFloat ? keys.Floats.size()
                                                                    : keys.Integers.size();
  std::vector<std::int32_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  switch (keys.Kind) {
    case TFileListSortKeyKind::kText: SortIndexes(order, keys.Texts, descending); break;
    case TFileListSortKeyKind::kFloat: SortIndexes(order, keys.Floats, descending); break;
    case TFileListSortKeyKind::kInteger: SortIndexes(order, keys.Integers, descending); break;
  }
  return order;
}

void Sort(TFileListModel& list, TFileListViewColumnType column, std::int32_t customIndex,
          bool descending, const TFetchDynamicColumnContent& fetchDynamic) {
  if (list.Items.size() < 2 || list.CommandsRefused()) return;
  TFileListSortKeys keys;
  if (!ComputeSortKeys(list, column, customIndex, fetchDynamic, keys)) return;
  const std::vector<std::int32_t> order = SortedOrder(keys, descending);
  keys = TFileListSortKeys();

  const auto n = static_cast<std::int32_t>(order.size());
  std::vector<std::int32_t> newPosition(order.size());
  for (std::int32_t k = 0; k < n; ++k) newPosition[static_cast<std::size_t>(order[k])] = k;
  // In place, cycle by cycle: no second item array at a million entries.
  auto permute = [&] {
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
      if (placed[start] || static_cast<std::size_t>(order[start]) == start) continue;
      TFileListViewItem held = std::move(list.Items[start]);
      std::size_t at = start;
      for (;;) {
        placed[at] = true;
        const auto from = static_cast<std::size_t>(order[at]);
        if (from == start) {
          list.Items[at] = std::move(held);
          break;
        }
        list.Items[at] = std::move(list.Items[from]);
        at = from;
      }
    }
    list.RebuildDuplicateIndex();
  };

  // The rows are the same set after the sort only when every row the view
  // knows is current; otherwise (entries not yet announced) a reset.
  const std::int32_t rows = list.AnnouncedRowCount();
  const TIntArray oldFiltered = list.FilteredIndexes;
  bool sameRows = rows == n;
  if (list.FilterOn) {
    ComputeFilteredIndexes(list);
    sameRows = list.FilteredIndexes == oldFiltered &&
               static_cast<std::int32_t>(oldFiltered.size()) == rows;
    list.FilteredIndexes = oldFiltered;  // the view still shows the old rows
  }
  if (!sameRows) {
    list.ResetRows(permute);
  } else {
    if (list.Sink) list.Sink->rowsAboutToReorder();
    permute();
    std::vector<std::int32_t> oldRowToNewRow(static_cast<std::size_t>(rows), -1);
    if (list.FilterOn) {
      ComputeFilteredIndexes(list);
      std::vector<std::int32_t> rowOfEntry(static_cast<std::size_t>(n), -1);
      for (std::size_t r = 0; r < list.FilteredIndexes.size(); ++r)
        rowOfEntry[static_cast<std::size_t>(list.FilteredIndexes[r])] = static_cast<std::int32_t>(r);
      for (std::int32_t r = 0; r < rows; ++r)
        oldRowToNewRow[static_cast<std::size_t>(r)] =
            rowOfEntry[static_cast<std::size_t>(newPosition[static_cast<std::size_t>(oldFiltered[static_cast<std::size_t>(r)])])];
    } else {
      for (std::int32_t r = 0; r < rows; ++r)
        oldRowToNewRow[static_cast<std::size_t>(r)] = newPosition[static_cast<std::size_t>(r)];
    }
    if (list.Sink) list.Sink->rowsReordered(oldRowToNewRow);
  }
  if (list.OnSortingDone) list.OnSortingDone();
}

void AutoSort(TFileListModel& list, const TFetchDynamicColumnContent& fetchDynamic) {
  if (list.AutoSortColumn == flvColNone) return;
  Sort(list, list.AutoSortColumn, 0, list.AutoSortOrder == soDescending, fetchDynamic);
}

}  // namespace qb
