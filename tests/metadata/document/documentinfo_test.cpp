/*
 * Builds small DOCX, ODT, EPUB, RTF, HTML and PDF inputs in a temporary folder, reads them through
 * TDocumentInfo and compares the fields it fills. Packages come from MakePackage, while RTF, HTML
 * and PDF inputs are written as plain bytes. A read starts either in the constructor, which gives
 * no result to check, or through ReadFromFile, whose bool says whether a reader accepted the file.
 * The first tests take one format each; the later ones cover size and node limits, cut or altered
 * bytes, and the choice of reader by extension and then by signature.
 */
#include "metadata/document/documentinfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "core/limits.h"
#include "core/utf8.h"
#include "metadata/limits.h"
#include "core/zipobjects.h"
#include "tests/metadata/document/pdf_builder.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// A ZIP package of the given entries (name -> content), built with our writer.
std::string MakePackage(const test::TempDir& dir, const std::string& name,
                        const std::map<std::string, std::string>& entries) {
  // The entries are laid out on disk first, in a folder named after the package with ".d" added,
  // so several packages can share one TempDir as long as their names differ.
  const std::string root = dir.file(name + ".d");
  TStrArray files;
  // The map iterates in name order, not in the order the caller wrote: in the ODT test meta.xml is
  // added before mimetype.
  for (const auto& [entry, content] : entries) {
    const std::string path = root + "/" + entry;
    // Entries such as docProps/core.xml need their folder to exist before the file can be written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFile(path, content);
    files.push_back(path);
  }
  TZipperFilelist z(dir.file(name), files);
  // Makes entry names relative to root: root/docProps/core.xml is stored as docProps/core.xml, the
  // name the readers look up. Without it the parts would not be found.
  z.SetBaseFolder(root);
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return void and can't be used in a
  // function that returns a string. After a failed Zip the path is still returned, so the caller's
  // checks fail as well.
  EXPECT_TRUE(z.Zip());
  return dir.file(name);
}

// Revision, pages, paragraphs, words, characters with and without spaces,
// editing seconds: compared at once, printed whole on a mismatch.
using Counts = std::tuple<int, int, int, int, int, int, int>;
Counts CountsOf(const TDocumentInfo& d) {
  // The order must match the expected tuples below. All seven members are int, so swapping two
  // still compiles; note that the count with spaces comes before the one without.
  return {d.Revision, d.PageCount, d.ParagraphCount, d.WordCount, d.CharCountWithSpaces,
          d.CharCountWithoutSpaces, d.EditingTime};
}

// The title carries outer blanks and an entity, so it tests trimming and decoding together, and
// dcterms:created has an attribute, so a search for the bare opening tag would miss it.
const char kCore[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<cp:coreProperties xmlns:cp=\"x\" xmlns:dc=\"y\" xmlns:dcterms=\"z\">"
    "<dc:title> Report &amp; Summary </dc:title><dc:creator>Ann</dc:creator><dc:subject>S</dc:subject>"
    "<dc:description>D</dc:description><cp:keywords>k1, k2</cp:keywords><cp:revision>4</cp:revision>"
    "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2021-03-04T10:11:12Z</dcterms:created>"
    "<dcterms:modified>2022-01-02T03:04:05Z</dcterms:modified><cp:lastPrinted>2023-01-01T00:00:00Z</cp:lastPrinted>"
    "</cp:coreProperties>";
// Characters is the count without spaces, and TotalTime is in minutes.
const char kApp[] =
    "<Properties><Application>Microsoft Office Word</Application><Pages>7</Pages><Words>1200</Words>"
    "<Characters>6000</Characters><CharactersWithSpaces>7100</CharactersWithSpaces>"
    "<Paragraphs>40</Paragraphs><TotalTime>5</TotalTime></Properties>";

TEST(DocumentInfo, Docx) {
  test::TempDir dir;
  {
    TDocumentInfo d(MakePackage(dir, "full.docx", {{"docProps/core.xml", kCore}, {"docProps/app.xml", kApp}}));
    EXPECT_EQ(d.MetaTitle, "Report & Summary");
    EXPECT_EQ(d.MetaAuthor, "Ann");
    EXPECT_EQ(d.MetaKeywords, "k1, k2");
    EXPECT_EQ(d.MetaCreated, "2021-03-04T10:11:12Z");
    EXPECT_EQ(d.MetaPrinted, "2023-01-01T00:00:00Z");
    EXPECT_EQ(d.MetaApplication, "Microsoft Office Word");
    EXPECT_EQ(d.MetaCreatedWith, "Microsoft Office Word");
    // Values come from both parts: revision 4 from core.xml, the rest from app.xml. The 5 minutes
    // of TotalTime become 5 * 60 = 300 seconds.
    EXPECT_EQ(CountsOf(d), Counts(4, 7, 40, 1200, 7100, 6000, 300));
  }
  {
    TDocumentInfo d;
    // app.xml is optional: core.xml alone makes the read succeed, and the counts stay at 0.
    EXPECT_TRUE(d.ReadFromFile(MakePackage(dir, "noapp.docx", {{"docProps/core.xml", kCore}})));
    EXPECT_EQ(d.MetaAuthor, "Ann");
    EXPECT_EQ(d.PageCount, 0);
  }
  {
    // Another namespace prefix is not the tag the reader asks for.
    std::string other = kCore;
    // Renames the opening and the closing tag, one per pass. The loop ends because "dcx:title" no
    // longer contains "dc:title".
    for (std::size_t at; (at = other.find("dc:title")) != std::string::npos;) other.replace(at, 2, "dcx");
    TDocumentInfo d(MakePackage(dir, "prefix.docx", {{"docProps/core.xml", other}}));
    EXPECT_EQ(d.MetaTitle, "");
    EXPECT_EQ(d.MetaSubject, "S");
  }
  {
    TDocumentInfo d;
    // A sound ZIP that has neither docProps part counts as a failed read.
    EXPECT_FALSE(d.ReadFromFile(MakePackage(dir, "empty.docx", {{"word/document.xml", "<w/>"}})));
    // Starts with the ZIP local header signature but has no directory behind it, so a check of the
    // first bytes alone would accept it.
    test::WriteFile(dir.file("damaged.docx"), "PK\x03\x04 not really a zip");
    EXPECT_FALSE(d.ReadFromFile(dir.file("damaged.docx")));
  }
}

TEST(DocumentInfo, Odt) {
  test::TempDir dir;
  const std::string meta =
      "<office:document-meta><office:meta><meta:generator>LibreOffice/7.4</meta:generator>"
      "<dc:title>Odt Title</dc:title><dc:creator>Bob</dc:creator><dc:language>de-DE</dc:language>"
      "<meta:editing-cycles>3</meta:editing-cycles><meta:keyword>odf</meta:keyword>"
      "<meta:document-statistic meta:page-count=\"2\" meta:paragraph-count=\"5\" meta:word-count=\"33\""
      " meta:character-count=\"200\" meta:non-whitespace-character-count=\"170\"/>"
      "</office:meta></office:document-meta>";
  TDocumentInfo d(MakePackage(dir, "a.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                             {"meta.xml", meta}}));
  EXPECT_EQ(d.MetaTitle, "Odt Title");
  EXPECT_EQ(d.MetaAuthor, "Bob");
  EXPECT_EQ(d.Language, "de-DE");
  EXPECT_EQ(d.MetaApplication, "LibreOffice/7.4");
  // Revision comes from editing-cycles and the next five values from the attributes of
  // document-statistic. The last is 0 because this meta.xml gives no editing time.
  EXPECT_EQ(CountsOf(d), Counts(3, 2, 5, 33, 200, 170, 0));
  EXPECT_EQ(d.MetaKeywords, "odf");

  // Every keyword element, joined.
  TDocumentInfo k(MakePackage(dir, "odt-keywords.odt",
                              {{"meta.xml", "<office:meta><meta:keyword>one</meta:keyword><meta:keyword> two "
                                            "</meta:keyword><meta:keyword>a &amp; b</meta:keyword></office:meta>"}}));
  // Each keyword is trimmed and decoded before joining, so " two " gives "two" and "a &amp; b"
  // gives "a & b", with ", " between them.
  EXPECT_EQ(k.MetaKeywords, "one, two, a & b");

  TDocumentInfo n;
  // Without document-statistic the read still succeeds; only the counts stay 0.
  EXPECT_TRUE(n.ReadFromFile(
      MakePackage(dir, "nostat.odt", {{"meta.xml", "<office:meta><dc:title>T</dc:title></office:meta>"}})));
  EXPECT_EQ(n.MetaTitle, "T");
  EXPECT_EQ(n.PageCount, 0);
}

TEST(DocumentInfo, Epub) {
  test::TempDir dir;
  const std::string opf =
      "<package><metadata><dc:title>Book</dc:title><dc:creator>Cy</dc:creator><dc:language>en</dc:language>"
      "<meta property=\"schema:numberOfPages\"> 321 </meta><description>Blurb</description></metadata></package>";
  {
    // The container names the package file with a backslash, while the ZIP entry uses a slash; the
    // reader has to match the two. The page count is also padded with blanks, and description has
    // no dc: prefix.
    TDocumentInfo d(MakePackage(dir, "a.epub",
                                {{"META-INF/container.xml",
                                  "<container><rootfiles><rootfile full-path=\"OEBPS\\content.opf\"/>"
                                  "</rootfiles></container>"},
                                 {"OEBPS/content.opf", opf}}));
    EXPECT_EQ(d.MetaTitle, "Book");
    EXPECT_EQ(d.MetaAuthor, "Cy");
    EXPECT_EQ(d.Language, "en");
    EXPECT_EQ(d.PageCount, 321);
    EXPECT_EQ(d.MetaDescription, "Blurb");
  }
  {
    TDocumentInfo d;
    // The title stands directly under package. Without a metadata element the read fails and that
    // title is not used.
    EXPECT_FALSE(d.ReadFromFile(
        MakePackage(dir, "nometa.epub",
                    {{"META-INF/container.xml", "<container><rootfile full-path=\"c.opf\"/></container>"},
                     {"c.opf", "<package><dc:title>X</dc:title></package>"}})));
    // The package path names an entry, never a file on disk.
    test::WriteFile(dir.file("outside.opf"), opf);
    // outside.opf is a complete package file that really exists on disk, so a reader that followed
    // the path would succeed and set the title to "Book".
    EXPECT_FALSE(d.ReadFromFile(MakePackage(
        dir, "escape.epub",
        {{"META-INF/container.xml", "<container><rootfile full-path=\"../outside.opf\"/></container>"}})));
    // The same object went through both failed reads, so this shows that neither left a title
    // behind.
    EXPECT_EQ(d.MetaTitle, "");
  }
}

TEST(DocumentInfo, Rtf) {
  test::TempDir dir;
  const struct {
    const char* name;
    std::string text;
    std::map<std::string, std::string> expect;
  } rows[] = {
      {"info.rtf",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title Report}{\\author Ann}"
       "{\\creatim\\yr2021\\mo3\\dy4\\hr10\\min11}{\\nofpages3}{\\nofchars120}{\\nofcharsws140}{\\edmins7}}}",
       {{"title", "Report"}, {"author", "Ann"}, {"created", "yr2021\\mo3\\dy4\\hr10\\min11"}, {"pages", "3"},
        {"chars", "120"}, {"charsws", "140"}, {"edit", "420"}}},
      // Keys compare case-sensitively; \'hh goes through Windows-1252 when
      // the header names no page.
      {"escape.rtf", "{\\rtf1{\\info{\\title Caf\\'e9 au lait}{\\Author Upper}{\\version12}}}",
       {{"title", "Caf\u00e9 au lait"}, {"author", ""}, {"revision", "12"}}},
      // The file, as exiftool reads it: \uN with its fallback skipped.
      {"rtf-escapes.rtf",
       "{\\rtf1\\ansi\\ansicpg1252{\\info{\\title Caf\\'e9 cr\\'e8me}{\\author Ren\\'e9e \\u26085?}}\\pard x\\par}",
       {{"title", "Caf\u00e9 cr\u00e8me"}, {"author", "Ren\u00e9e \u65e5"}}},
      // Another page, a negative \uN, \uc2 with two fallback bytes.
      {"rtf-cp1251.rtf",
       "{\\rtf1\\ansi\\ansicpg1251{\\info{\\title \\'cf\\'f0\\'e8}{\\subject \\uc2\\u-3913\\'81\\'82 x}}}",
       {{"title", "\u041f\u0440\u0438"}, {"subject", "\uf0b7 x"}}},
      // Without an info group the pieces run from the start to the first "}}".
      {"noinfo.rtf", "{\\rtf1{\\title Early}{\\subject Sub}}{\\title Late}}", {{"title", "Early"}, {"subject", "Sub"}}},
      {"noclose.rtf", "{\\rtf1{\\info{\\title Open", {{"title", ""}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    test::WriteFile(dir.file(r.name), r.text);
    TDocumentInfo d;
    // Holds for every row, even noclose.rtf: an info group that never closes gives an empty title
    // but not a failed read.
    EXPECT_TRUE(d.ReadFromFile(dir.file(r.name)));
    // Numbers are turned into text so that one map serves all fields. A key in a row that is
    // absent here would read as an empty string, so new fields must be added in both places.
    // Editing time is in seconds: \edmins7 gives 420.
    std::map<std::string, std::string> got = {
        {"title", d.MetaTitle},
        {"author", d.MetaAuthor},
        {"subject", d.MetaSubject},
        {"created", d.MetaCreated},
        {"pages", std::to_string(d.PageCount)},
        {"chars", std::to_string(d.CharCountWithoutSpaces)},
        {"charsws", std::to_string(d.CharCountWithSpaces)},
        {"edit", std::to_string(d.EditingTime)},
        {"revision", std::to_string(d.Revision)}};
    for (const auto& [k, v] : r.expect) EXPECT_EQ(got[k], v) << k;
  }
}

TEST(DocumentInfo, Html) {
  test::TempDir dir;
  // Among several author tags the last wins ("Second"), but author beats dc.creator in either
  // order, as the two rows with Dc and Au show.
  const struct {
    const char* name;
    std::string html;
    const char* title;
    const char* author;
    const char* lang;
  } rows[] = {
      {"a.html",
       "<!DOCTYPE html><html lang=\"de\"><head><title> Fish &amp; Chips </title>"
       "<meta name=\"author\" content=\"First\"><meta name=\"author\" content=\"Second\">"
       "<meta name=\"keywords\" content=\"k\"></head><body></body></html>",
       "Fish & Chips", "Second", "de"},
      {"dc-first.htm",
       "<html><head><meta name=\"dc.creator\" content=\"Dc\"><meta name=\"author\" content=\"Au\"></head></html>", "",
       "Au", ""},
      {"author-first.html",
       "<html><head><meta name=\"author\" content=\"Au\"><meta name=\"dc.creator\" content=\"Dc\"></head></html>", "",
       "Au", ""},
      {"notitle.html", "<html><body>hello</body></html>", "", "", ""},
      // Names of elements and of meta data ignore ASCII case.
      {"html-upper-case.html",
       "<HTML LANG=\"en\"><HEAD><TITLE>Upper Title</TITLE><META NAME=\"Author\" CONTENT=\"Ann Upper\">"
       "<META NAME=\"KEYWORDS\" CONTENT=\"k1\"></HEAD><BODY></BODY></HTML>",
       "Upper Title", "Ann Upper", "en"},
      {"html-mixed-name.html", "<html><head><meta name=\"Author\" content=\"Mixed\"></head></html>", "", "Mixed", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    test::WriteFile(dir.file(r.name), r.html);
    TDocumentInfo d;
    // A page without title or meta data still counts as read, unlike a package without its
    // metadata part.
    EXPECT_TRUE(d.ReadFromFile(dir.file(r.name)));
    EXPECT_EQ(d.MetaTitle, r.title);
    EXPECT_EQ(d.MetaAuthor, r.author);
    EXPECT_EQ(d.Language, r.lang);
    // HTML has no pages of its own; each page read here reports 1.
    EXPECT_EQ(d.PageCount, 1);
  }
  // Reads again the file the loop wrote, because the rows have no column for keywords.
  TDocumentInfo upper(dir.file("html-upper-case.html"));
  EXPECT_EQ(upper.MetaKeywords, "k1");
}

// Metadata parts that inflate beyond their small cap read as missing; below
// it, a part full of unclosed tags stops at the readers' node cap and reads
// as missing too: a value after the cut could change what the part says.
// An HTML page cut before its body gives no values; one cut inside the body
// keeps those of its complete head.
TEST(DocumentInfo, OversizedMetadataPartsStayBounded) {
  test::TempDir dir;
  std::string bold;
  // Ends at least three bytes above the cap. With a cap of 10, i runs from 0 to 4 and gives 15
  // bytes.
  for (std::size_t i = 0; i * 3 < limits::kPackageMetaXmlBytes + 3; ++i) bold += "<b>";
  TDocumentInfo big;
  EXPECT_FALSE(big.ReadFromFile(MakePackage(dir, "docx-core-too-big.docx", {{"docProps/core.xml", bold}})));
  const std::string head = "<cp:coreProperties><dc:title>Kept</dc:title>";
  // Half of bold stays under the byte cap, so the part is inflated and the node cap is what stops
  // it. "Kept" stands before the cut and must still be dropped.
  TDocumentInfo capped(MakePackage(dir, "docx-core-many-nodes.docx",
                                   {{"docProps/core.xml", head + bold.substr(0, bold.size() / 2)}}));
  EXPECT_EQ(capped.MetaTitle, "");
  TDocumentInfo odt(MakePackage(dir, "odt-meta-too-big.odt", {{"meta.xml", bold}}));
  EXPECT_EQ(odt.MetaTitle, "");

  std::string tags;
  // These tags alone use up the node cap, and html, head and title come on top, so parsing stops
  // before whatever follows them.
  for (std::size_t i = 0; i < limits::kDocumentMaxDomNodes; ++i) tags += "<b>";
  const std::string headCut = "<html><head><title>Early</title>" + tags + "<meta name=\"author\" content=\"Late\">";
  test::WriteFile(dir.file("head-cut.html"), headCut);
  TDocumentInfo html;
  html.ReadFromFile(dir.file("head-cut.html"));
  // "Early" was parsed in full before the cut, yet it is not reported because the head never
  // closed.
  EXPECT_EQ(html.MetaTitle, "");
  EXPECT_EQ(html.MetaAuthor, "");
  // Here the head closes before the flood of tags, so the cut falls in the body and the title
  // remains valid.
  const std::string bodyCut = "<html><head><title>Whole</title></head><body>" + tags + "<p>";
  test::WriteFile(dir.file("body-cut.html"), bodyCut);
  TDocumentInfo body(dir.file("body-cut.html"));
  EXPECT_EQ(body.MetaTitle, "Whole");
}

// Cut and changed packages and pages are read without a crash; every text
// that comes out is valid UTF-8.
TEST(DocumentInfo, DamagedInputsNeverCrash) {
  test::TempDir dir;
  const std::string docx = test::ReadFile(
      MakePackage(dir, "good.docx", {{"docProps/core.xml", kCore}, {"docProps/app.xml", kApp}}));
  // Each piece is invalid in its own way: FF never occurs in UTF-8, C3 lacks its continuation
  // byte, D800 is a surrogate, 1114112 is 0x110000, one past the last code point, and E2 82 is a
  // three-byte sequence missing its end. Only &#65; is a proper character, "A".
  const std::string html = "<html lang=\"\xFF\"><title>\xC3\x28 &#xD800; &#1114112; &#65;</title>"
                           "<meta name=\"author\" content=\"\xE2\x82\"></html>";
  // The page count does not fit in 32 bits, and the editing time fits only until it is multiplied
  // by 60.
  const std::string rtf = "{\\rtf1{\\info{\\title \xFF\xFE}{\\nofpages99999999999}{\\edmins2147483647}}}";
  const std::string odt = test::ReadFile(MakePackage(
      dir, "good.odt",
      {{"meta.xml", "<office:meta><dc:title>T</dc:title><meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword>"
                    "<meta:document-statistic meta:page-count=\"2\"/></office:meta>"}}));
  const std::string epub = test::ReadFile(MakePackage(
      dir, "good.epub",
      {{"META-INF/container.xml", "<container><rootfile full-path=\"c.opf\"/></container>"},
       {"c.opf", "<package><metadata><dc:title>B</dc:title></metadata></package>"}}));
  test::PdfBuilder xmpPdf = test::PdfBuilder::Simple("/Title (P) /Author (A)", 2);
  // The catalog points to object 4, which the next statement fills with the XMP stream, so both
  // have to change together. The file then carries a title in its Info entries and another in XMP.
  xmpPdf.objects[1] = "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>";
  xmpPdf.objects[4] = test::Stream("/Type /Metadata /Subtype /XML",
                                   "<x:xmpmeta><dc:title><rdf:Alt><rdf:li>X</rdf:li></rdf:Alt></dc:title></x:xmpmeta>");
  const std::string rtfEscapes = "{\\rtf1\\ansi\\ansicpg1251{\\info{\\title Caf\\'e9 \\u26085?\\uc2\\u-3913\\'81\\'82}}}";
  struct Input {
    const char* name;
    std::string bytes;
  } inputs[] = {{"x.docx", docx}, {"x.html", html},          {"x.rtf", rtf},          {"x.odt", odt},
                {"x.epub", epub}, {"x.pdf", xmpPdf.Build()}, {"e.rtf", rtfEscapes}};
  for (const auto& in : inputs) {
    // Inputs under 194 bytes have a step of 1 and are tried at every length from empty to whole;
    // longer ones are sampled at wider steps.
    for (std::size_t cut = 0; cut <= in.bytes.size(); cut += std::max<std::size_t>(1, in.bytes.size() / 97)) {
      std::string bytes = in.bytes.substr(0, cut);
      // At odd lengths the middle byte is changed too. For cut 7 that is index 3, where a "<"
      // (0x3C) would become "i" (0x69).
      if (cut % 2 == 1 && !bytes.empty()) bytes[cut / 2] = static_cast<char>(bytes[cut / 2] ^ 0x55);
      // The name stays the same for every cut, so the extension keeps choosing the same reader.
      test::WriteFile(dir.file(in.name), bytes);
      TDocumentInfo d;
      // The result is ignored, since a damaged file may be refused or partly read; only the text
      // that comes out matters.
      d.ReadFromFile(dir.file(in.name));
      for (const std::string* s : {&d.MetaTitle, &d.MetaAuthor, &d.Language, &d.MetaCreated})
        EXPECT_TRUE(utf8::IsValid(*s)) << in.name << " cut " << cut;
    }
  }
  TDocumentInfo d;
  test::WriteFile(dir.file("y.rtf"), rtf);
  d.ReadFromFile(dir.file("y.rtf"));
  EXPECT_EQ(d.EditingTime, INT32_MAX);  // minutes times 60, clamped
}

TEST(DocumentInfo, DispatchAndSignatures) {
  test::TempDir dir;
  const std::string rtf = "{\\rtf1{\\info{\\title FromRtf}}}";
  const std::string pdf = test::PdfBuilder::Simple("/Title (FromPdf)").Build();
  // The names disagree with the content, so a correct title proves that the signature, not the
  // extension, decided.
  test::WriteFile(dir.file("rtf-as.pdf"), rtf);
  test::WriteFile(dir.file("rtf-as.doc"), rtf);
  test::WriteFile(dir.file("rtf-as.txt"), rtf);
  test::WriteFile(dir.file("pdf-as.txt"), pdf);
  test::WriteFile(dir.file("real.pdf"), pdf);
  test::WriteFile(dir.file("plain.doc"), "just some words, no signature");
  test::WriteFile(dir.file("tiny.xyz"), "%PDF-1");
  ASSERT_EQ(mkdir(dir.file("folder.pdf").c_str(), 0755), 0);
  const struct {
    const char* name;
    bool result;
    const char* title;
    int pages;
  } rows[] = {
      {"real.pdf", true, "FromPdf", 3},    // the PDF reader's result, read once
      {"rtf-as.pdf", true, "FromRtf", 0},  // not a PDF: the signature finds RTF
      {"rtf-as.doc", true, "FromRtf", 0},  // .doc reads nothing, so the signature runs
      {"rtf-as.txt", true, "FromRtf", 0},
      {"pdf-as.txt", true, "FromPdf", 3},
      {"plain.doc", false, "", 0},
      {"tiny.xyz", false, "", 0},  // shorter than 10 bytes
      {"folder.pdf", false, "", 0},
      {"missing.pdf", false, "", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TDocumentInfo d;
    // Set before the read to show that ReadFromFile leaves Tag alone, whether it succeeds or
    // fails.
    d.Tag = 5;
    EXPECT_EQ(d.ReadFromFile(dir.file(r.name)), r.result);
    EXPECT_EQ(d.MetaTitle, r.title);
    EXPECT_EQ(d.PageCount, r.pages);
    EXPECT_EQ(d.Tag, 5);
    // Format stays at its unknown value even after a successful read, so it can't be used to tell
    // which reader ran.
    EXPECT_EQ(d.Format(), difUnknow);
  }
  // FileName tells the two failures apart: it is empty when the file does not exist, but keeps the
  // path of an existing file in which no reader found anything.
  EXPECT_EQ(TDocumentInfo(dir.file("missing.pdf")).FileName(), "");
  EXPECT_EQ(TDocumentInfo(dir.file("plain.doc")).FileName(), dir.file("plain.doc"));
}

}  // namespace
}  // namespace qb
