/*
 * Walks the whole icon directory, sizes each entry from its embedded PNG header or its directory
 * bytes, and reports the widest. One bad entry rejects the file. The result is written only after
 * the walk, so a failure leaves r as it came.
 */
#include "metadata/image/icoreader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/rounding.h"
#include "metadata/image/pngreader.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

TImageInfoFormat DetectIco(const unsigned char* head) {
  if (head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0) return iifICO;
  if (head[0] == 0 && head[1] == 0 && head[2] == 2 && head[3] == 0) return iifCUR;
  return iifUnknow;
}

bool ReadIco(TMetaFile& f, TImageFacts& r) {
  unsigned char head[kSignatureBytes];
  if (!ReadSignature(f, head)) return false;
  const TImageInfoFormat kind = DetectIco(head);
  if (kind != iifICO && kind != iifCUR) return false;
  f.Seek(4);
  std::uint16_t count;
  if (!f.ReadU16LE(count) || count == 0 || count > limits::kIconMaxImages) return false;
  struct Img {
    std::int32_t w, h, bpp;
  };
  std::vector<Img> images;
  images.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned char d[16];
    f.Seek(6 + std::int64_t(i) * 16);
    if (!f.ReadExact(d, 16)) return false;
    const std::uint32_t bytes = LoadU32LE(d + 8), offset = LoadU32LE(d + 12);
    // The image must start behind the directory and end inside the file. With 2 entries the
    // directory ends at 6 + 32 = 38. The 64-bit sums cannot wrap.
    if (offset < 6 + std::uint64_t(count) * 16 || std::uint64_t(offset) + bytes > std::uint64_t(f.Size()) || bytes < 16)
      return false;
    // Zero-filled because an image may have only 16 bytes, enough for the DIB depth at offset 14;
    // a PNG needs all 26.
    unsigned char hdr[26] = {};
    f.Seek(offset);
    if (!f.ReadExact(hdr, std::min<std::uint32_t>(bytes, sizeof hdr))) return false;
    Img img{};
    if (DetectPng(hdr) == iifPNG) {
      if (bytes < 26) return false;
      img.w = ClampInt32(LoadU32BE(hdr + 16));
      img.h = ClampInt32(LoadU32BE(hdr + 20));
      img.bpp = PngBitsPerPixel(hdr[24], hdr[25]);
    } else {
      // A DIB without its file header: the height covers image and mask.
      if (LoadU32LE(hdr) < 12) return false;
      // A directory byte cannot hold 256, so 0 stands for it.
      img.w = d[0] == 0 ? 256 : d[0];
      img.h = d[1] == 0 ? 256 : d[1];
      img.bpp = LoadU16LE(hdr + 14);
    }
    // Other depths become 0, such as the 64 of a 16-bit RGBA PNG.
    switch (img.bpp) {
      case 1: case 4: case 8: case 15: case 16: case 24: case 32: break;
      default: img.bpp = 0;
    }
    images.push_back(img);
  }
  const Img* best = &images[0];
  // The strict comparison keeps the first of equally wide images.
  for (const Img& img : images)
    if (img.w > best->w) best = &img;
  r.Width = best->w;
  r.Height = best->h;
  r.ColorDepth = best->bpp;
  r.Format = kind;
  r.ImageCount = std::int32_t(images.size());
  r.Quality = 100;
  return true;
}

}  // namespace qb
