// A settings file or profile (the ".qbs" a user opens from the command
// line) loaded into a settings object that holds every kind of value: the
// built-in options, custom pages, a settings tree, a save target, form
// controls and the file list's section; then saved and loaded once more.
#include <QObject>

#include <cstdlib>
#include <string>

#include "core/config.h"
#include "core/paths.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistsettings.h"
#include "framework/save_target.h"
#include "framework/settings_container_spr.h"
#include "framework/settings_object.h"
#include "fuzz/fuzz_support.h"
#include "tests/framework/settings_fakes.h"
#include "tests/framework/settings_fixture.h"
#include "texts/languages.h"
#include "texts/text_table.h"

namespace {

// The real list's section behind the settings object's interface.
class ListSettings : public qb::TSettingsFileList {
 public:
  ListSettings() {
    list.MutableOptions().AllowColumnCustomization = true;
    std::int32_t position = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(list.ColumnInfos().size()); ++i) {
      list.ChangeColumnInfo(i, [&](qb::TFileListViewColumnInfo& info) {
        info.Selectable = true;
        info.DefaultVisible = position % 4 == 0;
        info.DefaultPosition = position++;
      });
    }
    qb::ResetListSettings(list);
  }
  void SaveSettings(qb::TDocINI& ini, const std::string& section, bool withColumnWidths,
                    bool onlyChanged) override {
    qb::SaveListSettings(list, ini, section, withColumnWidths, onlyChanged);
  }
  void LoadSettings(const qb::TDocINI& ini, const std::string& section, bool defaultsIfMissing) override {
    qb::LoadListSettings(list, ini, section, defaultsIfMissing);
  }
  void ResetSettings() override { qb::ResetListSettings(list); }
  void SetLanguage() override {}
  qb::TFileListModel list;
};

// Settings folders in a private scratch folder, never the user's own.
const std::string& Scratch() {
  static const std::string folder = [] {
    // A memory file system keeps the safe writer's flushes cheap.
    char tmpl[] = "/dev/shm/qbfuzz-settings-XXXXXX";
    char fallback[] = "/tmp/qbfuzz-settings-XXXXXX";
    char* made = ::mkdtemp(tmpl);
    if (!made) made = ::mkdtemp(fallback);
    if (!made) std::abort();
    std::string folder = made;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("HOME", folder.c_str(), 1);
    qb::SetProgramFolder(folder + "/");
    qb::LoadLanguage(0);
    return folder;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)Scratch();
  const std::string path = qb::fuzz::WriteInputFile(data, size, "qbs");
  qb::test::FakeWidgetBridge bridge;
  ListSettings list;
  qb::TSaveSettingsContainerModel target;
  qb::TSettingsContainerSprModel container;
  qb::test::DeclareFixture(container);
  QObject check, splitter, panel;
  qb::TSettingsObj so;
  so.ProgName = "QuillboxFuzz";
  so.SetProgFileExtSettings("qbs");
  so.TabCodePage = true;
  so.WidgetBridge = &bridge;
  so.OnMessage = [](const qb::TSettingsMessage&) {};
  so.OnSaveSettings = [&so](qb::TConfigSaver& d) { so.SaveWindowStateSettings(d); };
  so.OnLoadSettings = [&so](qb::TConfigSaver& d) { so.LoadWindowStateSettings(d); };
  so.RegisterSettingsContainer(&container);
  so.RegisterCheckBox(&check, "main", "check", true);
  so.RegisterFileListView(&list, "list");
  so.RegisterSaveSettingsContainer(&target, "target");
  so.RegisterSplitterPanel(&splitter, "main", "split");
  so.RegisterCollapsiblePanel(&panel, "main", "panel", true);
  so.AddCustomTab(1, "page");
  so.AddCustomEdit(0, 1, false, "edit", "text");
  so.AddCustomColorEdit(0, 1, false, "color", "#FF0000");
  const std::int32_t group = so.AddCustomRadioGroup(0, "mode", 1);
  so.AddCustomRadioButton(0, group, 0, "short", 1);
  so.AddCustomRadioButton(0, group, 1, "long", 1);
  so.AddCustomCodePageComboBox(0, 1, false, "cp", 65001);
  so.AddCustomCheckBox(0, 1, false, "box", false);
  if (so.LoadSettings(path, size % 2 == 0)) {
    // What was taken must write and read back.
    const std::string copy = Scratch() + "/copy.qbs";
    if (so.SaveSettings(2, copy, false)) so.LoadSettings(copy, false);
  }
  return 0;
}
