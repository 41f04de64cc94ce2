// The reader threads: one worker per information category, each reading a
// private work list and handing value batches to the GUI thread.
//
// The GUI thread owns the list. A worker never touches it and never waits
// for the GUI thread: it moves finished batches into a mutex-guarded queue
// and calls the injected wake, whose Qt binding posts an empty queued call
// to the list's QObject; that call runs Drain on the GUI thread, outside
// any hand-over, so nothing nests. Each pass carries the list's epoch:
// a batch built before the list was emptied is dropped, never written into
// the new entries' slots. Destroying the launcher cancels every worker and
// waits for them at most kReaderCloseWaitMs: a worker still held then (a
// read stuck in the kernel: a hung network or FUSE mount) is left behind.
// It shares nothing with the launcher but the channel, which drops what it
// still hands over; the readers object it uses must outlive it (the default
// readers live as long as the process). Abandoned() tells the program that
// such a worker exists, so that it can end without waiting for it.
//
// A worker whose read makes no progress for the stall bound (no entry
// begun, no buffer read: a read that never returns) is left behind the same
// way while the list lives: its entry stays unread, and the rest of its
// pass goes on on a fresh thread. A read that answers slowly beats with
// each answer and is waited for, however slow. A watch thread wakes the
// GUI thread while passes run, so that Drain sees a stall even when no
// hand-over comes. At most kMaxStuckReaders such workers exist in the
// process; at that bound a stalled category waits (ReaderHeld) until one
// of them ends.
//
// An entry's device is that of the mount where the file is, its local
// links followed (ResolvedMountOf), found by the worker before it reads:
// a link from a local disk into a silent share makes the share dead, not
// the disk. The GUI thread takes the device from the worker's record; it
// asks the file system nothing.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "filelist/filelistitems.h"
#include "filelist/filelistmodel.h"
#include "core/mounttable.h"
#include "core/stoprequest.h"
#include "core/workerpool.h"
#include "filelist/filelistports.h"

namespace qb {

struct TReaderWorkEntry {
  std::string Path;
  std::int32_t Slot = -1;
  // Checksums only: the positions (0..7 of kFileListViewCheckSumHashTypes)
  // to compute, and the texts already known, carried unchanged (none when
  // nothing is known: eight strings per entry of a long list add up).
  std::uint8_t CheckSumMask = 0;
  std::shared_ptr<const TFileListViewCheckSumInfo> KnownSums;
  // The adding (TFileListReaderThreads::BeginAdding) the entry came with
  // while a device was dead, else 0: an entry added after its device was
  // left behind tries that device again, once.
  std::uint32_t AddedIn = 0;
};

struct TReaderPass {
  TFileListViewReaderCategory Category = flvReaderAudio;
  std::uint64_t PassId = 0;
  std::uint64_t Epoch = 0;
  std::vector<TReaderWorkEntry> WorkList;
  // A pass that continues a run of passes: the entries the run's earlier
  // passes read, and the run's entries in all (0: the work list's).
  std::int32_t CountBase = 0;
  std::int32_t CountTotal = 0;
};

// One hand-over: the values of the entries read since the last one, or the
// end of the pass (Finished).
struct TReaderBatch {
  TFileListViewReaderCategory Category = flvReaderAudio;
  std::uint64_t PassId = 0;
  std::uint64_t Epoch = 0;
  std::int32_t Current = 0;  // index of the last entry read
  std::int32_t Total = 0;
  bool Finished = false;
  std::vector<std::pair<std::int32_t, TFileListViewTextInfo>> Texts;
  std::vector<std::pair<std::int32_t, TFileListViewAudioInfo>> Audios;
  std::vector<std::pair<std::int32_t, TFileListViewImageInfo>> Images;
  std::vector<std::pair<std::int32_t, TFileListViewVideoInfo>> Videos;
  std::vector<std::pair<std::int32_t, TFileListViewDocumentInfo>> Documents;
  std::vector<std::pair<std::int32_t, TFileListViewAttributeInfo>> Attributes;
  std::vector<std::pair<std::int32_t, TFileListViewVolumeInfo>> Volumes;
  std::vector<std::pair<std::int32_t, TFileListViewCheckSumInfo>> CheckSums;
  // Work-list indexes not read because their device was found dead.
  std::vector<std::int32_t> Skipped;
  bool Empty() const;
};

// Where a worker that takes over a pass from one left behind starts, and
// the work-list indexes it leaves out (the entries left behind).
struct TReaderResume {
  std::int32_t First = 0;
  std::vector<std::int32_t> Skip;  // sorted
};

struct TReaderControl;

// Shared by one launcher's workers: the device each reads, so that a read
// on a device that may hang waits rather than joins another stuck there,
// and the devices left behind.
struct TReaderDevices {
  struct DeadDevice {
    std::uint64_t Device = 0;
    std::uint32_t DiedIn = 0;  // the adding current when it was left behind
  };
  struct Read {
    std::uint64_t Device = 0;
    const TReaderControl* Control = nullptr;
    std::uint64_t SeenBeats = 0;
    std::int64_t SeenAt = 0;
    std::uint64_t StartBeats = 0;
  };
  std::mutex Mutex;
  std::condition_variable Changed;
  std::array<Read, kFileListViewReaderCategoryCount> Reads;
  std::vector<std::uint64_t> Answered;  // a read on it has finished or moved on
  std::vector<DeadDevice> Dead;
  std::uint32_t Adding = 0;  // the last BeginAdding
};

// Where a worker finds an entry's device: its resolved mount's
// (ResolvedMountOf). A worker's call; 0: not known.
using TDeviceFinder = std::function<std::uint64_t(const std::string& path)>;

// Shared by the launcher and one worker. Cancel, current and the progress
// counts are atomics because the hand-over does not block.
struct TReaderControl {
  std::atomic<bool> Cancel{false};
  std::atomic<std::int32_t> Current{0};
  // The device of entry Current, once the worker has found it (0 before):
  // what the launcher marks dead when it leaves the worker behind.
  std::atomic<std::uint64_t> Device{0};
  // Counts the worker's signs of progress: each entry begun and each check
  // of the stop request inside a read.
  std::atomic<std::uint64_t> Beats{0};
  // Set while the worker waits for another category's read on its device:
  // it is not stuck, however long it goes without a core or a beat.
  std::atomic<bool> WaitingForDevice{false};
  // The bytes read of the entry being read, and its size (0: not known or
  // not a read that counts them).
  TReadProgress Progress;
  // Guards the rest. The worker takes its entries from Pass one at a time
  // and gathers its values in Pending; the launcher takes both back when
  // it leaves the worker behind, so that a worker stuck in a read holds no
  // more than the entry it reads.
  std::mutex Mutex;
  std::shared_ptr<const TReaderPass> Pass;
  TReaderResume Resume;
  TReaderBatch Pending;
  std::int64_t PendingSince = 0;  // the clock when Pending was last handed over
  // Set at launch, read by the worker only: empty for a synchronous pass.
  std::shared_ptr<TReaderDevices> Devices;
  std::function<TDeviceFinder()> Finder;
};

inline constexpr std::int64_t kReaderHandOverIntervalMs = 1500;
// How long destroying the launcher waits for its cancelled workers in all.
inline constexpr std::int64_t kReaderCloseWaitMs = 1500;
// How long a worker may show no progress before its read counts as stuck
// is the file system's own silence (FsSilentAfter): far above a slow
// share's answer and the metadata layer's wait for a file that would block
// (1 s), short enough that the files behind a hung mount are read within
// seconds. A read that answers later than that is an answer still, but
// its pass has gone on without it.
// How long (a share of the stall bound) a read may show no progress before
// another category's read on the same device waits for it rather than
// risk a second stuck thread: a local read beats far more often.
inline constexpr std::int64_t kReaderQuietShare = 4;
// How often the GUI thread is woken to look for stalls while a pass runs.
inline constexpr std::int64_t kReaderWatchMs = 1000;
// Workers left behind by stuck reads that may exist at once, process-wide:
// each holds a thread and an open file for as long as its mount hangs.
inline constexpr std::size_t kMaxStuckReaders = 8;

// The stall watch's settings (tests shorten the interval and drive the
// clock); set before the first Start.
struct TReaderStallWatch {
  std::int64_t BoundMs = 0;  // 0: FsSilentAfter()
  std::int64_t IntervalMs = kReaderWatchMs;
  std::function<std::int64_t()> ClockMs;  // empty: std::chrono::steady_clock
};

// The queue between the workers and the GUI thread; a worker left behind
// keeps it alive after the launcher is gone.
struct TReaderChannel {
  std::mutex Mutex;
  std::condition_variable Ended;  // a worker's RunPass has returned
  std::deque<TReaderBatch> Queue;
  std::function<void()> Wake;
  bool Closed = false;  // the launcher is gone: nothing is queued or woken
};

class TFileListReaderThreads;

// A hold on the readers' hand-overs (TFileListReaderThreads::HoldHandOvers),
// released when it goes. Move-only; an empty one holds nothing.
class TReadingHold {
 public:
  TReadingHold() = default;
  ~TReadingHold() { Release(); }
  TReadingHold(TReadingHold&& other) noexcept : threads_(other.threads_) { other.threads_ = nullptr; }
  TReadingHold& operator=(TReadingHold&& other) noexcept {
    if (this != &other) {
      Release();
      threads_ = other.threads_;
      other.threads_ = nullptr;
    }
    return *this;
  }
  TReadingHold(const TReadingHold&) = delete;
  TReadingHold& operator=(const TReadingHold&) = delete;
  void Release();

 private:
  friend class TFileListReaderThreads;
  explicit TReadingHold(TFileListReaderThreads& threads) : threads_(&threads) {}
  TFileListReaderThreads* threads_ = nullptr;
};

class TFileListReaderThreads {
 public:
  // readers: called from the workers, so it must be safe to call from
  // several threads at once (the landed readers are). wake: called from a
  // worker after it queued a batch; must not block. clockMs: a steady clock
  // in milliseconds; empty: std::chrono::steady_clock.
  TFileListReaderThreads(TFileListModel& list, TFileListViewReaders& readers,
                         std::function<void()> wake, std::function<std::int64_t()> clockMs = {});
  ~TFileListReaderThreads();
  TFileListReaderThreads(const TFileListReaderThreads&) = delete;
  TFileListReaderThreads& operator=(const TFileListReaderThreads&) = delete;

  // GUI thread. Starts a worker over the pass; sets ReaderRunning and the
  // done and total counts. A category that already runs is refused (false):
  // the caller marks ReaderRequested instead.
  bool Start(TReaderPass pass);
  // GUI thread. Applies every queued batch (Deliver) and end (Finish),
  // then leaves behind the workers that stalled.
  void Drain();
  // GUI thread. While a hold lives (the window writes the list out in
  // slices, the loop turning between its measuring and its writing),
  // hand-overs wait in their queue: what is written is the list of one
  // moment. Holds nest; the last one's release wakes a Drain. A hold must
  // not outlive this object.
  TReadingHold HoldHandOvers();
  // GUI thread. The entries are in place again after a reorder: a Drain
  // turned away while they moved is woken again.
  void EntriesMoved();
  // GUI thread. Asks the category's worker to stop at the next entry (or
  // buffer of a long hash).
  void Cancel(TFileListViewReaderCategory category);
  bool Running(TFileListViewReaderCategory category) const;
  std::uint64_t NextPassId() { return ++lastPassId_; }

  // Workers left behind by a destroyed launcher that still run (process-wide).
  static std::size_t Abandoned();
  // Waits until no such worker runs; false when one still does at the end.
  static bool WaitForAbandoned(std::int64_t timeoutMs);

  TReaderStallWatch StallWatch;

  // The stall bound in force: StallWatch.BoundMs, else FsSilentAfter().
  std::int64_t StallBoundMs() const;

  // Devices (the mount table's, of where the files are) whose read was
  // left behind: the entries on them are not read again while this object
  // lives, unless the user adds an entry of theirs. One hung mount so
  // costs one wait, not one per file.
  bool HasDeadDevices() const;
  // A new adding of entries while devices are dead: its entries carry the
  // number returned (TReaderWorkEntry::AddedIn), and one of them on a dead
  // device makes its worker try that device again.
  std::uint32_t BeginAdding();
  // The mount table for the device of a path's resolved place (links
  // followed), asked by the worker at its pass's start; empty: the
  // process's (ResolvedMountOf). Tests give their own.
  std::function<TMountTable()> Mounts;

  // Called on the GUI thread after each applied hand-over (status and
  // repaint) and at a pass's end, once its worker is joined.
  std::function<void(TFileListViewReaderCategory category)> OnDelivered;
  std::function<void(TFileListViewReaderCategory category)> OnFinished;

  // The reading of one pass on the calling thread (synchronous reading).
  // emit receives each batch.
  static void RunPass(const TReaderPass& pass, TFileListViewReaders& readers,
                      const std::function<std::int64_t()>& clockMs,
                      const std::function<void(TReaderBatch&&)>& emit);
  // A worker's reading of the pass its control holds (control.Pass and
  // control.Resume); stops when the control gives the pass up.
  static void RunPass(TReaderControl& control, TFileListViewReaders& readers,
                      const std::function<std::int64_t()>& clockMs,
                      const std::function<void(TReaderBatch&&)>& emit);

 private:
  struct Worker {
    std::uint64_t PassId = 0;
    std::shared_ptr<const TReaderPass> Pass;
    std::shared_ptr<TReaderControl> Control;
    // A pass's thread is a pooled one: started from the window's thread on
    // a busy core, a thread of its own held that thread up to 10 ms a pass.
    TPooledThread Thread;
    // Set under the channel's mutex when the thread's pass has returned, or
    // when the thread was left behind (then its hand-overs are dropped).
    std::shared_ptr<bool> Ended;
    // The last work-list index handed over, the entries handed over, and
    // the entries left behind (their device does not answer).
    std::int32_t Delivered = -1;
    std::int32_t Finished = 0;
    std::vector<std::int32_t> Skipped;
    // The beat count last seen, and when it was seen to change.
    std::uint64_t SeenBeats = 0;
    std::int64_t SeenAt = 0;
  };
  void Launch(Worker& w, TReaderResume resume);
  void Deliver(TReaderBatch& batch);
  void Apply(TReaderBatch& batch);
  void Finish(const TReaderBatch& batch);
  void EndPass(TFileListViewReaderCategory category);
  void Supervise();
  // Hands over what a worker read but has not handed over yet because it
  // is in a long read.
  void TakePending(Worker& w, TFileListViewReaderCategory category);
  void LeaveBehind(TFileListViewReaderCategory category);
  void SetHeld(TFileListViewReaderCategory category, bool held);
  friend class TReadingHold;
  void ReleaseHandOvers();
  std::int64_t StallNow() const;
  void Watch();
  void SetWatching();

  TFileListModel& list_;
  TFileListViewReaders& readers_;
  std::function<std::int64_t()> clockMs_;
  std::uint64_t lastPassId_ = 0;
  std::array<Worker, kFileListViewReaderCategoryCount> workers_;
  std::shared_ptr<TReaderChannel> channel_;
  int holders_ = 0;  // the holds alive
  bool drainAfterMove_ = false;  // a Drain came while the entries moved
  std::shared_ptr<TReaderDevices> devices_ = std::make_shared<TReaderDevices>();
  // The watch thread; watching_: some worker runs.
  std::thread watch_;
  std::mutex watchMutex_;
  std::condition_variable watchChanged_;
  bool watching_ = false, watchStop_ = false;
};

}  // namespace qb
