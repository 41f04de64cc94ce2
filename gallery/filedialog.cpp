// The program's file dialog (open several, save) in a folder made once per
// run, with its entries listed, and the window of a wait on a file-system
// answer, as it first shows and once the path does not respond.
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <vector>

#include "controls/filedialog.h"
#include "controls/fswaitview.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

QString Fixture() {
  static QTemporaryDir dir;
  static const bool made = [] {
    const QString home = dir.path() + QStringLiteral("/home/anna");
    for (const char* f : {"Documents", "Music", "Pictures"}) QDir().mkpath(home + QLatin1Char('/') + QLatin1String(f));
    const struct {
      const char* name;
      int bytes;
    } files[] = {{"Briefe 2024.txt", 2300},   {"notes.txt", 120},      {"list.xlsx", 48211},
                 {"Umsatz Quartal 3.xlsx", 912000}, {"photo.png", 1350000}, {"readme.md", 800}};
    for (const auto& f : files) {
      QFile file(home + QLatin1Char('/') + QLatin1String(f.name));
      if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(f.bytes, 'x'));
    }
    return true;
  }();
  (void)made;
  return dir.path() + QStringLiteral("/home/anna");
}

// The listing in, as a user sees it a moment after opening.
std::unique_ptr<QWidget> Listed(std::unique_ptr<TFileDialog> dlg) {
  QElapsedTimer t;
  t.start();
  while (dlg->Listing() && t.elapsed() < 10000) {
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  return dlg;
}

std::unique_ptr<QWidget> WaitWindow(bool silent) {
  // The view owns its window; the picture takes the window, so the view is
  // kept (unreachable windows are never freed twice).
  static auto* kept = new std::vector<TFsWaitWindow*>;
  auto* view = new TFsWaitWindow;
  kept->push_back(view);
  view->Show("/mnt/nas/Projekte/2024", [] {});
  if (silent) view->SetSilent();
  QDialog* w = view->Window();
  w->hide();
  w->setWindowModality(Qt::NonModal);
  std::unique_ptr<QWidget> frame = Embedded(std::unique_ptr<QDialog>(w));
  w->show();  // hidden above: a child hidden by hand stays so
  return frame;
}

void AddFileDialogs(Gallery& g) {
  g.Add("filedialog-open", {640, 420}, [](int) {
    auto dlg = std::make_unique<TFileDialog>(TFileDialogMode::kOpenFiles);
    dlg->setWindowTitle(Text(504));
    dlg->SetNameFilters(QStringLiteral("Text (*.txt *.md);;") + Text(577) + QStringLiteral(" (*)"));
    dlg->SelectNameFilter(1);
    dlg->SetFolder(Fixture().toStdString());
    return Listed(std::move(dlg));
  });
  g.Add("filedialog-save", {640, 420}, [](int) {
    auto dlg = std::make_unique<TFileDialog>(TFileDialogMode::kSave);
    dlg->setWindowTitle(QStringLiteral("Save as XLSX-File"));
    dlg->SetNameFilters(QStringLiteral("XLSX-Files (*.xlsx)"));
    dlg->SetDefaultSuffix("xlsx");
    dlg->SetFolder(Fixture().toStdString());
    dlg->SetFileName("Umsatz Quartal 4");
    return Listed(std::move(dlg));
  });
  g.Add("fswaitwindow", {420, 110}, [](int) { return WaitWindow(false); });
  g.Add("fswaitwindow-silent", {420, 110}, [](int) { return WaitWindow(true); });
}

}  // namespace
QB_GALLERY_FAMILY(AddFileDialogs);
}  // namespace qb::gallery
