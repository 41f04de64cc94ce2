#include "core/rounding.h"
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

}  // namespace
}  // namespace qb
