// File-category names in the loaded language. They live beside the text
// table so that the core library, which knows the categories, needs no texts.
#pragma once

#include <cstdint>
#include <string>

namespace qb {

// The name in the loaded language (text_table.h). Category 11 is always
// "Playlist" / "Playlists"; empty outside 0-12.
std::string GetFileCategoryNameSpr(std::int32_t category);
std::string GetFileCategoryNamePluralSpr(std::int32_t category);

}  // namespace qb
