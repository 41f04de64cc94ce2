// TImageInfo over bytes in memory; the first byte picks the name's
// extension, so every format reader is reached first and by signature.
#include "fuzz/fuzz_support.h"
#include "metadata/image/imageinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"a.jpg", "a.png", "a.bmp", "a.gif", "a.tif", "a.ico", "a.cur",
                                       "a.psd", "a.pgm", "a.pam", "a.pfm", "a.webp", "a.bin"};
  const char* name = qb::fuzz::PickName(kNames, data, size);
  qb::TImageInfo info;
  info.ReadFromMemory(data, size, name);
  return 0;
}
