// The language-aware settings model: captions are text IDs into SprTexts,
// re-read by UpdateLanguage; default texts declared with a text ID follow
// the language until the option is Modified (a user change or a value
// loaded from a file; a key the file lacks leaves it following) and
// again after a reset. Program texts n are text ID kProgramTextBase + n.
#pragma once

#include <QVariant>

#include "framework/settings_container.h"

namespace qb {

// The text ID of program text number v: kProgramTextBase + v for a number
// (integers of every width, float, double; a fraction rounds to even), -1
// for anything else.
std::int32_t ProgTextID(const QVariant& v);

class TSettingsContainerSprModel : public TSettingsContainerModel {
 public:
  // SprTexts[textID]; empty outside the table.
  std::string CaptionText(std::int32_t textID) const override;

  // The ProgText forms: a caption that is no number gives -1 (AddTab then
  // adds nothing and returns -1; the others declare without caption).
  std::int32_t AddTabProgText(const QVariant& caption, const std::string& iniSection,
                              std::int32_t tabID = -1, bool defaultActive = false,
                              bool defaultOpen = false,
                              TSettingsContainerTabType tabType = scTabTypeDefault,
                              TSettingsContainerTabContentType contentType = scTabContentDefault,
                              int openMode = 0, bool boldCaption = false, bool gap = false,
                              bool executeAlsoIfNotActive = false);
  std::int32_t AddLabelProgText(std::int32_t tab, const QVariant& caption, bool gap = false);
  std::int32_t AddEditProgText(std::int32_t tab, const std::string& iniKey,
                               const std::string& defaultText, const QVariant& caption,
                               std::int32_t controlID = -1, std::int32_t defaultTextID = -1,
                               bool gap = false);
  std::int32_t AddCheckBoxProgText(std::int32_t tab, const std::string& iniKey, bool defaultValue,
                                   const QVariant& caption, std::int32_t controlID = -1,
                                   bool gap = false);
  std::int32_t AddRadioButtonProgText(std::int32_t tab, std::int32_t groupID,
                                      std::int32_t valueIndex, const std::string& valueWord,
                                      const QVariant& caption);
  std::int32_t AddOrderListBoxItemProgText(std::int32_t tab, std::int32_t listID,
                                           std::int32_t intId, const std::string& key,
                                           const QVariant& caption);
  std::int32_t AddIDComboBoxItemProgText(std::int32_t comboID, std::int32_t intId,
                                         const std::string& strId, const QVariant& caption,
                                         bool refresh = false);

  std::int32_t Language() const { return language_; }
  // Stores the language; with a text table, re-captions the option buttons,
  // tabs and options, lets untouched default texts follow, rebuilds combo
  // items and section captions and the section menu texts.
  void UpdateLanguage(std::int32_t language);
  // The texts a built option shows in the current language (the caption
  // forms: "&" doubled for check boxes and radio buttons, ":" after a
  // caption label). Empty for options that re-read nothing.
  TSettingsOptionTexts OptionTexts(std::int32_t controlID) const;
  // Default texts from their text IDs first, then the base reset.
  void ResetToDefaults() override;
  // Values, then the texts of the current language when one was applied.
  void TabControlsMade(std::int32_t tabID) override;

 private:
  // The texts UpdateLanguage gives one option's control.
  void ShowTextsOf(std::int32_t controlID);

  std::int32_t language_ = 0;
  bool languageApplied_ = false;
};

}  // namespace qb
