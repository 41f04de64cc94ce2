/*
 * Translates the numeric ids of code pages and line breaks into names and sequences, and texts
 * back into ids, by linear search through constant tables. Ids or texts without an entry get a
 * fixed fallback instead of an error. For splitting a text into lines, DetectLineBreakType picks
 * an id, GetDetectedLineBreak turns it into a sequence and ExplodeLines cuts there. Two builders
 * assemble lists of selectable line-break and CSV options from flags. The tables are the only
 * shared data and are never changed.
 */
#include "core/codepages.h"

#include <algorithm>
#include <array>

#include "core/utf8.h"

namespace qb {

namespace {

// One row holds four spellings: CodePageToName returns longName or shortName, CodePageToIniName
// returns iniName, and CodePageToShortName returns columnName.
struct CodePageNames {
  std::int32_t id;
  const char* longName;
  const char* shortName;
  const char* iniName;
  const char* columnName;
};

// The row count is part of the type, so a new row needs the 24 raised as well. Ini names are not
// unique: 65001 and 65002 both give "utf8", which StrToCodePage reads back as 65001.
constexpr std::array<CodePageNames, 24> kCodePages{{
    {0, "ASCII (7 BIT)", "ASCII", "ascii", "US-ASCII"},
    {1, "WINDOWS-ANSI", "WINDOWS ANSI", "win-ansi", "WIN-ANSI"},
    {2, "Auto Detect", "AUTO", "auto", "AUTO"},
    {3, "Keep", "KEEP", "keep", "KEEP"},
    {5, "BINARY", "BINARY", "binary", "BINARY"},
    {100, "UTF-1", "UTF-1", "utf1", "UTF-1"},
    {101, "SCSU", "SCSU", "scsu", "SCSU"},
    {102, "BOCU-1", "BOCU-1", "bocu1", "BOCU-1"},
    {103, "UTF-EBCDIC", "UTF-EBCDIC", "utf-ebcdic", "UTF-EBCDIC"},
    {1200, "UTF-16 Little Endian", "UTF-16 LE", "utf16le", "UTF-16LE"},
    {1201, "UTF-16 Big Endian", "UTF-16 BE", "utf16be", "UTF-16BE"},
    {1250, "WINDOWS-1250 (Central European)", "WINDOWS-1250", "win1250", "WIN-1250"},
    {1251, "WINDOWS-1251 (Cyrillic)", "WINDOWS-1251", "win1251", "WIN-1251"},
    {1252, "WINDOWS-1252 (Western European)", "WINDOWS-1252", "win1252", "WIN-1252"},
    {1253, "WINDOWS-1253 (Greek)", "WINDOWS-1253", "win1253", "WIN-1253"},
    {12000, "UTF-32 Little Endian", "UTF-32 LE", "utf32le", "UTF-32LE"},
    {12001, "UTF-32 Big Endian", "UTF-32 BE", "utf32be", "UTF-32BE"},
    {54936, "GB-18030", "GB-18030", "gb18030", "GB-18030"},
    {64999, "UTF-7 ANSI", "UTF-7 ANSI", "utf7", "UTF-7"},
    {65000, "UTF-7", "UTF-7", "utf7", "UTF-7"},
    {65001, "UTF-8", "UTF-8", "utf8", "UTF-8"},
    {65002, "UTF-8 BOM", "UTF-8 BOM", "utf8", "UTF-8"},
    {88591, "LATIN-1 (ISO 8859-1)", "LATIN-1", "latin1", "ISO-8859-1"},
    {88592, "LATIN-2 (ISO 8859-2)", "LATIN-2", "latin2", "ISO-8859-2"},
}};

// "UNKOWN" is the text the program has always shown; kept as it is.
constexpr const char* kUnknownLong = "Unknown";
constexpr const char* kUnknownShort = "UNKOWN";

// The pointer leads into the constant table, so it stays valid and nobody frees it. An id without
// a row gives nullptr, which callers have to test.
const CodePageNames* FindCodePage(std::int32_t id) {
  for (const auto& c : kCodePages)
    if (c.id == id) return &c;
  return nullptr;
}

// Shared by both parsers, which compare whole names exactly. A name must therefore be stored in
// the form its parser produces: upper case without blanks, hyphens, underscores or parentheses for
// code pages, lower case for line breaks.
struct NameToId {
  const char* name;
  std::int32_t id;
};

// Compared in this order; the first hit wins.
constexpr NameToId kCodePageParse[] = {
    {"WINDOWSCODEPAGEANSI", 1}, {"WINDOWSCODEPAGE", 1}, {"WINDOWSANSI", 1},
    {"WINDOWS1253GREEK", 1253}, {"WINDOWS1253", 1253},
    {"WINDOWS1252WESTERNEUROPEAN", 1252}, {"WINDOWS1252", 1252},
    {"WINDOWS1251CYRILLIC", 1251}, {"WINDOWS1251", 1251},
    {"WINDOWS1250CENTRALEUROPEAN", 1250}, {"WINDOWS1250", 1250},
    {"WINCODEPAGEANSI", 1}, {"WINCODEPAGE", 1}, {"WINANSI", 1},
    {"WIN1253", 1253}, {"WIN1252", 1252}, {"WIN1251", 1251}, {"WIN1250", 1250},
    {"UTFEBCDIC", 103}, {"UTF8BOM", 65002}, {"UTF8", 65001}, {"UTF7ANSI", 64999},
    {"UTF7", 65000},
    {"UTF32LITTLEENDIAN", 12000}, {"UTF32LE", 12000}, {"UTF32BIGENDIAN", 12001},
    {"UTF32BE", 12001}, {"UTF16LITTLEENDIAN", 1200}, {"UTF16LE", 1200},
    {"UTF16BIGENDIAN", 1201}, {"UTF16BE", 1201},
    {"UTF1", 100}, {"USASCII", 0}, {"SCSU", 101},
    {"LATIN2ISO88592", 88592}, {"LATIN2", 88592}, {"LATIN1ISO88591", 88591},
    {"LATIN1", 88591}, {"KEEP", 3}, {"ISO88592", 88592}, {"ISO88591", 88591},
    {"GB18030", 54936}, {"BOCU1", 102}, {"BINARY", 5}, {"AUTODETECT", 2}, {"AUTO", 2},
    {"ASCII7BIT", 0}, {"ASCII", 0},
};

// The sequence is the UTF-8 form of the break, so NEL takes two bytes and LS and PS three.
struct LineBreakInfo {
  std::int32_t id;
  const char* iniName;
  const char* sequence;
  const char* longCaption;
  const char* shortCaption;  // nullptr: same as the long one
};

// Rows that stand for a mode rather than a certain character, such as lbKeep or lbCustomStr, carry
// CR LF, so that GetLineBreakSequence still has something to return. Only lbNoChar and
// lbFixedLength have an empty sequence.
constexpr LineBreakInfo kLineBreaks[] = {
    {lbAutoDetect, "auto", "\r\n", "Auto Detect", "AUTO"},
    {lbKeep, "keep", "\r\n", "Keep", "KEEP"},
    {lbSystem, "system", "\r\n", "System", "SYSTEM"},
    {lbBinary, "binary", "\r\n", "BINARY", nullptr},
    {lbNoChar, "nochar", "", "No Linebreak Character", "NO LINEBREAK"},
    {lbTAB, "tab", "\t", "TAB - Horizontal Tab (U+0009)", nullptr},
    {lbLF, "lf", "\n", "LF - Unix, Linux, macOS, Mac OS X, AmigaOS, BSD (U+000A)", nullptr},
    {lbVT, "vt", "\v", "VT - Vertical Tab (U+000B)", nullptr},
    {lbFF, "ff", "\f", "FF - Unicode Form Feed (U+000C)", nullptr},
    {lbCR, "cr", "\r", "CR - Classic Mac OS, Apple II, Commodore (U+000D)", nullptr},
    {lbNL, "nl", "\x15", "NL - AIX OS, IBM Mainframe Systems, OS/390 (U+0015)", nullptr},
    {lbNEL, "nel", "\xC2\x85", "NEL - Unicode New Line (U+0085)", nullptr},
    {lbCRLF, "crlf", "\r\n", "CRLF - Windows, DOS, OS/2, CP/M, TOS (U+000D + U+000A)", nullptr},
    {lbLS, "ls", "\xE2\x80\xA8", "LS - Unicode Line Separator (U+2028)", nullptr},
    {lbPS, "ps", "\xE2\x80\xA9", "PS - Unicode Paragraph Separator (U+2029)", nullptr},
    {lbCustomStr, "customstr-", "\r\n", kUnknownLong, kUnknownShort},
    {lbCustomStrs, "customstrs-", "\r\n", kUnknownLong, kUnknownShort},
    {lbCustomCP, "customcp-", "\r\n", kUnknownLong, kUnknownShort},
    {lbCustomCPs, "customcps-", "\r\n", kUnknownLong, kUnknownShort},
    {lbFixedLength, "fixedlength-", "", kUnknownLong, kUnknownShort},
};

// Returns nullptr for an id without a row. GetLineBreakParams dereferences the result directly, so
// every id it passes to addStd must keep its row in kLineBreaks.
const LineBreakInfo* FindLineBreak(std::int32_t id) {
  for (const auto& l : kLineBreaks)
    if (l.id == id) return &l;
  return nullptr;
}

bool Holds(std::string_view text, std::string_view seq) {
  return text.find(seq) != std::string_view::npos;
}

}  // namespace

std::string CodePageToName(std::int32_t codePage, bool longName) {
  const CodePageNames* c = FindCodePage(codePage);
  if (!c) return longName ? kUnknownLong : kUnknownShort;
  return longName ? c->longName : c->shortName;
}

std::string CodePageToIniName(std::int32_t codePage) {
  const CodePageNames* c = FindCodePage(codePage);
  return c ? c->iniName : "unknown";
}

// Returns the column spelling, not the shortName field: 1252 gives "WIN-1252" here, but
// "WINDOWS-1252" from CodePageToName with longName false.
std::string CodePageToShortName(std::int32_t codePage) {
  const CodePageNames* c = FindCodePage(codePage);
  return c ? c->columnName : kUnknownShort;
}

// The suffix depends on hasBOM alone. Page 65002 has the column name "UTF-8", so it too shows "
// BOM" only when the flag is set.
std::string CodePageToShortNameBOM(std::int32_t codePage, bool hasBOM) {
  std::string s = CodePageToShortName(codePage);
  if (hasBOM) s += " BOM";
  return s;
}

// Accepts the many spellings of a name by reducing the text to bare upper-case letters and digits
// before the lookup. An empty or unknown text gives cpUTF8, so a caller cannot tell a failed
// lookup from a real UTF-8 name.
std::int32_t StrToCodePage(std::string_view text) {
  std::string s = utf8::AsciiUpperCase(Trim(text));
  // Drops these characters wherever they stand: " utf-8 (bom)" becomes "UTF8BOM" and gives 65002.
  for (char drop : {' ', '-', '_', '(', ')'}) s.erase(std::remove(s.begin(), s.end(), drop), s.end());
  for (const auto& n : kCodePageParse)
    if (s == n.name) return n.id;
  return cpUTF8;
}

TIntArray GetCodePageList() {
  return {cpASCII,       cpLatin1,      cpLatin2, cpANSI, cpWindows1250, cpWindows1251, cpWindows1252,
          cpWindows1253, cpUTF7,        cpUTF8,   cpUTF16LE, cpUTF16BE,   cpUTF32LE,     cpUTF32BE};
}

// Holds the same ids in the same order as the Standard and Extended groups of GetLineBreakParams;
// a change here needs the same change there to keep both lists alike.
TIntArray GetLineBreakTypeList(bool extended) {
  TIntArray a{lbCRLF, lbLF, lbCR};
  if (extended) a.insert(a.end(), {lbNL, lbFF, lbNEL, lbLS, lbPS, lbVT});
  return a;
}

// An unknown id gives CR LF, so an empty result means a known type without a sequence, not a
// failed lookup.
std::string GetLineBreakSequence(std::int32_t type) {
  const LineBreakInfo* l = FindLineBreak(type);
  return l ? l->sequence : "\r\n";
}

std::string LineBreakTypeToCaption(std::int32_t type, bool longCaption) {
  const LineBreakInfo* l = FindLineBreak(type);
  if (!l) return longCaption ? kUnknownLong : kUnknownShort;
  // The null test has to come before shortCaption is returned, because a std::string must not be
  // built from a null pointer. lbLF, for instance, gives its long caption in both modes.
  if (longCaption || !l->shortCaption) return l->longCaption;
  return l->shortCaption;
}

// Unlike StrToCodePage this keeps inner blanks and hyphens: "AutoDetect" gives lbAutoDetect, but
// "auto detect" matches nothing and falls back to lbSystem.
std::int32_t StrToLineBreakType(std::string_view text) {
  static constexpr NameToId kParse[] = {
      {"vt", lbVT},     {"tab", lbTAB},       {"system", lbSystem},           {"ps", lbPS},
      {"nl", lbNL},     {"nel", lbNEL},       {"ls", lbLS},                   {"lf", lbLF},
      {"keep", lbKeep}, {"ff", lbFF},         {"crlf", lbCRLF},               {"cr", lbCR},
      {"binary", lbBinary}, {"autodetect", lbAutoDetect}, {"auto", lbAutoDetect},
  };
  std::string s = utf8::LowerCase(Trim(text));
  for (const auto& n : kParse)
    if (s == n.name) return n.id;
  return lbSystem;
}

// The order of kOrder decides, not the position or the number of breaks in the text: "a\nb\r\nc"
// gives lbCRLF although LF comes first. CR LF must stay ahead of LF and CR, since a text holding
// the pair also holds both single characters.
std::int32_t DetectLineBreakType(std::string_view text) {
  static constexpr struct {
    std::string_view seq;
    std::int32_t id;
  } kOrder[] = {
      {"\r\n", lbCRLF}, {"\n", lbLF}, {"\r", lbCR}, {"\x15", lbNL}, {"\f", lbFF},
      {"\xC2\x85", lbNEL}, {"\xE2\x80\xA8", lbLS}, {"\xE2\x80\xA9", lbPS}, {"\v", lbVT},
  };
  // In UTF-8 the bytes C2 and E2 never continue a sequence, so a byte match
  // of these sequences is always the decoded character.
  for (const auto& o : kOrder)
    if (Holds(text, o.seq)) return o.id;
  // 0 means that no break was found. GetDetectedLineBreak tests for it, so no id in kOrder may be
  // 0.
  return 0;
}

std::string GetDetectedLineBreak(std::string_view text) {
  std::int32_t t = DetectLineBreakType(text);
  return t == 0 ? std::string("\r\n") : GetLineBreakSequence(t);
}

// Splits at one kind of break only. In a text with mixed breaks the others stay inside the pieces:
// "a\r\nb\nc" is cut into "a" and "b\nc".
void ExplodeLines(TStrArray& list, std::string_view text) {
  Explode(list, GetDetectedLineBreak(text), text);
}

// Counts the bare sequence without looking at its neighbours, so one CR LF counts once for lbCRLF,
// once for lbLF and once for lbCR. Types whose row carries CR LF as a stand-by, such as
// lbAutoDetect, count CR LF pairs.
std::int32_t CountLineBreaks(std::string_view text, std::int32_t type) {
  std::string seq = GetLineBreakSequence(type);
  if (seq.empty()) return 0;
  return CountOccurrences(text, seq);
}

TLineBreakParamArray GetLineBreakParams(bool autoDetect, bool keep, bool system, bool standard,
                                        bool extended, bool tab, bool customStr,
                                        bool customStrs, bool customCP, bool customCPs,
                                        bool fixedLength, bool noChar) {
  // The values are matched to the members by position and all are bool, so a swapped pair would
  // still compile. Their order has to follow the declaration of TLineBreakParamFlags.
  return GetLineBreakParams(TLineBreakParamFlags{autoDetect, keep, system, standard, extended, tab, customStr,
                                                 customStrs, customCP, customCPs, fixedLength, noChar});
}

// Entries appear in the order of the add calls, which differs from the parameter order of the
// other overload: lbCustomCP comes before lbCustomStrs. The last argument of add is true just for
// the types whose id string ends in a hyphen.
TLineBreakParamArray GetLineBreakParams(const TLineBreakParamFlags& flags) {
  TLineBreakParamArray a;
  auto add = [&a](std::int32_t id, const char* strId, std::string caption, bool custom) {
    a.push_back({id, strId, std::move(caption), custom});
  };
  // Takes the id string and caption from kLineBreaks. The ids passed below have no short caption
  // there, so their entries show the long one.
  auto addStd = [&](std::int32_t id) {
    add(id, FindLineBreak(id)->iniName, LineBreakTypeToCaption(id, false), false);
  };
  if (flags.AutoDetect) add(lbAutoDetect, "auto", "AUTO", false);
  if (flags.Keep) add(lbKeep, "keep", "KEEP", false);
  if (flags.System) add(lbSystem, "system", "SYSTEM", false);
  if (flags.Standard)
    for (std::int32_t id : {lbCRLF, lbLF, lbCR}) addStd(id);
  if (flags.Extended)
    for (std::int32_t id : {lbNL, lbFF, lbNEL, lbLS, lbPS, lbVT}) addStd(id);
  if (flags.Tab) add(lbTAB, "tab", "Tab", false);
  if (flags.CustomStr) add(lbCustomStr, "customstr-", "Custom String", true);
  if (flags.CustomCP) add(lbCustomCP, "customcp-", "Code Point(s)", true);
  if (flags.CustomStrs) add(lbCustomStrs, "customstrs-", "Custom Strings", true);
  if (flags.CustomCPs) add(lbCustomCPs, "customcps-", "Code Points", true);
  if (flags.FixedLength) add(lbFixedLength, "fixedlength-", "Fixed Line Length", true);
  if (flags.NoChar) add(lbNoChar, "nochar", "No Linebreak Character", false);
  return a;
}

// Works like GetLineBreakParams but numbers its entries with literals of its own. The numbers do
// not follow the list order (21 comes before 20, 32 before 31, and 17 is last), so an entry has to
// be found by its id, not by its position. Only separators and quotes carry a value.
TCSVParamArray GetCSVParams(bool autoDetect, bool keep, bool system, bool separators,
                            bool quotes, bool customStr, bool customStrs, bool customCP,
                            bool customCPs, bool fixedLength, bool noChar) {
  TCSVParamArray a;
  auto add = [&a](std::int32_t id, const char* strId, const char* caption, const char* value,
                  bool custom) { a.push_back({id, strId, caption, value, custom}); };
  if (autoDetect) add(1, "auto", "Auto Detect", "", false);
  if (keep) add(2, "keep", "Keep", "", false);
  if (system) add(10, "system", "System", "", false);
  if (separators) {
    add(11, "comma", "Comma", ",", false);
    add(12, "semicolon", "Semicolon", ";", false);
    add(13, "pipe", "Pipe", "|", false);
    add(14, "hyphen", "Hyphen", "-", false);
    add(15, "space", "Space", " ", false);
    add(16, "tab", "Tab", "\t", false);
  }
  if (quotes) {
    add(21, "dquote", "Double Quote", "\"", false);
    add(20, "squote", "Single Quote", "'", false);
  }
  if (customStr) add(30, "customstr-", "Custom String", "", true);
  if (customCP) add(32, "customcp-", "Custom Code Point", "", true);
  if (customStrs) add(31, "customstrs-", "Custom Strings", "", true);
  if (customCPs) add(33, "customcps-", "Custom Code Points", "", true);
  if (fixedLength) add(40, "fixedlength-", "Fixed Field Length", "", true);
  // The value is empty here just as for "auto" or the custom entries, so only the id or id string
  // tells them apart.
  if (noChar) add(17, "nochar", "No Char", "", false);
  return a;
}

}  // namespace qb
