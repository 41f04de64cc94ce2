// The main window with a few fixed entries and the TXT preview, in the
// shot's language, from a settings folder of its own (no user settings).
#ifdef QB_GALLERY_HAS_APP
#include <QTemporaryDir>

#include <cstdlib>

#include "app/prog.h"
#include "framework/orl_prog_obj.h"
#include "gallery/gallery.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb::gallery {
namespace {

void AddMainWindow(Gallery& g) {
  g.Add("mainwindow", {1079, 791}, [](int language) {
    static QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    Tprog::CommandLineHook = [] { return TStrArray{}; };
    // The window shows program texts, which the other shots do not need.
    InstallProgramTexts();
    auto w = std::make_unique<Tprog>();
    // The shot's size, not the small offscreen screen's maximised window.
    w->setWindowState(Qt::WindowNoState);
    w->SP->SOLanguageChange(language);
    TFileListModel& list = w->List();
    list.ResetRows([&list] {
      for (const char* path :
           {"/home/user/Documents/report 2024.odt", "/home/user/Music/Tom & Jerry.mp3",
            "/home/user/Pictures/\xC3\x84rger.png", "/home/user/Downloads/setup-notes.txt"}) {
        TFileListViewItem item;
        item.FullPath = path;
        item.NameOffset = static_cast<std::uint32_t>(item.FullPath.rfind('/') + 1);
        item.Size = 123456;
        item.Category = 1;
        list.Items.push_back(item);
      }
      list.RefreshItemCount();
    });
    w->RefreshFileCount();
    w->RequestPreview();
    w->FlushPreview();
    return std::unique_ptr<QWidget>(std::move(w));
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddMainWindow);
}  // namespace qb::gallery
#endif
