// Adler-32 and the CRC-32 variants: byte-wise hashes (block size 1) with a
// 4-byte result. Which byte order each class writes is the point: the same
// CRC shows as FC891918 or 181989FC.
#pragma once

#include <array>
#include <cstdint>

#include "metadata/hash/hashbase.h"

namespace qb {

// Adler-32 (RFC 1950): B * 65536 + A, most significant byte first.
class THashAdler32 : public THashBase {
 public:
  THashAdler32() : THashBase(4, 1) { Restart(); }
  std::string AlgorithmName() const override { return "THashAdler32"; }
  void FeedBytes(const std::uint8_t* data, std::size_t length) override;
  using THashBase::FeedBytes;
  void Restart() override {
    a_ = 1;
    b_ = 0;
  }
  HashValue FinalResult() override;

 private:
  std::uint32_t a_ = 1;
  std::uint32_t b_ = 0;
};

// A CRC of any width from 3 to 64 bits in the Rocksoft model. Widths of 8
// and more use a byte table built at the first Restart; narrower ones go
// bit by bit. The result has 1, 2, 4 or 8 bytes by width, most significant
// first unless SwapResultBytes.
class THashCRC : public THashBase {
 public:
  THashCRC(int width, std::uint64_t polynomial, std::uint64_t initialValue, bool reflectInput, bool reflectOutput,
           std::uint64_t finalXor, std::uint64_t checkValue, bool swapResultBytes);
  std::string AlgorithmName() const override { return "THashCRC"; }
  void FeedBytes(const std::uint8_t* data, std::size_t length) override;
  using THashBase::FeedBytes;
  void Restart() override;
  HashValue FinalResult() override;

  const int Width;
  const std::uint64_t Polynomial;
  const std::uint64_t InitialValue;
  const std::uint64_t FinalXor;
  // The CRC of the nine digits 1 to 9; kept with the parameters, unused.
  const std::uint64_t CheckValue;
  const bool ReflectInput;
  const bool ReflectOutput;
  const bool SwapResultBytes;

 private:
  void BuildTable();

  std::uint64_t mask_ = 0;
  std::uint64_t topBit_ = 0;
  std::uint64_t register_ = 0;
  bool tableBuilt_ = false;
  // The CRC-32/BZIP2 parameters take a shared sliced table instead.
  bool msbFirst32_ = false;
  std::array<std::uint64_t, 256> table_{};
};

// CRC-32/BZIP2 with its four result bytes written least significant first:
// the file list's "CRC32" column.
class THashCRC32_BZIP2_REVERSED : public THashCRC {
 public:
  THashCRC32_BZIP2_REVERSED()
      : THashCRC(32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF, 0xFC891918, true) {}
  std::string AlgorithmName() const override { return "THashCRC32_BZIP2_REVERSED"; }
};

// Holds the CRC in its finished (complemented) form, so feeding can stop and
// resume at any byte.
class THashCRC32Fast : public THashBase {
 public:
  THashCRC32Fast() : THashBase(4, 1) {}
  std::string AlgorithmName() const override { return "THashCRC32Fast"; }
  void Restart() override { register_ = 0; }
  HashValue FinalResult() override;

 protected:
  std::uint32_t register_ = 0;
};

// The zip CRC-32 (reflected EDB88320): the "CRC32B" column.
class THashCRC32_PKZIP : public THashCRC32Fast {
 public:
  THashCRC32_PKZIP() { Restart(); }
  std::string AlgorithmName() const override { return "THashCRC32_PKZIP"; }
  void FeedBytes(const std::uint8_t* data, std::size_t length) override;
  using THashBase::FeedBytes;
};

// The zip CRC-32 written least significant byte first.
class THashCRC32_PKZIP_REVERSED : public THashCRC32_PKZIP {
 public:
  std::string AlgorithmName() const override { return "THashCRC32_PKZIP_REVERSED"; }
  HashValue FinalResult() override;
};

namespace crc32 {

// Zip CRC-32 update of a finished value (0 for nothing fed yet).
std::uint32_t ZipUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t length);
// CRC-32/BZIP2 register update (not complemented, most significant bit first).
std::uint32_t Bzip2Update(std::uint32_t reg, const std::uint8_t* data, std::size_t length);
std::uint32_t Bzip2UpdatePortable(std::uint32_t reg, const std::uint8_t* data, std::size_t length);

}  // namespace crc32

// Switches the processor's hash instructions off (true) or back on, for
// tests and benchmarks of the portable paths; process-wide.
void SetHashPortableOnly(bool on);
// Keeps the older processor paths but switches those of AVX-512 off (true),
// so that tests and benchmarks reach every path on any processor.
void SetHashWideVectorsOff(bool off);

}  // namespace qb
