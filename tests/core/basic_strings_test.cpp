/*
 * Checks the basic text helpers: trimming, filtering, splitting, replacing, counting, wrapping,
 * column letters, accent folding and character sets. The tests share no state and mainly run a
 * table of inputs through one function, naming the input when a row fails. Several rules recur in
 * the tables: a UTF-8 character counts as one however many bytes it has, an invalid byte is read
 * as its Latin-1 character, and a NUL does not end the text. Random lines for the wrapping and a
 * comparison with openpyxl cover ranges that a table cannot.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "core/basic.h"
#include "core/utf8.h"
#include "tests/support/python_module.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using namespace std::string_literals;

// ---- Trimming and whitespace ---------------------------------------------------------

TEST(TrimChars, BytesOfTheSetAtTheEnds) {
  // The set holds bytes. Only the ends are trimmed, so the dash inside "a-b" stays, and a text
  // made of nothing but dashes becomes empty.
  const TCharSet dash{'-'};
  struct Case {
    std::string text, both, right;
  } cases[] = {
      {"--a-b--", "a-b", "--a-b"},
      {"", "", ""},
      {"---", "", ""},
      {"a", "a", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimChars(c.text, dash), c.both) << c.text;
    EXPECT_EQ(TrimRightChars(c.text, dash), c.right) << c.text;
  }
  // The s suffix keeps the NULs in the string. As a plain literal it would end at the first byte
  // and test only the empty text.
  EXPECT_EQ(TrimChars("\0x\0"s, TCharSet{0}), "x");
}

TEST(NormalizeWhitespace, RunsBecomeOneBlank) {
  // A run at the start disappears, while a run at the end leaves one blank. A text of whitespace
  // alone counts as a start and becomes empty.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {" a \t\r\n b  ", "a b "},
      {"", ""},
      {" \t ", ""},
      {"a", "a"},
      {"a\v\fb", "a\v\fb"},  // VT and FF are not whitespace here
      {"a\t\tb\n", "a b "},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeWhitespace(c.text), c.expected) << c.text;
}

TEST(CollapseSpaces, OnlyBlanks) {
  // Unlike NormalizeWhitespace, a leading run is shortened to one blank and not removed. In "a \t
  // b" the TAB separates two single blanks, so nothing changes.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"a  b   c", "a b c"}, {"  a ", " a "}, {"a\t\tb", "a\t\tb"}, {"a \t b", "a \t b"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CollapseSpaces(c.text), c.expected) << c.text;
}

TEST(PadLeft, CountsCharacters) {
  // The width is a minimum. A text that is already long enough comes back uncut, and so does one
  // with a width of zero or below.
  struct Case {
    std::string text;
    char pad;
    int width;
    std::string expected;
  } cases[] = {
      {"\xC3\xA4", '0', 3, "00\xC3\xA4"},          // ä is one character
      {"\xE2\x82\xAC", '0', 2, "0\xE2\x82\xAC"},   // so is €
      {"\xFF", '0', 2, "0\xFF"},                   // and an invalid byte
      {"abc", 'x', 2, "abc"},
      {"abc", 'x', 3, "abc"},
      {"", '-', 2, "--"},
      {"ab", '0', 0, "ab"},
      {"ab", '0', -3, "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(PadLeft(c.text, c.pad, c.width), c.expected) << c.text;
}

// ---- Filtering and extracting ------------------------------------------------------------

TEST(Filtering, DigitsAndLetterClasses) {
  EXPECT_EQ(RemoveDigits("a1b22c"), "abc");
  EXPECT_EQ(RemoveDigits("\xD9\xA1x9"), "\xD9\xA1x");  // Arabic-Indic digit stays
  // Takes the first run of digits only, so the sign and the fraction of -12.5 are left out. The
  // result is text, which is why "007" keeps its zeros.
  struct Extract {
    std::string text, number;
  } extracts[] = {{"ab-12.5x", "12"}, {"x", ""}, {"", ""}, {"007b8", "007"}, {"9", "9"}};
  for (const auto& c : extracts) EXPECT_EQ(ExtractFirstNumber(c.text), c.number) << c.text;

  // The flags choose characters by their original case and lowerResult is applied afterwards: with
  // digits and upper case chosen, A, 1, Z and 9 are kept and come out as "a1z9". The umlaut is in
  // none of the classes.
  struct Filter {
    bool digits, upper, lower, lowerResult;
    std::string expected;
  } filters[] = {
      {true, false, false, false, "19"},
      {false, true, false, false, "AZ"},
      {false, false, true, false, "bz"},
      {true, true, true, false, "A1bZz9"},
      {true, true, false, true, "a1z9"},
      {false, false, false, false, ""},
  };
  for (const auto& c : filters)
    EXPECT_EQ(FilterChars("A1-b\xC3\x84Z z_9", c.digits, c.upper, c.lower, c.lowerResult),
              c.expected);
}

TEST(ReplaceCharsAbove, ReplacesAndGoesOnPastNul) {
  // With a limit of 0x2000 the byte FF counts as U+00FF and stays, and the euro sign, U+20AC, is
  // replaced. The FE behind it is also kept but comes out as the two bytes C3 BE.
  struct Case {
    std::string text;
    std::uint32_t maxCode;
    std::string replacement, expected;
  } cases[] = {
      {"abc", 127, "?", "abc"},
      {"a\xE2\x82\xAC" "b", 127, "?", "a?b"},
      {"a\xFF\xE2\x82\xAC", 127, "?", "a??"},
      // In front of the first replaced character bytes are copied; behind it
      // kept characters are written from their codes.
      {"\xFF\xE2\x82\xAC\xFE", 0x2000, "?", "\xFF?\xC3\xBE"},
      // Nothing replaced: the text unchanged and whole, NUL and all.
      {"a\0\xFF" "b"s, 65536, "?", "a\0\xFF" "b"s},
      // A NUL behind the first replacement does not cut the text short.
      {"a\xF0\x9F\x98\x80\0b\xF0\x9F\x98\x80" "c"s, 65536, "?", "a?\0b?c"s},
      {"\xF0\x9F\x98\x80", 65536, "", ""},
      {"", 0, "?", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceCharsAbove(c.text, c.maxCode, c.replacement), c.expected) << c.text;
}

// ---- Separators ----------------------------------------------------------------------------

TEST(SplitAtFirst, FirstOccurrence) {
  struct Case {
    std::string text, separator;
    bool trim, ok;
    std::string before, after;
  } cases[] = {
      {"a = b = c", "=", false, true, "a ", " b = c"},
      {"a = b = c", "=", true, true, "a", "b = c"},
      {"abc", "x", false, false, "", ""},
      {"abc", "", false, false, "", ""},
      {"=x", "=", false, true, "", "x"},
      {"x::", "::", false, true, "x", ""},
  };
  for (const auto& c : cases) {
    // The outputs start with junk, so the failing cases prove that both are cleared and not merely
    // left alone. An empty separator counts as a failure.
    std::string before = "junk", after = "junk";
    EXPECT_EQ(SplitAtFirst(c.text, c.separator, before, after, c.trim), c.ok) << c.text;
    EXPECT_EQ(before, c.before) << c.text;
    EXPECT_EQ(after, c.after) << c.text;
  }
}

TEST(SplitAtTwo, BothSeparatorsInOrder) {
  // The second separator may begin inside the first: in "xaby" the "b" at index 2 belongs to "ab"
  // at index 1, which leaves nothing between and "y" after. If both separators are the same, two
  // occurrences are needed.
  struct Case {
    std::string text, s1, s2;
    bool trim, ok;
    std::string before, between, after;
  } cases[] = {
      {"a[b]c", "[", "]", false, true, "a", "b", "c"},
      {"]a[b", "[", "]", false, false, "", "", ""},   // second before first fails
      {"]a[b]", "[", "]", false, false, "", "", ""},  // even when it occurs again later
      {"x|y|z", "|", "|", false, true, "x", "y", "z"},
      {"x|y", "|", "|", false, false, "", "", ""},
      {"x||", "|", "|", false, true, "x", "", ""},
      {"[b]", "[", "]", false, true, "", "b", ""},
      {" a [ b ] c ", "[", "]", true, true, "a", "b", "c"},
      {"a[b", "[", "]", false, false, "", "", ""},
      {"xaby", "ab", "b", false, true, "x", "", "y"},  // overlapping separators
      {"a[b]c", "", "]", false, false, "", "", ""},
  };
  for (const auto& c : cases) {
    // Junk again, so that a failure has to clear all three outputs.
    std::string before = "j", between = "j", after = "j";
    EXPECT_EQ(SplitAtTwo(c.text, c.s1, c.s2, before, between, after, c.trim), c.ok) << c.text;
    EXPECT_EQ(before, c.before) << c.text;
    EXPECT_EQ(between, c.between) << c.text;
    EXPECT_EQ(after, c.after) << c.text;
  }
}

// ---- Replacing, counting, escaping ----------------------------------------------------

TEST(UTF8StringReplace, FirstOrAllWithAndWithoutCase) {
  // Without rfReplaceAll only the first match is replaced, whatever the case flag says.
  const int all = rfReplaceAll, ic = rfIgnoreCase, both = rfReplaceAll | rfIgnoreCase;
  // These characters change their byte length when lower-cased, so a position in the lowered text
  // does not fit the original. In "x" + kelvin + "y" the "y" is byte 2 of the lowered text but
  // byte 4 of the original, and cutting at byte 2 would split the sign.
  const std::string kelvin = "\xE2\x84\xAA";   // U+212A, lower case "k"
  const std::string bigA = "\xC8\xBA";         // U+023A, lower case U+2C65 (3 bytes)
  const std::string smallA = "\xE2\xB1\xA5";   // U+2C65
  const std::string capSharpS = "\xE1\xBA\x9E";  // U+1E9E, lower case U+00DF (2 bytes)
  // A replaced match is used up and the search goes on behind it: "aaa" with "aa" gives "ba", as
  // only one "a" is left. An empty search text changes nothing.
  struct Case {
    std::string text, search, replace;
    int flags;
    std::string expected;
  } cases[] = {
      {"\xC3\x84" "b\xC3\x84", "\xC3\xA4", "x", both, "xbx"},
      {"\xC3\x84" "b\xC3\x84", "\xC3\xA4", "x", ic, "xb\xC3\x84"},
      {"\xC3\x84" "b\xC3\x84", "\xC3\xA4", "x", all, "\xC3\x84" "b\xC3\x84"},
      {"abab", "ab", "x", 0, "xab"},
      {"abab", "ab", "x", all, "xx"},
      {"ABab", "ab", "x", all, "ABx"},
      {"ABab", "ab", "x", both, "xx"},
      {"aaa", "aa", "b", all, "ba"},
      {"", "a", "x", both, ""},
      {"abc", "", "x", both, "abc"},
      // Lower-casing changes byte lengths; positions map back per character.
      {kelvin + "ELVIN and kelvin", "kelvin", "K", both, "K and K"},
      {kelvin + "ELVIN!", "KELVIN", "K", ic, "K!"},
      {"x" + kelvin + "y", "Y", "_", both, "x" + kelvin + "_"},
      {bigA + "x" + bigA, "x", "y", both, bigA + "y" + bigA},
      {bigA + bigA + "x", smallA, "-", both, "--x"},
      {capSharpS + "a", "\xC3\x9F" "A", "!", both, "!"},
      {"a" + capSharpS + "b", "b", "c", ic, "a" + capSharpS + "c"},
      // An invalid byte reads as its Latin-1 character (0xC4 is Ä).
      {"\xC4x", "\xC3\xA4", "A", ic, "Ax"},
      {"a\0B\0b"s, "\0b"s, "-", both, "a--"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UTF8StringReplace(c.text, c.search, c.replace, c.flags), c.expected)
        << c.text << " / " << c.search << " flags " << c.flags;
}

TEST(CountOccurrences, OverlappingMatches) {
  // Matches start at 0 and at 1. UTF8StringReplace would find only one here, so this count is not
  // the number of replacements.
  EXPECT_EQ(CountOccurrences("aaa", "aa"), 2);
  EXPECT_EQ(CountOccurrences("abab", "ab"), 2);
  EXPECT_EQ(CountOccurrences("abc", ""), 0);
  EXPECT_EQ(CountOccurrences("", "a"), 0);
  // The suffix makes the search text one NUL long. Without it the text would be empty and the
  // count 0.
  EXPECT_EQ(CountOccurrences("a\0a"s, "\0"s), 1);
}

TEST(CountWords, FinalWordCountsAndTabSeparates) {
  // Blanks, TAB, CR, LF and the marks that end a sentence close a word. Several in a row add no
  // empty words, so "a!!b?" has two.
  struct Case {
    std::string text;
    int words;
  } cases[] = {
      {"", 0},
      {"Hi!", 1},
      {"Hi", 1},          // a final word counts
      {"one two", 2},
      {"one two.", 2},
      {"a,b.", 1},        // other punctuation is part of the word
      {"a\tb\tc", 3},     // TAB separates
      {"  \t\r\n", 0},
      {"a!!b?", 2},
      {"\r\nx\r\n", 1},
      {"\xC3\xA4 \xC3\xB6", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(CountWords(c.text), c.words) << c.text;
}

TEST(EscapeLineBreaks, FourReplacementsInOrder) {
  // Text that already looks like an escape is doubled before real line breaks are converted. In
  // "a\rb" followed by a real LF the old escape gets a second backslash, but the newly written \n
  // does not; the reverse order would double both.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"plain", "plain"},
      {"a\r\nb", "a\\r\\nb"},
      {"x\\ny", "x\\\\ny"},           // an escaped-looking text is escaped again
      {"a\\rb\nc", "a\\\\rb\\nc"},
      {"c:\\\\dir", "c:\\\\dir"},     // backslashes alone leave it unchanged
      {"\r", "\\r"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeLineBreaks(c.text), c.expected) << c.text;
}

TEST(HasBinaryChars, EveryByteValue) {
  for (int b = 0; b < 256; ++b) {
    // Not counted as binary are 9 to 13, 21 and 26, as well as everything from 32 up, including
    // 127 and the bytes above it that UTF-8 text needs.
    const bool binary = b <= 8 || (b >= 14 && b <= 20) || (b >= 22 && b <= 25) || (b >= 27 && b <= 31);
    EXPECT_EQ(HasBinaryChars("ab" + std::string(1, char(b)) + "c"), binary) << b;
  }
  EXPECT_FALSE(HasBinaryChars("\t\r\n\x1A"));
  EXPECT_TRUE(HasBinaryChars("\0"s));
  EXPECT_FALSE(HasBinaryChars(""));
}

// ---- Wrapping --------------------------------------------------------------------------------

TEST(WrapLines, PiecesCountAndCutCharacters) {
  // A line over the limit is cut at a blank, which is dropped, or hard at the limit if there is
  // none: "abc d" gives "abc" and "d", "abcdefg" gives "abcd" and "efg". A run of blanks can leave
  // an empty piece. A lone LF does not wrap but counts as a character, so "ab", LF and "c" fill a
  // limit of 4.
  const TCharSet blank{' '};
  struct Case {
    TStrArray lines;
    int max;
    TStrArray expected;
  } cases[] = {
      {{"abc d"}, 4, {"abc", "d"}},
      {{"abcdefg"}, 4, {"abcd", "efg"}},
      {{" ab "}, 4, {" ab "}},              // short line: unchanged, untrimmed
      {{"a\r\nb"}, 10, {"a", "b"}},           // CR LF always wraps
      {{"a\nb"}, 10, {"a\nb"}},
      {{"ab", "abc d", ""}, 4, {"ab", "abc", "d", ""}},
      {{"a    b"}, 2, {"a", "", "b"}},
      {{"ab\ncdef gh"}, 4, {"ab\nc", "def", "gh"}},
      // Characters, not bytes: six ä are six characters.
      {{"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"}, 4,
       {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "\xC3\xA4\xC3\xA4"}},
      {{"\xD0\xB0\xD0\xB1\xD0\xB2 \xD0\xB3\xD0\xB4\xD0\xB5"}, 4,  // абв где
       {"\xD0\xB0\xD0\xB1\xD0\xB2", "\xD0\xB3\xD0\xB4\xD0\xB5"}},
      {{"a\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x96\x87"}, 3,  // a日本語文
       {"a\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E\xE6\x96\x87"}},
      {{"\xC3\xA4\xC3\xA4\xC3\xA4"}, 3, {"\xC3\xA4\xC3\xA4\xC3\xA4"}},  // 3 characters: unchanged
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapLines(c.lines, c.max, blank), c.expected) << test::ShowList(c.lines) << " max " << c.max;
}

TEST(WrapLines, BreakByteInsideACharacterNeverSplitsIt) {
  // 0xA4 is the second byte of ä; as a break byte it must not cut inside ä.
  const TStrArray out = WrapLines({"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"}, 2, TCharSet{0xA4});
  // Five characters with a limit of 2 give pieces of 2, 2 and 1, the same as hard cuts without a
  // break byte.
  EXPECT_EQ(out, (TStrArray{"\xC3\xA4\xC3\xA4", "\xC3\xA4\xC3\xA4", "\xC3\xA4"}));
}

TEST(WrapLines, RandomTextsGiveValidPiecesWithinTheLimit) {
  // The fixed seed makes the same lines appear on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  // Characters of one to four bytes are mixed with both break characters and a double blank, so
  // cuts fall next to characters of different lengths.
  const std::string tokens[] = {"a", " ", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "-", "  "};
  for (int round = 0; round < 500; ++round) {
    std::string line;
    for (unsigned k = rng() % 60; k > 0; --k) line += tokens[rng() % std::size(tokens)];
    const int max = 1 + rng() % 8;
    for (const std::string& piece : WrapLines({line}, max, TCharSet{' ', '-'})) {
      // A cut inside a multi-byte character would leave a piece that is not valid UTF-8.
      ASSERT_TRUE(utf8::IsValid(piece)) << line << " max " << max;
      ASSERT_LE(utf8::CountChars(piece), static_cast<std::size_t>(max)) << line;
    }
  }
}

// ---- Letters and captions ----------------------------------------------------------------------

TEST(Letters, BijectiveBase26) {
  // There is no digit for zero: A to Z stand for 1 to 26. So 702 = 26 * 26 + 26 is "ZZ" and 703 =
  // 676 + 26 + 1 is "AAA". Zero and negative numbers have no letters and give empty text.
  struct Case {
    std::int64_t n;
    std::string letters;
  } cases[] = {
      {1, "A"},    {26, "Z"},    {27, "AA"},  {52, "AZ"},   {53, "BA"},
      {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""},  {-5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToLetters(true, c.n), c.letters) << c.n;
    EXPECT_EQ(IntToLetters(false, c.n), utf8::AsciiLowerCase(c.letters)) << c.n;
    // GetColumnLetters takes an int, so larger numbers must not be narrowed into it.
    if (c.n >= INT_MIN && c.n <= INT_MAX) {
      EXPECT_EQ(GetColumnLetters(static_cast<int>(c.n)), c.letters) << c.n;
    }
  }
  EXPECT_EQ(IntToLetters(false, 28), "ab");

  // The largest 64-bit number reads back to itself.
  const std::string big = IntToLetters(true, INT64_MAX);
  std::uint64_t back = 0;
  // Reverses the conversion letter by letter: "AA" reads as 1 * 26 + 1 = 27.
  for (char ch : big) back = back * 26 + static_cast<std::uint64_t>(ch - 'A' + 1);
  EXPECT_EQ(back, static_cast<std::uint64_t>(INT64_MAX)) << big;
}

TEST(Letters, CellNames) {
  // The column comes first and the row second, both counted from 1.
  EXPECT_EQ(GetCellName(2, 3), "B3");
  EXPECT_EQ(GetCellName(1, 1), "A1");
  EXPECT_EQ(GetCellName(16384, 1048576), "XFD1048576");
}

// The Debian package installs openpyxl for the system interpreter; a python3
// earlier on PATH (pyenv, a virtualenv) may not have it.
TEST(Letters, ColumnNamesMatchOpenpyxl) {
  // The macro supplies the variable python, the interpreter command that runs the script below.
  QB_REQUIRE_PYTHON_MODULE(python, "openpyxl");
  int status = -1;
  test::TempDir dir;
  std::string ours;
  // Every name ends with a newline, including the last one. The script's split therefore yields
  // one empty item at the end, which its [:-1] removes.
  for (int column = 1; column <= 16384; ++column) ours += GetColumnLetters(column) + "\n";
  test::WriteFile(dir.file("ours.txt"), ours);
  std::string lower;
  for (int column = 1; column <= 16384; ++column) lower += IntToLetters(false, column) + "\n";
  test::WriteFile(dir.file("lower.txt"), lower);
  // The script also compares the lengths, because zip stops at the shorter list and would hide
  // missing names. It prints at most five differences.
  test::WriteFile(dir.file("check.py"), R"(
import sys
from openpyxl.utils import get_column_letter
expected = [get_column_letter(c) for c in range(1, 16385)]
ours = open(sys.argv[1]).read().split('\n')[:-1]
lower = open(sys.argv[2]).read().split('\n')[:-1]
bad = [(i + 1, o, e) for i, (o, e) in enumerate(zip(ours, expected)) if o != e]
bad += [(i + 1, o, e.lower()) for i, (o, e) in enumerate(zip(lower, expected)) if o != e.lower()]
if len(ours) != 16384 or len(lower) != 16384 or bad:
    print(len(ours), len(lower), bad[:5]); sys.exit(1)
print('ok')
)");
  // Error output is merged into the result, so a Python traceback appears in the failure message.
  // The paths are quoted for the shell.
  std::string out = test::RunCommand(python + " " + test::ShellQuote(dir.file("check.py")) + " " +
                                         test::ShellQuote(dir.file("ours.txt")) + " " +
                                         test::ShellQuote(dir.file("lower.txt")) + " 2>&1",
                                     &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "ok\n");
}

TEST(SelectTextWithCount, FlagsAndCount) {
  // With neither flag set the combined text is used, or "A" if that is empty. The count is added
  // only when it is above zero, so -1 adds nothing.
  struct Case {
    int count;
    bool a, b;
    std::string both, expected;
  } cases[] = {
      {0, false, false, "", "A"},
      {5, false, false, "", "A (5)"},
      {0, false, false, "AB", "AB"},
      {0, true, false, "AB", "A"},
      {0, false, true, "AB", "B"},
      {2, true, true, "AB", "AB (2)"},
      {-1, true, false, "AB", "A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectTextWithCount(c.count, c.a, c.b, "A", "B", c.both), c.expected);
}

// ---- Accents and character-set strings ---------------------------------------------------------

TEST(RemoveAccents, FoldsEveryGroupedCharacter) {
  // The groups written out once more, independently of the implementation.
  const std::pair<const char*, char> groups[] = {
      {"ÀÁÂÃÄÅÆǺĀĂĄ", 'A'}, {"àáâãäåæǻāăą", 'a'}, {"ÇĆĈĊČ", 'C'}, {"çćĉċč", 'c'},
      {"ĐĎ", 'D'},          {"đď", 'd'},          {"ÈÉÊËȨÐĒĔĖĘĚ", 'E'}, {"èéêëȩðēĕėęě", 'e'},
      {"ĜĞĠĢǦ", 'G'},       {"ĝğġģǧ", 'g'},       {"ĤĦ", 'H'},         {"ĥħ", 'h'},
      {"ÌÍÎÏĨĪĬĮİ", 'I'},   {"ìíîïĩīĭį", 'i'},    {"Ĵ", 'J'},          {"ĵ", 'j'},
      {"ĶǨ", 'K'},          {"ķǩ", 'k'},          {"ĹĻĽĿŁ", 'L'},      {"ĺļľŀł", 'l'},
      {"ŃŅŇŊÑ", 'N'},       {"ńņňŋñ", 'n'},       {"ŌŎŐŒÒÓÔÕÖØƠ", 'O'}, {"ōŏőœòóôõöøơ", 'o'},
      {"ŔŖŘ", 'R'},         {"ŕŗř", 'r'},         {"ŚŜŞŠȘ", 'S'},      {"śŝşšș", 's'},
      {"ŢŤŦȚ", 'T'},        {"ţťŧț", 't'},        {"ŨŪŬŮŰŲƯÙÚÛÜ", 'U'}, {"ũūŭůűųưùúûü", 'u'},
      {"Ŵ", 'W'},           {"ŵ", 'w'},           {"ŶŸÝ", 'Y'},        {"ŷÿý", 'y'},
      {"ŹŻŽ", 'Z'},         {"źżž", 'z'},
  };
  // Counts the characters walked through, so the check at the end notices if the table above loses
  // or gains one.
  std::size_t total = 0;
  for (const auto& [members, letter] : groups) {
    const std::string_view s = members;
    for (std::size_t i = 0; i < s.size();) {
      // The members are multi-byte, so the decoder's length decides how far to step. Stepping by
      // one byte would pass halves of characters.
      const std::size_t len = utf8::DecodeAt(s, i).len;
      const std::string ch(s.substr(i, len));
      EXPECT_EQ(RemoveAccents(ch), std::string(1, letter)) << ch;
      i += len;
      ++total;
    }
  }
  EXPECT_EQ(total, 197u);
}

TEST(RemoveAccents, Cases) {
  // Characters outside the groups pass through unchanged, and a ligature folds to one letter, not
  // two. An invalid byte is read as Latin-1, so even an unfolded one comes out as valid UTF-8.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"Crème Brûlée Øre", "Creme Brulee Ore"},
      {"ß", "ß"},
      {"ı", "ı"},         // dotless i
      {"þÞ", "þÞ"},       // thorn
      {"Ðð", "Ee"},       // eth folds to E
      {"ŒÆœæ", "OAoa"},
      {"\xE9t\xE9", "ete"},          // Latin-1 bytes fold too
      {"\xDF", "ß"},                 // Latin-1 ß comes out as UTF-8
      {"\xFF", "y"},                 // Latin-1 ÿ
      {"é\0é"s, "e\0e"s},            // the walk goes past NUL
      {"日本", "日本"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveAccents(c.text), c.expected) << c.text;
}

TEST(CharSetStrings, AddRemoveContain) {
  // New characters go to the end in the order given, so the set's existing order is kept.
  struct Add {
    std::string set, chars, expected;
  } adds[] = {
      {"abc", "cd", "abcd"},
      {"abc", "dd", "abcd"},       // a character twice in Chars is added once
      {"", "äöä", "äö"},
      {"ä", "\xE4x", "äx"},        // Latin-1 ä is the same character
      {"abc", "", "abc"},
  };
  for (const auto& c : adds) EXPECT_EQ(CharSetAddChars(c.set, c.chars), c.expected) << c.chars;

  // Removal works on whole characters and treats NUL as an ordinary one, so it can be taken out of
  // the middle of a set.
  struct Remove {
    std::string set, chars, expected;
  } removes[] = {
      {"abc", "b", "ac"}, {"aäb", "ä", "ab"}, {"abc", "", "abc"}, {"", "a", ""}, {"a\0b"s, "\0"s, "ab"},
  };
  for (const auto& c : removes)
    EXPECT_EQ(CharSetRemoveChars(c.set, c.chars), c.expected) << c.chars;

  // Order does not matter and an empty list is contained in any set, even an empty one. Accents
  // are not folded: "a" does not contain "ä".
  struct Contains {
    std::string set, chars;
    bool all;
  } contains[] = {
      {"abc", "", true}, {"abc", "ca", true}, {"abc", "ad", false}, {"", "", true}, {"aä", "ä", true},
      {"a", "ä", false},
  };
  for (const auto& c : contains) EXPECT_EQ(CharSetContainsAll(c.set, c.chars), c.all) << c.chars;
}

}  // namespace
}  // namespace qb
