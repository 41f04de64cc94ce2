#include "controls/sysicons.h"

#include <QBuffer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>
#include <QMimeDatabase>
#include <QPainter>
#include <QPen>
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

namespace {

PathFacts FactsOf(const QString& p, bool ico) {
  PathFacts f{QFileInfo(p), {}};
  f.Info.isSymLink();
  if (f.Info.isFile()) {
    static const QMimeDatabase db;
    db.mimeTypeForFile(f.Info);
    QFile file(p);
    if (ico && file.open(QIODevice::ReadOnly)) f.Ico = file.read(kMaxIcoBytes);
  }
  return f;
}

QIcon IconOfFacts(const PathFacts& facts) {
  if (!facts.Info.exists()) return {};
  if (!facts.Ico.isEmpty()) {
    QIcon own = IconOfIco(facts.Ico);
    if (!own.availableSizes().isEmpty()) return own;
  }
  static const QFileIconProvider provider;
  return provider.icon(facts.Info);
}

bool IsIco(const std::string& path) { return utf8::UpperCase(GetFileExtWithoutDot(path)) == "ICO"; }

}  // namespace

QIcon DesktopIconSource::PathIcon(const std::string& path) {
  UseInstalledIconTheme();
  if (path.empty()) return {};
  return IconOfFacts(FactsOf(QString::fromStdString(path), IsIco(path)));
}

QIcon DesktopIconSource::PathIconNow(const std::string& path, bool folder) {
  UseInstalledIconTheme();
  if (path.empty()) return {};
  if (folder) {
    static const QFileIconProvider provider;
    return provider.icon(QAbstractFileIconProvider::Folder);
  }
  return ExtensionIcon(utf8::UpperCase(GetFileExtWithoutDot(path)));
}

QIcon DesktopIconSource::FolderIcon(const std::string& path, bool isLink) {
  UseInstalledIconTheme();
  static const QFileIconProvider provider;
  const QIcon folder = provider.icon(QAbstractFileIconProvider::Folder);
  if (!isLink) return folder;
  // The link emblem in the lower corner, as file managers draw it.
  QPixmap picture = folder.pixmap(16, 16);
  if (picture.isNull()) return folder;
  QPainter painter(&picture);
  const QIcon emblem = QIcon::fromTheme(QStringLiteral("emblem-symbolic-link"));
  if (!emblem.isNull()) {
    emblem.paint(&painter, QRect(8, 8, 8, 8));
  } else {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(QPointF(9, 14), QPointF(14, 9));
    painter.setPen(QPen(Qt::black, 1.4));
    painter.drawLine(QPointF(9, 14), QPointF(14, 9));
    painter.drawLine(QPointF(10.5, 9), QPointF(14, 9));
    painter.drawLine(QPointF(14, 9), QPointF(14, 12.5));
  }
  painter.end();
  return QIcon(picture);
}

void DesktopIconSource::PathIconLater(const std::string& path, const QObject* context,
                                      std::function<void(QIcon)> done) {
  if (path.empty()) return;
  const QString p = QString::fromStdString(path);
  AskFs<PathFacts>(path, context, [p, ico = IsIco(path)] { return FactsOf(p, ico); },
                   [done = std::move(done)](PathFacts facts) {
                     UseInstalledIconTheme();
                     const QIcon icon = IconOfFacts(facts);
                     if (!icon.isNull()) done(icon);
                   });
}

TSysIconsImageList::TSysIconsImageList(std::unique_ptr<IconSource> source)
    : TImageList(16, 16), source_(source ? std::move(source) : std::make_unique<DesktopIconSource>()) {
  // The first icon asked reads the icon themes' indexes and the type
  // database: 300 ms under load, taken in the first turn of the loop rather
  // than by the user's first drop.
  if (!source) QTimer::singleShot(0, &answers_, [this] { source_->ExtensionIcon("TXT"); });
}

std::int32_t TSysIconsImageList::AddShellIcon(const std::string& name, Kind kind, bool folder) {
  if (kind == kByExtension) {
    const std::int32_t cached = cache_.GetValue(name, -1);
    if (cached >= 0) return cached;
  }
  const QIcon icon = kind == kByExtension ? source_->ExtensionIcon(name) : source_->PathIconNow(name, folder);
  const std::int32_t index = AddIcon(icon);
  if (index < 0) return -1;  // nothing cached: asked again next time
  if (kind == kByExtension) {
    cache_.Put(name, index);
  } else {
    source_->PathIconLater(name, &answers_, [this, index](const QIcon& own) {
      if (Replace(index, own.pixmap(Width(), Height()).toImage()) >= 0 && OnIconChanged) OnIconChanged(index);
    });
  }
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
    index = AddIcon(source_->FolderIcon(own, isLink));
  }
  return index;
}

std::int32_t TSysIconsImageList::GetPathIconIndex(const std::string& path) { return AddShellIcon(path, kByPath); }

std::int32_t TSysIconsImageList::GetCachedIconIndex(const std::string& extension) const {
  return cache_.GetValue(extension, -1);
}

}  // namespace qb
