/*
 * Holds the texts of the current language in one vector indexed by text ID and rebuilds it on each
 * LoadLanguage. The load empties the library range, writes the language-independent texts, then
 * English, then the chosen language over it. After that it resolves the web address and derives
 * further entries from finished ones, and last it calls the hook that may extend the vector. The
 * setters write straight into the vector and rely on LoadLanguage having sized it. Readers go
 * through SprText, which checks the ID.
 */
#include "texts/text_table.h"

#include <cassert>

#ifndef QB_WEB_ADDRESS
// Used only if the build does not define the address itself.
#define QB_WEB_ADDRESS ""
#endif

namespace qb {

// A load replaces the contents, so a reference obtained from SprText must not be kept across
// LoadLanguage.
std::vector<std::string> SprTexts;
TLanguageLoadedHook OnLanguageLoaded = nullptr;

// An ID out of range stops a debug build at the assert; with NDEBUG the caller gets an empty text.
// That text is static because the function returns a reference.
const std::string& SprText(int id) {
  static const std::string kEmpty;
  if (id < 0 || static_cast<std::size_t>(id) >= SprTexts.size()) {
    assert(!"text ID outside the text table");
    return kEmpty;
  }
  return SprTexts[static_cast<std::size_t>(id)];
}

std::string SprTextDots(int id) { return SprText(id) + "..."; }

// Stores each row at ID - firstId + base: ID 926 with firstId 908 and base 1000 goes to 1018. The
// index is signed so that a result below zero is caught before the cast. A row out of range is
// skipped and the rest still apply.
void ApplyTextTable(TextTable table, int firstId, int base) {
  for (const TextEntry& e : table) {
    long index = static_cast<long>(e.id) - firstId + base;
    if (index < 0 || static_cast<std::size_t>(index) >= SprTexts.size()) {
      assert(!"table entry outside the text table");
      continue;
    }
    SprTexts[static_cast<std::size_t>(index)] = e.text;
  }
}

TextTable LibraryTextTable(int language) {
  switch (language) {
    case kLangDE: return kLibraryTextsDE;
    case kLangDA: return kLibraryTextsDA;
    case kLangPTBR: return kLibraryTextsPTBR;
    case kLangES: return kLibraryTextsES;
    case kLangZHSIMP: return kLibraryTextsZHSIMP;
    case kLangFR: return kLibraryTextsFR;
    case kLangRU: return kLibraryTextsRU;
    case kLangNL: return kLibraryTextsNL;
    case kLangIT: return kLibraryTextsIT;
    case kLangJA: return kLibraryTextsJA;
    case kLangPL: return kLibraryTextsPL;
    case kLangAR: return kLibraryTextsAR;
    default: return {};
  }
}

// Writes by index without a check, so the vector must reach at least ID 897. SetDerivedTexts later
// reads 884 to 889 as the languages' own names.
void SetLanguageIndependentTexts() {
  SprTexts[0].clear();
  SprTexts[884] = "Deutsch";
  SprTexts[885] = "Ελληνικά";
  SprTexts[886] = "English";
  SprTexts[887] = "Español";
  SprTexts[888] = "Français";
  SprTexts[889] = "Русский";
  SprTexts[896] = "URL-Encode (ab cd → ab%20cd)";
  SprTexts[897] = "URL-Decode (ab%20cd → ab cd)";
}

// These setters only overwrite the IDs in their table, so a language applied after English keeps
// English where it has no row.
void SetTextsEN() { ApplyTextTable(kLibraryTextsEN); }
void SetTextsDE() { ApplyTextTable(kLibraryTextsDE); }
void SetTextsDA() { ApplyTextTable(kLibraryTextsDA); }
void SetTextsPTBR() { ApplyTextTable(kLibraryTextsPTBR); }
void SetTextsES() { ApplyTextTable(kLibraryTextsES); }
void SetTextsZHSIMP() { ApplyTextTable(kLibraryTextsZHSIMP); }
void SetTextsFR() { ApplyTextTable(kLibraryTextsFR); }
void SetTextsRU() { ApplyTextTable(kLibraryTextsRU); }
void SetTextsNL() { ApplyTextTable(kLibraryTextsNL); }
void SetTextsIT() { ApplyTextTable(kLibraryTextsIT); }
void SetTextsJA() { ApplyTextTable(kLibraryTextsJA); }
void SetTextsPL() { ApplyTextTable(kLibraryTextsPL); }
void SetTextsAR() { ApplyTextTable(kLibraryTextsAR); }

std::string_view WebAddress() { return QB_WEB_ADDRESS; }

// With an address, each token is replaced and the markup stays. Without one, links shrink to their
// inner text, and a paragraph that still holds a token is dropped whole. A text without a token
// comes back unchanged in both cases, links included.
std::string ApplyWebAddress(std::string_view text, std::string_view address) {
  constexpr std::string_view kLinkOpen = "<a=<WEB>>";
  constexpr std::string_view kLinkClose = "</a>";
  constexpr std::string_view kParagraphBreak = "\r\n\r\n";
  if (text.find(kWebAddressToken) == std::string_view::npos) return std::string(text);
  std::string out;
  if (!address.empty()) {
    for (std::size_t pos = 0;;) {
      std::size_t hit = text.find(kWebAddressToken, pos);
      // When no token is left, hit is npos and the huge count is cut to the end of the text, so
      // this also copies the tail.
      out.append(text.substr(pos, hit - pos));
      if (hit == std::string_view::npos) break;
      out.append(address);
      pos = hit + kWebAddressToken.size();
    }
    return out;
  }
  // No address: unwrap the links first, then drop paragraphs that still hold
  // a bare token (an address shown as text).
  std::string unlinked;
  for (std::size_t pos = 0;;) {
    std::size_t open = text.find(kLinkOpen, pos);
    std::size_t close = open == std::string_view::npos
                            ? std::string_view::npos
                            : text.find(kLinkClose, open + kLinkOpen.size());
    // An opening tag without a closing one is copied as it stands; its token then removes the
    // paragraph in the next step.
    if (close == std::string_view::npos) {
      unlinked.append(text.substr(pos));
      break;
    }
    unlinked.append(text.substr(pos, open - pos));
    unlinked.append(text.substr(open + kLinkOpen.size(), close - open - kLinkOpen.size()));
    pos = close + kLinkClose.size();
  }
  std::string_view rest = unlinked;
  bool first = true;
  for (;;) {
    std::size_t brk = rest.find(kParagraphBreak);
    std::string_view paragraph = rest.substr(0, brk);
    if (paragraph.find(kWebAddressToken) == std::string_view::npos) {
      // The break is written before each kept paragraph except the first, so a dropped one leaves
      // no double gap: of A, token, B remains A, break, B.
      if (!first) out.append(kParagraphBreak);
      out.append(paragraph);
      first = false;
    }
    if (brk == std::string_view::npos) break;
    rest.remove_prefix(brk + kParagraphBreak.size());
  }
  return out;
}

// Runs after the language tables, whose rows would bring the token back.
void SetWebAddressTexts() {
  for (int id : {819, 820, 822, 824, 825})
    SprTexts[id] = ApplyWebAddress(SprTexts[id], WebAddress());
}

void SetDerivedTexts() {
  struct Suffix {
    int id;
    int source;
    const char* suffix;
  };
  static constexpr Suffix kSuffixes[] = {
      {409, 397, " (Abc)"},     {410, 398, " (Abc)"},     {411, 399, " (ABC)"},
      {412, 400, " (abc)"},     {413, 401, " (ABC)"},     {414, 402, " (abc)"},
      {415, 405, " (aBc)"},     {479, 385, " (0-9)"},     {480, 435, " (A-Z)"},
      {481, 436, " (a-z)"},     {482, 437, " (ÄÁÅ...)"},  {483, 438, " (äáå...)"},
      {484, 439, " (А-Я)"},     {485, 440, " (а-я)"},     {486, 441, " (Α-Ω)"},
      {487, 442, " (α-ω)"},     {516, 515, "..."},
  };
  // No source here is itself a derived entry, so the order of the rows does not matter.
  for (const Suffix& s : kSuffixes) SprTexts[s.id] = SprTexts[s.source] + s.suffix;

  struct Name {
    int id;
    int native;
    // ID of the same language's name as the loaded language spells it.
    int inLoaded;
  };
  static constexpr Name kNames[] = {
      {890, 884, 454}, {891, 885, 446}, {892, 886, 453},
      {893, 887, 456}, {894, 888, 455}, {895, 889, 457},
  };
  for (const Name& n : kNames) {
    const std::string& native = SprTexts[n.native];
    const std::string& inLoaded = SprTexts[n.inLoaded];
    // If text 454 is "German", entry 890 becomes "Deutsch (German)"; if it is "Deutsch" too, the
    // name stands once.
    SprTexts[n.id] = native == inLoaded ? native : native + " (" + inLoaded + ")";
  }
}

void LoadLanguage(int language) {
  // Start from empty entries rather than keeping 0-907: the result is the
  // same for sound tables, and no stray entry can outlive a language.
  SprTexts.assign(kLibraryTextCount, std::string());
  SetLanguageIndependentTexts();
  SetTextsEN();
  switch (language) {
    case kLangDE: SetTextsDE(); break;
    case kLangDA: SetTextsDA(); break;
    case kLangPTBR: SetTextsPTBR(); break;
    case kLangES: SetTextsES(); break;
    case kLangZHSIMP: SetTextsZHSIMP(); break;
    case kLangFR: SetTextsFR(); break;
    case kLangRU: SetTextsRU(); break;
    case kLangNL: SetTextsNL(); break;
    case kLangIT: SetTextsIT(); break;
    case kLangJA: SetTextsJA(); break;
    case kLangPL: SetTextsPL(); break;
    case kLangAR: SetTextsAR(); break;
    default: break;  // English, Serbian and unknown numbers: English only
  }
  SetWebAddressTexts();
  SetDerivedTexts();
  // Comes last because the hook may read any library text, derived ones included.
  if (OnLanguageLoaded) OnLanguageLoaded(language);
}

}  // namespace qb
