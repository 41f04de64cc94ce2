/*
 * Recognises a RIFF file of type AVI and takes its facts from four little-endian header fields at
 * fixed offsets, without walking the chunks.
 */
#include "metadata/video/avireader.h"

#include <cstring>

#include "core/rounding.h"
#include "metadata/metafile.h"

namespace qb {

// Bytes 4 to 7 hold the RIFF size, which varies from file to file, so they are not compared.
TVideoInfoFormat DetectAvi(const unsigned char* head) {
  return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0 ? vifAVI : vifUnknown;
}

bool ReadAVI(TMetaFile& f, const TVideoReadOptions& /*options*/, TVideoFacts& r) {
  unsigned char h[12];
  if (!f.ReadExact(h, 12) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "AVI ", 4) != 0) return false;
  // The main header sits at its usual fixed place; numbers past the end read 0.
  auto at = [&f](std::int64_t off) -> std::int32_t {
    unsigned char b[4];
    f.Seek(off);
    return f.ReadExact(b, 4) ? std::int32_t(LoadU32LE(b)) : 0;
  };
  // Microseconds per frame, frame count, width and height: 40000 and 250 give 25 frames per second
  // and 10 seconds.
  const std::int32_t usPerFrame = at(32), frames = at(48), w = at(64), hgt = at(68);
  if (usPerFrame <= 0) {
    r.FramesPerSecond = 0;
    r.DurationExact = 0;
  } else {
    r.FramesPerSecond = 1000000.0 / usPerFrame;
    r.DurationExact = frames / r.FramesPerSecond;
  }
  r.Duration = ClampInt32(RoundHalfEven(r.DurationExact));
  r.Width = w;
  r.Height = hgt;
  r.Format = vifAVI;
  return true;
}

}  // namespace qb
