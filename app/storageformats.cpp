/*
 * Keeps one table row per storage format and answers look-ups by format number, along with the
 * file name proposed for a format.
 */
#include "app/storageformats.h"

#include <cctype>

#include "filelist/qt/imageprint.h"
#include "filelist/export/textexport.h"

namespace qb {

const std::array<TStorageFormatInfo, 10> kStorageFormats = {{
    {sfTXT, 988, "txt", "TXT", TPreviewKind::kMemo, kExportModeTXT, false, nullptr, nullptr},
    // HTML declares UTF-8 in its head: always UTF-8 without a mark.
    {sfHTML, 993, "html", "HTML", TPreviewKind::kMemo, kExportModeHTML, true, nullptr, nullptr},
    {sfCSV, 992, "csv", "CSV", TPreviewKind::kMemo, kExportModeCSV, false, nullptr, nullptr},
    {sfXLSX, 994, "xlsx", "XLSX", TPreviewKind::kGrid, -1, false, SaveAsXLSX, nullptr},
    {sfODS, 995, "ods", "ODS", TPreviewKind::kGrid, -1, false, SaveAsODS, nullptr},
    {sfDIF, 996, "dif", "DIF", TPreviewKind::kMemo, -1, false, SaveAsDIF, nullptr},
    {sfPNG, 990, "png", "PNG", TPreviewKind::kImage, -1, false, nullptr, SaveAsPNG},
    {sfJPG, 991, "jpg", "JPG", TPreviewKind::kImage, -1, false, nullptr, SaveAsJPG},
    {sfBMP, 989, "bmp", "BMP", TPreviewKind::kImage, -1, false, nullptr, SaveAsBMP},
    {sfPrint, 997, "print", "", TPreviewKind::kImage, -1, false, nullptr, nullptr},
}};

// The rows stand in display order, so the number is no index: sfXLSX is 6 but sits at position 3.
const TStorageFormatInfo& StorageFormatInfo(std::int32_t format) {
  for (const auto& f : kStorageFormats)
    if (f.Format == format) return f;
  // An unknown number gets the TXT row, so the returned reference is valid for any input.
  return kStorageFormats[0];
}

std::string ProposedFileName(std::int32_t format, const std::string& defaultName) {
  if (format == sfTXT) return defaultName;
  std::string out;
  // The cast keeps bytes above 127 from reaching std::tolower as negative values, for which it is
  // not defined.
  for (char c : defaultName)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace qb
