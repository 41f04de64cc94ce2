/*
 * Tests the program texts, the entries from ID 908 on that a hook adds to the library text table
 * when a language is loaded. Some come from a table per language, some are fixed names, and others
 * are composed from texts already loaded, so the library part has to be in place before them. The
 * tests load a language and read the shared table SprTexts back through SprText; two of them call
 * the composing step or the hook directly instead.
 */
#include "texts/program_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/safewrite.h"
#include "core/utf8.h"
#include "texts/placeholders.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// The hook and SprTexts are both global. The hook is removed after each test so that later loads
// do not get program texts unasked, but the table keeps whatever the test left in it. A test
// therefore has to load a language or clear the table before it reads.
class ProgramTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallProgramTexts(); }
  void TearDown() override { OnLanguageLoaded = nullptr; }
};

// The English results of the composed texts.
const std::map<int, std::string> kComposedEnglish = {
    {977, "Export Text"},
    {978, "Export Print"},
    {979, "Export Image"},
    {980, "Export HTML"},
    {981, "Export CSV"},
    {982, "Export Spreadsheet"},
    {983, "Export as Text"},
    {985, "Export as HTML"},
    {986, "Export as CSV"},
    {987, "Export as Spreadsheet"},
    {988, "Text File (TXT)"},
    {989, "Image (BMP)"},
    {990, "Image (PNG)"},
    {991, "Image (JPG)"},
    {992, "Comma Separated Values (CSV)"},
    {993, "Web Page (HTML)"},
    {994, "Excel Spreadsheet (XLSX)"},
    {995, "Open Document Spreadsheet (ODS)"},
    {996, "Data Interchange Format (DIF)"},
    {997, "Print"},
    {998, "Date - Modified"},
    {999, "Date - Created"},
    {1000, "Date - Accessed"},
    {1001, "Audio - Artist"},
    {1002, "Audio - Title"},
    {1003, "Audio - Album"},
    {1004, "Audio - Track"},
    {1005, "Audio - Disc Number"},
    {1006, "Audio - Duration"},
    {1007, "Audio - Year"},
    {1008, "Audio - Genre"},
    {1009, "Audio - Comment"},
    {1010, "Audio - Sample Rate"},
    {1011, "Audio - Bit Rate"},
    {1012, "Audio - Channels"},
    {1013, "Video - Width"},
    {1014, "Video - Height"},
    {1015, "Video - Aspect Ratio"},
    {1016, "Video - Duration"},
    {1017, "Video - Bit Rate"},
    {1018, "Video - Frames per Second"},
    {1019, "Images - Width"},
    {1020, "Images - Height"},
    {1021, "Images - Aspect Ratio"},
    {1022, "Images - Color Depth"},
    {1023, "Images - Horizontal Resolution"},
    {1024, "Images - Vertical Resolution"},
    {1025, "Images - Image Count"},
    {1026, "Text - Encoding"},
    {1027, "Text - BOM"},
    {1028, "Text - Encoding + BOM"},
    {1029, "Text - Line Break"},
    {1030, "Text - Lines"},
    {1031, "Text - Characters"},
    {1032, "Text - Words"},
    {1033, "Text - First Characters"},
    {1034, "Document - Author"},
    {1035, "Document - Title"},
    {1036, "Document - Number of Pages"},
    {1037, "Files Direct"},
    {1038, "Folders Direct"},
    {1039, "File Count Direct"},
    {1040, "Folder Count Direct"},
    {1041, "Combinations - Width"},
    {1042, "Combinations - Height"},
    {1043, "Combinations - Aspect Ratio"},
    {1044, "Combinations - Duration"},
    {1045, "Attribute - Hidden"},
    {1046, "Attribute - Read Only"},
    {1047, "Attribute - Rating"},
    {1048, "Attribute - Link"},
    {1049, "yes"},
    {1050, "no"},
    {1051, "Maximum Length (Characters):"},
    {1052, "Folder Level:"},
    {1053, "Width (Images/Videos)"},
    {1054, "Height (Images/Videos)"},
    {1055, "Aspect Ratio (Images/Videos)"},
    {1056, "Duration (Audio/Videos)"},
    {1069, "Resolution - Dots per Inch (dpi)"},
    {1070, "Resolution - Image"},
    {1071, "Resolution - Dots per Centimeter (dpc)"},
    {1072, "Size - Inch (in)"},
    {1073, "Size - Centimeter (cm)"},
    {1074, "Check Sum - MD5"},
    {1075, "Check Sum - CRC32"},
    {1076, "Check Sum - CRC32B"},
    {1077, "Check Sum - SHA1"},
    {1078, "Check Sum - SHA224"},
    {1079, "Check Sum - SHA256"},
    {1080, "Check Sum - SHA384"},
    {1081, "Check Sum - SHA512"},
};

TEST_F(ProgramTextsTest, ComposedTextsEqualTheirEnglishResults) {
  LoadLanguage(0);
  // The 92 entries are IDs 977 to 1056 without 984, which makes 79, plus 1069 to 1081, which makes
  // 13.
  ASSERT_EQ(kComposedEnglish.size(), 92u);
  for (const auto& [id, text] : kComposedEnglish) EXPECT_EQ(SprText(id), text) << id;
  int count = 0;
  // The call also sets count to the length of the returned array. Checking each listed ID against
  // the map catches an ID that is composed but has no expected English result here.
  const int* ids = ComposedProgramTextIds(count);
  ASSERT_EQ(count, 92);
  for (int i = 0; i < count; ++i) EXPECT_TRUE(kComposedEnglish.count(ids[i])) << ids[i];
}

TEST_F(ProgramTextsTest, TableFixedAndEmptyTextsInEnglish) {
  LoadLanguage(0);
  ASSERT_EQ(SprTexts.size(), static_cast<std::size_t>(kTextCountWithProgram));
  EXPECT_EQ(SprText(908), "Save List");
  // The blank at the end is part of the text, so trimming the table entry would fail here.
  EXPECT_EQ(SprText(943), "Total Number of Words of all Text Files ");
  EXPECT_EQ(SprText(961), "Please select at least one column for the export from the section \"Columns\".");
  EXPECT_EQ(SprText(970), "Insert Horizontal Separator Lines");
  EXPECT_EQ(SprText(922), "Track Number Only (\"7\" instead of \"7/20\")");
  EXPECT_EQ(SprText(1082),
            "This tool by Halvcrest can be used to create and save a list of files and/or folders "
            "in different formats.");
  const char* fixed[] = {"HTML",   "CSV",    "FPS",    "MD5",    "CRC32",  "CRC32B",
                         "SHA1",   "SHA224", "SHA256", "SHA384", "SHA512", "BOM"};
  // IDs 1057 to 1068 lie between the two composed ranges and follow the array's order: index 0 is
  // 1057, "HTML", and index 11 is 1068, "BOM".
  for (int i = 0; i < 12; ++i) EXPECT_EQ(SprText(1057 + i), fixed[i]);
  EXPECT_EQ(SprText(984), "");   // filled by nothing
  EXPECT_NE(SprText(1084), "");  // the help pointer
  // Sweeps the whole program range, so an entry that neither a table nor a recipe fills is
  // reported by its ID. Only 984 may be empty.
  for (int id = 908; id < kTextCountWithProgram; ++id) {
    if (id != 984) {
      EXPECT_NE(SprText(id), "") << id;
    }
  }
}

// Every composed text equals its recipe over the texts now loaded, in every
// language: no recipe reads a stale or wrong ID.
TEST_F(ProgramTextsTest, ComposedTextsFollowTheLoadedLanguage) {
  // 11, 14 and -1 show English texts but still go through the full load. The expected sides are
  // mostly built from the table just loaded, so the recipes can be checked without knowing any
  // translation.
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1}) {
    SCOPED_TRACE(n);
    LoadLanguage(n);
    EXPECT_EQ(SprText(977), SprText(207) + " " + SprText(555));
    EXPECT_EQ(SprText(997), SprText(228));
    EXPECT_EQ(SprText(978), SprText(207) + " " + SprText(227));
    // This text and 996 are the same literal in every language, unlike 994 and 995, which take
    // their middle word from text 571.
    EXPECT_EQ(SprText(992), "Comma Separated Values (CSV)");
    EXPECT_EQ(SprText(996), "Data Interchange Format (DIF)");
    EXPECT_EQ(SprText(994), "Excel " + SprText(571) + " (XLSX)");
    EXPECT_EQ(SprText(995), "Open Document " + SprText(571) + " (ODS)");
    EXPECT_EQ(SprText(1027), SprText(555) + " - BOM");
    EXPECT_EQ(SprText(1028), SprText(555) + " - " + SprText(291) + " + BOM");
    EXPECT_EQ(SprText(1041), SprText(926) + " - " + SprText(624));
    EXPECT_EQ(SprText(1043), SprText(926) + " - " + SprText(626));
    // The composed yes and no are the library's words in lower case: German text 189 has to come
    // out as "ja" in 1049.
    EXPECT_EQ(SprText(1049), utf8::LowerCase(SprText(189)));
    EXPECT_EQ(SprText(1050), utf8::LowerCase(SprText(190)));
    EXPECT_EQ(SprText(1053), SprText(624) + " (" + SprText(576) + "/" + SprText(721) + ")");
    EXPECT_EQ(SprText(1073), SprText(238) + " - " + SprText(478) + " (cm)");
    EXPECT_EQ(SprText(1081), SprText(347) + " - SHA512");
    EXPECT_EQ(SprTexts.size(), static_cast<std::size_t>(kTextCountWithProgram));
  }
}

TEST_F(ProgramTextsTest, GermanThenEnglishLeavesNoGermanProgramText) {
  LoadLanguage(0);
  // Copies only the program part, from 908 to the end. The offset is valid because a load always
  // leaves at least the 908 library entries.
  const std::vector<std::string> english(SprTexts.begin() + 908, SprTexts.end());
  LoadLanguage(1);
  // Proves that German really replaced the English text; otherwise the comparison after the second
  // English load would pass without testing anything.
  EXPECT_NE(SprText(908), "Save List");
  EXPECT_EQ(SprText(978), "Export Druck");
  LoadLanguage(0);
  EXPECT_EQ(std::vector<std::string>(SprTexts.begin() + 908, SprTexts.end()), english);
}

TEST_F(ProgramTextsTest, GermanProgramTexts) {
  LoadLanguage(1);
  EXPECT_EQ(SprText(1049), "ja");
  EXPECT_EQ(SprText(1050), "nein");
  EXPECT_NE(SprText(925), "Data Medium Information");  // German leaves nothing in English
  EXPECT_NE(SprText(1084), "");
  EXPECT_EQ(SprText(1084).find("<WEB>"), std::string::npos);
}

// The safe writer, below the texts, refuses a link in the loaded language.
TEST_F(ProgramTextsTest, TheSafeWritersRefusalFollowsTheLanguage) {
  const std::string link = "/tmp/shared/out.txt";
  std::vector<std::string> messages;
  // English comes last because the check after the loop reads messages.back() as the English
  // message.
  for (int language : {int{kLangDE}, int{kLangJA}, int{kLangAR}, int{kLangEN}}) {
    SCOPED_TRACE(language);
    LoadLanguage(language);
    const std::string message = SafeWriteLinkRefusedMessage(link);
    EXPECT_EQ(message, FillPlaceholders(SprText(kTextLinkRefused), {{"<F>", link}}));
    EXPECT_NE(message.find(link), std::string::npos);
    // The message must differ from those of all languages before it, so a language that falls back
    // to English or keeps the previous text is caught.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), message), 0);
    messages.push_back(message);
  }
  // With start position 0, rfind can match only at the very beginning, so a result of 0 means that
  // the message starts with this text.
  EXPECT_EQ(messages.back().rfind("The link \"" + link + "\"", 0), 0u) << messages.back();
}

TEST_F(ProgramTextsTest, LowerCaseOfNonAsciiCapitals) {
  LoadLanguage(0);
  // Overwrites two library texts in the loaded table. Another LoadLanguage would put the English
  // words back, so the composed texts are rebuilt on their own below.
  SprTexts[189] = "Да";
  SprTexts[190] = "ÄÖÜ Nein";
  SetComposedProgramTexts(kProgramTextBase);
  // Cyrillic and umlaut capitals take several bytes in UTF-8, so lowering only ASCII letters would
  // leave them unchanged.
  EXPECT_EQ(SprText(1049), "да");
  EXPECT_EQ(SprText(1050), "äöü nein");
}

TEST_F(ProgramTextsTest, HookWithoutLibraryTextsGivesEmptyParts) {
  // Run directly on an empty table: composed texts read empty library texts
  // instead of reading out of bounds.
  SprTexts.clear();
  // Called without LoadLanguage, the hook itself has to grow the table from nothing to its full
  // length.
  LoadProgramTexts(0);
  EXPECT_EQ(SprTexts.size(), static_cast<std::size_t>(kTextCountWithProgram));
  // Text 977 is text 207, a blank and text 555. With both parts empty only the blank remains,
  // while 908 comes from the program table and is complete.
  EXPECT_EQ(SprText(977), " ");
  EXPECT_EQ(SprText(908), "Save List");
}

}  // namespace
}  // namespace qb
