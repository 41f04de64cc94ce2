#include "filelist/filelistreaderthreads.h"

#include <chrono>
#include <exception>
#include <utility>

#include "core/stoprequest.h"
#include "metadata/hash/filehash.h"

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
      // One read of the file feeds every requested code.
      std::vector<std::string> texts = GetFileHashes(p, codes, &control.Cancel);
      if (control.Cancel.load(std::memory_order_relaxed)) return;  // never a partial entry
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

TFileListReaderThreads::TFileListReaderThreads(TFileListModel& list, TFileListViewReaders& readers,
                                               std::function<void()> wake,
                                               std::function<std::int64_t()> clockMs)
    : list_(list),
      readers_(readers),
      wake_(std::move(wake)),
      clockMs_(clockMs ? std::move(clockMs) : std::function<std::int64_t()>(SteadyMs)) {}

TFileListReaderThreads::~TFileListReaderThreads() {
  for (auto& w : workers_)
    if (w.Control) w.Control->Cancel.store(true);
  for (auto& w : workers_)
    if (w.Thread.joinable()) w.Thread.join();
}

bool TFileListReaderThreads::Start(TReaderPass pass) {
  auto& w = workers_[static_cast<std::size_t>(pass.Category)];
  if (w.Thread.joinable()) return false;
  auto& state = list_.ReaderStates[static_cast<std::size_t>(pass.Category)];
  if (pass.PassId == 0) pass.PassId = NextPassId();
  w.PassId = pass.PassId;
  w.CountBase = pass.CountBase;
  w.CountTotal = pass.CountTotal;
  w.Control = std::make_shared<TReaderControl>();
  state.ReaderRunning = true;
  state.ReaderDone = pass.CountBase;
  state.ReaderTotal = pass.CountTotal > 0 ? pass.CountTotal : static_cast<std::int32_t>(pass.WorkList.size());
  w.Thread = std::thread([this, control = w.Control, p = std::move(pass)]() {
    try {
      RunPass(p, readers_, *control, clockMs_, [this](TReaderBatch&& b) {
        {
          std::lock_guard<std::mutex> lock(queueMutex_);
          queue_.push_back(std::move(b));
        }
        try {
          if (wake_) wake_();
        } catch (...) {
        }
      });
    } catch (...) {
      // The pass ends without its Finish only if queuing itself failed
      // (out of memory); the launcher's destructor still joins.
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
    if (wake_) wake_();
    return;
  }
  std::deque<TReaderBatch> batches;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    batches.swap(queue_);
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
void CopyInto(std::vector<std::pair<std::int32_t, Slot>>& results, TFileListEntries& entries) {
  for (auto& [slot, values] : results) {
    // A slot past the records was removed with its entries; drop the value.
    Slot* own = entries.EditInfoAt<Slot>(slot);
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
  auto& state = list_.ReaderStates[c];
  if (b.Epoch != list_.Entries().Epoch() || list_.Items().empty()) {
    // The list was emptied (and perhaps refilled) since the pass began:
    // its values belong to entries that are gone.
    Cancel(b.Category);
    return;
  }
  CopyInto(b.Texts, list_.Entries());
  CopyInto(b.Audios, list_.Entries());
  CopyInto(b.Images, list_.Entries());
  CopyInto(b.Videos, list_.Entries());
  CopyInto(b.Documents, list_.Entries());
  CopyInto(b.Attributes, list_.Entries());
  CopyInto(b.Volumes, list_.Entries());
  for (auto& [slot, sums] : b.CheckSums)
    if (auto* own = list_.Entries().EditInfoAt<TFileListViewCheckSumInfo>(slot)) *own = std::move(sums);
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
  w.PassId = 0;
  list_.ReaderStates[c].ReaderRunning = false;
  if (OnFinished) OnFinished(b.Category);
}

}  // namespace qb
