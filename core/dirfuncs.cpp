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

// The sort key of a name: without regard to case, then as it is.
void SortByName(TDirInfoRecArr& recs) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(recs.size());
  for (std::size_t i = 0; i < recs.size(); ++i) keys.emplace_back(utf8::LowerCase(recs[i].Name), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : recs[a.second].Name < recs[b.second].Name;
  });
  TDirInfoRecArr sorted;
  sorted.reserve(recs.size());
  for (const auto& k : keys) sorted.push_back(std::move(recs[k.second]));
  recs = std::move(sorted);
}

enum class EntryKind { kOther, kFolder, kLink };

// Calls found(name, kind) for every visible folder and link until it
// returns false; links are not followed.
template <typename Found>
bool ListEntries(const std::string& folder, Found found) {
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return false;
  const int fd = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;  // hidden, ".", ".."
    EntryKind kind = e->d_type == DT_DIR ? EntryKind::kFolder : e->d_type == DT_LNK ? EntryKind::kLink : EntryKind::kOther;
    struct stat st{};
    if (e->d_type == DT_UNKNOWN && fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
      kind = S_ISDIR(st.st_mode) ? EntryKind::kFolder : S_ISLNK(st.st_mode) ? EntryKind::kLink : EntryKind::kOther;
    if (kind != EntryKind::kOther && !found(e->d_name, kind)) break;
  }
  closedir(dir);
  return true;
}

}  // namespace

bool IsFolderPath(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasSubFolders(const std::string& folder) {
  bool any = false;
  ListEntries(folder, [&](const char*, EntryKind) {
    any = true;
    return false;
  });
  return any;
}

TFolderLevel ListFolderLevel(const std::string& folder) {
  TFolderLevel level;
  const std::string base = WithSlash(folder);
  level.Listed = ListEntries(folder, [&](const char* name, EntryKind kind) {
    TDirInfoRecArr& into = kind == EntryKind::kLink ? level.Links : level.Folders;
    into.push_back({name, base + name});
    return true;
  });
  SortByName(level.Folders);
  SortByName(level.Links);
  return level;
}

bool GetDirStatistics(const std::string& folder, TDirStatistics& stats, bool includeHidden) {
  stats = TDirStatistics{};
  if (!IsFolderPath(folder)) return false;
  TFileFinderObj finder(WithSlash(folder), true);
  finder.FillLists = false;
  finder.IncludeFolders = true;
  finder.IncludeHidden = includeHidden;
  const std::size_t baseLen = finder.StartFolder.size();
  finder.OnFound = [&](TFileFinderObj&, const std::string& path, std::int64_t, std::int64_t, std::int64_t,
                       std::int64_t, bool isFolder) {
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
