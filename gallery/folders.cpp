// Folder tree, folder selection dialog (plain, file search with the option
// column open, extension check boxes, a volume whose listing has not
// answered for a while) and
// the progress windows. The
// folders shown are made in a temporary folder once per run.
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <condition_variable>
#include <mutex>

#include "controls/dirselectdialog.h"
#include "controls/dirtreeview.h"
#include "controls/progressdialogs.h"
#include "core/fsanswer.h"
#include "filelist/filelistlanguage.h"
#include "filelist/filelistmodel.h"
#include "filelist/qt/filelistdesktop.h"
#include "gallery/gallery.h"
#include "texts/languages.h"

namespace qb::gallery {
namespace {

// home/anna with a few folders, Music opened.
QString Fixture() {
  static QTemporaryDir dir;
  static const bool made = [] {
    for (const char* f : {"home/anna/Desktop", "home/anna/Documents/Letters", "home/anna/Music/Rock",
                          "home/anna/Music/Jazz", "home/anna/Music/Klassik", "home/anna/Pictures/2024",
                          "home/anna/Videos", "media/USB-Stick/Backup"})
      QDir().mkpath(dir.path() + QLatin1Char('/') + QLatin1String(f));
    return true;
  }();
  (void)made;
  return dir.path();
}

std::string At(const char* rel) { return (Fixture() + QLatin1Char('/') + QLatin1String(rel)).toStdString(); }

TDirTreeEnvironment Environment() {
  TDirTreeEnvironment env;
  env.DesktopPath = At("home/anna/Desktop");
  env.ProfilePath = At("home/anna");
  env.Volumes = {At("media/USB-Stick")};
  return env;
}

// The opened levels listed and checked, as a user sees them a moment after
// opening.
void SettleChecks(TDirTreeView& tree) {
  QElapsedTimer t;
  t.start();
  while ((tree.ChecksPending() || tree.WalksPending()) && t.elapsed() < 10000) {
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& name) {
  for (int i = 0; node && i < node->childCount(); ++i)
    if (node->child(i)->text(0) == name) return node->child(i);
  return nullptr;
}

void OpenMusic(TDirTreeView& tree) {
  QTreeWidgetItem* anna = tree.topLevelItem(1);
  anna->setExpanded(true);
  SettleChecks(tree);
  if (QTreeWidgetItem* music = ChildNamed(anna, QStringLiteral("Music"))) {
    music->setExpanded(true);
    SettleChecks(tree);
    if (QTreeWidgetItem* jazz = ChildNamed(music, QStringLiteral("Jazz"))) tree.setCurrentItem(jazz);
  }
  SettleChecks(tree);
}

// The dialogs live as long as the run; the gallery frees their windows.
TDirSelectDialog& Keep(std::unique_ptr<TDirSelectDialog> d) {
  static std::vector<std::unique_ptr<TDirSelectDialog>> kept;
  kept.push_back(std::move(d));
  return *kept.back();
}

std::unique_ptr<QWidget> DialogWindow(bool fileSearch, bool optionsOpen, bool extensionBoxes, int language,
                                      bool silentVolume = false) {
  TDirSelectDialog& d = Keep(std::make_unique<TDirSelectDialogSpr>(fileSearch));
  d.TreeEnvironment = Environment();
  d.SetInitialDir(At("home/anna/Music/Jazz"));
  if (optionsOpen) d.FilterOptions = dsfoVisible;
  if (extensionBoxes) {
    d.FilterExtensionGeneral = "mp3,flac,ogg,wav,m4a,opus";
    d.FilterExtensionCurrent = "mp3,ogg";
  }
  d.ShowOptionOnlyTextFiles = true;
  d.FilterNameStr = "*live*";
  d.FilterNameMatchCase = false;
  (void)language;
  QDialog* w = d.Build();
  // The walk to the start folder came down from "/" through this
  // machine's /tmp; show it from the home node instead.
  auto* tree = w->findChild<TDirTreeView*>();
  tree->CancelWalks();
  tree->collapseAll();
  OpenMusic(*tree);
  if (silentVolume) {
    // The USB stick as a share whose server stopped answering: its listing
    // is held (for the rest of the run) and it is opened.
    const std::string stick = At("media/USB-Stick");
    DirTreeListingHook = [stick](const std::string& folder) {
      if (folder.rfind(stick, 0) != 0) return;
      // Never destroyed: the held worker still waits on them at exit.
      static auto* never = new std::mutex;
      static auto* comes = new std::condition_variable;
      std::unique_lock<std::mutex> lock(*never);
      comes->wait(lock, [] { return false; });
    };
    const ScopedFsSilentAfter soon(std::chrono::milliseconds(1));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->GetNodePath(tree->topLevelItem(i)) == stick + "/") tree->topLevelItem(i)->setExpanded(true);
    SettleChecks(*tree);
    DirTreeListingHook = nullptr;
  }
  return std::unique_ptr<QWidget>(w);
}

std::unique_ptr<QWidget> ProgressWindow(std::unique_ptr<TBaseProgressDialogObj> p) {
  static std::vector<std::unique_ptr<TBaseProgressDialogObj>> kept;
  p->AutoRefreshGUIOnValueChange = false;
  p->ShowDialog();
  for (int i = 0; i < 37; ++i) p->SetCurrentFile(At("home/anna/Music/Jazz") + "/A very long file name of a jazz track " + std::to_string(i) + ".flac");
  p->SetCurrentFolder(At("home/anna/Music/Jazz"));
  p->SetSearchedFiles(412);
  p->SetSearchedFolders(23);
  p->RefreshGUI();
  p->Window()->hide();
  QDialog* w = p->Window();
  kept.push_back(std::move(p));
  return std::unique_ptr<QWidget>(w);
}

void AddFolders(Gallery& g) {
  g.Add("dirtreeview", {260, 260}, [](int) {
    auto tree = std::make_unique<TDirTreeView>();
    tree->SetEnvironment(Environment());
    tree->BuildRootNodes();
    OpenMusic(*tree);
    return tree;
  });
  g.Add("dirselectdialog-plain", {400, 550}, [](int language) { return DialogWindow(false, false, false, language); });
  g.Add("dirselectdialog-search", {600, 550}, [](int language) { return DialogWindow(true, true, false, language); });
  g.Add("dirselectdialog-formats", {600, 550}, [](int language) { return DialogWindow(true, true, true, language); });
  g.Add("dirselectdialog-silent", {400, 550},
        [](int language) { return DialogWindow(false, false, false, language, true); });
  g.Add("dirselectdialog-collapsed", {400, 550}, [](int language) { return DialogWindow(true, false, false, language); });
  // The folder search's window with the texts the list gives it.
  g.Add("progress-search", {700, 252}, [](int) {
    TFileListModel list;
    ApplyListLanguage(list);
    auto p = std::make_unique<TFileSearchProgressObj>();
    TakeSearchProgressTexts(*p, list.SearchProgressTexts(list.StrRes().StrAddFilesFromFolder));
    return ProgressWindow(std::move(p));
  });
  // Long work's window (here a sort's): a caption, the bar and Cancel.
  g.Add("progress-base", {700, 204}, [](int) {
    auto p = std::make_unique<TBaseProgressDialogObj>(nullptr, 120);
    p->StrCaption = Text(652).toStdString();
    p->StrCancel = Text(196).toStdString();
    return ProgressWindow(std::move(p));
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddFolders);
}  // namespace qb::gallery
