/*
 * Checks the text forms of numbers, sizes and aspect ratios, and the parsing of typed numbers,
 * under an English and a German set of separators. The expected texts come from three places:
 * tables of literals, a slower calculation made in the test from the general number formats, and
 * Python's fractions for reduced ratios. FormatFixed and FormatNumber are checked first, against
 * literals and exact ties, because the size tests then use them as their reference. A rounding
 * error there would therefore also shift what the size tests expect.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/locales.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::De;
using test::En;

TEST(FormatSettingsCapture, PinnedLocalesGiveTheirSeparatorsNamesAndPatterns) {
  EXPECT_EQ(En().decimalSeparator, ".");
  EXPECT_EQ(En().thousandSeparator, ",");
  EXPECT_EQ(En().dateSeparator, "/");
  EXPECT_EQ(En().timeSeparator, ":");
  EXPECT_EQ(En().shortMonthNames[0], "Jan");
  EXPECT_EQ(En().longDayNames[0], "Sunday");
  EXPECT_EQ(En().shortDateFormat, "m/d/yy");
  EXPECT_EQ(En().shortTimeFormat, "h:nn");  // am/pm dropped, minutes are "n"

  EXPECT_EQ(De().decimalSeparator, ",");
  EXPECT_EQ(De().thousandSeparator, ".");
  EXPECT_EQ(De().dateSeparator, ".");
  EXPECT_EQ(De().timeSeparator, ":");
  // Month names count from January at 0 and day names from Sunday at 0, so index 2 is March and
  // index 1 is Monday. The umlaut also shows that names arrive as UTF-8.
  EXPECT_EQ(De().longMonthNames[2], "März");
  EXPECT_EQ(De().longDayNames[1], "Montag");
  EXPECT_EQ(De().shortDateFormat, "dd.mm.yy");
  EXPECT_EQ(De().shortTimeFormat, "hh:nn");

  // Captured once: the same object every time.
  EXPECT_EQ(&SystemFormatSettings(), &SystemFormatSettings());
}

TEST(NumberFormats, FixedAndNumberFormatsRoundHalvesAwayFromZero) {
  struct Case {
    // Most values carry the L suffix and are exact or near-exact long doubles. 1.005 has none, so
    // it is rounded to double first, which puts it just below the tie. For 999.9996 at three
    // decimals the carry adds a digit, so grouping has to follow the rounding: 1,000.000.
    long double value;
    int decimals;
    const char* fixedEn;
    const char* numberEn;
    const char* numberDe;
  } cases[] = {
      {0, 0, "0", "0", "0"},
      {2.5L, 0, "3", "3", "3"},          // exact tie: away from zero, not to even
      {-2.5L, 0, "-3", "-3", "-3"},
      {0.125L, 2, "0.13", "0.13", "0,13"},  // exact binary tie
      {1.005, 2, "1.00", "1.00", "1,00"},   // 1.00499999... is below the tie
      {0.4L, 0, "0", "0", "0"},
      {-0.4L, 0, "0", "0", "0"},            // no "-0"
      {999.9996L, 3, "1000.000", "1,000.000", "1.000,000"},
      {1234567.891L, 2, "1234567.89", "1,234,567.89", "1.234.567,89"},
      {-1234567, 0, "-1234567", "-1,234,567", "-1.234.567"},
      {123456, 1, "123456.0", "123,456.0", "123.456,0"},
      {1e20L, 0, "100000000000000000000", "100,000,000,000,000,000,000",
       "100.000.000.000.000.000.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixedEn);
    EXPECT_EQ(FormatFixed(c.value, c.decimals, En()), c.fixedEn);
    EXPECT_EQ(FormatNumber(c.value, c.decimals, En()), c.numberEn);
    EXPECT_EQ(FormatNumber(c.value, c.decimals, De()), c.numberDe);
  }
  // Values that are not finite give a bare word, without decimals or separators.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2, En()), "NAN");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 2, En()), "-INF");
  EXPECT_EQ(FormatFixed(1, -4, En()), "1");  // negative counts clamp to 0
  // The magnitude of this value is one more than the largest int64, so negating it before writing
  // the digits would overflow.
  EXPECT_EQ(FormatInteger(std::numeric_limits<std::int64_t>::min(), true, De()),
            "-9.223.372.036.854.775.808");
}

// Every exact tie k + 0.5 / 10^d that a double can hold must round away
// from zero, whatever to_chars does with ties.
TEST(NumberFormats, EveryRepresentableTieRoundsAway) {
  for (int k = 0; k < 2000; ++k) {
    // Halves up to 1999.5 are exact in binary, so these are true ties. 6.5 must give 7, where
    // rounding to even would give 6.
    long double v = k + 0.5L;
    EXPECT_EQ(FormatFixed(v, 0, En()), std::to_string(k + 1));
    // Rounding to even would give k.2 here. The negated value below must move away from zero as
    // well: -6.25 gives -6.3, not -6.2.
    v = k + 0.25L;  // tie at one decimal: k.25 -> k.3
    EXPECT_EQ(FormatFixed(v, 1, En()), std::to_string(k) + ".3");
    EXPECT_EQ(FormatFixed(-v, 1, En()), "-" + std::to_string(k) + ".3");
  }
}

TEST(FloatInput, EitherSeparatorIsAcceptedOnceUnderBothLocales) {
  struct Case {
    // Both settings get the same texts and must give the same results. Blanks, tabs and line ends
    // around a number are dropped, but a blank inside it is an error. Words such as inf,
    // hexadecimal digits and values too large for a double are refused too.
    const char* text;
    bool okEn;
    double valueEn;
    bool okDe;
    double valueDe;
  } cases[] = {
      {" 1.5 ", true, 1.5, true, 1.5},
      {"1,5", true, 1.5, true, 1.5},
      {"1,234.5", false, 0, false, 0},  // only the first separator changes
      {"1.234,5", false, 0, false, 0},
      {"-0.25", true, -0.25, true, -0.25},
      {"+3", true, 3, true, 3},
      {".5", true, 0.5, true, 0.5},
      {"5.", true, 5, true, 5},
      {"1e3", true, 1000, true, 1000},
      {"2.5E-1", true, 0.25, true, 0.25},
      {"1e", false, 0, false, 0},
      {"", false, 0, false, 0},
      {".", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"1 000", false, 0, false, 0},
      {"inf", false, 0, false, 0},
      {"nan", false, 0, false, 0},
      {"0x10", false, 0, false, 0},
      {"1e999", false, 0, false, 0},
      {"\t\n7\r", true, 7, true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at 99 so that the 0 expected after a failed parse shows that the output is
    // overwritten, not left alone.
    double v = 99;
    EXPECT_EQ(TryStrToFloatAnySep(c.text, v, En()), c.okEn);
    EXPECT_EQ(v, c.okEn ? c.valueEn : 0);
    // The fallback -7 occurs in no case as a value, so it cannot be mistaken for a parsed number
    // or for the 0 that a failed parse stores.
    EXPECT_EQ(StrToFloatDefAnySep(c.text, -7, En()), c.okEn ? c.valueEn : -7);
    EXPECT_EQ(TryStrToFloatAnySep(c.text, v, De()), c.okDe);
    EXPECT_EQ(v, c.okDe ? c.valueDe : 0);
    EXPECT_EQ(StrToFloatDefAnySep(c.text, -7, De()), c.okDe ? c.valueDe : -7);
  }
}

TEST(FloatInput, ALocaleWithAnotherSeparatorStillReadsAPoint) {
  // A copy, so the pinned English settings stay as they are for the other tests.
  FormatSettings fs = En();
  // This separator takes two bytes in UTF-8, so the parser may not treat a separator as a single
  // char.
  fs.decimalSeparator = "\xD9\xAB";  // Arabic decimal separator
  EXPECT_EQ(StrToFloatDefAnySep("1.5", 0, fs), 1.5);
  EXPECT_EQ(StrToFloatDefAnySep("1,5", 0, fs), 1.5);
  // The literal is split because a hex escape takes all hex digits that follow: joined, the 5
  // would become part of the second escape.
  EXPECT_EQ(StrToFloatDefAnySep("1\xD9\xAB" "5", 0, fs), 1.5);
}

TEST(SmallConversions, BooleansSizeTypesFontStylesAndSortOrder) {
  EXPECT_EQ(BoolToInt(true), 1);
  EXPECT_EQ(BoolToInt(false), 0);
  EXPECT_EQ(BoolToIntStr(true), "1");
  EXPECT_EQ(BoolToIntStr(false), "0");

  // The index of each name is the number of its enum value, which the casts in the loop rely on. A
  // reordered enum would fail here.
  const char* names[] = {"BestUnit", "Byte", "KB", "MB", "GB", "TB"};
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(SizeTypeToStr(static_cast<TSizeType>(i)), names[i]);
    // The fallback is TB, so a name from BestUnit to GB that went unrecognised would show up as
    // TB.
    EXPECT_EQ(StrToSizeType(names[i], sizeTypeTB), i == 5 ? sizeTypeTB : static_cast<TSizeType>(i));
    EXPECT_EQ(IntToSizeType(i, sizeTypeMB), static_cast<TSizeType>(i));
  }
  // Names must match exactly: another case, an empty text or a leading blank gives the fallback.
  EXPECT_EQ(StrToSizeType("kb", sizeTypeMB), sizeTypeMB);
  EXPECT_EQ(StrToSizeType("", sizeTypeMB), sizeTypeMB);
  EXPECT_EQ(StrToSizeType(" KB", sizeTypeGB), sizeTypeGB);
  // Numbers just past either end, 6 and -1, give the fallback instead of an enum value out of
  // range.
  EXPECT_EQ(IntToSizeType(6, sizeTypeByte), sizeTypeByte);
  EXPECT_EQ(IntToSizeType(-1, sizeTypeKB), sizeTypeKB);

  struct Style {
    TFontStyleType t;
    const char* text;
    int n;
  } styles[] = {{fstRegular, "regular", 0},
                {fstBold, "bold", 1},
                {fstItalic, "italic", 2},
                {fstBoldItalic, "bold-italic", 3}};
  for (const auto& s : styles) {
    EXPECT_EQ(FontStyleTypeToStr(s.t), s.text);
    EXPECT_EQ(StrToFontStyleType(s.text), s.t);
    EXPECT_EQ(FontStyleTypeToInt(s.t), s.n);
  }
  EXPECT_EQ(StrToFontStyleType("Bold"), fstRegular);
  EXPECT_EQ(StrToFontStyleType("bolditalic"), fstRegular);
  // For a value outside the enum the two conversions differ: the text falls back to "regular",
  // while the number is -1 and not the 0 of regular.
  EXPECT_EQ(FontStyleTypeToStr(static_cast<TFontStyleType>(9)), "regular");
  EXPECT_EQ(FontStyleTypeToInt(static_cast<TFontStyleType>(9)), -1);

  EXPECT_EQ(IntToSortingOrderType(1), soDescending);
  // Just 1 means descending; other numbers, negative ones included, sort ascending.
  EXPECT_EQ(IntToSortingOrderType(0), soAscending);
  EXPECT_EQ(IntToSortingOrderType(2), soAscending);
  EXPECT_EQ(IntToSortingOrderType(-1), soAscending);
}

TEST(SizeFormats, FormatSizeAroundEveryUnitBoundary) {
  struct Case {
    TSizeType type;
    int decimals;
    bool showUnit;
    std::int64_t size;
    // This flag changes more than the grouping. With no decimals and no grouping the quotient is
    // cut toward zero, otherwise it is rounded: 1536 bytes in KB are 1.5 and give "1" without the
    // flag but "2" with it. The cut also keeps 1048575 bytes at "1023 KB" instead of showing 1024
    // KB just below 1 MB.
    bool thousands;
    const char* en;
    const char* de;
  } cases[] = {
      {sizeTypeBestUnit, 0, true, 0, false, "0 Byte", "0 Byte"},
      {sizeTypeBestUnit, 0, true, 1023, false, "1023 Byte", "1023 Byte"},
      {sizeTypeBestUnit, 0, true, 1024, false, "1 KB", "1 KB"},
      {sizeTypeBestUnit, 0, true, 1048575, false, "1023 KB", "1023 KB"},
      {sizeTypeBestUnit, 0, true, 1048576, false, "1 MB", "1 MB"},
      {sizeTypeBestUnit, 0, true, 1073741823, false, "1023 MB", "1023 MB"},
      {sizeTypeBestUnit, 0, true, 1073741824, false, "1 GB", "1 GB"},
      {sizeTypeBestUnit, 0, true, 1099511627775, false, "1023 GB", "1023 GB"},
      {sizeTypeBestUnit, 0, true, 1099511627776, false, "1 TB", "1 TB"},
      {sizeTypeBestUnit, 0, true, std::numeric_limits<std::int64_t>::max(), false, "8388607 TB",
       "8388607 TB"},
      {sizeTypeBestUnit, 2, true, 1099511627776LL * 5000, true, "5,000.00 TB", "5.000,00 TB"},
      {sizeTypeBestUnit, 0, true, -5000, false, "-5000 Byte", "-5000 Byte"},  // negative: bytes
      {sizeTypeBestUnit, 0, true, -5000, true, "-5,000 Byte", "-5.000 Byte"},
      {sizeTypeKB, 0, false, -1536, false, "-1", "-1"},     // truncated toward zero
      {sizeTypeKB, 2, false, -1536, false, "-1.50", "-1,50"},
      {sizeTypeKB, 0, false, 1536, false, "1", "1"},        // truncated
      {sizeTypeKB, 0, false, 1536, true, "2", "2"},         // rounded
      {sizeTypeKB, 2, false, 1536, false, "1.50", "1,50"},
      {sizeTypeKB, 0, true, 2560, true, "3 KB", "3 KB"},    // 2.5: half away from zero
      {sizeTypeKB, 0, true, 3584, true, "4 KB", "4 KB"},    // 3.5
      {sizeTypeMB, 1, true, 1024 * 1024 * 1536LL, true, "1,536.0 MB", "1.536,0 MB"},
      {sizeTypeByte, 2, true, 1234567, false, "1234567 Byte", "1234567 Byte"},  // bytes: no decimals
      {sizeTypeByte, 0, true, 1234567, true, "1,234,567 Byte", "1.234.567 Byte"},
      {sizeTypeGB, 3, true, 1, false, "0.000 GB", "0,000 GB"},
      {sizeTypeTB, 0, true, 1099511627776LL * 3 / 2, false, "1 TB", "1 TB"},
      {static_cast<TSizeType>(17), 0, true, 4096, false, "4096 Byte", "4096 Byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(FormatSize(c.type, c.decimals, c.showUnit, c.size, c.thousands, En()), c.en);
    EXPECT_EQ(FormatSize(c.type, c.decimals, c.showUnit, c.size, c.thousands, De()), c.de);
  }
}

// The sizes in a unit are written by integer digits; the general number
// formats of the exact quotient are the reference, over the edges of every
// unit, ties at each decimal, carries through nines and the int64 ends.
TEST(SizeFormats, SizesInAUnitAreTheNumberFormatsOfTheExactQuotient) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::vector<std::int64_t> sizes = {0, 1, 9, 99, 999, 1000, 1023, 1024, 1025, 1535, 1536, 2560,
                                     1048575, 1048576, 999999999, 1125899906842624, kMax, kMin,
                                     kMin + 1};
  // Ends at 2 to the 62nd, the largest power of two an int64 holds. Halving before multiplying
  // matters there: p / 2 * 3 is about 6.9e18 and fits, while p * 3 would overflow.
  for (int k = 1; k < 63; ++k) {
    const std::int64_t p = std::int64_t{1} << k;
    for (const std::int64_t v : {p - 1, p, p + 1, p / 2 * 3, p + p / 1000})
      for (const std::int64_t s : {v, -v}) sizes.push_back(s);
  }
  // A tie at d decimals of a unit: (m + 1/2) / 10^d of it, exact in binary.
  for (int unit = 1; unit <= 4; ++unit)
    for (const std::int64_t parts : {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024})
      for (const std::int64_t m : {1, 3, 5, 7, 2047})
        sizes.push_back((std::int64_t{m} << (10 * unit)) / parts);
  std::mt19937_64 random(7);
  // The random shift spreads the sizes over all magnitudes; unshifted, nearly all would fall in
  // the TB range. A shift of 0 can leave the top bit set, which the cast turns into a negative
  // size.
  for (int i = 0; i < 300; ++i) sizes.push_back(static_cast<std::int64_t>(random() >> (random() % 63)));
  FormatSettings wide = En();
  // Separators of two and three bytes catch code that reserves or copies one char for each.
  wide.decimalSeparator = "\xC2\xB7";
  wide.thousandSeparator = "\xE2\x80\xAF";

  // The cast gives the three pointers one type, which the loop needs to deduce its list.
  for (const FormatSettings* fs : {&En(), &De(), static_cast<const FormatSettings*>(&wide)}) {
    for (const std::int64_t size : sizes) {
      // 6 lies past the last unit and must be written as bytes, like the out-of-range type in the
      // table above.
      for (int type = 0; type <= 6; ++type) {
        for (const int decimals : {-1, 0, 1, 2, 3, 7, 30, 31}) {
          for (const bool thousands : {false, true}) {
            const auto sizeType = static_cast<TSizeType>(type);
            // Counts steps of 1024, from 0 for bytes to 4 for TB, and so serves both as the
            // exponent and as the index into the unit names.
            int unit = 0;
            if (sizeType == sizeTypeBestUnit) {
              // 1048576 passes the limits 1024 and 1048576 and stops before the next, so unit is
              // 2, MB. A negative size fails the first comparison and stays in bytes.
              for (std::int64_t limit = 1024; unit < 4 && size >= limit; limit <<= 10) ++unit;
            } else if (type >= sizeTypeKB && type <= sizeTypeTB) {
              unit = type - sizeTypeByte;
            }
            // Follows the same choice as the table above: integer division when neither decimals
            // nor grouping are asked for, plain integers for bytes whatever the decimals, and the
            // general formats otherwise. ldexp changes just the exponent, so the quotient is exact
            // as long as long double holds the size.
            std::string want;
            if (!(decimals > 0 || thousands))
              want = std::to_string(size / (std::int64_t{1} << (10 * unit)));
            else if (unit == 0)
              want = FormatInteger(size, thousands, *fs);
            else if (thousands)
              want = FormatNumber(std::ldexp(static_cast<long double>(size), -10 * unit), decimals, *fs);
            else
              want = FormatFixed(std::ldexp(static_cast<long double>(size), -10 * unit), decimals, *fs);
            static constexpr const char* kUnits[] = {" Byte", " KB", " MB", " GB", " TB"};
            ASSERT_EQ(FormatSize(sizeType, decimals, true, size, thousands, *fs), want + kUnits[unit])
                << size << " type " << type << " decimals " << decimals << " thousands " << thousands;
          }
        }
      }
      // The length includes a minus sign, so -100 has four characters and is written in KB.
      const std::size_t len = std::to_string(size).size();
      const int unit = len <= 3 ? 0 : len <= 6 ? 1 : len <= 9 ? 2 : len <= 12 ? 3 : 4;
      static constexpr const char* kUnits[] = {" Byte", " KB", " MB", " GB", " TB"};
      // Three decimals and grouping are fixed here; bytes are written without decimals.
      const std::string want =
          unit == 0 ? FormatInteger(size, true, *fs)
                    : FormatNumber(std::ldexp(static_cast<long double>(size), -10 * unit), 3, *fs);
      ASSERT_EQ(FormatSizeAuto(size, *fs), want + kUnits[unit]) << size;
    }
  }
}

TEST(SizeFormats, FormatSizeAutoPicksTheUnitByDigitCount) {
  struct Case {
    // The unit follows the number of characters and not the value, so a result can fall below 1:
    // 1000 has four digits and becomes 1000 / 1024 = 0.977 KB, and 1024000 has seven and becomes
    // 0.977 MB. From 13 characters on it stays TB, so large values grow past 1,000.
    std::int64_t size;
    const char* en;
    const char* de;
  } cases[] = {
      {0, "0 Byte", "0 Byte"},
      {999, "999 Byte", "999 Byte"},
      {1000, "0.977 KB", "0,977 KB"},
      {999999, "976.562 KB", "976,562 KB"},  // 976.5615...
      {1000000, "0.954 MB", "0,954 MB"},
      {1024000, "0.977 MB", "0,977 MB"},
      {999999999, "953.674 MB", "953,674 MB"},
      {1000000000, "0.931 GB", "0,931 GB"},
      {1000000000000, "0.909 TB", "0,909 TB"},
      {1125899906842624, "1,024.000 TB", "1.024,000 TB"},
      {-10, "-10 Byte", "-10 Byte"},
      {-100, "-0.098 KB", "-0,098 KB"},  // the sign counts as a character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(FormatSizeAuto(c.size, En()), c.en);
    EXPECT_EQ(FormatSizeAuto(c.size, De()), c.de);
  }
}

TEST(AspectRatio, ModesReductionAndLargerFirst) {
  struct Case {
    // Mode 1 gives a decimal number with two places and mode 2 the reduced ratio. Mode 0 gives the
    // ratio too, unless both terms are above 19: 1920x1080 divides by 120 to 16:9, while 1366x768
    // reduces just to 683:384 and is written as 1.78. A zero side gives an empty text in each
    // mode.
    int w, h, mode;
    // Swaps the sides when the second is larger, before the division: 1080x1920 in mode 1 gives
    // 1.78 instead of 0.56.
    bool largerFirst;
    const char* en;
    const char* de;
  } cases[] = {
      {1920, 1080, 0, false, "16:9", "16:9"},
      {1920, 1080, 2, false, "16:9", "16:9"},
      {1920, 1080, 1, false, "1.78", "1,78"},
      {1366, 768, 0, false, "1.78", "1,78"},  // 683:384, both terms above 19
      {1366, 768, 2, false, "683:384", "683:384"},
      {1366, 768, 1, false, "1.78", "1,78"},
      {1080, 1920, 0, false, "9:16", "9:16"},
      {1080, 1920, 0, true, "16:9", "16:9"},
      {1080, 1920, 1, false, "0.56", "0,56"},
      {1080, 1920, 1, true, "1.78", "1,78"},
      {768, 1366, 0, true, "1.78", "1,78"},
      {100, 100, 1, false, "1.00", "1,00"},
      {100, 100, 0, false, "1:1", "1:1"},
      {100, 100, 2, true, "1:1", "1:1"},
      {0, 100, 0, false, "", ""},
      {100, 0, 1, false, "", ""},
      {0, 0, 2, false, "", ""},
      {40, 20, 0, true, "2:1", "2:1"},
      {20, 40, 0, true, "2:1", "2:1"},
      {21, 20, 0, false, "1.05", "1,05"},     // both terms above 19
      {20, 19, 0, false, "20:19", "20:19"},   // 19 is not above 19
      {8, 3, 1, false, "2.67", "2,67"},
      {-1920, 1080, 2, false, "-16:9", "-16:9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(FormatAspectRatio(c.w, c.h, c.mode, c.largerFirst, ":", En()), c.en);
    EXPECT_EQ(FormatAspectRatio(c.w, c.h, c.mode, c.largerFirst, ":", De()), c.de);
  }
  // The separator is inserted as given, blanks included.
  EXPECT_EQ(FormatAspectRatio(1920, 1080, 2, false, " x ", En()), "16 x 9");
  // The magnitude of the smallest int does not fit an int, so a reduction that negates it in that
  // type would overflow. The check asks for some text, not a particular one.
  EXPECT_FALSE(FormatAspectRatio(std::numeric_limits<int>::min(), 3, 2, false, ":", En()).empty());
}

// The reduction against Python's fractions.Fraction over random sizes.
TEST(AspectRatio, ReductionMatchesPythonFractions) {
  QB_REQUIRE_TOOL("python3");
  std::mt19937 rng(20240131);
  // Sides start at 1, since a zero height would make Fraction raise an error and a zero side has
  // no ratio text to compare.
  std::uniform_int_distribution<int> side(1, 20000);
  std::ostringstream input;
  std::vector<std::pair<int, int>> sizes;
  for (int i = 0; i < 2000; ++i) {
    int w = side(rng), h = side(rng);
    // The result is even and lies between 2 and 13334, so it stays in the range of the other
    // sides. A width of 1920 gives 1282, which reduces to 960:641.
    if (i % 4 == 0) h = w / 3 * 2 + 2;  // plenty of common factors
    sizes.emplace_back(w, h);
    input << w << ' ' << h << '\n';
  }
  test::TempDir dir;
  test::WriteFile(dir.file("sizes.txt"), input.str());
  const std::string script =
      "import sys, fractions\n"
      "for line in open(sys.argv[1]):\n"
      "    w, h = map(int, line.split())\n"
      "    f = fractions.Fraction(w, h)\n"
      "    print(f'{f.numerator}:{f.denominator}')\n";
  // Starts at -1, so a status that was not set fails the check below.
  int status = -1;
  std::istringstream out(test::RunPython(dir, "reduce.py", script, {dir.file("sizes.txt")}, &status));
  ASSERT_EQ(status, 0);
  std::string expected;
  for (const auto& [w, h] : sizes) {
    // Output lines are matched to sizes by position alone, so a missing line has to end the test.
    ASSERT_TRUE(std::getline(out, expected));
    // Mode 2 is needed because mode 0 would turn large terms into a decimal number.
    ASSERT_EQ(FormatAspectRatio(w, h, 2, false, ":", En()), expected) << w << "x" << h;
  }
}

}  // namespace
}  // namespace qb
