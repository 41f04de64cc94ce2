/*
 * Runs a settings object against real files and checks three results: the bytes on disk, the
 * values after a load, and the messages given. The fixture sets up a temporary program folder and
 * a per-user folder, registers controls through fakes, and collects messages in a list that tests
 * clear before a step whose messages they count. Change() moves values off their defaults before a
 * save, and AllInRange() is the check after damaged input, when the exact result is open. Folders,
 * hooks and the loaded language are global to the process, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>

#include <cstring>
#include <filesystem>
#include <random>

#include "core/config.h"
#include "core/paths.h"
#include "core/safewrite.h"
#include "framework/limits.h"
#include "framework/save_target.h"
#include "framework/settings_object.h"
#include "tests/framework/settings_fakes.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"
#include "texts/placeholders.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// A settings object with one of each kind of value, its files in a private
// program folder and the isolated per-user folder.
// The program's texts, which hold the framework's own messages, for one
// test; the earlier hook again after it.
struct OnLanguageLoadedScope {
  // This initializer runs before the constructor body, so it holds the hook as it was before
  // InstallProgramTexts.
  TLanguageLoadedHook saved = OnLanguageLoaded;
  OnLanguageLoadedScope() {
    InstallProgramTexts();
    // The language is loaded after the hooks are set, here and again in the destructor, so that
    // the text table is built under the hook then in force.
    LoadLanguage(kLangEN);
  }
  ~OnLanguageLoadedScope() {
    OnLanguageLoaded = saved;
    LoadLanguage(kLangEN);
  }
};

// Tests work on a fresh object with known defaults: check box and panel on, edit "text", color
// #FF0000, radio group 1, code page 65001, box and extra off. Many expectations below are these
// defaults coming back, so changing one here changes what those tests mean.
class SettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLanguage(0);
    SetProgramFolder(prog_.path() + "/");
    // Clears what an earlier run may have left. The folder is then absent: a save creates it by
    // itself, but a test that writes its own files there has to create it first.
    DeleteConfigFolder("Quillbox");
    user_ = GetConfigFolder("Quillbox");
    so_.ProgName = "Quillbox";
    so_.SetProgFileExtSettings("qbs");
    so_.TabCodePage = true;
    so_.WidgetBridge = &bridge_;
    so_.OnMessage = [this](const TSettingsMessage& m) { messages_.push_back(m); };
    // Splitter and panel states travel through these two callbacks, so the tests wire them up as a
    // program would to get split= and panel= into and out of the file.
    so_.OnSaveSettings = [this](TConfigSaver& d) { so_.SaveWindowStateSettings(d); };
    so_.OnLoadSettings = [this](TConfigSaver& d) { so_.LoadWindowStateSettings(d); };
    so_.RegisterCheckBox(&check_, "main", "check", true);
    so_.RegisterFileListView(&list_, "list");
    so_.RegisterSaveSettingsContainer(&target_, "target");
    so_.RegisterSplitterPanel(&splitter_, "main", "split");
    so_.RegisterCollapsiblePanel(&panel_, "main", "panel", true);
    so_.AddCustomTab(1, "page");
    // The returned numbers also serve as indexes into CustomControls(), which is how AllInRange()
    // and several tests reach ValueText and ValueInt.
    edit_ = so_.AddCustomEdit(0, 1, false, "edit", "text");
    color_ = so_.AddCustomColorEdit(0, 1, false, "color", "#FF0000");
    group_ = so_.AddCustomRadioGroup(0, "mode", 1);
    // The buttons give the group's value 0 the word "short" and 1 the word "long". A save writes
    // the word, and a load takes the word or the number.
    so_.AddCustomRadioButton(0, group_, 0, "short", 1);
    so_.AddCustomRadioButton(0, group_, 1, "long", 1);
    cp_ = so_.AddCustomCodePageComboBox(0, 1, false, "cp", 65001);
    box_ = so_.AddCustomCheckBox(0, 1, false, "box", false);
    // Placed on the save settings tab rather than on "page", so its key lands in [settings], next
    // to the switches for autosave, location and window size.
    extra_ = so_.AddCustomCheckBox(kSaveSettingsTab, 1, false, "extra", false);
    // The fake bridge starts empty, and an empty text is neither "0" nor "1". These two get the
    // value their default stands for; the splitter gets none, so that tests can see whether one
    // was ever applied.
    bridge_.values[&check_] = "1";
    bridge_.values[&panel_] = "1";
  }
  void TearDown() override {
    // The fault hook is global. Clearing it here covers a test that an ASSERT left early, which
    // would otherwise make later saves fail.
    SetSafeWriteFaultHook({});
    SetProgramFolder("");
    DeleteConfigFolder("Quillbox");
  }

  // Every value away from its default.
  void Change() {
    // The panel and box_ are left alone, which is why the golden file has no panel= and no box=
    // line: it shows changed values being written and unchanged ones left out.
    bridge_.values[&check_] = "0";
    bridge_.values[&splitter_] = "2500";
    list_.sort = "size";
    target_.OptOverwriteFile = true;
    so_.SetCustomValue(edit_, "hello");
    so_.SetCustomValue(color_, "#00FF00");
    so_.SetCustomValue(group_, "short");
    so_.SetCustomValue(cp_, "win1252");
    so_.SetCustomValue(extra_, "1");
    so_.CodePage = 1252;
    so_.CodePageWriteBOM = true;
    so_.SetAutoSaveOnExit(true);
  }

  // True when every value is one its option allows.
  bool AllInRange() {
    const auto& c = so_.CustomControls();
    // Checks the form only, a # and seven characters in total. The digits don't matter here, since
    // random edits can produce another valid color.
    const std::string color = c[color_].ValueText;
    const bool colorOk = color.size() == 7 && color[0] == '#';
    // Both spellings count, because the stored text may be the button's word or its number;
    // ValueInt, checked at the end, has to be 0 or 1 in either case.
    const std::string mode = c[group_].ValueText;
    const bool modeOk = mode == "short" || mode == "long" || mode == "0" || mode == "1";
    const bool boxOk = c[box_].ValueText == "0" || c[box_].ValueText == "1";
    const bool checkOk = bridge_.values[&check_] == "0" || bridge_.values[&check_] == "1";
    const bool panelOk = bridge_.values[&panel_] == "0" || bridge_.values[&panel_] == "1";
    // A loaded splitter position waits in the deferred list until the window shows, so the range 0
    // to 10000 is checked there and not in the bridge.
    bool deferredOk = true;
    for (const auto& d : so_.DeferredPanelStates())
      deferredOk = deferredOk && d.Value >= 0 && d.Value <= 10000;
    return colorOk && modeOk && boxOk && checkOk && panelOk && deferredOk &&
           (c[group_].ValueInt == 0 || c[group_].ValueInt == 1);
  }

  std::string LastMessageText() const {
    // Gives an empty text when there was no message, so a comparison fails with readable output
    // instead of calling back() on an empty vector.
    return messages_.empty() ? std::string() : messages_.back().Text;
  }

  // Members are destroyed in reverse order. so_ holds the addresses of the bridge, the list, the
  // target and the controls, so it has to stay declared after them.
  test::TempDir prog_;
  std::string user_;
  test::FakeWidgetBridge bridge_;
  test::FakeFileList list_;
  TSaveSettingsContainerModel target_;
  QObject check_, splitter_, panel_;
  TSettingsObj so_;
  std::vector<TSettingsMessage> messages_;
  int edit_ = 0, color_ = 0, group_ = 0, cp_ = 0, box_ = 0, extra_ = 0;
};

// What a save writes after Change(). Sections stand in the order they were first used: the
// splitter is registered after the list and the target, yet its key joins [main], which the check
// box opened. [target] carries four keys although only overwrite_file was changed. A new key,
// another order or other line ends break this text and the tests that load it.
const char kGoldenStartFile[] =
    "[main]\r\ncheck=0\r\nsplit=2500\r\n"
    "[list]\r\nsort=size\r\n"
    "[target]\r\nfolder=<keep>\r\nname=%name%-1\r\nformat=<keep>\r\noverwrite_file=1\r\n"
    "[page]\r\nedit=hello\r\ncolor=#00FF00\r\nmode=short\r\ncp=win1252\r\n"
    "[textfiles]\r\ncodepage=WINDOWS-1252\r\nbom=1\r\n"
    "[settings]\r\nautosave=1\r\nextra=1\r\n";

TEST_F(SettingsFiles, GoldenStartFileAndItsReadBack) {
  Change();
  // The first argument picks the place: 1 is the user's folder, 0 the program folder, and 2 takes
  // the name as a complete path. So this lands in user_ as start.qbs.
  ASSERT_TRUE(so_.SaveSettings(1, so_.StartFileName(), true));
  const std::string path = user_ + "start.qbs";
  EXPECT_EQ(ReadFile(path), kGoldenStartFile);
  EXPECT_EQ(messages_.back().Kind, TSettingsMessageKind::Information);
  EXPECT_EQ(messages_.back().Title, SprText(1));
  EXPECT_EQ(messages_.back().Text, SprText(181));
  if (test::HaveTool("file")) {
    // Leaving out the "soft" test keeps the tool from matching its magic database, so it describes
    // the text itself, with its line ends and a BOM if there is one.
    const std::string kind = test::RunCommand("file -b -e soft " + test::ShellQuote(path));
    EXPECT_NE(kind.find("CRLF"), std::string::npos) << kind;
    EXPECT_EQ(kind.find("BOM"), std::string::npos) << kind;
  }
  if (test::HaveTool("python3")) {
    // An independent INI reader has to find the same values. The raw parser takes the percent
    // signs in name=%name%-1 literally, and print adds the line break expected below.
    const std::string out = test::RunCommand(
        "python3 -c 'import configparser,sys; c=configparser.RawConfigParser(); "
        "c.read(sys.argv[1]); print(c[\"page\"][\"mode\"], c[\"settings\"][\"extra\"])' " +
        test::ShellQuote(path));
    EXPECT_EQ(out, "short 1\n");
  }

}

TEST_F(SettingsFiles, LoadRestoresEveryKind) {
  fs::create_directories(user_);
  WriteFile(user_ + "start.qbs", kGoldenStartFile);
  EXPECT_TRUE(so_.LoadSettings("start.qbs", true));
  EXPECT_EQ(LastMessageText(), SprText(182));
  EXPECT_EQ(bridge_.values[&check_], "0");
  EXPECT_EQ(list_.sort, "size");
  EXPECT_TRUE(target_.OptOverwriteFile);
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "hello");
  EXPECT_EQ(so_.GetCustomColor(color_, 0), 0x00FF00u);
  // Words in the file come back as numbers: mode=short becomes 0, and cp=win1252 becomes 1252 in
  // the next line.
  EXPECT_EQ(so_.CustomControls()[group_].ValueInt, 0);
  EXPECT_EQ(so_.CustomControls()[cp_].ValueInt, 1252);
  EXPECT_EQ(so_.CodePage, 1252);
  EXPECT_TRUE(so_.CodePageWriteBOM);
  EXPECT_TRUE(so_.AutoSaveOnExit());
  EXPECT_TRUE(so_.GetCustomBool(extra_, false));
  // Splitter positions wait for the window to be shown.
  EXPECT_EQ(bridge_.values.count(&splitter_), 0u);
  ASSERT_EQ(so_.DeferredPanelStates().size(), 1u);
  // Showing the window hands the waiting position to the bridge and empties the list, so a second
  // show would have nothing left to apply.
  so_.OwnerShow();
  EXPECT_EQ(bridge_.values[&splitter_], "2500");
  EXPECT_TRUE(so_.DeferredPanelStates().empty());
}

TEST_F(SettingsFiles, SettingsSectionTable) {
  struct Case {
    bool saveNoDefaults, autoSave, appDir, windowSize, extra;
    const char* section;  // "" when the section is not written
  };
  // Keys come in the order autosave, location, windowsize, extra, and their defaults are 0, 0, 1,
  // 0. With saveNoDefaults, only the differing ones are written: the fourth row has autosave and
  // location on, but no windowsize=1. If nothing differs, even the header is left out, as in the
  // first row.
  const Case cases[] = {
      {true, false, false, true, false, ""},
      {false, false, false, true, false, "autosave=0\r\nlocation=0\r\nwindowsize=1\r\nextra=0\r\n"},
      {true, false, false, false, false, "windowsize=0\r\n"},
      {true, true, true, true, false, "autosave=1\r\nlocation=1\r\n"},
      {true, false, false, false, true, "windowsize=0\r\nextra=1\r\n"},
  };
  for (const Case& c : cases) {
    so_.SaveNoDefaultValues = c.saveNoDefaults;
    so_.SetAutoSaveOnExit(c.autoSave);
    so_.SetSaveToAppDir(c.appDir);
    so_.SetSaveWindowSize(c.windowSize);
    so_.SetCustomValue(extra_, c.extra ? "1" : "0");
    const std::string path = prog_.file("s.qbs");
    ASSERT_TRUE(so_.SaveSettings(2, path, false));
    const std::string text = ReadFile(path);
    const std::size_t at = text.find("[settings]\r\n");
    if (*c.section == 0) {
      EXPECT_EQ(at, std::string::npos) << text;
    } else {
      ASSERT_NE(at, std::string::npos) << text;
      // The header with its line break is 12 characters long. [settings] is the last section of
      // the file, so the rest of the text has to equal the expected keys exactly, and a surplus
      // key would show.
      EXPECT_EQ(text.substr(at + 12), c.section);
    }
  }
}

TEST_F(SettingsFiles, SearchOrderAndMessages) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;  // folder ("p"/"u"), name
    std::string name;
    std::string found;  // "p/work" ... or "" for none
  };
  // The rows pin the order: the name as given in the program folder, then as given in the user's
  // folder, then with the extension added in the program folder, then in the user's. The second
  // row is the telling one: the user's "work" beats the program's "work.qbs", so the exact name
  // counts for more than the folder.
  const Case cases[] = {
      {{{"p", "work"}, {"u", "work"}}, "work", "p/work"},
      {{{"u", "work"}, {"p", "work.qbs"}}, "work", "u/work"},
      {{{"p", "work.qbs"}, {"u", "work.qbs"}}, "work", "p/work.qbs"},
      {{{"u", "work.qbs"}}, "work", "u/work.qbs"},
      {{{"u", "work.qbs"}}, "work.qbs", "u/work.qbs"},
      {{{"u", "other.qbs"}}, "work", ""},
  };
  for (const Case& c : cases) {
    // Both folders are emptied for each row, or a file from the row before could answer the
    // search.
    fs::remove_all(user_);
    fs::create_directories(user_);
    for (const auto& e : fs::directory_iterator(prog_.path())) fs::remove_all(e.path());
    for (const auto& [folder, name] : c.files)
      WriteFile((folder == "p" ? prog_.path() + "/" : user_) + name,
                "[page]\r\nedit=" + folder + "/" + name + "\r\n");
    // Each file carries its own folder and name as the value of edit, so the loaded value tells
    // which file won, and "none" tells that nothing was read.
    so_.SetCustomValue(edit_, "none");
    messages_.clear();
    EXPECT_EQ(so_.LoadSettings(c.name, true), !c.found.empty()) << c.name;
    EXPECT_EQ(so_.GetCustomText(edit_, ""), c.found.empty() ? "none" : c.found) << c.name;
    if (c.found.empty()) {
      EXPECT_EQ(LastMessageText(), SprText(155));
    }
  }
  // A missing start file has a text of its own, 791, where a missing named profile gets 155.
  fs::remove_all(user_);
  messages_.clear();
  EXPECT_FALSE(so_.LoadSettings("start.qbs", true));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Text, SprText(791));
  EXPECT_EQ(messages_[0].Title, SprText(7));
  // Without the message flag a missing file is silent (the first start).
  EXPECT_FALSE(so_.LoadSettings("start.qbs", false));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(SettingsFiles, WorkingFolderIsNeverSearched) {
  test::TempDir cwd;
  // Both files bear names a lookup relative to the working folder would find. The start file also
  // turns autosave on, so a stray load would show in a value and in a switch.
  WriteFile(cwd.file("start.qbs"), "[page]\r\nedit=planted\r\n[settings]\r\nautosave=1\r\n");
  WriteFile(cwd.file("work"), "[page]\r\nedit=planted\r\n");
  const fs::path old = fs::current_path();
  // The working folder belongs to the whole process. The checks until it is set back are EXPECTs,
  // which do not leave the test, so the restoring line is reached.
  fs::current_path(cwd.path());
  EXPECT_FALSE(so_.LoadSettings("start.qbs", false));
  EXPECT_FALSE(so_.LoadSettings("work", false));
  EXPECT_TRUE(so_.LoadStartSettings({"other.txt"}) == false);
  fs::current_path(old);
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "text");
  EXPECT_FALSE(so_.AutoSaveOnExit());
}

// The start removes what a save killed midway left in the settings folder;
// other files there stay.
TEST_F(SettingsFiles, StartRemovesTemporariesOfKilledSaves) {
  ASSERT_TRUE(ForceFolders(user_));
  // The name comes from the function that names temporaries for a save, so the test follows if the
  // pattern changes.
  const std::string stale = SafeWriteTempName(user_ + "start.qbs");
  WriteFile(stale, "[page]\r\nedit=half");
  WriteFile(user_ + "notes.txt", "kept");
  // No start file exists here, so the load itself finds nothing; what matters is the cleaning that
  // goes with it.
  so_.LoadStartSettings({});
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(ReadFile(user_ + "notes.txt"), "kept");
}

TEST_F(SettingsFiles, CommandLineFilesArePathsAndNeverSwitchStorage) {
  OnLanguageLoadedScope texts;
  test::TempDir cwd;
  // Line numbers in the warning count from this text: [page] is 1, edit 2, [settings] 3, then
  // autosave 4, location 5, windowsize 6 and extra 7.
  WriteFile(cwd.file("cmd.QBS"),
            "[page]\r\nedit=from command line\r\n"
            "[settings]\r\nautosave=1\r\nlocation=1\r\nwindowsize=0\r\nextra=1\r\n");
  const fs::path old = fs::current_path();
  fs::current_path(cwd.path());
  int events = 0;
  so_.OnSaveSettingsChange = [&] { ++events; };
  // x.txt lacks the settings extension and is passed over. cmd.QBS counts despite its capitals and
  // is taken relative to the working folder, though the warning shows its full path.
  EXPECT_TRUE(so_.LoadStartSettings({"x.txt", "cmd.QBS"}));
  fs::current_path(old);
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "from command line");
  // extra shares [settings] with the three switches but is a custom value, so a command-line file
  // may set it. Only the switches that decide where and how settings are stored are left alone.
  EXPECT_TRUE(so_.GetCustomBool(extra_, false));
  EXPECT_FALSE(so_.AutoSaveOnExit());
  EXPECT_FALSE(so_.SaveToAppDir());
  EXPECT_TRUE(so_.SaveWindowSize());
  EXPECT_EQ(events, 0);
  // Not read, so named: the file loaded, with a warning.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Kind, TSettingsMessageKind::Warning);
  EXPECT_EQ(messages_[0].Title, SprText(3));
  EXPECT_EQ(messages_[0].Text, SprText(kTextLinesNotUsed) + "\n\n" + cwd.file("cmd.QBS") + "\n" +
                                   FillPlaceholders(SprText(kTextSettingsLine), {{"<X>", "4"}}) +
                                   " \"autosave=1\"\n" +
                                   FillPlaceholders(SprText(kTextSettingsLine), {{"<X>", "5"}}) +
                                   " \"location=1\"\n" +
                                   FillPlaceholders(SprText(kTextSettingsLine), {{"<X>", "6"}}) +
                                   " \"windowsize=0\"");
  messages_.clear();

  // The same file as a profile of the user's switches them, and the program
  // object hears of it (no stale copy of the window-size switch).
  fs::create_directories(user_);
  fs::copy_file(cwd.file("cmd.QBS"), user_ + "mine.qbs");
  EXPECT_TRUE(so_.LoadSettings("mine", false));
  EXPECT_TRUE(so_.AutoSaveOnExit());
  EXPECT_TRUE(so_.SaveToAppDir());
  EXPECT_FALSE(so_.SaveWindowSize());
  // Three switches changed in this load, yet the event fires once for the whole file.
  EXPECT_EQ(events, 1);
  // A path that leads into a settings folder is the user's own file too.
  so_.SetAutoSaveOnExit(false);
  // Autosave was switched off just before, so finding it on shows that this load, given a full
  // path, read the switch again.
  EXPECT_TRUE(so_.LoadSettings(user_ + "mine.qbs", false));
  EXPECT_TRUE(so_.AutoSaveOnExit());
}

// Each refusal names the rule the name breaks, in every language.
TEST_F(SettingsFiles, HostileProfileNamesAreRefused) {
  fs::create_directories(user_);
  const OnLanguageLoadedScope programTexts;
  // Where a name breaks two rules, the rows fix which is reported: "../x.qbs" also has a slash but
  // is refused for its dot, and "line\nbreak/x.qbs" for its control character. The literal with
  // \x01 is split because the b after it would be read as another hex digit.
  const struct {
    const char* name;
    int text;
  } cases[] = {
      {"../x.qbs", kTextNameStartsWithDot},      {"../../x.qbs", kTextNameStartsWithDot},
      {"..", kTextNameStartsWithDot},            {".", kTextNameStartsWithDot},
      {".hidden.qbs", kTextNameStartsWithDot},   {"a/b.qbs", kTextNameHasSlash},
      {"a\\b.qbs", kTextNameHasSlash},            {"a\x01" "b.qbs", kTextNameHasControlChar},
      {"tab\there.qbs", kTextNameHasControlChar}, {"line\nbreak/x.qbs", kTextNameHasControlChar},
      {"del\x7F.qbs", kTextNameHasControlChar},  {"", 148},
  };
  for (int language : {kLangEN, kLangDE, kLangDA, kLangPTBR, kLangES, kLangZHSIMP, kLangFR, kLangRU,
                       kLangNL, kLangIT, kLangJA, kLangPL, kLangAR}) {
    LoadLanguage(language);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(language) + " " + c.name);
      // Modes 0 and 1 take a bare name inside a fixed folder, so both must refuse these. Mode 2 is
      // left out, since it takes a path, where a slash is ordinary.
      for (int mode : {0, 1}) {
        messages_.clear();
        EXPECT_FALSE(so_.SaveSettings(mode, c.name, true));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].Kind, TSettingsMessageKind::Error);
        EXPECT_EQ(messages_[0].Title, SprText(7));
        EXPECT_EQ(messages_[0].Text, SprText(c.text));
      }
    }
    // Every language says each rule in its own words.
    if (language != kLangEN) {
      // The table holds one language at a time. The English texts are copied first, then the
      // language under test is loaded again for the comparison.
      LoadLanguage(kLangEN);
      const std::string dot = SprText(kTextNameStartsWithDot), control = SprText(kTextNameHasControlChar),
                        slash = SprText(kTextNameHasSlash);
      LoadLanguage(language);
      EXPECT_NE(SprText(kTextNameStartsWithDot), dot) << language;
      EXPECT_NE(SprText(kTextNameHasControlChar), control) << language;
      EXPECT_NE(SprText(kTextNameHasSlash), slash) << language;
    }
  }
  LoadLanguage(kLangEN);
  // user_ ends in a slash, so the first parent_path() only drops that and the second goes up one
  // folder: the place "../x.qbs" would have reached from the user's folder.
  EXPECT_FALSE(fs::exists(fs::path(user_).parent_path().parent_path() / "x.qbs"));
  EXPECT_FALSE(fs::exists(prog_.path() + "/../x.qbs"));
  EXPECT_TRUE(fs::is_empty(user_));
  EXPECT_TRUE(fs::is_empty(prog_.path()));
  // An ordinary name still saves after all the refusals, so the checks above did not pass merely
  // because saving was broken.
  EXPECT_TRUE(so_.SaveSettings(1, "work.qbs", false));
  EXPECT_TRUE(fs::exists(user_ + "work.qbs"));
}

// Names Windows refuses are ordinary names here: saved, listed and loaded.
TEST_F(SettingsFiles, ProfileNamesTheFileSystemTakesAreSaved) {
  const char* names[] = {"Mein Profil, \"eins\"", "a:b", "a|b", "what?*", "<x>"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    messages_.clear();
    EXPECT_TRUE(so_.SaveSettings(1, std::string(name) + ".qbs", true));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Kind, TSettingsMessageKind::Information);
    EXPECT_TRUE(fs::exists(user_ + name + ".qbs"));
    messages_.clear();
    EXPECT_TRUE(so_.LoadSettings(std::string(name) + ".qbs", true));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Text, SprText(182));
  }
  // Lists the user's folder alone. The loop saved nothing else there, so the count shows that no
  // name was dropped from the list.
  const TStrArray listed = TSettingsObj::GetProfileNames(so_.ProfilePlaces(false, true));
  EXPECT_EQ(listed.size(), std::size(names));
}

// A failed save names the file and the system's reason.
TEST_F(SettingsFiles, FailedSaveNamesTheFileAndTheReason) {
  // A folder standing at the file's own name makes the write fail for real, without the fault
  // hook, and gives a reason that can be predicted.
  fs::create_directories(user_ + "dir.qbs");
  EXPECT_FALSE(so_.SaveSettings(1, "dir.qbs", true));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Kind, TSettingsMessageKind::Error);
  EXPECT_EQ(messages_[0].Text, SprText(154) + "\n\n" + user_ + "dir.qbs\n" + std::strerror(EISDIR));
  // A settings folder that cannot be made: a file holds its place.
  const std::string maker = fs::path(user_).parent_path().parent_path().string();
  // The folder above the user's is replaced by a plain file, so no folder can be made below it and
  // the system answers ENOTDIR.
  fs::remove_all(maker);
  test::WriteFile(maker, "x");
  messages_.clear();
  EXPECT_FALSE(so_.SaveSettings(1, "start.qbs", true));
  // Removed ahead of the assertion, which may leave the test at once; the file would stand in the
  // way of later settings folders.
  fs::remove(maker);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Text, SprText(154) + "\n\n" + user_ + "start.qbs\n" + std::strerror(ENOTDIR));
}

TEST_F(SettingsFiles, FailedSaveKeepsTheOldFile) {
  fs::create_directories(user_);
  const std::string path = user_ + "start.qbs";
  WriteFile(path, kGoldenStartFile);
  Change();
  so_.SetCustomValue(edit_, "new value");
  // Lets the save begin and fails it once 10 bytes are out, far short of the whole file. A save
  // that wrote straight into start.qbs would have damaged the old contents by then.
  SetSafeWriteFaultHook([](std::uint64_t written) { return written >= 10; });
  EXPECT_FALSE(so_.SaveSettings(1, "start.qbs", true));
  SetSafeWriteFaultHook({});
  EXPECT_EQ(ReadFile(path), kGoldenStartFile);
  // One entry means that only the old file is there and the broken save left no temporary beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(user_), fs::directory_iterator()), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Kind, TSettingsMessageKind::Error);
  // rfind with position 0 tests for a beginning: it gives 0 only if the text starts with this. The
  // same form is used in the tests below.
  EXPECT_EQ(messages_[0].Text.rfind(SprText(154) + "\n\n", 0), 0u);
  EXPECT_NE(messages_[0].Text.find(path), std::string::npos) << messages_[0].Text;
  EXPECT_NE(messages_[0].Text.find(std::strerror(EIO)), std::string::npos) << messages_[0].Text;

  // A read-only program folder (a normal installation).
  const std::string progStart = prog_.file("start.qbs");
  WriteFile(progStart, kGoldenStartFile);
  ASSERT_EQ(chmod(prog_.path().c_str(), 0555), 0);
  // Root is not held back by permission bits, so the save has to run as an ordinary user for the
  // read-only folder to matter.
  EXPECT_TRUE(test::RunUnprivileged([&] {
    messages_.clear();
    const bool saved = so_.SaveSettings(0, "start.qbs", true);
    return !saved && messages_.size() == 1 &&
           messages_[0].Text == SprText(154) + "\n\n" + progStart + "\n" + std::strerror(EACCES);
  }));
  // Write permission comes back before the checks, since the temporary folder could not be emptied
  // without it.
  chmod(prog_.path().c_str(), 0755);
  EXPECT_EQ(ReadFile(progStart), kGoldenStartFile);
  EXPECT_EQ(std::distance(fs::directory_iterator(prog_.path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFiles, LanguageFileIsSevenBitWithoutBOM) {
  int ptbr = -1;
  // The index is looked up by its code, so the test holds when languages are added or reordered.
  // The file then carries the code in small letters, without a line break at the end.
  for (int l = 0; l < kLanguageCount; ++l)
    if (GetLanguageCode(l) == "PTBR") ptbr = l;
  ASSERT_GE(ptbr, 0);
  so_.Language = ptbr;
  EXPECT_TRUE(so_.SaveLanguageFile());
  EXPECT_EQ(ReadFile(user_ + "lang.cfg"), "lang=ptbr");
  EXPECT_EQ(LastMessageText(), SprText(181));
  // The same call now writes to the program folder: the storage switch decides the place for the
  // language file too.
  so_.SetSaveToAppDir(true);
  EXPECT_TRUE(so_.SaveLanguageFile());
  EXPECT_EQ(ReadFile(prog_.file("lang.cfg")), "lang=ptbr");
  if (test::HaveTool("file")) {
    const std::string kind = test::RunCommand("file -b " + test::ShellQuote(prog_.file("lang.cfg")));
    EXPECT_NE(kind.find("ASCII text"), std::string::npos) << kind;
  }
}

TEST_F(SettingsFiles, CustomValuesMissingKeysAndRadioWords) {
  fs::create_directories(user_);
  WriteFile(user_ + "a.qbs", "[page]\r\nmode=short\r\n");
  so_.SetCustomValue(edit_, "kept");
  // The file has no edit key. With this off, the missing key leaves "kept" alone; switched on
  // below, the same file brings back the default "text".
  so_.LoadDefaultValueIfNoKey = false;
  EXPECT_TRUE(so_.LoadSettings("a", false));
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "kept");
  EXPECT_EQ(so_.CustomControls()[group_].ValueInt, 0);
  so_.LoadDefaultValueIfNoKey = true;
  EXPECT_TRUE(so_.LoadSettings("a", false));
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "text");
  // The number in place of the word: 1 selects the "long" button, and no message is given for it.
  WriteFile(user_ + "a.qbs", "[page]\r\nmode=1\r\n");
  EXPECT_TRUE(so_.LoadSettings("a", false));
  EXPECT_EQ(so_.CustomControls()[group_].ValueInt, 1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SettingsFiles, DamagedFilesGiveDefaultsAndOneMessage) {
  fs::create_directories(user_);
  const std::string path = user_ + "start.qbs";
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 rng(32);
  std::string random(4096, '\0');
  for (char& ch : random) ch = static_cast<char>(rng());
  std::string utf16 = "\xFF\xFE";
  // Builds UTF-16 with the low byte first, as the FF FE mark says: each ASCII character is
  // followed by a zero byte.
  for (char ch : std::string("[page]\r\nedit=utf16\r\n")) utf16 += std::string(1, ch) + '\0';
  utf16.pop_back();  // cut in the middle of a character

  struct Case {
    const char* name;
    // A function instead of a text, because some cases need a FIFO, a folder or an oversized file
    // at the path, and each is made only when its turn comes.
    std::function<void()> make;
    bool loaded;  // a document was applied
  };
  const Case cases[] = {
      {"random bytes", [&] { WriteFile(path, random); }, false},
      {"truncated UTF-16", [&] { WriteFile(path, utf16); }, false},
      {"over the cap",
       [&] {
         WriteFile(path, "[page]\r\nedit=big\r\n");
         // Grows the small file to one byte over the limit. The beginning is still good INI text,
         // so the size alone must stop the load.
         fs::resize_file(path, limits::kMaxSettingsFileBytes + 1);
       },
       false},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
      {"folder", [&] { fs::create_directory(path); }, false},
      // Lines the INI form takes for comments: the defaults, the lines named.
      {"no sections", [&] { WriteFile(path, "edit=x\r\njust text\r\n"); }, true},
      // Damage that leaves a section standing: the keys read would load
      // silently and the rest would be lost.
      {"random bytes, then a section",
       [&] { WriteFile(path, random + "\r\n[page]\r\nedit=x\r\n"); }, false},
      {"cut in the middle of a header",
       [&] {
         const std::string golden = kGoldenStartFile;
         // Keeps five characters of the header, so the file ends in "[text". A cut header is
         // refused, because whatever followed it is lost.
         WriteFile(path, golden.substr(0, golden.find("[textfiles]") + 5));
       },
       false},
      // A word at the end, cut or not, is a word: the lines before it load.
      {"cut in the middle of a key",
       [&] {
         const std::string golden = kGoldenStartFile;
         // Ends the file in "col". Without an = this is a line of words, so the lines before it
         // load, unlike the cut header above.
         WriteFile(path, golden.substr(0, golden.find("color=") + 3));
       },
       true},
      {"zeros over a key's name",
       [&] {
         std::string text = kGoldenStartFile;
         // Three zero bytes cover "col" and leave "or=" standing. Zero bytes mark the file as not
         // being text, and nothing from it is applied.
         text.replace(text.find("color="), 3, std::string(3, '\0'));
         WriteFile(path, text);
       },
       false},
      {"zeros over a comment", [&] { WriteFile(path, std::string("[page]\r\nedit=x\r\n# \0\0\r\n", 22)); },
       false},
      {"cut in a line of words", [&] { WriteFile(path, "[page]\r\nedit=x\r\nsome wor"); }, true},
  };
  for (const Case& c : cases) {
    // The path may hold a file, a FIFO or a folder from the case before; remove_all clears any of
    // them.
    fs::remove_all(path);
    c.make();
    messages_.clear();
    // "current" is neither the default nor in any of the files, so a refused load that reset
    // values or applied a part would be noticed.
    so_.SetCustomValue(edit_, "current");
    EXPECT_EQ(so_.LoadSettings("start.qbs", false), c.loaded) << c.name;
    EXPECT_TRUE(AllInRange()) << c.name;
    if (!c.loaded) {
      EXPECT_EQ(so_.GetCustomText(edit_, ""), "current") << c.name;
      ASSERT_EQ(messages_.size(), 1u) << c.name;
      EXPECT_EQ(messages_[0].Kind, TSettingsMessageKind::Error);
      EXPECT_EQ(messages_[0].Title, SprText(7));
      EXPECT_EQ(messages_[0].Text.rfind(SprText(150) + "\n\n" + path, 0), 0u) << c.name;
    }
  }
  fs::remove_all(path);

  // An unreadable file, and one in a folder that may not be entered.
  const std::string unreadable = prog_.file("start.qbs");
  WriteFile(unreadable, kGoldenStartFile);
  chmod(prog_.path().c_str(), 0755);
  // With no permissions even the owner can't read the file, but root can, so the load runs as an
  // ordinary user.
  chmod(unreadable.c_str(), 0);
  EXPECT_TRUE(test::RunUnprivileged([&] {
    messages_.clear();
    return !so_.LoadSettings("start.qbs", false) && messages_.size() == 1 &&
           messages_[0].Text == SprText(150) + "\n\n" + unreadable;
  }));
  WriteFile(path, kGoldenStartFile);
  EXPECT_TRUE(test::RunUnprivileged([&] {
    messages_.clear();
    return !so_.LoadSettings(path, false) && messages_.size() == 1 &&
           messages_[0].Text.find(SprText(150)) == 0;
  }));
  fs::remove(path);
}

// Every line blank, a comment, a header or key=value: a hand-written file
// with some sections loads, and so does every file the program wrote.
TEST_F(SettingsFiles, WellFormedHandWrittenFilesLoad) {
  OnLanguageLoadedScope texts;
  fs::create_directories(user_);
  const std::string path = user_ + "start.qbs";
  // The member named marks the texts whose loose lines have to be reported. They still load, with
  // exactly one message; the others must stay silent.
  const struct {
    const char* name;
    std::string text;
    const char* edit;
    bool named = false;  // lines of words, named as not kept
  } cases[] = {
      {"comments, blanks, a BOM",
       "\xEF\xBB\xBF# mine\r\n; also mine\r\n\r\n   \r\n[page]\r\nedit=typed\r\n", "typed"},
      {"LF only, one section", "[page]\nedit=a = b\n", "a = b"},
      {"a value that is empty", "[main]\r\ncheck=1\r\n[page]\r\nedit=\r\n", ""},
      {"the program's own", kGoldenStartFile, "hello"},
      // Lines the INI form takes for comments: words, one character, a
      // header with a note after it, "=x", an indented line without "=".
      {"words among the keys", "[page]\r\nedit=x\r\nsome words\r\n", "x", true},
      {"lines the INI form takes for comments",
       "[main]\nmy profile for work\nx\n[page] ; note\n=x\n\tindented words\n[page]\nedit=typed\n",
       "typed", true},
      {"a last line without a line break", "[page]\nedit=last", "last"},
      {"a last comment without a line break", "[page]\nedit=x\n# the end", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.text);
    messages_.clear();
    so_.SetCustomValue(edit_, "current");
    EXPECT_TRUE(so_.LoadSettings("start.qbs", false));
    ASSERT_EQ(messages_.size(), c.named ? 1u : 0u) << (messages_.empty() ? "" : messages_[0].Text);
    if (c.named) {
      EXPECT_EQ(messages_[0].Text.rfind(SprText(kTextLinesNotUsed), 0), 0u);
    }
    // The fallback is a dash, so the empty value of "edit=" can't be confused with the fallback.
    // In "edit=a = b" the first = divides, and the value is "a = b".
    EXPECT_EQ(so_.GetCustomText(edit_, "-"), c.edit);
  }
}

// Start files as people write them by hand, through the start-up's own
// load: each loads with its values in effect, or one message names the
// line, as written and made visible, and why.
TEST_F(SettingsFiles, HandWrittenStartFiles) {
  OnLanguageLoadedScope texts;
  fs::create_directories(user_);
  const std::string path = user_ + "start.qbs";
  const auto line = [](int n, const std::string& shown) {
    return FillPlaceholders(SprText(kTextSettingsLine), {{"<X>", std::to_string(n)}}) + " " + shown;
  };
  // A refused file and a file with leftover lines open with different texts, but both name the
  // path before the lines.
  const std::string loadFailed = SprText(150) + "\n\n" + path + "\n";
  const std::string notUsed = SprText(kTextLinesNotUsed) + "\n\n" + path + "\n";
  struct Case {
    const char* name;
    std::string text;
    bool loads;
    std::string message;  // the whole message; "" for none
    const char* check;    // the check box as loaded ("" when not loaded)
    const char* edit;     // the text value as loaded
    bool autosave;
  };
  // Blanks are treated by kind of value: "check=0 \t" still reads as 0, while "edit=a  " keeps
  // both blanks, and "edit =  two words " loses just one after the =. In messages, hidden
  // characters become visible: a tab as \t, a byte as \xE9, a final blank as an open box sign.
  // With two encodings, the line named is the third, where the lone E9 stands, not the valid UTF-8
  // before it.
  const Case cases[] = {
      {"BOM", "\xEF\xBB\xBF[main]\ncheck=0\n", true, "", "0", "text", false},
      {"CRLF", "[main]\r\ncheck=0\r\n[page]\r\nedit=hi\r\n", true, "", "0", "hi", false},
      {"key = value", "[main]\n  check = 0\n[page]\nedit =  two words \n[settings]\nautosave = 1\n", true, "",
       "0", " two words ", true},
      {"; and # comments", "; mine\n# mine\n[main]\n; check=1\ncheck=0\n", true, "", "0", "text", false},
      {"trailing blanks", "[settings]\nautosave=1   \n[main]\ncheck=0 \t\n[page]\nedit=a  \n", true, "", "0", "a  ",
       true},
      {"a line without =", "[main]\ncheck=0\nmy note\n", true, notUsed + line(3, "\"my note\""), "0", "text",
       false},
      {"an empty section", "[empty]\n[main]\ncheck=0\n", true, "", "0", "text", false},
      {"Ctrl-Z at the end", "[main]\r\ncheck=0\r\n\x1A", true, "", "0", "text", false},
      {"a form feed", "[main]\n\f\ncheck=0\n", true, "", "0", "text", false},
      // A form feed is what an editor leaves at a page break: a blank
      // wherever it stands in a line, never a sign of a file that is not
      // text. A value keeps it as written.
      {"a form feed before a header", "\f[main]\ncheck=0\n", true, "", "0", "text", false},
      {"a form feed before a key", "[main]\n\fcheck=0\n", true, "", "0", "text", false},
      {"a form feed between a key and =", "[main]\ncheck\f=0\n", true, "", "0", "text", false},
      {"a form feed after a switch", "[main]\ncheck=0\f\n", true, "", "0", "text", false},
      {"a form feed in a header's note", "[main] \f; page two\ncheck=0\n", true, "", "0", "text", false},
      {"a form feed in a comment", "[main]\n# page\fbreak\ncheck=0\n", true, "", "0", "text", false},
      {"a form feed in a value", "[main]\ncheck=0\n[page]\nedit=a\fb\n", true, "", "0", "a\fb", false},
      {"a form feed in a line of words", "[main]\ncheck=0\nmy\fnote\n", true, notUsed + line(3, "\"my\\x0Cnote\""),
       "0", "text", false},
      {"last line without a break", "[settings]\nautosave=1\n[main]\ncheck=0\nend of my notes", true,
       notUsed + line(5, "\"end of my notes\""), "0", "text", true},
      {"only comments", "# nothing yet\n; nor here\n", true, "", "1", "text", false},
      {"only a header", "[main]", true, "", "1", "text", false},
      {"a key the program does not know", "[main]\ncheck=0\ncolour=red\n", true,
       notUsed + line(3, "\"colour=red\""), "0", "text", false},
      {"a refused value with a tab", "[main]\ncheck=\t7 \n", true,
       SprText(kTextValuesRefused) + "\n\n" + path + "\n" + line(2, "\"check=\\t7\u2423\""), "1", "text", false},
      {"a key cut off at the end", "[main]\ncheck=0\nautosa", true, notUsed + line(3, "\"autosa\""), "0", "text",
       false},
      {"a header cut off at the end", "[main]\ncheck=0\n[pa", false,
       loadFailed + line(3, "\"[pa\"") + "\n" + SprText(kTextLineCutOff), "", "", false},
      {"binary bytes", std::string("[main]\ncheck=0\n\x01\x02\0abc\n", 22), false,
       loadFailed + line(3, "\"\\x01\\x02\\x00abc\"") + "\n" + SprText(kTextLineNotText), "", "", false},
      {"two encodings", "[page]\nedit=caf\xC3\xA9\n# caf\xE9\n", false,
       loadFailed + line(3, "\"# caf\\xE9\"") + "\n" + SprText(kTextMixedEncodings), "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.text);
    messages_.clear();
    // All three values go back to their defaults for each case, because the loads before have
    // changed them. The files that set the check box use 0, so a load shows.
    bridge_.values[&check_] = "1";
    so_.SetCustomValue(edit_, "text");
    so_.SetAutoSaveOnExit(false);
    EXPECT_EQ(so_.LoadStartSettings({}), c.loads);
    if (c.message.empty()) {
      EXPECT_TRUE(messages_.empty()) << LastMessageText();
    } else {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].Text, c.message);
    }
    // After a refused file the expected values are only placeholders, so they aren't compared.
    if (!c.loads) continue;
    EXPECT_EQ(bridge_.values[&check_], c.check);
    EXPECT_EQ(so_.GetCustomText(edit_, ""), c.edit);
    EXPECT_EQ(so_.AutoSaveOnExit(), c.autosave);
  }
}

// Every form the program writes loads without a word.
TEST_F(SettingsFiles, WrittenFilesLoadWithoutAMessage) {
  fs::create_directories(user_);
  // The four rounds share one object: the first two write defaults, the later two changed values,
  // each once in full and once with changes only.
  for (bool changed : {false, true}) {
    for (bool onlyChanged : {false, true}) {
      SCOPED_TRACE(std::to_string(changed) + std::to_string(onlyChanged));
      if (changed) Change();
      so_.SaveNoDefaultValues = onlyChanged;
      ASSERT_TRUE(so_.SaveSettings(1, "start.qbs", false));
      messages_.clear();
      EXPECT_TRUE(so_.LoadStartSettings({}));
      EXPECT_TRUE(messages_.empty()) << LastMessageText();
    }
  }
}

TEST_F(SettingsFiles, HandEditedValuesAreRefusedAndNamed) {
  OnLanguageLoadedScope texts;
  fs::create_directories(user_);
  // Every value here is one its option can't hold, except the last, and "unknown" belongs to no
  // option. The numbers in the expected message count these lines: check is 2, unknown 12,
  // autosave 17 and location 18.
  WriteFile(user_ + "start.qbs",
            "[main]\r\ncheck=7\r\nsplit=99999\r\npanel=x\r\n"
            "[target]\r\noverwrite_file=2\r\n"
            "[page]\r\ncolor=#GG0000\r\nmode=nine\r\ncp=klingon\r\nbox=yes\r\nunknown=1\r\n"
            "[textfiles]\r\ncodepage=nowhere\r\nbom=2\r\n"
            "[settings]\r\nautosave=on\r\nlocation=1   \r\n");
  // Both are moved off their defaults first, so that the refused "7" and "yes" can be seen to
  // bring back 1 and 0 rather than leave the present value.
  bridge_.values[&check_] = "0";
  so_.SetCustomValue(box_, "1");
  EXPECT_TRUE(so_.LoadSettings("start.qbs", false));
  EXPECT_TRUE(AllInRange());
  EXPECT_EQ(bridge_.values[&check_], "1");
  EXPECT_EQ(bridge_.values[&panel_], "1");
  EXPECT_TRUE(so_.DeferredPanelStates().empty());
  EXPECT_EQ(so_.GetCustomText(color_, ""), "#FF0000");
  EXPECT_EQ(so_.CustomControls()[group_].ValueInt, 1);
  EXPECT_EQ(so_.CustomControls()[cp_].ValueInt, 65001);
  EXPECT_EQ(so_.GetCustomText(box_, ""), "0");
  EXPECT_EQ(so_.CodePage, 65001);
  EXPECT_FALSE(so_.AutoSaveOnExit());
  ASSERT_EQ(messages_.size(), 1u);
  // The file loaded: the values are named under their own reason, by
  // line; a switch with blanks after it is read without them, and the key
  // nothing reads is named as a line that is not kept.
  EXPECT_TRUE(so_.SaveToAppDir());
  // Unlike the helper in the test above, this one starts with a line break and adds the quotes
  // itself.
  const auto line = [](int n, const std::string& text) {
    return "\n" + FillPlaceholders(SprText(kTextSettingsLine), {{"<X>", std::to_string(n)}}) + " \"" +
           text + "\"";
  };
  const std::string expected =
      SprText(kTextValuesRefused) + "\n\n" + user_ + "start.qbs" + line(2, "check=7") +
      line(3, "split=99999") + line(4, "panel=x") + line(6, "overwrite_file=2") + line(8, "color=#GG0000") +
      line(9, "mode=nine") + line(10, "cp=klingon") + line(11, "box=yes") + line(14, "codepage=nowhere") +
      line(15, "bom=2") + line(17, "autosave=on") + "\n\n" +
      SprText(kTextLinesNotUsed) + line(12, "unknown=1");
  EXPECT_EQ(messages_[0].Text, expected);
}

TEST_F(SettingsFiles, RandomHandEditsOfTheGoldenFile) {
  fs::create_directories(user_);
  std::mt19937 rng(3844);
  const std::string golden = kGoldenStartFile;
  const std::string junk = "=[]#\r\n\\|x9-.\xC3\xA9\x00 ";
  for (int round = 0; round < 300; ++round) {
    std::string text = golden;
    const int edits = 1 + static_cast<int>(rng() % 8);
    // Deleting can empty the text before the edits are used up, and the remainder by a size of
    // zero in the next line would be undefined.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      // One of three edits: overwrite a character, delete one to six, or insert one. erase stops
      // at the end of the text, so a long deletion there is valid.
      switch (rng() % 3) {
        case 0: text[at] = junk[rng() % junk.size()]; break;
        case 1: text.erase(at, 1 + rng() % 6); break;
        default: text.insert(at, 1, junk[rng() % junk.size()]); break;
      }
    }
    WriteFile(user_ + "start.qbs", text);
    messages_.clear();
    // The result is ignored, since an edit may leave a good file or a bad one. Either way the
    // values must stay in range, with one message at most.
    so_.LoadSettings("start.qbs", false);
    ASSERT_TRUE(AllInRange()) << round << "\n" << text;
    ASSERT_LE(messages_.size(), 1u);
    if (!messages_.empty()) {
      // At most 20 refused lines, then "…".
      const std::string& m = messages_[0].Text;
      EXPECT_LE(std::count(m.begin(), m.end(), '\n'), 2 + 1 + 20 + 1);
    }
    so_.ApplyDeferredPanelStates();
  }
}

TEST_F(SettingsFiles, ManyRefusedValuesAreCut) {
  fs::create_directories(user_);
  // Thirty refused values; the message names the first twenty.
  TSettingsObj so;
  // A separate object with nothing but thirty check boxes makes the count exact. It has the same
  // program name, so it finds the file in the same user folder.
  so.ProgName = "Quillbox";
  so.SetProgFileExtSettings("qbs");
  so.AddCustomTab(1, "page");
  std::string page = "[page]\r\n";
  for (int i = 0; i < 30; ++i) {
    so.AddCustomCheckBox(0, 1, false, "b" + std::to_string(i), false);
    page += "b" + std::to_string(i) + "=bad\r\n";
  }
  std::vector<TSettingsMessage> msgs;
  so.OnMessage = [&](const TSettingsMessage& m) { msgs.push_back(m); };
  WriteFile(user_ + "start.qbs", page);
  EXPECT_TRUE(so.LoadSettings("start.qbs", false));
  ASSERT_EQ(msgs.size(), 1u);
  // The cut is in the message only; the object still keeps all thirty refused values.
  EXPECT_EQ(so.LastRefusedValues().size(), 30u);
  const std::string& m = msgs[0].Text;
  // Counting starts at b0, so the twentieth and last one named is b19, followed by the ellipsis on
  // a line of its own.
  EXPECT_NE(m.find(" \"b19=bad\"\n…"), std::string::npos) << m;
  EXPECT_EQ(m.find("b20=bad"), std::string::npos);
}

TEST_F(SettingsFiles, EmptyStartFileInProgramFolderStopsTheSearch) {
  fs::create_directories(user_);
  WriteFile(user_ + "start.qbs", "[page]\r\nedit=user\r\n");
  // The program folder is searched first and its empty file counts as found. Nothing is loaded,
  // and the user's file is not tried: edit stays "text" instead of becoming "user".
  WriteFile(prog_.file("start.qbs"), "");
  EXPECT_FALSE(so_.LoadSettings("start.qbs", false));
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "text");
  EXPECT_TRUE(messages_.empty());
}

// A name in both folders is listed once, as the file that sorts first by
// its whole path spells it. So the folders here sit beside each other, the
// program's before or after the user's, wherever TMPDIR points.
TEST_F(SettingsFiles, ProfilesListedOnceStartFileExcluded) {
  const std::string maker = fs::path(user_).parent_path().parent_path().string();
  // "zz-program" sorts after the user's folder, so the user's spelling "work" is listed;
  // "00-program" sorts before it, and the program's "WORK" wins.
  const struct {
    const char* programFolder;
    const char* work;
  } cases[] = {{"/zz-program/", "work"}, {"/00-program/", "WORK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.programFolder);
    const std::string prog = maker + c.programFolder;
    fs::remove_all(prog);
    fs::create_directories(prog);
    SetProgramFolder(prog);
    DeleteConfigFolder("Quillbox");
    fs::create_directories(user_);
    // "start.qbs" is the start file and stays off the list, but "Start.qbs" is an ordinary
    // profile, because case counts. notes.txt and the folder dir.qbs, made below, must not appear
    // either.
    for (const char* n : {"start.qbs", "Start.qbs", "work.qbs", "Beta.qbs", "notes.txt"})
      WriteFile(user_ + n, "[page]\r\n");
    for (const char* n : {"start.qbs", "WORK.qbs", "alpha.qbs", "Gamma.QBS", "delta.Qbs"})
      WriteFile(prog + n, "[page]\r\n");
    fs::create_directory(user_ + "dir.qbs");
    // Names are sorted without regard to case, so alpha stands before Beta. The first flag takes
    // in the program folder, the second the user's.
    EXPECT_EQ(TSettingsObj::GetProfileNames(so_.ProfilePlaces(true, true)), (TStrArray{"alpha", "Beta", "delta", "Gamma", "Start", c.work}));
    EXPECT_EQ(TSettingsObj::GetProfileNames(so_.ProfilePlaces(false, true)), (TStrArray{"Beta", "Start", "work"}));
    // Files keep their full path and the extension as spelled on disk, such as Gamma.QBS, where
    // the names above have lost it.
    const TStrArray files = TSettingsObj::GetProfileFiles(so_.ProfilePlaces(true, false));
    EXPECT_EQ(files, (TStrArray{prog + "alpha.qbs", prog + "delta.Qbs", prog + "Gamma.QBS", prog + "WORK.qbs"}));
    // A listed name loads, whatever the case of its extension.
    WriteFile(prog + "Gamma.QBS", "[page]\r\nedit=gamma\r\n");
    messages_.clear();
    // Both forms have to find Gamma.QBS: one has no extension, the other has it in small letters.
    for (const char* name : {"Gamma", "Gamma.qbs"}) {
      SCOPED_TRACE(name);
      so_.SetCustomValue(edit_, "current");
      EXPECT_TRUE(so_.LoadSettings(name, true));
      EXPECT_EQ(so_.GetCustomText(edit_, ""), "gamma");
      EXPECT_EQ(LastMessageText(), SprText(182));
    }
    // The stem's case still counts.
    EXPECT_FALSE(so_.LoadSettings("gamma", false));
    // This folder lies outside the fixture's temporary one, so the test removes it itself.
    fs::remove_all(prog);
  }
}

TEST_F(SettingsFiles, DeleteStoredSettings) {
  fs::create_directories(user_);
  WriteFile(user_ + "start.qbs", "[page]\r\n");
  int changes = 0;
  so_.OnProfilesChange = [&] { ++changes; };
  // Removes the user's folder as a whole, not just the files in it, and reports the change once.
  EXPECT_TRUE(so_.DeleteStoredSettings());
  EXPECT_FALSE(fs::exists(user_));
  EXPECT_EQ(LastMessageText(), SprText(178));
  EXPECT_EQ(changes, 1);

  // In portable use the program folder's files go too; what stays is named.
  so_.SetSaveToAppDir(true);
  // Profiles, the start file and the language file are the program's own and go; other.txt shows
  // that foreign files in the program folder stay.
  for (const char* n : {"start.qbs", "p.qbs", "lang.cfg", "other.txt"}) WriteFile(prog_.file(n), "x");
  EXPECT_TRUE(so_.DeleteStoredSettings());
  EXPECT_FALSE(fs::exists(prog_.file("start.qbs")));
  EXPECT_FALSE(fs::exists(prog_.file("p.qbs")));
  EXPECT_FALSE(fs::exists(prog_.file("lang.cfg")));
  EXPECT_TRUE(fs::exists(prog_.file("other.txt")));

  WriteFile(prog_.file("start.qbs"), "x");
  // Deleting a file takes write permission on its folder, not on the file, so the folder is what
  // gets locked.
  ASSERT_EQ(chmod(prog_.path().c_str(), 0555), 0);
  EXPECT_TRUE(test::RunUnprivileged([&] {
    messages_.clear();
    const bool ok = so_.DeleteStoredSettings();
    return !ok && messages_.size() == 1 && messages_[0].Kind == TSettingsMessageKind::Error &&
           messages_[0].Text.rfind(SprText(179), 0) == 0 &&
           messages_[0].Text.find(prog_.file("start.qbs")) != std::string::npos;
  }));
  chmod(prog_.path().c_str(), 0755);
  // One event for each of the two deletions that succeeded.
  EXPECT_EQ(changes, 2);
}

TEST_F(SettingsFiles, WindowStatesAndAutoSave) {
  fs::create_directories(user_);
  // windowsize=0 stands after the two window states and still governs them: the switch has to be
  // known before panel and splitter are applied, whatever the order in the file.
  WriteFile(user_ + "start.qbs", "[main]\r\nsplit=4000\r\npanel=0\r\n[settings]\r\nwindowsize=0\r\n");
  EXPECT_TRUE(so_.LoadSettings("start.qbs", false));
  // Window size off: panel states are neither read nor applied.
  EXPECT_EQ(bridge_.values[&panel_], "1");
  so_.OwnerShow();
  EXPECT_EQ(bridge_.values.count(&splitter_), 0u);

  so_.SetSaveWindowSize(true);
  so_.SetAutoSaveOnExit(true);
  bridge_.values[&splitter_] = "1234";
  // In batch mode closing must not save, even with autosave on. The file still holds split=4000,
  // so 1234 can only get there through a save.
  so_.BatchMode = true;
  so_.OwnerCloseQuery();
  EXPECT_EQ(ReadFile(user_ + "start.qbs").find("1234"), std::string::npos);
  so_.BatchMode = false;
  // The same close without batch mode writes start.qbs in the user's folder, and, as the last
  // check shows, without a message.
  so_.OwnerCloseQuery();
  EXPECT_NE(ReadFile(user_ + "start.qbs").find("split=1234"), std::string::npos);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace qb
