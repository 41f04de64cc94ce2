#include "core/regex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/utf8.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

struct ReplaceCase {
  const char* text;
  const char* pattern;
  const char* replacement;
  const char* expected;
};

TEST(RegExprReplaceAll, Table) {
  const ReplaceCase cases[] = {
      {"a.b.c", "\\.", "-", "a-b-c"},
      {"anything", "x[", "-", "anything"},       // a pattern ending in "[" changes nothing
      {"abc", "(", "-", "abc"},                   // does not compile
      {"john smith", "(\\w+) (\\w+)", "$2 $1", "smith john"},
      {"abc", "(b)", "[$0$1]", "a[bb]c"},
      {"abc", "b", "\\$1", "a$1c"},               // backslash makes "$" literal
      {"abc", "b", "x\\", "ax\\c"},               // lone trailing backslash stays
      {"abc", "b", "$", "a$c"},
      {"abc", "b", "$x", "a$xc"},
      {"abc", "(b)", "$9", "ac"},                 // unknown group gives nothing
      {"abc", "(b)", "${1}0", "ab0c"},
      {"abc", "(b)", "${1", "a${1c"},
      {"abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "${10}|$10|${11}", "j|a0|k"},
      {"abc", "(b)", "${99999999999999999999}", "ac"},  // group number overflow
      {"aaa", "a*", "-", "--"},                   // as Perl: s/a*/-/g
      {"ab", "x*", "-", "-a-b-"},
      {"", "x*", "-", "-"},
      {"", "a", "-", ""},
      {"abab", "b|", "-", "-a--a--"},             // Perl gives the same
      {"A\nB", "A.B", "x", "x"},                  // "." matches line breaks
      {"ab\n", "b$", "x", "ab\n"},                // "$" only at the very end
      {"ab", "b$", "x", "ax"},
      {"Hello", "hello", "x", "Hello"},           // case-sensitive
      // Non-ASCII subjects run on the UTF-16 engine: "." is one character.
      {"\xC3\xA9", ".", "x", "x"},
      {"a\xC3\xA9z", "a.z", "ok", "ok"},
      {"\xF0\x9F\x98\x80!", ".", "x", "xx"},      // a surrogate pair is one character
      {"\xF0\x9F\x98\x80", "x*", "-", "-\xF0\x9F\x98\x80-"},
      {"caf\xC3\xA9", "\xC3\xA9", "e", "cafe"},
      {"x", "x", "\xC3\xA9", "\xC3\xA9"},
  };
  for (const ReplaceCase& c : cases) {
    EXPECT_EQ(RegExprReplaceAll(c.text, c.pattern, c.replacement), c.expected)
        << "text '" << c.text << "' pattern '" << c.pattern << "' replacement '" << c.replacement
        << "'";
  }
}

TEST(RegExprReplaceAll, ResultIsValidUtf8) {
  // Invalid input bytes read as Latin-1 characters; every replacement keeps
  // whole characters.
  const std::string out = RegExprReplaceAll("a\xFF\xC3\xA9\xE2\x82", ".", "<$0>");
  EXPECT_TRUE(utf8::IsValid(out)) << out;
  EXPECT_EQ(utf8::CountChars(out), 5u * 3);
}

TEST(RegExprMatchesWhole, Table) {
  struct Case {
    const char* text;
    const char* pattern;
    bool expected;
  } cases[] = {
      {"abc", "b", false},
      {"abc", "a.c", true},
      {"abc", "a|abc", false},  // the first match is "a"
      {"abc", "abc|a", true},
      {"abc", "(", false},
      {"", "", true},
      {"", "x*", true},
      {"ABC", "abc", false},
      {"a\xC3\xA9" "c", "a.c", true},  // one character, not two bytes
      {"a\xC3\xA9" "c", "a..c", false},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t.", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RegExprMatchesWhole(c.text, c.pattern), c.expected)
        << "'" << c.text << "' ~ '" << c.pattern << "'";
}

TEST(TRegexWholeMatch, CompiledOnceCaselessByFlag) {
  struct Case {
    const char* pattern;
    bool caseless;
    const char* text;
    bool expected;
  } cases[] = {
      {"a.c", true, "ABC", true},
      {"a.c", false, "ABC", false},
      {"a.c", true, "xabc", false},
      {"\\d+", true, "123", true},  // upper-casing the pattern would make it \D
      {"\\w+", true, "abc", true},
      {"\xC3\xA9t\xC3\xA9", true, "\xC3\x89T\xC3\x89", true},  // the UTF-16 engine folds
      {"e.e", true, "\xC3\x89T\xC3\x89", false},
      {"(", true, "(", false},
  };
  for (const auto& c : cases) {
    TRegexWholeMatch m(c.pattern, c.caseless);
    // Twice, and with the other engine between, from the one object.
    EXPECT_EQ(m.Matches(c.text), c.expected) << c.pattern << " ~ " << c.text;
    EXPECT_FALSE(m.Matches("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")) << c.pattern;
    EXPECT_EQ(m.Matches(c.text), c.expected) << c.pattern << " ~ " << c.text;
  }
}

TEST(NeedsWideRegex, Table) {
  EXPECT_FALSE(NeedsWideRegex("abc\t\r\n\x1A"));
  EXPECT_FALSE(NeedsWideRegex(""));
  EXPECT_TRUE(NeedsWideRegex("\xC3\xA9"));
  EXPECT_TRUE(NeedsWideRegex(std::string("a\0b", 3)));
  EXPECT_TRUE(NeedsWideRegex("a\x1B"));
  EXPECT_TRUE(NeedsWideRegex("\x80"));
}

TEST(TRegexEngine, CaselessByFlagKeepsEscapes) {
  // The pattern is never lower-cased: \D stays "not a digit" when caseless.
  TRegexWide re;
  ASSERT_TRUE(re.Compile(u"\\D+", TRegexWide::kCaseless));
  EXPECT_FALSE(re.Search(u"123", 0));
  EXPECT_TRUE(re.Search(u"ABC", 0));
  ASSERT_TRUE(re.Compile(u"\u00e9cole", TRegexWide::kCaseless));
  EXPECT_TRUE(re.Search(u"\u00c9COLE", 0));
  ASSERT_TRUE(re.Compile(u"\u0434\u043e\u043c", TRegexWide::kCaseless));  // Cyrillic
  EXPECT_TRUE(re.Search(u"\u0414\u041e\u041c", 0));
  ASSERT_TRUE(re.Compile(u"\u00e9cole", 0));
  EXPECT_FALSE(re.Search(u"\u00c9COLE", 0));
  TRegexBytes bytes;
  ASSERT_TRUE(bytes.Compile("\\W", TRegexBytes::kCaseless));
  EXPECT_FALSE(bytes.Search("w", 0));
}

TEST(TRegexEngine, CatastrophicPatternHitsLimitQuickly) {
  const std::string subject = std::string(30, 'a') + "b";
  for (bool wide : {false, true}) {
    const auto start = std::chrono::steady_clock::now();
    bool found = true, limit = false;
    if (wide) {
      TRegexWide re;
      ASSERT_TRUE(re.Compile(u"(a+)+$", 0));
      found = re.Search(std::u16string(subject.begin(), subject.end()), 0);
      limit = re.LimitHit();
    } else {
      TRegexBytes re;
      ASSERT_TRUE(re.Compile("(a+)+$", 0));
      found = re.Search(subject, 0);
      limit = re.LimitHit();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(found);
    EXPECT_TRUE(limit);
    // Without the limit this search runs for minutes.
    EXPECT_LT(took, test::Budget(2)) << (wide ? "wide" : "bytes");
  }
  EXPECT_FALSE(RegExprMatchesWhole(subject, "(a+)+$"));
  EXPECT_EQ(RegExprReplaceAll(subject, "(a+)+$", "x"), subject);
}

TEST(TRegexEngine, RetryEmptyIsAnchoredAndNonEmpty) {
  TRegexBytes re;
  ASSERT_TRUE(re.Compile("a*", 0));
  EXPECT_FALSE(re.Search("ba", 0, true));
  EXPECT_TRUE(re.Search("ab", 0, true));
  std::size_t b = 9, e = 9;
  ASSERT_TRUE(re.Group(0, b, e));
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(e, 1u);
  EXPECT_FALSE(re.Group(1, b, e));
  EXPECT_FALSE(re.Search("ab", 3));  // start beyond the subject
}

TEST(TRegexEngine, FailedCompileFindsNothing) {
  TRegexBytes re;
  EXPECT_FALSE(re.Compile("(", 0));
  EXPECT_NE(re.ErrorCode(), 0);
  EXPECT_FALSE(re.IsCompiled());
  EXPECT_FALSE(re.Search("(", 0));
  // Code points above FF are no bytes: a compile error in the byte engine.
  EXPECT_FALSE(re.Compile("\\x{212A}", 0));
  TRegexWide wide;
  EXPECT_TRUE(wide.Compile(u"\\x{212A}", 0));
}

}  // namespace
}  // namespace qb
