// Memory for the blocks of long arrays (a list's records). A first touch of
// a fresh 4 KB page costs 12 to 15 µs on a busy virtual machine, so a
// million records' 150 MB cost the window half a second in page faults
// alone; the same memory in 2 MB pages costs a few milliseconds. The
// kernel is asked for huge pages only while it has free ones: with none
// free, a fault would wait for the kernel to make one (compaction). And
// only where its setting lets an asked-for fault take a small page when no
// huge one is at hand: where it compacts for such a fault instead, the
// free ones counted may be gone by the fault (taken by others, or held
// back for the kernel's reserves), and the window's thread waited seconds
// in the kernel on a busy machine.
#pragma once

#include <cstddef>

namespace qb {

// The size a long array's regions come in; a multiple of every huge page
// size in use.
inline constexpr std::size_t kLargeRegionBytes = std::size_t{8} << 20;
// Below this much memory a region does not pay: it stays with the
// allocator.
inline constexpr std::size_t kLargeRegionMinBytes = std::size_t{2} << 20;

// A zeroed region of bytes, aligned to the huge page size; null where the
// system has no huge pages for programs (the caller then takes its memory
// as it would otherwise) or no memory is to be had. Freed with the same
// bytes. Once a region of the usual size is taken, a worker maps and
// faults in the next one (a spare, kept until taken): where huge pages are
// refused, a first touch of each page of the next 8 MB would otherwise be
// the window's.
void* AllocateLargeRegion(std::size_t bytes = kLargeRegionBytes);
void FreeLargeRegion(void* region, std::size_t bytes = kLargeRegionBytes);
// A region of bytes is likely to be asked for soon (a table about to
// grow): a worker maps and faults one in, and AllocateLargeRegion hands it
// out when asked for those bytes. One such region is kept, the last one
// made; the one before is given back, and an ask while a worker still
// makes one is let go. Below kLargeRegionMinBytes it does nothing.
void ForeseeLargeRegion(std::size_t bytes);

// What a region of bytes maps: whole huge pages (whole pages where there
// are none).
std::size_t LargeRegionBytesFor(std::size_t bytes);

namespace largeregions_detail {
// Whether the kernel holds free blocks of at least hugePageBytes for
// bytes, by /proc/buddyinfo's text (blocks of 2^order pages per zone).
bool FreeHugePagesFor(const char* buddyInfo, std::size_t bytes, std::size_t pageBytes,
                      std::size_t hugePageBytes);
// Whether a fault in a region advised for huge pages waits for the kernel
// to compact memory when no huge page is free, by the text of
// /sys/kernel/mm/transparent_hugepage/defrag (the choice in brackets):
// "always", "madvise" and "defer+madvise" do; "defer" and "never" take a
// small page then. An unknown text counts as waiting.
bool AdvisedFaultCompacts(const char* defrag);
// What AllocateLargeRegion and FreeLargeRegion call: a region mapped
// LargeRegionBytesFor(bytes) long, or null; and its unmapping. A test puts
// its own in their place to see regions come and go.
extern void* (*Allocate)(std::size_t bytes);
extern void (*Free)(void* region, std::size_t bytes);
}  // namespace largeregions_detail

}  // namespace qb
