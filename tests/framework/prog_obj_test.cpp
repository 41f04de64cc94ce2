/*
 * Runs TOrlProgObj, which steers a program's start, language, command line, menus, tray icon,
 * window placement and closing, against fakes that record calls instead of a real desktop. The
 * fixture connects a form, hooks and temporary folders to p_; a test then sets switches, calls
 * StartProgram or one step of it, and reads the outcome from the fakes, the settings object or the
 * disk. Switches and hooks that shape the start have to be set before StartProgram. The loaded
 * language, the program folder and the config folder outlive a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/config.h"
#include "core/fsanswer.h"
#include "core/paths.h"
#include "framework/orl_prog_obj.h"
#include "framework/save_target.h"
#include "framework/settings_container_spr.h"
#include "framework/settings_declarer.h"
#include "framework/settings_object.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::TempDir;
using test::WriteFile;

// The owner window as a record of what the program object asked of it.
class FakeForm : public TProgObjForm {
 public:
  // Not owned. A test points it at its own list so that the form's entries and those of its hooks
  // stand in one sequence; null records nothing.
  std::vector<std::string>* log = nullptr;
  std::string caption;
  // Language numbers start at 0, so -1 shows that SetRightToLeft was not called.
  std::int32_t rtlLanguage = -1;
  TWindowState state = TWindowState::Normal;
  // Left, top, width and height all differ, so an expected rectangle shows which fields were
  // changed: {100, 20, 800, 600} means that the left edge alone was set.
  TWindowRect geometry{10, 20, 800, 600};
  TWindowRect screen{0, 0, 1024, 768};
  std::vector<TWindowRect> screens{{0, 0, 1024, 768}};
  bool visible = true;
  bool closed = false;
  std::vector<TProgObjMenuItem> items;
  std::map<std::string, std::string> captions;

  void Log(const std::string& s) {
    if (log) log->push_back(s);
  }
  void SetCaption(const std::string& t) override { caption = t; }
  void BeginLanguagePass() override {}
  void EndLanguagePass() override {}
  void SetRightToLeft(std::int32_t l) override { rtlLanguage = l; }
  TWindowState WindowState() const override { return state; }
  TWindowRect Geometry() const override { return geometry; }
  void SetPosition(std::int32_t l, std::int32_t t) override { geometry.Left = l, geometry.Top = t; }
  void SetSize(std::int32_t w, std::int32_t h) override { geometry.Width = w, geometry.Height = h; }
  // Geometry stays as it was, so a test can see whether a position or size was applied besides the
  // maximizing.
  void Maximize() override { state = TWindowState::Maximized; }
  TWindowRect PrimaryScreen() const override { return screen; }
  std::vector<TWindowRect> Screens() const override { return screens; }
  // The lower bounds for LoadWindowSize: a stored width of 0 has to come out as 200.
  std::int32_t MinimumWidth() const override { return 200; }
  std::int32_t MinimumHeight() const override { return 150; }
  bool HasMenuItem(const std::string& name) const override {
    for (const auto& i : items)
      if (i.Name == name) return true;
    return false;
  }
  // Returns the direct children in the order they were added, which is what the menu tests
  // compare.
  std::vector<std::string> SubItemNames(const std::string& name) const override {
    std::vector<std::string> r;
    for (const auto& i : items)
      if (i.Parent == name) r.push_back(i.Name);
    return r;
  }
  void AddMenuItem(const TProgObjMenuItem& item) override {
    Log("menu");
    items.push_back(item);
  }
  void RemoveMenuItem(const std::string& name) override {
    std::erase_if(items, [&](const TProgObjMenuItem& i) { return i.Name == name; });
  }
  // The caption is recorded even when no such item exists; the result alone tells the caller that
  // the item is missing.
  bool SetMenuCaption(const std::string& name, const std::string& c) override {
    captions[name] = c;
    return HasMenuItem(name);
  }
  bool IsVisible() const override { return visible; }
  void ShowNormalAndFocus() override { visible = true; }
  void Hide() override { visible = false; }
  void Close() override { closed = true; }
  // The pointer leads into items, so it holds only until the next item is added or removed. An
  // unknown name gives null.
  const TProgObjMenuItem* Item(const std::string& name) const {
    for (const auto& i : items)
      if (i.Name == name) return &i;
    return nullptr;
  }
};

// The tray icon as a record; Create fails on a desktop without a tray.
class FakeTray : public TProgObjTrayPort {
 public:
  // Set to false, it makes Create fail while the attempt is still counted.
  bool available = true;
  int creates = 0;
  bool visible = false;
  std::string open, exit, hint;
  bool Create() override {
    ++creates;
    return available;
  }
  void SetVisible(bool v) override { visible = v; }
  bool IsVisible() const override { return visible; }
  void SetTexts(const std::string& o, const std::string& e, const std::string& h) override {
    open = o, exit = e, hint = h;
  }
};

// Changes an environment variable for one scope and puts the earlier state back at its end. A null
// value removes the variable, whereas "" leaves it set but empty; the two are different cases for
// the language lookup.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied at once, because the pointer from getenv may no longer hold after the setenv or
    // unsetenv below. If the variable was not set, old_ stays empty and the destructor removes the
    // variable again.
    if (const char* v = std::getenv(name)) old_ = v;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // The pointer is kept, not the text, so the name has to outlive the object; the callers pass
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Gives each test a program object named "Quillbox" with a fake window, an empty config folder and
// a command line taken from params_. Tests that need several independent objects create their own
// and repeat the wiring they depend on.
class ProgObj : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallProgramTexts(); }
  void SetUp() override {
    SetProgramFolder(prog_.path() + "/");
    // A start.qbs or lang.cfg left by an earlier test would otherwise be loaded by this one.
    DeleteConfigFolder("Quillbox");
    p_.SetProgName("Quillbox");
    p_.SetProgFileExtSettings("qbs");
    p_.ProgID = "QB";
    p_.SetForm(&form_);
    // The hook reads params_ when it is called, so a test can fill the list at any point before
    // StartProgram.
    p_.CommandLineParamsHook = [this] { return params_; };
    // Fixed to "no", so the place of the test's folders cannot bring up the zip warning.
    p_.ProgramFolderInZipHook = [] { return false; };
    p_.SettingsObj().OnMessage = [](const TSettingsMessage&) {};
  }
  void TearDown() override {
    // The folder set in SetUp disappears with prog_, so the global setting must not keep pointing
    // at it.
    SetProgramFolder("");
    LoadLanguage(0);
  }
  // SetUp removed the folder, so it is created on demand before a test writes into it. The path
  // ends with a separator: callers append the file name directly.
  std::string UserFolder() {
    const std::string f = GetConfigFolder("Quillbox");
    std::filesystem::create_directories(f);
    return f;
  }

  TempDir prog_;
  TempDir work_;
  FakeForm form_;
  // Declared after form_ and therefore destroyed before it, since p_ works with the form through a
  // plain pointer.
  TOrlProgObj p_;
  TStrArray params_;
};

TEST(ProgObjVersion, TextsOfTheBuildDate) {
  struct Row {
    const char* date;
    const char* year;
    const char* version;
    const char* yymmdd;
  };
  // In the dotted version the year keeps two digits while month and day lose a leading zero:
  // 2022/05/23 gives 22.5.23, and 2009/12/01 gives 09.12.1. The yymmdd form keeps the zeros,
  // 091201. A text without two-digit day and month is returned unchanged by both, although
  // 2022/5/23 still yields its year.
  const Row rows[] = {
      {"2022/05/23", "2022", "22.5.23", "220523"},
      {"23.05.2022", "2022", "22.5.23", "220523"},
      {"2022", "", "2022", "2022"},
      {"2022/5/23", "2022", "2022/5/23", "2022/5/23"},
      {"abcd/ef/gh", "", "abcd/ef/gh", "abcd/ef/gh"},
      {"2022-05-23", "2022", "22.5.23", "220523"},
      {"2009/12/01", "2009", "09.12.1", "091201"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.date);
    EXPECT_EQ(CompilationYearOf(r.date), r.year);
    EXPECT_EQ(ProgVersionOf(r.date), r.version);
    EXPECT_EQ(ProgVersionAsYYMMDDOf(r.date), r.yymmdd);
  }
}

TEST(ProgObjPictures, GermanFallsBackToEnglish) {
  struct Row {
    int language;
    bool en, de;
    // 0 means no picture, 1 the English one, 2 the German one.
    int picked;
  };
  // The fallback works in one direction: German without its own picture takes the English one, but
  // English with only a German picture gets 0.
  const Row rows[] = {
      {kLangDE, true, true, 2},  {kLangDE, true, false, 1}, {kLangDE, false, true, 2},
      {kLangDE, false, false, 0}, {kLangEN, true, true, 1}, {kLangEN, false, true, 0},
      {kLangAR, true, false, 1},  {kLangAR, false, false, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PickLanguagePicture(r.language, r.en, r.de), r.picked)
        << r.language << " " << r.en << r.de;
}

TEST(ProgObjLanguage, ChoiceOfTheSearchTexts) {
  // Every language but Serbian, so that "sr_RS" stands for a system language the program does not
  // offer.
  const TLanguageSet mainSet = [] {
    TLanguageSet s = TLanguageSet::All();
    s.Exclude(langSR);
    return s;
  }();
  struct Row {
    const char* text1;
    const char* text2;
    TLanguageSet set;
    int number;
  };
  // English is the answer when nothing fits, even if the set does not offer it: "xx" with {langDE}
  // gives kLangEN. Case is ignored, so "DE" finds German, and "pt_PT" ends at the Brazilian
  // Portuguese entry.
  const Row rows[] = {
      {"de_DE", "de", {langEN, langDE}, kLangDE},
      {"sr_RS", "sr", mainSet, kLangEN},
      {"ptbr", "", mainSet, kLangPTBR},
      {"zhsimp", "", mainSet, kLangZHSIMP},
      {"pt_PT", "pt", mainSet, kLangPTBR},
      {"en", "en", mainSet, kLangEN},
      // "arn" (Mapudungun) holds "ar": the substring rule picks Arabic.
      {"arn_CL", "arn", mainSet, kLangAR},
      // The set is one of offering positions, the result a language number.
      {"ptbr", "", {langEN, langPTBR}, kLangPTBR},
      {"fr", "", {langEN, langDE}, kLangEN},
      {"DE", "", {langEN, langDE}, kLangDE},
      {"xx", "", {langDE}, kLangEN},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ChooseLanguageNumber(r.text1, r.text2, r.set), r.number) << r.text1;
}

TEST(ProgObjLanguage, SystemLanguageFromTheEnvironment) {
  // Removed for the whole test, so that a value from the shell that runs the tests cannot
  // influence the lookup.
  ScopedEnv language("LANGUAGE", nullptr);
  struct Row {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG; an empty LC_ALL counts as not set, so
  // the last row falls through to LANG. The encoding after "." and the modifier after "@" are cut
  // off: sr_RS@latin becomes sr_RS. "C" and "POSIX" name no language and give "en".
  const Row rows[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
      {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr_FR"},
      {"sr_RS@latin", "fr_FR", "de_DE", "sr_RS"},
      {nullptr, nullptr, "C", "en"},
      {nullptr, nullptr, "POSIX", "en"},
      {"", nullptr, "pt_BR.ISO-8859-1", "pt_BR"},
  };
  for (const Row& r : rows) {
    // The guards end with the loop body, so each row starts from the original environment and a
    // null really means "not set".
    ScopedEnv a("LC_ALL", r.lcAll), m("LC_MESSAGES", r.lcMessages), l("LANG", r.lang);
    EXPECT_EQ(SystemLanguageText(), r.expected) << r.lang;
  }
}

TEST_F(ProgObj, LanguageFromLangCfgThenSystem) {
  ScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), msg("LC_MESSAGES", nullptr);
  TLanguageSet mainSet = TLanguageSet::All();
  mainSet.Exclude(langSR);
  p_.SetLanguages(mainSet);
  struct Row {
    const char* progCfg;  // null: no file
    const char* userCfg;
    const char* lang;
    int number;
  };
  // The program folder's lang.cfg wins over the user's, and both win over the environment: with
  // zhsimp, de and fr_FR the result is Simplified Chinese. An empty "lang=" counts as no entry, so
  // the next source decides. Serbian is not offered and ends as English.
  const Row rows[] = {
      {nullptr, nullptr, "de_DE.UTF-8", kLangDE},
      {nullptr, nullptr, "sr_RS.UTF-8", kLangEN},
      {nullptr, "lang=ptbr\n", "de_DE", kLangPTBR},
      {"lang=zhsimp\n", "lang=de\n", "fr_FR", kLangZHSIMP},
      {"lang=\n", "lang=de\n", "fr_FR", kLangDE},
      {nullptr, nullptr, "C", kLangEN},
      {nullptr, nullptr, "ar_EG.UTF-8", kLangAR},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lang);
    ScopedEnv l("LANG", r.lang);
    // Both files have to go before the next row, because one left from the previous row would
    // outrank LANG.
    unlink((prog_.path() + "/lang.cfg").c_str());
    DeleteConfigFolder("Quillbox");
    if (r.progCfg) WriteFile(prog_.file("lang.cfg"), r.progCfg);
    if (r.userCfg) WriteFile(UserFolder() + "lang.cfg", r.userCfg);
    p_.ChooseLanguage();
    EXPECT_EQ(p_.Language(), r.number);
    // The form is told about each chosen language, also those written from left to right, so that
    // a switch back from Arabic can undo the mirroring.
    EXPECT_EQ(form_.rtlLanguage, r.number);
  }
}

TEST_F(ProgObj, SettersForwardOnlyChanges) {
  // Written straight into the settings object, past p_. Since p_ still holds "Quillbox" from
  // SetUp, setting that name again must leave the marker alone; a setter that always forwards
  // would overwrite it.
  p_.SettingsObj().ProgName = "marker";
  p_.SetProgName("Quillbox");  // unchanged: nothing forwarded
  EXPECT_EQ(p_.SettingsObj().ProgName, "marker");
  p_.SetProgName("Other");
  EXPECT_EQ(p_.SettingsObj().ProgName, "Other");
  p_.SetProgFileExtSettings("xyz");
  EXPECT_EQ(p_.SettingsObj().StartFileName(), "start.xyz");
  p_.SetSettingsAutoSaveOnExit(true);
  EXPECT_TRUE(p_.SettingsObj().AutoSaveOnExit());
  // The copies follow the settings object's own changes.
  p_.SettingsObj().SetSaveToAppDir(true);
  EXPECT_TRUE(p_.SettingsSaveToAppDir());
  p_.SettingsObj().SetSaveWindowSize(false);
  EXPECT_FALSE(p_.SettingsSaveWindowSize());
}

TEST_F(ProgObj, StorageSwitchesFollowALoadedStartFile) {
  WriteFile(UserFolder() + "start.qbs", "[settings]\nautosave=1\nwindowsize=0\n");
  ASSERT_TRUE(p_.StartProgram());
  // Two equal defaults would also satisfy these comparisons, so the last check requires that
  // autosave=1 from the file has arrived.
  EXPECT_EQ(p_.SettingsAutoSaveOnExit(), p_.SettingsObj().AutoSaveOnExit());
  EXPECT_EQ(p_.SettingsSaveWindowSize(), p_.SettingsObj().SaveWindowSize());
  EXPECT_TRUE(p_.SettingsAutoSaveOnExit());
}

TEST_F(ProgObj, ShippedStartIgnoresTheDormantSwitches) {
  // Neither EnableBatchProcessor nor the tray parameter is switched on here, so these parameters
  // must have no effect: the window shows, the menus are built and the splash appears once.
  params_ = {"-batch", "-hide", "-tray", "-wait750", "-Batch", "-cl"};
  int splashes = 0;
  p_.ShowSplashHook = [&](std::int32_t, std::int32_t ms) {
    ++splashes;
    // The splash keeps its 2500 ms although -wait750 is on the command line. This check runs
    // inside the hook, so the count of splashes below is what proves that it ran at all.
    EXPECT_EQ(ms, 2500);
  };
  EXPECT_TRUE(p_.StartProgram());
  EXPECT_FALSE(p_.TerminateRequested());
  EXPECT_TRUE(p_.ShowMainForm());
  EXPECT_FALSE(p_.BatchMode);
  EXPECT_EQ(splashes, 1);
  EXPECT_TRUE(form_.HasMenuItem("m_settings"));
  EXPECT_TRUE(form_.HasMenuItem("m_info0"));
  EXPECT_EQ(form_.caption, "Quillbox");
}

TEST_F(ProgObj, BatchStartEndsWithoutWindow) {
  p_.EnableBatchProcessor = true;
  int splashes = 0, batches = 0;
  p_.ShowSplashHook = [&](std::int32_t, std::int32_t) { ++splashes; };
  // "-cl" is used up as the batch switch and does not reach others. The command line gives no
  // save-folder, yet the lookup finds "keep" instead of the empty default, so the batch start
  // fills in that value before it calls the handler.
  p_.OnBatchProcess = [&](const TStrArray&, const TStrArray&, const TStrArray& others,
                          TKeyValueArrayObj& kv) {
    ++batches;
    EXPECT_TRUE(others.empty());
    EXPECT_EQ(kv.GetValue("save-folder", ""), "keep");
  };
  params_ = {"-cl"};
  // False tells the caller not to go on: the work was done inside this call, and no splash, menu
  // or main window may follow.
  EXPECT_FALSE(p_.StartProgram());
  EXPECT_TRUE(p_.BatchMode);
  EXPECT_TRUE(p_.TerminateRequested());
  EXPECT_FALSE(p_.ShowMainForm());
  EXPECT_EQ(splashes, 0);
  EXPECT_EQ(batches, 1);
  EXPECT_TRUE(form_.items.empty());
}

TEST_F(ProgObj, OtherCaseIsNoBatchSwitch) {
  p_.EnableBatchProcessor = true;
  // Batch switches are compared with exact case; "-cl" in the test above does start a batch run.
  params_ = {"-Batch", "-CL"};
  EXPECT_TRUE(p_.StartProgram());
  EXPECT_FALSE(p_.BatchMode);
}

TEST_F(ProgObj, StartStepsInOrder) {
  std::vector<std::string> log;
  // Without a start file nothing would be loaded, and the "load" entry would be missing from the
  // sequence.
  WriteFile(UserFolder() + "start.qbs", "[settings]\nautosave=0\n");
  WriteFile(work_.file("a.txt"), "x");
  params_ = {work_.file("a.txt")};
  p_.ShowSplashHook = [&](std::int32_t, std::int32_t) { log.push_back("splash"); };
  p_.OnSettingsLoad = [&](TConfigSaver&) { log.push_back("load"); };
  TSettingsContainerSprModel panel;
  p_.Declarer().RegisterSettingsContainer(&panel);
  p_.SettingsObj().BuildContainerControls = [&](TSettingsContainerSprModel& c) {
    EXPECT_EQ(&c, &panel);
    log.push_back("build");
  };
  p_.OnOpenFiles = [&](const TStrArray&, const TStrArray&) { log.push_back("open"); };
  form_.log = &log;
  ASSERT_TRUE(p_.StartProgram());
  // Must come before the resize, which would pad a shorter list with empty strings. The form logs
  // "menu" once per item, so the list is cut after the first of them.
  ASSERT_GE(log.size(), 5u);
  log.resize(5);
  EXPECT_EQ(log, (std::vector<std::string>{"splash", "load", "build", "open", "menu"}));
}

TEST_F(ProgObj, ZipWarningDoesNotStopStart) {
  std::string shown;
  p_.ProgramFolderInZipHook = [] { return true; };
  p_.ShowWarningHook = [&](const std::string& title, const std::string& text) {
    shown = title + "|" + text;
  };
  EXPECT_TRUE(p_.StartProgram());
  EXPECT_EQ(shown, SprText(3) + "|" + SprText(825));
}

TEST_F(ProgObj, NoFormNoWindowWork) {
  // A program object without a window still has to start. Window size, menus and caption are
  // skipped, while the title text can be asked for as usual.
  p_.SetForm(nullptr);
  TConfigSaver doc;
  EXPECT_TRUE(p_.StartProgram());
  p_.SaveWindowSize(doc);
  EXPECT_FALSE(doc.SectionExists("windowsize"));
  EXPECT_TRUE(form_.items.empty());
  EXPECT_TRUE(form_.caption.empty());
  EXPECT_EQ(p_.TitleText(), "Quillbox");
}

TEST_F(ProgObj, CloseQuerySavesThenTrayThenEarlierHandler) {
  std::vector<std::string> log;
  p_.SetSettingsAutoSaveOnExit(true);
  ASSERT_TRUE(p_.StartProgram());
  const std::string start = GetConfigFolder("Quillbox") + "start.qbs";
  // StartProgram may already have written the file. Once it is removed here, its presence in the
  // handler can only come from the save in FormCloseQuery.
  unlink(start.c_str());
  // Runs last and receives the decision reached so far, so it sees canClose as true and finds the
  // settings already on disk.
  p_.EarlierCloseQuery = [&](bool& canClose) {
    log.push_back(access(start.c_str(), F_OK) == 0 ? "saved-before-earlier" : "not-saved");
    log.push_back(canClose ? "can" : "cannot");
  };
  EXPECT_TRUE(p_.FormCloseQuery());
  EXPECT_EQ(log, (std::vector<std::string>{"saved-before-earlier", "can"}));
}

TEST_F(ProgObj, CloseToTrayThenTrayExitCloses) {
  FakeTray tray;
  p_.SetTray(&tray);
  p_.TrayCloseToTrayIcon = true;
  ASSERT_TRUE(p_.StartProgram());
  // The switch makes the start create the icon, but it stays hidden as long as the window is
  // shown.
  EXPECT_EQ(tray.creates, 1);
  EXPECT_FALSE(tray.visible);
  EXPECT_EQ(tray.open + "|" + tray.exit + "|" + tray.hint, "Open|Exit|Quillbox");
  // The first close request is refused and turned into a move to the tray: the window is hidden
  // and the icon appears.
  EXPECT_FALSE(p_.FormCloseQuery());
  EXPECT_FALSE(form_.visible);
  EXPECT_TRUE(tray.visible);
  // FakeForm::Close only records the call and does not ask FormCloseQuery. The test asks it itself
  // and expects true this time; without a remembered exit the close-to-tray rule would refuse
  // again and the program could not be ended.
  p_.TrayExit();
  EXPECT_TRUE(form_.closed);
  EXPECT_TRUE(p_.FormCloseQuery());
  p_.CreateTrayIcon();  // at most once
  EXPECT_EQ(tray.creates, 1);
}

TEST_F(ProgObj, TrayPaths) {
  // A desktop without a tray never hides the window behind a missing icon.
  {
    FakeTray tray;
    tray.available = false;
    TOrlProgObj p;
    FakeForm form;
    p.SetForm(&form);
    p.SetTray(&tray);
    // All three ways into the tray are requested together: the -tray parameter, closing and
    // minimizing. As Create returns false, each has to act as if it were switched off, or the user
    // would be left with neither window nor icon.
    p.CommandLineParamsHook = [] { return TStrArray{"-tray"}; };
    p.ProgramFolderInZipHook = [] { return false; };
    p.TrayCloseToTrayIcon = true;
    p.TrayMinimizeToTrayIcon = true;
    p.SetEnableParameterTray(true);
    ASSERT_TRUE(p.StartProgram());
    EXPECT_FALSE(p.TrayIconExists());
    EXPECT_TRUE(p.ShowMainForm());
    EXPECT_TRUE(p.FormCloseQuery());
    form.state = TWindowState::Minimized;
    p.OwnerWindowStateChange();
    EXPECT_TRUE(form.visible);
  }
  // No tray switch: no icon is made.
  {
    FakeTray tray;
    p_.SetTray(&tray);
    ASSERT_TRUE(p_.StartProgram());
    // Create is not even tried, and closing is an ordinary close.
    EXPECT_EQ(tray.creates, 0);
    EXPECT_TRUE(p_.FormCloseQuery());
  }
}

TEST_F(ProgObj, TrayMinimizeRestoreAndSecondStart) {
  struct Row {
    bool alwaysVisible;
    bool visibleAfterRestore;
  };
  // After a restore the icon disappears again unless TrayIconAlwaysVisible is set; in that case it
  // is already there after the start and remains.
  for (const Row r : {Row{false, false}, Row{true, true}}) {
    SCOPED_TRACE(r.alwaysVisible);
    FakeTray tray;
    TOrlProgObj p;
    FakeForm form;
    p.SetForm(&form);
    p.SetTray(&tray);
    p.CommandLineParamsHook = [] { return TStrArray{}; };
    p.ProgramFolderInZipHook = [] { return false; };
    p.TrayMinimizeToTrayIcon = true;
    p.TrayIconAlwaysVisible = r.alwaysVisible;
    ASSERT_TRUE(p.StartProgram());
    EXPECT_EQ(tray.visible, r.alwaysVisible);
    // The notification alone hides nothing; the handler looks at the form's state, which is still
    // Normal here.
    p.OwnerWindowStateChange();  // a normal window stays
    EXPECT_TRUE(form.visible);
    form.state = TWindowState::Minimized;
    p.OwnerWindowStateChange();
    EXPECT_FALSE(form.visible);
    EXPECT_TRUE(tray.visible);
    p.TrayRestore();
    EXPECT_TRUE(form.visible);
    EXPECT_EQ(tray.visible, r.visibleAfterRestore);
    // A second start while the window is only in the tray brings it back.
    form.Hide();
    // Recreates by hand the state "window hidden, icon shown", without going through minimizing.
    tray.visible = true;
    p.NewInstanceNotification();
    EXPECT_TRUE(form.visible);
    EXPECT_EQ(tray.visible, r.visibleAfterRestore);
  }
  // "-tray" with the switch on: only the icon shows, in the language's texts.
  FakeTray tray;
  p_.SetTray(&tray);
  p_.SetEnableParameterTray(true);
  params_ = {"-tray"};
  ASSERT_TRUE(p_.StartProgram());
  EXPECT_FALSE(p_.ShowMainForm());
  EXPECT_TRUE(tray.visible);
  // The icon already exists, so changing the language has to renew its texts.
  p_.SetLanguage(kLangDE);
  EXPECT_EQ(tray.open, SprText(220));
  // Shows that the German text was really loaded; the comparison above would also hold if both
  // sides were still English.
  EXPECT_NE(tray.open, "Open");
}

TEST_F(ProgObj, CommandLineSorting) {
  WriteFile(work_.file("f.txt"), "x");
  mkdir(work_.file("dir").c_str(), 0700);
  WriteFile(work_.file("list.txt"), "x");
  WriteFile(work_.file("empty.txt"), "");
  WriteFile(work_.file("my.QBS"), "[settings]\nwindowsize=1\n");
  // Opening a FIFO for reading normally blocks until somebody writes to it, and nobody does here.
  mkfifo(work_.file("fifo").c_str(), 0600);
  struct Row {
    TStrArray params;
    TStrArray files, folders;
    // Whether OnOpenFiles is called. It is called when at least one file or folder was found, not
    // for action texts or unknown parameters.
    bool event;
    std::string actionText;
  };
  const std::string d = work_.path() + "/";
  // A parameter is an action when its key is "a", optionally with a number, or "al" for a list
  // file; "abc=1" and "alx=1" are neither. The value begins after the first "=", so "a=b=c" gives
  // "b=c". Each action ends with a line break, added after the "x" of list.txt as well. A trailing
  // slash is removed from a folder, except from "/" itself.
  const Row rows[] = {
      {{d + "dir/"}, {}, {d + "dir"}, true, ""},
      {{d + "f.txt", d + "dir"}, {d + "f.txt"}, {d + "dir"}, true, ""},
      {{"x=1"}, {}, {}, false, ""},
      {{"-cl", "other"}, {}, {}, false, ""},
      {{"a=first", "a2=second", "al=" + d + "list.txt"}, {}, {}, false, "first\r\nsecond\r\nx\r\n"},
      {{"abc=1", "alx=1", "a=b=c"}, {}, {}, false, "b=c\r\n"},
      {{"al=" + d + "empty.txt", "al=" + d + "missing.txt"}, {}, {}, false, ""},
      // A FIFO is neither a file nor read as an action list: start-up never hangs.
      {{d + "fifo", "al=" + d + "fifo"}, {}, {}, false, ""},
      {{"/"}, {}, {"/"}, true, ""},
  };
  for (const Row& r : rows) {
    // A new object per row, so that action text collected in one row cannot appear in the next.
    TOrlProgObj p;
    p.SetProgFileExtSettings("qbs");
    bool called = false;
    TStrArray files, folders;
    p.OnOpenFiles = [&](const TStrArray& f, const TStrArray& g) {
      called = true;
      files = f;
      folders = g;
    };
    // False stands for a normal start; the batch tests pass true, which also fills the save target
    // and the file list.
    p.ProcessCommandLine(false, r.params);
    SCOPED_TRACE(r.params.front());
    EXPECT_EQ(called, r.event);
    EXPECT_EQ(files, r.files);
    EXPECT_EQ(folders, r.folders);
    EXPECT_EQ(p.ActionText(), r.actionText);
  }
  // A settings file by its extension in any case, loaded at once.
  TOrlProgObj p;
  p.SetProgFileExtSettings("qbs");
  p.SettingsObj().OnMessage = [](const TSettingsMessage&) {};
  bool loaded = false;
  p.OnSettingsLoad = [&](TConfigSaver&) { loaded = true; };
  p.ProcessCommandLine(false, {d + "my.QBS"});
  EXPECT_TRUE(loaded);
}

// A path on a share whose server stopped answering: the command line is
// taken at once, the path goes on as a file (the list says it did not
// respond), the rest as usual, and an action list there is not waited for.
TEST_F(ProgObj, ACommandLinePathThatDoesNotAnswerGoesOnAsAFile) {
  test::HungMount m;
  QB_REQUIRE_CAPABILITY(m.Ok(), m.Why());
  WriteFile(work_.file("f.txt"), "x");
  TOrlProgObj p;
  TStrArray files, folders;
  p.OnOpenFiles = [&](const TStrArray& f, const TStrArray& g) {
    files = f;
    folders = g;
  };
  // (An action list named on a silent share is waited for with the wait
  // window, which needs the program's window: not asked here.)
  const ScopedFsSilentAfter soon(std::chrono::milliseconds(300));
  // The silent path comes first: f.txt after it must still be sorted normally, and "x=1" still
  // dropped.
  p.ProcessCommandLine(false, {m.File("stathang.txt"), work_.file("f.txt"), "x=1"});
  EXPECT_EQ(files, (TStrArray{m.File("stathang.txt"), work_.file("f.txt")}));
  EXPECT_TRUE(folders.empty());
  EXPECT_EQ(p.ActionText(), "");
  m.Release();
}

TEST_F(ProgObj, ActionListFileAboveTheCapAddsNothing) {
  // One byte more than 1 MiB, 1,048,577 in total. A list above the cap is left out as a whole, not
  // cut to the allowed size.
  WriteFile(work_.file("big.txt"), std::string((1u << 20) + 1, 'x'));
  p_.ProcessCommandLine(false, {"al=" + work_.file("big.txt")});
  EXPECT_EQ(p_.ActionText(), "");
}

TEST_F(ProgObj, BatchParametersFillTheSaveTarget) {
  WriteFile(work_.file("loaded.qbs"), "[settings]\nwindowsize=1\n");
  struct Row {
    TStrArray params;
    std::string folder, name, format;
    bool open, del;
  };
  const std::string loaded = work_.file("loaded.qbs");
  // Without a loaded settings file, values that are not given become "<keep>" and replace the
  // presets; an empty "save-name=" counts as not given. save-ext takes effect only when
  // save-format is "keep", so csv wins over txt. Spaces around " /out " are removed. A switch
  // needs exactly "1": delfile=true leaves deleting off.
  const Row rows[] = {
      {{"save-name="}, "<keep>", "<keep>", "<keep>", false, false},
      {{"save-format=keep", "save-ext=txt"}, "<keep>", "<keep>", "txt", false, false},
      {{"save-format=csv", "save-ext=txt"}, "<keep>", "<keep>", "csv", false, false},
      {{"save-folder= /out ", "openfile=1", "delfile=true"}, "/out", "<keep>", "<keep>", true,
       false},
      // A loaded settings file keeps what the command line does not give.
      {{loaded, "save-name=n"}, "preset", "n", "preset-format", false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.params.back());
    TSaveSettingsContainerModel target;
    // Presets unlike "<keep>" show whether a value was replaced or left alone. ValName has none,
    // as the row that keeps the presets gives a name.
    target.ValFolder = "preset";
    target.ValFormat = "preset-format";
    p_.BatchSaveContainer = &target;
    p_.ProcessCommandLine(true, r.params);
    EXPECT_EQ(target.ValFolder, r.folder);
    EXPECT_EQ(target.ValName, r.name);
    EXPECT_EQ(target.ValFormat, r.format);
    EXPECT_EQ(target.OptOpenFileAfterCreating, r.open);
    EXPECT_EQ(target.OptDeleteOriginalFile, r.del);
  }
}

TEST_F(ProgObj, WindowSizeLoadWithinTheScreen) {
  struct Row {
    const char* ini;
    // screen is the primary one, screens lists all monitors; a stored position may lie on one of
    // the others.
    TWindowRect screen;
    std::vector<TWindowRect> screens;
    TWindowRect expected;
    bool maximized;
  };
  const TWindowRect small{0, 0, 1024, 768};
  const TWindowRect wide{0, 0, 1920, 1080};
  // Keys that are missing leave the form's value as it is. With maximized=1 the stored top=30 is
  // not applied. A left edge of -5000 is on no screen and becomes 0, while -1500 is kept when a
  // second screen covers -1920 to 0. Width 0 rises to the form's minimum of 200, and height 5000
  // falls to the screen's 768.
  const Row rows[] = {
      // top 1000 on a 1024-high screen is ignored (1024 is not above 1050).
      {"top=1000\nleft=100\n", {0, 0, 1920, 1024}, {{0, 0, 1920, 1024}}, {100, 20, 800, 600}, false},
      {"top=30\nleft=100\nwidth=700\nheight=500\n", wide, {wide}, {100, 30, 700, 500}, false},
      {"maximized=1\ntop=30\n", small, {small}, {10, 20, 800, 600}, true},
      // A monitor that is gone: the window comes back onto the screen.
      {"top=100\nleft=-5000\nwidth=700\nheight=500\n", small, {small}, {0, 100, 700, 500}, false},
      // Unusable sizes are clamped to the minimum and the screen.
      {"width=0\nheight=5000\n", small, {small}, {10, 20, 200, 768}, false},
      // A second screen to the left keeps its window.
      {"top=100\nleft=-1500\n", small, {small, {-1920, 0, 1920, 1080}}, {-1500, 100, 800, 600}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ini);
    FakeForm form;
    form.screen = r.screen;
    form.screens = r.screens;
    p_.SetForm(&form);
    TConfigSaver doc;
    doc.LoadFromText(std::string("[windowsize]\n") + r.ini);
    p_.LoadWindowSize(doc);
    EXPECT_EQ(form.state == TWindowState::Maximized, r.maximized);
    EXPECT_EQ(form.geometry, r.expected);
  }
  // The forms of the loop no longer exist, so p_ must not keep the address of the last one.
  p_.SetForm(&form_);
}

TEST_F(ProgObj, WindowSizeSaveAndMaximizeIfTooBig) {
  TConfigSaver doc;
  p_.SaveWindowSize(doc);
  std::string unused;
  // For a window in normal state the key is left out altogether, which TryReadString can tell from
  // an empty value. A minimized window writes "0", so the next start does not bring it up
  // maximized.
  EXPECT_FALSE(doc.TryReadString("windowsize", "maximized", unused));
  EXPECT_EQ(doc.ReadString("windowsize", "width", ""), "800");
  form_.state = TWindowState::Minimized;
  TConfigSaver doc2;
  p_.SaveWindowSize(doc2);
  EXPECT_EQ(doc2.ReadString("windowsize", "maximized", ""), "0");

  struct Row {
    std::int32_t width, height;
    bool maximized;
  };
  // Measured against the fake's 1024 x 768 screen, one dimension is enough: 1000 wide or 720 high
  // maximizes the window, while 900 x 700 stays.
  for (const Row& r : {Row{1000, 700, true}, Row{900, 700, false}, Row{900, 720, true}}) {
    FakeForm form;
    form.geometry = {0, 0, r.width, r.height};
    p_.SetForm(&form);
    p_.MaximizeIfTooBig();
    EXPECT_EQ(form.state == TWindowState::Maximized, r.maximized) << r.width << "x" << r.height;
  }
  p_.SetForm(&form_);
}

TEST_F(ProgObj, MenusOfTheShippedMainWindow) {
  // Six tabs become m_settings_tab0 to m_settings_tab5, ahead of the fixed entries. They have to
  // be added before StartProgram, which builds the menus.
  for (int i = 0; i < 6; ++i) p_.SettingsObj().AddCustomTab(kProgramTextBase + i, "tab");
  p_.SettingsTabAutoStart = true;
  ASSERT_TRUE(p_.StartProgram());
  EXPECT_EQ(form_.SubItemNames("m_settings"),
            (std::vector<std::string>{
                "m_settings_tab0", "m_settings_tab1", "m_settings_tab2", "m_settings_tab3",
                "m_settings_tab4", "m_settings_tab5", "m_settings_divider1",
                "m_settings_systemintegeration", "m_settings_fileassociations",
                "m_settings_divider2", "m_settings_language", "m_settings_divider3",
                "m_settings_save", "m_settings_reset"}));
  EXPECT_EQ(form_.SubItemNames("m_info"),
            (std::vector<std::string>{"m_info0", "m_info1", "m_info2", "m_info3", "m_info4",
                                      "m_info5", "m_info6"}));
  EXPECT_TRUE(form_.Item("m_info0")->ShortcutF1);
  // The tag is the number of the information tab, the same 5005 that InfoDialogTabContent takes.
  EXPECT_EQ(form_.Item("m_info5")->Tag, 5005);
  // In menu captions a single "&" marks the shortcut letter, so it is doubled to be shown as a
  // character.
  EXPECT_EQ(form_.captions["m_info"], "Info && Help");
  EXPECT_EQ(form_.captions["m_settings_save"], "Save or Load Settings...");
  // A second build adds nothing.
  const std::size_t count = form_.items.size();
  // StartProgram has already built the menus, so this call meets existing items and must leave
  // them as they are.
  p_.BuildMenus();
  EXPECT_EQ(form_.items.size(), count);
  // Captions follow the language.
  p_.SetLanguage(kLangDE);
  EXPECT_EQ(form_.captions["m_settings"], SprText(11));
  // Guards against a text table that never left English, with which the line above would pass too.
  EXPECT_NE(form_.captions["m_settings"], "Settings");
}

TEST_F(ProgObj, MenusWithoutLanguagePage) {
  p_.SettingsObj().AddCustomTab(kProgramTextBase, "tab");
  // The language entry and the divider in front of it go together; otherwise two dividers would
  // follow each other. BuildMenus is called directly here, as the menus do not need a full start.
  p_.SetSettingsTabLanguage(false);
  p_.BuildMenus();
  EXPECT_EQ(form_.SubItemNames("m_settings"),
            (std::vector<std::string>{"m_settings_tab0", "m_settings_systemintegeration",
                                      "m_settings_fileassociations", "m_settings_divider3",
                                      "m_settings_save", "m_settings_reset"}));
}

TEST_F(ProgObj, ProfilesMenuCarriesTheNameAsData) {
  ASSERT_TRUE(p_.StartProgram());
  // With no profile saved there is nothing to separate, so the divider is missing too.
  EXPECT_FALSE(form_.HasMenuItem("m_settings_profiles_divider"));
  // The profile's name is the file name without its extension. The "&" is there on purpose: it
  // makes caption and name differ.
  WriteFile(UserFolder() + "Tom & Jerry.qbs", "[settings]\nwindowsize=1\n");
  p_.SOProfilesChange();
  ASSERT_TRUE(form_.HasMenuItem("m_settings_profiles_0"));
  EXPECT_EQ(form_.SubItemNames("m_settings").back(), "m_settings_profiles_0");
  // Data holds the real name and the caption the doubled "&". A click has to load by Data, since a
  // file called "Tom && Jerry.qbs" does not exist.
  EXPECT_EQ(form_.Item("m_settings_profiles_0")->Data, "Tom & Jerry");
  EXPECT_EQ(form_.captions["m_settings_profiles_0"], "Tom && Jerry");
  bool loaded = false;
  p_.OnSettingsLoad = [&](TConfigSaver&) { loaded = true; };
  p_.MenuItemClick(*form_.Item("m_settings_profiles_0"));
  EXPECT_TRUE(loaded);
  // Rebuilt, not doubled.
  p_.SOProfilesChange();
  // A rebuild that only added items would leave m_settings_profiles_0 in the menu twice and give
  // more than nine entries.
  EXPECT_EQ(form_.SubItemNames("m_settings").size(), 9u);
}

TEST_F(ProgObj, TitleInGermanUsesTheGermanName) {
  p_.ProgNameDE = "Quillwerk";
  p_.SetLanguage(kLangDE);
  EXPECT_EQ(form_.caption, "Quillwerk");
  // The German name applies to German alone; switching back must restore the ordinary name.
  p_.SetLanguage(kLangEN);
  EXPECT_EQ(form_.caption, "Quillbox");
  p_.SetLanguage(kLangAR);
  EXPECT_EQ(form_.rtlLanguage, kLangAR);
}

// The information dialog as a record of what it was given.
class FakeInfoDialog : public TInfoDialogPort {
 public:
  std::int32_t language = -1;
  // The five values joined with "|", so one comparison covers both their content and their order.
  std::string progInfo;
  TIntArray helpTexts;
  TColor colorLinks = 0;
  void SetLanguage(std::int32_t l) override { language = l; }
  void SetProgInfo(const std::string& id, const std::string& year, const std::string& compYear,
                   const std::string& version, const std::string& yymmdd) override {
    progInfo = id + "|" + year + "|" + compYear + "|" + version + "|" + yymmdd;
  }
  void SetInfoThanks(const TStrArray&) override {}
  void SetColorLinks(TColor c) override { colorLinks = c; }
  void SetHelpTexts(const TIntArray& ids) override { helpTexts = ids; }
  void ShowDialog(std::int32_t) override {}
};

TEST_F(ProgObj, IdentityReachesSettingsObjectAndInformationDialog) {
  FakeInfoDialog info;
  p_.SetInfoDialog(&info);
  p_.ProgNameDE = "Quillwerk";
  p_.ProgYear = "2009";
  p_.ColorLinks = 0x03764E;
  // nullopt leaves a place empty and is skipped, while 0 is a valid number: the result is the ids
  // of 2 and 0, in that order. They reach the dialog at once, before the program is started.
  p_.Declarer().SetHelpTexts(2, std::nullopt, 0);
  EXPECT_EQ(info.helpTexts, (TIntArray{ProgTextID(2), ProgTextID(0)}));
  // ProgID, ProgNameDE, ProgYear and ColorLinks are plain fields, so assigning them tells nobody.
  // The start passes them on to the settings object and the dialog, together with the year and
  // version taken from the build date.
  ASSERT_TRUE(p_.StartProgram());
  const TSettingsObj& so = p_.SettingsObj();
  EXPECT_EQ(so.ProgID, "QB");
  EXPECT_EQ(so.ProgNameDE, "Quillwerk");
  EXPECT_EQ(so.ProgVersionAsYYMMDD, "220523");
  EXPECT_EQ(so.ColorLinks, TColor{0x03764E});
  EXPECT_EQ(info.progInfo, "QB|2009|2022|22.5.23|220523");
  EXPECT_EQ(info.colorLinks, TColor{0x03764E});
  EXPECT_EQ(info.helpTexts, (TIntArray{ProgTextID(2), ProgTextID(0)}));
}

TEST_F(ProgObj, StartBuildsEveryRegisteredSettingsContainerOnce) {
  TSettingsContainerSprModel a, b, built;
  // Already marked as built, and registered between the other two, so it has to be skipped without
  // ending the pass over the list.
  built.MarkControlsBuilt();
  for (TSettingsContainerSprModel* c : {&a, &built, &b}) p_.Declarer().RegisterSettingsContainer(c);
  std::vector<TSettingsContainerSprModel*> asked;
  p_.SettingsObj().BuildContainerControls = [&](TSettingsContainerSprModel& c) {
    asked.push_back(&c);
    // This mark is what keeps the second BuildSettingsContainers call from asking for the same
    // container again.
    c.MarkControlsBuilt();
  };
  ASSERT_TRUE(p_.StartProgram());
  EXPECT_EQ(asked, (std::vector<TSettingsContainerSprModel*>{&a, &b}));
  p_.SettingsObj().BuildSettingsContainers();
  EXPECT_EQ(asked.size(), 2u);
}

// A file list as a record of what batch mode asked of it.
class FakeBatchList : public TBatchFileList {
 public:
  std::vector<std::string> log;
  // The options of the last SetSearchOptions call; they keep their defaults when the command line
  // names files alone.
  TBatchSearchOptions options;
  void SetReadingThreadsEnabled(bool e) override { log.push_back(e ? "threads on" : "threads off"); }
  void SetSearchFeedback(bool p, bool i) override {
    log.push_back(std::string("feedback ") + (p ? "1" : "0") + (i ? "1" : "0"));
  }
  void AddFile(const std::string& path) override { log.push_back("file " + path); }
  void SetSearchOptions(const TBatchSearchOptions& o) override {
    options = o;
    log.push_back("options");
  }
  void AddFolder(const std::string& f) override { log.push_back("folder " + f); }
};

TEST_F(ProgObj, BatchFillsTheFileList) {
  WriteFile(work_.file("f.txt"), "x");
  mkdir(work_.file("dir").c_str(), 0700);
  const std::string f = work_.file("f.txt"), dir = work_.file("dir");
  struct Row {
    TStrArray params;
    std::vector<std::string> log;
    TBatchSearchOptions options;
  };
  TBatchSearchOptions filtered;
  filtered.NamePattern = "*.a";
  filtered.Extensions = {"txt", "csv"};
  filtered.NameRegex = true;
  filtered.SearchSubDirectories = false;
  filtered.AddHiddenFiles = false;  // only "1" is on
  filtered.SaveBaseDir = true;
  // The order matters: feedback goes off first, then files are added, and the search options are
  // set before the folder that is searched with them. "txt--csv" is split at "-" and its empty
  // middle part dropped, giving txt and csv. The spaces around "*.a" are trimmed.
  const Row rows[] = {
      // Files alone: no search options, no folder search.
      {{f}, {"feedback 00", "file " + f}, {}},
      {{f, dir}, {"feedback 00", "file " + f, "options", "folder " + dir}, {}},
      {{dir, "filter-name= *.a ", "filter-ext=txt--csv", "filter-name-regex=1",
        "search-subdirs=0", "filter-hiddenfiles=true", "keep-subdirs=1"},
       {"feedback 00", "options", "folder " + dir},
       filtered},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.params.front());
    FakeBatchList list;
    p_.BatchFileListView = &list;
    p_.ProcessCommandLine(true, r.params);
    EXPECT_EQ(list.log, r.log);
    EXPECT_EQ(list.options.NamePattern, r.options.NamePattern);
    EXPECT_EQ(list.options.Extensions, r.options.Extensions);
    EXPECT_EQ(list.options.NameRegex, r.options.NameRegex);
    EXPECT_EQ(list.options.NameMatchCase, r.options.NameMatchCase);
    EXPECT_EQ(list.options.SearchSubDirectories, r.options.SearchSubDirectories);
    EXPECT_EQ(list.options.AddHiddenFiles, r.options.AddHiddenFiles);
    EXPECT_EQ(list.options.SaveBaseDir, r.options.SaveBaseDir);
  }
  // The batch start switches the list's reading threads off before anything.
  FakeBatchList list;
  p_.BatchFileListView = &list;
  // Calling ProcessCommandLine alone, as in the rows above, logs no "threads off"; that step
  // belongs to the batch start and has to precede the first file.
  p_.EnableBatchProcessor = true;
  params_ = {"-batch", f};
  EXPECT_FALSE(p_.StartProgram());
  ASSERT_FALSE(list.log.empty());
  EXPECT_EQ(list.log.front(), "threads off");
}

TEST_F(ProgObj, BatchDeletesOnlyProcessedSourcesItWasGiven) {
  const std::string d = work_.path() + "/";
  mkdir((d + "in").c_str(), 0700);
  mkdir((d + "in/sub").c_str(), 0700);
  mkdir((d + "out").c_str(), 0700);
  for (const char* name : {"given.txt", "in/sub/found.txt", "in/unprocessed.txt", "out/other.txt",
                           "out/target.txt"})
    WriteFile(d + name, "x");
  // A link inside a searched folder to a file outside it.
  ASSERT_EQ(symlink((d + "out/target.txt").c_str(), (d + "in/link.txt").c_str()), 0);
  std::vector<std::string> log;
  p_.OnBatchProcess = [&](const TStrArray& files, const TStrArray& folders, const TStrArray&,
                          TKeyValueArrayObj&) {
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(folders.size(), 1u);
    // The guard already knows the sources from the command line: given.txt as a file and in/ as a
    // folder with everything below it. The handler adds which paths were processed, and a path
    // needs both to be deleted.
    TBatchSourceGuard& g = p_.BatchSources();
    g.Log = [&](const std::string& line) { log.push_back(line); };
    // Of the six paths two are deleted. out/other.txt was not given, in/link.txt is a link and
    // "in" is a folder. The spelling with ".." leads to in/sub/found.txt again, which must not be
    // counted twice.
    for (const char* name : {"given.txt", "in/sub/found.txt", "out/other.txt", "in/link.txt",
                             "in/../in/sub/../sub/found.txt", "in"})
      g.MarkProcessed(d + name);
    EXPECT_EQ(g.DeleteProcessedSources(), 2);
  };
  // delfile=1 is what asks for the deletion. in/unprocessed.txt lies in the given folder but is
  // never marked, so it has to survive.
  p_.ProcessCommandLine(true, {d + "given.txt", d + "in/", "delfile=1"});
  auto exists = [&](const char* name) { return access((d + name).c_str(), F_OK) == 0; };
  EXPECT_FALSE(exists("given.txt"));
  EXPECT_FALSE(exists("in/sub/found.txt"));
  EXPECT_TRUE(exists("in/unprocessed.txt"));  // not processed
  EXPECT_TRUE(exists("out/other.txt"));       // outside what was given
  EXPECT_TRUE(exists("out/target.txt"));      // reached only through a link
  EXPECT_TRUE(exists("in/link.txt"));
  EXPECT_TRUE(exists("in"));
  // One "deleted " line per removed file, matching the count returned by DeleteProcessedSources;
  // the log may hold other lines as well.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.starts_with("deleted "); }),
            2);
}

}  // namespace
}  // namespace qb
