// Pixel memory for tall bitmaps (the renderer's, the preview's copy of it):
// hundreds of megabytes touched once row by row, where 4 KB page faults cost
// more than the drawing.
#pragma once

#include <QImage>

#include <cstddef>

namespace qb {

// Asks for huge pages on the pages of a block; a hint, ignored where
// unsupported or for small blocks.
void AdviseHugePages(void* block, std::size_t bytes);

// An uninitialised RGB32 image (96 dpi) whose pixels are one malloc'd block
// with that advice, freed with its last copy. Null when the memory is not
// there or a side is below 1.
QImage AllocateLargeImage(int width, int height);

}  // namespace qb
