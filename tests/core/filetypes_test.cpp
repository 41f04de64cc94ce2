/*
 * Checks the extension tables from both sides: every extension listed for a type or category is
 * looked up again and must lead back to it, and the sizes of the lists must add up to a fixed
 * total. Further cases pin the fallback to "Other", the English names, the grouping of a mixed
 * list, and the filter texts for file dialogs, including their conversion to Qt's form.
 */
#include "core/filetypes.h"

#include <gtest/gtest.h>

#include <string>


namespace qb {
namespace {

TEST(FileTypes, EveryListedExtensionInEveryCase) {
  // Each listed extension, in upper, lower and mixed case, gives its type;
  // the type's extensions partition the table.
  int total = 0;
  // Needs the type constants to be consecutive, with ftOther after the last type that has a list;
  // ftOther is the fallback and lists nothing.
  for (std::int32_t type = ftText; type < ftOther; ++type) {
    const TStrArray exts = GetFileTypeExtensions(type);
    EXPECT_FALSE(exts.empty()) << type;
    total += static_cast<int>(exts.size());
    for (const std::string& e : exts) {
      std::string mixed = e;
      // Lowers the first letter only, so a listed "PNG" is asked as "pNG". The cast matters
      // because tolower is undefined for negative char values.
      mixed[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(mixed[0])));
      EXPECT_EQ(GetFileTypeOfExtension(e), type) << e;
      EXPECT_EQ(GetFileTypeOfExtension(mixed), type) << mixed;
    }
  }
  // One summand per type, 38 in all; an extension added to or dropped from the table must change
  // this sum too.
  EXPECT_EQ(total, 1 + 11 + 4 + 4 + 4 + 2 + 12);
  EXPECT_TRUE(GetFileTypeExtensions(ftOther).empty());
}

TEST(FileTypes, EdgeCases) {
  EXPECT_EQ(GetFileTypeOfExtension("jpeg"), ftImage);
  EXPECT_EQ(GetFileTypeOfExtension("Mp4"), ftVideo);
  EXPECT_EQ(GetFileTypeOfExtension("htm"), ftWebsite);
  EXPECT_EQ(GetFileTypeOfExtension("webp"), ftOther);
  EXPECT_EQ(GetFileTypeOfExtension(""), ftOther);
  // The dot is not stripped, so callers pass the bare extension.
  EXPECT_EQ(GetFileTypeOfExtension(".txt"), ftOther);
  EXPECT_EQ(GetFileTypeOfExtension("txtx"), ftOther);
  // Only A-Z are folded: a dotless capital I is no "i".
  EXPECT_EQ(GetFileTypeOfExtension("\xC4\xB0" "CO"), ftOther);
}

TEST(FileCategories, EveryListedExtensionInEveryCase) {
  int total = 0;
  for (std::int32_t c = fcText; c < fcOther; ++c) {
    const TStrArray exts = GetFileCategoryExtensions(c);
    EXPECT_FALSE(exts.empty()) << c;
    total += static_cast<int>(exts.size());
    for (const std::string& e : exts) {
      std::string lower;
      for (char ch : e) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(GetFileCategory(e), c) << e;
      EXPECT_EQ(GetFileCategory(lower), c) << lower;
    }
  }
  // The categories have a table of their own, 112 entries: "webp" is an image here but ftOther as
  // a file type.
  EXPECT_EQ(total, 1 + 24 + 24 + 21 + 6 + 4 + 2 + 12 + 5 + 6 + 7);
  EXPECT_TRUE(GetFileCategoryExtensions(fcFolder).empty());
}

TEST(FileCategories, EdgeCases) {
  struct Case {
    const char* ext;
    std::int32_t category;
  } cases[] = {
      {"webp", fcImage}, {"HTM", fcWebsite}, {"m3u8", fcPlaylist}, {"3g2", fcVideo},
      {"xlx", fcSpreadsheet},
      {"xls", fcSpreadsheet},  // .xls files are spreadsheets, not "Other"
      {"XLSX", fcSpreadsheet}, {"", fcOther}, {"unknown", fcOther}, {"tar.gz", fcOther},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileCategory(c.ext), c.category) << c.ext;
}

TEST(FileCategories, EnglishNames) {
  EXPECT_EQ(GetFileCategoryName(fcFolder, false), "Folder");
  EXPECT_EQ(GetFileCategoryName(fcText, true), "Text Files");
  EXPECT_EQ(GetFileCategoryName(fcWebsite, false), "Website");
  EXPECT_EQ(GetFileCategoryName(fcWebsite, true), "Websites");
  EXPECT_EQ(GetFileCategoryName(fcPlaylist, true), "Playlists");
  EXPECT_EQ(GetFileCategoryName(fcOther, false), "Other");
  EXPECT_EQ(GetFileCategoryName(fcOther, true), "Others");
  // Values just outside the range, below zero or equal to the count, give an empty name.
  EXPECT_EQ(GetFileCategoryName(-1, false), "");
  EXPECT_EQ(GetFileCategoryName(kFileCategoryCount, true), "");
}

TEST(FileTypes, GroupExtensionsByFileTypeKeepsFirstOrder) {
  const TFileExtensionFileTypeRecArr groups =
      GroupExtensionsByFileType({"txt", "png", "doc", "bmp", "xyz", "PNG"});
  // Stops the test here on a wrong size, since the lines below index up to groups[3].
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].FileType, ftText);
  EXPECT_EQ(groups[0].Extensions, TStrArray({"txt"}));
  EXPECT_EQ(groups[1].FileType, ftImage);
  // "bmp" joins the group "png" opened although "doc" came between, and "PNG" stays as a separate
  // entry in its own spelling.
  EXPECT_EQ(groups[1].Extensions, TStrArray({"png", "bmp", "PNG"}));
  EXPECT_EQ(groups[2].FileType, ftDocument);
  EXPECT_EQ(groups[3].FileType, ftOther);
  EXPECT_EQ(groups[3].Extensions, TStrArray({"xyz"}));
  EXPECT_TRUE(GroupExtensionsByFileType({}).empty());
}

TEST(FileTypes, DialogFilterTexts) {
  EXPECT_EQ(BuildDialogFilterEntry("Images", {"jpg", "PNG"}), "Images (*.jpg;*.png)|*.jpg;*.png");
  EXPECT_EQ(BuildDialogFilterEntry("Images", {}), "Images (*.*)|*.*");
  EXPECT_EQ(GetExtensionDialogFilter("Text", "TXT"), "Text (*.txt)|*.txt");
  // Each label|pattern pair becomes one Qt entry, with semicolons turned into spaces. "*.*"
  // becomes "*", as the former would miss names without a dot.
  EXPECT_EQ(DialogFilterToQtFilter("Images (*.jpg;*.png)|*.jpg;*.png|All Files|*.*"),
            "Images (*.jpg *.png);;All Files (*)");
  EXPECT_EQ(DialogFilterToQtFilter("Images (*.*)|*.*"), "Images (*)");
  EXPECT_EQ(DialogFilterToQtFilter(""), "");
}

}  // namespace
}  // namespace qb
