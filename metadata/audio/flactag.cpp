/*
 * Reads the stream facts and Vorbis comments of a FLAC stream, native or wrapped in Ogg, after
 * stepping over a leading ID3v2 tag. ReadFromStream tells the container apart and decodes
 * STREAMINFO at a fixed offset, then ReadBlocks walks the remaining blocks through a packet
 * source, so both containers share one loop. The audio start is the file position where that walk
 * ended, so nothing may seek between the two.
 */
#include "metadata/audio/flactag.h"

#include <cstring>

#include "core/rounding.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

void TFlacTag::Reset() {
  Channels = BitsPerSample = 0;
  SampleRate = BitRateKbps = 0;
  TotalSamples = FileSize = AudioStart = 0;
  Vendor.clear();
  Album.clear(), Artist.clear(), Comment.clear(), Genre.clear(), Title.clear(), Year.clear(), Track.clear(),
      Disc.clear();
  Comments.clear();
  hasMarker_ = false;
}

bool TFlacTag::ReadFromFile(const std::string& fileName) {
  Reset();
  TMetaFile f;
  if (!f.Open(fileName)) return false;
  return ReadFromStream(f) == kFlacOk;
}

void TFlacTag::ParseStreamInfo(const unsigned char* si) {
  // The rate takes 20 bits, the channel count 3 and the sample size 5, the last two stored less
  // one. Bytes 0A C4 42 F0 give 0x0AC44 = 44100 Hz, 1 + 1 = 2 channels and 15 + 1 = 16 bits.
  SampleRate = std::int32_t(std::uint32_t(si[10]) << 12 | std::uint32_t(si[11]) << 4 | si[12] >> 4);
  Channels = std::uint8_t(((si[12] >> 1) & 7) + 1);
  BitsPerSample = std::uint8_t(((si[12] & 1) << 4 | si[13] >> 4) + 1);
  TotalSamples = std::int64_t(si[13] & 0x0F) << 32 | LoadU32BE(si + 14);
}

void TFlacTag::ReadBlocks(TPacketSource& src) {
  for (int n = 0; n < limits::kFlacMaxBlocks; ++n) {
    unsigned char h[4];
    if (!src.ReadExact(h, 4)) return;
    const bool last = h[0] & 0x80;
    const int type = h[0] & 0x7F;
    const std::uint32_t len = BytesToUInt24BE(h + 1);
    if (type > 6) return;
    if (type == 4 && len > 0) {
      // The limit keeps a malformed comment from reading into the next block. Skipping what is
      // left unread puts the source on the next block header.
      TLimitedSource block(src, len);
      ReadVorbisComment(block, Vendor, Comments);
      if (!block.Skip(block.Left())) return;
    } else if (!src.Skip(len)) {
      // Padding, pictures and the blocks nothing here reads are passed over.
      return;
    }
    if (last) return;
  }
}

int TFlacTag::ReadFromStream(TMetaFile& f) {
  Reset();
  FileSize = f.Size();
  if (FileSize == 0) return kFlacCannotOpen;
  const std::int64_t id3 = GetID3v2Size(f);
  unsigned char b[51] = {};
  f.Seek(id3);
  f.Read(b, 42);  // missing bytes read as zero
  // -1 means undecided: the validity check at the end turns it into kFlacOk or kFlacNotFlac.
  int result = -1;
  if (std::memcmp(b, "fLaC", 4) == 0) {
    hasMarker_ = true;
    ParseStreamInfo(b + 8);
    f.Seek(id3 + 42);
    if (b[4] & 0x80) {
      result = kFlacOnlyStreamInfo;
    } else {
      TFileSource src(f);
      ReadBlocks(src);
    }
  } else {
    f.Seek(id3);
    TOGGStream ogg(f);
    if (ogg.FirstPageHeader.compare(0, 4, "OggS") != 0) return kFlacNotFlac;
    // Cleared so that a short read leaves zeros, not bytes of the first read.
    std::memset(b, 0, sizeof b);
    // The first packet follows a 27-byte page header and a one-entry segment table.
    f.Seek(id3 + 28);
    f.Read(b, 51);
    if (b[0] != 0x7F || std::memcmp(b + 1, "FLAC", 4) != 0 || b[5] != 1 || std::memcmp(b + 9, "fLaC", 4) != 0)
      return b[5] != 1 ? kFlacBadOggMapping : kFlacNotFlac;
    hasMarker_ = true;
    ParseStreamInfo(b + 17);
    // The first page holds the mapping header; the other blocks follow as
    // packets of the next pages.
    f.Seek(id3);
    std::string first;
    if (!ogg.ReadPage(first)) return kFlacNotFlac;
    if (!(b[13] & 0x80)) {
      TOggPacketSource src(ogg, std::string());
      ReadBlocks(src);
    }
  }
  FillCommentFields(*this);
  if (IsValid()) {
    AudioStart = f.Pos();
    const double d = GetDuration();
    // 30,000,000 bytes after the blocks and 240 s give 30000 * 8 / 240 = 1000 kbit/s.
    if (d > 0) BitRateKbps = ClampInt32(RoundHalfEven(double(FileSize - AudioStart) / 1000 * 8 / d));
    if (result < 0) result = kFlacOk;
  } else if (result < 0) {
    result = kFlacNotFlac;
  }
  return result;
}

double TFlacTag::GetDuration() const {
  return IsValid() && SampleRate > 0 ? double(TotalSamples) / SampleRate : 0;
}

TAudioInfoChannels TFlacTag::GetChannels() const {
  if (!IsValid()) return aicUnknown;
  return ChannelsFromCount(Channels);
}

std::string TFlacTag::GetComment(const std::string& name) const {
  const TVorbisComment* c = FindVorbisComment(Comments, name);
  return c && c->HasData ? c->GetText() : std::string();
}

}  // namespace qb
