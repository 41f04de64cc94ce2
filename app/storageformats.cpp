#include "app/storageformats.h"

#include <cctype>

namespace qb {

const std::array<TStorageFormatInfo, 10> kStorageFormats = {{
    {sfTXT, 988, "txt", "TXT", TPreviewKind::kMemo},
    {sfHTML, 993, "html", "HTML", TPreviewKind::kMemo},
    {sfCSV, 992, "csv", "CSV", TPreviewKind::kMemo},
    {sfXLSX, 994, "xlsx", "XLSX", TPreviewKind::kGrid},
    {sfODS, 995, "ods", "ODS", TPreviewKind::kGrid},
    {sfDIF, 996, "dif", "DIF", TPreviewKind::kMemo},
    {sfPNG, 990, "png", "PNG", TPreviewKind::kImage},
    {sfJPG, 991, "jpg", "JPG", TPreviewKind::kImage},
    {sfBMP, 989, "bmp", "BMP", TPreviewKind::kImage},
    {sfPrint, 997, "print", "", TPreviewKind::kImage},
}};

const TStorageFormatInfo& StorageFormatInfo(std::int32_t format) {
  for (const auto& f : kStorageFormats)
    if (f.Format == format) return f;
  return kStorageFormats[0];
}

std::int32_t StorageFormatFromStrId(std::string_view strId) {
  for (const auto& f : kStorageFormats)
    if (strId == f.StrId) return f.Format;
  return -1;
}

bool IsImageFormat(std::int32_t format) {
  return format == sfBMP || format == sfPNG || format == sfJPG;
}

std::string ProposedFileName(std::int32_t format, const std::string& defaultName) {
  if (format == sfTXT) return defaultName;
  std::string out;
  for (char c : defaultName)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace qb
