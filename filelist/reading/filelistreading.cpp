#include "filelist/reading/filelistreading.h"

#include <algorithm>
#include <utility>

#include "core/filetypes.h"
#include "filelist/filelistsort.h"

namespace qb {

namespace {
constexpr std::size_t kReportingOrder[] = {
    flvReaderAudio,    flvReaderVideo,      flvReaderImage,  flvReaderText,
    flvReaderDocument, flvReaderAttributes, flvReaderVolume, flvReaderCheckSums};
}  // namespace

bool IsReadingOutDone(const TFileListModel& list) {
  for (const TFileListViewReaderState& s : list.ReaderStates())
    if (s.ReaderRunning || s.ReaderRequested) return false;
  return true;
}

TFileListViewReadingOutStatus GetReadingOutStatus(
    const TFileListModel& list,
    const std::array<std::string, kFileListViewReaderCategoryCount>& categoryNames) {
  TFileListViewReadingOutStatus status;
  for (std::size_t c : kReportingOrder) {
    const TFileListViewReaderState& s = list.ReaderStates()[c];
    if (!s.ReaderRunning) continue;
    TFileListViewReadingOutStatusInfoRec rec;
    rec.CategoryName = categoryNames[c];
    rec.DoneCount = s.ReaderDone + 1;
    rec.TotalCount = s.ReaderTotal;
    rec.Held = s.ReaderHeld;
    rec.Skipped = s.ReaderSkipped;
    rec.BytesDone = s.ReaderBytesDone;
    rec.BytesTotal = s.ReaderBytesTotal;
    status.FileCurrent += rec.DoneCount;
    status.FileCount += rec.TotalCount;
    status.Categories.push_back(std::move(rec));
  }
  return status;
}

TFileListViewReadingOutStatusInfoArray GetSkippedReading(
    const TFileListModel& list,
    const std::array<std::string, kFileListViewReaderCategoryCount>& categoryNames) {
  TFileListViewReadingOutStatusInfoArray skipped;
  for (std::size_t c : kReportingOrder) {
    const TFileListViewReaderState& s = list.ReaderStates()[c];
    if (s.ReaderSkipped <= 0) continue;
    TFileListViewReadingOutStatusInfoRec rec;
    rec.CategoryName = categoryNames[c];
    rec.Skipped = s.ReaderSkipped;
    skipped.push_back(std::move(rec));
  }
  return skipped;
}

std::array<std::string, kFileListViewReaderCategoryCount> ReaderCategoryNames(const TFileListViewStrRes& r) {
  return {r.StrAudioFiles, r.StrVideos,    r.StrTextFiles,  r.StrCheckSums,
          r.StrImages,     r.StrDocuments, r.StrAttributes, r.StrDataMedium};
}

bool NeedsSortAfterReading(TFileListViewColumnType column) {
  if (column == flvColNone) return false;
  return (ColumnCatalogueRow(column).Needs & ~static_cast<std::uint32_t>(flvReadFolder)) != 0;
}


// ---- The reading-out control ---------------------------------------------------------

namespace {

// The readers without a list of their own. They live as long as the
// process: a worker left behind by a close may still be reading with them.
TFileListViewReaders& DefaultReaders() {
  static auto* readers = new TFileListViewReaders;
  return *readers;
}

struct SlotAccess {
  TFileListViewInfoKind Kind;
  std::int32_t Marker;  // the index of an entry the category applies to but has no slot
  std::int32_t (TFileListModel::*Make)(const std::string&, std::int32_t);
};

SlotAccess AccessOf(TFileListViewReaderCategory category) {
  switch (category) {
    case flvReaderAudio: return {fikAudio, -2, &TFileListModel::MakeAudioInfo};
    case flvReaderVideo: return {fikVideo, -2, &TFileListModel::MakeVideoInfo};
    case flvReaderImage: return {fikImage, -2, &TFileListModel::MakeImageInfo};
    case flvReaderDocument:
      return {fikDocument, -2, &TFileListModel::MakeDocumentInfo};
    case flvReaderText: return {fikText, -1, &TFileListModel::MakeTextInfo};
    case flvReaderAttributes:
      return {fikAttribute, -1, &TFileListModel::MakeAttributeInfo};
    case flvReaderVolume:
    case flvReaderCheckSums: break;
  }
  return {fikVolume, -1, &TFileListModel::MakeVolumeInfo};
}

bool Considers(TFileListViewReaderCategory category, const TFileListViewItem& item) {
  switch (category) {
    case flvReaderAudio: return item.Category == fcAudio;
    case flvReaderVideo: return item.Category == fcVideo;
    case flvReaderImage: return item.Category == fcImage;
    case flvReaderDocument: return item.Category == fcDocument || item.Category == fcWebsite;
    default: return true;
  }
}

template <class Info>
bool DoneIn(const TFileListModel& list, std::int32_t k) {
  const Info* slot = list.Entries().InfoAt<Info>(k);
  return slot && slot->Done;
}

bool SlotDone(const TFileListModel& list, TFileListViewReaderCategory category, std::int32_t k) {
  switch (category) {
    case flvReaderAudio: return DoneIn<TFileListViewAudioInfo>(list, k);
    case flvReaderVideo: return DoneIn<TFileListViewVideoInfo>(list, k);
    case flvReaderImage: return DoneIn<TFileListViewImageInfo>(list, k);
    case flvReaderDocument: return DoneIn<TFileListViewDocumentInfo>(list, k);
    case flvReaderText: return DoneIn<TFileListViewTextInfo>(list, k);
    case flvReaderAttributes: return DoneIn<TFileListViewAttributeInfo>(list, k);
    case flvReaderVolume: return DoneIn<TFileListViewVolumeInfo>(list, k);
    case flvReaderCheckSums: break;
  }
  return true;
}

bool HasCheckSumSlot(const TFileListModel& list, const TFileListViewItem& item) {
  return list.Entries().InfoOf<TFileListViewCheckSumInfo>(item) != nullptr;
}

// What the slot of an entry lacks of the requested sums; an entry with no
// slot lacks them all. anyKnown: the slot holds some text.
std::uint8_t CheckSumNeed(const TFileListModel& list, const TFileListViewItem& item, std::uint8_t requested,
                          bool& anyKnown) {
  anyKnown = false;
  const TFileListViewCheckSumInfo* known = list.Entries().InfoOf<TFileListViewCheckSumInfo>(item);
  if (!known) return requested;
  std::uint8_t need = 0;
  for (std::size_t k = 0; k < known->size(); ++k) {
    if ((requested & (1u << k)) && (*known)[k].empty()) need = static_cast<std::uint8_t>(need | (1u << k));
    anyKnown = anyKnown || !(*known)[k].empty();
  }
  return need;
}

// The checksum positions (0..7) of the visible checksum columns.
std::uint8_t VisibleCheckSumMask(const TFileListModel& list) {
  std::uint8_t mask = 0;
  for (std::int32_t info : list.VisibleColumns()) {
    if (info < 0 || static_cast<std::size_t>(info) >= list.ColumnInfos().size()) continue;
    const TFileListViewColumnType t = list.ColumnInfos()[static_cast<std::size_t>(info)].ColumnType;
    if (t >= flvColCheckSumMD5 && t <= flvColCheckSumSHA2_512)
      mask = static_cast<std::uint8_t>(mask | (1u << (t - flvColCheckSumMD5)));
  }
  return mask;
}

// The list as the checksum walk sees it.
class TCheckSumListEntries final : public TCheckSumEntries {
 public:
  TCheckSumListEntries(const TFileListModel& list, std::uint8_t requested)
      : list_(list), requested_(requested) {}
  std::size_t Count() const override { return list_.Items().size(); }
  bool Waits(std::size_t index) const override {
    bool anyKnown = false;
    return CheckSumNeed(list_, list_.Items()[index], requested_, anyKnown) != 0;
  }
  std::size_t Band(std::size_t index) const override { return CheckSumBand(list_.Items()[index].Size); }

 private:
  const TFileListModel& list_;
  std::uint8_t requested_;
};

}  // namespace

TFileListReadingOut::TFileListReadingOut(TFileListModel& list, std::function<void()> wake,
                                         std::function<std::int64_t()> clockMs)
    : list_(list),
      readers_(list.Readers() ? list.Readers() : &DefaultReaders()),
      threads_(std::make_unique<TFileListReaderThreads>(list, *readers_, std::move(wake),
                                                        std::move(clockMs))),
      self_(std::make_shared<TFileListReadingOut*>(this)) {
  threads_->OnDelivered = [this](TFileListViewReaderCategory) {
    ReportReadingOutStatus();
    if (list_.Sink()) list_.Sink()->valuesRead();
  };
  threads_->OnFinished = [this](TFileListViewReaderCategory c) { PassFinished(c); };
  list_.SetReadingPort(this);
  AutoSort = [](TFileListModel& l) { qb::AutoSort(l); };
}

TFileListReadingOut::~TFileListReadingOut() {
  // Also a port that wraps this one (the window's) goes: it would reach
  // through to this object.
  list_.SetReadingPort(nullptr);
  // Cancels every worker and waits a bounded time for them before the list
  // can go; one held in the kernel is left behind, cut off from the list.
  threads_.reset();
}

void TFileListReadingOut::StartReadingAfterAdding() {
  // Adding files again (or a new search) is the user asking to try them:
  // a device held dead is tried again when it gets a new entry. Which
  // device that is only a worker can tell: the entries carry the adding.
  if (!threads_->HasDeadDevices()) {
    addedIn_.clear();
  } else if (!list_.RecentlyAdded().empty()) {
    const std::uint32_t adding = threads_->BeginAdding();
    for (std::int32_t k : list_.RecentlyAdded())
      if (const TFileListViewItem* item = list_.Entries().Find(k)) addedIn_[item->FullPath] = adding;
  }
  bool sorted = false;
  if (list_.Options().AutoSortColumn != flvColNone && AutoSort) {
    AutoSort(list_);
    sorted = true;
  }
  // The indexes are those the entries got when added, before that sort.
  list_.AnnounceAddingDone();
  // Without threads the collectors still run: the slot makers have read
  // the entries already, the checksums are computed here, and reading ends
  // through CheckReadingOutDone as with threads.
  const std::pair<TFileListViewReaderCategory, bool> order[] = {
      {flvReaderAudio, list_.ReadOut(flvReadAudio)},
      {flvReaderVideo, list_.ReadOut(flvReadVideo)},
      {flvReaderText, list_.ReadOut(flvReadText)},
      {flvReaderCheckSums, list_.ReadOut(flvReadCheckSums)},
      {flvReaderImage, list_.ReadOut(flvReadImage)},
      {flvReaderDocument, list_.ReadOut(flvReadDocument)},
      {flvReaderAttributes, list_.ReadOut(flvReadAttributes)},
      {flvReaderVolume, list_.ReadOut(flvReadVolume)}};
  ++deferDone_;
  for (const auto& [category, on] : order)
    if (on) Collect(category, sorted);
  if (--deferDone_ == 0 && donePending_) {
    donePending_ = false;
    CheckReadingOutDone();
  }
}

void TFileListReadingOut::DoneOrDefer() {
  if (deferDone_ > 0)
    donePending_ = true;
  else
    CheckReadingOutDone();
}

void TFileListReadingOut::ReadingAfterDeletion() {
  const bool empty = list_.Items().empty();
  if (empty) list_.EmptyList();
  if (empty) addedIn_.clear();
  for (std::int32_t c = 0; c < kFileListViewReaderCategoryCount; ++c) {
    auto& state = list_.MutableReaderState(c);
    if (empty) state.ReaderSkipped = 0;
    if (!state.ReaderRunning) continue;
    // Stopped at once rather than at the next hand-over: the same values
    // arrive, only sooner. ReaderRunning stays set until the pass's end.
    if (!empty) state.ReaderRestart = true;
    threads_->Cancel(static_cast<TFileListViewReaderCategory>(c));
  }
  if (OnDeletionDone) OnDeletionDone(list_.RemovedPaths());
  list_.ClearRemovedPaths();
}

void TFileListReadingOut::CheckReadingOutDone() {
  for (const TFileListViewReaderState& s : list_.ReaderStates())
    if (s.ReaderRunning) return;
  if (checkSums_.Walking()) return;  // a checksum pass is still being made
  if (AutoSort && NeedsSortAfterReading(list_.Options().AutoSortColumn)) AutoSort(list_);
  if (OnReadingOutDone) OnReadingOutDone();
  if (list_.Sink()) list_.Sink()->invalidate();
}

void TFileListReadingOut::ReportReadingOutStatus() {
  if (!OnReadingOutStatus) return;
  const TFileListViewReadingOutStatus status = GetReadingOutStatus(list_, ReaderCategoryNames(list_.StrRes()));
  if (status.Categories.empty() || status.FileCount <= 0) return;
  OnReadingOutStatus(status.FileCurrent, status.FileCount, status.Categories);
}

void TFileListReadingOut::PassFinished(TFileListViewReaderCategory category) {
  auto& state = list_.MutableReaderState(category);
  if (category == flvReaderCheckSums && checkSums_.More() && !state.ReaderRequested && !state.ReaderRestart) {
    CollectCheckSums(true, true);
    return;
  }
  if (state.ReaderRequested || state.ReaderRestart) {
    state.ReaderRestart = false;
    Collect(category, true);
  } else {
    CheckReadingOutDone();
  }
}

void TFileListReadingOut::Collect(TFileListViewReaderCategory category, bool fromStart) {
  if (category == flvReaderCheckSums) {
    CollectCheckSums(fromStart);
    return;
  }
  auto& state = list_.MutableReaderState(category);
  auto nothingToRead = [&] {
    state.ReaderRequested = false;
    DoneOrDefer();
  };
  if (list_.Items().empty()) return nothingToRead();
  if (state.ReaderRunning) {
    state.ReaderRequested = true;
    return;
  }
  const SlotAccess a = AccessOf(category);
  const std::size_t n = list_.Items().size();
  std::size_t start = n;
  if (fromStart) {
    start = 0;
  } else {
    // Only the trailing run after the last read entry: adding a few files
    // to a long list does not rescan it.
    for (std::size_t i = n; i-- > 0;) {
      const TFileListViewItem& item = list_.Items()[i];
      if (!Considers(category, item)) continue;
      const std::int32_t k = item.InfoIndex(a.Kind);
      if (k >= 0 && SlotDone(list_, category, k)) break;
      if (k == a.Marker || k >= 0) start = i;
    }
  }
  TReaderPass pass;
  pass.Category = category;
  pass.Epoch = list_.Entries().Epoch();
  // Entries on a dead device are skipped by the worker, which alone can
  // tell where a file is; it counts them.
  if (fromStart) state.ReaderSkipped = 0;
  for (std::size_t i = start; i < n; ++i) {
    if (!Considers(category, list_.Items()[i])) continue;
    const std::string& path = list_.Items()[i].FullPath;
    std::int32_t k = list_.Items()[i].InfoIndex(a.Kind);
    if (k == a.Marker) {
      // The maker reads at once without threads.
      k = (list_.*a.Make)(path, -1);
      list_.SetInfoIndex(static_cast<std::int32_t>(i), a.Kind, k);
    } else if (k >= 0 && !SlotDone(list_, category, k)) {
      if (!list_.Options().UseThreads) (list_.*a.Make)(path, k);
    } else {
      continue;
    }
    if (list_.Options().UseThreads) pass.WorkList.push_back({path, k, 0, {}, AddedIn(path)});
  }
  if (pass.WorkList.empty()) return nothingToRead();
  // A pass that starts answers every request made so far; keeping the flag
  // would only add a pass that finds nothing (or, for checksums of files
  // that cannot be read, one pass after another without end).
  state.ReaderRequested = false;
  StartPass(std::move(pass));
}

void TFileListReadingOut::NoCheckSumsToRead() {
  list_.MutableReaderState(flvReaderCheckSums).ReaderRequested = false;
  checkSums_.End();
  DoneOrDefer();
}

void TFileListReadingOut::CollectCheckSums(bool fromStart, bool continueRun) {
  auto& state = list_.MutableReaderState(flvReaderCheckSums);
  // A collect still walking is given up: the fresh one looks at them all.
  if (checkSums_.Walking()) {
    checkSums_.Abandon();
    fromStart = true;
    continueRun = false;
  }
  if (list_.Items().empty()) return NoCheckSumsToRead();
  if (state.ReaderRunning) {
    state.ReaderRequested = true;
    return;
  }
  // Entries that changed place end the run: a fresh one looks at them all.
  if (continueRun && !checkSums_.Continues(list_.Entries().PlaceEpoch())) {
    continueRun = false;
    fromStart = true;
  }
  // A fresh run (a request, a restart after a removal) counts from 0 what
  // it finds waiting, the entries an earlier run cut short left included:
  // that run's count on top would count them twice.
  if (!continueRun) checkSums_.End();
  const std::size_t n = list_.Items().size();
  std::size_t start = n;
  if (fromStart) {
    start = 0;
  } else {
    while (start > 0 && list_.Items()[start - 1].CheckSumInfoIndex() == -1) --start;
    if (start == n) return NoCheckSumsToRead();
  }
  const std::uint8_t requested = VisibleCheckSumMask(list_);
  if (requested == 0) return NoCheckSumsToRead();

  // Without threads everything is read here at once.
  const std::size_t limit =
      list_.Options().UseThreads ? std::max<std::size_t>(1, CheckSumPassEntries) : n;
  checkSums_.Begin(start, continueRun, n, requested, limit, list_.Entries().PlaceEpoch());
  // A run's next pass is made on a later turn: the turn that ends the last
  // one also takes its values and asks for their paint, and the pass made
  // and launched in it as well held the window longer.
  if (continueRun && Later && list_.Options().UseThreads) return ResumeCheckSumsLater();
  ResumeCheckSums();
}

// Reading goes on meanwhile: the list is not done. A walk given up before
// the turn comes finds another generation there.
void TFileListReadingOut::ResumeCheckSumsLater() {
  checkSums_.SetWalking(true);
  list_.MutableReaderState(flvReaderCheckSums).ReaderRequested = true;
  Later([self = std::weak_ptr<TFileListReadingOut*>(self_), generation = checkSums_.Generation()] {
    const auto alive = self.lock();
    if (alive && (*alive)->checkSums_.Generation() == generation) (*alive)->ResumeCheckSums();
  });
}

void TFileListReadingOut::ResumeCheckSums() {
  if (checkSums_.Walking()) {
    checkSums_.SetWalking(false);
    // Entries moved or gone, or other sums asked for: the walk so far
    // counts for nothing.
    if (checkSums_.WalkPlaces() != list_.Entries().PlaceEpoch() ||
        checkSums_.Requested() != VisibleCheckSumMask(list_) ||
        list_.Items().empty()) {
      CollectCheckSums(true);
      return;
    }
  }
  // Reading without threads is done in this turn anyway.
  std::size_t budget = Later && list_.Options().UseThreads ? std::max<std::size_t>(1, CheckSumSliceEntries)
                                                           : SIZE_MAX;
  if (!checkSums_.Walk(TCheckSumListEntries(list_, checkSums_.Requested()), budget))
    return ResumeCheckSumsLater();
  std::size_t waiting = 0;
  // The records come as the passes make them: made for the whole run at
  // once, a million entries' blocks held the window for a pass's turn.
  const TCheckSumRun::TPicks picked = checkSums_.Pick(waiting, list_.Entries().PlaceEpoch());
  MakeCheckSumPass(picked, waiting);
}

void TFileListReadingOut::MakeCheckSumPass(const TCheckSumRun::TPicks& picked, std::size_t waiting) {
  auto& state = list_.MutableReaderState(flvReaderCheckSums);
  const std::uint8_t requested = checkSums_.Requested();
  TReaderPass pass;
  pass.Category = flvReaderCheckSums;
  pass.Epoch = list_.Entries().Epoch();
  pass.WorkList.reserve(std::min(waiting, checkSums_.Limit()));
  // A pass continuing a run counts on from the run's earlier passes.
  const std::int32_t base = checkSums_.Done();
  pass.CountBase = base;
  pass.CountTotal = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, std::int64_t{base} + static_cast<std::int64_t>(waiting)));
  // The worker skips (and counts) the entries on a dead device.
  if (base == 0) state.ReaderSkipped = 0;
  // Smallest files first, in list order within a class.
  for (const std::vector<std::size_t>& band : picked) {
    for (std::size_t i : band) {
      const TFileListViewItem& item = list_.Items()[i];
      bool anyKnown = false;
      const std::uint8_t need = CheckSumNeed(list_, item, requested, anyKnown);
      // Given some other way while the walk went on over turns.
      if (need == 0) continue;
      const std::int32_t slot =
          HasCheckSumSlot(list_, item)
              ? item.CheckSumInfoIndex()
              : list_.SetInfo(static_cast<std::int32_t>(i), TFileListViewCheckSumInfo());
      // The whole slot is carried: the hand-over replaces it, and the texts
      // of hidden columns must survive that.
      pass.WorkList.push_back(
          {item.FullPath, slot, need,
           anyKnown ? std::make_shared<const TFileListViewCheckSumInfo>(
                          *list_.Entries().InfoAt<TFileListViewCheckSumInfo>(slot))
                    : nullptr,
           AddedIn(item.FullPath)});
    }
  }
  // Cut short: the run goes on after this pass's entries when it ends.
  checkSums_.Took(pass.WorkList.size(), waiting, pass.WorkList.size());
  if (pass.WorkList.empty()) {
    if (checkSums_.More()) return CollectCheckSums(true, true);
    return NoCheckSumsToRead();
  }
  if (!list_.Options().UseThreads) {
    // Computed here, one read per file, like the pass would.
    TFileListReaderThreads::RunPass(
        pass, *readers_, [] { return std::int64_t(0); }, [&](TReaderBatch&& b) {
          for (auto& [slot, sums] : b.CheckSums)
            if (auto* own = list_.EditInfoAt<TFileListViewCheckSumInfo>(slot))
              *own = std::move(sums);
        });
    return NoCheckSumsToRead();
  }
  state.ReaderRequested = false;
  StartPass(std::move(pass));
}

// Reported at once: the first hand-over can be far off (a long hash), and
// the status strip must show from the start.
void TFileListReadingOut::StartPass(TReaderPass pass) {
  if (threads_->Start(std::move(pass))) ReportReadingOutStatus();
}

void TFileListReadingOut::ReadFolderInfo() {
  // A turn of the loop below may switch the column again: the run under
  // way counts every folder it found.
  if (countingFolders_) return;
  std::vector<std::pair<std::int32_t, std::string>> folders;
  for (std::int32_t i = 0; i < list_.GetItemCount(); ++i) {
    const TFileListViewItem& item = list_.Items()[static_cast<std::size_t>(i)];
    if (item.Category == fcFolder && item.FolderInfoIndex() == -2) folders.emplace_back(i, item.FullPath);
  }
  if (folders.empty()) return;
  countingFolders_ = true;
  struct Done {
    bool& counting;
    ~Done() { counting = false; }
  } done{countingFolders_};
  TStrArray silent;
  // Each folder is walked on a worker while the loop turns (the run's window
  // with Cancel once it takes long), as when a folder is added.
  list_.AskWithTurn([&](const std::function<bool()>& turn) {
    for (const auto& [index, path] : folders) {
      TDirStatisticsAnswer counted = DirStatisticsAnswer(list_.FileSystem(), path, turn);
      if (counted.Cancelled) break;
      if (counted.Silent) silent.push_back(path);
      // A folder that cannot be counted keeps its marker and is tried again.
      if (!counted.Stats) continue;
      // The loop turned meanwhile: the entry is taken only where it was.
      if (index >= list_.GetItemCount()) continue;
      const TFileListViewItem& item = list_.Items()[static_cast<std::size_t>(index)];
      if (item.FullPath != path || item.FolderInfoIndex() != -2) continue;
      const TFileListViewDirStatistics& stats = *counted.Stats;
      const std::int32_t slot = list_.AddFolderInfo(stats.FileCountAll, stats.FileCountDirect, stats.FolderCountAll,
                                                    stats.FolderCountDirect, stats.Deepness);
      list_.ChangeEntry(index, [&](TFileListViewItem& it) {
        it.SetFolderInfoIndex(slot);
        it.Size = stats.TotalSize;
      });
    }
  });
  list_.TellNotResponding(silent);
}

void TFileListReadingOut::UpdateReadOutFromColumns() {
  std::uint32_t want = ReadOutRemembered;
  for (std::int32_t info : list_.VisibleColumns()) {
    if (info < 0 || static_cast<std::size_t>(info) >= list_.ColumnInfos().size()) continue;
    want |=
        ColumnCatalogueRow(list_.ColumnInfos()[static_cast<std::size_t>(info)].ColumnType).Needs;
  }
  for (TFileListViewReadOut bit : kFileListViewReadOuts) list_.SetReadOut(bit, (want & bit) != 0);
}

void TFileListReadingOut::ReadOutSwitchedOn(TFileListViewReadOut category, bool wasOn) {
  TFileListViewReaderCategory reader = flvReaderText;
  switch (category) {
    case flvReadFolder: ReadFolderInfo(); return;
    case flvReadVolume: Collect(flvReaderVolume, true); return;
    case flvReadText: reader = flvReaderText; break;
    case flvReadImage: reader = flvReaderImage; break;
    case flvReadAudio: reader = flvReaderAudio; break;
    case flvReadVideo: reader = flvReaderVideo; break;
    case flvReadDocument: reader = flvReaderDocument; break;
    case flvReadCheckSums: reader = flvReaderCheckSums; break;
    case flvReadAttributes: reader = flvReaderAttributes; break;
    default: return;
  }
  if (!wasOn) Collect(reader, true);
}

void TFileListReadingOut::StopAll() {
  checkSums_.Abandon();
  for (TFileListViewReadOut bit : kFileListViewReadOuts) list_.SetReadOut(bit, false);
  for (std::int32_t c = 0; c < kFileListViewReaderCategoryCount; ++c) {
    list_.MutableReaderState(c).ReaderRequested = false;
    threads_->Cancel(static_cast<TFileListViewReaderCategory>(c));
  }
}

}  // namespace qb
