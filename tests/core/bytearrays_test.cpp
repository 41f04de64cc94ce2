#include "core/bytearrays.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace qb {
namespace {

using namespace std::string_literals;

TByteArr B(const std::string& s) { return TByteArr(s.begin(), s.end()); }

TEST(ByteArrays, HexToBytes) {
  struct Case {
    std::string hex;
    std::string separator;
    TByteArr bytes;
  } cases[] = {
      {"414", "", {0x41}},             // a last odd character is ignored
      {"41,4G", ",", {0x41, 0x00}},    // an invalid piece gives 0
      {"", ",", {0x00}},               // one empty piece
      {"", "", {}},
      {"ff00Aa", "", {0xFF, 0x00, 0xAA}},
      {"1FF 2 ", " ", {0xFF, 0x02, 0x00}},  // larger values keep the low 8 bits
      {"123456789ABCDEF01", "-", {0x01}},
      {"0x41", "|", {0x00}},
      {"41::42", "::", {0x41, 0x42}},
  };
  for (const auto& c : cases) EXPECT_EQ(HexToBytes(c.hex, c.separator), c.bytes) << c.hex;
}

TEST(ByteArrays, MarksAndDecoding) {
  struct Case {
    std::string bytes;
    std::int32_t bomCodePage;
    std::string text;
  } cases[] = {
      {"\xFF\xFE\0\0"s, 1200, "\0"s},  // a UTF-32 LE mark reads as UTF-16 LE
      {"\xFF\xFE\x41\0"s, 1200, "A"},
      {"\xFE\xFF\0\x41"s, 1201, "A"},
      {"\xEF\xBB\xBF\x41", 65001, "A"},
      {"\x41", 0, "A"},
      {"\xFF\xFE", 1200, ""},
      {"\xFF\xFE\x41", 1200, ""},  // an odd last byte is ignored
      {"\xEF\xBB", 0, "\xEF\xBB"},
      {"", 0, ""},
      {"\xFE\xFF\0A\0\0\0B"s, 1201, "A\0B"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetBOMCodePage(B(c.bytes)), c.bomCodePage) << c.bytes;
    EXPECT_EQ(DecodeBytesWithBOM(B(c.bytes)), c.text) << c.bytes;
  }
  EXPECT_EQ(BytesToStr(B("a\0\xFF"s)), "a\0\xFF"s);
}

TEST(ByteArrays, StreamToBytesRewinds) {
  std::stringstream s("hello\0world"s);
  s.seekg(3);
  TByteArr b = StreamToBytes(s);
  EXPECT_EQ(BytesToStr(b), "hello\0world"s);
  EXPECT_EQ(s.tellg(), 0);
  std::stringstream empty;
  EXPECT_TRUE(StreamToBytes(empty).empty());
}

}  // namespace
}  // namespace qb
