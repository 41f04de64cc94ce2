// TWMATag: tags and audio figures of a Windows Media Audio (ASF) file from
// the objects of its header. Never throws.
#pragma once

#include <cstdint>
#include <string>

#include "metadata/audio/audiocommon.h"

namespace qb {

class TMetaFile;

class TWMATag {
 public:
  TWMATag() { Reset(); }
  void Reset();
  // True when the file is an ASF file whose header objects could be walked
  // (a file without the ASF header object gives false). The texts are taken
  // from any such header; the audio figures only when they are plausible
  // (Valid).
  bool ReadFromFile(const std::string& fileName);
  bool ReadFromStream(TMetaFile& f);
  TAudioInfoChannels GetChannels() const;

  bool Valid = false;
  std::int64_t FileSize = 0;
  std::uint8_t Channels = 0;
  std::int32_t SampleRate = 0;
  double Duration = 0;      // file size over the maximum bit rate, seconds
  std::int32_t BitRateKbps = 0;  // kbit/s of 1000 bits from the average byte rate
  std::string Title, Artist, Album;
  std::int32_t Track = 0;
  std::string Year, Genre, Comment, Disc;
};

}  // namespace qb
