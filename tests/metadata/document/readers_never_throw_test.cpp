// A file that opens but cannot be read (/proc/self/mem fails every read at
// offset 0) reaches no caller as an exception: every reader of texts,
// documents and attributes reports it as a result.
#include <gtest/gtest.h>

#include "metadata/attributes/attributeinfo.h"
#include "metadata/document/documentinfo.h"
#include "metadata/document/pdfinfo.h"
#include "metadata/text/textinfo.h"

namespace qb {
namespace {

TEST(ReadersNeverThrow, UnreadableFile) {
  const std::string path = "/proc/self/mem";
  TTextInfo t;
  EXPECT_NO_THROW(EXPECT_FALSE(t.ReadFromFile(path)));
  TDocumentInfoPDF p;
  EXPECT_NO_THROW(p.ReadFromFile(path));
  TDocumentInfo d;
  EXPECT_NO_THROW(EXPECT_FALSE(d.ReadFromFile(path)));
  EXPECT_NO_THROW(d.ReadRTF(path));
  EXPECT_NO_THROW(d.ReadHTML(path));
  EXPECT_NO_THROW(EXPECT_FALSE(d.ReadDOCX(path)));
  EXPECT_NO_THROW(EXPECT_FALSE(d.ReadODT(path)));
  EXPECT_NO_THROW(EXPECT_FALSE(d.ReadEPUB(path)));
  EXPECT_NO_THROW(EXPECT_FALSE(d.ReadPDF(path)));
  TAttributeInfo a;
  EXPECT_NO_THROW(a.ReadFromFile(path));
}

}  // namespace
}  // namespace qb
