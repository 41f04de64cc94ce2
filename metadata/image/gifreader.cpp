#include "metadata/image/gifreader.h"

#include <cstring>

#include "metadata/metafile.h"

namespace qb {

TImageInfoFormat DetectGif(const unsigned char* head) {
  return std::memcmp(head, "GIF8", 4) == 0 && (head[4] == '7' || head[4] == '9') && head[5] == 'a' ? iifGIF : iifUnknow;
}

bool ReadGif(TMetaFile& f, TImageFacts& r) {
  unsigned char b[13];
  if (!f.ReadExact(b, 13)) return false;
  if (std::memcmp(b, "GIF89a", 6) != 0 && std::memcmp(b, "GIF87a", 6) != 0) return false;
  r.Width = LoadU16LE(b + 6);
  r.Height = LoadU16LE(b + 8);
  const unsigned packed = b[10];
  r.ColorDepth = std::int32_t((packed & 7) + 1);
  if (packed & 0x80) f.Skip(3 * (std::int64_t(1) << ((packed & 7) + 1)));
  r.Quality = 100;
  // Count image separators at left edge 0 over the rest of the file, streamed.
  std::int32_t count = 0;
  unsigned char buf[65536];
  unsigned char carry[2] = {0xFF, 0xFF};  // last two bytes of the previous block
  std::size_t n;
  while ((n = f.Read(buf, sizeof buf)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char b0 = i >= 2 ? buf[i - 2] : (i == 1 ? carry[1] : carry[0]);
      unsigned char b1 = i >= 1 ? buf[i - 1] : carry[1];
      if (b0 == 0x2C && b1 == 0 && buf[i] == 0 && count < INT32_MAX) ++count;
    }
    if (n >= 2) {
      carry[0] = buf[n - 2];
      carry[1] = buf[n - 1];
    } else {
      carry[0] = carry[1];
      carry[1] = buf[0];
    }
  }
  r.ImageCount = count;
  if (r.Width >= 1 && r.Height >= 1) {
    r.Format = iifGIF;
    return true;
  }
  return false;
}

}  // namespace qb
