// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb::fuzz {

// Writes the input to this process's scratch file with the given extension
// (on a memory file system when there is one) and returns its path. For the
// parsers that take a file name (ZIP packages, PDF, text detection); the
// file is replaced by the next call and removed at exit.
std::string WriteInputFile(const std::uint8_t* data, std::size_t size, std::string_view ext);

// The first byte of the input picks one of the names; the rest is the input.
template <std::size_t N>
const char* PickName(const char* const (&names)[N], const std::uint8_t*& data, std::size_t& size) {
  if (size == 0) return names[0];
  const char* name = names[data[0] % N];
  ++data;
  --size;
  return name;
}

}  // namespace qb::fuzz
