/*
 * Keeps a list of entries in step with what is derived from it: running totals, use counts per
 * information record, the duplicate index and the filter rows. Changing members first end a reader
 * on another thread; those that touch summed data then settle what earlier calls left open, a
 * record handed out for writing or entries not yet summed. An entry's old share leaves the totals
 * before it is altered and the new share enters after. Reordering moves records in place between
 * BeginMove and EndMove, and clearing passes the old storage to FreeAside.
 */
#include "filelist/filelistentries.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "core/workerpool.h"

namespace qb {

namespace freeaside_detail {
// A pooled thread: the window's thread starts none (core/workerpool.h).
void (*StartThread)(std::function<void()> free) = [](std::function<void()> free) {
  PostToWorkerPool(std::move(free));
};
// Asleep between steps, the thread starts each on a fresh share of its
// core: it is seldom stopped while it holds the allocator's lock, which
// the window's allocations would then wait for.
void (*Step)() = [] {
  if (void (*sort)() = SortFreedAside.load()) sort();
  std::this_thread::sleep_for(std::chrono::microseconds(500));
};
}  // namespace freeaside_detail

std::atomic<void (*)()> SortFreedAside{nullptr};

// Splits the value with floor, so the fraction counts upwards for negative values too: -0.25 is
// whole -1 and fraction 0.75.
void TExactSeconds::Move(double seconds, int sign) {
  // Nothing lasts 2^62 seconds: such a value is a misread and would
  // overflow the whole part.
  if (!std::isfinite(seconds) || std::fabs(seconds) >= 0x1p62) return;
  const double whole = std::floor(seconds);
  const auto w = static_cast<std::int64_t>(whole);
  const auto f = static_cast<std::uint64_t>(std::ldexp(seconds - whole, 64));
  if (sign > 0) {
    fraction_ += f;
    // The unsigned sum wrapped exactly when it came out below the addend; that is the carry.
    whole_ += w + (fraction_ < f ? 1 : 0);
  } else {
    // The borrow must be read before the subtraction wraps. Taking 0.25 from 1.0 leaves fraction
    // 0.75, and the borrow brings whole from 1 to 0.
    const bool borrow = fraction_ < f;
    fraction_ -= f;
    whole_ -= w + (borrow ? 1 : 0);
  }
}

// Rounds to a double for display or arithmetic; comparing two sums exactly needs operator==.
double TExactSeconds::Value() const {
  return static_cast<double>(whole_) + std::ldexp(static_cast<double>(fraction_), -64);
}

namespace {
// The kinds whose records the totals count (CountEntry).
bool IsCounted(TFileListViewInfoKind kind) { return kind == fikText || kind == fikAudio || kind == fikVideo; }
// Position in namedBy_. Any kind but text and audio lands on 2, so callers must pass a counted
// kind.
std::size_t CountedIndex(TFileListViewInfoKind kind) {
  return kind == fikText ? 0 : kind == fikAudio ? 1 : 2;
}

// Adds or removes one at a time, because times * DurationExact would be rounded as a double and
// the total would no longer equal a fresh sum.
template <class Info>
void AddDuration(const Info& info, std::int64_t times, TExactSeconds& total) {
  for (; times > 0; --times) total.Add(info.DurationExact);
  for (; times < 0; ++times) total.Remove(info.DurationExact);
}
}  // namespace

void TFileListEntries::AddShare(const TFileListViewTextInfo& info, std::int64_t times) const {
  totals_.Lines += times * info.Lines;
  totals_.Chars += times * info.Chars;
  totals_.Words += times * info.Words;
}
void TFileListEntries::AddShare(const TFileListViewAudioInfo& info, std::int64_t times) const {
  AddDuration(info, times, totals_.Duration);
}
void TFileListEntries::AddShare(const TFileListViewVideoInfo& info, std::int64_t times) const {
  AddDuration(info, times, totals_.Duration);
}

// Zero for a slot beyond the table: the table grows in CountEntry, so a record just added by
// AddInfo has no row yet.
std::int32_t TFileListEntries::NamedBy(TFileListViewInfoKind kind, std::int32_t slot) const {
  const auto& named = namedBy_[CountedIndex(kind)];
  const auto s = static_cast<std::size_t>(slot);
  return slot >= 0 && s < named.size() ? named[s] : 0;
}

// Must see the same size, info indexes and record contents on the way out as on the way in, or the
// totals drift. A sign of -1 becomes 2^64 - 1 as unsigned, which subtracts modulo 2^64.
void TFileListEntries::CountEntry(const TFileListViewItem& item, int sign) const {
  // Wraps rather than overflows: a size near the limit of its type is
  // still a value to keep in step.
  totals_.Size = static_cast<std::int64_t>(static_cast<std::uint64_t>(totals_.Size) +
                                           static_cast<std::uint64_t>(sign) *
                                               static_cast<std::uint64_t>(item.Size));
  // A record named by three entries is summed three times, once per entry. A marker or a slot
  // without a record gives null and adds nothing.
  const auto count = [&](const auto* info, TFileListViewInfoKind kind) {
    if (!info) return;
    auto& named = namedBy_[CountedIndex(kind)];
    const auto s = static_cast<std::size_t>(item.InfoIndex(kind));
    if (named.size() <= s) named.resize(s + 1, 0);
    named[s] += sign;
    AddShare(*info, sign);
  };
  count(InfoOf<TFileListViewTextInfo>(item), fikText);
  count(InfoOf<TFileListViewAudioInfo>(item), fikAudio);
  count(InfoOf<TFileListViewVideoInfo>(item), fikVideo);
}

// The member is emptied before the call, so a change made from within stop finds no reader to end
// and does not call it again.
void TFileListEntries::StopReaderAside() {
  const std::function<void()> stop = std::move(readerAside_);
  readerAside_ = nullptr;
  stop();
}

// EditInfoAt took the record's old share out once per entry naming it; here the written one goes
// back as often. With two entries naming a text record edited from 10 to 14 lines, 20 left and 28
// return.
void TFileListEntries::Settle() const {
  if (editedSlot_ >= 0) {
    const std::int32_t slot = editedSlot_;
    editedSlot_ = -1;
    const std::int32_t named = NamedBy(editedKind_, slot);
    // The record exists: information arrays shrink only in Clear, which also resets editedSlot_.
    if (editedKind_ == fikText) AddShare(*InfoAt<TFileListViewTextInfo>(slot), named);
    else if (editedKind_ == fikAudio) AddShare(*InfoAt<TFileListViewAudioInfo>(slot), named);
    else AddShare(*InfoAt<TFileListViewVideoInfo>(slot), named);
  }
  for (; counted_ < items_.size(); ++counted_) CountEntry(items_[counted_], +1);
}

// The new entry stays out of the totals until the next Settle. Its size and info indexes must be
// written before a member that settles, such as SetInfoIndex or Totals, as later writes through
// the reference would go uncounted.
TFileListViewItem& TFileListEntries::AppendPath(std::string path) {
  EndReaderAside();
  Settle();
  TFileListViewItem& item = items_.emplace_back();
  item.SetPath(std::move(path));
  duplicates_.Insert(static_cast<std::uint32_t>(items_.size() - 1), items_);
  return item;
}

std::int32_t TFileListEntries::Append(TFileListViewItem item) {
  EndReaderAside();
  Settle();
  item.SetPath(std::move(item.FullPath));
  DropStaleInfoIndexes(item);
  items_.push_back(std::move(item));
  const auto index = static_cast<std::int32_t>(items_.size() - 1);
  duplicates_.Insert(static_cast<std::uint32_t>(index), items_);
  return index;
}

// A changed path rebuilds the whole duplicate index, so changing many paths belongs in ChangeEach,
// which rebuilds once. While change runs, the entry is missing from the totals.
bool TFileListEntries::Change(std::int32_t index,
                              const std::function<void(TFileListViewItem&)>& change) {
  if (!Find(index)) return false;
  EndReaderAside();
  Settle();
  TFileListViewItem& item = items_[static_cast<std::size_t>(index)];
  const std::string path = item.FullPath;
  CountEntry(item, -1);
  change(item);
  DropStaleInfoIndexes(item);
  CountEntry(item, +1);
  if (item.FullPath != path) {
    item.SetPath(std::move(item.FullPath));
    duplicates_.Rebuild(items_);
  }
  return true;
}

void TFileListEntries::ChangeEach(const std::function<void(TFileListViewItem&)>& change) {
  EndReaderAside();
  Settle();
  bool moved = false;
  // Declared outside the loop so that its buffer is reused from entry to entry.
  std::string path;
  for (TFileListViewItem& item : items_) {
    path = item.FullPath;
    CountEntry(item, -1);
    change(item);
    DropStaleInfoIndexes(item);
    CountEntry(item, +1);
    if (item.FullPath != path) {
      item.SetPath(std::move(item.FullPath));
      moved = true;
    }
  }
  // Until this point the index still reflects the old paths, so change must not rely on Contains.
  if (moved) duplicates_.Rebuild(items_);
}

bool TFileListEntries::Reorder(const std::vector<std::int32_t>& order,
                               const std::function<void(std::size_t moved)>& step,
                               std::vector<std::int32_t>* newPositionOut) {
  std::vector<std::int32_t> newPosition;
  // A vector of another size counts as not filled and is made afresh. On refusal the caller gets a
  // filled one back as it was.
  const bool given = newPositionOut && newPositionOut->size() == items_.size();
  if (given) newPosition.swap(*newPositionOut);
  if (!BeginMove(order, newPosition)) {
    if (given) newPosition.swap(*newPositionOut);
    return false;
  }
  // Ends the move on every way out, also when step throws; otherwise moving_ would stay set and
  // the next change would trip the assertion.
  struct Done {
    TFileListEntries& entries;
    ~Done() { entries.EndMove(); }
  } done{*this};
  Move(order, newPosition, step);
  if (newPositionOut) *newPositionOut = std::move(newPosition);
  return true;
}

bool TFileListEntries::BeginMove(const std::vector<std::int32_t>& order, std::vector<std::int32_t>& newPosition) {
  EndReaderAside();
  // Needed before records move: counted_ marks a prefix of the list, and an uncounted entry moved
  // into that prefix would be left out of the totals.
  Settle();
  const std::size_t n = items_.size();
  if (order.size() != n) return false;
  // A filled newPosition is compared with the order only in builds with assertions; the caller
  // answers for its match, and for the order being a permutation.
  if (newPosition.size() == n && n > 0) {
    assert(newPosition == InverseOrder(order));
  } else {
    newPosition = InverseOrder(order);
    // Compares sizes rather than testing for empty, since an empty list has a valid empty order.
    if (newPosition.size() != n) return false;
  }
  moving_ = true;
  return true;
}

void TFileListEntries::EndMove() {
  moving_ = false;
  // epoch_ stays, as no information record goes and each entry carries its info indexes along.
  ++placeEpoch_;
}

// Each cycle lifts its first record out and pulls the others into the gap. With order {2, 0, 1}
// and records A B C: A is held, C goes to 0, B to 2, and A closes the cycle at 1, giving C A B.
void TFileListEntries::Move(const std::vector<std::int32_t>& order, const std::vector<std::int32_t>& newPosition,
                            const std::function<void(std::size_t moved)>& step) {
  const std::size_t n = items_.size();
  // In place: no second record array at a million entries. A cycle's next
  // record is known from order alone, so the records a few steps ahead are
  // fetched while this one moves: one wait for memory per step otherwise.
  constexpr int kAhead = 8;
  const auto fetch = [this](std::size_t i) {
    const char* p = reinterpret_cast<const char*>(&items_[i]);
    // One prefetch per 64 bytes of the record, for writing, since moving from a record changes it
    // too.
    for (std::size_t line = 0; line < sizeof(TFileListViewItem); line += 64) __builtin_prefetch(p + line, 1);
  };
  std::vector<bool> placed(n, false);
  constexpr std::size_t kMovesPerStep = 8192;
  std::size_t moved = 0, nextStep = kMovesPerStep;
  for (std::size_t start = 0; start < n; ++start) {
    if (placed[start] || static_cast<std::size_t>(order[start]) == start) continue;
    TFileListViewItem held = std::move(items_[start]);
    std::size_t at = start;
    std::size_t ahead = start;
    // In a cycle shorter than kAhead the look-ahead comes back to start and stays there, which
    // also ends the fetching below.
    for (int k = 0; k < kAhead && (k == 0 || ahead != start); ++k) {
      ahead = static_cast<std::size_t>(order[ahead]);
      fetch(ahead);
    }
    for (;;) {
      placed[at] = true;
      if (ahead != start) {
        ahead = static_cast<std::size_t>(order[ahead]);
        fetch(ahead);
      }
      const auto from = static_cast<std::size_t>(order[at]);
      if (from == start) {
        items_[at] = std::move(held);
        break;
      }
      items_[at] = std::move(items_[from]);
      at = from;
      // The closing move of a cycle is not counted, so the three-record cycle above reports 2 and
      // the final count can stay below the number of entries.
      if (step && ++moved >= nextStep) {
        nextStep += kMovesPerStep;
        step(moved);
      }
    }
  }
  // The index's renumbering is a pass of its own over a table larger than
  // the list.
  if (step) step(moved);
  std::function<void()> renumbered;
  if (step) renumbered = [&] { step(moved); };
  // The paths are unchanged, so the index needs new numbers only, not the Rebuild a changed path
  // calls for.
  duplicates_.Renumber(newPosition, renumbered);
}

// For {2, 0, 1} the result is {1, 2, 0}. A place no longer -1 reveals a repeated index, and n
// different indexes within range fill every place, so no closing check is needed.
std::vector<std::int32_t> TFileListEntries::InverseOrder(const std::vector<std::int32_t>& order) {
  const std::size_t n = order.size();
  std::vector<std::int32_t> newPosition(n, -1);
  for (std::size_t k = 0; k < n; ++k) {
    const std::int32_t from = order[k];
    if (from < 0 || static_cast<std::size_t>(from) >= n || newPosition[static_cast<std::size_t>(from)] != -1)
      return {};
    newPosition[static_cast<std::size_t>(from)] = static_cast<std::int32_t>(k);
  }
  return newPosition;
}

// The predicate gets the index from before the removal. Information records of removed entries
// stay in infos_ until Clear, so slots held by other entries remain valid.
void TFileListEntries::RemoveIf(
    const std::function<bool(std::int32_t index, const TFileListViewItem& item)>& remove) {
  EndReaderAside();
  Settle();
  std::size_t keep = 0;
  const std::size_t n = items_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (remove(static_cast<std::int32_t>(i), items_[i])) {
      CountEntry(items_[i], -1);
      continue;
    }
    if (keep != i) items_[keep] = std::move(items_[i]);
    ++keep;
  }
  if (keep == n) return;
  ++placeEpoch_;
  items_.resize(keep);
  // All entries were settled above and the removed ones counted out, so exactly the survivors are
  // in the totals.
  counted_ = keep;
  duplicates_.Rebuild(items_);
  SetFilteredIndexes(std::move(filtered_));
}

void TFileListEntries::Clear(TFileListViewItems* takenItems) {
  EndReaderAside();
  // The records' own count decides, also when they are handed over: the
  // information records and the index stay here, and a long list's held
  // the window 40 to 100 ms.
  const bool large = items_.size() >= kFreeOffThreadEntries;
  if (takenItems) takenItems->swap(items_);
  // Everything the entries own, taken out whole: a long list's is freed on
  // a thread of its own (a million entries' strings and blocks held the
  // window ~400 ms). Nothing in it points back at this object.
  struct Gone {
    TFileListViewItems items;
    decltype(infos_) infos;
    TFileListDuplicateIndex duplicates;
    TStrArray baseDirs;
    std::unordered_map<std::string, std::int32_t> baseDirIndex;
    TIntArray filtered;
    // Covers the records, the bulk of the blocks; the index, folders and filter rows go with the
    // object itself.
    void ReleaseInSteps() {
      ReleaseRecords(items);
      std::apply([](auto&... records) { (ReleaseRecords(records), ...); }, infos);
    }
  };
  auto gone = std::make_unique<Gone>();
  gone->items.swap(items_);
  gone->infos.swap(infos_);
  std::swap(gone->duplicates, duplicates_);
  gone->baseDirs.swap(baseDirs_);
  gone->baseDirIndex.swap(baseDirIndex_);
  gone->filtered.swap(filtered_);
  // The members are already swapped for empty ones, so the store is whole even if the memory is
  // freed right here.
  FreeAside(std::move(gone), large);
  ++epoch_;
  ++placeEpoch_;
  totals_ = TFileListTotals();
  counted_ = 0;
  // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
  for (auto& named : namedBy_) std::vector<std::int32_t>().swap(named);
  // A slot left here would send the next Settle to a record that is gone.
  editedSlot_ = -1;
}

// Folders are compared as exact text. Indexes hold until Clear, and nothing is settled, so an
// entry from AppendPath may still be filled afterwards.
std::int32_t TFileListEntries::InternBaseDir(const std::string& folder) {
  EndReaderAside();
  auto it = baseDirIndex_.find(folder);
  if (it != baseDirIndex_.end()) return it->second;
  const auto index = static_cast<std::int32_t>(baseDirs_.size());
  baseDirs_.push_back(folder);
  baseDirIndex_.emplace(folder, index);
  return index;
}

// The positions repeat the order of the infos_ tuple by hand; the two must change together.
std::size_t TFileListEntries::InfoCount(TFileListViewInfoKind kind) const {
  switch (kind) {
    case fikFolder: return std::get<0>(infos_).size();
    case fikVolume: return std::get<1>(infos_).size();
    case fikText: return std::get<2>(infos_).size();
    case fikAudio: return std::get<3>(infos_).size();
    case fikVideo: return std::get<4>(infos_).size();
    case fikImage: return std::get<5>(infos_).size();
    case fikDocument: return std::get<6>(infos_).size();
    case fikAttribute: return std::get<7>(infos_).size();
    case fikCheckSum: return std::get<8>(infos_).size();
  }
  return 0;
}

// A stale slot would otherwise start naming an unrelated record once AddInfo had added enough of
// them.
void TFileListEntries::DropStaleInfoIndexes(TFileListViewItem& item) const {
  for (std::int32_t k = 0; k < kFileListViewInfoKindCount; ++k) {
    const auto kind = static_cast<TFileListViewInfoKind>(k);
    const std::int32_t slot = item.InfoIndex(kind);
    if (slot >= 0 && static_cast<std::size_t>(slot) >= InfoCount(kind)) item.SetInfoIndex(kind, -1);
  }
}

bool TFileListEntries::SetInfoIndex(std::int32_t entry, TFileListViewInfoKind kind, std::int32_t slot) {
  // Refused before the reader is ended, so a bad call disturbs nothing.
  if (!Find(entry) || (slot >= 0 && static_cast<std::size_t>(slot) >= InfoCount(kind))) return false;
  EndReaderAside();
  Settle();
  TFileListViewItem& item = items_[static_cast<std::size_t>(entry)];
  // Another kind's index changes no total, and a new entry sets every kind.
  const bool counted = IsCounted(kind);
  if (counted) CountEntry(item, -1);
  item.SetInfoIndex(kind, slot);
  if (counted) CountEntry(item, +1);
  return true;
}

// Compacts in place, the write position never passing the read position. With five entries, {4, 1,
// 9} becomes {4, 1}; order and repeated rows are kept.
void TFileListEntries::SetFilteredIndexes(TIntArray rows) {
  EndReaderAside();
  const auto n = static_cast<std::int32_t>(items_.size());
  std::size_t kept = 0;
  for (std::int32_t e : rows)
    if (e >= 0 && e < n) rows[kept++] = e;
  rows.resize(kept);
  filtered_ = std::move(rows);
}

}  // namespace qb
