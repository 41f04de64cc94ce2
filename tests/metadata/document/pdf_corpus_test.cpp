// The PDF reader over a generated corpus (qpdf rewrites, exiftool updates)
// against pdfinfo and exiftool: pages, the information texts and the dates.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "core/basic.h"
#include "metadata/document/pdfinfo.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// "Key: value" lines of pdfinfo.
std::map<std::string, std::string> PdfInfoFields(const std::string& path, const std::string& extra) {
  std::map<std::string, std::string> m;
  std::istringstream in(test::RunCommand("pdfinfo -isodates " + extra + test::ShellQuote(path) + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(':');
    if (colon != std::string::npos) m[line.substr(0, colon)] = Trim(line.substr(colon + 1));
  }
  return m;
}

std::string IsoToOurs(std::string d) {
  d = d.substr(0, 19);
  for (char& c : d)
    if (c == 'T') c = ' ';
  return d;
}

TEST(PdfCorpus, AgreesWithPdfinfoAndExiftool) {
  for (const char* tool : {"qpdf", "pdfinfo", "exiftool", "python3"}) QB_REQUIRE_TOOL(tool);
  test::TempDir dir;
  const std::string corpus = dir.file("corpus");
  int status = 0;
  const std::string log = test::RunCommand(
      QB_SOURCE_DIR "/tests/metadata/corpus/make_pdf_corpus.sh " + test::ShellQuote(corpus) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << log;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string path = entry.path().string();
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    const bool encrypted = name == "encrypted.pdf";
    auto ref = PdfInfoFields(path, encrypted ? "-upw u " : "");
    TDocumentInfoPDF p;
    ASSERT_TRUE(p.ReadFromFile(path));
    EXPECT_EQ(std::to_string(p.PageCount()), ref["Pages"]);
    EXPECT_EQ(p.PDFVersion(), ref["PDF version"]);
    if (encrypted) {
      // Deliberate: we do not decrypt, so the texts stay empty.
      EXPECT_NE(ref["Title"], "") << "the password shows a title";
      EXPECT_EQ(p.MetaTitle(), "");
      continue;
    }
    if (name == "exif-xmp.pdf") {
      // Only XMP holds the texts; pdfinfo shows Info only, exiftool reads XMP.
      EXPECT_EQ(p.MetaTitle(), Trim(test::RunCommand("exiftool -s3 -XMP-dc:Title " + test::ShellQuote(path))));
      EXPECT_EQ(p.MetaAuthor(), Trim(test::RunCommand("exiftool -s3 -XMP-dc:Creator " + test::ShellQuote(path))));
      continue;
    }
    EXPECT_EQ(p.MetaTitle(), ref["Title"]);
    EXPECT_EQ(p.MetaAuthor(), ref["Author"]);
    EXPECT_EQ(p.MetaSubject(), ref["Subject"]);
    EXPECT_EQ(p.MetaKeywords(), ref["Keywords"]);
    EXPECT_EQ(p.MetaApplication(), ref["Creator"]);
    EXPECT_EQ(p.MetaCreatedWith(), ref["Producer"]);
    EXPECT_EQ(p.MetaCreated(), IsoToOurs(ref["CreationDate"]));
    if (name.rfind("exif-", 0) != 0) {  // exiftool stamps its own ModDate, in XMP form
      EXPECT_EQ(p.MetaModified(), IsoToOurs(ref["ModDate"]));
    }
  }
  EXPECT_GE(files, 12);
}

}  // namespace
}  // namespace qb
