/*
 * Fills the program's part of the shared vector SprTexts each time a language is loaded.
 * InstallProgramTexts hooks LoadProgramTexts into LoadLanguage, which calls it once the library
 * texts are complete. The load then works in layers: fixed texts, English, the chosen language
 * over it, and at the end the texts composed from entries already in place. Each layer reads or
 * overwrites what earlier ones left, so their order matters. The setters write by index and never
 * grow the vector, which must have its full size before the first of them runs.
 */
#include "texts/program_texts.h"

#include <iterator>
#include <string>

#include "core/safewrite.h"
#include "core/utf8.h"
#include "texts/languages.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// A composed text: "{k}" stands for the current text of ID k, everything
// else is literal. No recipe reads another composed text.
struct Recipe {
  // Written for base 908; SetComposedProgramTexts adds the shift when it stores the result.
  int id;
  // A '{' must be followed by decimal digits and a '}'. There is no escape for a literal brace.
  const char* pattern;
};

// Placeholders may name library texts, table texts or fixed texts. {1068} in recipe 1027 is the
// fixed "BOM", and {926} comes from the language table. A pattern without braces, such as 992,
// reads the same in every language.
constexpr Recipe kRecipes[] = {
    {977, "{207} {555}"},
    {978, "{207} {227}"},
    {979, "{207} {575}"},
    {980, "{207} HTML"},
    {981, "{207} CSV"},
    {982, "{207} {571}"},
    {983, "{209} {555}"},
    {985, "{209} HTML"},
    {986, "{209} CSV"},
    {987, "{209} {571}"},
    {988, "{556} (TXT)"},
    {989, "{575} (BMP)"},
    {990, "{575} (PNG)"},
    {991, "{575} (JPG)"},
    {992, "Comma Separated Values (CSV)"},
    {993, "{564} (HTML)"},
    {994, "Excel {571} (XLSX)"},
    {995, "Open Document {571} (ODS)"},
    {996, "Data Interchange Format (DIF)"},
    {997, "{228}"},
    {998, "{111} - {324}"},
    {999, "{111} - {323}"},
    {1000, "{111} - {325}"},
    {1001, "{703} - {707}"},
    {1002, "{703} - {708}"},
    {1003, "{703} - {709}"},
    {1004, "{703} - {710}"},
    {1005, "{703} - {711}"},
    {1006, "{703} - {712}"},
    {1007, "{703} - {475}"},
    {1008, "{703} - {713}"},
    {1009, "{703} - {714}"},
    {1010, "{703} - {715}"},
    {1011, "{703} - {716}"},
    {1012, "{703} - {717}"},
    {1013, "{720} - {624}"},
    {1014, "{720} - {625}"},
    {1015, "{720} - {626}"},
    {1016, "{720} - {712}"},
    {1017, "{720} - {716}"},
    {1018, "{720} - {722}"},
    {1019, "{576} - {624}"},
    {1020, "{576} - {625}"},
    {1021, "{576} - {626}"},
    {1022, "{576} - {632}"},
    {1023, "{576} - {634}"},
    {1024, "{576} - {635}"},
    {1025, "{576} - {636}"},
    {1026, "{555} - {291}"},
    {1027, "{555} - {1068}"},
    {1028, "{555} - {291} + BOM"},
    {1029, "{555} - {127}"},
    {1030, "{555} - {131}"},
    {1031, "{555} - {391}"},
    {1032, "{555} - {396}"},
    {1033, "{555} - {394}"},
    {1034, "{569} - {723}"},
    {1035, "{569} - {708}"},
    {1036, "{569} - {618}"},
    {1037, "{10} {367}"},
    {1038, "{247} {367}"},
    {1039, "{296} {367}"},
    {1040, "{297} {367}"},
    {1041, "{926} - {624}"},
    {1042, "{926} - {625}"},
    {1043, "{926} - {626}"},
    {1044, "{926} - {712}"},
    {1045, "{328} - {333}"},
    {1046, "{328} - {331}"},
    {1047, "{328} - {338}"},
    {1048, "{328} - {562}"},
    {1051, "{365} ({391}):"},
    {1052, "{299}:"},
    {1053, "{624} ({576}/{721})"},
    {1054, "{625} ({576}/{721})"},
    {1055, "{626} ({576}/{721})"},
    {1056, "{712} ({703}/{721})"},
    {1069, "{633} - Dots per Inch (dpi)"},
    {1070, "{633} - {575}"},
    {1071, "{633} - Dots per Centimeter (dpc)"},
    {1072, "{238} - Inch (in)"},
    {1073, "{238} - {478} (cm)"},
    {1074, "{347} - {1060}"},
    {1075, "{347} - {1061}"},
    {1076, "{347} - {1062}"},
    {1077, "{347} - {1063}"},
    {1078, "{347} - {1064}"},
    {1079, "{347} - {1065}"},
    {1080, "{347} - {1066}"},
    {1081, "{347} - {1067}"},
};

// Composed as the Unicode lower case of one library text.
struct LowerRecipe {
  int id;
  // A library ID, read without the shift, unlike the target ID beside it.
  int source;
};
constexpr LowerRecipe kLowerRecipes[] = {{1049, 189}, {1050, 190}};

// Both recipe arrays merged in ascending order, which is why 1049 and 1050 stand between 1048 and
// 1051.
constexpr int kComposedIds[] = {
    977,  978,  979,  980,  981,  982,  983,  985,  986,  987,  988,  989,  990,  991,
    992,  993,  994,  995,  996,  997,  998,  999,  1000, 1001, 1002, 1003, 1004, 1005,
    1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019,
    1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033,
    1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047,
    1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056, 1069, 1070, 1071, 1072, 1073,
    1074, 1075, 1076, 1077, 1078, 1079, 1080, 1081,
};
// Compares the counts only. A new recipe also needs its ID entered by hand at the right place in
// the list above.
static_assert(std::size(kRecipes) + std::size(kLowerRecipes) == std::size(kComposedIds));

// Expands the placeholders with the current entries of SprTexts, so what they name must be loaded
// already. With base 1000 the shift is 92: in "{926} - {624}" the first ID reads entry 1018, while
// 624, below 908, still reads entry 624.
std::string Compose(const char* pattern, int shift) {
  std::string out;
  for (const char* p = pattern; *p;) {
    if (*p == '{') {
      int id = 0;
      for (++p; *p >= '0' && *p <= '9'; ++p) id = id * 10 + (*p - '0');
      // Skips one character without looking at it, so a pattern that ended before its '}' would
      // send the loop past the terminator.
      ++p;  // '}'
      // Library IDs stay put; program IDs move with the base.
      out += SprText(id >= kProgramTextBase ? id + shift : id);
    } else {
      out += *p++;
    }
  }
  return out;
}

}  // namespace

// The array is static, so the caller must not free it. The IDs are those for base 908.
const int* ComposedProgramTextIds(int& count) {
  count = static_cast<int>(std::size(kComposedIds));
  return kComposedIds;
}

void SetFixedProgramTexts(int base) {
  static constexpr const char* kFixed[] = {"HTML",   "CSV",    "FPS",    "MD5",
                                           "CRC32",  "CRC32B", "SHA1",   "SHA224",
                                           "SHA256", "SHA384", "SHA512", "BOM"};
  // 1057 - 908 = 149, so with base 908 the twelve texts fill 1057 to 1068. Recipes refer to them
  // by number ({1060} is "MD5"), so a text inserted in the middle would change what later recipes
  // show.
  int id = base + (1057 - kProgramTextBase);
  for (const char* text : kFixed) SprTexts[static_cast<std::size_t>(id++)] = text;
}

// Each of these setters stores a row at its ID - 908 + base and leaves entries without a row
// alone. That is what lets a language lie over English.
void SetProgramTextsEN(int base) { ApplyTextTable(kProgramTextsEN, kProgramTextBase, base); }
void SetProgramTextsDE(int base) { ApplyTextTable(kProgramTextsDE, kProgramTextBase, base); }
void SetProgramTextsDA(int base) { ApplyTextTable(kProgramTextsDA, kProgramTextBase, base); }
void SetProgramTextsPTBR(int base) { ApplyTextTable(kProgramTextsPTBR, kProgramTextBase, base); }
void SetProgramTextsES(int base) { ApplyTextTable(kProgramTextsES, kProgramTextBase, base); }
void SetProgramTextsZHSIMP(int base) {
  ApplyTextTable(kProgramTextsZHSIMP, kProgramTextBase, base);
}
void SetProgramTextsFR(int base) { ApplyTextTable(kProgramTextsFR, kProgramTextBase, base); }
void SetProgramTextsRU(int base) { ApplyTextTable(kProgramTextsRU, kProgramTextBase, base); }
void SetProgramTextsNL(int base) { ApplyTextTable(kProgramTextsNL, kProgramTextBase, base); }
void SetProgramTextsIT(int base) { ApplyTextTable(kProgramTextsIT, kProgramTextBase, base); }
void SetProgramTextsJA(int base) { ApplyTextTable(kProgramTextsJA, kProgramTextBase, base); }
void SetProgramTextsPL(int base) { ApplyTextTable(kProgramTextsPL, kProgramTextBase, base); }
void SetProgramTextsAR(int base) { ApplyTextTable(kProgramTextsAR, kProgramTextBase, base); }

// Has to follow the fixed texts and the language table, since the recipes read both. Recipes do
// not read each other's results, so their order among themselves is free.
void SetComposedProgramTexts(int base) {
  const int shift = base - kProgramTextBase;
  for (const Recipe& r : kRecipes)
    SprTexts[static_cast<std::size_t>(r.id + shift)] = Compose(r.pattern, shift);
  for (const LowerRecipe& r : kLowerRecipes)
    SprTexts[static_cast<std::size_t>(r.id + shift)] = utf8::LowerCase(SprText(r.source));
}

// Returns the table alone, without the English fallback or the resolved web address that a load
// puts into SprTexts. A new language needs a case here and in LoadProgramTexts.
TextTable ProgramTextTable(int language) {
  switch (language) {
    case kLangDE: return kProgramTextsDE;
    case kLangDA: return kProgramTextsDA;
    case kLangPTBR: return kProgramTextsPTBR;
    case kLangES: return kProgramTextsES;
    case kLangZHSIMP: return kProgramTextsZHSIMP;
    case kLangFR: return kProgramTextsFR;
    case kLangRU: return kProgramTextsRU;
    case kLangNL: return kProgramTextsNL;
    case kLangIT: return kProgramTextsIT;
    case kLangJA: return kProgramTextsJA;
    case kLangPL: return kProgramTextsPL;
    case kLangAR: return kProgramTextsAR;
    default: return {};
  }
}

void LoadProgramTexts(int language) {
  const int base = kProgramTextBase;
  // Entries from 908 up start empty on every load.
  SprTexts.resize(kLibraryTextCount);
  // The shrink before this matters when the function runs again without LoadLanguage: growing
  // alone would keep the entries of the previous language.
  SprTexts.resize(kTextCountWithProgram);
  SetFixedProgramTexts(base);
  // English goes in first as the fallback for rows a language lacks, and as the whole result for
  // numbers without a case below.
  SetProgramTextsEN(base);
  switch (language) {
    case kLangDE: SetProgramTextsDE(base); break;
    case kLangDA: SetProgramTextsDA(base); break;
    case kLangPTBR: SetProgramTextsPTBR(base); break;
    case kLangES: SetProgramTextsES(base); break;
    case kLangZHSIMP: SetProgramTextsZHSIMP(base); break;
    case kLangFR: SetProgramTextsFR(base); break;
    case kLangRU: SetProgramTextsRU(base); break;
    case kLangNL: SetProgramTextsNL(base); break;
    case kLangIT: SetProgramTextsIT(base); break;
    case kLangJA: SetProgramTextsJA(base); break;
    case kLangPL: SetProgramTextsPL(base); break;
    case kLangAR: SetProgramTextsAR(base); break;
    default: break;
  }
  // Must come after the language table, which would otherwise put the unresolved token back.
  SprTexts[1084] = ApplyWebAddress(SprTexts[1084], WebAddress());
  SetComposedProgramTexts(base);
  SetSafeWriteLinkRefusedText(SprTexts[kTextLinkRefused]);
}

// LoadLanguage calls the hook only if it is set. After a load without it SprTexts ends at the
// library texts, and SprText finds nothing from 908 up.
void InstallProgramTexts() { OnLanguageLoaded = &LoadProgramTexts; }

}  // namespace qb
