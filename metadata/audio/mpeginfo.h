// TMpegInfo: the first run of MPEG audio frames (MPEG-1, 2, 2.5, layers I to
// III) and the stream facts derived from it, constant bit rate or variable
// with a Xing or VBRI header. Never throws.
#pragma once

#include <cstdint>

#include "metadata/audio/audiocommon.h"

namespace qb {

class TMetaFile;

inline constexpr int kMpegNoFrame = 12;

struct TMpegFrameHeader {
  std::uint8_t Version = 0;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5, 0 reserved
  std::uint8_t Layer = 0;    // 1, 2, 3; 4 reserved
  std::int32_t BitRateKbps = 0;  // kbit/s of 1000 bits
  std::int32_t SampleRate = 0;
  std::uint8_t ChannelMode = 0;  // 0 stereo, 1 joint, 2 dual, 3 single channel
  bool Padding = false;
  std::uint16_t FrameLength = 0;  // bytes
  bool Valid = false;
};

TMpegFrameHeader ParseFrameHeader(const unsigned char* b);
// Bytes of one frame (integer division as the standards give it).
int FrameLength(int version, int layer, int bitRate, int sampleRate, bool padding);

class TMpegInfo {
 public:
  // Scans from the file's current position; 0 when a run of frames was
  // found, kMpegNoFrame otherwise.
  int ReadFromStream(TMetaFile& f);
  TAudioInfoChannels GetChannels() const { return ChannelMode == 3 ? aicMono : aicStereo; }

  std::int64_t FileSize = 0;
  std::int32_t Version = 0;
  std::int32_t Layer = 0;
  std::int32_t BitRateKbps = 0;  // kbit/s of 1000 bits
  std::int32_t SampleRate = 0;
  std::uint8_t ChannelMode = 0;
  std::int32_t FrameCount = 0;
  double Duration = 0;  // seconds
  bool VBR = false;
  bool Found = false;
  std::int64_t FirstFramePosition = -1;
};

}  // namespace qb
