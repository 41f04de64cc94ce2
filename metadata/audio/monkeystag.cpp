/*
 * Reads the stream header of a Monkey's Audio file and derives length, duration and bit rate from
 * it, beside the inherited APE tag. ReadFromStream clears the object, reads the tag, then lets
 * ReadStream parse one of two header layouts chosen by version. The stream alone decides success;
 * the tag's outcome is kept in TagResult.
 */
#include "metadata/audio/monkeystag.h"

#include <cmath>
#include <cstring>

#include "core/basic.h"
#include "core/numbers.h"
#include "core/rounding.h"
#include "metadata/metafile.h"

namespace qb {

TMonkeysAudioTag::TMonkeysAudioTag(const std::string& fileName) {
  // The empty default name must not start a read: ReadFromStream builds such an object to clear
  // itself.
  if (!fileName.empty()) ReadFromFile(fileName);
}

bool TMonkeysAudioTag::ReadFromFile(const std::string& fileName) { return ReadNamedFile(*this, fileName); }

bool TMonkeysAudioTag::ReadFromStream(TMetaFile& f) {
  // Every read starts from a clean object, stream fields included.
  *this = TMonkeysAudioTag();
  // Must come before ReadStream, which uses the inherited FileSize without setting it.
  TagResult = TAPEv2Tag::ReadFromStream(f);
  return ReadStream(f);
}

bool TMonkeysAudioTag::ReadStream(TMetaFile& f) {
  unsigned char h[52] = {};
  f.Seek(0);
  if (!f.ReadExact(h, 6) || std::memcmp(h, "MAC ", 4) != 0) return false;
  Version = LoadU16LE(h + 4);
  VersionStr = PadLeft(FormatFixed(Version / 1000.0L, 2), ' ', 4);
  std::uint32_t totalFrames = 0, finalBlocks = 0, blocksPerFrame = 0;
  if (Version < 3980) {
    if (!f.ReadExact(h + 6, 30)) return false;
    CompressionMode = LoadU16LE(h + 6);
    FormatFlags = LoadU16LE(h + 8);
    ChannelCount = LoadU16LE(h + 10);
    SampleRate = LoadU32LE(h + 12);
    totalFrames = LoadU32LE(h + 24);
    finalBlocks = LoadU32LE(h + 28);
    Bits = 16;
    // When both flags are set, the 24-bit one wins because it is tested last.
    if (FormatFlags & 1) Bits = 8;
    if (FormatFlags & 8) Bits = 24;
    HasSeekElements = FormatFlags & 4;
    WavNotStored = FormatFlags & 16;
    HasPeakLevel = FormatFlags & 32;
    if (HasPeakLevel) {
      PeakLevel = LoadU32LE(h + 32);
      PeakLevelRatio = PeakLevel / std::ldexp(1.0, Bits) * 0.5 * 100;
    }
    if (Version >= 3950) blocksPerFrame = 294912;
    else if (Version >= 3900 || (Version >= 3800 && CompressionMode == 4000)) blocksPerFrame = 73728;
    else blocksPerFrame = 9216;
  } else {
    if (!f.ReadExact(h + 6, 46)) return false;
    const std::uint32_t descriptorBytes = LoadU32LE(h + 8);
    const std::uint32_t headerBytes = LoadU32LE(h + 12);
    unsigned char m[24] = {};
    // A shorter header leaves the missing fields zero; without a sample rate the final check then
    // fails.
    const std::size_t want = headerBytes < 24 ? headerBytes : 24;
    f.Seek(descriptorBytes);
    if (!f.ReadExact(m, want)) return false;
    CompressionMode = LoadU16LE(m);
    FormatFlags = LoadU16LE(m + 2);
    blocksPerFrame = LoadU32LE(m + 4);
    finalBlocks = LoadU32LE(m + 8);
    totalFrames = LoadU32LE(m + 12);
    Bits = LoadU16LE(m + 16);
    ChannelCount = LoadU16LE(m + 18);
    SampleRate = LoadU32LE(m + 20);
  }
  // All frames but the last are full: 100 frames of 294912 with 100000 in the last give 99 *
  // 294912 + 100000 = 29296288. The zero test prevents an unsigned wrap, the cast a 32-bit
  // overflow.
  if (totalFrames != 0) TotalSamples = std::int64_t(totalFrames - 1) * blocksPerFrame + finalBlocks;
  static const char* const kModes[7] = {"Unknown", "Fast", "Normal", "High", "Extra High", "Insane", "BrainDead"};
  // 3000 gives "High", while 2500 or 7000 stays a number. The upper limit keeps the index inside
  // the seven names.
  CompressionModeStr = CompressionMode % 1000 == 0 && CompressionMode <= 6000 ? kModes[CompressionMode / 1000]
                                                                               : std::to_string(CompressionMode);
  if (SampleRate != 0) Duration = double(TotalSamples) / SampleRate;
  // The tag's own bytes are counted in, as the bit rate has always been.
  if (TotalSamples > 0) BitRateKbps = KbpsOf(double(RoundHalfEven(double(FileSize) * 8 * SampleRate / double(TotalSamples))));
  return Bits > 0 && SampleRate != 0 && TotalSamples > 0 && ChannelCount != 0;
}

}  // namespace qb
