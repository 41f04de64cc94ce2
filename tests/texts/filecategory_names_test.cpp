/*
 * Checks that file category names come from the language loaded last, by loading several in turn
 * and comparing the names with SprText or fixed words. The loaded language is global, so each
 * comparison depends on the LoadLanguage call before it.
 */
#include "texts/filecategory_names.h"

#include <gtest/gtest.h>

#include "core/filetypes.h"
#include "texts/text_table.h"

namespace qb {
namespace {

TEST(FileCategories, NamesFollowTheLoadedLanguage) {
  LoadLanguage(0);
  EXPECT_EQ(GetFileCategoryNameSpr(fcImage), SprText(575));
  EXPECT_EQ(GetFileCategoryNamePluralSpr(fcImage), SprText(576));
  EXPECT_EQ(GetFileCategoryNameSpr(fcWebsite), "Web Page");
  EXPECT_EQ(GetFileCategoryNamePluralSpr(fcWebsite), "Web Pages");
  EXPECT_EQ(GetFileCategoryNameSpr(fcOther), GetFileCategoryNamePluralSpr(fcOther));
  // Numbers just outside the categories give an empty name.
  EXPECT_EQ(GetFileCategoryNameSpr(-1), "");
  EXPECT_EQ(GetFileCategoryNamePluralSpr(13), "");
  for (int language : {0, 1, 5, 13}) {
    LoadLanguage(language);
    EXPECT_EQ(GetFileCategoryNameSpr(fcPlaylist), "Playlist") << language;
    EXPECT_EQ(GetFileCategoryNamePluralSpr(fcPlaylist), "Playlists") << language;
    EXPECT_EQ(GetFileCategoryNameSpr(fcOther), SprText(650)) << language;
    for (std::int32_t c = 0; c < kFileCategoryCount; ++c) {
      EXPECT_FALSE(GetFileCategoryNameSpr(c).empty()) << c;
      // The playlist plural is left out because it is compared with a fixed word above.
      if (c != fcPlaylist) {
        EXPECT_EQ(GetFileCategoryNamePluralSpr(c), SprText(GetFileCategoryTextId(c, true)));
      }
    }
  }
  LoadLanguage(1);
  EXPECT_NE(GetFileCategoryNamePluralSpr(fcImage), "Images");  // German, not the English copy
  // Leaves language 0 loaded for tests that run later.
  LoadLanguage(0);
}

}  // namespace
}  // namespace qb
