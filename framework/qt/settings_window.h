// The settings window: the custom pages the settings object declares and
// the built-in pages for the code page, system integration, language and
// saving. Built on the first ShowSettingsDialog and freed when closed; the
// values live in the settings object, so closing loses nothing. Rows are Qt
// layouts (they follow font scaling and right-to-left by themselves); a
// page is re-captioned when it becomes the active page.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/basic.h"
#include "framework/qt/system_integration_dialogs.h"

class QButtonGroup;
class QTabWidget;
class QWidget;

namespace qb {

class TSettingsObj;
struct TSettingsObjCustomControl;

// Page IDs of the built-in pages; a custom page's ID is its tab index.
inline constexpr std::int32_t kPageCodePage = 7000;
inline constexpr std::int32_t kPageLanguage = 7001;
inline constexpr std::int32_t kPageSave = 7002;
inline constexpr std::int32_t kPageSystemIntegration = 7003;

// Layout figures of the pages (logical pixels).
inline constexpr int kSettingsPageMargin = 10;
inline constexpr int kSettingsRowGap = 6;
inline constexpr int kSettingsSectionGap = 14;
inline constexpr int kSettingsValueWidth = 100;

// What the window's buttons open; tests put their own in. The input and
// file dialogs give kNoValueMarker (controls/types.h) when cancelled.
struct TSettingsWindowDialogs {
  // check sees the text on OK; false keeps the box open as it is.
  std::function<std::string(const std::string& title, const std::string& prompt,
                            const std::string& ok, const std::string& cancel,
                            const std::function<bool(const std::string&)>& check)>
      InputEdit;
  std::function<std::string(const std::string& title, const std::string& prompt,
                            const std::string& ok, const std::string& cancel,
                            const TStrArray& items)>
      InputComboBox;
  // The filter is filterCaption + " (*.ext)".
  std::function<std::string(QWidget* parent, const std::string& title, const std::string& fileName,
                            const std::string& ext, const std::string& filterCaption)>
      SaveFile;
  // filter in the "caption|pattern" form.
  std::function<std::string(QWidget* parent, const std::string& title, const std::string& ext,
                            const std::string& filter)>
      OpenFile;
  std::function<void(QWidget* parent, const std::string& title, const std::string& text)> Error;
  std::function<void(const std::string& programName, const std::string& programPath,
                     const std::vector<TFileAssociationRow>& rows)>
      FileAssociations;
  std::function<void(const std::string& programName, const std::string& programPath, int choices,
                     bool batchProcessor)>
      Autostart;
  static TSettingsWindowDialogs Standard();
};
// The set the windows use; Standard() until replaced.
TSettingsWindowDialogs& SettingsWindowDialogs();

class TSOWindow : public QDialog {
  Q_OBJECT
 public:
  explicit TSOWindow(TSettingsObj& so, QWidget* parent = nullptr);
  ~TSOWindow() override;

  QTabWidget* pc() const { return pc_; }
  // The page of a page ID, or null when the window has none.
  QWidget* Page(std::int32_t pageID) const;
  // Loads the text table when the language differs, flips the window and
  // re-captions the active page; the others follow when they are shown.
  void SetLanguage(std::int32_t language);
  // Settings object values into the controls; fires no change handler.
  void RefreshDialogControls();

 private:
  struct Caption {
    QPointer<QWidget> widget;
    std::function<std::string()> text;
  };
  QWidget* NewPage(const QString& name, std::int32_t tag);
  void BuildCustomPage(std::int32_t tab);
  void BuildCodePage();
  void BuildSystemIntegrationPage();
  void BuildLanguagePage();
  void BuildSavePage();
  void AddCaption(QWidget* page, QWidget* w, std::function<std::string()> text);
  void AddCaption(QWidget* page, QWidget* w, int textID, const char* suffix = "");
  void CaptionPage(QWidget* page);
  void CustomControlChanged(std::int32_t id);

  // Save page and system integration handlers.
  void SaveStart();
  // Delete, after the question naming what goes ("No" the default).
  void DeleteStored();
  void LoadStart();
  void SaveProfile();
  void LoadProfile();
  void SaveFile();
  void LoadFile();
  void OpenFileAssociations();
  void OpenAutostart();

  TSettingsObj& so_;
  QTabWidget* pc_ = nullptr;
  std::map<QWidget*, std::vector<Caption>> captions_;
  std::map<QWidget*, std::int32_t> captionedLanguage_;
  std::map<std::int32_t, QButtonGroup*> radioGroups_;
  bool refreshing_ = false;
};

// Opens the window of so on the page (building it when needed; a page it
// lacks leaves the active page as it is) and returns it.
TSOWindow* ShowSettingsDialog(TSettingsObj& so, std::int32_t pageID, QWidget* parent = nullptr);
// The window of so while it exists, else null.
TSOWindow* SettingsWindowOf(const TSettingsObj& so);
// Without a window only loads the text table when the language differs.
void SetSettingsLanguage(TSettingsObj& so, std::int32_t language);

// The question before Delete: text 1093 and the files that go (the first
// twenty, then "…"; none: the folder), Yes and No, No the default and Esc.
std::unique_ptr<QMessageBox> MakeDeleteSettingsQuestion(const TStrArray& files, const std::string& folder,
                                                        QWidget* parent);

// "<ProgName> Settings (*.<ext>)|*.<ext>" for both settings file dialogs.
std::string GetSettingsDialogFilter(const TSettingsObj& so);
// The settings extension (when FileExtensionSettings), then every
// FileExtensions line with a "|", split at the first one and trimmed.
std::vector<TFileAssociationRow> GetSettingsFileAssociationRows(const TSettingsObj& so);

}  // namespace qb
