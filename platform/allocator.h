// The C library's allocator, set up for lists of a million entries.
#pragma once

namespace qb {

// Small blocks freed go back to the allocator's free lists at once instead
// of being kept aside for a later merge (glibc's fast bins). A long list's
// strings are freed on a thread of their own; kept aside, they were merged
// by the window's next large allocation, half a second on its thread.
// Call first in main, before other threads start. Does nothing elsewhere
// than glibc.
void FreeSmallBlocksPromptly();

// Sorts the blocks freed so far into the allocator's free lists, on the
// calling thread, up to kSortedPerCall of them. glibc keeps freed blocks in
// one unsorted list until an allocation it cannot serve otherwise sorts it,
// that many at a time: a million blocks freed on a thread of their own were
// sorted by the window's next allocations, one cache miss each, over a
// second on a busy machine. Does nothing elsewhere than glibc.
void SortFreedBlocks();
inline constexpr int kSortedPerCall = 10000;

}  // namespace qb
