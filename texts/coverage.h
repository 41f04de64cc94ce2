// What each translated language's tables must hold: the IDs the language
// leaves in English, per kind (library and program texts), transcribed from
// the coverage lists of the text catalogue. Everything else of the English
// table the language translates.
#pragma once

#include <string_view>
#include <vector>

#include "texts/text_tables.h"

namespace qb {

struct LanguageCoverage {
  int language;                      // language number
  std::string_view code;             // "DE", ...
  std::string_view libraryLeftInEnglish;  // ID list: "17-24, 45, ..."
  std::string_view programLeftInEnglish;
  int libraryCount;                  // stated number of translated IDs
  int programCount;
};

// The twelve translated languages, in language-number order.
const std::vector<LanguageCoverage>& CoverageManifest();
const LanguageCoverage* FindCoverage(int language);

// "1-3, 7" -> {1, 2, 3, 7}; ascending, duplicates removed.
std::vector<int> ParseIdList(std::string_view list);

// The IDs of the English tables.
std::vector<int> EnglishLibraryIds();  // 1-408, 416-478, 488-515, 517-826, 898-907
std::vector<int> ProgramTableIds();    // 908-976, 1082-1084

// English IDs minus those left in English.
std::vector<int> ExpectedLibraryIds(const LanguageCoverage& c);
std::vector<int> ExpectedProgramIds(const LanguageCoverage& c);

// A language counts as delivered once either of its tables is non-empty (the
// translators fill the tables, nothing else needs to change); from then on
// both tables must be complete.
bool IsDelivered(int language);

// IDs no table fills: empty in every language.
inline constexpr std::string_view kIntentionallyEmptyIds = "827-883, 984";

}  // namespace qb
