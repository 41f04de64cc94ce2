/*
 * Pins the tables and text rules for code pages, line breaks and CSV options. Code page ids are
 * turned into names and parsed back, including the names that two ids share. For line breaks, a
 * type id leads to a byte sequence, detection finds the type in a text, and splitting and counting
 * work with such sequences. The last tests check which option rows each group of switches yields
 * and in what order. The tests share only the id list and keep no state between them.
 */
#include "core/codepages.h"

#include <gtest/gtest.h>

#include <string>

namespace qb {
namespace {

using namespace std::string_literals;

// Wider than GetCodePageList, which leaves out ids such as 2, 100 and 65002. The naming functions
// must still handle those.
const std::int32_t kAllCodePages[] = {0,     1,     2,     3,     5,     100,   101,   102,
                                      103,   1200,  1201,  1250,  1251,  1252,  1253,  12000,
                                      12001, 54936, 64999, 65000, 65001, 65002, 88591, 88592};

// The long and the short name must each lead back to the exact id, so "UTF-8 BOM" gives 65002 and
// not 65001. The ini and column names are less exact: 65002 becomes "utf8", which reads back as
// 65001.
TEST(CodePageNames, EveryNameParsesBackExceptTheSharedSettingsIds) {
  for (std::int32_t id : kAllCodePages) {
    SCOPED_TRACE(id);
    EXPECT_EQ(StrToCodePage(CodePageToName(id, true)), id);
    EXPECT_EQ(StrToCodePage(CodePageToName(id, false)), id);
    // 64999/65000 share "utf7" and "UTF-7", 65001/65002 share "utf8" and "UTF-8".
    std::int32_t shared = id == 64999 ? 65000 : id == 65002 ? 65001 : id;
    EXPECT_EQ(StrToCodePage(CodePageToIniName(id)), shared);
    EXPECT_EQ(StrToCodePage(CodePageToShortName(id)), shared);
  }
}

// Ids without a row, here a gap (4), a negative number and one past the end, give fixed
// placeholder texts rather than an error.
TEST(CodePageNames, TableRowsAndUnknownIds) {
  struct Case {
    std::int32_t id;
    const char* longName;
    const char* shortName;
    const char* ini;
    const char* column;
  } cases[] = {
      {1, "WINDOWS-ANSI", "WINDOWS ANSI", "win-ansi", "WIN-ANSI"},
      {1252, "WINDOWS-1252 (Western European)", "WINDOWS-1252", "win1252", "WIN-1252"},
      {65002, "UTF-8 BOM", "UTF-8 BOM", "utf8", "UTF-8"},
      {88592, "LATIN-2 (ISO 8859-2)", "LATIN-2", "latin2", "ISO-8859-2"},
      {103, "UTF-EBCDIC", "UTF-EBCDIC", "utf-ebcdic", "UTF-EBCDIC"},
      {4, "Unknown", "UNKOWN", "unknown", "UNKOWN"},
      {-1, "Unknown", "UNKOWN", "unknown", "UNKOWN"},
      {65003, "Unknown", "UNKOWN", "unknown", "UNKOWN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(CodePageToName(c.id, true), c.longName);
    EXPECT_EQ(CodePageToName(c.id, false), c.shortName);
    EXPECT_EQ(CodePageToIniName(c.id), c.ini);
    EXPECT_EQ(CodePageToShortName(c.id), c.column);
  }
  // The flag restores what the shared column name loses, by adding " BOM" to it.
  EXPECT_EQ(CodePageToShortNameBOM(65001, true), "UTF-8 BOM");
  EXPECT_EQ(CodePageToShortNameBOM(1200, false), "UTF-16LE");
}

// Case, outer blanks and the kind of separator do not matter, so "win_1250" gives 1250. Text that
// matches nothing, even an empty one, falls back to 65001, so a caller cannot tell a bad name from
// a real UTF-8 setting.
TEST(CodePageNames, StrToCodePageNormalises) {
  struct Case {
    std::string text;
    std::int32_t id;
  } cases[] = {
      {"  utf-16 little endian \t", 1200},
      {"LATIN-1 (ISO 8859-1)", 88591},
      {"x", 65001},
      {"", 65001},
      {"UNKNOWN", 65001},
      {"Unknown", 65001},
      {"win_1250", 1250},
      {"Windows Code Page", 1},
      {"windows-1253 (greek)", 1253},
      {"Auto Detect", 2},
      {"ascii (7 bit)", 0},
      {"iso-8859-2", 88592},
      {"UTF-7 ANSI", 64999},
      {"utf7", 65000},
      {"UTF-8 BOM", 65002},
      {"utf8", 65001},
      {"gb18030", 54936},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToCodePage(c.text), c.id) << c.text;
  // The order of the list is checked along with its members.
  EXPECT_EQ(GetCodePageList(),
            (TIntArray{0, 88591, 88592, 1, 1250, 1251, 1252, 1253, 65000, 65001, 1200, 1201, 12000, 12001}));
}

// Ids 1 to 4 name a way of choosing rather than a character, and their sequence is CR LF, as it is
// for the unknown id 999. Ids 7 and 130 give an empty sequence.
TEST(LineBreaks, ParsingSequencesAndCaptions) {
  struct Case {
    std::int32_t id;
    const char* ini;  // nullptr: parses to 3
    std::string sequence;
  } cases[] = {
      {1, "auto", "\r\n"},    {2, "keep", "\r\n"},   {3, "system", "\r\n"}, {4, "binary", "\r\n"},
      {7, nullptr, ""},       {9, "tab", "\t"},      {10, "lf", "\n"},      {11, "vt", "\v"},
      {12, "ff", "\f"},       {13, "cr", "\r"},      {21, "nl", "\x15"},    {85, "nel", "\xC2\x85"},
      {1310, "crlf", "\r\n"}, {2028, "ls", "\xE2\x80\xA8"}, {2029, "ps", "\xE2\x80\xA9"},
      {110, nullptr, "\r\n"}, {111, nullptr, "\r\n"}, {120, nullptr, "\r\n"}, {121, nullptr, "\r\n"},
      {130, nullptr, ""},     {999, nullptr, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GetLineBreakSequence(c.id), c.sequence);
    // Rows without an ini name are tested for their sequence only.
    if (c.ini) {
      EXPECT_EQ(StrToLineBreakType(c.ini), c.id);
    }
  }
  // Case and outer blanks are ignored here as well.
  EXPECT_EQ(StrToLineBreakType("CRLF "), 1310);
  EXPECT_EQ(StrToLineBreakType("AutoDetect"), 1);
  // The whole text must match: "crlf2" is not taken as "crlf", and the prefixes of custom settings
  // are not recognised without their value. All of these fall back to 3.
  for (const char* other : {"nochar", "customstr-", "customstrs-", "customcp-", "customcps-",
                            "fixedlength-", "", "crlf2"})
    EXPECT_EQ(StrToLineBreakType(other), 3) << other;

  EXPECT_EQ(LineBreakTypeToCaption(1, true), "Auto Detect");
  EXPECT_EQ(LineBreakTypeToCaption(1, false), "AUTO");
  EXPECT_EQ(LineBreakTypeToCaption(7, false), "NO LINEBREAK");
  EXPECT_EQ(LineBreakTypeToCaption(9, false), "TAB - Horizontal Tab (U+0009)");
  // Ids 110 and 130 count as unknown here although GetLineBreakParams has rows for them with
  // captions of their own.
  EXPECT_EQ(LineBreakTypeToCaption(110, true), "Unknown");
  EXPECT_EQ(LineBreakTypeToCaption(130, false), "UNKOWN");
  EXPECT_EQ(LineBreakTypeToCaption(-5, false), "UNKOWN");
  EXPECT_EQ(GetLineBreakTypeList(false), (TIntArray{1310, 10, 13}));
  EXPECT_EQ(GetLineBreakTypeList(true), (TIntArray{1310, 10, 13, 21, 12, 85, 2028, 2029, 11}));
}

// When a text mixes several breaks, the winner is the one that stands first in
// GetLineBreakTypeList(true), wherever it occurs. A form feed (12) therefore beats a vertical tab
// (11) that comes before it. A text without any break gives 0.
TEST(LineBreaks, DetectionFollowsPriorityNotPosition) {
  struct Case {
    std::string text;
    std::int32_t type;
  } cases[] = {
      {"no break", 0},
      {"", 0},
      {"a\nb\r\nc", 1310},  // lone LF first, CR LF still wins
      {"a\rb\nc", 10},
      {"a\rb", 13},
      {"a\x15" "b\fc", 21},
      {"a\vb\fc", 12},
      {"a\xC2\x85" "b\xE2\x80\xA8", 85},
      {"a\xE2\x80\xA9" "b\xE2\x80\xA8", 2028},
      {"a\xE2\x80\xA9", 2029},
      {"a\vb", 11},
      {"caf\x85", 0},  // a lone byte 85 is no NEL: the split could not find it
      {"\0a"s, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectLineBreakType(c.text), c.type) << c.text;
  // Type 0 has no sequence of its own, so text without a break is given CR LF.
  EXPECT_EQ(GetDetectedLineBreak("plain"), "\r\n");
  EXPECT_EQ(GetDetectedLineBreak("a\rb"), "\r");
}

// The pieces are added behind what the list already holds, so callers that want only the new lines
// must clear it first.
TEST(LineBreaks, ExplodeLinesAppendsAndCountLineBreaks) {
  TStrArray list{"kept"};
  ExplodeLines(list, "one piece");
  EXPECT_EQ(list, (TStrArray{"kept", "one piece"}));
  list.clear();
  ExplodeLines(list, "a\nb\r\nc");
  // CR LF wins the detection and is then the only separator, so the lone LF stays inside the first
  // piece.
  EXPECT_EQ(list, (TStrArray{"a\nb", "c"}));
  list.clear();
  ExplodeLines(list, "x\xE2\x80\xA8y\xE2\x80\xA8");
  // A break at the very end produces a last, empty piece.
  EXPECT_EQ(list, (TStrArray{"x", "y", ""}));

  EXPECT_EQ(CountLineBreaks("a\r\nb\r\n", 1310), 2);
  // Counting LF also finds the LF inside each CR LF, hence 2 again.
  EXPECT_EQ(CountLineBreaks("a\r\nb\r\n", 10), 2);
  // Types 7 and 130 have an empty sequence. It must count as 0, since a search for empty text
  // would match at every position.
  EXPECT_EQ(CountLineBreaks("a\r\nb\r\n", 7), 0);
  EXPECT_EQ(CountLineBreaks("a\r\nb\r\n", 130), 0);
  EXPECT_EQ(CountLineBreaks("a\r\nb\r\n", 1), 2);  // auto's sequence is CR LF
}

// The twelve switches are told apart only by position, so a new one in the middle shifts the
// meaning of every call here.
TEST(LineBreaks, ParamRowsInOrder) {
  auto ids = [](const TLineBreakParamArray& a) {
    TIntArray r;
    for (const auto& p : a) r.push_back(p.IntId);
    return r;
  };
  EXPECT_TRUE(GetLineBreakParams(false, false, false, false, false, false, false, false, false,
                                 false, false, false)
                  .empty());
  auto std3 = GetLineBreakParams(false, false, false, true, false, false, false, false, false,
                                 false, false, false);
  EXPECT_EQ(ids(std3), (TIntArray{1310, 10, 13}));
  EXPECT_EQ(std3[1].StrId, "lf");
  EXPECT_EQ(std3[1].Caption, "LF - Unix, Linux, macOS, Mac OS X, AmigaOS, BSD (U+000A)");
  // With everything on, the rows come in a fixed order that is not the order of the ids. The
  // indexes below rely on it: 12 is the tab row (9), 14 is row 120, 17 is row 130 and 18 is row 7.
  auto all = GetLineBreakParams(true, true, true, true, true, true, true, true, true, true, true,
                                true);
  EXPECT_EQ(ids(all), (TIntArray{1, 2, 3, 1310, 10, 13, 21, 12, 85, 2028, 2029, 11, 9, 110, 120,
                                 111, 121, 130, 7}));
  EXPECT_EQ(all[0].Caption, "AUTO");
  EXPECT_EQ(all[12].Caption, "Tab");
  EXPECT_EQ(all[14].Caption, "Code Point(s)");
  EXPECT_TRUE(all[14].HasCustomValue);
  EXPECT_EQ(all[17].Caption, "Fixed Line Length");
  EXPECT_EQ(all[18].Caption, "No Linebreak Character");
  EXPECT_FALSE(all[18].HasCustomValue);
  // The custom string switch alone gives only its own row.
  auto cs = GetLineBreakParams(false, false, false, false, false, false, false, true, false,
                               false, false, false);
  // Row 121 is absent, so it hangs on a switch other than the one for 111.
  EXPECT_EQ(ids(cs), (TIntArray{111}));
}

TEST(CSVParams, RowsInOrder) {
  auto ids = [](const TCSVParamArray& a) {
    TIntArray r;
    for (const auto& p : a) r.push_back(p.IntId);
    return r;
  };
  // The fifth switch yields the double quote before the single quote, although its id is the
  // higher one.
  auto quotes = GetCSVParams(false, false, false, false, true, false, false, false, false, false,
                             false);
  EXPECT_EQ(ids(quotes), (TIntArray{21, 20}));
  EXPECT_EQ(quotes[0].Value, "\"");
  EXPECT_EQ(quotes[1].Value, "'");
  auto all = GetCSVParams(true, true, true, true, true, true, true, true, true, true, true);
  // Here too the order is not numeric: 32 comes before 31, and the row for no character (17) is
  // last, after the custom ones.
  EXPECT_EQ(ids(all), (TIntArray{1, 2, 10, 11, 12, 13, 14, 15, 16, 21, 20, 30, 32, 31, 33, 40, 17}));
  EXPECT_EQ(all[5].Value, "|");
  EXPECT_EQ(all[8].Value, "\t");
  EXPECT_EQ(all[12].Caption, "Custom Code Point");
  EXPECT_TRUE(all[15].HasCustomValue);
  EXPECT_EQ(all[16].StrId, "nochar");
  EXPECT_FALSE(all[16].HasCustomValue);
  EXPECT_TRUE(GetCSVParams(false, false, false, false, false, false, false, false, false, false,
                           false)
                  .empty());
}

}  // namespace
}  // namespace qb
