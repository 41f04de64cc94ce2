#include "metadata/document/pdfinfo.h"

#include <gtest/gtest.h>

#include <chrono>

#include "metadata/document/pdfobjects.h"
#include "tests/metadata/document/pdf_builder.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::PdfBuilder;

const std::string kInfo =
    "/Title (A\\(1\\) > b) /Author <FEFF00480069> /Trapped /False /Subject (S) /Keywords (k\\\\x)"
    " /Creator (Writer) /Producer (Lib 1.0) /CreationDate (D:20210304101112+01'00')"
    " /ModDate (D:20220102030405Z)";

TDocumentInfoPDF Read(const std::string& bytes, bool meta = true) {
  static int counter = 0;
  static test::TempDir dir;
  const std::string path = dir.file("f" + std::to_string(counter++) + ".pdf");
  test::WriteFile(path, bytes);
  TDocumentInfoPDF p(std::string(), meta);
  EXPECT_TRUE(p.ReadFromFile(path));
  return p;
}

TEST(PdfInfo, InfoDictionaryInEveryCrossReferenceForm) {
  const struct {
    const char* name;
    PdfBuilder::XRefKind kind;
    bool objectStreams;
  } forms[] = {
      {"table", PdfBuilder::Table, false},
      {"stream-without-predictor", PdfBuilder::StreamPlain, false},
      {"stream-png-up", PdfBuilder::StreamPredictor, false},
      {"object-streams", PdfBuilder::StreamPredictor, true},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    PdfBuilder b = PdfBuilder::Simple(kInfo);
    b.kind = form.kind;
    if (form.objectStreams)
      for (int n : {1, 2, 3, 10, 11, 12}) b.packed[n] = 20;
    const TDocumentInfoPDF p = Read(b.Build());
    EXPECT_EQ(p.PageCount(), 3);
    EXPECT_EQ(p.PDFVersion(), "1.7");
    // Non-string values do not spoil the next key; strings are not cut at ">".
    EXPECT_EQ(p.MetaTitle(), "A(1) > b");
    EXPECT_EQ(p.MetaAuthor(), "Hi");
    EXPECT_EQ(p.MetaSubject(), "S");
    EXPECT_EQ(p.MetaKeywords(), "k\\x");
    EXPECT_EQ(p.MetaApplication(), "Writer");
    EXPECT_EQ(p.MetaCreatedWith(), "Lib 1.0");
    EXPECT_EQ(p.MetaCreated(), "2021-03-04 10:11:12");
    EXPECT_EQ(p.MetaModified(), "2022-01-02 03:04:05");
    EXPECT_GT(p.MetaCreatedAsDateTime(), 44000);
  }
}

TEST(PdfInfo, StringDecoding) {
  const struct {
    const char* literal;
    const char* expected;
  } rows[] = {
      {"(a\\\\b\\n\\101\\52)", "a\\b\nA*"},
      {"(nested (paren) kept)", "nested (paren) kept"},
      {"(line\\\ncontinued)", "linecontinued"},
      {"(\\200 \\240)", "\xE2\x80\xA2 \xE2\x82\xAC"},          // PDFDocEncoding bullet and euro
      {"(\\376\\377\\000H\\000i)", "Hi"},                   // literal with a UTF-16 mark
      {"<FEFFD83DDE00>", "\xF0\x9F\x98\x80"},                  // a surrogate pair
      {"<48 6>", "H`"},                                       // odd digit count: a final 0
      {"<E9>", "\xC3\xA9"},                                     // no mark: PDFDocEncoding, valid UTF-8
      {"(\xEF\xBB\xBF\xC3\xA4)", "\xC3\xA4"},                   // UTF-8 with its mark
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.literal);
    const TDocumentInfoPDF p = Read(PdfBuilder::Simple(std::string("/Title ") + r.literal).Build());
    EXPECT_EQ(p.MetaTitle(), r.expected);
  }
}

// A table far bigger than one read window, with the Info object at its end.
TEST(PdfInfo, BigTableReadInWindows) {
  PdfBuilder b = PdfBuilder::Simple("/Title (Small)");
  for (int n = 100; n < 30000; ++n) b.objects[n] = "null";
  b.objects[30000] = "<< /Title (Far) >>";
  b.trailer = "/Root 1 0 R /Info 30000 0 R";
  const TDocumentInfoPDF p = Read(b.Build());
  EXPECT_EQ(p.MetaTitle(), "Far");
  EXPECT_EQ(p.PageCount(), 3);
}

// A hybrid file: a classic table for old readers whose trailer points at a
// cross-reference stream (XRefStm) that lists the objects in object streams.
TEST(PdfInfo, HybridTableWithXRefStm) {
  PdfBuilder b = PdfBuilder::Simple("/Title (Hybrid)");
  b.kind = PdfBuilder::StreamPlain;
  for (int n : {1, 2, 3}) b.packed[n] = 20;
  std::string pdf = b.Build();
  const long long stm = test::LastXRef(pdf);
  // The stream's own dictionary must not act as a trailer here.
  const auto root = pdf.find("/Root 1 0 R", pdf.rfind("/Type /XRef"));
  pdf.replace(root, 11, "           ");
  const auto info = pdf.find("/Info 3 0 R", pdf.rfind("/Type /XRef"));
  pdf.replace(info, 11, "           ");
  const std::size_t tableAt = pdf.size();
  pdf += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 22 /Root 1 0 R /Info 3 0 R /XRefStm " +
         std::to_string(stm) + " >>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
  const TDocumentInfoPDF p = Read(pdf);
  EXPECT_EQ(p.MetaTitle(), "Hybrid");
  EXPECT_EQ(p.PageCount(), 3);
}

TEST(PdfInfo, IncrementalUpdateNewestWins) {
  const std::string base = PdfBuilder::Simple("/Title (Old) /Author (Ann)").Build();
  const std::string updated =
      test::AppendUpdate(base, {{3, "<< /Title (New) /Author (Ann) >>"}}, "/Size 13 /Root 1 0 R /Info 3 0 R");
  const TDocumentInfoPDF p = Read(updated);
  EXPECT_EQ(p.MetaTitle(), "New");
  EXPECT_EQ(p.MetaAuthor(), "Ann");
  EXPECT_EQ(p.PageCount(), 3);
}

// Sections whose Prev links form a loop end the walk; what they hold is kept.
TEST(PdfInfo, PrevCycleFinishes) {
  PdfBuilder b = PdfBuilder::Simple("/Title (Loop)");
  b.trailer += " /Prev 0000000000";  // room for the back link, filled in below
  const std::string base = b.Build();
  std::string updated = test::AppendUpdate(base, {{3, "<< /Title (Loop2) >>"}}, "/Root 1 0 R /Info 3 0 R");
  // The first section's trailer now points at the second: A -> B -> A.
  const auto slot = updated.find("/Prev 0000000000");
  updated.replace(slot + 6, 10, test::Pad(test::LastXRef(updated), 10));
  const auto t0 = std::chrono::steady_clock::now();
  const TDocumentInfoPDF p = Read(updated);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, test::Budget(5));
  EXPECT_EQ(p.PageCount(), 3);
  EXPECT_EQ(p.MetaTitle(), "Loop2");
}

TEST(PdfInfo, SelfPointingPrevAndHostileNumbersFinish) {
  const struct {
    const char* name;
    std::string from, to;
  } edits[] = {
      {"prev-to-itself", "/Type /XRef", "/Type /XRef /Prev XREF"},
      {"huge-length", "/Filter /FlateDecode /DecodeParms", "/Length 99999999999999 /Filter /FlateDecode /DecodeParms"},
      {"negative-length", "/Filter /FlateDecode /DecodeParms", "/Length -7 /Filter /FlateDecode /DecodeParms"},
      {"huge-index", "/W [1 3 1]", "/W [1 3 1] /Index [4000000000 14]"},
      {"negative-index", "/W [1 3 1]", "/W [1 3 1] /Index [-5 14]"},
      {"odd-index", "/W [1 3 1]", "/W [1 3 1] /Index [0]"},
      {"w-with-two-entries", "/W [1 3 1]", "/W [1 3]"},
      {"w-too-wide", "/W [1 3 1]", "/W [1 300000 1]"},
      {"deep-nesting", "/Type /XRef", "/Type /XRef /Deep " + std::string(500, '[') + std::string(500, ']')},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    PdfBuilder b = PdfBuilder::Simple("/Title (T)");
    b.kind = PdfBuilder::StreamPredictor;
    std::string pdf = b.Build();
    std::string to = e.to;
    if (const auto x = to.find("XREF"); x != std::string::npos) to.replace(x, 4, std::to_string(test::LastXRef(pdf)));
    const auto at = pdf.rfind(e.from);
    ASSERT_NE(at, std::string::npos);
    pdf.replace(at, e.from.size(), to);
    // A later "/Length" of the same dictionary would win; drop it for the length edits.
    if (std::string(e.name).find("length") != std::string::npos) {
      const auto len = pdf.find("/Length", at + to.size());
      pdf.replace(len, pdf.find(">>", len) - len, "");
    }
    const TDocumentInfoPDF p = Read(pdf);
    // Whatever the damage, the page marks still count.
    EXPECT_EQ(p.PageCount(), 3);
  }
}

// An object stream whose length names an object inside itself, and a
// length that names the stream object itself: each ends at the depth cap.
TEST(PdfInfo, SelfReferringLengthsEnd) {
  for (const char* length : {"/Length 3 0 R", "/Length 20 0 R"}) {
    SCOPED_TRACE(length);
    PdfBuilder b = PdfBuilder::Simple("/Title (T)");
    b.kind = PdfBuilder::StreamPlain;
    for (int n : {2, 3}) b.packed[n] = 20;
    std::string pdf = b.Build();
    const auto at = pdf.find("/Type /ObjStm");
    const auto len = pdf.find("/Length", at);
    pdf.replace(len, pdf.find(">>", len) - len, std::string(length) + " ");
    const TDocumentInfoPDF p = Read(pdf);
    EXPECT_EQ(p.MetaTitle(), "");
    EXPECT_EQ(p.PageCount(), 3);  // from the page marks
  }
}

TEST(PdfInfo, InflateBombStopsAtTheCap) {
  PdfBuilder b = PdfBuilder::Simple("/Producer (P)");
  b.objects[1] = "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>";
  const std::string bomb = test::Deflate("<x:xmpmeta><dc:title>Bomb</dc:title>" + std::string(100u << 20, ' '));
  b.objects[4] = test::Stream("/Type /Metadata /Subtype /XML /Filter /FlateDecode", bomb);
  const auto t0 = std::chrono::steady_clock::now();
  const TDocumentInfoPDF p = Read(b.Build());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, test::Budget(20));
  EXPECT_EQ(p.MetaTitle(), "Bomb");  // the start of the packet is still read
  std::string out;
  bool capped = false;
  EXPECT_TRUE(pdf::Inflate(bomb, 1000, out, &capped));
  EXPECT_TRUE(capped);
  EXPECT_EQ(out.size(), 1000u);
}

TEST(PdfInfo, XmpFillsOnlyWhatInfoLeftEmpty) {
  const std::string xmp =
      "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description>"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Report &amp; Summary</rdf:li></rdf:Alt></dc:title>"
      "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>"
      "<xmp:CreateDate>2021-03-04T10:11:12Z</xmp:CreateDate><pdf:Producer>XmpLib</pdf:Producer>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    PdfBuilder b = PdfBuilder::Simple("/Producer (InfoLib)");
    b.objects[1] = "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>";
    b.objects[4] = compressed ? test::Stream("/Type /Metadata /Filter /FlateDecode", test::Deflate(xmp))
                              : test::Stream("/Type /Metadata /Subtype /XML", xmp);
    const TDocumentInfoPDF p = Read(b.Build());
    EXPECT_EQ(p.MetaTitle(), "Report & Summary");
    EXPECT_EQ(p.MetaAuthor(), "Ann Bob");
    EXPECT_EQ(p.MetaCreated(), "2021-03-04 10:11:12");
    EXPECT_EQ(p.MetaCreatedWith(), "InfoLib");
  }
}

TEST(PdfInfo, EncryptedFileKeepsTextsEmpty) {
  PdfBuilder b = PdfBuilder::Simple("/Title <8A7F3C>");
  EXPECT_NE(Read(b.Build()).MetaTitle(), "") << "the same bytes unencrypted are a title";
  b.objects[5] = "<< /Filter /Standard /V 2 /R 3 /O <00> /U <00> /P -4 >>";
  b.trailer += " /Encrypt 5 0 R";
  const TDocumentInfoPDF p = Read(b.Build());
  EXPECT_EQ(p.MetaTitle(), "");
  EXPECT_EQ(p.PageCount(), 3);
}

TEST(PdfInfo, TrailingBytesAfterEofStillRead) {
  PdfBuilder b = PdfBuilder::Simple("/Title (Tail)");
  b.afterEOF = std::string(40, 'x');
  const TDocumentInfoPDF p = Read(b.Build());
  EXPECT_EQ(p.MetaTitle(), "Tail");
}

TEST(PdfInfo, BrokenCrossReferenceFallsBackToPageMarks) {
  // No table at all: the marks give the pages, nothing else is found.
  const std::string bare =
      "%PDF-1.4\n1 0 obj << /Type /Pages /Count 9 >> endobj\n2 0 obj << /Type /Page >> endobj\n"
      "3 0 obj << /Type/Page >> endobj\n4 0 obj << /Type\n/Page/Parent 1 0 R >> endobj\n"
      "5 0 obj << /Type /PageLabel >> endobj\n%%EOF\n";
  const TDocumentInfoPDF p = Read(bare);
  EXPECT_EQ(p.PageCount(), 3);
  EXPECT_EQ(p.PDFVersion(), "1.4");
  EXPECT_EQ(p.MetaTitle(), "");
}

// Cross-reference data that are missing or point elsewhere: the objects are
// found by scanning, as viewers do.
TEST(PdfInfo, DamagedCrossReferenceIsRebuilt) {
  const std::string good = PdfBuilder::Simple("/Title (Found)", 2).Build();
  const auto sx = good.rfind("startxref");
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"wrong-offset", good.substr(0, sx) + "startxref\n17\n%%EOF\n"},
      {"cut-before-table", good.substr(0, good.find("xref\n0 "))},
      {"table-without-startxref", good.substr(0, sx)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const TDocumentInfoPDF p = Read(r.bytes);
    EXPECT_EQ(p.PageCount(), 2);
    // Without a trailer the catalog is found, but no Info dictionary.
    EXPECT_EQ(p.MetaTitle(), std::string(r.name) == "cut-before-table" ? "" : "Found");
  }
}

TEST(PdfInfo, WithoutMetaInfoOnlyPages) {
  const TDocumentInfoPDF p = Read(PdfBuilder::Simple(kInfo).Build(), false);
  EXPECT_EQ(p.PageCount(), 3);
  EXPECT_EQ(p.MetaTitle(), "");
  EXPECT_EQ(p.PDFVersion(), "");
}

TEST(PdfInfo, MissingFolderAndFifoGiveFalse) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("p.pdf").c_str(), 0600), 0);
  TDocumentInfoPDF p;
  EXPECT_FALSE(p.ReadFromFile(dir.file("missing.pdf")));
  EXPECT_FALSE(p.ReadFromFile(dir.path()));
  EXPECT_FALSE(p.ReadFromFile(dir.file("p.pdf")));
}

// A mark cut by a window boundary at any point still counts once.
TEST(PdfInfo, PageMarksAcrossScanWindows) {
  test::TempDir dir;
  for (int shift = 0; shift < 16; ++shift) {
    SCOPED_TRACE(shift);
    std::string s(static_cast<std::size_t>((1 << 20) - shift), 'x');
    s += "/Type /Page\n/Type /Pages\n";
    test::WriteFile(dir.file("w.pdf"), s);
    EXPECT_EQ(TDocumentInfoPDF::CountPages(dir.file("w.pdf")), 1);
  }
  test::WriteFile(dir.file("end.pdf"), "/Type /Page");  // nothing after the mark
  EXPECT_EQ(TDocumentInfoPDF::CountPages(dir.file("end.pdf")), 0);
}

// Every prefix and many one-byte changes of a valid file are read without a
// crash or a hang (the sanitizers watch the reads).
TEST(PdfInfo, CutAndFlippedFilesNeverCrash) {
  for (PdfBuilder::XRefKind kind : {PdfBuilder::Table, PdfBuilder::StreamPredictor}) {
    PdfBuilder b = PdfBuilder::Simple(kInfo);
    b.kind = kind;
    if (kind != PdfBuilder::Table)
      for (int n : {2, 3}) b.packed[n] = 20;
    const std::string pdf = b.Build();
    for (std::size_t cut = 0; cut < pdf.size(); cut += 7) Read(pdf.substr(0, cut));
    for (std::size_t at = 0; at < pdf.size(); at += 5) {
      std::string bad = pdf;
      bad[at] = static_cast<char>(bad[at] ^ 0x5A);
      Read(bad);
    }
  }
}

}  // namespace
}  // namespace qb
