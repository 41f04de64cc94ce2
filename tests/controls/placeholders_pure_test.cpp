// The placeholder conversions of the text combo box.
#include <gtest/gtest.h>

#include "controls/placeholders.h"
#include "texts/languages.h"

namespace qb {
namespace {

// Builds options that differ from the defaults only in the language, for tests that turn
// placeholders into characters, characters into placeholders, and placeholders of one language
// into another's. The conversions are plain functions of text and options, so each case stands
// alone.
PlaceholderOptions Lang(int language) {
  PlaceholderOptions o;
  o.language = language;
  return o;
}

TEST(PlaceholdersTest, ToCharsIgnoresCaseAndRemovesEmptyEverywhere) {
  PlaceholderOptions noSpace;
  noSpace.replaceSpace = false;
  // Names of several languages are understood whatever language is set. Removing <empty> keeps the
  // blanks around it, so two remain in "x  y"; with replaceSpace off, <space> stays as text while
  // <tab> is still converted.
  struct Case {
    const char* in;
    PlaceholderOptions o;
    const char* out;
  } cases[] = {
      {"a<SPACE>b<Tab>c", {}, "a b\tc"},
      {"x <empty> y", {}, "x  y"},
      {"<Leer>", {}, ""},
      {"a<space>b<tab>", noSpace, "a<space>b\t"},
      {"1<zeilenumbruch>2<saut-de-ligne>3", {}, "1\r\n2\r\n3"},
      {"<espacio><espace><leerzeichen>", {}, "   "},
      {"no brackets <", {}, "no brackets <"},
      {"plain text", {}, "plain text"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceholdersToChars(c.in, c.o), c.out) << c.in;
}

TEST(PlaceholdersTest, ToPlaceholdersInTheStoredLanguage) {
  EXPECT_EQ(CharsToPlaceholders("", Lang(kLangDE)), "<leer>");
  // CR LF becomes one placeholder, but a CR without LF passes through unchanged.
  EXPECT_EQ(CharsToPlaceholders("a b\r\nc\rd\te", Lang(kLangEN)), "a<space>b<linebreak>c\rd<tab>e");
  EXPECT_EQ(CharsToPlaceholders("a b", Lang(kLangES)), "a<espacio>b");
  // Russian gets the English names.
  EXPECT_EQ(CharsToPlaceholders("", Lang(kLangRU)), "<empty>");
}

TEST(PlaceholdersTest, ConvertToLanguage) {
  PlaceholderOptions de = Lang(kLangDE), en = Lang(kLangEN), fr = Lang(kLangFR);
  // A text without any placeholder stays as it is, even an empty one. Once it holds one, plain
  // blanks are converted too: "a b<tab>" becomes "a<leerzeichen>b<tab>".
  struct Case {
    const char* in;
    PlaceholderOptions o;
    const char* out;
  } cases[] = {
      {"a b", de, "a b"},
      {"a b<tab>", de, "a<leerzeichen>b<tab>"},
      {"<linebreak>", fr, "<saut-de-ligne>"},
      {"<saut-de-ligne>", Lang(kLangRU), "<linebreak>"},
      {"", de, ""},
      {"<leer>", en, "<empty>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertToLanguage(c.in, c.o), c.out) << c.in;

  // Loops over pointers, so the three options themselves are changed and not copies.
  for (auto* o : {&de, &en, &fr}) {
    o->replaceDecimalSeparatorForLanguage = true;
    // A sign that no input contains, so a "#" in a result can only come from this setting: French
    // uses it, German and English have their own separator.
    o->systemDecimalSeparator = "#";
  }
  EXPECT_EQ(ConvertToLanguage("0.5", de), "0,5");
  EXPECT_EQ(ConvertToLanguage("0,5", en), "0.5");
  EXPECT_EQ(ConvertToLanguage("0.5", en), "0.5");
  EXPECT_EQ(ConvertToLanguage("0,5", de), "0,5");
  // Just the dot is exchanged and the comma before it stays, so the result has two commas.
  EXPECT_EQ(ConvertToLanguage("1,000.5", de), "1,000,5");
  EXPECT_EQ(ConvertToLanguage("1,000.5", en), "1,000.5");
  EXPECT_EQ(ConvertToLanguage("0.5", fr), "0#5");
  EXPECT_EQ(ConvertToLanguage("0,5", fr), "0#5");
}

}  // namespace
}  // namespace qb
