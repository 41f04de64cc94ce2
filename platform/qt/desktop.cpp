#include "platform/qt/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include "core/basic.h"
#include "core/shell.h"
#include "platform/associations.h"

namespace qb {

namespace {

QUrl FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

// False only when xdg-mime ran and named no program for the type or any
// type it derives from (text/csv falls back to text/plain's program).
bool SomeProgramOpens(const QFileInfo& info) {
  static const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(info);
  QStringList types{type.name()};
  types += type.allAncestors();
  for (const QString& t : types) {
    if (t == QLatin1String("application/octet-stream")) continue;  // anything at all
    std::string out, reason;
    if (!RunTool("xdg-mime", {"query", "default", t.toStdString()}, out, reason, 5000)) return true;
    if (!Trim(out).empty()) return true;
  }
  return false;
}

}  // namespace

bool OpenFileWithDefaultProgram(const std::string& path) {
  if (path.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists() || (!info.isDir() && !SomeProgramOpens(info))) return false;
  return QDesktopServices::openUrl(FileUrl(path));
}

bool OpenURL(const std::string& address) {
  if (address.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

void ShowFileProperties(const std::string& path) { ShellExecuteProperties(ShellPropertiesPath(path)); }

bool ShellExecuteProperties(const std::string& path) {
  if (path.empty()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
  call << QStringList{QString::fromLatin1(FileUrl(path).toEncoded())} << QString();
  return bus.send(call);
}

}  // namespace qb
