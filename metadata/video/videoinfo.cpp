/*
 * Turns a file or a block of memory into video facts through a table of container readers. Both
 * entry points clear the old results and meet in ReadOpen, which picks a reader by extension, then
 * by signature, and copies its facts into the members. Those copies are made after a failed read
 * too, so callers need the return value to tell partial results from complete ones.
 */
#include "metadata/video/videoinfo.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/utf8.h"
#include "metadata/metafile.h"
#include "metadata/readertable.h"
#include "metadata/video/avireader.h"
#include "metadata/video/flvreader.h"
#include "metadata/video/mkvreader.h"
#include "metadata/video/mp4reader.h"

namespace qb {

namespace {

using TVideoReaderRow =
    TReaderRow<TVideoInfoFormat, bool (*)(TMetaFile&, const TVideoReadOptions&, TVideoFacts&)>;

constexpr TVideoReaderRow kVideoReaders[] = {
    {"MKV WEBM", DetectMkv, ReadMKV},
    {"FLV", DetectFlv, ReadFLV},
    {"AVI", DetectAvi, ReadAVI},
    {"MP4 MOV M4V F4V DIVX 3GPP 3GP 3G2", DetectMp4, ReadMP4},
};

}  // namespace

// The MKV option is off during this read; to count blocks, set it on the object and call
// ReadFromFile afterwards.
TVideoInfo::TVideoInfo(const std::string& fileName) {
  Tag = 0;
  ReadFramesPerSecondMKV = false;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

// Leaves Tag and ReadFramesPerSecondMKV alone, so the caller's settings survive from one read to
// the next.
void TVideoInfo::Reset() {
  width_ = height_ = duration_ = bitrate_ = 0;
  durationExact_ = aspectRatioFactor_ = framesPerSecond_ = 0;
  aspectRatioStr_.clear();
  format_ = vifUnknown;
  failed_ = false;
}

bool TVideoInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  return ReadOpenedFile(fileName, failed_, [&](TMetaFile& f) { return ReadOpen(f, fileName); });
}

bool TVideoInfo::ReadFromMemory(const void* data, std::size_t size, const std::string& fileName) {
  Reset();
  TMetaFile f;
  f.OpenMemory(data, size);
  return ReadOpen(f, fileName);
}

bool TVideoInfo::ReadOpen(TMetaFile& f, const std::string& fileName) {
  const std::string ext = utf8::AsciiUpperCase(GetFileExtWithoutDot(fileName));

  // One set of facts for both tries: the signature's reader starts from what
  // a failed extension reader left.
  TVideoFacts facts;
  const TVideoReadOptions options{.CountMkvBlocks = ReadFramesPerSecondMKV};
  const bool ok = ReadByExtensionThenSignature(
      kVideoReaders, ext, f, [&](const TVideoReaderRow& row) { return row.Read(f, options, facts); });
  width_ = facts.Width;
  height_ = facts.Height;
  duration_ = facts.Duration;
  durationExact_ = facts.DurationExact;
  framesPerSecond_ = facts.FramesPerSecond;
  format_ = facts.Format;

  if (width_ > 0 && height_ > 0) {
    // Longer side over shorter, so 1920x1080 and 1080x1920 both give about 1.78.
    aspectRatioFactor_ = double(std::max(width_, height_)) / double(std::min(width_, height_));
    aspectRatioStr_ = FormatAspectRatio(width_, height_, 2, false, ":");
  }
  // Uses the size of the whole file, headers and all streams included: 10485760 bytes over 10
  // seconds give 8192.
  if (durationExact_ > 0)
    bitrate_ = ClampInt32(RoundHalfEven(double(f.Size()) / 1024.0 / durationExact_ * 8.0));
  return ok;
}

}  // namespace qb
