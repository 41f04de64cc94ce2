// The settings window on each of its pages: a custom page with one control
// of every kind, then the code-page, system-integration, language and save
// pages; and the save-file dialog.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabWidget>

#include "framework/qt/save_file_dialog.h"
#include "framework/qt/settings_window.h"
#include "framework/settings_object.h"
#include "gallery/gallery.h"

#ifdef QB_GALLERY_HAS_APP
#include "app/formatsettings.h"
#include "core/numbers.h"
#include "framework/settings_declarer.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"
#endif

namespace qb::gallery {
namespace {

// One settings object per picture: the window refers to it while it lives.
TSettingsObj& Settings() {
  // Built on the first call and then shared by the windows WindowOn makes. It is held by a plain
  // static pointer and not deleted, so it outlives the windows that refer to it.
  static TSettingsObj* so = [] {
    auto* s = new TSettingsObj;
    s->ProgName = "Quillbox";
    s->SetProgFileExtSettings("qbs");
    s->TabCodePage = true;
    s->TabFileAssociations = true;
    s->TabAutoStart = true;
    s->Languages = TLanguageSet::All();
    // This is custom tab 0, the number the calls below pass to place their controls.
    s->AddCustomTab(557, "text");
    s->AddCustomLabel(0, 226, true);
    s->AddCustomCheckBox(0, 306, false, "bom", true);
    s->AddCustomEdit(0, 11, true, "name", "list");
    // The group's id links the two radio buttons to it.
    const std::int32_t g = s->AddCustomRadioGroup(0, "mode", 1);
    s->AddCustomRadioButton(0, g, 0, "short", 556);
    s->AddCustomRadioButton(0, g, 1, "long", 557, true);
    s->AddCustomLabel(0, 225, true);
    s->AddCustomColorEdit(0, 729, true, "color", "#3366CC");
    // 65001 is the Windows code page number of UTF-8.
    s->AddCustomCodePageComboBox(0, 226, true, "cp", 65001);
    s->AddCustomFontNameEdit(0, 12, false, "font", "DejaVu Sans", -1, false, 0, -1);
    // Takes the save tab's constant in place of 0, so this box goes to the save page and not the
    // custom one.
    s->AddCustomCheckBox(kSaveSettingsTab, 306, false, "extra", false);
    return s;
  }();
  return *so;
}

// Page numbers from 0 are the custom pages; the built-in ones have their kPage constants.
std::unique_ptr<QWidget> WindowOn(std::int32_t page, int language) {
  TSettingsObj& so = Settings();
  auto w = std::make_unique<TSOWindow>(so);
  // The caller owns the window through the unique_ptr. If closing also deleted it, it would be
  // freed twice.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  // With no such page the window simply stays on the one it opened with.
  if (QWidget* p = w->Page(page)) w->pc()->setCurrentWidget(p);
  // The settings object is shared and still holds the language of the window made before, so it is
  // set anew each time.
  so.Language = language;
  w->SetLanguage(language);
  return w;
}

void AddSettingsWindow(Gallery& g) {
  const struct {
    const char* name;
    std::int32_t page;
  } pages[] = {{"settings-window-custom", 0},
               {"settings-window-codepage", kPageCodePage},
               {"settings-window-systemintegration", kPageSystemIntegration},
               {"settings-window-language", kPageLanguage},
               {"settings-window-save", kPageSave}};
  for (const auto& p : pages) {
    // pages is a local array, gone by the time the builder runs, so the lambda captures a copied
    // number and not the entry.
    const std::int32_t page = p.page;
    g.Add(p.name, {720, 480}, [page](int language) { return WindowOn(page, language); });
  }
#ifdef QB_GALLERY_HAS_APP
  // The program's export pages: pairs in two columns.
  const char* exportPages[] = {"text", "html", "csv", "spreadsheet", "image", "print"};
  // The index serves as both name and page number, so the names must keep the order in which the
  // format pages are declared.
  for (std::int32_t tab = 0; tab < 6; ++tab) {
    g.Add(std::string("settings-window-export-") + exportPages[tab], {720, 480},
          [tab](int language) -> std::unique_ptr<QWidget> {
            InstallProgramTexts();
            LoadLanguage(language);  // again, now with the program's texts
            // The loop registers six lambdas, but they come from one expression and share this
            // static: the pages are declared once, on the first build, and reused for each tab and
            // language.
            static TSettingsObj* so = [] {
              auto* s = new TSettingsObj;
              s->ProgName = "Quillbox";
              s->SetProgFileExtSettings("qbs");
              TSettingsDeclarer declarer(*s);
              DeclareFormatSettingsPages(declarer, SystemFormatSettings(), "DejaVu Sans Mono", 10);
              return s;
            }();
            auto w = std::make_unique<TSOWindow>(*so);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            if (QWidget* p = w->Page(tab)) w->pc()->setCurrentWidget(p);
            so->Language = language;
            w->SetLanguage(language);
            return w;
          });
  }
  // The question before Delete, with its list of files.
  g.Add("settings-delete-question", {640, 230}, [](int language) -> std::unique_ptr<QWidget> {
    // Same order as for the export pages: the texts are installed first, then the language is
    // loaded again so that it includes them.
    InstallProgramTexts();
    LoadLanguage(language);
    const std::string folder = "/home/user/.config/Halvcrest/Quillbox/";
    return Embedded(MakeDeleteSettingsQuestion({folder + "start.qbs", folder + "Arbeit.qbs", folder + "lang.cfg"},
                                               folder, nullptr));
  });
#endif
  g.Add("save-file-dialog", {640, 400}, [](int) -> std::unique_ptr<QWidget> {
    auto dlg = MakeSaveFileDialog("list", "xlsx", "/usr/share", "", "");
    // The folder is listed while events are processed, so the loop keeps them running until the
    // listing is done. The limit of 10,000 ms lets a listing that hangs end in a picture instead
    // of blocking the run.
    QElapsedTimer t;
    t.start();
    while (dlg->Listing() && t.elapsed() < 10000) QCoreApplication::processEvents();
    return dlg;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddSettingsWindow);
}  // namespace qb::gallery
