#include "core/largeregions.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/workerpool.h"

namespace qb {

namespace {

// A small kernel text (/proc, /sys) whole; empty when it cannot be read.
std::string ReadKernelText(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The huge page size a region may ask for; 0 where programs get none.
std::size_t HugePageBytes() {
  static const std::size_t bytes = [] {
#ifdef MADV_HUGEPAGE
    const std::string enabled = ReadKernelText("/sys/kernel/mm/transparent_hugepage/enabled");
    if (enabled.empty() || enabled.find("[never]") != std::string::npos) return std::size_t{0};
    const unsigned long long size =
        std::strtoull(ReadKernelText("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size").c_str(), nullptr, 10);
    if (size == 0 || size > kLargeRegionBytes || kLargeRegionBytes % size != 0) return std::size_t{0};
    return static_cast<std::size_t>(size);
#else
    return std::size_t{0};
#endif
  }();
  return bytes;
}

void* MapAligned(std::size_t bytes) {
  const std::size_t huge = HugePageBytes();
  if (huge == 0 || bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  bytes = LargeRegionBytesFor(bytes);
  const std::size_t span = bytes + huge;
  void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + huge - 1) & ~(std::uintptr_t{huge} - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = aligned + bytes;
  if (start + span > end) ::munmap(reinterpret_cast<void*>(end), start + span - end);
  void* region = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  const long page = ::sysconf(_SC_PAGESIZE);
  static const bool compacts =
      largeregions_detail::AdvisedFaultCompacts(ReadKernelText("/sys/kernel/mm/transparent_hugepage/defrag").c_str());
  if (!compacts && page > 0 &&
      largeregions_detail::FreeHugePagesFor(ReadKernelText("/proc/buddyinfo").c_str(), bytes,
                                            static_cast<std::size_t>(page), huge))
    ::madvise(region, bytes, MADV_HUGEPAGE);
#endif
  return region;
}

void Unmap(void* region, std::size_t bytes) { ::munmap(region, LargeRegionBytesFor(bytes)); }

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// A region mapped and faulted in (on a worker, ahead of its use); null
// where MapAligned gives none.
void* MapFaultedIn(std::size_t bytes) {
  void* region = MapAligned(bytes);
  if (!region) return nullptr;
  const std::size_t mapped = LargeRegionBytesFor(bytes);
  (void)::madvise(region, mapped, MADV_POPULATE_WRITE);
  // Where the advice was refused (kernels before 5.14) or ignored (an
  // emulator says yes and does nothing), a write in every page does the
  // same; where it worked, the writes fault nothing.
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096;
  for (std::size_t at = 0; at < mapped; at += step) static_cast<volatile char*>(region)[at] = 0;
  return region;
}

// A region of the usual size mapped and faulted in by a worker ahead of its
// use: a growing list's next records then cost the window no page faults.
std::atomic<void*> spare{nullptr};
std::atomic<bool> preparing{false};

void PrepareSpare() {
  if (preparing.exchange(true)) return;
  PostToWorkerPool([] {
    if (void* region = MapFaultedIn(kLargeRegionBytes))
      if (void* old = spare.exchange(region)) Unmap(old, kLargeRegionBytes);
    preparing.store(false);
  });
}

// A region of another size foreseen by its user (ForeseeLargeRegion), the
// last one made: its address with its length in huge pages in the low bits,
// which its alignment leaves free. An ask for another length leaves it be;
// one for its length takes it whole, or finds it replaced and maps afresh.
std::atomic<std::uintptr_t> foreseen{0};
std::atomic<bool> foreseeing{false};

std::uintptr_t HugePagesIn(std::size_t bytes) { return LargeRegionBytesFor(bytes) / HugePageBytes(); }

void* TakeForeseen(std::size_t bytes) {
  const std::uintptr_t mask = HugePageBytes() - 1;
  std::uintptr_t held = foreseen.load();
  if (held == 0 || (held & mask) != HugePagesIn(bytes) || !foreseen.compare_exchange_strong(held, 0))
    return nullptr;
  return reinterpret_cast<void*>(held & ~mask);
}

void KeepForeseen(void* region, std::size_t bytes) {
  const std::uintptr_t mask = HugePageBytes() - 1;
  if (const std::uintptr_t old = foreseen.exchange(reinterpret_cast<std::uintptr_t>(region) | HugePagesIn(bytes)))
    Unmap(reinterpret_cast<void*>(old & ~mask), (old & mask) * HugePageBytes());
}

void* AllocateAligned(std::size_t bytes) {
  if (bytes != kLargeRegionBytes) {
    if (void* region = TakeForeseen(bytes)) return region;
    return MapAligned(bytes);
  }
  void* region = spare.exchange(nullptr);
  if (!region) region = MapAligned(bytes);
  // The array that took one is likely to ask for the next.
  if (region) PrepareSpare();
  return region;
}

}  // namespace

namespace largeregions_detail {

bool FreeHugePagesFor(const char* buddyInfo, std::size_t bytes, std::size_t pageBytes, std::size_t hugePageBytes) {
  if (pageBytes == 0 || hugePageBytes < pageBytes) return false;
  unsigned order = 0;
  while ((pageBytes << order) < hugePageBytes) ++order;
  const std::size_t wanted = (bytes + hugePageBytes - 1) / hugePageBytes;
  std::size_t free = 0;
  // "Node 0, zone   Normal   N0 N1 ... N10": free blocks of 2^k pages.
  for (const char* line = buddyInfo; line && *line;) {
    const char* next = std::strchr(line, '\n');
    const char* zone = std::strstr(line, "zone");
    if (zone && (!next || zone < next)) {
      const char* p = zone + 4;
      while (*p == ' ' || *p == '\t') ++p;
      while (*p && *p != ' ' && *p != '\t' && *p != '\n') ++p;  // the zone's name
      for (unsigned k = 0; *p && *p != '\n'; ++k) {
        char* end = nullptr;
        const unsigned long long count = std::strtoull(p, &end, 10);
        if (end == p) break;
        p = end;
        if (k >= order && k - order < 32) free += static_cast<std::size_t>(count) << (k - order);
        if (free >= wanted) return true;
      }
    }
    line = next ? next + 1 : nullptr;
  }
  return false;
}

bool AdvisedFaultCompacts(const char* defrag) {
  const char* open = std::strchr(defrag, '[');
  const char* close = open ? std::strchr(open, ']') : nullptr;
  if (!close) return true;
  const std::string chosen(open + 1, close);
  return chosen != "defer" && chosen != "never";
}

void* (*Allocate)(std::size_t bytes) = AllocateAligned;
void (*Free)(void* region, std::size_t bytes) = Unmap;

}  // namespace largeregions_detail

void* AllocateLargeRegion(std::size_t bytes) { return largeregions_detail::Allocate(bytes); }

void ForeseeLargeRegion(std::size_t bytes) {
  if (bytes < kLargeRegionMinBytes || HugePageBytes() == 0) return;
  if (bytes == kLargeRegionBytes) {
    if (!spare.load()) PrepareSpare();
    return;
  }
  // Its length must fit below the alignment (under 4 TB with 2 MB pages).
  if (HugePagesIn(bytes) >= HugePageBytes() || foreseeing.exchange(true)) return;
  PostToWorkerPool([bytes] {
    if (void* region = MapFaultedIn(bytes)) KeepForeseen(region, bytes);
    foreseeing.store(false);
  });
}

void FreeLargeRegion(void* region, std::size_t bytes) {
  if (region) largeregions_detail::Free(region, bytes);
}

std::size_t LargeRegionBytesFor(std::size_t bytes) {
  // Whole huge pages: the last one is touched whole anyway.
  std::size_t unit = HugePageBytes();
  if (unit == 0) {
    const long page = ::sysconf(_SC_PAGESIZE);
    unit = page > 0 ? static_cast<std::size_t>(page) : 4096;
  }
  return (bytes + unit - 1) / unit * unit;
}

}  // namespace qb
