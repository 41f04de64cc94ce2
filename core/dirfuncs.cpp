#include "core/dirfuncs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

#include "core/filefinder.h"
#include "core/fsanswer.h"
#include "core/utf8.h"

namespace qb {
namespace {

std::string WithSlash(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + '/';
}

bool IsFolderPath(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Calls found(name, isLink) for every visible sub-folder until it returns
// false.
template <typename Found>
void ListSubFolders(const std::string& folder, Found found) {
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return;
  const int fd = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;  // hidden, ".", ".."
    bool isDir = e->d_type == DT_DIR;
    bool isLink = e->d_type == DT_LNK;
    struct stat st{};
    if (e->d_type == DT_UNKNOWN && fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      isLink = S_ISLNK(st.st_mode);
      isDir = S_ISDIR(st.st_mode);
    }
    if (isLink) isDir = fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    if (isDir && !found(std::string(e->d_name), isLink)) break;
  }
  closedir(dir);
}

}  // namespace

bool HasSubFolders(const std::string& folder) {
  bool any = false;
  ListSubFolders(folder, [&](const std::string&, bool) {
    any = true;
    return false;
  });
  return any;
}

TDirInfoRecArr GetSubFolders(const std::string& folder, bool checkEach) {
  TDirInfoRecArr out;
  if (!IsFolderPath(folder)) return out;
  const std::string base = WithSlash(folder);
  ListSubFolders(folder, [&](const std::string& name, bool isLink) {
    out.push_back({name, base + name, false, isLink});
    return true;
  });
  std::sort(out.begin(), out.end(), [](const TDirInfoRec& a, const TDirInfoRec& b) {
    const std::string la = utf8::LowerCase(a.Name), lb = utf8::LowerCase(b.Name);
    return la != lb ? la < lb : a.Name < b.Name;
  });
  if (checkEach)
    for (TDirInfoRec& r : out) r.HasSubFolders = HasSubFolders(r.Path);
  return out;
}

namespace {

bool WalkDirStatistics(const std::string& folder, TDirStatistics& stats, bool includeHidden, TJobMotion* motion) {
  stats = TDirStatistics{};
  if (!IsFolderPath(folder)) return false;
  TFileFinderObj finder(WithSlash(folder), true);
  finder.FillLists = false;
  finder.IncludeFolders = true;
  finder.IncludeHidden = includeHidden;
  const std::size_t baseLen = finder.StartFolder.size();
  finder.OnFound = [&](TFileFinderObj& sender, const std::string& path, std::int64_t, std::int64_t, std::int64_t,
                       std::int64_t, bool isFolder) {
    if (motion) {
      motion->Moved.fetch_add(1, std::memory_order_relaxed);
      if (motion->Abandoned.load(std::memory_order_relaxed)) sender.Abort = true;
    }
    // Parts below the start folder: 1 for a direct entry.
    const std::int32_t level =
        1 + static_cast<std::int32_t>(std::count(path.begin() + static_cast<std::ptrdiff_t>(baseLen), path.end(), '/'));
    if (isFolder) {
      if (level == 1) ++stats.FoldersDirect;
      stats.Depth = std::max(stats.Depth, level);
    } else if (level == 1) {
      ++stats.FilesDirect;
    }
  };
  if (!finder.Execute()) return false;
  stats.FilesAll = finder.FilesFound;
  stats.FoldersAll = finder.FoldersFound;
  stats.TotalSize = finder.TotalSize;
  return true;
}

}  // namespace

bool GetDirStatistics(const std::string& folder, TDirStatistics& stats, bool includeHidden) {
  return WalkDirStatistics(folder, stats, includeHidden, nullptr);
}

std::optional<bool> GetDirStatisticsWithin(const std::string& folder, TDirStatistics& stats, bool includeHidden) {
  struct Result {
    bool Ok = false;
    TDirStatistics Stats;
  };
  auto result = std::make_shared<Result>();
  if (!FinishedWhileMoving(folder, [result, folder, includeHidden](TJobMotion& motion) {
        result->Ok = WalkDirStatistics(folder, result->Stats, includeHidden, &motion);
      })) {
    stats = TDirStatistics{};
    return std::nullopt;
  }
  stats = result->Stats;
  return result->Ok;
}

bool CountDirContents(const std::string& folder, std::int64_t& files, std::int64_t& folders,
                      std::int64_t& sizeBytes, std::int32_t& depth, bool recursive, bool includeHidden) {
  TDirStatistics s;
  files = folders = sizeBytes = 0;
  depth = 0;
  if (recursive) {
    if (!GetDirStatistics(folder, s, includeHidden)) return false;
    files = s.FilesAll;
    folders = s.FoldersAll;
    sizeBytes = s.TotalSize;
    depth = s.Depth;
    return true;
  }
  if (!IsFolderPath(folder)) return false;
  TFileFinderObj finder(WithSlash(folder), false);
  finder.FillLists = false;
  finder.IncludeFolders = true;
  finder.IncludeHidden = includeHidden;
  if (!finder.Execute()) return false;
  files = finder.FilesFound;
  folders = finder.FoldersFound;
  sizeBytes = finder.TotalSize;
  depth = folders > 0 ? 1 : 0;
  return true;
}

std::string GetSpecialFolderPath(int kind) {
  QString path;
  if (kind == sfDesktop) {
    path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt names the home folder when no desktop folder is configured.
    if (path.isEmpty() || !QFileInfo(path).isDir() || QDir(path) == QDir::home()) return {};
  } else if (kind == sfProfile) {
    path = QDir::homePath();
  } else {
    return {};
  }
  std::string s = path.toStdString();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace qb
