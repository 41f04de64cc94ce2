// The Matroska / WebM walk: Segment top level, SeekHead,
// the first video track's frame size and the Info duration. Clusters are
// jumped over unless block counting was asked for.
#include "metadata/video/mkvreader.h"

#include <bit>
#include <cstring>

#include "core/rounding.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

constexpr std::uint32_t kEBML = 0x1A45DFA3, kSegment = 0x18538067, kSeekHead = 0x114D9B74, kSeek = 0x4DBB,
                        kSeekID = 0x53AB, kSeekPosition = 0x53AC, kInfo = 0x1549A966, kTimecodeScale = 0x2AD7B1,
                        kDuration = 0x4489, kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kVideo = 0xE0,
                        kPixelWidth = 0xB0, kPixelHeight = 0xBA, kCluster = 0x1F43B675, kSimpleBlock = 0xA3,
                        kBlockGroup = 0xA0;

int CountLeadingZeroBits(std::uint8_t b) { return b == 0 ? 8 : std::countl_zero(b); }

std::uint64_t BytesToUInt64BE(const unsigned char* p, std::size_t len) {
  if (len < 1 || len > 8) return 0;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < len; ++i) v = v << 8 | p[i];
  return v;
}

// An EBML variable-size number. False when it cannot be read or its first
// byte is 0 (a length above 8 bytes). unknown is set when every value bit
// is 1 (a size that runs to the end of the parent).
bool ReadEBMLSize(TMetaFile& f, std::uint64_t& value, bool* unknown = nullptr) {
  std::uint8_t first;
  if (!f.ReadU8(first) || first == 0) return false;
  const int len = 1 + CountLeadingZeroBits(first);
  unsigned char b[8];
  b[0] = first;
  if (len > 1 && !f.ReadExact(b + 1, std::size_t(len - 1))) return false;
  b[0] &= std::uint8_t(0xFF >> len);
  value = BytesToUInt64BE(b, std::size_t(len));
  if (unknown) *unknown = value == (std::uint64_t(1) << (7 * len)) - 1;
  return true;
}

struct Element {
  std::uint32_t id = 0;
  std::int64_t contents = 0;  // position after the size
  std::int64_t end = 0;       // contents + size, clamped to the file's end
  std::uint64_t size = 0;
};

// Reads an element header at the position. False at the end of the data or
// for an ID or size that cannot be valid (first byte 0, ID above 4 bytes).
bool ReadElement(TMetaFile& f, Element& e) {
  std::uint8_t first;
  if (!f.ReadU8(first) || first == 0) return false;
  const int idLen = 1 + CountLeadingZeroBits(first);
  if (idLen > 4) return false;
  unsigned char b[4] = {first};
  if (idLen > 1 && !f.ReadExact(b + 1, std::size_t(idLen - 1))) return false;
  e.id = std::uint32_t(BytesToUInt64BE(b, std::size_t(idLen)));
  bool unknown = false;
  if (!ReadEBMLSize(f, e.size, &unknown)) return false;
  e.contents = f.Pos();
  const std::int64_t left = f.Size() - e.contents;
  e.end = (unknown || e.size > std::uint64_t(left < 0 ? 0 : left)) ? f.Size() : e.contents + std::int64_t(e.size);
  return true;
}

// The contents of an element as a number; 0 when larger than 8 bytes.
std::uint64_t ReadNumber(TMetaFile& f, const Element& e) {
  if (e.size < 1 || e.size > 8) return 0;
  unsigned char b[8];
  f.Seek(e.contents);
  if (!f.ReadExact(b, std::size_t(e.size))) return 0;
  return BytesToUInt64BE(b, std::size_t(e.size));
}

// Expects an element of the given ID at the position.
bool Expect(TMetaFile& f, std::uint32_t id, Element& e) {
  const std::int64_t at = f.Pos();
  if (!ReadElement(f, e) || e.id != id) {
    f.Seek(at);
    return false;
  }
  return true;
}

// Visits the children of [from, end); each child is jumped over afterwards.
template <typename Visit>
void Children(TMetaFile& f, std::int64_t from, std::int64_t end, Visit visit) {
  std::int64_t pos = from;
  Element c;
  while (pos < end) {
    f.Seek(pos);
    if (!ReadElement(f, c)) break;
    if (!visit(c)) break;
    pos = c.end;
  }
}

}  // namespace

TVideoInfoFormat DetectMkv(const unsigned char* head) {
  return head[0] == 0x1A && head[1] == 0x45 && head[2] == 0xDF && head[3] == 0xA3 ? vifMKV : vifUnknown;
}

bool ReadMKV(TMetaFile& f, const TVideoReadOptions& options, TVideoFacts& r) {
  Element header, segment;
  if (f.Size() < 10 || !ReadElement(f, header) || header.id != kEBML) return false;
  if (f.Size() - header.end < 16) return false;
  f.Seek(header.end);
  if (!ReadElement(f, segment) || segment.id != kSegment) return false;

  std::int64_t seekHeadStart = -1, seekHeadContents = -1, seekHeadEnd = -1;
  std::int64_t infoContents = -1, infoEnd = -1, tracksContents = -1, tracksEnd = -1;
  std::uint64_t blocks = 0;

  std::int64_t pos = segment.contents;
  Element e;
  for (;;) {
    f.Seek(pos);
    const std::int64_t start = pos;
    if (!ReadElement(f, e)) break;
    switch (e.id) {
      case kSeekHead:
        seekHeadStart = start, seekHeadContents = e.contents, seekHeadEnd = e.end;
        break;
      case kInfo:
        infoContents = e.contents, infoEnd = e.end;
        break;
      case kTracks:
        tracksContents = e.contents, tracksEnd = e.end;
        break;
      case kCluster:
        if (options.CountMkvBlocks)
          Children(f, e.contents, e.end, [&](const Element& c) {
            if (c.id == kSimpleBlock || c.id == kBlockGroup) ++blocks;
            return true;
          });
        break;
      default:
        break;
    }
    if (!options.CountMkvBlocks && seekHeadStart >= 0 && infoContents >= 0 && tracksContents >= 0) break;
    pos = e.end;
    if (f.Size() - pos <= 8 || pos >= segment.end) break;
  }

  if (seekHeadStart >= 0 && (infoContents < 0 || tracksContents < 0)) {
    std::int64_t p = seekHeadContents;
    while (p < seekHeadEnd) {
      f.Seek(p);
      Element seek;
      if (!Expect(f, kSeek, seek)) {
        p += 2;
        continue;
      }
      Element idEl, posEl;
      f.Seek(seek.contents);
      if (Expect(f, kSeekID, idEl)) {
        const std::uint64_t id = ReadNumber(f, idEl);
        f.Seek(idEl.end);
        if (Expect(f, kSeekPosition, posEl)) {
          const std::uint64_t target = ReadNumber(f, posEl);
          const bool wantInfo = id == kInfo && infoContents < 0;
          const bool wantTracks = id == kTracks && tracksContents < 0;
          if ((wantInfo || wantTracks) && target < std::uint64_t(f.Size())) {
            f.Seek(seekHeadStart + std::int64_t(target) + 4);
            std::uint64_t size;
            bool unknown = false;
            if (ReadEBMLSize(f, size, &unknown)) {
              const std::int64_t contents = f.Pos();
              const std::int64_t left = f.Size() - contents;
              const std::int64_t end =
                  (unknown || size > std::uint64_t(left < 0 ? 0 : left)) ? f.Size() : contents + std::int64_t(size);
              if (wantInfo) infoContents = contents, infoEnd = end;
              else tracksContents = contents, tracksEnd = end;
            }
          }
        }
      }
      p = seek.end;
    }
  }

  if (tracksContents >= 0) {
    // The first track that has a Video element gives the frame size (an
    // audio track may come first).
    Children(f, tracksContents, tracksEnd, [&](const Element& entry) {
      if (entry.id != kTrackEntry) return true;
      Children(f, entry.contents, entry.end, [&](const Element& c) {
        if (c.id != kVideo) return true;
        Children(f, c.contents, c.end, [&](const Element& v) {
          if (v.id == kPixelWidth) r.Width = std::int32_t(std::min<std::uint64_t>(ReadNumber(f, v), INT32_MAX));
          else if (v.id == kPixelHeight) r.Height = std::int32_t(std::min<std::uint64_t>(ReadNumber(f, v), INT32_MAX));
          return !(r.Width > 0 && r.Height > 0);
        });
        return !(r.Width > 0 && r.Height > 0);
      });
      return !(r.Width > 0 && r.Height > 0);
    });
  }

  double raw = 0;
  std::uint64_t scale = 1000000;
  if (infoContents >= 0) {
    Children(f, infoContents, infoEnd, [&](const Element& c) {
      if (c.id == kDuration) {
        unsigned char b[8];
        f.Seek(c.contents);
        if (c.size == 4 && f.ReadExact(b, 4)) raw = std::bit_cast<float>(LoadU32BE(b));
        else if (c.size == 8 && f.ReadExact(b, 8)) raw = std::bit_cast<double>(LoadU64BE(b));
        else raw = 0;
      } else if (c.id == kTimecodeScale) {
        scale = ReadNumber(f, c);
      }
      return true;
    });
  }
  if (raw > 0 && raw < 1e300) {
    r.DurationExact = raw * double(scale == 0 ? 1000000 : scale) / 1e9;
    r.Duration = ClampInt32(RoundHalfEven(r.DurationExact));
    if (blocks > 0 && r.Duration > 0) r.FramesPerSecond = double(blocks) / r.DurationExact;
  }
  r.Format = vifMKV;
  return true;
}

}  // namespace qb
