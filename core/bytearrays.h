// Byte arrays: raw file contents, hex texts and byte-order marks.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

using TByteArr = std::vector<std::uint8_t>;

// One byte per piece of hex split at separator, or per pair of characters
// when separator is empty (a last odd character ignored). An invalid or
// empty piece gives 0; a larger value keeps its low 8 bits.
TByteArr HexToBytes(std::string_view hex, std::string_view separator);

// 1200 for FF FE (a UTF-32 LE mark too), 1201 for FE FF, 65001 for EF BB BF,
// otherwise 0.
std::int32_t GetBOMCodePage(const TByteArr& bytes);

// The bytes unchanged as a string.
std::string BytesToStr(const TByteArr& bytes);

// UTF-8 text of bytes that may start with a UTF-16 or UTF-8 mark; the mark
// is never part of the result. Without a mark the bytes come back unchanged.
std::string DecodeBytesWithBOM(const TByteArr& bytes);

// The whole stream from position 0; the position is 0 again afterwards.
// Reads at most the stream's size as seen at the start.
TByteArr StreamToBytes(std::istream& stream);

}  // namespace qb
