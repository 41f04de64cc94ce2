// TImageInfo: size, colour depth, resolution, image count, a quality figure
// and the aspect ratio of one image file, from its header. One object per
// file and thread; never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

class TImageInfo {
 public:
  explicit TImageInfo(const std::string& fileName = std::string());

  // Resets every result, then reads the file: the reader its extension names
  // first, the one its signature names when that fails. True when a reader
  // succeeded. A missing (or non-regular) file gives false with FileName empty.
  // A file that cannot be opened, and a read that failed or was stopped,
  // set Failed().
  bool ReadFromFile(const std::string& fileName);
  // The last read could not read the file: its results are no facts of it.
  bool Failed() const { return failed_; }
  // The same read over bytes in memory; fileName only names the format by
  // its extension.
  bool ReadFromMemory(const void* data, std::size_t size, const std::string& fileName);
  void Reset();

  // The signature tests over the first kSignatureBytes bytes.
  static TImageInfoFormat DetectImageFormat(const std::string& fileName);

  TImageInfoFormat Format() const { return format_; }
  std::int32_t Tag = 0;

  std::string FileName;
  std::int32_t ResolutionUnit = 0;  // 0 none, 1 dots per inch, 2 dots per centimetre
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  double AspectRatioFactor = 0;  // larger side / smaller side
  std::string AspectRatioStr;    // reduced, larger term first, "16:9"
  std::int32_t ColorDepth = 0;   // bits per pixel
  std::int32_t ResolutionX = 0;
  std::int32_t ResolutionY = 0;
  std::int32_t ImageCount = 0;
  std::int32_t Quality = 0;

 private:
  bool ReadOpen(TMetaFile& f, const std::string& fileName);
  TImageInfoFormat format_ = iifUnknow;
  bool failed_ = false;
};

}  // namespace qb
