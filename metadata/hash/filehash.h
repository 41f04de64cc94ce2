// Hash-type codes and the front routines that hash a file, a stream or a
// text with the algorithm of a code. Reentrant; callable from any thread.
//
// Codes: 1000 Adler-32, 1001 Whirlpool, 2001 CRC-32/BZIP2 bytes reversed
// (the "CRC32" column), 2002 zip CRC-32 ("CRC32B"), 2003 zip CRC-32 bytes
// reversed, 3001 GOST R 34.11-94, 5001 MD2, 5002 MD4, 5003 MD5, 6000 RIPEMD
// (1992), 6001-6004 RIPEMD-128/160/256/320, 7001 SHA-1, 7002-7005
// SHA-224/256/384/512, 7006-7009 SHA3-224/256/384/512. Every other value is
// outside the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "metadata/hash/hashbase.h"

namespace qb {

// A new hash object for a code; null for a code outside the table.
std::unique_ptr<THashBase> CreateHashByType(std::int32_t hashType);

// The file's hash text: upper-case hex for radix 16, otherwise that hex
// converted by ConvertNumberBase to the low 8 bits of radix. Never throws:
// a missing path, a folder, anything that is not a regular file (FIFO,
// device, socket), a file that cannot be opened, a read error anywhere
// in the file and a file that changed while it was read (its size, its
// modification or change time, or an end before or after its size) all give
// the empty text. The file passes through one
// 65,536-byte buffer.
std::string GetFileHash(const std::string& fileName, std::int32_t hashType, std::int32_t radix = 16);

// The stream from its position to its end; a read error gives the empty
// text. A code outside the table gives the empty text, which a radix other
// than 16 converts like any other text.
std::string GetStreamHash(THashStream& stream, std::int32_t hashType, std::int32_t radix = 16);

// The same over the bytes of a UTF-8 text.
std::string GetStringHash(std::string_view text, std::int32_t hashType, std::int32_t radix = 16);

}  // namespace qb
