// Caps on sizes the file list takes from outside data.
#pragma once

#include <cstdint>

namespace qb::limits {

// A file-list file is read whole; a larger one is refused with nothing
// added (about 2.5 million paths of 100 bytes).
inline constexpr std::uint64_t kMaxFileListBytes = 256ull << 20;

// Column widths in pixels taken from a settings file ("columnwidths"); a
// value outside is brought to the nearer end, so a hand-edited "-5" or
// "2000000000" neither hides a column nor overflows the header's sums.
inline constexpr std::int32_t kMinColumnWidth = 8;
inline constexpr std::int32_t kMaxColumnWidth = 4000;

}  // namespace qb::limits
