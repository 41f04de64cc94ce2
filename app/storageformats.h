// The storage formats of the main window: the number each is stored and
// dispatched by, the combo order, the file extension and the preview kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numbers.h"
#include "filelist/export/exportcolumns.h"
#include "filelist/export/savespreadsheet.h"

namespace qb {

enum TStorageFormat : std::int32_t {
  sfTXT = 0,
  sfCSV = 1,
  sfHTML = 2,
  sfBMP = 3,
  sfPNG = 4,
  sfJPG = 5,
  sfXLSX = 6,
  sfODS = 7,
  sfDIF = 8,
  sfPrint = 9,
};

enum class TPreviewKind { kMemo, kGrid, kImage };

// The writer a save of the format goes to (filelist/export/exportstream.h for
// the row stream behind the text and sheet writers).
using TSheetSaver = bool (*)(const TFileListModel&, const std::string&, const TExportProgress&,
                             TExportSaveResult*, const FormatSettings&);
using TImageSaver = bool (*)(const TFileListModel&, const std::string&, const TExportProgress&,
                             bool* tooLarge);

struct TStorageFormatInfo {
  TStorageFormat Format;
  int TextId;              // the combo item's caption
  const char* StrId;       // stored under "storage_format"
  const char* Extension;   // of the save dialog; "" for print
  TPreviewKind Preview;
  // Exactly one writer, none for print: a text in the export mode
  // (kExportMode*; -1 none, written in the page's code page unless
  // TextAlwaysUTF8), a sheet or an image.
  std::int32_t TextMode;
  bool TextAlwaysUTF8;
  TSheetSaver SaveSheet;
  TImageSaver SaveImage;
};

// In the combo's display order.
extern const std::array<TStorageFormatInfo, 10> kStorageFormats;

const TStorageFormatInfo& StorageFormatInfo(std::int32_t format);

// The proposed file name: the default name as it is for TXT, for every other
// format without blanks and in lower case ("File List" -> "filelist").
std::string ProposedFileName(std::int32_t format, const std::string& defaultName);

}  // namespace qb
