#include "core/rounding.h"
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

namespace qb {
namespace {

using namespace std::string_literals;

TEST(Utf8Walk, DecodesValidAndReadsInvalidBytesAsLatin1) {
  struct Case {
    std::string text;
    char32_t code;
    std::size_t len;
  } cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA4", U'ä', 2},
      {"\xE2\x82\xAC", U'€', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\x80", 0x80, 1},                 // stray continuation byte
      {"\xC3", 0xC3, 1},                 // truncated sequence
      {"\xC0\x80", 0xC0, 1},             // over-long NUL is invalid, not code 0
      {"\xE0\x80\xAF", 0xE0, 1},         // over-long
      {"\xED\xA0\x80", 0xED, 1},         // surrogate
      {"\xF4\x90\x80\x80", 0xF4, 1},     // above U+10FFFF
      {"\0"s, 0, 1},
  };
  for (const auto& c : cases) {
    auto cp = utf8::DecodeAt(c.text, 0);
    EXPECT_EQ(cp.code, c.code) << c.text;
    EXPECT_EQ(cp.len, c.len) << c.text;
  }
}

TEST(Utf8Walk, CountsEveryInvalidByteAsOneCharacterAndGoesPastNul) {
  EXPECT_EQ(utf8::CountChars(""), 0u);
  EXPECT_EQ(utf8::CountChars("a\xC3\xA4\xE2\x82\xAC"), 3u);
  EXPECT_EQ(utf8::CountChars("\x80\x81"), 2u);
  EXPECT_EQ(utf8::CountChars("a\0b\0c"s), 5u);
}

// Long ASCII runs are counted eight bytes at a time: a character of several
// bytes, or an invalid byte, at any offset of such a run still counts once.
TEST(Utf8Walk, CountsAlikeWhereverALongCharacterSitsInAnAsciiRun) {
  const auto oneByOne = [](std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) i += utf8::DecodeAt(s, i).len;
    return n;
  };
  for (const std::string_view odd : {"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82"})
    for (std::size_t before = 0; before <= 17; ++before)
      for (const std::size_t after : {0u, 1u, 7u, 8u, 9u, 16u}) {
        const std::string s = std::string(before, 'a') + std::string(odd) + std::string(after, '/');
        EXPECT_EQ(utf8::CountChars(s), oneByOne(s)) << before << " " << after;
        EXPECT_EQ(utf8::CountChars(s), before + oneByOne(odd) + after);
      }
}

TEST(Utf8Walk, MakeValidKeepsValidTextAndRepairsBytes) {
  EXPECT_EQ(utf8::MakeValid("K\xC3\xA4se"), "K\xC3\xA4se");
  EXPECT_EQ(utf8::MakeValid("K\xE4se"), "K\xC3\xA4se");  // Latin-1 ä
  EXPECT_TRUE(utf8::IsValid(utf8::MakeValid("\xFF\xFE\xC0\x80")));
}

TEST(Utf8Walk, EncodeRoundTripsEveryScalarValue) {
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 97)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string s = utf8::Encode(c);
    auto cp = utf8::DecodeAt(s, 0);
    ASSERT_EQ(cp.code, c);
    ASSERT_EQ(cp.len, s.size());
  }
  EXPECT_EQ(utf8::Encode(0xD800), "\xEF\xBF\xBD");
}

TEST(Utf8Case, MapsUnicodeAndChangesByteLengthWhereUnicodeDoes) {
  EXPECT_EQ(utf8::LowerCase("ÄÖÜ ABC"), "äöü abc");
  EXPECT_EQ(utf8::UpperCase("straße"), "STRAßE");  // simple mapping keeps ß
  EXPECT_EQ(utf8::LowerCase("\xE2\x84\xAA"), "k");    // Kelvin sign, 3 bytes -> 1
  EXPECT_EQ(utf8::LowerCase("\xC8\xBA"), "\xE2\xB1\xA5");  // U+023A -> U+2C65
  EXPECT_EQ(utf8::LowerCase("A\xC4"), "a\xC3\xA4");  // invalid byte read as Latin-1 Ä
  EXPECT_EQ(utf8::AsciiUpperCase("äb"), "äB");
}

TEST(Rounding, HalfEvenAndHalfAway) {
  struct Case {
    double v;
    std::int64_t even, away;
  } cases[] = {
      {0.5, 0, 1},   {1.5, 2, 2},   {2.5, 2, 3},     {-0.5, 0, -1}, {-1.5, -2, -2},
      {-2.5, -2, -3}, {2.4999, 2, 2}, {2.5001, 3, 3}, {0.0, 0, 0},   {1e300, INT64_MAX, INT64_MAX},
      {-1e300, INT64_MIN, INT64_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.v), c.even) << c.v;
    EXPECT_EQ(RoundHalfAway(c.v), c.away) << c.v;
  }
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

// ---- Display width and line-breaking controls -------------------------------------------

TEST(Utf8Width, CountsColumnsOfMonospacedText) {
  const struct {
    const char* text;
    std::size_t columns;
  } cases[] = {
      {"abc", 3},
      {"bild \xE6\x97\xA5\xE6\x9C\xAC.jpg", 13},            // CJK: two each
      {"\xF0\x9F\x98\x80", 2},                              // emoji
      {"cafe\xCC\x81", 4},                                  // combining acute: none
      {"zero\xE2\x80\x8Bwidth", 9},                         // zero-width space
      {"\xEF\xBC\xA1\xEF\xBC\xA2", 4},                      // fullwidth A B
      {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2},          // conjoining jamo: one syllable
      {"\xED\x95\x9C\xEA\xB8\x80", 4},                      // precomposed Hangul
      {"\xE2\x81\xA8\xD8\xA7\xE2\x81\xA9", 1},              // isolates take no column
      {"\xFF", 1},                                          // an invalid byte: Latin-1
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::DisplayWidth(c.text), c.columns) << c.text;
}

// The generated table against the C library's own Unicode data: every
// printable character has the width glibc's wcwidth gives it, but two
// blocks glibc 2.36 counts wide where Unicode 14's East Asian Width says
// ambiguous (the circled numbers on black squares, U+3248-U+324F) and
// neutral (the Yijing hexagrams, U+4DC0-U+4DFF).
TEST(Utf8Width, AgreesWithTheCLibraryOnEveryPrintableCharacter) {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::vector<std::string> differ;
  std::size_t compared = 0;
  for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const int libc = wcwidth(static_cast<wchar_t>(c));
    if (libc < 0) continue;  // unassigned or a control there
    ++compared;
    if ((c >= 0x3248 && c <= 0x324F) || (c >= 0x4DC0 && c <= 0x4DFF)) continue;
    if (utf8::CharWidth(c) != libc && differ.size() < 40) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "U+%04X %d/%d", static_cast<unsigned>(c), utf8::CharWidth(c), libc);
      differ.push_back(buf);
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_GT(compared, 100000u);
  std::string list;
  for (const auto& d : differ) list += d + "\n";
  EXPECT_TRUE(differ.empty()) << list;
}

TEST(Utf8Controls, EveryLineBreakingCharacterBecomesTheReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\r\nb", "a" + fffd + fffd + "b"},
      {"tab\there", "tab" + fffd + "here"},
      {"esc\x1B[31m", "esc" + fffd + "[31m"},
      {"nel\xC2\x85", "nel" + fffd},
      {"del\x7F", "del" + fffd},
      {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "ls" + fffd + "ps" + fffd},
      {"nul\0x"s, "nul" + fffd + "x"},
      {"\xC2\xA0keeps no-break space \xE6\x97\xA5", "\xC2\xA0keeps no-break space \xE6\x97\xA5"},
      {"latin \xE9", "latin \xC3\xA9"},  // an invalid byte: its Latin-1 character
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::ReplaceControls(c.in), c.out) << c.in;
}

TEST(Utf8Direction, FindsRightToLeftCharactersOnly) {
  const struct {
    const char* text;
    bool rtl;
  } cases[] = {
      {"plain ASCII", false},
      {"\xC3\x84rger \xE6\x97\xA5\xE6\x9C\xAC", false},          // Latin and CJK
      {"\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB3\xD9\x85", true},        // Arabic letters
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true},                // Hebrew
      {"12 \xD9\xA3", true},                                     // an Arabic-Indic digit
      {"mark \xE2\x80\x8F", true},                               // RLM: a strong right-to-left character
      {"isolate \xE2\x81\xA8x\xE2\x81\xA9", false},             // FSI and PDI decide nothing
      {"\xE2\x80\xAE override", true},                           // RLO
      {"a longer ASCII run, then \xD7\xA9", true},             // after whole words of ASCII
      {"seven b\xD7\xA9 across a word's end", true},
      {"a longer ASCII run, then \xC3\x84 and more ASCII", false},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::HasRightToLeft(c.text), c.rtl) << c.text;
}

}  // namespace
}  // namespace qb
