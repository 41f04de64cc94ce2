#include "texts/filecategory_names.h"

#include "core/filetypes.h"
#include "texts/text_table.h"

namespace qb {

namespace {

std::string NameSpr(std::int32_t category, bool plural) {
  if (category < 0 || category >= kFileCategoryCount) return {};
  // Playlists have no text of their own in any language.
  if (category == fcPlaylist) return GetFileCategoryName(category, plural);
  return SprText(GetFileCategoryTextId(category, plural));
}

}  // namespace

std::string GetFileCategoryNameSpr(std::int32_t category) { return NameSpr(category, false); }

std::string GetFileCategoryNamePluralSpr(std::int32_t category) {
  return NameSpr(category, true);
}

}  // namespace qb
