// The settings panel: a vertically scrolling column of tabs, each a header
// (caption label or check box "cb_tab"+ID, option button or section toggle
// "bt_tab"+ID) above a body of option controls in control-ID order. It
// holds its language-aware model, builds one control per option record
// once (BuildControls), passes what the user does to the model and shows
// what the model decides (TSettingsContainerView).
//
// Built so far: tabs and sections, labels (0, 1), edits (6, 7), check boxes
// (13), radio groups (15, 16). Records of the other types get no control
// yet and are skipped by every pass.
#pragma once

#include <QWidget>

#include <vector>

#include "controls/types.h"
#include "framework/settings_container_spr.h"

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace qb {

class TRawPanel;

class TSettingsContainer : public QWidget, public TSettingsContainerView {
  Q_OBJECT
 public:
  // 150 x 300.
  explicit TSettingsContainer(QWidget* parent = nullptr);
  ~TSettingsContainer() override;

  TSettingsContainerSprModel& Model() { return model_; }
  const TSettingsContainerSprModel& Model() const { return model_; }

  // Background of tab bodies (not of section bodies).
  TColor ColorTabContentBackground = clWhite;

  // Makes the tab panels and option controls from the declared tree, then
  // shows the values; later calls do nothing.
  void BuildControls();
  bool ControlsBuilt() const { return model_.ControlsBuilt(); }
  // Re-captions from the text table and sets the reading direction.
  void UpdateLanguage(int language);
  // A checkable action that opens or closes all tabs (not owned).
  void SetMenuItem(QAction* action);

  // Layout figures, for the tests: the left indent ("ww" minus 2) and an
  // option's spacing above and below its control (caption label included).
  int Indent() const { return indent_; }
  QMargins OptionSpacing(std::int32_t controlID) const;
  QWidget* TabBody(std::int32_t tabID) const;
  QScrollArea* ScrollArea() const { return scroll_; }
  // The popup of section headers (null until the first section is built):
  // Activate All and Deactivate All for the section it was opened on.
  QMenu* SectionMenu() const { return sectionMenu_; }

  // TSettingsContainerView
  void ShowValue(std::int32_t controlID) override;
  void ShowComboItems(std::int32_t controlID) override;
  void ShowOptionTexts(std::int32_t controlID, const TSettingsOptionTexts& texts) override;
  void ShowTabCaption(std::int32_t tabID, const std::string& caption) override;
  void ShowTabActive(std::int32_t tabID, bool active) override;
  void ShowTabOpen(std::int32_t tabID, bool open) override;
  void ShowTabVisible(std::int32_t tabID, bool visible) override;
  void ShowOptionButtonCaption(const std::string& caption) override;
  void ShowMenuItemChecked(bool checked) override;
  void ShowSectionMenuTexts(const std::string& activateAll, const std::string& deactivateAll) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TabWidgets {
    TRawPanel* outer = nullptr;
    TRawPanel* header = nullptr;
    TRawPanel* body = nullptr;
    QWidget* caption = nullptr;  // QLabel or QCheckBox
    QWidget* button = nullptr;   // QPushButton or TImageCheckBox
  };
  void BuildTab(std::int32_t tabID);
  void BuildOptions(std::int32_t tabID);
  QLabel* MakeLabel(QWidget* parent, const std::string& text);
  void WatchWheel(QWidget* w);
  void OfferSectionMenu(QWidget* w, std::int32_t sectionTabID);

  TSettingsContainerSprModel model_;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  std::vector<TabWidgets> tabs_;
  std::vector<QMargins> spacing_;            // by control ID
  std::vector<QButtonGroup*> radioGroups_;   // by control ID of the group
  QAction* menuItem_ = nullptr;
  QMenu* sectionMenu_ = nullptr;
  std::int32_t menuSection_ = -1;
  std::string activateAll_ = "Activate All", deactivateAll_ = "Deactivate All";
  int indent_ = 17;
};

}  // namespace qb
