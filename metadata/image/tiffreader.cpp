/*
 * Reads size, depth and resolution from the first directory, then follows the chain of directory
 * offsets to count the images. The two opening letters fix the byte order, and every later number
 * goes through loaders chosen by it. A value too large for its entry lies elsewhere in the file.
 * Reading one must restore the position, because the entries and then the next directory's offset
 * are read in sequence.
 */
#include "metadata/image/tiffreader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/rounding.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

TImageInfoFormat DetectTiff(const unsigned char* head) {
  if (head[0] == 'I' && head[1] == 'I' && head[2] == 0x2A && head[3] == 0) return iifTIFF;
  if (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 0x2A) return iifTIFF;
  return iifUnknow;
}

bool ReadTiff(TMetaFile& f, TImageFacts& r) {
  // Clears what an earlier reader may have left, since a tag missing from the directory writes
  // nothing.
  r.Width = r.Height = r.ColorDepth = r.ResolutionX = r.ResolutionY = r.ResolutionUnit = 0;
  unsigned char h[8];
  if (!f.ReadExact(h, 8)) return false;
  bool le;
  if (h[0] == 'I' && h[1] == 'I' && LoadU16LE(h + 2) == 42)
    le = true;
  else if (h[0] == 'M' && h[1] == 'M' && LoadU16BE(h + 2) == 42)
    le = false;
  else
    return false;
  auto u16 = [le](const unsigned char* p) { return le ? LoadU16LE(p) : LoadU16BE(p); };
  auto u32 = [le](const unsigned char* p) { return le ? LoadU32LE(p) : LoadU32BE(p); };
  auto readU16 = [&](std::uint16_t& v) {
    unsigned char b[2];
    if (!f.ReadExact(b, 2)) return false;
    v = u16(b);
    return true;
  };
  auto readU32 = [&](std::uint32_t& v) {
    unsigned char b[4];
    if (!f.ReadExact(b, 4)) return false;
    v = u32(b);
    return true;
  };

  f.Seek(u32(h + 4));
  std::uint16_t entries;
  if (!readU16(entries)) return false;
  // Bytes per value, indexed by field type 1 to 12.
  static const int kTypeSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  for (unsigned i = 0; i < entries; ++i) {
    unsigned char e[12];
    if (!f.ReadExact(e, 12)) return false;
    const std::uint16_t tag = u16(e), type = u16(e + 2);
    const std::uint32_t count = u32(e + 4);
    if (tag < 256) continue;
    // The entry's value as one number. Types 3 and 4 sit in the entry itself at byte 8, in either
    // byte order; type 5 is a numerator and denominator stored at the offset found there. Other
    // types give 0.
    auto single = [&]() -> std::int32_t {
      switch (type) {
        case 3: return u16(e + 8);
        case 4: return ClampInt32(u32(e + 8));
        case 5: {
          const std::int64_t back = f.Pos();
          f.Seek(u32(e + 8));
          unsigned char r[8];
          std::int32_t v = 0;
          if (f.ReadExact(r, 8)) {
            const std::uint32_t num = u32(r), den = u32(r + 4);
            // 3000000 over 10000 gives 300; a zero denominator gives 0.
            v = den == 0 ? 0 : ClampInt32(RoundHalfEven(double(num) / double(den)));
          }
          f.Seek(back);
          return v;
        }
        default: return 0;
      }
    };
    switch (tag) {
      case 256: r.Width = single(); break;
      case 257: r.Height = single(); break;
      case 282: r.ResolutionX = single(); break;
      case 283: r.ResolutionY = single(); break;
      case 296: {
        const std::int32_t unit = single();
        // The file's 2 (inch) and 3 (centimetre) become 1 and 2; other units leave 0.
        if (unit == 2) r.ResolutionUnit = 1;
        else if (unit == 3) r.ResolutionUnit = 2;
        break;
      }
      case 258: {
        if (count == 1) {
          r.ColorDepth = single();
          break;
        }
        const std::uint64_t bytes64 = std::uint64_t(count) * std::uint64_t(type <= 12 ? kTypeSize[type] : 0);
        std::vector<unsigned char> arr;
        // Up to 4 bytes fit in the entry: two 16-bit depths do, three take 6 bytes and lie at an
        // offset.
        if (bytes64 <= 4) {
          arr.assign(e + 8, e + 8 + bytes64);
        } else {
          // The count comes from the file, so the cap bounds the allocation.
          const std::uint32_t bytes = std::uint32_t(std::min<std::uint64_t>(bytes64, limits::kTiffMaxSampleArrayBytes));
          const std::int64_t back = f.Pos();
          f.Seek(u32(e + 8));
          arr.resize(bytes);
          // Shrinks to the bytes really read, so the sum below stops there. Depths 8, 8, 8 add up
          // to 24.
          arr.resize(f.Read(arr.data(), bytes));
          f.Seek(back);
        }
        std::int32_t sum = 0;
        for (std::size_t k = 0; k < count && k + 2 <= arr.size(); ++k) sum += u16(arr.data() + 2 * k) & 0xFF;
        r.ColorDepth = sum;
        break;
      }
      default: break;
    }
  }
  std::uint32_t next;
  // A file that ends here still counts as one image.
  if (!readU32(next)) next = 0;
  r.ImageCount = 1;
  while (next != 0) {
    f.Seek(next);
    std::uint16_t n;
    if (!readU16(n)) break;  // a chain into nowhere ends the count
    f.Skip(std::int64_t(n) * 12);
    if (!readU32(next)) next = 0;
    ++r.ImageCount;
    // Also stops a chain that loops back on itself; the read then fails, although r keeps the
    // first directory's values.
    if (r.ImageCount > limits::kTiffMaxDirectories) return false;
  }
  if (r.Width >= 1 && r.Height >= 1) {
    r.Format = iifTIFF;
    return true;
  }
  return false;
}

}  // namespace qb
