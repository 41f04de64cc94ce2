// The main window with a few fixed entries and the TXT preview.
#ifdef QB_GALLERY_HAS_APP
#include "app/prog.h"
#include "gallery/gallery.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb::gallery {
namespace {

void AddMainWindow(Gallery& g) {
  g.Add("mainwindow", {1079, 791}, [](int language) {
    // The window shows program texts, which the other shots do not need.
    InstallProgramTexts();
    LoadLanguage(language);
    auto w = std::make_unique<Tprog>();
    TFileListModel& list = w->List();
    for (const char* path : {"/home/user/Documents/report 2024.odt", "/home/user/Music/Tom & Jerry.mp3",
                             "/home/user/Pictures/\xC3\x84rger.png"}) {
      TFileListViewItem item;
      item.FullPath = path;
      item.NameOffset = static_cast<std::uint32_t>(item.FullPath.rfind('/') + 1);
      item.Size = 123456;
      item.Category = 1;
      list.Items.push_back(item);
    }
    list.RefreshItemCount();
    w->SetCaptions(language);
    return std::unique_ptr<QWidget>(std::move(w));
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddMainWindow);
}  // namespace qb::gallery
#endif
