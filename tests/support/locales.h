// The two pinned number and date settings the core tests run under.
#pragma once

#include "core/numbers.h"

namespace qb::test {

inline const FormatSettings& En() {
  static const FormatSettings fs = FormatSettings::ForLocale("en_US");
  return fs;
}
inline const FormatSettings& De() {
  static const FormatSettings fs = FormatSettings::ForLocale("de_DE");
  return fs;
}

}  // namespace qb::test
