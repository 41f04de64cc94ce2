// Numbers, sizes and small conversions: the locale's number formats, float
// input with either decimal separator, size units and their formatters,
// aspect ratios, and the small enumerations of the settings with their text
// and integer forms. Everything here is a pure function, callable from any
// thread.
//
// Locale data comes from one FormatSettings object captured from
// QLocale::system() on first use and never changed afterwards. Every routine
// that depends on the locale takes the settings as its last parameter,
// defaulting to that object, so tests can pin en_US or de_DE.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// ---- Locale settings --------------------------------------------------------

struct FormatSettings {
  std::string decimalSeparator = ".";
  std::string thousandSeparator = ",";
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  // Month names, January first.
  std::array<std::string, 12> shortMonthNames;
  std::array<std::string, 12> longMonthNames;
  // Weekday names, Sunday first.
  std::array<std::string, 7> shortDayNames;
  std::array<std::string, 7> longDayNames;
  // The locale's own date and time formats, translated into the pattern
  // language of FormatDateTime (core/datetime.h); used by the tokens
  // "ddddd", "dddddd", "t", "tt" and "c".
  std::string shortDateFormat = "m/d/yyyy";
  std::string longDateFormat = "dddd, mmmm d, yyyy";
  std::string shortTimeFormat = "h:nn";
  std::string longTimeFormat = "h:nn:ss";

  // The settings of a named locale ("en_US", "de_DE"); QLocale's data, so
  // the result does not depend on the environment.
  static FormatSettings ForLocale(std::string_view localeName);
};

// The settings of the system locale, captured once on first use.
const FormatSettings& SystemFormatSettings();

// ---- Number formats ----------------------------------------------------------

// The fixed format: digits, the decimal separator, exactly `decimals`
// decimals (0 to 30; out-of-range counts are clamped), no grouping. Rounds the
// exact binary value half away from zero. NaN and infinities give "NAN",
// "INF" and "-INF"; a result that rounds to zero carries no minus sign.
std::string FormatFixed(long double value, int decimals,
                        const FormatSettings& fs = SystemFormatSettings());
// The number format: the fixed format with the thousands separator every
// three digits of the integer part.
std::string FormatNumber(long double value, int decimals,
                         const FormatSettings& fs = SystemFormatSettings());
// An integer with or without the thousands separator (exact for all int64).
std::string FormatInteger(std::int64_t value, bool thousandSeparator,
                          const FormatSettings& fs = SystemFormatSettings());

// ---- Floating point input ----------------------------------------------------

// Trims text; when the decimal separator is "," the first "." becomes ",",
// otherwise the first "," becomes "."; then the text must be a float in the
// locale's syntax: optional sign, digits with one optional decimal separator
// (at least one digit), optional exponent "e"/"E" with optional sign and
// digits. No thousands separators, no "inf"/"nan".
double StrToFloatDefAnySep(std::string_view text, double fallback,
                           const FormatSettings& fs = SystemFormatSettings());
// The same test; value is the number on success, 0 otherwise.
bool TryStrToFloatAnySep(std::string_view text, double& value,
                         const FormatSettings& fs = SystemFormatSettings());

// ---- Booleans ------------------------------------------------------------------

inline int BoolToInt(bool b) { return b ? 1 : 0; }
inline std::string BoolToIntStr(bool b) { return b ? "1" : "0"; }

// ---- Enumerations ----------------------------------------------------------------

// Fixed underlying type: a stored integer outside the list is a valid value
// that the conversions map to their fallbacks.

enum TSizeType : int {
  sizeTypeBestUnit,
  sizeTypeByte,
  sizeTypeKB,
  sizeTypeMB,
  sizeTypeGB,
  sizeTypeTB
};
enum TAlwaysNeverAskOption : int { anaOptAlways, anaOptNever, anaOptAsk };
enum TAlignmentVertical : int { tavTop, tavCenter, tavBottom };
enum TFontStyleType : int { fstRegular, fstBold, fstItalic, fstBoldItalic };
enum TSortingOrderType : int { soAscending, soDescending };
enum TOrientationVertical : int { ovTop, ovMiddle, ovBottom };
enum TOrientationHorizontal : int { ohLeft, ohCenter, ohRight };

// ---- Size units ------------------------------------------------------------------

// "BestUnit", "Byte", "KB", "MB", "GB", "TB"; empty for a value outside the
// enumeration.
std::string SizeTypeToStr(TSizeType t);
// Exact, case-sensitive match with the texts above; otherwise fallback.
TSizeType StrToSizeType(std::string_view s, TSizeType fallback);
// 0 to 5 give that value; anything else fallback.
TSizeType IntToSizeType(int i, TSizeType fallback);

// The unit follows the count of characters of the size written as a decimal
// integer (up to 3 bytes, 4-6 KB, 7-9 MB, 10-12 GB, more TB), so 1000 bytes
// are "0.977 KB". Bytes in the number format without decimals, other units
// with 3 decimals, followed by the unit text (" Byte", " KB", ...).
std::string FormatSizeAuto(std::int64_t sizeBytes,
                           const FormatSettings& fs = SystemFormatSettings());

// The size in the given unit (sizeTypeBestUnit: by binary magnitude, a
// negative size counts as bytes). With decimals > 0 or thousandSeparator the
// value is rounded in the fixed or number format (bytes always without
// decimals); otherwise it is the integer quotient truncated toward zero.
// showUnit appends the unit text.
std::string FormatSize(TSizeType sizeType, int decimals, bool showUnit, std::int64_t sizeBytes,
                       bool thousandSeparator,
                       const FormatSettings& fs = SystemFormatSettings());

// ---- Aspect ratio ----------------------------------------------------------------

// Mode 0 automatic (a fraction, or a decimal when both reduced terms exceed
// 19), 1 always a decimal with two decimals, 2 always a fraction. Empty when
// a side is 0.
std::string FormatAspectRatio(int width, int height, int mode, bool largerFirst,
                              std::string_view separator,
                              const FormatSettings& fs = SystemFormatSettings());

// ---- Font styles and sort order -----------------------------------------------------

// "regular", "bold", "italic", "bold-italic".
std::string FontStyleTypeToStr(TFontStyleType t);
// Exact, case-sensitive; anything else fstRegular.
TFontStyleType StrToFontStyleType(std::string_view s);
// 0 to 3; -1 for a value outside the enumeration.
int FontStyleTypeToInt(TFontStyleType t);
// 1 gives soDescending, every other value soAscending.
TSortingOrderType IntToSortingOrderType(int i);

}  // namespace qb
