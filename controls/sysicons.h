// The 16 x 16 icons of files and folders as the desktop shows them, one
// image per extension: the file list's icon column and the folder tree
// draw from one of these.
#pragma once

#include <QIcon>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/imagelist.h"
#include "core/hashtable.h"

namespace qb {

// Where icons come from; tests replace it. A null icon is a failure.
class IconSource {
 public:
  virtual ~IconSource() = default;
  // The icon for files with this extension (upper case, no dot; "" for
  // none), without reading the disk.
  virtual QIcon ExtensionIcon(const std::string& extension) = 0;
  // The icon of this very file or folder.
  virtual QIcon PathIcon(const std::string& path) = 0;
  // What stands for that icon at once, without asking the file system; the
  // path's own icon comes later through PathIconLater. A source that reads
  // no file gives its PathIcon here and nothing later.
  virtual QIcon PathIconNow(const std::string& path, bool folder) { return PathIcon(path); }
  // A folder's picture, a link to a folder's with the link emblem; from the
  // theme, without asking the file system.
  virtual QIcon FolderIcon(const std::string& path, bool isLink) { return PathIcon(path); }
  // done(icon) on the GUI thread once the file system has answered, not at
  // all once context is gone or when nothing better was found.
  virtual void PathIconLater(const std::string& path, const QObject* context, std::function<void(QIcon)> done) {}
};

// The desktop's icons: the MIME database and the icon theme, falling back
// to Qt's generic file and folder pictures where no theme is installed.
// ICO files show themselves; programs show the generic program icon.
// The path's own icon is asked on a worker (core/fsanswer.h): a path on a
// slow or silent share shows its kind's icon meanwhile.
class DesktopIconSource : public IconSource {
 public:
  QIcon ExtensionIcon(const std::string& extension) override;
  // Waits for the file system: for callers off the GUI thread only.
  QIcon PathIcon(const std::string& path) override;
  QIcon PathIconNow(const std::string& path, bool folder) override;
  QIcon FolderIcon(const std::string& path, bool isLink) override;
  void PathIconLater(const std::string& path, const QObject* context, std::function<void(QIcon)> done) override;
};

class TSysIconsImageList : public TImageList {
 public:
  // The desktop's icons when source is null.
  explicit TSysIconsImageList(std::unique_ptr<IconSource> source = nullptr);

  // Cached per upper-case extension; EXE and ICO files add an image on
  // every call (their own icon). -1 when no icon could be had (asked again
  // next time).
  std::int32_t GetFileIconIndex(const std::string& path);
  // The same where the caller has the path's upper-case extension already.
  std::int32_t GetFileIconIndex(const std::string& path, const std::string& upperExt);
  // The icon of the first folder asked stands for every folder, that of the
  // first link to a folder for every such link.
  std::int32_t GetFolderIconIndex(const std::string& path);
  // The same where the caller knows already whether path is such a link.
  std::int32_t GetFolderIconIndex(const std::string& path, bool isLink);
  // This path's own icon, never cached.
  std::int32_t GetPathIconIndex(const std::string& path);
  // A path's own icon came in place of what stood for it (a view repaints).
  std::function<void(std::int32_t index)> OnIconChanged;
  std::int32_t GetCachedIconIndex(const std::string& extension) const;

  std::int32_t FolderIconIndex = -1;

 private:
  enum Kind { kByExtension, kByPath };
  std::int32_t AddShellIcon(const std::string& name, Kind kind, bool folder = false);
  std::unique_ptr<IconSource> source_;
  // The context of the answers still out: gone with the list.
  QObject answers_;
  TStrIntHashTable cache_{263};
  std::int32_t folderLinkIconIndex_ = -1;
};

}  // namespace qb
