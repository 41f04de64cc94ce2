/*
 * Forwards the declaration of settings tabs and options, the reading of their values and the
 * registration of existing controls to the settings object so_, which does the work and supplies
 * the returned numbers. What this layer adds is mainly the caption form: some methods take a
 * finished text ID, others a program text number that ProgTextID converts before the call goes on.
 * Tabs come first, since options are declared with a tab number, and values are later read back by
 * control ID. Help texts are the exception to the forwarding: their IDs are kept here in
 * helpTexts_ and handed to the OnHelpTexts callback.
 */
#include "framework/settings_declarer.h"

#include <utility>

#include "framework/settings_object.h"
#include "texts/program_texts.h"

namespace qb {

// Plain addition without a range check: 0 gives kProgramTextBase itself, and -1 gives
// kProgramTextBase - 1. A -1 passed to one of the ProgText methods therefore does not arrive at
// so_ as -1, unlike the QVariant form, which returns -1 for something that is no number.
std::int32_t ProgTextID(std::int32_t programTextNumber) { return kProgramTextBase + programTextNumber; }

// The caption must already be a text ID; it goes on unchanged. Use the ProgText form for a program
// text number, because both are plain integers and the compiler cannot tell them apart.
std::int32_t TSettingsDeclarer::AddSettingsTab(std::int32_t captionTextID, const std::string& section) {
  return so_.AddCustomTab(captionTextID, section);
}

// Converts the caption once and calls so_ directly, so caption 12 reaches it as kProgramTextBase +
// 12.
std::int32_t TSettingsDeclarer::AddSettingsTabProgText(std::int32_t caption, const std::string& section) {
  return so_.AddCustomTab(ProgTextID(caption), section);
}

bool TSettingsDeclarer::SetSettingsTabMenuCaption(std::int32_t tab, std::int32_t menuCaption) {
  // The index is checked here against the current number of custom tabs, so a tab must be added
  // before its menu caption is set. With two tabs, 0 and 1 pass, while -1 and 2 leave everything
  // as it was.
  if (tab >= 0 && tab < so_.CustomTabCount()) so_.SetCustomTabMenuCaption(tab, ProgTextID(menuCaption));
  return false;
}

void TSettingsDeclarer::SetSettingsValueCheck(std::int32_t controlID,
                                              std::function<bool(std::string_view)> check) {
  // The function object was taken by value, so moving it hands over its captured state without a
  // second copy; check must not be used after this line.
  so_.SetCustomValueCheck(controlID, std::move(check));
}

std::int32_t TSettingsDeclarer::AddSettingsLabel(std::int32_t tab, std::int32_t captionTextID, bool bold,
                                                 bool beside, std::int32_t indent, std::int32_t width,
                                                 std::int32_t controlID) {
  return so_.AddCustomLabel(tab, captionTextID, bold, beside, indent, width, controlID);
}

// Goes through AddSettingsLabel instead of so_, so a change to how labels are declared is made in
// one place. The caption must still be unconverted here, or the base would be added twice.
std::int32_t TSettingsDeclarer::AddSettingsLabelProgText(std::int32_t tab, std::int32_t caption, bool bold,
                                                         bool beside, std::int32_t indent,
                                                         std::int32_t width, std::int32_t controlID) {
  return AddSettingsLabel(tab, ProgTextID(caption), bold, beside, indent, width, controlID);
}

std::int32_t TSettingsDeclarer::AddSettingsCheckBox(std::int32_t tab, std::int32_t captionTextID,
                                                    const std::string& iniKey, bool defaultValue,
                                                    std::int32_t controlID, bool beside,
                                                    std::int32_t indent) {
  // The argument after the caption is fixed to false, so callers of either check box form cannot
  // choose it.
  return so_.AddCustomCheckBox(tab, captionTextID, false, iniKey, defaultValue, controlID, beside, indent);
}

std::int32_t TSettingsDeclarer::AddSettingsCheckBoxProgText(std::int32_t tab, std::int32_t caption,
                                                            const std::string& iniKey, bool defaultValue,
                                                            std::int32_t controlID, bool beside,
                                                            std::int32_t indent) {
  return AddSettingsCheckBox(tab, ProgTextID(caption), iniKey, defaultValue, controlID, beside, indent);
}

std::int32_t TSettingsDeclarer::AddSettingsEdit(std::int32_t tab, std::int32_t captionTextID,
                                                bool captionBeside, const std::string& iniKey,
                                                const std::string& defaultText, std::int32_t controlID,
                                                bool beside, std::int32_t indent, std::int32_t width) {
  return so_.AddCustomEdit(tab, captionTextID, captionBeside, iniKey, defaultText, controlID, beside,
                           indent, width);
}

// Differs from AddSettingsEdit in the caption alone; defaultText is a literal string in both forms
// and is not looked up as a text ID.
std::int32_t TSettingsDeclarer::AddSettingsEditProgText(std::int32_t tab, std::int32_t caption,
                                                        bool captionBeside, const std::string& iniKey,
                                                        const std::string& defaultText,
                                                        std::int32_t controlID, bool beside,
                                                        std::int32_t indent, std::int32_t width) {
  return AddSettingsEdit(tab, ProgTextID(caption), captionBeside, iniKey, defaultText, controlID, beside,
                         indent, width);
}

// Despite the parameter name, caption is not converted: no kProgramTextBase is added, so the
// caller passes the ID that so_ is to receive.
std::int32_t TSettingsDeclarer::AddSettingsColorEdit(std::int32_t tab, std::int32_t caption,
                                                     bool captionBeside, const std::string& iniKey,
                                                     const std::string& defaultText,
                                                     std::int32_t controlID, bool beside,
                                                     std::int32_t indent, std::int32_t width) {
  return so_.AddCustomColorEdit(tab, caption, captionBeside, iniKey, defaultText, controlID, beside,
                                indent, width);
}

// Passes caption through unconverted, as the color edit does.
std::int32_t TSettingsDeclarer::AddSettingsFontNameEdit(std::int32_t tab, std::int32_t caption,
                                                        bool captionBeside, const std::string& iniKey,
                                                        const std::string& defaultText,
                                                        std::int32_t controlID, bool beside,
                                                        std::int32_t indent, std::int32_t width) {
  return so_.AddCustomFontNameEdit(tab, caption, captionBeside, iniKey, defaultText, controlID, beside,
                                   indent, width);
}

// Caption is again handed on as it is. The default is a code page number here, not a text as in
// the edit methods.
std::int32_t TSettingsDeclarer::AddSettingsCodePageComboBox(std::int32_t tab, std::int32_t caption,
                                                            bool captionBeside, const std::string& iniKey,
                                                            std::int32_t defaultCodePage,
                                                            std::int32_t controlID, bool beside,
                                                            std::int32_t indent, std::int32_t width) {
  return so_.AddCustomCodePageComboBox(tab, caption, captionBeside, iniKey, defaultCodePage, controlID,
                                       beside, indent, width);
}

// Takes no caption; the captions belong to the buttons, which are declared separately and name
// their group.
std::int32_t TSettingsDeclarer::AddSettingsRadioGroup(std::int32_t tab, const std::string& iniKey,
                                                      std::int32_t defaultValue, std::int32_t controlID) {
  return so_.AddCustomRadioGroup(tab, iniKey, defaultValue, controlID);
}

// Converts its caption although the name lacks ProgText, so pass a program text number here:
// caption 7 becomes kProgramTextBase + 7, and a finished text ID would be shifted by the base.
std::int32_t TSettingsDeclarer::AddSettingsRadioButton(std::int32_t tab, std::int32_t group,
                                                       std::int32_t value, const std::string& itemText,
                                                       std::int32_t caption, bool beside,
                                                       std::int32_t indent, std::int32_t width) {
  // The closing -1 is fixed, so callers cannot set that last argument.
  return so_.AddCustomRadioButton(tab, group, value, itemText, ProgTextID(caption), beside, indent, width,
                                  -1);
}

// This getter and the typed ones after it keep no copy of the value: each call asks so_ again, and
// the fallback goes along so that so_ decides when it applies.
std::string TSettingsDeclarer::GetSettingStr(std::int32_t controlID, const std::string& fallback) const {
  return so_.GetCustomText(controlID, fallback);
}
bool TSettingsDeclarer::GetSettingBool(std::int32_t controlID, bool fallback) const {
  return so_.GetCustomBool(controlID, fallback);
}
std::int32_t TSettingsDeclarer::GetSettingInt(std::int32_t controlID, std::int32_t fallback) const {
  return so_.GetCustomInt(controlID, fallback);
}
double TSettingsDeclarer::GetSettingFloat(std::int32_t controlID, double fallback) const {
  return so_.GetCustomFloat(controlID, fallback);
}
TColor TSettingsDeclarer::GetSettingColor(std::int32_t controlID, TColor fallback) const {
  return so_.GetCustomColor(controlID, fallback);
}

// The pointer is passed on without a null check, and this class neither keeps nor deletes it. The
// same holds for the other Register methods.
std::int32_t TSettingsDeclarer::RegisterSettingsContainer(TSettingsContainerSprModel* container) {
  return so_.RegisterSettingsContainer(container);
}
std::int32_t TSettingsDeclarer::RegisterFileListView(TSettingsFileList* list, const std::string& section) {
  return so_.RegisterFileListView(list, section);
}
std::int32_t TSettingsDeclarer::RegisterCheckBox(QObject* control, const std::string& section,
                                                 const std::string& key, bool defaultValue) {
  return so_.RegisterCheckBox(control, section, key, defaultValue);
}
std::int32_t TSettingsDeclarer::RegisterSplitterPanel(QObject* control, const std::string& section,
                                                      const std::string& key) {
  return so_.RegisterSplitterPanel(control, section, key);
}
std::int32_t TSettingsDeclarer::RegisterCollapsiblePanel(QObject* control, const std::string& section,
                                                         const std::string& key, bool defaultOpen) {
  return so_.RegisterCollapsiblePanel(control, section, key, defaultOpen);
}
// One control is registered with two keys in the same section, one for its position and one for
// its open state, so the order of these two string arguments matters.
std::int32_t TSettingsDeclarer::RegisterCollapsibleSplitterPanel(QObject* control, const std::string& section,
                                                                 const std::string& positionKey,
                                                                 const std::string& openStateKey) {
  return so_.RegisterCollapsibleSplitterPanel(control, section, positionKey, openStateKey);
}
std::int32_t TSettingsDeclarer::RegisterBiDiFlipControl(QObject* control, bool mirror) {
  return so_.RegisterBiDiFlipControl(control, mirror);
}

// Replaces the whole set on each call; texts from an earlier call are not kept.
void TSettingsDeclarer::SetHelpTexts(std::optional<std::int32_t> a, std::optional<std::int32_t> b,
                                     std::optional<std::int32_t> c) {
  helpTexts_.clear();
  // Absent values are skipped and the rest close up in the order a, b, c: with a = 5, b absent and
  // c = 9 the list holds two IDs, kProgramTextBase + 5 and kProgramTextBase + 9. A position in the
  // list thus does not tell which argument it came from. A present 0 counts as a text.
  for (const auto& n : {a, b, c})
    if (n) helpTexts_.push_back(ProgTextID(*n));
  // Called after the list is complete, and also when it is empty, so a listener learns that the
  // texts were cleared. A callback that is not set is skipped, since calling an empty
  // std::function would throw.
  if (OnHelpTexts) OnHelpTexts(helpTexts_);
}

}  // namespace qb
