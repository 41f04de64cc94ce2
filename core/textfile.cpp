#include "core/textfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

#include "core/codepage_tables.h"
#include "core/errors.h"
#include "core/limits.h"
#include "core/safewrite.h"
#include "core/stoprequest.h"
#include "core/utf8.h"

namespace qb {

namespace {

using uchar = unsigned char;

// ---- Files -------------------------------------------------------------------

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

[[noreturn]] void ThrowFileError(const char* what, const std::string& name, int err) {
  throw FileError(std::string(what) + " \"" + name + "\": " + std::strerror(err));
}

bool IsMissingErrno(int err) {
  return err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG || err == ELOOP;
}

// A regular file opened for reading, or an invalid handle when the path is
// missing or names something else. FIFOs and devices are refused before any
// open, so a FIFO never blocks and a device is never touched.
// With dirFd, name is relative to that folder (displayName names the file in
// errors).
FileHandle OpenRegular(const std::string& name, int dirFd = AT_FDCWD, const std::string* displayName = nullptr) {
  struct stat st {};
  if (name.empty()) return FileHandle();
  const std::string& shown = displayName ? *displayName : name;
  if (::fstatat(dirFd, name.c_str(), &st, 0) != 0) {
    if (IsMissingErrno(errno)) return FileHandle();
    ThrowFileError("cannot open", shown, errno);
  }
  if (!S_ISREG(st.st_mode)) return FileHandle();
  int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (IsMissingErrno(errno)) return FileHandle();
    ThrowFileError("cannot open", shown, errno);
  }
  FileHandle h(fd);
  // The path may have been swapped between stat and open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return FileHandle();
  return h;
}

// Reads up to n bytes, fewer only at the end of the file.
std::size_t ReadFull(int fd, char* p, std::size_t n, const std::string& name) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("cannot read", name, errno);
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// The bytes a read of the open file takes at most: the size fstat gives, so
// that a file growing while it is read still ends; for a file that reports
// no size (those of /proc and /sys, some of which never end), the cap for
// such files.
std::uint64_t ReadBound(int fd, bool& sized) {
  struct stat st {};
  sized = ::fstat(fd, &st) == 0 && st.st_size > 0;
  return sized ? static_cast<std::uint64_t>(st.st_size) : limits::kMaxUnsizedFileBytes;
}

// The next chunk of a bounded read, fewer bytes than n only at its end.
// The thread's stop request is checked first, so a long read ends within a
// chunk of it.
std::size_t ReadChunk(int fd, char* p, std::size_t n, std::uint64_t& left, const std::string& name) {
  if (StopRequested()) ThrowFileError("stopped reading", name, ECANCELED);
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(n, left));
  const std::size_t got = want > 0 ? ReadFull(fd, p, want, name) : 0;
  left -= got;
  return got;
}

void Rewind(int fd, const std::string& name) {
  if (::lseek(fd, 0, SEEK_SET) != 0) ThrowFileError("cannot read", name, errno);
}

// ---- Byte helpers --------------------------------------------------------------

inline std::uint64_t Load8(const uchar* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
// Some byte of w is below 20 hex (exact for bytes below 80 hex).
inline bool HasControl(std::uint64_t w) { return ((w - kOnes * 0x20) & ~w & kHigh) != 0; }

// Codes below 32 that count as binary: all but 9-13, 21 and 26.
constexpr std::uint32_t kBinaryControls =
    ~((1u << 9) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 21) | (1u << 26));
inline bool IsBinaryCode(std::uint32_t c) { return c < 32 && ((kBinaryControls >> c) & 1u); }

inline bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

inline char* PutUtf8(char* o, char32_t c) {
  if (c < 0x80) {
    *o++ = char(c);
  } else if (c < 0x800) {
    *o++ = char(0xC0 | (c >> 6));
    *o++ = char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *o++ = char(0xE0 | (c >> 12));
    *o++ = char(0x80 | ((c >> 6) & 0x3F));
    *o++ = char(0x80 | (c & 0x3F));
  } else {
    *o++ = char(0xF0 | (c >> 18));
    *o++ = char(0x80 | ((c >> 12) & 0x3F));
    *o++ = char(0x80 | ((c >> 6) & 0x3F));
    *o++ = char(0x80 | (c & 0x3F));
  }
  return o;
}

// ---- Byte-order marks ------------------------------------------------------------

constexpr std::string_view kBomUTF8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUTF16LE = "\xFF\xFE";
constexpr std::string_view kBomUTF16BE = "\xFE\xFF";
constexpr std::string_view kBomUTF32LE{"\xFF\xFE\x00\x00", 4};
constexpr std::string_view kBomUTF32BE{"\x00\x00\xFE\xFF", 4};
constexpr std::string_view kUTF7MarkSkipped = "+/v8-";

// The code page whose mark starts the file, 0 when none; head holds the
// first bytes (at most 5), size the file's length (at least 2).
std::int32_t MarkCodePage(std::string_view head, std::uint64_t size) {
  uchar h[5] = {0, 0, 0, 0, 0};  // missing bytes count as 0
  std::memcpy(h, head.data(), std::min<std::size_t>(head.size(), 5));
  auto is = [&h](std::initializer_list<uchar> bytes) {
    std::size_t i = 0;
    for (uchar b : bytes)
      if (h[i++] != b) return false;
    return true;
  };
  if (is({0xEF, 0xBB, 0xBF})) return cpUTF8;
  if (is({0x2B, 0x2F, 0x76}) && (h[3] == 0x38 || h[3] == 0x39 || h[3] == 0x2B || h[3] == 0x2F))
    return cpUTF7;
  if (is({0xFF, 0xFE, 0x00, 0x00}) && size >= 4) return cpUTF32LE;
  if (is({0x00, 0x00, 0xFE, 0xFF})) return cpUTF32BE;
  if (is({0xFF, 0xFE})) return cpUTF16LE;
  if (is({0xFE, 0xFF})) return cpUTF16BE;
  if (is({0xF7, 0x64, 0x4C})) return cpUTF1;
  if (is({0x0E, 0xFE, 0xFF})) return cpSCSU;
  if (is({0xFB, 0xEE, 0x28})) return cpBOCU1;
  if (is({0xDD, 0x73, 0x66, 0x73})) return cpUTFEBCDIC;
  if (is({0x84, 0x31, 0x95, 0x33})) return cpGB18030;
  return 0;
}

// ---- Detection statistics -----------------------------------------------------------

// The byte statistics of a file without a mark, fed in chunks. Every
// decision of the detector is made in this one pass: zero bytes per index
// mod 4 (until a byte of 80 hex or more beyond index 750), whether any such
// byte occurs, and whether the bytes are well-formed UTF-8. Overlong forms
// and encoded surrogates pass, as the detector has always let them.
class Sniffer {
 public:
  void Feed(const uchar* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
      // Plain ASCII without control bytes changes nothing but the index.
      if (need_ == 0 && n - i >= 8) {
        std::uint64_t w = Load8(p + i);
        if ((w & kHigh) == 0 && !HasControl(w)) {
          i += 8;
          continue;
        }
        // Runs of zeros (sparse or padded files): two in every column.
        if (w == 0) {
          if (!scanEnded_)
            for (auto& z : z_) z += 2;
          binaryByte_ = true;
          i += 8;
          continue;
        }
      }
      Step(p[i], index_ + i);
      ++i;
    }
    index_ += n;
  }

  void Finish() {
    if (need_ > 0) utf8Bad_ = true;  // a sequence cut off by the end
  }

  // The result can no longer change, whatever follows.
  bool Decided() const {
    std::int32_t pat = Pattern();
    if (scanEnded_ && pat != 0) return true;
    return (scanEnded_ || ZeroInEveryColumn()) && pat == 0 && utf8Bad_;
  }

  // Zero bytes at every index mod 4: no UTF-16/32 pattern can match any
  // more, so the file decodes byte for byte and its zero bytes stay zero.
  bool ZeroInEveryColumn() const { return z_[0] && z_[1] && z_[2] && z_[3]; }

  std::int32_t Pattern() const {
    const bool z0 = z_[0] > 0, z1 = z_[1] > 0, z2 = z_[2] > 0, z3 = z_[3] > 0;
    if (!z0 && z1 && !z2 && z3) return cpUTF16LE;
    if (z0 && !z1 && z2 && !z3) return cpUTF16BE;
    if (!z0 && z1 && z2 && z3) return cpUTF32LE;
    if (z0 && z1 && z2 && !z3) return cpUTF32BE;
    return 0;
  }

  std::int32_t Result() const {
    if (std::int32_t pat = Pattern()) return pat;
    if (sevenBitOnly_) return cpASCII;
    return utf8Bad_ ? cpANSI : cpUTF8;
  }

  bool HasBinaryByte() const { return binaryByte_; }

 private:
  void Step(uchar b, std::uint64_t index) {
    if (!scanEnded_) {
      if (b >= 0x80) {
        sevenBitOnly_ = false;
        if (index > limits::kDetectHighByteIndex) scanEnded_ = true;
      } else if (b == 0) {
        ++z_[index & 3];
      }
    }
    if (IsBinaryCode(b)) binaryByte_ = true;
    if (utf8Bad_) return;
    if (need_ > 0) {
      if ((b & 0xC0) == 0x80)
        --need_;
      else
        utf8Bad_ = true;
    } else if (b >= 0x80) {
      if ((b & 0xE0) == 0xC0)
        need_ = 1;
      else if ((b & 0xF0) == 0xE0)
        need_ = 2;
      else if ((b & 0xF8) == 0xF0)
        need_ = 3;
      else
        utf8Bad_ = true;
    }
  }

  std::uint64_t z_[4] = {0, 0, 0, 0};
  std::uint64_t index_ = 0;
  bool sevenBitOnly_ = true;
  bool scanEnded_ = false;
  bool binaryByte_ = false;
  int need_ = 0;
  bool utf8Bad_ = false;
};

struct Detection {
  std::int32_t codePage = 0;
  bool fromMark = false;
  bool zeroInEveryColumn = false;  // only set when stopped for it
  bool wholeFileSeen = false;
  bool binaryByte = false;  // a binary byte among the bytes seen
};

// Detects the code page of an open file from its start. With
// stopOnZeroColumns the scan also ends as soon as zero bytes stand at every
// index mod 4 (enough for the binary test).
Detection DetectOpenFile(int fd, const std::string& name, bool stopOnZeroColumns) {
  Detection d;
  bool sized = false;
  std::uint64_t left = ReadBound(fd, sized);
  const std::uint64_t bound = left;
  std::unique_ptr<char[]> chunk(new char[limits::kFileChunkBytes]);
  std::span<char> buf(chunk.get(), limits::kFileChunkBytes);
  std::size_t got = ReadChunk(fd, buf.data(), buf.size(), left, name);
  if (got < 2) {
    d.wholeFileSeen = true;
    for (std::size_t i = 0; i < got; ++i) d.binaryByte |= IsBinaryCode(uchar(buf[i]));
    return d;  // 0 or 1 bytes: ASCII
  }
  const std::uint64_t size = sized ? std::max<std::uint64_t>(got, bound) : got;
  if (std::int32_t m = MarkCodePage(std::string_view(buf.data(), got), size)) {
    d.codePage = m;
    d.fromMark = true;
    return d;
  }
  // A file without a size is judged by its first bytes up to the cap.
  Sniffer s;
  for (;;) {
    s.Feed(reinterpret_cast<const uchar*>(buf.data()), got);
    if (s.Decided()) break;
    if (stopOnZeroColumns && s.ZeroInEveryColumn()) {
      d.zeroInEveryColumn = true;
      break;
    }
    if (got < buf.size()) {
      d.wholeFileSeen = true;
      break;
    }
    got = ReadChunk(fd, buf.data(), buf.size(), left, name);
    if (got == 0) {
      d.wholeFileSeen = true;
      break;
    }
  }
  if (d.wholeFileSeen) s.Finish();
  d.codePage = s.Result();
  d.binaryByte = s.HasBinaryByte();
  return d;
}

// ---- Single-byte pages ------------------------------------------------------------

struct ByteDecodeTable {
  std::array<std::uint8_t, 256> len{};
  std::array<std::array<char, 4>, 256> enc{};
};

ByteDecodeTable MakeDecodeTable(const char16_t* upper) {
  ByteDecodeTable t;
  for (int b = 0; b < 256; ++b) {
    char32_t c = b < 0x80 ? char32_t(b) : upper ? char32_t(upper[b - 0x80]) : char32_t(b);
    char* end = PutUtf8(t.enc[b].data(), c);
    t.len[b] = std::uint8_t(end - t.enc[b].data());
  }
  return t;
}

// Unicode to byte for the characters of a page below this code; every page
// has all its characters below it (the highest is U+2122).
constexpr char32_t kReverseLimit = 0x2200;
struct ByteEncodeTable {
  std::array<std::uint8_t, kReverseLimit> byte{};  // 0: not in the page
};

ByteEncodeTable MakeEncodeTable(const char16_t* upper) {
  ByteEncodeTable t;
  for (int b = 0; b < 0x80; ++b) t.byte[b] = std::uint8_t(b);
  for (int b = 0x80; b < 0x100; ++b) {
    char32_t c = upper ? char32_t(upper[b - 0x80]) : char32_t(b);
    if (c != 0xFFFD && c < kReverseLimit && t.byte[c] == 0) t.byte[c] = std::uint8_t(b);
  }
  return t;
}

const char16_t* UpperHalf(std::int32_t cp) {
  switch (cp) {
    case cpANSI:
    case cpWindows1252: return cptables::kWindows1252;
    case cpWindows1250: return cptables::kWindows1250;
    case cpWindows1251: return cptables::kWindows1251;
    case cpWindows1253: return cptables::kWindows1253;
    case cpLatin2: return cptables::kIso8859_2;
    default: return nullptr;  // Latin-1: the byte is the code
  }
}

bool IsSingleBytePage(std::int32_t cp) {
  switch (cp) {
    case cpASCII: case cpLatin1: case cpANSI: case cpWindows1250: case cpWindows1251:
    case cpWindows1252: case cpWindows1253: case cpLatin2:
      return true;
    default:
      return false;
  }
}

struct PageTables {
  ByteDecodeTable dec;
  ByteEncodeTable enc;
};

const PageTables& TablesFor(std::int32_t cp) {
  static const PageTables latin1{MakeDecodeTable(nullptr), MakeEncodeTable(nullptr)};
  static const PageTables w1250{MakeDecodeTable(cptables::kWindows1250),
                                MakeEncodeTable(cptables::kWindows1250)};
  static const PageTables w1251{MakeDecodeTable(cptables::kWindows1251),
                                MakeEncodeTable(cptables::kWindows1251)};
  static const PageTables w1252{MakeDecodeTable(cptables::kWindows1252),
                                MakeEncodeTable(cptables::kWindows1252)};
  static const PageTables w1253{MakeDecodeTable(cptables::kWindows1253),
                                MakeEncodeTable(cptables::kWindows1253)};
  static const PageTables l2{MakeDecodeTable(cptables::kIso8859_2),
                             MakeEncodeTable(cptables::kIso8859_2)};
  const char16_t* upper = UpperHalf(cp);
  if (upper == cptables::kWindows1250) return w1250;
  if (upper == cptables::kWindows1251) return w1251;
  if (upper == cptables::kWindows1252) return w1252;
  if (upper == cptables::kWindows1253) return w1253;
  if (upper == cptables::kIso8859_2) return l2;
  return latin1;
}

// Decodes n bytes to o, which has room for 3 * n + 1 bytes; the new end.
char* DecodeSingleByte(const uchar* p, std::size_t n, const ByteDecodeTable& t, char* o) {
  for (std::size_t i = 0; i < n;) {
    if (n - i >= 8 && (Load8(p + i) & kHigh) == 0) {
      std::memcpy(o, p + i, 8);
      o += 8;
      i += 8;
    } else {
      const uchar b = p[i++];
      // A whole table row is copied; the spare bytes are overwritten next.
      std::memcpy(o, t.enc[b].data(), 4);
      o += t.len[b];
    }
  }
  return o;
}

// Characters the page lacks become "?"; an invalid UTF-8 byte is its
// Latin-1 character (walk rule).
std::string EncodeSingleByte(std::string_view text, const ByteEncodeTable& t) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const uchar*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    if (p[i] < 0x80) {
      out += char(p[i++]);
      continue;
    }
    utf8::CodePoint cp = utf8::DecodeAt(text, i);
    i += cp.len;
    std::uint8_t b = cp.code < kReverseLimit ? t.byte[cp.code] : 0;
    out += b ? char(b) : '?';
  }
  return out;
}

// ---- UTF-16 and UTF-32 -----------------------------------------------------------------

template <bool BigEndian>
inline char16_t Unit16(const uchar* p) {
  return BigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
}

inline bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Four units at p are all below 80 hex.
template <bool BigEndian>
inline bool FourAsciiUnits(const uchar* p) {
  constexpr std::uint64_t mask = BigEndian ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
  return (Load8(p) & mask) == 0;
}

// Joins surrogate pairs across calls: a high half waits for the next unit;
// lone halves become U+FFFD.
struct SurrogateJoiner {
  char32_t high = 0;

  char* Put(char* o, char32_t u) {
    if (high) {
      const char32_t h = high;
      high = 0;
      if (IsLowSurrogate(u)) return PutUtf8(o, 0x10000 + ((h - 0xD800) << 10) + (u - 0xDC00));
      o = PutUtf8(o, 0xFFFD);
    }
    if (IsHighSurrogate(u)) {
      high = u;
      return o;
    }
    return PutUtf8(o, IsLowSurrogate(u) ? char32_t(0xFFFD) : u);
  }
  char* Finish(char* o) {
    if (high) o = PutUtf8(o, 0xFFFD);
    high = 0;
    return o;
  }
};

// Decodes whole 16-bit units at p to o, which has room for 3 * units + 3
// bytes; the new end.
template <bool BigEndian>
char* DecodeUTF16(const uchar* p, std::size_t units, SurrogateJoiner& j, char* o) {
  for (std::size_t i = 0; i < units;) {
    if (!j.high && units - i >= 4 && FourAsciiUnits<BigEndian>(p + 2 * i)) {
      constexpr int k = BigEndian ? 1 : 0;
      const uchar* q = p + 2 * i;
      o[0] = char(q[k]);
      o[1] = char(q[2 + k]);
      o[2] = char(q[4 + k]);
      o[3] = char(q[6 + k]);
      o += 4;
      i += 4;
      continue;
    }
    o = j.Put(o, Unit16<BigEndian>(p + 2 * i));
    ++i;
  }
  return o;
}

// Decodes whole 32-bit units at p to o, which has room for 4 * units
// bytes; the new end. Codes outside Unicode and surrogates become "?".
template <bool BigEndian>
char* DecodeUTF32(const uchar* p, std::size_t units, char* o) {
  for (std::size_t i = 0; i < units; ++i) {
    const uchar* q = p + 4 * i;
    std::uint32_t c = BigEndian ? (std::uint32_t(q[0]) << 24 | q[1] << 16 | q[2] << 8 | q[3])
                                : (std::uint32_t(q[3]) << 24 | q[2] << 16 | q[1] << 8 | q[0]);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = '?';
    o = PutUtf8(o, c);
  }
  return o;
}

char* PutUnit16(char* o, char16_t u, bool bigEndian) {
  o[bigEndian ? 0 : 1] = char(u >> 8);
  o[bigEndian ? 1 : 0] = char(u & 0xFF);
  return o + 2;
}

// Written through a pointer into room made up front: a byte at a time
// through the string costs several times more in the checked builds.
std::string EncodeUTF16(std::string_view text, bool bigEndian, bool bom) {
  std::string out(2 * text.size() + 2, '\0');  // a UTF-8 byte is at most one unit
  char* o = out.data();
  if (bom) o = PutUnit16(o, 0xFEFF, bigEndian);
  for (std::size_t i = 0; i < text.size();) {
    utf8::CodePoint cp = utf8::DecodeAt(text, i);
    i += cp.len;
    if (cp.code >= 0x10000) {
      char32_t d = cp.code - 0x10000;
      o = PutUnit16(o, char16_t(0xD800 + (d >> 10)), bigEndian);
      o = PutUnit16(o, char16_t(0xDC00 + (d & 0x3FF)), bigEndian);
    } else {
      o = PutUnit16(o, char16_t(cp.code), bigEndian);
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

// Every character, U+0000 included, as one unit; an invalid byte is its
// Latin-1 character.
std::string EncodeUTF32(std::string_view text, bool bigEndian, bool bom) {
  std::string out;
  out.reserve(4 * text.size() + 4);
  if (bom) out += bigEndian ? kBomUTF32BE : kBomUTF32LE;
  for (std::size_t i = 0; i < text.size();) {
    utf8::CodePoint cp = utf8::DecodeAt(text, i);
    i += cp.len;
    const std::uint32_t c = cp.code;
    const char b[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF),
                       char(c >> 24)};
    if (bigEndian)
      out.append({b[3], b[2], b[1], b[0]});
    else
      out.append(b, 4);
  }
  return out;
}

// ---- UTF-7 ---------------------------------------------------------------------------

constexpr char kBase64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct UTF7Tables {
  std::array<std::int8_t, 128> base64Value{};
  std::array<bool, 128> mustShiftSafe{};
  std::array<bool, 128> mustShiftOptional{};
};

constexpr UTF7Tables MakeUTF7Tables() {
  UTF7Tables t{};
  for (int c = 0; c < 128; ++c) {
    t.base64Value[c] = -1;
    t.mustShiftSafe[c] = true;
    t.mustShiftOptional[c] = true;
  }
  for (int i = 0; i < 64; ++i) t.base64Value[static_cast<uchar>(kBase64Chars[i])] = std::int8_t(i);
  constexpr std::string_view setD =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'(),-./:?";
  constexpr std::string_view setO = "!\"#$%&*;<=>@[]^_`{|}";
  constexpr std::string_view white = "\t\r\n ";
  for (char c : setD) t.mustShiftSafe[static_cast<uchar>(c)] = t.mustShiftOptional[static_cast<uchar>(c)] = false;
  for (char c : white) t.mustShiftSafe[static_cast<uchar>(c)] = t.mustShiftOptional[static_cast<uchar>(c)] = false;
  for (char c : setO) t.mustShiftOptional[static_cast<uchar>(c)] = false;
  return t;
}

constexpr UTF7Tables kUTF7 = MakeUTF7Tables();

inline int Base64Value(uchar b) { return b < 128 ? kUTF7.base64Value[b] : -1; }

// Where a UTF-7 decode stands between two chunks of the same text.
struct UTF7State {
  bool inRun = false;
  bool sawBase64 = false;
  std::uint32_t bits = 0;
  int nbits = 0;
};

// Byte-by-byte UTF-7 decoding; state carries over to the next chunk.
template <class Emit>
void DecodeUTF7(std::string_view bytes, UTF7State& s, Emit&& emit) {
  for (char ch : bytes) {
    const uchar b = static_cast<uchar>(ch);
    if (s.inRun) {
      int v = Base64Value(b);
      if (v >= 0) {
        s.bits = (s.bits << 6) | std::uint32_t(v);
        s.nbits += 6;
        s.sawBase64 = true;
        if (s.nbits >= 16) {
          s.nbits -= 16;
          emit(char16_t((s.bits >> s.nbits) & 0xFFFF));
          s.bits &= (1u << s.nbits) - 1;
        }
        continue;
      }
      // Any other byte ends the run; leftover bits are dropped. A "-"
      // ending it is consumed, and "+-" stands for "+".
      s.inRun = false;
      if (b == '-') {
        if (!s.sawBase64) emit(char16_t('+'));
        continue;
      }
    }
    if (b == '+') {
      s.inRun = true;
      s.bits = 0;
      s.nbits = 0;
      s.sawBase64 = false;
    } else {
      emit(char16_t(b));
    }
  }
}

// RFC 2152 with the optional direct characters written directly and a
// closing "-" only where the next byte needs it.
std::string EncodeUTF7(std::u16string_view text) {
  // At most "+", three digits and "-" for a unit followed by a plain one.
  std::string out(3 * text.size() + 4, '\0');
  char* o = out.data();
  bool inRun = false;
  std::uint32_t bits = 0;
  int nbits = 0;
  for (char16_t u : text) {
    const bool mustShift = u > 127 || kUTF7.mustShiftOptional[u];
    if (mustShift) {
      if (!inRun) {
        *o++ = '+';
        if (u == u'+') {
          *o++ = '-';
          continue;
        }
        inRun = true;
        bits = 0;
        nbits = 0;
      }
      bits = (bits << 16) | u;
      nbits += 16;
      while (nbits >= 6) {
        nbits -= 6;
        *o++ = kBase64Chars[(bits >> nbits) & 63];
      }
      bits &= (1u << nbits) - 1;
      continue;
    }
    if (inRun) {
      if (nbits > 0) *o++ = kBase64Chars[(bits << (6 - nbits)) & 63];
      inRun = false;
      // A "-" only where the next byte would otherwise continue the run.
      if (Base64Value(static_cast<uchar>(u)) >= 0 || u == u'-') *o++ = '-';
    }
    *o++ = char(u);
  }
  if (inRun && nbits > 0) *o++ = kBase64Chars[(bits << (6 - nbits)) & 63];
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

// UTF-7 as written for code page 65000: characters from U+10000 up become
// "?" (the old rule "above U+10000" let U+10000 itself through as a pair),
// U+FEFF goes in front for a mark.
std::string EncodeUTF7Page(std::string_view text, bool replaceAboveBMP, bool bom) {
  std::u16string w;
  w.reserve(text.size() + 1);
  if (bom) w += char16_t(0xFEFF);
  if (!replaceAboveBMP) {
    w += UTF8ToWide(text);
  } else {
    for (std::size_t i = 0; i < text.size();) {
      utf8::CodePoint cp = utf8::DecodeAt(text, i);
      i += cp.len;
      w += cp.code >= 0x10000 ? char16_t('?') : char16_t(cp.code);
    }
  }
  return EncodeUTF7(w);
}

// ---- Binary test of a decoded file ----------------------------------------------------

// Number of bytes of the mark that reading in cp skips at the file's start.
std::size_t SkippedMarkLength(std::string_view head, std::int32_t cp) {
  switch (cp) {
    case cpUTF16LE: return StartsWith(head, kBomUTF16LE) ? 2 : 0;
    case cpUTF16BE: return StartsWith(head, kBomUTF16BE) ? 2 : 0;
    case cpUTF32LE: return StartsWith(head, kBomUTF32LE) ? 4 : 0;
    case cpUTF32BE: return StartsWith(head, kBomUTF32BE) ? 4 : 0;
    case cpUTF7ANSI:
    case cpUTF7: return StartsWith(head, kUTF7MarkSkipped) ? 5 : 0;
    case cpUTF8:
    case cpUTF8BOM: return StartsWith(head, kBomUTF8) ? 3 : 0;
    default: return 0;
  }
}


// ---- Decoding to UTF-8 ------------------------------------------------------------------

// Decodes the bytes of a file in one code page to UTF-8 piece by piece, in
// the order of the file, so a file is decoded as it is read and never held
// whole. The first piece must hold the file's first 5 bytes (or all of it):
// the mark is recognised there. Units cut by a piece's end wait for the next.
class StreamDecoder {
 public:
  explicit StreamDecoder(std::int32_t cp) : cp_(cp) {
    if (IsSingleBytePage(cp)) table_ = &TablesFor(cp).dec;
  }

  // An upper bound of the UTF-8 bytes that n more bytes can give.
  std::uint64_t MaxOutput(std::uint64_t n) const {
    switch (cp_) {
      case cpUTF16LE: case cpUTF16BE: return 2 * n + 8;  // 3 bytes a unit at most
      case cpUTF32LE: case cpUTF32BE: return n + 8;
      case cpUTF7ANSI: case cpUTF7: return 2 * n + 8;  // a byte above 7F gives 2
      default: return table_ ? 3 * n + 4 : n;
    }
  }

  void Feed(std::string_view bytes, std::string& out) {
    if (!started_) {
      started_ = true;
      bytes.remove_prefix(std::min(bytes.size(), SkippedMarkLength(bytes.substr(0, 5), cp_)));
    }
    if (!table_ && !IsUnitPage()) {
      PopulateAhead(out, bytes.size());
      out.append(bytes);  // UTF-8 (unvalidated) and pages without a conversion
      return;
    }
    if (!stage_) stage_.reset(new char[static_cast<std::size_t>(MaxOutput(kSlice + sizeof carry_))]);
    while (!bytes.empty()) {
      const std::size_t n = std::min(bytes.size(), kSlice);
      DecodeSlice(bytes.substr(0, n), out);
      bytes.remove_prefix(n);
    }
  }

  // Ends the text: a high surrogate without its pair becomes U+FFFD; an
  // incomplete last unit is ignored.
  void Finish(std::string& out) {
    char tail[4];
    out.append(tail, static_cast<std::size_t>(joiner_.Finish(tail) - tail));
    carryLen_ = 0;
  }

 private:
  bool IsUnitPage() const {
    switch (cp_) {
      case cpUTF16LE: case cpUTF16BE: case cpUTF32LE: case cpUTF32BE: case cpUTF7ANSI: case cpUTF7:
        return true;
      default:
        return false;
    }
  }

  // Decodes into the stage, which stays in the cache, and appends from
  // there: the text's own memory is written once.
  void DecodeSlice(std::string_view in, std::string& out) {
    char* o = stage_.get();
    const auto* p = reinterpret_cast<const uchar*>(in.data());
    std::size_t n = in.size();
    switch (cp_) {
      case cpUTF16LE: case cpUTF16BE: case cpUTF32LE: case cpUTF32BE: {
        const std::size_t w = (cp_ == cpUTF16LE || cp_ == cpUTF16BE) ? 2 : 4;
        // Complete the unit that the last piece cut.
        while (carryLen_ > 0 && carryLen_ < w && n > 0) {
          carry_[carryLen_++] = *p++;
          --n;
        }
        if (carryLen_ == w) {
          o = DecodeUnits(carry_, 1, o);
          carryLen_ = 0;
        }
        const std::size_t whole = n / w;
        o = DecodeUnits(p, whole, o);
        for (std::size_t i = whole * w; i < n; ++i) carry_[carryLen_++] = p[i];
        break;
      }
      case cpUTF7ANSI: case cpUTF7:
        DecodeUTF7(in, utf7_, [&o, this](char16_t u) { o = joiner_.Put(o, u); });
        break;
      default:
        o = DecodeSingleByte(p, n, *table_, o);
        break;
    }
    const std::size_t len = static_cast<std::size_t>(o - stage_.get());
    PopulateAhead(out, len);
    out.append(stage_.get(), len);
  }

  // Maps the text's next pages in one call a few megabytes at a time
  // instead of taking a page fault for each: on virtual machines the faults,
  // not the decoding, decide the time of a large text.
  static void PopulateAhead(std::string& out, std::size_t len) {
    if (out.capacity() < kPopulateStep) return;
    const auto base = reinterpret_cast<std::uintptr_t>(out.data());
    const std::uintptr_t need = base + out.size() + len;
    const std::uintptr_t done = (base + out.size() + kPopulateStep - 1) & ~(kPopulateStep - 1);
    if (out.size() > 0 && need <= done) return;
    const std::uintptr_t from = out.size() > 0 ? done : base & ~(kPageBytes - 1);
    const std::uintptr_t limit = (base + out.capacity()) & ~(kPageBytes - 1);
    const std::uintptr_t to = std::min<std::uintptr_t>((need + kPopulateStep - 1) & ~(kPopulateStep - 1), limit);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, kMadvPopulateWrite);
  }

  static constexpr std::uintptr_t kPopulateStep = 4u << 20;
  static constexpr std::uintptr_t kPageBytes = 4096;
  // MADV_POPULATE_WRITE (Linux 5.14); older kernels refuse it harmlessly.
  static constexpr int kMadvPopulateWrite = 23;

  char* DecodeUnits(const uchar* p, std::size_t units, char* o) {
    switch (cp_) {
      case cpUTF16LE: return DecodeUTF16<false>(p, units, joiner_, o);
      case cpUTF16BE: return DecodeUTF16<true>(p, units, joiner_, o);
      case cpUTF32LE: return DecodeUTF32<false>(p, units, o);
      default: return DecodeUTF32<true>(p, units, o);
    }
  }

  static constexpr std::size_t kSlice = 1u << 15;

  std::int32_t cp_;
  const ByteDecodeTable* table_ = nullptr;
  std::unique_ptr<char[]> stage_;  // room for MaxOutput of one slice
  bool started_ = false;
  uchar carry_[4] = {0, 0, 0, 0};
  std::size_t carryLen_ = 0;
  SurrogateJoiner joiner_;
  UTF7State utf7_;
};

// Room for the whole text up front, so the pieces are appended without
// moving what came before. The bound is generous; pages never written stay
// unallocated. Where it cannot be had, the text grows as it goes.
void ReserveText(std::string& out, std::uint64_t bound) {
  if (bound >= out.max_size()) return;
  try {
    out.reserve(static_cast<std::size_t>(bound));
  } catch (const std::bad_alloc&) {
    return;
  }
  // A large text is written page by page into fresh memory; large pages
  // cut the number of page faults by a factor of 512 where the system
  // allows them (advice only: nothing changes where it does not).
  if (out.capacity() < (8u << 20)) return;
  static const auto kPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(out.data()) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(out.data()) + out.capacity()) & ~(kPage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The open file from its start, decoded from cp. A text larger than a
// string can hold, or a file without a size that reaches the cap for such
// files, raises FileError.
std::string DecodeOpenFile(int fd, const std::string& name, std::int32_t cp) {
  StreamDecoder d(cp);
  std::string out;
  bool sized = false;
  std::uint64_t left = ReadBound(fd, sized);
  if (sized) {
    if (left >= out.max_size()) ThrowFileError("cannot load", name, EFBIG);
    ReserveText(out, d.MaxOutput(left));
  }
  std::unique_ptr<char[]> chunk(new char[limits::kFileChunkBytes]);
  try {
    for (;;) {
      const std::size_t got = ReadChunk(fd, chunk.get(), limits::kFileChunkBytes, left, name);
      if (got > 0) d.Feed(std::string_view(chunk.get(), got), out);
      if (got < limits::kFileChunkBytes) break;
    }
    if (!sized && left == 0) ThrowFileError("cannot load", name, EFBIG);
    d.Finish(out);
  } catch (const std::length_error&) {
    ThrowFileError("cannot load", name, EFBIG);
  } catch (const std::bad_alloc&) {
    ThrowFileError("cannot load", name, ENOMEM);
  }
  return out;
}

// Streams the file from its start, decoded from cp, and tells whether its
// text holds a binary character, stopping at the first piece that does.
bool DecodedFileHasBinary(int fd, const std::string& name, std::int32_t cp) {
  Rewind(fd, name);
  StreamDecoder d(cp);
  bool sized = false;
  std::uint64_t left = ReadBound(fd, sized);
  std::unique_ptr<char[]> chunk(new char[limits::kFileChunkBytes]);
  std::string piece;
  for (;;) {
    const std::size_t got = ReadChunk(fd, chunk.get(), limits::kFileChunkBytes, left, name);
    piece.clear();
    d.Feed(std::string_view(chunk.get(), got), piece);
    if (got < limits::kFileChunkBytes) d.Finish(piece);
    if (HasBinaryChars(piece)) return true;
    if (got < limits::kFileChunkBytes) return false;
  }
}

}  // namespace

bool IsSingleByteCodePage(std::int32_t codePage) { return IsSingleBytePage(codePage); }

// ---- Public routines -----------------------------------------------------------------

std::int32_t DetectCodePageOfBytes(std::string_view bytes, bool markBOM) {
  if (bytes.size() < 2) return cpASCII;
  if (std::int32_t m = MarkCodePage(bytes.substr(0, 5), bytes.size()))
    return markBOM ? m + cpFromMark : m;
  Sniffer s;
  const auto* p = reinterpret_cast<const uchar*>(bytes.data());
  // Chunked so that a decided result ends the scan early.
  for (std::size_t pos = 0; pos < bytes.size() && !s.Decided();) {
    std::size_t n = std::min(bytes.size() - pos, limits::kFileChunkBytes);
    s.Feed(p + pos, n);
    pos += n;
    if (pos == bytes.size()) s.Finish();
  }
  return s.Result();
}

std::int32_t DetectCodePageOfFile(const std::string& fileName, bool markBOM) {
  FileHandle f = OpenRegular(fileName);
  if (!f.valid()) return cpASCII;
  Detection d = DetectOpenFile(f.get(), fileName, false);
  return markBOM && d.fromMark ? d.codePage + cpFromMark : d.codePage;
}

bool DetectFileCodePage(const std::string& fileName, std::int32_t& codePage, bool& hasBOM) {
  std::int32_t r = DetectCodePageOfFile(fileName, true);
  hasBOM = r > cpFromMark;
  codePage = hasBOM ? r - cpFromMark : r;
  return true;
}

std::string DecodeText(std::string_view bytes, std::int32_t codePage) {
  StreamDecoder d(codePage);
  std::string out;
  ReserveText(out, d.MaxOutput(bytes.size()));
  d.Feed(bytes, out);
  d.Finish(out);
  return out;
}

std::string EncodeText(std::string_view text, std::int32_t codePage, bool writeBOM) {
  switch (codePage) {
    case cpASCII: {
      std::string out(text);
      for (char& c : out)
        if (static_cast<uchar>(c) >= 0x80) c = '?';
      return out;
    }
    case cpUTF16LE: return EncodeUTF16(text, false, writeBOM);
    case cpUTF16BE: return EncodeUTF16(text, true, writeBOM);
    case cpUTF32LE: return EncodeUTF32(text, false, writeBOM);
    case cpUTF32BE: return EncodeUTF32(text, true, writeBOM);
    case cpUTF7ANSI: return EncodeUTF7Page(text, false, false);
    case cpUTF7: return EncodeUTF7Page(text, true, writeBOM);
    case cpUTF8:
    case cpUTF8BOM: {
      std::string out;
      out.reserve(text.size() + 3);
      if (writeBOM) out += kBomUTF8;
      out += text;
      return out;
    }
    default:
      if (IsSingleBytePage(codePage)) return EncodeSingleByte(text, TablesFor(codePage).enc);
      return std::string(text);
  }
}

std::int64_t CountUnencodableChars(std::string_view text, std::int32_t codePage) {
  const bool singleByte = IsSingleBytePage(codePage);
  if (codePage != cpASCII && codePage != cpUTF7 && !singleByte) return 0;
  const ByteEncodeTable* table = singleByte ? &TablesFor(codePage).enc : nullptr;
  std::int64_t lost = 0;
  const auto* p = reinterpret_cast<const uchar*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const utf8::CodePoint cp = utf8::DecodeAt(text, i);
    i += cp.len;
    if (codePage == cpASCII)
      ++lost;
    else if (codePage == cpUTF7)
      lost += cp.code >= 0x10000 ? 1 : 0;
    else
      lost += (cp.code < kReverseLimit ? table->byte[cp.code] : 0) == 0 ? 1 : 0;
  }
  return lost;
}

std::string LoadTextFile(const std::string& fileName) {
  FileHandle f = OpenRegular(fileName);
  if (!f.valid()) return std::string();
  // The detection reads only as far as it needs; then the file is read
  // again from its start and decoded as it comes.
  const std::int32_t cp = DetectOpenFile(f.get(), fileName, false).codePage;
  Rewind(f.get(), fileName);
  return DecodeOpenFile(f.get(), fileName, cp);
}

std::string LoadFileBytes(const std::string& fileName, std::uint64_t maxBytes) {
  FileHandle f = OpenRegular(fileName);
  if (!f.valid()) return std::string();
  bool sized = false;
  const std::uint64_t size = ReadBound(f.get(), sized);
  if (sized && size > maxBytes) ThrowFileError("cannot load", fileName, EFBIG);
  // One byte beyond the cap tells a file that grew, or has no size, from
  // one that fits.
  std::uint64_t left = maxBytes < UINT64_MAX ? maxBytes + 1 : maxBytes;
  std::string bytes;
  // Room for the size it has, and the chunk that finds its end.
  if (sized) ReserveText(bytes, size + limits::kFileChunkBytes);
  std::unique_ptr<char[]> chunk(new char[limits::kFileChunkBytes]);
  for (;;) {
    const std::size_t got = ReadChunk(f.get(), chunk.get(), limits::kFileChunkBytes, left, fileName);
    bytes.append(chunk.get(), got);
    if (bytes.size() > maxBytes) ThrowFileError("cannot load", fileName, EFBIG);
    if (got < limits::kFileChunkBytes) break;
  }
  return bytes;
}

std::string LoadTextFile(const std::string& fileName, std::uint64_t maxBytes) {
  const std::string bytes = LoadFileBytes(fileName, maxBytes);
  return DecodeText(bytes, DetectCodePageOfBytes(bytes, false));
}

std::string LoadTextFileWithCodePage(const std::string& fileName, std::int32_t codePage) {
  FileHandle f = OpenRegular(fileName);
  if (!f.valid()) return std::string();
  return DecodeOpenFile(f.get(), fileName, codePage);
}

bool SaveTextFile(std::string_view text, const std::string& fileName, std::int32_t codePage,
                  bool append, bool writeBOM) {
  TSafeFileWriter w(fileName);
  // UTF-8 goes out as it is: no encoded copy of a large export.
  if (codePage == cpUTF8 || codePage == cpUTF8BOM) {
    if (!w.Open(append, true)) return false;
    if (writeBOM) w.Write(kBomUTF8);
    w.Write(text);
    w.Commit();
    return true;
  }
  std::string bytes = EncodeText(text, codePage, writeBOM);
  if (!w.Open(append, true)) return false;
  w.Write(bytes);
  w.Commit();
  return true;
}

namespace {

bool IsBinaryOpenFile(int fd, const std::string& fileName) {
  Detection d = DetectOpenFile(fd, fileName, true);
  if (d.zeroInEveryColumn) return true;
  // Without a mark, results 0, 1 and 65001 decode byte for byte, so the
  // binary bytes seen by the detector decide when it saw the whole file.
  const bool byteForByte = !d.fromMark && (d.codePage == cpASCII || d.codePage == cpANSI ||
                                           d.codePage == cpUTF8);
  if (byteForByte && (d.binaryByte || d.wholeFileSeen)) return d.binaryByte;
  return DecodedFileHasBinary(fd, fileName, d.codePage);
}

}  // namespace

bool IsBinaryFile(const std::string& fileName) {
  FileHandle f = OpenRegular(fileName);
  return f.valid() && IsBinaryOpenFile(f.get(), fileName);
}

bool IsBinaryFileAt(int dirFd, const std::string& name, const std::string& displayName) noexcept {
  try {
    FileHandle f = OpenRegular(name, dirFd, &displayName);
    return !f.valid() || IsBinaryOpenFile(f.get(), displayName);
  } catch (...) {
    return true;  // unreadable, or no memory for the test: not text either way
  }
}

std::u16string UTF8ToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const uchar b = static_cast<uchar>(text[i]);
    if (b < 0x80) {
      out += char16_t(b);
      ++i;
      continue;
    }
    utf8::CodePoint cp = utf8::DecodeAt(text, i);
    i += cp.len;
    if (cp.code >= 0x10000) {
      char32_t d = cp.code - 0x10000;
      out += char16_t(0xD800 + (d >> 10));
      out += char16_t(0xDC00 + (d & 0x3FF));
    } else {
      out += char16_t(cp.code);
    }
  }
  return out;
}

std::string WideToUTF8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t u = text[i++];
    if (u < 0x80) {
      out += char(u);
      continue;
    }
    if (IsHighSurrogate(u) && i < text.size() && IsLowSurrogate(text[i])) {
      u = 0x10000 + ((u - 0xD800) << 10) + (char32_t(text[i]) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      u = 0xFFFD;
    }
    utf8::Append(out, u);
  }
  return out;
}

void SwapWideByteOrder(std::u16string& text) {
  for (char16_t& u : text) u = char16_t((u >> 8) | (u << 8));
}

std::u16string CodePointToWide(std::uint32_t codePoint) {
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return u"?";
  if (codePoint > 0xFFFF) {
    std::uint32_t d = codePoint - 0x10000;
    return {char16_t(0xD800 + (d >> 10)), char16_t(0xDC00 + (d & 0x3FF))};
  }
  return std::u16string(1, char16_t(codePoint));
}

std::string WideToUTF7(std::u16string_view text) { return EncodeUTF7(text); }

std::u16string UTF7ToWide(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  UTF7State state;
  DecodeUTF7(bytes, state, [&out](char16_t u) { out += u; });
  return out;
}

}  // namespace qb
