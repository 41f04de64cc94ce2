// The settings panel: a three-tab tree (a label tab, an active check-box
// tab and a closed one) and a tree with every option type that has a
// control, in sections.
#include "controls/choiceboxes.h"
#include "framework/qt/settings_container_panel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

// Text IDs of the library's table.
enum : std::int32_t {
  // The enum is unscoped with a fixed type, so its names can be passed directly where the model
  // takes a caption number.
  tFilter = 90, tDate = 111, tLineBreak = 127, tName = 235, tFileSize = 237, tSize = 238,
  tFolder = 245, tFormat = 290, tEncoding = 291, tExtension = 294, tSubfolders = 271,
  tHidden = 341, tHiddenFiles = 339, tUnit = 357, tColumns = 568, tFontSize = 583, tAlignment = 609, tWidth = 624,
  tOutput = 646, tSorting = 652, tTitle = 708, tComment = 714,
};

// Fills the model first, then builds the controls from it, then puts in the captions for the
// shot's language. Something added to the model after BuildControls would have no control made for
// it by that call.
std::unique_ptr<QWidget> ThreeTabs(int language) {
  auto panel = std::make_unique<TSettingsContainer>();
  auto& m = panel->Model();
  // Tabs are numbered in the order they are added; the first argument of the calls that follow is
  // that number, so moving a tab means renumbering its controls.
  m.AddTab(tOutput, "output", -1, true, true, scTabTypeLabel, scTabContentDefault, 1, true);
  m.AddCheckBox(0, "subfolders", true, tSubfolders);
  m.AddCheckBox(0, "hidden", false, tHidden);
  m.AddEdit(0, "title", "", tTitle);
  m.AddRadioGroup(0, "sort", 0, -1, tSorting);
  // The 4 refers to the group above by a hand-written number, so check it again when controls are
  // added or removed before the group. The 0 and 1 are the buttons' values.
  m.AddRadioButton(0, 4, 0, "name", tName);
  m.AddRadioButton(0, 4, 1, "size", tSize);
  m.AddTab(tColumns, "columns", -1, true, true, scTabTypeCheckBox, scTabContentDefault, 1);
  m.AddAlignmentComboBox(1, "align", 1, tAlignment);
  m.AddSizeTypeComboBox(1, "unit", sizeTypeKB, tUnit);
  m.AddNumberComboBox(1, "width", 120, 20, 400, 20, tWidth);
  m.AddTab(tFilter, "filter", -1, false, false, scTabTypeCheckBox, scTabContentDefault, 2);
  m.AddEditNoCaption(2, "mask", "*.*");
  panel->BuildControls();
  panel->UpdateLanguage(language);
  return panel;
}

// Tabs 1 and 2 sit inside the section opened by tab 0; tab 3 comes after it has ended. The
// numbering runs on through the section.
std::unique_ptr<QWidget> AllTypes(int language) {
  auto panel = std::make_unique<TSettingsContainer>();
  auto& m = panel->Model();
  // Shortcut for control types added through the general AddControl. An empty key passes false for
  // the flag before it, as with the two buttons at the end. The value list is no argument of
  // AddControl, so it is stored through the returned id afterwards.
  auto add = [&m](std::int32_t type, std::int32_t tab, const TCaptionRef& caption,
                  const std::string& key, std::int32_t n, const std::string& text, TIntArray list = {}) {
    const std::int32_t id = m.AddControl(type, tab, caption, !key.empty(), key, -1, n, text, false);
    m.MutableControl(id).ValueList = std::move(list);
    return id;
  };
  m.AddTab(tFormat, "", -1, true, true, scTabTypeLabel, scTabContentSection, 1, true);
  m.AddTab(tEncoding, "text", -1, true, true, scTabTypeCheckBox, scTabContentDefault, 1);
  add(sccCodePage, 1, tEncoding, "cp", 65001, "utf8", {0, 0});
  add(sccLineBreak, 1, tLineBreak, "lb", 1310, "crlf", {0, 0, 0, 1});
  add(sccCSVParam, 1, tComment, "csv", 0, "semicolon");
  add(sccCheckPanel, 1, tHiddenFiles, "hiddenfiles", 1, "1");
  const std::int32_t inner = m.AddCheckBox(1, "hidden", false, tHidden);
  // Places the check box one level below the check panel added just before it, so the two must
  // stay in this order.
  m.MutableControl(inner).Nesting = 1;
  m.AddTab(tColumns, "columns", -1, true, true, scTabTypeCheckBox, scTabContentDefault, 1);
  // The returned id ties the items to their list; using it instead of a number lets controls be
  // added above without harm.
  const std::int32_t order = m.AddOrderListBox(2, "order", false);
  m.AddOrderListBoxItem(2, order, 1, "name", tName);
  m.AddOrderListBoxItem(2, order, 2, "ext", tExtension);
  m.AddOrderListBoxItem(2, order, 3, "size", tFileSize);
  m.AddNumberComboBox(2, "fontsize", 10, 6, 40, 1, tFontSize);
  // The start value 1 with "name" matches the first item added below.
  const std::int32_t combo = m.AddIDComboBox(2, "sort", 1, "name", tSorting);
  m.AddIDComboBoxItem(combo, 1, "name", tName);
  m.AddIDComboBoxItem(combo, 2, "size", tSize);
  // Without this, the folder tab that follows would still belong to the section.
  m.EndSection();
  m.AddTab(tFolder, "folders", -1, true, true, scTabTypeCheckBox, scTabContentDefault, 1);
  add(sccFolderEdit, 3, tFolder, "folder", 0, "/home/user/Documents");
  // Year, month, day, then time, without separators: 31 January 2024, 12:00:00.
  add(sccDateTime, 3, tDate, "date", 0, "20240131120000");
  add(sccMemo, 3, tComment, "comment", 0, "Line 1\nLine 2", {60});
  add(sccButton, 3, tFilter, "", 0, "");
  add(sccButton, 3, tColumns, "", 0, "");
  panel->BuildControls();
  panel->UpdateLanguage(language);
  return panel;
}

void AddSettingsPanels(Gallery& g) {
  // Both functions already have the builder's signature, taking the language, so they are
  // registered without a lambda.
  g.Add("settingspanel", {260, 420}, ThreeTabs);
  g.Add("settingspanel-alltypes", {300, 900}, AllTypes);
}

}  // namespace
QB_GALLERY_FAMILY(AddSettingsPanels);
}  // namespace qb::gallery
