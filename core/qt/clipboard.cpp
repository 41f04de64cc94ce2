/*
 * Builds the clipboard content for a list of files and hands it to Qt. Each path becomes a
 * percent-encoded URL, and one pass over the list fills both text forms.
 */
#include "core/qt/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/paths.h"

namespace qb {

QMimeData* MakeFileListMimeData(const TStrArray& files, std::int32_t mode) {
  QByteArray uriList;
  QByteArray gnomeList;
  for (const std::string& f : files) {
    const QByteArray url = QByteArray::fromStdString(FileUrlFromPath(f));
    uriList += url + "\r\n";  // RFC 2483 lines end in CR LF
    // The line feed goes in front, so the verb set before the list gets its own first line:
    // "copy", then one URL per line, none after the last.
    gnomeList += '\n' + url;
  }
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/uri-list"), uriList);
  if (mode == kClipboardLink) return data;
  const bool move = mode == kClipboardMove;
  data->setData(QStringLiteral("x-special/gnome-copied-files"),
                QByteArray(move ? "cut" : "copy") + gnomeList);
  if (move) data->setData(QStringLiteral("application/x-kde-cutselection"), "1");
  return data;
}

void CopyFilesToClipboard(const TStrArray& files, std::int32_t mode) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  // The clipboard takes ownership of the object.
  QGuiApplication::clipboard()->setMimeData(MakeFileListMimeData(files, mode));
}

}  // namespace qb
