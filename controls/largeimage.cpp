#include "controls/largeimage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace qb {

void AdviseHugePages(void* block, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (!block || bytes < 4 * kHuge) return;
  // The whole pages of the block, not just its 2 MB aligned inside: advice
  // on part of a mapping splits it in two, and realloc can then no longer
  // move it by remapping (mremap refuses a range over two mappings) but
  // copies it, holding the old and the new block at once.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = first & ~(page - 1);
  const std::uintptr_t end = (first + bytes + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

QImage AllocateLargeImage(int width, int height) {
  if (width < 1 || height < 1) return {};
  const std::size_t bytesPerLine = static_cast<std::size_t>(width) * 4;
  if (static_cast<std::size_t>(height) > SIZE_MAX / bytesPerLine) return {};
  const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(height);
  void* block = std::malloc(bytes);
  if (!block) return {};
  AdviseHugePages(block, bytes);
  QImage img(static_cast<uchar*>(block), width, height, static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32,
             [](void* p) { std::free(p); }, block);
  img.setDotsPerMeterX(3780);
  img.setDotsPerMeterY(3780);
  return img;
}

}  // namespace qb
