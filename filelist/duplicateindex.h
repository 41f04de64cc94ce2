// The exact duplicate test of the file list: an open-addressing set of item
// indexes keyed by the bytes of each item's FullPath (case-sensitive). One
// hash per lookup and no scan of the list, so adding N paths costs O(N)
// where a Bloom filter confirmed by a linear scan costs O(N^2). Eight bytes
// per slot, at most three quarters full.
//
// The table grows a step at a time: a full table gets one twice its size,
// and each insertion after that moves a few of the old table's slots into
// it, while lookups ask both. Moving a million slots at once held the
// window (the folder search adds on the window's thread) for about 100 ms.
//
// It stores indexes: rebuild it after anything that moves or removes items
// (removal, sorting, rearranging), and clear it when the list becomes empty.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/largeregions.h"
#include "filelist/filelistitems.h"

namespace qb {

class TFileListDuplicateIndex {
 public:
  // True when an item with exactly this path is in the index.
  bool Contains(std::string_view path, const TFileListViewItems& items) const;
  // Starts fetching the slot where path would sit: asked a few paths ahead,
  // a search's lookups find their slots in the cache.
  void Prefetch(std::string_view path) const;
  // Indexes items[index]; a path already present keeps its first index.
  void Insert(std::uint32_t index, const TFileListViewItems& items);
  void Clear();
  void Rebuild(const TFileListViewItems& items);
  // After the items were permuted (the item at index i moved to
  // newPosition[i]): the same entries under their new indexes, without
  // hashing a path again. step, when given, is called after every
  // kSlotsPerStep slots (the table is larger than the list): a caller can
  // let the window's loop turn while the index is half renumbered, and
  // must let nothing look paths up until Renumber returns.
  void Renumber(const std::vector<std::int32_t>& newPosition, const std::function<void()>& step = nullptr);
  static constexpr std::size_t kSlotsPerStep = 1 << 17;
  std::size_t Count() const { return count_; }
  // A grown table still taking over the old one's slots.
  bool Moving() const { return old_.size != 0; }
  // Old slots moved per insertion: the old table (three quarters full) is
  // empty long before the new one (three eighths full) fills.
  static constexpr std::size_t kMovesPerInsert = 32;

 private:
  // Slots of (hash << 32) | (index + 1); 0 is an empty slot. Zeroed by
  // calloc, whose fresh pages cost nothing until written; a table of
  // kLargeRegionMinBytes or more in a large region (huge pages: a million
  // entries' table took 4,000 page faults of 12 to 15 µs each), the
  // next of which a worker faults in ahead (ForeseeLargeRegion).
  struct Table {
    struct Free {
      Free() noexcept : regionBytes(0) {}
      explicit Free(std::size_t bytes) noexcept : regionBytes(bytes) {}
      std::size_t regionBytes;  // 0: from calloc
      void operator()(std::uint64_t* p) const {
        if (regionBytes != 0)
          FreeLargeRegion(p, regionBytes);
        else
          std::free(p);
      }
    };
    std::unique_ptr<std::uint64_t[], Free> cells;
    std::size_t size = 0;  // a power of two, or 0
    static Table Zeroed(std::size_t size);
    // Slot of path, or of the empty slot where it belongs.
    std::size_t Probe(std::string_view path, std::uint32_t hash, const TFileListViewItems& items) const;
    void Place(std::uint64_t slot);
  };

  static std::uint32_t Hash(std::string_view path);
  bool InOld(std::string_view path, std::uint32_t hash, const TFileListViewItems& items) const;
  void Grow();
  // Moves the next old slots into the table; all of them when count is 0.
  void MoveOld(std::size_t count);

  Table table_;
  Table old_;
  std::size_t oldNext_ = 0;  // the old table's slots below it were moved
  std::size_t count_ = 0;
};

}  // namespace qb
