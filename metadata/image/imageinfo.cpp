/*
 * Collects the header facts of one image by running the format readers listed in a table. The file
 * and memory entry points both reset the object first and meet in ReadOpen, which lets the readers
 * fill a local set of facts and then copies it to the public fields. The aspect ratio is derived
 * last, from the copied size.
 */
#include "metadata/image/imageinfo.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "metadata/image/bmpreader.h"
#include "metadata/image/gifreader.h"
#include "metadata/image/icoreader.h"
#include "metadata/image/jpegreader.h"
#include "metadata/image/pngreader.h"
#include "metadata/image/pnmreader.h"
#include "metadata/image/psdreader.h"
#include "metadata/image/tiffreader.h"
#include "metadata/image/webpreader.h"
#include "metadata/metafile.h"
#include "metadata/readertable.h"

namespace qb {

namespace {

using TImageReaderRow = TReaderRow<TImageInfoFormat, bool (*)(TMetaFile&, TImageFacts&)>;

// Each row ties extensions to a signature test and a reader. The extensions are in upper case
// because ReadOpen upper-cases the file's own.
constexpr TImageReaderRow kImageReaders[] = {
    {"ICO CUR", DetectIco, ReadIco},
    {"PSD PDD", DetectPsd, ReadPsd},
    {"BMP DIP", DetectBmp, ReadBmp},
    {"GIF", DetectGif, ReadGif},
    {"TIFF TIF", DetectTiff, ReadTiff},
    {"PBM PGM PPM PNM PAM PFM", DetectPnm, ReadPnm},
    {"WEBP", DetectWebp, ReadWebp},
    {"PNG", DetectPng, ReadPng},
    {"JPG JPEG JPE JIF JFIF", DetectJpeg, ReadJpeg},
};

}  // namespace

TImageInfo::TImageInfo(const std::string& fileName) {
  Tag = 0;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

// Tag is left alone, so a caller's value survives later reads.
void TImageInfo::Reset() {
  FileName.clear();
  ResolutionUnit = Width = Height = 0;
  AspectRatioFactor = 0;
  AspectRatioStr.clear();
  ColorDepth = ResolutionX = ResolutionY = ImageCount = Quality = 0;
  format_ = iifUnknow;
  failed_ = false;
}

TImageInfoFormat TImageInfo::DetectImageFormat(const std::string& fileName) {
  TMetaFile f;
  TImageInfoFormat format = iifUnknow;
  if (f.Open(fileName)) FindReaderOfFile(kImageReaders, f, format);
  return format;
}

bool TImageInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  return ReadOpenedFile(fileName, failed_, [&](TMetaFile& f) { return ReadOpen(f, fileName); });
}

// Nothing on this route sets failed_, so Failed() stays false even when no reader succeeds.
bool TImageInfo::ReadFromMemory(const void* data, std::size_t size, const std::string& fileName) {
  Reset();
  TMetaFile f;
  f.OpenMemory(data, size);
  return ReadOpen(f, fileName);
}

bool TImageInfo::ReadOpen(TMetaFile& f, const std::string& fileName) {
  const std::string ext = utf8::AsciiUpperCase(GetFileExtWithoutDot(fileName));
  FileName = fileName;

  // One set of facts for both tries: the signature's reader starts from what
  // a failed extension reader left.
  TImageFacts facts;
  const bool ok = ReadByExtensionThenSignature(kImageReaders, ext, f,
                                               [&](const TImageReaderRow& row) { return row.Read(f, facts); });
  // Copied on failure too, so after false the size may be partial. Format is the exception: a
  // reader sets it only when it succeeds.
  ResolutionUnit = facts.ResolutionUnit;
  Width = facts.Width;
  Height = facts.Height;
  ColorDepth = facts.ColorDepth;
  ResolutionX = facts.ResolutionX;
  ResolutionY = facts.ResolutionY;
  ImageCount = facts.ImageCount;
  Quality = facts.Quality;
  format_ = facts.Format;

  // Keeps a zero side out of the division; otherwise the ratio stays at its reset values. Both
  // 1920 by 1080 and 1080 by 1920 give about 1.78.
  if (Width > 0 && Height > 0) {
    AspectRatioFactor = double(std::max(Width, Height)) / double(std::min(Width, Height));
    AspectRatioStr = FormatAspectRatio(Width, Height, 2, true, ":");
  }
  return ok;
}

}  // namespace qb
