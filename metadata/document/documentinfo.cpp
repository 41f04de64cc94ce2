/*
 * Fills one TDocumentInfo from a document's own metadata. ReadFromFile resets the object, probes
 * that the file can be read, runs the reader its extension selects and, if that fails, the one its
 * signature selects. The readers write straight into the public fields, and nothing is cleared
 * between the first and the second. DOCX, ODT and EPUB share LoadEntry for XML parts of a ZIP
 * package, HTML is parsed into a tree and walked, RTF is cut into pieces at its braces, and PDF is
 * left to TDocumentInfoPDF.
 */
#include "metadata/document/documentinfo.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "core/docdom.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "core/zipobjects.h"
#include "metadata/document/pdfinfo.h"
#include "metadata/document/xmp.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"
#include "metadata/readertable.h"

namespace qb {

namespace {

// The first bytes of a file, decoded from their detected code page: the
// part of an RTF or HTML file the readers look at.
std::string LoadTextHead(const std::string& fileName, std::size_t maxBytes) {
  // A file that does not open gives the same empty string as an empty file, so callers cannot tell
  // the two apart here; ReadFromFile probes the file beforehand for that reason.
  TMetaFile f;
  if (!f.Open(fileName)) return std::string();
  const std::string bytes = f.ReadString(maxBytes);
  return DecodeText(bytes, DetectCodePageOfBytes(bytes, false));
}

// A parsed XML entry of a package; nullptr when the entry is missing or empty.
std::unique_ptr<TDocDOM> LoadEntry(TZipFileExtractor& zip, std::string_view entry) {
  const std::string xml = zip.ExtractToString(entry, limits::kPackageMetaXmlBytes);
  if (xml.empty()) return nullptr;
  auto dom = std::make_unique<TDocDOM>();
  dom->SetCaseSensitive(true);
  // The cap has to be set before LoadFromString, which does the parsing it limits.
  dom->MaxNodes = limits::kDocumentMaxDomNodes;
  // A part cut by the node cap may hold its values in the part not parsed:
  // it counts as missing rather than giving values of its beginning.
  if (!dom->LoadFromString(DecodeText(xml, DetectCodePageOfBytes(xml, false)))) return nullptr;
  return dom;
}

std::string Inner(const TDocDOM& dom, std::string_view tag) {
  return DecodeXmlText(dom.GetInnerHTMLByTagName(tag, true, ""));
}

// Minutes to seconds. The product is formed in 64 bits because 40,000,000 minutes are
// 2,400,000,000 seconds, more than an int32 holds; ClampInt32 then brings it back to 32 bits.
std::int32_t Minutes(std::int32_t m) { return ClampInt32(std::int64_t(m) * 60); }

struct TextField {
  std::string* field;
  const char* tag;
};
// Each field := the decoded inner text of its tag.
void ReadTexts(const TDocDOM& dom, std::initializer_list<TextField> fields) {
  for (const TextField& f : fields) *f.field = Inner(dom, f.tag);
}

// Pairs a count with its source name. The getter passed to ReadCounts decides whether that name is
// an element (DOCX) or an attribute (ODT).
struct CountField {
  std::int32_t* field;
  const char* name;
};
// Each field := get(its tag or attribute name).
template <class Get>
void ReadCounts(std::initializer_list<CountField> fields, Get&& get) {
  for (const CountField& f : fields) *f.field = get(f.name);
}

// Every element of the tree in document order, without recursion.
template <class Visit>
void ForEachElement(const TDocDOM& dom, Visit&& visit) {
  // Nodes still to be visited, next one on top. The stack lives on the heap, so deep nesting in a
  // file cannot exhaust the call stack. It holds plain pointers, so visit must not change the
  // tree.
  std::vector<const TDOMNode*> stack{dom.Document()};
  while (!stack.empty()) {
    const TDOMNode* n = stack.back();
    stack.pop_back();
    if (n->NodeType == dntNode) visit(*n);
    // Pushed last to first so that the first child is popped first: children A and B go on as B,
    // A, and A's whole subtree is visited before B. Nodes of other kinds are not reported, but
    // their children are still walked.
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(*it);
  }
}

// The text of an RTF information field: "\'hh" bytes decoded through the
// document's code page, "\uN" as that character with its fallback skipped,
// escaped "\\", "{" and "}" as themselves, other control words dropped.
std::string DecodeRtfText(std::string_view s, std::int32_t codePage) {
  // Consecutive \'hh bytes gather in bytes and are decoded together, since a character may span
  // several: in code page 932, \'82\'a0 is one character. Anything else that reaches out must
  // flush them first, or the text would come out in the wrong order.
  std::string out, bytes;
  auto flushBytes = [&] {
    if (!bytes.empty()) out += DecodeText(bytes, codePage);
    bytes.clear();
  };
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  int fallback = 1;  // characters after \uN that stand in for it (\ucN)
  std::size_t i = 0;
  // Skips one fallback character: a "\'hh" byte or one plain character.
  auto skipFallback = [&] {
    for (int k = 0; k < fallback && i < s.size(); ++k) {
      if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == '\'') i += 4;
      else ++i;
    }
  };
  while (i < s.size()) {
    const char c = s[i];
    // A backslash that ends the text escapes nothing and is kept as a plain character.
    if (c != '\\' || i + 1 >= s.size()) {
      flushBytes();
      out += c;
      ++i;
      continue;
    }
    const char next = s[i + 1];
    if (next == '\'') {
      const int hi = i + 2 < s.size() ? hex(s[i + 2]) : -1, lo = i + 3 < s.size() ? hex(s[i + 3]) : -1;
      if (hi >= 0 && lo >= 0) bytes += char(hi * 16 + lo);
      // A complete escape is four characters long: \'e9 gives 14 * 16 + 9 = 233. When a hex digit
      // is missing or wrong, only the two-character lead is dropped and the rest is read as
      // ordinary text.
      i += hi >= 0 && lo >= 0 ? 4 : 2;
      continue;
    }
    flushBytes();
    if (!isAlpha(next)) {
      // Control symbols are a backslash and one non-letter. The tilde is RTF's non-breaking space;
      // symbols not listed here are dropped.
      if (next == '~') out += "\u00A0";
      else if (next == '\\' || next == '{' || next == '}') out += next;
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    while (j < s.size() && isAlpha(s[j])) ++j;
    const std::string_view word = s.substr(i + 1, j - i - 1);
    std::size_t k = j;
    if (k < s.size() && s[k] == '-') ++k;
    while (k < s.size() && isDigit(s[k]) && k - j < 10) ++k;
    // A lone minus sign is not a number. At most ten characters, sign included, are taken as the
    // number, so stoll cannot meet a value out of its range.
    const bool hasNumber = k > j && isDigit(s[k - 1]);
    const std::int64_t number = hasNumber ? std::stoll(std::string(s.substr(j, k - j))) : 0;
    if (k < s.size() && s[k] == ' ') ++k;  // the delimiter belongs to the word
    i = k;
    if (word == "u" && hasNumber) {
      // RTF writes character numbers above 32767 as negative 16-bit values: -4064 stands for
      // 61472. What is still outside Unicode after this becomes the replacement character.
      std::int64_t cp = number < 0 ? number + 65536 : number;
      if (cp < 0 || cp > 0x10FFFF) cp = 0xFFFD;
      out += utf8::Encode(char32_t(cp));
      skipFallback();
    } else if (word == "uc" && hasNumber) {
      fallback = int(std::clamp<std::int64_t>(number, 0, 8));
    } else if (word == "tab") {
      out += '\t';
    }
  }
  // The text may end in \'hh bytes, which nothing in the loop has flushed yet.
  flushBytes();
  return out;
}

// The ANSI code page an RTF header names (\ansicpgN); Windows-1252 when none.
std::int32_t RtfCodePage(std::string_view head) {
  const std::size_t at = head.find("\\ansicpg");
  if (at == std::string_view::npos) return 1252;
  // Takes at most six digits after the eight characters of \ansicpg, so "\ansicpg1251" gives 1251.
  // A zero or a missing number falls back to 1252.
  std::size_t end = at + 8;
  while (end < head.size() && end - at < 14 && head[end] >= '0' && head[end] <= '9') ++end;
  const std::int32_t cp = StrToIntDef(std::string(head.substr(at + 8, end - at - 8)), 0);
  return cp > 0 ? cp : 1252;
}

}  // namespace

TDocumentInfo::TDocumentInfo(const std::string& fileName) {
  // Tag belongs to the caller: it is set only here and Reset leaves it alone, so it survives later
  // reads.
  Tag = 0;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

// Each field a reader fills must be listed here, or the value of the previous file would show up
// in the next one.
void TDocumentInfo::Reset() {
  fileName_.clear();
  for (std::string* s : {&MetaTitle, &MetaAuthor, &MetaSubject, &MetaDescription, &MetaKeywords,
                         &MetaCreated, &MetaModified, &MetaPrinted, &MetaApplication, &MetaCreatedWith,
                         &Language, &PDFVersion})
    s->clear();
  PageCount = ParagraphCount = WordCount = CharCountWithSpaces = CharCountWithoutSpaces = 0;
  EditingTime = Revision = 0;
  failed_ = false;
}

struct TDocumentInfo::TReaders {
  using TRow = TReaderRow<TDocumentInfoFormat, bool (TDocumentInfo::*)(const std::string&)>;
  // For formats that are not told by their first bytes. DOCX, ODT and EPUB are all ZIP packages
  // and begin alike, so only the extension picks among them.
  static TDocumentInfoFormat NoSignature(const unsigned char*) { return difUnknow; }
  static constexpr TRow kRows[] = {
      {"RTF", [](const unsigned char* b) { return std::memcmp(b, "{\\rtf", 5) == 0 ? difRTF : difUnknow; },
       &TDocumentInfo::ReadRTF},
      {"PDF", [](const unsigned char* b) { return std::memcmp(b, "%PDF", 4) == 0 ? difPDF : difUnknow; },
       &TDocumentInfo::ReadPDF},
      {"ODT", NoSignature, &TDocumentInfo::ReadODT},
      {"HTML HTM", NoSignature, &TDocumentInfo::ReadHTML},
      {"EPUB", NoSignature, &TDocumentInfo::ReadEPUB},
      {"DOCX", NoSignature, &TDocumentInfo::ReadDOCX},
      {"DOC", NoSignature, &TDocumentInfo::ReadDOC},
  };
  // Shorter files are not worth a signature test.
  static constexpr std::int64_t kMinSize = 10;

  static const TRow* OfSignature(const std::string& fileName, TDocumentInfoFormat& format) {
    TMetaFile f;
    // Set before the file is opened, so the caller gets a defined format even when opening fails.
    format = difUnknow;
    return f.Open(fileName) ? FindReaderOfFile(kRows, f, format, kMinSize) : nullptr;
  }
};

TDocumentInfoFormat TDocumentInfo::DetectDocumentFormat(const std::string& fileName) {
  TDocumentInfoFormat format;
  TReaders::OfSignature(fileName, format);
  return format;
}

bool TDocumentInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  // A file that cannot be read at all must not pass for one whose format
  // no reader knows (the RTF and HTML readers find nothing in no bytes and
  // say so with true).
  {
    TMetaFile head;
    char first = 0;
    const bool opened = head.Open(fileName);
    if (opened) {
      head.ReadPastUnknownSize(1);  // a file of /proc says nothing of its size
      head.Read(&first, 1);
    }
    if (!opened || head.Failed()) {
      failed_ = true;
      return false;
    }
  }
  // Set only after the probe has passed, so an empty FileName tells that no reader was run.
  fileName_ = fileName;
  const std::string ext = utf8::AsciiUpperCase(GetFileExtWithoutDot(fileName));
  const TReaders::TRow* byExt = FindReaderByExtension(TReaders::kRows, ext);
  if (byExt != nullptr && (this->*byExt->Read)(fileName)) return true;
  TDocumentInfoFormat format;
  const TReaders::TRow* bySignature = TReaders::OfSignature(fileName, format);
  if (bySignature == nullptr || bySignature == byExt) return false;  // that reader has just failed
  // An RTF file named .doc comes this way: ReadDOC gives false, the signature finds the RTF row,
  // and ReadRTF does the work.
  return (this->*bySignature->Read)(fileName);
}

bool TDocumentInfo::ReadPDF(const std::string& fileName) {
  // Without the signature there is nothing to read, and the signature test
  // can look for the file's real format.
  if (DetectDocumentFormat(fileName) != difPDF) return false;
  TDocumentInfoPDF pdf(std::string(), true);
  if (!pdf.ReadFromFile(fileName)) return false;
  // Copied only after the PDF reader has succeeded, so a failure leaves the fields as they were.
  PageCount = pdf.PageCount();
  MetaApplication = pdf.MetaApplication();
  MetaAuthor = pdf.MetaAuthor();
  MetaCreated = pdf.MetaCreated();
  MetaKeywords = pdf.MetaKeywords();
  MetaModified = pdf.MetaModified();
  MetaTitle = pdf.MetaTitle();
  MetaSubject = pdf.MetaSubject();
  MetaCreatedWith = pdf.MetaCreatedWith();
  PDFVersion = pdf.PDFVersion();
  // No language is taken from a PDF; clearing it removes a leftover when this reader is called
  // directly on an object already used.
  Language.clear();
  return true;
}

void TDocumentInfo::ReadRTFPiece(const std::string& raw, std::int32_t codePage) {
  // Takes the leading backslash and the closing braces off a piece: "\title My book}" becomes
  // "title My book". What is left is a key with text, with further control words, or with a number
  // directly attached, and these are tried in that order.
  static const TCharSet kEdge = TCharSet::Of(" \\}");
  const std::string piece = TrimChars(raw, kEdge);
  if (piece.empty()) return;
  // The space is tested first because a text value may itself hold backslashes and digits: "title
  // Area 51" must not end up in the number branch.
  if (const std::size_t sp = piece.find(' '); sp != std::string::npos) {
    const std::string key = Trim(piece.substr(0, sp));
    const std::string value = utf8::MakeValid(Trim(DecodeRtfText(Trim(piece.substr(sp + 1)), codePage)));
    if (key == "title") MetaTitle = value;
    else if (key == "subject") MetaSubject = value;
    else if (key == "keywords") MetaKeywords = value;
    else if (key == "doccomm") MetaDescription = value;
    else if (key == "author") MetaAuthor = value;
    return;
  }
  // Dates keep their control words: "creatim\yr2020\mo5\dy1" stores "yr2020\mo5\dy1" in
  // MetaCreated.
  if (const std::size_t bs = piece.find('\\'); bs != std::string::npos) {
    const std::string key = Trim(piece.substr(0, bs));
    const std::string value = utf8::MakeValid(Trim(piece.substr(bs + 1)));
    if (key == "revtim") MetaModified = value;
    else if (key == "printim") MetaPrinted = value;
    else if (key == "creatim") MetaCreated = value;
    return;
  }
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Starts at 1 because a key has at least one character. In "nofpages12" the first digit is at
  // index 8, which gives the key "nofpages" and the value 12.
  for (std::size_t i = 1; i < piece.size(); ++i) {
    if (!isDigit(piece[i])) continue;
    std::int32_t value = 0;
    if (IsIntegerText(piece.substr(i))) {
      value = StrToIntDef(piece.substr(i), 0);
    } else {
      std::size_t end = i;
      while (end < piece.size() && isDigit(piece[end])) ++end;
      if (end == piece.size()) continue;  // the run is the rest but no integer: scan on
      value = StrToIntDef(piece.substr(i, end - i), 0);
    }
    const std::string key = Trim(piece.substr(0, i));
    if (key == "version") Revision = value;
    else if (key == "nofwords") WordCount = value;
    else if (key == "nofpages") PageCount = value;
    else if (key == "nofchars") CharCountWithoutSpaces = value;
    else if (key == "nofcharsws") CharCountWithSpaces = value;
    else if (key == "edmins") EditingTime = Minutes(value);
    return;
  }
}

bool TDocumentInfo::ReadRTF(const std::string& fileName) {
  if (!IsRegularFile(fileName)) return false;
  std::string text = LoadTextHead(fileName, limits::kRtfHeadBytes);
  const std::size_t info = text.find("{\\info");
  // Read before the erase below, because \ansicpg stands in the RTF header ahead of the info
  // group.
  const std::int32_t codePage = RtfCodePage(std::string_view(text).substr(0, info));
  if (info != std::string::npos) text.erase(0, info);
  const std::size_t close = text.find("}}");
  // "}}" closes the last entry and the info group together. Without it at most one character is
  // left, so a group cut off by the size of the head gives no values, though the result is still
  // true.
  text.resize(close == std::string::npos ? std::min<std::size_t>(text.size(), 1) : close + 2);
  TStrArray pieces;
  // "{\info{\title A}{\author B}}" splits into an empty piece, "\info", "\title A}" and "\author
  // B}}"; ReadRTFPiece finds nothing to store in the first two.
  Explode(pieces, "{", text);
  for (const std::string& piece : pieces) ReadRTFPiece(piece, codePage);
  return true;
}

bool TDocumentInfo::ReadDOCX(const std::string& fileName) {
  try {
    TZipFileExtractor zip(fileName);
    // Either of the two parts is enough for success; a ZIP file with neither gives false.
    bool any = false;
    if (auto core = LoadEntry(zip, "docProps/core.xml")) {
      any = true;
      ReadTexts(*core, {{&MetaTitle, "dc:title"},
                        {&MetaAuthor, "dc:creator"},
                        {&MetaSubject, "dc:subject"},
                        {&MetaDescription, "dc:description"},
                        {&MetaCreated, "dcterms:created"},
                        {&MetaModified, "dcterms:modified"},
                        {&MetaPrinted, "cp:lastPrinted"},
                        {&MetaKeywords, "cp:keywords"}});
      Revision = core->GetIntByTagName("cp:revision", 0);
    }
    if (auto app = LoadEntry(zip, "docProps/app.xml")) {
      any = true;
      MetaCreatedWith = MetaApplication = Inner(*app, "Application");
      ReadCounts({{&PageCount, "Pages"},
                  {&ParagraphCount, "Paragraphs"},
                  {&WordCount, "Words"},
                  {&CharCountWithSpaces, "CharactersWithSpaces"},
                  {&CharCountWithoutSpaces, "Characters"}},
                 [&app](const char* tag) { return app->GetIntByTagName(tag, 0); });
      // TotalTime is in minutes, as is \edmins in RTF, while EditingTime holds seconds.
      EditingTime = Minutes(app->GetIntByTagName("TotalTime", 0));
    }
    return any;
  } catch (...) {
    return false;  // not a ZIP package, or a damaged one
  }
}

bool TDocumentInfo::ReadODT(const std::string& fileName) {
  try {
    TZipFileExtractor zip(fileName);
    auto meta = LoadEntry(zip, "meta.xml");
    if (!meta) return false;
    ReadTexts(*meta, {{&MetaTitle, "dc:title"},
                      {&MetaCreated, "meta:creation-date"},
                      {&MetaModified, "dc:date"},
                      {&MetaPrinted, "meta:print-date"},
                      {&MetaSubject, "dc:subject"},
                      {&MetaDescription, "dc:description"},
                      {&MetaAuthor, "dc:creator"},
                      {&Language, "dc:language"}});
    // One element per keyword.
    for (const TDOMNode* k : meta->GetElementsByTagName("meta:keyword", false)) {
      const std::string word = DecodeXmlText(Trim(k->GetInnerHTML()));
      if (word.empty()) continue;
      // Keywords are appended, not assigned: "a" and "b" give "a, b". This relies on MetaKeywords
      // being empty at the start, which the Reset in ReadFromFile ensures.
      if (!MetaKeywords.empty()) MetaKeywords += ", ";
      MetaKeywords += word;
    }
    MetaCreatedWith = MetaApplication = Inner(*meta, "meta:generator");
    Revision = meta->GetIntByTagName("meta:editing-cycles", 0);
    // ODT keeps its counts as attributes of a single element; when that element is missing, the
    // counts stay as they were.
    if (const TDOMNode* stat = meta->FindElementByTagName("meta:document-statistic")) {
      ReadCounts({{&PageCount, "meta:page-count"},
                  {&ParagraphCount, "meta:paragraph-count"},
                  {&WordCount, "meta:word-count"},
                  {&CharCountWithSpaces, "meta:character-count"},
                  {&CharCountWithoutSpaces, "meta:non-whitespace-character-count"}},
                 [stat](const char* name) { return stat->GetAttributeAsInt(name, 0); });
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TDocumentInfo::ReadEPUB(const std::string& fileName) {
  try {
    TZipFileExtractor zip(fileName);
    // The container part only names the package document, which holds the metadata, so two entries
    // are read in turn. The checks come before the first field is written.
    auto container = LoadEntry(zip, "META-INF/container.xml");
    if (!container) return false;
    // An entry name inside the package, never a path on disk.
    const std::string packagePath =
        StrReplaceAll(container->GetAttributeBySelector("rootfile", "full-path", false, ""), "\\", "/");
    if (packagePath.empty()) return false;
    auto opf = LoadEntry(zip, packagePath);
    if (!opf || !opf->FindElementByTagName("metadata")) return false;
    ReadTexts(*opf, {{&MetaTitle, "dc:title"},
                     {&MetaAuthor, "dc:creator"},
                     {&MetaSubject, "dc:subject"},
                     {&MetaDescription, "dc:description"},
                     {&Language, "dc:language"}});
    PageCount = StrToIntDef(opf->GetInnerHTMLBySelector("meta[property=schema:numberOfPages]", true, ""), 0);
    // Second choice for packages whose description element has no dc: prefix.
    if (MetaDescription.empty()) MetaDescription = Inner(*opf, "description");
    return true;
  } catch (...) {
    return false;
  }
}

bool TDocumentInfo::ReadHTML(const std::string& fileName) {
  if (!IsRegularFile(fileName)) return false;
  TDocDOM dom;
  dom.MaxNodes = limits::kDocumentMaxDomNodes;
  // The values live in the page's head: a parse cut by the node cap before
  // the body began may have lost some of them, so it gives none.
  if (!dom.LoadFromString(LoadTextHead(fileName, limits::kHtmlHeadBytes))) {
    bool bodyBegan = false;
    // Looks at what was parsed before the cut: a body element in the tree means the parser had
    // already got beyond the head.
    ForEachElement(dom, [&](const TDOMNode& n) { bodyBegan |= utf8::AsciiLowerCase(n.TagName) == "body"; });
    if (!bodyBegan) return false;
  }
  PageCount = 1;
  // HTML names ignore ASCII case: elements, attribute names (the tree's
  // lookups already do) and the names of meta data.
  bool haveTitle = false, haveLang = false;
  // Points into dom, which has to stay alive and unchanged until the loop below is done.
  std::vector<const TDOMNode*> metas;
  ForEachElement(dom, [&](const TDOMNode& n) {
    const std::string tag = utf8::AsciiLowerCase(n.TagName);
    if (tag == "title" && !haveTitle) {
      // The first title element counts even if it is empty, so a later one, such as a title inside
      // an embedded SVG, cannot replace it.
      haveTitle = true;
      MetaTitle = DecodeXmlText(Trim(n.GetInnerHTML()));
    } else if (tag == "html" && !haveLang) {
      haveLang = true;
      Language = utf8::MakeValid(Trim(n.GetAttribute("lang")));
    } else if (tag == "meta") {
      metas.push_back(&n);
    }
  });
  for (const TDOMNode* meta : metas) {
    const std::string name = utf8::AsciiLowerCase(meta->GetAttribute("name"));
    const std::string content = DecodeXmlText(meta->GetAttribute("content"));
    if (name.empty() || content.empty()) continue;
    // Of repeated names the last one with content wins. The author is the exception: dc.creator
    // fills only an empty field while author overwrites, so author wins in whichever order the two
    // appear.
    if (name == "last-modified") MetaModified = content;
    else if (name == "keywords") MetaKeywords = content;
    else if (name == "description") MetaDescription = content;
    else if (name == "dc.creator") {
      if (MetaAuthor.empty()) MetaAuthor = content;
    } else if (name == "author") MetaAuthor = content;
    else if (name == "application-name") MetaApplication = content;
  }
  return true;
}

// Returning true here would end ReadFromFile with no fields filled, before the signature test is
// reached.
bool TDocumentInfo::ReadDOC(const std::string&) { return false; }

}  // namespace qb
