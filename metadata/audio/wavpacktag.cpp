/*
 * Reads the APE tag of a WavPack file, then the stream facts by the file's first four bytes:
 * "wvpk" leads to ReadV4, "RIFF" to ReadV3. The tag result is only recorded in TagResult; success
 * depends on the stream header alone. Both readers seek for themselves, since they share one file
 * position with the tag read, and use the inherited FileSize for the bit rate.
 */
#include "metadata/audio/wavpacktag.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/rounding.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

TWavePackTag::TWavePackTag(const std::string& fileName) {
  // An empty name must not start a read: ReadFromStream builds its blank object through this
  // constructor.
  if (!fileName.empty()) ReadFromFile(fileName);
}

TAudioInfoChannels TWavePackTag::Channels() const {
  return ChannelCount == 1 ? aicMono : ChannelCount == 2 ? aicStereo : aicMultiChannel;
}

bool TWavePackTag::ReadFromFile(const std::string& fileName) { return ReadNamedFile(*this, fileName); }

bool TWavePackTag::ReadFromStream(TMetaFile& f) {
  // Every read starts from a clean object, stream fields included.
  *this = TWavePackTag();
  TagResult = TAPEv2Tag::ReadFromStream(f);
  unsigned char sig[4];
  f.Seek(0);
  if (!f.ReadExact(sig, 4)) return false;
  if (std::memcmp(sig, "RIFF", 4) == 0) return ReadV3(f);
  if (std::memcmp(sig, "wvpk", 4) == 0) return ReadV4(f);
  return false;
}

bool TWavePackTag::ReadV4(TMetaFile& f) {
  unsigned char h[32];
  f.Seek(0);
  if (!f.ReadExact(h, 32)) return false;
  const std::uint32_t flags = LoadU32LE(h + 24);
  Valid = true;
  Version = LoadU16LE(h + 8) >> 8;
  ChannelCount = (flags & 4) ? 1 : 2;
  // The mono flag alone calls a multichannel file stereo; its channel-info
  // metadata (id 0D hex, first byte the count) tells the real count.
  {
    // The block size leaves out the first 8 bytes, so 24 of it are the rest of the header: size
    // 1024 means 1000 bytes of metadata. Sizes below 24 give 0 instead of wrapping round.
    std::vector<unsigned char> meta(std::min<std::size_t>(LoadU32LE(h + 4) >= 24 ? LoadU32LE(h + 4) - 24 : 0, 4096));
    meta.resize(f.Read(meta.data(), meta.size()));
    // i never passes the end, as each step is first checked against what is left; the unsigned
    // difference relies on that.
    for (std::size_t i = 0; meta.size() - i >= 2;) {
      const unsigned char id = meta[i];
      // Lengths count 16-bit words: a byte of 3 means 6 bytes. Bit 80 hex widens the count to
      // three bytes.
      std::size_t len = std::size_t(meta[i + 1]) * 2, head = 2;
      if (id & 0x80) {
        if (meta.size() - i < 4) break;
        len = (std::size_t(meta[i + 1]) | std::size_t(meta[i + 2]) << 8 | std::size_t(meta[i + 3]) << 16) * 2;
        head = 4;
      }
      // The mask drops the two top bits, which describe the length, so 8D hex matches as well.
      if ((id & 0x3F) == 0x0D && len > 0 && meta.size() - i > head) {
        if (meta[i + head] > 0) ChannelCount = meta[i + head];
        break;
      }
      if (meta.size() - i - head < len) break;
      i += head + len;
    }
  }
  Bits = int((flags & 3) + 1) * 8;
  Samples = LoadU32LE(h + 12);
  BSamples = LoadU32LE(h + 20);
  static const std::int32_t kRates[15] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                          32000, 44100, 48000, 64000, 88200, 96000, 192000};
  // Four bits give 0 to 15; 15 has no table entry and falls back to 44100.
  const std::uint32_t index = (flags & 0x7800000) >> 23;
  SampleRate = index < 15 ? kRates[index] : 44100;
  Encoder = (flags & 8) ? "hybrid lossy" : "lossless";

  std::int64_t count = Samples;
  if (count == 0 || count == 0xFFFFFFFF) {
    // No total in the header: add up the samples of every block.
    count = 0;
    std::int64_t pos = 0;
    unsigned char b[32];
    for (std::int64_t n = 0; n < limits::kWavPackMaxBlocks; ++n) {
      f.Seek(pos);
      if (!f.ReadExact(b, 32) || std::memcmp(b, "wvpk", 4) != 0) break;
      count += LoadU32LE(b + 20);
      // The size field leaves out 8 bytes of the block, so each step is at least 8 and the walk
      // moves forward.
      const std::int64_t next = pos + std::int64_t(LoadU32LE(b + 4)) + 8;
      if (next >= FileSize) break;
      pos = next;
    }
  }
  Duration = count > 0 && SampleRate > 0 ? double(count) / SampleRate : 0;
  // The tag's own bytes are counted in, as the bit rate has always been.
  if (count > 0) BitRateKbps = KbpsOf(ClampInt32(RoundHalfEven(double(FileSize) * 8 * SampleRate / double(count))));

  std::vector<unsigned char> next(4096);
  f.Seek(32);
  next.resize(f.Read(next.data(), next.size()));
  // The bytes are searched without following item borders, and the first 65 02 hex pair ends the
  // search even when the byte after it names no mode.
  for (std::size_t i = 0; i + 2 < next.size(); ++i) {
    if (next[i] == 0x65 && next[i + 1] == 0x02) {
      switch (next[i + 2]) {
        case 8: Encoder += " (high)"; break;
        case 0: Encoder += " (normal)"; break;
        case 2: Encoder += " (fast)"; break;
        case 6: Encoder += " (very fast)"; break;
        default: break;
      }
      break;
    }
  }
  return true;
}

// A readable fmt chunk alone makes the result true; its figures stand unless a "wvpk" header in
// the data chunk refines them.
bool TWavePackTag::ReadV3(TMetaFile& f) {
  unsigned char h[12];
  f.Seek(0);
  if (!f.ReadExact(h, 12) || std::memcmp(h + 8, "WAVE", 4) != 0) return false;
  bool fmtSeen = false;
  std::int64_t pos = 12;
  for (int n = 0; n < limits::kRiffMaxChunks; ++n) {
    unsigned char c[8];
    f.Seek(pos);
    if (!f.ReadExact(c, 8)) break;
    const std::uint32_t size = LoadU32LE(c + 4);
    if (size == 0) break;
    if (std::memcmp(c, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !f.ReadExact(fmt, 16)) break;
      FormatTag = LoadU16LE(fmt);
      ChannelCount = LoadU16LE(fmt + 2);
      SampleRate = std::int32_t(LoadU32LE(fmt + 4));
      Bits = LoadU16LE(fmt + 14);
      BitRateKbps = KbpsOf(double(LoadU32LE(fmt + 8)) * 8);
      fmtSeen = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      unsigned char w[36];
      if (!fmtSeen || !f.ReadExact(w, 36) || std::memcmp(w, "wvpk", 4) != 0) break;
      const std::uint32_t blockSize = LoadU32LE(w + 4);
      const std::uint16_t bits = LoadU16LE(w + 10), flags = LoadU16LE(w + 12);
      Version = LoadU16LE(w + 8);
      ChannelCount = (flags & 1) ? 1 : 2;
      Samples = LoadU32LE(w + 16);
      if (bits != 0) {
        if (flags & 1024) {
          Encoder = std::string("hybrid") + ((flags & 128) ? " lossless" : " lossy");
          if (flags & 32768) Encoder += " (high)";
        } else {
          // A bits value of 1 gives "4-bit lossy"; with both speed flags set, " high" wins.
          Encoder = std::to_string(bits + 3) + "-bit lossy";
          if ((flags & 2) || (flags & 16)) Encoder += (flags & 16) ? " high" : " fast";
        }
      } else if (!(flags & 16)) {
        Encoder = "lossless (fast mode)";
      } else {
        Encoder = (flags & 32768) ? "lossless (high mode)" : "lossless";
      }
      // A rate of 0, or one above the signed range, would spoil the division below.
      if (SampleRate <= 0) SampleRate = 44100;
      Duration = double(Samples) / SampleRate;
      // Without samples there is no duration, and the rate from the fmt chunk stays.
      if (Duration > 0)
        BitRateKbps = KbpsOf(ClampInt32(RoundHalfEven(double(FileSize - std::int64_t(blockSize)) * 8 / Duration)));
      break;
    }
    pos += 8 + std::int64_t(size);
  }
  return fmtSeen;
}

}  // namespace qb
