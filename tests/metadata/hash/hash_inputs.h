// What the checksum tests share: the code of every checksum and
// reproducible random contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace qb::test {

inline constexpr std::int32_t kAllHashCodes[] = {1000, 1001, 2001, 2002, 2003, 3001, 5001, 5002,
                                                 5003, 6000, 6001, 6002, 6003, 6004, 7001, 7002,
                                                 7003, 7004, 7005, 7006, 7007, 7008, 7009};

// n bytes, the same for the same seed.
inline std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(rng());
  return s;
}

}  // namespace qb::test
