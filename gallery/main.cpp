// controls_gallery --grab DIR   writes every shot as PNG into DIR
// controls_gallery --check DIR  reads them back: present, right size, not blank
// controls_gallery --test       both, into a temporary folder (the CTest test)
// controls_gallery --list       the expected file names and sizes
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/qt/program_style.h"
#include "gallery/gallery.h"
#include "tests/support/gui_app.h"
#include "texts/languages.h"
#include "texts/qt/flip_control.h"
#include "texts/text_table.h"

#ifdef QB_GALLERY_HAS_APP
#include <QGuiApplication>

#include "app/prog.h"
#endif

namespace qb::gallery {
namespace {

struct Family {
  const char* name;
  void (*addShots)(Gallery&);
};

std::vector<Family>& Families() {
  static std::vector<Family> families;
  return families;
}

struct Variant {
  int language;
  const char* suffix;
};
constexpr Variant kVariants[] = {{kLangEN, ""}, {kLangDE, "-de"}, {kLangAR, "-ar"}};

Gallery Collect() {
  // Families register in link order; sort so runs are comparable.
  std::sort(Families().begin(), Families().end(),
            [](const Family& a, const Family& b) { return std::strcmp(a.name, b.name) < 0; });
  Gallery g;
  for (const Family& f : Families()) f.addShots(g);
  return g;
}

QString FileName(const QString& dir, const Shot& shot, const Variant& v) {
  return dir + QLatin1Char('/') + QString::fromStdString(shot.name) + QString::fromLatin1(v.suffix) +
         QStringLiteral(".png");
}

bool Grab(const Gallery& g, const QString& dir) {
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "cannot make folder %s\n", qPrintable(dir));
    return false;
  }
  bool ok = true;
  for (const Variant& v : kVariants) {
    LoadLanguage(v.language);
    for (const Shot& shot : g.shots()) {
      std::unique_ptr<QWidget> w = shot.build(v.language);
      // Mirrored at its final size: the flip places unmanaged children
      // against the width they have then.
      w->resize(shot.size);
      FlipControlForLanguage(w.get(), v.language);
      w->show();
      // Each shot as the window the user works in: focus and selection
      // colours of an active window.
      w->activateWindow();
      QCoreApplication::processEvents();
      const QImage img = w->grab().toImage();
      QImageWriter writer(FileName(dir, shot, v), "png");
      if (!writer.write(img)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(writer.fileName()), qPrintable(writer.errorString()));
        ok = false;
      }
    }
  }
  LoadLanguage(kLangEN);
  return ok;
}

bool IsFlat(const QImage& img) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  const QRgb first = rgb.pixel(0, 0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if (row[x] != first) return false;
  }
  return true;
}

bool Check(const Gallery& g, const QString& dir) {
  bool ok = true;
  int count = 0;
  for (const Variant& v : kVariants) {
    for (const Shot& shot : g.shots()) {
      const QString file = FileName(dir, shot, v);
      QImageReader reader(file, "png");
      const QImage img = reader.read();
      const char* fault = nullptr;
      if (img.isNull()) fault = "missing or unreadable";
      else if (img.size() != shot.size) fault = "wrong size";
      else if (IsFlat(img)) fault = "blank";
      if (fault) {
        std::fprintf(stderr, "%s: %s (%dx%d, expected %dx%d)\n", qPrintable(file), fault, img.width(),
                     img.height(), shot.size.width(), shot.size.height());
        ok = false;
      }
      ++count;
    }
  }
  std::printf("%d gallery pictures checked\n", count);
  return ok;
}

}  // namespace

QString Text(int id) { return QString::fromStdString(SprText(id)); }

void Gallery::Add(std::string name, QSize size, Factory build) {
  shots_.push_back(Shot{std::move(name), size, std::move(build)});
}

Registration::Registration(const char* family, void (*addShots)(Gallery&)) {
  Families().push_back(Family{family, addShots});
}

}  // namespace qb::gallery

int main(int argc, char** argv) {
  using namespace qb::gallery;
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool needsDir = mode == "--grab" || mode == "--check";
  if ((needsDir && argc != 3) || (!needsDir && mode != "--test" && mode != "--list")) {
    std::fprintf(stderr, "usage: %s --grab DIR | --check DIR | --test | --list\n", argv[0]);
    return 2;
  }
  qb::test::GuiApp();
  // The program's own style over the pinned one: menus, for one, draw as
  // in the program.
  QApplication::setStyle(new qb::TProgramStyle(QStringLiteral("Fusion")));
#ifdef QB_GALLERY_HAS_APP
  // The program's icon, set first thing as the program does: the windows
  // shown before the main window's shot drew none.
  QGuiApplication::setWindowIcon(qb::ProgramIcon());
#endif
  const Gallery g = Collect();
  if (mode == "--list") {
    for (const Shot& s : g.shots())
      std::printf("%s %dx%d\n", s.name.c_str(), s.size.width(), s.size.height());
    return 0;
  }
  if (mode == "--test") {
    QTemporaryDir tmp;
    if (!tmp.isValid()) return 1;
    return Grab(g, tmp.path()) && Check(g, tmp.path()) ? 0 : 1;
  }
  const QString dir = QString::fromLocal8Bit(argv[2]);
  if (mode == "--grab") return Grab(g, dir) ? 0 : 1;
  return Check(g, dir) ? 0 : 1;
}
