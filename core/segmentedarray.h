// A growable array kept in blocks of a fixed size. Appending never moves an
// element: a vector that doubles holds its old and its new storage at once
// while it copies, and may keep half of it unused afterwards; at a million
// large records that is hundreds of megabytes and a pause. Here at most one
// block is unused, and an element's address stays until it is removed.
// Indexing costs a shift and a mask more than a vector's. A long array's
// later blocks of 64 KB or more are carved from large regions (huge pages
// where the kernel has them, core/largeregions.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/largeregions.h"

namespace qb {

template <class T, unsigned BlockBits = 12>
class TSegmentedArray {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << BlockBits;
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;

  template <bool Const>
  class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;
    using Owner = std::conditional_t<Const, const TSegmentedArray*, TSegmentedArray*>;

    Iter() = default;
    Iter(Owner owner, std::size_t index) : owner_(owner), index_(index) {}
    template <bool C = Const, class = std::enable_if_t<C>>
    Iter(const Iter<false>& o) : owner_(o.owner_), index_(o.index_) {}  // NOLINT: iterator to const

    reference operator*() const { return (*owner_)[index_]; }
    pointer operator->() const { return &(*owner_)[index_]; }
    reference operator[](difference_type n) const { return (*owner_)[index_ + static_cast<std::size_t>(n)]; }
    Iter& operator++() { ++index_; return *this; }
    Iter operator++(int) { Iter t = *this; ++index_; return t; }
    Iter& operator--() { --index_; return *this; }
    Iter operator--(int) { Iter t = *this; --index_; return t; }
    Iter& operator+=(difference_type n) { index_ += static_cast<std::size_t>(n); return *this; }
    Iter& operator-=(difference_type n) { index_ -= static_cast<std::size_t>(n); return *this; }
    friend Iter operator+(Iter i, difference_type n) { return i += n; }
    friend Iter operator+(difference_type n, Iter i) { return i += n; }
    friend Iter operator-(Iter i, difference_type n) { return i -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.index_ == b.index_; }
    friend bool operator!=(const Iter& a, const Iter& b) { return a.index_ != b.index_; }
    friend bool operator<(const Iter& a, const Iter& b) { return a.index_ < b.index_; }
    friend bool operator>(const Iter& a, const Iter& b) { return a.index_ > b.index_; }
    friend bool operator<=(const Iter& a, const Iter& b) { return a.index_ <= b.index_; }
    friend bool operator>=(const Iter& a, const Iter& b) { return a.index_ >= b.index_; }

   private:
    friend class Iter<!Const>;
    Owner owner_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  TSegmentedArray() = default;
  TSegmentedArray(const TSegmentedArray& o) {
    reserve(o.size());
    for (const T& v : o) push_back(v);
  }
  TSegmentedArray(TSegmentedArray&& o) noexcept
      : blocks_(std::move(o.blocks_)), regions_(std::move(o.regions_)), size_(std::exchange(o.size_, 0)) {}
  TSegmentedArray& operator=(const TSegmentedArray& o) {
    if (this != &o) {
      TSegmentedArray copy(o);
      swap(copy);
    }
    return *this;
  }
  TSegmentedArray& operator=(TSegmentedArray&& o) noexcept {
    if (this != &o) {
      TSegmentedArray gone(std::move(o));
      swap(gone);
    }
    return *this;
  }
  ~TSegmentedArray() { clear(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return blocks_.size() * kBlockSize; }

  T& operator[](std::size_t i) { return blocks_[i >> BlockBits][i & (kBlockSize - 1)]; }
  const T& operator[](std::size_t i) const { return blocks_[i >> BlockBits][i & (kBlockSize - 1)]; }
  T& at(std::size_t i) {
    if (i >= size_) throw std::out_of_range("TSegmentedArray::at");
    return (*this)[i];
  }
  const T& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("TSegmentedArray::at");
    return (*this)[i];
  }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  // Makes the blocks for count elements at once (none are made).
  void reserve(std::size_t count) {
    while (capacity() < count) AddBlock();
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity()) AddBlock();
    T* at = &(*this)[size_];
    ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...);
    ++size_;
    return *at;
  }
  void push_back(const T& v) { emplace_back(v); }
  void push_back(T&& v) { emplace_back(std::move(v)); }
  void pop_back() {
    (*this)[--size_].~T();
    ReleaseSpareBlocks();
  }

  // Smaller: the elements past count go, and so do the blocks they leave
  // empty. Larger: default elements are appended.
  void resize(std::size_t count) {
    while (size_ > count) (*this)[--size_].~T();
    while (size_ < count) emplace_back();
    ReleaseSpareBlocks();
  }
  void clear() {
    while (size_ > 0) (*this)[--size_].~T();
    ReleaseSpareBlocks();
  }
  void swap(TSegmentedArray& o) noexcept {
    blocks_.swap(o.blocks_);
    regions_.swap(o.regions_);
    std::swap(size_, o.size_);
  }

 private:
  static constexpr std::size_t kBlockBytes = kBlockSize * sizeof(T);
  static constexpr std::size_t kBlocksPerRegion = kLargeRegionBytes / kBlockBytes;
  // Regions serve only once the array holds kLargeRegionMinBytes: a short
  // list keeps to the allocator and holds no region.
  static constexpr std::size_t kBlocksBeforeRegions = std::max<std::size_t>(4, kLargeRegionMinBytes / kBlockBytes);
  static constexpr bool kUsesRegions = kBlockBytes >= (std::size_t{64} << 10) && kBlocksPerRegion >= 4 &&
                                       alignof(T) <= alignof(std::max_align_t);
  // A region and how many blocks were carved from it, in order.
  struct Region {
    void* base;
    std::size_t carved;
  };

  void AddBlock() {
    if constexpr (kUsesRegions) {
      if (blocks_.size() >= kBlocksBeforeRegions) {
        if (regions_.empty() || regions_.back().carved == kBlocksPerRegion) {
          regions_.reserve(regions_.size() + 1);
          if (void* region = AllocateLargeRegion()) regions_.push_back({region, 0});
        }
        if (!regions_.empty() && regions_.back().carved < kBlocksPerRegion) {
          Region& r = regions_.back();
          blocks_.push_back(reinterpret_cast<T*>(static_cast<char*>(r.base) + r.carved * kBlockBytes));
          ++r.carved;
          return;
        }
      }
    }
    blocks_.push_back(std::allocator<T>().allocate(kBlockSize));
  }
  // Keeps the blocks that hold elements; the rest are given back. Blocks go
  // in the reverse order they came, so a region's last carved block is the
  // one to go first.
  void ReleaseSpareBlocks() {
    const std::size_t needed = (size_ + kBlockSize - 1) >> BlockBits;
    while (blocks_.size() > needed) {
      DropEmptyRegion();
      T* block = blocks_.back();
      if (!regions_.empty() && reinterpret_cast<char*>(block) == static_cast<char*>(regions_.back().base) +
                                                                    (regions_.back().carved - 1) * kBlockBytes)
        --regions_.back().carved;
      else
        std::allocator<T>().deallocate(block, kBlockSize);
      blocks_.pop_back();
    }
    DropEmptyRegion();
    if (blocks_.empty()) {
      std::vector<T*>().swap(blocks_);
      std::vector<Region>().swap(regions_);
    }
  }
  // The last region once nothing is carved from it (also one a failed
  // append left empty).
  void DropEmptyRegion() {
    if (!regions_.empty() && regions_.back().carved == 0) {
      FreeLargeRegion(regions_.back().base);
      regions_.pop_back();
    }
  }

  std::vector<T*> blocks_;
  std::vector<Region> regions_;
  std::size_t size_ = 0;
};

}  // namespace qb
