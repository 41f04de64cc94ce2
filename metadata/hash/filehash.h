// Hash-type codes and the front routines that hash a file, a stream or a
// text with the algorithm of a code. Reentrant; callable from any thread.
// Every value that is not one of the codes below is outside the table.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/hash/hashbase.h"

namespace qb {

// The hash-type codes (the numbers settings and lists keep).
inline constexpr std::int32_t kHashAdler32 = 1000;  // Adler-32
inline constexpr std::int32_t kHashWhirlpool = 1001;  // Whirlpool
inline constexpr std::int32_t kHashCRC32 = 2001;  // CRC-32/BZIP2, bytes reversed (the "CRC32" column)
inline constexpr std::int32_t kHashCRC32B = 2002;  // zip CRC-32 ("CRC32B")
inline constexpr std::int32_t kHashCRC32BReversed = 2003;  // zip CRC-32, bytes reversed
inline constexpr std::int32_t kHashGOST = 3001;  // GOST R 34.11-94
inline constexpr std::int32_t kHashMD2 = 5001;
inline constexpr std::int32_t kHashMD4 = 5002;
inline constexpr std::int32_t kHashMD5 = 5003;
inline constexpr std::int32_t kHashRIPEMD = 6000;  // RIPEMD (1992)
inline constexpr std::int32_t kHashRIPEMD128 = 6001;
inline constexpr std::int32_t kHashRIPEMD160 = 6002;
inline constexpr std::int32_t kHashRIPEMD256 = 6003;
inline constexpr std::int32_t kHashRIPEMD320 = 6004;
inline constexpr std::int32_t kHashSHA1 = 7001;
inline constexpr std::int32_t kHashSHA224 = 7002;
inline constexpr std::int32_t kHashSHA256 = 7003;
inline constexpr std::int32_t kHashSHA384 = 7004;
inline constexpr std::int32_t kHashSHA512 = 7005;
inline constexpr std::int32_t kHashSHA3_224 = 7006;
inline constexpr std::int32_t kHashSHA3_256 = 7007;
inline constexpr std::int32_t kHashSHA3_384 = 7008;
inline constexpr std::int32_t kHashSHA3_512 = 7009;

// A new hash object for a code; null for a code outside the table.
std::unique_ptr<THashBase> CreateHashByType(std::int32_t hashType);

// The file's hash text: upper-case hex for radix 16, otherwise that hex
// converted by ConvertNumberBase to the low 8 bits of radix. Never throws:
// a missing path, a folder, anything that is not a regular file (FIFO,
// device, socket), a file that cannot be opened, a read error anywhere
// in the file and a file that changed while it was read (its size, its
// modification or change time, or an end before or after its size) all give
// the empty text. A file that reports no size (/proc, /sys) is hashed when
// it ends within limits::kMaxUnsizedFileBytes, else gives the empty text. The
// thread's stop request (core/stoprequest.h) is checked before each buffer.
// The file passes through one 65,536-byte buffer.
std::string GetFileHash(const std::string& fileName, std::int32_t hashType, std::int32_t radix = 16);

// The hex texts of several codes from one read of the file: element i is
// what GetFileHash(fileName, hashTypes[i]) gives (empty for a code outside
// the table, and empty for every code whenever GetFileHash fails). stop,
// when given, is checked before each buffer; once set, every text is empty,
// never the hash of a part of the file. Never throws.
std::vector<std::string> GetFileHashes(const std::string& fileName,
                                       const std::vector<std::int32_t>& hashTypes,
                                       const std::atomic<bool>* stop = nullptr);

// The stream from its position to its end; a read error gives the empty
// text. A code outside the table gives the empty text, which a radix other
// than 16 converts like any other text.
std::string GetStreamHash(THashStream& stream, std::int32_t hashType, std::int32_t radix = 16);

// The same over the bytes of a UTF-8 text.
std::string GetStringHash(std::string_view text, std::int32_t hashType, std::int32_t radix = 16);

}  // namespace qb
