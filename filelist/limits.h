// Caps on sizes the file list takes from outside data.
#pragma once

#include <cstdint>

namespace qb::limits {

// A file-list file is read whole; a larger one is refused with nothing
// added (about 2.5 million paths of 100 bytes).
inline constexpr std::uint64_t kMaxFileListBytes = 256ull << 20;

}  // namespace qb::limits
