// Stand-ins for the form controls and the file list that the settings
// object reaches through its two interfaces.
#pragma once

#include <QObject>

#include <map>
#include <string>
#include <vector>

#include "core/docini.h"
#include "framework/settings_object.h"

namespace qb::test {

// Values of plain QObjects by pointer; records every language call.
class FakeWidgetBridge : public TSettingsWidgetBridge {
 public:
  // Keyed by the control's address, so a test seeds and checks values with the very QObject it
  // registered.
  std::map<const QObject*, std::string> values;
  std::map<const QObject*, TStrArray2D> tables;
  std::vector<std::pair<const QObject*, int>> languageCalls;

  std::string Value(const TSettingsObjRegisteredControl& r) const override {
    auto it = values.find(r.Control.data());
    // Looked up with find, which adds no entry: a control nobody set reads as empty and count()
    // still gives 0, by which tests see that no value was applied.
    return it == values.end() ? std::string() : it->second;
  }
  void SetValue(const TSettingsObjRegisteredControl& r, const std::string& value) override {
    values[r.Control.data()] = value;
  }
  TStrArray2D Table(const TSettingsObjRegisteredControl& r) const override {
    auto it = tables.find(r.Control.data());
    return it == tables.end() ? TStrArray2D() : it->second;
  }
  void SetTable(const TSettingsObjRegisteredControl& r, const TStrArray2D& table) override {
    tables[r.Control.data()] = table;
  }
  void SetLanguage(const TSettingsObjRegisteredControl& r, std::int32_t language) override {
    languageCalls.emplace_back(r.Control.data(), language);
  }
};

// A file list with one stored value ("sort").
class FakeFileList : public TSettingsFileList {
 public:
  std::string sort = "name";
  int resets = 0, languages = 0;
  bool lastWithWidths = false;
  void SaveSettings(TDocINI& ini, const std::string& section, bool withColumnWidths,
                    bool onlyChanged) override {
    lastWithWidths = withColumnWidths;
    // With onlyChanged the default is left out: "size" is written either way, "name" only when
    // onlyChanged is false.
    if (!onlyChanged || sort != "name") ini.WriteString(section, "sort", sort);
  }
  void LoadSettings(const TDocINI& ini, const std::string& section,
                    bool defaultsIfMissing) override {
    std::string v;
    // Three outcomes: a key in the file sets the sort, a missing key resets it to "name" with
    // defaultsIfMissing, and otherwise leaves the current value alone.
    if (ini.TryReadString(section, "sort", v)) {
      sort = v;
    } else if (defaultsIfMissing) {
      sort = "name";
    }
  }
  void ResetSettings() override {
    // The count tells a reset from a sort that was "name" anyway.
    ++resets;
    sort = "name";
  }
  void SetLanguage() override { ++languages; }
};

}  // namespace qb::test
