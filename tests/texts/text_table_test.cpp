/*
 * Tests the library text table, the language catalogue, and the filling of placeholders and web
 * addresses into texts. LoadLanguage rebuilds the global table SprTexts with 908 library entries
 * and then calls the OnLanguageLoaded hook, if one is set, which can append the program texts. The
 * table and the hook outlive a single test, so the results depend on which hook is set at the time
 * of a load. Much of the testing is about loads in sequence: nothing of an earlier language may
 * remain after a later one.
 */
#include "texts/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texts/languages.h"
#include "texts/placeholders.h"
#include "texts/program_texts.h"

namespace qb {
namespace {

// Every number LoadLanguage may see: the fourteen, and a few unknown ones.
const std::vector<int> kAllNumbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1, 20};

// The hook receives only the language number, so the recorder needs a global to write to; the
// fixture empties it before each test.
std::vector<int> gHookCalls;
void RecordingHook(int language) { gHookCalls.push_back(language); }

// Starts each test without a hook, so a plain load gives the library texts alone. Tests that need
// the program texts install them themselves, and TearDown removes the hook again.
class TextTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OnLanguageLoaded = nullptr;
    gHookCalls.clear();
  }
  void TearDown() override { OnLanguageLoaded = nullptr; }
};

// A language has a number, which selects its texts, and a position, which is its place in the list
// offered to the user. The two differ: Brazilian Portuguese is number 3 at position 8, so
// LanguageIndexToID(8) gives 3. Codes are looked up by number, native names by position.
TEST(LanguageCatalogue, CodesIsoCodesPositionsNamesAndDirection) {
  struct Row {
    int number;
    const char* code;
    const char* iso;
    int position;
    const char* nativeName;
  } rows[] = {
      {0, "EN", "en", 0, "English"},       {1, "DE", "de", 1, "Deutsch"},
      {2, "DA", "da", 2, "Dansk"},         {3, "PTBR", "pt", 8, "Português do Brasil"},
      {4, "ES", "es", 3, "Español"},       {5, "ZHSIMP", "zh", 13, "简体中文"},
      {6, "FR", "fr", 4, "Français"},      {7, "RU", "ru", 9, "Русский"},
      {8, "NL", "nl", 6, "Nederlands"},    {9, "IT", "it", 5, "Italiano"},
      {10, "JA", "ja", 12, "日本語"},      {11, "SR", "sr", 10, "Српски"},
      {12, "PL", "pl", 7, "Polski"},       {13, "AR", "ar", 11, "اَلْعَرَبِيَّة"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    EXPECT_EQ(GetLanguageCode(r.number), r.code);
    EXPECT_EQ(GetLanguageISOCode(r.number, false), r.iso);
    EXPECT_EQ(LanguageIndexToID(r.position), r.number);
    EXPECT_EQ(GetLanguageNativeName(r.position), r.nativeName);
    EXPECT_EQ(IsRightToLeftLanguage(r.number), r.number == 13);
  }
  // The upper-case ISO code is not the language code: number 3 has the code "PTBR" but the ISO
  // code "PT".
  EXPECT_EQ(GetLanguageISOCode(3, true), "PT");
  EXPECT_EQ(GetLanguageISOCode(5, true), "ZH");
  // These values lie outside 0 to 13 and are therefore invalid both as a number and as a position,
  // so one loop can test both kinds of lookup.
  for (int n : {14, 20, -1, -100}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(GetLanguageCode(n), "");
    EXPECT_EQ(GetLanguageISOCode(n, false), "xx");
    EXPECT_EQ(GetLanguageISOCode(n, true), "XX");
    EXPECT_FALSE(IsRightToLeftLanguage(n));
    EXPECT_EQ(LanguageIndexToID(n), -1);
    EXPECT_EQ(GetLanguageNativeName(n), "");
  }
  // The enumeration's order is the offering order.
  EXPECT_EQ(LanguageIndexToID(langPTBR), kLangPTBR);
  EXPECT_EQ(LanguageIndexToID(langZHSIMP), kLangZHSIMP);
}

TEST(LanguageCatalogue, LanguageSetHoldsPositions) {
  TLanguageSet offered = TLanguageSet::All();
  offered.Exclude(langSR);
  EXPECT_FALSE(offered.Contains(langSR));
  EXPECT_TRUE(offered.Contains(langAR));
  EXPECT_TRUE(offered.Contains(langZHSIMP));
  TLanguageSet two{langEN, langDE};
  EXPECT_TRUE(two.Contains(langDE));
  EXPECT_FALSE(two.Contains(langDA));
  // Valid positions end at 13, so 14 is the first value past the enumeration; asking for it must
  // simply give false.
  EXPECT_FALSE(two.Contains(static_cast<TLanguages>(14)));
}

TEST_F(TextTableTest, TableLengthHookNumberAndTextZeroForEveryNumber) {
  // Each number is loaded three times: without a hook, with the recorder, and with the program
  // texts. Only the last load makes the table longer than 908 entries.
  for (int n : kAllNumbers) {
    SCOPED_TRACE(n);
    OnLanguageLoaded = nullptr;
    LoadLanguage(n);
    EXPECT_EQ(SprTexts.size(), 908u);
    EXPECT_EQ(SprText(0), "");
    OnLanguageLoaded = &RecordingHook;
    LoadLanguage(n);
    ASSERT_FALSE(gHookCalls.empty());
    // The hook gets the number exactly as passed in, even 20 or -1, for which the texts themselves
    // are English.
    EXPECT_EQ(gHookCalls.back(), n);
    OnLanguageLoaded = &LoadProgramTexts;
    LoadLanguage(n);
    EXPECT_EQ(SprTexts.size(), static_cast<std::size_t>(kTextCountWithProgram));
    EXPECT_EQ(SprText(0), "");
  }
  // A load with the hook followed by one without cuts the program texts off.
  OnLanguageLoaded = nullptr;
  LoadLanguage(1);
  EXPECT_EQ(SprTexts.size(), 908u);
}

TEST_F(TextTableTest, SerbianAndUnknownNumbersGiveEnglish) {
  InstallProgramTexts();
  LoadLanguage(0);
  const std::vector<std::string> english = SprTexts;
  for (int n : {11, 14, -1, 20}) {
    SCOPED_TRACE(n);
    LoadLanguage(n);
    EXPECT_EQ(SprTexts, english);
  }
  EXPECT_EQ(GetLanguageCode(11), "SR");
  // Native names go by position, and Serbian is at position 10 although its number is 11. It has a
  // code and a name in the catalogue while its texts are English.
  EXPECT_EQ(GetLanguageNativeName(10), "Српски");
}

// Load a, then b: the table must equal a fresh load of b, for every ordered
// pair. Catches stale texts, a wrong number-to-table mapping and derived
// texts built before the language's table.
TEST_F(TextTableTest, NoOrderedPairOfLanguagesLeavesATrace) {
  // With the program texts installed, the comparison also covers the composed entries, which would
  // show leftovers if they were built too early.
  InstallProgramTexts();
  std::vector<std::vector<std::string>> fresh;
  for (int n : kAllNumbers) {
    // Emptying the table first makes each reference copy independent of the language loaded before
    // it.
    SprTexts.clear();
    LoadLanguage(n);
    fresh.push_back(SprTexts);
  }
  // The 17 numbers give 289 ordered pairs, including each language followed by itself.
  for (std::size_t a = 0; a < kAllNumbers.size(); ++a) {
    for (std::size_t b = 0; b < kAllNumbers.size(); ++b) {
      LoadLanguage(kAllNumbers[a]);
      LoadLanguage(kAllNumbers[b]);
      // The sizes have to match before the loop below, which uses the same index for both tables.
      ASSERT_EQ(SprTexts.size(), fresh[b].size());
      for (std::size_t id = 0; id < SprTexts.size(); ++id)
        ASSERT_EQ(SprTexts[id], fresh[b][id])
            << "after " << kAllNumbers[a] << " then " << kAllNumbers[b] << ", ID " << id;
    }
  }
}

TEST_F(TextTableTest, GermanThenDanishShowsEnglishWhereDanishLacksAText) {
  LoadLanguage(1);
  const std::string german13 = SprText(13);
  LoadLanguage(2);
  EXPECT_EQ(SprText(13), "Languages");  // Danish leaves 13 in English
  // As long as the Danish table is empty, text 12 is English as well, so this check applies only
  // once it has been filled.
  if (!kLibraryTextsDA.empty()) {
    EXPECT_NE(SprText(12), "Language");
  }
  // If German also had "Languages" here, a German leftover would look the same as the English text
  // and the check above would prove nothing.
  EXPECT_NE(german13, "Languages");
}

TEST_F(TextTableTest, DerivedAndLanguageEntriesInEnglishAndGerman) {
  LoadLanguage(0);
  EXPECT_EQ(SprText(409), "Capitalize Words (Abc)");
  EXPECT_EQ(SprText(516), "Configure Columns...");
  EXPECT_EQ(SprText(484), "Uppercase Cyrillic Letters (А-Я)");
  // A language entry is the native name followed by its name in the loaded language in
  // parentheses. The parentheses are dropped when both are equal: German is "Deutsch (German)" in
  // English but just "Deutsch" in German.
  EXPECT_EQ(SprText(890), "Deutsch (German)");
  EXPECT_EQ(SprText(892), "English");
  EXPECT_EQ(SprText(895), "Русский (Russian)");
  LoadLanguage(1);
  EXPECT_EQ(SprText(890), "Deutsch");
  EXPECT_EQ(SprText(892), "English (Englisch)");
  EXPECT_EQ(SprText(454), "Deutsch");
  EXPECT_EQ(SprText(453), "Englisch");
}

TEST_F(TextTableTest, GermanKeepsItsEnglishTextsAndTellsNounFromVerb) {
  LoadLanguage(1);
  EXPECT_EQ(SprText(295), "Trailing Path Delimiter");
  EXPECT_NE(SprText(34), SprText(35));
  EXPECT_EQ(SprText(2), "Bestätigung");
  EXPECT_EQ(SprText(0), "");
  // Each of these translations must still hold the placeholder: a translation that lost it would
  // not contain ".mp3" after filling, and a misspelt one would not either.
  for (int id : {737, 738, 741, 742}) {
    SCOPED_TRACE(id);
    std::string filled = FillPlaceholders(SprText(id), {{"<EXT>", ".mp3"}});
    EXPECT_NE(filled.find(".mp3"), std::string::npos);
    EXPECT_EQ(filled.find("<EXT>"), std::string::npos);
  }
}

TEST_F(TextTableTest, TextsThatEndWithABlankOrHoldLineBreaks) {
  LoadLanguage(0);
  EXPECT_EQ(SprText(156), "The File was not found. ");
  EXPECT_EQ(SprText(662), "Without leading zeros ");
  EXPECT_EQ(SprText(75), "Rotate by <X>°");
  EXPECT_NE(SprText(825).find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(SprText(100), "Please enter something in the field \"<X>\".");
}

TEST_F(TextTableTest, IdsNoTableFillsAreEmpty) {
  for (int n : {0, 1, 13}) {
    LoadLanguage(n);
    // These IDs lie inside the table, so reading them is allowed and gives an empty text, unlike
    // the IDs past its end.
    for (int id = 827; id <= 883; ++id) EXPECT_EQ(SprText(id), "") << n << " " << id;
  }
}

TEST_F(TextTableTest, ReadingOutsideTheTableGivesTheEmptyText) {
  LoadLanguage(0);
  // In a debug build the statement has to die with this message. In a release build it simply
  // runs, and the inner check then expects the empty text. ID 908 is the first one past the table
  // because no hook is set.
  EXPECT_DEBUG_DEATH(
      {
        const std::string& t = SprText(908);
        EXPECT_EQ(t, "");
      },
      "outside the text table");
  EXPECT_DEBUG_DEATH({ EXPECT_EQ(SprText(-1), ""); }, "outside the text table");
  SprTexts.clear();
  EXPECT_DEBUG_DEATH({ EXPECT_EQ(SprText(1), ""); }, "outside the text table");
}

// With an address, each token is replaced by it. With an empty address, a link shrinks to its
// label, and a paragraph that still holds a bare token is removed whole, along with the line
// breaks that set it apart: "A.", "B." and "More on:" with the token become "A." and "B.". In the
// last case the unclosed link is all there is, so nothing remains.
TEST(WebAddress, TextsWithAndWithoutAnAddress) {
  struct Case {
    const char* text;
    const char* address;
    const char* expected;
  } cases[] = {
      {"no token", "", "no token"},
      {"see <a=<WEB>>our site</a>.", "https://q.example", "see <a=https://q.example>our site</a>."},
      {"see <a=<WEB>>our site</a>.", "", "see our site."},
      {"On <a=<WEB>>our site</a> and <a=<WEB>>there</a>", "", "On our site and there"},
      {"A.\r\n\r\nB.\r\n\r\nMore on:\r\n<WEB>", "", "A.\r\n\r\nB."},
      {"A.\r\n\r\nMore on:\r\n<WEB>", "http://x", "A.\r\n\r\nMore on:\r\nhttp://x"},
      {"<WEB>\r\n\r\nB", "", "B"},
      // An address holding the token is not replaced again.
      {"<WEB> <WEB>", "<WEB>", "<WEB> <WEB>"},
      {"broken <a=<WEB>>label", "", ""},  // an unclosed link leaves a bare token
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplyWebAddress(c.text, c.address), c.expected) << c.text << " | " << c.address;
}

TEST_F(TextTableTest, LoadedHelpTextsCarryNoToken) {
  InstallProgramTexts();
  for (int n : {0, 1}) {
    LoadLanguage(n);
    for (int id : {819, 820, 822, 824, 825, 1084}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(SprText(id).find("<WEB>"), std::string::npos);
      EXPECT_FALSE(SprText(id).empty());
      // Link markup may stay when there is an address to point to; without one every link must
      // have become its plain label.
      if (WebAddress().empty()) {
        EXPECT_EQ(SprText(id).find("<a="), std::string::npos);
      }
    }
  }
  LoadLanguage(0);
  EXPECT_NE(SprText(819).find("Halvcrest, the author of this software"), std::string::npos);
}

// Inserted values are not searched again: with "a<Y>b" for <X>, the inner <Y> stays as it is.
// Placeholders are matched by name, not by order, so a translation may put <Y> before <X>, and an
// unknown one such as <Z> is left alone.
TEST(Placeholders, FilledInOnePass) {
  struct Case {
    const char* text;
    const char* x;
    const char* y;
    const char* expected;
  } cases[] = {
      {"A file with the name \"<X>\" already exists in the folder \"<Y>\".", "a<Y>b", "/d",
       "A file with the name \"a<Y>b\" already exists in the folder \"/d\"."},
      {"Page <X> of <Y>", "<X>", "<Y>", "Page <X> of <Y>"},
      {"<Y> من <X> الصفحة", "1", "2", "2 من 1 الصفحة"},
      {"<X><X>", "x", "", "xx"},
      {"no placeholders <Z>", "x", "y", "no placeholders <Z>"},
      {"", "x", "y", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillPlaceholders(c.text, {{"<X>", c.x}, {"<Y>", c.y}}), c.expected) << c.text;
  // "<C>" and "<C1>" do not shadow each other; the character may be "<".
  EXPECT_EQ(FillPlaceholders("<C1>,<C2>,<C>", {{"<C>", "<"}, {"<C1>", "<C2>"}, {"<C2>", "b"}}),
            "<C2>,b,<");
}

}  // namespace
}  // namespace qb
