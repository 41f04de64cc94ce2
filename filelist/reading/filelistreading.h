// The reading-out control: the reading requests per category (which
// entries still need reading, their slots, the passes handed to the reader
// threads), the steps after adding and after removing, the end of reading
// and the status of the running passes. Everything here runs on the GUI
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "filelist/filelistcolumns.h"
#include "filelist/filelistitems.h"
#include "filelist/filelistmodel.h"
#include "filelist/reading/checksumrun.h"
#include "filelist/reading/filelistreaderthreads.h"

namespace qb {

// True when no category runs or waits for another pass.
bool IsReadingOutDone(const TFileListModel& list);

struct TFileListViewReadingOutStatus {
  TFileListViewReadingOutStatusInfoArray Categories;  // running ones, in category order
  std::int32_t FileCurrent = 0;  // the sum of done + 1
  std::int32_t FileCount = 0;    // the sum of totals
};

// categoryNames: by TFileListViewReaderCategory. The running categories in
// the reporting order: audio, video, image, text, document, attributes,
// volume, checksums.
TFileListViewReadingOutStatus GetReadingOutStatus(
    const TFileListModel& list,
    const std::array<std::string, kFileListViewReaderCategoryCount>& categoryNames);

// The categories with entries left unread because their device does not
// respond (ReaderSkipped), running or not, in the reporting order; only
// CategoryName and Skipped are set.
TFileListViewReadingOutStatusInfoArray GetSkippedReading(
    const TFileListModel& list,
    const std::array<std::string, kFileListViewReaderCategoryCount>& categoryNames);

// The names of the categories in the list's texts, by
// TFileListViewReaderCategory.
std::array<std::string, kFileListViewReaderCategoryCount> ReaderCategoryNames(const TFileListViewStrRes& r);

// True when the column shows values a reader thread fills in (the volume
// name among them), so a list sorted by it is out of order until reading
// ends. Folder counts are read on the GUI thread and need no re-sort.
bool NeedsSortAfterReading(TFileListViewColumnType column);

class TFileListReadingOut final : public TFileListReadingPort {
 public:
  // Installs itself as the list's reading port (and clears the port again
  // on destruction, whatever stands there then). wake and clockMs: see
  // TFileListReaderThreads; wake must lead to Drain on the GUI thread. The
  // list must outlive this object.
  TFileListReadingOut(TFileListModel& list, std::function<void()> wake,
                      std::function<std::int64_t()> clockMs = {});
  ~TFileListReadingOut() override;
  TFileListReadingOut(const TFileListReadingOut&) = delete;
  TFileListReadingOut& operator=(const TFileListReadingOut&) = delete;

  // ---- Hooks and events ----------------------------------------------------
  // Sorts the list by its AutoSortColumn and AutoSortOrder; the sorting code
  // installs it. Empty: the list is not sorted.
  std::function<void(TFileListModel& list)> AutoSort;
  std::function<void()> OnReadingOutDone;
  // Never process events in here: it runs between two hand-overs.
  std::function<void(std::int32_t fileCurrent, std::int32_t fileCount,
                     const TFileListViewReadingOutStatusInfoArray& status)>
      OnReadingOutStatus;
  std::function<void(const TStrArray& removedPaths)> OnDeletionDone;
  // The nine reading switches as loaded with the window
  // (TFileListViewReadOut bits); UpdateReadOutFromColumns starts from them.
  std::uint32_t ReadOutRemembered = 0;

  // ---- Steps ---------------------------------------------------------------
  // The end of adding: sort, OnAddingDone with the indexes the new entries
  // had before that sort, then the reading requests of the categories read
  // out (also without threads, which then read at once).
  void StartReadingAfterAdding();
  // After every removal, once the items changed: running passes restart
  // (or, with the list empty, stop), then OnDeletionDone.
  void ReadingAfterDeletion() override;
  // When nothing runs any more: sort again if the sort column shows read
  // values, OnReadingOutDone, repaint.
  void CheckReadingOutDone();
  void ReportReadingOutStatus();
  // One reading request of a category (the collect step).
  void Collect(TFileListViewReaderCategory category, bool fromStart);
  // The counts of every folder entry that lacks them, each folder walked on
  // a worker while the loop turns (DirStatisticsAnswer); Cancel in the
  // run's window ends it, a folder that does not answer is left out and
  // said (TellNotResponding).
  void ReadFolderInfo();
  void UpdateReadOutFromColumns() override;
  // The list's SetReadOut switched a category on: collected from the first
  // entry when it was off; folder and volume act on every switch on.
  void ReadOutSwitchedOn(TFileListViewReadOut category, bool wasOn) override;
  void EntriesMoved() override { threads_->EntriesMoved(); }
  // Reading stops for good (the window closes): every category switched
  // off, no further pass requested, each running pass asked to stop at its
  // next entry (or hash block).
  void StopAll();
  // Applies the queued hand-overs; the wake leads here.
  void Drain() { threads_->Drain(); }
  // Hand-overs wait while the hold lives (TFileListReaderThreads::
  // HoldHandOvers); it must not outlive this object.
  TReadingHold HoldHandOvers() { return threads_->HoldHandOvers(); }

  // ---- The rest of the list's reading port ---------------------------------
  void AfterAdding() override { StartReadingAfterAdding(); }
  // A pass over every checksum entry from the first.
  void StartCheckSumReading() override { Collect(flvReaderCheckSums, true); }

  // Entries one checksum pass takes at most (with threads): a longer list
  // is read in a run of passes, each collected when the last ends, so that
  // no collect holds the window for long. A pass's records and work list
  // are fresh memory made in one turn: 10,000 entries took 15 to 45 ms.
  std::size_t CheckSumPassEntries = 2500;
  // Runs fn on a later turn of the GUI thread's event loop. Set, a checksum
  // collect with threads looks at no more than CheckSumSliceEntries entries
  // a turn (switching a checksum column on in a long list); empty, it walks
  // the list at once.
  std::function<void(std::function<void()>)> Later;
  std::size_t CheckSumSliceEntries = 200000;

 private:
  friend class test::FileListModelAccess;
  void PassFinished(TFileListViewReaderCategory category);
  // continueRun: the next pass of a run, over the entries of each size
  // class after those its passes took.
  void CollectCheckSums(bool fromStart, bool continueRun = false);
  void NoCheckSumsToRead();
  // The collect goes on (a later turn): what it walked stands while no
  // entry changed place and the columns ask for the same sums.
  void ResumeCheckSums();
  void ResumeCheckSumsLater();
  void MakeCheckSumPass(const TCheckSumRun::TPicks& picked, std::size_t waiting);
  void StartPass(TReaderPass pass);
  void DoneOrDefer();
  // The adding that brought path while a device was dead, else 0.
  std::uint32_t AddedIn(const std::string& path) const {
    if (addedIn_.empty()) return 0;
    const auto it = addedIn_.find(path);
    return it == addedIn_.end() ? 0 : it->second;
  }

  TFileListModel& list_;
  TFileListViewReaders* readers_;
  std::unique_ptr<TFileListReaderThreads> threads_;
  // Inside the end-of-adding step the categories' "nothing to read" ends
  // are gathered into one CheckReadingOutDone.
  int deferDone_ = 0;
  bool donePending_ = false;
  // The checksum passes' run and the collect walking across turns.
  TCheckSumRun checkSums_;
  // Paths added while a device was dead, with their adding (BeginAdding).
  std::unordered_map<std::string, std::uint32_t> addedIn_;
  // Turns asked for find out through it whether this object still lives.
  std::shared_ptr<TFileListReadingOut*> self_;
  // ReadFolderInfo is under way (its loop turns).
  bool countingFolders_ = false;
};

}  // namespace qb
