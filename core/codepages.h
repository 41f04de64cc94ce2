// Code-page ids, line-break type ids and CSV parameter ids with every text
// form the program uses for them, their parsers, and the small line-break
// routines (detection, sequence, counting, splitting). Pure: no state, no
// files; callable from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"

namespace qb {

// ---- Code-page ids ---------------------------------------------------------

inline constexpr std::int32_t cpASCII = 0;
inline constexpr std::int32_t cpANSI = 1;  // the system's ANSI page: Windows-1252
inline constexpr std::int32_t cpAutoDetect = 2;
inline constexpr std::int32_t cpKeep = 3;
inline constexpr std::int32_t cpBinary = 5;
inline constexpr std::int32_t cpUTF1 = 100;
inline constexpr std::int32_t cpSCSU = 101;
inline constexpr std::int32_t cpBOCU1 = 102;
inline constexpr std::int32_t cpUTFEBCDIC = 103;
inline constexpr std::int32_t cpUTF16LE = 1200;
inline constexpr std::int32_t cpUTF16BE = 1201;
inline constexpr std::int32_t cpWindows1250 = 1250;
inline constexpr std::int32_t cpWindows1251 = 1251;
inline constexpr std::int32_t cpWindows1252 = 1252;
inline constexpr std::int32_t cpWindows1253 = 1253;
inline constexpr std::int32_t cpUTF32LE = 12000;
inline constexpr std::int32_t cpUTF32BE = 12001;
inline constexpr std::int32_t cpGB18030 = 54936;
inline constexpr std::int32_t cpUTF7ANSI = 64999;
inline constexpr std::int32_t cpUTF7 = 65000;
inline constexpr std::int32_t cpUTF8 = 65001;
inline constexpr std::int32_t cpUTF8BOM = 65002;
inline constexpr std::int32_t cpLatin1 = 88591;
inline constexpr std::int32_t cpLatin2 = 88592;
// Added to a detected code page that came from a byte-order mark.
inline constexpr std::int32_t cpFromMark = 100000;

// Long ("WINDOWS-1252 (Western European)") or short ("WINDOWS-1252") name;
// unknown ids give "Unknown" / "UNKOWN".
std::string CodePageToName(std::int32_t codePage, bool longName);
// Lower-case settings id ("win1252"); unknown ids give "unknown".
std::string CodePageToIniName(std::int32_t codePage);
// Column name ("WIN-1252"); unknown ids give "UNKOWN".
std::string CodePageToShortName(std::int32_t codePage);
// Column name, followed by " BOM" when hasBOM.
std::string CodePageToShortNameBOM(std::int32_t codePage, bool hasBOM);
// Parses any of the names above, blanks, case, "-", "_" and brackets
// ignored; anything unknown gives 65001 (UTF-8).
std::int32_t StrToCodePage(std::string_view text);
// The code pages offered for choice, in display order.
TIntArray GetCodePageList();

// Fired by code-page choosers when the user picks a page and BOM setting.
using TCodePageChangeNotification = std::function<void(std::int32_t newCodePage, bool writeBOM)>;

// ---- Line breaks -----------------------------------------------------------

inline constexpr std::int32_t lbAutoDetect = 1;
inline constexpr std::int32_t lbKeep = 2;
inline constexpr std::int32_t lbSystem = 3;
inline constexpr std::int32_t lbBinary = 4;
inline constexpr std::int32_t lbNoChar = 7;
inline constexpr std::int32_t lbTAB = 9;
inline constexpr std::int32_t lbLF = 10;
inline constexpr std::int32_t lbVT = 11;
inline constexpr std::int32_t lbFF = 12;
inline constexpr std::int32_t lbCR = 13;
inline constexpr std::int32_t lbNL = 21;
inline constexpr std::int32_t lbNEL = 85;
inline constexpr std::int32_t lbCRLF = 1310;
inline constexpr std::int32_t lbLS = 2028;
inline constexpr std::int32_t lbPS = 2029;
inline constexpr std::int32_t lbCustomStr = 110;
inline constexpr std::int32_t lbCustomStrs = 111;
inline constexpr std::int32_t lbCustomCP = 120;
inline constexpr std::int32_t lbCustomCPs = 121;
inline constexpr std::int32_t lbFixedLength = 130;

struct TLineBreakParam {
  std::int32_t IntId = 0;  // line-break type id
  std::string StrId;       // its settings id
  std::string Caption;
  bool HasCustomValue = false;  // the item needs a user-entered value
};
using TLineBreakParamArray = std::vector<TLineBreakParam>;

// 1310, 10, 13, then with extended 21, 12, 85, 2028, 2029, 11.
TIntArray GetLineBreakTypeList(bool extended);
// The bytes of a line-break type ("" for 7 and 130; CR LF for every id
// without a sequence of its own).
std::string GetLineBreakSequence(std::int32_t type);
std::string LineBreakTypeToCaption(std::int32_t type, bool longCaption);
// Settings id or short name to type id; unknown texts give 3 (system).
std::int32_t StrToLineBreakType(std::string_view text);
// The first kind present in priority order CR LF, LF, CR, byte 15 hex, FF,
// NEL, LS, PS, VT; 0 when the text holds none. NEL counts only as the valid
// UTF-8 pair C2 85 (the bytes the split then looks for), never as a lone
// byte 85 hex.
std::int32_t DetectLineBreakType(std::string_view text);
// The sequence of the detected type; CR LF when the text holds no break.
std::string GetDetectedLineBreak(std::string_view text);
// Appends the lines of text, split at its detected line break.
void ExplodeLines(TStrArray& list, std::string_view text);
// Occurrences (overlapping ones too) of the type's sequence; 0 for a type
// without one.
std::int32_t CountLineBreaks(std::string_view text, std::int32_t type);
// The items a line-break choice offers, in this order: auto, keep, system,
// the standard three (CR LF, LF, CR), the extended six, tab, the custom
// kinds, fixed length and no character.
struct TLineBreakParamFlags {
  bool AutoDetect = false;
  bool Keep = false;
  bool System = false;
  bool Standard = false;
  bool Extended = false;
  bool Tab = false;
  bool CustomStr = false;
  bool CustomStrs = false;
  bool CustomCP = false;
  bool CustomCPs = false;
  bool FixedLength = false;
  bool NoChar = false;
};
TLineBreakParamArray GetLineBreakParams(const TLineBreakParamFlags& flags);
// The same with the flags in the struct's order.
TLineBreakParamArray GetLineBreakParams(bool autoDetect, bool keep, bool system, bool standard,
                                        bool extended, bool tab, bool customStr,
                                        bool customStrs, bool customCP, bool customCPs,
                                        bool fixedLength, bool noChar);

// ---- CSV parameters --------------------------------------------------------

struct TCSVParam {
  std::int32_t IntId = 0;
  std::string StrId;
  std::string Caption;
  std::string Value;
  bool HasCustomValue = false;
};
using TCSVParamArray = std::vector<TCSVParam>;

TCSVParamArray GetCSVParams(bool autoDetect, bool keep, bool system, bool separators,
                            bool quotes, bool customStr, bool customStrs, bool customCP,
                            bool customCPs, bool fixedLength, bool noChar);

}  // namespace qb
