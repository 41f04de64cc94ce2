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
    {"MKV WEBM", DetectMkv, ReadMkv},
    {"FLV", DetectFlv, ReadFlv},
    {"AVI", DetectAvi, ReadAvi},
    {"MP4 MOV M4V F4V DIVX 3GPP 3GP 3G2", DetectMp4, ReadMp4},
};

const TVideoReaderRow* ReaderOfSignature(TMetaFile& f, TVideoInfoFormat& format) {
  unsigned char head[kSignatureBytes];
  format = vifUnknown;
  if (!ReadSignature(f, head)) return nullptr;
  return FindReaderBySignature(kVideoReaders, head, format);
}

bool Run(const TVideoReaderRow* row, TMetaFile& f, const TVideoReadOptions& options, TVideoFacts& facts) {
  if (row == nullptr) return false;
  f.Seek(0);
  return row->Read(f, options, facts);
}

}  // namespace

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
  TVideoInfoFormat format = vifUnknown;
  if (f.Open(fileName)) ReaderOfSignature(f, format);
  return format;
}

bool TVideoInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  const std::string ext = utf8::UpperCase(GetFileExtWithoutDot(fileName));
  TMetaFile f;
  if (!f.Open(fileName)) return false;

  // One set of facts for both tries: the signature's reader starts from what
  // a failed extension reader left.
  TVideoFacts facts;
  const TVideoReadOptions options{.CountMkvBlocks = ReadFramesPerSecondMKV};
  bool ok = Run(FindReaderByExtension(kVideoReaders, ext), f, options, facts);
  if (!ok) {
    TVideoInfoFormat detected;
    ok = Run(ReaderOfSignature(f, detected), f, options, facts);
  }
  width_ = facts.Width;
  height_ = facts.Height;
  duration_ = facts.Duration;
  durationExact_ = facts.DurationExact;
  framesPerSecond_ = facts.FramesPerSecond;
  format_ = facts.Format;

  if (width_ > 0 && height_ > 0) {
    aspectRatioFactor_ = double(std::max(width_, height_)) / double(std::min(width_, height_));
    aspectRatioStr_ = FormatAspectRatio(width_, height_, 2, false, ":");
  }
  if (durationExact_ > 0)
    bitrate_ = ClampInt32(RoundHalfEven(double(f.Size()) / 1024.0 / durationExact_ * 8.0));
  return ok;
}

}  // namespace qb
