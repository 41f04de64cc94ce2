// The hash class framework: the result value, the abstract hash with its
// compute protocol and stream feeding, the block-buffering base and the
// byte-order helpers every algorithm uses. Objects are single-threaded;
// separate objects run in parallel freely (all shared tables are constexpr).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/bytearrays.h"

namespace qb {

// ---- Result -----------------------------------------------------------------

// A finished hash: its bytes in the algorithm's result order. A plain value,
// safe to copy between threads. An empty value stands for "no result" (a read
// error while streaming); no algorithm has an empty result.
class HashValue {
 public:
  HashValue() = default;
  explicit HashValue(TByteArr bytes) : bytes_(std::move(bytes)) {}
  // The multi-byte values are stored most significant byte first.
  static HashValue FromUInt8(std::uint8_t v);
  static HashValue FromUInt16(std::uint16_t v);
  static HashValue FromUInt32(std::uint32_t v);
  static HashValue FromUInt64(std::uint64_t v);

  bool Empty() const { return bytes_.empty(); }
  TByteArr AsBytes() const { return bytes_; }

  // The numeric readings take the leading bytes most significant first and
  // are meant for results of exactly their size; a shorter result reads as
  // if padded with zero bytes at the end, a longer one is cut.
  std::uint16_t AsUInt16() const { return std::uint16_t(Leading(2)); }
  std::uint32_t AsUInt32() const { return std::uint32_t(Leading(4)); }
  std::int32_t AsInt32() const { return std::int32_t(AsUInt32()); }
  std::uint64_t AsUInt64() const { return Leading(8); }

  // Upper-case hex. Group true joins groups of eight digits (four bytes) with
  // "-"; one byte gives two digits and two bytes four digits either way. A
  // size that is no multiple of four ends with a shorter group.
  std::string AsHexText(bool group) const;
  std::string AsPlainHexText() const;
  // Same bytes, in time that does not depend on where they differ.
  bool SameAs(const HashValue& other) const;
  // Bytes read as UTF-8 (invalid bytes as U+FFFD), that text in Base64,
  // upper-cased, folded with rotate-left-5 / xor over 32 bits.
  std::uint32_t HashCode() const;

 private:
  std::uint64_t Leading(std::size_t n) const;
  TByteArr bytes_;
};

// The names of the interface and object of the result for callers that use them.
using IHashValue = HashValue;
using THashResult = HashValue;

// ---- Streams ------------------------------------------------------------------

// What FeedStream reads from. Read fills as much of buf as it can: fewer
// bytes than asked only at the true end of the data; -1 on a read error.
class THashStream {
 public:
  virtual ~THashStream() = default;
  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() const = 0;
  virtual std::int64_t Read(void* buf, std::size_t n) = 0;
};

// A stream over bytes held by the caller (they must outlive the stream).
class TMemoryHashStream : public THashStream {
 public:
  TMemoryHashStream(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  explicit TMemoryHashStream(std::string_view bytes) : TMemoryHashStream(bytes.data(), bytes.size()) {}
  std::int64_t Position() const override { return std::int64_t(pos_); }
  std::int64_t Size() const override { return std::int64_t(size_); }
  std::int64_t Read(void* buf, std::size_t n) override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// ---- Hash base ----------------------------------------------------------------

// Protocol: Restart once, FeedBytes any number of times, FinalResult once;
// FinalResult leaves the object restarted. The Hash... operations run the
// whole protocol themselves.
class THashBase {
 public:
  static constexpr int BufferSize = 65536;  // stream chunk size

  THashBase(int hashSize, int blockSize) : hashSize_(hashSize), blockSize_(blockSize) {}
  virtual ~THashBase() = default;
  THashBase(const THashBase&) = delete;
  THashBase& operator=(const THashBase&) = delete;

  virtual int GetBlockSize() const { return blockSize_; }
  virtual int GetHashSize() const { return hashSize_; }
  // The class name, e.g. "THashSHA2_256".
  virtual std::string AlgorithmName() const = 0;

  // The text's bytes; every text here is UTF-8 already.
  virtual HashValue HashOfText(std::string_view text);
  virtual HashValue HashOfBytes(const TByteArr& data);
  HashValue HashOfBytes(const void* data, std::size_t length);

  virtual void FeedBytes(const std::uint8_t* data, std::size_t length) = 0;
  // Length bytes of data from index; the span is clamped to the array.
  void FeedBytes(const TByteArr& data, std::size_t index, std::size_t length);
  void FeedBytes(const TByteArr& data) { FeedBytes(data.data(), data.size()); }
  void FeedBytes(std::string_view bytes) { FeedBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()); }
  virtual void Restart() = 0;
  virtual HashValue FinalResult() = 0;

  // Restart, FeedStream, FinalResult. A read error gives the empty value
  // (and leaves the object restarted).
  HashValue HashOfStream(THashStream* stream, std::int64_t length);
  // Feeds the stream from its position: length -1 to its end, otherwise at
  // most length bytes (a stream that ends earlier just stops the feeding).
  // False on a read error; what was read before it has been fed.
  bool FeedStream(THashStream* stream, std::int64_t length);

 private:
  int hashSize_;
  int blockSize_;
};

// ---- Block hashes -------------------------------------------------------------

// Buffers partial blocks; whole blocks are compressed straight from the
// caller's data. The buffer size is the block size.
class TBlockHash : public THashBase {
 public:
  TBlockHash(int hashSize, int blockSize);

  void FeedBytes(const std::uint8_t* data, std::size_t length) override;
  using THashBase::FeedBytes;
  void Restart() override;
  HashValue FinalResult() override;

  // All bytes fed since Restart (buffered ones included).
  std::uint64_t ProcessedBytes() const { return processedBytes_; }

 protected:
  // Completes the last block or blocks with padding and length field; called
  // with ProcessedBytes still at the message length.
  virtual void PadLastBlock() = 0;
  // Compresses one block of BlockSize bytes at data.
  virtual void CompressBlock(const std::uint8_t* data) = 0;
  // Compresses count consecutive blocks; algorithms with a faster multi-block
  // loop override it.
  virtual void CompressBlocks(const std::uint8_t* data, std::size_t count);
  virtual TByteArr StateToBytes() = 0;

  // For paddings that complete the block in place (SHA-3).
  std::uint8_t* BufferData() { return buffer_.data(); }
  std::size_t BufferPosition() const { return bufferPos_; }
  void ResetBuffer();

 private:
  TByteArr buffer_;
  std::size_t bufferPos_ = 0;
  std::uint64_t processedBytes_ = 0;
};

// ---- Byte order ---------------------------------------------------------------

inline constexpr bool HostIsLittleEndian = std::endian::native == std::endian::little;

namespace hashbytes {

inline std::uint32_t Rotl32(std::uint32_t v, int n) { return std::rotl(v, n); }

inline std::uint32_t Swap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
inline std::uint64_t Swap64(std::uint64_t v) {
  return (std::uint64_t(Swap32(std::uint32_t(v))) << 32) | Swap32(std::uint32_t(v >> 32));
}

inline std::uint32_t Swap(std::uint32_t v) { return Swap32(v); }
inline std::uint64_t Swap(std::uint64_t v) { return Swap64(v); }

// Unaligned loads and stores in a fixed byte order; memcpy keeps them legal
// on any alignment and compiles to one move on x86.
template <typename T, bool BigEndian>
inline T Load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return HostIsLittleEndian == BigEndian ? Swap(v) : v;
}
template <typename T, bool BigEndian>
inline void Store(std::uint8_t* p, T v) {
  if (HostIsLittleEndian == BigEndian) v = Swap(v);
  std::memcpy(p, &v, sizeof v);
}

inline std::uint32_t Le32(const std::uint8_t* p) { return Load<std::uint32_t, false>(p); }
inline std::uint32_t Be32(const std::uint8_t* p) { return Load<std::uint32_t, true>(p); }
inline std::uint64_t Le64(const std::uint8_t* p) { return Load<std::uint64_t, false>(p); }
inline std::uint64_t Be64(const std::uint8_t* p) { return Load<std::uint64_t, true>(p); }
inline void PutBe32(std::uint8_t* p, std::uint32_t v) { Store<std::uint32_t, true>(p, v); }
inline void PutLe64(std::uint8_t* p, std::uint64_t v) { Store<std::uint64_t, false>(p, v); }
inline void PutBe64(std::uint8_t* p, std::uint64_t v) { Store<std::uint64_t, true>(p, v); }

// Words written one after another in a byte order, as result bytes.
TByteArr WordsLe32(const std::uint32_t* w, std::size_t count);
TByteArr WordsBe32(const std::uint32_t* w, std::size_t count);
TByteArr WordsBe64(const std::uint64_t* w, std::size_t count);

// Clears memory that held message or state words; the compiler may not drop it.
void Wipe(void* p, std::size_t n);

}  // namespace hashbytes

}  // namespace qb
