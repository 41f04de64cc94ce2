#include "platform/qt/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include "core/shell.h"

namespace qb {

namespace {

QUrl FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace

bool OpenFileWithDefaultProgram(const std::string& path) {
  if (path.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists()) return false;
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
