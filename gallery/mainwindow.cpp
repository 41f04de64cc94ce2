// The main window with a few fixed entries and the TXT preview, in the
// shot's language, from a settings folder of its own (no user settings).
#ifdef QB_GALLERY_HAS_APP
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdlib>

#include "app/prog.h"
#include "app/storageformats.h"
#include "app/version.h"
#include "framework/qt/info_dialog.h"
#include "framework/qt/packed_picture.h"
#include "framework/qt/splash_screen.h"
#include "framework/orl_prog_obj.h"
#include "framework/settings_declarer.h"
#include "texts/languages.h"
#include "gallery/gallery.h"
#include "tests/support/filelist_access.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb::gallery {
namespace {

// The window with its fixed entries, the preview in format.
std::unique_ptr<QWidget> MainWindow(int language, std::int32_t format) {
  static QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  Tprog::CommandLineHook = [] { return TStrArray{}; };
  Tprog::SplashAtStart = false;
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
      TFileListViewItem& item = test::FileListModelAccess::AppendEntryPath(list, path);
      item.Size = 123456;
      item.Category = 1;
    }
    list.RefreshItemCount();
  });
  w->RefreshFileCount();
  w->cb_storageformatSelectionChange(QString(), format);
  w->RequestPreview();
  w->FlushPreview();
  return std::unique_ptr<QWidget>(std::move(w));
}

void AddMainWindow(Gallery& g) {
  g.Add("mainwindow", {1079, 791}, [](int language) { return MainWindow(language, sfTXT); });
  // Right-to-left names and captions between CSV separators.
  g.Add("mainwindow-csv", {1079, 791}, [](int language) { return MainWindow(language, sfCSV); });
  // The picture preview, drawn off the window's thread.
  g.Add("mainwindow-png", {1079, 791}, [](int language) { return MainWindow(language, sfPNG); });
  // The spreadsheet preview, its rows taken off the window's thread.
  g.Add("mainwindow-xlsx", {1079, 791}, [](int language) { return MainWindow(language, sfXLSX); });
  // The reading status line with one category held by reads that do not
  // return (its note is the longest text that line takes).
  g.Add("mainwindow-reading-held", {1079, 791}, [](int language) {
    auto w = MainWindow(language, sfTXT);
    auto* prog = static_cast<Tprog*>(w.get());
    const TFileListViewStrRes& r = prog->List().StrRes();
    TFileListViewReadingOutStatusInfoArray status(2);
    status[0] = {r.StrImages, 3, 4, false};
    status[1] = {r.StrCheckSums, 1, 4, true};
    prog->lv_filesReadingOutStatus(4, 8, status);
    return w;
  });
  // The program's own splash and information dialog header (German for
  // the German shot, English otherwise).
  g.Add("program-splash", {480, 270}, [](int language) {
    return std::make_unique<TSplashScreen>(
        QPixmap::fromImage(ReadPackedPicture(language == kLangDE ? ":/res/splash_de.argb" : ":/res/splash_en.argb")),
        60000);
  });
  g.Add("program-infodialog", {730, 600}, [](int language) {
    InstallProgramTexts();
    TInfoDialogObj dlg;
    dlg.SetLanguage(language);
    dlg.SetProgInfo("QB", "2009", QuillboxBuildDate().substr(0, 4), QuillboxVersionText(), "");
    dlg.SetHelpTexts({ProgTextID(174), ProgTextID(175), ProgTextID(176)});
    dlg.OnFetchHeaderImage = [](std::int32_t l) {
      return QPixmap::fromImage(ReadPackedPicture(l == kLangDE ? ":/res/header_de.argb" : ":/res/header_en.argb"));
    };
    dlg.ShowDialog(5000);
    return std::unique_ptr<QWidget>(dlg.TakeWindow());
  });
}

// The window's three menus opened side by side (in the window's reading
// order), as they drop from the menu bar (German shortcuts, in Qt's German,
// are the widest).
void AddMainWindowMenus(Gallery& g) {
  g.Add("mainwindow-menus", {1040, 300}, [](int language) {
    static QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    Tprog::CommandLineHook = [] { return TStrArray{}; };
    InstallProgramTexts();
    auto w = std::make_unique<Tprog>();
    w->SP->SOLanguageChange(language);
    auto box = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(box.get());
    row->setAlignment(Qt::AlignTop);
    for (QMenu* menu : {w->m_file, w->m_settings, w->m_view}) {
      // Drawn as shown on screen: in its own direction, at its own size.
      menu->ensurePolished();
      menu->adjustSize();
      auto* shot = new QLabel;
      shot->setPixmap(menu->grab());
      shot->setAlignment(Qt::AlignTop);
      row->addWidget(shot, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    return box;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddMainWindow);
QB_GALLERY_FAMILY(AddMainWindowMenus);
}  // namespace qb::gallery
#endif
