/*
 * Checks that the options of a TSettingsContainerModel survive the way through TDocINI to INI text
 * and back. A model is declared first, from the fixture or from a random seed, then changed if the
 * case asks for it, saved, and compared as text with a table or with a second model that loaded
 * the result. Two flags run through the tests: the save flag leaves out values equal to their
 * defaults, and the load flag decides whether a missing key resets its option or leaves it alone.
 * Other tests load bad values and damaged files, and ExpectValuesValid then checks that the model
 * holds only values its controls can show.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "core/docini.h"
#include "framework/settings_container.h"
#include "tests/framework/settings_fixture.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using namespace test;  // fixture helpers and IDs

// One line of a settings file with the section it stands in. The comparison of whole lists relies
// on the defaulted operator and also checks the order of the lines.
struct Entry {
  std::string section, key, value;
  bool operator==(const Entry&) const = default;
};
using Entries = std::vector<Entry>;

// Builds the exact bytes expected from a save. A header is written when the section differs from
// that of the entry before, so entries of one section have to stand together, or the header would
// appear twice.
std::string FileText(const Entries& entries) {
  std::string text, section;
  for (const auto& e : entries) {
    if (e.section != section) text += "[" + e.section + "]\r\n";
    section = e.section;
    text += e.key + "=" + e.value + "\r\n";
  }
  return text;
}

// With saveNoDefaultValues false the text holds every stored option, so the tests also use it to
// compare the state of two models.
std::string Saved(const TSettingsContainerModel& m, bool saveNoDefaultValues) {
  TDocINI ini;
  m.SaveSettings(ini, saveNoDefaultValues);
  return ini.GetText();
}

// The fixture untouched and changed, saved with and without the
// only-changed flag.
const Entries kUntouchedAll = {
    {"general", "open", "0"},       {"general", "recursive", "1"},  {"general", "mask", "*.txt"},
    {"general", "limit", "100"},    {"general", "mode", "1"},       {"format", "active", "0"},
    {"format", "open", "0"},        {"format", "codepage", "utf8"}, {"format", "sep", ";"},
    {"format", "size", "12"},       {"format", "margin", "5"},      {"format", "align", "left"},
    {"format", "unit", "BestUnit"}, {"format", "grouping", "none"}, {"columns", "active", "1"},
    {"columns", "open", "0"},       {"columns", "order", "name|ext|size"},
    {"columns", "taborder", "format|columns"},
};
// The active tab is written even though it is at its default: a load that fills in missing keys
// takes a missing "active" as off, so leaving the line out would switch the tab off.
const Entries kUntouchedChanged = {{"columns", "active", "1"}};
// The label tab has no "active" line, as it has no check box. The mode is now a word, since a
// button was clicked, where the untouched file has the index 1.
const Entries kChangedAll = {
    {"general", "open", "0"},       {"general", "recursive", "0"},     {"general", "mask", "*.csv"},
    {"general", "limit", "250"},    {"general", "mode", "full"},       {"format", "active", "1"},
    {"format", "open", "1"},        {"format", "codepage", "win1252"}, {"format", "sep", ","},
    {"format", "size", "14"},       {"format", "margin", "8"},         {"format", "align", "right"},
    {"format", "unit", "MB"},       {"format", "grouping", "folder"},  {"columns", "active", "1"},
    {"columns", "open", "0"},       {"columns", "order", "size|name|ext"},
    {"columns", "taborder", "columns|format"},
};
// Differs from the full list by the two lines open=0, of "general" and "columns"; a missing "open"
// is read as closed when missing keys get defaults.
const Entries kChangedChanged = {
    {"general", "recursive", "0"},     {"general", "mask", "*.csv"},   {"general", "limit", "250"},
    {"general", "mode", "full"},       {"format", "active", "1"},      {"format", "open", "1"},
    {"format", "codepage", "win1252"}, {"format", "sep", ","},         {"format", "size", "14"},
    {"format", "margin", "8"},         {"format", "align", "right"},   {"format", "unit", "MB"},
    {"format", "grouping", "folder"},  {"columns", "active", "1"},
    {"columns", "order", "size|name|ext"}, {"columns", "taborder", "columns|format"},
};

// Points to one of the tables above and does not own it. The two flags say whether ChangeFixture
// runs and whether only changed values are saved.
struct GoldenCase {
  bool changed, onlyChanged;
  const Entries* entries;
};
const GoldenCase kGolden[] = {{false, false, &kUntouchedAll},
                              {false, true, &kUntouchedChanged},
                              {true, false, &kChangedAll},
                              {true, true, &kChangedChanged}};

TEST(SettingsStorage, GoldenFilesOfTheFixtureUnderEachFlag) {
  for (const auto& g : kGolden) {
    TSettingsContainerModel m;
    DeclareFixture(m);
    if (g.changed) ChangeFixture(m);
    const std::string text = Saved(m, g.onlyChanged);
    EXPECT_EQ(text, FileText(*g.entries)) << g.changed << g.onlyChanged;
    // An only-changed file expresses an inactive or closed tab by silence, so neither line may
    // appear in it.
    if (g.onlyChanged) {
      EXPECT_EQ(text.find("active=0"), std::string::npos);
      EXPECT_EQ(text.find("open=0"), std::string::npos);
    }
  }
}

// Reads the files with a parser that shares no code with TDocINI, so an error made alike in
// writing and reading would still show.
TEST(SettingsStorage, PythonConfigparserReadsTheGoldenFiles) {
  QB_REQUIRE_TOOL("python3");
  test::TempDir dir;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < std::size(kGolden); ++i) {
    TSettingsContainerModel m;
    DeclareFixture(m);
    if (kGolden[i].changed) ChangeFixture(m);
    TDocINI ini;
    m.SaveSettings(ini, kGolden[i].onlyChanged);
    files.push_back(dir.file("start" + std::to_string(i) + ".qbs"));
    ASSERT_TRUE(ini.SaveToFile(files.back()));
  }
  // Interpolation is off so that % stays plain text, and optionxform is replaced because the
  // default turns keys into lower case. The FILE line separates the files in the output; it has no
  // tab, so it can't be mistaken for an entry.
  const std::string script = R"(import configparser, sys
for name in sys.argv[1:]:
    p = configparser.ConfigParser(interpolation=None, strict=False)
    p.optionxform = str
    with open(name, encoding='utf-8') as f:
        p.read_file(f)
    print('FILE')
    for s in p.sections():
        for k, v in p.items(s):
            print(s + '\t' + k + '\t' + v)
)";
  int status = 0;
  std::istringstream out(test::RunPython(dir, "read.py", script, files, &status));
  ASSERT_EQ(status, 0) << out.str();
  std::vector<Entries> read;
  // For "general<tab>mask<tab>*.txt" the tabs are at 7 and 12: the section is the first 7
  // characters, the key the 4 from position 8, and the value everything from 13 on, even if it
  // held another tab.
  for (std::string line; std::getline(out, line);) {
    if (line == "FILE") {
      read.emplace_back();
      continue;
    }
    // Output before the first FILE line would make read.back() access an empty list.
    ASSERT_FALSE(read.empty()) << line;
    const auto a = line.find('\t'), b = line.find('\t', a + 1);
    read.back().push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  // Has to stop the test on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(read.size(), std::size(kGolden));
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], *kGolden[i].entries) << i;
}

TEST(SettingsStorage, SavedFileIsTextWithCrLfAndNoBom) {
  QB_REQUIRE_TOOL("file");
  test::TempDir dir;
  TSettingsContainerModel m;
  DeclareFixture(m);
  TDocINI ini;
  m.SaveSettings(ini, false);
  ASSERT_TRUE(ini.SaveToFile(dir.file("start.qbs")));
  // Option -b leaves out the file name and -e soft skips the magic patterns, so the answer rests
  // on the check of the text itself.
  const std::string kind = test::RunCommand("file -b -e soft " + test::ShellQuote(dir.file("start.qbs")));
  // A file with mixed line ends would be reported with a longer list of terminators and fail to
  // match.
  EXPECT_NE(kind.find("text, with CRLF line terminators"), std::string::npos) << kind;
  EXPECT_EQ(kind.find("BOM"), std::string::npos) << kind;
}

// Save from a model in one state, load into a model in another: with the
// full save or with defaults for missing keys the loaded model equals the
// saved one; an only-changed file loaded without defaults keeps the
// loading model's values where the file is silent.
TEST(SettingsStorage, SaveThenLoadUnderEveryFlag) {
  // Runs the 16 combinations of the two flags and the two starting states.
  for (int onlyChanged = 0; onlyChanged < 2; ++onlyChanged)
    for (int loadDefaults = 0; loadDefaults < 2; ++loadDefaults)
      for (int savedChanged = 0; savedChanged < 2; ++savedChanged)
        for (int loaderChanged = 0; loaderChanged < 2; ++loaderChanged) {
          TSettingsContainerModel saved, loader;
          DeclareFixture(saved);
          DeclareFixture(loader);
          if (savedChanged) ChangeFixture(saved);
          if (loaderChanged) ChangeFixture(loader);
          // This is the one case where the file says almost nothing: saved from an untouched
          // fixture it holds only active=1 of "columns", which the loader has as well. A changed
          // fixture writes every option that differs between the two states, so the loader ends up
          // equal to it even without defaults.
          const bool keepsLoader = onlyChanged && !loadDefaults && !savedChanged;
          // Has to be taken before LoadSettings, which may change the loader.
          const std::string expected = Saved(keepsLoader ? loader : saved, false);
          TDocINI ini;
          saved.SaveSettings(ini, onlyChanged);
          loader.LoadSettings(ini, loadDefaults);
          EXPECT_EQ(Saved(loader, false), expected)
              << onlyChanged << loadDefaults << savedChanged << loaderChanged;
          // A key read from the file marks its option as loaded; a missing
          // key gives the default unmarked, or leaves the option as it was.
          const bool keyInFile = !onlyChanged || savedChanged;
          // Example: an untouched model saved with only changes has no mask line. A changed loader
          // then keeps its mark without defaults and loses it with them.
          EXPECT_EQ(loader.Control(fxMask).Modified, keyInFile || (loaderChanged && !loadDefaults));
        }
}

TEST(SettingsStorage, MissingTabKeysGiveInactiveAndClosedWithDefaults) {
  TSettingsContainerModel m;
  m.AddTab("A", "a", -1, true, true, scTabTypeCheckBox, scTabContentDefault, 1);
  m.AddTab("L", "l", -1, false, false, scTabTypeLabel, scTabContentDefault, 1);
  m.AddTab("N", "", -1, true, true, scTabTypeCheckBox, scTabContentDefault, 1);
  TDocINI ini;
  // The file has content, but no key of the three tabs.
  ini.WriteString("other", "x", "1");
  m.LoadSettings(ini, false);
  EXPECT_TRUE(m.Tab(0).TabActive);
  EXPECT_TRUE(m.Tab(0).TabOpen);
  // A missing key means off and closed, not the declared state, which is true for both here.
  // ResetToDefaults below goes back to the declared state instead.
  m.LoadSettings(ini, true);
  EXPECT_FALSE(m.Tab(0).TabActive);
  EXPECT_FALSE(m.Tab(0).TabOpen);
  EXPECT_TRUE(m.Tab(1).TabActive);  // a label tab stays active
  EXPECT_FALSE(m.Tab(1).TabOpen);
  EXPECT_TRUE(m.Tab(2).TabActive);  // no section: not stored
  m.ResetToDefaults();
  EXPECT_TRUE(m.Tab(0).TabActive);
  EXPECT_TRUE(m.Tab(1).TabActive);  // declared inactive, but a label tab has no check box
  // "2" is no Boolean: the fallback.
  ini.WriteString("a", "active", "2");
  // "open" is valid while "active" is not, which shows that the two keys are judged separately.
  ini.WriteString("a", "open", "1");
  m.LoadSettings(ini, true);
  EXPECT_FALSE(m.Tab(0).TabActive);
  EXPECT_TRUE(m.Tab(0).TabOpen);
}

// Every stored value of a loaded model is one its control can show.
void ExpectValuesValid(const TSettingsContainerModel& m, const std::string& context) {
  for (std::int32_t id = 0; id < m.ControlCount(); ++id) {
    // IDs may have gaps, such as 8 to 19 in the fixture, and a free slot has no value to check.
    if (!m.IsControlID(id)) continue;
    const auto& r = m.Control(id);
    const std::string where = context + " id " + std::to_string(id) + " '" + r.ValueText + "'";
    switch (r.ControlType) {
      case sccCheckBox:
      case sccRadioGroupButton:
        EXPECT_TRUE(r.ValueText == "0" || r.ValueText == "1") << where;
        EXPECT_EQ(r.ValueInt, r.ValueText == "1" ? 1 : 0) << where;
        break;
      case sccRadioGroup: {
        // Exactly one button may be checked, and its index has to be the number stored in the
        // group.
        int checked = 0;
        for (auto b : r.Children) {
          checked += m.Control(b).ValueInt;
          if (m.Control(b).ValueInt == 1) {
            EXPECT_EQ(m.Control(b).ValueIndex, r.ValueInt) << where;
          }
        }
        EXPECT_EQ(checked, 1) << where;
        break;
      }
      case sccIDComboBox:
      case sccIDComboBoxNoLabel: {
        bool found = false;
        // Text and number have to come from the same item; a valid text with the number of another
        // item counts as wrong.
        for (const auto& item : m.Items(id))
          found = found || (item.StrId == r.ValueText && item.IntId == r.ValueInt);
        EXPECT_TRUE(found) << where;
        break;
      }
      case sccNumberComboBox:
      case sccNumberComboBoxNoLabel:
        // ValueList holds the minimum and maximum at positions 0 and 1 for these boxes.
        EXPECT_GE(r.ValueInt, r.ValueList[0]) << where;
        EXPECT_LE(r.ValueInt, r.ValueList[1]) << where;
        EXPECT_EQ(r.ValueText, std::to_string(r.ValueInt)) << where;
        break;
      case sccAlignment:
        // The text must be the name that belongs to the number. The check for an empty name is
        // needed as well, since two empty texts would compare equal.
        EXPECT_EQ(r.ValueText, TSettingsContainerModel::AlignmentToText(r.ValueInt)) << where;
        EXPECT_FALSE(r.ValueText.empty()) << where;
        break;
      case sccSizeType:
        EXPECT_EQ(r.ValueText, SizeTypeToStr(static_cast<TSizeType>(r.ValueInt))) << where;
        EXPECT_FALSE(r.ValueText.empty()) << where;
        break;
      case sccOrderList:
      case sccTabOrderList: {
        // The order has to be a permutation of the items. Sorted copies are equal only if nothing
        // is missing, doubled or foreign; the order itself is free.
        TIntArray a = r.ValueList, b = r.Children;
        SortIntArray(a);
        SortIntArray(b);
        EXPECT_EQ(a, b) << where;
        break;
      }
      default:
        break;
    }
  }
}

TEST(SettingsStorage, BadLoadedValuesComeBackAsTheirDefaults) {
  // The last two fields are the text and number expected after the load. Valid inputs are mixed in
  // to show where the border lies: size " 72" is accepted, 73 gives the default 12.
  const struct {
    const char* section;
    const char* key;
    const char* stored;
    std::int32_t id;
    const char* text;
    std::int32_t valueInt;
  } cases[] = {
      {"general", "recursive", "2", fxRecursive, "1", 1},
      {"general", "recursive", "yes", fxRecursive, "1", 1},
      {"general", "recursive", "", fxRecursive, "1", 1},
      {"general", "recursive", " 0 ", fxRecursive, "0", 0},
      {"general", "mask", "<b>x</b>", fxMask, "<b>x</b>", 0},  // free text
      {"general", "limit", "12a", fxLimit, "12a", 0},          // not numeric: 0 on load
      {"general", "limit", " 7 ", fxLimit, " 7 ", 7},
      {"general", "mode", "7", fxMode, "1", 1},                // index out of range
      {"general", "mode", "-1", fxMode, "1", 1},
      {"general", "mode", "Short", fxMode, "1", 1},            // words compare exactly
      {"general", "mode", "short", fxMode, "short", 0},
      {"general", "mode", "2", fxMode, "2", 2},
      {"format", "codepage", "koi8", fxCodePage, "utf8", 65001},  // unknown StrId
      {"format", "codepage", "1252", fxCodePage, "utf8", 65001},
      {"format", "codepage", "win1252", fxCodePage, "win1252", 1252},
      {"format", "sep", "anything", fxSeparator, "anything", 0},
      {"format", "size", "5", fxFontSize, "12", 12},           // below the minimum
      {"format", "size", "73", fxFontSize, "12", 12},
      {"format", "size", "1e3", fxFontSize, "12", 12},
      {"format", "size", " 72", fxFontSize, "72", 72},
      {"format", "margin", "-1", fxMargin, "5", 5},
      {"format", "align", "7", fxAlign, "left", 0},            // alignment 7
      {"format", "align", "Right", fxAlign, "left", 0},
      {"format", "align", "1", fxAlign, "right", 1},
      {"format", "align", "center", fxAlign, "center", 2},
      {"format", "unit", "kb", fxUnit, "BestUnit", 0},
      {"format", "unit", "9", fxUnit, "BestUnit", 0},
      {"format", "unit", "KB", fxUnit, "KB", 2},
      {"format", "unit", "3", fxUnit, "MB", 3},
      {"format", "grouping", "folder", fxGrouping, "folder", 1},
      {"format", "grouping", "None", fxGrouping, "none", 0},
  };
  for (const auto& c : cases) {
    // A fresh model for each case, as an option left over from the case before could hide a
    // refused value.
    TSettingsContainerModel m;
    DeclareFixture(m);
    TDocINI ini;
    ini.WriteString(c.section, c.key, c.stored);
    // Missing keys are left alone here, so a default seen below comes from refusing the stored
    // text.
    m.LoadSettings(ini, false);
    EXPECT_EQ(m.GetSettingStr(c.id, "?"), c.text) << c.key << "=" << c.stored;
    EXPECT_EQ(m.GetSettingInt(c.id, -99), c.valueInt) << c.key << "=" << c.stored;
    // The mark tells that the key was present, even when its value was refused and replaced.
    EXPECT_TRUE(m.Control(c.id).Modified);
    ExpectValuesValid(m, std::string(c.key) + "=" + c.stored);
  }
  // Stored order lists: foreign and unknown parts never enter the order.
  TSettingsContainerModel m;
  DeclareFixture(m);
  TDocINI ini;
  ini.WriteString("columns", "order", "5|ext|size");
  ini.WriteString("columns", "taborder", "3|0|columns");
  m.LoadSettings(ini, false);
  // Part 5 is no item name and is dropped; ext and size give 2 and 3, and the item that was not
  // mentioned, name with number 1, follows at the end.
  EXPECT_EQ(m.ReadOrderAsIntIDs(fxOrder, false), (TIntArray{2, 3, 1}));
  EXPECT_EQ(m.ReadOrderAsIntIDs(fxTabOrder, false), (TIntArray{2, 1}));
}

TEST(SettingsStorage, ValidatorsRefuseLoadedTexts) {
  TSettingsContainerModel m;
  DeclareFixture(m);
  // Without a validator the mask is free text and would accept "<style>", as the cases above show
  // for "<b>x</b>".
  m.SetValueValidator(fxMask, [](std::string_view t) { return t.find('<') == std::string_view::npos; });
  TDocINI ini;
  ini.WriteString("general", "mask", "<style>");
  m.LoadSettings(ini, false);
  EXPECT_EQ(m.GetSettingStr(fxMask, ""), "*.txt");
  // Replaces the value under the same key, so the second load shows that an earlier refusal does
  // not block a good text.
  ini.WriteString("general", "mask", "*.md");
  m.LoadSettings(ini, false);
  EXPECT_EQ(m.GetSettingStr(fxMask, ""), "*.md");
}

// Random edits of a golden file: lines cut, doubled, swapped, values
// replaced by numbers, words and bytes. The load never fails and leaves
// every value valid.
TEST(SettingsStorage, RandomEditsOfAGoldenFileLoadAsValidValues) {
  const std::string golden = FileText(kChangedAll);
  // Mixes valid words of other options, numbers out of range, broken UTF-8 and a section header
  // used as a value. The text with a zero byte needs its length given, because a plain literal
  // would end at that byte.
  const std::vector<std::string> junk = {"", "7", "-1", "2147483648", "0x10", "ü", "|", "||||",
                                         "name|name", "\\r\\n", "left", "MB", "utf8", "full",
                                         std::string("a\0b", 3), "\xff\xfe", "[format]",
                                         std::string(3000, '9')};
  // The fixed seed makes the rounds repeat, so the round number in a message is enough to find a
  // failing file again.
  std::mt19937 rng(31);
  for (int round = 0; round < 400; ++round) {
    TStrArray lines;
    SplitLines(lines, golden);
    const int edits = 1 + static_cast<int>(rng() % 6);
    // Deleting may use up the lines, and the modulo below must not divide by zero.
    for (int e = 0; e < edits && !lines.empty(); ++e) {
      const std::size_t i = rng() % lines.size();
      switch (rng() % 5) {
        case 0: lines.erase(lines.begin() + static_cast<long>(i)); break;
        // The inserted line is an element of the same vector, which vector::insert has to support.
        case 1: lines.insert(lines.begin() + static_cast<long>(i), lines[rng() % lines.size()]); break;
        case 2: std::swap(lines[i], lines[rng() % lines.size()]); break;
        case 3: {
          const auto eq = lines[i].find('=');
          // Keeps the key and the equals sign and changes only the value; headers have no equals
          // sign and stay as they are.
          if (eq != std::string::npos) lines[i] = lines[i].substr(0, eq + 1) + junk[rng() % junk.size()];
          break;
        }
        default:
          // May hit a bracket, an equals sign or a key as well, so sections and keys can vanish or
          // change their names.
          if (!lines[i].empty()) lines[i][rng() % lines[i].size()] = static_cast<char>(rng() % 256);
      }
    }
    TDocINI ini;
    ini.LoadFromText(Implode("\r\n", lines));
    for (int loadDefaults = 0; loadDefaults < 2; ++loadDefaults) {
      TSettingsContainerModel m;
      DeclareFixture(m);
      m.LoadSettings(ini, loadDefaults);
      ExpectValuesValid(m, "round " + std::to_string(round));
      // Stops at the first bad file instead of repeating similar messages for the rest of the 400
      // rounds.
      if (HasFailure()) return;
    }
  }
}

// ---- Round trip of random declared trees ------------------------------------

const char* const kHostileTexts[] = {"plain", " blanks ", "a=b", "[x]", "#c", ";c",
                                     "line\r\nbreak", "back\\nslash", "\\", "ü ß 語",
                                     "<script>", "", "%(x)s", "a|b"};

// Declares a tree from the seed; with change the options get random valid
// user values.
void DeclareRandom(TSettingsContainerModel& m, std::uint32_t seed, bool change) {
  // The same seed has to give the same tree whatever change is, so the draws for user values come
  // after the last declaration.
  std::mt19937 rng(seed);
  // Gives 0 to n - 1. The calls with 14 match the number of texts in kHostileTexts and have to
  // follow when the list changes.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int tabs = 1 + pick(6);
  std::int32_t nextID = 0;
  for (int t = 0; t < tabs; ++t) {
    const auto type = static_cast<TSettingsContainerTabType>(1 + pick(3));
    // About one tab in five gets no section name, and such a tab is not stored.
    m.AddTab("T" + std::to_string(t), pick(5) == 0 ? "" : "s" + std::to_string(t), -1, pick(2),
             pick(2), type, scTabContentDefault, pick(3));
    const int options = pick(8);
    for (int o = 0; o < options; ++o) {
      // The first option gets at least ID 1, so slot 0 stays free; one time in four the step is 1
      // to 5.
      nextID += 1 + (pick(4) == 0 ? pick(5) : 0);  // gaps now and then
      const std::string key = "k" + std::to_string(nextID);
      switch (pick(9)) {
        case 0: m.AddCheckBox(t, key, pick(2), "c", nextID); break;
        case 1: m.AddEdit(t, key, kHostileTexts[pick(14)], "e", nextID); break;
        case 2: {
          m.AddRadioGroup(t, key, pick(3), nextID);
          for (int b = 0; b < 3; ++b) m.AddRadioButton(t, nextID, b, "w" + std::to_string(b), "b");
          // The buttons took the IDs behind the group, so the counter moves to the last one used.
          // A group at 4 has buttons 5 to 7, the count is 8 and nextID becomes 7.
          nextID = m.ControlCount() - 1;
          break;
        }
        case 3: {
          m.AddIDComboBox(t, key, 2, "two", "i", nextID);
          // Item 2 has to be called "two", because the box was declared with the default 2 and
          // "two".
          for (int i = 0; i < 4; ++i) m.AddIDComboBoxItem(nextID, i, i == 2 ? "two" : "v" + std::to_string(i), "x");
          break;
        }
        case 4: m.AddNumberComboBox(t, key, 10, 0, 100, 5, "n", nextID); break;
        case 5: m.AddAlignmentComboBox(t, key, pick(3), "a", nextID); break;
        case 6: m.AddSizeTypeComboBox(t, key, static_cast<TSizeType>(pick(6)), "s", nextID); break;
        case 7: m.AddComboBox(t, key, {"x", "y"}, kHostileTexts[pick(14)], "c", nextID); break;
        default: {
          m.AddOrderListBox(t, key, false, nextID);
          for (int i = 0; i < 4; ++i) m.AddOrderListBoxItem(t, nextID, i + 1, "e" + std::to_string(i), "x");
          nextID = m.ControlCount() - 1;
          break;
        }
      }
    }
  }
  // A model built without changes stops here with its declared values, having drawn the same
  // numbers for the tree.
  if (!change) return;
  for (int t = 0; t < m.TabCount(); ++t)
    if (pick(2)) m.TabCheckBoxClick(t, pick(2));
  for (std::int32_t id = 0; id < m.ControlCount(); ++id) {
    // Leaves about a third of the controls at their defaults, so that an only-changed file has
    // something to omit.
    if (!m.IsControlID(id) || pick(3) == 0) continue;
    const auto& r = m.Control(id);
    switch (r.ControlType) {
      case sccCheckBox: m.ControlChange(id, pick(2) ? "1" : "0"); break;
      case sccEdit:
      case sccComboBox: m.ControlChange(id, kHostileTexts[pick(14)]); break;
      // The group itself takes no click; one of its three buttons reports the change.
      case sccRadioGroup: m.ControlChange(r.Children[pick(3)], "1"); break;
      case sccIDComboBox: {
        const auto& item = m.Items(id)[pick(4)];
        m.ControlChange(id, item.StrId, item.IntId);
        break;
      }
      // Gives 0 to 100 in steps of 5, the range and step the box was declared with.
      case sccNumberComboBox: m.ControlChange(id, "", 5 * pick(21)); break;
      case sccAlignment: m.ControlChange(id, "", pick(3)); break;
      case sccSizeType: m.ControlChange(id, "", pick(6)); break;
      case sccOrderList: {
        // A copy is shuffled, since the order is a separate value and the list of items must stay
        // as it is.
        TIntArray order = r.Children;
        std::shuffle(order.begin(), order.end(), rng);
        m.OrderRearranged(id, order);
        break;
      }
      // Radio buttons and list items end up here; they are changed through their group or list.
      default: break;
    }
  }
}

TEST(SettingsStorage, SaveLoadSaveGivesIdenticalBytesForRandomTrees) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    for (int onlyChanged = 0; onlyChanged < 2; ++onlyChanged) {
      TSettingsContainerModel first, second;
      // Both models have the same tree, but only the first has user values, so what the second
      // shows after the load has to come from the file or its defaults.
      DeclareRandom(first, seed, true);
      DeclareRandom(second, seed, false);
      TDocINI ini;
      first.SaveSettings(ini, onlyChanged);
      const std::string text = ini.GetText();
      // Parsing the text anew puts the escaping of line breaks, backslashes and blanks to the
      // test, which reusing the first object would not do.
      TDocINI reread;
      reread.LoadFromText(text);
      // An only-changed file leaves closed and inactive tabs unwritten: it
      // is read with defaults for missing keys.
      second.LoadSettings(reread, onlyChanged || seed % 2);
      // Full files are read with defaults for odd seeds and without for even ones; with every key
      // present both must give the same bytes.
      ASSERT_EQ(Saved(second, onlyChanged), text) << "seed " << seed << " only " << onlyChanged;
      // The full save also shows options that an only-changed file passes over in silence.
      ASSERT_EQ(Saved(second, false), Saved(first, false)) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace qb
