// Two classifications of a file by its extension (given without the dot, in
// any case; only A-Z are case-folded):
//   file types 0-7, which group extensions into the entries of a file
//     dialog's filter text;
//   file categories 0-12, which the file list stores, shows and counts per
//     item, with an English and a translated name.
// Pure and thread-safe, except the translated names, which read the text
// table (GUI thread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"

namespace qb {

// ---- File types ------------------------------------------------------------------

inline constexpr std::int32_t ftText = 0;      // TXT
inline constexpr std::int32_t ftImage = 1;
inline constexpr std::int32_t ftAudio = 2;
inline constexpr std::int32_t ftVideo = 3;
inline constexpr std::int32_t ftDocument = 4;
inline constexpr std::int32_t ftWebsite = 5;   // HTM, HTML
inline constexpr std::int32_t ftFont = 6;
inline constexpr std::int32_t ftOther = 7;     // everything else, "" included

struct TFileExtensionFileTypeRec {
  std::int32_t FileType = ftOther;
  TStrArray Extensions;  // in the order met, duplicates kept
};
using TFileExtensionFileTypeRecArr = std::vector<TFileExtensionFileTypeRec>;

std::int32_t GetFileTypeOfExtension(std::string_view extension);

// One record per file type met, in the order of each type's first
// extension; each record's extensions in input order.
TFileExtensionFileTypeRecArr GroupExtensionsByFileType(const TStrArray& extensions);

// caption + " (" + masks + ")|" + masks, the masks "*." + extension (A-Z
// lower-cased) joined with ";"; without extensions the mask is "*.*":
// "Images (*.jpg;*.png)|*.jpg;*.png", "Images (*.*)|*.*".
std::string BuildDialogFilterEntry(std::string_view caption, const TStrArray& extensions);
// caption + " (*." + e + ")|*." + e with e the extension A-Z lower-cased.
std::string GetExtensionDialogFilter(std::string_view caption, std::string_view extension);

// The dialog filter text ("Caption (*.a;*.b)|*.a;*.b|...") in the form Qt's
// file dialogs take ("Caption (*.a *.b);;..."). "*.*" becomes "*": on Linux
// "*.*" would hide every file without a dot.
std::string DialogFilterToQtFilter(std::string_view filter);

// ---- File categories -----------------------------------------------------------------

inline constexpr std::int32_t fcFolder = 0;  // given to folders, never by an extension
inline constexpr std::int32_t fcText = 1;
inline constexpr std::int32_t fcImage = 2;
inline constexpr std::int32_t fcAudio = 3;
inline constexpr std::int32_t fcVideo = 4;
inline constexpr std::int32_t fcDocument = 5;
inline constexpr std::int32_t fcSpreadsheet = 6;
inline constexpr std::int32_t fcWebsite = 7;
inline constexpr std::int32_t fcFont = 8;
inline constexpr std::int32_t fcExecutable = 9;
inline constexpr std::int32_t fcArchive = 10;
inline constexpr std::int32_t fcPlaylist = 11;
inline constexpr std::int32_t fcOther = 12;
inline constexpr std::int32_t kFileCategoryCount = 13;

// 1-12; unknown extensions and the empty one give 12.
std::int32_t GetFileCategory(std::string_view extension);

// The fixed English name ("Image" / "Images"), whatever language is loaded;
// empty outside 0-12.
std::string GetFileCategoryName(std::int32_t category, bool plural);

// The text ID of a category's name in the text table; -1 for category 11,
// which has none, and outside 0-12. Category 12 has one text for both.
std::int32_t GetFileCategoryTextId(std::int32_t category, bool plural);

// Every extension (upper case) that the tables name, for tests and lists.
TStrArray GetFileTypeExtensions(std::int32_t fileType);
TStrArray GetFileCategoryExtensions(std::int32_t category);

}  // namespace qb
