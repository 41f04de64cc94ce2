// Caps on sizes taken from outside data in the core library. One plain list
// of values; every parser of the core compares against these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb::limits {

// Bytes read per step when a file is streamed (detection, binary test,
// copying the old content of a file that is appended to).
inline constexpr std::size_t kFileChunkBytes = 1u << 16;

// Bytes written per write call by the safe writer.
inline constexpr std::size_t kWriteChunkBytes = 1u << 20;

// The zero-byte statistics of the encoding detector stop at the first byte
// of 80 hex or more beyond this index.
inline constexpr std::uint64_t kDetectHighByteIndex = 750;

// Folder levels that DeleteFolderRecursive descends (one open descriptor per
// level); a deeper tree is left in place and reported as not removed.
inline constexpr std::size_t kMaxFolderDeleteDepth = 256;

// Bytes of one ZIP entry read into memory (the XML parts of DOCX, ODT and
// EPUB files). A larger entry, by its declared or its actual size, reads as
// the empty text, so a small crafted package cannot exhaust memory.
inline constexpr std::uint64_t kMaxZipEntryBytes = 64u << 20;

// Selector texts nest (",", combinators, "[", ":") at most this deep; a
// deeper selector matches nothing.
inline constexpr int kMaxSelectorDepth = 64;

// Bytes of a shell link (.lnk) or internet shortcut (.url) file that are
// read; a larger file gives the empty target.
inline constexpr std::size_t kMaxShellLinkBytes = 1u << 20;

}  // namespace qb::limits
