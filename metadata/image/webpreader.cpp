/*
 * Checks the RIFF container and takes the frame size from its first chunk, whose four-letter code
 * selects one of three layouts. The depth is reported as 24 for each of them.
 */
#include "metadata/image/webpreader.h"

#include <cstring>

#include "metadata/metafile.h"

namespace qb {

TImageInfoFormat DetectWebp(const unsigned char* head) {
  return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0 ? iifWEBP : iifUnknow;
}

bool ReadWebp(TMetaFile& f, TImageFacts& r) {
  unsigned char b[32];
  if (f.Size() < 32 || !f.ReadExact(b, 32)) return false;
  if (std::memcmp(b, "RIFF", 4) != 0 || LoadU32LE(b + 4) == 0 || std::memcmp(b + 8, "WEBP", 4) != 0) return false;
  if (std::memcmp(b + 12, "VP8X", 4) == 0) {
    // Stored as 24-bit values one below the real size.
    r.Width = std::int32_t(LoadU24LE(b + 24) + 1);
    r.Height = std::int32_t(LoadU24LE(b + 27) + 1);
  } else if (std::memcmp(b + 12, "VP8L", 4) == 0) {
    // Two 14-bit fields, each one below the real size, so zero bits mean 1 by 1.
    const std::uint32_t v = LoadU32LE(b + 21);
    r.Width = std::int32_t((v & 0x3FFF) + 1);
    r.Height = std::int32_t(((v >> 14) & 0x3FFF) + 1);
  } else if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
    // The top two bits hold a scaling hint and are masked off.
    r.Width = LoadU16LE(b + 26) & 0x3FFF;
    r.Height = LoadU16LE(b + 28) & 0x3FFF;
  } else {
    return false;
  }
  r.ColorDepth = 24;
  r.Quality = 100;
  r.Format = iifWEBP;
  r.ImageCount = 1;
  return true;
}

}  // namespace qb
