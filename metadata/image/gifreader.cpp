#include "metadata/image/gifreader.h"

#include <cstring>

#include "metadata/metafile.h"

namespace qb {

namespace {

// Passes over a chain of data sub-blocks (a size byte, that many bytes)
// up to its terminating empty block. False at the end of the file.
bool SkipSubBlocks(TMetaFile& f) {
  for (;;) {
    std::uint8_t size = 0;
    if (!f.ReadU8(size)) return false;
    if (size == 0) return true;
    f.Skip(size);
  }
}

// The image descriptors of the block stream after the global colour table.
// Extensions and image data are passed over by their sub-block sizes, so a
// comment or pixel data holding an image separator byte is not counted. A
// stray byte between blocks is passed over, as decoders do; the trailer or
// the end of the file ends the walk (a truncated last image still counts).
std::int32_t CountGifImages(TMetaFile& f) {
  std::int32_t count = 0;
  for (;;) {
    std::uint8_t introducer = 0;
    if (!f.ReadU8(introducer) || introducer == 0x3B) return count;
    if (introducer == 0x21) {
      std::uint8_t label = 0;
      if (!f.ReadU8(label) || !SkipSubBlocks(f)) return count;
    } else if (introducer == 0x2C) {
      if (count < INT32_MAX) ++count;
      unsigned char d[9];  // left, top, width, height, packed
      if (!f.ReadExact(d, sizeof d)) return count;
      if (d[8] & 0x80) f.Skip(3 * (std::int64_t(1) << ((d[8] & 7) + 1)));
      std::uint8_t lzwMinimumCodeSize = 0;
      if (!f.ReadU8(lzwMinimumCodeSize) || !SkipSubBlocks(f)) return count;
    }
  }
}

}  // namespace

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
  r.ImageCount = CountGifImages(f);
  if (r.Width >= 1 && r.Height >= 1) {
    r.Format = iifGIF;
    return true;
  }
  return false;
}

}  // namespace qb
