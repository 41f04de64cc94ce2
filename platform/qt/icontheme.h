// The icon theme that file-type and folder icons come from. A desktop's
// platform theme names one; a plain X session names none, and Qt then
// looks in hicolor alone, which holds no file-type icons, so every file
// would show the same blank page. GUI thread, after the QGuiApplication
// exists.
#pragma once

#include <QString>
#include <QStringList>

namespace qb {

// The first theme of preferred that has an index.theme in one of
// searchPaths; empty when none is installed there.
QString ChooseIconTheme(const QStringList& searchPaths, const QStringList& preferred);

// When the platform names no theme (none, or only the hicolor base), takes
// an installed one (Adwaita, Breeze, ...) from Qt's theme search paths and
// the XDG data folders' "icons" (added to the search paths when missing).
// Once per run; later calls do nothing. A theme the platform or the
// program named stays.
void UseInstalledIconTheme();

}  // namespace qb
