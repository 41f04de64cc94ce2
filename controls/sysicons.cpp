#include "controls/sysicons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

#include "core/paths.h"
#include "core/utf8.h"
#include "platform/qt/icontheme.h"

namespace qb {

QIcon DesktopIconSource::ExtensionIcon(const std::string& extension) {
  UseInstalledIconTheme();
  static const QMimeDatabase db;
  const QMimeType mime =
      db.mimeTypeForFile(QStringLiteral("x.") + QString::fromStdString(utf8::LowerCase(extension)),
                         QMimeDatabase::MatchExtension);
  static const QFileIconProvider provider;
  const QIcon generic = provider.icon(QAbstractFileIconProvider::File);
  return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), generic));
}

QIcon DesktopIconSource::PathIcon(const std::string& path) {
  UseInstalledIconTheme();
  const QString p = QString::fromStdString(path);
  const QFileInfo info(p);
  if (info.isFile() && utf8::UpperCase(GetFileExtWithoutDot(path)) == "ICO") {
    QIcon own(p);
    if (!own.availableSizes().isEmpty()) return own;
  }
  static const QFileIconProvider provider;
  if (path.empty() || !info.exists()) return {};
  return provider.icon(info);
}

TSysIconsImageList::TSysIconsImageList(std::unique_ptr<IconSource> source)
    : TImageList(16, 16), source_(source ? std::move(source) : std::make_unique<DesktopIconSource>()) {}

std::int32_t TSysIconsImageList::AddShellIcon(const std::string& name, Kind kind) {
  if (kind == kByExtension) {
    const std::int32_t cached = cache_.GetValue(name, -1);
    if (cached >= 0) return cached;
  }
  const QIcon icon = kind == kByExtension ? source_->ExtensionIcon(name) : source_->PathIcon(name);
  const std::int32_t index = AddIcon(icon);
  if (index < 0) return -1;  // nothing cached: asked again next time
  if (kind == kByExtension) cache_.Put(name, index);
  return index;
}

std::int32_t TSysIconsImageList::GetFileIconIndex(const std::string& path) {
  const std::string key = utf8::UpperCase(GetFileExtWithoutDot(path));
  if (key == "EXE" || key == "ICO") return AddShellIcon(path, kByPath);
  return AddShellIcon(key, kByExtension);
}

std::int32_t TSysIconsImageList::GetFolderIconIndex(const std::string& path) {
  // A link to a folder carries the desktop's link emblem: it gets its own
  // picture, and the first folder asked may well be one (/bin).
  std::string own = path;
  while (own.size() > 1 && own.back() == '/') own.pop_back();
  std::int32_t& index = QFileInfo(QString::fromStdString(own)).isSymLink() ? folderLinkIconIndex_ : FolderIconIndex;
  if (index == -1) index = AddShellIcon(own, kByPath);
  return index;
}

std::int32_t TSysIconsImageList::GetPathIconIndex(const std::string& path) { return AddShellIcon(path, kByPath); }

std::int32_t TSysIconsImageList::GetCachedIconIndex(const std::string& extension) const {
  return cache_.GetValue(extension, -1);
}

}  // namespace qb
