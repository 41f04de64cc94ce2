// The text reader against outside tools over a small corpus made with iconv,
// unix2dos and unix2mac: encoding as `file --mime-encoding` and `uchardet`
// name it, lines as `wc -l` counts them (plus the line after the last break),
// characters as `wc -m` counts them.
#include <gtest/gtest.h>

#include <map>

#include "core/basic.h"
#include "metadata/text/textinfo.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::RunCommand;
using test::ShellQuote;

std::int64_t Number(const std::string& out) { return std::stoll(Trim(out)); }

TEST(TextCorpus, AgreesWithFileWcAndUchardet) {
  QB_REQUIRE_TOOL("iconv");
  QB_REQUIRE_TOOL("unix2dos");
  QB_REQUIRE_TOOL("unix2mac");
  QB_REQUIRE_TOOL("file");
  QB_REQUIRE_TOOL("uchardet");
  test::TempDir dir;
  std::string base;
  for (int i = 0; i < 400; ++i)
    base += "Zeile " + std::to_string(i) + ": Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, caf\xC3\xA9 \xE2\x82\xAC" "5\n";
  std::string ascii;
  for (int i = 0; i < 300; ++i) ascii += "plain line number " + std::to_string(i) + "\n";
  test::WriteFile(dir.file("utf8-lf.txt"), base);
  test::WriteFile(dir.file("ascii-lf.txt"), ascii);
  const std::string d = ShellQuote(dir.path());
  int status = 0;
  RunCommand("cd " + d + " && cp utf8-lf.txt utf8-crlf.txt && unix2dos -q utf8-crlf.txt"
             " && cp utf8-lf.txt utf8-cr.txt && unix2mac -q utf8-cr.txt"
             " && iconv -f UTF-8 -t UTF-16 utf8-lf.txt > utf16-bom.txt"
             " && (printf '\\376\\377'; iconv -f UTF-8 -t UTF-16BE utf8-crlf.txt) > utf16be-bom.txt"
             " && sed 's/\xE2\x82\xAC//' utf8-lf.txt | iconv -f UTF-8 -t CP1252 > cp1252-lf.txt"
             " && sed 's/\xE2\x82\xAC//' utf8-crlf.txt | iconv -f UTF-8 -t CP1252 > cp1252-crlf.txt",
             &status);
  ASSERT_EQ(status, 0);

  struct Row {
    const char* file;
    const char* iconvName;    // to get UTF-8 for wc
    const char* mime;         // file --mime-encoding
    const char* uchardet;     // uchardet, upper-cased prefix
    std::uint32_t encoding;
    std::uint32_t lineBreak;
  } rows[] = {
      {"ascii-lf.txt", "UTF-8", "us-ascii", "ASCII", 0, 10},
      {"utf8-lf.txt", "UTF-8", "utf-8", "UTF-8", 65001, 10},
      {"utf8-crlf.txt", "UTF-8", "utf-8", "UTF-8", 65001, 1310},
      {"utf8-cr.txt", "UTF-8", "utf-8", "UTF-8", 65001, 13},
      {"utf16-bom.txt", "UTF-16", "utf-16le", "UTF-16", 1200, 10},
      {"utf16be-bom.txt", "UTF-16", "utf-16be", "UTF-16", 1201, 1310},
      // Clear Western text (no bytes 80-9F, where `file` says unknown-8bit):
      // `file` calls it Latin-1; our name is the system ANSI page.
      {"cp1252-lf.txt", "CP1252", "iso-8859-1", "WINDOWS-1252", 1, 10},
      {"cp1252-crlf.txt", "CP1252", "iso-8859-1", "WINDOWS-1252", 1, 1310},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string path = ShellQuote(dir.file(r.file));
    TTextInfo t;
    ASSERT_TRUE(t.ReadFromFile(dir.file(r.file)));
    EXPECT_EQ(Trim(RunCommand("file -b --mime-encoding " + path)), r.mime);
    const std::string uc = Trim(RunCommand("uchardet " + path));
    // uchardet guesses the language of single-byte text (this German text
    // comes out as ISO-8859-2), so only the single-byte family is compared.
    if (std::string(r.uchardet) == "WINDOWS-1252")
      EXPECT_TRUE(uc.rfind("ISO-8859-", 0) == 0 || uc.rfind("WINDOWS-125", 0) == 0) << uc;
    else
      EXPECT_EQ(uc.substr(0, std::string(r.uchardet).size()), r.uchardet);
    EXPECT_EQ(t.Encoding(), r.encoding);
    EXPECT_EQ(t.LineBreak(), r.lineBreak);
    const std::string asUtf8 = "iconv -f " + std::string(r.iconvName) + " -t UTF-8 " + path;
    EXPECT_EQ(t.Chars(), Number(RunCommand("LC_ALL=C.UTF-8 " + asUtf8 + " | LC_ALL=C.UTF-8 wc -m")));
    // wc -l counts LF; a CR-only file is counted after turning CR into LF.
    const std::int64_t breaks = Number(RunCommand(asUtf8 + " | tr '\\r' '\\n' | tr -s '\\n' | wc -l"));
    EXPECT_EQ(t.Lines(), breaks + 1);  // the empty line after the final break counts
  }
}

}  // namespace
}  // namespace qb
