// The list's entry store: the entries, their information records, the
// duplicate index, the search folders the entries name, the epoch and the
// rows of the filter view. Only its members change it, and each keeps what
// must hold between the parts:
// - an entry's path facts (where the name starts, length, level) are read
//   from its FullPath (TFileListViewItem::SetPath);
// - an entry's info index is a marker (< 0) or names an existing record;
// - the duplicate index knows every path at its current place;
// - the epoch rises whenever records go, so a reader pass begun before
//   delivers nothing;
// - the filter rows name existing entries;
// - the totals (Totals()) are those of every entry as it stands.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/basic.h"
#include "filelist/duplicateindex.h"
#include "filelist/filelistitems.h"
#include "platform/allocator.h"

namespace qb {

// Seconds summed exactly, in 64 fractional bits: the same total whatever the
// order values were added and taken away in, so a total kept across changes
// equals a fresh sum.
class TExactSeconds {
 public:
  void Add(double seconds) { Move(seconds, +1); }
  void Remove(double seconds) { Move(seconds, -1); }
  double Value() const;
  friend bool operator==(const TExactSeconds& a, const TExactSeconds& b) {
    return a.whole_ == b.whole_ && a.fraction_ == b.fraction_;
  }

 private:
  void Move(double seconds, int sign);
  std::int64_t whole_ = 0;
  std::uint64_t fraction_ = 0;
};

// The sums of the info line over every entry.
struct TFileListTotals {
  std::int64_t Size = 0, Lines = 0, Chars = 0, Words = 0;
  TExactSeconds Duration;  // audio and video
  friend bool operator==(const TFileListTotals& a, const TFileListTotals& b) {
    return a.Size == b.Size && a.Lines == b.Lines && a.Chars == b.Chars && a.Words == b.Words &&
           a.Duration == b.Duration;
  }
};

namespace freeaside_detail {
// Runs free on a detached thread; a test puts its own in its place to see
// what is freed aside.
extern void (*StartThread)(std::function<void()> free);
// Between two steps of a release (ReleaseRecords): asks for what was freed
// to be sorted (SortFreedAside) and lets the thread sleep a moment. A test
// counts them.
extern void (*Step)();
}  // namespace freeaside_detail

// Asked from a releasing thread after each step and at its end. The blocks
// it gave back belong to the allocator of the window's thread, which made
// them, and glibc sorts a thread's own only (SortFreedBlocks): the window
// sorts them in turns of its own. Null: nobody is asked, and the window's
// next allocations sort them, ten thousand at a time each (making a dialog
// after a million were freed took over a second on a busy machine). The
// list's window sets it; it must be safe to call from any thread.
extern std::atomic<void (*)()> SortFreedAside;

// The records whose own blocks are given back between two steps: the
// blocks they free (a path, an index block, a sum or two each) stay below
// what one sort takes.
inline constexpr std::size_t kFreeStepRecords = kSortedPerCall / 3;

// Gives back what each record of records owns (its strings and blocks),
// freeaside_detail::Step after every kFreeStepRecords of them; the array's
// own blocks stay.
template <class Array>
void ReleaseRecords(Array& records) {
  std::size_t n = 0;
  for (auto& r : records) {
    r = typename Array::value_type();
    if (++n % kFreeStepRecords == 0) freeaside_detail::Step();
  }
}

// Frees what owned holds: on a thread of its own when large (a million
// strings or records freed on the window's thread held it for a third of
// a second), here otherwise or when no thread is to be had. What it holds
// must point at nothing that outlives the call. A T with ReleaseInSteps()
// gives back its records that way first, so that the blocks freed are
// sorted as they go, a few thousand at a time (SortFreedAside), and the
// thread holds the allocator's lock for short moments only.
template <class T>
void FreeAside(std::unique_ptr<T> owned, bool large) {
  if (!owned || !large) return;
  try {
    freeaside_detail::StartThread([gone = std::shared_ptr<T>(std::move(owned))]() mutable {
      if constexpr (requires(T& t) { t.ReleaseInSteps(); }) gone->ReleaseInSteps();
      gone.reset();
      if (void (*sort)() = SortFreedAside.load()) sort();
    });
  } catch (...) {
  }
}

class TFileListEntries {
 public:
  // ---- Reading ---------------------------------------------------------------
  const TFileListViewItems& Items() const { return items_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Null outside the list.
  const TFileListViewItem* Find(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < items_.size()
               ? &items_[static_cast<std::size_t>(index)]
               : nullptr;
  }
  // The records of one category, e.g. Infos<TFileListViewImageInfo>().
  template <class Info>
  const TSegmentedArray<Info>& Infos() const {
    return std::get<TSegmentedArray<Info>>(infos_);
  }
  // The record at slot; null outside.
  template <class Info>
  const Info* InfoAt(std::int32_t slot) const {
    const auto& a = Infos<Info>();
    return slot >= 0 && static_cast<std::size_t>(slot) < a.size() ? &a[static_cast<std::size_t>(slot)]
                                                                   : nullptr;
  }
  // The entry's record of one category; null when it has none (-1 not
  // applicable, -2 not read yet).
  template <class Info>
  const Info* InfoOf(const TFileListViewItem& item) const {
    return InfoAt<Info>(item.InfoIndex(KindOf<Info>()));
  }
  std::uint64_t Epoch() const { return epoch_; }
  // Rises whenever entries change place (reordered, removed, cleared): an
  // index kept across it may name another entry. Appending leaves it.
  std::uint64_t PlaceEpoch() const { return placeEpoch_; }
  bool Contains(std::string_view path) const { return duplicates_.Contains(path, items_); }
  void PrefetchPath(std::string_view path) const { duplicates_.Prefetch(path); }
  const TFileListDuplicateIndex& Duplicates() const { return duplicates_; }
  const TStrArray& BaseDirs() const { return baseDirs_; }
  // The entries the filter view shows, in row order.
  const TIntArray& FilteredIndexes() const { return filtered_; }
  // Kept as the entries change: at a million entries a fresh sum is a
  // wait the window notices.
  const TFileListTotals& Totals() const {
    Settle();
    return totals_;
  }

  // ---- A reader on another thread ----------------------------------------------
  // While a job on another thread reads the list (the window's loop asleep
  // meanwhile), every change here first calls stop, which returns once the
  // job has ended, and forgets it: a reader hand-over or an added entry
  // ends the job before it changes what the job reads. The totals are
  // settled now, so that reading them changes nothing until then. Called
  // on the list's thread; null forgets stop.
  void SetReaderAside(std::function<void()> stop) {
    Settle();
    readerAside_ = std::move(stop);
  }

  // ---- Entries -----------------------------------------------------------------
  // A new entry at the end with its path set and known to the duplicate
  // index; the caller fills the other fields (not the path). The reference
  // lasts until entries are reordered or removed: appending moves none.
  TFileListViewItem& AppendPath(std::string path);
  // A made entry at the end. Its path facts are read again from FullPath
  // and an info index that names no record becomes -1. Returns its index.
  std::int32_t Append(TFileListViewItem item);
  void Reserve(std::size_t count) {
    EndReaderAside();
    items_.reserve(count);
  }
  // Changes fields of one entry. A changed path has its facts read again
  // and the duplicate index follows; an info index that names no record
  // becomes -1. False outside the list.
  bool Change(std::int32_t index, const std::function<void(TFileListViewItem&)>& change);
  // Changes the same fields of every entry, as Change does.
  void ChangeEach(const std::function<void(TFileListViewItem&)>& change);
  // order[newPlace] is the entry's old index: a permutation of all entries
  // (anything else is refused with false). In place, cycle by cycle; the
  // duplicate index follows. step, when given, is called after every few
  // thousand moves with the count so far, so that a long list's reorder
  // can let the window's loop turn; until Reorder returns the entries are
  // in no order (Moving()), and nothing may read or change them.
  // The duplicate index's renumbering calls step too.
  // newPosition, when given, receives each entry's new index by old index;
  // when it comes filled it must be InverseOrder(order), made beforehand
  // (on another thread: at a million entries its fresh pages are a wait
  // of their own).
  bool Reorder(const std::vector<std::int32_t>& order,
               const std::function<void(std::size_t moved)>& step = nullptr,
               std::vector<std::int32_t>* newPosition = nullptr);
  // Reorder in three steps, for records moved on another thread while the
  // list's thread sleeps in its loop: BeginMove and EndMove there, Move
  // between them on any thread (it touches the records and the duplicate
  // index only). BeginMove refuses what Reorder refuses; newPosition is
  // made there unless it comes filled, as with Reorder. From BeginMove to
  // EndMove the entries are Moving(): nothing may read or change them.
  bool BeginMove(const std::vector<std::int32_t>& order, std::vector<std::int32_t>& newPosition);
  void Move(const std::vector<std::int32_t>& order, const std::vector<std::int32_t>& newPosition,
            const std::function<void(std::size_t moved)>& step = nullptr);
  void EndMove();
  // Each index's place in order (newPosition[order[k]] == k); empty when
  // order is not a permutation of 0 .. size - 1. Reads nothing else: any
  // thread may call it.
  static std::vector<std::int32_t> InverseOrder(const std::vector<std::int32_t>& order);
  bool Moving() const { return moving_; }
  // Removes the entries for which remove(index, item) holds; the others
  // keep their order.
  void RemoveIf(const std::function<bool(std::int32_t index, const TFileListViewItem& item)>& remove);
  // Everything emptied and its memory freed (a list of
  // kFreeOffThreadEntries or more on a thread of its own, FreeAside); the
  // epoch rises. With takenItems (empty), the records are handed over
  // whole instead, for a removal that reports their paths.
  void Clear(TFileListViewItems* takenItems = nullptr);
  static constexpr std::size_t kFreeOffThreadEntries = 65536;
  // The index of folder among BaseDirs, added when new.
  std::int32_t InternBaseDir(const std::string& folder);

  // ---- Information records -------------------------------------------------------
  // A new record, not yet named by an entry; returns its slot. Counts
  // nothing, so that an entry from AppendPath may still be filled after.
  template <class Info>
  std::int32_t AddInfo(Info info = Info()) {
    EndReaderAside();
    auto& a = std::get<TSegmentedArray<Info>>(infos_);
    a.push_back(std::move(info));
    return static_cast<std::int32_t>(a.size() - 1);
  }
  template <class Info>
  void ReserveInfos(std::size_t extra) {
    EndReaderAside();
    auto& a = std::get<TSegmentedArray<Info>>(infos_);
    a.reserve(a.size() + extra);
  }
  // The record at slot to write; null outside (a reader's value for a
  // record removed since is dropped). The write must be done before the
  // next call of a member.
  template <class Info>
  Info* EditInfoAt(std::int32_t slot) {
    EndReaderAside();
    Settle();
    auto& a = std::get<TSegmentedArray<Info>>(infos_);
    if (slot < 0 || static_cast<std::size_t>(slot) >= a.size()) return nullptr;
    if constexpr (kCounted<Info>) {
      // Its share leaves the totals now and comes back as written.
      AddShare(a[static_cast<std::size_t>(slot)], -NamedBy(KindOf<Info>(), slot));
      editedKind_ = KindOf<Info>();
      editedSlot_ = slot;
    }
    return &a[static_cast<std::size_t>(slot)];
  }
  // Points the entry's index of kind at slot: a marker (< 0) or an
  // existing record. False (nothing changed) otherwise.
  bool SetInfoIndex(std::int32_t entry, TFileListViewInfoKind kind, std::int32_t slot);
  // Stores info as the entry's record of its category, in the record the
  // entry names or a new one. Returns the slot, -1 outside the list.
  template <class Info>
  std::int32_t SetInfo(std::int32_t entry, Info info) {
    const TFileListViewItem* item = Find(entry);
    if (!item) return -1;
    if (Info* own = EditInfoAt<Info>(item->InfoIndex(KindOf<Info>()))) {
      *own = std::move(info);
      return item->InfoIndex(KindOf<Info>());
    }
    const std::int32_t slot = AddInfo<Info>(std::move(info));
    SetInfoIndex(entry, KindOf<Info>(), slot);
    return slot;
  }

  // ---- The filter view ---------------------------------------------------------
  // Indexes outside the list are dropped.
  void SetFilteredIndexes(TIntArray rows);

  template <class Info>
  static constexpr TFileListViewInfoKind KindOf();

 private:
  void EndReaderAside() {
    // A change in the middle of a move would scramble the records.
    assert(!moving_);
    if (readerAside_) [[unlikely]] StopReaderAside();
  }
  void StopReaderAside();
  std::size_t InfoCount(TFileListViewInfoKind kind) const;
  void DropStaleInfoIndexes(TFileListViewItem& item) const;

  // The records the totals sum.
  template <class Info>
  static constexpr bool kCounted = std::is_same_v<Info, TFileListViewTextInfo> ||
                                   std::is_same_v<Info, TFileListViewAudioInfo> ||
                                   std::is_same_v<Info, TFileListViewVideoInfo>;
  // Entries from AppendPath are counted at the next member call (they are
  // filled after), a record handed out by EditInfoAt as written.
  void Settle() const;
  // The entry's share in or out of the totals, with the counts of the
  // entries naming each record.
  void CountEntry(const TFileListViewItem& item, int sign) const;
  // A record's share, times times.
  void AddShare(const TFileListViewTextInfo& info, std::int64_t times) const;
  void AddShare(const TFileListViewAudioInfo& info, std::int64_t times) const;
  void AddShare(const TFileListViewVideoInfo& info, std::int64_t times) const;
  // How many entries name the record (of a counted kind).
  std::int32_t NamedBy(TFileListViewInfoKind kind, std::int32_t slot) const;

  TFileListViewItems items_;
  std::tuple<TFileListViewFolderInfoArray, TFileListViewVolumeInfoArray, TFileListViewTextInfoArray,
             TFileListViewAudioInfoArray, TFileListViewVideoInfoArray, TFileListViewImageInfoArray,
             TFileListViewDocumentInfoArray, TFileListViewAttributeInfoArray,
             TFileListViewCheckSumInfoArray>
      infos_;
  std::uint64_t epoch_ = 0;
  std::uint64_t placeEpoch_ = 0;
  bool moving_ = false;
  TFileListDuplicateIndex duplicates_;
  TStrArray baseDirs_;
  std::unordered_map<std::string, std::int32_t> baseDirIndex_;
  TIntArray filtered_;
  mutable TFileListTotals totals_;
  mutable std::size_t counted_ = 0;  // entries before it are in totals_
  // Per counted kind (text, audio, video): how many entries name each slot.
  mutable std::vector<std::int32_t> namedBy_[3];
  mutable TFileListViewInfoKind editedKind_ = fikFolder;
  mutable std::int32_t editedSlot_ = -1;
  std::function<void()> readerAside_;
};

// The tuple above is in kind order.
template <class Info>
constexpr TFileListViewInfoKind TFileListEntries::KindOf() {
  if constexpr (std::is_same_v<Info, TFileListViewFolderInfo>) return fikFolder;
  else if constexpr (std::is_same_v<Info, TFileListViewVolumeInfo>) return fikVolume;
  else if constexpr (std::is_same_v<Info, TFileListViewTextInfo>) return fikText;
  else if constexpr (std::is_same_v<Info, TFileListViewAudioInfo>) return fikAudio;
  else if constexpr (std::is_same_v<Info, TFileListViewVideoInfo>) return fikVideo;
  else if constexpr (std::is_same_v<Info, TFileListViewImageInfo>) return fikImage;
  else if constexpr (std::is_same_v<Info, TFileListViewDocumentInfo>) return fikDocument;
  else if constexpr (std::is_same_v<Info, TFileListViewAttributeInfo>) return fikAttribute;
  else {
    static_assert(std::is_same_v<Info, TFileListViewCheckSumInfo>, "not an information record");
    return fikCheckSum;
  }
}

}  // namespace qb
