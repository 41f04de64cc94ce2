/*
 * Steps from marker to marker until a frame header gives size and components, picking up the
 * resolution from an APP0 segment on the way. Segments are passed over by their stored length, so
 * marker-like bytes inside them are not seen. At the top of the loop prefix holds the byte that
 * must be 0xFF before a marker code.
 */
#include "metadata/image/jpegreader.h"

#include <cstring>

#include "core/rounding.h"
#include "metadata/metafile.h"

namespace qb {

TImageInfoFormat DetectJpeg(const unsigned char* head) {
  return head[0] == 0xFF && head[1] == 0xD8 ? iifJPG : iifUnknow;
}

bool ReadJpeg(TMetaFile& f, TImageFacts& r) {
  const std::int64_t size = f.Size();
  std::uint8_t soi[2];
  if (size <= 8 || !f.ReadExact(soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return false;
  std::uint8_t prefix;
  if (!f.ReadU8(prefix)) return false;
  while (f.Pos() < size - 8 && prefix == 0xFF) {
    std::uint8_t code;
    if (!f.ReadU8(code)) return false;
    if (code >= 0xC0 && code <= 0xC3) {
      f.Skip(3);  // length and precision
      std::uint16_t h, w;
      std::uint8_t components;
      if (!f.ReadU16BE(h) || !f.ReadU16BE(w) || !f.ReadU8(components)) return false;
      r.Height = h;
      r.Width = w;
      // The precision was skipped, so 8 bits a component are assumed: 3 components give 24.
      r.ColorDepth = components * 8;
      r.Format = iifJPG;
      r.ImageCount = 1;
      const double pixels = double(r.Width) * double(r.Height);
      // Bytes per pixel times 170: 500000 bytes for 1000 by 1000 pixels give 85. The figure can
      // exceed 100.
      r.Quality = pixels == 0 ? 0 : ClampInt32(RoundHalfEven(double(size) / (pixels / 1.7) * 100.0));
      return true;
    }
    if (code == 0xE0) {
      std::uint16_t len;
      // The length counts its own 2 bytes, the 7 skipped, 1 for units and 4 for densities: 14 in
      // all.
      if (!f.ReadU16BE(len) || len < 14) return false;
      f.Skip(7);
      std::uint8_t units;
      std::uint16_t rx, ry;
      if (!f.ReadU8(units) || !f.ReadU16BE(rx) || !f.ReadU16BE(ry)) return false;
      r.ResolutionUnit = (units == 1 || units == 2) ? units : 0;
      r.ResolutionX = rx;
      r.ResolutionY = ry;
      f.Skip(len - 14);
      if (!f.ReadU8(prefix)) return false;
    } else if (code == 0x01 || (code >= 0xD0 && code <= 0xD9)) {
      // These markers stand alone, with no length to skip.
      if (!f.ReadU8(prefix)) return false;
    } else if (code == 0xFF) {
      prefix = 0xFF;  // fill byte: read the marker code again
    } else {
      std::uint16_t len;
      if (!f.ReadU16BE(len) || len < 2) return false;
      f.Skip(len - 2);
      if (!f.ReadU8(prefix)) return false;
    }
  }
  return false;
}

}  // namespace qb
