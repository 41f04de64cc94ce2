// The file list on the system clipboard, in the forms Linux file managers
// paste: text/uri-list (every mode), x-special/gnome-copied-files (GNOME,
// Xfce, MATE) and application/x-kde-cutselection (KDE) for a move.
#pragma once

#include <cstdint>

#include "core/basic.h"

class QMimeData;

namespace qb {

// Modes of CopyFilesToClipboard.
inline constexpr std::int32_t kClipboardDropList = 0;  // pastes as a copy
inline constexpr std::int32_t kClipboardCopy = 1;
inline constexpr std::int32_t kClipboardMove = 2;
// No Linux file manager takes a "paste as link" request from the clipboard:
// a link request puts the URI list alone, so a paste never copies by
// surprise.
inline constexpr std::int32_t kClipboardLink = 3;

// The clipboard content for files (absolute paths, any bytes) in a mode;
// any other mode counts as kClipboardDropList. The caller owns the result.
QMimeData* MakeFileListMimeData(const TStrArray& files, std::int32_t mode);

// Puts MakeFileListMimeData on the clipboard of the running
// QGuiApplication (GUI thread). The window system reports no failure;
// without an application nothing happens.
void CopyFilesToClipboard(const TStrArray& files, std::int32_t mode);

}  // namespace qb
