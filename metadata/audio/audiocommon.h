// Small pieces the audio readers share: the channel class, 8-bit and UTF-16
// text decoding into valid UTF-8, the size of a leading ID3v2 tag, and the
// open-and-read step of the readers that keep their file's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "metadata/metafile.h"

namespace qb {

// The channel class every audio reader reports (stored as 0 to 3).
enum TAudioInfoChannels { aicMono, aicStereo, aicMultiChannel, aicUnknown };

// 0 aicUnknown, 1 aicMono, 2 aicStereo, more aicMultiChannel.
TAudioInfoChannels ChannelsFromCount(std::int64_t count);

// A bit rate in bit/s as kbit/s of 1000 bits, rounded half to even: the unit
// of every audio reader's bit rate (CD audio is 1411).
std::int32_t KbpsOf(double bitsPerSecond);

// 8-bit tag text (the system ANSI page, Windows-1252) as valid UTF-8.
std::string AnsiToUTF8(std::string_view bytes);
// UTF-8 bytes as they come from a tag; invalid bytes become their Latin-1
// characters, so the result is always valid UTF-8.
std::string TagUTF8(std::string_view bytes);
// UTF-16 bytes (an odd last byte ignored) as valid UTF-8; lone surrogates
// become U+FFFD.
std::string UTF16ToUTF8(std::string_view bytes, bool bigEndian);

// Bytes of a leading ID3v2 tag ("ID3", syncsafe size at 6-9, plus the
// 10-byte header); 0 when there is none or it claims more than the file.
std::int64_t GetID3v2Size(TMetaFile& f);

// Resets the reader, opens the file and runs the reader's ReadFromStream on
// it; FileName takes the name when that succeeds. False when the file cannot
// be opened or read.
template <class Reader>
bool ReadNamedFile(Reader& reader, const std::string& fileName) {
  reader.Reset();
  TMetaFile f;
  if (!f.Open(fileName) || !reader.ReadFromStream(f)) return false;
  reader.FileName = fileName;
  return true;
}

// Four syncsafe bytes, big-endian, 7 bits apart: b0*2^21 + b1*2^14 + b2*2^7
// + b3 (a stray high bit is added in, not masked off).
inline std::uint32_t SyncSafeToInt(const unsigned char* b) {
  return std::uint32_t(b[0]) * (1u << 21) + std::uint32_t(b[1]) * (1u << 14) + std::uint32_t(b[2]) * (1u << 7) +
         std::uint32_t(b[3]);
}

}  // namespace qb
