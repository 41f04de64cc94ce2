#include "metadata/video/videoinfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/utf8.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

TVideoInfoFormat DetectOpen(TMetaFile& f) {
  unsigned char b[12];
  f.Seek(0);
  if (f.Size() < 12 || !f.ReadExact(b, 12)) return vifUnknown;
  if (b[0] == 0x1A && b[1] == 0x45 && b[2] == 0xDF && b[3] == 0xA3) return vifMKV;
  if (std::memcmp(b, "FLV", 3) == 0) return vifFLV;
  if (std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "AVI ", 4) == 0) return vifAVI;
  if (b[0] == 0 && std::memcmp(b + 4, "ftyp", 4) == 0 && IsKnownMp4Brand(b)) return vifMP4;
  return vifUnknown;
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

TVideoInfo::TVideoInfo(const std::string& fileName) {
  Tag = 0;
  ReadFramesPerSecondMKV = false;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

void TVideoInfo::Reset() {
  width_ = height_ = duration_ = bitrate_ = 0;
  durationExact_ = aspectRatioFactor_ = framesPerSecond_ = 0;
  aspectRatioStr_.clear();
  format_ = vifUnknown;
}

TVideoInfoFormat TVideoInfo::DetectVideoFormat(const std::string& fileName) {
  TMetaFile f;
  if (!f.Open(fileName)) return vifUnknown;
  return DetectOpen(f);
}

bool TVideoInfo::RunReader(TVideoInfoFormat format, TMetaFile& f) {
  f.Seek(0);
  switch (format) {
    case vifAVI: return ReadAVI(f);
    case vifMP4: return ReadMP4(f);
    case vifFLV: return ReadFLV(f);
    case vifMKV: return ReadMKV(f);
    default: return false;
  }
}

bool TVideoInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  const std::string ext = utf8::UpperCase(GetFileExtWithoutDot(fileName));
  TMetaFile f;
  if (!f.Open(fileName)) return false;

  TVideoInfoFormat byExt = vifUnknown;
  if (ext == "AVI") byExt = vifAVI;
  else if (ext == "MP4" || ext == "MOV" || ext == "M4V" || ext == "F4V" || ext == "DIVX" || ext == "3GPP" ||
           ext == "3GP" || ext == "3G2")
    byExt = vifMP4;
  else if (ext == "FLV") byExt = vifFLV;
  else if (ext == "MKV" || ext == "WEBM") byExt = vifMKV;

  bool ok = byExt != vifUnknown && RunReader(byExt, f);
  if (!ok) ok = RunReader(DetectOpen(f), f);

  if (width_ > 0 && height_ > 0) {
    aspectRatioFactor_ = double(std::max(width_, height_)) / double(std::min(width_, height_));
    aspectRatioStr_ = FormatAspectRatio(width_, height_, 2, false, ":");
  }
  if (durationExact_ > 0)
    bitrate_ = ClampInt32(RoundHalfEven(double(f.Size()) / 1024.0 / durationExact_ * 8.0));
  return ok;
}

bool TVideoInfo::ReadAVI(TMetaFile& f) {
  unsigned char h[12];
  if (!f.ReadExact(h, 12) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "AVI ", 4) != 0) return false;
  // The main header sits at its usual fixed place; numbers past the end read 0.
  auto at = [&f](std::int64_t off) -> std::int32_t {
    unsigned char b[4];
    f.Seek(off);
    return f.ReadExact(b, 4) ? std::int32_t(LoadU32LE(b)) : 0;
  };
  const std::int32_t usPerFrame = at(32), frames = at(48), w = at(64), hgt = at(68);
  if (usPerFrame <= 0) {
    framesPerSecond_ = 0;
    durationExact_ = 0;
  } else {
    framesPerSecond_ = 1000000.0 / usPerFrame;
    durationExact_ = frames / framesPerSecond_;
  }
  duration_ = ClampInt32(RoundHalfEven(durationExact_));
  width_ = w;
  height_ = hgt;
  format_ = vifAVI;
  return true;
}

bool TVideoInfo::ReadFLV(TMetaFile& f) {
  unsigned char h[5];
  if (f.Size() < 30 || !f.ReadExact(h, 5)) return false;
  if (std::memcmp(h, "FLV", 3) != 0 || h[3] != 1 || (h[4] != 1 && h[4] != 4 && h[4] != 5)) return false;
  f.Seek(14);
  std::uint32_t dataSize;
  if (!f.ReadU24BE(dataSize)) return false;
  const std::int64_t n = std::int64_t(dataSize) + 24;
  if (f.Size() < n + 48) return false;
  std::vector<unsigned char> buf(static_cast<std::size_t>(n));
  f.Seek(24);
  if (!f.ReadExact(buf.data(), buf.size())) return false;
  auto key = [&buf](std::int64_t p, const char* k) {
    const std::size_t len = std::strlen(k);
    return std::memcmp(buf.data() + p, k, len) == 0;
  };
  const unsigned char* d = buf.data();
  for (std::int64_t p = 0; p <= n - 20; ++p) {
    if (key(p, "duration")) {
      durationExact_ = BytesToDoubleBE(d + p + 9);
      duration_ = ClampInt32(RoundHalfEven(durationExact_));
    } else if (key(p, "width")) {
      width_ = ClampInt32(RoundHalfEven(BytesToDoubleBE(d + p + 6)));
    } else if (key(p, "height")) {
      height_ = ClampInt32(RoundHalfEven(BytesToDoubleBE(d + p + 7)));
    } else if (key(p, "framerate")) {
      framesPerSecond_ = BytesToDoubleBE(d + p + 10);
    }
    if (p > 125 && duration_ > 0 && width_ > 0 && height_ > 0 && framesPerSecond_ > 0) break;
  }
  // A hostile header may hold NaN or infinities; they mean "not given".
  if (!(durationExact_ >= 0 && durationExact_ < 1e15)) durationExact_ = 0, duration_ = 0;
  if (!(framesPerSecond_ >= 0 && framesPerSecond_ < 1e9)) framesPerSecond_ = 0;
  format_ = vifFLV;
  return true;
}

}  // namespace qb
