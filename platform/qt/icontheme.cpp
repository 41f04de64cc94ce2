#include "platform/qt/icontheme.h"

#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

namespace qb {

QString ChooseIconTheme(const QStringList& searchPaths, const QStringList& preferred) {
  for (const QString& theme : preferred)
    for (const QString& dir : searchPaths)
      if (QFileInfo(dir + QStringLiteral("/") + theme + QStringLiteral("/index.theme")).isFile()) return theme;
  return {};
}

void UseInstalledIconTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  // hicolor is every theme's last fallback, not a theme of its own: Qt
  // names it when the platform names nothing.
  const QString named = QIcon::themeName();
  if (!named.isEmpty() && named != QStringLiteral("hicolor")) return;
  // Where the platform looks for none (offscreen), the XDG data folders'
  // icons are where the installed themes are.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString icons = data + QStringLiteral("/icons");
    if (!paths.contains(icons) && QFileInfo(icons).isDir()) paths << icons;
  }
  const QString theme = ChooseIconTheme(
      paths, {QStringLiteral("Adwaita"), QStringLiteral("breeze"), QStringLiteral("oxygen"), QStringLiteral("Tango")});
  if (theme.isEmpty()) return;
  if (paths != QIcon::themeSearchPaths()) QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(theme);
}

}  // namespace qb
