/*
 * Recognises a bitmap by its opening letters BM and takes size and bit depth from fixed places in
 * the first 54 bytes.
 */
#include "metadata/image/bmpreader.h"

#include <cstdlib>
#include <cstring>

#include "core/rounding.h"
#include "metadata/metafile.h"

namespace qb {

TImageInfoFormat DetectBmp(const unsigned char* head) {
  return head[0] == 'B' && head[1] == 'M' ? iifBMP : iifUnknow;
}

bool ReadBmp(TMetaFile& f, TImageFacts& r) {
  unsigned char b[54];
  if (!f.ReadExact(b, 14) || b[0] != 'B' || b[1] != 'M') return false;
  // Read in behind the 14-byte file header, so an index into b equals a file offset.
  if (!f.ReadExact(b + 14, 40)) return false;
  r.Width = std::int32_t(LoadU32LE(b + 18));
  // Top-down bitmaps store a negative height; INT32_MIN has no positive twin.
  r.Height = ClampInt32(std::llabs(std::int64_t(std::int32_t(LoadU32LE(b + 22)))));
  r.ColorDepth = LoadU16LE(b + 28);
  r.ImageCount = 1;
  r.Quality = 100;
  r.Format = iifBMP;
  return true;
}

}  // namespace qb
