// Caps on sizes taken from outside data in the core library. One plain list
// of values; every parser of the core compares against these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb::limits {

// Bytes read per step when a file is streamed (detection, binary test,
// copying the old content of a file that is appended to).
inline constexpr std::size_t kFileChunkBytes = 1u << 16;

// Bytes read from a regular file that reports no size (the files of /proc
// and /sys; some, such as a pagemap, yield hundreds of GiB). Real ones are
// far smaller; a reader stops there and does not count or hash a part.
inline constexpr std::uint64_t kMaxUnsizedFileBytes = 16u << 20;

// Bytes of a small key=value configuration file ("lang.cfg"); a larger one
// counts as unreadable. The same cap as the settings files.
inline constexpr std::uint64_t kMaxConfigFileBytes = 16u << 20;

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

// Elements and text nodes one TDocDOM parse creates (about 200 bytes each);
// parsing stops there, keeps the tree built so far and says it was capped.
// A 10 MB page of 1.5 million nodes parses whole in about 300 MiB; the
// readers of outside documents set their own, far smaller cap.
inline constexpr std::size_t kMaxDomNodes = 2'000'000;

// Selector texts nest (",", combinators, "[", ":") at most this deep; a
// deeper selector matches nothing.
inline constexpr int kMaxSelectorDepth = 64;

// Bytes of a shell link (.lnk) or internet shortcut (.url) file that are
// read; a larger file gives the empty target.
inline constexpr std::size_t kMaxShellLinkBytes = 1u << 20;

// A folder path longer than this is opened piece by piece (each piece below
// the kernel's PATH_MAX), so a folder search reaches any depth.
inline constexpr std::size_t kPathPieceBytes = 3072;

// Folder descriptors a folder search keeps open at once (the innermost
// folders of its path); deeper folders below a closed one open by path.
inline constexpr std::size_t kFinderOpenFolders = 64;

// Regular expressions run on user patterns and outside texts. A match that
// needs more than these is abandoned and counts as no match: a catastrophic
// pattern such as "(a+)+$" returns in milliseconds instead of hanging.
inline constexpr std::uint32_t kRegexMatchLimit = 1'000'000;
inline constexpr std::uint32_t kRegexDepthLimit = 100'000;
inline constexpr std::uint32_t kRegexHeapLimitKiB = 64 * 1024;
// The JIT's own stack grows up to this size.
inline constexpr std::size_t kRegexJitStackBytes = 1u << 20;

// A group number in a replacement template beyond this is an unknown group.
inline constexpr std::size_t kRegexMaxGroupDigits = 6;

// Numbers one integer list ("1,3,5-9") gives at most: as many as a sheet has
// rows, so every row of the largest list is addressable. A range reaching
// further ends there (4 MiB); "1-2000000000" no longer asks for 8 GB.
inline constexpr std::size_t kMaxIntListValues = 1u << 20;

}  // namespace qb::limits
