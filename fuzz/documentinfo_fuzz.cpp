// TDocumentInfo over a scratch file; the first byte picks the extension.
#include "fuzz/fuzz_support.h"
#include "metadata/document/documentinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kExts[] = {"rtf", "html", "docx", "odt", "epub", "pdf", "doc", "txt"};
  const char* ext = qb::fuzz::PickName(kExts, data, size);
  qb::TDocumentInfo info(qb::fuzz::WriteInputFile(data, size, ext));
  return 0;
}
