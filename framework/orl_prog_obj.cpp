/*
 * Runs a desktop program from start-up to close and keeps its settings object, information dialog
 * and tray icon in agreement. Setters store a value here and pass it on to the settings object,
 * whose callbacks bring changes back and relay them to the host's handlers. The host configures
 * the object first and then calls StartProgram, which settles batch mode, single instance,
 * language, settings and menus in a fixed order; false means the program is ending. Afterwards the
 * close, minimize and tray routines share trayIconExists_ and closeFinal_ to decide whether the
 * window hides or really closes.
 */
#include "framework/orl_prog_obj.h"

#include <QThread>

#include <filesystem>
#include <utility>

#include "core/paths.h"
#include "framework/settings_declarer.h"
#include "framework/settings_object.h"
#include "platform/single_instance.h"
#include "texts/text_table.h"

namespace qb {

namespace {

std::string WorkingFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

bool IsNumberText(std::string_view s) { return !s.empty() && IsIntegerText(s); }

// Year, month and day parts of the two date forms; false when neither fits.
bool DateParts(std::string_view d, std::string_view& y, std::string_view& m,
               std::string_view& day) {
  // Both forms need ten characters; the check also keeps the substr calls below from throwing on a
  // start position past the end.
  if (d.size() <= 9) return false;
  // Form 1 "yyyy/mm/dd": characters 3-4, 6-7, 9-10 (1-based).
  y = d.substr(2, 2), m = d.substr(5, 2), day = d.substr(8, 2);
  // Separators are not checked, only the three number parts. "2024/03/07" gives y "24", m "03",
  // day "07"; "07.03.2024" fails here because y would be ".0", and goes on to form 2.
  if (IsNumberText(y) && IsNumberText(m) && IsNumberText(day)) return true;
  // Form 2 "dd.mm.yyyy": characters 9-10, 4-5, 1-2.
  y = d.substr(8, 2), m = d.substr(3, 2), day = d.substr(0, 2);
  return IsNumberText(y) && IsNumberText(m) && IsNumberText(day);
}

}  // namespace

// The first four characters are tried, then the last four: "2024/03/07" gives "2024" at once,
// "07.03.2024" fails on "07.0" and then gives "2024". A text of five characters or fewer gives an
// empty result, even a bare "2024".
std::string CompilationYearOf(std::string_view date) {
  if (date.size() <= 5) return {};
  if (IsNumberText(date.substr(0, 4))) return std::string(date.substr(0, 4));
  if (IsNumberText(date.substr(date.size() - 4))) return std::string(date.substr(date.size() - 4));
  return {};
}

// Month and day pass through a number and lose leading zeros: "2024/03/07" becomes "24.3.7". A
// date in neither form is returned unchanged.
std::string ProgVersionOf(std::string_view date) {
  std::string_view y, m, d;
  if (!DateParts(date, y, m, d)) return std::string(date);
  return std::string(y) + "." + std::to_string(StrToIntDef(m, 0)) + "." +
         std::to_string(StrToIntDef(d, 0));
}

// The parts are joined as text, so zeros stay and "2024/03/07" becomes "240307". A date in neither
// form comes back as it is, so the result need not be six characters long.
std::string ProgVersionAsYYMMDDOf(std::string_view date) {
  std::string_view y, m, d;
  if (!DateParts(date, y, m, d)) return std::string(date);
  return std::string(y) + std::string(m) + std::string(d);
}

std::string VersionTextOf(std::string_view release, std::string_view date) {
  const std::string version = ProgVersionOf(date);
  return release.empty() ? version : std::string(release) + " (" + version + ")";
}

int PickLanguagePicture(std::int32_t language, bool hasEN, bool hasDE) {
  if (language == kLangDE && hasDE) return 2;
  return hasEN ? 1 : 0;
}

// declarer_ is built from *settings_, so settings_ must stay declared before it in the class:
// members are initialised in declaration order. The callbacks hold a bare this, which works
// because this object owns settings_.
TOrlProgObj::TOrlProgObj(QObject* parent)
    : QObject(parent),
      settings_(std::make_unique<TSettingsObj>()),
      declarer_(std::make_unique<TSettingsDeclarer>(*settings_)) {
  declarer_->OnHelpTexts = [this](const TIntArray& ids) {
    HelpTexts = ids;
    if (infoDialog_) infoDialog_->SetHelpTexts(ids);
  };
  settings_->OnSaveSettingsChange = [this] { SOSaveSettingsChange(); };
  settings_->OnProfilesChange = [this] { SOProfilesChange(); };
  settings_->OnLoadSettings = [this](TConfigSaver& doc) { SOLoadSettings(doc); };
  settings_->OnSaveSettings = [this](TConfigSaver& doc) { SOSaveSettings(doc); };
  settings_->OnResetSettings = [this] { SOResetSettings(); };
  settings_->OnLanguageChange = [this](std::int32_t l) { SOLanguageChange(l); };
  settings_->OnCodePageChange = [this](std::int32_t cp, bool bom) { SOCodePageChange(cp, bom); };
  settings_->OnButtonClick = [this](std::int32_t id) { SOButtonClick(id); };
  settings_->OnCustomControlChange = [this](std::int32_t id, const std::string& v,
                                            std::int32_t vi) { SOCustomControlChange(id, v, vi); };
  settings_->Languages = languages_;
  settings_->ProgName = progName_;
  settings_->SetProgFileExtSettings(progFileExtSettings_);
  // Starting values of the batch parameters. "save", "filter-ext" and "filter-name" match no
  // branch and stay empty. The prefix test ends in a hyphen for that reason; without it
  // "filter-name" would start as "0".
  for (const char* key : {"save", "save-folder", "save-name", "save-ext", "save-format",
                          "search-subdirs", "keep-subdirs", "filter-ext", "filter-name",
                          "filter-name-matchcase", "filter-name-regex", "filter-hiddenfiles",
                          "filter-onlytextfiles", "openfile", "delfile"}) {
    std::string_view k = key;
    std::string_view v;
    if (k == "save-folder" || k == "save-name" || k == "save-ext" || k == "save-format")
      v = "keep";
    else if (k == "search-subdirs")
      v = "1";
    else if (k == "keep-subdirs" || k.starts_with("filter-name-") || k == "filter-hiddenfiles" ||
             k == "filter-onlytextfiles" || k == "openfile" || k == "delfile")
      v = "0";
    batchParameters_.Add(k, v);
  }
  LoadLanguage(kLangEN);
}

TOrlProgObj::~TOrlProgObj() = default;

// ---- Setters ------------------------------------------------------------------------------

void TOrlProgObj::SetProgName(const std::string& name) {
  if (name == progName_) return;
  progName_ = name;
  settings_->ProgName = name;
}

void TOrlProgObj::SetProgFileExtSettings(const std::string& ext) {
  if (ext == progFileExtSettings_) return;
  progFileExtSettings_ = ext;
  settings_->SetProgFileExtSettings(ext);
}

void TOrlProgObj::SetLanguages(const TLanguageSet& languages) {
  languages_ = languages;
  settings_->Languages = languages;
}

void TOrlProgObj::SetEnableParameterTray(bool v) {
  enableParameterTray_ = v;
  settings_->EnableParameterTray = v;
}

void TOrlProgObj::SetSettingsTabCodePage(bool v) {
  if (v == tabCodePage_) return;
  tabCodePage_ = v;
  settings_->TabCodePage = v;
}

void TOrlProgObj::SetSettingsTabLanguage(bool v) {
  tabLanguage_ = v;
  settings_->TabLanguage = v;
}

void TOrlProgObj::SetSettingsTabSaveSettings(bool v) {
  if (v == tabSaveSettings_) return;
  tabSaveSettings_ = v;
  settings_->TabSaveSettings = v;
}

void TOrlProgObj::SetSettingsSaveToAppDir(bool v) {
  // The comparison is against this object's copy, so SOSaveSettingsChange has to keep that copy
  // current; with an outdated one, a needed change would be taken for no change and never reach
  // settings_.
  if (v == saveToAppDir_) return;
  saveToAppDir_ = v;
  settings_->SetSaveToAppDir(v);
}

void TOrlProgObj::SetSettingsAutoSaveOnExit(bool v) {
  if (v == autoSaveOnExit_) return;
  autoSaveOnExit_ = v;
  settings_->SetAutoSaveOnExit(v);
}

void TOrlProgObj::SetSettingsSaveWindowSize(bool v) {
  if (v == saveWindowSize_) return;
  saveWindowSize_ = v;
  settings_->SetSaveWindowSize(v);
}

void TOrlProgObj::SetSettingsSaveNoDefaultValues(bool v) {
  if (v == saveNoDefaultValues_) return;
  saveNoDefaultValues_ = v;
  settings_->SaveNoDefaultValues = v;
}

void TOrlProgObj::SetSettingsLoadDefaultValueIfNoKey(bool v) {
  if (v == loadDefaultValueIfNoKey_) return;
  loadDefaultValueIfNoKey_ = v;
  settings_->LoadDefaultValueIfNoKey = v;
}

void TOrlProgObj::SetInfoThanks(const TStrArray& lines) {
  infoThanks_ = lines;
  if (infoDialog_) infoDialog_->SetInfoThanks(lines);
}

void TOrlProgObj::SetFileExtensions(const TStrArray& extensions) {
  fileExtensions_ = extensions;
  settings_->FileExtensions = extensions;
}

void TOrlProgObj::SetFileExtensionSettings(bool v) {
  fileExtensionSettings_ = v;
  settings_->FileExtensionSettings = v;
}

// ---- Relays -------------------------------------------------------------------------------

void TOrlProgObj::SOLanguageChange(std::int32_t language) {
  SetLanguage(language);
  if (OnLanguageChange) OnLanguageChange(language);
}

void TOrlProgObj::SOCodePageChange(std::int32_t codePage, bool writeBOM) {
  codePage_ = codePage;
  codePageWriteBOM_ = writeBOM;
  if (OnCodePageChange) OnCodePageChange(codePage, writeBOM);
}

void TOrlProgObj::SOSaveSettingsChange() {
  // This goes the opposite way to the setters, from settings_ back into the copies. Assigning
  // directly avoids sending the values to settings_ again.
  saveToAppDir_ = settings_->SaveToAppDir();
  saveWindowSize_ = settings_->SaveWindowSize();
  autoSaveOnExit_ = settings_->AutoSaveOnExit();
}

void TOrlProgObj::SOProfilesChange() { BuildProfilesMenu(); }

void TOrlProgObj::SOCustomControlChange(std::int32_t controlID, const std::string& newValue,
                                        std::int32_t newValueInt) {
  if (OnSettingsCustomInputChange) OnSettingsCustomInputChange(controlID, newValue, newValueInt);
}

void TOrlProgObj::SOButtonClick(std::int32_t controlID) {
  if (OnSettingsButtonClick) OnSettingsButtonClick(controlID);
}

void TOrlProgObj::SOLoadSettings(TConfigSaver& settings) {
  // A load may have changed the storage switches; the copies follow first.
  SOSaveSettingsChange();
  if (saveWindowSize_) LoadWindowSize(settings);
  if (OnSettingsLoad) OnSettingsLoad(settings);
}

void TOrlProgObj::SOSaveSettings(TConfigSaver& settings) {
  if (saveWindowSize_) SaveWindowSize(settings);
  if (OnSettingsSave) OnSettingsSave(settings);
}

void TOrlProgObj::SOResetSettings() {
  if (OnSettingsReset) OnSettingsReset();
}

// ---- Start-up -----------------------------------------------------------------------------

TStrArray TOrlProgObj::CommandLine() const {
  return CommandLineParamsHook ? CommandLineParamsHook() : GetCommandLineParams();
}

void TOrlProgObj::RequestTerminate() {
  // Only flags are set; nothing is closed here, and StartProgram has to return false itself after
  // calling this.
  terminateRequested_ = true;
  showMainForm_ = false;
}

void TOrlProgObj::ConfigureSettingsObject() {
  // Hands over the configuration in one go, also values a setter has already passed on. It must
  // run before LoadStartSettings; run afterwards, it could overwrite loaded values with the ones
  // held here.
  TSettingsObj& so = *settings_;
  so.Language = language_;
  if (SettingsLanguageHook) SettingsLanguageHook(language_);
  so.Languages = languages_;
  so.TabCodePage = tabCodePage_;
  so.TabLanguage = tabLanguage_;
  so.TabSaveSettings = tabSaveSettings_;
  so.TabAutoStart = SettingsTabAutoStart;
  so.TabContextMenu = SettingsTabContextMenu;
  so.TabFileAssociations = SettingsTabFileAssociations;
  so.TabProgramShortCut = SettingsTabProgramShortCut;
  so.EnableParameterTray = enableParameterTray_;
  so.EnableBatchProcessor = EnableBatchProcessor;
  so.FileExtensionSettings = fileExtensionSettings_;
  so.FileExtensions = fileExtensions_;
  so.ProgName = progName_;
  so.ProgNameDE = ProgNameDE;
  so.ProgID = ProgID;
  so.ProgVersionAsYYMMDD = GetProgVersionAsYYMMDD();
  so.SetProgFileExtSettings(progFileExtSettings_);
  so.ColorLinks = ColorLinks;
  so.CodePage = codePage_;
  so.CodePageWriteBOM = codePageWriteBOM_;
  so.SaveNoDefaultValues = saveNoDefaultValues_;
  so.LoadDefaultValueIfNoKey = loadDefaultValueIfNoKey_;
  so.SetSaveToAppDir(saveToAppDir_);
  so.SetSaveWindowSize(saveWindowSize_);
  so.SetAutoSaveOnExit(autoSaveOnExit_);
}

void TOrlProgObj::ConfigureInfoDialog() {
  // The dialog is optional. StartProgram calls this after the settings load, so the dialog gets
  // the language and help texts as they stand then.
  if (!infoDialog_) return;
  infoDialog_->SetLanguage(language_);
  infoDialog_->SetProgInfo(ProgID, ProgYear, ProgCompilationYear(), ProgVersion(),
                           GetProgVersionAsYYMMDD());
  infoDialog_->SetInfoThanks(infoThanks_);
  infoDialog_->SetColorLinks(ColorLinks);
  infoDialog_->SetHelpTexts(HelpTexts);
}

bool TOrlProgObj::StartProgram() {
  const TStrArray params = CommandLine();
  // 1. Batch flag.
  BatchMode = EnableBatchProcessor &&
              (HasCommandLineParam("-cl", params) || HasCommandLineParam("-batch", params));
  settings_->BatchMode = BatchMode;
  settings_->BatchLoadStartSettingsInBatchMode = BatchLoadStartSettingsInBatchMode;
  // 2. The window's close and show hooks are laid by the window side, which
  // calls FormCloseQuery and FormShow.
  // 3. Single instance.
  if (!AllowMultipleInstances) {
    // Blocks for 750 ms, which gives an instance that is just closing time to go away before the
    // check below.
    if (HasCommandLineParam("-wait750", params)) QThread::msleep(750);
    instanceManager_ = std::make_unique<TInstanceManager>(ProgID);
    instanceManager_->SendParamsToFistInstanceAutomatically = true;
    instanceManager_->EnableNewInstanceNotifyProc = true;
    instanceManager_->DisableNewInstanceNotifyProcForBatchVersion = true;
    // True means that another instance runs already. The manager's switches are set before this
    // call, and this start ends here, before language, settings or menus are touched.
    if (instanceManager_->CheckInstance(params, WorkingFolder())) {
      InstanceWillBeClosed = true;
      RequestTerminate();
      return false;
    }
    instanceManager_->OnNewInstanceNotification = [this] { NewInstanceNotification(); };
    instanceManager_->OnNewInstanceParams = [this](const TStrArray& p, bool batch) {
      NewInstanceParams(p, batch);
    };
  }
  // 4., 5.
  ChooseLanguage();
  SetTitle();
  // 6.
  if (ShowWarningIfAppIsNotExtracted &&
      (ProgramFolderInZipHook ? ProgramFolderInZipHook() : IsProgramFolderInZip()) &&
      ShowWarningHook)
    ShowWarningHook(SprText(3), SprText(825));
  // 7.
  if ((EnableParameterHide && HasCommandLineParam("-hide", params)) ||
      (enableParameterTray_ && HasCommandLineParam("-tray", params))) {
    showMainForm_ = false;
    SplashScreenAutoShow = false;
  }
  // 8.
  if (BatchMode) {
    showMainForm_ = false;
    SplashScreenAutoShow = false;
    if (BatchFileListView) BatchFileListView->SetReadingThreadsEnabled(false);
  }
  // 9.
  if (SplashScreenAutoShow && ShowSplashHook) ShowSplashHook(language_, SplashScreenDuration);
  // 10.-13.
  ConfigureSettingsObject();
  settings_->LoadStartSettings(params);
  settings_->BuildSettingsContainers();
  if (BuildSettingsContainersHook) BuildSettingsContainersHook();
  ConfigureInfoDialog();
  // 14. Its settings files were loaded in step 11, which said what failed;
  // the second load says nothing again.
  if (!params.empty()) {
    // A guard object: creating it takes OnMessage out of settings_, and its destructor puts it
    // back when the block ends, even by an exception. A handler set while ProcessCommandLine runs
    // would be overwritten then.
    struct Mute {
      TSettingsObj& so;
      std::function<void(const TSettingsMessage&)> saved = std::exchange(so.OnMessage, nullptr);
      ~Mute() { so.OnMessage = std::move(saved); }
    } mute{*settings_};
    ProcessCommandLine(BatchMode, params);
  }
  // 15.
  if (BatchMode) {
    // A batch run ends after ProcessCommandLine, so the menus and the tray icon are not built.
    RequestTerminate();
    return false;
  }
  // 16.
  BuildMenus();
  BuildProfilesMenu();
  // Must be set before CreateTrayIcon, which reads it to decide whether the icon is visible at
  // once.
  trayParamGiven_ = HasCommandLineParam("-tray", params);
  if (TrayMinimizeToTrayIcon || TrayCloseToTrayIcon || enableParameterTray_ ||
      TrayIconAlwaysVisible)
    CreateTrayIcon();
  // "-tray" on a desktop without a tray would leave no way to the window.
  if (enableParameterTray_ && trayParamGiven_ && !trayIconExists_ &&
      !(EnableParameterHide && HasCommandLineParam("-hide", params)))
    showMainForm_ = true;
  if (EnableAutoMaximizeIfProgIsTooBigForScreen) MaximizeIfTooBig();
  SetLanguage(language_);
  return true;
}

bool TOrlProgObj::FormCloseQuery() {
  bool canClose = true;
  // This runs on every close request, also one that only hides the window into the tray.
  settings_->OwnerCloseQuery();
  // Hiding needs an existing icon; without one the window closes normally, since no icon could
  // bring it back. closeFinal_, set by TrayExit, lets a real close through.
  if (TrayCloseToTrayIcon && trayIconExists_ && form_) {
    if (closeFinal_) {
      canClose = true;
    } else {
      canClose = false;
      form_->Hide();
      tray_->SetVisible(true);
    }
  }
  if (EarlierCloseQuery) EarlierCloseQuery(canClose);
  return canClose;
}

void TOrlProgObj::FormShow() {
  settings_->OwnerShow();
  if (EarlierShow) EarlierShow();
}

void TOrlProgObj::NewInstanceParams(const TStrArray& params, bool batchProcess) {
  // A batch request from the other instance counts only if this program has batch processing
  // enabled; otherwise the parameters still arrive, with false.
  if (OnNewInstance) OnNewInstance(params, batchProcess && EnableBatchProcessor);
}

void TOrlProgObj::NewInstanceNotification() {
  if (!form_ || BatchMode) return;
  // Read before the window is shown, as afterwards it would no longer tell whether the window came
  // out of hiding. Only in that case is the tray icon taken away.
  const bool wasHidden = !form_->IsVisible();
  form_->ShowNormalAndFocus();
  if (wasHidden && trayIconExists_ && !TrayIconAlwaysVisible) tray_->SetVisible(false);
}

void TOrlProgObj::CreateTrayIcon() {
  // Calling this again does nothing once the icon exists. If Create fails, trayIconExists_ stays
  // false, so closing and minimizing behave as without a tray.
  if (trayIconExists_ || !tray_ || !tray_->Create()) return;
  trayIconExists_ = true;
  // An icon made only for minimizing or closing to the tray starts invisible; it is shown when the
  // window hides.
  tray_->SetVisible(TrayIconAlwaysVisible || (enableParameterTray_ && trayParamGiven_));
}

void TOrlProgObj::OwnerWindowStateChange() {
  if (!TrayMinimizeToTrayIcon || !form_ || !trayIconExists_) return;
  if (form_->WindowState() != TWindowState::Minimized) return;
  tray_->SetVisible(true);
  form_->Hide();
}

void TOrlProgObj::TrayRestore() {
  if (!form_ || !trayIconExists_) return;
  form_->ShowNormalAndFocus();
  if (!TrayIconAlwaysVisible) tray_->SetVisible(false);
}

void TOrlProgObj::TrayExit() {
  if (!form_) return;
  // Set before Close, because FormCloseQuery reads it: with TrayCloseToTrayIcon on, the window
  // would otherwise just hide again.
  closeFinal_ = true;
  form_->Close();
}

}  // namespace qb
