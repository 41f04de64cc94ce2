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

#include <atomic>
#include <cstdint>
#include <functional>
#include <concepts>
#include <iterator>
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

// The entries a finder found, each kept once however many lists show it: a
// table of folders (each path once), one byte arena of names and a fixed
// 32-byte record per entry. Paths and detail records are built when read.
class TFoundEntries {
 public:
  static constexpr std::uint32_t kNoFolder = ~std::uint32_t(0);
  enum Kind { kFiles, kFolders };
  enum Flags : std::uint8_t { kInList = 1, kInDetails = 2 };

  struct Record {
    std::uint32_t folder;
    std::uint16_t nameLen;  // names are at most 255 bytes on Linux
    std::uint8_t flags;
    std::uint8_t unused;
    std::uint64_t nameOff;
    std::int64_t size;
    TDateTime date;
  };

  // A folder path (with its trailing "/") for the records that follow.
  std::uint32_t AddFolder(std::string_view path);
  void Add(Kind kind, std::uint32_t folder, std::string_view name, std::int64_t size, TDateTime date,
           std::uint8_t flags);

  std::string_view NameOf(const Record& r) const { return std::string_view(names_).substr(r.nameOff, r.nameLen); }
  const std::string& FolderOf(const Record& r) const { return folders_[r.folder]; }
  std::string PathOf(const Record& r) const;
  TAdvandedFileRec DetailsOf(const Record& r) const;

  // The records of one kind that carry the flag, in order.
  std::size_t Count(Kind kind, Flags flag) const;
  const Record& At(Kind kind, Flags flag, std::size_t i) const;
  // Takes the flag from every record of the kind (records left in no list
  // are dropped).
  void Clear(Kind kind, Flags flag);
  // The records in place of the old ones of the kind (a new order).
  void Replace(Kind kind, std::vector<Record> records);
  const std::vector<Record>& Records(Kind kind) const { return part_[kind].records; }
  // Heap bytes held (the exact capacities), for the benchmark.
  std::size_t HeapBytes() const;

 private:
  struct Part {
    std::vector<Record> records;
    std::size_t count[2] = {0, 0};  // records with kInList, with kInDetails
    // Where the flag's records are not all records: their positions, built
    // when first read after a change.
    mutable std::vector<std::uint32_t> index[2];
    mutable bool indexValid[2] = {false, false};
  };
  static int Slot(Flags flag) { return flag == kInList ? 0 : 1; }
  void Recount(Part& part);

  std::vector<std::string> folders_;
  std::string names_;
  Part part_[2];
};

// One list read from TFoundEntries: the records that carry Flag, each
// read as a Value built on demand. It reads like the array it replaces:
// size, [], iteration, conversion to that array.
template <typename Value, TFoundEntries::Flags Flag>
class TFoundList {
 public:
  using value_type = Value;
  using reference = Value;
  using const_reference = Value;
  using size_type = std::size_t;

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;
    const_iterator() = default;
    const_iterator(const TFoundList* list, std::size_t i) : list_(list), i_(i) {}
    Value operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

   private:
    const TFoundList* list_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;

  TFoundList(TFoundEntries& store, TFoundEntries::Kind kind) : store_(&store), kind_(kind) {}
  TFoundList(const TFoundList&) = delete;
  TFoundList& operator=(const TFoundList&) = delete;

  std::size_t size() const { return store_->Count(kind_, Flag); }
  bool empty() const { return size() == 0; }
  Value operator[](std::size_t i) const {
    const TFoundEntries::Record& r = store_->At(kind_, Flag, i);
    if constexpr (Flag == TFoundEntries::kInList) {
      return store_->PathOf(r);
    } else {
      return store_->DetailsOf(r);
    }
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  void clear() { store_->Clear(kind_, Flag); }
  std::vector<Value> ToArray() const {
    std::vector<Value> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
    return out;
  }
  operator std::vector<Value>() const { return ToArray(); }
  bool operator==(const std::vector<Value>& other) const
    requires std::equality_comparable<Value>
  {
    if (other.size() != size()) return false;
    for (std::size_t i = 0; i < other.size(); ++i)
      if ((*this)[i] != other[i]) return false;
    return true;
  }

 private:
  TFoundEntries* store_;
  TFoundEntries::Kind kind_;
};

// FileList, FolderList: the paths. FileDetails, FolderDetails: the records.
using TFoundPathList = TFoundList<std::string, TFoundEntries::kInList>;
using TFoundDetailList = TFoundList<TAdvandedFileRec, TFoundEntries::kInDetails>;

// The directory entry as the walk met it, for OnFoundWithSearchRec. Times
// are UTC Unix seconds (with nanoseconds) and the same converted to local
// date-time values; a time the file system does not keep (or that could not
// be read, or whose local form cannot be represented: past the year 9999)
// is 0 with its Has flag false. The epoch itself is a kept time.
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
  bool HasModified = true, HasAccessed = true, HasCreated = true;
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
  // An entry the walk went past because it did not answer (see LeftOut).
  using TLeftOutEvent = std::function<void(TFileFinderObj& sender, const std::string& path)>;

  TFileFinderObj();
  TFileFinderObj(std::string_view folder, bool recursive);  // CreateForFolder
  TFileFinderObj(const TFileFinderObj&) = delete;
  TFileFinderObj& operator=(const TFileFinderObj&) = delete;

  std::string StartFolder;
  bool Abort = false;  // a callback sets it to stop; Execute clears it

 private:
  TFoundEntries found_;  // what the four result lists below read

 public:
  TFoundPathList FolderList{found_, TFoundEntries::kFolders};
  TFoundDetailList FolderDetails{found_, TFoundEntries::kFolders};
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
  TFoundPathList FileList{found_, TFoundEntries::kFiles};
  TFoundDetailList FileDetails{found_, TFoundEntries::kFiles};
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
  TLeftOutEvent OnLeftOut;

  // Set from another thread to stop the walk also while it waits for an
  // answer asked on the side (Abort is for the callbacks).
  const std::atomic<bool>* Stop = nullptr;

  // Run counters, reset by Execute.
  std::int64_t FilesFound = 0;    // files accepted
  std::int64_t FilesSeen = 0;     // files considered
  std::int64_t FoldersFound = 0;  // folders accepted
  std::int64_t FoldersSeen = 0;   // folders considered
  // Entries left out because they did not answer: a link whose target, or
  // a folder on a mount that may go silent (a network or FUSE one), gave
  // no answer for FsSilentAfter(), or lay in a scope silent already. Those
  // calls are asked on the side (core/fsanswer) while the walk goes on
  // with the folder's other entries, and taken at the end of the folder:
  // such entries come after the folder's others. A call on a local disk is
  // made by the walk itself.
  std::int64_t LeftOut = 0;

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

  // Heap bytes the result lists hold.
  std::size_t ResultHeapBytes() const { return found_.HeapBytes(); }

 private:
  class TWalker;
  void Walk();
  void Sort();
};

// The record of one path, as the walk would give it for the same entry
// (status read the same way, dates by the same conversion): a symbolic
// link is followed to its target (IsSymlink set); a dangling link, a path
// that does not exist and anything that is neither a regular file nor a
// folder give false. Name is the last component ("/" for the root); a
// trailing "/" is allowed on a folder. The path's bytes are used as they
// are (a name that is not valid UTF-8 works).
bool FindFileSearchRec(const std::string& path, TFileSearchRec& rec);

}  // namespace qb
