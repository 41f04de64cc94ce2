// A small settings tree with every option type the program declares, and a
// view that records what the model asks its panel to show.
#pragma once

#include <string>
#include <vector>

#include "framework/settings_container.h"

namespace qb::test {

// IDs of the fixture tree.
enum FixtureID : std::int32_t {
  // The numbers have to match the order of the calls in DeclareFixture. Only the encoding box
  // passes its own ID, 20; the other options take the next number, so one added in the middle
  // shifts the IDs behind it.
  fxLabel = 0, fxRecursive = 1, fxMask = 2, fxLimit = 3, fxMode = 4, fxModeShort = 5,
  fxModeLong = 6, fxModeFull = 7,
  fxCodePage = 20, fxSeparator = 21, fxFontSize = 22, fxMargin = 23, fxAlign = 24, fxUnit = 25,
  fxGrouping = 26,
  fxOrder = 27, fxOrderName = 28, fxOrderExt = 29, fxOrderSize = 30, fxTabOrder = 31,
  fxTabOrderFormat = 32, fxTabOrderColumns = 33,
};

// Tab 0 "General" (label tab, open), tab 1 "Format" (check box, inactive,
// closed; IDs 8 to 19 left free), tab 2 "Columns" (check box, active).
inline void DeclareFixture(TSettingsContainerModel& m) {
  m.AddTab("General", "general", -1, true, true, scTabTypeLabel);
  m.AddLabel(0, "Intro");
  m.AddCheckBox(0, "recursive", true, "Subfolders & links");
  m.AddEdit(0, "mask", "*.txt", "Mask");
  m.AddEditNoCaption(0, "limit", "100");
  // The default is an index: 1 is the button "long". Left untouched it is saved as mode=1, while a
  // click stores the word of the button.
  m.AddRadioGroup(0, "mode", 1);
  m.AddRadioButton(0, fxMode, 0, "short", "Short");
  m.AddRadioButton(0, fxMode, 1, "long", "Long");
  m.AddRadioButton(0, fxMode, 2, "full", "Full");
  m.AddTab("Format", "format", -1, false, false, scTabTypeCheckBox);
  m.AddIDComboBox(1, "codepage", 65001, "utf8", "Encoding", fxCodePage);
  m.AddIDComboBoxItem(fxCodePage, 1252, "win1252", "Western");
  m.AddIDComboBoxItem(fxCodePage, 65001, "utf8", "UTF-8");
  m.AddComboBox(1, "sep", {";", ",", "TAB"}, ";", "Separator");
  // 12 is the default, 6 and 72 are the limits and 1 is the step; a stored 5 or 73 falls back to
  // 12.
  m.AddNumberComboBox(1, "size", 12, 6, 72, 1, "Font size");
  m.AddNumberComboBoxNoCaption(1, "margin", 5, 0, 50, 1);
  m.AddAlignmentComboBox(1, "align", 0, "Alignment");
  m.AddSizeTypeComboBox(1, "unit", sizeTypeBestUnit, "Unit");
  m.AddIDComboBoxNoCaption(1, "grouping", 0, "none");
  m.AddIDComboBoxItem(fxGrouping, 0, "none", "None");
  m.AddIDComboBoxItem(fxGrouping, 1, "folder", "Folder");
  m.AddTab("Columns", "columns", -1, true, false);
  // Items are tied to the list by its control ID and get control IDs of their own. They also carry
  // a number, 1 to 3 here, by which ReadOrderAsIntIDs reports the order.
  m.AddOrderListBox(2, "order", false);
  m.AddOrderListBoxItem(2, fxOrder, 1, "name", "Name");
  m.AddOrderListBoxItem(2, fxOrder, 2, "ext", "Extension");
  m.AddOrderListBoxItem(2, fxOrder, 3, "size", "Size");
  m.AddOrderListBox(2, "taborder", true);
  m.AddOrderListBoxItem(2, fxTabOrder, 1, "format", "Format");
  m.AddOrderListBoxItem(2, fxTabOrder, 2, "columns", "Columns");
}

// Every stored option away from its default, tab 1 active and open, as a
// user would leave them.
inline void ChangeFixture(TSettingsContainerModel& m) {
  // One click switches the tab on and opens it: saved afterwards, it gives active=1 and open=1.
  m.TabCheckBoxClick(1, true);
  m.ControlChange(fxRecursive, "0");
  m.ControlChange(fxMask, "*.csv");
  m.ControlChange(fxLimit, "250");
  // The change goes to the button, and its group then stores the word "full".
  m.ControlChange(fxModeFull, "1");
  m.ControlChange(fxCodePage, "win1252", 1252);
  m.ControlChange(fxSeparator, ",");
  // For number, alignment and unit boxes the number decides and the text is derived from it: 14
  // gives "14", alignment 1 gives "right".
  m.ControlChange(fxFontSize, "", 14);
  m.ControlChange(fxMargin, "", 8);
  m.ControlChange(fxAlign, "", 1);
  m.ControlChange(fxUnit, "", sizeTypeMB);
  m.ControlChange(fxGrouping, "folder", 1);
  // Orders are passed as the control IDs of the items, not as their numbers 1 to 3; this one is
  // saved as size|name|ext.
  m.OrderRearranged(fxOrder, {fxOrderSize, fxOrderName, fxOrderExt});
  m.OrderRearranged(fxTabOrder, {fxTabOrderColumns, fxTabOrderFormat});
}

// Records the calls of the model; "controls" are dummy objects so that the
// model sees built options.
class RecordingView : public TSettingsContainerView {
 public:
  std::vector<std::string> calls;
  void ShowValue(std::int32_t id) override { calls.push_back("value " + std::to_string(id)); }
  void ShowComboItems(std::int32_t id) override { calls.push_back("items " + std::to_string(id)); }
  void ShowOptionTexts(std::int32_t id, const TSettingsOptionTexts& t) override {
    // Caption Unit with items A and B and hint h on ID 5 becomes "texts 5 Unit|A|B hint h";
    // without a hint the last part is absent.
    std::string s = "texts " + std::to_string(id) + " " + t.Caption;
    for (const auto& item : t.Items) s += "|" + item;
    if (!t.Hint.empty()) s += " hint " + t.Hint;
    calls.push_back(s);
  }
  void ShowTabCaption(std::int32_t tab, const std::string& c) override {
    calls.push_back("caption " + std::to_string(tab) + " " + c);
  }
  void ShowTabActive(std::int32_t tab, bool a) override {
    calls.push_back("active " + std::to_string(tab) + " " + std::to_string(a));
  }
  void ShowTabOpen(std::int32_t tab, bool o) override {
    calls.push_back("open " + std::to_string(tab) + " " + std::to_string(o));
  }
  void ShowTabVisible(std::int32_t tab, bool v) override {
    calls.push_back("visible " + std::to_string(tab) + " " + std::to_string(v));
  }
  void ShowOptionButtonCaption(const std::string& c) override { calls.push_back("button " + c); }
  void ShowMenuItemChecked(bool c) override { calls.push_back("menu " + std::to_string(c)); }
  void ShowSectionMenuTexts(const std::string& a, const std::string& d) override {
    calls.push_back("section menu " + a + "|" + d);
  }
  // Compares whole strings, so booleans have to be given as 1 or 0, as in "open 1 0". Order and
  // repeats don't show here; a test that needs them has to look at calls.
  bool Has(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};

}  // namespace qb::test
