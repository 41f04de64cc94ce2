/*
 * Checks the eight signature bytes and reads size and depth at fixed offsets, counting on IHDR
 * being the first chunk.
 */
#include "metadata/image/pngreader.h"

#include <cstring>

#include "core/rounding.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

// Multiplies by the samples per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGBA. Depth 8 with
// type 6 gives 32.
std::int32_t PngBitsPerPixel(unsigned bitDepth, unsigned colourType) {
  switch (colourType) {
    case 2: return std::int32_t(bitDepth * 3);
    case 4: return std::int32_t(bitDepth * 2);
    case 6: return std::int32_t(bitDepth * 4);
    default: return std::int32_t(bitDepth);
  }
}

TImageInfoFormat DetectPng(const unsigned char* head) {
  return std::memcmp(head, kPngSignature, 8) == 0 ? iifPNG : iifUnknow;
}

bool ReadPng(TMetaFile& f, TImageFacts& r) {
  // Zeros stand in for bytes a short file lacks, so a missing size fails the test below.
  unsigned char b[26] = {};
  f.Read(b, sizeof b);
  if (std::memcmp(b, kPngSignature, 8) != 0) return false;
  r.Width = ClampInt32(LoadU32BE(b + 16));
  r.Height = ClampInt32(LoadU32BE(b + 20));
  r.ColorDepth = PngBitsPerPixel(b[24], b[25]);
  r.ImageCount = 1;
  if (r.Width >= 1 && r.Height >= 1) {
    r.Format = iifPNG;
    return true;
  }
  return false;
}

}  // namespace qb
