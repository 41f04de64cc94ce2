#include "filelist/reading/filelistreaderthreads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "core/fsanswer.h"
#include "core/mounttable.h"
#include "core/stoprequest.h"

namespace qb {

bool TReaderBatch::Empty() const {
  return Texts.empty() && Audios.empty() && Images.empty() && Videos.empty() &&
         Documents.empty() && Attributes.empty() && Volumes.empty() && CheckSums.empty() && Skipped.empty();
}

namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A reader that throws leaves the defaults of the slot it was filling, as
// a read that failed: its cells stay empty.
template <typename Slot, typename Read>
Slot ReadOne(Read&& read) {
  Slot slot;
  try {
    read(slot);
  } catch (...) {
    slot = Slot();
    if constexpr (requires { slot.ReadFailed; }) slot.ReadFailed = true;
  }
  return slot;
}

// Adds the slot the read filled, unless the pass was cancelled meanwhile:
// the reads inside stop at the cancel too, so the values may be those of a
// part of the file.
template <typename Slot, typename Read>
void AddRead(std::vector<std::pair<std::int32_t, Slot>>& out, std::int32_t slot,
             const TReaderControl& control, Read&& read) {
  Slot values = ReadOne<Slot>(read);
  if (control.Cancel.load(std::memory_order_relaxed)) return;
  out.emplace_back(slot, std::move(values));
}

void ReadEntry(TFileListViewReaderCategory category, const TReaderWorkEntry& entry,
               TFileListViewReaders& readers, const TReaderControl& control, TReaderBatch& batch) {
  const std::string& p = entry.Path;
  const std::int32_t slot = entry.Slot;
  switch (category) {
    case flvReaderText:
      AddRead(batch.Texts, slot, control, [&](auto& s) { readers.ReadText(p, s); });
      break;
    case flvReaderAudio:
      AddRead(batch.Audios, slot, control, [&](auto& s) {
        ResetSlot(s, p);
        readers.ReadAudio(p, s);
      });
      break;
    case flvReaderImage:
      AddRead(batch.Images, slot, control, [&](auto& s) { readers.ReadImage(p, s); });
      break;
    case flvReaderVideo:
      AddRead(batch.Videos, slot, control, [&](auto& s) { readers.ReadVideo(p, s); });
      break;
    case flvReaderDocument:
      AddRead(batch.Documents, slot, control, [&](auto& s) { readers.ReadDocument(p, s); });
      break;
    case flvReaderAttributes:
      AddRead(batch.Attributes, slot, control, [&](auto& s) { readers.ReadAttributes(p, s); });
      break;
    case flvReaderVolume:
      AddRead(batch.Volumes, slot, control, [&](auto& s) { readers.ReadVolume(p, s); });
      break;
    case flvReaderCheckSums: {
      TFileListViewCheckSumInfo sums = entry.KnownSums ? *entry.KnownSums : TFileListViewCheckSumInfo{};
      std::vector<std::int32_t> codes;
      std::vector<std::size_t> positions;
      for (std::size_t k = 0; k < sums.size(); ++k) {
        if (!(entry.CheckSumMask & (1u << k))) continue;
        codes.push_back(kFileListViewCheckSumHashTypes[k]);
        positions.push_back(k);
      }
      // One read of the file feeds every requested code; a reader that
      // throws leaves the sums unread.
      std::vector<std::string> texts;
      try {
        texts = readers.ReadCheckSums(p, codes);
      } catch (...) {
        texts.clear();
      }
      if (control.Cancel.load(std::memory_order_relaxed)) return;  // never a partial entry
      texts.resize(positions.size());
      for (std::size_t j = 0; j < positions.size(); ++j) sums[positions[j]] = std::move(texts[j]);
      batch.CheckSums.emplace_back(entry.Slot, std::move(sums));
      break;
    }
  }
}

// Moves the values of from behind those of to.
template <typename T>
void MoveBehind(std::vector<T>& to, std::vector<T>& from) {
  if (to.empty()) {
    to.swap(from);
    return;
  }
  for (T& x : from) to.push_back(std::move(x));
  from.clear();
}

void MoveBehind(TReaderBatch& to, TReaderBatch& from) {
  MoveBehind(to.Texts, from.Texts);
  MoveBehind(to.Audios, from.Audios);
  MoveBehind(to.Images, from.Images);
  MoveBehind(to.Videos, from.Videos);
  MoveBehind(to.Documents, from.Documents);
  MoveBehind(to.Attributes, from.Attributes);
  MoveBehind(to.Volumes, from.Volumes);
  MoveBehind(to.CheckSums, from.CheckSums);
  MoveBehind(to.Skipped, from.Skipped);
}

// A batch's pass and place, without values.
TReaderBatch HeadOf(const TReaderBatch& b) {
  TReaderBatch head;
  head.Category = b.Category;
  head.PassId = b.PassId;
  head.Epoch = b.Epoch;
  head.Total = b.Total;
  head.Current = b.Current;
  return head;
}

// The entries a batch holds values of.
std::int32_t EntriesIn(const TReaderBatch& b) {
  return static_cast<std::int32_t>(b.Texts.size() + b.Audios.size() + b.Images.size() + b.Videos.size() +
                                   b.Documents.size() + b.Attributes.size() + b.Volumes.size() +
                                   b.CheckSums.size());
}

bool Holds(const std::vector<std::uint64_t>& devices, std::uint64_t device) {
  return std::find(devices.begin(), devices.end(), device) != devices.end();
}

std::vector<TReaderDevices::DeadDevice>::iterator FindDead(TReaderDevices& d, std::uint64_t device) {
  return std::find_if(d.Dead.begin(), d.Dead.end(),
                      [device](const TReaderDevices::DeadDevice& x) { return x.Device == device; });
}

// Real time, as the reads it compares are: a share of the file system's
// silence.
std::int64_t QuietMs() { return FsSilentAfter().count() / kReaderQuietShare; }

enum class TDeviceTurn { Read, Skip, Stop };

// The stop checks a read makes before its first read call, at most: the
// metadata file layer checks once per buffer and once more just before it
// reads. More beats than that, or bytes counted, show the device answered.
constexpr std::uint64_t kBeatsBeforeFirstRead = 2;

bool MovedOn(const TReaderDevices::Read& r, std::uint64_t beats) {
  return beats - r.StartBeats > kBeatsBeforeFirstRead ||
         r.Control->Progress.Done.load(std::memory_order_relaxed) > 0;
}

// Before a read on device: waits while another category's read there has
// shown no progress for QuietMs(), or is the first on a device no read
// has finished or moved on on yet (two categories meeting a hung mount at
// once; a read may beat before it blocks), so that a hung device holds one
// thread, not one per category, while a long hash on a disk does not hold
// the disk's other categories. Skip: the device was left behind, and the
// entry is no newer than that (addedIn).
TDeviceTurn EnterDevice(TReaderControl& control, std::size_t own, std::uint64_t device, std::uint32_t addedIn) {
  TReaderDevices& d = *control.Devices;
  std::unique_lock<std::mutex> lock(d.Mutex);
  const std::int64_t quietMs = QuietMs();
  struct Waiting {
    std::atomic<bool>& flag;
    ~Waiting() { flag.store(false); }
  } waiting{control.WaitingForDevice};
  for (;;) {
    if (const auto dead = FindDead(d, device); dead != d.Dead.end()) {
      if (addedIn <= dead->DiedIn) return TDeviceTurn::Skip;
      // The user added a file of it since: it is tried again, as new.
      d.Dead.erase(dead);
      d.Answered.erase(std::remove(d.Answered.begin(), d.Answered.end(), device), d.Answered.end());
    }
    const std::int64_t now = SteadyMs();
    bool wait = false;
    for (std::size_t c = 0; c < d.Reads.size(); ++c) {
      TReaderDevices::Read& r = d.Reads[c];
      if (c == own || r.Control == nullptr || r.Device != device) continue;
      const std::uint64_t beats = r.Control->Beats.load(std::memory_order_relaxed);
      if (beats != r.SeenBeats) {
        r.SeenBeats = beats;
        r.SeenAt = now;
      }
      if (!Holds(d.Answered, device) && MovedOn(r, beats)) d.Answered.push_back(device);
      wait = wait || !Holds(d.Answered, device) || now - r.SeenAt >= quietMs;
    }
    if (!wait) {
      const std::uint64_t beats = control.Beats.load(std::memory_order_relaxed);
      d.Reads[own] = {device, &control, beats, now, beats};
      return TDeviceTurn::Read;
    }
    if (control.Cancel.load()) return TDeviceTurn::Stop;
    control.Beats.fetch_add(1, std::memory_order_relaxed);  // waiting is not stuck
    // Also once woken and not yet on a core: a loaded machine may keep it
    // off one past the launcher's look, which saw no beat and left it
    // behind beside the read it waited for.
    control.WaitingForDevice.store(true);
    d.Changed.wait_for(lock, std::chrono::milliseconds(50));
  }
}

void LeaveDevice(TReaderControl& control, std::size_t own) {
  TReaderDevices& d = *control.Devices;
  {
    std::lock_guard<std::mutex> lock(d.Mutex);
    TReaderDevices::Read& r = d.Reads[own];
    // A worker left behind may return after another took its place.
    if (r.Control != &control) return;
    if (!Holds(d.Answered, r.Device)) d.Answered.push_back(r.Device);
    r = TReaderDevices::Read();
  }
  d.Changed.notify_all();
}

}  // namespace

void TFileListReaderThreads::RunPass(const TReaderPass& pass, TFileListViewReaders& readers,
                                     const std::function<std::int64_t()>& clockMs,
                                     const std::function<void(TReaderBatch&&)>& emit) {
  TReaderControl control;
  // Not owned: the pass outlives this call.
  control.Pass = std::shared_ptr<const TReaderPass>(std::shared_ptr<const TReaderPass>(), &pass);
  RunPass(control, readers, clockMs, emit);
}

void TFileListReaderThreads::RunPass(TReaderControl& control, TFileListViewReaders& readers,
                                     const std::function<std::int64_t()>& clockMs,
                                     const std::function<void(TReaderBatch&&)>& emit) {
  TReaderBatch head;
  std::int32_t first = 0;
  {
    std::lock_guard<std::mutex> lock(control.Mutex);
    if (!control.Pass) return;
    head.Category = control.Pass->Category;
    head.PassId = control.Pass->PassId;
    head.Epoch = control.Pass->Epoch;
    head.Total = static_cast<std::int32_t>(control.Pass->WorkList.size());
    first = std::max(control.Resume.First, 0);
    control.Pending = head;
    control.PendingSince = clockMs();
  }
  const TFileListViewReaderCategory category = head.Category;
  const auto own = static_cast<std::size_t>(category);
  // Reads inside the readers see the cancel flag too, so a file that never
  // ends holds the pass (and a closing window) for a chunk, not for hours.
  const StopRequestScope stopScope(&control.Cancel, &control.Beats, &control.Progress);
  // Where each file is, found here, never by the GUI thread.
  const TDeviceFinder deviceOf = control.Devices && control.Finder ? control.Finder() : TDeviceFinder();
  for (std::int32_t i = first; i < head.Total; ++i) {
    TReaderWorkEntry entry;
    {
      std::lock_guard<std::mutex> lock(control.Mutex);
      if (!control.Pass || control.Cancel.load(std::memory_order_relaxed)) break;
      if (std::binary_search(control.Resume.Skip.begin(), control.Resume.Skip.end(), i)) continue;
      entry = control.Pass->WorkList[static_cast<std::size_t>(i)];
    }
    control.Device.store(0, std::memory_order_relaxed);
    control.Current.store(i, std::memory_order_relaxed);
    control.Beats.fetch_add(1, std::memory_order_relaxed);
    control.Progress.Total.store(0, std::memory_order_relaxed);
    control.Progress.Done.store(0, std::memory_order_relaxed);
    TReaderBatch one;
    // A local lstat or two (the links of the path): it does not hang.
    const std::uint64_t device = deviceOf ? deviceOf(entry.Path) : 0;
    control.Device.store(device, std::memory_order_relaxed);
    const TDeviceTurn turn = device != 0 ? EnterDevice(control, own, device, entry.AddedIn) : TDeviceTurn::Read;
    if (turn == TDeviceTurn::Stop) break;
    if (turn == TDeviceTurn::Skip) {
      one.Skipped.push_back(i);
    } else {
      // Out even when the read throws (out of memory): the control it
      // names may be gone before another worker looks at it.
      struct Leave {
        TReaderControl& control;
        std::size_t own;
        bool entered;
        ~Leave() {
          if (entered) LeaveDevice(control, own);
        }
      } leave{control, own, device != 0};
      ReadEntry(category, entry, readers, control, one);
    }
    TReaderBatch out;
    {
      std::lock_guard<std::mutex> lock(control.Mutex);
      // Left behind meanwhile: what it read goes nowhere.
      if (!control.Pass) break;
      MoveBehind(control.Pending, one);
      control.Pending.Current = i;
      if ((i % 2 == 1 || category == flvReaderCheckSums) &&
          clockMs() - control.PendingSince > kReaderHandOverIntervalMs) {
        out = std::move(control.Pending);
        control.Pending = HeadOf(out);
        control.PendingSince = clockMs();
      }
    }
    if (out.Total > 0) emit(std::move(out));
  }
  TReaderBatch last;
  {
    std::lock_guard<std::mutex> lock(control.Mutex);
    last = std::move(control.Pending);
    control.Pending = TReaderBatch();
  }
  if (!last.Empty()) emit(std::move(last));
  TReaderBatch end = head;
  end.Current = control.Current.load(std::memory_order_relaxed);
  end.Finished = true;
  emit(std::move(end));
}

namespace {

// Workers left behind that still run, for the program's end and for tests.
struct AbandonedWorkers {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::size_t Count = 0;
};
// Never destroyed: a worker left behind may end during the program's exit.
AbandonedWorkers& LeftBehind() {
  static auto* workers = new AbandonedWorkers;
  return *workers;
}

// Counts n more workers left behind; bounded: refused when that would pass
// kMaxStuckReaders (a close is not bounded: the process ends soon after).
bool CountLeftBehind(std::size_t n, bool bounded) {
  std::lock_guard<std::mutex> lock(LeftBehind().Mutex);
  if (bounded && LeftBehind().Count + n > kMaxStuckReaders) return false;
  LeftBehind().Count += n;
  return true;
}

}  // namespace

TFileListReaderThreads::TFileListReaderThreads(TFileListModel& list, TFileListViewReaders& readers,
                                               std::function<void()> wake,
                                               std::function<std::int64_t()> clockMs)
    : list_(list),
      readers_(readers),
      clockMs_(clockMs ? std::move(clockMs) : std::function<std::int64_t()>(SteadyMs)),
      channel_(std::make_shared<TReaderChannel>()) {
  channel_->Wake = std::move(wake);
}

TFileListReaderThreads::~TFileListReaderThreads() {
  {
    std::lock_guard<std::mutex> lock(watchMutex_);
    watchStop_ = true;
    watchChanged_.notify_all();
  }
  if (watch_.joinable()) watch_.join();
  for (auto& w : workers_)
    if (w.Control) w.Control->Cancel.store(true);
  // A cancelled worker ends within a buffer of its read; one stuck in the
  // kernel must not hold the window's close (and the process) for good.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReaderCloseWaitMs);
  std::size_t left = 0;
  {
    std::unique_lock<std::mutex> lock(channel_->Mutex);
    channel_->Ended.wait_until(lock, deadline, [&] {
      for (auto& w : workers_)
        if (w.Thread.joinable() && !*w.Ended) return false;
      return true;
    });
    // From here on a worker queues and wakes nothing.
    channel_->Closed = true;
    channel_->Queue.clear();
    for (auto& w : workers_)
      if (w.Thread.joinable() && !*w.Ended) ++left;
    if (left > 0) CountLeftBehind(left, false);
    for (auto& w : workers_) {
      if (!w.Thread.joinable() || *w.Ended) continue;
      *w.Ended = true;  // counted as abandoned: its end takes it off the count
      w.Thread.detach();
    }
  }
  for (auto& w : workers_)
    if (w.Thread.joinable()) w.Thread.join();
}

std::size_t TFileListReaderThreads::Abandoned() {
  std::lock_guard<std::mutex> lock(LeftBehind().Mutex);
  return LeftBehind().Count;
}

bool TFileListReaderThreads::WaitForAbandoned(std::int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(LeftBehind().Mutex);
  return LeftBehind().Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [] { return LeftBehind().Count == 0; });
}

bool TFileListReaderThreads::Start(TReaderPass pass) {
  auto& w = workers_[static_cast<std::size_t>(pass.Category)];
  if (w.Thread.joinable()) return false;
  auto& state = list_.MutableReaderState(pass.Category);
  if (pass.PassId == 0) pass.PassId = NextPassId();
  state.ReaderRunning = true;
  state.ReaderDone = pass.CountBase;
  state.ReaderTotal = pass.CountTotal > 0 ? pass.CountTotal : static_cast<std::int32_t>(pass.WorkList.size());
  w.PassId = pass.PassId;
  w.Pass = std::make_shared<const TReaderPass>(std::move(pass));
  w.Delivered = -1;
  w.Finished = 0;
  w.Skipped.clear();
  Launch(w, {});
  return true;
}

void TFileListReaderThreads::Launch(Worker& w, TReaderResume resume) {
  w.Control = std::make_shared<TReaderControl>();
  w.Control->Pass = w.Pass;
  w.Control->Resume = std::move(resume);
  w.Control->Devices = devices_;
  // The table is read by the worker: it is a file too.
  w.Control->Finder = [mounts = Mounts]() -> TDeviceFinder {
    if (!mounts) return [](const std::string& path) { return ResolvedMountOf(path).Device; };
    // A local file's scope is its resolved path; a file on a mount that may
    // go silent has that mount's point: the given table tells the device of
    // either (and resolves a run of paths in one folder at one lstat each).
    return [table = mounts()](const std::string& path) { return table.DeviceOf(ResolvedSilenceScopeOf(path)); };
  };
  w.Ended = std::make_shared<bool>(false);
  w.SeenBeats = 0;
  w.SeenAt = StallNow();
  // The thread holds only what it shares with no one or through the
  // channel and its control: it may outlive this object.
  w.Thread = TPooledThread([channel = channel_, control = w.Control, ended = w.Ended, readers = &readers_,
                            clock = clockMs_]() {
    try {
      RunPass(*control, *readers, clock, [&channel, &ended](TReaderBatch&& b) {
        // Woken under the lock: once the launcher has closed the channel,
        // or left this worker behind, nothing reaches the list or its window.
        std::lock_guard<std::mutex> lock(channel->Mutex);
        if (channel->Closed || *ended) return;
        channel->Queue.push_back(std::move(b));
        try {
          if (channel->Wake) channel->Wake();
        } catch (...) {
        }
      });
    } catch (...) {
      // The pass ends without its Finish only if queuing itself failed
      // (out of memory); the launcher's destructor still ends the wait.
    }
    bool abandoned = false;
    {
      std::lock_guard<std::mutex> lock(channel->Mutex);
      abandoned = *ended;
      *ended = true;
      channel->Ended.notify_all();
    }
    if (abandoned) {
      std::lock_guard<std::mutex> lock(LeftBehind().Mutex);
      --LeftBehind().Count;
      LeftBehind().Changed.notify_all();
    }
  });
  SetWatching();
}

std::int64_t TFileListReaderThreads::StallNow() const {
  return StallWatch.ClockMs ? StallWatch.ClockMs() : SteadyMs();
}

void TFileListReaderThreads::SetWatching() {
  bool any = false;
  for (const auto& w : workers_) any = any || w.Thread.joinable();
  std::lock_guard<std::mutex> lock(watchMutex_);
  watching_ = any;
  if (any && !watch_.joinable()) watch_ = std::thread([this] { Watch(); });
  watchChanged_.notify_all();
}

// The watch thread: while a worker runs, the GUI thread is woken now and
// then, so that Drain looks for stalls when no hand-over comes.
void TFileListReaderThreads::Watch() {
  MarkBackgroundThread("qb-readwatch");
  std::unique_lock<std::mutex> lock(watchMutex_);
  while (!watchStop_) {
    if (!watching_) {
      watchChanged_.wait(lock, [this] { return watchStop_ || watching_; });
      continue;
    }
    if (watchChanged_.wait_for(lock, std::chrono::milliseconds(std::max<std::int64_t>(1, StallWatch.IntervalMs)),
                               [this] { return watchStop_ || !watching_; }))
      continue;
    lock.unlock();
    {
      std::lock_guard<std::mutex> channelLock(channel_->Mutex);
      try {
        if (!channel_->Closed && channel_->Wake) channel_->Wake();
      } catch (...) {
      }
    }
    lock.lock();
  }
}

void TFileListReaderThreads::Cancel(TFileListViewReaderCategory category) {
  auto& w = workers_[static_cast<std::size_t>(category)];
  if (w.Control) w.Control->Cancel.store(true);
}

bool TFileListReaderThreads::Running(TFileListViewReaderCategory category) const {
  return workers_[static_cast<std::size_t>(category)].Thread.joinable();
}

void TReadingHold::Release() {
  if (!threads_) return;
  TFileListReaderThreads* threads = threads_;
  threads_ = nullptr;
  threads->ReleaseHandOvers();
}

TReadingHold TFileListReaderThreads::HoldHandOvers() {
  ++holders_;
  return TReadingHold(*this);
}

void TFileListReaderThreads::ReleaseHandOvers() {
  if (--holders_ == 0 && channel_->Wake) channel_->Wake();
}

void TFileListReaderThreads::EntriesMoved() {
  if (!drainAfterMove_) return;
  drainAfterMove_ = false;
  if (channel_->Wake) channel_->Wake();
}

void TFileListReaderThreads::Drain() {
  if (holders_ > 0) return;
  // Entries in the middle of a reorder are read by no one: the batches
  // wait for its end (EntriesMoved). Woken again at once, the loop would
  // spin through the whole move, taking a busy core from the mover.
  if (list_.Entries().Moving()) {
    drainAfterMove_ = true;
    return;
  }
  std::deque<TReaderBatch> batches;
  {
    // A worker holds the lock only to queue, but one that loses its core
    // meanwhile would hold the window: the batches wait for the next turn.
    std::unique_lock<std::mutex> lock(channel_->Mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
      if (channel_->Wake) channel_->Wake();
      return;
    }
    batches.swap(channel_->Queue);
  }
  for (auto& b : batches) {
    if (b.Finished)
      Finish(b);
    else
      Deliver(b);
  }
  Supervise();
}

void TFileListReaderThreads::Supervise() {
  const std::int64_t now = StallNow();
  // Every worker is judged on one look before any is left behind: leaving
  // one lets go of those waiting for its device, and one let go but not yet
  // beating would be taken for stuck since the look before (seconds ago
  // when the loop did not turn).
  std::array<bool, kFileListViewReaderCategoryCount> stuck{};
  for (std::size_t c = 0; c < workers_.size(); ++c) {
    auto& w = workers_[c];
    if (!w.Thread.joinable()) continue;
    const std::uint64_t beats = w.Control->Beats.load(std::memory_order_relaxed);
    if (beats != w.SeenBeats || w.Control->WaitingForDevice.load()) {
      w.SeenBeats = beats;
      w.SeenAt = now;
      SetHeld(static_cast<TFileListViewReaderCategory>(c), false);
    } else {
      stuck[c] = now - w.SeenAt > StallBoundMs();
    }
  }
  for (std::size_t c = 0; c < workers_.size(); ++c) {
    auto& w = workers_[c];
    const auto category = static_cast<TFileListViewReaderCategory>(c);
    if (stuck[c])
      LeaveBehind(category);
    else if (w.Thread.joinable())
      TakePending(w, category);
  }
}

void TFileListReaderThreads::TakePending(Worker& w, TFileListViewReaderCategory category) {
  TReaderBatch taken;
  {
    // The worker holds it only between two entries, but one that loses its
    // core there would hold the window: what it has waits for a later turn.
    std::unique_lock<std::mutex> lock(w.Control->Mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    if (!w.Control->Pass || w.Control->Pending.Total == 0 ||
        clockMs_() - w.Control->PendingSince <= kReaderHandOverIntervalMs)
      return;
    if (!w.Control->Pending.Empty()) {
      taken = std::move(w.Control->Pending);
      w.Control->Pending = HeadOf(taken);
      w.Control->PendingSince = clockMs_();
    }
  }
  auto& state = list_.MutableReaderState(category);
  const std::int64_t total = w.Control->Progress.Total.load(std::memory_order_relaxed);
  const std::int64_t done = total > 0 ? w.Control->Progress.Done.load(std::memory_order_relaxed) : 0;
  const bool moved = done != state.ReaderBytesDone || total != state.ReaderBytesTotal;
  state.ReaderBytesDone = done;
  state.ReaderBytesTotal = total;
  if (!taken.Empty())
    Deliver(taken);
  else if (moved && OnDelivered)
    OnDelivered(category);
}

void TFileListReaderThreads::SetHeld(TFileListViewReaderCategory category, bool held) {
  auto& state = list_.MutableReaderState(category);
  if (state.ReaderHeld == held) return;
  state.ReaderHeld = held;
  if (OnDelivered) OnDelivered(category);
}

std::int64_t TFileListReaderThreads::StallBoundMs() const {
  return StallWatch.BoundMs > 0 ? StallWatch.BoundMs : FsSilentAfter().count();
}

bool TFileListReaderThreads::HasDeadDevices() const {
  std::lock_guard<std::mutex> lock(devices_->Mutex);
  return !devices_->Dead.empty();
}

std::uint32_t TFileListReaderThreads::BeginAdding() {
  std::lock_guard<std::mutex> lock(devices_->Mutex);
  return ++devices_->Adding;
}

void TFileListReaderThreads::LeaveBehind(TFileListViewReaderCategory category) {
  const auto c = static_cast<std::size_t>(category);
  auto& w = workers_[c];
  std::deque<TReaderBatch> late;
  std::int32_t stuck = -1;
  std::uint64_t device = 0;
  bool full = false;
  // A pass whose rows are gone (a removal, an emptied list) has nothing
  // left to wait for: it ends even at the bound, or its halt would stay.
  const bool stopped = w.Control->Cancel.load() || w.Pass->Epoch != list_.Entries().Epoch() ||
                       list_.Items().empty();
  {
    // Both or neither: a worker holds either lock only between two reads,
    // and one that lost its core there is looked at again at a later turn
    // rather than waited for. It never holds both, so taking them in this
    // order waits for nothing.
    std::unique_lock<std::mutex> channelLock(channel_->Mutex, std::try_to_lock);
    if (!channelLock.owns_lock()) return;
    std::unique_lock<std::mutex> controlLock(w.Control->Mutex, std::try_to_lock);
    if (!controlLock.owns_lock()) return;
    // A worker whose pass has returned meanwhile ends through its Finish.
    if (*w.Ended) return;
    for (const TReaderBatch& b : channel_->Queue)
      if (b.Category == category && b.PassId == w.PassId && b.Finished) return;
    full = !CountLeftBehind(1, !stopped);
    if (!full) {
      *w.Ended = true;  // from here on its hand-overs are dropped; its end takes it off the count
      stuck = w.Control->Current.load(std::memory_order_relaxed);
      device = w.Control->Device.load(std::memory_order_relaxed);
      // What it handed over since this turn's Drain still counts.
      for (auto it = channel_->Queue.begin(); it != channel_->Queue.end();) {
        if (it->Category != category) {
          ++it;
          continue;
        }
        late.push_back(std::move(*it));
        it = channel_->Queue.erase(it);
      }
      // It gives up the pass and the values it read before the stuck one:
      // a read that may never return keeps no more than its own entry.
      late.push_back(std::move(w.Control->Pending));
      w.Control->Pending = TReaderBatch();
      w.Control->Pass.reset();
      w.Control->Resume = TReaderResume();
    }
  }
  if (full) {
    SetHeld(category, true);
    return;
  }
  w.Thread.detach();
  w.Control->Cancel.store(true);  // should its read ever return, it stops there
  for (TReaderBatch& b : late)
    if (b.Total > 0) Deliver(b);
  SetHeld(category, false);
  // No other read waits for it any more: once its device is marked dead
  // (or its rows are gone), also after the user asks for that device again.
  auto release = [&](std::uint64_t dead) {
    {
      std::lock_guard<std::mutex> lock(devices_->Mutex);
      if (dead != 0 && FindDead(*devices_, dead) == devices_->Dead.end())
        devices_->Dead.push_back({dead, devices_->Adding});
      TReaderDevices::Read& r = devices_->Reads[c];
      if (r.Control == w.Control.get()) r = TReaderDevices::Read();
    }
    devices_->Changed.notify_all();
  };
  if (stopped) {
    release(0);
    EndPass(category);
    return;
  }
  // The stuck entry stays unread, and so does every later one on its
  // device (the device the worker found for it; none when it had not yet):
  // the workers skip them as they meet them, for a hung mount holds each
  // read of it.
  release(device);
  std::vector<std::int32_t> left;
  if (stuck > w.Delivered) left.push_back(stuck);
  std::vector<std::int32_t> skipped;
  std::set_union(w.Skipped.begin(), w.Skipped.end(), left.begin(), left.end(), std::back_inserter(skipped));
  const auto newly = static_cast<std::int32_t>(skipped.size() - w.Skipped.size());
  w.Skipped = std::move(skipped);
  w.Finished += newly;
  auto& state = list_.MutableReaderState(c);
  state.ReaderSkipped += newly;
  state.ReaderBytesDone = state.ReaderBytesTotal = 0;
  // Entries it read but had not handed over yet are read again.
  Launch(w, {w.Delivered + 1, w.Skipped});
  if (OnDelivered) OnDelivered(category);
}

namespace {
template <typename Slot>
void CopyInto(std::vector<std::pair<std::int32_t, Slot>>& results, TFileListModel& list) {
  for (auto& [slot, values] : results) {
    // A slot past the records was removed with its entries; drop the value.
    Slot* own = list.EditInfoAt<Slot>(slot);
    if (!own) continue;
    values.Done = true;
    *own = std::move(values);
  }
}
}  // namespace

void TFileListReaderThreads::Apply(TReaderBatch& b) {
  CopyInto(b.Texts, list_);
  CopyInto(b.Audios, list_);
  CopyInto(b.Images, list_);
  CopyInto(b.Videos, list_);
  CopyInto(b.Documents, list_);
  CopyInto(b.Attributes, list_);
  CopyInto(b.Volumes, list_);
  for (auto& [slot, sums] : b.CheckSums)
    if (auto* own = list_.EditInfoAt<TFileListViewCheckSumInfo>(slot)) *own = std::move(sums);
}

void TFileListReaderThreads::Deliver(TReaderBatch& b) {
  const auto c = static_cast<std::size_t>(b.Category);
  auto& w = workers_[c];
  if (b.PassId != w.PassId) return;
  auto& state = list_.MutableReaderState(c);
  if (b.Epoch != list_.Entries().Epoch() || list_.Items().empty()) {
    // The list was emptied (and perhaps refilled) since the pass began:
    // its values belong to entries that are gone.
    Cancel(b.Category);
    return;
  }
  Apply(b);
  // A batch without values tells no place: it may come before any entry.
  if (!b.Empty()) w.Delivered = std::max(w.Delivered, b.Current);
  w.Finished += EntriesIn(b);
  if (!b.Skipped.empty()) {
    // A worker that met a device left behind by another category.
    std::sort(b.Skipped.begin(), b.Skipped.end());
    std::vector<std::int32_t> skipped;
    std::set_union(w.Skipped.begin(), w.Skipped.end(), b.Skipped.begin(), b.Skipped.end(),
                   std::back_inserter(skipped));
    const auto newly = static_cast<std::int32_t>(skipped.size() - w.Skipped.size());
    w.Skipped = std::move(skipped);
    w.Finished += newly;
    state.ReaderSkipped += newly;
  }
  if (state.ReaderRestart) Cancel(b.Category);
  // Counted, not the last index: entries left behind and a pass resumed
  // after them would make an index run ahead of what is done. Done + 1 is
  // what the status shows, as for a pass that just began.
  state.ReaderDone = w.Pass->CountBase + std::max(w.Finished - 1, 0);
  state.ReaderTotal = w.Pass->CountTotal > 0 ? w.Pass->CountTotal : b.Total;
  if (OnDelivered) OnDelivered(b.Category);
}

void TFileListReaderThreads::Finish(const TReaderBatch& b) {
  const auto c = static_cast<std::size_t>(b.Category);
  auto& w = workers_[c];
  if (b.PassId != w.PassId) return;
  // The worker returns right after queuing this, but on a busy machine it
  // may wait seconds for a core to do so: the window does not wait with
  // it. What it still touches it shares through the channel.
  if (w.Thread.joinable()) w.Thread.detach();
  EndPass(b.Category);
}

void TFileListReaderThreads::EndPass(TFileListViewReaderCategory category) {
  auto& w = workers_[static_cast<std::size_t>(category)];
  w.Control.reset();
  w.Ended.reset();
  w.Pass.reset();
  w.PassId = 0;
  w.Finished = 0;
  w.Skipped.clear();
  SetWatching();
  auto& state = list_.MutableReaderState(category);
  state.ReaderRunning = false;
  state.ReaderHeld = false;
  state.ReaderBytesDone = state.ReaderBytesTotal = 0;
  if (OnFinished) OnFinished(category);
}

}  // namespace qb
