// The folder search: walks a folder tree on the caller's thread, applies the
// extension filter, the name filter and an optional text-only test to every
// file, reports each step through callbacks, keeps result lists, counters
// and a total size, and can sort what it found.
//
// Linux rules: a name starting with "." is hidden; only regular files (and
// symbolic links to them) are files, only directories are folders; FIFOs,
// sockets, devices and dangling links are passed over uncounted. Directory
// symlinks are entered only with FollowSymlinks. The walk keeps its own
// stack (no recursion, so any depth is safe) and a set of the (device,
// inode) pairs of the folders it is in (all folders entered, when following
// links), so neither a symlink nor a bind-mount loop makes it endless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "core/datetime.h"
#include "core/filefilters.h"

namespace qb {

// One found entry. (The name keeps its historic spelling; the array type
// is spelled correctly.)
struct TAdvandedFileRec {
  std::string Path;    // folder + entry name
  std::string Folder;  // with its trailing "/"
  std::string Name;    // without folder and without its last extension
  std::int64_t Size = 0;  // bytes; 0 for folders
  TDateTime Date = 0;     // last modification, local time
};
using TAdvancedFileRecArr = std::vector<TAdvandedFileRec>;

// The directory entry as the walk met it, for OnFoundWithSearchRec. Times
// are UTC Unix seconds (with nanoseconds) and the same converted to local
// date-time values; a time the file system does not keep is 0.
struct TFileSearchRec {
  std::string Name;
  bool IsFolder = false;
  bool IsHidden = false;    // name starts with "."
  bool IsReadOnly = false;  // no write permission for anyone
  bool IsSymlink = false;   // reached through a symbolic link
  std::int64_t Size = 0;    // bytes; 0 for folders
  std::int64_t ModifiedUnix = 0, AccessedUnix = 0, CreatedUnix = 0;
  std::int32_t ModifiedNsec = 0, AccessedNsec = 0, CreatedNsec = 0;
  TDateTime Modified = 0, Accessed = 0, Created = 0;
};

class TFileFinderObj {
 public:
  // Every callback receives the four run counters after the current entry
  // has been counted, always in this order: FilesFound, FilesSeen,
  // FoldersFound, FoldersSeen. Sizes and counters are 64-bit.
  using TEnterFolderEvent =
      std::function<void(TFileFinderObj& sender, const std::string& folder, std::int64_t filesFound,
                         std::int64_t filesSeen, std::int64_t foldersFound, std::int64_t foldersSeen)>;
  using TFoundEvent = std::function<void(TFileFinderObj& sender, const std::string& path,
                                         std::int64_t filesFound, std::int64_t filesSeen,
                                         std::int64_t foldersFound, std::int64_t foldersSeen,
                                         bool isFolder)>;
  using TFoundWithDetailsEvent = std::function<void(
      TFileFinderObj& sender, const std::string& path, std::int64_t size, TDateTime date,
      std::int64_t totalSize, std::int64_t filesFound, std::int64_t filesSeen,
      std::int64_t foldersFound, std::int64_t foldersSeen, bool isFolder)>;
  using TFoundWithSearchRecEvent = std::function<void(
      TFileFinderObj& sender, const std::string& path, const TFileSearchRec& searchRec,
      std::int64_t totalSize, std::int64_t filesFound, std::int64_t filesSeen,
      std::int64_t foldersFound, std::int64_t foldersSeen, bool isFolder)>;
  using TEntryDoneEvent = std::function<void(
      TFileFinderObj& sender, const std::string& folder, std::int64_t filesFound,
      std::int64_t filesSeen, std::int64_t foldersFound, std::int64_t foldersSeen,
      const std::string& entryPath)>;

  TFileFinderObj();
  TFileFinderObj(std::string_view folder, bool recursive);  // CreateForFolder
  TFileFinderObj(const TFileFinderObj&) = delete;
  TFileFinderObj& operator=(const TFileFinderObj&) = delete;

  std::string StartFolder;
  bool Abort = false;  // a callback sets it to stop; Execute clears it
  TStrArray FolderList;
  TAdvancedFileRecArr FolderDetails;
  bool FillLists = true;
  bool FillDetails = true;     // with FillLists: detail records too
  // Reject what IsBinaryFile calls binary, and files that cannot be read
  // (tested last, opened relative to their folder).
  bool OnlyTextFiles = false;
  bool IncludeFiles = true;
  bool IncludeFolders = false;
  bool Recursive = true;
  // Kept for callers; the extension filter compares without regard to case
  // either way.
  bool LowerCaseExtensions = true;
  bool IncludeHidden = false;
  // Enter symbolic links to folders (each folder at most once).
  bool FollowSymlinks = false;
  TFileExtensionFilterObj ExtensionFilter;
  TFileNameFilterObj NameFilter;
  TStrArray FileList;
  TAdvancedFileRecArr FileDetails;
  std::int64_t TotalSize = 0;  // accepted files, all runs
  bool SortAscending = true;
  bool SortByName = false;
  bool SortByDate = false;
  bool SortBySize = false;
  bool GroupByFolder = true;

  TEnterFolderEvent OnEnterFolder;
  TFoundEvent OnFound;
  TFoundWithDetailsEvent OnFoundWithDetails;
  TFoundWithSearchRecEvent OnFoundWithSearchRec;
  TEntryDoneEvent OnEntryDone;

  // Run counters, reset by Execute.
  std::int64_t FilesFound = 0;    // files accepted
  std::int64_t FilesSeen = 0;     // files considered
  std::int64_t FoldersFound = 0;  // folders accepted
  std::int64_t FoldersSeen = 0;   // folders considered

  // One search. Results (lists, details, TotalSize) append to earlier runs.
  // Which parts of each entry's status are read is settled at the start,
  // like the filters: the size of every accepted file; dates only when
  // FillLists with FillDetails, OnFoundWithDetails or OnFoundWithSearchRec
  // is set then (a later change gives 0 dates for the rest of the run).
  // False only when StartFolder is not an existing folder (no callback is
  // made then); an aborted walk still sorts and gives true. Not reentrant:
  // a callback must not call Execute on the same finder.
  bool Execute();

  // The FileList entries, in list order, that begin with folder (an empty
  // folder matches nothing) and end with "." + extension; both tests exact,
  // so files of subfolders are included.
  TStrArray GetFilesInFolder(std::string_view folder, std::string_view extension) const;

 private:
  class TWalker;
  void Walk();
  void Sort();
};

}  // namespace qb
