/*
 * Checks the conversion of digit text between bases 2 and 62 and the arithmetic of TBigNumber.
 * Fixed tables pin the odd cases, such as non-digits, digits above the base and equal bases.
 * Random values are then converted there and back, and compared with the results of a Python
 * script. Equal source and target bases keep leading zeros while different bases drop them, so
 * several expectations treat base 16 to base 16 apart.
 */
#include "core/bignum.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace qb {
namespace {

// Digits run 0-9, A-Z, a-z, so "a" is 10 + 26 = 36 and "z" is 61. A character that is no digit
// gives 0, just as "0" does, so the result alone does not tell them apart.
TEST(Digits, ValuesAndCharacters) {
  EXPECT_EQ(DigitValue('0'), 0);
  EXPECT_EQ(DigitValue('9'), 9);
  EXPECT_EQ(DigitValue('A'), 10);
  EXPECT_EQ(DigitValue('Z'), 35);
  EXPECT_EQ(DigitValue('a'), 36);
  EXPECT_EQ(DigitValue('z'), 61);
  EXPECT_EQ(DigitValue('-'), 0);
  // Where char is signed this character is negative, so it also covers a value that must not be
  // used directly as a table index.
  EXPECT_EQ(DigitValue('\xC3'), 0);
  EXPECT_EQ(DigitChar(0), "0");
  EXPECT_EQ(DigitChar(36), "a");
  EXPECT_EQ(DigitChar(61), "z");
  EXPECT_EQ(DigitChar(-1), "");
  EXPECT_EQ(DigitChar(62), "");
  // DigitChar returns text, empty outside 0 to 61. The loop stays inside that range, so taking the
  // first character is valid.
  for (int v = 0; v < 62; ++v) EXPECT_EQ(DigitValue(DigitChar(v)[0]), v);
}

TEST(BaseConversion, ListedCasesAndQuirks) {
  struct Case {
    const char* text;
    // Held as int because a stream prints std::uint8_t as a character, which would make the
    // failure message unreadable.
    int from, to;
    const char* expected;
  } cases[] = {
      {"FF", 16, 10, "255"},
      {"ff", 16, 10, "255"},  // bases up to 36 ignore case
      {"255", 10, 16, "FF"},
      {"255", 10, 62, "47"},  // 4 * 62 + 7
      {"", 16, 10, "0"},
      {"000", 2, 10, "0"},
      {"0012", 10, 10, "0012"},  // same base: copied, leading zeros kept
      {"0012", 10, 16, "C"},
      {"1-1", 10, 10, "101"},    // a non-digit is 0 but keeps its place
      {"1-1", 10, 16, "65"},
      {"G", 16, 10, "16"},       // a digit above the base is taken at its value
      {"G", 16, 16, "10"},       // and carried on the same-base path
      {"z", 10, 10, "35"},       // read as "Z" up to base 36
      {"a", 62, 10, "36"},       // above 36 case matters
      {"A", 62, 10, "10"},
      {"  7f  ", 16, 2, "1111111"},
      {" ", 16, 10, "0"},
      {"1", 2, 62, "1"},
      {"zz", 62, 10, "3843"},
      {"10", 62, 36, "1Q"},
      {"18446744073709551616", 10, 16, "10000000000000000"},
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 16, 36, "F5LXX1ZZ5PNORYNQGLHZMSP33"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertNumberBase(c.text, static_cast<std::uint8_t>(c.from), c.to), c.expected)
        << c.text << " " << c.from << "->" << c.to;
}

// Bases without a meaningful carry must end, not hang or crash.
TEST(BaseConversion, BasesOutsideTheRangeTerminate) {
  for (int from : {0, 1, 2, 16, 62, 63, 255}) {
    for (int to : {-5, 0, 1, 2, 16, 62, 63, 1000}) {
      // Both bases must be in range. An equal pair such as 63 and 63 is refused too, so the copy
      // made for equal bases does not get round the range check.
      const bool valid = from >= 2 && from <= 62 && to >= 2 && to <= 62;
      const std::string r = ConvertNumberBase("1234", static_cast<std::uint8_t>(from), to);
      if (!valid) {
        EXPECT_EQ(r, "") << from << "->" << to;
      }
      // Empty text gives "0" even for bases that are otherwise refused, such as 0 to -5, where
      // "1234" gives "".
      EXPECT_EQ(ConvertNumberBase("", static_cast<std::uint8_t>(from), to), "0");
    }
  }
  // The number object itself in such bases: no hang, no crash, and a text of
  // base-62 digits only (a digit no alphabet holds is left out).
  for (std::uint8_t base : {0, 1, 63, 255}) {
    TBigNumber n(base);
    // Twenty "z" digits stand for 62^20 - 1, about 119 bits, so carries must pass through many
    // digits. Dividing a carry by 1 never shrinks it and dividing by 0 is undefined, which is why
    // bases 0 and 1 are in the list.
    n.SetFromText("zzzzzzzzzzzzzzzzzzzz", 62);
    n.SetFromText("12345", base);
    n.MultiplyInt(2147483647);
    n.AddInt(2147483647);
    n.Normalize();
    // An empty text passes as well, since find_first_not_of then returns npos.
    EXPECT_EQ(n.ToString().find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
              std::string::npos)
        << int(base);
  }
}

// Digits are stored with the lowest place first: 7 + 5 = 12 is held as {2, 1}.
TEST(BigNumber, ArithmeticAndNormalisation) {
  TBigNumber n(10);
  EXPECT_EQ(n.ToString(), "0");
  EXPECT_EQ(n.Base(), 10);
  EXPECT_TRUE(n.AutoNormalize);
  n.AddInt(7);
  EXPECT_EQ(n.GetDigits(), TIntArray({7}));
  n.AddInt(5);
  EXPECT_EQ(n.GetDigits(), TIntArray({2, 1}));
  n.MultiplyInt(1000);
  EXPECT_EQ(n.ToString(), "12000");
  // Lowest place first again, so this adds 654321: 12000 + 654321 = 666321. The next step adds FF,
  // which is 255, giving 666576.
  n.AddDigits({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(n.ToString(), "666321");
  n.SetFromText("FF", 16);  // adds
  EXPECT_EQ(n.ToString(), "666576");

  TBigNumber raw(10);
  // Without normalising, a digit may grow past the base: 25 and then 100 sit in one place until
  // Normalize spreads them to {0, 0, 1}.
  raw.AutoNormalize = false;
  raw.AddInt(25);
  EXPECT_EQ(raw.GetDigits(), TIntArray({25}));
  raw.MultiplyInt(4);
  EXPECT_EQ(raw.GetDigits(), TIntArray({100}));
  raw.Normalize();
  EXPECT_EQ(raw.GetDigits(), TIntArray({0, 0, 1}));
  // Digits beyond 32 bits are carried at once, even without normalising.
  raw.MultiplyInt(2147483647);
  // The top digit is already 2147483647 here. Its square is about 4.6 * 10^18, far more than a
  // 32-bit digit can hold.
  raw.MultiplyInt(2147483647);
  raw.Normalize();
  EXPECT_EQ(raw.ToString(), "461168601413242060900");  // 100 * (2^31-1)^2

  // Ordinary arithmetic would give 6. The expected "0" shows that negative arguments do not leave
  // a sign behind that a second one could cancel.
  TBigNumber neg(10);
  neg.AddInt(-3);
  neg.MultiplyInt(-2);
  EXPECT_EQ(neg.ToString(), "0");

  // Same base: leading zero digits stay, and are written.
  TBigNumber same(16);
  // All four digits are stored, the two leading zeros last, because the lowest place comes first.
  same.SetFromText("00FF", 16);
  EXPECT_EQ(same.GetDigits(), TIntArray({15, 15, 0, 0}));
  EXPECT_EQ(same.ToString(), "00FF");
}

// The fixed seed makes each run use the same values. Every 128-digit hex text is a 512-bit number,
// and every fifth one starts with three zeros.
TEST(BaseConversion, DigestRoundTripThroughBase62) {
  std::mt19937 rng(99);
  for (int round = 0; round < 50; ++round) {
    std::string hex;
    for (int i = 0; i < 128; ++i) hex += DigitChar(static_cast<int>(rng() % 16));
    if (round % 5 == 0) hex.replace(0, 3, "000");
    const std::string b62 = ConvertNumberBase(hex, 16, 62);
    std::string back = ConvertNumberBase(b62, 62, 16);
    // When the text is all zeros, find_first_not_of returns npos. The min turns that into the
    // text's size, so substr gives an empty string instead of throwing, and "0" is expected below.
    const std::string trimmed = hex.substr(std::min(hex.find_first_not_of('0'), hex.size()));
    EXPECT_EQ(back, trimmed.empty() ? "0" : trimmed);
  }
}

// 1,000 random 512-bit values (and some of 128 and 256 bits) in every base
// from 2 to 62 against Python's integers, and back to base 16.
TEST(BaseConversion, MatchesPythonForRandomDigestsInEveryBase) {
  QB_REQUIRE_TOOL("python3");
  std::mt19937_64 rng(512);
  std::vector<std::string> values;
  std::ostringstream input;
  for (int i = 0; i < 1200; ++i) {
    // The first 1000 values have 128 hex digits. After that, odd indexes get 32 and even ones 64.
    const int hexDigits = i < 1000 ? 128 : (i % 2 ? 32 : 64);
    std::string hex;
    for (int d = 0; d < hexDigits; ++d) hex += "0123456789abcdef"[rng() % 16];
    if (i % 97 == 0) hex.replace(0, 2, "00");
    values.push_back(hex);
    input << hex << '\n';
  }
  test::TempDir dir;
  test::WriteFile(dir.file("values.txt"), input.str());
  // Prints one line per value with 61 words, for bases 2 to 62 in rising order. The loops below
  // read word by word in that same order, so a change to either range must be made in both.
  const std::string script =
                  "import sys\n"
                  "A = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'\n"
                  "def enc(n, b):\n"
                  "    if n == 0: return '0'\n"
                  "    s = []\n"
                  "    while n: n, r = divmod(n, b); s.append(A[r])\n"
                  "    return ''.join(reversed(s))\n"
                  "for line in open(sys.argv[1]):\n"
                  "    n = int(line, 16)\n"
                  "    print(' '.join(enc(n, b) for b in range(2, 63)))\n";
  int status = -1;
  std::istringstream out(test::RunPython(dir, "bases.py", script, {dir.file("values.txt")}, &status));
  ASSERT_EQ(status, 0);
  for (const auto& hex : values) {
    // Converting from base 16 to base 16 keeps leading zeros. canonicalHex below is the same
    // number without them, or "0" when nothing else remains.
    std::string upperHex = ConvertNumberBase(hex, 16, 16);
    for (char& c : upperHex)
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    const std::size_t nz = upperHex.find_first_not_of('0');
    const std::string canonicalHex = nz == std::string::npos ? "0" : upperHex.substr(nz);
    for (int base = 2; base <= 62; ++base) {
      std::string expected;
      // Read for base 16 too, although it is not compared there. Skipping it would shift every
      // later word by one.
      ASSERT_TRUE(out >> expected);
      const std::string got = ConvertNumberBase(hex, 16, base);
      // Python drops leading zeros but the same-base result keeps them, so base 16 is compared
      // with upperHex instead.
      ASSERT_EQ(got, base == 16 ? upperHex : expected) << hex << " base " << base;
      if (base != 16) {
        ASSERT_EQ(ConvertNumberBase(got, static_cast<std::uint8_t>(base), 16), canonicalHex)
            << hex << " back from base " << base;
      }
    }
  }
}

}  // namespace
}  // namespace qb
