// The English library table against its test record
// (tests/data/texts/english_library.tsv), kept by hand beside the table: a
// change to an English text must be made in both.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "texts/text_table.h"

namespace qb {
namespace {

// Reads a tab-separated record into rows and checks the loaded texts against them. The kind of a
// row decides its use: "exact" and "parts" rows are compared with the English table, while
// "independent", "suffix" and "name" rows are checked through SprText after each language load.
// Exact rows are compared in escaped form, so Escape must write just what the record holds. The
// language tests change the global language state and leave the last one loaded.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      // Any other escaped character stands for itself, so two backslashes give one, and an 'n'
      // after them stays a letter.
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Undone by Unescape. Tabs and line breaks must not stay raw, since they separate the record's
// cells and rows.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

struct Row {
  int id;
  std::string kind;
  std::vector<std::string> fields;
  // The line as read, still escaped, for comparison with the table's dump.
  std::string line;
};

std::vector<Row> ReadCatalogue() {
  // Binary mode keeps the bytes as they are on each platform. A file that cannot be opened gives
  // no rows, which the count of 850 catches.
  std::ifstream in(QB_TEST_DATA_DIR "/texts/english_library.tsv", std::ios::binary);
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string cell;
    Row r;
    r.line = line;
    std::getline(ss, cell, '\t');
    // std::stoi throws if the cell has no number, so the record can hold no heading or blank line.
    r.id = std::stoi(cell);
    std::getline(ss, r.kind, '\t');
    while (std::getline(ss, cell, '\t')) r.fields.push_back(Unescape(cell));
    rows.push_back(r);
  }
  return rows;
}

TEST(EnglishCatalogue, TableDumpEqualsTheCatalogue) {
  const std::vector<Row> rows = ReadCatalogue();
  ASSERT_EQ(rows.size(), 850u) << "test record missing or truncated";
  std::map<int, std::string> table;
  for (const TextEntry& e : kLibraryTextsEN) table[e.id] = e.text;

  // The dump of the table in the extract's form, compared line by line.
  std::set<std::string> expected, dumped;
  std::set<int> recordIds;
  for (const Row& r : rows) {
    if (r.kind == "exact") {
      expected.insert(r.line);
      recordIds.insert(r.id);
    } else if (r.kind == "parts") {
      recordIds.insert(r.id);
      // Our completion holds the record's pieces in order.
      const std::string& text = table[r.id];
      std::size_t pos = 0;
      for (const std::string& piece : r.fields) {
        std::size_t found = text.find(piece, pos);
        EXPECT_NE(found, std::string::npos) << r.id << " lacks \"" << piece << "\"";
        // Without a match there is no position from which to look for the next piece.
        if (found == std::string::npos) break;
        pos = found + piece.size();
      }
    }
  }
  for (const auto& [id, text] : table) {
    bool isParts = false;
    for (const Row& r : rows)
      if (r.id == id && r.kind == "parts") isParts = true;
    // Rows of kind "parts" hold just pieces of a text, so a full dump line would find no partner.
    if (!isParts) dumped.insert(std::to_string(id) + "\texact\t" + Escape(text));
  }
  // Comparing both ways shows a changed text twice, once as the record has it and once as the
  // table does.
  for (const std::string& l : expected)
    EXPECT_TRUE(dumped.count(l)) << "record line not in the table: " << l;
  for (const std::string& l : dumped)
    EXPECT_TRUE(expected.count(l)) << "table line not in the record: " << l;

  std::set<int> tableIds;
  for (const auto& [id, text] : table) tableIds.insert(id);
  EXPECT_EQ(tableIds, recordIds);
  EXPECT_EQ(tableIds.size(), 819u);
}

TEST(EnglishCatalogue, TrickyRowsReadAsWritten) {
  std::map<int, std::string> table;
  for (const TextEntry& e : kLibraryTextsEN) table[e.id] = e.text;
  EXPECT_EQ(table[900], "Encode XML/HTML-Syntax Characters (<>&\"' → &lt;...)");
  EXPECT_EQ(table[20], "Refresh Preview automatically when entering Text into the Field \"<X>\"");
  EXPECT_EQ(table[34], "Update");
  EXPECT_EQ(table[157], "No Files where found.");
  // The space at the end is part of the text.
  EXPECT_EQ(table[774], "Loads the saved startup settings if available. ");
  EXPECT_EQ(table[665], "You can use the placeholder %tab% for entering a tab.");
}

TEST(EnglishCatalogue, LanguageIndependentTextsInEveryLanguage) {
  OnLanguageLoaded = nullptr;
  for (int n = -1; n <= 14; ++n) {
    LoadLanguage(n);
    for (const Row& r : ReadCatalogue())
      if (r.kind == "independent") {
        EXPECT_EQ(SprText(r.id), r.fields[0]) << n << " " << r.id;
      }
  }
}

// The rules for the derived texts hold after every load, so no
// derived text is built from a stale or wrong state of the table.
TEST(EnglishCatalogue, DerivedTextsFollowTheirRulesInEveryLanguage) {
  OnLanguageLoaded = nullptr;
  const std::vector<Row> rows = ReadCatalogue();
  int checked = 0;
  for (int n = -1; n <= 14; ++n) {
    LoadLanguage(n);
    for (const Row& r : rows) {
      if (r.kind == "suffix") {
        // The first field is the ID of the base text, the second the ending added to it.
        EXPECT_EQ(SprText(r.id), SprText(std::stoi(r.fields[0])) + r.fields[1]) << n << " " << r.id;
        ++checked;
      } else if (r.kind == "name") {
        const std::string& native = SprText(std::stoi(r.fields[0]));
        const std::string& loaded = SprText(std::stoi(r.fields[1]));
        // "Deutsch" and "German" give "Deutsch (German)", while two equal names give the name
        // once.
        EXPECT_EQ(SprText(r.id), native == loaded ? native : native + " (" + loaded + ")")
            << n << " " << r.id;
        ++checked;
      }
    }
  }
  // 16 loads, -1 to 14, times 23 derived rows. Without this count, a record lacking such rows
  // would pass unchecked.
  EXPECT_EQ(checked, 16 * 23);
}

}  // namespace
}  // namespace qb
