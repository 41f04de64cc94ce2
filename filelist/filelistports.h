// The small interfaces through which the window-independent file list
// reaches what lives elsewhere: the file system (single-path record, folder
// statistics, binary test), icons, metadata readers, the folder-search
// progress window, the view and the reading controller. Each has a default that uses the landed
// libraries or does nothing; tests fake them, the view binds the real ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/filefinder.h"
#include "core/loopwake.h"
#include "filelist/filelistcolumns.h"
#include "filelist/filelistitems.h"
#include "filelist/rowranges.h"

namespace qb {

// The counts of a folder's contents; hidden entries are not counted.
struct TFileListViewDirStatistics {
  std::int32_t FileCountAll = 0, FileCountDirect = 0;
  std::int32_t FolderCountAll = 0, FolderCountDirect = 0;
  std::int32_t Deepness = 0;
  std::int64_t TotalSize = 0;
};

class TFileListViewFileSystem {
 public:
  virtual ~TFileListViewFileSystem() = default;
  // The record of one path (FindFileSearchRec); false when nothing is there.
  virtual bool FindFirst(const std::string& path, TFileSearchRec& rec);
  // False: no statistics (the folder stays uncounted). The default walks the
  // folder on the caller's thread: a worker's call (DirStatisticsAnswer).
  virtual bool GetDirStatistics(const std::string& folder, TFileListViewDirStatistics& stats);
  virtual bool IsBinaryFile(const std::string& path);
  // Whether a folder (isFolder) or a file is still at path (links followed).
  virtual bool Exists(const std::string& path, bool isFolder);
};

// The GUI thread's questions about paths that a user or a list names (a
// dropped or added path, a line of a list, the entry to open). Left to the
// default file system (fs null) they are asked on a pool worker
// (core/fsanswer) with no deadline, while turn() keeps the asker's loop
// going at least every kFsTurnEvery; no value: the path did not answer for
// FsSilentAfter() or lies in a scope silent already (it is left out and
// said so), or turn() returned false (a Cancel). A file system of the
// list's own is asked directly. Not for the entries a folder search finds.
//
// The records of many paths at once (a drop, an import, the command line):
// found(i, answer, rec) in order; the paths are shared, not copied. False
// when turn() or sleep stopped it (later paths get no call). With sleep the
// asker waits for answers asleep in its loop (AnswerEach).
bool FindEach(TFileListViewFileSystem* fs, std::shared_ptr<const std::vector<std::string>> paths,
              const std::function<void(std::size_t, std::optional<bool>, const TFileSearchRec&)>& found,
              const std::function<bool()>& turn, const TLoopSleep& sleep = {});
// Whether a folder (isFolder) or a file is at path, for a question nobody
// waits on: onAnswer(exists) on the GUI thread as an event when the answer
// comes, however late (at once with a file system of the list's own or
// without an application).
void AskExists(TFileListViewFileSystem* fs, const std::string& path, bool isFolder,
               std::function<void(bool)> onAnswer);
std::optional<bool> IsBinaryFileAnswer(TFileListViewFileSystem* fs, const std::string& path,
                                       const std::function<bool()>& turn);
// Whether each item is still there (RemoveNonexistent): exists(i, answer).
bool ExistEach(TFileListViewFileSystem* fs, std::shared_ptr<const std::vector<std::string>> paths,
               std::shared_ptr<const std::vector<bool>> isFolder,
               const std::function<void(std::size_t, std::optional<bool>)>& exists,
               const std::function<bool()>& turn);
// For a user who waits on the answer (opening an entry): AwaitFs, which
// shows the wait with Cancel; no value only when cancelled.
std::optional<bool> AwaitExists(TFileListViewFileSystem* fs, const std::string& path, bool isFolder);
// A folder's statistics, walked on a pool worker while turn() keeps the
// asker's loop going. The folder's own status is one call: a folder in a
// silent scope is not walked, and one whose status goes unanswered for
// FsSilentAfter() is left out (Silent), its scope then silent. The walk
// after it may rightly take long (a large folder, a slow share): it is
// waited for as long as it runs, until turn() returns false (Cancelled).
struct TDirStatisticsAnswer {
  std::optional<TFileListViewDirStatistics> Stats;  // none: not counted
  bool Silent = false;
  bool Cancelled = false;
};
TDirStatisticsAnswer DirStatisticsAnswer(TFileListViewFileSystem* fs, const std::string& folder,
                                         const std::function<bool()>& turn);

// The record of one path a user waits on (a list line's other readings),
// asked on a worker with the loop running; no value: the user cancelled.
std::optional<bool> AwaitFindFirst(TFileListViewFileSystem* fs, const std::string& path, TFileSearchRec& rec);

// Icon indexes of the view's icon list; -1 none.
class TFileListViewIconSource {
 public:
  virtual ~TFileListViewIconSource() = default;
  // extension: the path's upper-case extension without the dot.
  virtual std::int32_t FileIconIndex(const std::string& path, const std::string& extension) {
    return -1;
  }
  virtual std::int32_t FolderIconIndex(const std::string& path) { return -1; }
};

// Reads one file into a slot (the values only; Done is the caller's). The
// default runs the landed reader of the category. Called on the reader
// threads, several at once; reads see the thread's stop request.
class TFileListViewReaders {
 public:
  virtual ~TFileListViewReaders() = default;
  virtual void ReadText(const std::string& path, TFileListViewTextInfo& slot);
  virtual void ReadAudio(const std::string& path, TFileListViewAudioInfo& slot);
  virtual void ReadImage(const std::string& path, TFileListViewImageInfo& slot);
  virtual void ReadVideo(const std::string& path, TFileListViewVideoInfo& slot);
  virtual void ReadDocument(const std::string& path, TFileListViewDocumentInfo& slot);
  virtual void ReadAttributes(const std::string& path, TFileListViewAttributeInfo& slot);
  virtual void ReadVolume(const std::string& path, TFileListViewVolumeInfo& slot);
  // The hex texts of the hash-type codes from one read of the file, element
  // i for hashTypes[i]; all empty when the file cannot be read whole.
  virtual std::vector<std::string> ReadCheckSums(const std::string& path,
                                                 const std::vector<std::int32_t>& hashTypes);
};

struct TFileListViewSearchProgressTexts {
  std::string Caption, Status, CurrentFile, CurrentFolder, SearchedFiles, SearchedFolders, Cancel;
};

// The folder search's progress window. The real one processes pending
// events at its refresh interval, so the list's commands can arrive in the
// middle of a search: the list refuses them while SearchingFolder is set.
class TFileListViewSearchProgress {
 public:
  virtual ~TFileListViewSearchProgress() = default;
  virtual void Show(const TFileListViewSearchProgressTexts& texts) = 0;
  virtual void SetCurrentFile(const std::string& path) = 0;
  virtual void SetCurrentFolder(const std::string& path) = 0;
  virtual void SetCounts(std::int64_t searchedFiles, std::int64_t searchedFolders) = 0;
  virtual void RefreshGUI() = 0;
  // A turn that sleeps in the loop while the list waits for a worker,
  // for at most mostMs (the worker's TLoopWake ends it sooner); false when
  // this window cannot (then it only turned, and the list waits on the
  // worker's condition).
  virtual bool SleepGUI(int mostMs) {
    (void)mostMs;
    RefreshGUI();
    return false;
  }
  virtual bool Canceled() const = 0;
};

// What the view learns of the model. Rows are row indexes.
enum TFileListViewHeaderChange : std::uint32_t {
  flvHeaderCaptions = 1u << 0,
  flvHeaderWidths = 1u << 1,
  flvHeaderColumns = 1u << 2,
};
class TFileListViewSink {
 public:
  virtual ~TFileListViewSink() = default;
  virtual void rowsAboutToReset() {}
  virtual void rowsReset() {}
  virtual void rowsAppended(std::int32_t first, std::int32_t last) {}
  virtual void invalidate() {}
  // A reader handed over values: cells may read otherwise, rows stay.
  virtual void valuesRead() { invalidate(); }
  virtual void headerChanged(std::uint32_t flags) {}
  virtual void clearSelection() {}
  // A removal: the announced rows of ranges (ascending, disjoint) go. Told
  // while the list still holds their entries; rowsRemoved follows once
  // they are gone, and the list then has the rows less the ranges.
  virtual void rowsAboutToBeRemoved(const TRowRanges& ranges) {}
  virtual void rowsRemoved() {}
  // A reorder (sort): the same rows, other entries. oldRowToNewRow has one
  // entry per announced row, -1 for a row that has no place any more.
  virtual void rowsAboutToReorder() {}
  virtual void rowsReordered(const std::vector<std::int32_t>& oldRowToNewRow) {}
};

// The reading controller's side of the list: the steps the list asks of it
// at the end of adding, when the visible columns change and after a
// removal. The list holds it without owning it; without one installed the
// list does its own part only.
class TFileListReadingPort {
 public:
  virtual ~TFileListReadingPort() = default;
  // The end-of-adding step (sort, OnAddingDone, reading requests).
  virtual void AfterAdding() = 0;
  // The set of visible checksum columns changed while checksums are read.
  virtual void StartCheckSumReading() = 0;
  // The reading categories follow the visible columns.
  virtual void UpdateReadOutFromColumns() = 0;
  // The list's SetReadOut switched a category on; wasOn: it was on before.
  virtual void ReadOutSwitchedOn(TFileListViewReadOut category, bool wasOn) = 0;
  // After a removal, before OnDeletionDone: a fresh pass for the running
  // categories.
  virtual void ReadingAfterDeletion() = 0;
  // The entries are in place again after a reorder: hand-overs held back
  // while they moved may go on.
  virtual void EntriesMoved() = 0;
};

}  // namespace qb
