// The placeholder words of the text combo box ("<linebreak>", "<space>",
// "<tab>", "<empty>" in English, German, Spanish and French) and the
// conversions between them, the characters they stand for, and another
// language's words and decimal separator. No Qt: pure text functions.
#pragma once

#include <string>
#include <string_view>

namespace qb {

struct PlaceholderOptions {
  bool replaceEmpty = true;
  bool replaceLinebreak = true;
  bool replaceSpace = true;
  bool replaceTab = true;
  bool replaceDecimalSeparatorForLanguage = false;
  int language = 0;  // the words CharsToPlaceholders writes
  std::string systemDecimalSeparator = ".";
};

// Every language's words to their characters, letter case ignored;
// "<empty>" words are removed wherever they stand.
std::string PlaceholdersToChars(std::string_view text, const PlaceholderOptions& o);
// Characters to the words of o.language (English for languages without
// words of their own).
std::string CharsToPlaceholders(std::string_view text, const PlaceholderOptions& o);
// Decimal separators (when switched on) and, for texts holding "<", the
// placeholders in o.language's words.
std::string ConvertToLanguage(std::string_view text, const PlaceholderOptions& o);

}  // namespace qb
