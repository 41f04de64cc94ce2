// The settings model at the program's size (90 tabs, 300 options of the
// program's types): saving into an INI text and loading it back, the work
// done for the start file on every start and exit. bench/settings_vs_configparser
// sets Python's configparser beside it on the same file.
//
// --dump=FILE writes the saved text to FILE first (for the comparison).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/docini.h"
#include "framework/settings_container.h"

namespace {

// 90 tabs of check boxes, edits, number boxes, ID combos, radio groups and
// an order list: 300 stored options, every value away from its default.
void DeclareRealSize(qb::TSettingsContainerModel& m) {
  int options = 0;
  for (int t = 0; t < 90; ++t) {
    m.AddTab("Tab " + std::to_string(t), "tab" + std::to_string(t));
    for (int o = 0; o < 4 && options < 300; ++o, ++options) {
      const std::string key = "option" + std::to_string(o);
      switch ((t + o) % 6) {
        case 0: m.AddCheckBox(t, key, false, "Check"); break;
        case 1: m.AddEdit(t, key, "default text", "Edit"); break;
        case 2: m.AddNumberComboBox(t, key, 10, 0, 1000, 1, "Number"); break;
        case 3: {
          const auto id = m.AddIDComboBox(t, key, 0, "a", "Combo");
          for (int i = 0; i < 5; ++i) m.AddIDComboBoxItem(id, i, std::string(1, char('a' + i)), "Item");
          break;
        }
        case 4: {
          const auto id = m.AddRadioGroup(t, key, 0);
          for (int i = 0; i < 3; ++i) m.AddRadioButton(t, id, i, "word" + std::to_string(i), "Button");
          break;
        }
        default: {
          const auto id = m.AddOrderListBox(t, key, false);
          for (int i = 0; i < 6; ++i) m.AddOrderListBoxItem(t, id, i + 1, "col" + std::to_string(i), "Entry");
          break;
        }
      }
    }
  }
  for (int t = 0; t < m.TabCount(); ++t) m.TabCheckBoxClick(t, true);
  for (std::int32_t id = 0; id < m.ControlCount(); ++id) {
    const auto& r = m.Control(id);
    switch (r.ControlType) {
      case qb::sccCheckBox: m.ControlChange(id, "1"); break;
      case qb::sccEdit: m.ControlChange(id, "C:/some/folder/with a longer value " + std::to_string(id)); break;
      case qb::sccNumberComboBox: m.ControlChange(id, "", 500); break;
      case qb::sccIDComboBox: m.ControlChange(id, "d", 3); break;
      case qb::sccRadioGroup: m.ControlChange(r.Children[2], "1"); break;
      case qb::sccOrderList: {
        qb::TIntArray order(r.Children.rbegin(), r.Children.rend());
        m.OrderRearranged(id, order);
        break;
      }
      default: break;
    }
  }
}

std::string SavedText(const qb::TSettingsContainerModel& m) {
  qb::TDocINI ini;
  m.SaveSettings(ini, false);
  return ini.GetText();
}

void Save(benchmark::State& state) {
  qb::TSettingsContainerModel m;
  DeclareRealSize(m);
  std::string text;
  for (auto _ : state) {
    text = SavedText(m);
    benchmark::DoNotOptimize(text.data());
  }
  if (text.find("[tab89]") == std::string::npos) state.SkipWithError("the last tab was not saved");
}

void Load(benchmark::State& state) {
  qb::TSettingsContainerModel source;
  DeclareRealSize(source);
  const std::string text = SavedText(source);
  qb::TSettingsContainerModel m;
  DeclareRealSize(m);
  m.ResetToDefaults();
  for (auto _ : state) {
    qb::TDocINI ini;
    ini.LoadFromText(text);
    m.LoadSettings(ini, true);
    benchmark::DoNotOptimize(m.Controls().data());
  }
  if (SavedText(m) != text) state.SkipWithError("the loaded model saves another text");
}

BENCHMARK(Save)->Unit(benchmark::kMicrosecond);
BENCHMARK(Load)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dump=", 7) != 0) continue;
    qb::TSettingsContainerModel m;
    DeclareRealSize(m);
    std::ofstream(argv[i] + 7, std::ios::binary) << SavedText(m);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
