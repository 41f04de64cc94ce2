// Unicode values of the bytes 80-FF hex of the single-byte code pages that
// the text-file routines convert with their own tables (index = byte - 80 hex).
#pragma once

namespace qb::cptables {

extern const char16_t kWindows1250[128];
extern const char16_t kWindows1251[128];
extern const char16_t kWindows1252[128];
extern const char16_t kWindows1253[128];
extern const char16_t kIso8859_2[128];

}  // namespace qb::cptables
