// Builds Windows shell link (.lnk) files for the tests of the link readers:
// a header, an optional item-ID list and a LinkInfo block with a local or a
// network target.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/bytes.h"

namespace qb::test {

struct LinkSpec {
  std::string idList;          // item-ID list bytes, none when empty
  std::string localBase;       // system ANSI bytes
  std::u16string localBaseW;   // Unicode form, none when empty
  std::string suffix;          // ANSI
  std::string netName;         // network share instead of a local path
  bool linkInfo = true;
};

inline std::string Utf16z(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) b.u16le(c);
  return b.u16le(0).str();
}

inline std::string BuildLink(const LinkSpec& s) {
  std::uint32_t flags = 0x80;  // IsUnicode
  if (!s.idList.empty()) flags |= 0x1;
  if (s.linkInfo) flags |= 0x2;
  Bytes b;
  b.u32le(0x4C).raw(std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
  b.u32le(flags).u32le(0x20);                     // flags, attributes
  b.u64le(0).u64le(0).u64le(132000000000000000);  // times
  b.u32le(1234).u32le(0).u32le(1).u16le(0).u16le(0).u32le(0).u32le(0);
  if (!s.idList.empty()) b.u16le(static_cast<unsigned>(s.idList.size())).raw(s.idList);
  if (!s.linkInfo) return b.str();

  const bool wide = !s.localBaseW.empty();
  const std::uint32_t headerSize = wide ? 0x24 : 0x1C;
  std::string body;  // everything after the header, offsets from the LinkInfo start
  auto offsetOf = [&]() { return static_cast<std::uint32_t>(headerSize + body.size()); };
  std::uint32_t volumeOffset = 0, baseOffset = 0, netOffset = 0, suffixOffset = 0, baseWOffset = 0,
                suffixWOffset = 0;
  std::uint32_t infoFlags = 0;
  if (s.netName.empty()) {
    infoFlags = 1;
    volumeOffset = offsetOf();
    body += Bytes().u32le(0x11).u32le(3).u32le(0xABCD).u32le(0x10).u8(0).str();
    baseOffset = offsetOf();
    body += s.localBase + '\0';
  } else {
    infoFlags = 2;
    netOffset = offsetOf();
    body += Bytes().u32le(0x14 + static_cast<std::uint32_t>(s.netName.size()) + 1).u32le(0).u32le(0x14).u32le(0)
                .u32le(0x20000).raw(s.netName).u8(0).str();
  }
  suffixOffset = offsetOf();
  body += s.suffix + '\0';
  if (wide) {
    baseWOffset = offsetOf();
    body += Utf16z(s.localBaseW);
    suffixWOffset = offsetOf();
    body += Utf16z(u"");
  }
  Bytes info;
  info.u32le(headerSize + static_cast<std::uint32_t>(body.size())).u32le(headerSize).u32le(infoFlags);
  info.u32le(volumeOffset).u32le(baseOffset).u32le(netOffset).u32le(suffixOffset);
  if (wide) info.u32le(baseWOffset).u32le(suffixWOffset);
  b.raw(info.str()).raw(body);
  b.u32le(0);  // terminal block
  return b.str();
}

}  // namespace qb::test
