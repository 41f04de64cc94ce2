// Characters that reorder text invisibly: no table may hold one.
#pragma once

#include <string_view>

#include "core/utf8.h"

namespace qb::test {

inline bool HasBidiControl(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const auto cp = utf8::DecodeAt(s, pos);
    const char32_t c = cp.code;
    if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069))
      return true;
    pos += cp.len;
  }
  return false;
}

}  // namespace qb::test
