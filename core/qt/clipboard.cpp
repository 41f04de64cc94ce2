#include "core/qt/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qb {

namespace {

// A file URL from the path's bytes: names that are not valid UTF-8 keep
// their bytes through percent-encoding.
QByteArray FileUrl(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  QByteArray url("file://");
  for (char ch : path) {
    const auto b = static_cast<unsigned char>(ch);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '.' || b == '_' || b == '~' || b == '/';
    if (keep) {
      url += ch;
    } else {
      url += '%';
      url += hex[b >> 4];
      url += hex[b & 15];
    }
  }
  return url;
}

}  // namespace

QMimeData* MakeFileListMimeData(const TStrArray& files, std::int32_t mode) {
  QByteArray uriList;
  QByteArray gnomeList;
  for (const std::string& f : files) {
    const QByteArray url = FileUrl(f);
    uriList += url + "\r\n";  // RFC 2483 lines end in CR LF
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
  QGuiApplication::clipboard()->setMimeData(MakeFileListMimeData(files, mode));
}

}  // namespace qb
