// The rows, columns and rules of the virtual list view, without widgets: the
// item array, the column infos and their formats, deleting with a veto,
// sorting, moving a selected block and the exchange with string tables.
// The view (controls/virtuallistview.h) only shows what this holds, and
// window-independent code and tests use it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/types.h"
#include "core/arrayobjs.h"
#include "core/basic.h"
#include "core/numbers.h"

namespace qb {

enum TVirtualListViewColumnType { vlvColNone, vlvColCustomStr, vlvColCustomInt, vlvColCustomStrDynamic };
enum TVirtualListViewFormatType {
  vlvFormatDefault,
  vlvFormatShowOption,
  vlvFormatSecToHMS,
  vlvFormatSecToMSorHMS,
  vlvFormatBytesToBestUnit,
  vlvFormatFileDate,
  vlvFormat100To1Percent,
  vlvFormatLeadingZeros2,
  vlvFormatLeadingZeros3,
  vlvFormatLeadingZeros4
};
enum TVirtualListViewEditType { vlvEditNone, vlvEditText, vlvEditDropDown, vlvEditDropDownList };

// Where a new row goes. A named value, because callers disagree on the
// polarity of a Boolean "insert first".
enum class InsertPos { End, Front };

// Font style bits of a row.
enum : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TVirtualListViewItem {
  std::int32_t ImageIndex = -1;
  std::int32_t ID = 0;
  std::int32_t Data = 0;
  TStrArray StrCells;
  TInt64Array IntCells;
  std::string TextSortKey;
  std::int64_t IntSortKey = 0;
  std::uint8_t FontStyle = 0;
  TColor FontColor = clBlack;
  std::vector<TColor> CellFontColors;  // per list column
  std::int32_t SortPosition = 0;
  bool Enabled = true;
  bool Checked = false;
};

struct TVirtualListViewColumnInfo {
  std::int32_t Tag = 0;
  TVirtualListViewColumnType ColumnType = vlvColNone;
  std::string Caption;
  std::int32_t CellIndex = 0;
  std::int32_t Width = 0;
  TAlignment Alignment = taLeftJustify;
  TVirtualListViewFormatType FormatType = vlvFormatDefault;
  TVirtualListViewEditType EditType = vlvEditNone;
  TStrArray Options;
  TKeyValueArrayObj Lookup;  // string columns: stored key -> display text
};

// The cell a user acts on. Empty: -1 indexes, type 0, no text.
struct TVirtualListViewCellInfo {
  std::int32_t ID = -1;
  std::int32_t Tag = -1;
  std::int32_t Data = 0;
  std::int32_t ItemIndex = -1;
  std::int32_t ListColumn = -1;
  std::int32_t ColumnInfoIndex = -1;
  TVirtualListViewColumnType ColumnType = vlvColNone;
  TVirtualListViewEditType EditType = vlvEditNone;
  TVirtualListViewFormatType FormatType = vlvFormatDefault;
  std::string Text;
  bool IsEmpty() const { return ItemIndex < 0; }
};

// Asked once per row that is to be deleted; once applyToAll is set the last
// answer holds for the rest.
using TVirtualListDeleteVeto = std::function<void(std::int32_t index, std::int32_t id, bool& canDelete,
                                                  bool& applyToAll)>;
// A dynamic string column's text at display time; the handler may change
// the row's ID and the text.
using TVirtualListFetchDynamic = std::function<void(std::int32_t itemIndex, std::int32_t cellIndex,
                                                    std::int32_t& id, std::string& content)>;

class VirtualListData {
 public:
  // ---- Columns ----
  // The new list column, or -1 for vlvColNone. A column info with the same
  // type and cell index is reused; options of string columns may be
  // "key=text" pairs, which fill the lookup.
  int AddColumn(TVirtualListViewColumnType type, int cellIndex, const std::string& caption, int width, int tag,
                TAlignment alignment, TVirtualListViewEditType editType, TVirtualListViewFormatType formatType,
                const TStrArray& options);
  bool SetColumnCaption(TVirtualListViewColumnType type, int cellIndex, const std::string& caption);
  // Rows, columns and column infos; the cell counts stay.
  void ClearAll();
  const std::vector<TVirtualListViewColumnInfo>& ColumnInfos() const { return columns_; }
  int ListColumnCount() const { return static_cast<int>(visible_.size()); }
  // The column info shown in a list column, or null.
  const TVirtualListViewColumnInfo* ColumnOf(int listColumn) const;
  int ColumnInfoIndexOf(int listColumn) const;
  int StrCellCount() const { return strCells_; }
  int IntCellCount() const { return intCells_; }

  // ---- Rows ----
  int Count() const { return static_cast<int>(items_.size()); }
  const TVirtualListViewItem& Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  TVirtualListViewItem& Item(int index) { return items_[static_cast<std::size_t>(index)]; }
  bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
  // The new index, or -1 and nothing added when more cells are given than
  // the list has (a row is never stored with its data silently dropped).
  int AddItem(std::int32_t id, InsertPos pos, const TStrArray& strs, const TInt64Array& ints);
  int AddItemEx(std::int32_t id, std::int32_t data, const TStrArray& strs, const TInt64Array& ints,
                InsertPos pos);
  // The first text goes to string cell 0, each further one to the next
  // cell unless it is a single space (the callers' "no text").
  int AddItemTexts(bool checked, std::int32_t id, const TStrArray& texts);
  // Overwrites as many cells as both arrays have; false for a bad index.
  bool SetItem(int index, const TStrArray& strs, const TInt64Array& ints);
  // The row found, the row added, or -1.
  int SetItemByID(std::int32_t id, bool addIfMissing, const TStrArray& strs, const TInt64Array& ints);
  int IndexOfID(std::int32_t id) const;
  std::int32_t GetNextFreeItemID(std::int32_t start) const;
  void Clear() { items_.clear(); }
  // Keeps the first `limit` rows when there are more. 0 REMOVES EVERY ROW:
  // it is not "no limit".
  void ApplyItemLimit(int limit);
  // Deletes the rows whose flag in `selected` is set (or, with notSelected,
  // those whose flag is clear), asking `veto` when given. True when the
  // rows changed.
  bool DeleteRows(const std::vector<bool>& selected, bool notSelected, const TVirtualListDeleteVeto& veto);

  // ---- Cells ----
  // The stored text: integers in decimal, "?" for a column of type none,
  // empty for an unknown list column.
  std::string GetCellText(int row, int listColumn) const;
  // Into a string cell, or an integer cell when the trimmed text is a whole
  // number; whether it stored.
  bool SetCellText(int row, int listColumn, const std::string& text);
  // The text shown in the cell, formatted; `fetch` serves dynamic columns.
  std::string DisplayText(int row, int listColumn, const FormatSettings& fs,
                          const TVirtualListFetchDynamic& fetch = {});
  TVirtualListViewCellInfo CellInfo(int row, int listColumn) const;

  // ---- Editing through options ----
  // The editor's text for a stored value.
  std::string EditTextFor(const TVirtualListViewColumnInfo& col, const std::string& value) const;
  // The stored value for an editor's text; " " (nothing to store) for an
  // unknown option of an integer column. An unknown text of a string option
  // column is stored as the key itself where the editor allows free text
  // (freeText), and as " " otherwise.
  std::string StoredValueFor(const TVirtualListViewColumnInfo& col, const std::string& text, bool freeText) const;

  // ---- Sorting, moving, tables ----
  // False (and nothing changed) for fewer than two rows or a column type
  // that does not sort.
  bool SortByColumn(TVirtualListViewColumnType type, int cellIndex, bool descending, bool stable);
  // Moves the selected rows as one block to the drop target row (-1: the
  // end). The block always stays inside the list.
  void MoveSelected(const std::vector<bool>& selected, int target);
  TStrArray2D SaveToStrArray2D(bool withIDs, bool withChecked, bool withHeader) const;
  // Appends the table's rows; short rows are skipped, bad numbers become 0.
  void LoadFromStrArray2D(bool withIDs, bool withChecked, const TStrArray2D& table, bool clearFirst);

 private:
  TVirtualListViewItem NewItem() const;
  std::vector<TVirtualListViewItem> items_;
  std::vector<TVirtualListViewColumnInfo> columns_;
  TIntArray visible_;  // list column -> column info
  int strCells_ = 0;
  int intCells_ = 0;
};

}  // namespace qb
