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
// together; the lists parsed after that budget is spent end early. One line
// may ask for a whole list's worth, a file of such lines no more.
inline constexpr std::size_t kMaxActionListNumbers = 1u << 20;

}  // namespace qb::limits
