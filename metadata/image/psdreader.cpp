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
  r.Height = ClampInt32(LoadU32BE(b + 14));
  r.Width = ClampInt32(LoadU32BE(b + 18));
  // Bits per pixel: channels times bits per channel, within what the format
  // allows (1 to 56 channels of 1, 8, 16 or 32 bits); unknown otherwise.
  const std::int64_t channels = LoadU16BE(b + 12), bits = LoadU16BE(b + 22);
  const bool valid = channels >= 1 && channels <= 56 && (bits == 1 || bits == 8 || bits == 16 || bits == 32);
  r.ColorDepth = valid ? std::int32_t(channels * bits) : 0;
  r.ImageCount = 1;
  r.Format = iifPSD;
  return true;
}

}  // namespace qb
