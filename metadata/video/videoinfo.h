// TVideoInfo: frame size, duration, frame rate, overall bit rate and aspect
// ratio of one video file from its container header (AVI, FLV, the MP4 /
// QuickTime family, Matroska / WebM). One object per file and thread; never
// throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "metadata/video/videocommon.h"

namespace qb {

class TMetaFile;

class TVideoInfo {
 public:
  explicit TVideoInfo(const std::string& fileName = std::string());

  // Resets every result, runs the reader the extension names, then the one
  // the signature names when that fails; derives the aspect ratio and the bit
  // rate either way. False for a missing or non-regular file. A file that
  // cannot be opened, and a read that failed or was stopped, set Failed().
  bool ReadFromFile(const std::string& fileName);
  // The last read could not read the file: its results are no facts of it.
  bool Failed() const { return failed_; }
  // The same read over bytes in memory; fileName only names the format by
  // its extension.
  bool ReadFromMemory(const void* data, std::size_t size, const std::string& fileName);
  void Reset();

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t Duration() const { return duration_; }          // seconds, rounded
  double DurationExact() const { return durationExact_; }       // seconds
  double AspectRatioFactor() const { return aspectRatioFactor_; }
  const std::string& AspectRatioStr() const { return aspectRatioStr_; }  // width first
  double FramesPerSecond() const { return framesPerSecond_; }
  std::int32_t Bitrate() const { return bitrate_; }  // kbit/s of 1024 bits
  TVideoInfoFormat Format() const { return format_; }

  std::int32_t Tag = 0;
  // Lets the Matroska reader count the blocks of every cluster for a frame
  // rate (reads every cluster header of the file).
  bool ReadFramesPerSecondMKV = false;

 private:
  bool ReadOpen(TMetaFile& f, const std::string& fileName);
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t duration_ = 0;
  double durationExact_ = 0;
  double aspectRatioFactor_ = 0;
  std::string aspectRatioStr_;
  double framesPerSecond_ = 0;
  std::int32_t bitrate_ = 0;
  TVideoInfoFormat format_ = vifUnknown;
  bool failed_ = false;
};

}  // namespace qb
