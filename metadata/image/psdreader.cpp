/*
 * Takes every fact from the fixed 26-byte header, whose numbers are big-endian; 3 channels of 8
 * bits give a depth of 24.
 */
#include "metadata/image/psdreader.h"

#include <cstring>

#include "core/rounding.h"
#include "metadata/metafile.h"

namespace qb {

TImageInfoFormat DetectPsd(const unsigned char* head) {
  return std::memcmp(head, "8BPS", 4) == 0 ? iifPSD : iifUnknow;
}

bool ReadPsd(TMetaFile& f, TImageFacts& r) {
  unsigned char b[26];
  if (f.Size() < 26 || !f.ReadExact(b, 26) || std::memcmp(b, "8BPS", 4) != 0) return false;
  // Height is stored ahead of width, both unsigned, hence the clamp to the signed fields.
  r.Height = ClampInt32(LoadU32BE(b + 14));
  r.Width = ClampInt32(LoadU32BE(b + 18));
  // Bits per pixel: channels times bits per channel.
  r.ColorDepth = std::int32_t(LoadU16BE(b + 12)) * std::int32_t(LoadU16BE(b + 22));
  r.ImageCount = 1;
  r.Format = iifPSD;
  return true;
}

}  // namespace qb
