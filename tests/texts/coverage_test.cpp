// Completeness of the translated tables: for every delivered language, the
// table IDs equal the English IDs minus those the language leaves in
// English, and every text keeps the placeholders and markup of its English
// text. Every language of the manifest is delivered: an empty table fails.
#include "tests/texts/bidi_controls.h"
#include "tests/texts/coverage_manifest.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// Compares each table with the set of IDs it should hold and each translated text with its English
// counterpart. CheckTable handles one table: it checks the ID order, lists missing and extra IDs,
// and passes the entries that have an English text to EntryFaults. That function returns messages
// instead of failing, so a test can feed it bad entries and see that they are caught. The expected
// IDs come from the coverage manifest, whose lists and counts have a test of their own, and the
// language tests run once per manifest row.
std::string IdList(const std::vector<int>& ids) {
  std::ostringstream out;
  for (std::size_t i = 0; i < ids.size(); ++i) out << (i ? ", " : "") << ids[i];
  return out.str();
}

// Keeps the table's order and its duplicates, because CheckTable has to see both.
std::vector<int> TableIds(TextTable table) {
  std::vector<int> ids;
  for (const TextEntry& e : table) ids.push_back(e.id);
  return ids;
}

// A repeated ID keeps its last text here. CheckTable finds the repeat through TableIds instead.
std::map<int, std::string> ToMap(TextTable table) {
  std::map<int, std::string> m;
  for (const TextEntry& e : table) m[e.id] = e.text;
  return m;
}

// Placeholders ("<X>", "<EXT>", "<WEB>", ...) in order of appearance, sorted:
// a translation may move them but must keep each one as often.
std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> found;
  // The search goes on one character after each '<', so a placeholder inside a tag is found too:
  // "<a=<WEB>>" gives "<WEB>".
  for (std::size_t pos = text.find('<'); pos != std::string::npos; pos = text.find('<', pos + 1)) {
    std::size_t end = pos + 1;
    // A lower-case letter or a slash after '<' means markup such as "<p2>" or "</b>", which
    // EntryFaults counts by token.
    if (end >= text.size() || text[end] < 'A' || text[end] > 'Z') continue;
    while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') ||
                                 (text[end] >= '0' && text[end] <= '9')))
      ++end;
    // In "<EXt>" the scan stops at the 't', not at '>', so nothing is recorded and the text
    // differs from an English one with "<EXT>".
    if (end < text.size() && text[end] == '>') found.push_back(text.substr(pos, end + 1 - pos));
  }
  // Sorted lists compare equal whatever the word order, yet a placeholder used once too often
  // still shows.
  std::sort(found.begin(), found.end());
  return found;
}

// Counts matches that do not overlap. The token must not be empty, or the search would never move
// forward.
std::size_t Count(const std::string& text, const std::string& token) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(token); pos != std::string::npos;
       pos = text.find(token, pos + token.size()))
    ++n;
  return n;
}

// Everything one entry of a table must satisfy against its English text.
// Returns the faults found, empty when none.
std::vector<std::string> EntryFaults(const std::string& text, const std::string& english) {
  std::vector<std::string> faults;
  if (text.empty()) faults.push_back("empty");
  if (!utf8::IsValid(text)) {
    faults.push_back("invalid UTF-8");
    // Stops here because QString::fromUtf8 puts replacement characters in place of bad bytes, and
    // the checks below would then judge a different text.
    return faults;
  }
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // An accent stored as its own character looks the same but has other bytes: "e" followed by
  // U+0301 fails, the single character passes.
  if (q.normalized(QString::NormalizationForm_C) != q) faults.push_back("not NFC");
  if (test::HasBidiControl(text)) faults.push_back("bidi control character");
  if (Placeholders(text) != Placeholders(english)) faults.push_back("placeholders differ");
  // "<a=" counts the links and "<a=<WEB>>" those with this target, so a link whose target was
  // altered is found although the number of links is right.
  for (const char* token : {"<p2>", "<p>", "<b>", "</b>", "<a=", "<a=<WEB>>", "</a>", "%tab%", "\r\n"})
    if (Count(text, token) != Count(english, token))
      faults.push_back(std::string("count of \"") + token + "\" differs");
  // Unsigned, because the bytes of multi-byte UTF-8 characters are negative where char is signed
  // and would then count as below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 && c != '\r' && c != '\n') {
      faults.push_back("control character");
      break;
    }
  // Each CR and each LF must belong to a pair: "a\nb" has one LF but no pair, while "\r\n\r\n" has
  // two of each and two pairs.
  if (Count(text, "\r") != Count(text, "\r\n") || Count(text, "\n") != Count(text, "\r\n"))
    faults.push_back("line break other than CR LF");
  return faults;
}

void CheckTable(const char* kind, TextTable table, TextTable englishTable,
                const std::vector<int>& expected) {
  SCOPED_TRACE(kind);
  const std::vector<int> ids = TableIds(table);
  // With greater_equal, equal neighbours such as 5, 5 fail as well as descending ones such as 7,
  // 6.
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<int>()) == ids.end())
      << "IDs not strictly ascending";
  // std::set_difference needs sorted input, so a sorted copy without duplicates keeps both
  // differences right even if the order check has just failed.
  std::vector<int> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<int> missing, extra;
  std::set_difference(expected.begin(), expected.end(), sorted.begin(), sorted.end(),
                      std::back_inserter(missing));
  std::set_difference(sorted.begin(), sorted.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing IDs: " << IdList(missing);
  EXPECT_TRUE(extra.empty()) << extra.size() << " extra IDs: " << IdList(extra);
  const std::map<int, std::string> english = ToMap(englishTable);
  for (const TextEntry& e : table) {
    auto it = english.find(e.id);
    if (it == english.end()) continue;  // reported as extra
    for (const std::string& f : EntryFaults(e.text, it->second))
      ADD_FAILURE() << "ID " << e.id << ": " << f << ": \"" << e.text << "\"";
  }
}

TEST(CoverageManifest, ListsGiveTheStatedCounts) {
  ASSERT_EQ(CoverageManifest().size(), 12u);
  for (const LanguageCoverage& c : CoverageManifest()) {
    SCOPED_TRACE(std::string(c.code));
    EXPECT_EQ(static_cast<int>(ExpectedLibraryIds(c).size()), c.libraryCount);
    EXPECT_EQ(static_cast<int>(ExpectedProgramIds(c).size()), c.programCount);
    // Left-in-English lists name only IDs of the English tables.
    const std::vector<int> all = EnglishLibraryIds();
    // Minus ignores an ID outside the English tables, such as 410, so the counts above would not
    // reveal it.
    for (int id : ParseIdList(c.libraryLeftInEnglish))
      EXPECT_TRUE(std::binary_search(all.begin(), all.end(), id)) << id;
  }
  EXPECT_EQ(EnglishLibraryIds().size(), 819u);
  EXPECT_EQ(ProgramTableIds().size(), 94u);
  // Relations between the lists that a transcription slip would break.
  auto left = [](int lang) { return ParseIdList(FindCoverage(lang)->libraryLeftInEnglish); };
  std::vector<int> zh = left(kLangZHSIMP), ru = left(kLangRU), ptbr = left(kLangPTBR),
                   it = left(kLangIT);
  // ZHSIMP's list is RU's plus 687 and 806, hence a superset that is larger by two.
  EXPECT_TRUE(std::includes(zh.begin(), zh.end(), ru.begin(), ru.end()));
  EXPECT_EQ(zh.size(), ru.size() + 2);
  EXPECT_TRUE(std::includes(it.begin(), it.end(), ptbr.begin(), ptbr.end()));
  // 3-1 holds nothing, the second 5 is dropped and 7-8 is expanded.
  EXPECT_EQ(ParseIdList("3-1, 5, 5, 7-8"), (std::vector<int>{5, 7, 8}));
}

TEST(CoverageManifest, EnglishTablesAreCompleteAndClean) {
  // Compared with itself, a table cannot fail the placeholder and tag counts, but the checks on
  // IDs, encoding, normal form and line breaks still apply.
  CheckTable("library", kLibraryTextsEN, kLibraryTextsEN, EnglishLibraryIds());
  CheckTable("program", kProgramTextsEN, kProgramTextsEN, ProgramTableIds());
}

}  // namespace

// Names the language in test output instead of dumping its bytes.
void PrintTo(const LanguageCoverage& c, std::ostream* os) { *os << c.code; }

namespace {

class LanguageCoverageTest : public ::testing::TestWithParam<LanguageCoverage> {};

TEST_P(LanguageCoverageTest, TablesHoldExactlyTheTranslatedIds) {
  const LanguageCoverage& c = GetParam();
  // Ends the test at once, since CheckTable would otherwise list each expected ID as missing.
  ASSERT_FALSE(LibraryTextTable(c.language).empty()) << c.code << ": library table empty";
  ASSERT_FALSE(ProgramTextTable(c.language).empty()) << c.code << ": program table empty";
  CheckTable("library", LibraryTextTable(c.language), kLibraryTextsEN, ExpectedLibraryIds(c));
  CheckTable("program", ProgramTextTable(c.language), kProgramTextsEN, ExpectedProgramIds(c));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageCoverageTest,
                         ::testing::ValuesIn(CoverageManifest()),
                         [](const ::testing::TestParamInfo<LanguageCoverage>& info) {
                           // GoogleTest needs these names to be unique and made of letters, digits
                           // or underscores, so a new code must keep to that.
                           return std::string(info.param.code);
                         });

// Texts whose translation is fixed: the page counter of six languages, the
// Russian yes and no, and each language's own name in the capitalised
// native form (so that 890-895 show the native name alone).
TEST(FixedTranslations, GivenTextsOfDeliveredLanguages) {
  struct Case {
    int language;
    int id;
    const char* text;
  } cases[] = {
      {kLangNL, 617, "Pagina <X> van <Y>"},
      {kLangRU, 617, "Страница <X> из <Y>"},
      {kLangZHSIMP, 617, "第 <X> 页，共 <Y> 页"},
      {kLangJA, 617, "ページ <X> / <Y>"},
      {kLangPL, 617, "Strona <X> z <Y>"},
      {kLangAR, 617, "<Y> من <X> الصفحة"},
      {kLangRU, 189, "Да"},
      {kLangRU, 190, "Нет"},
      {kLangDE, 454, "Deutsch"},
      {kLangDE, 453, "Englisch"},
      {kLangES, 456, "Español"},
      {kLangFR, 455, "Français"},
      {kLangRU, 457, "Русский"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(FindCoverage(c.language), nullptr) << GetLanguageCode(c.language) << " is not in the manifest";
    const std::map<int, std::string> table = ToMap(LibraryTextTable(c.language));
    auto it = table.find(c.id);
    // An ASSERT, because the next line reads through the iterator. It ends the whole test, so
    // later cases are not reached.
    ASSERT_NE(it, table.end()) << GetLanguageCode(c.language) << " lacks " << c.id;
    EXPECT_EQ(it->second, c.text) << GetLanguageCode(c.language) << " " << c.id;
  }
}

// A faulty entry is caught: the checks themselves work.
TEST(CoverageChecks, FindFaultsInBadEntries) {
  // The fault must match a message of EntryFaults word for word. A text may have further faults,
  // as "a\nb" also breaks the CR LF rule, so the test searches the result instead of comparing it
  // whole.
  struct Case {
    const char* text;
    const char* english;
    const char* fault;
  } cases[] = {
      {"Datei <EXt> verknüpft", "The file extension <EXT> has been associated", "placeholders differ"},
      {"Seite <X>", "Page <X> of <Y>", "placeholders differ"},
      {"Text ohne Umbruch", "Under circumstances ...:<p2><a=<WEB>>Label</a>", "count of \"<p2>\" differs"},
      {"A\u200Fb", "Ab", "bidi control character"},
      {"Cafe\u0301", "Cafe", "not NFC"},
      {"\xC3", "x", "invalid UTF-8"},
      {"", "x", "empty"},
      {"a\nb", "a\r\nb", "count of \"\r\n\" differs"},
      {"a\tb", "ab", "control character"},
      {"Platzhalter", "You can use the placeholder %tab% for entering a tab.", "count of \"%tab%\" differs"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> faults = EntryFaults(c.text, c.english);
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end()) << c.text;
  }
  // Placeholders in another order than in English are no fault.
  EXPECT_TRUE(EntryFaults("<Y> من <X> الصفحة", "Page <X> of <Y>").empty());
  EXPECT_TRUE(EntryFaults("Ä\r\n\r\nB <WEB>", "A\r\n\r\nB <WEB>").empty());
}

}  // namespace
}  // namespace qb
