/*
 * Derives length, bit rate and channel count of a WAV file from its fmt and data chunks, and takes
 * artist and title from the file name. ReadFromFile splits the name first, so both texts are set
 * even if the stream then proves unreadable; ReadFromStream alone leaves them untouched.
 */
#include "metadata/audio/wavtag.h"

#include <cstring>

#include "core/basic.h"
#include "core/paths.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

void SplitArtistTitle(const std::string& fileName, std::string& artist, std::string& title) {
  const std::string name = GetFileNameWithoutExt(fileName);
  // "A - B - C" splits at the first separator: artist "A", title "B - C".
  const std::size_t sep = name.find(" - ");
  if (sep == std::string::npos) {
    artist.clear();
    title = name;
  } else {
    artist = Trim(name.substr(0, sep));
    title = Trim(name.substr(sep + 3));
  }
}

void TWAVTag::Reset() {
  SampleRate = BitRateKbps = 0;
  Duration = 0;
  Title.clear();
  Artist.clear();
}

bool TWAVTag::ReadFromFile(const std::string& fileName) {
  if (!IsRegularFile(fileName)) return false;
  SplitArtistTitle(fileName, Artist, Title);
  TMetaFile f;
  return f.Open(fileName) && ReadFromStream(f);
}

bool TWAVTag::ReadFromStream(TMetaFile& f) {
  const std::int64_t size = f.Size();
  // 12 bytes of RIFF header and 24 for a fmt chunk with its 8-byte header.
  if (size < 36) return false;
  unsigned char h[24];
  f.Seek(0);
  if (!f.ReadExact(h, 12) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) return false;
  bool fmt = false, data = false;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0, byteRate = 0, dataSize = 0;
  std::int64_t pos = 12;
  for (int n = 0; n < limits::kRiffMaxChunks && !(fmt && data); ++n) {
    if (size - pos < 8) break;
    f.Seek(pos);
    if (!f.ReadExact(h, 8)) break;
    const std::uint32_t chunk = LoadU32LE(h + 4);
    if (std::memcmp(h, "fmt ", 4) == 0) {
      // Read again from the chunk start, so the offsets below include the 8 header bytes.
      f.Seek(pos);
      if (!f.ReadExact(h, 24)) break;
      channels = LoadU16LE(h + 10);
      rate = LoadU32LE(h + 12);
      byteRate = LoadU32LE(h + 16);
      fmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      dataSize = chunk;
      data = true;
    }
    if (chunk == 0) break;
    // Chunks are word-aligned: an odd size is followed by a pad byte.
    const std::int64_t next = pos + 8 + std::int64_t(chunk) + (chunk & 1);
    // A data chunk that claims more than the file holds has been recorded by now and still counts.
    if (next > size) break;
    pos = next;
  }
  if (!(fmt && data)) return false;
  ChannelCount = channels;
  SampleRate = std::int32_t(std::min<std::uint32_t>(rate, INT32_MAX));
  BitRateKbps = KbpsOf(double(std::min<std::int64_t>(std::int64_t(byteRate) * 8, INT32_MAX)));
  // Whole milliseconds, rounded down: 1,000,000 bytes at 176400 per second give 5.668 s. The
  // product needs 64 bits from about 4.3 million bytes on.
  if (dataSize > 0 && byteRate > 0) Duration = double(std::uint64_t(dataSize) * 1000 / byteRate) / 1000;
  return true;
}

}  // namespace qb
