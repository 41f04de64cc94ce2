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
};

// Detected once; all false while portable-only mode is on.
const Features& Get();

}  // namespace qb::hashcpu

#if defined(__x86_64__) || defined(__i386__)
#define QB_HASH_X86 1
#else
#define QB_HASH_X86 0
#endif
