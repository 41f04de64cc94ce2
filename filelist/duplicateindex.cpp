#include "filelist/duplicateindex.h"

#include <algorithm>
#include <functional>
#include <new>

namespace qb {

std::uint32_t TFileListDuplicateIndex::Hash(std::string_view path) {
  std::uint64_t h = std::hash<std::string_view>()(path);
  // Fold and mix: std::hash is 32 bits wide on i386, and the low bits pick
  // the slot.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

TFileListDuplicateIndex::Table TFileListDuplicateIndex::Table::Zeroed(std::size_t size) {
  Table t;
  const std::size_t bytes = size * sizeof(std::uint64_t);
  if (bytes >= kLargeRegionMinBytes) {
    if (void* region = AllocateLargeRegion(bytes))
      t.cells = decltype(t.cells)(static_cast<std::uint64_t*>(region), Table::Free{bytes});
  }
  if (!t.cells) t.cells.reset(static_cast<std::uint64_t*>(std::calloc(size, sizeof(std::uint64_t))));
  if (!t.cells) throw std::bad_alloc();
  t.size = size;
  return t;
}

std::size_t TFileListDuplicateIndex::Table::Probe(std::string_view path, std::uint32_t hash,
                                                  const TFileListViewItems& items) const {
  const std::size_t mask = size - 1;
  std::size_t i = hash & mask;
  for (;;) {
    const std::uint64_t s = cells[i];
    if (s == 0) return i;
    if (static_cast<std::uint32_t>(s >> 32) == hash) {
      const std::size_t index = static_cast<std::uint32_t>(s) - 1u;
      if (index < items.size() && items[index].FullPath == path) return i;
    }
    i = (i + 1) & mask;
  }
}

void TFileListDuplicateIndex::Table::Place(std::uint64_t slot) {
  // Keys are unique here, so no comparison is needed to place them.
  const std::size_t mask = size - 1;
  std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
  while (cells[i] != 0) i = (i + 1) & mask;
  cells[i] = slot;
}

// The old table keeps its moved slots until it is freed, so its probe
// chains stay whole; a path found there is in the index either way.
bool TFileListDuplicateIndex::InOld(std::string_view path, std::uint32_t hash,
                                    const TFileListViewItems& items) const {
  return old_.size != 0 && old_.cells[old_.Probe(path, hash, items)] != 0;
}

bool TFileListDuplicateIndex::Contains(std::string_view path, const TFileListViewItems& items) const {
  if (count_ == 0) return false;
  const std::uint32_t hash = Hash(path);
  return table_.cells[table_.Probe(path, hash, items)] != 0 || InOld(path, hash, items);
}

void TFileListDuplicateIndex::Prefetch(std::string_view path) const {
  if (count_ == 0) return;
  const std::uint32_t hash = Hash(path);
  __builtin_prefetch(&table_.cells[hash & (table_.size - 1)]);
  if (old_.size != 0) __builtin_prefetch(&old_.cells[hash & (old_.size - 1)]);
}

void TFileListDuplicateIndex::Insert(std::uint32_t index, const TFileListViewItems& items) {
  if (index >= items.size() || index == UINT32_MAX) return;
  if (Moving()) MoveOld(kMovesPerInsert);
  if ((count_ + 1) * 4 > table_.size * 3) Grow();
  const std::string& path = items[index].FullPath;
  const std::uint32_t hash = Hash(path);
  const std::size_t i = table_.Probe(path, hash, items);
  if (table_.cells[i] != 0 || InOld(path, hash, items)) return;
  table_.cells[i] = (static_cast<std::uint64_t>(hash) << 32) | (index + 1u);
  ++count_;
  // The table grows at three quarters full: from five eighths on, a worker
  // faults the next one in, whose first touches were otherwise the window's.
  if (count_ == table_.size / 8 * 5) ForeseeLargeRegion(table_.size * 2 * sizeof(std::uint64_t));
}

void TFileListDuplicateIndex::Grow() {
  MoveOld(0);  // not reached while the table is at most three eighths full
  old_ = std::move(table_);
  oldNext_ = 0;
  table_ = Table::Zeroed(old_.size == 0 ? 64 : old_.size * 2);
  if (old_.size == 0) return;
  // Small tables move at once; the steps pay off for large ones.
  if (old_.size <= kMovesPerInsert * 64) MoveOld(0);
}

void TFileListDuplicateIndex::MoveOld(std::size_t count) {
  if (old_.size == 0) return;
  const std::size_t end = count == 0 ? old_.size : std::min(old_.size, oldNext_ + count);
  for (; oldNext_ < end; ++oldNext_)
    if (old_.cells[oldNext_] != 0) table_.Place(old_.cells[oldNext_]);
  if (oldNext_ == old_.size) {
    old_ = Table();
    oldNext_ = 0;
  }
}

void TFileListDuplicateIndex::Clear() {
  table_ = Table();
  old_ = Table();
  oldNext_ = 0;
  count_ = 0;
}

void TFileListDuplicateIndex::Rebuild(const TFileListViewItems& items) {
  Clear();
  std::size_t want = 64;
  while (want * 3 < items.size() * 4 + 4) want *= 2;
  table_ = Table::Zeroed(want);
  for (std::size_t i = 0; i < items.size(); ++i) Insert(static_cast<std::uint32_t>(i), items);
}

void TFileListDuplicateIndex::Renumber(const std::vector<std::int32_t>& newPosition,
                                       const std::function<void()>& step) {
  while (Moving()) {
    MoveOld(kSlotsPerStep);
    if (step) step();
  }
  for (std::size_t k = 0; k < table_.size; ++k) {
    if (step && k % kSlotsPerStep == kSlotsPerStep - 1) step();
    std::uint64_t& s = table_.cells[k];
    if (s == 0) continue;
    const std::size_t index = static_cast<std::uint32_t>(s) - 1u;
    if (index >= newPosition.size()) continue;
    s = (s & 0xFFFFFFFF00000000ull) | (static_cast<std::uint32_t>(newPosition[index]) + 1u);
  }
}

}  // namespace qb
