// The column catalogue of the file list: every column the list can show,
// sort, filter or export, with its identifier text, English caption, the
// text IDs the language-aware list applies, width, alignment, category
// title and the reading property it needs. Plus the per-list column infos
// and the layout records the columns dialog edits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/basic.h"
#include "core/uitypes.h"

namespace qb {

enum TFileListViewColumnType : std::int32_t {
  flvColNone,
  flvColName,
  flvColExt,
  flvColType,
  flvColSize,
  flvColDate,
  flvColPath,
  flvColFolder,
  flvColNumbering,
  flvColFileCountDirect,
  flvColFolderCountDirect,
  flvColFileCountAll,
  flvColFolderCountAll,
  flvColPathLength,
  flvColFolderLevel,
  flvColFolderDeepness,
  flvColVolumeName,
  flvColDateModified,
  flvColDateAccessed,
  flvColDateCreated,
  flvColTextEncoding,
  flvColTextBOM,
  flvColTextEncodingWithBOM,
  flvColTextLineBreakType,
  flvColTextLineCount,
  flvColTextCharCount,
  flvColTextWordCount,
  flvColTextFirstChars,
  flvColImageWidth,
  flvColImageHeight,
  flvColImageAspectRatio,
  flvColImageColorDepth,
  flvColImageResHoriz,
  flvColImageResVert,
  flvColImageImgCount,
  flvColAudioArtist,
  flvColAudioTitle,
  flvColAudioAlbum,
  flvColAudioTrack,
  flvColAudioDiscNumber,
  flvColAudioDuration,
  flvColAudioYear,
  flvColAudioGenre,
  flvColAudioComment,
  flvColAudioSampleRate,
  flvColAudioBitRate,
  flvColAudioChannels,
  flvColVideoWidth,
  flvColVideoHeight,
  flvColVideoAspectRatio,
  flvColVideoDuration,
  flvColVideoFPS,
  flvColVideoBitrate,
  flvColDocumentAuthor,
  flvColDocumentTitle,
  flvColDocumentPageCount,
  flvColAttributeHidden,
  flvColAttributeReadOnly,
  flvColAttributeRating,
  flvColAttributeLink,
  flvColCheckSumMD5,
  flvColCheckSumCRC32,
  flvColCheckSumCRC32B,
  flvColCheckSumSHA1,
  flvColCheckSumSHA2_224,
  flvColCheckSumSHA2_256,
  flvColCheckSumSHA2_384,
  flvColCheckSumSHA2_512,
  flvColCombinedWidth,
  flvColCombinedHeight,
  flvColCombinedAspectRatio,
  flvColCombinedDuration,
  flvColStatus,
  flvColCustomStr,
  flvColCustomInt,
  flvColCustomDynamicContent,
  flvColMax,
};
inline constexpr std::int32_t kFileListViewColumnTypeCount = flvColMax + 1;  // 77
using TFileListViewColumnTypeArr = std::vector<TFileListViewColumnType>;

// A stored integer outside 0..76 is flvColNone.
TFileListViewColumnType IntToColumnType(std::int64_t value);


enum TFileListViewFormatType : std::int32_t {
  flvFormatDefault,
  flvFormatShowOption,
  flvFormatSecToHMS,
  flvFormatSecToMSorHMS,
  flvFormatBytesToBestUnit,
  flvFormatFileDate,
  flvFormatLeadingZeros2,
  flvFormatLeadingZeros3,
  flvFormatLeadingZeros4,
  flvFormatPercentFromInt,
};

enum TFileListViewEditType : std::int32_t {
  flvEditNone,
  flvEditText,
  flvEditDropDown,
  flvEditDropDownList,
};

// The reading properties, in the order the list keeps its loaded values
// (text, image, audio, video, document, folder, checksums, attributes,
// volume). Used as bits in a column's needs.
enum TFileListViewReadOut : std::uint32_t {
  flvReadText = 1u << 0,
  flvReadImage = 1u << 1,
  flvReadAudio = 1u << 2,
  flvReadVideo = 1u << 3,
  flvReadDocument = 1u << 4,
  flvReadFolder = 1u << 5,
  flvReadCheckSums = 1u << 6,
  flvReadAttributes = 1u << 7,
  flvReadVolume = 1u << 8,
};
// The nine, in the order the reading follows the visible columns.
inline constexpr std::array<TFileListViewReadOut, 9> kFileListViewReadOuts = {
    flvReadAttributes, flvReadText, flvReadImage, flvReadAudio, flvReadVideo,
    flvReadDocument, flvReadFolder, flvReadCheckSums, flvReadVolume};

// One row of the catalogue. Text IDs are -1 where there is none; a caption
// with CaptionTextId -1 is the same literal in every language ("BOM",
// "FPS", the checksum names). A caption built from two texts joins them
// with one blank (CaptionTextId2). The category title is CategoryTextId,
// followed by a blank and text 320 "Property" when CategoryProperty.
struct TFileListViewColumnCatalogueRow {
  TFileListViewColumnType Type;
  const char* IDText;   // settings and grouping; custom columns append their number
  const char* Caption;  // English; "" where the list registers none
  std::int32_t CaptionTextId;
  std::int32_t CaptionTextId2;
  std::int32_t Width;  // 0 where the list registers none
  TAlignment Alignment;
  std::int32_t CategoryTextId;
  bool CategoryProperty;
  std::uint32_t Needs;  // TFileListViewReadOut bits; 0 for values of the item itself
};

inline constexpr std::int32_t kColumnCategoryPropertyTextId = 320;

// Indexed by TFileListViewColumnType.
extern const std::array<TFileListViewColumnCatalogueRow, kFileListViewColumnTypeCount>
    kFileListViewColumnCatalogue;
// The catalogue row of a column type; flvColNone's row for values out of range.
const TFileListViewColumnCatalogueRow& ColumnCatalogueRow(std::int64_t columnType);

// The built-in columns in the order the list registers them (and so their
// order in ColumnInfos): 72 types.
extern const std::array<TFileListViewColumnType, 72> kFileListViewColumnRegistrationOrder;

struct TFileListViewColumnInfo {
  std::int32_t ID = 0;
  TFileListViewColumnType ColumnType = flvColNone;
  std::string Caption;
  std::int32_t CustomIndex = 0;
  std::int32_t DefaultWidth = 0;
  std::int32_t Width = 0;
  bool DefaultVisible = false;
  bool Visible = false;
  std::int32_t DefaultPosition = 0;
  std::int32_t Position = 0;
  TAlignment Alignment = taLeftJustify;
  TFileListViewFormatType FormatType = flvFormatDefault;
  TFileListViewEditType EditType = flvEditNone;
  TStrArray DropDownItems;
  bool Selectable = false;
};
using TFileListViewColumnInfos = std::vector<TFileListViewColumnInfo>;

struct TFileListViewColumnTypeIndexRec {
  TFileListViewColumnType ColumnType = flvColNone;
  std::int32_t CustomIndex = 0;
  bool operator==(const TFileListViewColumnTypeIndexRec&) const = default;
};
using TFileListViewColumnTypeIndexRecArr = std::vector<TFileListViewColumnTypeIndexRec>;

struct TFileListViewColumnVisInfoRec {
  std::int32_t InfoIndex = 0;
  bool Visible = false;
  bool operator==(const TFileListViewColumnVisInfoRec&) const = default;
};
using TFileListViewColumnVisInfoArray = std::vector<TFileListViewColumnVisInfoRec>;

// The header widths of auto size: each stored width scaled by
// (controlWidth - 25) / sum of the stored widths, rounded down. When that
// space or the sum is 0 or less the stored widths are returned unchanged
// (a narrow control or custom columns registered with width 0 would
// otherwise divide by zero or overflow the integer conversion).
std::vector<std::int32_t> AutoSizeColumnWidths(const std::vector<std::int32_t>& storedWidths,
                                               std::int32_t controlWidth);

}  // namespace qb
