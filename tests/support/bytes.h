// Building binary fixtures in tests: append numbers in either byte order.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb::test {

// Each append adds to the end of one string and returns the object, so calls chain; wider integers
// go down to u8 by shifts, so the bytes don't depend on the host's order.
class Bytes {
 public:
  Bytes& raw(std::string_view s) { data_.append(s); return *this; }
  // Higher bits are dropped, which the wider appends rely on: u16be(0x1234) passes 0x12, then
  // 0x1234, stored as 0x34.
  Bytes& u8(unsigned v) { data_ += char(v & 0xFF); return *this; }
  Bytes& zeros(std::size_t n) { data_.append(n, '\0'); return *this; }
  Bytes& u16le(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& u16be(unsigned v) { return u8(v >> 8).u8(v); }
  Bytes& u24le(std::uint32_t v) { return u8(v).u8(v >> 8).u8(v >> 16); }
  Bytes& u24be(std::uint32_t v) { return u8(v >> 16).u8(v >> 8).u8(v); }
  Bytes& u32le(std::uint32_t v) { return u16le(v & 0xFFFF).u16le(v >> 16); }
  Bytes& u32be(std::uint32_t v) { return u16be(v >> 16).u16be(v & 0xFFFF); }
  Bytes& u64le(std::uint64_t v) { return u32le(std::uint32_t(v)).u32le(std::uint32_t(v >> 32)); }
  Bytes& u64be(std::uint64_t v) { return u32be(std::uint32_t(v >> 32)).u32be(std::uint32_t(v)); }
  Bytes& f64be(double v) { return u64be(std::bit_cast<std::uint64_t>(v)); }
  Bytes& f32be(float v) { return u32be(std::bit_cast<std::uint32_t>(v)); }
  // Pads with zero bytes up to the given total size.
  Bytes& padTo(std::size_t n) {
    // Without the test the unsigned difference would wrap; longer data stays uncut.
    if (data_.size() < n) data_.append(n - data_.size(), '\0');
    return *this;
  }
  std::size_t size() const { return data_.size(); }
  // The reference ends with this object, so copy it from a temporary chain.
  const std::string& str() const { return data_; }
  operator const std::string&() const { return data_; }

 private:
  std::string data_;
};

}  // namespace qb::test
