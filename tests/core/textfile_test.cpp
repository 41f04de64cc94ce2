/*
 * Checks the text file layer from four sides: guessing a code page from bytes, decoding to UTF-8,
 * encoding back, and telling binary files from text. The table tests write byte strings to files
 * in a temporary directory and compare results with literals; where a call on bytes in memory
 * exists beside the one on files, such as DecodeText beside LoadTextFileWithCodePage, both must
 * give the same answer. Inputs longer than limits::kFileChunkBytes put characters and deciding
 * bytes across or behind the borders of read pieces. Random tests use fixed seeds, so a failure
 * repeats. At the end, iconv and Python serve as independent references for the tables and the
 * Unicode encodings.
 */
#include "core/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <random>
#include <string>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/errors.h"
#include "core/limits.h"
#include "core/utf8.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using namespace std::string_literals;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The full size is reserved first, because callers build texts of several chunks with it. An n of
// 0 gives an empty string.
std::string Repeat(const std::string& s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

// ---- Detection ------------------------------------------------------------------

TEST(Detection, MarksStatisticsAndUtf8Check) {
  // One number holds both expected answers: a found mark adds 100000 to the page, so 165001 means
  // UTF-8 with a mark. The s suffix matters on literals with zero bytes: "\xFF\xFE\0\0"s has four
  // bytes, while the plain literal would end at the first zero and test the UTF-16 mark instead.
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t withMark;  // DetectCodePageOfFile(.., true)
  } cases[] = {
      {"empty", "", 0},
      {"one byte", "\xE9", 0},
      {"utf8 mark alone", "\xEF\xBB\xBF", 165001},
      {"utf8 mark", "\xEF\xBB\xBFhi", 165001},
      {"utf7 mark", "+/v8-hi", 165000},
      {"utf7 mark 9", "+/v9", 165000},
      {"utf7 no mark", "+/vA", 0},
      {"utf32le mark alone", "\xFF\xFE\0\0"s, 112000},
      {"utf16le mark then A", "\xFF\xFE\x41\0"s, 101200},
      {"utf16le 3 bytes", "\xFF\xFE\x41", 101200},
      {"utf32be mark", "\0\0\xFE\xFF"s, 112001},
      {"utf16be mark", "\xFE\xFF\0A"s, 101201},
      {"utf-1", "\xF7\x64\x4C", 100100},
      {"scsu", "\x0E\xFE\xFF", 100101},
      {"bocu-1", "\xFB\xEE\x28", 100102},
      {"utf-ebcdic", "\xDD\x73\x66\x73", 100103},
      {"gb18030", "\x84\x31\x95\x33", 154936},
      {"utf16le two chars", "A\0B\0"s, 1200},
      {"utf16le one char", "A\0"s, 0},
      {"utf16be", "\0A\0B"s, 1201},
      {"utf32le", "A\0\0\0B\0\0\0"s, 12000},
      {"utf32be", "\0\0\0A\0\0\0B"s, 12001},
      {"ascii", "plain text\r\n", 0},
      {"zeros everywhere", "\0\0\0\0\0\0\0\0"s, 0},
      {"utf8", "h\xC3\xA9llo \xE2\x82\xAC", 65001},
      {"overlong passes", "a\xC0\x80", 65001},
      {"encoded surrogate passes", "a\xED\xA0\x80", 65001},
      {"lead F7 passes", "a\xF7\x80\x80\x80", 65001},
      {"lead F8 fails", "a\xF8\x80\x80\x80", 1},
      {"cut off at the end", "abc\xC3", 1},
      {"latin1", "caf\xE9!", 1},
      // Zero bytes are counted up to the first high byte beyond index 750.
      {"high byte at 900 after utf16 zeros", Repeat("a\0"s, 450) + "\xE9" + "x", 1200},
      {"high byte at 751 stops the count", Repeat("ab", 375) + "x\xE9" + Repeat("a\0"s, 10), 1},
      {"high byte at 750 does not", Repeat("ab", 375) + "\xE9" + "x" + Repeat("a\0"s, 10), 1200},
      {"high byte at 900, no zeros", Repeat("x", 900) + "\xE9" + "x", 1},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = dir.file("d.txt");
    WriteFile(f, c.bytes);
    // Takes the mark flag off again: 165001 becomes 65001 and 101200 becomes 1200, while plain
    // results such as 1 and 0 stay as they are.
    std::int32_t plain = c.withMark >= 100000 ? c.withMark - 100000 : c.withMark;
    EXPECT_EQ(DetectCodePageOfFile(f, true), c.withMark);
    EXPECT_EQ(DetectCodePageOfFile(f, false), plain);
    EXPECT_EQ(DetectCodePageOfBytes(c.bytes, true), c.withMark);
    // Both start with values that would fail: no case expects page -1, and true is wrong for each
    // case without a mark. A call that leaves its outputs untouched is therefore noticed.
    std::int32_t cp = -1;
    bool bom = true;
    EXPECT_TRUE(DetectFileCodePage(f, cp, bom));
    EXPECT_EQ(cp, plain);
    EXPECT_EQ(bom, c.withMark >= 100000);
  }
}

TEST(Detection, LongFilesAcrossChunks) {
  TempDir dir;
  std::string f = dir.file("big.txt");
  // Valid UTF-8 up to far beyond the first chunk, then one broken byte.
  std::string text = Repeat("z\xC3\xA9 ", 100000);
  // The repeated piece has 4 bytes, so the file holds 400000 bytes of valid UTF-8.
  WriteFile(f, text);
  EXPECT_EQ(DetectCodePageOfFile(f, false), 65001);
  // E9 opens a three-byte sequence that never continues. This one byte at the very end must turn
  // the answer from 65001 to 1, so detection may not settle on UTF-8 before it has seen the end of
  // the file.
  WriteFile(f, text + "\xE9");
  EXPECT_EQ(DetectCodePageOfFile(f, false), 1);
  // A sequence split by the chunk boundary is still whole.
  std::string split = Repeat("a", limits::kFileChunkBytes - 1) + "\xC3\xA9";
  // C3 is the last byte of the first chunk and A9 the first of the second. A check that started
  // afresh with each chunk would see two broken sequences and answer 1.
  WriteFile(f, split);
  EXPECT_EQ(DetectCodePageOfFile(f, false), 65001);
  // Seven-bit text with UTF-16 zero pattern over several chunks.
  WriteFile(f, Repeat("a\0"s, limits::kFileChunkBytes + 11));
  // The file has 2 * (kFileChunkBytes + 11) bytes and so reaches into a third chunk.
  EXPECT_EQ(DetectCodePageOfFile(f, false), 1200);
}

// A path that is missing or is no regular file gives a neutral result instead of an exception:
// page 0, empty text, not binary. The next test holds the other half of this rule, where a regular
// file that cannot be read raises FileError.
TEST(Detection, MissingAndNonRegularFiles) {
  TempDir dir;
  EXPECT_EQ(DetectCodePageOfFile(dir.file("missing"), true), 0);
  EXPECT_EQ(DetectCodePageOfFile(dir.path(), true), 0);
  EXPECT_EQ(LoadTextFile(dir.file("missing")), "");
  EXPECT_EQ(LoadTextFile(dir.path()), "");
  EXPECT_EQ(LoadTextFileWithCodePage(dir.file("missing"), 65001), "");
  EXPECT_FALSE(IsBinaryFile(dir.file("missing")));
  EXPECT_FALSE(IsBinaryFile(""));

  // A FIFO without a writer would block a plain open or read forever.
  std::string fifo = dir.file("fifo");
  // An assertion that ends the test, since without the FIFO the calls below would merely repeat
  // the missing-file case. Mode 0600 lets the owner read it, so permissions are not what turns it
  // away.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(IsBinaryFile(fifo));
  EXPECT_EQ(DetectCodePageOfFile(fifo, true), 0);
  EXPECT_EQ(LoadTextFile(fifo), "");
  EXPECT_EQ(LoadTextFileWithCodePage(fifo, 1252), "");
  // This device delivers zero bytes without end. Reading even one would make the answer true, so
  // false shows that it is turned down by its file type, before its content counts.
  EXPECT_FALSE(IsBinaryFile("/dev/zero"));
  EXPECT_EQ(LoadTextFile("/dev/zero"), "");
}

TEST(Detection, UnreadableFileRaises) {
  // A regular file whose read fails: reading the process's own memory at
  // offset 0 gives an I/O error, also for root.
  EXPECT_THROW(LoadTextFile("/proc/self/mem"), FileError);
  // Each entry point that reads content is tried, so that none of them passes a failed read off as
  // an empty file.
  EXPECT_THROW(LoadTextFileWithCodePage("/proc/self/mem", 65001), FileError);
  EXPECT_THROW(DetectCodePageOfFile("/proc/self/mem", false), FileError);
  EXPECT_THROW(IsBinaryFile("/proc/self/mem"), FileError);
  TempDir dir;
  // Another user must be able to pass through the directory, or the path would be refused before
  // the mode of the file itself comes into play.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string f = dir.file("locked.txt");
  WriteFile(f, "text");
  // Mode 0 takes the read right from the owner as well.
  chmod(f.c_str(), 0);
  // Root opens every file: try as an unprivileged user.
  const auto raises = [](auto&& call) {
    // Only FileError counts as the expected outcome; an exception of another type leaves the
    // lambda. With the && below, the detection call is tried only after the loading call has
    // raised.
    try {
      call();
    } catch (const FileError&) {
      return true;
    }
    return false;
  };
  EXPECT_TRUE(test::RunUnprivileged([&] {
    return raises([&] { LoadTextFile(f); }) && raises([&] { DetectCodePageOfFile(f, false); });
  }));
}

// ---- Reading -----------------------------------------------------------------------

TEST(Reading, EveryCodePage) {
  // Literals are split where a hex digit follows an escape: "\xFEA" would be read as one oversized
  // escape, so the case writes "\xFE" "A". The table also fixes two replacements that are easily
  // mixed up: a lone UTF-16 half becomes U+FFFD, while a UTF-32 unit that is a surrogate or too
  // large, such as 00110000, becomes "?".
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t cp;
    // Expected UTF-8. For "A+ImIDkQ." the six base64 characters carry 36 bits: the units 2262 and
    // 0391, with 4 bits left over that vanish. For pages that pass bytes through, such as 54936 or
    // an unknown id, it equals the input and need not be valid UTF-8.
    std::string text;
  } cases[] = {
      {"utf16le mark skipped", "\xFF\xFE" "A\0\xE9\0"s, 1200, "A\xC3\xA9"},
      {"utf16le no mark", "A\0B\0"s, 1200, "AB"},
      {"utf16le odd byte ignored", "A\0B"s, 1200, "A"},
      {"utf16le mark and one byte", "\xFF\xFE" "A", 1200, ""},
      {"utf16le pair", "\x3D\xD8\x00\xDE"s, 1200, "\xF0\x9F\x98\x80"},
      {"utf16le lone high", "\x3D\xD8" "A\0"s, 1200, "\xEF\xBF\xBD" "A"},
      {"utf16le lone low", "\x00\xDE"s, 1200, "\xEF\xBF\xBD"},
      {"utf16be past a zero unit", "\xFE\xFF\0A\0\0\0B"s, 1201, "A\0B"s},
      {"utf16be pair", "\xD8\x3D\xDE\x00"s, 1201, "\xF0\x9F\x98\x80"},
      {"utf32le mark alone", "\xFF\xFE\0\0"s, 12000, ""},
      {"utf32le one char", "\xFF\xFE\0\0\xAC\x20\0\0"s, 12000, "\xE2\x82\xAC"},
      {"utf32le too large", "\xFF\xFE\0\0\0\0\x11\0"s, 12000, "?"},
      {"utf32le surrogate", "\0\xD8\0\0"s, 12000, "?"},
      {"utf32le partial unit", "A\0\0\0B\0"s, 12000, "A"},
      {"utf32be", "\0\0\xFE\xFF\0\x01\xF6\x00\0\0\0A"s, 12001, "\xF0\x9F\x98\x80" "A"},
      {"utf7 mark skipped", "+/v8-Hi", 65000, "Hi"},
      {"utf7 mark without dash kept", "+/v8 x", 65000, "\xEF\xBB\xBF x"},
      {"utf7 text", "A+ImIDkQ.", 65000, "A\xE2\x89\xA2\xCE\x91."},
      {"utf7 ansi", "1 +- 1", 64999, "1 + 1"},
      {"utf8 mark skipped", "\xEF\xBB\xBFok", 65001, "ok"},
      {"utf8 invalid kept", "a\xE9", 65001, "a\xE9"},
      {"utf8 bom page", "\xEF\xBB\xBFok", 65002, "ok"},
      {"ascii page is latin-1", "\xE9\x80", 0, "\xC3\xA9\xC2\x80"},
      {"latin-1", "\xFF", 88591, "\xC3\xBF"},
      {"ansi", "\x80 \x9F", 1, "\xE2\x82\xAC \xC5\xB8"},
      {"ansi 7-bit unchanged", "plain\x01", 1, "plain\x01"},
      {"1250", "\x8A\xB9", 1250, "\xC5\xA0\xC4\x85"},
      {"1251", "\xC0\xFF", 1251, "\xD0\x90\xD1\x8F"},
      {"1252", "\xE9\x99", 1252, "\xC3\xA9\xE2\x84\xA2"},
      {"1253", "\xC1\xF9", 1253, "\xCE\x91\xCF\x89"},
      {"8859-2", "\xB3\xE6", 88592, "\xC5\x82\xC4\x87"},
      {"1252 hole", "\x81", 1252, "\xC2\x81"},
      {"1253 hole above 9F", "\xAA", 1253, "\xEF\xBF\xBD"},
      {"gb18030 unchanged", "\x84\x31\x95\x33\xE9", 54936, "\x84\x31\x95\x33\xE9"},
      {"auto id unchanged", "\xFF\xFEx", 2, "\xFF\xFEx"},
      {"unknown id unchanged", "\xE9", 4242, "\xE9"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = dir.file("r.txt");
    WriteFile(f, c.bytes);
    EXPECT_EQ(LoadTextFileWithCodePage(f, c.cp), c.text);
    EXPECT_EQ(DecodeText(c.bytes, c.cp), c.text);
  }
}

// Long texts: a mismatch reports its first differing byte, not both texts.
testing::AssertionResult SameText(const std::string& got, const std::string& want) {
  if (got == want) return testing::AssertionSuccess();
  // If one text is the beginning of the other, the loop stops at the shorter length: "abc" against
  // "abcd" reports lengths 3 and 4 and byte 3.
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return testing::AssertionFailure() << "lengths " << got.size() << " and " << want.size()
                                     << ", first difference at byte " << i;
}

// Files are decoded as they are read: units, surrogate pairs and UTF-7
// runs cut by the end of a read piece must come out whole. Shifting the
// text by a few bytes moves every cut to another place.
TEST(Reading, UnitsCutBetweenReadPieces) {
  // The pieces cover UTF-8 lengths from one to four bytes, a character that needs a surrogate
  // pair, and "+" and "-", which have a meaning of their own in UTF-7.
  std::string base;
  const char* pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "+", "-", " ",
                          "\r\n", "\xCE\xA9x"};
  std::mt19937 rng(31);
  while (base.size() < 3 * limits::kFileChunkBytes)
    base += pieces[rng() % std::size(pieces)];
  TempDir dir;
  const std::string f = dir.file("cut.txt");
  for (std::int32_t cp : {1200, 1201, 12000, 12001, 64999, 65000, 65001, 1252}) {
    // One "x" takes one byte in UTF-8, two in UTF-16 and four in UTF-32. Shifts 0 to 3 thus bring
    // a cut to each place inside a four-byte UTF-8 character. The parity of the shift also decides
    // whether a mark is asked for.
    for (std::size_t shift = 0; shift < 4; ++shift) {
      SCOPED_TRACE(testing::Message() << cp << " shift " << shift);
      std::string text = std::string(shift, 'x') + base;
      if (cp == 65000) text = StrReplaceAll(text, "\xF0\x9F\x98\x80", "?");  // written as "?"
      // Windows-1252 has neither the emoji nor the Greek letter, so the expected text gets their
      // "?" beforehand; the accented e and the euro sign stay, as the page has them. Only then can
      // the text come back exactly.
      if (cp == 1252) text = StrReplaceAll(StrReplaceAll(text, "\xF0\x9F\x98\x80", "?"), "\xCE\xA9", "?");
      // (A UTF-7 mark followed by a shifted character is read as U+FEFF.)
      const std::string bytes = EncodeText(text, cp, shift % 2 == 0 && cp != 65000);
      WriteFile(f, bytes);
      ASSERT_PRED2(SameText, LoadTextFileWithCodePage(f, cp), text);
      ASSERT_PRED2(SameText, DecodeText(bytes, cp), text);
      // Detection sees the mark, or the bytes tell the page by themselves.
      const std::int32_t detected = DetectCodePageOfBytes(bytes, false);
      // Page 1 is read as Windows-1252, hence the second condition. Where the bytes suggest some
      // other page, as UTF-7 without a mark may, LoadTextFile decodes by that page and its text
      // cannot be compared.
      if (detected == cp || (cp == 1252 && detected == 1)) {
        ASSERT_PRED2(SameText, LoadTextFile(f), text);
      }
    }
  }
  // A lone high half at the very end, after several pieces.
  const std::string wide = EncodeText(base, 1200, false);
  // 3D D8 is the high half D83D. Whether a low half follows is unknown until the file ends, and
  // then the half must still come out as U+FFFD instead of being lost.
  WriteFile(f, wide + "\x3D\xD8"s);
  EXPECT_PRED2(SameText, LoadTextFileWithCodePage(f, 1200), base + "\xEF\xBF\xBD");
  WriteFile(f, wide + "\x3D"s);  // an odd last byte is ignored
  EXPECT_PRED2(SameText, LoadTextFileWithCodePage(f, 1200), base);
}

// No page is passed here, so each result hangs on detection. FF FE 00 00 has to be taken as the
// UTF-32 mark, since as a UTF-16 mark it would leave a zero character in the text. In "caf\xE9
// \x80" the E9 has no continuation byte, which gives page 1, and there 80 is the euro sign.
TEST(Reading, LoadTextFileDetectsThenDecodes) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"\xE9", "\xC3\xA9"},  // one byte: ASCII page, read as Latin-1
      {"\xEF\xBB\xBF", ""},
      {"\xFF\xFE\0\0"s, ""},
      {"\xFF\xFE\x41\0"s, "A"},
      {"A\0B\0"s, "AB"},
      {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},  // ANSI: Windows-1252
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::string f = dir.file("l.txt");
    WriteFile(f, c.bytes);
    EXPECT_EQ(LoadTextFile(f), c.text) << c.bytes;
  }
}

// ---- Writing ---------------------------------------------------------------------

TEST(Writing, EveryCodePage) {
  struct Case {
    const char* name;
    std::string text;
    std::int32_t cp;
    // Asks for a mark, which only some pages have: 1200 writes FF FE and 65000 writes "+/v8-",
    // while 0, 1, 1252, 64999 and 5 ignore the wish.
    bool bom;
    std::string bytes;
  } cases[] = {
      {"ascii", "\xC3\xA9", 0, true, "??"},
      {"ascii 4-byte char", "\xF0\x9F\x98\x80!", 0, false, "???" "?!"},
      {"1252", "\xC3\xA9", 1252, true, "\xE9"},
      // Windows-125x pages write "?" for what they lack, as the 8859 pages do.
      {"1251 lacks e-acute", "\xC3\xA9", 1251, false, "?"},
      {"1252 lacks cyrillic", "\xD0\x90" "b", 1252, false, "?b"},
      {"1253", "\xCE\x91\xE2\x82\xAC", 1253, false, "\xC1\x80"},
      {"1250", "\xC5\xA0", 1250, false, "\x8A"},
      {"ansi", "\xE2\x82\xAC\xD0\x90", 1, false, "\x80?"},
      {"ansi 7-bit", "plain", 1, true, "plain"},
      {"1252 hole back to its byte", "\xC2\x81", 1252, false, "\x81"},
      {"1252 invalid byte as latin-1", "\xE9", 1252, false, "\xE9"},
      {"latin-1", "\xC3\xA9\xE2\x82\xAC", 88591, false, "\xE9?"},
      {"latin-2", "\xC5\x82\xC3\xA9\xC3\xA8", 88592, false, "\xB3\xE9?"},
      {"utf16le bom", "A", 1200, true, "\xFF\xFE" "A\0"s},
      {"utf16le pair", "\xF0\x9F\x98\x80", 1200, false, "\x3D\xD8\x00\xDE"s},
      {"utf16be past zero", "A\0B"s, 1201, true, "\xFE\xFF\0A\0\0\0B"s},
      // UTF-32 goes on past U+0000 and writes invalid bytes as Latin-1.
      {"utf32le past zero", "A\0B"s, 12000, false, "A\0\0\0\0\0\0\0B\0\0\0"s},
      {"utf32le invalid byte", "\xE9", 12000, true, "\xFF\xFE\0\0\xE9\0\0\0"s},
      {"utf32be", "\xE2\x82\xAC", 12001, true, "\0\0\xFE\xFF\0\0\x20\xAC"s},
      {"utf7 plus", "a+b", 64999, true, "a+-b"},
      {"utf7 ends shifted", "a\xC3\xA9", 65000, false, "a+AOk"},
      {"utf7 dash before base64", "\xC3\xA9" "a", 65000, false, "+AOk-a"},
      {"utf7 no dash before period", "\xC3\xA9.", 65000, false, "+AOk."},
      {"utf7 mark", "Hi", 65000, true, "+/v8-Hi"},
      {"utf7 ansi keeps pairs", "\xF0\x90\x80\x80", 64999, false, "+2ADcAA"},
      {"utf7 replaces from U+10000", "\xF0\x90\x80\x80", 65000, false, "?"},
      {"utf8 bom", "x", 65001, true, "\xEF\xBB\xBFx"},
      {"utf8 bom page without bom", "x", 65002, false, "x"},
      {"binary page unchanged", "\xC3\xA9", 5, true, "\xC3\xA9"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = dir.file("w.txt");
    // The fourth argument is the append flag. With false, w.txt is replaced, so no case sees bytes
    // left by the one before.
    EXPECT_TRUE(SaveTextFile(c.text, f, c.cp, false, c.bom));
    EXPECT_EQ(ReadFile(f), c.bytes);
    EXPECT_EQ(EncodeText(c.text, c.cp, c.bom), c.bytes);
  }
}

TEST(Writing, AppendReplaceAndFolders) {
  TempDir dir;
  std::string f = dir.file("a/b/c.txt");
  EXPECT_TRUE(SaveTextFile("abc", f, 65001, false, false));  // creates a/ and a/b/
  EXPECT_EQ(ReadFile(f), "abc");
  EXPECT_TRUE(SaveTextFile("d", f, 65001, true, false));
  EXPECT_EQ(ReadFile(f), "abcd");
  // The mark is written whenever asked for, also in the middle of a file.
  EXPECT_TRUE(SaveTextFile("e", f, 65001, true, true));
  EXPECT_EQ(ReadFile(f), "abcd\xEF\xBB\xBF" "e");
  EXPECT_TRUE(SaveTextFile("new", f, 1252, false, false));
  // The old content had 8 bytes, "abcd", the mark and "e". A save that overwrote without cutting
  // the file would leave 5 of them behind the new text.
  EXPECT_EQ(ReadFile(f), "new");
  // Appending to a file that does not exist yet creates it.
  EXPECT_TRUE(SaveTextFile("x", dir.file("fresh.txt"), 65001, true, false));
  EXPECT_EQ(ReadFile(dir.file("fresh.txt")), "x");
  // An empty text without a mark still has to leave a file behind, of zero length.
  EXPECT_TRUE(SaveTextFile("", dir.file("empty.txt"), 1200, false, false));
  EXPECT_TRUE(std::filesystem::exists(dir.file("empty.txt")));
  EXPECT_EQ(ReadFile(dir.file("empty.txt")), "");

  // A folder in the way, or a file where a folder should be.
  EXPECT_FALSE(SaveTextFile("x", dir.file("a"), 65001, false, false));
  // A save that cannot succeed returns false and must not touch what stands in its way: the folder
  // here, and below the text file that is used as if it were a folder.
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("a")));
  EXPECT_FALSE(SaveTextFile("x", f + "/under-a-file.txt", 65001, false, false));
  EXPECT_EQ(ReadFile(f), "new");
}

// Each text holds only characters its page can write, because a "?" would not turn back. That is
// why 64999 has the emoji and 65000 does not. The UTF-16 and UTF-32 texts carry a zero character
// near the end, which must not cut them short.
TEST(Writing, RoundTripThroughEveryWritablePage) {
  struct Case {
    std::int32_t cp;
    std::string text;
  } cases[] = {
      {1200, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\r\n\0x"s},
      {1201, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\r\n\0x"s},
      {12000, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\r\n\0x"s},
      {12001, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\r\n\0x"s},
      {64999, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80 a+b-c ~\\ !#"},
      {65000, "Gr\xC3\xBC\xC3\x9F" "e a+b-c ~\\ !#"},
      {65001, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"},
      {1250, "\xC5\xBD" "lu\xC5\xA5ou\xC4\x8Dk\xC3\xBD"},
      {1251, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {1252, "\xC2\xA1" "Caf\xC3\xA9 \xE2\x82\xAC 5!"},
      {1253, "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
      {88591, "\xC3\x80 \xC3\xBF"},
      {88592, "\xC5\x81\xC3\xB3\xC4\x91"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // The loaded text has to be the same in both runs: a mark that the save puts in front must be
    // skipped by the load and not show up as U+FEFF.
    for (bool bom : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.cp << (bom ? " bom" : ""));
      std::string f = dir.file("rt.txt");
      ASSERT_TRUE(SaveTextFile(c.text, f, c.cp, false, bom));
      EXPECT_EQ(LoadTextFileWithCodePage(f, c.cp), c.text);
    }
  }
}

// ---- UTF-16 and UTF-7 helpers -----------------------------------------------------------

TEST(WideHelpers, SwapCodePointAndConversions) {
  // The swap works in place on each unit, so 0041 becomes 4100. The s suffix keeps the units from
  // the zero onward in the string.
  std::u16string w = u"A\0B"s;
  SwapWideByteOrder(w);
  EXPECT_EQ(w, (std::u16string{0x4100, 0x0000, 0x4200}));  // the unit after zero too

  // Above FFFF a pair is built from the code less 10000 hex: 10FFFF leaves FFFFF, whose two halves
  // of ten bits are both 3FF, giving DBFF and DFFF. Surrogate codes and values past 10FFFF have no
  // such form and become "?".
  struct Case {
    std::uint32_t code;
    std::u16string wide;
  } cases[] = {
      {0x41, u"A"},          {0, std::u16string(1, u'\0')}, {0xFFFF, u"\xFFFF"},
      {0x10000, u"\xD800\xDC00"}, {0x10FFFF, u"\xDBFF\xDFFF"}, {0x110000, u"?"},
      {0xD800, u"?"},        {0xDFFF, u"?"},
  };
  for (const auto& c : cases) EXPECT_EQ(CodePointToWide(c.code), c.wide) << c.code;

  // E9 is not followed by a continuation byte and is read as Latin-1, U+00E9. Decoding must go on
  // at the very next byte, F0, or the emoji behind it would be lost.
  EXPECT_EQ(UTF8ToWide("a\xE9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
  EXPECT_EQ(WideToUTF8(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
  // A low half before a high half is no pair, so the two are replaced one by one.
  EXPECT_EQ(WideToUTF8(std::u16string{0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(WideHelpers, UTF7EncodeAndDecode) {
  // U+00E9 shows the bit packing: its 16 bits split into 000000, 001110 and 1001, the last filled
  // up to 100100, which gives "AOk". The run is closed with "-" only if the next character could
  // be mistaken for part of it or for its end: "a" and "-" need that, "." and a space do not.
  struct Enc {
    std::u16string wide;
    std::string utf7;
  } enc[] = {
      {u"", ""},
      {u"+", "+-"},
      {u"a+b", "a+-b"},
      {u"\u00E9", "+AOk"},
      {u"\u00E9a", "+AOk-a"},
      {u"\u00E9-", "+AOk--"},
      {u"\u00E9.", "+AOk."},
      {u"\u00E9 ", "+AOk "},
      {u"~\\", "+AH4AXA"},
      {u"!\"#$%&*;<=>@[]^_`{|}", "!\"#$%&*;<=>@[]^_`{|}"},
      {u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!"},
      {u"\u65E5\u672C\u8A9E", "+ZeVnLIqe"},
      {u"\u00E9+", "+AOkAKw"},  // a plus inside a run stays in the run
      {std::u16string(1, u'\0'), "+AAA"},
  };
  for (const auto& c : enc) {
    EXPECT_EQ(WideToUTF7(c.wide), c.utf7);
    EXPECT_EQ(UTF7ToWide(c.utf7), c.wide) << c.utf7;
  }
  // These are tested in the decoding direction alone, since the encoder may choose another
  // spelling: it writes "+AOk" where "+AOk-" is read here. A byte from 80 up, such as E9, ends a
  // run and stands for the character of the same value.
  struct Dec {
    std::string utf7;
    std::u16string wide;
  } dec[] = {
      {"+-", u"+"},
      {"+AOk-", u"\u00E9"},
      {"+AOk-x", u"\u00E9x"},
      {"+!", u"!"},  // an empty run that ends without "-" leaves nothing
      {"+AOk\xE9", u"\u00E9\u00E9"},
      {"\xFF", u"\u00FF"},
      {"+AOkA", u"\u00E9"},  // leftover bits are dropped
      {"a+", u"a"},
      {"+ZeVnLIqe-", u"\u65E5\u672C\u8A9E"},
  };
  for (const auto& c : dec) EXPECT_EQ(UTF7ToWide(c.utf7), c.wide) << c.utf7;
}

// ---- Binary test ---------------------------------------------------------------------

TEST(BinaryTest, TableOfFixtures) {
  // The verdict concerns decoded characters, not raw bytes. In "utf16le no mark" the first two
  // bytes form the unit 6261 and the zeros belong to the letters after it, so the file is text. In
  // the UTF-7 case each byte is printable, yet "+AAE-" decodes to U+0001, so the file is binary.
  struct Case {
    const char* name;
    std::string bytes;
    bool binary;
  } cases[] = {
      {"text", "line\r\nline\ttab\f\v\x15\x1A", false},
      {"zero byte", "text\0text"s, true},
      {"control byte", "text\x01", true},
      {"utf16le text", "\xFF\xFE" "a\0\r\0\n\0"s, false},
      {"utf16le no mark", "ab"s + "a\0b\0c\0"s, false},
      {"utf16le control unit", "\xFF\xFE" "a\0\x02\0"s, true},
      {"utf16be control unit", "\xFE\xFF\0a\0\x02"s, true},
      {"utf32le text", "\xFF\xFE\0\0" "a\0\0\0"s, false},
      {"utf32be control", "\0\0\xFE\xFF\0\0\0\x03"s, true},
      {"utf8 mark with control", "\xEF\xBB\xBF" "a\x04", true},
      {"utf7 shifted control", "+/v8-a+AAE-", true},
      {"utf7 text", "+/v8-a+AOk-", false},
      {"latin1 text", "caf\xE9", false},
      {"one zero byte", "\0"s, true},
      {"empty", "", false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = dir.file("b.bin");
    WriteFile(f, c.bytes);
    EXPECT_EQ(IsBinaryFile(f), c.binary);
    // Loading the file and then searching the text must lead to the same verdict as the direct
    // test of the file.
    EXPECT_EQ(HasBinaryChars(LoadTextFile(f)), c.binary);
  }
}

// The streamed test must answer exactly as loading the whole text would.
TEST(BinaryTest, AgreesWithLoadingWholeTextOnRandomFiles) {
  std::mt19937 rng(20240611);
  const std::string prefixes[] = {"",         "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF",
                                  "\xFF\xFE\0\0"s, "\0\0\xFE\xFF"s, "+/v8-", "+/v8"};
  // Mixes characters that text may hold (tab, 15, 1A), others that make a file binary (01 and
  // zero), high bytes that form UTF-8 together or break it alone, and the characters UTF-7 gives a
  // meaning to.
  const std::string alphabet = "aZ \r\n\t\x01\x1A\x15\x80\xC3\xA9\xE9+-/"s + "\0"s;
  TempDir dir;
  std::string f = dir.file("r.bin");
  for (int i = 0; i < 600; ++i) {
    std::string bytes = prefixes[rng() % std::size(prefixes)];
    std::size_t len = rng() % 40;
    // Some files run past the first streaming chunk.
    if (i % 50 == 0) len = limits::kFileChunkBytes + rng() % 5000;
    int mode = rng() % 3;  // 0: mixed, 1: text-like, 2: UTF-16-like
    for (std::size_t k = 0; k < len; ++k) {
      char ch = alphabet[rng() % alphabet.size()];
      // In text-like files 63 of 64 binary characters are turned into "x". Many of these files
      // stay text, while some hold a lone binary character that both ways must find.
      if (mode == 1 && (ch == '\x01' || ch == '\0') && rng() % 64) ch = 'x';
      // Each pair is a character followed by zero, as in little-endian UTF-16. The index picks "a"
      // or "b" three times out of four, otherwise 01 or a carriage return, so both verdicts can
      // occur.
      if (mode == 2) ch = (k % 2) ? '\0' : "ab\x01\r"[rng() % 4 ? rng() % 2 : 2 + rng() % 2];
      bytes += ch;
    }
    WriteFile(f, bytes);
    ASSERT_EQ(IsBinaryFile(f), HasBinaryChars(LoadTextFile(f))) << "file " << i;
  }
}

TEST(BinaryTest, BinaryCharacterAfterTheFirstChunk) {
  TempDir dir;
  std::string f = dir.file("late.bin");
  // ANSI text decided early, binary byte far behind.
  std::string ansi = "caf\xE9 " + Repeat("text ", limits::kFileChunkBytes / 2);
  // About two and a half chunks long: "text " has 5 bytes and is repeated for half the chunk size.
  // The byte 02 added below therefore lies far behind the E9 that settles the page.
  WriteFile(f, ansi);
  EXPECT_FALSE(IsBinaryFile(f));
  WriteFile(f, ansi + "\x02");
  EXPECT_TRUE(IsBinaryFile(f));
  // UTF-16 with a mark: a control unit in the third chunk.
  std::string wide = "\xFF\xFE" + Repeat("a\0"s, limits::kFileChunkBytes + 7);
  // The zeros are the high bytes of UTF-16 units and must not count as binary in later chunks
  // either, where the mark is no longer in view.
  WriteFile(f, wide);
  EXPECT_FALSE(IsBinaryFile(f));
  WriteFile(f, wide + "\x07\0"s);
  EXPECT_TRUE(IsBinaryFile(f));
}

// ---- Outside oracles ----------------------------------------------------------------------

struct Table {
  const char* iconvName;
  std::int32_t cp;
};
// The last row compares page 1 with CP1252 as well, because ANSI text is read by that table.
const Table kTables[] = {{"CP1250", 1250},     {"CP1251", 1251},     {"CP1252", 1252},
                         {"CP1253", 1253},     {"ISO-8859-1", 88591}, {"ISO-8859-2", 88592},
                         {"CP1252", 1}};

// Every byte 80-FF of every own table against iconv. Slots iconv rejects
// are undefined in the page: 80-9F read as the C1 control of that value,
// A0-FF as U+FFFD.
TEST(Oracle, SingleByteTablesMatchIconv) {
  QB_REQUIRE_TOOL("iconv");
  TempDir dir;
  std::string in;
  // Each byte gets a line of its own, so one that iconv drops cannot shift those after it: byte b
  // is found at index b - 0x80, E9 for instance at 105. The counter is an int because an 8-bit
  // type could never exceed FF and end the loop.
  for (int b = 0x80; b <= 0xFF; ++b) {
    in += char(b);
    in += '\n';
  }
  WriteFile(dir.file("in"), in);
  for (const auto& t : kTables) {
    SCOPED_TRACE(t.iconvName);
    // -c drops undefined bytes, leaving their line empty.
    std::string out = test::RunCommand("iconv -c -f " + std::string(t.iconvName) +
                                       " -t UTF-8 " + test::ShellQuote(dir.file("in")));
    TStrArray lines;
    Explode(lines, "\n", out);
    // 128 lines, and one empty piece after the last line feed.
    ASSERT_EQ(lines.size(), 129u);
    int undefined = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string byte(1, char(b));
      const std::string expected = lines[b - 0x80];
      std::string ours = DecodeText(byte, t.cp);
      if (expected.empty()) {
        ++undefined;
        EXPECT_EQ(ours, b < 0xA0 ? utf8::Encode(char32_t(b)) : "\xEF\xBF\xBD") << std::hex << b;
      } else {
        EXPECT_EQ(ours, expected) << std::hex << b;
      }
      // Writing gives the byte back for every slot that is not U+FFFD.
      if (ours != "\xEF\xBF\xBD") {
        // This also covers undefined slots below A0: 81 in page 1252 reads as U+0081 and is
        // written as 81 again. U+FFFD is left out because several bytes share it and it cannot
        // tell which one it came from.
        EXPECT_EQ(EncodeText(ours, t.cp, false), byte) << std::hex << b;
      }
    }
    // Fixes the number of holes per page, so that an iconv that drops defined bytes is noticed
    // rather than taken as the reference. Page 1252, for example, lacks 81, 8D, 8F, 90 and 9D.
    const int expectUndefined = t.cp == 1250 ? 5 : t.cp == 1251 ? 1 : t.cp == 1253 ? 17
                                : (t.cp == 1252 || t.cp == 1) ? 5 : 0;
    EXPECT_EQ(undefined, expectUndefined);
  }
}

// Draws 0 to maxChars characters from four ranges of equal chance, so that short and long UTF-8
// forms all turn up often. With bmpOnly the last range stays below 10000 hex; otherwise it runs
// from there to 10FFFF.
std::string RandomText(std::mt19937& rng, std::size_t maxChars, bool bmpOnly) {
  std::string s;
  std::size_t n = rng() % (maxChars + 1);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c;
    switch (rng() % 4) {
      case 0: c = 0x20 + rng() % 0x5F; break;  // printable ASCII, "+" and "-" included
      case 1: c = rng() % 0x800; break;
      case 2: c = rng() % 0x10000; break;
      default: c = bmpOnly ? rng() % 0x10000 : 0x10000 + rng() % 0x100000; break;
    }
    // Surrogate codes are no characters, and Python's strict UTF-8 decoder would refuse the whole
    // file over one of them.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    utf8::Append(s, c);
  }
  return s;
}

// Random texts written by us and read by Python's codecs, and the other way,
// for every codec in one Python run.
struct PythonCodec {
  const char* codec;
  std::int32_t cp;
  // Set for 65000, which writes "?" for characters above U+FFFF, so that a text containing them
  // would not come back.
  bool bmpOnly;
};

TEST(Oracle, UnicodePagesRoundTripWithPython) {
  QB_REQUIRE_TOOL("python3");
  // Python closes every UTF-7 run with "-" and writes pairs above U+FFFF;
  // our writer drops the "-" where it may, and 64999 keeps the pairs.
  const PythonCodec codecs[] = {{"utf-16-le", 1200, false}, {"utf-16-be", 1201, false},
                                {"utf-32-le", 12000, false}, {"utf-32-be", 12001, false},
                                {"utf-7", 64999, false},     {"utf-7", 65000, true}};
  const int kTexts = 150;
  std::mt19937 rng(4711);
  TempDir dir;
  // The texts stay in memory as the reference, indexed by codec and number, because the results
  // are compared only after the single Python run.
  std::vector<std::vector<std::string>> texts(std::size(codecs));
  std::string list;
  for (std::size_t k = 0; k < std::size(codecs); ++k) {
    // The position of a name in this list is the k that Python counts, and the file names start
    // with it: "4-17.ours" is text 17 in the codec at index 4. Both sides must keep the same
    // order.
    list += std::string(codecs[k].codec) + "\n";
    for (int i = 0; i < kTexts; ++i) {
      texts[k].push_back(RandomText(rng, 60, codecs[k].bmpOnly));
      std::string base = dir.file(std::to_string(k) + "-" + std::to_string(i));
      WriteFile(base + ".ours", EncodeText(texts[k].back(), codecs[k].cp, false));
      WriteFile(base + ".txt", texts[k].back());
    }
  }
  WriteFile(dir.file("codecs"), list);
  // For each text Python decodes our bytes into .py.txt and encodes the UTF-8 copy into .py. The
  // files are opened in binary mode, so no line ends are translated. Bytes the codec rejects raise
  // an exception, which shows as a nonzero exit status.
  const std::string script =
      "import sys\n"
      "d, n = sys.argv[1], int(sys.argv[2])\n"
      "for k, codec in enumerate(open(d + '/codecs').read().split()):\n"
      "    for i in range(n):\n"
      "        p = f'{d}/{k}-{i}'\n"
      "        open(p + '.py.txt', 'wb').write(open(p + '.ours', 'rb').read().decode(codec).encode('utf-8'))\n"
      "        open(p + '.py', 'wb').write(open(p + '.txt', 'rb').read().decode('utf-8').encode(codec))\n";
  WriteFile(dir.file("rt.py"), script);
  int status = -1;
  // Error output is joined to the normal output, so a Python traceback appears in the message of
  // the assertion below.
  std::string out = test::RunCommand("python3 " + test::ShellQuote(dir.file("rt.py")) + " " +
                                         test::ShellQuote(dir.path()) + " " +
                                         std::to_string(kTexts) + " 2>&1",
                                     &status);
  ASSERT_EQ(status, 0) << out;
  for (std::size_t k = 0; k < std::size(codecs); ++k) {
    for (int i = 0; i < kTexts; ++i) {
      SCOPED_TRACE(testing::Message() << codecs[k].cp << " text " << i);
      std::string base = dir.file(std::to_string(k) + "-" + std::to_string(i));
      EXPECT_EQ(ReadFile(base + ".py.txt"), texts[k][i]);
      // The line above judges our encoder by Python's reading; this one judges our decoder by
      // Python's bytes.
      EXPECT_EQ(DecodeText(ReadFile(base + ".py"), codecs[k].cp), texts[k][i]);
    }
  }
}

// The count of characters a code page lacks is the count of "?" its
// encoding adds: each one replaced, never dropped, never counted twice.
TEST(Writing, UnencodableCharactersCountedAsTheirQuestionMarks) {
  // Eight characters matter here: an A with dots, the euro sign, two CJK characters, an emoji, a
  // Greek alpha and a real "?". Page 1252 lacks the CJK pair, the emoji and the alpha, which makes
  // 4; page 1253 has the alpha but not the A with dots, again 4; page 1251 has only the euro sign
  // of these, so 5.
  const std::string text = "\xC3\x84rger \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xCE\xB1 ?";
  const struct {
    std::int32_t codePage;
    std::int64_t lost;
  } cases[] = {{65001, 0}, {1200, 0}, {1252, 4}, {1253, 4}, {1251, 5}, {cpASCII, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(CountUnencodableChars(text, c.codePage), c.lost);
    if (c.lost == 0) continue;
    const std::string bytes = EncodeText(text, c.codePage, false);
    const auto marks = [](const std::string& s) { return std::count(s.begin(), s.end(), '?'); };
    // ASCII writes "?" per byte of a lost character; the pages per character.
    if (c.codePage != cpASCII) {
      // The 1 taken off is the question mark already in the text: page 1252 writes 5 marks, of
      // which 4 are replacements.
      EXPECT_EQ(marks(bytes) - 1, c.lost);
    }
  }
}

}  // namespace
}  // namespace qb
