/*
 * Hands out QB_RELEASE and QB_BUILD_DATE as strings, and has VersionTextOf combine the two for
 * display.
 */
#include "app/version.h"

#include "framework/orl_prog_obj.h"

namespace qb {

std::string QuillboxRelease() { return QB_RELEASE; }

std::string QuillboxBuildDate() { return QB_BUILD_DATE; }

std::string QuillboxVersionText() {
  return VersionTextOf(QuillboxRelease(), QuillboxBuildDate());
}

}  // namespace qb
