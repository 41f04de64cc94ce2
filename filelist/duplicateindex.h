// The exact duplicate test of the file list: an open-addressing set of item
// indexes keyed by the bytes of each item's FullPath (case-sensitive). One
// hash per lookup and no scan of the list, so adding N paths costs O(N)
// where a Bloom filter confirmed by a linear scan costs O(N^2). Eight bytes
// per slot, at most three quarters full.
//
// It stores indexes: rebuild it after anything that moves or removes items
// (removal, sorting, rearranging), and clear it when the list becomes empty.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "filelist/filelistitems.h"

namespace qb {

class TFileListDuplicateIndex {
 public:
  // True when an item with exactly this path is in the index.
  bool Contains(std::string_view path, const TFileListViewItems& items) const;
  // Indexes items[index]; a path already present keeps its first index.
  void Insert(std::uint32_t index, const TFileListViewItems& items);
  void Clear();
  void Rebuild(const TFileListViewItems& items);
  // After the items were permuted (the item at index i moved to
  // newPosition[i]): the same entries under their new indexes, without
  // hashing a path again.
  void Renumber(const std::vector<std::int32_t>& newPosition);
  std::size_t Count() const { return count_; }
  std::size_t MemoryBytes() const { return slots_.capacity() * sizeof(std::uint64_t); }

 private:
  static std::uint32_t Hash(std::string_view path);
  // Slot of path, or of the empty slot where it belongs.
  std::size_t Probe(std::string_view path, std::uint32_t hash, const TFileListViewItems& items) const;
  void Grow(const TFileListViewItems& items);

  // (hash << 32) | (index + 1); 0 is an empty slot.
  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace qb
