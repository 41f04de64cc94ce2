/*
 * Classifies file extensions against two constant tables, file types and file categories, and
 * builds or converts the filter texts of file dialogs. Each table is written as rows of
 * blank-separated extensions and flattened on first use into a sorted lookup that is only read
 * afterwards. Single extensions are found there by binary search, and the reverse listing scans
 * the same lookup. The two tables are independent: "pdf" is a document by category but ftOther by
 * type.
 */
#include "core/filetypes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/utf8.h"

namespace qb {

namespace {

// The views point into string literals, which is why the lookups can keep slices of them without
// copying.
struct ExtGroup {
  std::int32_t value;
  std::string_view extensions;  // upper case, separated by blanks
};

constexpr ExtGroup kFileTypes[] = {
    {ftText, "TXT"},
    {ftImage, "BMP GIF ICNS ICO JPEG JPG PNG PSD SVG TIF TIFF"},
    {ftAudio, "FLAC MP3 OGG WMA"},
    {ftVideo, "AVI FLV MP4 MPEG"},
    {ftDocument, "DOC DOCX ODT RTF"},
    {ftWebsite, "HTM HTML"},
    {ftFont, "AFM DFONT FNT FON FOT MMM OTF PFA PFB PFM TTC TTF"},
};

// The spreadsheet row holds XLS beside XLX: .xls files are spreadsheets.
constexpr ExtGroup kCategories[] = {
    {fcText, "TXT"},
    {fcImage,
     "BMP CUR DIB GIF ICNS ICO JFIF JIF JPE JPEG JPG PAM PBM PDD PGM PNG PNM PPM PSD SVG TGA "
     "TIF TIFF WEBP"},
    {fcAudio,
     "AAC AC3 AIFF AMR APE AU BWF DFF DSD DSF FLAC M4A MID MKA MP3 OGG OPUS RA SPX VOC WAV "
     "WAVE WMA WV"},
    {fcVideo,
     "3G2 3GP 3GPP ASF AVI DIVX F4V FLV M2TS M4V MKV MOV MP4 MPEG MPG OGV QT TS VOB WEBM WMV"},
    {fcDocument, "DOC DOCX EPUB ODT PDF RTF"},
    {fcSpreadsheet, "ODS XLS XLSX XLX"},
    {fcWebsite, "HTM HTML"},
    {fcFont, "AFM DFONT FNT FON FOT MMM OTF PFA PFB PFM TTC TTF"},
    {fcExecutable, "APP BAT EXE JAR SH"},
    {fcArchive, "7Z GZ ISO RAR TAR ZIP"},
    {fcPlaylist, "ASX EMP M3U M3U8 PLS WPL XSPF"},
};

using Lookup = std::vector<std::pair<std::string_view, std::int32_t>>;

// Cuts each row at its blanks: "HTM HTML" gives HTM, then HTML, both with the row's value. Exactly
// one blank must separate two extensions, since a second one would add an empty entry.
template <std::size_t N>
Lookup BuildLookup(const ExtGroup (&groups)[N]) {
  Lookup out;
  for (const ExtGroup& g : groups) {
    std::string_view rest = g.extensions;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      out.emplace_back(rest.substr(0, blank), g.value);
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
  }
  // Find's binary search needs this order. Pairs compare by extension first and value second, so
  // an extension listed in two rows would resolve to the lower value.
  std::sort(out.begin(), out.end());
  return out;
}

std::int32_t Find(const Lookup& table, std::string_view extension, std::int32_t fallback) {
  // The longest listed extension has five characters.
  if (extension.empty() || extension.size() > 8) return fallback;
  // The tables are upper case and the comparison is exact, so "jpg" has to become "JPG" first.
  const std::string upper = utf8::AsciiUpperCase(extension);
  auto it = std::lower_bound(table.begin(), table.end(), std::string_view(upper),
                             [](const auto& e, std::string_view key) { return e.first < key; });
  // lower_bound gives the first entry not less than the key, which may be a different one: "JP"
  // stops at a longer JP... entry and must still give the fallback.
  return it != table.end() && it->first == upper ? it->second : fallback;
}

const Lookup& FileTypeLookup() {
  // Built once, on the first call; C++ makes this initialization safe when several threads arrive
  // together.
  static const Lookup table = BuildLookup(kFileTypes);
  return table;
}
const Lookup& CategoryLookup() {
  static const Lookup table = BuildLookup(kCategories);
  return table;
}

// The result is alphabetical because the table is sorted. A value without a row, such as ftOther,
// gives an empty list.
TStrArray ExtensionsOf(const Lookup& table, std::int32_t value) {
  TStrArray out;
  for (const auto& [ext, v] : table)
    if (v == value) out.emplace_back(ext);
  return out;
}

struct CategoryName {
  std::string_view singular, plural;
  std::int32_t singularId, pluralId;
};

// Indexed directly by category, so the rows must stay in the order of the fc constants. A missing
// row would still compile and leave an empty name at the end.
constexpr std::array<CategoryName, kFileCategoryCount> kCategoryNames = {{
    {"Folder", "Folders", 245, 247},
    {"Text", "Text Files", 555, 557},
    {"Image", "Images", 575, 576},
    {"Audio", "Audio Files", 703, 704},
    {"Video", "Videos", 720, 721},
    {"Document", "Documents", 569, 570},
    {"Spreadsheet", "Spreadsheets", 571, 572},
    {"Website", "Websites", 564, 561},
    {"Font", "Fonts", 580, 581},
    {"Executable", "Executables", 336, 337},
    {"Archive", "Archives", 573, 574},
    {"Playlist", "Playlists", -1, -1},
    {"Other", "Others", 650, 650},
}};

// Writes the separator before every mask but the first: JPG and PNG give "*.jpg;*.png".
std::string MasksOf(const TStrArray& extensions) {
  std::string masks;
  for (const std::string& e : extensions) {
    if (!masks.empty()) masks += ';';
    masks += "*.";
    masks += utf8::AsciiLowerCase(e);
  }
  return masks;
}

}  // namespace

std::int32_t GetFileTypeOfExtension(std::string_view extension) {
  return Find(FileTypeLookup(), extension, ftOther);
}

TFileExtensionFileTypeRecArr GroupExtensionsByFileType(const TStrArray& extensions) {
  TFileExtensionFileTypeRecArr groups;
  for (const std::string& e : extensions) {
    const std::int32_t type = GetFileTypeOfExtension(e);
    auto it = std::find_if(groups.begin(), groups.end(),
                           [type](const TFileExtensionFileTypeRec& g) { return g.FileType == type; });
    if (it == groups.end()) {
      groups.push_back({type, {}});
      // push_back may move the elements and invalidate the old iterator, so it is taken anew.
      it = groups.end() - 1;
    }
    it->Extensions.push_back(e);
  }
  return groups;
}

std::string BuildDialogFilterEntry(std::string_view caption, const TStrArray& extensions) {
  const std::string masks = extensions.empty() ? std::string("*.*") : MasksOf(extensions);
  std::string out(caption);
  out += " (";
  out += masks;
  out += ")|";
  out += masks;
  return out;
}

std::string GetExtensionDialogFilter(std::string_view caption, std::string_view extension) {
  const std::string e = utf8::AsciiLowerCase(extension);
  std::string out(caption);
  out += " (*.";
  out += e;
  out += ")|*.";
  out += e;
  return out;
}

std::string DialogFilterToQtFilter(std::string_view filter) {
  TStrArray parts;
  if (!filter.empty()) Explode(parts, "|", filter);
  std::string out;
  // Captions and masks alternate, hence the step of two; a last caption without masks is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string caption = parts[i];
    std::string masks;
    TStrArray list;
    Explode(list, ";", parts[i + 1]);
    for (const std::string& m : list) {
      const std::string mask = Trim(m) == "*.*" ? std::string("*") : Trim(m);
      if (mask.empty()) continue;
      if (!masks.empty()) masks += ' ';
      masks += mask;
    }
    // Qt reads the masks from the parentheses at the end of the entry; the
    // caption keeps the Windows text without them.
    const std::size_t open = caption.rfind(" (");
    // Cuts only when the caption ends with ")": "Images (*.jpg)" becomes "Images", while "Raw
    // (old) files" stays whole.
    if (open != std::string::npos && !caption.empty() && caption.back() == ')')
      caption.erase(open);
    if (!out.empty()) out += ";;";
    out += caption + " (" + masks + ")";
  }
  return out;
}

std::int32_t GetFileCategory(std::string_view extension) {
  return Find(CategoryLookup(), extension, fcOther);
}

std::string GetFileCategoryName(std::int32_t category, bool plural) {
  // Checked before the cast, which would turn a negative category into a huge index.
  if (category < 0 || category >= kFileCategoryCount) return {};
  const CategoryName& n = kCategoryNames[static_cast<std::size_t>(category)];
  return std::string(plural ? n.plural : n.singular);
}

std::int32_t GetFileCategoryTextId(std::int32_t category, bool plural) {
  if (category < 0 || category >= kFileCategoryCount) return -1;
  const CategoryName& n = kCategoryNames[static_cast<std::size_t>(category)];
  return plural ? n.pluralId : n.singularId;
}

TStrArray GetFileTypeExtensions(std::int32_t fileType) {
  return ExtensionsOf(FileTypeLookup(), fileType);
}

TStrArray GetFileCategoryExtensions(std::int32_t category) {
  // Folder and Other have no row, so both give an empty list.
  return ExtensionsOf(CategoryLookup(), category);
}

}  // namespace qb
