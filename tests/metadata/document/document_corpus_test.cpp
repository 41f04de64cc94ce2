// The document reader over a corpus written by pandoc (and one hand-written
// RTF file) against exiftool: title, author, subject, keywords, language,
// pages and word counts wherever exiftool reports them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "core/basic.h"
#include "metadata/document/documentinfo.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// "Tag: value" lines of exiftool -s -s.
std::map<std::string, std::string> ExifFields(const std::string& path) {
  std::map<std::string, std::string> m;
  std::istringstream in(test::RunCommand("exiftool -s -s -n " + test::ShellQuote(path)));
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(':');
    if (colon != std::string::npos) m[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
  }
  return m;
}

TEST(DocumentCorpus, AgreesWithExiftool) {
  for (const char* tool : {"pandoc", "exiftool"}) QB_REQUIRE_TOOL(tool);
  // exiftool reads ZIP packages only with Archive::Zip (libarchive-zip-perl).
  int zipStatus = 0;
  test::RunCommand("perl -MArchive::Zip -e 1 2>&1", &zipStatus);
  QB_REQUIRE(zipStatus == 0, "Perl module Archive::Zip (libarchive-zip-perl)");
  test::TempDir dir;
  const std::string corpus = dir.file("corpus");
  int status = 0;
  const std::string log = test::RunCommand(
      QB_SOURCE_DIR "/tests/metadata/corpus/make_document_corpus.sh " + test::ShellQuote(corpus) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << log;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    auto ref = ExifFields(path);
    TDocumentInfo d;
    ASSERT_TRUE(d.ReadFromFile(path));
    // exiftool calls the author Creator in packages and Author in HTML and RTF.
    const std::string author = ref.count("Creator") ? ref["Creator"] : ref["Author"];
    EXPECT_EQ(d.MetaTitle, ref["Title"]);
    EXPECT_EQ(d.MetaAuthor, author);
    const std::string ext = entry.path().extension().string();
    auto check = [&ref](const char* tag, const std::string& ours) {
      if (ref.count(tag)) {
        EXPECT_EQ(ours, ref[tag]) << tag;
      }
    };
    check("Subject", d.MetaSubject);
    check("Keywords", d.MetaKeywords);
    // Deliberate: the DOCX reader takes no language from core.xml.
    if (ext != ".docx") check("Language", d.Language);
    check("Pages", std::to_string(d.PageCount));
    check("Words", std::to_string(d.WordCount));
    check("Characters", std::to_string(d.CharCountWithoutSpaces));
    check("CharactersWithSpaces", std::to_string(d.CharCountWithSpaces));
    // exiftool -n gives the editing time in minutes; ours is in seconds.
    check("TotalEditTime", std::to_string(d.EditingTime / 60));
    if (ext == ".odt") check("Generator", d.MetaCreatedWith);
  }
  EXPECT_GE(files, 7);
}

}  // namespace
}  // namespace qb
