// What a column holds, decided once for the list view, the sort, the
// filter, the in-place editor and every export: the one bounds-checked way
// to an entry's information records, ColumnValue (which value an entry has
// in a column) and FormatColumnValue (the text of a value under the list's
// or the export's options). Nothing else maps a column to its value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/numbers.h"
#include "filelist/filelistmodel.h"

namespace qb {

// The entry's record of one information category, e.g.
// InfoOf<TFileListViewImageInfo>(list, item); null when the entry has none
// (-1 not applicable, -2 not read yet).
template <class Info>
const Info* InfoOf(const TFileListModel& list, const TFileListViewItem& item) {
  return list.Entries().InfoOf<Info>(item);
}

// The element at index of an entry's own vector (custom columns); null
// outside it.
template <class Vector>
const typename Vector::value_type* ElementAt(const Vector& v, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= v.size()) return nullptr;
  return &v[static_cast<std::size_t>(index)];
}

// Returns the dynamic column's text for an entry (may change the entry's ID).
using TFetchDynamicColumnContent =
    std::function<std::string(std::int32_t itemIndex, std::int32_t customIndex)>;

enum class TColumnValueKind : std::uint8_t { kNone, kInteger, kReal, kDate, kText };

// The value of one entry in one column. kNone: the entry has no such value
// (no record of the category, not read yet, a read that failed, a time the
// file system does not keep); a date of its own otherwise, the epoch
// included. Aux0/Aux1 carry what a column's text needs beside the value:
// the name's place in the path, a folder flag, a resolution's unit code
// and extent, an aspect ratio's width and height, a text's BOM.
struct TColumnValue {
  TColumnValueKind Kind = TColumnValueKind::kNone;
  bool Failed = false;       // kNone: the record exists but its read failed
  std::int64_t Integer = 0;  // kInteger; kDate: the UTC seconds
  double Real = 0;           // kReal; kDate: the local time
  std::int32_t Aux0 = 0, Aux1 = 0;
  std::string_view View;  // kText: a text the list holds
  std::string Own;        // kText: a text made for the value
  bool Owns = false;
  std::string_view Text() const { return Owns ? std::string_view(Own) : View; }
};

// The value of entry index in a column; kNone for an index outside the
// list. customIndex picks the custom column; fetchDynamic answers the
// dynamic column (without it the value is "?").
TColumnValue ColumnValue(const TFileListModel& list, std::int32_t index,
                         TFileListViewColumnType column, std::int32_t customIndex = 0,
                         const TFetchDynamicColumnContent* fetchDynamic = nullptr);

// What turns a value into text. The list view and the export share every
// column form the export options decide (list.ExportFormatInfo); they
// differ, by design, in the size rule, the date formats, the yes/no texts,
// the name and path forms and the text of a missing value.
struct TColumnTextOptions {
  const TFileListModel* List = nullptr;
  const FormatSettings* Fs = nullptr;
  bool ListNoneTexts = false;   // the list's text for a missing value; else ""
  bool NameAndPathForms = false;  // the export's name and path options
  bool GroupText = false;       // a group text: name without extension, plural type
  bool FolderSizeBlank = false;  // the editor's " " for a folder's size
  TSizeType SizeType = sizeTypeBestUnit;
  std::int32_t SizeDecimals = 3;
  bool SizeUnit = true;
  bool SizeThousands = true;
  bool DatesWithUnix = false;  // "UNIX" and the other named date forms
  // Date, modified, accessed, created.
  std::array<const std::string*, 4> DateFormats{};
  const std::string* HiddenYes = nullptr;
  const std::string* HiddenNo = nullptr;
  const std::string* ReadOnlyYes = nullptr;
  const std::string* ReadOnlyNo = nullptr;
  const std::string* BOMYes = nullptr;
  const std::string* BOMNo = nullptr;
};
// The list view's options: its size rule, DateFormat, yes/no texts.
TColumnTextOptions ListTextOptions(const TFileListModel& list, const FormatSettings& fs);
// The export's options (ExportFormatInfo); groupText for a group's text.
TColumnTextOptions ExportTextOptions(const TFileListModel& list, const FormatSettings& fs,
                                     bool groupText = false);
// The in-place editor's start texts: the list's, dates in the system's
// short date and long time, a folder's size blank.
TColumnTextOptions EditTextOptions(const TFileListModel& list, const FormatSettings& fs);

namespace columnvalues_detail {
std::string PresentValueText(TFileListViewColumnType column, TColumnValue&& value,
                             const TColumnTextOptions& options,
                             const TFileListViewColumnInfo* columnInfo);
std::string MissingValueText(TFileListViewColumnType column, const TColumnValue& value,
                             const TColumnTextOptions& options);
}  // namespace columnvalues_detail

// The text of a value of a column under options. columnInfo: a custom
// number column's format and option texts (null: plain number). Inline:
// it runs once per cell, and most cells of a list have no value. A text
// the value owns is moved into the result.
inline std::string FormatColumnValue(TFileListViewColumnType column, TColumnValue value,
                                     const TColumnTextOptions& options,
                                     const TFileListViewColumnInfo* columnInfo = nullptr) {
  return value.Kind != TColumnValueKind::kNone
             ? columnvalues_detail::PresentValueText(column, std::move(value), options, columnInfo)
             : columnvalues_detail::MissingValueText(column, value, options);
}

// How a column sorts: by nothing (the order stays), an integer, a real or
// a text; what a missing value sorts as; whether texts compare upper-cased
// and whether the key is the value's own text rather than the list's.
enum class TColumnSortKind : std::uint8_t { kOrder, kInteger, kReal, kText };
struct TColumnProperties {
  TColumnSortKind Sort = TColumnSortKind::kInteger;
  std::int64_t MissingKey = 0;
  bool FoldCase = false;
  bool KeyIsValueText = false;
  bool Filterable = false;  // filter conditions name it (a text shown as held)
  bool Editable = false;    // the in-place editor shows its text ("?" otherwise)
  std::string_view ListNone = " ";  // the list's text of a missing value
};
// flvColNone's properties for a type outside the catalogue.
const TColumnProperties& ColumnProperties(TFileListViewColumnType column);

// Colour depth in bits under format 0 (bits), 1 (colours: 2^depth exactly,
// "" for a depth below 0 or above 128, which no image format has) or 2
// (notation); unit adds " bit" or " " + colorsWord. Other formats: "".
std::string ColorDepthText(std::int32_t depth, std::int32_t format, bool unit,
                           const std::string& colorsWord);

// Resolution r of one axis with unit code k (0 none, 1 per inch, 2 per
// centimetre) and the image's extent n in pixels, under format 0 (as
// stored), 1 (dpi), 2 (dpc), 3 (inches), 4 (centimetres); unit adds the
// word. r = 0 gives " ".
std::string ResolutionText(std::int32_t r, std::int32_t k, std::int32_t n, std::int32_t format,
                           bool unit, const FormatSettings& fs);

// "#.##": up to two decimals, trailing zeros and a bare separator dropped.
std::string FramesPerSecondText(double fps, const FormatSettings& fs);

}  // namespace qb
