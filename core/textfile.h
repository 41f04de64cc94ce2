// Text files in any supported code page: reading with encoding detection,
// writing with or without byte-order mark, the binary-file test, and the
// UTF-16 / UTF-7 helpers. Inside the program all text is UTF-8.
//
// Files: only regular files are read. A missing path, or one that is not a
// regular file (folder, FIFO, device, socket), reads as a missing file and is
// never opened. An existing regular file that cannot be opened or read raises
// qb::FileError. Writing goes through the safe writer (core/safewrite.h): the
// old file stays intact until the new content is complete.
//
// Reads take at most the size the file had when it was opened; a file that
// reports no size (those of /proc and /sys) is read up to
// limits::kMaxUnsizedFileBytes: detection judges that much, loading a longer
// one raises FileError. Every read checks the thread's stop request
// (core/stoprequest.h) between chunks and raises FileError once it is set.
//
// All routines keep no state and may run on several threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytearrays.h"
#include "core/codepages.h"

namespace qb {

// The file decoded from its detected code page (DetectCodePageOfFile);
// empty when the file is missing. The file is decoded as it is read (the
// detection reads only as far as it must), so the text is the only large
// allocation. A file whose text cannot be held (beyond about 1 GiB on a
// 32-bit build) raises FileError.
std::string LoadTextFile(const std::string& fileName);
// The same for a file that must be small (configuration files): a file of
// more than maxBytes raises FileError without being read into memory whole.
std::string LoadTextFile(const std::string& fileName, std::uint64_t maxBytes);
// The file's bytes as they are, read once: a file read from a share costs
// its transfer once, where a detection and a decoding would read it twice.
// Empty when missing; more than maxBytes raises FileError.
std::string LoadFileBytes(const std::string& fileName, std::uint64_t maxBytes);

// The file decoded from codePage into UTF-8; empty when missing. A mark of
// that code page at the start is skipped. Code pages without a conversion
// (2, 3, 5, 100-103, 54936, unknown) give the bytes unchanged.
std::string LoadTextFileWithCodePage(const std::string& fileName, std::int32_t codePage);

// Writes text (UTF-8) encoded in codePage, creating missing folders. With
// append the new bytes follow the old content; with writeBOM the code page's
// mark is written before the new bytes (also when appending). Characters a
// single-byte code page lacks become "?". False when the folder or file
// cannot be created or opened; throws FileError when the write itself fails
// (the old file is then unchanged).
bool SaveTextFile(std::string_view text, const std::string& fileName, std::int32_t codePage,
                  bool append, bool writeBOM);

// True when the decoded file holds a character below 32 other than 9-13, 21
// and 26. Streams the file in chunks with an early exit; a missing or
// non-regular file is not binary.
bool IsBinaryFile(const std::string& fileName);
// The test of IsBinaryFile on the entry name in the folder open as dirFd, as
// a folder walk keeps it open, so no path length limits it. Never throws: a
// file that is missing, not regular or cannot be read counts as binary, as
// it cannot be listed as text. displayName names the file while it is read.
bool IsBinaryFileAt(int dirFd, const std::string& name, const std::string& displayName) noexcept;

// The code page of a file: its byte-order mark, else the zero-byte
// statistics, else 0 for 7-bit text, 65001 for well-formed UTF-8 and 1 (the
// system's ANSI page) otherwise. With markBOM, cpFromMark (100000) is added
// when the result came from a mark. Streams the file; 0 for a missing file.
std::int32_t DetectCodePageOfFile(const std::string& fileName, bool markBOM);

// DetectCodePageOfFile with the mark split off into hasBOM. Always true.
bool DetectFileCodePage(const std::string& fileName, std::int32_t& codePage, bool& hasBOM);

// The same detection over bytes held in memory.
std::int32_t DetectCodePageOfBytes(std::string_view bytes, bool markBOM);

// ---- In-memory conversions ---------------------------------------------------

// Bytes of a file in codePage to UTF-8, as LoadTextFileWithCodePage does.
std::string DecodeText(std::string_view bytes, std::int32_t codePage);
// UTF-8 text to the bytes SaveTextFile writes (mark included when writeBOM).
std::string EncodeText(std::string_view text, std::int32_t codePage, bool writeBOM);
// The characters of text that codePage cannot hold, which EncodeText and
// SaveTextFile write as "?": 0 for the Unicode pages and for pages written
// without conversion.
std::int64_t CountUnencodableChars(std::string_view text, std::int32_t codePage);

// True for the pages that store every character in one byte (ASCII, the
// Latin and Windows pages): a character such a page lacks is one "?"
// (in ASCII one per UTF-8 byte).
bool IsSingleByteCodePage(std::int32_t codePage);

// UTF-8 to UTF-16 under the walk rule of core/utf8.h (an invalid byte is its
// Latin-1 character); characters above U+FFFF become surrogate pairs.
std::u16string UTF8ToWide(std::string_view text);
// UTF-16 to UTF-8; surrogate pairs are joined, lone halves become U+FFFD.
std::string WideToUTF8(std::u16string_view text);

// ---- UTF-16 and UTF-7 helpers ---------------------------------------------------

// Swaps the two bytes of every unit, a zero unit included.
void SwapWideByteOrder(std::u16string& text);

// One character as UTF-16: "?" above U+10FFFF and for U+D800-U+DFFF, a
// surrogate pair above U+FFFF, otherwise one unit.
std::u16string CodePointToWide(std::uint32_t codePoint);

// UTF-7 (RFC 2152) with the optional direct characters written directly and
// a closing "-" only where the next byte needs it.
std::string WideToUTF7(std::u16string_view text);
// UTF-7 bytes to UTF-16 units; a byte of 80 hex or more is its Latin-1 unit.
std::u16string UTF7ToWide(std::string_view bytes);

}  // namespace qb
