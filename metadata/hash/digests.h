// The block digests: MD2, MD4, MD5, the RIPEMD family, SHA-0/SHA-1, SHA-2,
// SHA-3, GOST R 34.11-94 (test parameter set) and Whirlpool. Each supplies
// its state, block compression, padding and result bytes; buffering and the
// result object come from TBlockHash.
#pragma once

#include <array>
#include <cstdint>

#include "metadata/hash/hashbase.h"

namespace qb {

// A family member that only picks its base's variant: the constructor
// arguments and the class name.
#define QB_HASH_CLASS(Name, Base, Args)                          \
  class Name : public Base {                                     \
   public:                                                       \
    Name() : Base Args { Restart(); }                            \
    std::string AlgorithmName() const override { return #Name; } \
  };

class THashMD2 : public TBlockHash {
 public:
  THashMD2() : TBlockHash(16, 16) { Restart(); }
  std::string AlgorithmName() const override { return "THashMD2"; }
  void Restart() override;

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  TByteArr StateToBytes() override;

 private:
  std::array<std::uint8_t, 16> state_{};
  std::array<std::uint8_t, 16> checksum_{};
};

// MD4-style 64-byte blocks, little-endian words, 64-bit little-endian length.
// The members differ in their compression and initial words only.
class THashMDBase : public TBlockHash {
 public:
  enum class Kind { MD4, MD5, RIPEMD, RIPEMD128, RIPEMD160, RIPEMD256, RIPEMD320 };
  explicit THashMDBase(Kind kind);
  void Restart() override;

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  TByteArr StateToBytes() override;

 private:
  Kind kind_;
  std::array<std::uint32_t, 10> state_{};
};

QB_HASH_CLASS(THashMD4, THashMDBase, (Kind::MD4))
QB_HASH_CLASS(THashMD5, THashMDBase, (Kind::MD5))
// The first RIPEMD (1992): two lines of three MD4-like rounds.
QB_HASH_CLASS(THashRIPEMD, THashMDBase, (Kind::RIPEMD))
QB_HASH_CLASS(THashRIPEMD128, THashMDBase, (Kind::RIPEMD128))
QB_HASH_CLASS(THashRIPEMD160, THashMDBase, (Kind::RIPEMD160))
QB_HASH_CLASS(THashRIPEMD256, THashMDBase, (Kind::RIPEMD256))
QB_HASH_CLASS(THashRIPEMD320, THashMDBase, (Kind::RIPEMD320))

// SHA-0; SHA-1 differs only in the message expansion.
class THashSHA0 : public TBlockHash {
 public:
  THashSHA0() : TBlockHash(20, 64) { Restart(); }
  std::string AlgorithmName() const override { return "THashSHA0"; }
  void Restart() override;

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  TByteArr StateToBytes() override;
  // W[16..79] from W[0..15].
  virtual void Expand(std::uint32_t* w) const;
  std::array<std::uint32_t, 5> state_{};
};

class THashSHA1 : public THashSHA0 {
 public:
  std::string AlgorithmName() const override { return "THashSHA1"; }

 protected:
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  void Expand(std::uint32_t* w) const override;
};

// The SHA-2 core over 32-bit words (SHA-224 and SHA-256, 64-byte blocks)
// or 64-bit words (SHA-384 and SHA-512, 128-byte blocks). The shorter
// result of each pair has its own initial words.
template <typename Word>
class TSha2Base : public TBlockHash {
 public:
  explicit TSha2Base(int hashSize)
      : TBlockHash(hashSize, 16 * sizeof(Word)), short_(hashSize < int(8 * sizeof(Word))) {}
  void Restart() override;

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  TByteArr StateToBytes() override;
  std::array<Word, 8> state_{};

 private:
  bool short_;
};

// Defined in sha.cpp: the initial words and the compressions of each width.
template <>
void TSha2Base<std::uint32_t>::Restart();
template <>
void TSha2Base<std::uint64_t>::Restart();
template <>
void TSha2Base<std::uint32_t>::CompressBlocks(const std::uint8_t* data, std::size_t count);
template <>
void TSha2Base<std::uint64_t>::CompressBlocks(const std::uint8_t* data, std::size_t count);
extern template class TSha2Base<std::uint32_t>;
extern template class TSha2Base<std::uint64_t>;

using THashSHA2_256Base = TSha2Base<std::uint32_t>;
using THashSHA2_512Base = TSha2Base<std::uint64_t>;

QB_HASH_CLASS(THashSHA2_224, THashSHA2_256Base, (28))
QB_HASH_CLASS(THashSHA2_256, THashSHA2_256Base, (32))
QB_HASH_CLASS(THashSHA2_384, THashSHA2_512Base, (48))
QB_HASH_CLASS(THashSHA2_512, THashSHA2_512Base, (64))

// FIPS 202 SHA-3: rate 200 - 2n bytes, padding byte 06.
class THashSHA3 : public TBlockHash {
 public:
  explicit THashSHA3(int hashSize) : TBlockHash(hashSize, 200 - 2 * hashSize) {}
  void Restart() override;

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  TByteArr StateToBytes() override;
  std::uint8_t paddingByte_ = 0x06;

 private:
  std::array<std::uint64_t, 25> state_{};
};

QB_HASH_CLASS(THashSHA3_224, THashSHA3, (28))
QB_HASH_CLASS(THashSHA3_256, THashSHA3, (32))
QB_HASH_CLASS(THashSHA3_384, THashSHA3, (48))
QB_HASH_CLASS(THashSHA3_512, THashSHA3, (64))

// GOST R 34.11-94 with the test parameter set (the S-boxes of RFC 4357's
// id-GostR3411-94-TestParamSet). The result is H, not the control sum.
class THashGost : public TBlockHash {
 public:
  THashGost() : TBlockHash(32, 32) { Restart(); }
  std::string AlgorithmName() const override { return "THashGost"; }
  void Restart() override;

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  TByteArr StateToBytes() override;

 private:
  std::array<std::uint32_t, 8> hash_{};
  std::array<std::uint32_t, 8> sum_{};
};

// Whirlpool, final version (ISO/IEC 10118-3:2004).
class THashWhirlPool : public TBlockHash {
 public:
  THashWhirlPool() : TBlockHash(64, 64) { Restart(); }
  std::string AlgorithmName() const override { return "THashWhirlPool"; }
  void Restart() override;

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  TByteArr StateToBytes() override;

 private:
  std::array<std::uint64_t, 8> hash_{};
};

#undef QB_HASH_CLASS

}  // namespace qb
