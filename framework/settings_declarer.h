// The program object's declaring calls for the settings window's custom
// pages, forwarded to the settings object. The "ProgText" forms take a
// program text number n, whose text ID is kProgramTextBase + n; a
// declaring caller passes numbers only, so the argument is a plain int.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/basic.h"
#include "core/uitypes.h"

class QObject;

namespace qb {

class TSettingsObj;
class TSettingsContainerSprModel;
class TSettingsFileList;

class TSettingsDeclarer {
 public:
  explicit TSettingsDeclarer(TSettingsObj& so) : so_(so) {}

  // Pages; each returns the tab index.
  std::int32_t AddSettingsTab(std::int32_t captionTextID, const std::string& section);
  std::int32_t AddSettingsTabProgText(std::int32_t caption, const std::string& section);
  // A tab index outside the declared tabs changes nothing.
  bool SetSettingsTabMenuCaption(std::int32_t tab, std::int32_t menuCaption);

  // Controls; each returns the control ID (-1 takes the next free one; an ID
  // in use raises SettingsDeclarationError "SO-CONTROL-ID ...").
  std::int32_t AddSettingsLabel(std::int32_t tab, std::int32_t captionTextID, bool bold,
                                bool beside = false, std::int32_t indent = 0,
                                std::int32_t width = 0, std::int32_t controlID = -1);
  std::int32_t AddSettingsLabelProgText(std::int32_t tab, std::int32_t caption, bool bold,
                                        bool beside = false, std::int32_t indent = 0,
                                        std::int32_t width = 0, std::int32_t controlID = -1);
  std::int32_t AddSettingsCheckBox(std::int32_t tab, std::int32_t captionTextID,
                                   const std::string& iniKey, bool defaultValue,
                                   std::int32_t controlID = -1, bool beside = false,
                                   std::int32_t indent = 0);
  std::int32_t AddSettingsCheckBoxProgText(std::int32_t tab, std::int32_t caption,
                                           const std::string& iniKey, bool defaultValue,
                                           std::int32_t controlID = -1, bool beside = false,
                                           std::int32_t indent = 0);
  std::int32_t AddSettingsEdit(std::int32_t tab, std::int32_t captionTextID, bool captionBeside,
                               const std::string& iniKey, const std::string& defaultText,
                               std::int32_t controlID = -1, bool beside = false,
                               std::int32_t indent = 0, std::int32_t width = 0);
  std::int32_t AddSettingsEditProgText(std::int32_t tab, std::int32_t caption, bool captionBeside,
                                       const std::string& iniKey, const std::string& defaultText,
                                       std::int32_t controlID = -1, bool beside = false,
                                       std::int32_t indent = 0, std::int32_t width = 0);
  std::int32_t AddSettingsColorEdit(std::int32_t tab, std::int32_t caption, bool captionBeside,
                                    const std::string& iniKey, const std::string& defaultText,
                                    std::int32_t controlID = -1, bool beside = false,
                                    std::int32_t indent = 0, std::int32_t width = 0);
  std::int32_t AddSettingsFontNameEdit(std::int32_t tab, std::int32_t caption, bool captionBeside,
                                       const std::string& iniKey, const std::string& defaultText,
                                       std::int32_t controlID = -1, bool beside = false,
                                       std::int32_t indent = 0, std::int32_t width = 0);
  std::int32_t AddSettingsCodePageComboBox(std::int32_t tab, std::int32_t caption,
                                           bool captionBeside, const std::string& iniKey,
                                           std::int32_t defaultCodePage,
                                           std::int32_t controlID = -1, bool beside = false,
                                           std::int32_t indent = 0, std::int32_t width = 0);
  std::int32_t AddSettingsRadioGroup(std::int32_t tab, const std::string& iniKey,
                                     std::int32_t defaultValue, std::int32_t controlID = -1);
  // Always appended.
  std::int32_t AddSettingsRadioButton(std::int32_t tab, std::int32_t group, std::int32_t value,
                                      const std::string& itemText, std::int32_t caption,
                                      bool beside = false, std::int32_t indent = 0,
                                      std::int32_t width = 0);

  // A loaded value of the control that check refuses is named at the load
  // and replaced by the default.
  void SetSettingsValueCheck(std::int32_t controlID, std::function<bool(std::string_view)> check);

  // Readers; an ID outside the table gives the fallback.
  std::string GetSettingStr(std::int32_t controlID, const std::string& fallback) const;
  bool GetSettingBool(std::int32_t controlID, bool fallback) const;
  std::int32_t GetSettingInt(std::int32_t controlID, std::int32_t fallback) const;
  double GetSettingFloat(std::int32_t controlID, double fallback) const;
  TColor GetSettingColor(std::int32_t controlID, TColor fallback) const;

  // Registrations of the owner form's controls.
  std::int32_t RegisterSettingsContainer(TSettingsContainerSprModel* container);
  std::int32_t RegisterFileListView(TSettingsFileList* list, const std::string& section);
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

  // The program text numbers given (none skipped) become the information
  // dialog's help paragraphs, as text IDs in argument order.
  void SetHelpTexts(std::optional<std::int32_t> a, std::optional<std::int32_t> b = {},
                    std::optional<std::int32_t> c = {});
  const TIntArray& HelpTexts() const { return helpTexts_; }
  // Each SetHelpTexts; the program object passes the list on.
  std::function<void(const TIntArray& textIDs)> OnHelpTexts;

 private:
  TSettingsObj& so_;
  TIntArray helpTexts_;
};

// kProgramTextBase + n.
std::int32_t ProgTextID(std::int32_t programTextNumber);

}  // namespace qb
