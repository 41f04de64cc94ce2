// Caps on sizes and counts taken from files by the metadata readers. Every
// reader checks against these before it allocates, loops or recurses.
#pragma once

#include <cstdint>

namespace qb::limits {

// TIFF: directories followed in one chain before the file counts as looping.
inline constexpr int kTiffMaxDirectories = 100000;
// TIFF: bytes of a bits-per-sample array read from the file.
inline constexpr std::uint32_t kTiffMaxSampleArrayBytes = 64 * 1024;
// ICO/CUR: images listed in the directory.
inline constexpr int kIconMaxImages = 4096;
// Netpbm: header bytes read after the two magic bytes.
inline constexpr int kPnmHeaderBytes = 257;

}  // namespace qb::limits
