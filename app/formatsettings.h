// The six export format pages of the settings window (text, HTML, CSV,
// spreadsheet, image, print): their controls with fixed control IDs 0 to
// 66, INI keys, defaults, captions and layout, and the typed readers the
// window uses when it copies them into the list, saves a text file or sets
// the preview font.
//
// The window calls DeclareFormatSettingsPages once while it declares its
// options (before the start-up loads settings), with the process's one
// FormatSettings and the monospace font it found (GetMonospaceFont).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/uitypes.h"

namespace qb {

struct FormatSettings;
class TSettingsDeclarer;
class TSettingsObj;

// ---- Pages (custom tab indexes, in declaration order) ---------------------------
inline constexpr std::int32_t kFormatPageText = 0;
inline constexpr std::int32_t kFormatPageHTML = 1;
inline constexpr std::int32_t kFormatPageCSV = 2;
inline constexpr std::int32_t kFormatPageSpreadsheet = 3;
inline constexpr std::int32_t kFormatPageImage = 4;
inline constexpr std::int32_t kFormatPagePrint = 5;
inline constexpr std::int32_t kFormatPageCount = 6;

// ---- Control IDs of the values (headings and radio buttons have IDs too) --------
inline constexpr std::int32_t fsTextPaddingChar = 1;
inline constexpr std::int32_t fsTextHorizontalSeparator = 2;
inline constexpr std::int32_t fsTextVerticalSeparator = 3;
inline constexpr std::int32_t fsTextHorizontalLines = 5;
inline constexpr std::int32_t fsTextPreviewFontName = 7;
inline constexpr std::int32_t fsTextPreviewFontSize = 8;
inline constexpr std::int32_t fsTextEncoding = 10;
inline constexpr std::int32_t fsTextBOM = 11;
inline constexpr std::int32_t fsHTMLFormattingLevel = 13;
inline constexpr std::int32_t fsHTMLFontName = 18;
inline constexpr std::int32_t fsHTMLFontSize = 19;
inline constexpr std::int32_t fsHTMLFontColor = 20;
inline constexpr std::int32_t fsHTMLLineSpacing = 21;
inline constexpr std::int32_t fsHTMLBackgroundColor = 23;
inline constexpr std::int32_t fsHTMLPreviewFontName = 25;
inline constexpr std::int32_t fsHTMLPreviewFontSize = 26;
inline constexpr std::int32_t fsCSVFieldSeparator = 28;
inline constexpr std::int32_t fsCSVQuoteChar = 29;
inline constexpr std::int32_t fsCSVQuoteOnlyIfNecessary = 32;
inline constexpr std::int32_t fsCSVPreviewFontName = 34;
inline constexpr std::int32_t fsCSVPreviewFontSize = 35;
inline constexpr std::int32_t fsCSVEncoding = 37;
inline constexpr std::int32_t fsCSVBOM = 38;
inline constexpr std::int32_t fsSpreadsheetFixedHeader = 40;
inline constexpr std::int32_t fsImageFontName = 42;
inline constexpr std::int32_t fsImageFontSize = 43;
inline constexpr std::int32_t fsImageFontColor = 44;
inline constexpr std::int32_t fsImageLineSpacing = 45;
inline constexpr std::int32_t fsImageBackgroundColor = 47;
inline constexpr std::int32_t fsImageMarginTop = 49;
inline constexpr std::int32_t fsImageMarginLeft = 50;
inline constexpr std::int32_t fsImageMarginBottom = 51;
inline constexpr std::int32_t fsImageMarginRight = 52;
inline constexpr std::int32_t fsImageTextStyle = 54;
inline constexpr std::int32_t fsPrintFontName = 56;
inline constexpr std::int32_t fsPrintFontSize = 57;
inline constexpr std::int32_t fsPrintFontColor = 58;
inline constexpr std::int32_t fsPrintLineSpacing = 59;
inline constexpr std::int32_t fsPrintMarginTop = 61;
inline constexpr std::int32_t fsPrintMarginLeft = 62;
inline constexpr std::int32_t fsPrintMarginBottom = 63;
inline constexpr std::int32_t fsPrintMarginRight = 64;
inline constexpr std::int32_t fsPrintTextStyle = 66;
inline constexpr std::int32_t kFormatSettingsControlCount = 67;

// Layout handed to the declaring calls.
inline constexpr std::int32_t kFormatSettingsEditWidth = 185;
inline constexpr std::int32_t kFormatSettingsSecondColumn = 325;

// Ranges the renderer accepts; values beyond are clamped where they are read.
inline constexpr std::int32_t kMinFontSize = 1, kMaxFontSize = 400;
inline constexpr std::int32_t kMaxImageLineSpacing = 500;  // pixels
inline constexpr std::int32_t kMaxImageMargin = 2000;      // pixels
inline constexpr double kMaxPrintLineSpacing = 10.0;       // centimetres
inline constexpr double kMaxPrintMargin = 20.0;            // centimetres

// Declares the six pages in order (IDs 0 to 66; the settings object must
// hold no custom control yet). fs decides the locale-dependent defaults:
// the CSV separator ";" where the decimal separator is ",", else ",", and
// print line spacing 0.1 and margins 2.0 written with its separator.
// monospaceFontSize <= 0 gives 12.
void DeclareFormatSettingsPages(TSettingsDeclarer& declarer, const FormatSettings& fs,
                                const std::string& monospaceFontName,
                                std::int32_t monospaceFontSize);

// ---- Readers --------------------------------------------------------------------

// A text file's code page and byte-order mark: TXT and DIF read controls
// 10 and 11, CSV 37 and 38 (fallbacks 65001 and off). Other formats: the
// TXT page.
struct TTextFileEncoding {
  std::int32_t CodePage = 65001;
  bool WriteBOM = false;
};
TTextFileEncoding GetExportEncoding(const TSettingsObj& so, std::int32_t storageFormat);

// The preview memo's font of a storage format: TXT and DIF controls 7/8,
// HTML 25/26, CSV 34/35. Valid is false for formats without a memo
// preview. Size 0 means "keep the size" (an unreadable size text).
struct TPreviewFontSetting {
  bool Valid = false;
  std::string Name;
  std::int32_t Size = 0;
};
TPreviewFontSetting GetPreviewFont(const TSettingsObj& so, std::int32_t storageFormat);
// The preview-font controls (7, 8, 25, 26, 34, 35), and whether one acts
// while the given storage format is selected.
bool IsPreviewFontControl(std::int32_t controlID);
bool PreviewFontControlMatches(std::int32_t controlID, std::int32_t storageFormat);

// Style values reach the HTML style rule as they stand, so text from a
// settings file must not end the rule: a size or line height is a number
// with an optional unit px, pt, em or % (one dot at most); a font name
// holds none of " ; { } < > \ and no control character.
bool IsValidCssLength(std::string_view text);
bool IsValidCssFontName(std::string_view text);

// The HTML values as the export may use them: the stored text when valid,
// else the page's default ("12px", "1.5", "Arial").
std::string GetHTMLFontSize(const TSettingsObj& so);
std::string GetHTMLLineSpacing(const TSettingsObj& so);
std::string GetHTMLFontName(const TSettingsObj& so);

// A number control as an integer: an integer text, a decimal number (either
// separator) rounded half to even, anything else the fallback. It never
// falls back on the integer the control kept, which depends on whether
// the value was typed or loaded.
std::int32_t GetFormatInt(const TSettingsObj& so, std::int32_t controlID, std::int32_t fallback);

}  // namespace qb
