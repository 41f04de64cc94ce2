/*
 * Loads the first tag's data and searches it byte by byte for four property names, reading the
 * big-endian double behind each, instead of parsing the script data.
 */
#include "metadata/video/flvreader.h"

#include <cstring>
#include <vector>

#include "core/rounding.h"
#include "metadata/metafile.h"

namespace qb {

TVideoInfoFormat DetectFlv(const unsigned char* head) {
  return std::memcmp(head, "FLV", 3) == 0 ? vifFLV : vifUnknown;
}

bool ReadFLV(TMetaFile& f, const TVideoReadOptions& /*options*/, TVideoFacts& r) {
  unsigned char h[5];
  if (f.Size() < 30 || !f.ReadExact(h, 5)) return false;
  // Version 1 only; the flag byte is 4 for audio plus 1 for video, so 5 means both.
  if (std::memcmp(h, "FLV", 3) != 0 || h[3] != 1 || (h[4] != 1 && h[4] != 4 && h[4] != 5)) return false;
  f.Seek(14);
  std::uint32_t dataSize;
  if (!f.ReadU24BE(dataSize)) return false;
  const std::int64_t n = std::int64_t(dataSize) + 24;
  // Checked before the allocation, so a size the file cannot hold reserves no memory.
  if (f.Size() < n + 48) return false;
  std::vector<unsigned char> buf(static_cast<std::size_t>(n));
  f.Seek(24);
  if (!f.ReadExact(buf.data(), buf.size())) return false;
  auto key = [&buf](std::int64_t p, const char* k) {
    const std::size_t len = std::strlen(k);
    return std::memcmp(buf.data() + p, k, len) == 0;
  };
  const unsigned char* d = buf.data();
  // The farthest read, for framerate, ends at p + 18, so stopping at n - 20 keeps it inside the
  // buffer.
  for (std::int64_t p = 0; p <= n - 20; ++p) {
    if (key(p, "duration")) {
      // Skips the 8 letters of the name and one type byte; the other three offsets follow the same
      // rule.
      r.DurationExact = BytesToDoubleBE(d + p + 9);
      r.Duration = ClampInt32(RoundHalfEven(r.DurationExact));
    } else if (key(p, "width")) {
      r.Width = ClampInt32(RoundHalfEven(BytesToDoubleBE(d + p + 6)));
    } else if (key(p, "height")) {
      r.Height = ClampInt32(RoundHalfEven(BytesToDoubleBE(d + p + 7)));
    } else if (key(p, "framerate")) {
      r.FramesPerSecond = BytesToDoubleBE(d + p + 10);
    }
    if (p > 125 && r.Duration > 0 && r.Width > 0 && r.Height > 0 && r.FramesPerSecond > 0) break;
  }
  // A hostile header may hold NaN or infinities; they mean "not given".
  if (!(r.DurationExact >= 0 && r.DurationExact < 1e15)) r.DurationExact = 0, r.Duration = 0;
  if (!(r.FramesPerSecond >= 0 && r.FramesPerSecond < 1e9)) r.FramesPerSecond = 0;
  r.Format = vifFLV;
  return true;
}

}  // namespace qb
