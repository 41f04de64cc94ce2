// The export options of the file list: name, date, size and path forms, the
// yes/no texts, unit and format choices per category, headings and
// summaries, the options of every output format, and an export caption and
// alignment per column type. The list holds one as ExportFormatInfo; the
// main window overwrites it, the cell texts and the export read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/uitypes.h"  // TColor
#include "filelist/filelistcolumns.h"

namespace qb {

// Export caption and alignment of one column: kept per column type in the
// options, handed out per export column as the header infos.
struct TFileListViewExportColumnFormatInfo {
  std::string Caption;
  TAlignment Alignment = taLeftJustify;
};
using TFileListViewExportColumnFormatInfoArray = std::vector<TFileListViewExportColumnFormatInfo>;

struct TFileListViewExportFormatInfo {
  // dateFormat: the list's DateFormat, the default of the four date
  // formats. monospaceFontName: the first installed monospace font, which
  // only the Qt side can tell.
  explicit TFileListViewExportFormatInfo(const std::string& dateFormat = std::string(),
                                         const std::string& monospaceFontName = std::string());

  bool NameWithPath = false;
  bool NameWithExtension = true;
  bool NameLinkHTML = false;
  bool NameLinkSpreadsheet = false;
  std::string DateModifiedFormat;
  std::string DateCreatedFormat;
  std::string DateAccessedFormat;
  std::string DateFormat2;
  std::int32_t SizeUnit = 0;  // a TSizeType value; 0 the best unit
  std::int32_t SizeDecimalPlaces = 3;
  bool SizeShowUnit = true;
  bool SizeThousandSeparator = false;
  std::int32_t PathFormat = 0;  // 0 full, 1 direct folder, 2 short, 3 from a level, 4 maximum length
  bool PathTrailingDelimiter = true;
  bool PathWithName = true;
  bool PathWithExtension = true;
  std::int32_t PathFromLevel = 2;
  std::int32_t PathMaxLength = 65;
  std::int32_t FolderLevel = -1;
  std::string HiddenYesText = "1", HiddenNoText = "0";
  std::string ReadOnlyYesText = "1", ReadOnlyNoText = "0";
  std::string BOMYesText = "1", BOMNoText = "0";
  bool TextEncodingOption = false;
  std::int32_t FirstCharsCount = 60;
  std::int32_t ImageAspectRatioFormat = 0;  // 0 automatic, 1 factor, 2 ratio
  bool ImageColorDepthUnit = false;
  std::int32_t ImageColorDepthFormat = 0;  // 0 bit depth, 1 colours, 2 notation
  bool ImageResXUnit = false;
  std::int32_t ImageResXFormat = 0;  // 0 as stored, 1 dpi, 2 dpc, 3 inch, 4 cm
  bool ImageResYUnit = false;
  std::int32_t ImageResYFormat = 0;
  bool AudioSampleRateUnit = true;
  bool AudioBitRateUnit = true;
  bool AudioTrackNumberOnly = false;
  bool AudioDurationMilliseconds = false;
  std::int32_t VideoAspectRatioFormat = 0;
  bool VideoDurationMilliseconds = false;
  bool VideoBitRateUnit = false;
  std::int32_t CombinedAspectRatioFormat = 0;
  bool CombinedDurationMilliseconds = false;
  bool OverallHeading = false;
  std::string OverallHeadingText = "File List";
  bool ColumnHeaders = true;
  bool InfoNumber = true;
  bool InfoSize = true;
  bool InfoDuration = true;
  bool InfoLineCount = true;
  bool InfoCharCount = true;
  bool InfoWordCount = false;
  std::string TextStyleFontName;
  bool GroupHeaders = true;
  bool GroupColumnHeaders = true;
  bool GroupFileInfos = true;
  std::string TextPaddingChar = " ";
  std::string TextHorizontalSeparator = "-";
  std::string TextVerticalSeparator = "  ";
  bool TextHorizontalLines = true;
  std::string CSVFieldSeparator = ";";
  std::string CSVQuoteChar = "\"";
  bool CSVQuoteOnlyIfNecessary = true;
  bool SpreadsheetFixedHeader = false;
  std::int32_t HTMLFormattingLevel = 2;  // 0 raw, 1 minimal, 2 formatted
  std::string HTMLFontName = "Arial";
  std::string HTMLFontSize = "12px";
  TColor HTMLFontColor = clBlack;
  std::string HTMLLineSpacing = "1.5";
  TColor HTMLBackgroundColor = clWhite;
  bool ImageTextStyle = false;
  std::string ImageFontName = "Arial";
  std::int32_t ImageFontSize = 12;
  TColor ImageFontColor = clBlack;
  std::int32_t ImageLineSpacing = 0;  // pixels
  TColor ImageBackgroundColor = clWhite;
  std::int32_t ImageMarginTop = 20, ImageMarginRight = 20, ImageMarginLeft = 20,
               ImageMarginBottom = 20;  // pixels
  bool PrintTextStyle = false;
  std::string PrintFontName = "Arial";
  std::int32_t PrintFontSize = 12;
  TColor PrintFontColor = clBlack;
  float PrintLineSpacing = 0.0f;
  float PrintMarginTop = 2.0f, PrintMarginRight = 2.0f, PrintMarginLeft = 2.0f,
        PrintMarginBottom = 2.0f;  // centimetres
  // Indexed by TFileListViewColumnType; types without a default have an
  // empty caption and left alignment.
  std::array<TFileListViewExportColumnFormatInfo, kFileListViewColumnTypeCount> Columns;
};

}  // namespace qb
