#include "platform/qt/desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <sys/stat.h>

#include <memory>
#include <unordered_set>

#include "core/fsanswer.h"
#include "core/shell.h"

namespace qb {

namespace {

QUrl FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

// Openers still running. A QProcess kills its child when destroyed, so the
// ones that outlast the window are never destroyed: held here, reachable,
// until they end.
std::unordered_set<QProcess*>& RunningOpeners() {
  static auto* running = new std::unordered_set<QProcess*>;
  return *running;
}

}  // namespace

namespace {

void StartOpener(const std::string& path, std::function<void()> onFailure) {
  auto* process = new QProcess;
  RunningOpeners().insert(process);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  auto report = std::make_shared<std::function<void()>>(std::move(onFailure));
  auto finish = [process, report](bool failed) {
    if (!RunningOpeners().erase(process)) return;  // said once
    process->deleteLater();
    if (failed && *report) (*report)();
  };
  QObject::connect(process, &QProcess::finished, process,
                   [finish](int code, QProcess::ExitStatus status) {
                     finish(code != 0 || status != QProcess::NormalExit);
                   });
  QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) finish(true);
  });
  process->start(QStringLiteral("xdg-open"), {QString::fromStdString(path)});
}

bool IsThere(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void OpenFileWatched(const std::string& path, std::function<void()> onFailure) {
  // QDesktopServices counts a started xdg-open as success: its exit status,
  // 3 or 4 when nothing can open the file, is what tells.
  if (path.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (onFailure) onFailure();
    return;
  }
  // Whether it is there is asked on a worker: it may lie on a share.
  AskFs<bool>(path, nullptr, [path] { return IsThere(path); },
              [path, onFailure = std::move(onFailure)](bool there) mutable {
                if (there) {
                  StartOpener(path, std::move(onFailure));
                } else if (onFailure) {
                  onFailure();
                }
              });
}

std::size_t RunningOpenerCount() { return RunningOpeners().size(); }

bool OpenFileWithDefaultProgram(const std::string& path) {
  if (path.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  // The user waits on the answer: asked on a worker, the wait shown.
  if (!AwaitFs<bool>(path, [path] { return IsThere(path); }).value_or(false)) return false;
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
