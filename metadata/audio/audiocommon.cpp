/*
 * Stateless helpers that turn channel counts, bit rates, tag bytes and an ID3v2 header into the
 * forms the audio readers work with; the text decoders finish with MakeValid.
 */
#include "metadata/audio/audiocommon.h"

#include "core/codepages.h"
#include "core/rounding.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "metadata/metafile.h"

namespace qb {

TAudioInfoChannels ChannelsFromCount(std::int64_t count) {
  if (count <= 0) return aicUnknown;
  if (count == 1) return aicMono;
  if (count == 2) return aicStereo;
  return aicMultiChannel;
}

// 128500 bit/s is 128.5 and rounds to the even 128; the clamp keeps an absurd rate within 32 bits.
std::int32_t KbpsOf(double bitsPerSecond) { return ClampInt32(RoundHalfEven(bitsPerSecond / 1000)); }

std::string AnsiToUTF8(std::string_view bytes) { return utf8::MakeValid(DecodeText(bytes, cpANSI)); }

std::string TagUTF8(std::string_view bytes) { return utf8::MakeValid(bytes); }

std::string UTF16ToUTF8(std::string_view bytes, bool bigEndian) {
  std::u16string units(bytes.size() / 2, u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = char16_t(bigEndian ? LoadU16BE(p + 2 * i) : LoadU16LE(p + 2 * i));
  return utf8::MakeValid(WideToUTF8(units));
}

std::int64_t GetID3v2Size(TMetaFile& f) {
  unsigned char h[10];
  f.Seek(0);
  if (!f.ReadExact(h, 10) || h[0] != 'I' || h[1] != 'D' || h[2] != '3') return 0;
  // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257, and 267 with the header.
  const std::int64_t size = std::int64_t(SyncSafeToInt(h + 6)) + 10;
  return size > f.Size() ? 0 : size;
}

}  // namespace qb
