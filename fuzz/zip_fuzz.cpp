// The ZIP extractor over a scratch file: the entries the document readers
// ask for. A damaged archive raises ZipError, which is its documented answer.
#include "core/zipobjects.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qb::TZipFileExtractor zip(qb::fuzz::WriteInputFile(data, size, "zip"));
  for (const char* entry : {"mimetype", "meta.xml", "docProps/core.xml", "META-INF/container.xml", "a"}) {
    try {
      (void)zip.ExtractToString(entry, 1u << 20);
    } catch (const qb::FileError&) {
    }
  }
  return 0;
}
