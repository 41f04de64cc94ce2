// Colour text, contrast and shift, and the text fitting routines with a
// fixed-advance fake font (7 px a character): no window needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/hexcolor.h"
#include "controls/textfit.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

TEST(HexColor, ValidTextsHaveSixHexDigitsOnceEveryHashIsGone) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"#1a2B3c", true}, {"1A2B3C", true}, {"##123456", true}, {"12#34#56", true},
               {"#12345", false}, {"12345G", false}, {"", false},       {"#1234567", false},
               {"#", false},      {" 123456", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidHexColor(c.text), c.valid) << c.text;
}

TEST(HexColor, TextAndColourConvertRedFirst) {
  EXPECT_EQ(ColorToHexColor(255), "FF0000");
  EXPECT_EQ(ColorToHexColor(0x123456), "563412");
  EXPECT_EQ(HexColorToColor("#0000FF"), TColor{0xFF0000});
  EXPECT_EQ(HexColorToColor("a0B1c2"), RGBToColor(0xA0, 0xB1, 0xC2));
  EXPECT_EQ(ColorToHexColor(*HexColorToColor("#A0B1C2")), "A0B1C2");
  // Invalid text is no value, never an exception.
  EXPECT_EQ(HexColorToColor("12345G"), std::nullopt);
  EXPECT_EQ(HexColorToColor(""), std::nullopt);
  EXPECT_EQ(HexColorToColorDef("nonsense", 0x42), 0x42);
  EXPECT_EQ(HexColorToColorDef("##00ff00", 0x42), 0x00FF00);
}

TEST(HexColor, ContrastIsWhiteUpToLuminance128) {
  const struct {
    TColor background;
    TColor text;
  } cases[] = {
      {clWhite, clBlack},
      {RGBToColor(0, 255, 0), clBlack},   // 159.375
      {RGBToColor(255, 0, 0), clWhite},   // 63.75
      {RGBToColor(0, 192, 64), clWhite},  // exactly 128
      {RGBToColor(0, 192, 72), clBlack},  // 129
      {clBlack, clWhite},
  };
  for (const auto& c : cases) EXPECT_EQ(GetContrastColor(c.background), c.text) << ColorToHexColor(c.background);
}

TEST(HexColor, ShiftMovesEachChannelBy50) {
  EXPECT_EQ(GetShiftedColor(clBlack), RGBToColor(50, 50, 50));
  EXPECT_EQ(GetShiftedColor(clWhite), RGBToColor(205, 205, 205));
  EXPECT_EQ(GetShiftedColor(RGBToColor(50, 51, 0)), RGBToColor(100, 1, 50));
}

const test::FixedAdvanceMeasurer k7;  // 7 px a character

TEST(ShortenText, EndCutsUntilACandidateFits) {
  const struct {
    const char* text;
    int maxWidth;
    const char* result;
  } cases[] = {
      {"abcdef", 43, "abcdef"},        // narrower: unchanged
      {"abcdef", 42, "abc..."},        // exactly as wide: shortened; a 42-px candidate fits
      {"   abcdef", 42, "abc..."},     // leading blanks lost in every candidate
      {"abcdef", 10, "a..."},          // nothing fits: the shortest candidate
      {"a", 0, "a"},                   // under two characters: unchanged
      {"äöüßéè", 42, "äöü..."},        // characters, not bytes
      {"ab cdef", 42, "ab..."},        // a blank before the cut is trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenTextEnd(c.text, c.maxWidth, k7, "..."), c.result) << c.text;
}

TEST(ShortenText, MiddleKeepsBothEnds) {
  EXPECT_EQ(ShortenTextMiddle("abcdefghij", 49, k7, "..."), "ab...ij");
  EXPECT_EQ(ShortenTextMiddle("abcdefghij", 70, k7, "..."), "abc...hij");  // as wide: shortened
  EXPECT_EQ(ShortenTextMiddle("abcdefghij", 71, k7, "..."), "abcdefghij");
  EXPECT_EQ(ShortenTextMiddle("abcdefghij", 5, k7, "..."), "a...j");
  EXPECT_EQ(ShortenTextMiddle("abc", 1, k7, "..."), "abc");
}

TEST(WrapText, LinesBreakAtSingleBlanksAndKeepWordsWhole) {
  const struct {
    const char* text;
    int maxWidth;
    std::vector<std::string> lines;
  } cases[] = {
      {"aa bb cc", 35, {"aa bb", "cc"}},
      {"aa  bb", 100, {"aa  bb"}},  // a double blank stays inside a line
      {"a verylongword b", 21, {"a", "verylongword", "b"}},
      {"", 100, {}},
      {"one", 1, {"one"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapTextToWidth(c.text, c.maxWidth, k7), c.lines) << c.text;
}

TEST(MinimizeFileName, CutsTheMiddleFoldersFirstKeepingRootAndName) {
  const std::string path = "/aaa/bbb/ccc/file.txt";  // 21 characters, 147 px
  EXPECT_EQ(MinimizeFileName(path, 147, k7), path);
  EXPECT_EQ(MinimizeFileName(path, 146, k7), "/.../ccc/file.txt");
  EXPECT_EQ(MinimizeFileName(path, 13 * 7, k7), "/.../file.txt");
  const std::string tight = MinimizeFileName(path, 60, k7);
  EXPECT_LE(k7.TextWidth(tight), 60) << tight;
  EXPECT_NE(tight.find("..."), std::string::npos) << tight;
  // Nothing fits: the narrowest form, still a text.
  EXPECT_FALSE(MinimizeFileName(path, 1, k7).empty());
}

TEST(MonospaceFont, FirstInstalledCandidateCaseSensitivelyElseTheFallback) {
  EXPECT_EQ(GetMonospaceFontName(kNoValueMarker, {"Courier New", "Consolas"}), "Consolas");
  EXPECT_EQ(GetMonospaceFontName(kNoValueMarker, {"consolas", "Sans"}), kNoValueMarker);
  EXPECT_EQ(GetMonospaceFontName("fixed", {}), "fixed");
  // Debian's own families come after the classic list.
  EXPECT_EQ(GetMonospaceFontName(kNoValueMarker, {"DejaVu Sans Mono", "Liberation Mono"}), "Liberation Mono");
  EXPECT_EQ(GetMonospaceFontName(kNoValueMarker, {"Noto Sans Mono", "DejaVu Sans Mono"}), "DejaVu Sans Mono");
}

TEST(NoValueMarker, IsOneCharacterOfCodeZero) {
  EXPECT_EQ(kNoValueMarker.size(), 1u);
  EXPECT_TRUE(IsNoValue(std::string(1, '\0')));
  EXPECT_FALSE(IsNoValue(""));
  EXPECT_FALSE(IsNoValue(std::string(2, '\0')));
}

}  // namespace
}  // namespace qb
