#include "metadata/audio/mpeginfo.h"

#include <cstring>
#include <vector>

#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

// kbit/s by [row][index]; rows: MPEG-1 L1, L2, L3, MPEG-2/2.5 L1, L2 and L3.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
constexpr int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Samples of one frame, divided by 8: the bytes per frame per kbit/s at 1 kHz.
int BytesPerKbit(int version, int layer) {
  if (layer == 1) return 48;
  if (layer == 3 && version != 1) return 72;
  return 144;
}

// A Xing header after the side information of the first frame, or a VBRI
// header at a fixed 32 bytes after its frame header: true when present, with
// its frame count, 0 when the header gives none.
bool FindXingHeader(const unsigned char* frame, std::size_t len, const TMpegFrameHeader& h, std::uint32_t& frames) {
  const bool mono = h.ChannelMode == 3;
  const std::size_t off = h.Version == 1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
  frames = 0;
  if (len >= off + 12 && std::memcmp(frame + off, "Xing", 4) == 0) {
    if (frame[off + 7] & 1) frames = LoadU32BE(frame + off + 8);
    return true;
  }
  if (len >= 36 + 18 && std::memcmp(frame + 36, "VBRI", 4) == 0) {
    frames = LoadU32BE(frame + 36 + 14);
    return true;
  }
  return false;
}

}  // namespace

int FrameLength(int version, int layer, int bitRate, int sampleRate, bool padding) {
  if (sampleRate <= 0) return 0;
  const int pad = padding ? 1 : 0;
  if (layer == 1) return (12000 * bitRate / sampleRate + pad) * 4;
  if (layer == 3 && version != 1) return 72000 * bitRate / sampleRate + pad;
  return 144000 * bitRate / sampleRate + pad;
}

TMpegFrameHeader ParseFrameHeader(const unsigned char* b) {
  TMpegFrameHeader h;
  if (b[0] != 0xFF || b[1] < 0xE0) return h;
  const int v = (b[1] >> 3) & 3;
  h.Version = v == 3 ? 1 : v == 2 ? 2 : v == 0 ? 3 : 0;
  h.Layer = std::uint8_t(4 - ((b[1] >> 1) & 3));
  if (h.Version == 0 || h.Layer == 4) return h;
  const int bi = b[2] >> 4, si = (b[2] >> 2) & 3;
  if (bi == 15 || si == 3) return h;
  const int row = h.Version == 1 ? h.Layer - 1 : (h.Layer == 1 ? 3 : 4);
  h.BitRateKbps = kBitRates[row][bi];
  h.SampleRate = kSampleRates[h.Version - 1][si];
  h.Padding = b[2] & 2;
  h.ChannelMode = b[3] >> 6;
  if (h.Version == 1 && h.Layer == 2) {
    const int r = h.BitRateKbps;
    const bool mono = h.ChannelMode == 3;
    if (!mono && (r == 32 || r == 48 || r == 56 || r == 80)) return h;
    if (mono && (r == 224 || r == 256 || r == 320 || r == 384)) return h;
  }
  const int len = FrameLength(h.Version, h.Layer, h.BitRateKbps, h.SampleRate, h.Padding);
  if (len <= 0 || len > 0xFFFF) return h;
  h.FrameLength = std::uint16_t(len);
  h.Valid = true;
  return h;
}

int TMpegInfo::ReadFromStream(TMetaFile& f) {
  Found = false;
  FirstFramePosition = -1;
  FileSize = f.Size();
  const std::int64_t start = f.Pos();
  const std::int64_t scanEnd =
      FileSize - start > limits::kMpegMaxScanBytes ? start + limits::kMpegMaxScanBytes : FileSize;

  // A window of file bytes for the byte-by-byte scan; bytes beyond it (the
  // next header, the whole first frame) are read on demand.
  constexpr std::size_t kWindow = 4096;
  std::vector<unsigned char> win;
  std::int64_t winStart = -1;
  auto bytesAt = [&](std::int64_t pos, std::size_t n, unsigned char* out) -> bool {
    if (pos < 0 || FileSize - pos < std::int64_t(n)) return false;
    if (winStart < 0 || pos < winStart || pos + std::int64_t(n) > winStart + std::int64_t(win.size())) {
      if (n > kWindow) {
        f.Seek(pos);
        return f.ReadExact(out, n);
      }
      win.resize(kWindow);
      f.Seek(pos);
      win.resize(f.Read(win.data(), kWindow));
      winStart = pos;
      if (win.size() < n) return false;
    }
    std::memcpy(out, win.data() + (pos - winStart), n);
    return true;
  };

  std::vector<unsigned char> frame;
  for (std::int64_t p = start; p < scanEnd && FileSize - p > 3; ++p) {
    unsigned char b[4];
    if (!bytesAt(p, 4, b)) break;
    if (b[0] != 0xFF) continue;
    const TMpegFrameHeader h1 = ParseFrameHeader(b);
    if (!h1.Valid) continue;
    const std::int64_t p2 = p + h1.FrameLength;
    if (FileSize - p2 < 4) continue;
    frame.resize(h1.FrameLength);
    if (!bytesAt(p, frame.size(), frame.data())) continue;
    if (!bytesAt(p2, 4, b)) continue;
    const TMpegFrameHeader h2 = ParseFrameHeader(b);
    if (!h2.Valid) continue;
    const std::int64_t q = p2 + h2.FrameLength;
    if (FileSize - q < 3) continue;
    if (!bytesAt(q, 2, b) || b[0] != 0xFF || b[1] < 0xE0) continue;

    std::uint32_t frames = 0;
    const bool vbr = FindXingHeader(frame.data(), frame.size(), h1, frames);
    const int c = BytesPerKbit(h1.Version, h1.Layer);
    if (vbr) {
      // A VBR header without a frame count cannot be used; that frame is
      // passed over and the scan goes on.
      if (frames == 0) continue;
      const double bytes = double(FileSize - p - h1.FrameLength);
      const double kbit = (h1.SampleRate / 1000.0) * bytes / (double(frames) * c);
      if (!(kbit >= 1)) continue;
      BitRateKbps = std::int32_t(kbit);
      // Duration from the frame count itself: the truncated bit rate would
      // be off by up to one percent.
      Duration = double(frames) * c * 8 / h1.SampleRate;
      FrameCount = std::int32_t(std::min<std::uint32_t>(frames, INT32_MAX));
      VBR = true;
    } else {
      if (h2.BitRateKbps <= 0) continue;
      const std::int64_t bytes = FileSize - p;
      FrameCount = std::int32_t(std::min<std::int64_t>(bytes / h1.FrameLength, INT32_MAX));
      BitRateKbps = h2.BitRateKbps;
      Duration = double(bytes) * 8 / (double(BitRateKbps) * 1000);
      VBR = false;
    }
    Version = h1.Version;
    Layer = h1.Layer;
    SampleRate = h1.SampleRate;
    ChannelMode = h1.ChannelMode;
    Found = true;
    FirstFramePosition = p;
    return 0;
  }
  return kMpegNoFrame;
}

}  // namespace qb
