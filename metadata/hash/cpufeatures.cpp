/*
 * Reads the processor's feature bits once, on the first Get call, and keeps three fixed sets built
 * from them. Two process-wide atomic switches pick the set each call returns, so a switch takes
 * effect at the next Get, while a reference already held keeps its values.
 */
#include "metadata/hash/cpufeatures.h"

#include <atomic>

#include "metadata/hash/checksums.h"

#if QB_HASH_X86
#include <cpuid.h>
#endif

namespace qb {

namespace {

std::atomic<bool> g_portableOnly{false};
std::atomic<bool> g_noWideVectors{false};

hashcpu::Features Detect() {
  hashcpu::Features f;
#if QB_HASH_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    f.ssse3 = c & (1u << 9);
    f.sse41 = c & (1u << 19);
    f.pclmul = c & (1u << 1);
  }
  // __cpuid_count does not check that the leaf exists, so the highest supported leaf is tested
  // first.
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    f.sha = b & (1u << 29);
    f.bmi2 = b & (1u << 8);
    const bool avx512 = (b & (1u << 16)) && (b & (1u << 30)) && (b & (1u << 31));
    const bool vpclmul = c & (1u << 10);
    unsigned a1 = 0, b1 = 0, c1 = 0, d1 = 0;
    __get_cpuid(1, &a1, &b1, &c1, &d1);
    // Bit 27 shows that the system has enabled xgetbv, which would otherwise fault.
    if (avx512 && (c1 & (1u << 27))) {
      // XCR0: SSE, AVX, opmask and both halves of the 512-bit state.
      unsigned lo = 0, hi = 0;
      __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
      // All five bits must be set: an XCR0 of 0x07 masks to 0x06, so both AVX-512 flags stay
      // false.
      f.avx512vl = (lo & 0xE6) == 0xE6;
      f.vpclmul512 = f.avx512vl && vpclmul;
    }
  }
#endif
  return f;
}

}  // namespace

void SetHashPortableOnly(bool on) { g_portableOnly = on; }
void SetHashWideVectorsOff(bool off) { g_noWideVectors = off; }

namespace hashcpu {

const Features& Get() {
  static const Features detected = Detect();
  static const Features none;
  static const Features narrow = [] {
    Features f = detected;
    f.vpclmul512 = false;
    f.avx512vl = false;
    return f;
  }();
  // Portable-only wins when both switches are on.
  return g_portableOnly ? none : g_noWideVectors ? narrow : detected;
}

}  // namespace hashcpu

}  // namespace qb
