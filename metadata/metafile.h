// The reading layer every metadata reader uses: regular files only, bounded
// reads with explicit byte order, and a byte counter for I/O-budget tests.
// Never throws; a failed read reports false and leaves the file at its end.
// A read error, and the thread's stop request (core/stoprequest.h), end
// every later read and are kept in Failed().
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qb {

// How long one read waits in all for a file that has nothing to give yet
// (/proc/kmsg, a pipe-like file of a driver) before it counts as a failed
// read.
inline constexpr int kWouldBlockWaitMs = 1000;

// One read of a descriptor that stays non-blocking: at offset with pread,
// or at the descriptor's position when offset is negative. A file that
// would block is waited for with poll in short steps that check the
// thread's stop request (and stop, when given); one that still would block
// after kWouldBlockWaitMs, a stop and an I/O error give -1. 0 is the end.
std::int64_t ReadWithoutBlocking(int fd, void* buf, std::size_t n, std::int64_t offset,
                                 const std::atomic<bool>* stop = nullptr);

class TMetaFile {
 public:
  TMetaFile() = default;
  explicit TMetaFile(const std::string& path) { Open(path); }
  ~TMetaFile();
  TMetaFile(const TMetaFile&) = delete;
  TMetaFile& operator=(const TMetaFile&) = delete;

  // Opens a regular file read-only (O_NONBLOCK, then fstat); FIFOs, devices,
  // sockets and folders are refused without reading. False when refused.
  bool Open(const std::string& path);
  // Reads a span of bytes instead of a file, through the same calls, without
  // touching the disk (fuzzing, tests). The bytes must outlive the reads.
  void OpenMemory(const void* data, std::size_t size);
  void Close();
  bool IsOpen() const { return fd_ >= 0 || mem_ != nullptr; }

  // A regular file that reports no size (those of /proc and /sys) may still
  // hold bytes: after this call reads go on to the end they meet, at most
  // cap bytes, and Size() is cap. Unsized() tells such a file.
  void ReadPastUnknownSize(std::int64_t cap);
  bool Unsized() const { return unsized_; }
  // A read failed (an I/O error) or was stopped; no later read returns data.
  bool Failed() const { return failed_; }

  std::int64_t Size() const { return size_; }
  std::int64_t Pos() const { return pos_; }
  std::int64_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  // Moves the read position; positions beyond the end are allowed and read
  // nothing. Negative positions clamp to 0.
  void Seek(std::int64_t pos);
  void Skip(std::int64_t count) { Seek(count > 0 && pos_ > INT64_MAX - count ? INT64_MAX : pos_ + count); }

  // Reads up to n bytes at the position; returns how many were read.
  std::size_t Read(void* buf, std::size_t n);
  // True only when all n bytes were read.
  bool ReadExact(void* buf, std::size_t n) { return Read(buf, n) == n; }
  // Up to n bytes as a string (shorter at the end of the file).
  std::string ReadString(std::size_t n);

  bool ReadU8(std::uint8_t& v);
  bool ReadU16LE(std::uint16_t& v);
  bool ReadU16BE(std::uint16_t& v);
  bool ReadU24BE(std::uint32_t& v);
  bool ReadU32LE(std::uint32_t& v);
  bool ReadU32BE(std::uint32_t& v);
  bool ReadU64LE(std::uint64_t& v);
  bool ReadU64BE(std::uint64_t& v);

  // Bytes fetched from the operating system by this object.
  std::uint64_t BytesRead() const { return bytesRead_; }
  // Bytes fetched by every TMetaFile on the calling thread (test budgets).
  static std::uint64_t ThreadBytesRead();

 private:
  bool Fill();

  int fd_ = -1;
  const unsigned char* mem_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t pos_ = 0;
  // Small read-ahead: byte-wise header walks stay cheap while a reader never
  // pulls in more than one buffer beyond what it used.
  static constexpr std::size_t kBufferSize = 1024;
  static constexpr std::size_t kLargeReadBytes = 4u << 20;
  unsigned char buf_[kBufferSize];
  std::int64_t bufStart_ = 0;
  std::size_t bufLen_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool unsized_ = false;
  bool failed_ = false;
};

// Opens path and runs read (bool(TMetaFile&)) on it: the reader's result.
// failed: the file could not be opened (missing, not a regular file, no
// permission), or a read of it failed or was stopped.
template <class Read>
bool ReadOpenedFile(const std::string& path, bool& failed, Read&& read) {
  TMetaFile f;
  failed = !f.Open(path);
  if (failed) return false;
  const bool ok = read(f);
  failed = f.Failed();
  return ok;
}

// Little-/big-endian loads from memory.
inline std::uint16_t LoadU16LE(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint16_t LoadU16BE(const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); }
inline std::uint32_t LoadU24LE(const unsigned char* p) { return p[0] | p[1] << 8 | std::uint32_t(p[2]) << 16; }
inline std::uint32_t BytesToUInt24BE(const unsigned char* p) { return std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]; }
inline std::uint32_t LoadU32LE(const unsigned char* p) {
  return p[0] | p[1] << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint32_t LoadU32BE(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | p[2] << 8 | p[3];
}
inline std::uint64_t LoadU64LE(const unsigned char* p) {
  return LoadU32LE(p) | std::uint64_t(LoadU32LE(p + 4)) << 32;
}
inline std::uint64_t LoadU64BE(const unsigned char* p) {
  return std::uint64_t(LoadU32BE(p)) << 32 | LoadU32BE(p + 4);
}
// An IEEE double stored big-endian (FLV script data).
inline double BytesToDoubleBE(const unsigned char* p) { return std::bit_cast<double>(LoadU64BE(p)); }

}  // namespace qb
