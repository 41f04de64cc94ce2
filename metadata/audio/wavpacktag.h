// TWavePackTag: the stream facts of a WavPack file (version 4 and later:
// "wvpk" blocks; version 3: a RIFF/WAVE file whose data chunk starts with a
// "wvpk" header) beside its APE tag. Never throws.
#pragma once

#include <cstdint>
#include <string>

#include "metadata/audio/apetag.h"
#include "metadata/audio/audiocommon.h"

namespace qb {

class TWavePackTag : public TAPEv2Tag {
 public:
  explicit TWavePackTag(const std::string& fileName = std::string());
  // True when the stream header could be read; the APE tag adds its texts
  // when there is one (a file without a tag keeps its stream facts).
  bool ReadFromFile(const std::string& fileName);
  bool ReadFromStream(TMetaFile& f);
  TAudioInfoChannels Channels() const;

  std::int32_t FormatTag = 0;
  std::int32_t Version = 0;
  std::string ChannelMode;  // never set
  std::int64_t Samples = 0;
  std::int64_t BSamples = 0;
  double Ratio = 0;  // never set
  std::string Encoder;
  std::int32_t Bits = 0;
  std::int32_t SampleRate = 0;
  std::int32_t BitRateKbps = 0;  // kbit/s of 1000 bits
  std::int32_t ChannelCount = 0;
  bool Valid = false;
  // Result of the APE tag read (kApeOk, kApeNoTag, ...).
  int TagResult = kApeNoTag;

 private:
  bool ReadV4(TMetaFile& f);
  bool ReadV3(TMetaFile& f);
};

}  // namespace qb
