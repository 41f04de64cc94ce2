// TAudioInfo over bytes in memory; the first byte picks the name's
// extension, so every format reader is reached first and by signature.
#include "fuzz/fuzz_support.h"
#include "metadata/audio/audioinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"a.mp3", "a.flac", "a.ogg", "a.opus", "a.wma", "a.wav",
                                       "a.ape", "a.wv",   "Artist - Title", "a.mp2"};
  const char* name = qb::fuzz::PickName(kNames, data, size);
  qb::TAudioInfo info;
  info.ReadFromMemory(data, size, name);
  (void)info.TrackNumber();
  return 0;
}
