/*
 * Checks the string and array helpers for trimming, integer texts, splitting, joining, searching,
 * sorting and replacing. Many tests walk a local table of inputs and expected results, and print
 * the failing input with the mismatch. Where a table cannot cover enough, random texts go through
 * Explode and ReferenceSplit, or through ImplodeQuoted and back through ExplodeQuoted. The last
 * two tests exchange temporary files with Python's csv module, each side writing its fields as hex
 * lines so that the lists compare byte for byte. The splitters that take an array append to it, so
 * tests start from a new array or allow for the elements already there.
 */
#include "core/basic.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "tests/support/test_support.h"

namespace qb {
namespace {

using namespace std::string_literals;

// The plain splitter every Explode path must agree with: non-overlapping
// occurrences wholly inside the text, left to right.
TStrArray ReferenceSplit(const std::string& text, const std::string& delimiter) {
  // Without this exit an empty delimiter would loop forever: find would match at start each time
  // and start would move on by zero. An empty text counts as one empty part, not as none.
  if (text.empty() || delimiter.empty()) return {text};
  TStrArray out;
  std::size_t start = 0;
  for (std::size_t p; (p = text.find(delimiter, start)) != std::string::npos;) {
    out.push_back(text.substr(start, p - start));
    // Going on behind the whole delimiter is what rules out overlaps. "aaa" split at "aa" matches
    // at 0, start becomes 2, nothing more is found, and the parts are "" and "a".
    start = p + delimiter.size();
  }
  // The rest is pushed even when it is empty, so n occurrences give n + 1 parts and a text ending
  // in the delimiter ends with an empty part.
  out.push_back(text.substr(start));
  return out;
}

// ---- Trimming and integer texts ------------------------------------------------

TEST(Trim, RemovesCodesZeroToThirtyTwoAtTheEnds) {
  // The s suffix keeps the bytes behind an embedded NUL, where a plain literal would end at the
  // first one. The bytes of the last but one row lie above 32, but are negative in a signed char,
  // so a signed comparison would wrongly trim them.
  struct Case {
    std::string in, both, left, right;
  } cases[] = {
      {"", "", "", ""},
      {" a b ", "a b", "a b ", " a b"},
      {"\0\t\x1F a\x7F\0"s, "a\x7F", "a\x7F\0"s, "\0\t\x1F a\x7F"s},
      {"\xC2\xA0x", "\xC2\xA0x", "\xC2\xA0x", "\xC2\xA0x"},  // NBSP is not trimmed
      {" \r\n ", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.in), c.both) << c.in;
    EXPECT_EQ(TrimLeft(c.in), c.left) << c.in;
    EXPECT_EQ(TrimRight(c.in), c.right) << c.in;
  }
}

TEST(IntegerText, AcceptsSignAndDecimalDigitsWithinInt32Only) {
  // The rows at 2147483647 and -2147483648 and their neighbours one further out pin both ends of
  // the range. The row with twenty nines also exceeds 64 bits, so a parser that checks the range
  // after a wider accumulation has to notice that overflow too.
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"+5", true, 5},
      {"007", true, 7},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"--1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"0x10", false, 0},
      {"$10", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsIntegerText(c.text), c.ok) << c.text;
    EXPECT_EQ(StrToIntDef(c.text, 0), c.ok ? c.value : 0) << c.text;
    // A second default tells rejection from a parsed zero: "-0" must still give 0 here, while "-"
    // must now give 1. With the default 0 alone both would look the same.
    EXPECT_EQ(StrToIntDef(c.text, 1), c.ok ? c.value : 1) << c.text;
  }
}

// ---- Adding -----------------------------------------------------------------------------

TEST(AddToArray, ReturnsIndexOfNewElement) {
  TStrArray s{"x"};
  // The result is the index of the new element, which is the length before the call: 1 for an
  // array that held one element.
  EXPECT_EQ(AddToStrArray(s, "y"), 1);
  EXPECT_EQ(s, (TStrArray{"x", "y"}));
  TIntArray i;
  EXPECT_EQ(AddToIntArray(i, 7), 0);
  EXPECT_EQ(AddToIntArray(i, 8), 1);
  TStrArray2D t;
  TStrArray row{"a", "b"};
  AddToStrArray2D(t, row);
  row[0] = "changed";  // the array holds a copy
  EXPECT_EQ(t, (TStrArray2D{{"a", "b"}}));
}

// ---- Explode --------------------------------------------------------------------------------

TEST(Explode, SplitsAtEveryDelimiterLength) {
  // Literals such as "\xE2\x80\xA8" "b" are written in two pieces because b is a hex digit and
  // would otherwise become part of the escape. In "ababa" the delimiter "aba" matches at 0 and the
  // search goes on at 3, so the overlapping occurrence at 2 does not count and "ba" is left.
  struct Case {
    std::string delimiter, text;
    TStrArray parts;
  } cases[] = {
      {",", "", {""}},
      {"", "a,b", {"a,b"}},
      {"", "", {""}},
      {"|", "a||b", {"a", "", "b"}},
      {"||", "a||b", {"a", "b"}},
      {",", "a,b,", {"a", "b", ""}},
      {",", ",a", {"", "a"}},
      {",", ",", {"", ""}},
      {"aa", "aaa", {"", "a"}},
      {"aa", "aaaa", {"", "", ""}},
      {"\r\n", "a\r\nb\nc\r\n", {"a", "b\nc", ""}},
      {"abc", "xabcyabc", {"x", "y", ""}},
      {"abc", "abcabc", {"", "", ""}},
      {"\xE2\x80\xA8", "a\xE2\x80\xA8" "b", {"a", "b"}},
      // Occurrences lie wholly inside the text: no match straddles its end.
      {"aba", "xab", {"xab"}},
      {"aba", "ababa", {"", "ba"}},
      // Byte-exact: NUL and invalid bytes are ordinary.
      {"\0"s, "a\0b"s, {"a", "b"}},
      {"\xE2\x80\xA8", "\0\xFF\xE2\x80\xA8\x80"s, {"\0\xFF"s, "\x80"}},
      {"\xE2\x80", "\xE2\x80\xA8", {"", "\xA8"}},  // splits inside a character when asked to
  };
  for (const auto& c : cases) {
    TStrArray a;
    // The array starts empty, so the returned total length equals the number of parts.
    EXPECT_EQ(Explode(a, c.delimiter, c.text), static_cast<int>(c.parts.size()))
        << c.delimiter << " in " << c.text;
    EXPECT_EQ(a, c.parts) << c.delimiter << " in " << c.text << " got " << test::ShowList(a);
  }
}

TEST(Explode, AppendsBehindExistingElementsAndReturnsTotalLength) {
  TStrArray a{"keep", "me"};
  // Two elements were there and two are added, hence 4 and not 2. The empty text below still adds
  // one empty element, which makes 5.
  EXPECT_EQ(Explode(a, ",", "x,y"), 4);
  EXPECT_EQ(a, (TStrArray{"keep", "me", "x", "y"}));
  EXPECT_EQ(Explode(a, ",", ""), 5);
  EXPECT_EQ(a.back(), "");
}

// A text over 19,999 bytes split at a three-byte, one-character delimiter:
// a character-by-character scanner would stop at the NUL and re-encode the
// invalid bytes; the result must be the same as for a short text.
TEST(Explode, LargeTextWithNulAndInvalidBytesSplitsLikeSmallText) {
  const std::string ls = "\xE2\x80\xA8";  // U+2028
  std::string text = std::string(15000, 'a') + ls + "b\0c"s + std::string(10000, 'd') + ls +
                     "\xFF\xC3(" + ls + "tail";
  // Guards the premise of the test: the pieces add up to 25,019 bytes, and a shorter text would no
  // longer exercise the large size.
  ASSERT_GT(text.size(), 19999u);
  TStrArray a;
  EXPECT_EQ(Explode(a, ls, text), 4);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_TRUE(test::SameLines(a[0], std::string(15000, 'a')));
  EXPECT_TRUE(test::SameLines(a[1], "b\0c"s + std::string(10000, 'd')));
  EXPECT_EQ(a[2], "\xFF\xC3(");
  EXPECT_EQ(a[3], "tail");

  // Two-character delimiter (U+2028 U+2029), same rule.
  const std::string two = ls + "\xE2\x80\xA9";
  // Comes to 20,014 bytes. The text ends in the delimiter, so a third, empty part is due behind
  // the lone invalid byte.
  std::string big = std::string(20000, 'x') + "\0"s + two + "\x80" + two;
  TStrArray b;
  EXPECT_EQ(Explode(b, two, big), 3);
  EXPECT_EQ(b, (TStrArray{std::string(20000, 'x') + "\0"s, "\x80", ""}));
}

TEST(Explode, RandomTextsMatchReferenceSplitter) {
  // The C++ standard fixes the number sequence of mt19937 for a given seed, and taking remainders
  // avoids the distributions, whose results differ between libraries. A failing round can
  // therefore be repeated by its number.
  std::mt19937 rng(20240601);
  // Holds whole delimiters, their fragments and broken UTF-8. Neighbouring tokens can also form a
  // delimiter between them, such as "|" twice or "\r" followed by "\n", and "\xE2\x80" followed by
  // another token gives near misses.
  const std::string tokens[] = {"a", "b", " ", ",", "|", "||", "\r\n", "\n", "\r",
                                "\0"s, "\xFF", "\x80", "\xC3", "\xC3\xA4", "\xE2\x82\xAC",
                                "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80", "aba", "\xF0\x9F\x98\x80"};
  const std::string delimiters[] = {",", "|", "||", "\r\n", "\0"s, "\xE2\x80\xA8",
                                    "\xE2\x80\xA8\xE2\x80\xA9", "\xE2\x80", "aba", "\xC3\xA4|",
                                    "\xF0\x9F\x98\x80"};
  for (int round = 0; round < 400; ++round) {
    // Every tenth round asks for 20,000 to 39,999 bytes, the others for 0 to 199, so both sizes
    // and the empty text come up. The last token may carry the text up to three bytes past the
    // target.
    const std::size_t target = round % 10 == 0 ? 20000 + rng() % 20000 : rng() % 200;
    std::string text;
    while (text.size() < target) text += tokens[rng() % std::size(tokens)];
    const std::string& d = delimiters[rng() % std::size(delimiters)];
    // An element already present shows in each round that Explode keeps it in front and counts it
    // in the returned length.
    TStrArray prefix{"p"};
    TStrArray a = prefix;
    int len = Explode(a, d, text);
    TStrArray expected = prefix;
    for (auto& part : ReferenceSplit(text, d)) expected.push_back(part);
    ASSERT_EQ(len, static_cast<int>(expected.size())) << "round " << round;
    ASSERT_EQ(a, expected) << "round " << round;
  }
}

// ---- SplitLines, ExplodeByChars, ExplodeInt ------------------------------------------------

TEST(SplitLines, FirstBreakStyleFoundDecides) {
  // Just one break style splits a text, and the others stay inside the lines. "a\n\r\nb" shows
  // that a CR LF pair wins even over a lone LF standing before it: the lines are "a\n" and "b".
  struct Case {
    std::string text;
    TStrArray lines;
  } cases[] = {
      {"", {""}},
      {"x", {"x"}},
      {"a\r\nb\nc", {"a", "b\nc"}},  // lone LF stays inside
      {"a\nb\rc", {"a", "b\rc"}},     // LF before CR
      {"a\rb\rc", {"a", "b", "c"}},
      {"a\r\n", {"a", ""}},
      {"\n", {"", ""}},
      {"a\n\r\nb", {"a\n", "b"}},
      {"a\0b\nc"s, {"a\0b"s, "c"}},
  };
  for (const auto& c : cases) {
    TStrArray a{"old"};
    // The extra 1 is the "old" element, since the result is the length of the whole array. It is
    // erased below so that the rest can be compared with the table.
    EXPECT_EQ(SplitLines(a, c.text), static_cast<int>(c.lines.size()) + 1) << c.text;
    a.erase(a.begin());
    EXPECT_EQ(a, c.lines) << c.text << " got " << test::ShowList(a);
  }
}

TEST(ExplodeByChars, EveryByteOfTheSetSplits) {
  const TCharSet set{',', ';'};
  // Neighbouring separators are not merged: ";;" has two of them and gives three empty parts.
  struct Case {
    std::string text;
    TStrArray parts;
  } cases[] = {
      {"", {""}},
      {"a,b;c", {"a", "b", "c"}},
      {",a;", {"", "a", ""}},
      {";;", {"", "", ""}},
      {"abc", {"abc"}},
  };
  for (const auto& c : cases) {
    TStrArray a{"old"};
    EXPECT_EQ(ExplodeByChars(a, set, c.text), static_cast<int>(c.parts.size()) + 1) << c.text;
    a.erase(a.begin());
    EXPECT_EQ(a, c.parts) << c.text;
  }
}

TEST(ExplodeInt, AppendsTrimmedIntegerPartsAndReturnsCount) {
  TIntArray a{42};
  // Unlike Explode, this returns how many numbers were added, not the array's length. Of the seven
  // parts, "x", the number beyond 32 bits, the empty one and "4 5" are dropped, which leaves 1, -2
  // and 3.
  EXPECT_EQ(ExplodeInt(a, ",", " 1, x ,-2,+3,99999999999,, 4 5"), 3);
  EXPECT_EQ(a, (TIntArray{42, 1, -2, 3}));
  EXPECT_EQ(ExplodeInt(a, "--", "7--8"), 2);
  // The single empty part of an empty text is no integer, so nothing is added, where Explode would
  // append "".
  EXPECT_EQ(ExplodeInt(a, ",", ""), 0);
  EXPECT_EQ(a, (TIntArray{42, 1, -2, 3, 7, 8}));
}

// ---- ExplodeQuoted and Explode2D ----------------------------------------------------------

TEST(ExplodeQuoted, QuoteRules) {
  // In "'a''b'" the first quote opens the field, the doubled one stands for a single quote, and
  // the last one closes it. In "'''" with the two-character quote, the first two characters open
  // the field and the single one left is too short to close it, so it stays as text.
  struct Case {
    std::string text, delimiter, quote;
    TStrArray fields;
  } cases[] = {
      {"a;'b;c';d", ";", "'", {"a", "b;c", "d"}},
      {"'a''b'", ";", "'", {"a'b"}},
      {"''", ";", "'", {""}},
      {"a;", ";", "'", {"a", ""}},
      {"ab'c;d", ";", "'", {"ab'c;d"}},  // a quote mid-field switches quoting on
      {"", ";", "'", {""}},
      {";", ";", "'", {"", ""}},
      {"'a';b", ";", "'", {"a", "b"}},
      {"'a'b", ";", "'", {"a'b"}},      // only a quote right before the end is dropped
      {"a'b'c", ";", "'", {"a'b'c"}},
      {"'a;b", ";", "'", {"a;b"}},      // unterminated: runs to the end
      {"'';x", ";", "'", {"", "x"}},
      {"a;b", "", "'", {"a;b"}},        // empty delimiter never splits
      {"'a';'b'", ";", "", {"'a'", "'b'"}},
      {"''x||y''||z", "||", "''", {"x||y", "z"}},  // longer delimiter and quote
      {"''''", ";", "''", {""}},
      {"'''", ";", "''", {"'"}},  // a quote is taken whole, never half of one
  };
  for (const auto& c : cases) {
    TStrArray a;
    // The result is the index of the last element, one less than the count, which differs from
    // Explode's total length.
    EXPECT_EQ(ExplodeQuoted(a, c.text, c.delimiter, c.quote), static_cast<int>(c.fields.size()) - 1)
        << c.text;
    EXPECT_EQ(a, c.fields) << c.text << " got " << test::ShowList(a);
  }
}

TEST(ExplodeQuoted, ReturnsIndexOfLastElementWhenAppending) {
  TStrArray a{"x", "y"};
  // The index counts the whole array: two old and two new elements put the last one at 3.
  EXPECT_EQ(ExplodeQuoted(a, "a;b", ";", "\""), 3);
  EXPECT_EQ(a, (TStrArray{"x", "y", "a", "b"}));
}

TEST(Explode2D, RowsThenColumns) {
  TStrArray2D a;
  // This too is the index of the last row. The trailing ";" opens a third row, which holds one
  // empty column, so three rows give 2.
  EXPECT_EQ(Explode2D(a, "a,b;c;", ";", ","), 2);
  EXPECT_EQ(a, (TStrArray2D{{"a", "b"}, {"c"}, {""}}));
  TStrArray2D e{{"old"}};
  EXPECT_EQ(Explode2D(e, "", ";", ","), 1);
  EXPECT_EQ(e, (TStrArray2D{{"old"}, {""}}));
}

TEST(SplitByChars, TrimAndSkipOptions) {
  const TCharSet comma{','};
  // Whether there are parts at all depends on the text after trimText but before trimParts. Two
  // blanks give no parts when the text is trimmed, but one empty part when just the parts are,
  // because the text was not empty when it was split.
  struct Case {
    std::string text;
    bool trimText, trimParts, skipEmpty;
    TStrArray parts;
  } cases[] = {
      {" a, b ,,c ", true, true, true, {"a", "b", "c"}},
      {" a, b ,,c ", true, true, false, {"a", "b", "", "c"}},
      {" a, b ,,c ", false, false, true, {" a", " b ", "c "}},
      {"", false, false, false, {}},
      {"  ", true, false, false, {}},
      {"  ", false, false, false, {"  "}},
      {"  ", false, true, false, {""}},
      {",", false, false, true, {}},
      {",", false, false, false, {"", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitByChars(c.text, c.trimText, c.trimParts, c.skipEmpty, comma), c.parts)
        << "«" << c.text << "» " << c.trimText << c.trimParts << c.skipEmpty;
}

// ---- Joining ------------------------------------------------------------------------------

TEST(Implode, GlueBetweenElements) {
  EXPECT_EQ(Implode(",", {}), "");
  EXPECT_EQ(Implode(",", {"a"}), "a");
  // An empty element keeps its place, with glue on both sides.
  EXPECT_EQ(Implode(", ", {"a", "", "b"}), "a, , b");
}

TEST(ImplodeQuoted, MarksElementsWithQuoteDelimiterLineBreakOrEmpty) {
  // A quote inside an element is doubled and the element is then enclosed, so a lone quote becomes
  // four. Without quoteEmpty, an array of one empty element and an array of none both give an
  // empty text and cannot be told apart.
  struct Case {
    char delimiter, quote;
    bool quoteEmpty;
    TStrArray elements;
    std::string expected;
  } cases[] = {
      {' ', '\'', true, {"ab", "", "c d", "x'y"}, "ab '' 'c d' 'x''y'"},
      {',', '"', false, {"a", "", "b"}, "a,,b"},
      {',', '"', true, {}, ""},
      {',', '"', false, {""}, ""},
      {',', '"', true, {""}, "\"\""},
      {',', '"', false, {"a,b"}, "\"a,b\""},
      {',', '"', false, {"\""}, "\"\"\"\""},
      // Line breaks are quoted so that a CSV reader keeps the record whole.
      {',', '"', false, {"a\nb", "c\rd"}, "\"a\nb\",\"c\rd\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ImplodeQuoted(c.delimiter, c.quote, c.quoteEmpty, c.elements), c.expected)
        << test::ShowList(c.elements);
}

TEST(ImplodeQuoted, RoundTripsThroughExplodeQuoted) {
  std::mt19937 rng(7);
  const std::string tokens[] = {"a", "b", ";", "'", "''", " ", "\xC3\xA4", "\n", "\r\n"};
  for (int round = 0; round < 2000; ++round) {  // one-character delimiter and quote
    // A row has one to five elements, not zero, because ExplodeQuoted reads an empty line as one
    // empty field and a row without elements could not come back. Each element is made of zero to
    // five tokens.
    TStrArray row(1 + rng() % 5);
    for (auto& e : row)
      for (unsigned k = rng() % 6; k > 0; --k) e += tokens[rng() % std::size(tokens)];
    // Alternating the option shows that empty elements read back the same whether they were
    // written as two quotes or as nothing.
    const bool quoteEmpty = round % 2 == 0;
    std::string line = ImplodeQuoted(';', '\'', quoteEmpty, row);
    // Must be new in each round, since ExplodeQuoted appends.
    TStrArray back;
    ExplodeQuoted(back, line, ";", "'");
    ASSERT_EQ(back, row) << line;
  }
}

// ---- Making and filling ---------------------------------------------------------------------

TEST(MakeStrArray, SkipsOnlyTheDefaultMarker) {
  // The length has to be given, because a string_view made from the literal alone would end at the
  // NUL and be empty. The marker is exactly one NUL: an empty text and two NULs are ordinary
  // elements, and a marker in front is skipped like one at the end.
  const std::string_view unused("\0", 1);
  EXPECT_EQ(MakeStrArray({"a", "b", "c", unused, unused, unused}), (TStrArray{"a", "b", "c"}));
  EXPECT_EQ(MakeStrArray({"a", "", "c", unused}), (TStrArray{"a", "", "c"}));
  EXPECT_EQ(MakeStrArray({unused, "x", std::string_view("\0\0", 2)}),
            (TStrArray{"x", "\0\0"s}));
  EXPECT_TRUE(MakeStrArray({}).empty());
}

TEST(FillArrays, CountElements) {
  EXPECT_EQ(SetSingleIntArray(-4), (TIntArray{-4}));
  EXPECT_EQ(FillIntArray(3, 9), (TIntArray{9, 9, 9}));
  EXPECT_TRUE(FillIntArray(0, 9).empty());
  // A negative count means an empty array. Handed on as an unsigned size it would turn into a huge
  // one.
  EXPECT_TRUE(FillIntArray(-1, 9).empty());
  EXPECT_EQ(FillBooleanArray(2, true), (TBooleanArray{true, true}));
  EXPECT_TRUE(FillBooleanArray(-5, true).empty());
}

// ---- ParseIntList ------------------------------------------------------------------------

TEST(ParseIntList, ItemsRangesSortUniqueOffsets) {
  // A range comes out ascending even if its bounds are reversed and nothing is sorted, so "5-3"
  // gives 3, 4, 5. With the offsets -5 and -1, the 2 first becomes -3 and, now negative, then -4,
  // while the -3 gets just the second offset and also becomes -4. The range ending at 2147483647
  // catches a loop whose counter would have to step past the largest value.
  struct Case {
    std::string text;
    bool sort, unique;
    std::int32_t pos, neg;
    TIntArray expected;
  } cases[] = {
      {"5-3; 7 ,x,2", true, false, 0, 0, {2, 3, 4, 5, 7}},
      {"5-3; 7 ,x,2", false, false, 0, 0, {3, 4, 5, 7, 2}},
      {"1,2", false, false, -1, 0, {0, 1}},
      {"0,-2,3", false, false, -1, 0, {0, -2, 2}},
      {"-1,-2,3", false, false, 0, -10, {-11, -12, 3}},
      {"2,-3", false, false, -5, -1, {-4, -4}},  // positive offset first, then negative
      {"", true, true, 5, 5, {}},
      {" 7 ", false, false, 0, 0, {7}},
      {"-7", false, false, 0, 0, {-7}},
      {"x", false, false, 0, 0, {}},
      {";", false, false, 0, 0, {}},
      {"3-3", false, false, 0, 0, {3}},
      {" 5 - 7 ", false, false, 0, 0, {5, 6, 7}},
      {"-3-5", false, false, 0, 0, {}},  // negative first bound: no range
      {"3--5", false, false, 0, 0, {}},  // negative second bound: no range either
      {"1-2-3", false, false, 0, 0, {}},
      {"2147483646-2147483647", false, false, 0, 0, {2147483646, 2147483647}},
      {"2147483647", false, false, 1, 0, {INT32_MIN}},  // offset wraps
      {"3,1,3,2,1", false, true, 0, 0, {3, 1, 2}},
      {"3,1,3,2,1", true, true, 0, 0, {1, 2, 3}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseIntList(c.text, c.sort, c.unique, c.pos, c.neg), c.expected) << c.text;
}

// A range asks for no more numbers than a list can address: the 22-byte
// action line "move 1-2 1-300000000" once took 3.7 GB.
TEST(ParseIntList, RangesEndAtTheCap) {
  const std::size_t cap = limits::kMaxIntListValues;
  // The bounds are put in order before the range is cut, so "2147483647-0" keeps the numbers from
  // 0 upward. With room for four, "5,1-9" gives 5, 1, 2, 3.
  struct Case {
    std::string text;
    std::size_t maxValues;
    std::size_t size;
    std::int32_t first, last;
  } cases[] = {
      {"1-2000000000", cap, cap, 1, static_cast<std::int32_t>(cap)},
      {"0-2147483647", cap, cap, 0, static_cast<std::int32_t>(cap) - 1},
      {"2147483647-0", cap, cap, 0, static_cast<std::int32_t>(cap) - 1},
      {"5,1-9", 4, 4, 5, 3},         // the range takes the room left
      {"1-3,7,8", 4, 4, 1, 7},       // items beyond the cap are dropped too
      {"1-3", 3, 3, 1, 3},           // exactly the room: unchanged
      {"1-3", 0, 0, 0, 0},
      {"2147483640-2147483647", 100, 8, 2147483640, 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.maxValues));
    const TIntArray r = ParseIntList(c.text, false, false, 0, 0, c.maxValues);
    // Must stop the test on a mismatch, since an array that is unexpectedly empty would be skipped
    // by the next line without its ends being checked.
    ASSERT_EQ(r.size(), c.size);
    // front and back are undefined on an empty array, which is the expected result for a cap of
    // zero.
    if (r.empty()) continue;
    EXPECT_EQ(r.front(), c.first);
    EXPECT_EQ(r.back(), c.last);
  }
  // The default is the cap.
  EXPECT_EQ(ParseIntList("1-2000000000", false, false, 0, 0).size(), cap);
}

TEST(ParseIntList, UniqueKeepsOrderBelow75ElementsAndSortsFrom75) {
  // 74 elements: 37..1 twice. First occurrences stay, order unchanged.
  std::string list74;
  TIntArray descending;
  for (int v = 37; v >= 1; --v) {
    descending.push_back(v);
    list74 += std::to_string(v) + ",";
  }
  // Doubles the 37 numbers to 74. The comma removed next would otherwise leave an empty item at
  // the end, and a doubled comma once ",38" is added.
  list74 += list74;
  list74.pop_back();
  TIntArray r74 = ParseIntList(list74, false, true, 0, 0);
  EXPECT_EQ(r74, descending);

  // One more element makes 75: the result is the ascending distinct list.
  TIntArray r75 = ParseIntList(list74 + ",38", false, true, 0, 0);
  // The threshold looks at the numbers before duplicates are removed: 75 were read here, though
  // just 38 of them are distinct.
  TIntArray ascending;
  for (int v = 1; v <= 38; ++v) ascending.push_back(v);
  EXPECT_EQ(r75, ascending);
}

// ---- Searching -------------------------------------------------------------------------------

TEST(FindInStrArray, ExactContainedAndAlsoContained) {
  // The result is the index of the match or -1. In the fourth-last flag order of each row, exact
  // asks for equality and alsoContained lets an element match that lies inside the text, but an
  // element containing the text is preferred even if it comes later.
  struct Case {
    std::string text;
    bool exact, ignoreCase, alsoContained;
    TStrArray a;
    int expected;
  } cases[] = {
      {"bc", false, false, false, {"x", "abcd"}, 1},
      {"bc", false, false, true, {"x", "b"}, 1},
      {"bc", false, false, true, {"b", "abcd"}, 1},  // containing beats contained
      {"bc", false, false, false, {"x", "b"}, -1},
      {"bc", false, false, true, {"", "x"}, -1},      // an empty element is in no text
      {"", false, false, true, {"", "a"}, -1},        // an empty text is in no element
      {"", true, false, false, {"a", ""}, 1},
      {"ABC", true, true, false, {"x", "abc"}, 1},
      {"ABC", true, false, false, {"x", "abc"}, -1},
      {"\xC3\x84" "B", false, true, false, {"x\xC3\xA4" "bx"}, 0},  // ÄB in xäbx
      {"abc", true, false, false, {}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindInStrArray(c.text, c.exact, c.ignoreCase, c.alsoContained, c.a), c.expected)
        << c.text << " in " << test::ShowList(c.a);
}

TEST(MatchesWildcard, StarAndQuestionMarkOverCharacters) {
  // The whole name has to match, so "abcc" fails against "a?c". For "abcbc" and "a*bc" the star
  // may not settle for the first "bc", but has to try again further on. The last row makes a
  // matcher that tries each star at each position on its own take practically forever.
  struct Case {
    std::string name, pattern;
    bool ignoreCase, match;
  } cases[] = {
      {"abc", "abc", false, true},
      {"", "", false, true},         // equal
      {"", "*", false, true},
      {"", "***", false, true},      // a run of stars is one star
      {"abc", "**", false, true},
      {"", "a", false, false},
      {"", "?", false, false},
      {"abc", "", false, false},
      {"abc", "a*", false, true},
      {"abc", "*c", false, true},
      {"abc", "a?c", false, true},
      {"ac", "a?c", false, false},
      {"abcc", "a?c", false, false},
      {"\xC3\xA4" "bc", "?bc", false, true},  // "?" is one character, not one byte
      {"abcbc", "a*bc", false, true},
      {"abcbd", "a*bc", false, false},
      {"aaa", "a**a", false, true},
      {"a*b", "a*b", false, true},
      {"ABC", "a*", true, true},
      {"ABC", "a*", false, false},
      {"x.TXT", "*.txt", true, true},
      {"\xC3\x84rger", "\xC3\xA4*", true, true},  // Ärger, ä*
      {std::string(200, 'a'), std::string(30, '*') + "b", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern, c.ignoreCase), c.match)
        << c.name << " ~ " << c.pattern;
}

TEST(FindWildcardInStrArray, ElementsArePatternsOrNames) {
  // The third argument says which side holds the patterns: true for the elements, false for the
  // text. The first match counts, so "*.txt" at 1 is returned although "*" at 2 fits as well.
  EXPECT_EQ(FindWildcardInStrArray("a.txt", false, true, {"*.doc", "*.txt", "*"}), 1);
  EXPECT_EQ(FindWildcardInStrArray("*.txt", false, false, {"a.doc", "b.txt"}), 1);
  EXPECT_EQ(FindWildcardInStrArray("*.TXT", true, false, {"a.doc", "b.txt"}), 1);
  EXPECT_EQ(FindWildcardInStrArray("*.TXT", false, false, {"a.doc", "b.txt"}), -1);
  EXPECT_EQ(FindWildcardInStrArray("x", false, true, {}), -1);
}

// ---- Changing in place ------------------------------------------------------------------------

TEST(ReplaceInStrArray, EveryElement) {
  TStrArray a{"a-b", "--", ""};
  ReplaceInStrArray(a, "-", "+");
  EXPECT_EQ(a, (TStrArray{"a+b", "++", ""}));
}

TEST(SortStrArray, IgnoresCaseByLowerCaseBytes) {
  // The order follows the bytes of the lower-case texts, not a language's alphabet. The first byte
  // of a lower-case a-umlaut is 0xC3, above every ASCII letter, so that word sorts behind
  // "cherry".
  struct Case {
    TStrArray in, ascending;
  } cases[] = {
      {{}, {}},
      {{"B"}, {"B"}},
      {{"banana", "Apple", "cherry", "apples", "\xC3\x84pfel", "app"},
       {"app", "Apple", "apples", "banana", "cherry", "\xC3\x84pfel"}},
      {{"b", "", "A"}, {"", "A", "b"}},
      {{"Z\xC3\xA9", "ze", "z"}, {"z", "ze", "Z\xC3\xA9"}},
  };
  for (const auto& c : cases) {
    TStrArray a = c.in;
    SortStrArray(a);
    EXPECT_EQ(a, c.ascending) << test::ShowList(c.in);
    TStrArray d = c.in;
    SortStrArrayDescending(d);
    // An exact reversal can be expected because no two elements of a row are equal once
    // lower-cased, so ties play no part.
    EXPECT_EQ(d, TStrArray(c.ascending.rbegin(), c.ascending.rend())) << test::ShowList(c.in);
  }
}

TEST(SortIntArray, Ascending) {
  // Both extreme values are included because a comparison by subtraction would overflow on them.
  // The 3 occurs twice and has to stay twice.
  TIntArray a{3, INT32_MIN, 0, -1, INT32_MAX, 3};
  SortIntArray(a);
  EXPECT_EQ(a, (TIntArray{INT32_MIN, -1, 0, 3, 3, INT32_MAX}));
}

TEST(SumIntArray, WrapsOnOverflow) {
  // The sum is taken modulo 2^32. In the last row twice 2147483647 plus 2 is exactly 2^32, which
  // wraps to 0.
  struct Case {
    TIntArray a;
    std::int32_t sum;
  } cases[] = {
      {{}, 0},
      {{1, 2, 3}, 6},
      {{INT32_MAX, 1}, INT32_MIN},
      {{INT32_MIN, -1}, INT32_MAX},
      {{INT32_MAX, INT32_MAX, 2}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SumIntArray(c.a), c.sum);
}

TEST(StrReplaceAll, LeftToRightWithoutOverlapOrRescan) {
  // In "aaa" with "aa" replaced by "a", the first two characters become "a" and the third stays.
  // Searching the result again would shrink it to a single "a". An empty search text changes
  // nothing.
  struct Case {
    std::string text, search, replace, expected;
  } cases[] = {
      {"aaaa", "aa", "ba", "baba"},
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
      {"abc", "b", "", "ac"},
      {"abab", "ab", "x", "xx"},
      {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not searched again
      {"aaa", "aa", "a", "aa"},
      {"xyz", "y", "Y", "xYz"},      // equal length
      {"ab", "abc", "x", "ab"},      // occurrence must lie wholly inside
      {"a\0b\0"s, "\0"s, "-", "a-b-"},
      {"\xC3\xA4\xC3\xA4", "\xC3\xA4", "ae", "aeae"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StrReplaceAll(c.text, c.search, c.replace), c.expected) << c.text;
}

// ---- Outside check: Python's csv module -------------------------------------------------------

// Rows as lines of hex-encoded fields separated by blanks ("-" for an empty
// field), a format both sides read without ambiguity.
static std::string HexRows(const TStrArray2D& rows) {
  // Each row needs at least one field: a row without any would be written as an empty line, which
  // the Python reader takes for one empty field.
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) out += (i ? " " : "") + (row[i].empty() ? "-" : test::HexBytes(row[i]));
    out += "\n";
  }
  return out;
}

// Put in front of a script, hence the Python text at the left margin. The slice drops the empty
// piece behind the final line break. Decoding fails on invalid UTF-8, so rows sent this way must
// consist of whole characters.
constexpr const char* kReadHexRows = R"(
def read_hex_rows(path):
    rows = []
    with open(path, encoding='ascii') as f:
        for line in f.read().split('\n')[:-1]:
            rows.append([b''.fromhex('' if h == '-' else h).decode('utf-8') for h in line.split(' ')])
    return rows
)";

TEST(CsvOracle, PythonReadsImplodeQuotedRowsBack) {
  QB_REQUIRE_TOOL("python3");
  test::TempDir dir;
  std::mt19937 rng(99);
  // Whole UTF-8 characters, unlike the broken bytes used for Explode, because Python decodes the
  // files. Quotes, commas and line breaks are frequent, so many fields need quoting.
  const std::string tokens[] = {"a", "Z", ",", "\"", "\"\"", " ", "\n", "\r\n", "\r",
                                "\xC3\xA4", "\xE2\x82\xAC", "'", ";", "\t"};
  TStrArray2D rows;
  std::string csv;
  for (int r = 0; r < 3000; ++r) {
    TStrArray row(1 + rng() % 6);
    for (auto& e : row)
      for (unsigned k = rng() % 7; k > 0; --k) e += tokens[rng() % std::size(tokens)];
    // QuoteEmpty keeps a row of one empty field from reading as an empty line.
    csv += ImplodeQuoted(',', '"', true, row) + "\r\n";
    rows.push_back(row);
  }
  test::WriteFile(dir.file("rows.csv"), csv);
  test::WriteFile(dir.file("expected.hex"), HexRows(rows));
  // Opening the file with newline='' keeps Python from turning the "\r\n" and "\r" inside quoted
  // fields into "\n", which would make them differ from the expected ones. The row counts are
  // compared first because zip stops at the shorter list.
  const std::string check = std::string(kReadHexRows) + R"(
import csv, sys
expected = read_hex_rows(sys.argv[2])
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    got = list(csv.reader(f))
if len(got) != len(expected):
    print('row count', len(got), len(expected)); sys.exit(1)
for i, (g, e) in enumerate(zip(got, expected)):
    if g != e:
        print('row', i, repr(g), repr(e)); sys.exit(1)
print('ok')
)";
  // Starts at a failure value, so a run that leaves it unset cannot pass for exit code 0.
  int status = -1;
  std::string out =
      test::RunPython(dir, "check.py", check, {dir.file("rows.csv"), dir.file("expected.hex")}, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "ok\n");
}

TEST(CsvOracle, ExplodeQuotedSplitsCsvWriterLinesLikeCsvReader) {
  QB_REQUIRE_TOOL("python3");
  test::TempDir dir;
  // Python writes random well-formed lines (minimal and full quoting, no line
  // breaks inside fields since ExplodeQuoted reads one line) and the fields
  // csv.reader gets back from them.
  const std::string make = R"(
import csv, random, sys
random.seed(5)
tokens = ['a', 'Z', ',', '"', ' ', '\u00e4', '\u20ac', "'", ';', '\t', 'x y']
with open(sys.argv[1], 'w', encoding='utf-8', newline='') as f, \
     open(sys.argv[2], 'w', encoding='ascii') as h:
    for i in range(3000):
        row = [''.join(random.choice(tokens) for _ in range(random.randrange(6)))
               for _ in range(1 + random.randrange(6))]
        mode = csv.QUOTE_ALL if i % 3 == 0 else csv.QUOTE_MINIMAL
        csv.writer(f, quoting=mode, lineterminator='\r\n').writerow(row)
    f.close()
    with open(sys.argv[1], encoding='utf-8', newline='') as r:
        for row in csv.reader(r):
            h.write(' '.join(c.encode('utf-8').hex() or '-' for c in row) + '\n')
)";
  // The script closes the CSV file before reading it back, as its last rows could otherwise still
  // sit in the write buffer. csv.writer writes a row of one empty field as two quotes, so no line
  // is blank.
  int status = -1;
  std::string out =
      test::RunPython(dir, "make.py", make, {dir.file("lines.csv"), dir.file("fields.hex")}, &status);
  // Stops here on failure, since everything below reads the two files the script writes.
  ASSERT_EQ(status, 0) << out;
  TStrArray lines;
  SplitLines(lines, test::ReadFile(dir.file("lines.csv")));
  // The last line also ends in a break, so SplitLines leaves an empty element behind it. This is
  // confirmed before the element is removed, lest a real line be lost.
  ASSERT_EQ(lines.back(), "");
  lines.pop_back();
  TStrArray2D ours;
  for (const auto& line : lines) {
    // A new array for each line, as ExplodeQuoted would otherwise append the fields to those of
    // the line before.
    TStrArray fields;
    ExplodeQuoted(fields, line, ",", "\"");
    ours.push_back(fields);
  }
  TStrArray expectedLines;
  SplitLines(expectedLines, test::ReadFile(dir.file("fields.hex")));
  expectedLines.pop_back();
  TStrArray oursLines;
  // Our fields take the same hex form as Python's. Hex lines contain no breaks of their own, so
  // splitting gives one line for each row.
  SplitLines(oursLines, HexRows(ours));
  oursLines.pop_back();
  // Equal sizes keep the indexing below within both arrays, and the loop may run over lines
  // because HexRows writes one line for each of them.
  ASSERT_EQ(oursLines.size(), expectedLines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    ASSERT_EQ(oursLines[i], expectedLines[i]) << "line " << i << ": " << lines[i];
}

}  // namespace
}  // namespace qb
