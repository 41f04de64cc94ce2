// TMonkeysAudioTag: the stream facts of a Monkey's Audio file ("MAC "; the
// old header below version 3.98, the descriptor header from 3.98 on) beside
// its APE tag. Never throws.
#pragma once

#include <cstdint>
#include <string>

#include "metadata/audio/apetag.h"
#include "metadata/audio/audiocommon.h"

namespace qb {

class TMonkeysAudioTag : public TAPEv2Tag {
 public:
  explicit TMonkeysAudioTag(const std::string& fileName = std::string());
  // True when the stream header is valid; the APE tag adds its texts when
  // there is one (a file without a tag keeps its stream facts).
  bool ReadFromFile(const std::string& fileName);
  bool ReadFromStream(TMetaFile& f);
  TAudioInfoChannels Channels() const { return ChannelsFromCount(ChannelCount); }

  std::int32_t Version = 0;
  std::string VersionStr;
  std::uint32_t PeakLevel = 0;
  double PeakLevelRatio = 0;
  std::int64_t TotalSamples = 0;
  std::int32_t CompressionMode = 0;
  std::string CompressionModeStr;
  std::int32_t FormatFlags = 0;
  bool HasPeakLevel = false;
  bool HasSeekElements = false;
  bool WavNotStored = false;
  std::int32_t Bits = 0;
  std::uint32_t SampleRate = 0;
  std::int32_t BitRateKbps = 0;  // kbit/s of 1000 bits
  std::uint16_t ChannelCount = 0;
  int TagResult = kApeNoTag;

 private:
  bool ReadStream(TMetaFile& f);
};

}  // namespace qb
