// TFlacTag: STREAMINFO and the Vorbis comments of a FLAC file, native or in
// an Ogg stream (mapping version 1), optionally behind an ID3v2 tag. Never
// throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "metadata/audio/audiocommon.h"
#include "metadata/audio/oggstream.h"

namespace qb {

class TMetaFile;

// Read results.
inline constexpr int kFlacOk = 0;
inline constexpr int kFlacOnlyStreamInfo = 1;
inline constexpr int kFlacCannotOpen = 4;
inline constexpr int kFlacBadOggMapping = 7;
inline constexpr int kFlacNotFlac = 8;

class TFlacTag {
 public:
  TFlacTag() { Reset(); }
  void Reset();
  // True exactly when the read result is kFlacOk.
  bool ReadFromFile(const std::string& fileName);
  int ReadFromStream(TMetaFile& f);
  bool IsValid() const { return hasMarker_ && SampleRate > 0 && TotalSamples > 0; }
  double GetDuration() const;
  TAudioInfoChannels GetChannels() const;
  // The first item of that name (any case); empty when none.
  std::string GetComment(const std::string& name) const;

  std::uint8_t Channels = 0;
  std::int32_t SampleRate = 0;
  std::uint8_t BitsPerSample = 0;
  std::int64_t TotalSamples = 0;  // all 36 bits of the STREAMINFO count
  std::int64_t FileSize = 0;
  std::int64_t AudioStart = 0;
  std::int32_t BitRateKbps = 0;  // kbit/s of 1000 bits
  std::string Vendor;
  std::string Album, Artist, Comment, Genre, Title, Year, Track, Disc;
  std::vector<TVorbisComment> Comments;

 private:
  void ParseStreamInfo(const unsigned char* si);
  void ReadBlocks(TPacketSource& src);
  bool hasMarker_ = false;
};

}  // namespace qb
