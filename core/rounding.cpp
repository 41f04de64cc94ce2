#include "core/rounding.h"

#include <cmath>
#include <limits>

namespace qb {

namespace {
std::int64_t Clamp(double r) {
  if (std::isnan(r)) return 0;
  // 2^63 is exactly representable; anything at or above it does not fit.
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}
}  // namespace

std::int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  double fl = std::floor(value);
  double diff = value - fl;  // exact for |value| < 2^52, and 0 above
  double r;
  if (diff > 0.5)
    r = fl + 1;
  else if (diff < 0.5)
    r = fl;
  else
    r = std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1;
  return Clamp(r);
}

std::int64_t RoundHalfAway(double value) {
  if (std::isnan(value)) return 0;
  return Clamp(std::round(value));
}

}  // namespace qb
