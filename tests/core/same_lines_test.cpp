// test::SameLines: a failing comparison of long texts says where they part
// and how long they are, in a message that stays small.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace qb {
namespace {

std::string Numbered(int count, int changed = -1) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i == changed ? "changed " : "line ") + std::to_string(i) + "\n";
  return text;
}

TEST(SameLines, EqualTextsPass) { EXPECT_TRUE(test::SameLines(Numbered(70000), Numbered(70000))); }

// A whole-text EXPECT_EQ of two such texts grew a diff past 20 GB.
TEST(SameLines, SeventyThousandLinesNameTheFirstDifferenceOnly) {
  const auto result = test::SameLines(Numbered(70000, 35001), Numbered(70000));
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_LT(message.size(), 400u) << message;
  EXPECT_EQ(message,
            "texts differ: 70000 lines against 70000 expected; first at line 35001:\n"
            "  actual:   \"changed 35001\"\n  expected: \"line 35001\"");
}

TEST(SameLines, CountsAndEndsAreNamed) {
  EXPECT_EQ(test::SameLines(Numbered(3), Numbered(4)).message(),
            std::string("texts differ: 3 lines against 4 expected; first at line 4:\n"
                        "  actual:   (none)\n  expected: \"line 4\""));
  EXPECT_EQ(test::SameLines("a\nb", "a\nb\n").message(),
            std::string("texts differ: 2 lines against 2 expected; the lines agree, the line ends differ "
                        "(3 bytes against 4)"));
  const std::string longLine(5000, 'x');
  const std::string message = test::SameLines(longLine, longLine + "y").message();
  EXPECT_LT(message.size(), 600u) << message;
  EXPECT_NE(message.find("(5001 bytes, shown from byte 4802)"), std::string::npos) << message;
}

// One long line (XML, binary) is shown where it parts, not from its start.
TEST(SameLines, ALongLineIsShownWhereItDiffers) {
  std::string expected(3000, 'a');
  expected.replace(1500, 5, "START");
  std::string actual = expected;
  actual[1520] = 'Z';
  EXPECT_EQ(test::SameLines(actual, expected).message(),
            "texts differ: 1 lines against 1 expected; first at line 1:\n  actual:   \"..." +
                std::string(20, 'a') + "START" + std::string(15, 'a') + "Z" + std::string(159, 'a') +
                "... (3000 bytes, shown from byte 1481)\"\n  expected: \"..." + std::string(20, 'a') + "START" +
                std::string(175, 'a') + "... (3000 bytes, shown from byte 1481)\"");
}

}  // namespace
}  // namespace qb
