// The MP4 / QuickTime box walk. Only moov, trak, mdia, minf and
// stbl are entered; every other box is jumped over by its size, so media data
// is never read; a movie box the walk misses is searched for in two bounded
// windows only.
#include "metadata/video/mp4reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/rounding.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

struct TChunkInfo {
  std::int64_t StartPos = 0;
  std::int64_t DataPos = 0;
  std::int64_t Size = 0;
  char Name[5] = {};
  std::int64_t EndPos = 0;
};

// Reads the box header at the stream position and leaves the stream at the
// box's end. False when the header cannot be read or the size cannot be a
// box (0, below its own header, or reaching past the int64 range): such a
// box ends the level it is on.
bool ReadChunkInfo(TMetaFile& f, TChunkInfo& c) {
  c.StartPos = f.Pos();
  unsigned char h[8];
  if (!f.ReadExact(h, 8)) return false;
  std::uint64_t size = LoadU32BE(h);
  std::memcpy(c.Name, h + 4, 4);
  c.DataPos = c.StartPos + 8;
  if (size == 1) {
    std::uint64_t big;
    if (!f.ReadU64BE(big)) return false;
    size = big;
    c.DataPos = c.StartPos + 16;
  }
  if (size < std::uint64_t(c.DataPos - c.StartPos) || size > std::uint64_t(INT64_MAX - c.StartPos)) return false;
  c.Size = std::int64_t(size);
  c.EndPos = c.StartPos + c.Size;
  f.Seek(c.EndPos);
  return true;
}

bool Is(const TChunkInfo& c, const char* name) { return std::memcmp(c.Name, name, 4) == 0; }

struct Mp4Walk {
  TMetaFile& f;
  std::int32_t& width;
  std::int32_t& height;
  double& durationExact;
  std::int32_t& duration;
  std::uint32_t timeScale = 0;
  std::uint64_t frameCount = 0;
  // The frame rate of the last video track that has a media header: its
  // sample count over its own duration (the movie's may be longer, a longer
  // audio track, say).
  double trackFramesPerSecond = 0;
  std::uint32_t trackScale = 0;
  std::uint64_t trackDuration = 0;
  bool videoTrack = false;
  bool rotated = false;

  // Walks the children of [from, parentEnd) calling visit for each box whose
  // end lies inside the parent; ends at the parent's end.
  template <typename Visit>
  void Children(std::int64_t from, std::int64_t parentEnd, Visit visit) {
    f.Seek(from);
    TChunkInfo c;
    while (f.Pos() < parentEnd && ReadChunkInfo(f, c) && c.EndPos <= parentEnd) {
      visit(c);
      f.Seek(c.EndPos);
    }
    f.Seek(parentEnd);
  }

  static bool MatrixRotates(const unsigned char* m) { return m[13] != 0; }

  void Mvhd(const TChunkInfo& c) {
    f.Seek(c.DataPos);
    std::uint8_t version;
    if (!f.ReadU8(version)) return;
    f.Skip(3);
    std::uint32_t scale = 0;
    std::uint64_t dur = 0;
    if (version == 1) {
      f.Skip(16);
      if (!f.ReadU32BE(scale) || !f.ReadU64BE(dur)) return;
    } else {
      std::uint32_t d32;
      f.Skip(8);
      if (!f.ReadU32BE(scale) || !f.ReadU32BE(d32)) return;
      dur = d32;
    }
    timeScale = scale;
    if (scale != 0 && dur != 0) {
      durationExact = double(dur) / double(scale);
      duration = ClampInt32(RoundHalfEven(durationExact));
    }
    f.Skip(16);
    unsigned char m[36];
    if (f.ReadExact(m, 36) && MatrixRotates(m)) rotated = true;
  }

  void Tkhd(const TChunkInfo& c) {
    f.Seek(c.DataPos);
    std::uint8_t version;
    if (!f.ReadU8(version)) return;
    f.Skip(3);
    f.Skip(version == 1 ? 16 + 4 + 4 + 8 : 8 + 4 + 4 + 4);
    f.Skip(8 + 2 + 2 + 2 + 2);
    unsigned char m[36];
    std::uint16_t w, fraction, h;
    if (!f.ReadExact(m, 36) || !f.ReadU16BE(w) || !f.ReadU16BE(fraction) || !f.ReadU16BE(h)) return;
    if (w > width) width = w;
    if (h > height) height = h;
    if (h != 0) videoTrack = true;
    if (videoTrack && MatrixRotates(m)) rotated = true;
  }

  void Mdhd(const TChunkInfo& c) {
    f.Seek(c.DataPos);
    std::uint8_t version;
    if (!f.ReadU8(version)) return;
    f.Skip(version == 1 ? 3 + 16 : 3 + 8);
    std::uint32_t scale = 0, d32 = 0;
    std::uint64_t dur = 0;
    if (!f.ReadU32BE(scale)) return;
    if (version == 1 ? !f.ReadU64BE(dur) : !f.ReadU32BE(d32)) return;
    trackScale = scale;
    trackDuration = version == 1 ? dur : d32;
  }

  void SampleCount(const TChunkInfo& c, int skip) {
    f.Seek(c.DataPos + skip);
    std::uint32_t count;
    if (f.ReadU32BE(count) && videoTrack) frameCount = count;
  }

  void Stbl(const TChunkInfo& stbl) {
    Children(stbl.DataPos, stbl.EndPos, [&](const TChunkInfo& c) {
      if (Is(c, "stsz")) SampleCount(c, 8);
      else if (Is(c, "stz2")) SampleCount(c, 8);
    });
  }

  void Trak(const TChunkInfo& trak) {
    videoTrack = false;
    trackScale = 0;
    trackDuration = 0;
    const std::uint64_t framesBefore = frameCount;
    frameCount = 0;
    Children(trak.DataPos, trak.EndPos, [&](const TChunkInfo& c) {
      if (Is(c, "tkhd")) {
        Tkhd(c);
      } else if (Is(c, "mdia")) {
        Children(c.DataPos, c.EndPos, [&](const TChunkInfo& minf) {
          if (Is(minf, "mdhd")) Mdhd(minf);
          if (!Is(minf, "minf")) return;
          Children(minf.DataPos, minf.EndPos, [&](const TChunkInfo& stbl) {
            if (Is(stbl, "stbl")) Stbl(stbl);
          });
        });
      }
    });
    if (frameCount == 0) {
      frameCount = framesBefore;
    } else if (trackScale != 0 && trackDuration != 0) {
      trackFramesPerSecond = double(frameCount) / (double(trackDuration) / double(trackScale));
    }
  }

  void Moov(const TChunkInfo& moov) {
    Children(moov.DataPos, moov.EndPos, [&](const TChunkInfo& c) {
      if (Is(c, "mvhd")) Mvhd(c);
      else if (Is(c, "trak")) Trak(c);
    });
  }

  // Walks the top level from `from`; returns where the walk broke off: the
  // start of a box that cannot be read or runs past the end of the file,
  // or the file's end.
  std::int64_t TopLevel(std::int64_t from) {
    f.Seek(from);
    TChunkInfo c;
    for (;;) {
      const std::int64_t at = f.Pos();
      if (!ReadChunkInfo(f, c)) return at;
      if (Is(c, "moov")) Moov(c);
      if (c.EndPos > f.Size()) return c.StartPos;
      if (c.EndPos == f.Size()) return c.EndPos;
      f.Seek(c.EndPos);
    }
  }
};

// The search for a "moov" the box walk missed reads at most this much
// where the walk broke off and as much again at the end of the file: an
// interrupted recording (media data to the end, no movie box) is judged
// without reading its gigabytes.
constexpr std::int64_t kMoovScanWindow = std::int64_t(4) << 20;

// Position of the first "moov" that starts in [from, to), streamed; -1
// when there is none.
std::int64_t FindMoov(TMetaFile& f, std::int64_t from, std::int64_t to) {
  unsigned char buf[65536 + 3];
  std::int64_t base = from;
  std::size_t keep = 0;
  f.Seek(from);
  while (base < to) {
    // Reads stop 3 bytes past `to`, so a name starting before it is whole.
    const std::int64_t want = std::min<std::int64_t>(65536, to + 3 - base - std::int64_t(keep));
    if (want <= 0) return -1;
    const std::size_t n = f.Read(buf + keep, std::size_t(want));
    if (n == 0) return -1;
    const std::size_t total = keep + n;
    for (std::size_t i = 0; i + 4 <= total && base + std::int64_t(i) < to; ++i)
      if (std::memcmp(buf + i, "moov", 4) == 0) return base + std::int64_t(i);
    keep = std::min<std::size_t>(3, total);
    std::memmove(buf, buf + total - keep, keep);
    base += std::int64_t(total - keep);
  }
  return -1;
}

// The first "moov" in the window where the walk broke off (stop), else in
// the last window of the file; a small file is searched whole.
std::int64_t FindMoovNear(TMetaFile& f, std::int64_t stop) {
  const std::int64_t size = f.Size();
  if (size <= 2 * kMoovScanWindow) return FindMoov(f, 0, size);
  const std::int64_t near = FindMoov(f, stop, std::min(size, stop + kMoovScanWindow));
  if (near >= 0) return near;
  return FindMoov(f, std::max(stop + kMoovScanWindow, size - kMoovScanWindow), size);
}

}  // namespace

bool IsKnownMp4Brand(const unsigned char* b) {
  if (std::memcmp(b + 4, "ftyp", 4) != 0) return false;
  const char* brand = reinterpret_cast<const char*>(b + 8);
  auto is = [brand](const char* pattern, int len) { return std::memcmp(brand, pattern, len) == 0; };
  switch (b[9]) {
    case '4': return is("M4V ", 4) || is("f4v ", 4);
    case 'S': return is("MSNV", 4);
    case 'g': return is("3gp", 3) || is("3g2", 3);
    case 'p': return is("mp42", 4) || is("mp41", 4);
    case 's': return is("iso", 3);
    case 't': return is("qt  ", 4);
    default: return false;
  }
}

TVideoInfoFormat DetectMp4(const unsigned char* head) {
  return head[0] == 0 && std::memcmp(head + 4, "ftyp", 4) == 0 && IsKnownMp4Brand(head) ? vifMP4 : vifUnknown;
}

bool ReadMP4(TMetaFile& f, const TVideoReadOptions& /*options*/, TVideoFacts& r) {
  unsigned char h[12];
  if (!f.ReadExact(h, 12)) return false;
  switch (h[9]) {
    case '4': case 'S': case 'g': case 'p': case 's': case 't':
      if (!IsKnownMp4Brand(h)) return false;
      break;
    default:
      break;  // older QuickTime files start without an ftyp box
  }
  Mp4Walk walk{f, r.Width, r.Height, r.DurationExact, r.Duration};
  const std::int64_t stop = walk.TopLevel(0);
  if (r.Duration == 0) {
    const std::int64_t moov = FindMoovNear(f, stop);
    if (moov >= 4) {
      walk.TopLevel(moov - 4);
    }
  }
  if (walk.trackFramesPerSecond > 0)
    r.FramesPerSecond = walk.trackFramesPerSecond;
  else if (walk.timeScale != 0 && walk.frameCount != 0 && r.DurationExact > 0)
    r.FramesPerSecond = double(walk.frameCount) / r.DurationExact;
  if (walk.rotated) std::swap(r.Width, r.Height);
  r.Format = vifMP4;
  return r.DurationExact > 0;
}

}  // namespace qb
