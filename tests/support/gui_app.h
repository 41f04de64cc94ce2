// The one application of a widget test or of the gallery, with fonts pinned
// so widget sizes do not follow the machine's fonts.
#pragma once

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#include "tests/support/lsan_fontconfig.h"

namespace qb::test {

inline constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// Makes the QApplication on first call (offscreen unless the environment
// names a platform), loads DejaVu Sans, Sans Bold and Sans Mono and sets
// DejaVu Sans 9 pt and the Fusion style for every widget. A missing font
// file is fatal: the pinned sizes would silently change.
inline QApplication& GuiApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "quillbox-gui-test";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"}) {
    const QString path = QString::fromLatin1(kDejaVuFolder) + QString::fromLatin1(file);
    if (QFontDatabase::addApplicationFont(path) < 0) {
      std::fprintf(stderr, "pinned font missing: %s (package fonts-dejavu-core)\n", qPrintable(path));
      std::abort();
    }
  }
  QApplication::setStyle(QStringLiteral("Fusion"));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(9);
  QApplication::setFont(font);
  return *app;
}

}  // namespace qb::test
