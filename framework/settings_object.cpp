/*
 * Holds a program's settings in two tables and moves values between them and the user interface.
 * Custom controls are declared first, each taking a slot whose index is its control ID; readers
 * then turn the text or number in that slot into the type wanted. Widgets and containers owned by
 * other code are registered in a second list, which reset, language change, URL appendix and
 * container building walk, acting by the kind of each entry. Radio groups have to be declared
 * before their buttons, and containers registered before the appendix is set. Callbacks are
 * optional and tested before use.
 */
#include "framework/settings_object.h"

#include <QObject>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/numbers.h"
#include "core/rounding.h"
#include "framework/save_target.h"
#include "framework/settings_container_spr.h"
#include "texts/text_table.h"

namespace qb {

TSettingsObj::TSettingsObj() = default;
// The window refers to this object for all it shows, so it goes first; its
// own destructor still finds the records it clears.
TSettingsObj::~TSettingsObj() {
  if (QObject* window = SettingsWindow.data()) delete window;
  SettingsWindow = nullptr;
  OnRefreshDialogControls = nullptr;
}

// Takes the extension without its dot, as the dot is added here: "ini" gives the start file name
// "start.ini". The view is copied, so the caller's buffer need not outlive the call.
void TSettingsObj::SetProgFileExtSettings(std::string_view ext) {
  progFileExtSettings_ = std::string(ext);
  startFileName_ = "start." + progFileExtSettings_;
}

// The callback runs on a real change and not when the same value is set again. The field is
// written first, so a callback that reads the object sees the new value. The next two setters keep
// the same order.
void TSettingsObj::SetAutoSaveOnExit(bool v) {
  if (v == autoSaveOnExit_) return;
  autoSaveOnExit_ = v;
  if (OnSaveSettingsChange) OnSaveSettingsChange();
}

void TSettingsObj::SetSaveToAppDir(bool v) {
  if (v == saveToAppDir_) return;
  saveToAppDir_ = v;
  if (OnSaveSettingsChange) OnSaveSettingsChange();
}

void TSettingsObj::SetSaveWindowSize(bool v) {
  if (v == saveWindowSize_) return;
  saveWindowSize_ = v;
  if (OnSaveSettingsChange) OnSaveSettingsChange();
}

// ---- Custom pages ------------------------------------------------------------------------

std::int32_t TSettingsObj::AddCustomTab(std::int32_t captionTextID, const std::string& section) {
  // The caption text ID is stored twice, so the menu shows the page caption until
  // SetCustomTabMenuCaption replaces the second copy. The result is the index by which the other
  // tab methods address the page.
  customTabs_.push_back({captionTextID, captionTextID, false, section});
  return CustomTabCount() - 1;
}

void TSettingsObj::SetCustomTabMenuCaption(std::int32_t tab, std::int32_t textID) {
  if (tab >= 0 && tab < CustomTabCount()) customTabs_[tab].MenuCaptionTextID = textID;
}

// The text is looked up at each call, so it follows what SprTexts holds at that moment. A tab or
// text ID out of range gives an empty string.
std::string TSettingsObj::GetCustomTabMenuCaption(std::int32_t tab) const {
  if (tab < 0 || tab >= CustomTabCount()) return {};
  const std::int32_t id = customTabs_[tab].MenuCaptionTextID;
  return id >= 0 && id < static_cast<std::int32_t>(SprTexts.size()) ? SprTexts[id] : std::string();
}

bool TSettingsObj::GetCustomTabDivider(std::int32_t tab) const {
  return tab >= 0 && tab < CustomTabCount() && customTabs_[tab].DividerAfter;
}

// Finds the slot for a new control. A negative ID appends one; an explicit ID claims that very
// slot and grows the table when needed. With 3 records, ID 5 makes the table 6 long and leaves 3
// and 4 as unused gaps. Growing can move the table, so pointers and references to records taken
// earlier must not be used afterwards.
std::int32_t TSettingsObj::NewControlRecord(std::int32_t controlID, const std::string& iniKey) {
  const auto len = static_cast<std::int32_t>(customControls_.size());
  // Automatic IDs come from the table's end and do not fill gaps: after the growth to 6 above, the
  // next one is 6. Gaps can still be claimed by an explicit ID.
  if (controlID < 0) {
    customControls_.emplace_back();
    return len;
  }
  if (controlID >= len) customControls_.resize(static_cast<std::size_t>(controlID) + 1);
  // Two declarations with one ID would overwrite each other's value, so the second is refused with
  // an exception. A slot that the resize has just made passes this test.
  if (customControls_[controlID].InUse)
    throw SettingsDeclarationError("SO-CONTROL-ID " + std::to_string(controlID) +
                                   " ALREADY IN USE - LEN=" + std::to_string(len) +
                                   " - INIKEY=" + iniKey);
  return controlID;
}

// Common path of all the typed Add methods: it claims the slot, fills in the shared fields and
// returns the index. The caller sets ControlType afterwards, through the returned index.
std::int32_t TSettingsObj::AddCustomControl(std::int32_t tab, std::int32_t captionTextID,
                                            bool save, const std::string& iniKey,
                                            std::int32_t defaultInt,
                                            const std::string& defaultText,
                                            std::int32_t controlID, bool beside,
                                            std::int32_t indent, std::int32_t width) {
  const std::int32_t id = NewControlRecord(controlID, iniKey);
  // The reference is taken after NewControlRecord, since that call may move the table.
  TSettingsObjCustomControl& c = customControls_[id];
  c = {};
  c.InUse = true;
  c.Tab = tab;
  // For most controls this equals the slot index. AddCustomRadioButton overwrites it with the
  // button's value.
  c.ControlID = id;
  c.Save = save;
  c.CaptionTextID = captionTextID;
  c.Indent = indent;
  c.Width = width;
  c.IniKey = iniKey;
  // The current value starts out as the default, in both number and text, so the readers give a
  // sensible answer before anything has been loaded.
  c.ValueInt = c.DefaultInt = defaultInt;
  c.ValueText = c.DefaultText = defaultText;
  c.Beside = beside;
  return id;
}

std::int32_t TSettingsObj::AddCustomLabel(std::int32_t tab, std::int32_t captionTextID, bool bold,
                                          bool beside, std::int32_t indent, std::int32_t width,
                                          std::int32_t controlID) {
  // A label has no value to store, hence save is false and the ini key is empty.
  const std::int32_t id =
      AddCustomControl(tab, captionTextID, false, "", 0, "", controlID, beside, indent, width);
  customControls_[id].ControlType = bold ? ctLabelBold : ctLabel;
  return id;
}

std::int32_t TSettingsObj::AddCustomCheckBox(std::int32_t tab, std::int32_t captionTextID,
                                             bool asRadioButton, const std::string& iniKey,
                                             bool defaultValue, std::int32_t controlID,
                                             bool beside, std::int32_t indent) {
  // The state is given as number and as text, because GetCustomBool reads the number while
  // GetCustomText and GetCustomInt read the text.
  const std::int32_t id =
      AddCustomControl(tab, captionTextID, true, iniKey, defaultValue ? 1 : 0,
                       defaultValue ? "1" : "0", controlID, beside, indent, 0);
  customControls_[id].ControlType = asRadioButton ? ctRadioButton : ctCheckBox;
  return id;
}

std::int32_t TSettingsObj::AddCustomEdit(std::int32_t tab, std::int32_t captionTextID,
                                         bool captionBeside, const std::string& iniKey,
                                         const std::string& defaultText, std::int32_t controlID,
                                         bool beside, std::int32_t indent, std::int32_t width) {
  // Trimming serves the number alone; the default text is stored as it was given. " 12 " yields
  // the number 12 with the blanks kept in the text, and "1.5" is no integer, so its number is 0.
  const std::string t = Trim(defaultText);
  const std::int32_t defaultInt = IsIntegerText(t) ? StrToIntDef(t, 0) : 0;
  const std::int32_t id = AddCustomControl(tab, captionTextID, true, iniKey, defaultInt,
                                           defaultText, controlID, beside, indent, width);
  customControls_[id].ControlType = captionBeside ? ctEditTextBeside : ctEditTextTop;
  return id;
}

std::int32_t TSettingsObj::AddCustomColorEdit(std::int32_t tab, std::int32_t captionTextID,
                                              bool captionBeside, const std::string& iniKey,
                                              const std::string& defaultText,
                                              std::int32_t controlID, bool beside,
                                              std::int32_t indent, std::int32_t width) {
  // The number stays 0 here, as a colour lives in the text and GetCustomColor parses it from
  // there.
  const std::int32_t id = AddCustomControl(tab, captionTextID, true, iniKey, 0, defaultText,
                                           controlID, beside, indent, width);
  customControls_[id].ControlType = captionBeside ? ctColorEditTextBeside : ctColorEditTextTop;
  return id;
}

std::int32_t TSettingsObj::AddCustomFontNameEdit(std::int32_t tab, std::int32_t captionTextID,
                                                 bool captionBeside, const std::string& iniKey,
                                                 const std::string& defaultText,
                                                 std::int32_t controlID, bool beside,
                                                 std::int32_t indent, std::int32_t width) {
  const std::int32_t id = AddCustomControl(tab, captionTextID, true, iniKey, 0, defaultText,
                                           controlID, beside, indent, width);
  customControls_[id].ControlType =
      captionBeside ? ctFontNameEditTextBeside : ctFontNameEditTextTop;
  return id;
}

std::int32_t TSettingsObj::AddCustomCodePageComboBox(std::int32_t tab, std::int32_t captionTextID,
                                                     bool captionBeside,
                                                     const std::string& iniKey,
                                                     std::int32_t defaultCodePage,
                                                     std::int32_t controlID, bool beside,
                                                     std::int32_t indent, std::int32_t width) {
  // The code page is kept as its number, with its ini name as the text.
  const std::int32_t id =
      AddCustomControl(tab, captionTextID, true, iniKey, defaultCodePage,
                       CodePageToIniName(defaultCodePage), controlID, beside, indent, width);
  customControls_[id].ControlType =
      captionBeside ? ctCodePageComboBoxTextBeside : ctCodePageComboBoxTextTop;
  return id;
}

std::int32_t TSettingsObj::AddCustomRadioGroup(std::int32_t tab, const std::string& iniKey,
                                               std::int32_t defaultValue, std::int32_t controlID) {
  // The group is the record that carries the ini key and the chosen value; its buttons are
  // declared with save off. The group itself gets -1 in place of a caption text ID.
  const std::int32_t id = AddCustomControl(tab, -1, true, iniKey, defaultValue,
                                           std::to_string(defaultValue), controlID, false, 0, 0);
  customControls_[id].ControlType = ctRadioGroup;
  return id;
}

// Adds one choice to a group. In a group with default 2, the button for value 2 starts with number
// 1 and text "1", the others with 0 and "0". The returned ID is the slot index, not the value.
std::int32_t TSettingsObj::AddCustomRadioButton(std::int32_t tab, std::int32_t group,
                                                std::int32_t value, const std::string& itemText,
                                                std::int32_t captionTextID, bool beside,
                                                std::int32_t indent, std::int32_t width,
                                                std::int32_t controlID) {
  // A group declared later (or not at all) is a fault of the declaring code.
  TSettingsObjCustomControl* g = CustomControl(group);
  if (!g || !g->InUse || g->ControlType != ctRadioGroup)
    throw SettingsDeclarationError("SO-RADIO-GROUP " + std::to_string(group) + " UNKNOWN");
  // Read before AddCustomControl runs, because adding a record may move the table and leave g
  // pointing at freed memory.
  const bool isDefault = g->DefaultInt == value;
  const std::int32_t id = AddCustomControl(tab, captionTextID, false, "", isDefault ? 1 : 0,
                                           isDefault ? "1" : "0", controlID, beside, indent,
                                           width);
  TSettingsObjCustomControl& c = customControls_[id];
  c.ControlType = ctRadioGroupItem;
  // For a group item this field holds the value the button stands for, so it must not be used as
  // an index into the table.
  c.ControlID = value;
  c.ItemText = itemText;
  c.GroupIndex = group;
  // The group is looked up again by index, as g may no longer be valid. Its member list holds slot
  // indexes.
  customControls_[group].Members.push_back(id);
  return id;
}

// Returns null for an ID outside the table, but also returns gap records, so callers have to test
// InUse. The pointer lasts until the next control is added.
TSettingsObjCustomControl* TSettingsObj::CustomControl(std::int32_t controlID) {
  if (controlID < 0 || controlID >= static_cast<std::int32_t>(customControls_.size()))
    return nullptr;
  return &customControls_[controlID];
}

// The text is stored as given, while the number changes for integer text alone. After "1.5" the
// number keeps its former value, and GetCustomInt works from the text.
void TSettingsObj::SetCustomValue(std::int32_t controlID, const std::string& valueText) {
  TSettingsObjCustomControl* c = CustomControl(controlID);
  if (!c || !c->InUse) return;
  c->ValueText = valueText;
  const std::string t = Trim(valueText);
  if (IsIntegerText(t)) c->ValueInt = StrToIntDef(t, c->ValueInt);
}

// The checks have a table of their own, so a check may be set before its control is declared.
// Slots passed over while growing hold empty functions, which must be tested before they are
// called.
void TSettingsObj::SetCustomValueCheck(std::int32_t controlID,
                                       std::function<bool(std::string_view)> check) {
  if (controlID < 0) return;
  if (customChecks_.size() <= static_cast<std::size_t>(controlID))
    customChecks_.resize(static_cast<std::size_t>(controlID) + 1);
  customChecks_[static_cast<std::size_t>(controlID)] = std::move(check);
}

// ---- Readers ---------------------------------------------------------------------------------

namespace {
// Const lookup for the readers. It does not look at InUse, so a null result, and with it the
// caller's fallback, means that the ID lies outside the table.
const TSettingsObjCustomControl* Find(const std::vector<TSettingsObjCustomControl>& t,
                                      std::int32_t id) {
  return id >= 0 && id < static_cast<std::int32_t>(t.size()) ? &t[id] : nullptr;
}
}  // namespace

std::string TSettingsObj::GetCustomText(std::int32_t controlID, const std::string& fallback) const {
  const auto* c = Find(customControls_, controlID);
  return c ? c->ValueText : fallback;
}

bool TSettingsObj::GetCustomBool(std::int32_t controlID, bool fallback) const {
  const auto* c = Find(customControls_, controlID);
  // Exactly 1 counts as true; any other number, such as 2 or -1, is false.
  return c ? c->ValueInt == 1 : fallback;
}

// Works from the text first, so fractions are accepted: "7" gives 7, "2.5" gives 2 and "3.5" gives
// 4, since halves go to the even neighbour. The stored number is the default handed to the
// conversions; the caller's fallback is for an unknown ID.
std::int32_t TSettingsObj::GetCustomInt(std::int32_t controlID, std::int32_t fallback) const {
  const auto* c = Find(customControls_, controlID);
  if (!c) return fallback;
  const std::string t = Trim(c->ValueText);
  if (IsIntegerText(t)) return StrToIntDef(t, c->ValueInt);
  // The comparisons below are written negated on purpose. Every ordered comparison with NaN is
  // false, so a NaN leaves at the first one with INT32_MIN and never reaches the cast.
  const double d = StrToFloatDefAnySep(t, c->ValueInt);
  // Clamped before it narrows: a hand-edited "1e300" must not overflow.
  if (!(d > -2147483648.0)) return INT32_MIN;
  // Past this point the value lies strictly between the two limits, so rounding can reach a limit
  // but not cross it: 2147483646.7 becomes 2147483647, which still fits.
  if (!(d < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(RoundHalfEven(d));
}

// Unlike GetCustomInt, this hands the caller's fallback to the conversion, not the stored number.
double TSettingsObj::GetCustomFloat(std::int32_t controlID, double fallback) const {
  const auto* c = Find(customControls_, controlID);
  return c ? StrToFloatDefAnySep(Trim(c->ValueText), fallback) : fallback;
}

TColor TSettingsObj::GetCustomColor(std::int32_t controlID, TColor fallback) const {
  const auto* c = Find(customControls_, controlID);
  if (!c) return fallback;
  TColor color = fallback;
  // Blanks around the text are removed here because ParseHashColor accepts none.
  return ParseHashColor(Trim(c->ValueText), color) ? color : fallback;
}

// Accepts exactly '#' and six hex digits in either case; short forms are refused. The output is
// written on success alone, so a caller may preset it with a default.
bool TSettingsObj::ParseHashColor(std::string_view text, TColor& color) {
  if (text.size() != 7 || text[0] != '#') return false;
  int channels[3] = {0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    const char ch = text[1 + i];
    // Stays -1 when the character falls in none of the three ranges, which ends the parse.
    int digit = -1;
    if (ch >= '0' && ch <= '9') digit = ch - '0';
    if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
    if (digit < 0) return false;
    // Two digits go to each channel, the high one first, which keeps it within 0 to 255. "#1A2b3C"
    // gives 26, 43 and 60.
    channels[i / 2] = channels[i / 2] * 16 + digit;
  }
  color = RGBToColor(channels[0], channels[1], channels[2]);
  return true;
}

// ---- Registrations ---------------------------------------------------------------------------

std::int32_t TSettingsObj::RegisterControl(QObject* control, std::int32_t kind,
                                           const std::string& section, const std::string& key,
                                           std::int32_t defaultInt,
                                           const std::string& defaultText) {
  // Common path of all the Register methods. The control may be null, as it is for containers and
  // file lists, which put their own pointer into the entry afterwards. The result is the entry's
  // index; new entries go at the end, so earlier indexes stay valid.
  TSettingsObjRegisteredControl r;
  r.Control = control;
  r.Kind = kind;
  r.Section = section;
  r.Key = key;
  r.DefaultInt = defaultInt;
  r.DefaultText = defaultText;
  registrations_.push_back(std::move(r));
  return static_cast<std::int32_t>(registrations_.size()) - 1;
}

std::int32_t TSettingsObj::RegisterSettingsContainer(TSettingsContainerSprModel* container) {
  const std::int32_t i = RegisterControl(nullptr, rkSettingsContainer, "", "", 0, "");
  registrations_[i].Container = container;
  return i;
}

std::int32_t TSettingsObj::RegisterFileListView(TSettingsFileList* list,
                                                const std::string& section) {
  const std::int32_t i = RegisterControl(nullptr, rkFileListView, section, "", 0, "");
  registrations_[i].FileList = list;
  return i;
}

std::int32_t TSettingsObj::RegisterSaveSettingsContainer(TSaveSettingsContainerModel* container,
                                                         const std::string& section) {
  const std::int32_t i = RegisterControl(nullptr, rkSaveSettingsContainer, section, "", 0, "");
  registrations_[i].SaveTarget = container;
  return i;
}

std::int32_t TSettingsObj::RegisterCheckBox(QObject* control, const std::string& section,
                                            const std::string& key, bool defaultValue) {
  return RegisterControl(control, rkCheckBox, section, key, defaultValue ? 1 : 0,
                         defaultValue ? "1" : "0");
}

std::int32_t TSettingsObj::RegisterSplitterPanel(QObject* control, const std::string& section,
                                                 const std::string& key) {
  // The zero default is not applied by ResetSettings, which has no case for this kind and so
  // leaves the splitter where it is.
  return RegisterControl(control, rkSplitterPanel, section, key, 0, "");
}

std::int32_t TSettingsObj::RegisterCollapsiblePanel(QObject* control, const std::string& section,
                                                    const std::string& key, bool defaultOpen) {
  return RegisterControl(control, rkCollapsiblePanel, section, key, defaultOpen ? 1 : 0,
                         defaultOpen ? "1" : "0");
}

// One widget can take two entries, one for each key that is not empty. With 4 entries present and
// both keys given, the position becomes entry 4 and the open state entry 5, and 5 is returned. If
// both keys are empty nothing is registered and the result is -1.
std::int32_t TSettingsObj::RegisterCollapsibleSplitterPanel(QObject* control,
                                                            const std::string& section,
                                                            const std::string& positionKey,
                                                            const std::string& openStateKey) {
  std::int32_t last = -1;
  if (!positionKey.empty())
    last = RegisterControl(control, rkCollapsibleSplitterPosition, section, positionKey, 0, "");
  if (!openStateKey.empty())
    last = RegisterControl(control, rkCollapsibleSplitterOpenState, section, openStateKey, 1, "1");
  return last;
}

std::int32_t TSettingsObj::RegisterBiDiFlipControl(QObject* control, bool mirror) {
  const std::int32_t i = RegisterControl(control, rkBiDiFlip, "", "", 0, "");
  // UpdateRegisteredLanguage passes over the entry when this flag is false.
  registrations_[i].Flag1 = mirror;
  return i;
}

// ---- Reset and language ----------------------------------------------------------------------

void TSettingsObj::ResetSettings() {
  // The defaults are what the user chose now, over any refused value.
  keptValues_.clear();
  CodePage = cpUTF8;
  CodePageWriteBOM = false;
  // The text and the number are put back together, as some readers use one and some the other.
  for (TSettingsObjCustomControl& c : customControls_) {
    c.ValueText = c.DefaultText;
    c.ValueInt = c.DefaultInt;
  }
  for (TSettingsObjRegisteredControl& r : registrations_) {
    switch (r.Kind) {
      case rkSettingsContainer:
        if (r.Container) r.Container->ResetToDefaults();
        break;
      case rkFileListView:
        if (r.FileList) r.FileList->ResetSettings();
        break;
      case rkSaveSettingsContainer:
        if (r.SaveTarget) r.SaveTarget->Reset();
        break;
      // These kinds are on/off states, so the number is sent to the bridge as "0" or "1".
      case rkCheckBox: case rkRadioButton: case rkCollapsiblePanel:
      case rkCollapsibleSplitterOpenState:
        if (WidgetBridge && r.Control) WidgetBridge->SetValue(r, std::to_string(r.DefaultInt));
        break;
      case rkComboBoxText:
        if (WidgetBridge && r.Control) WidgetBridge->SetValue(r, r.DefaultText);
        break;
      case rkTextComboBox:
        if (WidgetBridge && r.Control) {
          WidgetBridge->SetValue(r, r.DefaultText);
          WidgetBridge->SetLanguage(r, Language);
        }
        break;
      case rkVirtualListView:
        // An empty table takes the place of the list's rows.
        if (WidgetBridge && r.Control) WidgetBridge->SetTable(r, {});
        break;
      // Kinds without a case, such as splitter positions and mirrored controls, are left as they
      // are.
      default: break;
    }
  }
  // Both callbacks come after the loops, so what they read is already reset. The dialog is
  // refreshed before the owner is told.
  if (OnRefreshDialogControls) OnRefreshDialogControls();
  if (OnResetSettings) OnResetSettings();
}

// Passes the language on without storing it in Language. ResetSettings uses that member for text
// combo boxes, so the caller has to keep the two in step.
void TSettingsObj::UpdateRegisteredLanguage(std::int32_t language) {
  for (TSettingsObjRegisteredControl& r : registrations_) {
    switch (r.Kind) {
      case rkSettingsContainer:
        if (r.Container) r.Container->UpdateLanguage(language);
        break;
      case rkFileListView:
        // The file list is given no language argument, unlike the other kinds here.
        if (r.FileList) r.FileList->SetLanguage();
        break;
      case rkSaveSettingsContainer:
        if (r.SaveTarget) r.SaveTarget->SetLanguage(language);
        break;
      case rkTextComboBox:
        if (WidgetBridge && r.Control) WidgetBridge->SetLanguage(r, language);
        break;
      case rkBiDiFlip:
        if (r.Flag1 && WidgetBridge && r.Control) WidgetBridge->SetLanguage(r, language);
        break;
      default: break;
    }
  }
}

// The appendix is written into the containers and not kept here, so one registered later does not
// receive it until this is called again.
void TSettingsObj::SetURLAppendix(const std::string& appendix, const std::string& urlPart) {
  for (TSettingsObjRegisteredControl& r : registrations_)
    if (r.Kind == rkSettingsContainer && r.Container) {
      r.Container->URLAppendix = appendix;
      r.Container->URLAppendixForURLPart = urlPart;
    }
}

// May be called repeatedly, as containers whose controls are built are passed over. Without a
// builder nothing happens, and a later call can still do the work.
void TSettingsObj::BuildSettingsContainers() {
  if (!BuildContainerControls) return;
  // By index: a builder may register further controls.
  for (std::size_t i = 0; i < registrations_.size(); ++i) {
    // The pointer is copied out of the entry, so it stays usable even if the builder registers
    // more controls and the list moves. The size is read again on each pass, so containers added
    // that way are built in the same run.
    TSettingsContainerSprModel* c = registrations_[i].Container;
    if (registrations_[i].Kind == rkSettingsContainer && c && !c->ControlsBuilt())
      BuildContainerControls(*c);
  }
}

}  // namespace qb
