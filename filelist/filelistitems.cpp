/*
 * Derives an entry's path fields once and cuts its name and extension from the path on each call,
 * and fills the information slots of the list. ResetSlot puts a slot back to its unread state,
 * Done included; CopyReaderValues later overwrites the values from a finished reader and leaves
 * Done to its caller. The code works on its arguments alone and takes no lock, so two threads must
 * not work on the same slot or entry at once.
 */
#include "filelist/filelistitems.h"

#include <algorithm>
#include <utility>

#include "core/basic.h"
#include "core/paths.h"
#include "core/shell.h"
#include "core/utf8.h"
#include "metadata/attributes/attributeinfo.h"
#include "metadata/audio/audiocommon.h"
#include "metadata/audio/audioinfo.h"
#include "metadata/document/documentinfo.h"
#include "metadata/image/imageinfo.h"
#include "metadata/text/textinfo.h"
#include "metadata/video/videoinfo.h"

namespace qb {

// For "/a/b/" the trimmed view is "/a/b", its last slash is at 2 and the result is 3. The trimming
// stops at one character, so "/" and "//" both end as "/" and give 0, not an offset past the name.
std::uint32_t NameOffsetOf(std::string_view path) {
  std::string_view trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos || trimmed.size() == 1) return 0;
  return static_cast<std::uint32_t>(slash + 1);
}

void TFileListViewItem::SetPath(std::string path) {
  FullPath = std::move(path);
  // Read from FullPath, as path has been moved from by now. NameOffset counts bytes but PathLength
  // characters: "/é/a" has its name at byte 4, which is character 3.
  NameOffset = NameOffsetOf(FullPath);
  PathLength = static_cast<std::int32_t>(utf8::CountChars(FullPath));
  PathLevel = GetPathLevel(FullPath);
}

std::string_view EntryNameOf(std::string_view path, std::size_t nameOffset) {
  // substr throws for a start beyond the end, so an offset too large for the path is cut to its
  // size and gives an empty name.
  std::string_view name = path.substr(std::min(nameOffset, path.size()));
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  return name;
}

// The view points into FullPath and must not be used after the path changes or the entry is gone.
std::string_view TFileListViewItem::Name() const { return EntryNameOf(FullPath, NameOffset); }

std::string TFileListViewItem::Ext() const {
  if (IsFolder) return "DIR";
  return utf8::AsciiUpperCase(GetFileExtWithoutDot(Name()));
}

namespace {

// Marks the slot as the read of a file that could not be read, with
// default values (a part of a file gives no values of it); true when so.
template <class Slot>
bool FailedRead(bool failed, Slot& slot) {
  // Done is kept aside because the fresh Slot() would clear it. ReadFailed is written on success
  // too, so a slot that failed before loses the mark when a later read works.
  const bool done = slot.Done;
  if (failed) slot = Slot();
  slot.Done = done;
  slot.ReadFailed = failed;
  return failed;
}

}  // namespace

void CopyReaderValues(const TTextInfo& reader, TFileListViewTextInfo& slot) {
  if (FailedRead(reader.Failed(), slot)) return;
  slot.Encoding = reader.Encoding();
  slot.LineBreak = reader.LineBreak();
  slot.Lines = reader.Lines();
  slot.Chars = reader.Chars();
  slot.Words = reader.Words();
  slot.BOM = reader.BOM();
  slot.FirstChars = reader.FirstChars();
}

void CopyReaderValues(const TAudioInfo& reader, TFileListViewAudioInfo& slot) {
  if (FailedRead(reader.Failed(), slot)) return;
  slot.Artist = reader.Artist();
  slot.Title = reader.Title();
  slot.Album = reader.Album();
  slot.Track = reader.Track();
  slot.DiscNumber = reader.DiscNumber();
  slot.Year = reader.Year();
  slot.Genre = reader.Genre();
  slot.Comment = reader.Comment();
  slot.Channels = static_cast<std::int32_t>(reader.Channels());
  slot.SampleRate = reader.SampleRate();
  slot.BitRate = reader.BitRate();
  slot.DurationExact = reader.DurationExact();
}

void CopyReaderValues(const TImageInfo& reader, TFileListViewImageInfo& slot) {
  if (FailedRead(reader.Failed(), slot)) return;
  slot.Width = reader.Width;
  slot.Height = reader.Height;
  slot.AspectRatio = reader.AspectRatioFactor;
  slot.ColorDepth = reader.ColorDepth;
  slot.ImageCount = reader.ImageCount;
  slot.ResolutionX = reader.ResolutionX;
  slot.ResolutionY = reader.ResolutionY;
  slot.ResolutionUnit = reader.ResolutionUnit;
}

void CopyReaderValues(const TVideoInfo& reader, TFileListViewVideoInfo& slot) {
  if (FailedRead(reader.Failed(), slot)) return;
  slot.Width = reader.Width();
  slot.Height = reader.Height();
  slot.DurationExact = reader.DurationExact();
  slot.AspectRatio = reader.AspectRatioFactor();
  slot.FramesPerSecond = reader.FramesPerSecond();
  slot.BitRate = reader.Bitrate();
}

void CopyReaderValues(const TDocumentInfo& reader, TFileListViewDocumentInfo& slot) {
  if (FailedRead(reader.Failed(), slot)) return;
  slot.PageCount = reader.PageCount;
  slot.Author = reader.MetaAuthor;
  slot.Title = reader.MetaTitle;
}

void CopyReaderValues(const TAttributeInfo& reader, TFileListViewAttributeInfo& slot) {
  slot.Link = reader.Link();
  // -1 keeps a rating that was not read apart from 0, a file without stars.
  slot.Rating = reader.RatingRead() ? reader.Rating() : -1;
}

void CopyReaderValues(const TVolumeInfo& reader, TFileListViewVolumeInfo& slot) {
  slot.VolumeName = reader.VolumeName;
}

void GuessAudioArtistTitle(std::string_view path, std::string& artist, std::string& title) {
  const std::string name = GetFileNameWithoutExt(path);
  artist.clear();
  // Set before the split is tried, so both early returns leave the whole name as title and no
  // artist.
  title = name;
  const std::size_t sep = name.find(" - ");
  if (sep == std::string::npos) return;
  std::string guessedArtist = Trim(std::string_view(name).substr(0, sep));
  // A leading number is a track number, not an artist ("01 - Intro").
  if (!guessedArtist.empty() && IsIntegerText(guessedArtist)) return;
  // "A - B - C" gives artist "A" and title "B - C". A name starting with the separator, " - Song",
  // gives an empty artist and still the title "Song".
  artist = std::move(guessedArtist);
  title = Trim(std::string_view(name).substr(sep + 3));
}

void ResetSlot(TFileListViewTextInfo& slot) { slot = TFileListViewTextInfo(); }

void ResetSlot(TFileListViewAudioInfo& slot, std::string_view path) {
  slot = TFileListViewAudioInfo();
  slot.Channels = static_cast<std::int32_t>(aicUnknown);
  // Comes after the slot is replaced, which would otherwise wipe the guess.
  GuessAudioArtistTitle(path, slot.Artist, slot.Title);
}

void ResetSlot(TFileListViewImageInfo& slot) {
  slot = TFileListViewImageInfo();
  slot.ImageCount = 1;
}

void ResetSlot(TFileListViewVideoInfo& slot) { slot = TFileListViewVideoInfo(); }
void ResetSlot(TFileListViewDocumentInfo& slot) { slot = TFileListViewDocumentInfo(); }
// Rating becomes 0 here, not -1, so only Done tells an unread slot from a file read as having no
// stars.
void ResetSlot(TFileListViewAttributeInfo& slot) { slot = TFileListViewAttributeInfo(); }
void ResetSlot(TFileListViewVolumeInfo& slot) { slot = TFileListViewVolumeInfo(); }

}  // namespace qb
