// What the video container readers share: the formats, the facts a reader
// finds in a container header and what a caller may ask of a reader.
#pragma once

#include <cstdint>

#include "metadata/readertable.h"

namespace qb {

enum TVideoInfoFormat { vifUnknown, vifAVI, vifMP4, vifFLV, vifMKV };

// The facts of one video file. A reader fills what its container holds and
// sets Format; a failed reader may leave part of its work here.
struct TVideoFacts {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Duration = 0;   // seconds, rounded half to even
  double DurationExact = 0;    // seconds
  double FramesPerSecond = 0;
  TVideoInfoFormat Format = vifUnknown;
};

struct TVideoReadOptions {
  // Count the blocks of every Matroska cluster for a frame rate (reads every
  // cluster header of the file).
  bool CountMkvBlocks = false;
};

}  // namespace qb
