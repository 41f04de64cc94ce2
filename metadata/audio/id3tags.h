// ID3v1 (the 128 bytes at the end) and ID3v2 (2.2, 2.3, 2.4 at the start)
// tags of MPEG audio files. Read-only; never throw; results by code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class TMetaFile;

// Result codes shared with TMpegInfo.
inline constexpr int kId3Ok = 0;
inline constexpr int kId3ShortRead = 6;
inline constexpr int kId3NoTag = 9;
inline constexpr int kId3BadVersion = 10;
inline constexpr int kId3OtherError = 11;

// The published ID3v1 genre names 0 to 125, spelled as published; entry 12
// is empty. Built at start, read-only afterwards.
const std::vector<std::string>& ID3v1Genres();

class TID3v1Tag {
 public:
  TID3v1Tag() { Reset(); }
  void Reset();
  int ReadFromStream(TMetaFile& f);
  // The name of Genre; empty above 125.
  std::string GenreText() const;
  std::string TrackText() const { return std::to_string(Track); }

  // Raw bytes of the fields (NUL bytes included); the facade decodes them.
  std::string Title, Artist, Album, Year, Comment;
  std::uint8_t Track = 0;
  std::uint8_t Genre = 0;
  bool Exists = false;
  bool IsV11 = false;
};

// True for an ID3v1.1 tag: byte 125 is 0 and byte 126 is not.
bool IsID3v11(const unsigned char* tag128);

// The frame-table indexes: one index names the same frame in ID3v2.4, 2.3
// and 2.2 (TDRC / TYER / TYE for the year, and so on).
enum TID3v2FrameIndex : int {
  id3Artist, id3Title, id3Album, id3Year, id3Genre, id3Comment, id3Track, id3Lyrics, id3Picture,
  id3Composer, id3OriginalArtist, id3Copyright, id3EncodedBy, id3Language, id3EncoderSettings, id3Media,
  id3Length, id3Publisher, id3OriginalFileName, id3OriginalLyricist, id3OriginalYear, id3OriginalAlbum,
  id3Disc,
  id3FrameIndexCount
};

struct TID3v2Frame {
  std::string ID;
  std::int32_t Size = 0;  // data bytes as the frame header states them
  std::string Header;     // the raw 6 or 10 header bytes
  // Data bytes with unsynchronisation undone and a data-length indicator
  // removed; empty for frames the readers never look at (pictures and the
  // like) and for frames above the size cap.
  std::string Data;
};

class TID3v2Tag {
 public:
  TID3v2Tag() { Reset(); }
  void Reset();
  int ReadFromStream(TMetaFile& f);

  // The id of a frame-table index (TID3v2FrameIndex) for Version; empty otherwise.
  std::string FrameID(int index) const;
  // The LAST frame with the index's id; -1 when none.
  int FindFrame(int index) const;
  // The FIRST frame with the id whose language (data bytes 1-3) and
  // description match; "*" matches anything, an empty language too.
  int FindFrameByLangDesc(int index, std::string_view language, std::string_view description) const;
  std::string GetFrameText(int index) const;
  std::string GetLangFrameText(int index, std::string_view language, std::string_view description) const;

  std::string GetArtist() const { return GetFrameText(id3Artist); }
  std::string GetTitle() const { return GetFrameText(id3Title); }
  std::string GetAlbum() const { return GetFrameText(id3Album); }
  std::string GetYear() const { return GetFrameText(id3Year); }
  std::string GetGenre() const;
  std::string GetTrack() const { return GetFrameText(id3Track); }
  std::string GetDisc() const { return GetFrameText(id3Disc); }
  std::string GetComment() const { return GetLangFrameText(id3Comment, "*", ""); }

  // The decoded description of a COMM-like frame; empty without terminator.
  std::string FrameDescription(const TID3v2Frame& frame) const;
  // Text of encoding 0 (ISO-8859-1 / ANSI), 1 (UTF-16 with mark), 2
  // (UTF-16BE), 3 (UTF-8) as trimmed, valid UTF-8; other encodings empty.
  static std::string DecodeText(int encoding, std::string_view bytes);

  bool Exists = false;
  std::uint8_t Version = 3;
  std::uint8_t Revision = 0;
  bool Unsynchronisation = false;
  bool ExtendedHeader = false;
  bool Experimental = false;
  bool Footer = false;
  std::int32_t PaddingSize = 0;
  std::int32_t Size = 0;  // whole tag: header, frames, padding, footer
  std::vector<TID3v2Frame> Frames;

 private:
  int ReadHeader(TMetaFile& f);
  int ReadFrames(TMetaFile& f);
};

// "(17)" and "(17)Rock & Roll" give "Rock"; texts without a number in
// parentheses stay; a number that is not one counts as 255.
std::string ResolveGenre(const std::string& text);
// Every character 0-9 or A-Z.
bool IsValidFrameID(std::string_view id);

}  // namespace qb
