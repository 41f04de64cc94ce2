// The rules behind the list view's input, popup menu, commands, drops and
// in-place editor, as functions over the window-independent list, so that
// they are tested without a window. The Qt view calls them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/filelistmodel.h"

namespace qb {

class TFileListCellTexts;

// ---- State -----------------------------------------------------------------

// The list's date format from the system's short date and long time
// patterns (pattern language: m month, n minutes): joined by a blank,
// lower-cased, then the first "d" → "dd", "m" → "mm", "yy" → "yyyy" and
// "y" → "yyyy", each only when the longer form occurs nowhere yet.
std::string DeriveDateFormat(const std::string& shortDateFormat, const std::string& longTimeFormat);
// From SystemFormatSettings().
std::string SystemListDateFormat();

// Empties the entries and both visible-column lists through the one
// "list became empty" step (epoch, arrays, flags) and announces the rows
// and header.
void ClearAll(TFileListModel& list);
// Batch mode: everything is read while adding.
inline void DisableThreads(TFileListModel& list) { list.MutableOptions().UseThreads = false; }

// The file limit: nothing when unchanged; a positive limit below the
// entry count removes the tail with the events of every removal.
void SetFileLimit(TFileListModel& list, std::int32_t limit);

// ---- Keys ------------------------------------------------------------------

enum class TFileListKeyCommand { kNone, kSelectAll, kRemoveSelected, kRemoveNotSelected, kRemoveAll };
struct TFileListKeyModifiers {
  bool Ctrl = false, Shift = false, Alt = false, Meta = false;
};
// 'A' with exactly Ctrl or exactly Meta selects all; Delete (when allowed):
// exactly Shift removes the rest, exactly Ctrl everything, any other
// modifiers the selection. key: 'A' or kFileListKeyDelete.
inline constexpr int kFileListKeyDelete = 46;
TFileListKeyCommand FileListKeyCommand(int key, TFileListKeyModifiers mods, bool allowDelKey);

// ---- Selection relay and rearranging ---------------------------------------

// The entry order after a drop: the selected rows form a block in row
// order, the others keep theirs; with no drop row (-1) the block goes to
// the end; otherwise to the drop row, or drop row - s + 1 when s selected
// rows lie above it, clamped to the end (a drop on the block's tail would
// otherwise write past the array). order[k] is the old row at position k.
std::vector<std::int32_t> RearrangedOrder(std::int32_t rowCount, const std::vector<bool>& selected,
                                          std::int32_t dropRow);
// Moves the entries the rows show (through the filter view) and announces
// one reset; false (nothing done) while a folder search runs or for no
// selected row. Entries hidden by the filter keep their positions; the
// shown ones are permuted among the shown positions.
bool RearrangeRows(TFileListModel& list, const std::vector<bool>& selectedRows, std::int32_t dropRow);

// ---- Popup menu ------------------------------------------------------------

// Command numbers of the standard popup (custom entries: 100 + k).
enum TFileListPopUpTag : std::int32_t {
  flpOpen = 1,
  flpOpenContainingFolder,
  flpRemoveAll,
  flpRemoveSelected,
  flpRemoveNotSelected,
  flpRemoveWithStatus,
  flpRemoveWithOtherStatus,
  flpRemoveNonexistent,
  flpCopyToClipboard,
  flpProperties,
  flpAddFiles,
  flpSearchFolder,
  flpExportFileList,
  flpImportFileList,
  flpFilter,
  flpColumns,
  flpSeparator,
  flpCustomBase = 100,
};

struct TFileListViewPopUpCustomItemRec {
  std::int32_t ID = 0;
  std::string Caption;
  // The text table's ID of the caption (0 or less: none); the language-aware
  // list sets Caption from it at every language change.
  std::int32_t TextID = 0;
  std::int32_t Placement = 0;  // 0 top, 1 bottom; other values not shown
  bool NeedsSelection = false;
  bool NeedsEntries = false;
};

// The top-level tags in menu order (custom entries at the top and bottom).
std::vector<std::int32_t> PopUpMenuTags(const std::vector<TFileListViewPopUpCustomItemRec>& custom);
// The caption of a standard tag ("..." appended where the menu has it).
std::string PopUpMenuCaption(const TFileListViewStrRes& texts, std::int32_t tag);

struct TFileListPopUpState {
  std::int32_t SelectedRows = 0;
  std::int32_t Entries = 0;
  bool StatusShown = false;
};
// Whether a non-separator entry is shown.
bool PopUpEntryVisible(const TFileListModel& list, std::int32_t tag, const TFileListPopUpState& state,
                       const std::vector<TFileListViewPopUpCustomItemRec>& custom);
// The visibility of every top-level entry: separators only between shown
// entries, never first, last or doubled.
std::vector<bool> PopUpVisibility(const TFileListModel& list, const std::vector<std::int32_t>& tags,
                                  const TFileListPopUpState& state,
                                  const std::vector<TFileListViewPopUpCustomItemRec>& custom);
// Which status values 0 .. StatusTexts-1 some entry has.
std::vector<bool> StatusesPresent(const TFileListModel& list);

// ---- Commands --------------------------------------------------------------

// The folder holding an entry (a folder entry's parent); empty out of range.
std::string GetContainingFolder(const TFileListModel& list, std::int32_t index);
// The search options and filters an entry must still pass. isBinary is
// asked only for files under the only-text option.
bool ItemMatchesFilter(TFileListModel& list, std::int32_t index);
bool AnyItemNotMatching(TFileListModel& list);
// The entry indexes of the selected rows, in row order (through the filter
// view; rows past the entries skipped).
std::vector<std::int32_t> SelectedItemIndexes(const TFileListModel& list,
                                              const std::vector<bool>& selectedRows);

// ---- Type-ahead -------------------------------------------------------------

// A search of the rows by the beginning of their text in one visible
// column, as a list answers type-ahead.
struct TFileListRowSearch {
  std::string_view Prefix;  // UTF-8
  std::int32_t Position = 0;  // the visible column
  std::int32_t From = 0;      // the first row looked at
  bool Wrap = true;           // past the last row on from the first, up to From
  bool CaseSensitive = false;
  std::size_t Most = 1;       // 0: every match
};
// The matching rows among the first rows of the list, in the order looked
// at. Without regard to case the characters compare by Unicode simple case
// folding, as Qt's own search does; a name's bytes that are not UTF-8 read
// as the view shows them.
std::vector<std::int32_t> RowsStartingWith(const TFileListCellTexts& cells, std::int32_t rows,
                                           const TFileListRowSearch& search);

// ---- In-place editor -------------------------------------------------------

struct TFileListViewCellInfo {
  std::int32_t ItemID = -1;
  std::int32_t ColumnID = -1;
  std::int32_t ItemIndex = -1;  // the row
  std::int32_t ColumnPosition = -1;
  std::int32_t ColumnInfoIndex = -1;
  std::int32_t ListItem = -1;  // the row when the cell exists, else -1
  TFileListViewColumnType ColumnType = flvColNone;
  TFileListViewEditType EditType = flvEditNone;
  TFileListViewFormatType FormatType = flvFormatDefault;
  std::string Text;
  bool Exists() const { return ListItem >= 0; }
};

// The cell of (row, position) with its edit text; empty when the row has
// no entry; position -1 keeps the column fields empty.
TFileListViewCellInfo MakeCellInfo(const TFileListModel& list, std::int32_t row, std::int32_t position);
TFileListViewCellInfo CellBelow(const TFileListModel& list, const TFileListViewCellInfo& cell);
TFileListViewCellInfo CellLeft(const TFileListModel& list, const TFileListViewCellInfo& cell);
TFileListViewCellInfo CellRight(const TFileListModel& list, const TFileListViewCellInfo& cell);
TFileListViewCellInfo FirstCellOfRow(const TFileListModel& list, std::int32_t row);
TFileListViewCellInfo LastCellOfRow(const TFileListModel& list, std::int32_t row);
// The next editable cell by Tab (forward) or Shift+Tab, crossing rows;
// empty when none.
TFileListViewCellInfo NextEditableCell(const TFileListModel& list, const TFileListViewCellInfo& cell,
                                       bool forward);

std::string GetCellEditText(const TFileListModel& list, std::int32_t row, std::int32_t position);
// Custom text and number columns only, within the custom column counts.
bool StoreCellValue(TFileListModel& list, std::int32_t row, std::int32_t position, const std::string& value);
std::string GetOptionText(const TFileListModel& list, std::int32_t optionIndex, std::int32_t columnInfoIndex);
std::int32_t FindOptionIndex(const TFileListModel& list, const std::string& text,
                             std::int32_t columnInfoIndex);
// The editor's start text (an option's caption for option-formatted custom
// columns) and the value a committed text stands for ("?" none).
std::string EditorStartText(const TFileListModel& list, const TFileListViewCellInfo& cell,
                            const std::string& value);
std::string EditorCommitValue(const TFileListModel& list, const TFileListViewCellInfo& cell,
                              const std::string& text);

}  // namespace qb
