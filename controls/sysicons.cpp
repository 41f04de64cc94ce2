#include "controls/sysicons.h"

#include <QBuffer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>

#include "core/fsanswer.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "platform/qt/icontheme.h"

namespace qb {
namespace {
// An icon file larger than this is no icon worth reading.
constexpr qint64 kMaxIcoBytes = 4 << 20;
}  // namespace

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

namespace {

// What the icon of a path needs from the file system, asked on a worker:
// the path's state (QFileInfo keeps it, so the provider below asks no
// more), its type as the content says, and an .ico file's bytes.
struct PathFacts {
  QFileInfo Info;
  QByteArray Ico;
};

QIcon IconOfIco(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QIcon icon;
  do {
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  } while (reader.jumpToNextImage());
  return icon;
}

}  // namespace

QIcon DesktopIconSource::PathIcon(const std::string& path) {
  UseInstalledIconTheme();
  if (path.empty()) return {};
  const QString p = QString::fromStdString(path);
  const bool ico = utf8::UpperCase(GetFileExtWithoutDot(path)) == "ICO";
  // A path on a mount whose server is silent gets no icon rather than a
  // window that waits for it.
  const std::optional<PathFacts> facts = AnswerWithin<PathFacts>(path, [p, ico] {
    PathFacts f{QFileInfo(p), {}};
    f.Info.isSymLink();
    if (f.Info.isFile()) {
      static const QMimeDatabase db;
      db.mimeTypeForFile(f.Info);
      QFile file(p);
      if (ico && file.open(QIODevice::ReadOnly)) f.Ico = file.read(kMaxIcoBytes);
    }
    return f;
  });
  if (!facts || !facts->Info.exists()) return {};
  if (!facts->Ico.isEmpty()) {
    QIcon own = IconOfIco(facts->Ico);
    if (!own.availableSizes().isEmpty()) return own;
  }
  static const QFileIconProvider provider;
  return provider.icon(facts->Info);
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
  return GetFileIconIndex(path, utf8::UpperCase(GetFileExtWithoutDot(path)));
}

std::int32_t TSysIconsImageList::GetFileIconIndex(const std::string& path, const std::string& upperExt) {
  if (upperExt == "EXE" || upperExt == "ICO") return AddShellIcon(path, kByPath);
  return AddShellIcon(upperExt, kByExtension);
}

std::int32_t TSysIconsImageList::GetFolderIconIndex(const std::string& path) {
  // Whether it is a link is not asked here (the window's thread would wait
  // on the path's mount): a caller that knows passes it, from its listing's
  // entry type; without it the plain folder picture.
  return GetFolderIconIndex(path, false);
}

std::int32_t TSysIconsImageList::GetFolderIconIndex(const std::string& path, bool isLink) {
  std::int32_t& index = isLink ? folderLinkIconIndex_ : FolderIconIndex;
  if (index == -1) {
    std::string own = path;
    while (own.size() > 1 && own.back() == '/') own.pop_back();
    index = AddShellIcon(own, kByPath);
  }
  return index;
}

std::int32_t TSysIconsImageList::GetPathIconIndex(const std::string& path) { return AddShellIcon(path, kByPath); }

std::int32_t TSysIconsImageList::GetCachedIconIndex(const std::string& extension) const {
  return cache_.GetValue(extension, -1);
}

}  // namespace qb
