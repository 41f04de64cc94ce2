// The program object: the program's identity and version, the settings
// object, the start-up, the command line, the language choice, the window
// title and size, and the settings, profiles and information menus. It holds
// no widget: the owner window is reached through TProgObjForm (null when the
// owner is not a window: then no title, menus or geometry), the information
// dialog through TInfoDialogPort, and the splash and message boxes through
// hooks; framework/qt/prog_obj_window.h binds them to a QMainWindow.
// GUI thread only.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/arrayobjs.h"
#include "core/basic.h"
#include "core/config.h"
#include "core/uitypes.h"
#include "framework/batch_sources.h"
#include "texts/languages.h"

namespace qb {

class TSettingsObj;
class TSettingsDeclarer;
class TSaveSettingsContainerModel;
class TInstanceManager;

// ---- Version texts of a build date ("yyyy/mm/dd" or "dd.mm.yyyy") -------------------------
std::string CompilationYearOf(std::string_view date);
std::string ProgVersionOf(std::string_view date);         // "2022/05/23" -> "22.5.23"
std::string ProgVersionAsYYMMDDOf(std::string_view date);  // "2022/05/23" -> "220523"
// The version shown to the user: the release number and the date version
// ("0.1.0", "2022/05/23" -> "0.1.0 (22.5.23)"); without a release number the
// date version alone.
std::string VersionTextOf(std::string_view release, std::string_view date);

// ---- Language choice ------------------------------------------------------------------
// The user's language as the environment gives it: LC_ALL, then
// LC_MESSAGES, then LANG, without ".codeset" and "@modifier"; else
// QLocale::system().name(). "C" and "POSIX" give "en".
std::string SystemLanguageText();
// The language number for a stored choice (text1) or the system language
// (text1 with region, text2 the language alone): a substring search over
// the 14 codes, later matches win, limited by the offered languages.
std::int32_t ChooseLanguageNumber(std::string_view text1, std::string_view text2,
                                  const TLanguageSet& languages);

// Which picture a language shows: 2 the German one, 1 the English one, 0 none.
int PickLanguagePicture(std::int32_t language, bool hasEN, bool hasDE);

// ---- Window geometry ----------------------------------------------------------------------
struct TWindowRect {
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TWindowRect&) const = default;
};
enum class TWindowState { Normal, Maximized, Minimized };

// The stored geometry made usable on the screens of today: the size within
// the minimum size and the largest available screen, and at least a
// title-bar-sized part of the window inside one of the screens (a monitor
// that is gone brings the window back onto the first screen).
TWindowRect ClampWindowRect(TWindowRect rect, const std::vector<TWindowRect>& screens,
                            std::int32_t minWidth, std::int32_t minHeight);

// ---- The owner window -------------------------------------------------------------------
enum class TProgObjMenuClick { None, Settings, Reset, Profile, Info };

struct TProgObjMenuItem {
  std::string Parent;  // "" for the main menu's top level
  std::string Name;    // fixed component name ("m_settings_save", "m_info0", ...)
  std::int32_t Tag = 0;
  bool Separator = false;
  bool ShortcutF1 = false;
  TProgObjMenuClick Click = TProgObjMenuClick::None;
  std::string Data;    // a profile entry: its profile name
};

class TProgObjForm {
 public:
  virtual ~TProgObjForm() = default;
  virtual void SetCaption(const std::string& title) = 0;
  // Suspends and resumes layout and painting around a language pass.
  virtual void BeginLanguagePass() = 0;
  virtual void EndLanguagePass() = 0;
  virtual void SetRightToLeft(std::int32_t language) = 0;

  virtual TWindowState WindowState() const = 0;
  // Frame position and client size.
  virtual TWindowRect Geometry() const = 0;
  virtual void SetPosition(std::int32_t left, std::int32_t top) = 0;
  virtual void SetSize(std::int32_t width, std::int32_t height) = 0;
  virtual void Maximize() = 0;
  virtual TWindowRect PrimaryScreen() const = 0;
  // Available geometries of every screen.
  virtual std::vector<TWindowRect> Screens() const = 0;
  virtual std::int32_t MinimumWidth() const = 0;
  virtual std::int32_t MinimumHeight() const = 0;

  // Menus. An item is found by its name; sub-items in menu order.
  virtual bool HasMenuItem(const std::string& name) const = 0;
  virtual std::vector<std::string> SubItemNames(const std::string& name) const = 0;
  virtual void AddMenuItem(const TProgObjMenuItem& item) = 0;
  virtual void RemoveMenuItem(const std::string& name) = 0;
  virtual bool SetMenuCaption(const std::string& name, const std::string& caption) = 0;

  virtual bool IsVisible() const = 0;
  virtual void ShowNormalAndFocus() = 0;
  virtual void Hide() = 0;
  virtual void Close() = 0;
};

// The information dialog as the program object drives it.
class TInfoDialogPort {
 public:
  virtual ~TInfoDialogPort() = default;
  virtual void SetLanguage(std::int32_t language) = 0;
  virtual void SetProgInfo(const std::string& progID, const std::string& progYear,
                           const std::string& compilationYear, const std::string& version,
                           const std::string& versionAsYYMMDD) = 0;
  virtual void SetInfoThanks(const TStrArray& lines) = 0;
  virtual void SetColorLinks(TColor color) = 0;
  virtual void SetHelpTexts(const TIntArray& textIDs) = 0;
  virtual void ShowDialog(std::int32_t tab) = 0;
};

// The tray icon as the program object drives it: an icon with a menu of
// two items (open, exit) whose clicks call TrayRestore and TrayExit.
class TProgObjTrayPort {
 public:
  virtual ~TProgObjTrayPort() = default;
  // Makes the icon, hidden; false when the desktop shows no tray (then
  // nothing may hide the window behind it).
  virtual bool Create() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetTexts(const std::string& open, const std::string& exit,
                        const std::string& hint) = 0;
};

// The search settings batch mode gives a file list before it searches.
struct TBatchSearchOptions {
  std::string NamePattern;  // empty: the pattern stays
  TStrArray Extensions;     // empty: the extensions stay
  bool NameRegex = false;
  bool NameMatchCase = false;
  bool SearchSubDirectories = true;
  bool AddHiddenFiles = false;
  bool AddOnlyTextFiles = false;
  bool SaveBaseDir = false;
};

// A file list that batch mode fills (a host's; this program sets none).
class TBatchFileList {
 public:
  virtual ~TBatchFileList() = default;
  virtual void SetReadingThreadsEnabled(bool enabled) = 0;
  // The search progress window and the file icons.
  virtual void SetSearchFeedback(bool progressWindow, bool fileIcons) = 0;
  virtual void AddFile(const std::string& path) = 0;
  virtual void SetSearchOptions(const TBatchSearchOptions& options) = 0;
  // Searches the folder and adds what it finds.
  virtual void AddFolder(const std::string& folder) = 0;
};

// ---- The program object -----------------------------------------------------------------
// A QObject only for its owner (the main window frees it); no signals.
class TOrlProgObj : public QObject {
 public:
  // Loads the English texts (InstallProgramTexts must have run before).
  explicit TOrlProgObj(QObject* parent = nullptr);
  ~TOrlProgObj() override;

  // ---- Identity and version
  std::string ProgID = "XX";
  const std::string& ProgName() const { return progName_; }
  void SetProgName(const std::string& name);
  std::string ProgNameDE;
  std::string ProgYear = "2008";
  const std::string& ProgCompilationDate() const { return compilationDate_; }
  void SetProgCompilationDate(const std::string& date) { compilationDate_ = date; }
  std::string ProgCompilationYear() const { return CompilationYearOf(compilationDate_); }
  // The release number put before the date version; empty: none.
  std::string ProgRelease;
  std::string ProgVersion() const { return VersionTextOf(ProgRelease, compilationDate_); }
  std::string GetProgVersionAsYYMMDD() const { return ProgVersionAsYYMMDDOf(compilationDate_); }
  const std::string& ProgFileExtSettings() const { return progFileExtSettings_; }
  void SetProgFileExtSettings(const std::string& ext);
  bool ShowWarningIfAppIsNotExtracted = true;

  std::int32_t CodePage() const { return codePage_; }
  bool CodePageWriteBOM() const { return codePageWriteBOM_; }
  std::int32_t Language() const { return language_; }
  const TLanguageSet& Languages() const { return languages_; }
  void SetLanguages(const TLanguageSet& languages);

  bool SplashScreenAutoShow = true;
  std::int32_t SplashScreenDuration = 2500;
  TColor ColorLinks = 0xB57254;  // blue B5, green 72, red 54: #5472B5

  bool AllowMultipleInstances = true;
  bool EnableParameterHide = false;
  bool EnableParameterTray() const { return enableParameterTray_; }
  void SetEnableParameterTray(bool v);
  bool EnableBatchProcessor = false;
  bool EnableAutoMaximizeIfProgIsTooBigForScreen = true;
  bool BatchMode = false;
  bool BatchLoadStartSettingsInBatchMode = false;
  bool InstanceWillBeClosed = false;

  bool SettingsTabCodePage() const { return tabCodePage_; }
  void SetSettingsTabCodePage(bool v);
  bool SettingsTabLanguage() const { return tabLanguage_; }
  void SetSettingsTabLanguage(bool v);
  bool SettingsTabSaveSettings() const { return tabSaveSettings_; }
  void SetSettingsTabSaveSettings(bool v);
  bool SettingsTabFileAssociations = true;
  bool SettingsTabContextMenu = false;
  bool SettingsTabProgramShortCut = false;
  bool SettingsTabAutoStart = false;
  bool MenuSettings = true;
  bool MenuSettingsShowReset = true;
  bool MenuSoftware = true;  // kept; no menu behind it
  bool MenuInfo = true;

  // The storage switches; their copies follow every change of the settings
  // object (after loads too).
  bool SettingsSaveToAppDir() const { return saveToAppDir_; }
  void SetSettingsSaveToAppDir(bool v);
  bool SettingsAutoSaveOnExit() const { return autoSaveOnExit_; }
  void SetSettingsAutoSaveOnExit(bool v);
  bool SettingsSaveWindowSize() const { return saveWindowSize_; }
  void SetSettingsSaveWindowSize(bool v);
  bool SettingsSaveNoDefaultValues() const { return saveNoDefaultValues_; }
  void SetSettingsSaveNoDefaultValues(bool v);
  bool SettingsLoadDefaultValueIfNoKey() const { return loadDefaultValueIfNoKey_; }
  void SetSettingsLoadDefaultValueIfNoKey(bool v);

  bool TrayMinimizeToTrayIcon = false;
  bool TrayCloseToTrayIcon = false;
  bool TrayIconAlwaysVisible = false;

  const TStrArray& InfoThanks() const { return infoThanks_; }
  void SetInfoThanks(const TStrArray& lines);
  const TStrArray& FileExtensions() const { return fileExtensions_; }
  void SetFileExtensions(const TStrArray& extensions);
  bool FileExtensionSettings() const { return fileExtensionSettings_; }
  void SetFileExtensionSettings(bool v);

  // ---- Events
  std::function<void(const TStrArray& files, const TStrArray& folders)> OnOpenFiles;
  std::function<void(const TStrArray& files, const TStrArray& folders,
                     const TStrArray& parameters, TKeyValueArrayObj& keyValues)>
      OnBatchProcess;
  std::function<void(const TStrArray& params, bool batchProcess)> OnNewInstance;
  std::function<void(std::int32_t newLanguage)> OnLanguageChange;
  std::function<void(std::int32_t newCodePage, bool writeBOM)> OnCodePageChange;
  std::function<void(std::int32_t controlID, const std::string& newValue,
                     std::int32_t newValueInt)>
      OnSettingsCustomInputChange;
  std::function<void(TConfigSaver& settings)> OnSettingsSave;
  std::function<void(TConfigSaver& settings)> OnSettingsLoad;
  std::function<void()> OnSettingsReset;
  std::function<void(std::int32_t controlID)> OnSettingsButtonClick;
  std::function<void(const std::string& preferredSection, TConfigSaver& settings)>
      OnWindowSizeSave;
  std::function<void(const std::string& preferredSection, TConfigSaver& settings)>
      OnWindowSizeLoad;

  // ---- What the window side and the settings window provide
  // Null: the owner is not a window. Not owned.
  TProgObjForm* Form() const { return form_; }
  void SetForm(TProgObjForm* form) { form_ = form; }
  // Not owned; may be null.
  TInfoDialogPort* InfoDialog() const { return infoDialog_; }
  void SetInfoDialog(TInfoDialogPort* dialog) { infoDialog_ = dialog; }
  // Shows the splash for the language (the window side picks the picture).
  std::function<void(std::int32_t language, std::int32_t durationMs)> ShowSplashHook;
  // A warning box (title, text) with one OK button.
  std::function<void(const std::string& title, const std::string& text)> ShowWarningHook;
  // Opens the settings window at a page (custom tab index or 7000-7003).
  std::function<void(std::int32_t page)> ShowSettingsDialogHook;
  // After every registered settings container built its controls (the
  // window side's TSettingsObj::BuildContainerControls); optional.
  std::function<void()> BuildSettingsContainersHook;
  // The settings window's language setter and its registered controls.
  std::function<void(std::int32_t language)> SettingsLanguageHook;
  // Not owned; may be null (then no tray icon is ever made).
  TProgObjTrayPort* Tray() const { return tray_; }
  void SetTray(TProgObjTrayPort* tray) {
    tray_ = tray;
    if (!tray) trayIconExists_ = false;
  }
  // Called after the tray texts were set by a language pass; optional.
  std::function<void(std::int32_t language)> TrayLanguageHook;
  // Null means the process's own; tests inject theirs.
  std::function<TStrArray()> CommandLineParamsHook;
  // Null means the real program folder test.
  std::function<bool()> ProgramFolderInZipHook;

  TSettingsObj& SettingsObj() { return *settings_; }
  const TSettingsObj& SettingsObj() const { return *settings_; }
  // The declaring, reading and registering calls of the custom settings
  // pages, forwarded to the settings object; its help texts go to
  // HelpTexts and the information dialog.
  TSettingsDeclarer& Declarer() { return *declarer_; }
  TKeyValueArrayObj& BatchParameters() { return batchParameters_; }
  // Collected from "a"/"al" parameters; never executed by this program.
  const std::string& ActionText() const { return actionText_; }
  // Batch mode only (this program never sets them).
  TBatchFileList* BatchFileListView = nullptr;
  TSaveSettingsContainerModel* BatchSaveContainer = nullptr;
  // The sources of the last batch run; a host deletes through it
  // (OptDeleteOriginalFile) after marking what it processed.
  TBatchSourceGuard& BatchSources() { return batchSources_; }
  TIntArray HelpTexts;

  // ---- Start-up
  // The fixed start-up. False: the process is to end; TerminateRequested()
  // is then set and main() must not show the window or enter the event loop.
  bool StartProgram();
  bool TerminateRequested() const { return terminateRequested_; }
  // False after "-hide"/"-tray" (when enabled) and in batch mode.
  bool ShowMainForm() const { return showMainForm_; }

  // The close query of the owner window: the settings object first, then
  // the tray, then the earlier handler. Returns whether the window may close.
  bool FormCloseQuery();
  std::function<void(bool& canClose)> EarlierCloseQuery;
  void FormShow();
  std::function<void()> EarlierShow;
  void NewInstanceParams(const TStrArray& params, bool batchProcess);
  void NewInstanceNotification();

  // ---- Tray icon (made only when a tray switch is on)
  void CreateTrayIcon();
  bool TrayIconExists() const { return trayIconExists_; }
  // The owner window's state changed (hides a minimised window behind the
  // icon when TrayMinimizeToTrayIcon).
  void OwnerWindowStateChange();
  void TrayRestore();
  // Marks the next close as final and closes (the tray's exit item).
  void TrayExit();

  // ---- Command line
  void ProcessCommandLine(bool batchMode, const TStrArray& params);

  // ---- Language, title, window size
  void ChooseLanguage();
  void SetLanguage(std::int32_t language);
  void SetTitle();
  const std::string& TitleText() const { return titleText_; }
  // The fixed title suffix (none by default).
  std::string TitleSuffix;
  void SaveWindowSize(TConfigSaver& settings);
  void LoadWindowSize(TConfigSaver& settings);
  void MaximizeIfTooBig();

  // ---- Menus
  void BuildMenus();
  // The profiles' items of the settings menu, once their names come from a
  // worker.
  void BuildProfilesMenu();
  // The window side reports a click on one of the items the object built.
  void MenuItemClick(const TProgObjMenuItem& item);
  // The caption of a menu item by its name ("" for names the table lacks).
  std::string MenuCaption(const std::string& name) const;

  // ---- Relays of the settings object's events
  void SOLanguageChange(std::int32_t language);
  void SOCodePageChange(std::int32_t codePage, bool writeBOM);
  void SOSaveSettingsChange();
  void SOProfilesChange();
  void SOCustomControlChange(std::int32_t controlID, const std::string& newValue,
                             std::int32_t newValueInt);
  void SOButtonClick(std::int32_t controlID);
  void SOLoadSettings(TConfigSaver& settings);
  void SOSaveSettings(TConfigSaver& settings);
  void SOResetSettings();

 private:
  static std::vector<std::string> MenuNames();
  TStrArray CommandLine() const;
  void ConfigureSettingsObject();
  void ConfigureInfoDialog();
  void RequestTerminate();

  std::unique_ptr<TSettingsObj> settings_;
  std::unique_ptr<TSettingsDeclarer> declarer_;
  TProgObjForm* form_ = nullptr;
  TProgObjTrayPort* tray_ = nullptr;
  TBatchSourceGuard batchSources_;
  TInfoDialogPort* infoDialog_ = nullptr;
  std::unique_ptr<TInstanceManager> instanceManager_;
  TKeyValueArrayObj batchParameters_;
  std::string actionText_;
  std::string titleText_;

  std::string progName_ = "ProgName";
  std::string compilationDate_ = "2022/05/23";
  std::string progFileExtSettings_ = "cfg";
  std::int32_t codePage_ = 65001;
  bool codePageWriteBOM_ = false;
  std::int32_t language_ = 0;
  std::int32_t loadedLanguage_ = 0;
  TLanguageSet languages_{langEN, langDE};
  bool enableParameterTray_ = false;
  bool tabCodePage_ = false;
  bool tabLanguage_ = true;
  bool tabSaveSettings_ = true;
  bool saveToAppDir_ = false;
  bool autoSaveOnExit_ = false;
  bool saveWindowSize_ = true;
  bool saveNoDefaultValues_ = true;
  bool loadDefaultValueIfNoKey_ = true;
  TStrArray infoThanks_;
  TStrArray fileExtensions_;
  bool fileExtensionSettings_ = true;

  bool terminateRequested_ = false;
  bool showMainForm_ = true;
  bool closeFinal_ = false;
  bool trayIconExists_ = false;
  bool trayParamGiven_ = false;
  // The profiles menu's askings; an answer older than the latest is dropped.
  std::uint64_t profilesAsked_ = 0;
  void FillProfilesMenu(const TStrArray& names);
};

}  // namespace qb
