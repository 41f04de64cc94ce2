/*
 * Identifies the codec of an Ogg file from its first pages, then reads its comments, length and
 * bit rate. GetInfo sets the order: codec and header figures come first, since the duration
 * depends on both; ReadComments then fills Frames and the text fields, and GetLastGranule jumps to
 * the file's tail. A failed read can leave fields partly filled.
 */
#include "metadata/audio/vorbistag.h"

#include <cstring>

#include "core/rounding.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

void TVorbisTag::Reset() { *this = TVorbisTag(); }

bool TVorbisTag::ReadFromFile(const std::string& fileName) { return ReadNamedFile(*this, fileName); }

bool TVorbisTag::ReadFromStream(TMetaFile& f) {
  Reset();
  return GetInfo(f);
}

bool TVorbisTag::GetInfo(TMetaFile& f) {
  ID3Size = GetID3v2Size(f);
  FileSize = f.Size();
  f.Seek(ID3Size);
  TOGGStream ogg(f);
  if (ogg.FirstPageHeader.compare(0, 4, "OggS") != 0) return false;
  std::string first, comment;
  if (!ogg.ReadPage(first)) return false;
  HeaderEnd = f.Pos();
  ogg.ReadPage(comment);

  auto starts = [](const std::string& s, const char* with, std::size_t n) {
    return s.size() >= n && std::memcmp(s.data(), with, n) == 0;
  };
  const auto* id = reinterpret_cast<const unsigned char*>(first.data());
  std::size_t prefix = 0;
  if (starts(comment, "OpusTags", 8)) {
    StreamKind = kindOpus;
    prefix = 8;
    if (first.size() >= 19) {
      Channels = id[9];
      SampleRate = std::int32_t(LoadU32LE(id + 12));
    }
  } else if (starts(comment, "\x03vorbis", 7)) {
    StreamKind = kindVorbis;
    prefix = 7;
    if (first.size() >= 30) {
      Channels = id[11];
      SampleRate = std::int32_t(LoadU32LE(id + 12));
      NominalBitsPerSecond = std::int32_t(LoadU32LE(id + 20));
    }
  } else if (starts(first, "Speex   ", 8)) {
    // Speex comments carry no signature of their own, so the first page decides and prefix stays
    // 0.
    StreamKind = kindSpeex;
    if (first.size() >= 80) {
      SampleRate = std::int32_t(LoadU32LE(id + 36));
      Channels = id[48];
    }
  } else {
    // Each page gets its own string, because ReadPage appends and the signature must be at the
    // front.
    for (int i = 0; i < limits::kOggMaxTheoraPages && StreamKind == kindNone; ++i) {
      std::string page;
      if (!ogg.ReadPage(page)) break;
      if (starts(page, "\x81theora", 7)) {
        StreamKind = kindTheora;
        comment = std::move(page);
        prefix = 7;
      }
    }
    if (StreamKind == kindNone) return false;
  }

  comment.erase(0, std::min(prefix, comment.size()));
  ReadComments(ogg, std::move(comment), f);

  // Theora stops here: GetDuration gives 0 for it, and the test below would turn that into a
  // failure.
  if (StreamKind == kindTheora) return true;
  Samples = GetLastGranule(f);
  Duration = GetDuration();
  if (StreamKind == kindVorbis && NominalBitsPerSecond > 0) {
    BitRateKbps = NominalBitsPerSecond / 1000;
    if (Duration <= 0 && Channels > 0)  // no last granule: the nominal rate over the whole file
      Duration = double(FileSize - ID3Size) * 8 / NominalBitsPerSecond;
  } else {
    if (!(Duration > 0)) return false;
    // Bytes per second times 8 / 1000 is a division by 125: 2,000,000 bytes in 125 s give 16000,
    // hence 128 kbit/s.
    BitRateKbps = ClampInt32(RoundHalfEven(double(FileSize - HeaderEnd) / Duration / 125));
  }
  return true;
}

void TVorbisTag::ReadComments(TOGGStream& ogg, std::string packet, TMetaFile& f) {
  TOggPacketSource src(ogg, std::move(packet));
  ReadVorbisComment(src, Vendor, Frames);
  HeaderEnd = f.Pos();
  FillCommentFields(*this);
}

std::int64_t TVorbisTag::GetLastGranule(TMetaFile& f) const {
  // One read of the tail, searched backwards from 4 bytes before the end.
  const std::int64_t span = std::min<std::int64_t>(FileSize, limits::kOggGranuleSearchBytes + 27);
  if (span < 4) return 0;
  std::string tail(std::size_t(span), '\0');
  f.Seek(FileSize - span);
  tail.resize(f.Read(tail.data(), tail.size()));
  if (tail.size() < 4) return 0;
  std::int64_t tried = 0;
  // The first match from the back is taken as the last page header. i is unsigned, so the loop
  // must leave at 0 before it is decreased.
  for (std::size_t i = tail.size() - 4; tried < 40961; --i, ++tried) {
    if (std::memcmp(tail.data() + i, "OggS", 4) == 0) {
      // The granule is the 8 bytes after signature, version and type byte: 6 + 8 = 14.
      if (tail.size() - i < 14) return 0;
      return std::int64_t(LoadU64LE(reinterpret_cast<const unsigned char*>(tail.data()) + i + 6));
    }
    if (i == 0) break;
  }
  return 0;
}

double TVorbisTag::GetDuration() const {
  // A granule of all one bits, used for a page on which no packet ends, reads as -1 and gives 0
  // here.
  if (Samples <= 0) return 0;
  switch (StreamKind) {
    // Opus granules count 48 kHz samples whatever the input rate: 480000 is 10 seconds.
    case kindOpus: return double(Samples) / 48000;
    case kindSpeex:
    case kindVorbis: return SampleRate > 0 ? double(Samples) / SampleRate : 0;
    default: return 0;
  }
}

std::int32_t TVorbisTag::GetSampleRate() const {
  return StreamKind == kindVorbis || StreamKind == kindOpus || StreamKind == kindSpeex ? SampleRate : 0;
}

TAudioInfoChannels TVorbisTag::GetChannels() const {
  if (StreamKind == kindTheora || StreamKind == kindNone) return aicUnknown;
  return ChannelsFromCount(Channels);
}

std::string TVorbisTag::GetComment(const std::string& name) const {
  const TVorbisComment* c = FindVorbisComment(Frames, name);
  return c ? TagUTF8(c->Data) : std::string();
}

}  // namespace qb
