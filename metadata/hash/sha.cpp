// SHA-0, SHA-1 and SHA-2: portable compressions, plus the processor's SHA
// instructions for SHA-1 and SHA-256 where present.
#include <utility>

#include "metadata/hash/cpufeatures.h"
#include "metadata/hash/digests.h"

#if QB_HASH_X86
#include <immintrin.h>
#endif

namespace qb {

using hashbytes::Be32;
using hashbytes::Be64;
using hashbytes::Wipe;

namespace {

// std::rotr on an unsigned type is defined for every count, so the rotations need no masking or
// guard against a shift by the full width.
inline std::uint32_t Ror32(std::uint32_t v, int n) { return std::rotr(v, n); }
inline std::uint64_t Ror64(std::uint64_t v, int n) { return std::rotr(v, n); }

// One constant per round, added to the schedule word. The SHA-NI code loads these four at a time,
// so the order must stay the plain round order.
constexpr std::uint32_t kK256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
    0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
    0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
    0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

// One constant per round of the 64-bit variants. The upper half of each of the first 64 entries
// equals the entry of the same index in kK256: 0x428a2f98d728ae22 against 0x428a2f98.
constexpr std::uint64_t kK512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// ---- SHA-0 / SHA-1 portable ----

void ShaRounds(std::uint32_t* s, const std::uint32_t* w) {
  // Expects all 80 schedule words ready in w, and adds its result onto s rather than replacing it.
  // SHA-0 and SHA-1 can share it because they differ only in how w was filled.
  std::uint32_t a = s[0], b = s[1], c = s[2], d = s[3], e = s[4];
// The new value is built in t before anything moves, since it needs the old e. The moves then run
// from e up to a so that each variable is read before it is overwritten.
#define STEP(f, k, i)                                             \
  {                                                               \
    const std::uint32_t t = std::rotl(a, 5) + (f) + e + k + w[i]; \
    e = d;                                                        \
    d = c;                                                        \
    c = std::rotl(b, 30);                                         \
    b = a;                                                        \
    a = t;                                                        \
  }
  // The expression picks c where a bit of b is set and d where it is clear, with one operation
  // fewer than the textbook form. The third group of rounds uses a majority of b, c and d, and the
  // other two a plain XOR.
  for (int i = 0; i < 20; ++i) STEP(d ^ (b & (c ^ d)), 0x5A827999u, i)
  for (int i = 20; i < 40; ++i) STEP(b ^ c ^ d, 0x6ED9EBA1u, i)
  for (int i = 40; i < 60; ++i) STEP((b & c) | (d & (b | c)), 0x8F1BBCDCu, i)
  for (int i = 60; i < 80; ++i) STEP(b ^ c ^ d, 0xCA62C1D6u, i)
#undef STEP
  s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e;
}

// Takes whole 64-byte blocks only; a count of zero leaves the state as it was. The schedule array
// is reused from block to block and wiped once at the end, because it holds message data.
void Sha1Blocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  std::uint32_t w[80];
  for (; count--; p += 64) {
    for (int i = 0; i < 16; ++i) w[i] = Be32(p + 4 * i);
    // Each word depends on the one three places back, so the words must be made in rising order.
    // The rotation by one is the only difference from the SHA-0 expansion.
    for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    ShaRounds(s, w);
  }
  Wipe(w, sizeof w);
}

// ---- SHA-256 portable ----

void Sha256Blocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  // The full 64-word schedule is laid out before the rounds, unlike the 16-word ring of the
  // SHA-512 code.
  std::uint32_t w[64];
  for (; count--; p += 64) {
    for (int i = 0; i < 16; ++i) w[i] = Be32(p + 4 * i);
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = Ror32(w[i - 15], 7) ^ Ror32(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = Ror32(w[i - 2], 17) ^ Ror32(w[i - 2], 19) ^ (w[i - 2] >> 10);
      // Unsigned addition wraps modulo 2^32, which the algorithm requires. For i = 16 the inputs
      // are words 0, 1, 9 and 14, all loaded from the block.
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
    for (int i = 0; i < 64; ++i) {
      // h is consumed here before the shift below overwrites it. The term g ^ (e & (f ^ g)) takes
      // f where e has a set bit and g elsewhere.
      const std::uint32_t t1 =
          h + (Ror32(e, 6) ^ Ror32(e, 11) ^ Ror32(e, 25)) + (g ^ (e & (f ^ g))) + kK256[i] + w[i];
      // The second half is the bitwise majority of a, b and c. It must be computed before the
      // variables move down, as must t1.
      const std::uint32_t t2 = (Ror32(a, 2) ^ Ror32(a, 13) ^ Ror32(a, 22)) + ((a & b) | (c & (a | b)));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // The working variables are added to the state that entered the block, so the next block in
    // the loop starts from the chained value.
    s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e; s[5] += f; s[6] += g; s[7] += h;
  }
  Wipe(w, sizeof w);
}

// ---- SHA-512 ----

// One round on the renamed variables (a is v[-I mod 8], b v[1 - I mod 8] ...)
// with W + K from the schedule.
template <int I>
__attribute__((always_inline)) inline void Sha512Round(std::uint64_t* v, std::uint64_t& bc, std::uint64_t wk) {
  // Instead of moving eight variables each round, the names move over a fixed array. In round 0, a
  // is v[0] and h is v[7]; the round writes the new a into v[7], and round 1 finds its a exactly
  // there, since (8 - 1) % 8 = 7. After eight rounds the names are back where they began, so any
  // multiple of eight rounds leaves v in state order.
  std::uint64_t& a = v[(8 - I % 8) % 8];
  std::uint64_t& b = v[(9 - I % 8) % 8];
  std::uint64_t& d = v[(11 - I % 8) % 8];
  std::uint64_t& e = v[(12 - I % 8) % 8];
  std::uint64_t& f = v[(13 - I % 8) % 8];
  std::uint64_t& g = v[(14 - I % 8) % 8];
  std::uint64_t& h = v[(15 - I % 8) % 8];
  const std::uint64_t t1 = (h + wk + (g ^ (e & (f ^ g)))) + (Ror64(e, 14) ^ Ror64(e, 18) ^ Ror64(e, 41));
  // The old d becomes the next round's e in place: round 0 updates v[3], and round 1 reads e from
  // (12 - 1) % 8 = 3.
  d += t1;
  // Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)); b ^ c is the last round's a ^ b.
  const std::uint64_t ab = a ^ b;
  h = t1 + (Ror64(a, 28) ^ Ror64(a, 34) ^ Ror64(a, 39)) + (b ^ (ab & bc));
  // The next round's b and c are this round's a and b, so their XOR is already known. The caller
  // must seed bc with v[1] ^ v[2] before the first round and carry it across groups of rounds.
  bc = ab;
}

// Passing the round number as a type lets a generic lambda use it as a compile-time constant, for
// array offsets and for if constexpr.
template <int I>
using RoundNo = std::integral_constant<int, I>;

// Sixteen rounds, wk(RoundNo<i>) giving W + K of the i-th (and doing the
// schedule work due then). Looping over sixteen rounds keeps the code small
// at no cost in speed against full unrolling.
template <typename Wk, int... I>
__attribute__((always_inline)) inline void Sha512Rounds(std::uint64_t* v, std::uint64_t& bc, Wk&& wk,
                                                        std::integer_sequence<int, I...>) {
  (Sha512Round<I>(v, bc, wk(RoundNo<I>{})), ...);
}

// Passed as a value only so that its type supplies the indices 0 to 15 to Sha512Rounds. The comma
// fold there runs them strictly left to right, which the schedule updates rely on.
constexpr auto kSixteen = std::make_integer_sequence<int, 16>();

// The schedule in a 16-word ring, computed as the rounds go. Inlined into a
// plain and a BMI2 build (rotations without register copies).
__attribute__((always_inline)) inline void Sha512Body(std::uint64_t* s, const std::uint8_t* p, std::size_t count) {
  std::uint64_t w[16];
  for (; count--; p += 128) {
    std::uint64_t v[8] = {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
    std::uint64_t bc = v[1] ^ v[2];
    // The first sixteen rounds load the message as they go: the lambda stores the word in the ring
    // and returns it with its constant added.
    Sha512Rounds(v, bc, [&](auto i) { return kK512[i] + (w[i] = Be64(p + 8 * i)); }, kSixteen);
#pragma GCC unroll 1
    // Four passes of sixteen make up rounds 16 to 79. Since sixteen is a multiple of eight, each
    // pass finds v in the same arrangement.
    for (int r = 16; r < 80; r += 16) {
      Sha512Rounds(
          v, bc,
          [&](auto i) {
            const std::uint64_t w2 = w[(i + 14) % 16], w15 = w[(i + 1) % 16];
            // Slot i still holds the word from sixteen rounds ago, so += supplies that term. In
            // round 18 (r = 16, i = 2) the word two back is w[0], which round 16 has already
            // replaced with word 16; slots w[3] and w[11] still hold words 3 and 11.
            w[i] += (Ror64(w2, 19) ^ Ror64(w2, 61) ^ (w2 >> 6)) + w[(i + 9) % 16] +
                    (Ror64(w15, 1) ^ Ror64(w15, 8) ^ (w15 >> 7));
            return kK512[r + i] + w[i];
          },
          kSixteen);
    }
    for (int k = 0; k < 8; ++k) s[k] += v[k];
  }
  Wipe(w, sizeof w);
}

void Sha512Blocks(std::uint64_t* s, const std::uint8_t* p, std::size_t count) { Sha512Body(s, p, count); }

#if QB_HASH_X86
// Runs only on a processor with BMI2, so the caller must test for it first. The body is forced
// inline here so that it is compiled under this function's target.
__attribute__((target("bmi2"))) void Sha512BlocksBmi2(std::uint64_t* s, const std::uint8_t* p, std::size_t count) {
  Sha512Body(s, p, count);
}
#endif

#if defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,bmi2")

// The message schedule two words at a time in vector registers (x[k]: words
// 2k and 2k + 1 of the last sixteen), sixteen rounds ahead of the rounds:
// W + K goes to a stack ring that the rounds read as memory operands, so
// the integer units see no transfers from the vector registers.
__attribute__((aligned(64))) void Sha512BlocksAvx512(std::uint64_t* s, const std::uint8_t* p, std::size_t count) {
  // Reverses the bytes inside each 64-bit half, turning big-endian message words into native ones
  // without exchanging the two words of a pair.
  const __m128i swap = _mm_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL);
  __m128i x[8];
  // The alignment is required: the aligned stores below would fault on an address that is not a
  // multiple of 16.
  alignas(64) std::uint64_t wk[16];
  for (; count--; p += 128) {
    for (int k = 0; k < 8; ++k) {
      x[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), swap);
      _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * k),
                      _mm_add_epi64(x[k], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kK512 + 2 * k))));
    }
    std::uint64_t v[8] = {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
    std::uint64_t bc = v[1] ^ v[2];
#pragma GCC unroll 1
    // Each pass runs rounds r - 16 to r - 1 from the ring while filling it with words r to r + 15.
    // The last pass, r = 64, therefore leaves words 64 to 79 for the sixteen rounds after the
    // loop.
    for (int r = 16; r < 80; r += 16) {
      Sha512Rounds(
          v, bc,
          [&](auto i) -> std::uint64_t {
            constexpr int I = decltype(i)::value;
            // Must be read before the store below, which on odd rounds overwrites this very slot
            // with a value for sixteen rounds later. The even slot of the pair was already read
            // one round earlier.
            const std::uint64_t out = wk[I];
            if constexpr (I % 2 == 1) {
              // Words r + I - 1 and r + I, for the next sixteen rounds.
              constexpr int k = I / 2;
              // Joins the upper word of one register with the lower word of the next to get an
              // unaligned pair. For k = 0 and r = 16 this gives words 1 and 2, w7 gives words 9
              // and 10, and w2 is words 14 and 15, which yields words 16 and 17. Two at a time is
              // the limit with this form, as word 18 needs word 16.
              const __m128i w15 = _mm_alignr_epi8(x[(k + 1) % 8], x[k], 8);
              const __m128i w7 = _mm_alignr_epi8(x[(k + 5) % 8], x[(k + 4) % 8], 8);
              const __m128i w2 = x[(k + 7) % 8];
              // The immediate 0x96 is the truth table of a three-way XOR, so one instruction
              // replaces two.
              const __m128i s0 = _mm_ternarylogic_epi64(_mm_ror_epi64(w15, 1), _mm_ror_epi64(w15, 8),
                                                        _mm_srli_epi64(w15, 7), 0x96);
              const __m128i s1 = _mm_ternarylogic_epi64(_mm_ror_epi64(w2, 19), _mm_ror_epi64(w2, 61),
                                                        _mm_srli_epi64(w2, 6), 0x96);
              x[k] = _mm_add_epi64(_mm_add_epi64(x[k], s0), _mm_add_epi64(w7, s1));
              _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * k),
                              _mm_add_epi64(x[k], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kK512 + r + 2 * k))));
            }
            return out;
          },
          kSixteen);
    }
    // Only reads the ring, since no words beyond 79 are needed.
    Sha512Rounds(v, bc, [&](auto i) { return wk[decltype(i)::value]; }, kSixteen);
    for (int k = 0; k < 8; ++k) s[k] += v[k];
  }
  for (auto& r : x) r = _mm_setzero_si128();
  Wipe(wk, sizeof wk);
}

#pragma GCC pop_options
#endif

#if QB_HASH_X86
#pragma GCC push_options
#pragma GCC target("sha,sse4.1,ssse3")

// SHA-1 with the SHA extensions: four rounds per instruction; the message
// schedule runs in four registers, one step behind the rounds.
template <int I>
inline void Sha1Quad(__m128i& abcd, __m128i& e0, __m128i& e1, __m128i* m) {
  // The two registers swap roles on each step: one feeds the current four rounds while the other
  // keeps the state from before them, from which the next E is derived.
  __m128i& cur = (I % 2 == 0) ? e0 : e1;
  __m128i& other = (I % 2 == 0) ? e1 : e0;
  if constexpr (I == 0) {
    // Only the first group adds E as it stands. Later groups get E from the A of four rounds
    // before, which sha1nexte rotates by 30 before adding the message words.
    cur = _mm_add_epi32(cur, m[0]);
  } else {
    cur = _mm_sha1nexte_epu32(cur, m[I % 4]);
  }
  other = abcd;
  if constexpr (I >= 3 && I <= 18) m[(I + 1) % 4] = _mm_sha1msg2_epu32(m[(I + 1) % 4], m[I % 4]);
  abcd = _mm_sha1rnds4_epu32(abcd, cur, I / 5);
  if constexpr (I >= 1 && I <= 16) m[(I + 3) % 4] = _mm_sha1msg1_epu32(m[(I + 3) % 4], m[I % 4]);
  if constexpr (I >= 2 && I <= 17) m[(I + 2) % 4] = _mm_xor_si128(m[(I + 2) % 4], m[I % 4]);
}

template <int... I>
inline void Sha1Quads(__m128i& abcd, __m128i& e0, __m128i& e1, __m128i* m, std::integer_sequence<int, I...>) {
  (Sha1Quad<I>(abcd, e0, e1, m), ...);
}

void Sha1BlocksNi(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  // Reverses all sixteen bytes, which fixes the byte order of each word and also puts the first
  // word in the top lane, where the SHA-1 instructions expect it.
  const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), 0x1B);
  __m128i e0 = _mm_set_epi32(int(s[4]), 0, 0, 0);
  // Needs no starting value: group 0 writes it with the old state before group 1 reads it.
  __m128i e1;
  __m128i m[4];
  for (; count--; p += 64) {
    const __m128i abcdSave = abcd, e0Save = e0;
    for (int i = 0; i < 4; ++i)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), mask);
    Sha1Quads(abcd, e0, e1, m, std::make_integer_sequence<int, 20>());
    // After twenty groups e0 holds the state from before the last four rounds. Its A, rotated by
    // 30, is the final E, and this adds the E saved at the start of the block. The sum is in the
    // form that group 0 of the next block adds directly.
    e0 = _mm_sha1nexte_epu32(e0, e0Save);
    abcd = _mm_add_epi32(abcd, abcdSave);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(s), _mm_shuffle_epi32(abcd, 0x1B));
  s[4] = std::uint32_t(_mm_extract_epi32(e0, 3));
  m[0] = m[1] = m[2] = m[3] = _mm_setzero_si128();
}

// SHA-256 with the SHA extensions: state as ABEF/CDGH, two rounds per
// instruction.
template <int I>
inline void Sha256Quad(__m128i& st0, __m128i& st1, __m128i* m) {
  __m128i msg = _mm_add_epi32(m[I % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kK256 + 4 * I)));
  // The instruction returns the new ABEF, while the old ABEF serves as the new CDGH. The two
  // variables therefore trade roles here and trade back in the second call, so st0 is ABEF again
  // at the end.
  st1 = _mm_sha256rnds2_epu32(st1, st0, msg);
  if constexpr (I >= 3 && I <= 14) {
    // Picks the four words that lie seven places before the ones being made. For I = 3 these are
    // words 9 to 12, used for words 16 to 19. It needs m[(I + 3) % 4] unmodified, so the msg1 step
    // on that register must stay last.
    const __m128i tmp = _mm_alignr_epi8(m[I % 4], m[(I + 3) % 4], 4);
    m[(I + 1) % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(m[(I + 1) % 4], tmp), m[I % 4]);
  }
  // The round instruction reads only the two low lanes, so the sums for the third and fourth round
  // are moved down.
  msg = _mm_shuffle_epi32(msg, 0x0E);
  st0 = _mm_sha256rnds2_epu32(st0, st1, msg);
  if constexpr (I >= 1 && I <= 12) m[(I + 3) % 4] = _mm_sha256msg1_epu32(m[(I + 3) % 4], m[I % 4]);
}

template <int... I>
inline void Sha256Quads(__m128i& st0, __m128i& st1, __m128i* m, std::integer_sequence<int, I...>) {
  (Sha256Quad<I>(st0, st1, m), ...);
}

void Sha256BlocksNi(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  // Swaps bytes within each 32-bit lane but keeps the first word in the lowest lane, unlike the
  // SHA-1 mask.
  const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  // Rearranges the stored order a to h into the two layouts the instructions need. From the top
  // lane down, tmp is C D A B and st1 is E F G H; the align then gives A B E F and the blend C D G
  // H. The state stays in this form for all blocks.
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), 0xB1);
  __m128i st1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4)), 0x1B);
  __m128i st0 = _mm_alignr_epi8(tmp, st1, 8);
  st1 = _mm_blend_epi16(st1, tmp, 0xF0);
  __m128i m[4];
  for (; count--; p += 64) {
    const __m128i save0 = st0, save1 = st1;
    for (int i = 0; i < 4; ++i)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), mask);
    Sha256Quads(st0, st1, m, std::make_integer_sequence<int, 16>());
    st0 = _mm_add_epi32(st0, save0);
    st1 = _mm_add_epi32(st1, save1);
  }
  // Undoes the arrangement made on entry, so that s is again a to h in memory for the portable
  // code and for the output.
  tmp = _mm_shuffle_epi32(st0, 0x1B);
  st1 = _mm_shuffle_epi32(st1, 0xB1);
  st0 = _mm_blend_epi16(tmp, st1, 0xF0);
  st1 = _mm_alignr_epi8(st1, tmp, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(s), st0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 4), st1);
  m[0] = m[1] = m[2] = m[3] = _mm_setzero_si128();
}

#pragma GCC pop_options
#endif

// All three flags are needed: besides the SHA instructions the code uses byte shuffles from SSSE3
// and blends and extracts from SSE4.1.
bool HaveShaNi() {
#if QB_HASH_X86
  const auto& f = hashcpu::Get();
  return f.sha && f.sse41 && f.ssse3;
#else
  return false;
#endif
}

// Shared MD-style padding with a big-endian length of lengthBytes (8 or 16)
// in blocks of blockSize.
void PadBigEndian(TBlockHash& h, std::size_t used, std::uint64_t bytes, std::size_t blockSize,
                  std::size_t lengthBytes) {
  std::uint8_t pad[2 * 128 + 16] = {0x80};
  const std::size_t room = blockSize - lengthBytes;
  // The count includes the leading 0x80, so it is at least 1 for any used below blockSize. With
  // 64-byte blocks and an 8-byte length, room is 56: used = 55 gives 1 and fills the block with 9
  // bytes, while used = 56 gives 64 and runs 72 bytes into a second block. The most ever fed is
  // blockSize + lengthBytes, 144 bytes.
  const std::size_t zeros = used < room ? room - used : blockSize + room - used;
  // The length is in bits, so a 64-bit byte count needs up to 67 of them. The three bits that the
  // shift by 3 below drops go into the upper half of a 16-byte field.
  if (lengthBytes == 16) hashbytes::PutBe64(pad + zeros, bytes >> 61);
  hashbytes::PutBe64(pad + zeros + lengthBytes - 8, bytes << 3);
  h.FeedBytes(pad, zeros + lengthBytes);
}

}  // namespace

// ---- SHA-0 / SHA-1 ----------------------------------------------------------------

void THashSHA0::Restart() {
  state_ = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  TBlockHash::Restart();
}

void THashSHA0::Expand(std::uint32_t* w) const {
  // Without a rotation, bit n of each new word depends only on bit n of earlier words.
  for (int i = 16; i < 80; ++i) w[i] = w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16];
}

void THashSHA1::Expand(std::uint32_t* w) const {
  for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
}

void THashSHA0::CompressBlock(const std::uint8_t* data) { CompressBlocks(data, 1); }

// The one compression of both; only the expansion differs.
void THashSHA0::CompressBlocks(const std::uint8_t* data, std::size_t count) {
  std::uint32_t w[80];
  for (; count--; data += 64) {
    for (int i = 0; i < 16; ++i) w[i] = Be32(data + 4 * i);
    // Fills w[16] to w[79] from the sixteen words just loaded, so it must run between the load and
    // the rounds.
    Expand(w);
    ShaRounds(state_.data(), w);
  }
  Wipe(w, sizeof w);
}

// SHA-1 skips the virtual expansion for the instructions or an inlined one.
void THashSHA1::CompressBlocks(const std::uint8_t* data, std::size_t count) {
#if QB_HASH_X86
  if (HaveShaNi()) return Sha1BlocksNi(state_.data(), data, count);
#endif
  Sha1Blocks(state_.data(), data, count);
}

void THashSHA0::PadLastBlock() { PadBigEndian(*this, BufferPosition(), ProcessedBytes(), 64, 8); }

TByteArr THashSHA0::StateToBytes() { return hashbytes::WordsBe32(state_.data(), 5); }

// ---- SHA-2 --------------------------------------------------------------------------

template <>
void TSha2Base<std::uint32_t>::Restart() {
  // The flag selects SHA-224 over SHA-256. Only the starting values differ here; the compression
  // is shared, and the shorter result comes from the hash size in StateToBytes.
  if (short_) {
    state_ = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939, 0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
  } else {
    state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  }
  TBlockHash::Restart();
}

template <>
void TSha2Base<std::uint64_t>::Restart() {
  // The flag selects SHA-384 over SHA-512. The low halves of the SHA-384 values are the SHA-224
  // starting values.
  if (short_) {
    state_ = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
              0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
  } else {
    state_ = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
              0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
  }
  TBlockHash::Restart();
}

template <>
void TSha2Base<std::uint32_t>::CompressBlocks(const std::uint8_t* data, std::size_t count) {
#if QB_HASH_X86
  if (HaveShaNi()) return Sha256BlocksNi(state_.data(), data, count);
#endif
  Sha256Blocks(state_.data(), data, count);
}

template <>
void TSha2Base<std::uint64_t>::CompressBlocks(const std::uint8_t* data, std::size_t count) {
#if QB_HASH_X86
#if defined(__x86_64__)
  // The most specialised build is tried first. BMI2 is tested as well because the scalar rounds
  // inside the AVX-512 build are compiled for it.
  if (hashcpu::Get().avx512vl && hashcpu::Get().bmi2) return Sha512BlocksAvx512(state_.data(), data, count);
#endif
  if (hashcpu::Get().bmi2) return Sha512BlocksBmi2(state_.data(), data, count);
#endif
  Sha512Blocks(state_.data(), data, count);
}

template <typename Word>
void TSha2Base<Word>::CompressBlock(const std::uint8_t* data) {
  CompressBlocks(data, 1);
}

// The length field is as wide as two words.
template <typename Word>
void TSha2Base<Word>::PadLastBlock() {
  // Gives 64-byte blocks with an 8-byte length for 32-bit words, and 128-byte blocks with a
  // 16-byte length for 64-bit words.
  PadBigEndian(*this, BufferPosition(), ProcessedBytes(), 16 * sizeof(Word), 2 * sizeof(Word));
}

template <typename Word>
TByteArr TSha2Base<Word>::StateToBytes() {
  // Truncation happens in whole words: 28 bytes give 7 words of 32 bits, 48 bytes give 6 of 64
  // bits. A hash size that is not a multiple of the word size would lose its remainder here.
  const std::size_t words = std::size_t(GetHashSize()) / sizeof(Word);
  if constexpr (sizeof(Word) == 4) {
    return hashbytes::WordsBe32(state_.data(), words);
  } else {
    return hashbytes::WordsBe64(state_.data(), words);
  }
}

// The member templates are defined in this source file, so these lines emit them for other files
// to link against. They must follow the specialisations above, which have to be declared before
// they are instantiated.
template class TSha2Base<std::uint32_t>;
template class TSha2Base<std::uint64_t>;

}  // namespace qb
