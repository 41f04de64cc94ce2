/*
 * Holds the declaration, state and value logic of a settings dialog made of tabs and controls, and
 * drives an optional view. The Add methods fill flat vectors in which a tab or control ID is its
 * index, so parents must be declared before their children. User input enters through
 * ControlChange, OrderRearranged and TabCheckBoxClick, updates the records and then leaves through
 * callbacks. In the other direction, ApplyValuesToControls and the SetTab methods push state to
 * the view. They do so inside a TBulkScope wherever the view could report the change back as if
 * the user had made it.
 */
#include "framework/settings_container.h"

#include <algorithm>

#include "core/codepages.h"

namespace qb {

namespace {

// Items returns a reference, so it needs an object that outlives the call for the cases without a
// list. This shared empty vector is that object.
const std::vector<TSettingsContainerListInitializationDataRec> kNoItems;

// ControlChange uses this to drop the report of a button losing its check mark. Check boxes and
// check panels must stay out of it, because for them unchecking is a real value.
bool IsRadioType(std::int32_t type) {
  return type == sccRadioButton || type == sccRadioGroupButton;
}

// Guards each place that treats ValueList as an order of entries. Number combos keep their limits
// in the same field, so the type has to be tested before the list is read or replaced.
bool IsOrderListType(std::int32_t type) { return type == sccOrderList || type == sccTabOrderList; }

}  // namespace

// ---- Identifier rules ---------------------------------------------------------

std::int32_t TSettingsContainerModel::CheckTabID(std::int32_t tabID) const {
  // Tab IDs are positions in tabs_, so an explicit ID serves as a check on the declaration order.
  // With 3 tabs declared, -1 and 3 both give 3, while 2 or 4 throws.
  const std::int32_t next = TabCount();
  if (tabID == -1) return next;
  if (tabID != next)
    throw SettingsDeclarationError("SC-TAB-ID " + std::to_string(tabID) + " INCORRECT - REQUIRED=" +
                                   std::to_string(next));
  return tabID;
}

std::int32_t TSettingsContainerModel::ReserveControlID(std::int32_t controlID,
                                                       std::string_view iniKey) {
  // Control IDs, unlike tab IDs, may leave gaps. With 3 controls, ID 5 grows the vector to 6 and
  // leaves slots 3 and 4 free. ID 4 can still be claimed later, and the next automatic ID is 6,
  // since -1 appends and does not fill gaps.
  const std::int32_t len = ControlCount();
  if (controlID == -1) {
    controls_.emplace_back();
    return len;
  }
  // Below -1 the ID could index nothing; the declaring code is wrong.
  if (controlID < -1)
    throw SettingsDeclarationError("SC-CONTROL-ID " + std::to_string(controlID) +
                                   " INCORRECT - INIKEY=" + std::string(iniKey));
  if (controlID >= len) {
    controls_.resize(static_cast<std::size_t>(controlID) + 1);
    return controlID;
  }
  // Within the current length an ID is valid if its slot is still a gap. A taken slot throws,
  // because two settings would otherwise share one record and the second would overwrite the
  // first.
  if (controls_[controlID].InUse)
    throw SettingsDeclarationError("SC-CONTROL-ID " + std::to_string(controlID) +
                                   " ALREADY IN USE - LEN=" + std::to_string(len) +
                                   " - INIKEY=" + std::string(iniKey));
  return controlID;
}

// ---- Declaring -------------------------------------------------------------------

std::int32_t TSettingsContainerModel::AddTab(const TCaptionRef& caption, const std::string& iniSection,
                                             std::int32_t tabID, bool defaultActive,
                                             bool defaultOpen, TSettingsContainerTabType tabType,
                                             TSettingsContainerTabContentType contentType,
                                             int openMode, bool boldCaption, bool gap,
                                             bool executeAlsoIfNotActive) {
  // The ID is checked before anything changes, so a wrong ID throws with tabs_ and currentSection_
  // untouched.
  const std::int32_t id = CheckTabID(tabID);
  TSettingsContainerTab tab;
  tab.TabID = id;
  tab.CaptionSprId = caption.TextID;
  // The caption is resolved once here, while the text ID is kept beside it in CaptionSprId for
  // later lookups such as the dialog title.
  tab.Caption = caption.TextID >= 0 ? CaptionText(caption.TextID) : caption.Text;
  tab.INISection = iniSection;
  tab.TabType = tabType == scTabTypeDefault ? DefaultTabType : tabType;
  tab.TabContentType = contentType;
  tab.DefaultValueActive = defaultActive;
  tab.DefaultValueOpen = defaultOpen;
  tab.TabActive = defaultActive;
  // openMode 1 opens the tab and 2 closes it; other values take DefaultTabOpen. The defaultOpen
  // argument does not affect this first state, as it is kept for ResetToDefaults.
  tab.TabOpen = openMode == 1 ? true : openMode == 2 ? false : DefaultTabOpen;
  tab.BoldCaption = boldCaption;
  tab.GapAbove = gap;
  tab.ExecuteValueChangeAlsoIfThisTabIsNotActive = executeAlsoIfNotActive;
  // The tab joins the section that is current before this call. A section tab becomes the current
  // section after it has been stored, so it never carries its own ID as SectionID.
  tab.SectionID = currentSection_;
  // A label tab has no check box with which the user could switch it on, so it starts active
  // whatever defaultActive says.
  if (tab.TabType == scTabTypeLabel) tab.TabActive = true;
  tabs_.push_back(std::move(tab));
  if (contentType == scTabContentSection) currentSection_ = id;
  return id;
}

bool TSettingsContainerModel::EndSection() {
  // Tabs declared from here on get SectionID -1, until another section tab is added.
  currentSection_ = -1;
  return true;
}

std::int32_t TSettingsContainerModel::AddControl(std::int32_t controlType, std::int32_t tab,
                                                 const TCaptionRef& caption, bool stored,
                                                 const std::string& iniKey, std::int32_t controlID,
                                                 std::int32_t valueInt,
                                                 const std::string& valueText, bool gap) {
  // Reserving comes first because it can throw and can reallocate controls_. A reference to a
  // control record taken before this call may dangle afterwards, which is why the Add methods
  // index controls_ again once AddControl has returned.
  const std::int32_t id = ReserveControlID(controlID, iniKey);
  TSettingsContainerControl& r = controls_[id];
  // The record is reset to its defaults, so type-specific fields such as ItemListIndex, Children
  // or ValueList have to be set by the calling Add method after this returns.
  r = TSettingsContainerControl{};
  r.Tab = tab;
  r.InUse = true;
  r.ControlType = controlType;
  r.INIKey = iniKey;
  // Current value and default start out equal. ResetToDefaults later copies the Default fields
  // back, so a default changed after declaring would show up there and not in the current value.
  r.ValueInt = r.DefaultInt = valueInt;
  r.ValueText = r.DefaultText = valueText;
  r.Stored = stored;
  r.Caption = caption.Text;
  r.CaptionTextID = caption.TextID;
  r.GapAbove = gap;
  return id;
}

std::int32_t TSettingsContainerModel::AddLabel(std::int32_t tab, const TCaptionRef& caption,
                                               bool gap) {
  // A label has nothing to save, so it is declared as not stored, with an empty INI key and an
  // automatic ID.
  return AddControl(sccLabel, tab, caption, false, "", -1, 0, "", gap);
}

std::int32_t TSettingsContainerModel::AddEditNoCaption(std::int32_t tab, const std::string& iniKey,
                                                       const std::string& defaultText,
                                                       std::int32_t controlID, bool gap,
                                                       std::int32_t defaultTextID) {
  std::int32_t n = 0;
  // The number is a by-product of the text: a default of "12" gives 12, while "abc" or an empty
  // text gives 0. ControlChange later applies the same test to what the user types.
  if (!IsNumericText(defaultText, n)) n = 0;
  const std::int32_t id =
      AddControl(sccEditNoCaption, tab, {}, true, iniKey, controlID, n, defaultText, gap);
  // AddControl has no parameter for this field and resets the whole record, so it can be set no
  // earlier than here.
  controls_[id].DefaultTextID = defaultTextID;
  return id;
}

std::int32_t TSettingsContainerModel::AddEdit(std::int32_t tab, const std::string& iniKey,
                                              const std::string& defaultText,
                                              const TCaptionRef& caption, std::int32_t controlID,
                                              std::int32_t defaultTextID, bool gap) {
  std::int32_t n = 0;
  if (!IsNumericText(defaultText, n)) n = 0;
  const std::int32_t id =
      AddControl(sccEdit, tab, caption, true, iniKey, controlID, n, defaultText, gap);
  controls_[id].DefaultTextID = defaultTextID;
  return id;
}

std::int32_t TSettingsContainerModel::AddCheckBox(std::int32_t tab, const std::string& iniKey,
                                                  bool defaultValue, const TCaptionRef& caption,
                                                  std::int32_t controlID, bool gap) {
  // The state is kept twice, as number and as text. GetSettingBool reads the number and
  // GetSettingStr the text, so both have to be changed together.
  return AddControl(sccCheckBox, tab, caption, true, iniKey, controlID, BoolToInt(defaultValue),
                    BoolToIntStr(defaultValue), gap);
}

std::int32_t TSettingsContainerModel::AddRadioGroup(std::int32_t tab, const std::string& iniKey,
                                                    std::int32_t defaultIndex,
                                                    std::int32_t controlID,
                                                    const TCaptionRef& caption) {
  // The buttons do not exist yet, so the default text is the index in digits: index 2 gives "2".
  // When the user picks a button, ControlChange replaces the text with that button's word.
  return AddControl(sccRadioGroup, tab, caption, true, iniKey, controlID, defaultIndex,
                    std::to_string(defaultIndex), false);
}

std::int32_t TSettingsContainerModel::AddRadioButton(std::int32_t tab, std::int32_t groupID,
                                                     std::int32_t valueIndex,
                                                     const std::string& valueWord,
                                                     const TCaptionRef& caption) {
  // The group must already be declared. With any other groupID the button is still created, but it
  // starts unchecked and is not entered in Children, so SyncRadioButtons and RadioValueToIndex
  // will not find it.
  const bool isGroup = IsControlID(groupID) && controls_[groupID].ControlType == sccRadioGroup;
  const bool checked = isGroup && controls_[groupID].DefaultInt == valueIndex;
  // The button itself is not stored and has no INI key, because the setting belongs to the group.
  // Its value mirrors whether the group's index equals its own valueIndex: with a default index of
  // 1, the button with valueIndex 1 starts checked.
  const std::int32_t id = AddControl(sccRadioGroupButton, tab, caption, false, "", -1,
                                     BoolToInt(checked), BoolToIntStr(checked), false);
  TSettingsContainerControl& r = controls_[id];
  r.ParentControlID = groupID;
  r.ValueIndex = valueIndex;
  r.ValueString = valueWord;
  if (isGroup) controls_[groupID].Children.push_back(id);
  return id;
}

std::int32_t TSettingsContainerModel::AddOrderListBox(std::int32_t tab, const std::string& iniKey,
                                                      bool entriesAreTabs, std::int32_t controlID,
                                                      bool gap) {
  return AddControl(entriesAreTabs ? sccTabOrderList : sccOrderList, tab, {}, true, iniKey,
                    controlID, 0, "", gap);
}

std::int32_t TSettingsContainerModel::AddOrderListBoxItem(std::int32_t tab, std::int32_t listID,
                                                          std::int32_t intId,
                                                          const std::string& key,
                                                          const TCaptionRef& caption) {
  const std::int32_t id = AddControl(sccOrderListItem, tab, caption, false, "", -1, 0, "", false);
  TSettingsContainerControl& r = controls_[id];
  r.ParentControlID = listID;
  r.ValueIndex = intId;
  r.ValueString = key;
  // As with radio buttons, the list has to exist before its items. For an unknown or unsuitable
  // listID the item is created but stays outside the order.
  if (IsControlID(listID) && IsOrderListType(controls_[listID].ControlType)) {
    TSettingsContainerControl& list = controls_[listID];
    list.Children.push_back(id);
    // Both lists hold control IDs, not the caller's intId. DefaultList keeps the order of
    // declaration for ResetToDefaults, while ValueList is the order the user may rearrange.
    list.DefaultList.push_back(id);
    list.ValueList.push_back(id);
  }
  return id;
}

std::int32_t TSettingsContainerModel::AddIDComboBox(std::int32_t tab, const std::string& iniKey,
                                                    std::int32_t defaultIntId,
                                                    const std::string& defaultStrId,
                                                    const TCaptionRef& caption,
                                                    std::int32_t controlID, bool allowEditing,
                                                    bool gap, bool sorted, bool withLabel) {
  const std::int32_t id = AddControl(withLabel ? sccIDComboBox : sccIDComboBoxNoLabel, tab, caption,
                                     true, iniKey, controlID, defaultIntId, defaultStrId, gap);
  TSettingsContainerControl& r = controls_[id];
  r.AllowEditing = allowEditing;
  r.SortMode = sorted ? 2 : 1;
  // The index is taken before the new list is appended, so it points at exactly that list. Items
  // live in itemLists_ and not in the control record, which holds just this index.
  r.ItemListIndex = static_cast<std::int32_t>(itemLists_.size());
  itemLists_.emplace_back();
  return id;
}

std::int32_t TSettingsContainerModel::AddIDComboBoxNoCaption(
    std::int32_t tab, const std::string& iniKey, std::int32_t defaultIntId,
    const std::string& defaultStrId, std::int32_t controlID, bool allowEditing, bool gap,
    bool sorted) {
  return AddIDComboBox(tab, iniKey, defaultIntId, defaultStrId, {}, controlID, allowEditing, gap,
                       sorted, true);
}

std::int32_t TSettingsContainerModel::AddIDComboBoxItem(std::int32_t comboID, std::int32_t intId,
                                                        const std::string& strId,
                                                        const TCaptionRef& caption,
                                                        bool refresh) {
  // Returns the combo's own ID on success. An unknown control, or one without an item list, gives
  // -1 and nothing is added.
  if (!IsControlID(comboID)) return -1;
  const std::int32_t list = controls_[comboID].ItemListIndex;
  if (list < 0 || list >= static_cast<std::int32_t>(itemLists_.size())) return -1;
  itemLists_[list].push_back({intId, caption.Text, caption.TextID, strId});
  // Before the dialog is built there is nothing to refresh. Callers adding many items to a built
  // dialog can pass refresh as false until the last one, which avoids refilling the combo for
  // each.
  if (refresh && built_) RefreshComboItems(comboID);
  return comboID;
}

std::int32_t TSettingsContainerModel::AddAlignmentComboBox(std::int32_t tab,
                                                           const std::string& iniKey,
                                                           std::int32_t defaultAlignment,
                                                           const TCaptionRef& caption,
                                                           std::int32_t controlID, bool gap) {
  std::string word = AlignmentToText(defaultAlignment);
  // A default outside 0 to 2 has no word, so the text falls back to "left". The number is stored
  // as given, and GetSettingAlignment applies the range when it is read.
  if (word.empty()) word = AlignmentToText(0);
  return AddControl(sccAlignment, tab, caption, true, iniKey, controlID, defaultAlignment, word,
                    gap);
}

std::int32_t TSettingsContainerModel::AddSizeTypeComboBox(std::int32_t tab,
                                                          const std::string& iniKey,
                                                          TSizeType defaultSizeType,
                                                          const TCaptionRef& caption,
                                                          std::int32_t controlID, bool gap) {
  return AddControl(sccSizeType, tab, caption, true, iniKey, controlID, defaultSizeType,
                    SizeTypeToStr(defaultSizeType), gap);
}

std::int32_t TSettingsContainerModel::AddNumberComboBox(
    std::int32_t tab, const std::string& iniKey, std::int32_t defaultValue, std::int32_t minimum,
    std::int32_t maximum, std::int32_t step, const TCaptionRef& caption, std::int32_t controlID,
    bool allowEditing, bool gap, bool withLabel) {
  const std::int32_t id =
      AddControl(withLabel ? sccNumberComboBox : sccNumberComboBoxNoLabel, tab, caption, true,
                 iniKey, controlID, defaultValue, std::to_string(defaultValue), gap);
  TSettingsContainerControl& r = controls_[id];
  // For number combos ValueList is no order but a fixed triple: minimum, maximum and step at
  // positions 0, 1 and 2. Code that reads the limits depends on these positions.
  r.ValueList = {minimum, maximum, step};
  r.AllowEditing = allowEditing;
  return id;
}

std::int32_t TSettingsContainerModel::AddNumberComboBoxNoCaption(
    std::int32_t tab, const std::string& iniKey, std::int32_t defaultValue, std::int32_t minimum,
    std::int32_t maximum, std::int32_t step, std::int32_t controlID, bool allowEditing, bool gap) {
  return AddNumberComboBox(tab, iniKey, defaultValue, minimum, maximum, step, {}, controlID,
                           allowEditing, gap, false);
}

std::int32_t TSettingsContainerModel::AddComboBox(std::int32_t tab, const std::string& iniKey,
                                                  const TStrArray& texts,
                                                  const std::string& defaultText,
                                                  const TCaptionRef& caption,
                                                  std::int32_t controlID, bool gap) {
  const std::int32_t id =
      AddControl(sccComboBox, tab, caption, true, iniKey, controlID, 0, defaultText, gap);
  // The index must be read before emplace_back on the next line, which makes it the position of
  // the new list.
  controls_[id].ItemListIndex = static_cast<std::int32_t>(itemLists_.size());
  auto& items = itemLists_.emplace_back();
  // A plain combo entry has just a text, kept in StrId. IntId -1, the empty caption and text ID -1
  // mark it as such, and ItemCaption relies on this pattern to show StrId.
  for (const std::string& t : texts) items.push_back({-1, "", -1, t});
  return id;
}

// ---- Lookups ------------------------------------------------------------------------

std::int32_t TSettingsContainerModel::TabActiveCount() const {
  // Tabs without a check box are left out, as label tabs are active from the start and would
  // inflate the number.
  return static_cast<std::int32_t>(std::count_if(tabs_.begin(), tabs_.end(), [](const auto& t) {
    return t.TabActive && t.TabType == scTabTypeCheckBox;
  }));
}

bool TSettingsContainerModel::IsControlID(std::int32_t controlID) const {
  // The bounds are tested before the slot is read. InUse then rejects the gaps that explicit IDs
  // can leave, so a true result means the record can be indexed and was declared.
  return controlID >= 0 && controlID < ControlCount() && controls_[controlID].InUse;
}

TIntArray TSettingsContainerModel::ControlsOfTab(std::int32_t tabID) const {
  TIntArray ids;
  for (std::int32_t i = 0; i < ControlCount(); ++i)
    if (controls_[i].InUse && controls_[i].Tab == tabID) ids.push_back(i);
  return ids;
}

TIntArray TSettingsContainerModel::SectionTabs(std::int32_t sectionTabID) const {
  TIntArray ids;
  if (!IsTabID(sectionTabID) || tabs_[sectionTabID].TabContentType != scTabContentSection)
    return ids;
  // The search can start behind the section tab because a tab takes its SectionID from a section
  // declared earlier. Tabs of other types are skipped, so these IDs are the ones the section's
  // bulk switching and its count apply to.
  for (std::int32_t t = sectionTabID + 1; t < TabCount(); ++t)
    if (tabs_[t].SectionID == sectionTabID && tabs_[t].TabType == scTabTypeCheckBox)
      ids.push_back(t);
  return ids;
}

const std::vector<TSettingsContainerListInitializationDataRec>& TSettingsContainerModel::Items(
    std::int32_t controlID) const {
  // The reference points into itemLists_. Declaring another combo can move the lists and adding an
  // item can move the entries, so callers should not keep it across such calls.
  if (!IsControlID(controlID)) return kNoItems;
  const std::int32_t list = controls_[controlID].ItemListIndex;
  if (list < 0 || list >= static_cast<std::int32_t>(itemLists_.size())) return kNoItems;
  return itemLists_[list];
}

std::string TSettingsContainerModel::ItemCaption(
    const TSettingsContainerListInitializationDataRec& item) const {
  // A text ID wins over a fixed caption. The pattern set by AddComboBox comes second, and an ID
  // combo item declared with IntId -1 and no caption matches it too, so that item also shows its
  // StrId.
  if (item.CaptionTextID >= 0) return CaptionText(item.CaptionTextID);
  if (item.IntId == -1 && item.Caption.empty()) return item.StrId;  // plain combo text
  return item.Caption;
}

std::string TSettingsContainerModel::CaptionText(std::int32_t) const { return {}; }

std::string TSettingsContainerModel::OptionCaption(std::int32_t controlID) const {
  if (!IsControlID(controlID)) return {};
  const auto& r = controls_[controlID];
  return r.CaptionTextID >= 0 ? CaptionText(r.CaptionTextID) : r.Caption;
}

std::string TSettingsContainerModel::MultiLineTextDialogTitle(std::int32_t controlID) const {
  if (!IsControlID(controlID)) return {};
  const std::int32_t t = controls_[controlID].Tab;
  std::string tab;
  if (IsTabID(t)) tab = tabs_[t].CaptionSprId >= 0 ? CaptionText(tabs_[t].CaptionSprId) : tabs_[t].Caption;
  // A tab "Page" with an option "Header" gives "Page - Header". If the control's tab does not
  // exist, the first part stays empty but the separator remains.
  return tab + " - " + OptionCaption(controlID);
}

// ---- Tab state -----------------------------------------------------------------------

void TSettingsContainerModel::SetShowNumberOfCheckedTabs(bool show) {
  showNumberOfCheckedTabs_ = show;
  UpdateSectionCaptions();
}

void TSettingsContainerModel::SetStrCaptionOptionButtons(const std::string& caption) {
  strCaptionOptionButtons_ = caption;
  if (view_) view_->ShowOptionButtonCaption(caption);
}

void TSettingsContainerModel::SetTabCaption(std::int32_t tabID, const std::string& caption) {
  if (!IsTabID(tabID)) return;
  tabs_[tabID].Caption = caption;
  if (view_) view_->ShowTabCaption(tabID, caption);
}

void TSettingsContainerModel::SetTabActive(std::int32_t tabID, bool state) {
  if (!IsTabID(tabID)) return;
  tabs_[tabID].TabActive = state;
  if (view_) {
    TBulkScope bulk(*this);  // the check box's own change is no click
    view_->ShowTabActive(tabID, state);
  }
  // This has to follow the end of the bulk scope, since UpdateSectionCaptions returns at once
  // during a bulk update. When a caller such as ResetToDefaults holds its own scope, that caller
  // refreshes the captions afterwards.
  UpdateSectionCaptions();
}

void TSettingsContainerModel::SetTabVisible(std::int32_t tabID, bool visible) {
  if (!IsTabID(tabID)) return;
  tabs_[tabID].TabVisible = visible;
  if (view_) view_->ShowTabVisible(tabID, visible);
}

void TSettingsContainerModel::SetTabExecuteAlsoIfNotActive(std::int32_t tabID, bool value) {
  if (IsTabID(tabID)) tabs_[tabID].ExecuteValueChangeAlsoIfThisTabIsNotActive = value;
}

void TSettingsContainerModel::SetTabStandardType(std::int32_t tabID,
                                                 TSettingsContainerStandardTabType type) {
  if (IsTabID(tabID)) tabs_[tabID].StandardTabType = type;
}

void TSettingsContainerModel::SetTabOpen(std::int32_t tabID, bool open) {
  if (!IsTabID(tabID)) return;
  tabs_[tabID].TabOpen = open;
  if (view_) {
    view_->ShowTabOpen(tabID, open);
    // The menu item stands for "some tab is open", so closing one tab must look at all the others
    // before the check mark can go.
    view_->ShowMenuItemChecked(AnyTabOpen());
  }
}

bool TSettingsContainerModel::AnyTabOpen() const {
  return std::any_of(tabs_.begin(), tabs_.end(), [](const auto& t) { return t.TabOpen; });
}

bool TSettingsContainerModel::MenuItemClick() {
  // Works as a toggle. With everything closed it opens the sections that contain at least one
  // active check box tab; otherwise it closes every open tab, whether section or not.
  if (!AnyTabOpen()) {
    for (std::int32_t t = 0; t < TabCount(); ++t)
      if (tabs_[t].TabContentType == scTabContentSection && CheckBoxTabsActive(SectionTabs(t)) > 0)
        SetTabOpen(t, true);
  } else {
    for (std::int32_t t = 0; t < TabCount(); ++t)
      if (tabs_[t].TabOpen) SetTabOpen(t, false);
  }
  // The state is computed again because the first branch may find no section to open. SetTabOpen
  // is then never called, and this is the one call that puts the menu item's check mark right.
  const bool checked = AnyTabOpen();
  if (view_) view_->ShowMenuItemChecked(checked);
  return checked;
}

void TSettingsContainerModel::TabCheckBoxClick(std::int32_t tabID, bool state) {
  if (!IsTabID(tabID)) return;
  // The state is stored before the captions are counted and the callback runs, so both see the new
  // value.
  tabs_[tabID].TabActive = state;
  if (OpenWithCheckBox) SetTabOpen(tabID, state);
  // Changes made by the program arrive here during a bulk update. They still set the state, and
  // the tab still opens or closes if OpenWithCheckBox is set, but nobody is notified.
  if (built_ && !InBulkUpdate()) {
    UpdateSectionCaptions();
    if (OnTabActivationChange) OnTabActivationChange(tabID, state);
  }
}

std::int32_t TSettingsContainerModel::CheckBoxTabsActive(const TIntArray& tabs) const {
  // The IDs are used as indices without a check, so they must come from a source such as
  // SectionTabs that yields existing tabs.
  return static_cast<std::int32_t>(
      std::count_if(tabs.begin(), tabs.end(), [&](std::int32_t t) { return tabs_[t].TabActive; }));
}

bool TSettingsContainerModel::CanActivateAllInSection(std::int32_t sectionTabID) const {
  const TIntArray tabs = SectionTabs(sectionTabID);
  // With 3 tabs of which 2 are active this is true, and with all 3 active it is false. A section
  // without check box tabs gives 0 < 0, so there is nothing to activate.
  return CheckBoxTabsActive(tabs) < static_cast<std::int32_t>(tabs.size());
}

bool TSettingsContainerModel::CanDeactivateAllInSection(std::int32_t sectionTabID) const {
  return CheckBoxTabsActive(SectionTabs(sectionTabID)) > 0;
}

void TSettingsContainerModel::SetSectionTabsActive(std::int32_t sectionTabID, bool state) {
  if (!IsTabID(sectionTabID)) return;
  const bool openWith = OpenWithCheckBox;
  // A check box changed by the view can come back through TabCheckBoxClick, which follows
  // OpenWithCheckBox even in a bulk update. Switching it off keeps the tabs from all opening or
  // closing along with the section command.
  OpenWithCheckBox = false;
  {
    TBulkScope bulk(*this);
    for (std::int32_t t : SectionTabs(sectionTabID)) SetTabActive(t, state);
  }
  OpenWithCheckBox = openWith;
  UpdateSectionCaptions();
  // Listeners get one call with the section's ID instead of one per tab. It comes after the scope
  // has ended and OpenWithCheckBox is restored, so a handler meets the normal state.
  if (OnTabActivationChange) OnTabActivationChange(sectionTabID, state);
}

std::string TSettingsContainerModel::SectionCaption(std::string_view caption,
                                                    std::int32_t activeCount, bool showCount) {
  // Removes an old count before adding the new one. For "Sections (3)" the bracket is at 9, the
  // first 8 characters remain, and a count of 2 gives "Sections (2)". The cut is at the first
  // bracket together with the character before it, so a section's own caption must not contain
  // one. A count of 0 adds nothing.
  const std::size_t p = caption.find('(');
  std::string base(p == std::string_view::npos ? caption : caption.substr(0, p == 0 ? 0 : p - 1));
  if (showCount && activeCount > 0) base += " (" + std::to_string(activeCount) + ")";
  return base;
}

void TSettingsContainerModel::UpdateSectionCaptions() {
  // Counting during a bulk update would rewrite the caption after each tab, so whoever opens the
  // scope calls this once after closing it.
  if (!built_ || InBulkUpdate()) return;
  for (std::int32_t t = 0; t < TabCount(); ++t) {
    if (tabs_[t].TabContentType != scTabContentSection) continue;
    const std::string caption = SectionCaption(
        tabs_[t].Caption, CheckBoxTabsActive(SectionTabs(t)), showNumberOfCheckedTabs_);
    // The comparison spares the view a redraw when the count has not changed.
    if (caption != tabs_[t].Caption) SetTabCaption(t, caption);
  }
}

// ---- Values ------------------------------------------------------------------------

std::string TSettingsContainerModel::GetSettingStr(std::int32_t controlID,
                                                   const std::string& fallback) const {
  return IsControlID(controlID) ? controls_[controlID].ValueText : fallback;
}

bool TSettingsContainerModel::GetSettingBool(std::int32_t controlID, bool fallback) const {
  // Exactly 1 counts as true; 0 and other numbers such as 2 are false. The fallback is for unknown
  // controls and not for odd values.
  return IsControlID(controlID) ? controls_[controlID].ValueInt == 1 : fallback;
}

std::int32_t TSettingsContainerModel::GetSettingInt(std::int32_t controlID,
                                                    std::int32_t fallback) const {
  return IsControlID(controlID) ? controls_[controlID].ValueInt : fallback;
}

namespace {
// Both limits belong to the range: with 0 and 2, the values 0, 1 and 2 pass, while -1 and 3 give
// the fallback.
std::int32_t InRangeOr(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t fallback) {
  return v >= lo && v <= hi ? v : fallback;
}
}  // namespace

std::int32_t TSettingsContainerModel::GetSettingAlignment(std::int32_t controlID,
                                                          std::int32_t fallback) const {
  return IsControlID(controlID) ? InRangeOr(controls_[controlID].ValueInt, 0, 2, fallback)
                                : fallback;
}

std::int32_t TSettingsContainerModel::GetSettingAspectRatioFormat(std::int32_t controlID,
                                                                  std::int32_t fallback) const {
  // This format has the same valid range as an alignment, 0 to 2, so the range check is shared.
  // Extending one of them means giving it a check of its own.
  return GetSettingAlignment(controlID, fallback);
}

std::int32_t TSettingsContainerModel::GetSettingColorDepthFormat(std::int32_t controlID,
                                                                 std::int32_t fallback) const {
  return GetSettingAlignment(controlID, fallback);
}

std::int32_t TSettingsContainerModel::GetSettingResolutionFormat(std::int32_t controlID,
                                                                 std::int32_t fallback) const {
  return IsControlID(controlID) ? InRangeOr(controls_[controlID].ValueInt, 0, 4, fallback)
                                : fallback;
}

TSizeType TSettingsContainerModel::GetSettingSizeType(std::int32_t controlID,
                                                      TSizeType fallback) const {
  // The caller's fallback covers an unknown control. For a known control the second argument of
  // the conversion is sizeTypeBestUnit, whatever the caller passed.
  return IsControlID(controlID) ? IntToSizeType(controls_[controlID].ValueInt, sizeTypeBestUnit)
                                : fallback;
}

TIntArray TSettingsContainerModel::ReadOrderAsIntIDs(std::int32_t controlID, bool onlyActive) const {
  TIntArray ids;
  if (!IsControlID(controlID) || !IsOrderListType(controls_[controlID].ControlType)) return ids;
  const auto& list = controls_[controlID];
  // Only a list of tabs knows which entries are active.
  if (onlyActive && list.ControlType != sccTabOrderList) return ids;
  // Translates the stored control IDs into the caller's own IDs. If the items 10, 11 and 12 were
  // declared with intId 1, 2 and 3, the order 12, 10, 11 reads as 3, 1, 2.
  for (std::int32_t entry : list.ValueList) {
    if (!IsControlID(entry)) continue;
    const std::int32_t intId = controls_[entry].ValueIndex;
    if (onlyActive && !(intId > 0 && intId < TabCount() && tabs_[intId].TabActive)) continue;
    ids.push_back(intId);
  }
  return ids;
}

std::int32_t TSettingsContainerModel::RadioValueToIndex(std::int32_t groupID, std::string_view text,
                                                        std::int32_t fallback) const {
  if (!IsControlID(groupID)) return fallback;
  // Finds the index for a word given to AddRadioButton. The comparison is exact, and if two
  // buttons share a word the one declared first wins.
  for (std::int32_t b : controls_[groupID].Children)
    if (controls_[b].ValueString == text) return controls_[b].ValueIndex;
  return fallback;
}

void TSettingsContainerModel::SyncRadioButtons(std::int32_t groupID) {
  if (!IsControlID(groupID)) return;
  // The group's number is the source and the buttons follow it, so ValueInt of the group must be
  // set before this is called.
  const std::int32_t index = controls_[groupID].ValueInt;
  bool found = false;  // only the first button of an index is checked
  for (std::int32_t b : controls_[groupID].Children) {
    const bool on = !found && controls_[b].ValueIndex == index;
    found = found || on;
    controls_[b].ValueInt = BoolToInt(on);
    controls_[b].ValueText = BoolToIntStr(on);
  }
}

void TSettingsContainerModel::ControlChange(std::int32_t controlID, std::string_view text,
                                            std::int32_t valueInt, double dateTime) {
  // Values that the program itself writes to the view can come back as change reports. Ignoring
  // them in a bulk update keeps Modified unset and the callbacks quiet.
  if (InBulkUpdate() || !IsControlID(controlID)) return;
  TSettingsContainerControl& r = controls_[controlID];
  r.Modified = true;
  const std::int32_t type = r.ControlType;
  std::int32_t n = 0;
  switch (type) {
    case sccCheckPanel:
    case sccCheckBox:
    case sccRadioButton:
    case sccRadioGroupButton: {
      const bool on = text == "1";
      if (!on && IsRadioType(type)) return;  // the newly checked button reports
      r.ValueText = BoolToIntStr(on);
      r.ValueInt = BoolToInt(on);
      break;
    }
    case sccEditNoCaption:
    case sccEdit:
    case sccEditRow:
    case sccEditTwoPartCaption:
    case sccMemoNoCaption:
    case sccMemo:
      r.ValueText = std::string(text);
      // Text that is not a number falls back to the control's default number, not to 0. With a
      // default of "12", typing "abc" stores the text "abc" and the number 12.
      r.ValueInt = IsNumericText(text, n) ? n : r.DefaultInt;
      break;
    case sccIDComboBoxNoLabel:
    case sccIDComboBox:
    case sccActionList:
      r.ValueText = std::string(text);
      r.ValueInt = valueInt;
      break;
    case sccNumberComboBoxNoLabel:
    case sccNumberComboBox:
      // The text is rebuilt from the number and the passed text is ignored, so both forms agree
      // whatever the view displayed.
      r.ValueText = std::to_string(valueInt);
      r.ValueInt = valueInt;
      break;
    case sccAlignment:
      r.ValueText = AlignmentToText(valueInt);
      r.ValueInt = valueInt;
      break;
    case sccSizeType:
      r.ValueText = SizeTypeToStr(static_cast<TSizeType>(valueInt));
      r.ValueInt = valueInt;
      break;
    case sccCodePage:
      r.ValueText = CodePageToIniName(valueInt);
      r.ValueInt = valueInt;
      break;
    case sccLineBreak:
      r.ValueText = std::string(text);
      r.ValueInt = valueInt;
      break;
    case sccComboBox:
    case sccFileFormatNoLabel:
    case sccFileFormat:
    case sccAdvancedLineBreak:
    case sccCSVParam:
    case sccFolderEdit:
    case sccDateTimeNoLabel:
    case sccDateTime:
      r.ValueText = std::string(text);
      // These types have no meaningful number. Setting 0 makes GetSettingInt predictable, and the
      // text carries the whole value.
      r.ValueInt = 0;
      break;
    default:
      return;  // no value to read
  }
  std::int32_t reported = controlID;
  // A click on a group's button counts as a change of the group. The group takes over the button's
  // word and index, and from here on its ID is the one reported.
  if (type == sccRadioGroupButton && IsControlID(r.ParentControlID)) {
    TSettingsContainerControl& group = controls_[r.ParentControlID];
    group.ValueText = r.ValueString;
    group.ValueInt = r.ValueIndex;
    group.Modified = true;
    reported = r.ParentControlID;
    // The button that lost its mark returned early above without updating its record, so it would
    // still read as checked without this step.
    SyncRadioButtons(reported);
  }
  const TSettingsContainerControl& rep = controls_[reported];
  const bool tabKnown = IsTabID(rep.Tab);
  // The new value is already stored; this decides just whether listeners hear of it. If the active
  // tab is required, a control on an unknown tab stays silent.
  const bool fire = !ExecuteValueChangeOnlyIfTabActive ||
                    (tabKnown && (tabs_[rep.Tab].TabActive ||
                                  tabs_[rep.Tab].ExecuteValueChangeAlsoIfThisTabIsNotActive));
  // The hook runs ahead of the check below, so an action list is told of its selection even while
  // its tab is inactive.
  if (type == sccActionList && ActionListHooks.Select) ActionListHooks.Select(controlID);
  if (!fire) return;
  if (tabKnown && tabs_[rep.Tab].StandardTabType != scStandardTabNone) {
    // Standard tabs report the tab and its type, not the single control. The custom callback is
    // skipped for them even if no standard handler is set.
    if (OnStandardTabValueChange) OnStandardTabValueChange(rep.Tab, tabs_[rep.Tab].StandardTabType);
    return;
  }
  const bool isDate = type == sccDateTimeNoLabel || type == sccDateTime;
  if (OnCustomTabValueChange)
    OnCustomTabValueChange(reported, rep.ValueText, rep.ValueInt, isDate ? dateTime : 0.0);
}

void TSettingsContainerModel::OrderRearranged(std::int32_t listID, const TIntArray& ids) {
  if (!IsControlID(listID) || !IsOrderListType(controls_[listID].ControlType)) return;
  std::string text;
  // The new order takes the form that TextToOrder reads, each ID followed by a bar: 12, 10, 11
  // becomes "12|10|11|".
  for (std::int32_t id : ids) text += std::to_string(id) + "|";
  TSettingsContainerControl& list = controls_[listID];
  list.ValueList = TextToOrder(listID, text);
  list.Modified = true;
  // The order does not fit the text and number arguments, so both are empty. A listener has to
  // fetch it, for example with ReadOrderAsIntIDs.
  if (OnCustomTabValueChange) OnCustomTabValueChange(listID, "", 0, 0.0);
}

void TSettingsContainerModel::ButtonClicked(std::int32_t controlID) {
  if (IsControlID(controlID) && controls_[controlID].ControlType == sccButton && OnButtonClick)
    OnButtonClick(controlID);
}

void TSettingsContainerModel::ApplyValueToControl(std::int32_t i) {
  TSettingsContainerControl& r = controls_[i];
  if (!r.InUse) return;
  if (r.ControlType == sccIDComboBoxNoLabel || r.ControlType == sccIDComboBox) {
    // The combo selects by StrId; its IntId is the one that counts.
    for (const auto& item : Items(i))
      if (item.StrId == r.ValueText) {
        r.ValueInt = item.IntId;
        break;
      }
  }
  // A record can exist before its Control does. The value is then corrected above but not shown,
  // and TabControlsMade shows it later. Callers hold a TBulkScope so that showing it does not
  // count as user input.
  if (r.Control && view_) view_->ShowValue(i);
  if (r.ControlType == sccActionList && r.Control && ActionListHooks.Select)
    ActionListHooks.Select(i);
}

void TSettingsContainerModel::ApplyValuesToControls() {
  if (!built_) return;
  {
    // The inner block ends the bulk update before the captions are refreshed; inside it
    // UpdateSectionCaptions would return without doing anything.
    TBulkScope bulk(*this);
    for (std::int32_t i = 0; i < ControlCount(); ++i) ApplyValueToControl(i);
  }
  UpdateSectionCaptions();
}

void TSettingsContainerModel::TabControlsMade(std::int32_t tabID) {
  if (!built_) return;
  // Catches up on values that could not be shown while the controls of this tab did not exist. The
  // scope stops the freshly filled controls from reporting themselves as modified.
  TBulkScope bulk(*this);
  for (std::int32_t i : ControlsOfTab(tabID)) ApplyValueToControl(i);
}

void TSettingsContainerModel::RefreshComboItems(std::int32_t controlID) {
  if (!HasControl(controlID) || !view_) return;
  const std::int32_t type = controls_[controlID].ControlType;
  if (type != sccIDComboBoxNoLabel && type != sccIDComboBox && type != sccComboBox) return;
  // Refilling a combo may change its selection, and the scope keeps that from overwriting the
  // stored value.
  TBulkScope bulk(*this);
  view_->ShowComboItems(controlID);
}

void TSettingsContainerModel::ResetToDefaults() {
  {
    TBulkScope bulk(*this);
    for (std::int32_t t = 0; t < TabCount(); ++t) {
      // A label tab has no check box to activate it again.
      SetTabActive(t, tabs_[t].DefaultValueActive || tabs_[t].TabType == scTabTypeLabel);
      // The open state is set after the active state, because a check box change can open or close
      // the tab through OpenWithCheckBox. In this order the declared default has the last word.
      SetTabOpen(t, tabs_[t].DefaultValueOpen);
    }
    for (TSettingsContainerControl& r : controls_) {
      if (!r.InUse) continue;
      r.ValueText = r.DefaultText;
      r.ValueInt = r.DefaultInt;
      // ValueList is restored for order lists alone. A number combo holds its minimum, maximum and
      // step there, and an empty DefaultList would wipe them out.
      if (IsOrderListType(r.ControlType)) r.ValueList = r.DefaultList;
      r.Modified = false;
    }
  }
  // Must come after the scope above has closed, since it ends with the caption refresh that a bulk
  // update suppresses.
  ApplyValuesToControls();
}

// The numbers do not run from left to right: 1 is "right" and 2 is "center". TextToAlignment is
// the inverse and has to change together with this, and GetSettingAlignment limits its range to
// the same three values.
std::string TSettingsContainerModel::AlignmentToText(std::int32_t alignment) {
  switch (alignment) {
    case 0: return "left";
    case 1: return "right";
    case 2: return "center";
    default: return {};
  }
}

std::int32_t TSettingsContainerModel::TextToAlignment(std::string_view text) {
  if (text == "left") return 0;
  if (text == "right") return 1;
  if (text == "center") return 2;
  // Words are compared exactly, so "Left" is unknown as well. -1 lies outside the valid range and
  // cannot be mistaken for an alignment.
  return -1;
}

bool TSettingsContainerModel::IsNumericText(std::string_view text, std::int32_t& value) {
  // Surrounding blanks are trimmed before the test. On a false result value is left untouched, so
  // callers must set it beforehand or use it just after true.
  const std::string t = Trim(text);
  if (!IsIntegerText(t)) return false;
  value = StrToIntDef(t, 0);
  return true;
}

void TSettingsContainerModel::SetValueValidator(std::int32_t controlID,
                                                std::function<bool(std::string_view)> validator) {
  if (controlID < 0) return;
  // Validators sit in their own vector, indexed by control ID, so one can be set before its
  // control is declared. Setting ID 5 in a vector of 2 grows it to 6 and leaves empty functions in
  // between, which must be tested before being called.
  if (validators_.size() <= static_cast<std::size_t>(controlID))
    validators_.resize(static_cast<std::size_t>(controlID) + 1);
  validators_[controlID] = std::move(validator);
}

}  // namespace qb
