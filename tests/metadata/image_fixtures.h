// Byte-level builders of image fixtures: the smallest file that shows one
// behaviour.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/bytes.h"

namespace qb::test {

// A PNG of w x h: signature, IHDR (CRC not checked) and IEND.
inline std::string Png(std::uint32_t w, std::uint32_t h, int depth = 8, int colourType = 2) {
  Bytes b;
  b.raw("\x89PNG\r\n\x1a\n").u32be(13).raw("IHDR").u32be(w).u32be(h).u8(depth).u8(colourType).u8(0).u8(0).u8(0);
  b.u32be(0);  // CRC, not checked
  b.u32be(0).raw("IEND").u32be(0);
  return b.str();
}

}  // namespace qb::test
