#include "metadata/attributes/shellbridge.h"

#include "core/docini.h"
#include "metadata/metafile.h"

namespace qb::attributes {

std::string InternetShortcutURL(const std::string& path) {
  try {
    if (!IsRegularFile(path)) return std::string();
    TDocINI ini;
    if (!ini.LoadFromFile(path)) return std::string();
    return ini.ReadString("InternetShortcut", "URL", "");
  } catch (...) {
    return std::string();
  }
}

// Until the shell helper layer lands, links and ratings read as absent.
std::string ShellLinkTarget(const std::string& path) { return std::string(); }

std::int32_t ShellRatingStars(const std::string& path) { return 0; }

}  // namespace qb::attributes
