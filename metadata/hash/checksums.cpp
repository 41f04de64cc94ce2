#include "metadata/hash/checksums.h"

#include <array>

#include "metadata/hash/cpufeatures.h"

#if QB_HASH_X86
// GCC 12's 512-bit intrinsics start from deliberately undefined registers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace qb {

namespace {

using Table32 = std::array<std::array<std::uint32_t, 256>, 16>;

// Table 0 is the byte table of the reflected polynomial; table k holds the
// CRC of byte i followed by k zero bytes.
constexpr Table32 MakeZipTables() {
  Table32 t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i;
    for (int b = 0; b < 8; ++b) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    t[0][i] = r;
  }
  for (int k = 1; k < 16; ++k)
    for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

// The same for the unreflected polynomial 04C11DB7 (CRC-32/BZIP2), 8 slices.
constexpr Table32 MakeBzip2Tables() {
  Table32 t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    t[0][i] = r;
  }
  for (int k = 1; k < 8; ++k)
    for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  return t;
}

constexpr Table32 kZip = MakeZipTables();
constexpr Table32 kBzip2 = MakeBzip2Tables();

constexpr std::uint64_t Reflect(std::uint64_t v, int bits) {
  std::uint64_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
  return r;
}

// Runs of this many bytes keep both Adler sums below 2^32 between reductions.
constexpr std::size_t kAdlerRun = 3800;
constexpr std::uint32_t kAdlerMod = 65521;

// x^n mod P for the unreflected CRC-32 polynomial: the folding constants.
constexpr std::uint64_t XPowMod(int n) {
  std::uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r >> 32) r ^= 0x104C11DB7ull;
  }
  return r;
}

// The same in the reflected form the zip CRC folds with (shifted by one for
// the product's bit order).
constexpr std::uint64_t ZipConst(int n) { return Reflect(XPowMod(n), 32) << 1; }
static_assert(ZipConst(544) == 0x154442bd4 && ZipConst(480) == 0x1c6e41596 && ZipConst(64) == 0x163cd6124);

#if QB_HASH_X86
// Carry-less folding: each 128-bit lane, multiplied by x^D mod P, moves D bits
// forward onto the data there. Lanes hold 16 message bytes; the unreflected
// CRC loads them byte-reversed so that bit 127 is the first message bit.

#define QB_CLMUL __attribute__((target("pclmul,sse4.1")))
#define QB_VPCLMUL __attribute__((target("avx512f,avx512bw,avx512vl,vpclmulqdq,pclmul,sse4.1")))

template <bool Reflected, int D>
QB_CLMUL inline __m128i K() {
  constexpr std::uint64_t lo = Reflected ? ZipConst(D + 32) : XPowMod(D);
  constexpr std::uint64_t hi = Reflected ? ZipConst(D - 32) : XPowMod(D + 64);
  return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}
QB_CLMUL inline __m128i Fold(__m128i x, __m128i k, __m128i onto) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), onto);
}
QB_CLMUL inline __m128i ByteSwapMask() { return _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0); }
template <bool Reflected>
QB_CLMUL inline __m128i Lane(const std::uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return Reflected ? v : _mm_shuffle_epi8(v, ByteSwapMask());
}
// The reflected lanes pass through a shuffle too, one that keeps every byte:
// measured, the 512-bit loop then keeps pace with memory on data that is not
// in the cache (0.8 to 1.0 times a plain read loop), and it costs nothing
// next to a file read on data that is.
template <bool Reflected>
QB_VPCLMUL inline __m512i Lanes(const std::uint8_t* p) {
  const __m128i order = Reflected ? _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15) : ByteSwapMask();
  return _mm512_shuffle_epi8(_mm512_loadu_si512(p), _mm512_broadcast_i32x4(order));
}
QB_VPCLMUL inline __m512i Fold(__m512i x, __m512i k, __m512i onto) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), onto,
                                   0x96);
}

// Four 512-bit registers, 256 bytes a round, folded down to one 128-bit
// lane; needs len >= 256. Consumes a multiple of 64 bytes.
template <bool Reflected>
QB_VPCLMUL __m128i FoldWide(const std::uint8_t*& buf, std::size_t& len, __m128i first) {
  __m512i x0 = _mm512_xor_si512(Lanes<Reflected>(buf), _mm512_zextsi128_si512(first));
  __m512i x1 = Lanes<Reflected>(buf + 64), x2 = Lanes<Reflected>(buf + 128), x3 = Lanes<Reflected>(buf + 192);
  buf += 256;
  len -= 256;
  const __m512i k2048 = _mm512_broadcast_i32x4(K<Reflected, 2048>());
  while (len >= 256) {
    x0 = Fold(x0, k2048, Lanes<Reflected>(buf));
    x1 = Fold(x1, k2048, Lanes<Reflected>(buf + 64));
    x2 = Fold(x2, k2048, Lanes<Reflected>(buf + 128));
    x3 = Fold(x3, k2048, Lanes<Reflected>(buf + 192));
    buf += 256;
    len -= 256;
  }
  const __m512i k512 = _mm512_broadcast_i32x4(K<Reflected, 512>());
  x1 = Fold(x0, k512, x1);
  x2 = Fold(x1, k512, x2);
  x3 = Fold(x2, k512, x3);
  while (len >= 64) {
    x3 = Fold(x3, k512, Lanes<Reflected>(buf));
    buf += 64;
    len -= 64;
  }
  __m128i r = _mm512_extracti32x4_epi32(x3, 3);
  r = Fold(_mm512_extracti32x4_epi32(x3, 2), K<Reflected, 128>(), r);
  r = Fold(_mm512_extracti32x4_epi32(x3, 1), K<Reflected, 256>(), r);
  r = Fold(_mm512_extracti32x4_epi32(x3, 0), K<Reflected, 384>(), r);
  return r;
}

// Four 128-bit lanes, then one; needs len >= 64. Leaves len below 16 and
// returns the folded 128 bits still to be reduced.
template <bool Reflected>
QB_CLMUL __m128i FoldNarrow(const std::uint8_t*& buf, std::size_t& len, std::uint32_t crc) {
  // The register enters as the first 32 message bits.
  const __m128i first = Reflected ? _mm_cvtsi32_si128(int(crc)) : _mm_set_epi32(int(crc), 0, 0, 0);
  __m128i x1;
  if (len >= 256 && hashcpu::Get().vpclmul512) {
    x1 = FoldWide<Reflected>(buf, len, first);
  } else {
    x1 = _mm_xor_si128(Lane<Reflected>(buf), first);
    __m128i x2 = Lane<Reflected>(buf + 16), x3 = Lane<Reflected>(buf + 32), x4 = Lane<Reflected>(buf + 48);
    buf += 64;
    len -= 64;
    const __m128i k512 = K<Reflected, 512>();
    while (len >= 64) {
      x1 = Fold(x1, k512, Lane<Reflected>(buf));
      x2 = Fold(x2, k512, Lane<Reflected>(buf + 16));
      x3 = Fold(x3, k512, Lane<Reflected>(buf + 32));
      x4 = Fold(x4, k512, Lane<Reflected>(buf + 48));
      buf += 64;
      len -= 64;
    }
    const __m128i k128 = K<Reflected, 128>();
    x1 = Fold(x1, k128, x2);
    x1 = Fold(x1, k128, x3);
    x1 = Fold(x1, k128, x4);
  }
  const __m128i k128 = K<Reflected, 128>();
  while (len >= 16) {
    x1 = Fold(x1, k128, Lane<Reflected>(buf));
    buf += 16;
    len -= 16;
  }
  return x1;
}

// Zip CRC-32 of at least 64 bytes: folding, then 128 to 64 bits and Barrett
// reduction to 32; crc is the uncomplemented register. Leaves len below 16.
QB_CLMUL std::uint32_t ZipFoldPclmul(const std::uint8_t*& buf, std::size_t& len, std::uint32_t crc) {
  alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};
  __m128i x1 = FoldNarrow<true>(buf, len, crc);
  __m128i x0 = K<true, 128>();
  __m128i x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
  const __m128i x3 = _mm_setr_epi32(~0, 0, ~0, 0);
  x1 = _mm_srli_si128(x1, 8);
  x1 = _mm_xor_si128(x1, x2);
  x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, x3);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
  x2 = _mm_and_si128(x1, x3);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
  x2 = _mm_and_si128(x2, x3);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return std::uint32_t(_mm_extract_epi32(x1, 1));
}

// The CRC-32/BZIP2 register after at least 64 bytes. The folded 128 bits are
// congruent to the message; their CRC from a zero register (16 table steps)
// is the message's. Leaves len below 16.
QB_CLMUL std::uint32_t Bzip2FoldPclmul(const std::uint8_t*& buf, std::size_t& len, std::uint32_t reg) {
  const __m128i x = _mm_shuffle_epi8(FoldNarrow<false>(buf, len, reg), ByteSwapMask());
  alignas(16) std::uint8_t bytes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(bytes), x);
  return crc32::Bzip2UpdatePortable(0, bytes, 16);
}
#endif

#if QB_HASH_X86
// Adler-32 over 32-byte blocks with byte sums (psadbw) and weighted sums
// (pmaddubsw): within a run of n blocks, B grows by 32 * n * A, by 32 times
// the sum of each block's predecessors, and by the weighted block sums.
// Runs stay within the 3,800 bytes that keep every sum below 2^32.
__attribute__((target("ssse3"))) void AdlerSsse3(std::uint32_t& a, std::uint32_t& b, const std::uint8_t*& p,
                                                std::size_t& length) {
  const __m128i tap1 = _mm_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
  const __m128i tap2 = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi16(1);
  std::size_t blocks = length / 32;
  length -= blocks * 32;
  while (blocks) {
    std::size_t n = kAdlerRun / 32;
    if (n > blocks) n = blocks;
    blocks -= n;
    __m128i vPrefix = _mm_set_epi32(0, 0, 0, int(a * std::uint32_t(n)));
    __m128i vB = _mm_set_epi32(0, 0, 0, int(b));
    __m128i vA = _mm_setzero_si128();
    do {
      const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      vPrefix = _mm_add_epi32(vPrefix, vA);
      vA = _mm_add_epi32(vA, _mm_sad_epu8(x1, zero));
      vB = _mm_add_epi32(vB, _mm_madd_epi16(_mm_maddubs_epi16(x1, tap1), ones));
      vA = _mm_add_epi32(vA, _mm_sad_epu8(x2, zero));
      vB = _mm_add_epi32(vB, _mm_madd_epi16(_mm_maddubs_epi16(x2, tap2), ones));
      p += 32;
    } while (--n);
    vB = _mm_add_epi32(vB, _mm_slli_epi32(vPrefix, 5));
    vA = _mm_add_epi32(vA, _mm_shuffle_epi32(vA, _MM_SHUFFLE(1, 0, 3, 2)));
    a += std::uint32_t(_mm_cvtsi128_si32(vA));
    vB = _mm_add_epi32(vB, _mm_shuffle_epi32(vB, _MM_SHUFFLE(2, 3, 0, 1)));
    vB = _mm_add_epi32(vB, _mm_shuffle_epi32(vB, _MM_SHUFFLE(1, 0, 3, 2)));
    b = std::uint32_t(_mm_cvtsi128_si32(vB));
    a %= kAdlerMod;
    b %= kAdlerMod;
  }
}
#endif

// c is the uncomplemented register.
std::uint32_t ZipSlice16(std::uint32_t c, const std::uint8_t* p, std::size_t n) {
  const auto& t = kZip;
  while (n >= 16) {
    const std::uint32_t w = hashbytes::Le32(p) ^ c;
    c = t[15][w & 0xFF] ^ t[14][(w >> 8) & 0xFF] ^ t[13][(w >> 16) & 0xFF] ^ t[12][w >> 24] ^ t[11][p[4]] ^
        t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
        t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
    p += 16;
    n -= 16;
  }
  while (n--) c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
  return c;
}

}  // namespace

// ---- Adler-32 -----------------------------------------------------------------

void THashAdler32::FeedBytes(const std::uint8_t* data, std::size_t length) {
  std::uint32_t a = a_, b = b_;
#if QB_HASH_X86
  if (length >= 64 && hashcpu::Get().ssse3) AdlerSsse3(a, b, data, length);
#endif
  while (length) {
    std::size_t run = length < kAdlerRun ? length : kAdlerRun;
    length -= run;
    while (run >= 8) {
      a += data[0]; b += a;
      a += data[1]; b += a;
      a += data[2]; b += a;
      a += data[3]; b += a;
      a += data[4]; b += a;
      a += data[5]; b += a;
      a += data[6]; b += a;
      a += data[7]; b += a;
      data += 8;
      run -= 8;
    }
    while (run--) {
      a += *data++;
      b += a;
    }
    a %= kAdlerMod;
    b %= kAdlerMod;
  }
  a_ = a;
  b_ = b;
}

HashValue THashAdler32::FinalResult() {
  const std::uint32_t v = b_ << 16 | a_;
  Restart();
  return HashValue::FromUInt32(v);
}

// ---- General CRC engine ---------------------------------------------------------

namespace {
int CrcHashSize(int width) {
  if (width < 8) return 1;
  if (width <= 16) return 2;
  // A width of 33 to 39 bits needs more than 4 bytes.
  if (width <= 32) return 4;
  return 8;
}
}  // namespace

THashCRC::THashCRC(int width, std::uint64_t polynomial, std::uint64_t initialValue, bool reflectInput,
                   bool reflectOutput, std::uint64_t finalXor, std::uint64_t checkValue, bool swapResultBytes)
    : THashBase(CrcHashSize(width), 1),
      Width(width < 3 ? 3 : width > 64 ? 64 : width),
      Polynomial(polynomial),
      InitialValue(initialValue),
      FinalXor(finalXor),
      CheckValue(checkValue),
      ReflectInput(reflectInput),
      ReflectOutput(reflectOutput),
      SwapResultBytes(swapResultBytes) {
  msbFirst32_ = Width == 32 && !ReflectInput && Polynomial == 0x04C11DB7u;
  Restart();
}

void THashCRC::BuildTable() {
  for (std::uint64_t i = 0; i < 256; ++i) {
    std::uint64_t r = ReflectInput ? Reflect(i, 8) : i;
    r <<= Width - 8;
    for (int b = 0; b < 8; ++b) r = (r & topBit_) ? (r << 1) ^ Polynomial : r << 1;
    if (ReflectInput) r = Reflect(r, Width);
    table_[i] = r & mask_;
  }
  tableBuilt_ = true;
}

void THashCRC::Restart() {
  mask_ = Width == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << Width) - 1;
  topBit_ = std::uint64_t(1) << (Width - 1);
  register_ = InitialValue;
  if (Width < 8) return;
  if (!tableBuilt_ && !msbFirst32_) BuildTable();
  if (ReflectInput) register_ = Reflect(register_, Width);
}

void THashCRC::FeedBytes(const std::uint8_t* data, std::size_t length) {
  if (msbFirst32_) {
    register_ = crc32::Bzip2Update(std::uint32_t(register_), data, length);
    return;
  }
  std::uint64_t r = register_;
  if (Width >= 8) {
    if (ReflectInput) {
      for (std::size_t i = 0; i < length; ++i) r = (r >> 8) ^ table_[(r ^ data[i]) & 0xFF];
    } else {
      const int shift = Width - 8;
      for (std::size_t i = 0; i < length; ++i) r = (r << 8) ^ table_[((r >> shift) ^ data[i]) & 0xFF];
    }
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint64_t byte = ReflectInput ? Reflect(data[i], 8) : data[i];
      for (int bit = 7; bit >= 0; --bit) {
        const bool feedback = ((byte >> bit) & 1) ^ ((r & topBit_) != 0);
        r <<= 1;
        if (feedback) r ^= Polynomial;
      }
    }
  }
  register_ = r;
}

HashValue THashCRC::FinalResult() {
  std::uint64_t r = register_;
  if (Width >= 8 ? ReflectInput != ReflectOutput : ReflectOutput) r = Reflect(r & mask_, Width);
  r = (r ^ FinalXor) & mask_;
  const int size = GetHashSize();
  TByteArr bytes(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    const std::uint8_t byte = std::uint8_t(r >> (8 * i));
    bytes[std::size_t(SwapResultBytes ? i : size - 1 - i)] = byte;
  }
  Restart();
  return HashValue(std::move(bytes));
}

// ---- Zip CRC-32 -----------------------------------------------------------------

HashValue THashCRC32Fast::FinalResult() {
  const std::uint32_t v = register_;
  Restart();
  return HashValue::FromUInt32(v);
}

void THashCRC32_PKZIP::FeedBytes(const std::uint8_t* data, std::size_t length) {
  register_ = crc32::ZipUpdate(register_, data, length);
}

HashValue THashCRC32_PKZIP_REVERSED::FinalResult() {
  const std::uint32_t v = register_;
  Restart();
  return HashValue::FromUInt32(hashbytes::Swap32(v));
}

namespace crc32 {

std::uint32_t ZipUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
  std::uint32_t c = ~crc;
#if QB_HASH_X86
  if (length >= 64 && hashcpu::Get().pclmul && hashcpu::Get().sse41) c = ZipFoldPclmul(data, length, c);
#endif
  return ~ZipSlice16(c, data, length);
}

std::uint32_t Bzip2UpdatePortable(std::uint32_t c, const std::uint8_t* p, std::size_t n) {
  const auto& t = kBzip2;
  while (n >= 8) {
    const std::uint32_t w = hashbytes::Be32(p) ^ c;
    c = t[7][w >> 24] ^ t[6][(w >> 16) & 0xFF] ^ t[5][(w >> 8) & 0xFF] ^ t[4][w & 0xFF] ^ t[3][p[4]] ^
        t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    p += 8;
    n -= 8;
  }
  while (n--) c = (c << 8) ^ t[0][(c >> 24) ^ *p++];
  return c;
}

std::uint32_t Bzip2Update(std::uint32_t reg, const std::uint8_t* data, std::size_t length) {
#if QB_HASH_X86
  if (length >= 64 && hashcpu::Get().pclmul && hashcpu::Get().sse41) reg = Bzip2FoldPclmul(data, length, reg);
#endif
  return Bzip2UpdatePortable(reg, data, length);
}

}  // namespace crc32

}  // namespace qb
