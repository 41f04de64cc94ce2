#include "metadata/text/textinfo.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Breaks of every kind, counted left to right: CR LF is one break, a lone
// CR or LF one each, and so is every other break sequence.
std::int64_t AllBreaks(std::string_view t) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string_view rest = t.substr(i);
    if (rest.substr(0, 2) == "\r\n" || rest.substr(0, 2) == "\xC2\x85") {
      ++n, ++i;
    } else if (rest.substr(0, 3) == "\xE2\x80\xA8" || rest.substr(0, 3) == "\xE2\x80\xA9") {
      ++n, i += 2;
    } else if (std::string_view("\r\n\x15\x0c\x0b").find(t[i]) != std::string_view::npos) {
      ++n;
    }
  }
  return n;
}

struct TextCase {
  const char* name;
  std::string bytes;
  bool result;
  std::uint32_t encoding;
  bool bom;
  std::uint32_t lineBreak;
  std::int32_t lines, chars, words;
  std::string firstChars;
};

std::string U16LE(const std::string& utf8, bool bom) { return EncodeText(utf8, cpUTF16LE, bom); }

TEST(TextInfo, TableOfFiles) {
  const std::string s200 = "   " + std::string(197, 'x');
  std::string e200;
  for (int i = 0; i < 200; ++i) e200 += "\xC3\xA9";  // é: the cut falls inside no character
  const TextCase cases[] = {
      {"empty", "", true, 0, false, 0, 0, 0, 0, ""},
      {"abc", "abc", true, 0, false, 0, 1, 3, 1, "abc"},
      {"two-crlf-lines", "a b\r\nc\r\n", true, 0, false, 1310, 3, 8, 3, "a b\r\nc"},
      {"utf8-bom", "\xEF\xBB\xBF\xC3\xA4\xC3\xB6", true, 65001, true, 0, 1, 2, 1, "\xC3\xA4\xC3\xB6"},
      {"utf8-plain", "gr\xC3\xBC\xC3\x9F dich\n", true, 65001, false, 10, 2, 10, 2, "gr\xC3\xBC\xC3\x9F dich"},
      {"leading-spaces-200", s200, true, 0, false, 0, 1, 200, 1, std::string(147, 'x')},
      {"cut-inside-multibyte", e200, true, 65001, false, 0, 1, 200, 1, e200.substr(0, 300)},
      {"nul-byte", std::string("ab\0cd", 5), false, 5, false, 4, 0, 0, 0, ""},
      {"utf16le-bom", U16LE("h\xC3\xA9 x\r\ny", true), true, 1200, true, 1310, 2, 7, 3, "h\xC3\xA9 x\r\ny"},
      {"utf16be-bom", EncodeText("a\nb", cpUTF16BE, true), true, 1201, true, 10, 2, 3, 2, "a\nb"},
      {"utf16le-no-bom", U16LE("plain text\n", false), true, 1200, false, 10, 2, 11, 2, "plain text"},
      {"windows-1252", "caf\xE9 \x80\n", true, 1, false, 10, 2, 7, 2, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"cr-only", "a\rb\rc", true, 0, false, 13, 3, 5, 3, "a\rb\rc"},
      // The kind reported is the first present in priority order; every
      // break of every kind counts for the lines.
      {"mixed-crlf-wins", "a\nb\r\nc\n", true, 0, false, 1310, 4, 7, 3, "a\nb\r\nc"},
      {"text-mixed-breaks", "one\r\ntwo\nthree\rfour\r\n", true, 0, false, 1310, 5, 21, 4, "one\r\ntwo\nthree\rfour"},
      {"text-crlf-and-form-feed", "a\r\n\x0c" "b", true, 0, false, 1310, 3, 5, 2, "a\r\n\x0c" "b"},
      {"nel", "a\xC2\x85" "b", true, 65001, false, 85, 2, 3, 1, "a\xC2\x85" "b"},
      {"line-separator", "a\xE2\x80\xA8" "b", true, 65001, false, 2028, 2, 3, 1, "a\xE2\x80\xA8" "b"},
      {"paragraph-separator", "a\xE2\x80\xA9" "b", true, 65001, false, 2029, 2, 3, 1, "a\xE2\x80\xA9" "b"},
      // Boundary characters of the binary test: 8, 14, 27 are binary; 21, 26 not.
      {"char-8", "a\x08", false, 5, false, 4, 0, 0, 0, ""},
      {"char-14", "a\x0E", false, 5, false, 4, 0, 0, 0, ""},
      {"char-27", "a\x1B", false, 5, false, 4, 0, 0, 0, ""},
      {"char-21-is-nl", "a\x15" "b", true, 0, false, 21, 2, 3, 1, "a\x15" "b"},
      {"char-26", "a\x1A", true, 0, false, 0, 1, 2, 1, "a"},  // trimmed like a blank
      // A page we do not convert: its bytes pass, the first characters come out valid.
      {"gb18030-mark", "\x84\x31\x95\x33\xB0\xA1", true, 54936, true, 0, 1, 6, 1,
       "\xC2\x84" "1\xC2\x95" "3\xC2\xB0\xC2\xA1"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".txt");
    test::WriteFile(path, c.bytes);
    TTextInfo t;
    EXPECT_EQ(t.ReadFromFile(path), c.result);
    EXPECT_EQ(t.Encoding(), c.encoding);
    EXPECT_EQ(t.BOM(), c.bom);
    EXPECT_EQ(t.LineBreak(), c.lineBreak);
    EXPECT_EQ(t.Lines(), c.lines);
    EXPECT_EQ(t.Chars(), c.chars);
    EXPECT_EQ(t.Words(), c.words);
    EXPECT_EQ(t.FirstChars(), c.firstChars);
    EXPECT_TRUE(utf8::IsValid(t.FirstChars()));
  }
}

TEST(TextInfo, LineBreakTexts) {
  const struct {
    std::uint32_t id;
    const char* text;
    const char* iso;
  } rows[] = {
      {0, "UNKOWN", "unknown"},
      {1, "AUTO", "auto"},
      {4, "BINARY", "binary"},
      {7, "NO LINEBREAK", "nochar"},
      {9, "TAB - Horizontal Tab (U+0009)", "tab"},
      {10, "LF - Unix, Linux, macOS, Mac OS X, AmigaOS, BSD (U+000A)", "lf"},
      {1310, "CRLF - Windows, DOS, OS/2, CP/M, TOS (U+000D + U+000A)", "crlf"},
      {2029, "PS - Unicode Paragraph Separator (U+2029)", "ps"},
      {110, "UNKOWN", "unknown"},
      {999, "UNKOWN", "unknown"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(TextLineBreakToStr(r.id), r.text) << r.id;
    EXPECT_EQ(TextLineBreakToISOStr(r.id), r.iso) << r.id;
  }
}

TEST(TextInfo, FolderAndBinaryLeaveEarlierResultsInPlace) {
  test::TempDir dir;
  test::WriteFile(dir.file("a.txt"), "first words\n");
  test::WriteFile(dir.file("b.bin"), std::string("\x01\x02\x03", 3));
  TTextInfo t(dir.file("a.txt"));
  t.Tag = 7;
  EXPECT_FALSE(t.ReadFromFile(dir.path()));
  EXPECT_EQ(t.Lines(), 2);
  EXPECT_FALSE(t.ReadFromFile(dir.file("missing.txt")));
  EXPECT_EQ(t.Words(), 2);
  // A binary file resets the counts but keeps the first characters.
  EXPECT_FALSE(t.ReadFromFile(dir.file("b.bin")));
  EXPECT_EQ(t.Lines(), 0);
  EXPECT_EQ(t.FirstChars(), "first words");
  t.Reset();
  EXPECT_EQ(t.FirstChars(), "first words");
  EXPECT_EQ(t.Tag, 7);
}

TEST(TextInfo, FifoIsNeverOpened) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe.txt").c_str(), 0600), 0);
  TTextInfo t;
  EXPECT_FALSE(t.ReadFromFile(dir.file("pipe.txt")));
}

// A text of random lines with every break kind, many-byte characters and
// characters outside the BMP, long enough to cross many read blocks.
// Without a mark, wide encodings are only recognised while no character puts
// a zero byte into the wrong column, so those texts leave out the astral
// characters (and the Latin-1 ones for UTF-32).
std::string RandomText(std::mt19937& rng, std::size_t bytes, bool withUnicodeBreaks, bool astral) {
  static const char* pieces[] = {"word", " ", "  ", "\t", "x.y", "!", "?", "\xC3\xA9",
                                 "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r\n", "\n", "\r", "abc"};
  static const char* unicodeBreaks[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\f", "\v", "\x15"};
  std::string s;
  while (s.size() < bytes) {
    if (withUnicodeBreaks && rng() % 50 == 0)
      s += unicodeBreaks[rng() % 6];
    else if (const char* p = pieces[rng() % 14]; astral || static_cast<unsigned char>(p[0]) < 0xC0)
      s += p;
  }
  return s;
}

// Every count of the streamed read equals the whole-text routines, in every
// encoding, with blocks that cut breaks, pairs and sequences in all places.
TEST(TextInfo, StreamedCountsEqualWholeTextCounts) {
  test::TempDir dir;
  std::mt19937 rng(7);
  const std::int32_t pages[] = {cpUTF8, cpUTF16LE, cpUTF16BE, cpUTF32LE, cpUTF7, cpWindows1252};
  for (int round = 0; round < 3; ++round) {
    for (std::int32_t cp : pages) {
      for (bool bom : {false, true}) {
        if (cp == cpWindows1252 && bom) continue;
        const bool wideWithoutMark = !bom && cp != cpUTF8 && cp != cpUTF7 && cp != cpWindows1252;
        std::string text = RandomText(rng, 150000 + rng() % 70000, round != 1, !wideWithoutMark);
        if (cp == cpWindows1252) text = DecodeText(EncodeText(text, cp, false), cp);
        const std::string bytes = EncodeText(text, cp, bom);
        const std::string path = dir.file("r.txt");
        test::WriteFile(path, bytes);
        SCOPED_TRACE(testing::Message() << "cp " << cp << " bom " << bom << " round " << round);
        std::int32_t detected;
        bool hasBOM;
        DetectFileCodePage(path, detected, hasBOM);
        const std::string whole = LoadTextFileWithCodePage(path, detected);
        TTextInfo t;
        ASSERT_TRUE(t.ReadFromFile(path));
        EXPECT_EQ(t.Encoding(), std::uint32_t(detected));
        EXPECT_EQ(t.BOM(), hasBOM);
        EXPECT_EQ(t.Chars(), std::int32_t(utf8::CountChars(whole)));
        EXPECT_EQ(t.Words(), CountWords(whole));
        const std::int32_t lb = DetectLineBreakType(whole);
        EXPECT_EQ(t.LineBreak(), std::uint32_t(lb));
        EXPECT_EQ(t.Lines(), AllBreaks(whole) + 1);
        EXPECT_EQ(t.FirstChars(), Trim(whole.substr(0, utf8::AdvanceChars(whole, 0, 150))));
      }
    }
  }
}

// Bytes the process read from files, as the kernel counts them.
std::uint64_t ProcessBytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST(TextInfo, BinaryGiantIsGivenUpAfterItsFirstBlock) {
  test::TempDir dir;
  const std::uint64_t kGiB = 1ull << 30;
  struct Fixture {
    const char* name;
    std::string head;
  } fixtures[] = {
      // NUL bytes everywhere: no encoding can make this text.
      {"sparse.bin", std::string("\x7F" "ELF\x02\x01\x01", 7)},
      // High bytes, invalid UTF-8 and a NUL: the detector decides at once.
      {"video.bin", std::string("\x1A\x45\xDF\xA3\x93\x42\x82\x88matroska\x00\x00\xFF\xFE\x80\x81", 22)},
  };
  for (auto& fx : fixtures) {
    SCOPED_TRACE(fx.name);
    std::string head = fx.head;
    for (int i = 0; i < 4096; ++i) head += char(0x80 + (i * 37) % 128);
    const std::string path = dir.file(fx.name);
    test::WriteFile(path, head);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kGiB)), 0);
    const std::uint64_t before = ProcessBytesRead();
    TTextInfo t;
    EXPECT_FALSE(t.ReadFromFile(path));
    EXPECT_EQ(t.Encoding(), 5u);
    EXPECT_EQ(t.LineBreak(), 4u);
    EXPECT_LT(ProcessBytesRead() - before, 1u << 20);
  }
}

TEST(TextInfo, BinaryCharacterFarIntoATextFileResetsTheCounts) {
  test::TempDir dir;
  std::string s;
  while (s.size() < 3u << 20) s += "some words on a line\n";
  s += '\x01';
  test::WriteFile(dir.file("late.txt"), s);
  TTextInfo t;
  EXPECT_FALSE(t.ReadFromFile(dir.file("late.txt")));
  EXPECT_EQ(t.Encoding(), 5u);
  EXPECT_EQ(t.Lines(), 0);
  EXPECT_EQ(t.Chars(), 0);
}

}  // namespace
}  // namespace qb
