// The settings panel's model: its tabs, the option records indexed by
// control ID, the item lists of its combo boxes, the declaring operations,
// the values with their change events, and the INI storage of tabs and
// options. It holds no widget: the panel (framework/qt/) builds one control
// per record, reports what the user did through ControlChange and the tab
// handlers, and shows what the model decides through a
// TSettingsContainerView. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "core/numbers.h"

class QObject;

namespace qb {

class TDocINI;

// A programming error of the code that declares the tree: a tab ID out of
// sequence or a control ID used twice. what() is the exact text, e.g.
// "SC-TAB-ID 3 INCORRECT - REQUIRED=2" or
// "SC-CONTROL-ID 10 ALREADY IN USE - LEN=11 - INIKEY=key". Nothing is added
// when it is raised.
class SettingsDeclarationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum TSettingsContainerTabType : int {
  scTabTypeDefault,   // the container's DefaultTabType
  scTabTypeLabel,     // caption as a label; always active
  scTabTypeCheckBox,  // caption as a check box that activates the tab
  scTabTypeHeader,    // caption as a label with space above, no option button
};
enum TSettingsContainerTabContentType : int {
  scTabContentDefault,  // the body holds options
  scTabContentSection,  // the body holds the tabs declared until EndSection
};
enum TSettingsContainerStandardTabType : int {
  scStandardTabNone,
  scStandardTabReplacement,
  scStandardTabMultiReplacements,
  scStandardTabTextEncoding,
  scStandardTabLineBreaks,
  scStandardTabWriting,
};

// Option-type codes (the record's ControlType). "NoLabel" types show no
// caption label of their own.
enum TSettingsContainerControlType : std::int32_t {
  sccText = 0,                  // word-wrapped text line
  sccLabel = 1,                 // the same (AddLabel)
  sccColumnLabel = 2,
  sccHTML = 3,                  // caption is markup
  sccCheckPanel = 4,            // 0/1; options with nesting 1 go inside
  sccCollapsiblePanel = 5,      // options with nesting 2 go inside
  sccEditNoCaption = 6,
  sccEdit = 7,
  sccEditRow = 8,               // edit and label on one row
  sccEditTwoPartCaption = 9,    // ValueList: the two caption text IDs
  sccButton = 10,               // fires OnButtonClick; SortMode 1: caption + "..."
  sccMemoNoCaption = 11,        // ValueList: panel height
  sccMemo = 12,
  sccCheckBox = 13,
  sccRadioButton = 14,          // stand-alone
  sccRadioGroup = 15,           // value: index of the chosen button
  sccRadioGroupButton = 16,
  sccIDComboBoxNoLabel = 17,
  sccIDComboBox = 18,
  sccComboBox = 19,             // list of texts, free text
  sccNumberComboBoxNoLabel = 20,  // ValueList: minimum, maximum, step
  sccNumberComboBox = 21,
  sccFileFormatNoLabel = 22,    // SortMode: profile number
  sccFileFormat = 23,
  sccAlignment = 24,            // "left" 0, "right" 1, "center" 2
  sccSizeType = 25,
  sccCodePage = 26,             // ValueList: two item flags
  sccLineBreak = 27,            // ValueList: four item flags
  sccAdvancedLineBreak = 28,    // ValueList: eleven item flags
  sccCSVParam = 29,             // ValueList: ten item flags
  sccDateTimeNoLabel = 30,      // "YYYYMMDDHHIISS"
  sccDateTime = 31,
  sccFolderEdit = 32,
  sccListView = 33,
  sccListViewColumn = 34,
  sccListViewButtons = 35,      // ValueInt: the list view's control ID
  sccOrderList = 36,
  sccTabOrderList = 37,         // each entry's int ID is a tab ID
  sccOrderListItem = 38,
  sccActionList = 39,
};
inline constexpr std::int32_t kSettingsControlTypeCount = 40;

// A caption given either as a text ID (read through the container's text
// hook) or as a literal text; a number converts to an ID, a text to a
// literal.
struct TCaptionRef {
  std::int32_t TextID = -1;
  std::string Text;
  TCaptionRef() = default;
  TCaptionRef(std::int32_t textID) : TextID(textID) {}
  TCaptionRef(std::string text) : Text(std::move(text)) {}
  TCaptionRef(const char* text) : Text(text) {}
  TCaptionRef(std::int32_t textID, std::string text) : TextID(textID), Text(std::move(text)) {}
};

// One option. Free gaps of the array have InUse false and are skipped
// everywhere.
struct TSettingsContainerControl {
  std::int32_t Tab = -1;
  bool InUse = false;
  // Radio button: its group; list entry: its list; action-list option: its block.
  std::int32_t ParentControlID = -1;
  // Radio button: the value index it stands for; list entry: its int ID.
  std::int32_t ValueIndex = -1;
  // Radio button: the word stored when it is chosen; list entry: its key.
  std::string ValueString;
  std::int32_t ControlType = sccText;
  std::string INIKey;  // empty: not stored
  std::int32_t ValueInt = 0;
  std::int32_t DefaultInt = 0;
  std::string ValueText;  // the stored form
  std::string DefaultText;
  std::int32_t DefaultTextID = -1;  // the default text follows this text ID
  // Order list: current order (entry control IDs); others: see the type codes.
  TIntArray ValueList;
  TIntArray DefaultList;  // order list: declared order
  std::int32_t ItemListIndex = -1;
  bool Stored = false;
  bool AllowEditing = false;
  std::string Caption;  // literal caption
  std::int32_t CaptionTextID = -1;
  // ID combo box: 1 unsorted, 2 sorted; file-format box: profile; button: 1 = "...".
  std::int32_t SortMode = -1;
  TIntArray Children;  // radio buttons of a group, entries of a list
  // The widgets the panel made for the option (owned by the panel); null
  // headless and for options without a control.
  QObject* Control = nullptr;
  QObject* CaptionControl = nullptr;
  bool Modified = false;  // changed by the user or read from a file's key; cleared by reset
  bool GapAbove = false;
  std::int32_t Nesting = 0;  // 0 tab body, 1 check panel, 2 collapsible panel
};
using TSettingsContainerControls = std::vector<TSettingsContainerControl>;

// One entry of a combo box's item list; CaptionTextID -1 uses Caption.
struct TSettingsContainerListInitializationDataRec {
  std::int32_t IntId = -1;
  std::string Caption;
  std::int32_t CaptionTextID = -1;
  std::string StrId;
};
using TSettingsContainerListInitializationDataArr =
    std::vector<std::vector<TSettingsContainerListInitializationDataRec>>;

struct TSettingsContainerTab {
  std::int32_t TabID = -1;
  std::string Caption;
  std::int32_t CaptionSprId = -1;
  std::string INISection;  // empty: not stored
  TSettingsContainerTabType TabType = scTabTypeCheckBox;
  TSettingsContainerTabContentType TabContentType = scTabContentDefault;
  TSettingsContainerStandardTabType StandardTabType = scStandardTabNone;
  bool TabOpen = false;
  bool TabActive = false;
  bool TabVisible = true;
  bool ExecuteValueChangeAlsoIfThisTabIsNotActive = false;
  bool DefaultValueActive = false;  // restored by reset
  bool DefaultValueOpen = false;
  bool BoldCaption = false;
  bool GapAbove = false;
  std::int32_t SectionID = -1;  // the section holding the tab; -1 top level
};

// The texts a control shows after a language change.
struct TSettingsOptionTexts {
  std::string Caption;  // the control's or its caption label's text
  // Alignment: left, right, center; size type: best unit; two-part caption:
  // left, middle, right; button row: its four captions.
  TStrArray Items;
  std::string Hint;  // memo: the enlarge hint
};

// What the panel of a model shows; every call concerns one tab or option
// that the panel has built (records without Control are never passed to
// ShowValue, ShowOptionTexts or ShowComboItems). The model calls these
// with its bulk flag set where a control's own change signal would
// otherwise come back as a user change.
class TSettingsContainerView {
 public:
  virtual ~TSettingsContainerView() = default;
  // Write the record's current value into its control(s).
  virtual void ShowValue(std::int32_t controlID) = 0;
  // Rebuild a combo box's items from its item list (ItemCaption).
  virtual void ShowComboItems(std::int32_t controlID) = 0;
  // New captions of an option after a language change.
  virtual void ShowOptionTexts(std::int32_t controlID, const TSettingsOptionTexts& texts) = 0;
  virtual void ShowTabCaption(std::int32_t tabID, const std::string& caption) = 0;
  virtual void ShowTabActive(std::int32_t tabID, bool active) = 0;
  virtual void ShowTabOpen(std::int32_t tabID, bool open) = 0;
  virtual void ShowTabVisible(std::int32_t tabID, bool visible) = 0;
  virtual void ShowOptionButtonCaption(const std::string& caption) = 0;
  virtual void ShowMenuItemChecked(bool checked) = 0;
  virtual void ShowSectionMenuTexts(const std::string& activateAll,
                                    const std::string& deactivateAll) = 0;
};

// What an action-list option (type 39) needs from the code that owns the
// lists; empty members do nothing. The container declares no list itself.
struct TSettingsActionListHooks {
  // The chosen list changed (a user choice or values applied): load it.
  std::function<void(std::int32_t controlID)> Select;
  // Before the tabs are saved: write lists with unsaved edits.
  std::function<void()> SavePending;
  // Beside the option key: "default" and "height" of the option's block.
  std::function<void(std::int32_t controlID, TDocINI& ini, const std::string& section,
                     bool saveNoDefaultValues)>
      Save;
  std::function<void(std::int32_t controlID, const TDocINI& ini, const std::string& section,
                     bool loadDefaultsIfNoKey)>
      Load;
};

class TSettingsContainerModel {
 public:
  using TCustomTabValueChange = std::function<void(
      std::int32_t controlID, const std::string& newValue, std::int32_t newValueInt,
      double newValueDouble)>;
  using TStandardTabValueChange =
      std::function<void(std::int32_t tabID, TSettingsContainerStandardTabType tabType)>;
  using TTabActivationChange = std::function<void(std::int32_t tabID, bool newState)>;
  using TButtonClick = std::function<void(std::int32_t controlID)>;

  TSettingsContainerModel() = default;
  virtual ~TSettingsContainerModel() = default;
  TSettingsContainerModel(const TSettingsContainerModel&) = delete;
  TSettingsContainerModel& operator=(const TSettingsContainerModel&) = delete;

  // ---- Properties ---------------------------------------------------------
  TSettingsContainerTabType DefaultTabType = scTabTypeCheckBox;
  bool DefaultTabOpen = false;
  bool ShowOptionButtons = true;
  bool OpenWithCheckBox = true;
  bool ExecuteValueChangeOnlyIfTabActive = true;
  bool FontMemoMonospace = false;
  std::string FontMonospaceName;
  std::int32_t FontMonospaceSize = 0;
  std::string URLAppendix;
  std::string URLAppendixForURLPart;

  TCustomTabValueChange OnCustomTabValueChange;
  TStandardTabValueChange OnStandardTabValueChange;
  TTabActivationChange OnTabActivationChange;
  TButtonClick OnButtonClick;
  TSettingsActionListHooks ActionListHooks;

  // Section captions end in " (n)", n the active check-box tabs inside.
  bool ShowNumberOfCheckedTabs() const { return showNumberOfCheckedTabs_; }
  void SetShowNumberOfCheckedTabs(bool show);
  const std::string& StrCaptionOptionButtons() const { return strCaptionOptionButtons_; }
  void SetStrCaptionOptionButtons(const std::string& caption);

  // The panel that shows this model (not owned; null headless).
  void SetView(TSettingsContainerView* view) { view_ = view; }
  TSettingsContainerView* View() const { return view_; }
  // Set by the panel once its controls exist; enables caption updates and
  // the application of values.
  void MarkControlsBuilt() { built_ = true; }
  bool ControlsBuilt() const { return built_; }
  // True while values are applied in bulk: user changes, activations and
  // caption updates report nothing.
  bool InBulkUpdate() const { return bulk_ > 0; }

  // ---- Identifier rules -------------------------------------------------------
  // The next tab ID is TabCount(); -1 means it, any other value must equal it.
  std::int32_t CheckTabID(std::int32_t tabID) const;
  // -1 appends a free slot; a larger ID grows the array (new slots free); a
  // slot in use raises. Returns the ID, its slot still free.
  std::int32_t ReserveControlID(std::int32_t controlID, std::string_view iniKey);

  // ---- Declaring (all return the control ID, AddTab the tab ID) -------------
  // A text ID caption of a tab takes its text now and again on every
  // language change (CaptionSprId).
  std::int32_t AddTab(const TCaptionRef& caption, const std::string& iniSection,
                      std::int32_t tabID = -1, bool defaultActive = false,
                      bool defaultOpen = false, TSettingsContainerTabType tabType = scTabTypeDefault,
                      TSettingsContainerTabContentType contentType = scTabContentDefault,
                      int openMode = 0, bool boldCaption = false, bool gap = false,
                      bool executeAlsoIfNotActive = false);
  bool EndSection();
  // The common step: reserves the ID and fills the record, current and
  // default value from the given ones.
  std::int32_t AddControl(std::int32_t controlType, std::int32_t tab, const TCaptionRef& caption,
                          bool stored, const std::string& iniKey, std::int32_t controlID,
                          std::int32_t valueInt, const std::string& valueText, bool gap);
  std::int32_t AddLabel(std::int32_t tab, const TCaptionRef& caption, bool gap = false);
  // A numeric default text (IsIntegerText after trimming) gives the default
  // integer; any other text gives 0.
  std::int32_t AddEditNoCaption(std::int32_t tab, const std::string& iniKey,
                                const std::string& defaultText, std::int32_t controlID = -1,
                                bool gap = false, std::int32_t defaultTextID = -1);
  std::int32_t AddEdit(std::int32_t tab, const std::string& iniKey, const std::string& defaultText,
                       const TCaptionRef& caption, std::int32_t controlID = -1,
                       std::int32_t defaultTextID = -1, bool gap = false);
  std::int32_t AddCheckBox(std::int32_t tab, const std::string& iniKey, bool defaultValue,
                           const TCaptionRef& caption, std::int32_t controlID = -1,
                           bool gap = false);
  std::int32_t AddRadioGroup(std::int32_t tab, const std::string& iniKey,
                             std::int32_t defaultIndex, std::int32_t controlID = -1,
                             const TCaptionRef& caption = {});
  // Checked by default when valueIndex is the group's default.
  std::int32_t AddRadioButton(std::int32_t tab, std::int32_t groupID, std::int32_t valueIndex,
                              const std::string& valueWord, const TCaptionRef& caption);
  std::int32_t AddOrderListBox(std::int32_t tab, const std::string& iniKey, bool entriesAreTabs,
                               std::int32_t controlID = -1, bool gap = false);
  std::int32_t AddOrderListBoxItem(std::int32_t tab, std::int32_t listID, std::int32_t intId,
                                   const std::string& key, const TCaptionRef& caption);
  // Type 18 (with caption label, also for an empty caption) or, without
  // withLabel, 17; SortMode 2 when sorted, else 1; a new empty item list.
  std::int32_t AddIDComboBox(std::int32_t tab, const std::string& iniKey, std::int32_t defaultIntId,
                             const std::string& defaultStrId, const TCaptionRef& caption,
                             std::int32_t controlID = -1, bool allowEditing = false,
                             bool gap = false, bool sorted = false, bool withLabel = true);
  std::int32_t AddIDComboBoxNoCaption(std::int32_t tab, const std::string& iniKey,
                                      std::int32_t defaultIntId, const std::string& defaultStrId,
                                      std::int32_t controlID = -1, bool allowEditing = false,
                                      bool gap = false, bool sorted = false);
  // With refresh and built controls the combo's items are rebuilt at once.
  // -1 when comboID names no combo box with an item list.
  std::int32_t AddIDComboBoxItem(std::int32_t comboID, std::int32_t intId, const std::string& strId,
                                 const TCaptionRef& caption, bool refresh = false);
  std::int32_t AddAlignmentComboBox(std::int32_t tab, const std::string& iniKey,
                                    std::int32_t defaultAlignment, const TCaptionRef& caption,
                                    std::int32_t controlID = -1, bool gap = false);
  std::int32_t AddSizeTypeComboBox(std::int32_t tab, const std::string& iniKey,
                                   TSizeType defaultSizeType, const TCaptionRef& caption,
                                   std::int32_t controlID = -1, bool gap = false);
  // Type 21 or, without withLabel, 20; ValueList = (minimum, maximum, step).
  std::int32_t AddNumberComboBox(std::int32_t tab, const std::string& iniKey,
                                 std::int32_t defaultValue, std::int32_t minimum,
                                 std::int32_t maximum, std::int32_t step,
                                 const TCaptionRef& caption, std::int32_t controlID = -1,
                                 bool allowEditing = false, bool gap = false,
                                 bool withLabel = true);
  std::int32_t AddNumberComboBoxNoCaption(std::int32_t tab, const std::string& iniKey,
                                          std::int32_t defaultValue, std::int32_t minimum,
                                          std::int32_t maximum, std::int32_t step,
                                          std::int32_t controlID = -1, bool allowEditing = false,
                                          bool gap = false);
  std::int32_t AddComboBox(std::int32_t tab, const std::string& iniKey, const TStrArray& texts,
                           const std::string& defaultText, const TCaptionRef& caption,
                           std::int32_t controlID = -1, bool gap = false);

  // ---- Lookups and enumerations -------------------------------------------------
  std::int32_t TabCount() const { return static_cast<std::int32_t>(tabs_.size()); }
  // Active tabs of type scTabTypeCheckBox.
  std::int32_t TabActiveCount() const;
  bool IsTabID(std::int32_t tabID) const { return tabID >= 0 && tabID < TabCount(); }
  const TSettingsContainerTab& Tab(std::int32_t tabID) const { return tabs_.at(tabID); }
  const std::vector<TSettingsContainerTab>& Tabs() const { return tabs_; }
  // Length of the record array, free gaps included.
  std::int32_t ControlCount() const { return static_cast<std::int32_t>(controls_.size()); }
  // An in-use record.
  bool IsControlID(std::int32_t controlID) const;
  const TSettingsContainerControl& Control(std::int32_t controlID) const {
    return controls_.at(controlID);
  }
  // For the panel (Control, CaptionControl) and for declaring types that
  // have no operation of their own (ValueList flags, SortMode, Nesting).
  TSettingsContainerControl& MutableControl(std::int32_t controlID) { return controls_.at(controlID); }
  const TSettingsContainerControls& Controls() const { return controls_; }
  // In-use options of a tab, in control-ID order.
  TIntArray ControlsOfTab(std::int32_t tabID) const;
  // The check-box tabs declared inside a section (before EndSection or the
  // next section). Empty for a tab that is no section.
  TIntArray SectionTabs(std::int32_t sectionTabID) const;
  // The item list of a combo box option (empty when it has none).
  const std::vector<TSettingsContainerListInitializationDataRec>& Items(std::int32_t controlID) const;
  // An item's shown text: its text ID's text when it has one, else Caption
  // (plain combo boxes: the text, kept in StrId).
  std::string ItemCaption(const TSettingsContainerListInitializationDataRec& item) const;
  // The text of a text ID through the text hook (empty in the base model).
  virtual std::string CaptionText(std::int32_t textID) const;
  // An option's caption: its text ID's text when it has one, else Caption.
  std::string OptionCaption(std::int32_t controlID) const;
  // The multi-line text dialog's title of a memo option: its tab's caption,
  // " - ", its own caption.
  std::string MultiLineTextDialogTitle(std::int32_t controlID) const;

  // ---- Tab state -----------------------------------------------------------------
  void SetTabCaption(std::int32_t tabID, const std::string& caption);
  // The program's call: sets the state (and the check box); no event.
  void SetTabActive(std::int32_t tabID, bool state);
  void SetTabVisible(std::int32_t tabID, bool visible);
  void SetTabExecuteAlsoIfNotActive(std::int32_t tabID, bool value);
  void SetTabStandardType(std::int32_t tabID, TSettingsContainerStandardTabType type);
  // Shows or hides the body; the panel's MenuItem follows AnyTabOpen.
  void SetTabOpen(std::int32_t tabID, bool open);
  void ToggleTabOpen(std::int32_t tabID) { SetTabOpen(tabID, !Tab(tabID).TabOpen); }
  bool AnyTabOpen() const;
  // Clicking the panel's menu item: with no tab open, every section holding
  // an active check-box tab is opened; otherwise every tab is closed.
  // Returns the item's new checked state.
  bool MenuItemClick();
  // The user ticked or unticked a tab's check box.
  void TabCheckBoxClick(std::int32_t tabID, bool state);
  // Section popup: item 1 (activate all) is enabled when fewer than all of
  // the section's check-box tabs are active, item 2 when at least one is.
  bool CanActivateAllInSection(std::int32_t sectionTabID) const;
  bool CanDeactivateAllInSection(std::int32_t sectionTabID) const;
  // Items 1 and 2: every check-box tab of the section, one event.
  void SetSectionTabsActive(std::int32_t sectionTabID, bool state);
  // "base (n)" captions of the sections; only when built and not in bulk.
  void UpdateSectionCaptions();
  // A section caption for a count: the text before the blank before the
  // first "(" (the whole caption without one), then " (n)" for n > 0.
  static std::string SectionCaption(std::string_view caption, std::int32_t activeCount,
                                    bool showCount);

  // ---- Values ---------------------------------------------------------------------
  // An ID outside the array (or a free slot) gives the default.
  std::string GetSettingStr(std::int32_t controlID, const std::string& fallback) const;
  bool GetSettingBool(std::int32_t controlID, bool fallback) const;
  std::int32_t GetSettingInt(std::int32_t controlID, std::int32_t fallback) const;
  // 0 left, 1 right, 2 center; anything else the default.
  std::int32_t GetSettingAlignment(std::int32_t controlID, std::int32_t fallback) const;
  // 0 to 2; anything else the default.
  std::int32_t GetSettingAspectRatioFormat(std::int32_t controlID, std::int32_t fallback) const;
  std::int32_t GetSettingColorDepthFormat(std::int32_t controlID, std::int32_t fallback) const;
  // 0 to 4; anything else the default.
  std::int32_t GetSettingResolutionFormat(std::int32_t controlID, std::int32_t fallback) const;
  TSizeType GetSettingSizeType(std::int32_t controlID, TSizeType fallback) const;
  // The int IDs of an order list's entries in its current order; with
  // onlyActive (type 37 only) the entries whose tab is active and between 1
  // and TabCount() - 1. Empty for any other ID or type.
  TIntArray ReadOrderAsIntIDs(std::int32_t controlID, bool onlyActive) const;
  // The entries' keys in current order joined with "|".
  std::string OrderToText(std::int32_t controlID) const;
  // A stored order: keys (first occurrence each) and this list's own entry
  // control IDs in the order found, duplicates dropped, then the missing
  // entries in declared order. Anything else in the text is ignored;
  // everyPartTaken then tells false.
  TIntArray TextToOrder(std::int32_t controlID, std::string_view text,
                        bool* everyPartTaken = nullptr) const;
  // The ValueIndex of the group's first button whose word equals text
  // exactly; else fallback.
  std::int32_t RadioValueToIndex(std::int32_t groupID, std::string_view text,
                                 std::int32_t fallback) const;

  // The user changed an option's control. What the panel passes by type:
  // check boxes, check panels and radio buttons "1"/"0"; edits, memos,
  // folder edits, plain, file-format and advanced line-break/CSV boxes
  // their text; ID combo boxes StrId and IntId; number, alignment, size,
  // code-page and line-break boxes their integer (line break also its id
  // text); date edits their text and date-time. Fires the change event by
  // the activity rule; nothing while in bulk.
  void ControlChange(std::int32_t controlID, std::string_view text, std::int32_t valueInt = 0,
                     double dateTime = 0);
  // The user rearranged an order list: ids in the new order (foreign IDs
  // dropped, missing entries appended). Always fires.
  void OrderRearranged(std::int32_t listID, const TIntArray& ids);
  // A type-10 button was clicked.
  void ButtonClicked(std::int32_t controlID);

  // Every value into its control (bulk), then the section captions.
  void ApplyValuesToControls();
  // The panel made the controls of one tab after the others (it builds a
  // tab's options when the tab is first shown): their values (bulk) and,
  // in the language-aware model, their texts.
  virtual void TabControlsMade(std::int32_t tabID);
  // Rebuilds the combo box's items in the panel (types 17, 18, 19).
  void RefreshComboItems(std::int32_t controlID);
  // Tabs to their default states, options to their defaults, not Modified.
  virtual void ResetToDefaults();

  // ---- INI storage ------------------------------------------------------------------
  // Writes, per tab with an INI section in tab-ID order, "active" (not for
  // label tabs), "open" and each stored option. With saveNoDefaultValues
  // "active" and "open" are written only when set and options only when
  // they differ from their defaults.
  void SaveSettings(TDocINI& ini, bool saveNoDefaultValues) const;
  // Reads what SaveSettings writes. A missing key keeps the current value,
  // or with loadDefaultsIfNoKey gives the default (tabs: inactive, closed).
  // Each loaded value is checked against its option's type and range and
  // replaced by the default when it fails.
  void LoadSettings(const TDocINI& ini, bool loadDefaultsIfNoKey);
  // The check behind LoadSettings: true when the option's ValueText is one
  // its type and range allow; ValueInt (and the word of an enumerated
  // type's ValueText) is then set from it. False leaves the record as it is.
  bool NormalizeValue(std::int32_t controlID);
  // A per-option check of loaded texts for edits (types 6 to 9, 11, 12, 19,
  // 32): a text it refuses gives the default.
  void SetValueValidator(std::int32_t controlID, std::function<bool(std::string_view)> validator);

  // "left", "right", "center"; empty outside 0 to 2.
  static std::string AlignmentToText(std::int32_t alignment);
  // Exact words; -1 for anything else.
  static std::int32_t TextToAlignment(std::string_view text);
  // IsIntegerText of the trimmed text.
  static bool IsNumericText(std::string_view text, std::int32_t& value);

 protected:
  void BeginBulk() { ++bulk_; }
  void EndBulk() { --bulk_; }
  struct TBulkScope {
    TSettingsContainerModel& m;
    explicit TBulkScope(TSettingsContainerModel& model) : m(model) { m.BeginBulk(); }
    ~TBulkScope() { m.EndBulk(); }
  };
  // The group's buttons show the group's value.
  void SyncRadioButtons(std::int32_t groupID);
  bool HasControl(std::int32_t controlID) const {
    return IsControlID(controlID) && controls_[controlID].Control != nullptr;
  }

 private:
  void ApplyValueToControl(std::int32_t controlID);
  std::int32_t CheckBoxTabsActive(const TIntArray& tabs) const;
  std::int32_t LoadOption(const TDocINI& ini, const std::string& section, std::int32_t controlID,
                          bool loadDefaultsIfNoKey);

  std::vector<TSettingsContainerTab> tabs_;
  TSettingsContainerControls controls_;
  TSettingsContainerListInitializationDataArr itemLists_;
  std::vector<std::function<bool(std::string_view)>> validators_;  // by control ID
  std::int32_t currentSection_ = -1;
  int bulk_ = 0;
  bool built_ = false;
  bool showNumberOfCheckedTabs_ = true;
  std::string strCaptionOptionButtons_ = "Options";
  TSettingsContainerView* view_ = nullptr;
};

}  // namespace qb
