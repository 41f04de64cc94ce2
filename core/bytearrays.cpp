/*
 * Turns hex text and streams into byte arrays, and byte arrays into strings. DecodeBytesWithBOM
 * links the parts: GetBOMCodePage names the page of a leading mark, and only then does the text go
 * through DecodeText. No function keeps state between calls.
 */
#include "core/bytearrays.h"

#include "core/basic.h"
#include "core/textfile.h"

namespace qb {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The low 8 bits of a hexadecimal number; 0 for an empty or invalid piece.
std::uint8_t HexPiece(std::string_view piece) {
  if (piece.empty()) return 0;
  unsigned v = 0;
  for (char c : piece) {
    int d = HexDigit(c);
    if (d < 0) return 0;
    // Masking at every digit keeps v within one byte however long the piece is: "1A2" runs 1, 1A,
    // then A2 hex.
    v = ((v << 4) | unsigned(d)) & 0xFFu;
  }
  return std::uint8_t(v);
}

}  // namespace

TByteArr HexToBytes(std::string_view hex, std::string_view separator) {
  TByteArr out;
  if (separator.empty()) {
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(HexPiece(hex.substr(i, 2)));
    return out;
  }
  TStrArray pieces;
  Explode(pieces, separator, hex);
  out.reserve(pieces.size());
  for (const std::string& p : pieces) out.push_back(HexPiece(p));
  return out;
}

std::int32_t GetBOMCodePage(const TByteArr& bytes) {
  if (bytes.size() >= 2) {
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) return 1200;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) return 1201;
  }
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return 65001;
  return 0;
}

std::string BytesToStr(const TByteArr& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string DecodeBytesWithBOM(const TByteArr& bytes) {
  std::string s = BytesToStr(bytes);
  switch (GetBOMCodePage(bytes)) {
    case cpUTF16LE:
    case cpUTF16BE:
    case cpUTF8:
      // DecodeText skips exactly the two- or three-byte mark of that page.
      return DecodeText(s, GetBOMCodePage(bytes));
    default:
      return s;
  }
}

TByteArr StreamToBytes(std::istream& stream) {
  // seekg does nothing while failbit is set, so the state is cleared before seeking.
  stream.clear();
  stream.seekg(0, std::ios::end);
  std::streamoff size = stream.tellg();
  stream.seekg(0, std::ios::beg);
  TByteArr out;
  // A failed tellg gives -1, which leaves the result empty.
  if (size > 0) {
    out.resize(static_cast<std::size_t>(size));
    stream.read(reinterpret_cast<char*>(out.data()), size);
    out.resize(static_cast<std::size_t>(stream.gcount()));
  }
  // A short read sets eofbit and failbit; without this the stream would stay failed for the
  // caller.
  stream.clear();
  stream.seekg(0, std::ios::beg);
  return out;
}

}  // namespace qb
