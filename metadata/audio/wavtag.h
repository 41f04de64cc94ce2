// TWAVTag: channels, sample rate, duration and bit rate of a RIFF/WAVE file,
// with artist and title taken from the file name. Never throws.
#pragma once

#include <cstdint>
#include <string>

#include "metadata/audio/audiocommon.h"

namespace qb {

class TMetaFile;

class TWAVTag {
 public:
  TWAVTag() { Reset(); }
  void Reset();
  // False for a missing file (nothing changes) and for a file that is not
  // RIFF/WAVE or lacks a fmt or data chunk (artist and title still come
  // from the name).
  bool ReadFromFile(const std::string& fileName);
  bool ReadFromStream(TMetaFile& f);
  TAudioInfoChannels Channels() const { return ChannelsFromCount(ChannelCount); }

  std::int32_t SampleRate = 0;
  double Duration = 0;       // seconds, to the millisecond
  std::int32_t BitRateKbps = 0;  // kbit/s of 1000 bits
  std::string Title, Artist;
  std::uint16_t ChannelCount = 0;
};

// "Artist - Title" of a file name without folder and last extension: the
// trimmed parts around the first " - "; otherwise no artist and the whole
// name, untrimmed.
void SplitArtistTitle(const std::string& fileName, std::string& artist, std::string& title);

}  // namespace qb
