// The catalogue of language numbers: codes, ISO codes, native names, reading
// direction, and the order in which languages are offered (the position).
// The language number (0 EN ... 13 AR) is what settings keep and what
// LoadLanguage takes; the position is only the offering order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace qb {

constexpr int kLanguageCount = 14;  // numbers 0-13, positions 0-13

// Language numbers.
enum LanguageNumber : int {
  kLangEN = 0, kLangDE = 1, kLangDA = 2, kLangPTBR = 3, kLangES = 4, kLangZHSIMP = 5,
  kLangFR = 6, kLangRU = 7, kLangNL = 8, kLangIT = 9, kLangJA = 10, kLangSR = 11,
  kLangPL = 12, kLangAR = 13,
};

// Positions: the offering order.
enum TLanguages : int {
  langEN, langDE, langDA, langES, langFR, langIT, langNL, langPL, langPTBR, langRU,
  langSR, langAR, langJA, langZHSIMP,
};

// A set of positions: the languages a program offers.
class TLanguageSet {
 public:
  constexpr TLanguageSet() = default;
  constexpr TLanguageSet(std::initializer_list<TLanguages> members) {
    for (TLanguages m : members) Include(m);
  }
  static constexpr TLanguageSet All() {
    TLanguageSet s;
    s.bits_ = (1u << kLanguageCount) - 1;
    return s;
  }
  constexpr void Include(TLanguages l) { bits_ |= Bit(l); }
  constexpr void Exclude(TLanguages l) { bits_ &= ~Bit(l); }
  constexpr bool Contains(TLanguages l) const { return (bits_ & Bit(l)) != 0; }
  constexpr bool operator==(const TLanguageSet&) const = default;

 private:
  static constexpr std::uint32_t Bit(TLanguages l) {
    return (l >= 0 && l < kLanguageCount) ? (1u << l) : 0u;
  }
  std::uint32_t bits_ = 0;
};

// Upper-case code ("EN", "PTBR", ...); empty for numbers outside 0-13.
std::string GetLanguageCode(int language);
// Two-letter code ("en", "pt", ...); "xx" outside 0-13. With upperCase the
// result is upper-cased by ASCII letters ("PT", "XX").
std::string GetLanguageISOCode(int language, bool upperCase);
// Language number of a position; -1 for positions outside 0-13.
int LanguageIndexToID(int position);
// The language's name in its own language, by position; empty outside 0-13.
std::string GetLanguageNativeName(int position);
// True for Arabic (13) only.
bool IsRightToLeftLanguage(int language);

}  // namespace qb
