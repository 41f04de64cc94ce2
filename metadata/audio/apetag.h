// TAPEv2Tag: an APE tag (versions 1000 and 2000) at the end of a file, and
// the fields the WavPack and Monkey's Audio readers share. Never throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

class TMetaFile;

// Result codes of TAPEv2Tag::ReadFromStream.
inline constexpr int kApeOk = 0;
inline constexpr int kApeNoTag = 1;
inline constexpr int kApeItemTooLarge = 7;
inline constexpr int kApeBadVersion = 8;
inline constexpr int kApeShortFooter = 9;
inline constexpr int kApeReadError = 65535;

struct TAPEv2Frame {
  std::string Name;
  std::int32_t ValueKind = 0;  // 0 none, 1 text, 2 binary
  // Value bytes of a text item; a binary item keeps only its size (its
  // bytes, cover art mostly, are never needed).
  std::string ValueStream;
  std::uint32_t ValueSize = 0;
  std::int32_t Index = 0;

  // Binary: "BINARY " and the size in the automatic size format; text: the
  // value as UTF-8, else as Windows-1252, trailing codes 0-32 removed.
  std::string GetAsText() const;
  std::string GetAsANSIText() const;
  void SetAsText(const std::string& text);
};

class TAPEv2Tag {
 public:
  TAPEv2Tag() { Reset(); }
  void Reset();
  // Reads the tag; the file position is restored afterwards.
  int ReadFromStream(TMetaFile& f);
  TAPEv2Frame& AddFrame(const std::string& key);
  std::size_t FrameCount() const { return Frames.size(); }

  std::int64_t FileSize = 0;
  std::string Genre, Title, Track, DiscNumber, Year, Album, Artist, Comment;
  double Duration = 0;
  std::string FileName;
  bool Exists = false;
  std::int32_t TagVersion = 0;
  std::int32_t TagFlags = 0;
  std::int32_t TagSize = 0;
  std::vector<TAPEv2Frame> Frames;
};

}  // namespace qb
