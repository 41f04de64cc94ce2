// The PDF reader over a scratch file: information, XMP and page count.
#include "fuzz/fuzz_support.h"
#include "metadata/document/pdfinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = qb::fuzz::WriteInputFile(data, size, "pdf");
  qb::TDocumentInfoPDF pdf(path, true);
  (void)qb::TDocumentInfoPDF::CountPages(path);
  return 0;
}
