// The settings object: the custom pages of the settings window and their
// controls, the registrations of controls on the owner's form, the built-in
// options (code page and BOM, language, storage place, auto-save, window
// size), and the settings files, profiles and "lang.cfg". It holds no
// widget: form controls are reached through a TSettingsWidgetBridge
// (framework/qt/ implements it) and the file list through
// TSettingsFileList; messages go to OnMessage. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "core/basic.h"
#include "core/config.h"
#include "core/uitypes.h"
#include "filelist/filelistsettings.h"  // TSettingsFileList (kind 1)
#include "framework/settings_container.h"
#include "texts/languages.h"

class QObject;

namespace qb {

class TSettingsContainerSprModel;
class TSaveSettingsContainerModel;

enum TSettingsObjControlType : std::int32_t {
  ctLabelBold = 0, ctLabel = 1, ctCheckBox = 2, ctRadioButton = 3, ctEditTextTop = 5,
  ctEditTextBeside = 6, ctRadioGroup = 12, ctRadioGroupItem = 13, ctColorEditTextTop = 14,
  ctColorEditTextBeside = 15, ctFontNameEditTextTop = 16, ctFontNameEditTextBeside = 17,
  ctCodePageComboBoxTextTop = 18, ctCodePageComboBoxTextBeside = 19,
};

enum TSettingsObjRegistrationKind : std::int32_t {
  rkSettingsContainer = 0, rkFileListView = 1, rkSaveSettingsContainer = 2, rkCheckBox = 3,
  rkRadioButton = 4, rkComboBoxText = 5, rkTextComboBox = 6, rkSplitterPanel = 7,
  rkCollapsiblePanel = 8, rkCollapsibleSplitterPosition = 9,
  rkCollapsibleSplitterOpenState = 10, rkBiDiFlip = 11, rkVirtualListView = 12,
};

// The page number of a check box placed on the save page.
inline constexpr std::int32_t kSaveSettingsTab = 7002;

struct TSettingsObjCustomTab {
  std::int32_t CaptionTextID = -1;
  std::int32_t MenuCaptionTextID = -1;
  bool DividerAfter = false;
  std::string Section;
};

struct TSettingsObjCustomControl {
  std::int32_t Tab = 0;
  std::int32_t ControlID = 0;  // a radio button of a group: its value
  std::string ItemText;        // a radio button of a group: its stored word
  std::int32_t GroupIndex = -1;
  bool Save = false;
  std::int32_t CaptionTextID = -1;
  std::int32_t ControlType = ctLabel;
  std::int32_t Indent = 0;
  std::int32_t Width = 0;
  std::string IniKey;
  std::int32_t ValueInt = 0;
  std::int32_t DefaultInt = 0;
  std::string ValueText;
  std::string DefaultText;
  bool Beside = false;
  QObject* Control = nullptr;       // set by the settings window while it exists
  QObject* LabelControl = nullptr;
  TIntArray Members;  // a radio group: its buttons in declaration order
  bool InUse = false;
};

struct TSettingsObjRegisteredControl {
  QPointer<QObject> Control;  // kinds 3 to 12; not owned
  TSettingsContainerSprModel* Container = nullptr;     // kind 0
  TSettingsFileList* FileList = nullptr;               // kind 1
  TSaveSettingsContainerModel* SaveTarget = nullptr;   // kind 2
  std::string Section;
  std::string Key;
  std::int32_t DefaultInt = 0;
  std::string DefaultText;
  std::int32_t Kind = 0;
  bool Flag1 = false;
  bool Flag2 = false;
};

struct TSettingsObjDeferredPanelState {
  QPointer<QObject> Control;
  std::int32_t Kind = 0;
  std::int32_t Value = 0;
};

// The form controls of kinds 3 to 12, cast by kind. A control of another
// class than its kind names is a programming error of the registering code.
class TSettingsWidgetBridge {
 public:
  virtual ~TSettingsWidgetBridge() = default;
  // Kinds 3, 4: "1"/"0"; 5, 6: the text; 7, 9: the relative splitter
  // position (0-10000); 8: "1"/"0" open; 10: the open-state code.
  virtual std::string Value(const TSettingsObjRegisteredControl& r) const = 0;
  virtual void SetValue(const TSettingsObjRegisteredControl& r, const std::string& value) = 0;
  // Kind 12.
  virtual TStrArray2D Table(const TSettingsObjRegisteredControl& r) const = 0;
  virtual void SetTable(const TSettingsObjRegisteredControl& r, const TStrArray2D& table) = 0;
  // Kinds 6 (the combo's language) and 11 (mirrored for right-to-left).
  virtual void SetLanguage(const TSettingsObjRegisteredControl& r, std::int32_t language) = 0;
};

// Information: it worked. Warning: a file loaded, but values or lines of
// it are not used. Error: nothing was done.
enum class TSettingsMessageKind { Information, Warning, Error };

struct TSettingsMessage {
  TSettingsMessageKind Kind = TSettingsMessageKind::Information;
  std::string Title;  // text 1 "Information", 3 "Warning" or 7 "Error"
  std::string Text;
};

class TSettingsObj {
 public:
  TSettingsObj();
  ~TSettingsObj();
  TSettingsObj(const TSettingsObj&) = delete;
  TSettingsObj& operator=(const TSettingsObj&) = delete;

  // ---- Properties -------------------------------------------------------------------
  std::string ProgName;
  // Kept for the owner.
  std::string ProgNameDE;
  std::string ProgID;
  std::string ProgVersionAsYYMMDD;
  std::string ProgURLRef;
  // Link colour of the settings window's help panels.
  TColor ColorLinks = 0xB57254;
  // Without dot; also names the start file "start." + extension.
  void SetProgFileExtSettings(std::string_view ext);
  const std::string& ProgFileExtSettings() const { return progFileExtSettings_; }
  const std::string& StartFileName() const { return startFileName_; }

  std::int32_t Language = 0;
  bool BatchMode = false;
  bool BatchLoadStartSettingsInBatchMode = false;
  std::int32_t CodePage = 65001;
  bool CodePageWriteBOM = false;
  bool TabCodePage = false;
  bool TabSaveSettings = true;
  bool SaveNoDefaultValues = true;
  bool LoadDefaultValueIfNoKey = true;

  // The three storage switches fire OnSaveSettingsChange when they change.
  bool AutoSaveOnExit() const { return autoSaveOnExit_; }
  bool SaveToAppDir() const { return saveToAppDir_; }
  bool SaveWindowSize() const { return saveWindowSize_; }
  void SetAutoSaveOnExit(bool v);
  void SetSaveToAppDir(bool v);
  void SetSaveWindowSize(bool v);

  std::function<void()> OnSaveSettingsChange;
  std::function<void()> OnProfilesChange;
  // The last step of every save, before the file is written.
  std::function<void(TConfigSaver&)> OnSaveSettings;
  // After a document was applied.
  std::function<void(TConfigSaver&)> OnLoadSettings;
  std::function<void()> OnResetSettings;
  // Every message box of the settings files; none shown without a handler.
  std::function<void(const TSettingsMessage&)> OnMessage;
  // Null leaves form controls of kinds 3 to 12 untouched.
  TSettingsWidgetBridge* WidgetBridge = nullptr;

  // ---- Settings window (framework/qt/settings_window.h) ----------------------------
  TLanguageSet Languages;  // offered on the language page, by position
  bool TabLanguage = true;
  bool TabFileAssociations = false;
  bool TabAutoStart = false;
  bool TabContextMenu = false;
  bool TabProgramShortCut = false;
  bool EnableParameterTray = false;
  bool EnableBatchProcessor = false;
  // Lines "extension|description" for the file-association dialog.
  TStrArray FileExtensions;
  bool FileExtensionSettings = true;
  std::function<void(std::int32_t language)> OnLanguageChange;
  std::function<void(std::int32_t codePage, bool writeBOM)> OnCodePageChange;
  std::function<void(std::int32_t controlID)> OnButtonClick;
  std::function<void(std::int32_t controlID, const std::string& value, std::int32_t valueInt)>
      OnCustomControlChange;
  // The window while it exists; it sets OnRefreshDialogControls, which
  // LoadSettings and ResetSettings call. Freed with this object.
  QPointer<QObject> SettingsWindow;
  std::function<void()> OnRefreshDialogControls;

  // ---- Custom pages -----------------------------------------------------------------
  std::int32_t AddCustomTab(std::int32_t captionTextID, const std::string& section);
  std::int32_t CustomTabCount() const { return static_cast<std::int32_t>(customTabs_.size()); }
  void SetCustomTabMenuCaption(std::int32_t tab, std::int32_t textID);
  std::string GetCustomTabMenuCaption(std::int32_t tab) const;
  bool GetCustomTabDivider(std::int32_t tab) const;
  const std::vector<TSettingsObjCustomTab>& CustomTabs() const { return customTabs_; }

  // Each returns the control ID; controlID -1 takes the next free one at the
  // end. An ID in use raises SettingsDeclarationError
  // "SO-CONTROL-ID <id> ALREADY IN USE - LEN=<length> - INIKEY=<key>".
  std::int32_t AddCustomControl(std::int32_t tab, std::int32_t captionTextID, bool save,
                                const std::string& iniKey, std::int32_t defaultInt,
                                const std::string& defaultText, std::int32_t controlID,
                                bool beside, std::int32_t indent, std::int32_t width);
  std::int32_t AddCustomLabel(std::int32_t tab, std::int32_t captionTextID, bool bold,
                              bool beside = false, std::int32_t indent = 0, std::int32_t width = 0,
                              std::int32_t controlID = -1);
  std::int32_t AddCustomCheckBox(std::int32_t tab, std::int32_t captionTextID, bool asRadioButton,
                                 const std::string& iniKey, bool defaultValue,
                                 std::int32_t controlID = -1, bool beside = false,
                                 std::int32_t indent = 0);
  std::int32_t AddCustomEdit(std::int32_t tab, std::int32_t captionTextID, bool captionBeside,
                             const std::string& iniKey, const std::string& defaultText,
                             std::int32_t controlID = -1, bool beside = false,
                             std::int32_t indent = 0, std::int32_t width = 0);
  std::int32_t AddCustomColorEdit(std::int32_t tab, std::int32_t captionTextID, bool captionBeside,
                                  const std::string& iniKey, const std::string& defaultText,
                                  std::int32_t controlID = -1, bool beside = false,
                                  std::int32_t indent = 0, std::int32_t width = 0);
  std::int32_t AddCustomFontNameEdit(std::int32_t tab, std::int32_t captionTextID,
                                     bool captionBeside, const std::string& iniKey,
                                     const std::string& defaultText, std::int32_t controlID = -1,
                                     bool beside = false, std::int32_t indent = 0,
                                     std::int32_t width = 0);
  std::int32_t AddCustomCodePageComboBox(std::int32_t tab, std::int32_t captionTextID,
                                         bool captionBeside, const std::string& iniKey,
                                         std::int32_t defaultCodePage, std::int32_t controlID = -1,
                                         bool beside = false, std::int32_t indent = 0,
                                         std::int32_t width = 0);
  std::int32_t AddCustomRadioGroup(std::int32_t tab, const std::string& iniKey,
                                   std::int32_t defaultValue, std::int32_t controlID = -1);
  std::int32_t AddCustomRadioButton(std::int32_t tab, std::int32_t group, std::int32_t value,
                                    const std::string& itemText, std::int32_t captionTextID,
                                    bool beside = false, std::int32_t indent = 0,
                                    std::int32_t width = 0, std::int32_t controlID = -1);
  const std::vector<TSettingsObjCustomControl>& CustomControls() const { return customControls_; }
  // The record, or null outside the table.
  TSettingsObjCustomControl* CustomControl(std::int32_t controlID);
  // What the settings window reports when the user changed a custom control.
  void SetCustomValue(std::int32_t controlID, const std::string& valueText);

  // Readers; an ID outside the table gives the fallback.
  std::string GetCustomText(std::int32_t controlID, const std::string& fallback) const;
  bool GetCustomBool(std::int32_t controlID, bool fallback) const;
  // The trimmed text as integer, else read as a float with "." or ","
  // (ValueInt as its fallback), rounded half to even.
  std::int32_t GetCustomInt(std::int32_t controlID, std::int32_t fallback) const;
  double GetCustomFloat(std::int32_t controlID, double fallback) const;
  // "#" and six hex digits (trimmed), else the fallback.
  TColor GetCustomColor(std::int32_t controlID, TColor fallback) const;
  // The colour of "#RRGGBB" exactly (either case); false for anything else.
  static bool ParseHashColor(std::string_view text, TColor& color);

  // ---- Registrations (each returns the index of its last record) ---------------------
  std::int32_t RegisterControl(QObject* control, std::int32_t kind, const std::string& section,
                               const std::string& key, std::int32_t defaultInt,
                               const std::string& defaultText);
  std::int32_t RegisterSettingsContainer(TSettingsContainerSprModel* container);
  std::int32_t RegisterFileListView(TSettingsFileList* list, const std::string& section);
  std::int32_t RegisterSaveSettingsContainer(TSaveSettingsContainerModel* container,
                                             const std::string& section);
  std::int32_t RegisterCheckBox(QObject* control, const std::string& section,
                                const std::string& key, bool defaultValue);
  std::int32_t RegisterSplitterPanel(QObject* control, const std::string& section,
                                     const std::string& key);
  std::int32_t RegisterCollapsiblePanel(QObject* control, const std::string& section,
                                        const std::string& key, bool defaultOpen);
  std::int32_t RegisterCollapsibleSplitterPanel(QObject* control, const std::string& section,
                                                const std::string& positionKey,
                                                const std::string& openStateKey);
  std::int32_t RegisterBiDiFlipControl(QObject* control, bool mirror);
  std::vector<TSettingsObjRegisteredControl>& Registrations() { return registrations_; }

  // ---- Reset and language ------------------------------------------------------------
  // Code page and BOM, custom values and registered controls to their
  // defaults; language and the storage switches stay.
  void ResetSettings();
  void UpdateRegisteredLanguage(std::int32_t language);
  void SetURLAppendix(const std::string& appendix, const std::string& urlPart);
  // Every registered settings container builds its controls, through
  // BuildContainerControls (the window side sets it; containers already
  // built are left alone). Once, from the program object's start-up.
  void BuildSettingsContainers();
  std::function<void(TSettingsContainerSprModel& container)> BuildContainerControls;

  // ---- Settings files -----------------------------------------------------------------
  // Mode 0: name in the program folder, 1: in the per-user folder, 2: a full
  // path. True only when the file was written; a failed write keeps the old
  // file. Names for modes 0 and 1 are checked as profile names. Onto a file
  // whose load refused values, those are written back as the user wrote
  // them while the values in effect are still the ones their load left.
  bool SaveSettings(std::int32_t mode, const std::string& name, bool showMessage);
  // A name with "/" is a path (command line, file dialogs); a bare name is
  // looked up only in the program folder, then the per-user folder, then
  // with the extension added, never in the working folder. The storage
  // switches are read only from a file found in the settings folders. A
  // file that loaded with values refused or lines not used says so in one
  // warning, whatever showMessage says.
  bool LoadSettings(const std::string& name, bool showMessage);
  bool LoadStartSettings(const TStrArray& commandLineParams);
  void SaveWindowStateSettings(TConfigSaver& doc) const;
  void LoadWindowStateSettings(const TConfigSaver& doc);
  void ApplyDeferredPanelStates();
  void OwnerShow();
  void OwnerCloseQuery();
  const std::vector<TSettingsObjDeferredPanelState>& DeferredPanelStates() const {
    return deferredPanelStates_;
  }
  // Where profiles are looked for, taken on the GUI thread and handed to a
  // worker by value: a folder left empty is not looked in.
  struct TProfilePlaces {
    std::string UserFolder, ProgramFolder;
    std::string Extension, StartFileName;
  };
  TProfilePlaces ProfilePlaces(bool programFolder, bool userFolder) const;
  // Full paths, start file left out (exact name), sorted without regard to
  // case. They list the folders: a worker's call (a settings folder may lie
  // on a share, reached through a link from the home folder).
  static TStrArray GetProfileFiles(const TProfilePlaces& places);
  // Names without extension, each once (compared without regard to case).
  static TStrArray GetProfileNames(const TProfilePlaces& places);
  // The names for a user who waits on them (AwaitFs: the wait shown with
  // Cancel after a moment); no value: cancelled.
  std::optional<TStrArray> AwaitProfileNames(bool programFolder, bool userFolder) const;
  // The names of both folders asked on a worker; onNames runs on the GUI
  // thread when they come, not once context is gone (at once without an
  // application).
  void AskProfileNames(const QObject* context, std::function<void(TStrArray)> onNames) const;
  // True for a name a profile may carry: not empty, no "/" or backslash, no
  // control character, not "." or "..", no leading ".".
  static bool IsValidProfileName(std::string_view name);
  // The text that names the rule a profile name breaks (the first of: not
  // empty, no leading ".", no control character, no "/" or backslash); 0
  // for a valid name.
  static int ProfileNameFault(std::string_view name);
  // The stored files DeleteStoredSettings removes (profiles, the start file,
  // "lang.cfg"), those that exist, then whatever else the per-user folder
  // holds (a folder with a trailing "/"), for the question before it. Asked
  // on a worker while the user waits; no value: cancelled.
  std::optional<TStrArray> StoredSettingsFiles() const;
  // Removes them on a worker while the user waits; false also when the wait
  // was cancelled (the worker goes on, without a word).
  bool DeleteStoredSettings();
  // "lang.cfg" written on a worker while the user waits; false also when
  // the wait was cancelled.
  bool SaveLanguageFile();

  // The lines of the file last read, for the load's message: the lines as
  // written, the line of each stored item (per section, per item) and the
  // lines that are neither blank, a comment, a header nor a key line.
  struct TLoadedLines {
    TStrArray Lines;
    std::vector<std::vector<std::size_t>> ItemLines;
    std::vector<std::size_t> WordLines;
  };

  // The lines "[section] key=value" of the last load that were refused.
  const TStrArray& LastRefusedValues() const { return refused_; }

  // The owner calls it once the values of a load are applied everywhere (at
  // the end of its start-up, which lays out the window after the start
  // file's load): a refused value stays in its file while the value in
  // effect is still the one taken now.
  void RetakeValuesInEffect();

  // A value of the given custom control passes when check says so; a
  // loaded value that does not is refused and the default takes its place.
  void SetCustomValueCheck(std::int32_t controlID, std::function<bool(std::string_view)> check);

 private:
  std::int32_t NewControlRecord(std::int32_t controlID, const std::string& iniKey);
  void WriteDocument(TConfigSaver& doc) const;
  void ApplyDocument(const TConfigSaver& doc, bool trusted);
  void LoadCustomValue(const TDocINI& doc, const std::string& section,
                       TSettingsObjCustomControl& c, bool isSaveTab);
  // The checks and the parse of a settings file's bytes (read on a worker).
  bool ParseSettingsBytes(const std::string& path, const std::string& bytes, TConfigSaver& doc,
                          std::string& failure, TLoadedLines& lines);
  // Every value the program would write now, defaults too.
  void WriteEveryValue(TConfigSaver& doc);
  // Puts the refused values of the file at target back into doc while the
  // value in effect is still the one their load put in their place.
  void KeepRefusedValues(TConfigSaver& doc, const std::string& target);
  void ShowMessage(TSettingsMessageKind kind, int textID, const std::string& extra = {}) const;
  std::string SettingsFolder() const;

  std::string progFileExtSettings_ = "cfg";
  std::string startFileName_ = "start.cfg";
  bool autoSaveOnExit_ = false;
  bool saveToAppDir_ = false;
  bool saveWindowSize_ = true;
  std::vector<TSettingsObjCustomTab> customTabs_;
  std::vector<TSettingsObjCustomControl> customControls_;
  std::vector<TSettingsObjRegisteredControl> registrations_;
  std::vector<TSettingsObjDeferredPanelState> deferredPanelStates_;
  TStrArray refused_;
  // A refused value of a loaded file: where it stood, as written, and the
  // value the program would have written for it right after the load.
  struct TKeptValue {
    std::string Section, Key, Stored;
    TStrArray KeysBefore;      // of its section in the file, nearest first
    TStrArray SectionsBefore;  // nearest first
    std::optional<std::string> InEffect;
  };
  // By the file's path, lexically normal.
  std::map<std::string, std::vector<TKeptValue>> keptValues_;
  std::vector<std::function<bool(std::string_view)>> customChecks_;  // by control ID
  // The file and the reason of the last failed SaveSettings.
  std::string lastSaveFailure_;
};

}  // namespace qb
