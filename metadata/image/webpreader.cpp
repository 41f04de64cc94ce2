#include "metadata/image/webpreader.h"

#include <algorithm>
#include <cstring>

#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

// The ANMF chunks of an animated file: one per frame.
int CountAnimationFrames(TMetaFile& f) {
  int frames = 0;
  std::int64_t pos = 12;
  for (int chunk = 0; chunk < limits::kWebpMaxChunks && f.Size() - pos >= 8; ++chunk) {
    unsigned char h[8];
    f.Seek(pos);
    if (!f.ReadExact(h, 8)) break;
    if (std::memcmp(h, "ANMF", 4) == 0) ++frames;
    const std::int64_t size = LoadU32LE(h + 4);
    pos += 8 + size + (size & 1);
  }
  return frames;
}

}  // namespace

TImageInfoFormat DetectWebp(const unsigned char* head) {
  return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0 ? iifWEBP : iifUnknow;
}

bool ReadWebp(TMetaFile& f, TImageFacts& r) {
  unsigned char b[32];
  if (f.Size() < 32 || !f.ReadExact(b, 32)) return false;
  if (std::memcmp(b, "RIFF", 4) != 0 || LoadU32LE(b + 4) == 0 || std::memcmp(b + 8, "WEBP", 4) != 0) return false;
  bool alpha = false;
  r.ImageCount = 1;
  if (std::memcmp(b + 12, "VP8X", 4) == 0) {
    r.Width = std::int32_t(LoadU24LE(b + 24) + 1);
    r.Height = std::int32_t(LoadU24LE(b + 27) + 1);
    alpha = b[20] & 0x10;
    if (b[20] & 0x02) r.ImageCount = std::max(1, CountAnimationFrames(f));
  } else if (std::memcmp(b + 12, "VP8L", 4) == 0) {
    const std::uint32_t v = LoadU32LE(b + 21);
    r.Width = std::int32_t((v & 0x3FFF) + 1);
    r.Height = std::int32_t(((v >> 14) & 0x3FFF) + 1);
    alpha = (v >> 28) & 1;  // the alpha hint
  } else if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
    r.Width = LoadU16LE(b + 26) & 0x3FFF;
    r.Height = LoadU16LE(b + 28) & 0x3FFF;
  } else {
    return false;
  }
  r.ColorDepth = alpha ? 32 : 24;
  r.Quality = 100;
  r.Format = iifWEBP;
  return true;
}

}  // namespace qb
