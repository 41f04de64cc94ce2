// TTextInfo over a scratch file: detection, decoding and the counts.
#include "fuzz/fuzz_support.h"
#include "metadata/text/textinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qb::TTextInfo info(qb::fuzz::WriteInputFile(data, size, "txt"));
  return 0;
}
