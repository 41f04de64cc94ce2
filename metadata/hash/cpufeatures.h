// Run-time detection of the x86 instructions the hash loops use. Internal to
// metadata/hash; other processors get false everywhere and the portable code.
#pragma once

namespace qb::hashcpu {

struct Features {
  bool ssse3 = false;
  bool sse41 = false;
  bool pclmul = false;
  bool sha = false;
  bool bmi2 = false;
  // AVX-512 (F, BW, VL) with 512-bit carry-less multiply, and the operating
  // system saving the 512-bit registers.
  bool vpclmul512 = false;
  // AVX-512 F and VL (the 128-bit rotations) with the OS saving the state.
  bool avx512vl = false;
};

// Detected once; all false while portable-only mode is on, the AVX-512 ones
// false while the wide vectors are switched off.
const Features& Get();

}  // namespace qb::hashcpu

#if defined(__x86_64__) || defined(__i386__)
#define QB_HASH_X86 1
#else
#define QB_HASH_X86 0
#endif
