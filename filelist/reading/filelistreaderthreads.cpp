#include "filelist/reading/filelistreaderthreads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <exception>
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

}  // namespace

void TFileListReaderThreads::RunPass(const TReaderPass& pass, TFileListViewReaders& readers,
                                     TReaderControl& control,
                                     const std::function<std::int64_t()>& clockMs,
                                     const std::function<void(TReaderBatch&&)>& emit) {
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
  const StopRequestScope stopScope(&control.Cancel);
  std::int64_t last = clockMs();
  for (std::int32_t i = 0; i < total; ++i) {
    if (control.Cancel.load(std::memory_order_relaxed)) break;
    control.Current.store(i, std::memory_order_relaxed);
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
    if (left > 0) {
      std::lock_guard<std::mutex> count(LeftBehind().Mutex);
      LeftBehind().Count += left;
    }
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
  w.PassId = pass.PassId;
  w.CountBase = pass.CountBase;
  w.CountTotal = pass.CountTotal;
  w.Control = std::make_shared<TReaderControl>();
  w.Ended = std::make_shared<bool>(false);
  state.ReaderRunning = true;
  state.ReaderDone = pass.CountBase;
  state.ReaderTotal = pass.CountTotal > 0 ? pass.CountTotal : static_cast<std::int32_t>(pass.WorkList.size());
  // The thread holds only what it shares with no one or through the
  // channel: it may outlive this object.
  w.Thread = std::thread([channel = channel_, control = w.Control, ended = w.Ended, readers = &readers_,
                          clock = clockMs_, p = std::move(pass)]() {
    try {
      RunPass(p, *readers, *control, clock, [&channel](TReaderBatch&& b) {
        // Woken under the lock: once the launcher has closed the channel,
        // nothing reaches the list or its window.
        std::lock_guard<std::mutex> lock(channel->Mutex);
        if (channel->Closed) return;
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
  return true;
}

void TFileListReaderThreads::Cancel(TFileListViewReaderCategory category) {
  auto& w = workers_[static_cast<std::size_t>(category)];
  if (w.Control) w.Control->Cancel.store(true);
}

bool TFileListReaderThreads::Running(TFileListViewReaderCategory category) const {
  return workers_[static_cast<std::size_t>(category)].Thread.joinable();
}

void TFileListReaderThreads::Drain() {
  // Entries in the middle of a reorder are read by no one: the batches
  // wait for a later turn of the loop.
  if (list_.Entries().Moving()) {
    if (channel_->Wake) channel_->Wake();
    return;
  }
  std::deque<TReaderBatch> batches;
  {
    std::lock_guard<std::mutex> lock(channel_->Mutex);
    batches.swap(channel_->Queue);
  }
  for (auto& b : batches) {
    if (b.Finished)
      Finish(b);
    else
      Deliver(b);
  }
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
  CopyInto(b.Texts, list_);
  CopyInto(b.Audios, list_);
  CopyInto(b.Images, list_);
  CopyInto(b.Videos, list_);
  CopyInto(b.Documents, list_);
  CopyInto(b.Attributes, list_);
  CopyInto(b.Volumes, list_);
  for (auto& [slot, sums] : b.CheckSums)
    if (auto* own = list_.EditInfoAt<TFileListViewCheckSumInfo>(slot)) *own = std::move(sums);
  if (state.ReaderRestart) Cancel(b.Category);
  state.ReaderDone = w.CountBase + b.Current;
  state.ReaderTotal = w.CountTotal > 0 ? w.CountTotal : b.Total;
  if (OnDelivered) OnDelivered(b.Category);
}

void TFileListReaderThreads::Finish(const TReaderBatch& b) {
  const auto c = static_cast<std::size_t>(b.Category);
  auto& w = workers_[c];
  if (b.PassId != w.PassId) return;
  if (w.Thread.joinable()) w.Thread.join();  // the worker returns right after queuing this
  w.Control.reset();
  w.Ended.reset();
  w.PassId = 0;
  list_.MutableReaderState(c).ReaderRunning = false;
  if (OnFinished) OnFinished(b.Category);
}

}  // namespace qb
