// TVideoInfo over bytes in memory; the first byte picks the name's
// extension and whether Matroska blocks are counted for the frame rate.
#include "fuzz/fuzz_support.h"
#include "metadata/video/videoinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"a.avi", "a.mp4", "a.mov", "a.3gp", "a.flv", "a.mkv", "a.webm", "a.bin"};
  const bool countBlocks = size > 0 && (data[0] & 0x80);
  const char* name = qb::fuzz::PickName(kNames, data, size);
  qb::TVideoInfo info;
  info.ReadFramesPerSecondMKV = countBlocks;
  info.ReadFromMemory(data, size, name);
  return 0;
}
