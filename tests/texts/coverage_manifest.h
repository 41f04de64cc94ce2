// What each translated language's tables must hold: the IDs the language
// leaves in English, per kind (library and program texts). Everything else
// of the English table the language translates. Every language listed here
// is delivered: its tables must be complete.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"
#include "texts/text_tables.h"

namespace qb {

// Turns short written lists of the IDs a language leaves in English into the exact sets its tables
// must hold. CoverageManifest() gives one row per translated language, with two ID lists as views
// and two counts stated by hand. ExpectedLibraryIds and ExpectedProgramIds parse a row's list and
// subtract it from the English IDs, which works because ParseIdList returns sorted IDs without
// duplicates. Lists put together from shared parts are joined once in JoinedLists(), and the rows
// point into those strings.
struct LanguageCoverage {
  int language;                      // language number
  std::string_view code;             // "DE", ...
  // A view does not own its text, so what it points to must outlive the row: a literal or a string
  // held by JoinedLists().
  std::string_view libraryLeftInEnglish;  // ID list: "17-24, 45, ..."
  std::string_view programLeftInEnglish;
  // Written by hand, not computed, so that a slip in the list shows as a difference: ES leaves 4
  // of 819 IDs, which gives 815.
  int libraryCount;                  // stated number of translated IDs
  int programCount;
};

// IDs no table fills: empty in every language.
inline constexpr std::string_view kIntentionallyEmptyIds = "827-883, 984";

namespace coverage_detail {

// Left in English by all six of NL, RU, ZHSIMP, JA, PL and AR.
inline constexpr std::string_view kCommonSix =
    "17-23, 68, 74-78, 89, 100, 101, 109, 110, 115, 116, 119, 132, 137-147, 149, "
    "156, 161, 187, 216, 253, 258, 308-318, 382, 393, 423-429, 449-452, 458, 498, 529, "
    "530, 544, 584, 586, 606, 607, 642, 661, 679, 683, 686, 688-694, 698-702";

// These are 3 + 9 + 6 + 2 = 20 IDs, so a language that leaves just these translates 94 - 20 = 74
// program texts.
inline constexpr std::string_view kProgramPtbrList =
    "916, 920, 925, 936-944, 947-952, 958, 976";

// Empty parts are skipped so that no stray separator appears: "1-3", "" and "7" give "1-3, 7".
// Parts may overlap, since ParseIdList drops duplicates.
inline std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ", ";
    out += p;
  }
  return out;
}

// Owns the joined lists so that the manifest's views stay valid.
struct Lists {
  std::string nl, ru, zhsimp, ja, pl, ar, progIt, progDa;
};

inline const Lists& JoinedLists() {
  static const Lists lists = [] {
    // ZHSIMP uses this list too. Its 34 IDs and the 90 of kCommonSix make 124, so RU translates
    // 819 - 124 = 695.
    constexpr std::string_view ru =
        "24, 45, 66, 73, 97, 99, 134, 197, 206, 242-244, 254, 256, 257, 284, 285, 295, "
        "304, 322, 337, 360, 448, 668, 669, 675, 900-907";
    Lists l;
    // Dutch: 659 translated IDs.
    l.nl = Join({kCommonSix,
                 "24, 45, 66, 73, 83, 84, 96-99, 124, 134, 136, 153, 197, 206, 242-244, 252, "
                 "254, 256, 257, 284, 285, 295, 304, 322, 330, 332, 334, 337, 348, "
                 "349, 360, 416-420, 431-433, 448, 477, 668, 669, 675, 677, 680-682, 684, "
                 "685, 687, 695-697, 757, 758, 898-907"});
    l.ru = Join({kCommonSix, ru});
    // Exactly two IDs more than RU, which gives 693 translated. The manifest test checks this
    // relation, so a change here must keep it.
    l.zhsimp = Join({kCommonSix, ru, "687, 806"});
    l.ja = Join({kCommonSix,
                 "24, 45, 66, 73, 83, 84, 96-99, 134, 153, 197, 206, 242-244, 252, 254, 256, "
                 "257, 284, 285, 295, 304, 322, 330, 332, 334, 337, 348, 349, 360, "
                 "416-420, 448, 477, 668, 669, 675, 687, 806, 898-907"});
    l.pl = Join({kCommonSix,
                 "45, 66, 97, 99, 134, 197, 206, 242, 243, 254, 256, 257, 284, 285, 295, "
                 "304, 337, 448, 668, 669, 675, 902-907"});
    l.ar = Join({kCommonSix, "687, 806"});
    l.progIt = Join({kProgramPtbrList, "922"});
    l.progDa = Join({kProgramPtbrList, "922, 927-930"});
    return l;
  }();
  return lists;
}

}  // namespace coverage_detail

// "1-3, 7" -> {1, 2, 3, 7}; ascending, duplicates removed.
inline std::vector<int> ParseIdList(std::string_view list) {
  std::vector<int> ids;
  std::size_t pos = 0;
  // Skips spaces and commas, reads one number and leaves pos just behind its last digit. On false,
  // out is unchanged and the parse ends, so anything from that character on is ignored.
  auto number = [&](int& out) {
    while (pos < list.size() && (list[pos] == ' ' || list[pos] == ',')) ++pos;
    if (pos >= list.size() || list[pos] < '0' || list[pos] > '9') return false;
    out = 0;
    while (pos < list.size() && list[pos] >= '0' && list[pos] <= '9')
      out = out * 10 + (list[pos++] - '0');
    return true;
  };
  int first = 0;
  while (number(first)) {
    int last = first;
    if (pos < list.size() && list[pos] == '-') {
      ++pos;
      // A dash with no number after it leaves the single ID before it.
      if (!number(last)) last = first;
    }
    // A range written backwards, such as 3-1, adds nothing.
    for (int id = first; id <= last; ++id) ids.push_back(id);
  }
  // Minus and the binary search in the tests need ascending IDs.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The twelve translated languages, in language-number order.
inline const std::vector<LanguageCoverage>& CoverageManifest() {
  static const std::vector<LanguageCoverage> manifest = [] {
    // Called inside the initialiser, this completes the joined strings before the manifest, so at
    // program exit they are destroyed after the rows that view them.
    const coverage_detail::Lists& l = coverage_detail::JoinedLists();
    // Program counts include 1084-1106, which every language translates.
    return std::vector<LanguageCoverage>{
        {kLangDE, "DE", "295", "", 818, 94},
        {kLangDA, "DA",
         "13, 17-25, 34, 45, 49, 60, 66, 68-69, 71-78, 83-84, 88-89, 94, "
         "96-103, 109-110, 113-116, 119, 124, 129-132, 134, 136-153, 156, 159, 161, 187, 193-195, "
         "197, 199, "
         "202, 204-206, 211, 215-216, 233-234, 240, 242-244, 246, 252-254, 256-258, 269-270, "
         "273-282, 284-288, 292, 295, 301, 304, 308-318, 321-322, 330, 332, 334, 337, 344-345, "
         "348-349, 356, 360, 367, 382, 386-387, 393, 416-420, 423-429, 431-433, 443-460, "
         "477-478, 492, 497-500, 515, 517, 528-534, 543-544, 558, 563, 584, 586, 606-607, "
         "623, 627, 631, 633, 637-639, 642, 654, 658-662, 668-669, 672-675, 677-702, "
         "718, 724-725, 745-746, 757-758, 775, 810, 812, 815-817, 898-907",
         l.progDa, 546, 69},
        {kLangPTBR, "PTBR",
         "17-24, 45, 66, 68, 73-78, 83-84, 89, 96-101, 109-110, 115-116, 119, 124, "
         "132, 134, 136-147, 149, 153, 156, 161, 187, 197, 206, 216, 242-244, 252-254, "
         "256-258, 284-285, 295, 304, 308-318, 322, 330, 332, 334, 337, 348-349, 360, 382, "
         "393, 416-420, 423-429, 431-433, 448-452, 458, 477, 498, 529-530, 544, 584, "
         "586, 606-607, 642, 661, 668-669, 675, 677, 679-702, 757-758, 810, 812, 815-817, "
         "898-907",
         coverage_detail::kProgramPtbrList, 654, 74},
        {kLangES, "ES", "119, 295, 304, 337", "925", 815, 93},
        {kLangZHSIMP, "ZHSIMP", l.zhsimp, coverage_detail::kProgramPtbrList, 693, 74},
        {kLangFR, "FR", "119, 295, 304, 337", "925", 815, 93},
        {kLangRU, "RU", l.ru, coverage_detail::kProgramPtbrList, 695, 74},
        {kLangNL, "NL", l.nl, coverage_detail::kProgramPtbrList, 659, 74},
        {kLangIT, "IT",
         "17-24, 45, 60, 66, 68, 73-78, 83-84, 88-89, 96-101, 109-110, 115-116, 119, "
         "124, 132, 134, 136-147, 149, 153, 156, 161, 187, 197, 206, 216, 242-244, 252-254, "
         "256-258, 269-270, 284-285, 295, 301, 304, 308-318, 322, 330, 332, 334, 337, "
         "348-349, 360, 367, 382, 393, 416-420, 423-429, 431-433, 448-452, 458, 477, 498, "
         "528-534, 544, 563, 584, 586, 606-607, 638, 642, 661, 668-669, 675, 677, "
         "679-702, 718, 755, 757-758, 810, 812, 815-817, 898-907",
         l.progIt, 639, 73},
        {kLangJA, "JA", l.ja, coverage_detail::kProgramPtbrList, 674, 74},
        {kLangPL, "PL", l.pl, coverage_detail::kProgramPtbrList, 702, 74},
        {kLangAR, "AR", l.ar, "916, 958, 976", 727, 91},
    };
  }();
  return manifest;
}

// Returns nullptr for a language without a row, such as English. The pointer leads into the static
// manifest and stays valid after the call.
inline const LanguageCoverage* FindCoverage(int language) {
  for (const LanguageCoverage& c : CoverageManifest())
    if (c.language == language) return &c;
  return nullptr;
}

// The IDs of the English tables.
inline std::vector<int> EnglishLibraryIds() {
  // 408 + 63 + 28 + 310 + 10 = 819 IDs.
  return ParseIdList("1-408, 416-478, 488-515, 517-826, 898-907");
}

// 69 + 25 = 94 IDs.
inline std::vector<int> ProgramTableIds() { return ParseIdList("908-976, 1082-1106"); }

namespace coverage_detail {
// Both inputs must be sorted ascending. An ID in left that is not in all is ignored without
// notice, so the manifest test looks for such IDs in the library lists.
inline std::vector<int> Minus(const std::vector<int>& all, const std::vector<int>& left) {
  std::vector<int> out;
  std::set_difference(all.begin(), all.end(), left.begin(), left.end(), std::back_inserter(out));
  return out;
}
}  // namespace coverage_detail

// English IDs minus those left in English.
inline std::vector<int> ExpectedLibraryIds(const LanguageCoverage& c) {
  return coverage_detail::Minus(EnglishLibraryIds(), ParseIdList(c.libraryLeftInEnglish));
}

inline std::vector<int> ExpectedProgramIds(const LanguageCoverage& c) {
  return coverage_detail::Minus(ProgramTableIds(), ParseIdList(c.programLeftInEnglish));
}

}  // namespace qb
