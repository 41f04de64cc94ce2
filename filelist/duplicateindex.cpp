#include "filelist/duplicateindex.h"

#include <functional>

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

std::size_t TFileListDuplicateIndex::Probe(std::string_view path, std::uint32_t hash,
                                           const TFileListViewItems& items) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (;;) {
    const std::uint64_t s = slots_[i];
    if (s == 0) return i;
    if (static_cast<std::uint32_t>(s >> 32) == hash) {
      const std::size_t index = static_cast<std::uint32_t>(s) - 1u;
      if (index < items.size() && items[index].FullPath == path) return i;
    }
    i = (i + 1) & mask;
  }
}

bool TFileListDuplicateIndex::Contains(std::string_view path, const TFileListViewItems& items) const {
  if (count_ == 0) return false;
  return slots_[Probe(path, Hash(path), items)] != 0;
}

void TFileListDuplicateIndex::Insert(std::uint32_t index, const TFileListViewItems& items) {
  if (index >= items.size() || index == UINT32_MAX) return;
  if ((count_ + 1) * 4 > slots_.size() * 3) Grow(items);
  const std::string& path = items[index].FullPath;
  const std::uint32_t hash = Hash(path);
  const std::size_t i = Probe(path, hash, items);
  if (slots_[i] != 0) return;
  slots_[i] = (static_cast<std::uint64_t>(hash) << 32) | (index + 1u);
  ++count_;
}

void TFileListDuplicateIndex::Grow(const TFileListViewItems& items) {
  std::vector<std::uint64_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint64_t s : old) {
    if (s == 0) continue;
    // Keys are unique here, so no comparison is needed to place them.
    std::size_t i = static_cast<std::uint32_t>(s >> 32) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void TFileListDuplicateIndex::Clear() {
  std::vector<std::uint64_t>().swap(slots_);
  count_ = 0;
}

void TFileListDuplicateIndex::Rebuild(const TFileListViewItems& items) {
  Clear();
  std::size_t want = 64;
  while (want * 3 < items.size() * 4 + 4) want *= 2;
  slots_.assign(want, 0);
  for (std::size_t i = 0; i < items.size(); ++i) Insert(static_cast<std::uint32_t>(i), items);
}

void TFileListDuplicateIndex::Renumber(const std::vector<std::int32_t>& newPosition) {
  for (std::uint64_t& s : slots_) {
    if (s == 0) continue;
    const std::size_t index = static_cast<std::uint32_t>(s) - 1u;
    if (index >= newPosition.size()) continue;
    s = (s & 0xFFFFFFFF00000000ull) | (static_cast<std::uint32_t>(newPosition[index]) + 1u);
  }
}

}  // namespace qb
