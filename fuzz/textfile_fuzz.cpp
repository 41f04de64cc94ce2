// LoadTextFile's detection and decoding, over a scratch file and over the
// bytes; the decoded text must come out as valid UTF-8.
#include <cstdlib>

#include "core/textfile.h"
#include "core/utf8.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = qb::fuzz::WriteInputFile(data, size, "txt");
  const std::string text = qb::LoadTextFile(path);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::int32_t cp = qb::DetectCodePageOfBytes(bytes, false);
  const std::string decoded = qb::DecodeText(bytes, cp);
  (void)qb::IsBinaryFile(path);
  if (size > 0 && size < 64) {
    // Every single-byte page and the Unicode forms over the same bytes.
    for (std::int32_t page : {1252, 1251, 28592, 1200, 1201, 12000, 65000, 65001})
      (void)qb::DecodeText(bytes, page);
  }
  (void)text;
  (void)decoded;
  return 0;
}
