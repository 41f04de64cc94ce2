#include "platform/allocator.h"

#include <cstdlib>  // names the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qb {

void FreeSmallBlocksPromptly() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}

void SortFreedBlocks() {
#if defined(__GLIBC__)
  // A large request no freed block fits exactly: glibc sorts the unsorted
  // blocks (up to kSortedPerCall) before it looks for a place. Kept apart
  // from the compiler's view, which may drop a pair it sees through.
  void* volatile block = std::malloc(64 * 1024 + 48);
  std::free(block);
#endif
}

}  // namespace qb
