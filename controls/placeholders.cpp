/*
 * Converts between special characters and readable placeholder words, and adapts a text to a
 * language. Reading accepts the words of all four languages in any case, whereas writing uses only
 * those of the chosen language. Converting to a language chains the two, so characters serve as
 * the neutral form in between. The option flags decide which kinds take part in either direction.
 */
#include "controls/placeholders.h"

#include "core/basic.h"
#include "texts/languages.h"

namespace qb {
namespace {

struct Words {
  const char* linebreak;
  const char* space;
  const char* empty;
};

constexpr Words kEN{"<linebreak>", "<space>", "<empty>"};
constexpr Words kDE{"<zeilenumbruch>", "<leerzeichen>", "<leer>"};
constexpr Words kES{"<salto-de-linea>", "<espacio>", "<vacio>"};
constexpr Words kFR{"<saut-de-ligne>", "<espace>", "<vide>"};

const Words& WordsOf(int language) {
  switch (language) {
    case kLangDE: return kDE;
    case kLangES: return kES;
    case kLangFR: return kFR;
    default: return kEN;
  }
}

std::string ReplaceAnyCase(std::string s, std::string_view search, std::string_view with) {
  return UTF8StringReplace(s, search, with, rfReplaceAll | rfIgnoreCase);
}

}  // namespace

std::string PlaceholdersToChars(std::string_view text, const PlaceholderOptions& o) {
  std::string s(text);
  // Every placeholder starts with "<", so a text without one can be returned unchanged.
  if (s.find('<') == std::string::npos) return s;
  if (o.replaceLinebreak)
    for (const char* w : {kEN.linebreak, kDE.linebreak, kES.linebreak, kFR.linebreak}) s = ReplaceAnyCase(s, w, "\r\n");
  if (o.replaceSpace)
    for (const char* w : {kEN.space, kDE.space, kFR.space, kES.space}) s = ReplaceAnyCase(s, w, " ");
  if (s.find('<') != std::string::npos) {
    if (o.replaceTab) s = ReplaceAnyCase(s, "<tab>", "\t");
    if (o.replaceEmpty)
      for (const char* w : {kEN.empty, kDE.empty, kES.empty, kFR.empty}) s = ReplaceAnyCase(s, w, "");
  }
  return s;
}

std::string CharsToPlaceholders(std::string_view text, const PlaceholderOptions& o) {
  const Words& w = WordsOf(o.language);
  std::string s(text);
  // Tests the text before any replacement. The inserted words contain no space, tab or line break,
  // so the later steps leave them intact.
  if (o.replaceEmpty && s.empty()) s = w.empty;
  if (o.replaceSpace) s = StrReplaceAll(s, " ", w.space);
  // Only the CR LF pair is matched; a lone LF stays as it is.
  if (o.replaceLinebreak) s = StrReplaceAll(s, "\r\n", w.linebreak);
  if (o.replaceTab) s = StrReplaceAll(s, "\t", "<tab>");
  return s;
}

std::string ConvertToLanguage(std::string_view text, const PlaceholderOptions& o) {
  std::string s(text);
  if (o.replaceDecimalSeparatorForLanguage) {
    // Commas are looked at only when there is no dot. German turns "1.5" into "1,5", English turns
    // "1,5" into "1.5", and the other languages take the system's separator in both cases.
    if (s.find('.') != std::string::npos) {
      if (o.language == kLangDE) s = StrReplaceAll(s, ".", ",");
      else if (o.language != kLangEN) s = StrReplaceAll(s, ".", o.systemDecimalSeparator);
    } else if (s.find(',') != std::string::npos) {
      if (o.language == kLangEN) s = StrReplaceAll(s, ",", ".");
      else if (o.language != kLangDE) s = StrReplaceAll(s, ",", o.systemDecimalSeparator);
    }
  }
  // With the space option on and German chosen, "<space>" becomes " " and then "<leerzeichen>".
  if (s.find('<') != std::string::npos) s = CharsToPlaceholders(PlaceholdersToChars(s, o), o);
  return s;
}

}  // namespace qb
