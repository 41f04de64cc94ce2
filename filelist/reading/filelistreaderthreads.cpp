#include "filelist/reading/filelistreaderthreads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/stoprequest.h"

namespace qb {

bool TReaderBatch::Empty() const {
  return Texts.empty() && Audios.empty() && Images.empty() && Videos.empty() &&
         Documents.empty() && Attributes.empty() && Volumes.empty() && CheckSums.empty();
}

namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A reader that throws leaves the defaults of the slot it was filling.
template <typename Slot, typename Read>
Slot ReadOne(Read&& read) {
  Slot slot;
  try {
    read(slot);
  } catch (...) {
    slot = Slot();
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

// The readers of a file that cannot be read: what an entry left behind
// with a read that does not return gets, the same as a reader that fails.
class TFailingReaders final : public TFileListViewReaders {
 public:
  [[noreturn]] static void Fail() { throw std::runtime_error("left behind"); }
  void ReadText(const std::string&, TFileListViewTextInfo&) override { Fail(); }
  void ReadAudio(const std::string&, TFileListViewAudioInfo&) override { Fail(); }
  void ReadImage(const std::string&, TFileListViewImageInfo&) override { Fail(); }
  void ReadVideo(const std::string&, TFileListViewVideoInfo&) override { Fail(); }
  void ReadDocument(const std::string&, TFileListViewDocumentInfo&) override { Fail(); }
  void ReadAttributes(const std::string&, TFileListViewAttributeInfo&) override { Fail(); }
  void ReadVolume(const std::string&, TFileListViewVolumeInfo&) override { Fail(); }
  std::vector<std::string> ReadCheckSums(const std::string&, const std::vector<std::int32_t>&) override {
    Fail();
  }
};

}  // namespace

void TFileListReaderThreads::RunPass(const TReaderPass& pass, TFileListViewReaders& readers,
                                     TReaderControl& control,
                                     const std::function<std::int64_t()>& clockMs,
                                     const std::function<void(TReaderBatch&&)>& emit,
                                     const TReaderResume& resume) {
  const auto total = static_cast<std::int32_t>(pass.WorkList.size());
  auto fresh = [&] {
    TReaderBatch b;
    b.Category = pass.Category;
    b.PassId = pass.PassId;
    b.Epoch = pass.Epoch;
    b.Total = total;
    return b;
  };
  TReaderBatch batch = fresh();
  // Reads inside the readers see the cancel flag too, so a file that never
  // ends holds the pass (and a closing window) for a chunk, not for hours.
  const StopRequestScope stopScope(&control.Cancel, &control.Beats);
  std::int64_t last = clockMs();
  for (std::int32_t i = std::max(resume.First, 0); i < total; ++i) {
    if (control.Cancel.load(std::memory_order_relaxed)) break;
    if (std::binary_search(resume.Skip.begin(), resume.Skip.end(), i)) continue;
    control.Current.store(i, std::memory_order_relaxed);
    control.Beats.fetch_add(1, std::memory_order_relaxed);
    ReadEntry(pass.Category, pass.WorkList[static_cast<std::size_t>(i)], readers, control, batch);
    batch.Current = i;
    if ((i % 2 == 1 || pass.Category == flvReaderCheckSums) &&
        clockMs() - last > kReaderHandOverIntervalMs) {
      emit(std::move(batch));
      batch = fresh();
      batch.Current = i;
      last = clockMs();
    }
  }
  if (!batch.Empty()) emit(std::move(batch));
  TReaderBatch end = fresh();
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
  w.Skipped.clear();
  Launch(w, {});
  return true;
}

void TFileListReaderThreads::Launch(Worker& w, TReaderResume resume) {
  w.Control = std::make_shared<TReaderControl>();
  w.Ended = std::make_shared<bool>(false);
  w.SeenBeats = 0;
  w.SeenAt = StallNow();
  // The thread holds only what it shares with no one or through the
  // channel: it may outlive this object.
  w.Thread = std::thread([channel = channel_, control = w.Control, ended = w.Ended, readers = &readers_,
                          clock = clockMs_, pass = w.Pass, r = std::move(resume)]() {
    try {
      RunPass(*pass, *readers, *control, clock, [&channel, &ended](TReaderBatch&& b) {
        // Woken under the lock: once the launcher has closed the channel,
        // or left this worker behind, nothing reaches the list or its window.
        std::lock_guard<std::mutex> lock(channel->Mutex);
        if (channel->Closed || *ended) return;
        channel->Queue.push_back(std::move(b));
        try {
          if (channel->Wake) channel->Wake();
        } catch (...) {
        }
      }, r);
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

void TFileListReaderThreads::HoldHandOvers(bool hold) {
  if (held_ == hold) return;
  held_ = hold;
  if (!held_ && channel_->Wake) channel_->Wake();
}

void TFileListReaderThreads::Drain() {
  if (held_) return;
  // Entries in the middle of a reorder are read by no one: the batches
  // wait for a later turn of the loop.
  if (list_.Entries().Moving()) {
    if (channel_->Wake) channel_->Wake();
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
  for (std::size_t c = 0; c < workers_.size(); ++c) {
    auto& w = workers_[c];
    if (!w.Thread.joinable()) continue;
    const std::uint64_t beats = w.Control->Beats.load(std::memory_order_relaxed);
    if (beats != w.SeenBeats) {
      w.SeenBeats = beats;
      w.SeenAt = now;
      SetHeld(static_cast<TFileListViewReaderCategory>(c), false);
    } else if (now - w.SeenAt > StallWatch.BoundMs) {
      LeaveBehind(static_cast<TFileListViewReaderCategory>(c));
    }
  }
}

void TFileListReaderThreads::SetHeld(TFileListViewReaderCategory category, bool held) {
  auto& state = list_.MutableReaderState(category);
  if (state.ReaderHeld == held) return;
  state.ReaderHeld = held;
  if (OnDelivered) OnDelivered(category);
}

void TFileListReaderThreads::LeaveBehind(TFileListViewReaderCategory category) {
  const auto c = static_cast<std::size_t>(category);
  auto& w = workers_[c];
  std::deque<TReaderBatch> late;
  std::int32_t stuck = -1;
  bool full = false;
  {
    std::lock_guard<std::mutex> lock(channel_->Mutex);
    // A worker whose pass has returned meanwhile ends through its Finish.
    if (*w.Ended) return;
    for (const TReaderBatch& b : channel_->Queue)
      if (b.Category == category && b.PassId == w.PassId && b.Finished) return;
    full = !CountLeftBehind(1, true);
    if (!full) {
      *w.Ended = true;  // from here on its hand-overs are dropped; its end takes it off the count
      stuck = w.Control->Current.load(std::memory_order_relaxed);
      // What it handed over since this turn's Drain still counts.
      for (auto it = channel_->Queue.begin(); it != channel_->Queue.end();) {
        if (it->Category != category) {
          ++it;
          continue;
        }
        late.push_back(std::move(*it));
        it = channel_->Queue.erase(it);
      }
    }
  }
  if (full) {
    SetHeld(category, true);
    return;
  }
  w.Thread.detach();
  for (TReaderBatch& b : late) Deliver(b);
  SetHeld(category, false);
  const bool stopped = w.Control->Cancel.load() || w.Pass->Epoch != list_.Entries().Epoch() ||
                       list_.Items().empty();
  w.Control->Cancel.store(true);  // should its read ever return, it stops there
  if (stopped) {
    EndPass(category);
    return;
  }
  if (stuck > w.Delivered) {
    TReaderBatch unreadable;
    unreadable.Category = category;
    TFailingReaders failing;
    TReaderControl reading;
    ReadEntry(category, w.Pass->WorkList[static_cast<std::size_t>(stuck)], failing, reading, unreadable);
    Apply(unreadable);
    w.Skipped.insert(std::upper_bound(w.Skipped.begin(), w.Skipped.end(), stuck), stuck);
  }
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
  w.Delivered = std::max(w.Delivered, b.Current);
  if (state.ReaderRestart) Cancel(b.Category);
  state.ReaderDone = w.Pass->CountBase + b.Current;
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
  w.Skipped.clear();
  SetWatching();
  auto& state = list_.MutableReaderState(category);
  state.ReaderRunning = false;
  state.ReaderHeld = false;
  if (OnFinished) OnFinished(category);
}

}  // namespace qb
