// The main window's tests run in a folder world of their own: the per-user
// settings folder and the program folder are fresh temporary folders, the
// language comes from a pinned environment, and the start-up reads no
// command line but the one a test gives.
#pragma once

#include <cstdlib>
#include <string>

#include "app/prog.h"
#include "core/config.h"
#include "core/paths.h"
#include "framework/qt/qt_translations.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb::test {

struct AppEnv {
  // Before the application object exists (the locale is read once).
  static void Isolate() {
    static TempDir* config = new TempDir;
    static TempDir* program = new TempDir;
    setenv("XDG_CONFIG_HOME", config->path().c_str(), 1);
    setenv("HOME", config->path().c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);
    GuiApp();
    InstallProgramTexts();
    SetProgramFolder(program->path() + "/");
    Tprog::CommandLineHook = [] { return TStrArray{}; };
    // A splash on top of every window would take clicks and the focus.
    Tprog::SplashAtStart = false;
  }
  // A fresh per-user folder for the next window.
  static void ClearSettings() {
    DeleteConfigFolder("Quillbox");
    Tprog::CommandLineHook = [] { return TStrArray{}; };
    LoadLanguage(kLangEN);
    UseQtTexts(kLangEN);
  }
  // The settings folder, created, with a slash.
  static std::string SettingsFolder() { return GetConfigFolder("Quillbox"); }
};

}  // namespace qb::test
