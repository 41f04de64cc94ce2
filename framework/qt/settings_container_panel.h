// The settings panel: a vertically scrolling column of tabs, each a header
// (caption label or check box "cb_tab"+ID, option button or section toggle
// "bt_tab"+ID) above a body of option controls in control-ID order. It
// holds its language-aware model, builds one control per option record
// (a tab's header when its sections are first all open, its options when
// the tab is first shown open: captions, states and values live in the
// model), passes what the user does to the model and shows what the model
// decides (TSettingsContainerView).
//
// Every option type gets its control (settings_container_options.cpp);
// the dialogs some types open are hooks the owner fills: the folder chooser
// (32), the multi-line text dialog (11, 12), the list-view entry dialog
// (35) and the action-list block (39). Records without a control (an
// unknown tab, types 34 and 38, a radio group without caption) are skipped
// by every pass.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "controls/types.h"
#include "framework/settings_container_spr.h"

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace qb {

class TRawPanel;
class TVirtualListView;

// The panel's spacing in pixels, shared with the option rows in it.
inline constexpr int kPanelRightSpacing = 8;
inline constexpr int kPanelSpacing = 3;
inline constexpr int kPanelGapSpacing = 11;
inline constexpr int kPanelLastBottomSpacing = 6;

// The editor windows an option row opens (multi-line text, list entries,
// action lists): tool windows that stay over the settings window.
inline constexpr Qt::WindowFlags kOptionEditorWindow =
    Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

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
  // Link colour of HTML text options.
  TColor ColorLinks = 0xB57254;

  // Makes the tab panels shown from the declared tree (those outside
  // closed sections) and the option controls of the tabs shown open, then
  // shows the values; later calls do nothing. The tabs of a closed section
  // are made when it is first opened, the options of a closed tab when it
  // is first opened.
  void BuildControls();
  // Whether the tab's header (caption, button, body) exists.
  bool TabMade(std::int32_t tabID) const;
  // Whether the tab's option controls exist.
  bool TabOptionsBuilt(std::int32_t tabID) const;
  bool ControlsBuilt() const { return model_.ControlsBuilt(); }
  // Re-captions from the text table and sets the reading direction.
  void UpdateLanguage(int language);
  // A checkable action that opens or closes all tabs (not owned).
  void SetMenuItem(QAction* action);

  // ---- Hooks for the dialogs of some option types ----------------------------
  // Folder edit (32): asks for a folder starting at start; true and chosen
  // when confirmed. Empty: the program's folder dialog.
  std::function<bool(const std::string& start, std::string& chosen)> SelectFolder;
  // Multi-line text (11, 12), when its panel asks to be enlarged: title,
  // the memo's font, the text; the dialog calls setText with each change.
  std::function<void(std::int32_t controlID, const std::string& title, const std::string& fontName,
                     int fontSize, const std::string& text,
                     std::function<void(const std::string&)> setText)>
      MultiLineTextDialog;
  // Button row (35), button 1: the entry dialog over the list view's columns.
  std::function<void(std::int32_t listViewID, TVirtualListView* listView)> ListViewEntryDialog;
  // Action-list option (39): builds the rest of its block below the chooser
  // (a TIDComboBox, the option's Control) into layout and fills the chooser.
  std::function<void(std::int32_t controlID, QWidget* parent, QVBoxLayout* layout)> BuildActionList;

  // Layout figures, for the tests: the left indent ("ww" minus 2) and an
  // option's spacing above and below its control (caption label included).
  int Indent() const { return indent_; }
  QMargins OptionSpacing(std::int32_t controlID) const;
  // Null for a tab not made yet.
  QWidget* TabBody(std::int32_t tabID) const;
  QScrollArea* ScrollArea() const { return scroll_; }
  // The widget placed in the tab body for an option (its control, or the
  // row or panel holding it); null without a control.
  QWidget* OptionFrame(std::int32_t controlID) const;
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
  // Esc with the focus in an open Options panel closes that panel.
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Where the options of a tab body, a check panel or a collapsible panel
  // go.
  struct Target {
    QWidget* parent = nullptr;
    QVBoxLayout* layout = nullptr;
  };
  // An option as placed: its frame and caption label in the target, the
  // spacers above and below (the last of a tab gets 6).
  struct Placed {
    QWidget* frame = nullptr;
    QWidget* caption = nullptr;
    QSpacerItem* below = nullptr;
  };
  struct TabWidgets {
    TRawPanel* outer = nullptr;
    TRawPanel* header = nullptr;
    TRawPanel* body = nullptr;
    QWidget* caption = nullptr;  // QLabel or QCheckBox
    QWidget* button = nullptr;   // QPushButton or TImageCheckBox
  };
  void BuildTab(std::int32_t tabID);
  // The open tab with an Options button (not a section) holding w; -1 when
  // none does.
  std::int32_t OpenOptionsTabAt(const QWidget* w) const;
  // Every section above the tab is open.
  bool HeaderShown(std::int32_t tabID) const;
  // Makes the tabs whose headers are shown, if not made yet.
  void BuildShownHeaders();
  void BuildOptions(std::int32_t tabID);
  // Open, and inside open sections.
  bool TabShown(std::int32_t tabID) const;
  // Makes the options of the tab and of the tabs shown inside it, if not
  // made yet.
  void BuildShownOptions(std::int32_t tabID);
  // The per-type factories (settings_container_options.cpp).
  struct OptionParts;
  struct OptionFactories;
  friend struct OptionFactories;
  // Makes the option's control(s) in target.parent through its type's
  // factory; frame is what goes into the layout. Sets the record's Control
  // and CaptionControl. Returns whether the option got a control.
  bool MakeOption(std::int32_t id, const Target& target, Placed& placed);
  void PlaceOption(std::int32_t id, const Target& target, Placed& placed);
  QWidget* MakeButtonRow(std::int32_t id, QWidget* parent);
  void ChooseFolder(std::int32_t id);
  void OpenMultiLineTextDialog(std::int32_t id);
  void ListViewButton(std::int32_t id, int button);
  QLabel* MakeLabel(QWidget* parent, const std::string& text);
  void WatchWheel(QWidget* w);
  void OfferSectionMenu(QWidget* w, std::int32_t sectionTabID);

  TSettingsContainerSprModel model_;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  std::vector<TabWidgets> tabs_;             // by tab ID, empty until made
  std::vector<bool> optionsBuilt_;           // by tab ID
  std::vector<QMargins> spacing_;            // by control ID
  std::vector<QWidget*> frames_;             // by control ID
  std::vector<QSpacerItem*> above_;          // by control ID
  std::vector<QSpacerItem*> below_;          // by control ID
  QWidget* buttonRow_ = nullptr;             // the row consecutive type-10 buttons share
  std::int32_t previousType_ = -1;           // the option placed last in this tab
  std::vector<QButtonGroup*> radioGroups_;   // by control ID of the group
  QAction* menuItem_ = nullptr;
  QMenu* sectionMenu_ = nullptr;
  std::int32_t menuSection_ = -1;
  std::string activateAll_ = "Activate All", deactivateAll_ = "Deactivate All";
  int indent_ = 17;
};

}  // namespace qb
