// Spot checks of the Dutch, Russian and Polish tables: the texts that other
// code matches literally, the IDs that must stay English, and the table
// shape the loader relies on (sorted, unique, valid UTF-8, in range).
#include "core/utf8.h"
#include "tests/texts/bidi_controls.h"
#include "texts/text_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qb {
namespace {

const char* Find(TextTable table, int id) {
  for (const TextEntry& e : table) {
    if (e.id == id) return e.text;
  }
  return nullptr;
}

struct NamedTable {
  const char* name;
  const TextTable* table;
  std::size_t count;
  bool library;
};

const NamedTable kTables[] = {
    {"library NL", &kLibraryTextsNL, 659, true},
    {"library RU", &kLibraryTextsRU, 695, true},
    {"library PL", &kLibraryTextsPL, 702, true},
    {"program NL", &kProgramTextsNL, 74, false},
    {"program RU", &kProgramTextsRU, 74, false},
    {"program PL", &kProgramTextsPL, 74, false},
};

bool InLibraryRange(int id) {
  return (id >= 1 && id <= 408) || (id >= 416 && id <= 478) ||
         (id >= 488 && id <= 515) || (id >= 517 && id <= 826) ||
         (id >= 898 && id <= 907);
}

bool InProgramTableRange(int id) {
  return (id >= 908 && id <= 976) || (id >= 1082 && id <= 1106);
}

TEST(NrpTables, ShapeCountAndEncoding) {
  for (const NamedTable& t : kTables) {
    SCOPED_TRACE(t.name);
    const TextTable table = *t.table;
    EXPECT_EQ(table.size(), t.count);
    int previous = 0;
    for (const TextEntry& e : table) {
      EXPECT_GT(e.id, previous) << "not ascending or duplicate";
      previous = e.id;
      EXPECT_TRUE(t.library ? InLibraryRange(e.id) : InProgramTableRange(e.id))
          << "id " << e.id << " is not a table id";
      ASSERT_NE(e.text, nullptr);
      const std::string_view text = e.text;
      EXPECT_FALSE(text.empty()) << "id " << e.id;
      EXPECT_TRUE(utf8::IsValid(text)) << "id " << e.id;
      EXPECT_FALSE(test::HasBidiControl(text)) << "id " << e.id;
    }
  }
}

TEST(NrpTables, FixedTextsAndEnglishLeftOut) {
  struct Case {
    const TextTable* table;
    int id;
    const char* text;  // nullptr: the ID must be absent (stays English)
  } cases[] = {
      {&kLibraryTextsNL, 617, "Pagina <X> van <Y>"},
      {&kLibraryTextsRU, 617, "Страница <X> из <Y>"},
      {&kLibraryTextsPL, 617, "Strona <X> z <Y>"},
      {&kLibraryTextsRU, 189, "Да"},
      {&kLibraryTextsRU, 190, "Нет"},
      {&kLibraryTextsRU, 1, "Информация"},
      {&kLibraryTextsRU, 17, nullptr},
      {&kLibraryTextsRU, 898, "Кодировать именованные символы (ä → &auml;)"},
      {&kLibraryTextsRU, 900, nullptr},
      {&kLibraryTextsRU, 457, "Русский"},
      {&kLibraryTextsNL, 898, nullptr},
      {&kLibraryTextsNL, 907, nullptr},
      {&kLibraryTextsNL, 810, "Veelgestelde vragen over deze software"},
      {&kLibraryTextsNL, 24, nullptr},
      {&kLibraryTextsPL, 24, "Oryginał"},
      {&kLibraryTextsPL, 901, "Dekoduj znaki składni XML/HTML (&lt;... → <>&\"')"},
      {&kLibraryTextsPL, 902, nullptr},
      {&kLibraryTextsPL, 45, nullptr},
      {&kProgramTextsNL, 916, nullptr},
      {&kProgramTextsRU, 925, nullptr},
      {&kProgramTextsPL, 976, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const char* found = Find(*c.table, c.id);
    if (c.text == nullptr) {
      EXPECT_EQ(found, nullptr) << found;
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found, c.text);
    }
  }
}

TEST(NrpTables, RussianYesNoLowerCaseToCyrillic) {
  EXPECT_EQ(utf8::LowerCase(Find(kLibraryTextsRU, 189)), "да");
  EXPECT_EQ(utf8::LowerCase(Find(kLibraryTextsRU, 190)), "нет");
}

TEST(NrpTables, EveryProgramTableHasTheHelpParagraph) {
  for (const TextTable* table :
       {&kProgramTextsNL, &kProgramTextsRU, &kProgramTextsPL}) {
    EXPECT_NE(Find(*table, 1084), nullptr);
    EXPECT_NE(Find(*table, 1083), nullptr);
  }
}

// Program texts that name other captions ("Combinations > Width", the
// "Add Files" button, the "Columns" section, ...) must quote them as this
// language shows them, or the user looks for a control that does not exist.
TEST(NrpTables, QuotedCaptionsMatchTheTranslatedCaptions) {
  struct Language {
    const char* name;
    const TextTable* program;
    const TextTable* library;
  } languages[] = {
      {"NL", &kProgramTextsNL, &kLibraryTextsNL},
      {"RU", &kProgramTextsRU, &kLibraryTextsRU},
      {"PL", &kProgramTextsPL, &kLibraryTextsPL},
  };
  // {text, caption id, second caption id or 0}: the caption is the program
  // text 926 joined with " > " and the library column name for the notes.
  const int kQuotes[][3] = {
      {927, 926, 624}, {928, 926, 625}, {929, 926, 626}, {930, 926, 712},
      {945, 11, 0},    {961, 568, 0},   {1083, 506, 0},  {1083, 508, 0},
      {1083, 200, 0},
  };
  for (const Language& l : languages) {
    SCOPED_TRACE(l.name);
    auto text = [&](int id) {
      const char* found = Find(id >= 908 ? *l.program : *l.library, id);
      return std::string(found ? found : "");
    };
    for (const auto& [id, caption, second] : kQuotes) {
      SCOPED_TRACE(id);
      std::string quoted = text(caption);
      if (second != 0) quoted += " > " + text(second);
      ASSERT_FALSE(quoted.empty());
      EXPECT_NE(text(id).find(quoted), std::string::npos) << quoted;
    }
  }
}

}  // namespace
}  // namespace qb
