// The frame of the main window as a user meets it: the save dialog in the
// program's language, the messages of the settings files, the splash screen
// and the information dialog's header, the version, the split between list
// and preview, the help link, the paths of the command line and the icon.
// Unlike the other window tests, the dialogs here are the real ones,
// answered by keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QIconEngine>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResource>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/prog.h"
#include "app/storageformats.h"
#include "app/version.h"
#include "controls/collapsiblesplitterpanel.h"
#include "controls/filedialog.h"
#include "controls/rawpanel.h"
#include "controls/htmlpanel.h"
#include "core/basic.h"
#include "core/config.h"
#include "core/docini.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/info_dialog.h"
#include "framework/qt/packed_picture.h"
#include "framework/qt/prog_obj_mainwindow.h"
#include "framework/qt/settings_window.h"
#include "framework/qt/splash_screen.h"
#include "framework/settings_object.h"
#include "platform/qt/desktop.h"
#include "tests/app/app_env.h"
#include "tests/app/window_drivers.h"
#include "tests/support/counting_icon.h"
#include "tests/support/fs_standins.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"
#include "texts/placeholders.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::AppEnv;
using test::Q;
using test::S;
using test::TempDir;

namespace fs = std::filesystem;

// Runs act on the next modal window (other than skip) once it is there,
// polled as a user waits for a dialog to appear.
void OnNextModal(std::function<void(QWidget*)> act, QWidget* skip = nullptr) {
  test::WhenModal("the next dialog", std::move(act), [skip](QWidget* w) { return w != skip; });
}

// The next message box: its text recorded, then OK clicked.
void ReadMessageAndClickOk(std::vector<std::string>& texts, QWidget* skip = nullptr) {
  const auto read = [&texts](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) {
      texts.push_back("<not a message box: " + S(w->metaObject()->className()) + ">");
      w->close();
      return;
    }
    texts.push_back(S(box->text()));
    QTest::keyClick(box, Qt::Key_Return);
  };
  OnNextModal(read, skip);
}

class ProgFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AppEnv::Isolate(); }
  void SetUp() override { AppEnv::ClearSettings(); }
  void TearDown() override {
    Tprog::SplashAtStart = false;
    AppEnv::ClearSettings();
    if (TSplashScreen* s = CurrentSplashScreen()) s->close();
    QTest::qWait(1);
  }
  static std::string StartFile() { return AppEnv::SettingsFolder() + "start.qbs"; }
  static void WriteStartFile(const std::string& text) {
    fs::create_directories(AppEnv::SettingsFolder());
    test::WriteFile(StartFile(), text);
  }
  // The start's message for one refused value at line n, shown as written.
  static std::string RefusedMessage(int n, const std::string& shown) {
    return SprText(kTextValuesRefused) + "\n\n" + StartFile() + "\n" +
           FillPlaceholders(SprText(kTextSettingsLine), {{"<X>", std::to_string(n)}}) + " \"" + shown + "\"";
  }
  // The settings menu's entry of a profile, once the folders' listing
  // (asked on a worker) has filled the menu; null when it never comes.
  static QAction* ProfileEntry(Tprog& w, const std::string& name) {
    QAction* entry = nullptr;
    test::WaitForQt([&] {
      for (QAction* a : w.m_settings->actions())
        if (S(a->text()) == name) entry = a;
      return entry != nullptr;
    });
    return entry;
  }
};

// ---- 1. The save dialog -------------------------------------------------------------

// Saving as XLSX over an existing file through the real dialog, in English
// and German: the title, the filter and the overwrite question come from
// the program's texts; No keeps the old file, Yes writes the new one.
TEST_F(ProgFrame, SaveDialogSpeaksTheProgramsLanguage) {
  TempDir dir;
  test::WriteFile(dir.file("a.txt"), "a");
  for (int language : {kLangEN, kLangDE}) {
    SCOPED_TRACE(language);
    Tprog w;
    std::vector<std::string> opened, errors;
    w.Dialogs.OpenDocument = [&](const std::string& p, const std::function<void()>&) {
      opened.push_back(p);
    };
    w.Dialogs.ShowError = [&](const std::string& t) { errors.push_back(t); };
    w.SP->SOLanguageChange(language);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
    test::Drop(w, {dir.file("a.txt")});
    test::ChooseFormat(w, sfXLSX);
    const std::string target = dir.file(language == kLangEN ? "english.xlsx" : "deutsch.xlsx");
    test::WriteFile(target, "old");
    for (bool overwrite : {false, true}) {
      SCOPED_TRACE(overwrite);
      QString title, filter, question, directory, proposed;
      // The folder of the last save, where the dialog opens.
      w.InitialDirSave = dir.path();
      OnNextModal([&](QWidget* m) {
        auto* dlg = qobject_cast<TFileDialog*>(m);
        ASSERT_NE(dlg, nullptr) << m->metaObject()->className();
        title = dlg->windowTitle();
        filter = dlg->NameFilters().join("|");
        directory = Q(dlg->Folder());
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        proposed = edit->text();
        // The name without extension: the dialog adds it.
        edit->selectAll();
        QTest::keyClicks(edit, Q(fs::path(target).stem().string()));
        OnNextModal(
            [&, overwrite](QWidget* ask) {
              auto* box = qobject_cast<QMessageBox*>(ask);
              question = box ? box->text() : QString();
              EXPECT_EQ(S(ask->windowTitle()), SprText(2));
              auto* button = ask->findChild<QPushButton*>(overwrite ? "yes" : "no");
              if (!button) {
                ask->close();
                return;
              }
              QTest::mouseClick(button, Qt::LeftButton);
            },
            dlg);
        QTest::keyClick(edit, Qt::Key_Return);
        // No keeps the dialog open for another name: the user cancels.
        if (dlg->isVisible()) QTest::keyClick(edit, Qt::Key_Escape);
      });
      QTest::mouseClick(w.bt_save, Qt::LeftButton);
      EXPECT_EQ(S(title), SprText(201) + " XLSX-" + SprText(9));
      EXPECT_EQ(S(filter), "XLSX-" + SprText(10) + " (*.xlsx)");
      EXPECT_EQ(S(directory), dir.path());
      EXPECT_EQ(S(proposed).rfind(ProposedFileName(sfXLSX, SprText(251)), 0), 0u) << S(proposed);
      EXPECT_EQ(S(question), SprText(160) + "\n\n" + target + "\n\n" + SprText(162));
      EXPECT_TRUE(errors.empty());
      const std::string bytes = test::ReadFile(target);
      if (overwrite) {
        EXPECT_EQ(bytes.substr(0, 2), "PK");
        EXPECT_EQ(w.InitialDirSave, dir.path());
      } else {
        EXPECT_EQ(bytes, "old");
      }
    }
  }
}

// ---- 2. Messages of the settings files -----------------------------------------------

// The settings window's save page as the user works it: loading the start
// file when there is none, a profile name with a folder in it, and one that
// only Windows would refuse.
TEST_F(ProgFrame, SettingsPageSaysWhatHappened) {
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  w.SP->ShowSettingsDialogHook(7002);
  TSOWindow* window = SettingsWindowOf(w.SP->SettingsObj());
  ASSERT_NE(window, nullptr);
  auto button = [&](const char* name) {
    auto* b = window->findChild<QPushButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
  };
  std::vector<std::string> texts;
  ReadMessageAndClickOk(texts);
  QTest::mouseClick(button("bt_save_load_start"), Qt::LeftButton);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], SprText(791));

  // What the name box still holds after the message; a box left open is
  // then cancelled.
  std::string kept;
  const auto saveProfile = [&](const std::string& name) {
    texts.clear();
    kept.clear();
    OnNextModal([&texts, &kept, name](QWidget* input) {
      auto* edit = input->findChild<QLineEdit*>(QStringLiteral("edit"));
      ASSERT_NE(edit, nullptr);
      QTest::keyClicks(edit, Q(name));
      ReadMessageAndClickOk(texts, input);
      QTest::keyClick(edit, Qt::Key_Return);
      if (!input->isVisible()) return;
      kept = S(edit->text());
      QTest::keyClick(edit, Qt::Key_Escape);
    });
    QTest::mouseClick(button("bt_save_save_profile"), Qt::LeftButton);
  };
  // A refused name is told by the rule it breaks, in the window's language,
  // and stays in the box to be mended.
  saveProfile("a/b");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], SprText(kTextNameHasSlash));
  EXPECT_EQ(kept, "a/b");
  EXPECT_FALSE(fs::exists(AppEnv::SettingsFolder() + "a"));
  w.SP->SOLanguageChange(kLangDE);
  saveProfile(".hidden");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Der Name darf nicht mit einem Punkt beginnen.");
  EXPECT_EQ(kept, ".hidden");
  EXPECT_FALSE(fs::exists(AppEnv::SettingsFolder() + ".hidden.qbs"));
  w.SP->SOLanguageChange(kLangEN);

  const std::string name = "Mein Profil, \"eins\"";
  saveProfile(name);
  EXPECT_EQ(kept, "");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], SprText(181));
  EXPECT_TRUE(fs::exists(AppEnv::SettingsFolder() + name + ".qbs"));
  // It is listed under the settings menu and loads from there.
  QAction* entry = ProfileEntry(w, name);
  ASSERT_NE(entry, nullptr);
  texts.clear();
  ReadMessageAndClickOk(texts);
  entry->trigger();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], SprText(182));
  window->close();
}

// Every message box that shows while it lives: its text recorded, OK
// pressed, and whether the splash screen was still up at that moment.
class MessageWatch {
 public:
  MessageWatch() {
    test::GuardModal("the messages of the start");
    Poll(alive_, this);
  }
  ~MessageWatch() { *alive_ = false; }
  std::vector<std::string> Texts;
  std::vector<std::string> Titles;
  int UnderSplash = 0;

 private:
  static void Poll(std::shared_ptr<bool> alive, MessageWatch* self) {
    QTimer::singleShot(10, [alive, self] {
      if (!*alive) return;
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          box && box->isVisible()) {
        self->Texts.push_back(S(box->text()));
        self->Titles.push_back(S(box->windowTitle()));
        if (TSplashScreen* s = CurrentSplashScreen(); s && s->isVisible()) ++self->UnderSplash;
        QTest::keyClick(box, Qt::Key_Return);
      }
      Poll(alive, self);
    });
  }
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The start file as the program writes it with the Path column on and the
// CSV format chosen.
std::string WrittenStartFile() {
  std::string text;
  {
    Tprog w;
    w.cb_storageformat->SetSelectedIntId(sfCSV);
    w.SP->SettingsObj().SaveSettings(1, w.SP->SettingsObj().StartFileName(), false);
    text = test::ReadFile(AppEnv::SettingsFolder() + "start.qbs");
  }
  AppEnv::ClearSettings();
  return text;
}

bool HasColumn(Tprog& w, TFileListViewColumnType type) {
  for (const auto& c : w.List().Options().ExportColumns)
    if (c.ColumnType == type) return true;
  return false;
}

// A damaged start file is named at start; the program runs on its
// defaults and leaves the file as it was. Damaged: pure garbage, and lines
// that are neither a header, key=value, a comment nor blank, even when a
// section stands among them (a cut or overwritten file).
TEST_F(ProgFrame, DamagedStartFileIsReportedAndKept) {
  const std::string written = WrittenStartFile();
  ASSERT_NE(written.find("[column_path]"), std::string::npos);
  std::string random(3000, '\0');
  std::mt19937 rng(61);
  for (char& c : random) c = static_cast<char>(rng());
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"garbage", std::string("\x00\x01\x02 not settings", 16)},
      {"random bytes, then a section", random + "\n[main]\n"},
      {"random bytes, then a section with a key", random + "\n[main]\nstorage_format=csv\n"},
      {"cut in the middle", written.substr(0, written.find("[column_path]") + 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStartFile(c.text);
    MessageWatch messages;
    {
      Tprog w;
      ASSERT_EQ(messages.Texts.size(), 1u);
      EXPECT_EQ(messages.Texts[0].rfind(SprText(150) + "\n\n" + StartFile() + "\n", 0), 0u) << messages.Texts[0];
      EXPECT_EQ(w.StorageFormat, sfTXT);
      EXPECT_TRUE(w.cb_files->isChecked());
      EXPECT_TRUE(HasColumn(w, flvColPath));
      w.close();
    }
    EXPECT_TRUE(test::SameLines(test::ReadFile(StartFile()), c.text));
    AppEnv::ClearSettings();
  }
}

// The same damage in a file named on the command line and in a profile
// taken from the menu: named, nothing of it applied, the file kept.
TEST_F(ProgFrame, DamagedProfileIsReportedAndKept) {
  TempDir dir;
  const std::string damaged = "[main]\nstorage_format=csv\n[colu";
  test::WriteFile(dir.file("cut.qbs"), damaged);
  Tprog::CommandLineHook = [&] { return TStrArray{dir.file("cut.qbs")}; };
  MessageWatch messages;
  {
    Tprog w;
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0].rfind(SprText(150) + "\n\n" + dir.file("cut.qbs") + "\n", 0), 0u);
    EXPECT_EQ(w.StorageFormat, sfTXT);
  }
  Tprog::CommandLineHook = [] { return TStrArray{}; };
  const std::string profile = AppEnv::SettingsFolder() + "cut.qbs";
  fs::create_directories(AppEnv::SettingsFolder());
  test::WriteFile(profile, damaged);
  messages.Texts.clear();
  Tprog w;
  EXPECT_TRUE(messages.Texts.empty());
  QAction* entry = ProfileEntry(w, "cut");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_EQ(messages.Texts[0].rfind(SprText(150) + "\n\n" + profile + "\n", 0), 0u);
  EXPECT_EQ(w.StorageFormat, sfTXT);
  EXPECT_EQ(test::ReadFile(profile), damaged);
}

// What the program wrote, and a hand-written file of valid lines with only
// some sections, load without a word; a column section the file lacks is a
// column switched off.
TEST_F(ProgFrame, WellFormedStartFilesLoadQuietly) {
  const struct {
    const char* name;
    std::string text;
    bool path;           // the Path column on
    bool named = false;  // lines of words, named as not kept
  } cases[] = {
      {"written by the program", WrittenStartFile(), true},
      {"hand-written", "# mine\n\n[main]\nstorage_format=" + std::string(StorageFormatInfo(sfCSV).StrId) + "\n",
       false},
      // Words, one character, a header with a note after it, "=x" and an
      // indented line: comments to the INI form.
      {"hand-written, with lines the INI form takes for comments",
       "[settings]\nautosave=1\n[main]\nmy profile for work\nx\n[main] ; comment\n=x\n  indented\n"
       "storage_format=" + std::string(StorageFormatInfo(sfCSV).StrId) + "\n",
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStartFile(c.text);
    MessageWatch messages;
    Tprog w;
    ASSERT_EQ(messages.Texts.size(), c.named ? 1u : 0u) << (messages.Texts.empty() ? "" : messages.Texts[0]);
    if (c.named) {
      EXPECT_EQ(messages.Texts[0].rfind(SprText(kTextLinesNotUsed), 0), 0u);
    }
    EXPECT_EQ(w.StorageFormat, sfCSV);
    EXPECT_EQ(HasColumn(w, flvColPath), c.path);
  }
}

// Every form the window writes its start file in loads at the next start
// without a word: every value or only the changed ones, with the window's
// size or without, every column and panel on and open or the defaults.
TEST_F(ProgFrame, EveryWrittenFormLoadsQuietly) {
  for (bool onlyChanged : {false, true}) {
    for (bool windowSize : {false, true}) {
      for (bool everyTab : {false, true}) {
        SCOPED_TRACE(std::string(onlyChanged ? "changed values" : "every value") +
                     (windowSize ? ", window size" : "") + (everyTab ? ", every tab on" : ""));
        std::string written;
        {
          Tprog w;
          TSettingsObj& so = w.SP->SettingsObj();
          so.SaveNoDefaultValues = onlyChanged;
          so.SetSaveWindowSize(windowSize);
          so.SetAutoSaveOnExit(true);
          w.cb_storageformat->SetSelectedIntId(sfCSV);
          if (everyTab) {
            for (std::int32_t t = 0; t < w.SC->Model().TabCount(); ++t) {
              w.SC->Model().SetTabActive(t, true);
              w.SC->Model().SetTabOpen(t, true);
            }
          }
          ASSERT_TRUE(so.SaveSettings(1, so.StartFileName(), false));
          written = test::ReadFile(StartFile());
        }
        MessageWatch messages;
        Tprog w;
        EXPECT_TRUE(messages.Texts.empty()) << messages.Texts[0] << "\n" << written;
        EXPECT_EQ(w.StorageFormat, sfCSV);
        AppEnv::ClearSettings();
      }
    }
  }
}

// A value of the wrong form takes its default and is named under its own
// reason; the rest of the file is in place.
TEST_F(ProgFrame, RefusedValueIsNamedAndTheRestLoads) {
  // The blanks after a value are shown; those after a choice are not read.
  WriteStartFile("[settings]\nautosave=on   \n[main]\nstorage_format=" +
                 std::string(StorageFormatInfo(sfCSV).StrId) + "   \n");
  MessageWatch messages;
  Tprog w;
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_EQ(messages.Texts[0], RefusedMessage(2, "autosave=on\u2423\u2423\u2423"));
  EXPECT_EQ(w.StorageFormat, sfCSV);
}

// Start files in the forms people write them, read by the window's own
// start: each loads with its values in effect, or the one message names the
// line as written and why, and the window runs on its defaults.
TEST_F(ProgFrame, HandWrittenStartFilesAtStart) {
  const std::string csv = StorageFormatInfo(sfCSV).StrId;
  const auto line = [](int n, const std::string& shown) {
    return "\n" + FillPlaceholders(SprText(kTextSettingsLine), {{"<X>", std::to_string(n)}}) + " " + shown;
  };
  const std::string failed = SprText(150) + "\n\n" + StartFile();
  const std::string notUsed = SprText(kTextLinesNotUsed) + "\n\n" + StartFile();
  const struct {
    const char* name;
    std::string text;
    std::string message;  // "" for none
    // The file's keys took effect: CSV, and the columns it lacks are off.
    // Else the defaults: TXT, the Path column on.
    bool applied;
    bool autosave;
    std::string folder;  // the save dialog's folder ("" unchecked)
  } cases[] = {
      {"a BOM", "\xEF\xBB\xBF[main]\nstorage_format=" + csv + "\n", "", true, false, ""},
      {"CRLF", "[main]\r\nstorage_format=" + csv + "\r\n[settings]\r\nautosave=1\r\n", "", true, true, ""},
      {"key = value", "[main]\n  storage_format = " + csv + "\ninitialdir_save =  /my  dir \n[settings]\nautosave = 1\n",
       "", true, true, " /my  dir "},
      {"; and # comments", "; mine\n# mine\n[main]\n; storage_format=xlsx\n#autosave=1\nstorage_format=" + csv + "\n",
       "", true, false, ""},
      {"trailing blanks", "[main]\nstorage_format=" + csv + "   \ninitialdir_save=/a \n[settings]\nautosave=1 \t\n", "",
       true, true, "/a "},
      {"a line without =", "[main]\nstorage_format=" + csv + "\nmy note\n", notUsed + line(3, "\"my note\""), true,
       false, ""},
      {"an empty section", "[settings]\n[main]\nstorage_format=" + csv + "\n", "", true, false, ""},
      {"Ctrl-Z at the end", "[main]\r\nstorage_format=" + csv + "\r\n\x1A", "", true, false, ""},
      {"a form feed", "[settings]\nautosave=1\n\f\n[main]\nstorage_format=" + csv + "\n", "", true, true, ""},
      // A last line without a line break is read like any other line,
      // whether it holds one word or several; only a header cut short
      // means the file was cut while a section began.
      {"a last line without a line break", "[settings]\nautosave=1\n[main]\nstorage_format=" + csv, "", true, true, ""},
      {"one word on the last line", "[settings]\nautosave=1\n[main]\nstorage_format=" + csv + "\ninitialdir_s",
       notUsed + line(5, "\"initialdir_s\""), true, true, ""},
      {"words on the last line", "[settings]\nautosave=1\n[main]\nstorage_format=" + csv + "\nmy own notes",
       notUsed + line(5, "\"my own notes\""), true, true, ""},
      {"a comment on the last line", "[settings]\nautosave=1\n[main]\nstorage_format=" + csv + "\n# the end", "",
       true, true, ""},
      {"a header on the last line", "[settings]\nautosave=1\n[main]\nstorage_format=" + csv + "\n[grouping]", "",
       true, true, ""},
      {"a header cut short on the last line", "[settings]\nautosave=1\n[main]\nstorage_format=" + csv + "\n[groupi",
       failed + line(5, "\"[groupi\"") + "\n" + SprText(kTextLineCutOff), false, false, ""},
      // A note after a header leaves it the header of its section.
      {"a ; comment after a header", "[settings]\nautosave=1\n[main] ; format\nstorage_format=" + csv + "\n", "",
       true, true, ""},
      {"a # comment after a header", "[settings]\nautosave=1\n[main]# format\nstorage_format=" + csv + "\n", "",
       true, true, ""},
      {"a refused value", "[settings]\nautosave=\t7 \n[main]\nstorage_format=" + csv + "\n",
       SprText(kTextValuesRefused) + "\n\n" + StartFile() + line(2, "\"autosave=\\t7\u2423\""), true, false, ""},
      {"only comments", "# nothing yet\n; nor here\n", "", false, false, ""},
      {"only a header", "[main]", "", false, false, ""},
      {"binary bytes", "[settings]\nautosave=1\n" + std::string("\x01\x02\0abc\n", 7) + "[main]\nstorage_format=" + csv + "\n",
       failed + line(3, "\"\\x01\\x02\\x00abc\"") + "\n" + SprText(kTextLineNotText), false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStartFile(c.text);
    MessageWatch messages;
    {
      Tprog w;
      if (c.message.empty()) {
        EXPECT_TRUE(messages.Texts.empty()) << messages.Texts[0];
      } else {
        ASSERT_EQ(messages.Texts.size(), 1u);
        EXPECT_EQ(messages.Texts[0], c.message);
        // A file that loaded is no error.
        EXPECT_EQ(messages.Titles[0], SprText(c.message.starts_with(failed) ? 7 : 3));
      }
      EXPECT_EQ(w.StorageFormat, c.applied ? sfCSV : sfTXT);
      EXPECT_EQ(w.SP->SettingsObj().AutoSaveOnExit(), c.autosave);
      if (!c.folder.empty()) {
        EXPECT_EQ(w.InitialDirSave, c.folder);
      }
      EXPECT_EQ(HasColumn(w, flvColPath), !c.applied);
      w.close();
    }
    // Unless an auto-save wrote it, the file is the user's as written; the
    // auto-save wrote the format in effect.
    if (!c.autosave) {
      EXPECT_EQ(test::ReadFile(StartFile()), c.text);
    } else {
      TDocINI saved;
      saved.LoadFromText(test::ReadFile(StartFile()));
      EXPECT_EQ(saved.ReadString("main", "storage_format", ""), c.applied ? csv : "txt");
    }
    AppEnv::ClearSettings();
  }
}

// The start file as the window's auto-save writes it: only the values away
// from their defaults, auto-save on. The sections of every value, in the
// order they are written, in sections.
std::string AutoSavedStartFile(TStrArray& sections) {
  std::string text;
  {
    Tprog w;
    TSettingsObj& so = w.SP->SettingsObj();
    so.SetAutoSaveOnExit(true);
    so.SaveNoDefaultValues = false;
    so.SaveSettings(1, so.StartFileName(), false);
    TDocINI every;
    every.LoadFromText(test::ReadFile(AppEnv::SettingsFolder() + "start.qbs"));
    for (const TDocINI::TSection& s : every.Sections) sections.push_back(s.Name);
    so.SaveNoDefaultValues = true;
    so.SaveSettings(1, so.StartFileName(), false);
    text = test::ReadFile(AppEnv::SettingsFolder() + "start.qbs");
  }
  AppEnv::ClearSettings();
  return text;
}

// text with key of section set to value, as a hand edit does it: the line
// replaced, else the key added as the section's first, else the section
// added where the program writes it (sections in their written order). The
// line's number (from 1) in lineNumber.
std::string WithValue(const std::string& text, const TStrArray& sections, const std::string& section,
                      const std::string& key, const std::string& value, int& lineNumber) {
  TStrArray lines;
  Explode(lines, "\r\n", text);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  const auto isHeader = [](const std::string& l) { return !l.empty() && l.front() == '['; };
  std::size_t at = std::find(lines.begin(), lines.end(), "[" + section + "]") - lines.begin();
  if (at == lines.size()) {
    // Before the first header of a section written after it.
    const auto after = std::find(sections.begin(), sections.end(), section);
    for (at = 0; at < lines.size(); ++at)
      if (isHeader(lines[at]) &&
          std::find(after, sections.end(), lines[at].substr(1, lines[at].size() - 2)) != sections.end())
        break;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), {"[" + section + "]", std::string()});
    ++at;
  } else {
    std::size_t k = ++at;
    while (k < lines.size() && !isHeader(lines[k]) && !lines[k].starts_with(key + "=")) ++k;
    if (k < lines.size() && lines[k].starts_with(key + "=")) {
      at = k;
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::string());
    }
  }
  lines[at] = key + "=" + value;
  lineNumber = static_cast<int>(at) + 1;
  return Implode("\r\n", lines) + "\r\n";
}

// A hand-edited value the window cannot use, of every kind, in the file the
// auto-save writes: named at start with its line, and the file is the same
// after closing.
TEST_F(ProgFrame, RefusedValueOfEveryKindIsNamedAndKept) {
  TStrArray sections;
  const std::string base = AutoSavedStartFile(sections);
  ASSERT_NE(base.find("autosave=1"), std::string::npos) << base;
  {
    // The program's own file comes back as it was.
    WriteStartFile(base);
    MessageWatch messages;
    {
      Tprog w;
      EXPECT_TRUE(messages.Texts.empty()) << messages.Texts[0];
      w.close();
    }
    ASSERT_EQ(test::ReadFile(StartFile()), base);
  }
  const struct {
    const char* kind;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"the format, a choice", "main", "storage_format", "cvs"},
      {"a choice with a note after it", "main", "storage_format", "csv ; my choice"},
      {"a column to sort by", "order_files", "autosort_column", "nmae"},
      {"a column's alignment", "column_path", "align", "middle"},
      {"a column on or off", "column_path", "active", "yes"},
      {"a column order", "order_columns", "column_order", "name|sise"},
      {"a number of the panel", "column_size", "decimalplaces", "three"},
      {"a number of a format page", "export_image", "fontsize", "big"},
      {"a CSS length", "export_html", "fontsize", "12 px"},
      {"a yes/no of the window", "main", "add_files", "yes"},
      {"a yes/no of a format page", "export_text", "bom", "2"},
      {"a yes/no of the list", "filelist", "hiddenfiles", "on"},
      {"a relative path", "filelist", "initialdir_search", "no/such/folder"},
      {"a colour", "export_html", "color_font", "#GG0000"},
      {"a font", "export_html", "fontname", "Arial; color:red"},
      {"a code page", "export_csv", "encoding", "klingon"},
      {"column widths", "filelist", "columnwidths", "name=wide"},
      {"the window's size", "windowsize", "width", "wide"},
      {"a panel's state", "windowsize", "state_include", "open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    int n = 0;
    const std::string edited = WithValue(base, sections, c.section, c.key, c.value, n);
    WriteStartFile(edited);
    MessageWatch messages;
    {
      Tprog w;
      ASSERT_EQ(messages.Texts.size(), 1u);
      EXPECT_EQ(messages.Texts[0], RefusedMessage(n, std::string(c.key) + "=" + c.value));
      EXPECT_EQ(messages.Titles[0], SprText(3));
      ASSERT_TRUE(w.SP->SettingsObj().AutoSaveOnExit());
      w.close();
    }
    EXPECT_EQ(test::ReadFile(StartFile()), edited);
  }
}

// The dialogs' first folder as the start file names it, through a link in
// the home folder. Into a dead share: the window starts without waiting on
// it and keeps its own first folder. Into a share answering each call after
// 100 ms: it is the first folder once the answer comes. A folder that is
// gone is kept like the dead one. None is named as refused, and the
// auto-save at closing writes each back as it was.
TEST_F(ProgFrame, TheStoredFirstFolderIsAskedOnAWorker) {
  TStrArray sections;
  const std::string base = AutoSavedStartFile(sections);
  test::TempDir served;
  fs::create_directories(served.file("docs"));
  test::DeadShare dead;
  QB_REQUIRE_CAPABILITY(dead.Ok(), dead.Why());
  test::SlowShare slow(served.path(), 100);
  QB_REQUIRE_CAPABILITY(slow.Ok(), slow.Why());
  test::TestHome home;
  const std::string ownFirst = QDir::homePath().toStdString();
  const struct {
    const char* name;
    std::string stored;
    bool taken;
  } cases[] = {
      {"a dead share", home.Link("nas-dead", dead.Path()), false},
      {"a slow share", home.Link("nas", slow.Path()) + "/docs", true},
      {"a folder that is gone", home.File("gone"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int n = 0;
    const std::string edited = WithValue(base, sections, "filelist", "initialdir_search", c.stored, n);
    WriteStartFile(edited);
    MessageWatch messages;
    {
      const test::Rescue rescue(dead);
      Tprog w;
      ASSERT_FALSE(rescue.Released()) << "the start waited on the dead share";
      EXPECT_EQ(w.List().LastFolder(), ownFirst);
      if (c.taken) {
        EXPECT_TRUE(test::WaitForQt([&] { return w.List().LastFolder() == c.stored; }))
            << w.List().LastFolder();
      }
      EXPECT_TRUE(messages.Texts.empty()) << messages.Texts[0];
      w.close();
    }
    EXPECT_EQ(test::ReadFile(StartFile()), edited);
  }
}

// The plain hand-written case: a format that names no format is named at
// start and stays in the file after closing, until the user picks one.
TEST_F(ProgFrame, HandWrittenFormatIsNamedAndKeptUntilChosen) {
  for (bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "a format chosen" : "left as it is");
    WriteStartFile("[settings]\nautosave=1\n[main]\nstorage_format=cvs\n");
    MessageWatch messages;
    {
      Tprog w;
      ASSERT_EQ(messages.Texts.size(), 1u);
      EXPECT_EQ(messages.Texts[0], RefusedMessage(4, "storage_format=cvs"));
      EXPECT_EQ(w.StorageFormat, sfTXT);
      if (choose) test::ChooseFormat(w, sfXLSX);
      w.close();
    }
    TDocINI saved;
    saved.LoadFromText(test::ReadFile(StartFile()));
    EXPECT_EQ(saved.ReadString("main", "storage_format", ""), choose ? "xlsx" : "cvs");
    AppEnv::ClearSettings();
  }
}

// Every key the window writes, each holding a word it cannot take as
// anything but text: each is either in effect as written or named, and none
// is named that is in effect. After closing, every one is in the file as
// written.
TEST_F(ProgFrame, EveryKeyItCannotUseIsNamed) {
  std::string full;
  {
    Tprog w;
    TSettingsObj& so = w.SP->SettingsObj();
    so.SaveNoDefaultValues = false;
    so.SetAutoSaveOnExit(true);
    ASSERT_TRUE(so.SaveSettings(1, so.StartFileName(), false));
    full = test::ReadFile(StartFile());
  }
  TDocINI doc;
  doc.LoadFromText(full);
  std::size_t keys = 0;
  for (TDocINI::TSection& section : doc.Sections)
    for (TDocINI::TItem& item : section.Items)
      if (section.Name != "settings" || item.Key != "autosave") {
        item.Value = "cvs";
        ++keys;
      }
  ASSERT_GT(keys, 300u);
  WriteStartFile(doc.GetText());
  MessageWatch messages;
  {
    Tprog w;
    ASSERT_EQ(messages.Texts.size(), 1u);
    TSettingsObj& so = w.SP->SettingsObj();
    const TStrArray refused = so.LastRefusedValues();
    // What the window holds now, every value.
    so.SaveNoDefaultValues = false;
    const std::string after = AppEnv::SettingsFolder() + "in effect.qbs";
    ASSERT_TRUE(so.SaveSettings(2, after, false));
    so.SaveNoDefaultValues = true;
    TDocINI inEffect;
    inEffect.LoadFromText(test::ReadFile(after));
    fs::remove(after);
    for (const TDocINI::TSection& section : doc.Sections)
      for (const TDocINI::TItem& item : section.Items) {
        const std::string line = "[" + section.Name + "] " + item.Key + "=" + item.Value;
        const bool named = std::find(refused.begin(), refused.end(), line) != refused.end();
        EXPECT_NE(named, inEffect.ReadString(section.Name, item.Key, "") == item.Value) << line;
      }
    w.close();
  }
  TDocINI saved;
  saved.LoadFromText(test::ReadFile(StartFile()));
  for (const TDocINI::TSection& section : doc.Sections)
    for (const TDocINI::TItem& item : section.Items)
      EXPECT_EQ(saved.ReadString(section.Name, item.Key, "<gone>"), item.Value) << section.Name << " " << item.Key;
}

// The splash is gone before a start-up message shows: it stays on top and
// would hide the box centred under it.
TEST_F(ProgFrame, StartMessageIsNotHiddenByTheSplash) {
  Tprog::SplashAtStart = true;
  WriteStartFile(std::string("\x00\x01\x02 not settings", 16));
  MessageWatch messages;
  Tprog w;
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_EQ(messages.UnderSplash, 0);
  EXPECT_EQ(CurrentSplashScreen(), nullptr);
}

// A profile whose extension is written in capitals is listed under the
// settings menu and loads from there.
TEST_F(ProgFrame, ProfileWithCapitalExtensionIsListed) {
  fs::create_directories(AppEnv::SettingsFolder());
  test::WriteFile(AppEnv::SettingsFolder() + "alpha.QBS",
                  "[main]\nstorage_format=" + std::string(StorageFormatInfo(sfCSV).StrId) + "\n");
  Tprog w;
  QAction* entry = ProfileEntry(w, "alpha");
  ASSERT_NE(entry, nullptr);
  MessageWatch messages;
  entry->trigger();
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_EQ(messages.Texts[0], SprText(182));
  EXPECT_EQ(w.StorageFormat, sfCSV);
}

// Auto-save on: closing the window writes the start file, and says so when
// it cannot (here a file stands where the settings folder would be).
TEST_F(ProgFrame, AutoSaveThatFailsIsSaidAtExit) {
  WriteStartFile("[settings]\nautosave=1\n");
  std::vector<std::string> texts;
  {
    Tprog w;
    ASSERT_TRUE(w.SP->SettingsAutoSaveOnExit());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
    fs::remove_all(AppEnv::SettingsFolder());
    test::WriteFile(fs::path(AppEnv::SettingsFolder()).parent_path().string(), "in the way");
    ReadMessageAndClickOk(texts);
    w.m_exit->trigger();
    EXPECT_FALSE(w.isVisible());
  }
  fs::remove(fs::path(AppEnv::SettingsFolder()).parent_path());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], SprText(154) + "\n\n" + StartFile() + "\n" + std::strerror(ENOTDIR));
}

// ---- 3. Splash screen and header ------------------------------------------------------

// A picture as committed under app/res/, read as the build's packer reads
// it; the program reads the packing of it.
QImage CommittedImage(const QString& name) {
  return QImage(QStringLiteral(QB_SOURCE_DIR "/app/res/%1.png").arg(name));
}

// The same as a pixmap, whose storage is premultiplied: only to compare
// with what the program shows through a pixmap too.
QPixmap CommittedPicture(const QString& name) { return QPixmap::fromImage(CommittedImage(name)); }

bool SamePicture(const QPixmap& a, const QPixmap& b) {
  return !a.isNull() && !b.isNull() &&
         a.toImage().convertToFormat(QImage::Format_RGB32) == b.toImage().convertToFormat(QImage::Format_RGB32);
}

// Every packed picture shows its committed PNG's pixels, read where the
// resource lies (no copy of the file).
TEST_F(ProgFrame, PackedPicturesAreTheCommittedOnesReadInPlace) {
  for (const char* name : {"splash_en", "splash_de", "header_en", "header_de", "quillbox-16", "quillbox-22",
                           "quillbox-24", "quillbox-32", "quillbox-48", "quillbox-64", "quillbox-128"}) {
    SCOPED_TRACE(name);
    const QString path = QStringLiteral(":/res/%1.argb").arg(QLatin1String(name));
    const QImage packed = ReadPackedPicture(path);
    ASSERT_FALSE(packed.isNull());
    const QImage committed = CommittedImage(QLatin1String(name));
    EXPECT_EQ(packed.convertToFormat(QImage::Format_ARGB32), committed.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(packed.constBits(), QResource(path).data() + 8);
  }
}

// The splash shows the language's own picture at start, closes on a click
// (English) or after its time (German).
TEST_F(ProgFrame, SplashShowsAtStartAndGoes) {
  Tprog::SplashAtStart = true;
  {
    Tprog w;
    TSplashScreen* splash = CurrentSplashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    auto* image = splash->findChild<QLabel*>("splashimage");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(SamePicture(image->pixmap(), CommittedPicture(QStringLiteral("splash_en"))));
    EXPECT_EQ(splash->size(), QSize(480, 270));
    QTest::mouseClick(splash, Qt::LeftButton);
    EXPECT_TRUE(test::WaitForQt([] { return CurrentSplashScreen() == nullptr; }));
  }
  fs::create_directories(AppEnv::SettingsFolder());
  test::WriteFile(AppEnv::SettingsFolder() + "lang.cfg", "lang=de");
  Tprog w;
  TSplashScreen* splash = CurrentSplashScreen();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(SamePicture(splash->findChild<QLabel*>("splashimage")->pixmap(),
                          CommittedPicture(QStringLiteral("splash_de"))));
  // Its time is five ticks of a fifth of 2.5 s: open after the fourth,
  // closed by the fifth, however slow the machine.
  EXPECT_EQ(splash->Timer().interval(), 500);
  const QPointer<TSplashScreen> open(splash);
  ASSERT_TRUE(test::WaitForQt([&] { return !open || open->Ticks() >= 4; }));
  EXPECT_EQ(CurrentSplashScreen(), splash);
  EXPECT_TRUE(test::WaitForQt([] { return CurrentSplashScreen() == nullptr; }));
}

// Info & Help opens the information dialog under the language's header
// picture.
TEST_F(ProgFrame, InformationDialogHasTheLanguagesHeader) {
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  for (int language : {kLangEN, kLangDE}) {
    SCOPED_TRACE(language);
    w.SP->SOLanguageChange(language);
    // The menu bar's "Info & Help" clicked, its first entry taken with the keys.
    QMenu* menu = w.SPWindow->FindMenu("m_info");
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, test::BudgetMs(10)));
    menu->setActiveAction(w.SPWindow->FindAction("m_info0"));
    QTest::keyClick(menu, Qt::Key_Return);
    QDialog* info = w.SPWindow->InfoDialog().Window();
    ASSERT_NE(info, nullptr);
    auto* header = info->findChild<QLabel*>("headerimg");
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isHidden());
    EXPECT_TRUE(SamePicture(header->pixmap(), CommittedPicture(QLatin1String(language == kLangDE ? "header_de" : "header_en"))));
    EXPECT_EQ(header->height(), 85);
    info->close();
    QTest::qWait(1);
  }
}

// ---- 4. Version ------------------------------------------------------------------------

// "quillbox --version", the program object and the licence tab name one
// version, and the years run from 2009 to the build's.
TEST_F(ProgFrame, VersionAgreesEverywhere) {
  const test::ToolRun program = test::RunTool(test::ShellQuote(QB_PROGRAM) + " --version", 60);
  ASSERT_EQ(program.status, 0);
  const std::string printed = QByteArray::fromStdString(program.output).trimmed().toStdString();
  const std::string version = QuillboxVersionText();
  EXPECT_EQ(printed, "Quillbox " + version);
  EXPECT_EQ(version.rfind(QuillboxRelease() + " (", 0), 0u) << version;
  const std::string year = QuillboxBuildDate().substr(0, 4);
  std::time_t now = std::time(nullptr);
  char today[5];
  std::strftime(today, sizeof today, "%Y", std::gmtime(&now));
  EXPECT_LE(year, std::string(today));

  Tprog w;
  EXPECT_EQ(w.SP->ProgVersion(), version);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  QAction* licence = w.SPWindow->FindAction("m_info5");
  ASSERT_NE(licence, nullptr);
  licence->trigger();
  QDialog* info = w.SPWindow->InfoDialog().Window();
  ASSERT_NE(info, nullptr);
  auto* panel = info->findChild<THTMLPanel*>("hp5005");
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(panel->HTML().find("<p>Version " + version + "<p>"), std::string::npos) << panel->HTML();
  EXPECT_NE(panel->HTML().find("© 2009-" + year), std::string::npos) << panel->HTML();
  EXPECT_EQ(panel->HTML().find("22.5.23"), std::string::npos);
  info->close();
}

// ---- 5. The list/preview split -----------------------------------------------------------

// The split and the open sides come back from the start file and go into
// every settings file; a side closed by its caption bar is stored so.
TEST_F(ProgFrame, ListPreviewSplitIsStored) {
  const struct {
    const char* stored;
    int ratio, state;
    bool filesOpen, previewOpen;
  } rows[] = {
      {"ratio_vertical=3000\nstate_vertical=1\n", 3000, 1, true, true},
      {"ratio_vertical=7000\nstate_vertical=2\n", 7000, 2, true, false},
      {"ratio_vertical=6000\nstate_vertical=3\n", 6000, 3, false, true},
      // Both closed is no state of a stacked pair: closing the preview
      // after the list opens the list again.
      {"ratio_vertical=3000\nstate_vertical=0\n", 3000, 2, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    WriteStartFile(std::string("[windowsize]\nwidth=1000\nheight=700\n") + r.stored);
    Tprog w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
    ASSERT_TRUE(test::WaitPastPending());  // the stored states apply once the window is shown
    EXPECT_EQ(w.sp_files_preview->GetOpenStateAsInt(), r.state);
    EXPECT_EQ(w.sps_files->Open(), r.filesOpen);
    EXPECT_EQ(w.sps_preview->Open(), r.previewOpen);
    EXPECT_EQ(w.m_view_preview->isChecked(), r.previewOpen);
    EXPECT_EQ(w.ShowPreview, r.previewOpen);
    EXPECT_NEAR(w.sp_files_preview->GetSplitterPositionRelativeInt(), r.ratio, 30);
  }
  // A fresh start; the user closes the preview by its caption bar.
  AppEnv::ClearSettings();
  TempDir out;
  {
    Tprog w;
    w.resize(1000, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
    QWidget* bar = w.sps_preview->CaptionBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    ASSERT_FALSE(w.sps_preview->Open());
    ASSERT_TRUE(w.SP->SettingsObj().SaveSettings(2, out.file("mine.qbs"), false));
  }
  TConfigSaver saved;
  saved.LoadFromText(test::ReadFile(out.file("mine.qbs")));
  EXPECT_EQ(saved.ReadString("windowsize", "state_vertical", ""), "2");
  EXPECT_GT(StrToIntDef(saved.ReadString("windowsize", "ratio_vertical", ""), 0), 0);
  Tprog::CommandLineHook = [&] { return TStrArray{out.file("mine.qbs")}; };
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  QTest::qWait(20);
  EXPECT_FALSE(w.sps_preview->Open());
  EXPECT_FALSE(w.ShowPreview);
}

// ---- 6. The help link --------------------------------------------------------------------

// A stand-in for xdg-open, first on PATH while it lives: it notes that it
// ran, waits until the test lets it go (so that a window waiting on it
// would hang in the click), then exits with its status. A budget bounds the
// wait, so that a hung window still ends the test.
class StubOpener {
 public:
  StubOpener(const std::string& body, bool executable = true) {
    const std::string script = dir_.file("xdg-open");
    test::WriteFile(script, "#!/bin/sh\n" + body + "\n");
    ::chmod(script.c_str(), executable ? 0755 : 0644);
    const char* old = std::getenv("PATH");
    oldPath_ = old ? old : "";
    ::setenv("PATH", (dir_.path() + ":" + oldPath_).c_str(), 1);
  }
  ~StubOpener() { ::setenv("PATH", oldPath_.c_str(), 1); }
  // Shell lines: wait for the release file, note the start.
  static std::string Waits(const std::string& dir, const std::string& then) {
    return "echo $$ > '" + dir + "/pid'; touch '" + dir + "/started'\n"
           "i=0; while [ ! -e '" + dir + "/release' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n" + then;
  }

 private:
  TempDir dir_;
  std::string oldPath_;
};

// The bottom bar's link reads "Help and Introduction" in the window's
// language and opens the installed README; without one it says so, never
// pointing into a build tree.
TEST_F(ProgFrame, HelpLinkOpensTheInstalledReadme) {
  TempDir doc;
  std::string installed = doc.file("README.md");
  Tprog::HelpFileHook = [&] { return installed; };
  Tprog w;
  test::Recorder rec;
  rec.Install(w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  for (int language : {kLangDE, kLangEN}) {
    w.SP->SOLanguageChange(language);
    QTextDocument html;
    html.setHtml(w.la_donate->text());
    EXPECT_EQ(S(html.toPlainText()), SprText(792));
  }
  EXPECT_TRUE(w.la_donate->isVisible());
  EXPECT_LT(w.la_donate->x(), w.bt_clipbrd->x());
  // Not installed: said, and nothing is opened.
  QTest::mouseClick(w.la_donate, Qt::LeftButton, {}, QPoint(8, w.la_donate->height() / 2));
  EXPECT_TRUE(rec.Opened.empty());
  EXPECT_EQ(rec.Errors, (std::vector<std::string>{SprText(kTextNoHelpInstalled)}));
  rec.Errors.clear();
  test::WriteFile(installed, "# Quillbox\n");
  QTest::mouseClick(w.la_donate, Qt::LeftButton, {}, QPoint(8, w.la_donate->height() / 2));
  EXPECT_EQ(rec.Opened, (std::vector<std::string>{installed}));
  EXPECT_TRUE(rec.Errors.empty());
  Tprog::HelpFileHook = nullptr;
}

// The desktop's opener decides by its exit status: 3 ("no method
// available") and 4 (its helper missing) and an opener that cannot start
// are said once, with the path, through the real Save button and the help
// link; 0 and an opener still running are not. The window never waits on
// it: the click returns while the opener is held, and a timer goes on.
TEST_F(ProgFrame, OpenerFailuresAreSaidWithThePath) {
  TempDir dir, doc, marks;
  test::WriteFile(dir.file("a.txt"), "a");
  const std::string readme = doc.file("README.md");
  test::WriteFile(readme, "# Quillbox\n");
  Tprog::HelpFileHook = [&] { return readme; };
  const struct {
    const char* name;
    std::string then;
    bool executable;
    bool said;
  } cases[] = {
      {"exits 0", "exit 0", true, false},
      {"exits 3", "exit 3", true, true},
      {"exits 4", "echo 'x-terminal-emulator: not found' >&2; exit 4", true, true},
      {"keeps running", "", true, false},
      {"not executable", "exit 0", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool help : {false, true}) {
      SCOPED_TRACE(help ? "help link" : "save");
      std::filesystem::remove(marks.file("started"));
      std::filesystem::remove(marks.file("release"));
      // "keeps running" holds until the test ends it below.
      const std::string body = StubOpener::Waits(marks.path(), c.then.empty() ? "exec sleep 600" : c.then);
      StubOpener opener(body, c.executable);
      auto window = std::make_unique<Tprog>();
      Tprog& w = *window;
      test::Recorder rec;
      rec.Install(w);
      rec.Yes = true;
      w.Dialogs.OpenDocument = StandardProgDialogs(&w).OpenDocument;
      w.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
      std::string target = readme;
      // A window that waits on the opener does not come back from the
      // click: the guard ends the program saying so.
      test::GuardModal("the click while the opener is held", 5);
      if (help) {
        QTest::mouseClick(w.la_donate, Qt::LeftButton, {}, QPoint(8, w.la_donate->height() / 2));
      } else {
        test::Drop(w, {dir.file("a.txt")});
        ASSERT_TRUE(w.cb_openfileaftercreation->isChecked());
        target = rec.Answer = dir.file("list.csv");
        test::ChooseFormat(w, sfCSV);
        QTest::mouseClick(w.bt_save, Qt::LeftButton);
        ASSERT_TRUE(fs::exists(rec.Answer));
      }
      const std::vector<std::string> said{SprText(kTextNoProgramOpens) + "\r\n\r\n" + target};
      if (c.executable) {
        // Back from the click while the opener waits: nothing said yet,
        // and the event loop runs.
        // The opener starts once a worker has seen the file there.
        ASSERT_TRUE(test::WaitForQt([&] { return fs::exists(marks.file("started")); }, 10));
        EXPECT_TRUE(rec.Errors.empty());
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(1);
        EXPECT_TRUE(test::WaitForQt([&] { return ticks >= 3; }, 10));
        EXPECT_TRUE(rec.Errors.empty());
        test::WriteFile(marks.file("release"), "");
      }
      if (c.then.empty()) {
        // Running on after it was let go: success, never waited for.
        ASSERT_TRUE(test::WaitUntil([&] { return test::ReadFile(marks.file("pid")).size() > 1; }, 10));
        ASSERT_TRUE(test::WaitPastPending());  // what the opener queued has run
        EXPECT_EQ(RunningOpenerCount(), 1u);
        EXPECT_TRUE(rec.Errors.empty());
        // Ended by a signal once the window is gone: nobody left to tell.
        window.reset();
        ::kill(static_cast<pid_t>(StrToIntDef(Trim(test::ReadFile(marks.file("pid"))), 0)), SIGTERM);
        EXPECT_TRUE(test::WaitForQt([] { return RunningOpenerCount() == 0; }, 20));
        EXPECT_TRUE(rec.Errors.empty());
        continue;
      }
      // Not executable: said once the worker's answer has tried to start it.
      EXPECT_TRUE(test::WaitForQt(
          [&] { return RunningOpenerCount() == 0 && rec.Errors.size() == (c.said ? 1u : 0u); }, 20));
      EXPECT_EQ(rec.Errors, c.said ? said : std::vector<std::string>{});
    }
  }
  Tprog::HelpFileHook = nullptr;
}

// The list's own Open (its popup menu, chosen by keys) goes through the same
// watched opener: a failure is said once, with the entry's path.
TEST_F(ProgFrame, ListOpenFailureIsSaidWithThePath) {
  TempDir dir, marks;
  const std::string file = dir.file("a.txt");
  test::WriteFile(file, "a");
  const struct {
    const char* name;
    const char* then;
    bool said;
  } cases[] = {{"exits 0", "exit 0", false}, {"exits 3", "exit 3", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(marks.file("ran"));
    StubOpener opener("echo \"$1\" > '" + marks.file("ran") + "'\n" + c.then);
    Tprog w;
    test::Recorder rec;
    rec.Install(w);
    w.Dialogs.OpenDocument = StandardProgDialogs(&w).OpenDocument;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
    test::Drop(w, {file});
    ASSERT_EQ(w.List().GetItemCount(), 1);
    QWidget* rows = w.lv_files->viewport();
    const QPoint at = w.lv_files->visualRect(w.lv_files->model()->index(0, 0)).center();
    QTest::mouseClick(rows, Qt::LeftButton, {}, at);
    QContextMenuEvent menuKey(QContextMenuEvent::Mouse, at, rows->mapToGlobal(at));
    QApplication::sendEvent(rows, &menuKey);
    QMenu* menu = w.lv_files->StandardPopUpMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    ASSERT_EQ(menu->actions().front()->data().toInt(), flpOpen);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    // The opener ran with the entry's path and ended; what it ended with is
    // said by then.
    EXPECT_TRUE(test::WaitForQt([&] { return fs::exists(marks.file("ran")) && RunningOpenerCount() == 0; }, 20));
    EXPECT_EQ(test::ReadFile(marks.file("ran")), file + "\n");
    EXPECT_EQ(rec.Errors, c.said ? std::vector<std::string>{SprText(kTextNoProgramOpens) + "\r\n\r\n" + file}
                                 : std::vector<std::string>{});
  }
}

// ---- 7. Command-line paths ---------------------------------------------------------------

class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TStrArray ListedPaths(Tprog& w) {
  TStrArray paths;
  for (std::int32_t i = 0; i < w.List().GetItemCount(); ++i)
    paths.push_back(w.List().Items()[i].FullPath);
  return paths;
}

// Paths are taken absolute and lexically normal before they are added:
// "." names the working folder, and one file named three ways is one entry.
TEST_F(ProgFrame, CommandLinePathsAreAbsolute) {
  TempDir dir;
  fs::create_directories(dir.file("data"));
  test::WriteFile(dir.file("data/a.txt"), "a");
  const std::string data = dir.file("data");
  const struct {
    std::string cwd;
    TStrArray params;
    TStrArray listed;
  } rows[] = {
      {data, {"."}, {data + "/a.txt"}},
      {dir.path(), {"data/a.txt", "./data/a.txt", data + "/a.txt", "data//../data/a.txt"},
       {data + "/a.txt"}},
      {data, {"../data/"}, {data + "/a.txt"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(Implode(" ", r.params));
    WorkingFolder cd(r.cwd);
    Tprog::CommandLineHook = [&] { return r.params; };
    Tprog w;
    ASSERT_TRUE(test::WaitForQt([&] { return static_cast<std::size_t>(w.List().GetItemCount()) >= r.listed.size(); }, 5));
    ASSERT_TRUE(test::WaitPastPending());  // anything more would have been added by now
    EXPECT_EQ(ListedPaths(w), r.listed);
  }
}

// The start shows the splash and gives every window the icon without
// reading a picture through Qt's image plugins: the first such read loads
// every plugin (and libjpeg) to ask which one reads it.
TEST_F(ProgFrame, StartLoadsNoImagePlugin) {
  test::TempDir home;
  ASSERT_EQ(::mkdir(home.file("runtime").c_str(), 0700), 0);
  const std::string h = home.path();
  // QB_BENCH_FIRST_PAINT ends the program at its first paint; the log is
  // its standard error.
  const test::ToolRun program = test::RunTool(
      "env HOME=" + test::ShellQuote(h) + " XDG_CONFIG_HOME=" + test::ShellQuote(h + "/config") +
          " XDG_DATA_HOME=" + test::ShellQuote(h + "/data") + " XDG_CACHE_HOME=" + test::ShellQuote(h + "/cache") +
          " XDG_RUNTIME_DIR=" + test::ShellQuote(h + "/runtime") + " QT_DEBUG_PLUGINS=1 QB_BENCH_FIRST_PAINT=1 " +
          test::ShellQuote(QB_PROGRAM) + " 2>&1 >/dev/null",
      120);
  const QString log = QString::fromStdString(program.output);
  EXPECT_EQ(program.status, 0) << log.toStdString();
  EXPECT_TRUE(log.contains(QLatin1String("startup "))) << "no first paint";
  EXPECT_TRUE(log.contains(QLatin1String("/platforms"))) << "no plugin log";
  EXPECT_FALSE(log.contains(QLatin1String("imageformats"))) << log.toStdString();
}

// ---- 8. The icon -----------------------------------------------------------------------------

// The window, its dialogs and the progress window show the program's own
// icon in every size the desktop asks of a window; larger ones (256 and
// the scalable one) come from the desktop entry's icon theme.
TEST_F(ProgFrame, EveryWindowHasTheProgramsIcon) {
  Tprog w;
  const QList<QSize> sizes = w.windowIcon().availableSizes();
  EXPECT_FALSE(sizes.contains(QSize(256, 256))) << "every window sends every size to the X server";
  for (int size : {16, 22, 24, 32, 48, 64, 128}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(sizes.contains(QSize(size, size)));
    const QImage picture = w.windowIcon().pixmap(size, size).toImage();
    EXPECT_EQ(picture, CommittedPicture(QStringLiteral("quillbox-%1").arg(size))
                           .toImage()
                           .convertToFormat(picture.format()));
  }
  EXPECT_EQ(QGuiApplication::windowIcon().cacheKey(), w.windowIcon().cacheKey());
  w.SP->ShowSettingsDialogHook(7002);
  TSOWindow* window = SettingsWindowOf(w.SP->SettingsObj());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowIcon().cacheKey(), w.windowIcon().cacheKey());
  window->close();
}

// On a real X server the window manager reads the icon from the window's
// _NET_WM_ICON property (xprop, another X client, reads it back).
TEST_F(ProgFrame, XServerWindowCarriesItsIcon) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE_TOOL("xprop");
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  const QString out = QString::fromStdString(
      test::RunServed("xprop -id " + std::to_string(w.winId()) + " _NET_WM_ICON").output);
  QStringList sizes;
  for (const QString& line : out.split('\n'))
    if (line.contains(QStringLiteral("Icon ("))) sizes << line.mid(line.indexOf("Icon (")).trimmed();
  // Qt hands the window manager the sizes up to 128.
  for (int size : {16, 22, 24, 32, 48, 64, 128})
    EXPECT_TRUE(sizes.contains(QStringLiteral("Icon (%1 x %1):").arg(size))) << S(sizes.join(", "));
}

// Showing the window sends the icon to the X server once.
TEST_F(ProgFrame, XServerWindowSendsItsIconOnce) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  test::CountingAppIcon icon;
  Tprog w;
  icon.asked = 0;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  EXPECT_EQ(icon.asked, 1);
  EXPECT_EQ(w.windowHandle()->icon().cacheKey(), QGuiApplication::windowIcon().cacheKey());
}

}  // namespace
}  // namespace qb
