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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "core/datetime.h"
#include "core/segmentedarray.h"

namespace qb {

class TTextInfo;
class TAudioInfo;
class TImageInfo;
class TVideoInfo;
class TDocumentInfo;
class TAttributeInfo;
class TVolumeInfo;

// The custom columns' values, texts and numbers, which a plain list never
// has: one pointer while both are empty. Reads give the vectors (empty ones
// where there are none); a write makes them. Copies are deep.
class TFileListViewCustomValues {
 public:
  TFileListViewCustomValues() = default;
  TFileListViewCustomValues(const TFileListViewCustomValues& o) { *this = o; }
  TFileListViewCustomValues(TFileListViewCustomValues&&) noexcept = default;
  TFileListViewCustomValues& operator=(const TFileListViewCustomValues& o) {
    if (this != &o) p_ = o.Empty() ? nullptr : std::make_unique<Values>(*o.p_);
    return *this;
  }
  TFileListViewCustomValues& operator=(TFileListViewCustomValues&&) noexcept = default;
  const std::vector<std::string>& Strings() const { return p_ ? p_->Strings : None().Strings; }
  const std::vector<std::int64_t>& Ints() const { return p_ ? p_->Ints : None().Ints; }
  std::vector<std::string>& EditStrings() { return Made().Strings; }
  std::vector<std::int64_t>& EditInts() { return Made().Ints; }
  bool Empty() const { return Strings().empty() && Ints().empty(); }
  // Both sized at once; to none, the values are freed.
  void Resize(std::size_t strings, std::size_t ints) {
    if (strings == 0 && ints == 0) {
      p_.reset();
      return;
    }
    Made().Strings.resize(strings);
    p_->Ints.resize(ints);
  }

 private:
  struct Values {
    std::vector<std::string> Strings;
    std::vector<std::int64_t> Ints;
  };
  static const Values& None() {
    static const Values none;
    return none;
  }
  Values& Made() {
    if (!p_) p_ = std::make_unique<Values>();
    return *p_;
  }
  std::unique_ptr<Values> p_;
};

inline constexpr std::uint8_t kMissingDate = 1;  // Date: the status gave no modification time
inline constexpr std::uint8_t kMissingModified = 2;
inline constexpr std::uint8_t kMissingAccessed = 4;
inline constexpr std::uint8_t kMissingCreated = 8;

// The nine information categories an entry can have a slot in.
enum TFileListViewInfoKind : std::int32_t {
  fikFolder,
  fikVolume,
  fikText,
  fikAudio,
  fikVideo,
  fikImage,
  fikDocument,
  fikAttribute,
  fikCheckSum,
};
inline constexpr std::int32_t kFileListViewInfoKindCount = 9;

// An entry's nine info indexes. All -1 (the case of a plain list, where no
// category is read) takes one empty pointer; the first other index makes
// the block of nine. Copies copy the block.
class TFileListViewInfoIndexes {
 public:
  TFileListViewInfoIndexes() = default;
  TFileListViewInfoIndexes(const TFileListViewInfoIndexes& o) { *this = o; }
  TFileListViewInfoIndexes(TFileListViewInfoIndexes&&) noexcept = default;
  TFileListViewInfoIndexes& operator=(const TFileListViewInfoIndexes& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<Block>(*o.p_) : nullptr;
    return *this;
  }
  TFileListViewInfoIndexes& operator=(TFileListViewInfoIndexes&&) noexcept = default;
  std::int32_t Get(TFileListViewInfoKind kind) const {
    return p_ ? (*p_)[static_cast<std::size_t>(kind)] : -1;
  }
  void Set(TFileListViewInfoKind kind, std::int32_t index) {
    if (!p_) {
      if (index == -1) return;
      p_ = std::make_unique<Block>();
      p_->fill(-1);
    }
    (*p_)[static_cast<std::size_t>(kind)] = index;
  }

 private:
  using Block = std::array<std::int32_t, kFileListViewInfoKindCount>;
  std::unique_ptr<Block> p_;
};

// One entry. FullPath keeps the bytes as added (a name that is not valid
// UTF-8 still opens); Name() and Ext() are read from it rather than stored,
// and the sort keys live in the sorting code: at a million entries every
// byte of this record counts (152 bytes on 64-bit systems). Fields are
// grouped by size (no padding).
struct TFileListViewItem {
  std::string FullPath;
  // As many texts and numbers as the list has custom columns of each, read
  // as CustomStrings and CustomInts.
  TFileListViewCustomValues Custom;
  std::int64_t Size = 0;    // bytes; a counted folder: the total of its contents
  TDateTime Date = 0;       // modification time, local
  // Local values only when the list reads dates (ReadOutDates); else 0.
  // The local modification time is Date itself (see Modified()).
  TDateTime Created = 0, Accessed = 0;
  // The file times in UTC as the status gave them (always kept): "UNIX"
  // texts use these, because a local value in a repeated clock-change hour
  // names two instants. 0 where the file system keeps no such time.
  std::int64_t ModifiedUnix = 0, AccessedUnix = 0, CreatedUnix = 0;
  // Through InfoIndex or the named accessors below; readers of the
  // information records go through InfoOf (filelist/columnvalues.h).
  TFileListViewInfoIndexes InfoIndexes;
  std::int32_t ModifiedNsec = 0, AccessedNsec = 0, CreatedNsec = 0;
  std::int32_t ID = 0;  // the caller's number, handed to the events; nothing in the list sets it
  std::uint32_t NameOffset = 0;    // where the name starts in FullPath
  std::int32_t BaseDirIndex = -1;  // into the list's BaseDirs; -1 none
  std::int32_t PathLength = 0;     // characters of FullPath (an invalid byte is one)
  std::int32_t PathLevel = 0;
  std::int32_t IconIndex = -1;
  std::int16_t Category = 0;  // file category; 0 for folders
  std::int16_t Status = 0;    // index into the status texts
  bool Hidden = false;
  bool ReadOnly = false;
  bool IsFolder = false;
  bool Checked = false;
  // The times the list has no value for (kMissing* bits): not kept by the
  // file system, not readable, or not read (ReadOutDates off). A state of
  // its own: 0 Unix seconds is the epoch, a time like any other.
  std::uint8_t MissingTimes = 0;

  // The local modification time when the list read dates for the entry
  // (ReadOutDates), else 0.
  TDateTime Modified() const { return (MissingTimes & kMissingModified) ? 0 : Date; }

  const std::vector<std::string>& CustomStrings() const { return Custom.Strings(); }
  const std::vector<std::int64_t>& CustomInts() const { return Custom.Ints(); }
  std::vector<std::string>& EditCustomStrings() { return Custom.EditStrings(); }
  std::vector<std::int64_t>& EditCustomInts() { return Custom.EditInts(); }

  std::int32_t InfoIndex(TFileListViewInfoKind kind) const { return InfoIndexes.Get(kind); }
  void SetInfoIndex(TFileListViewInfoKind kind, std::int32_t index) { InfoIndexes.Set(kind, index); }
  std::int32_t FolderInfoIndex() const { return InfoIndex(fikFolder); }
  std::int32_t VolumeInfoIndex() const { return InfoIndex(fikVolume); }
  std::int32_t TextInfoIndex() const { return InfoIndex(fikText); }
  std::int32_t AudioInfoIndex() const { return InfoIndex(fikAudio); }
  std::int32_t VideoInfoIndex() const { return InfoIndex(fikVideo); }
  std::int32_t ImageInfoIndex() const { return InfoIndex(fikImage); }
  std::int32_t DocumentInfoIndex() const { return InfoIndex(fikDocument); }
  std::int32_t AttributeInfoIndex() const { return InfoIndex(fikAttribute); }
  std::int32_t CheckSumInfoIndex() const { return InfoIndex(fikCheckSum); }
  void SetFolderInfoIndex(std::int32_t i) { SetInfoIndex(fikFolder, i); }
  void SetTextInfoIndex(std::int32_t i) { SetInfoIndex(fikText, i); }
  void SetAudioInfoIndex(std::int32_t i) { SetInfoIndex(fikAudio, i); }
  void SetVideoInfoIndex(std::int32_t i) { SetInfoIndex(fikVideo, i); }
  void SetImageInfoIndex(std::int32_t i) { SetInfoIndex(fikImage, i); }

  // Sets FullPath and what is read from it once: NameOffset, PathLength
  // and PathLevel. Every entry of the list gets its path this way.
  void SetPath(std::string path);
  // The name with its extension, without the folder and without the
  // trailing "/" a folder path may carry.
  std::string_view Name() const;
  // The extension without the dot, its letters a-z upper-cased and nothing
  // else ("DIR" for folders); a leading dot of the name counts, as
  // GetFileExtWithoutDot has it.
  std::string Ext() const;
};
static_assert(sizeof(void*) != 8 || sizeof(std::string) != 32 || sizeof(TFileListViewItem) == 152,
              "the entry record grew");
// In blocks: a long list grows without copying itself (core/segmentedarray.h).
using TFileListViewItems = TSegmentedArray<TFileListViewItem>;

// Where the name of a path starts: after the last "/" that is not a
// trailing one (0 for a path without one, and for "/").
std::uint32_t NameOffsetOf(std::string_view path);
// The name of an entry whose name starts at nameOffset, without the
// trailing "/" a folder path may carry.
std::string_view EntryNameOf(std::string_view path, std::size_t nameOffset);

// ReadFailed, in the records of the categories whose reader reads the
// file: the file could not be read (no permission, gone, no regular file
// any more, a read error). Done all the same, so that it is not read again
// and again; every cell of the category stays empty, and the values are
// the defaults.
struct TFileListViewTextInfo {
  bool Done = false;
  std::uint32_t Encoding = 0;
  std::uint32_t LineBreak = 0;
  std::int32_t Lines = 0, Chars = 0, Words = 0;
  bool BOM = false;
  std::string FirstChars;
  bool ReadFailed = false;
};

// Channels holds a TAudioInfoChannels value (3 aicUnknown until read).
struct TFileListViewAudioInfo {
  bool Done = false;
  std::string Artist, Title, Album, Track, DiscNumber, Year, Genre, Comment;
  std::int32_t Channels = 3;
  std::int32_t SampleRate = 0;
  std::int32_t BitRate = 0;
  double DurationExact = 0;
  bool ReadFailed = false;
};

struct TFileListViewImageInfo {
  bool Done = false;
  std::int32_t Width = 0, Height = 0;
  double AspectRatio = 0;
  std::int32_t ColorDepth = 0;
  std::int32_t ImageCount = 1;
  std::int32_t ResolutionX = 0, ResolutionY = 0;
  std::int32_t ResolutionUnit = 0;  // 0 none, 1 per inch, 2 per centimetre
  bool ReadFailed = false;
};

struct TFileListViewVideoInfo {
  bool Done = false;
  std::int32_t Width = 0, Height = 0;
  double DurationExact = 0;
  double AspectRatio = 0;
  double FramesPerSecond = 0;
  std::int32_t BitRate = 0;
  bool ReadFailed = false;
};

struct TFileListViewDocumentInfo {
  bool Done = false;
  std::int32_t PageCount = 0;
  std::string Author, Title;
  bool ReadFailed = false;
};

// TargetIndex is used only in a reader's result list: the slot a result
// belongs to. Rating -1: not read (an extension that carries none, or a
// file whose rating could not be asked); 0 no stars.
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

// In fixed blocks like the entries: a record never moves, so a list that
// grows while its records are read never copies them all again.
using TFileListViewTextInfoArray = TSegmentedArray<TFileListViewTextInfo>;
using TFileListViewAudioInfoArray = TSegmentedArray<TFileListViewAudioInfo>;
using TFileListViewImageInfoArray = TSegmentedArray<TFileListViewImageInfo>;
using TFileListViewVideoInfoArray = TSegmentedArray<TFileListViewVideoInfo>;
using TFileListViewDocumentInfoArray = TSegmentedArray<TFileListViewDocumentInfo>;
using TFileListViewAttributeInfoArray = TSegmentedArray<TFileListViewAttributeInfo>;
using TFileListViewVolumeInfoArray = TSegmentedArray<TFileListViewVolumeInfo>;
using TFileListViewFolderInfoArray = TSegmentedArray<TFileListViewFolderInfo>;
using TFileListViewCheckSumInfoArray = TSegmentedArray<TFileListViewCheckSumInfo>;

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
  bool Held = false;  // stopped by reads that do not return (ReaderHeld)
  std::int32_t Skipped = 0;  // not read: their device does not respond (ReaderSkipped)
  // The entry read now, when it takes long: bytes read of its size.
  std::int64_t BytesDone = 0, BytesTotal = 0;
};
using TFileListViewReadingOutStatusInfoArray = std::vector<TFileListViewReadingOutStatusInfoRec>;

// The field copy from a reader into a slot, the same for a synchronous read
// and a reader thread's hand-over. Done is not touched. A reader that could
// not read its file gives a slot of defaults marked ReadFailed.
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
