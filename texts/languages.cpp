/*
 * Keeps one constant table of languages and answers lookups in it by two different keys. The code,
 * ISO code and reading direction are asked for by language number, which is the row index, while
 * the native name is asked for by position and goes through LanguageIndexToID first. Numbers and
 * positions are both plain ints in 0-13, so the compiler won't notice a mix-up: 3 is Brazilian
 * Portuguese as a number but Spanish as a position. Unknown input gives a fallback value instead
 * of an error.
 */
#include "texts/languages.h"

#include "core/utf8.h"

namespace qb {
namespace {

// A row doesn't hold its own language number; its place in kLanguages is the number, so the rows
// must stay in the order of LanguageNumber. If kLanguageCount grows without a new row, the last
// row is filled with null pointers, from which no std::string may be built.
struct LanguageRow {
  const char* code;
  // Several codes could share one value here, since region and script are dropped: "PTBR" has "pt"
  // and "ZHSIMP" has "zh".
  const char* isoCode;
  int position;
  const char* nativeName;
};

// Indexed by language number.
constexpr LanguageRow kLanguages[kLanguageCount] = {
    {"EN", "en", langEN, "English"},
    {"DE", "de", langDE, "Deutsch"},
    {"DA", "da", langDA, "Dansk"},
    {"PTBR", "pt", langPTBR, "Português do Brasil"},
    {"ES", "es", langES, "Español"},
    {"ZHSIMP", "zh", langZHSIMP, "简体中文"},
    {"FR", "fr", langFR, "Français"},
    {"RU", "ru", langRU, "Русский"},
    {"NL", "nl", langNL, "Nederlands"},
    {"IT", "it", langIT, "Italiano"},
    {"JA", "ja", langJA, "日本語"},
    {"SR", "sr", langSR, "Српски"},
    {"PL", "pl", langPL, "Polski"},
    {"AR", "ar", langAR, "اَلْعَرَبِيَّة"},
};

// Guards the direct indexing by language number below; -1, as returned by LanguageIndexToID for an
// unknown position, is rejected too.
bool IsLanguageNumber(int language) { return language >= 0 && language < kLanguageCount; }

}  // namespace

std::string GetLanguageCode(int language) {
  return IsLanguageNumber(language) ? kLanguages[language].code : "";
}

std::string GetLanguageISOCode(int language, bool upperCase) {
  std::string code = IsLanguageNumber(language) ? kLanguages[language].isoCode : "xx";
  return upperCase ? utf8::AsciiUpperCase(code) : code;
}

// Searches the rows for the position, because the table is ordered by number. Position 3 (langES)
// is found in row 4, so the result is 4; position 13 (langZHSIMP) gives 5. This needs each
// position to occur in one row only, as the first match wins.
int LanguageIndexToID(int position) {
  for (int n = 0; n < kLanguageCount; ++n)
    if (kLanguages[n].position == position) return n;
  return -1;
}

std::string GetLanguageNativeName(int position) {
  int n = LanguageIndexToID(position);
  // A non-negative n came from the search over the table, so it needs no second range check.
  return n < 0 ? "" : kLanguages[n].nativeName;
}

bool IsRightToLeftLanguage(int language) { return language == kLangAR; }

}  // namespace qb
