// Byte-level builders of MP4 / QuickTime fixtures: boxes, the movie and
// track headers and a whole file, each the smallest that shows one behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/bytes.h"

namespace qb::test {

inline std::string Box(const char* type, const std::string& body) {
  return Bytes().u32be(std::uint32_t(8 + body.size())).raw(type).raw(body).str();
}
inline std::string Ftyp(const char* brand) { return Box("ftyp", Bytes().raw(brand).u32be(0).raw(brand).str()); }

inline std::string Matrix(bool rotate90) {
  Bytes m;
  if (rotate90)
    m.u32be(0).u32be(0x00010000).u32be(0).u32be(0xFFFF0000u).u32be(0).u32be(0);
  else
    m.u32be(0x00010000).u32be(0).u32be(0).u32be(0).u32be(0x00010000).u32be(0);
  return m.u32be(0).u32be(0).u32be(0x40000000).str();
}

inline std::string Mvhd(std::uint32_t scale, std::uint32_t duration, int version = 0) {
  Bytes b;
  b.u8(version).zeros(3);
  if (version == 1)
    b.zeros(16).u32be(scale).u64be(duration);
  else
    b.zeros(8).u32be(scale).u32be(duration);
  b.zeros(16).raw(Matrix(false)).zeros(24).u32be(2);
  return Box("mvhd", b.str());
}

inline std::string Tkhd(int w, int h, bool rotate = false) {
  Bytes b;
  b.u8(0).zeros(3).zeros(8).u32be(1).zeros(4).u32be(0).zeros(8).zeros(8).raw(Matrix(rotate));
  b.u16be(w).u16be(0).u16be(h).u16be(0);
  return Box("tkhd", b.str());
}

// mdhdScale 0 leaves the track's media header empty (no duration of its own).
inline std::string Trak(int w, int h, std::uint32_t samples, bool rotate = false, bool compact = false,
                        std::uint32_t mdhdScale = 0, std::uint32_t mdhdDuration = 0) {
  std::string sizes = compact ? Box("stz2", Bytes().zeros(4).zeros(3).u8(16).u32be(samples).str())
                              : Box("stsz", Bytes().zeros(4).u32be(0).u32be(samples).str());
  std::string stbl = Box("stbl", Box("stsd", Bytes().zeros(8).str()) + sizes);
  std::string mdhd = Box("mdhd", Bytes().zeros(12).u32be(mdhdScale).u32be(mdhdDuration).zeros(4).str());
  std::string mdia = Box("mdia", mdhd + Box("minf", stbl));
  return Box("trak", Tkhd(w, h, rotate) + mdia);
}

// The file: ftyp, then mdat and moov (moov first when moovFirst).
inline std::string Mp4(const char* brand, const std::string& moovBody, std::size_t mdatBytes = 16,
                       bool moovFirst = false) {
  std::string moov = Box("moov", moovBody);
  std::string mdat = Box("mdat", std::string(mdatBytes, '\0'));
  return Ftyp(brand) + (moovFirst ? moov + mdat : mdat + moov);
}

}  // namespace qb::test
