// Caps on sizes and counts taken from files by the metadata readers. Every
// reader checks against these before it allocates, loops or recurses.
#pragma once

#include <cstddef>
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


// Text information: bytes read and decoded per step. Memory stays near a few
// times this for any file size.
inline constexpr std::size_t kTextBlockBytes = 1u << 16;
// Text information: bytes held back at a block end to keep a character or a
// UTF-7 run whole; a longer run is decoded in pieces.
inline constexpr std::size_t kTextMaxHeldBytes = 1u << 20;

}  // namespace qb::limits
