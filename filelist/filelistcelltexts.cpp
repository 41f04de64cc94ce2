#include "filelist/filelistcelltexts.h"

#include "core/basic.h"
#include "core/datetime.h"
#include "core/paths.h"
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

}  // namespace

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
  const TFileListViewAttributeInfo* attr = Slot(list_.AttributeInfos, it->AttributeInfoIndex);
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
      return std::string();
  }
}

}  // namespace qb
