/*
 * Holds the decisions behind the file list's window as functions over the model: key commands,
 * drag reordering, type-ahead, the popup menu, filter checks and the steps of the in-place editor.
 * Two kinds of index run through it: a row is what the view shows, an entry is a place in
 * list.Items(), and RowToItemIndex leads from the first to the second. For the menu, PopUpMenuTags
 * gives the tags and PopUpVisibility then decides which of them show. For editing, MakeCellInfo
 * describes a cell, EditorStartText and EditorCommitValue translate its text, and StoreCellValue
 * writes to the entry.
 */
#include "filelist/filelistviewlogic.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "core/basic.h"
#include "core/datetime.h"
#include "core/numbers.h"
#include "core/utf8.h"
#include "filelist/filelistcelltexts.h"
#include "filelist/filelistremoval.h"

namespace qb {

namespace {

// Replaces the first `from` by `to` unless `longer` already occurs.
void WidenFirst(std::string& s, std::string_view from, std::string_view to, std::string_view longer) {
  // The longer form is looked for in the whole text, so a format that already has it anywhere is
  // left as it is, and calling this twice changes nothing more.
  if (s.find(longer) != std::string::npos) return;
  const auto p = s.find(from);
  if (p != std::string::npos) s.replace(p, from.size(), to);
}

// Takes an entry index, not a row; a negative result of RowToItemIndex fails here too.
bool ValidItem(const TFileListModel& list, std::int32_t index) {
  return index >= 0 && index < list.GetItemCount();
}

// Resolves in two steps: the position among the visible columns gives an index into ColumnInfos,
// which gives the info. Both are range-checked, and a failure returns null and leaves *infoIndex
// untouched. The pointer refers to the list's own infos, so it must not be kept across a change of
// the columns.
const TFileListViewColumnInfo* VisibleColumnInfo(const TFileListModel& list, std::int32_t position,
                                                 std::int32_t* infoIndex = nullptr) {
  if (position < 0 || static_cast<std::size_t>(position) >= list.VisibleColumns().size())
    return nullptr;
  const std::int32_t ci = list.VisibleColumns()[static_cast<std::size_t>(position)];
  if (ci < 0 || static_cast<std::size_t>(ci) >= list.ColumnInfos().size()) return nullptr;
  if (infoIndex) *infoIndex = ci;
  return &list.ColumnInfos()[static_cast<std::size_t>(ci)];
}

}  // namespace

// ---- State -------------------------------------------------------------------

std::string DeriveDateFormat(const std::string& shortDateFormat, const std::string& longTimeFormat) {
  // The searches below are for small letters, so capitals such as those in "MM" or "YYYY" have to
  // be lowered first. Example: "d.m.yy" with "h:m:s" becomes "dd.mm.yyyy h:m:s".
  std::string s = utf8::AsciiLowerCase(shortDateFormat + " " + longTimeFormat);
  WidenFirst(s, "d", "dd", "dd");
  WidenFirst(s, "m", "mm", "mm");
  // The two-letter year must come before the one-letter year: widening "y" first would turn "yy"
  // into "yyyyy". After this step "yyyy" is present, and the next call leaves it alone.
  WidenFirst(s, "yy", "yyyy", "yyyy");
  WidenFirst(s, "y", "yyyy", "yyyy");
  return s;
}

std::string SystemListDateFormat() {
  const FormatSettings& fs = SystemFormatSettings();
  return DeriveDateFormat(fs.shortDateFormat, fs.longTimeFormat);
}

// Entries, visible columns and the recently added marks go within one ResetRows call; the header
// is rebuilt afterwards, when the old columns are already gone.
void ClearAll(TFileListModel& list) {
  list.ResetRows([&list] {
    list.EmptyList();
    list.ClearVisibleColumns();
    list.ClearRecentlyAdded();
  });
  list.RebuildHeader(true, true, true);
}

// The new limit is stored before the list is cut. With 100 entries a limit of 30 calls RemoveFrom
// at 30, while zero or a negative limit cuts nothing. Raising the limit does not bring entries
// back.
void SetFileLimit(TFileListModel& list, std::int32_t limit) {
  if (limit == list.Options().FileLimit) return;
  list.MutableOptions().FileLimit = limit;
  if (limit > 0 && list.GetItemCount() > limit) RemoveFrom(list, limit);
}

// ---- Keys --------------------------------------------------------------------

TFileListKeyCommand FileListKeyCommand(int key, TFileListKeyModifiers m, bool allowDelKey) {
  const bool none = !m.Ctrl && !m.Shift && !m.Alt && !m.Meta;
  (void)none;
  if (key == 'A') {
    // Select all wants exactly one of Ctrl and Meta and no other modifier, so Ctrl+Shift+A or
    // Ctrl+Meta+A gives no command.
    const bool onlyCtrl = m.Ctrl && !m.Shift && !m.Alt && !m.Meta;
    const bool onlyMeta = m.Meta && !m.Shift && !m.Alt && !m.Ctrl;
    return onlyCtrl || onlyMeta ? TFileListKeyCommand::kSelectAll : TFileListKeyCommand::kNone;
  }
  // The two commands that reach beyond the selection need their exact modifier. Other
  // combinations, such as Ctrl+Shift or Alt with Delete, fall back to removing the selected rows.
  if (key == kFileListKeyDelete && allowDelKey) {
    if (m.Shift && !m.Ctrl && !m.Alt && !m.Meta) return TFileListKeyCommand::kRemoveNotSelected;
    if (m.Ctrl && !m.Shift && !m.Alt && !m.Meta) return TFileListKeyCommand::kRemoveAll;
    return TFileListKeyCommand::kRemoveSelected;
  }
  return TFileListKeyCommand::kNone;
}

// ---- Rearranging ---------------------------------------------------------------

std::vector<std::int32_t> RearrangedOrder(std::int32_t rowCount, const std::vector<bool>& selected,
                                          std::int32_t dropRow) {
  // Splits the rows into the selected block and the rest, both in their old order, and puts the
  // block back as one piece at place p of the rest. Rows beyond the end of `selected` count as not
  // selected.
  std::vector<std::int32_t> block, rest;
  std::int32_t above = 0;
  for (std::int32_t r = 0; r < rowCount; ++r) {
    const bool sel = static_cast<std::size_t>(r) < selected.size() && selected[static_cast<std::size_t>(r)];
    if (sel) {
      block.push_back(r);
      if (dropRow >= 0 && r < dropRow) ++above;
    } else {
      rest.push_back(r);
    }
  }
  const auto unselected = static_cast<std::int32_t>(rest.size());
  std::int32_t p = unselected;
  // Place p counts unselected rows only, so the selected rows above the drop row are subtracted.
  // Moving down, the block lands behind the drop row: of 6 rows with 1 and 2 selected and a drop
  // on 4, p is 4 - 2 + 1 = 3 and the order is 0, 3, 4, 1, 2, 5. With no selected row above, it
  // lands before the drop row. A drop outside the rows puts it at the end.
  if (dropRow >= 0 && dropRow < rowCount) p = above == 0 ? dropRow : dropRow - above + 1;
  // Needed when the drop row is itself selected near the end: with rows 0 and 5 of 6 selected and
  // a drop on 5, p would be 5 while only 4 rows are unselected.
  p = std::clamp(p, 0, unselected);
  std::vector<std::int32_t> order(rest.begin(), rest.begin() + p);
  order.insert(order.end(), block.begin(), block.end());
  order.insert(order.end(), rest.begin() + p, rest.end());
  return order;
}

// Moves the selected rows as a block and tells whether anything was done: false when commands are
// refused or no selected row has an entry, with the list left untouched.
bool RearrangeRows(TFileListModel& list, const std::vector<bool>& selectedRows, std::int32_t dropRow) {
  if (list.CommandsRefused()) return false;
  const std::int32_t rows = list.AnnouncedRowCount();
  // The entry each row shows; rows without an entry take no part.
  std::vector<std::int32_t> entries;
  std::vector<bool> selected;
  entries.reserve(static_cast<std::size_t>(rows));
  std::int32_t mappedDrop = -1;
  bool any = false;
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::int32_t e = RowToItemIndex(list, r);
    if (e < 0) continue;
    // The drop row is renumbered to count only rows with an entry. If row 0 has none, a drop on
    // row 3 becomes 2. A drop on a row without an entry leaves -1, which sends the block to the
    // end.
    if (r == dropRow) mappedDrop = static_cast<std::int32_t>(entries.size());
    const bool sel = static_cast<std::size_t>(r) < selectedRows.size() && selectedRows[static_cast<std::size_t>(r)];
    any = any || sel;
    entries.push_back(e);
    selected.push_back(sel);
  }
  if (!any) return false;
  const auto order = RearrangedOrder(static_cast<std::int32_t>(entries.size()), selected, mappedDrop);
  // The shown entries' positions, ascending, take the new order; hidden
  // and unannounced entries stay where they are.
  std::vector<std::int32_t> positions(entries);
  // `entries` is in row order, `positions` holds the same numbers sorted. Example: rows showing
  // entries 2, 5 and 7 with the order 2, 0, 1 put entry 7 at position 2, entry 2 at 5 and entry 5
  // at 7.
  std::sort(positions.begin(), positions.end());
  list.ResetRows([&] {
    std::vector<std::int32_t> whole(static_cast<std::size_t>(list.GetItemCount()));
    // Starting from the identity keeps `whole` a full permutation: the loop only exchanges entries
    // among the places they held already, so none is lost or doubled.
    std::iota(whole.begin(), whole.end(), 0);
    for (std::size_t k = 0; k < positions.size(); ++k)
      whole[static_cast<std::size_t>(positions[k])] = entries[static_cast<std::size_t>(order[k])];
    list.ReorderEntries(whole);
    // The filter view shows the same entries at their new places.
    if (list.FilterOn())
      list.SetFilteredIndexes(TIntArray(positions.begin(), positions.end()));
  });
  // A selection goes by row, and after the move those rows can show other entries. The list may
  // have no sink.
  if (list.Sink()) list.Sink()->clearSelection();
  return true;
}

// ---- Type-ahead ----------------------------------------------------------------

std::vector<std::int32_t> RowsStartingWith(const TFileListCellTexts& cells, std::int32_t rows,
                                           const TFileListRowSearch& search) {
  // Returns the matching rows in the order they are visited, starting at search.From. The early
  // return for no rows also protects the clamp below, whose upper bound must not be less than its
  // lower one.
  std::vector<std::int32_t> found;
  if (rows <= 0) return found;
  const auto fold = [&](char32_t c) { return search.CaseSensitive ? c : utf8::FoldCase(c); };
  std::u32string want = utf8::ToUtf32(search.Prefix);
  for (char32_t& c : want) c = fold(c);
  // Compares code point by code point and decodes only as much of the cell as the prefix needs,
  // which matters on long lists. A cell shorter than the prefix fails, and an empty prefix matches
  // every row.
  const auto startsWith = [&](std::string_view text) {
    std::size_t at = 0;
    for (char32_t w : want) {
      if (at >= text.size()) return false;
      const utf8::CodePoint cp = utf8::DecodeAt(text, at);
      if (fold(cp.code) != w) return false;
      at += cp.len;
    }
    return true;
  };
  const std::int32_t from = std::clamp(search.From, 0, rows - 1);
  // With wrapping, k runs on past the last row and is folded back, so each row is visited once: 5
  // rows from row 3 give 3, 4, 0, 1, 2.
  const std::int32_t end = search.Wrap ? from + rows : rows;
  std::string buffer;
  for (std::int32_t k = from; k < end; ++k) {
    const std::int32_t row = k < rows ? k : k - rows;
    // One buffer serves all rows. The returned view may point into it, so the view has to be used
    // up before the next call.
    if (!startsWith(cells.RowCellTextView(row, search.Position, buffer))) continue;
    found.push_back(row);
    // Checked after a row is added, so a Most of 0 is never reached and means no limit.
    if (found.size() == search.Most) break;
  }
  return found;
}

// ---- Popup menu ------------------------------------------------------------------

std::vector<std::int32_t> PopUpMenuTags(const std::vector<TFileListViewPopUpCustomItemRec>& custom) {
  // The tag of a custom item carries its index in `custom`, whatever its placement, so that
  // PopUpEntryVisible can find the record again. Placement 0 goes on top and 1 at the bottom; an
  // item with another value gets no tag.
  std::vector<std::int32_t> tags;
  for (std::size_t k = 0; k < custom.size(); ++k)
    if (custom[k].Placement == 0) tags.push_back(flpCustomBase + static_cast<std::int32_t>(k));
  const std::int32_t standard[] = {flpOpen,          flpSeparator,         flpAddFiles,
                                   flpSearchFolder,  flpSeparator,         flpRemoveSelected,
                                   flpRemoveNotSelected, flpRemoveWithStatus, flpRemoveWithOtherStatus,
                                   flpRemoveNonexistent, flpRemoveAll,     flpSeparator,
                                   flpImportFileList, flpExportFileList,   flpSeparator,
                                   flpCopyToClipboard, flpOpenContainingFolder, flpSeparator,
                                   flpProperties,    flpFilter,            flpColumns};
  tags.insert(tags.end(), std::begin(standard), std::end(standard));
  bool bottom = false;
  for (std::size_t k = 0; k < custom.size(); ++k) {
    if (custom[k].Placement != 1) continue;
    // The separator is added before the first bottom item only, so a menu without such items does
    // not get it.
    if (!bottom) tags.push_back(flpSeparator);
    bottom = true;
    tags.push_back(flpCustomBase + static_cast<std::int32_t>(k));
  }
  return tags;
}

// Separators share the "-" of the default branch with tags that have no caption here. Custom items
// are among these, so their captions have to come from their own records.
std::string PopUpMenuCaption(const TFileListViewStrRes& t, std::int32_t tag) {
  switch (tag) {
    case flpOpen: return t.StrOpen + "...";
    case flpOpenContainingFolder: return t.StrOpenContainingFolder;
    case flpRemoveAll: return t.StrRemoveAll;
    case flpRemoveSelected: return t.StrRemoveSelected;
    case flpRemoveNotSelected: return t.StrRemoveNotSelected;
    case flpRemoveWithStatus: return t.StrRemoveWithStatus;
    case flpRemoveWithOtherStatus: return t.StrRemoveWithOtherStatus;
    case flpRemoveNonexistent: return t.StrRemoveNonexistent;
    case flpCopyToClipboard: return t.StrCopyToClipboard;
    case flpProperties: return t.StrProperties + "...";
    case flpAddFiles: return t.StrAddFiles + "...";
    case flpSearchFolder: return t.StrSearchFolder + "...";
    case flpExportFileList: return t.StrExportFileList + "...";
    case flpImportFileList: return t.StrImportFileList + "...";
    case flpFilter: return t.StrFilter + "...";
    case flpColumns: return t.StrColumns + "...";
    default: return "-";
  }
}

bool PopUpEntryVisible(const TFileListModel& list, std::int32_t tag, const TFileListPopUpState& s,
                       const std::vector<TFileListViewPopUpCustomItemRec>& custom) {
  const bool hasEntries = s.Entries > 0;
  const bool hasSelection = s.SelectedRows > 0;
  switch (tag) {
    case flpOpen: return list.Options().ShowPopUpMenuOpenFile && hasSelection;
    case flpOpenContainingFolder:
    case flpCopyToClipboard:
    case flpProperties: return hasSelection;
    case flpRemoveAll:
    case flpRemoveNonexistent: return hasEntries;
    case flpRemoveSelected:
    // With every entry selected, removing the selected ones would equal "Remove all" and removing
    // the others would do nothing, so both disappear.
    case flpRemoveNotSelected: return hasSelection && s.SelectedRows != s.Entries;
    case flpRemoveWithStatus:
    case flpRemoveWithOtherStatus: return hasEntries && s.StatusShown;
    case flpAddFiles:
    case flpSearchFolder:
    case flpFilter: return list.Options().ShowPopUpMenuFileAddingOptions;
    case flpExportFileList: return list.Options().AllowFileListExport && hasEntries;
    case flpImportFileList: return list.Options().AllowFileListImport;
    case flpColumns: return list.Options().AllowColumnCustomization;
    default: break;
  }
  // The lower bound is tested first, because a negative difference would turn into a huge unsigned
  // number.
  if (tag >= flpCustomBase && static_cast<std::size_t>(tag - flpCustomBase) < custom.size()) {
    const auto& c = custom[static_cast<std::size_t>(tag - flpCustomBase)];
    // NeedsSelection takes precedence: an item with both flags set is shown by the selection
    // alone.
    if (c.NeedsSelection) return hasSelection;
    if (c.NeedsEntries) return hasEntries;
    return true;
  }
  return false;
}

// Hides separators that would stand first, last or next to each other. For separator, hidden
// entry, separator, shown entry, separator, hidden entry, only the shown entry remains: the first
// two separators have nothing shown before them, and the third is taken back at the end.
std::vector<bool> PopUpVisibility(const TFileListModel& list, const std::vector<std::int32_t>& tags,
                                  const TFileListPopUpState& state,
                                  const std::vector<TFileListViewPopUpCustomItemRec>& custom) {
  std::vector<bool> shown(tags.size(), false);
  bool nothingSince = true;
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i] == flpSeparator) {
      if (!nothingSince) {
        shown[i] = true;
        nothingSince = true;
        // A separator is shown on approval until a visible entry follows. `pending` holds one at
        // most, since another is accepted only after a visible entry has cleared it.
        pending.push_back(i);
      }
      continue;
    }
    shown[i] = PopUpEntryVisible(list, tags[i], state, custom);
    if (shown[i]) {
      nothingSince = false;
      pending.clear();
    }
  }
  if (nothingSince)
    for (std::size_t i : pending) shown[i] = false;
  return shown;
}

// Goes through all entries, also those a filter view hides. A status without a text in StatusTexts
// is passed over.
std::vector<bool> StatusesPresent(const TFileListModel& list) {
  std::vector<bool> present(list.StatusTexts().size(), false);
  for (const auto& item : list.Items())
    if (item.Status >= 0 && static_cast<std::size_t>(item.Status) < present.size())
      present[static_cast<std::size_t>(item.Status)] = true;
  return present;
}

// ---- Commands ------------------------------------------------------------------

std::string GetContainingFolder(const TFileListModel& list, std::int32_t index) {
  if (!ValidItem(list, index)) return {};
  // Trailing slashes go first, so that a folder yields its parent: "/home/a/" gives "/home", "/a"
  // gives "/", and a path without a slash gives the empty text.
  std::string path = list.Items()[static_cast<std::size_t>(index)].FullPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool ItemMatchesFilter(TFileListModel& list, std::int32_t index) {
  if (!ValidItem(list, index)) return false;
  const TFileListViewItem& item = list.Items()[static_cast<std::size_t>(index)];
  // The tests run from cheap to costly: the kind of entry, name, extension and hidden flag come
  // from memory, and the file itself is looked at last. Keep that order, as AnyItemNotMatching may
  // run this for the whole list.
  if (item.IsFolder ? !list.Options().AddFolders : !list.Options().AddFiles) return false;
  if (!list.MutableFileNameFilter().AllowAllNames &&
      !list.MutableFileNameFilter().Matches(item.FullPath))
    return false;
  // Folders skip the extension test, so one named like "photos.old" is not dropped for its ending.
  if (!item.IsFolder && !list.FileExtensionFilter().AllowAllExtensions &&
      !list.FileExtensionFilter().Matches(item.Ext(), false))
    return false;
  if (!list.Options().AddHiddenFiles && item.Hidden) return false;
  // A folder is no text file, and reading it as one would fail: folders pass.
  if (list.Options().AddOnlyTextFiles && !item.IsFolder) {
    TFileListViewFileSystem fallback;
    TFileListViewFileSystem& fs = list.FileSystem() ? *list.FileSystem() : fallback;
    return !fs.IsBinaryFile(item.FullPath);
  }
  return true;
}

bool AnyItemNotMatching(TFileListModel& list) {
  for (std::int32_t i = 0; i < list.GetItemCount(); ++i)
    if (!ItemMatchesFilter(list, i)) return true;
  return false;
}

// The result follows the rows, so in a filtered or reordered view it need not be ascending. Flags
// beyond the announced rows are ignored.
std::vector<std::int32_t> SelectedItemIndexes(const TFileListModel& list,
                                              const std::vector<bool>& selectedRows) {
  std::vector<std::int32_t> out;
  const std::int32_t rows = std::min<std::int32_t>(list.AnnouncedRowCount(),
                                                   static_cast<std::int32_t>(selectedRows.size()));
  for (std::int32_t r = 0; r < rows; ++r) {
    if (!selectedRows[static_cast<std::size_t>(r)]) continue;
    const std::int32_t e = RowToItemIndex(list, r);
    if (e >= 0) out.push_back(e);
  }
  return out;
}

// ---- In-place editor -------------------------------------------------------------

TFileListViewCellInfo MakeCellInfo(const TFileListModel& list, std::int32_t row, std::int32_t position) {
  // Fills the info in two stages. A bad row returns the default info; a good row with a bad column
  // returns the row fields and leaves the column fields at their defaults.
  TFileListViewCellInfo c;
  const std::int32_t item = RowToItemIndex(list, row);
  if (row < 0 || row >= list.AnnouncedRowCount() || item < 0) return c;
  // ItemIndex holds the row here, not the entry index, and the neighbour functions below count on
  // that. The entry itself is identified by ItemID.
  c.ItemIndex = row;
  c.ListItem = row;
  c.ItemID = list.Items()[static_cast<std::size_t>(item)].ID;
  std::int32_t ci = -1;
  const TFileListViewColumnInfo* info = VisibleColumnInfo(list, position, &ci);
  if (!info) return c;
  c.ColumnPosition = position;
  c.ColumnInfoIndex = ci;
  c.ColumnID = info->ID;
  c.ColumnType = info->ColumnType;
  c.EditType = info->EditType;
  c.FormatType = info->FormatType;
  c.Text = GetCellEditText(list, row, position);
  return c;
}

TFileListViewCellInfo CellBelow(const TFileListModel& list, const TFileListViewCellInfo& cell) {
  if (!cell.Exists() || cell.ItemIndex + 1 >= list.AnnouncedRowCount()) return {};
  return MakeCellInfo(list, cell.ItemIndex + 1, cell.ColumnPosition);
}

TFileListViewCellInfo CellLeft(const TFileListModel& list, const TFileListViewCellInfo& cell) {
  if (!cell.Exists() || cell.ColumnPosition <= 0) return {};
  return MakeCellInfo(list, cell.ItemIndex, cell.ColumnPosition - 1);
}

// The test for a negative position is needed: -1 plus 1 would otherwise pass as column 0.
TFileListViewCellInfo CellRight(const TFileListModel& list, const TFileListViewCellInfo& cell) {
  if (!cell.Exists() || cell.ColumnPosition < 0 ||
      static_cast<std::size_t>(cell.ColumnPosition + 1) >= list.VisibleColumns().size())
    return {};
  return MakeCellInfo(list, cell.ItemIndex, cell.ColumnPosition + 1);
}

TFileListViewCellInfo FirstCellOfRow(const TFileListModel& list, std::int32_t row) {
  if (list.VisibleColumns().empty()) return {};
  return MakeCellInfo(list, row, 0);
}

// Without columns the last position would be -1, and MakeCellInfo would return an info with a row
// but no column.
TFileListViewCellInfo LastCellOfRow(const TFileListModel& list, std::int32_t row) {
  if (list.VisibleColumns().empty()) return {};
  return MakeCellInfo(list, row, static_cast<std::int32_t>(list.VisibleColumns().size()) - 1);
}

// Looks through the rest of the row first, then enters the neighbouring row at its near end: going
// forward from the last column of row 4, the search continues at column 0 of row 5. Moving past
// the first or last row gives an empty info.
TFileListViewCellInfo NextEditableCell(const TFileListModel& list, const TFileListViewCellInfo& cell,
                                       bool forward) {
  auto step = [&](const TFileListViewCellInfo& c) { return forward ? CellRight(list, c) : CellLeft(list, c); };
  TFileListViewCellInfo c = step(cell);
  while (c.Exists() && c.EditType == flvEditNone) c = step(c);
  if (c.Exists()) return c;
  // On to the neighbouring row, as many rows as it takes.
  std::int32_t row = cell.ItemIndex;
  while (true) {
    row += forward ? 1 : -1;
    if (row < 0 || row >= list.AnnouncedRowCount()) return {};
    c = forward ? FirstCellOfRow(list, row) : LastCellOfRow(list, row);
    while (c.Exists() && c.EditType == flvEditNone) c = step(c);
    if (c.Exists()) return c;
    // A row without editable cells means no column is editable.
    return {};
  }
}

std::string GetCellEditText(const TFileListModel& list, std::int32_t row, std::int32_t position) {
  const TFileListViewColumnInfo* info = VisibleColumnInfo(list, position);
  const std::int32_t index = RowToItemIndex(list, row);
  if (!info || !ValidItem(list, index)) return {};
  if (!ColumnProperties(info->ColumnType).Editable) return "?";
  TColumnValue value = ColumnValue(list, index, info->ColumnType, info->CustomIndex);
  // The editor numbers the rows it shows, not the entries.
  if (info->ColumnType == flvColNumbering) value.Integer = static_cast<std::int64_t>(row) + 1;
  // A custom number starts as the plain number, whatever its display format.
  return FormatColumnValue(info->ColumnType, std::move(value),
                           EditTextOptions(list, SystemFormatSettings()));
}

// Writes to custom text and custom number columns only; other column types return false. False
// also stands for a bad cell or an unreadable number, in which case the entry keeps its value.
bool StoreCellValue(TFileListModel& list, std::int32_t row, std::int32_t position, const std::string& value) {
  const TFileListViewColumnInfo* info = VisibleColumnInfo(list, position);
  const std::int32_t index = RowToItemIndex(list, row);
  if (!info || !ValidItem(list, index)) return false;
  const TFileListViewItem& item = list.Items()[static_cast<std::size_t>(index)];
  const std::int32_t k = info->CustomIndex;
  if (info->ColumnType == flvColCustomStr) {
    // The index is checked against the list's column count and against the entry's own array,
    // which can be shorter.
    if (k < 0 || k >= list.CustomStrColumnCount() ||
        static_cast<std::size_t>(k) >= item.CustomStrings().size())
      return false;
    return list.ChangeEntry(index, [&](TFileListViewItem& it) {
      it.EditCustomStrings()[static_cast<std::size_t>(k)] = value;
    });
  }
  if (info->ColumnType == flvColCustomInt) {
    if (k < 0 || k >= list.CustomIntColumnCount() ||
        static_cast<std::size_t>(k) >= item.CustomInts().size())
      return false;
    const std::string t = Trim(value);
    std::int32_t n = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // std::from_chars accepts a minus sign but no plus, so a leading plus is skipped by hand.
    if (!t.empty() && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, n);
    // The whole text has to be a number that fits 32 bits: " +12 " is stored as 12, while "12a",
    // "3000000000" and an empty text are refused.
    if (t.empty() || ec != std::errc() || ptr != last) return false;
    return list.ChangeEntry(
        index, [&](TFileListViewItem& it) { it.EditCustomInts()[static_cast<std::size_t>(k)] = n; });
  }
  return false;
}

// A number without a matching option is shown as itself: with two options, 1 gives the second text
// and 2 gives "2".
std::string GetOptionText(const TFileListModel& list, std::int32_t n, std::int32_t ci) {
  if (ci >= 0 && static_cast<std::size_t>(ci) < list.ColumnInfos().size()) {
    const TStrArray& items = list.ColumnInfos()[static_cast<std::size_t>(ci)].DropDownItems;
    if (n >= 0 && static_cast<std::size_t>(n) < items.size()) return items[static_cast<std::size_t>(n)];
  }
  return std::to_string(n);
}

// The inverse of GetOptionText. The comparison is exact, including case, and of equal options the
// first one wins.
std::int32_t FindOptionIndex(const TFileListModel& list, const std::string& text, std::int32_t ci) {
  if (ci < 0 || static_cast<std::size_t>(ci) >= list.ColumnInfos().size()) return -1;
  const TStrArray& items = list.ColumnInfos()[static_cast<std::size_t>(ci)].DropDownItems;
  const auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : static_cast<std::int32_t>(it - items.begin());
}

namespace {
bool IsCustomColumn(TFileListViewColumnType t) { return t == flvColCustomStr || t == flvColCustomInt; }

// Stricter than StoreCellValue: it neither trims nor accepts a plus sign, so " 3" and "+3" both
// give the default.
std::int32_t ToIntDef(const std::string& s, std::int32_t def) {
  std::int32_t n = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && ptr == s.data() + s.size() && !s.empty() ? n : def;
}
}  // namespace

// Cells not shown as options start with the value unchanged. For an option cell the stored number
// is replaced by its option text, so "1" opens as the second option; columns that are not custom
// start empty.
std::string EditorStartText(const TFileListModel& list, const TFileListViewCellInfo& cell,
                            const std::string& value) {
  if (cell.FormatType != flvFormatShowOption) return value;
  if (!IsCustomColumn(cell.ColumnType)) return {};
  return GetOptionText(list, ToIntDef(value, -1), cell.ColumnInfoIndex);
}

std::string EditorCommitValue(const TFileListModel& list, const TFileListViewCellInfo& cell,
                              const std::string& text) {
  if (cell.FormatType != flvFormatShowOption || !IsCustomColumn(cell.ColumnType)) return text;
  const std::int32_t n = FindOptionIndex(list, text, cell.ColumnInfoIndex);
  // The "?" marks a text that is no option. Passed on to StoreCellValue, it is refused in a number
  // column, but a text column would store it.
  return n < 0 ? std::string("?") : std::to_string(n);
}

}  // namespace qb
