// The block digests: MD2, MD4, MD5, the RIPEMD family, SHA-0/SHA-1, SHA-2,
// SHA-3, GOST R 34.11-94 (test parameter set) and Whirlpool. Each supplies
// its state, block compression, padding and result bytes; buffering and the
// result object come from TBlockHash.
#pragma once

#include <array>
#include <cstdint>

#include "metadata/hash/hashbase.h"

namespace qb {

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
class THashMDBase : public TBlockHash {
 public:
  THashMDBase(int stateWords, int hashSize) : TBlockHash(hashSize, 64), words_(std::size_t(stateWords)) {}
  void Restart() override;

 protected:
  void PadLastBlock() override;
  TByteArr StateToBytes() override;
  std::array<std::uint32_t, 10> state_{};

 private:
  std::size_t words_;
};

#define QB_MD_CLASS(Name, Words, Size, OwnRestart)                    \
  class Name : public THashMDBase {                                   \
   public:                                                            \
    Name() : THashMDBase(Words, Size) { Restart(); }                  \
    std::string AlgorithmName() const override { return #Name; }      \
    OwnRestart                                                        \
   protected:                                                         \
    void CompressBlock(const std::uint8_t* data) override;            \
    void CompressBlocks(const std::uint8_t* data, std::size_t count) override; \
  };

QB_MD_CLASS(THashMD4, 4, 16, )
QB_MD_CLASS(THashMD5, 4, 16, )
// The first RIPEMD (1992): two lines of three MD4-like rounds.
QB_MD_CLASS(THashRIPEMD, 4, 16, )
QB_MD_CLASS(THashRIPEMD128, 4, 16, )
QB_MD_CLASS(THashRIPEMD160, 5, 20, void Restart() override;)
QB_MD_CLASS(THashRIPEMD256, 8, 32, void Restart() override;)
QB_MD_CLASS(THashRIPEMD320, 10, 40, void Restart() override;)
#undef QB_MD_CLASS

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

class THashSHA2_256Base : public TBlockHash {
 public:
  explicit THashSHA2_256Base(int hashSize) : TBlockHash(hashSize, 64) {}

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  TByteArr StateToBytes() override;
  std::array<std::uint32_t, 8> state_{};
};

class THashSHA2_224 : public THashSHA2_256Base {
 public:
  THashSHA2_224() : THashSHA2_256Base(28) { Restart(); }
  std::string AlgorithmName() const override { return "THashSHA2_224"; }
  void Restart() override;
};

class THashSHA2_256 : public THashSHA2_256Base {
 public:
  THashSHA2_256() : THashSHA2_256Base(32) { Restart(); }
  std::string AlgorithmName() const override { return "THashSHA2_256"; }
  void Restart() override;
};

class THashSHA2_512Base : public TBlockHash {
 public:
  explicit THashSHA2_512Base(int hashSize) : TBlockHash(hashSize, 128) {}

 protected:
  void PadLastBlock() override;
  void CompressBlock(const std::uint8_t* data) override;
  void CompressBlocks(const std::uint8_t* data, std::size_t count) override;
  TByteArr StateToBytes() override;
  std::array<std::uint64_t, 8> state_{};
};

class THashSHA2_384 : public THashSHA2_512Base {
 public:
  THashSHA2_384() : THashSHA2_512Base(48) { Restart(); }
  std::string AlgorithmName() const override { return "THashSHA2_384"; }
  void Restart() override;
};

class THashSHA2_512 : public THashSHA2_512Base {
 public:
  THashSHA2_512() : THashSHA2_512Base(64) { Restart(); }
  std::string AlgorithmName() const override { return "THashSHA2_512"; }
  void Restart() override;
};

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

#define QB_SHA3_CLASS(Name, Size)                                \
  class Name : public THashSHA3 {                                \
   public:                                                       \
    Name() : THashSHA3(Size) {                                   \
      paddingByte_ = 0x06;                                       \
      Restart();                                                 \
    }                                                            \
    std::string AlgorithmName() const override { return #Name; } \
  };
QB_SHA3_CLASS(THashSHA3_224, 28)
QB_SHA3_CLASS(THashSHA3_256, 32)
QB_SHA3_CLASS(THashSHA3_384, 48)
QB_SHA3_CLASS(THashSHA3_512, 64)
#undef QB_SHA3_CLASS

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
  TByteArr StateToBytes() override;

 private:
  std::array<std::uint64_t, 8> hash_{};
};

}  // namespace qb
