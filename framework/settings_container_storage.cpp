// The INI storage of the settings model and the checks of loaded values.
// Settings files arrive from the command line and from file associations,
// so every loaded value is outside input: it is checked against its
// option's type and range and replaced by the default when it fails, so
// that the record and its control always show the same value.
#include <unordered_map>

#include "core/codepages.h"
#include "core/docini.h"
#include "framework/settings_container.h"

namespace qb {

namespace {

bool IsOrderList(std::int32_t type) { return type == sccOrderList || type == sccTabOrderList; }

bool IsDateText(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() != 14) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The stored options of every tab, in control-ID order.
std::vector<TIntArray> StoredOptionsByTab(const TSettingsContainerModel& m) {
  std::vector<TIntArray> byTab(static_cast<std::size_t>(m.TabCount()));
  const TSettingsContainerControls& controls = m.Controls();
  for (std::int32_t i = 0; i < m.ControlCount(); ++i) {
    const TSettingsContainerControl& r = controls[i];
    if (r.InUse && r.Stored && !r.INIKey.empty() && m.IsTabID(r.Tab)) byTab[r.Tab].push_back(i);
  }
  return byTab;
}

}  // namespace

std::string TSettingsContainerModel::OrderToText(std::int32_t controlID) const {
  std::string text;
  if (!IsControlID(controlID)) return text;
  bool first = true;
  for (std::int32_t entry : controls_[controlID].ValueList) {
    if (!IsControlID(entry)) continue;
    if (!first) text += '|';
    text += controls_[entry].ValueString;
    first = false;
  }
  return text;
}

TIntArray TSettingsContainerModel::TextToOrder(std::int32_t controlID, std::string_view text,
                                               bool* everyPartTaken) const {
  TIntArray order;
  if (everyPartTaken) *everyPartTaken = true;
  if (!IsControlID(controlID)) return order;
  const TIntArray& entries = controls_[controlID].Children;
  // A key stands for the first entry declared with it; an entry's own
  // control ID stands for itself. Numbers of other records are not entries
  // of this list (a foreign record would bring its own ValueIndex along).
  std::unordered_map<std::string_view, std::size_t> byKey;
  std::unordered_map<std::int32_t, std::size_t> byID;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    byKey.emplace(controls_[entries[i]].ValueString, i);
    byID.emplace(entries[i], i);
  }
  std::vector<bool> keyUsed(entries.size(), false);  // a key maps once, like a first replace
  std::vector<bool> present(entries.size(), false);
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t bar = text.find('|', pos);
    const std::string_view part =
        text.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos);
    pos = bar == std::string_view::npos ? text.size() + 1 : bar + 1;
    std::size_t index = entries.size();
    if (auto k = byKey.find(part); k != byKey.end() && !keyUsed[k->second]) {
      keyUsed[k->second] = true;
      index = k->second;
    } else if (std::int32_t n = 0; IsIntegerText(part) && (n = StrToIntDef(part, -1)) >= 0) {
      if (auto d = byID.find(n); d != byID.end()) index = d->second;
    }
    if (index == entries.size() || present[index]) {
      // Blank parts of "a||b" are the form, not words.
      if (everyPartTaken && !part.empty()) *everyPartTaken = false;
      continue;
    }
    present[index] = true;
    order.push_back(entries[index]);
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!present[i]) order.push_back(entries[i]);
  return order;
}

bool TSettingsContainerModel::NormalizeValue(std::int32_t id) {
  if (!IsControlID(id)) return false;
  TSettingsContainerControl& r = controls_[id];
  std::int32_t n = 0;
  const bool numeric = IsNumericText(r.ValueText, n);
  switch (r.ControlType) {
    case sccCheckPanel:
    case sccCheckBox:
    case sccRadioButton:
    case sccRadioGroupButton:
      if (!numeric || (n != 0 && n != 1)) return false;
      r.ValueInt = n;
      r.ValueText = BoolToIntStr(n == 1);
      return true;
    case sccRadioGroup: {
      std::int32_t index = -1;
      for (std::int32_t b : r.Children) {
        const TSettingsContainerControl& button = controls_[b];
        if ((numeric && button.ValueIndex == n) || (!numeric && button.ValueString == r.ValueText)) {
          index = button.ValueIndex;
          break;
        }
      }
      if (index < 0) return false;
      r.ValueInt = index;
      return true;
    }
    case sccIDComboBoxNoLabel:
    case sccIDComboBox: {
      const auto& items = Items(id);
      if (items.empty() || r.AllowEditing) {
        r.ValueInt = numeric ? n : 0;
        return true;
      }
      for (const auto& item : items)
        if (item.StrId == r.ValueText) {
          r.ValueInt = item.IntId;
          return true;
        }
      return false;
    }
    case sccNumberComboBoxNoLabel:
    case sccNumberComboBox:
      if (!numeric) return false;
      if (r.ValueList.size() >= 2 && (n < r.ValueList[0] || n > r.ValueList[1])) return false;
      r.ValueInt = n;
      r.ValueText = std::to_string(n);
      return true;
    case sccAlignment: {
      const std::int32_t a = numeric ? n : TextToAlignment(r.ValueText);
      if (a < 0 || a > 2) return false;
      r.ValueInt = a;
      r.ValueText = AlignmentToText(a);
      return true;
    }
    case sccSizeType: {
      std::int32_t s = numeric ? n : -1;
      if (!numeric) {
        const TSizeType t = StrToSizeType(r.ValueText, static_cast<TSizeType>(-1));
        s = static_cast<std::int32_t>(t);
      }
      if (s < sizeTypeBestUnit || s > sizeTypeTB) return false;
      r.ValueInt = s;
      r.ValueText = SizeTypeToStr(static_cast<TSizeType>(s));
      return true;
    }
    case sccCodePage: {
      const std::int32_t cp = numeric ? n : StrToCodePage(r.ValueText);
      const std::string name = CodePageToIniName(cp);
      if (name == "unknown") return false;
      r.ValueInt = cp;
      r.ValueText = name;
      return true;
    }
    case sccLineBreak:
      r.ValueInt = numeric ? n : StrToLineBreakType(r.ValueText);
      return true;
    case sccDateTimeNoLabel:
    case sccDateTime:
      if (!IsDateText(r.ValueText)) return false;
      r.ValueInt = 0;
      return true;
    case sccOrderList:
    case sccTabOrderList:
      return true;
    default:
      if (static_cast<std::size_t>(id) < validators_.size() && validators_[id] &&
          !validators_[id](r.ValueText))
        return false;
      r.ValueInt = numeric ? n : 0;
      return true;
  }
}

std::int32_t TSettingsContainerModel::LoadOption(const TDocINI& ini, const std::string& section,
                                                 std::int32_t controlID, bool loadDefaultsIfNoKey) {
  TSettingsContainerControl& r = controls_[controlID];
  if (r.ControlType == sccActionList && ActionListHooks.Load)
    ActionListHooks.Load(controlID, ini, section, loadDefaultsIfNoKey);
  std::string text;
  const bool found = ini.TryReadString(section, r.INIKey, text);
  if (!found && !loadDefaultsIfNoKey) return 0;
  // Only a value the file holds is the user's: a missing key gives the
  // default, which goes on following the language.
  r.Modified = found;
  if (IsOrderList(r.ControlType)) {
    bool everyPartTaken = true;
    r.ValueList = found ? TextToOrder(controlID, text, &everyPartTaken) : r.DefaultList;
    if (!everyPartTaken) ini.MarkRefused(section, r.INIKey);
    return 1;
  }
  if (!found && r.DefaultTextID >= 0) {
    // A default that follows the language may be older than the language.
    std::string current = CaptionText(r.DefaultTextID);
    if (!current.empty()) r.DefaultText = std::move(current);
  }
  r.ValueText = found ? std::move(text) : r.DefaultText;
  if (!NormalizeValue(controlID)) {
    if (found) ini.MarkRefused(section, r.INIKey);
    r.ValueText = r.DefaultText;
    r.ValueInt = r.DefaultInt;
  }
  if (r.ControlType == sccRadioGroup) SyncRadioButtons(controlID);
  return 1;
}

void TSettingsContainerModel::LoadSettings(const TDocINI& ini, bool loadDefaultsIfNoKey) {
  const std::vector<TIntArray> byTab = StoredOptionsByTab(*this);
  {
    TBulkScope bulk(*this);
    for (std::int32_t t = 0; t < TabCount(); ++t) {
      const TSettingsContainerTab& tab = tabs_[t];
      if (tab.INISection.empty()) continue;
      const std::string& section = tab.INISection;
      bool active = ini.ReadBool(section, "active", loadDefaultsIfNoKey ? false : tab.TabActive);
      const bool open = ini.ReadBool(section, "open", loadDefaultsIfNoKey ? false : tab.TabOpen);
      if (tab.TabType == scTabTypeLabel) active = true;
      SetTabActive(t, active);
      SetTabOpen(t, open);
      for (std::int32_t id : byTab[t]) LoadOption(ini, section, id, loadDefaultsIfNoKey);
    }
  }
  ApplyValuesToControls();
}

void TSettingsContainerModel::SaveSettings(TDocINI& ini, bool saveNoDefaultValues) const {
  const std::vector<TIntArray> byTab = StoredOptionsByTab(*this);
  if (ActionListHooks.SavePending) ActionListHooks.SavePending();
  for (std::int32_t t = 0; t < TabCount(); ++t) {
    const TSettingsContainerTab& tab = tabs_[t];
    if (tab.INISection.empty()) continue;
    const std::string& section = tab.INISection;
    if (tab.TabType != scTabTypeLabel && (tab.TabActive || !saveNoDefaultValues))
      ini.WriteBool(section, "active", tab.TabActive);
    if (tab.TabOpen || !saveNoDefaultValues) ini.WriteBool(section, "open", tab.TabOpen);
    for (std::int32_t id : byTab[t]) {
      const TSettingsContainerControl& r = controls_[id];
      if (IsOrderList(r.ControlType)) {
        // An order list keeps its value in ValueList: compare the lists, or
        // a rearranged order would never be saved with this flag.
        if (!saveNoDefaultValues || r.ValueList != r.DefaultList)
          ini.WriteString(section, r.INIKey, OrderToText(id));
      } else if (!saveNoDefaultValues || r.ValueText != r.DefaultText) {
        ini.WriteString(section, r.INIKey, r.ValueText);
      }
      if (r.ControlType == sccActionList && ActionListHooks.Save)
        ActionListHooks.Save(id, ini, section, saveNoDefaultValues);
    }
  }
}

}  // namespace qb
