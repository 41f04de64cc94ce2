// Rounding rules shared by the whole program.
#pragma once

#include <cstdint>

namespace qb {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). Used wherever a value derived from file headers is rounded.
// NaN gives 0; values beyond the int64 range clamp to its ends.
std::int64_t RoundHalfEven(double value);

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3). Used by the
// display formats. NaN gives 0; out-of-range values clamp.
std::int64_t RoundHalfAway(double value);

// A 64-bit value narrowed to 32 bits, clamped to the int32 range.
constexpr std::int32_t ClampInt32(std::int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}

}  // namespace qb
