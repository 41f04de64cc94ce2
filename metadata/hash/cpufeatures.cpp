#include "metadata/hash/cpufeatures.h"

#include <atomic>

#include "metadata/hash/checksums.h"

#if QB_HASH_X86
#include <cpuid.h>
#endif

namespace qb {

namespace {

std::atomic<bool> g_portableOnly{false};

hashcpu::Features Detect() {
  hashcpu::Features f;
#if QB_HASH_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    f.ssse3 = c & (1u << 9);
    f.sse41 = c & (1u << 19);
    f.pclmul = c & (1u << 1);
  }
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    f.sha = b & (1u << 29);
    f.bmi2 = b & (1u << 8);
  }
#endif
  return f;
}

}  // namespace

void SetHashPortableOnly(bool on) { g_portableOnly = on; }
bool HashPortableOnly() { return g_portableOnly; }

namespace hashcpu {

const Features& Get() {
  static const Features detected = Detect();
  static const Features none;
  return g_portableOnly ? none : detected;
}

}  // namespace hashcpu

}  // namespace qb
