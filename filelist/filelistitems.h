// The entry record of the file list, the nine information records read
// per category, and the work records of the reader threads.
//
// Info index of an entry, the same for all nine categories: -1 the category
// does not apply (or is not read in the current settings), -2 it applies
// but has no slot yet, 0 or more its slot in the category's array. For
// checksums -1 means no slot yet. Slots never move while the list has
// entries; the arrays are emptied together when the list becomes empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "core/datetime.h"

namespace qb {

class TTextInfo;
class TAudioInfo;
class TImageInfo;
class TVideoInfo;
class TDocumentInfo;
class TAttributeInfo;
class TVolumeInfo;

// One entry. FullPath keeps the bytes as added (a name that is not valid
// UTF-8 still opens); Name() and Ext() are read from it rather than stored,
// and the sort keys live in the sorting code: at a million entries every
// byte of this record counts. Fields are grouped by size (no padding).
struct TFileListViewItem {
  std::string FullPath;
  TStrArray CustomStrings;  // length: the list's custom text column count
  TInt64Array CustomInts;   // length: the list's custom number column count
  std::int64_t Size = 0;    // bytes; a counted folder: the total of its contents
  TDateTime Date = 0;       // modification time, local
  // Local values only when the list reads dates (ReadOutDates); else 0.
  TDateTime Created = 0, Accessed = 0, Modified = 0;
  // The file times in UTC as the status gave them (always kept): "UNIX"
  // texts use these, because a local value in a repeated clock-change hour
  // names two instants. 0 where the file system keeps no such time.
  std::int64_t ModifiedUnix = 0, AccessedUnix = 0, CreatedUnix = 0;
  std::int32_t ModifiedNsec = 0, AccessedNsec = 0, CreatedNsec = 0;
  std::int32_t ID = 0;  // the caller's number; 0 unless OnFetchCustomColumnContent sets it
  std::uint32_t NameOffset = 0;    // where the name starts in FullPath
  std::int32_t BaseDirIndex = -1;  // into the list's BaseDirs; -1 none
  std::int32_t PathLength = 0;     // characters of FullPath (an invalid byte is one)
  std::int32_t PathLevel = 0;
  std::int32_t IconIndex = -1;
  std::int32_t FolderInfoIndex = -1;
  std::int32_t VolumeInfoIndex = -1;
  std::int32_t TextInfoIndex = -1;
  std::int32_t AudioInfoIndex = -1;
  std::int32_t VideoInfoIndex = -1;
  std::int32_t ImageInfoIndex = -1;
  std::int32_t DocumentInfoIndex = -1;
  std::int32_t AttributeInfoIndex = -1;
  std::int32_t CheckSumInfoIndex = -1;
  std::int32_t Category = 0;  // file category; 0 for folders
  std::int32_t Status = 0;    // index into the status texts
  bool Hidden = false;
  bool ReadOnly = false;
  bool IsFolder = false;
  bool Checked = false;

  // The name with its extension, without the folder and without the
  // trailing "/" a folder path may carry.
  std::string_view Name() const;
  // The upper-case extension without the dot ("DIR" for folders); a
  // leading dot of the name counts, as GetFileExtWithoutDot has it.
  std::string Ext() const;
};
using TFileListViewItems = std::vector<TFileListViewItem>;

struct TFileListViewTextInfo {
  bool Done = false;
  std::uint32_t Encoding = 0;
  std::uint32_t LineBreak = 0;
  std::int32_t Lines = 0, Chars = 0, Words = 0;
  bool BOM = false;
  std::string FirstChars;
};

// Channels holds a TAudioInfoChannels value (3 aicUnknown until read).
struct TFileListViewAudioInfo {
  bool Done = false;
  std::string Artist, Title, Album, Track, DiscNumber, Year, Genre, Comment;
  std::int32_t Channels = 3;
  std::int32_t SampleRate = 0;
  std::int32_t BitRate = 0;
  double DurationExact = 0;
};

struct TFileListViewImageInfo {
  bool Done = false;
  std::int32_t Width = 0, Height = 0;
  double AspectRatio = 0;
  std::int32_t ColorDepth = 0;
  std::int32_t ImageCount = 1;
  std::int32_t ResolutionX = 0, ResolutionY = 0;
  std::int32_t ResolutionUnit = 0;  // 0 none, 1 per inch, 2 per centimetre
};

struct TFileListViewVideoInfo {
  bool Done = false;
  std::int32_t Width = 0, Height = 0;
  double DurationExact = 0;
  double AspectRatio = 0;
  double FramesPerSecond = 0;
  std::int32_t BitRate = 0;
};

struct TFileListViewDocumentInfo {
  bool Done = false;
  std::int32_t PageCount = 0;
  std::string Author, Title;
};

// TargetIndex is used only in a reader's result list: the slot a result
// belongs to.
struct TFileListViewAttributeInfo {
  bool Done = false;
  std::string Link;
  std::int32_t Rating = 0;
  std::int32_t TargetIndex = -1;
};

struct TFileListViewVolumeInfo {
  bool Done = false;
  std::string VolumeName;
};

// A folder record exists only once counted, so it has no Done.
struct TFileListViewFolderInfo {
  std::int32_t FileCountAll = 0, FileCountDirect = 0;
  std::int32_t FolderCountAll = 0, FolderCountDirect = 0;
  std::int32_t Deepness = 0;
};

// MD5, CRC32, CRC32B, SHA1, SHA224, SHA256, SHA384, SHA512; empty: not
// computed.
using TFileListViewCheckSumInfo = std::array<std::string, 8>;
// The hash-type codes of the eight positions.
inline constexpr std::array<std::int32_t, 8> kFileListViewCheckSumHashTypes = {
    5003, 2001, 2002, 7001, 7002, 7003, 7004, 7005};

using TFileListViewTextInfoArray = std::vector<TFileListViewTextInfo>;
using TFileListViewAudioInfoArray = std::vector<TFileListViewAudioInfo>;
using TFileListViewImageInfoArray = std::vector<TFileListViewImageInfo>;
using TFileListViewVideoInfoArray = std::vector<TFileListViewVideoInfo>;
using TFileListViewDocumentInfoArray = std::vector<TFileListViewDocumentInfo>;
using TFileListViewAttributeInfoArray = std::vector<TFileListViewAttributeInfo>;
using TFileListViewVolumeInfoArray = std::vector<TFileListViewVolumeInfo>;
using TFileListViewFolderInfoArray = std::vector<TFileListViewFolderInfo>;
using TFileListViewCheckSumInfoArray = std::vector<TFileListViewCheckSumInfo>;

// Work records of the reader threads: one per file of a pass, in item
// order, naming the slot the result goes to.
struct TFileListViewThreadFileRec {
  std::string FileName;
  std::int32_t InfoIndex = -1;
};
using TFileListViewThreadFileList = std::vector<TFileListViewThreadFileRec>;

struct TFileListViewCheckSumTempInfo {
  TFileListViewCheckSumInfo Sums;
  std::string FileName;
  std::int32_t InfoIndex = -1;
  bool Done = false;
};
using TFileListViewCheckSumTempInfoArray = std::vector<TFileListViewCheckSumTempInfo>;

struct TFileListViewReadingOutStatusInfoRec {
  std::string CategoryName;
  std::int32_t DoneCount = 0;
  std::int32_t TotalCount = 0;
};
using TFileListViewReadingOutStatusInfoArray = std::vector<TFileListViewReadingOutStatusInfoRec>;

// The field copy from a reader into a slot, the same for a synchronous read
// and a reader thread's hand-over. Done is not touched.
void CopyReaderValues(const TTextInfo& reader, TFileListViewTextInfo& slot);
void CopyReaderValues(const TAudioInfo& reader, TFileListViewAudioInfo& slot);
void CopyReaderValues(const TImageInfo& reader, TFileListViewImageInfo& slot);
void CopyReaderValues(const TVideoInfo& reader, TFileListViewVideoInfo& slot);
void CopyReaderValues(const TDocumentInfo& reader, TFileListViewDocumentInfo& slot);
void CopyReaderValues(const TAttributeInfo& reader, TFileListViewAttributeInfo& slot);
void CopyReaderValues(const TVolumeInfo& reader, TFileListViewVolumeInfo& slot);

// The guess an unread audio slot shows: the file name without folder and
// extension split at the first " - " into trimmed artist and title. No
// separator, or an artist that is an integer text ("01 - Intro"), gives
// an empty artist and the whole name as title.
void GuessAudioArtistTitle(std::string_view path, std::string& artist, std::string& title);

// The reset values of a slot whose reading is deferred: Done false, every
// field empty or 0, an image count of 1, audio channels unknown and the
// artist and title guessed from path.
void ResetSlot(TFileListViewTextInfo& slot);
void ResetSlot(TFileListViewAudioInfo& slot, std::string_view path);
void ResetSlot(TFileListViewImageInfo& slot);
void ResetSlot(TFileListViewVideoInfo& slot);
void ResetSlot(TFileListViewDocumentInfo& slot);
void ResetSlot(TFileListViewAttributeInfo& slot);
void ResetSlot(TFileListViewVolumeInfo& slot);

}  // namespace qb
