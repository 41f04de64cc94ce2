// Questions about folders on disk: a level's sub-folders (for the folder tree),
// recursive statistics (for the file list's folder columns) and two special
// folders. The statistics are one walk of the file finder, so they follow
// its rules: no descent into folder symlinks, no loops, any depth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct TDirInfoRec {
  std::string Name;  // last path part
  std::string Path;  // full path, no trailing "/"
};
using TDirInfoRecArr = std::vector<TDirInfoRec>;

// True at the first sub-folder that is not hidden (name starting with ".").
// A symbolic link counts without being followed: whether it leads to a
// folder is asked when the folder is opened, so a link into a share whose
// server is silent does not hold the question.
bool HasSubFolders(const std::string& folder);

// One level of a folder as its listing tells it (d_type; lstat only where
// the file system leaves the type unknown), without following any link:
// a link into a silent share would hold the whole level. The caller asks
// of each link on its own whether it leads to a folder (IsFolderPath).
// Hidden entries are left out; both lists sorted by name without regard to
// case. Listed is false when the folder could not be opened.
struct TFolderLevel {
  bool Listed = false;
  TDirInfoRecArr Folders;
  TDirInfoRecArr Links;  // every visible link
};
TFolderLevel ListFolderLevel(const std::string& folder);
// stat: a folder, links followed. A worker's call.
bool IsFolderPath(const std::string& path);

struct TDirStatistics {
  std::int64_t FilesAll = 0, FilesDirect = 0;
  std::int64_t FoldersAll = 0, FoldersDirect = 0;
  std::int64_t TotalSize = 0;  // bytes of the files counted
  std::int32_t Depth = 0;      // 0: no sub-folders; 1: only childless ones
};

// Counts the folder's files and folders at all levels and directly in it,
// their total size and the depth. Hidden entries (and what hidden folders
// hold) only with includeHidden. False, all zero, when folder is not a
// folder.
bool GetDirStatistics(const std::string& folder, TDirStatistics& stats, bool includeHidden);

// The recursive counts alone (recursive) or the direct ones (not).
bool CountDirContents(const std::string& folder, std::int64_t& files, std::int64_t& folders,
                      std::int64_t& sizeBytes, std::int32_t& depth, bool recursive, bool includeHidden);

enum TSpecialFolder { sfDesktop = 0, sfProfile = 1 };
// The desktop folder (only if it exists) or the home folder, without a
// trailing "/"; empty for any other kind.
std::string GetSpecialFolderPath(int kind);

}  // namespace qb
