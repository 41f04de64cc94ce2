// Caps on sizes taken from outside data in the framework library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb::limits {

// Bytes of a settings or profile file that a load reads; a larger file is
// refused as damaged, nothing of it is applied.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 16u << 20;

// Refused values a load names in its message; more are summed up as "…".
inline constexpr std::size_t kMaxRefusedValuesShown = 20;

// Bytes of a file named by an "al=" command-line parameter; a larger file
// adds nothing.
inline constexpr std::uint64_t kMaxActionListParamBytes = 1u << 20;

// Numbers that the scopes and list parameters of one action list hold
// together (16 MiB). A line whose lists do not fit into what is left gives
// no action; one line alone, at most four lists of kMaxIntListValues,
// always fits, so whether a line is read never depends on those before it
// but through this sum.
inline constexpr std::size_t kMaxActionListNumbers = 4u << 20;

}  // namespace qb::limits
