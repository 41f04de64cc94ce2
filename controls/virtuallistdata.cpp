/*
 * Holds the columns and rows of a list without drawing them, and converts cells to and from text.
 * Each row has an array of string cells and one of 64-bit integer cells; a column is a type plus
 * an index into one of these. visible_ maps list columns to entries of columns_, and the cell
 * functions go through it with ColumnOf. AddColumn widens existing rows and NewItem sizes new
 * ones, so rows fit the columns. Deleting, sorting and moving build a new vector and move the
 * records into it, which makes row indexes held outside stale.
 */
#include "controls/virtuallistdata.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "core/datetime.h"
#include "core/utf8.h"

namespace qb {
namespace {

bool TryParseInt64(const std::string& text, std::int64_t& value) {
  std::string t = Trim(text);
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars does not accept a leading plus, so it is skipped here.
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto [p, ec] = std::from_chars(b, e, value);
  // The whole text must be used up: "12a" stops early and fails, and a number beyond 64 bits is
  // reported in ec.
  return ec == std::errc() && p == e;
}

// Both string types keep their text in StrCells.
bool IsStrType(TVirtualListViewColumnType t) { return t == vlvColCustomStr || t == vlvColCustomStrDynamic; }

}  // namespace

// ---- Columns ----------------------------------------------------------------

int VirtualListData::AddColumn(TVirtualListViewColumnType type, int cellIndex, const std::string& caption,
                               int width, int tag, TAlignment alignment, TVirtualListViewEditType editType,
                               TVirtualListViewFormatType formatType, const TStrArray& options) {
  if (type == vlvColNone || cellIndex < 0) return -1;
  // A column with the same type and cell index is overwritten rather than doubled in columns_; a
  // new list column pointing to it is added in either case.
  int info = -1;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].ColumnType == type && columns_[i].CellIndex == cellIndex) info = static_cast<int>(i);
  if (info < 0) {
    columns_.emplace_back();
    info = static_cast<int>(columns_.size()) - 1;
  }
  // Taken after emplace_back, which may move the vector's elements.
  TVirtualListViewColumnInfo& c = columns_[static_cast<std::size_t>(info)];
  c.Tag = tag;
  c.ColumnType = type;
  c.Caption = caption;
  c.CellIndex = cellIndex;
  c.Width = width;
  c.Alignment = alignment;
  c.EditType = editType;
  c.FormatType = formatType;
  c.Options.clear();
  c.Lookup.Clear();
  for (const std::string& o : options) {
    // For integer columns the cell value is the position in Options, so the text is kept whole,
    // even with an equals sign in it.
    if (type == vlvColCustomInt) {
      c.Options.push_back(o);
      continue;
    }
    // "de = German" stores the key "de" with the text "German"; an option without an equals sign
    // is its own key. The split is at the first sign, so the text may contain more of them.
    std::size_t eq = o.find('=');
    if (eq != std::string::npos) {
      std::string key = Trim(std::string_view(o).substr(0, eq));
      std::string text = Trim(std::string_view(o).substr(eq + 1));
      c.Options.push_back(text);
      c.Lookup.Add(key, text);
    } else {
      c.Options.push_back(o);
      c.Lookup.Add(o, o);
    }
  }
  visible_.push_back(info);
  // Cell index 4 needs five cells. Rows already present are widened too, since sorting and saving
  // rely on the common width.
  if (IsStrType(type) && cellIndex + 1 > strCells_) {
    strCells_ = cellIndex + 1;
    for (auto& it : items_) it.StrCells.resize(static_cast<std::size_t>(strCells_));
  } else if (type == vlvColCustomInt && cellIndex + 1 > intCells_) {
    intCells_ = cellIndex + 1;
    for (auto& it : items_) it.IntCells.resize(static_cast<std::size_t>(intCells_), 0);
  }
  // The index of the list column, not of the entry in columns_.
  return static_cast<int>(visible_.size()) - 1;
}

bool VirtualListData::SetColumnCaption(TVirtualListViewColumnType type, int cellIndex, const std::string& caption) {
  for (auto& c : columns_)
    if (c.ColumnType == type && c.CellIndex == cellIndex) {
      c.Caption = caption;
      return true;
    }
  return false;
}

void VirtualListData::ClearAll() {
  items_.clear();
  visible_.clear();
  columns_.clear();
}

int VirtualListData::ColumnInfoIndexOf(int listColumn) const {
  if (listColumn < 0 || listColumn >= ListColumnCount()) return -1;
  return visible_[static_cast<std::size_t>(listColumn)];
}

const TVirtualListViewColumnInfo* VirtualListData::ColumnOf(int listColumn) const {
  int i = ColumnInfoIndexOf(listColumn);
  // Points into columns_, so it must not be kept across AddColumn or ClearAll.
  return i < 0 ? nullptr : &columns_[static_cast<std::size_t>(i)];
}

// ---- Rows -------------------------------------------------------------------

TVirtualListViewItem VirtualListData::NewItem() const {
  TVirtualListViewItem it;
  it.StrCells.resize(static_cast<std::size_t>(strCells_));
  it.IntCells.resize(static_cast<std::size_t>(intCells_), 0);
  return it;
}

int VirtualListData::AddItem(std::int32_t id, InsertPos pos, const TStrArray& strs, const TInt64Array& ints) {
  return AddItemEx(id, 0, strs, ints, pos);
}

int VirtualListData::AddItemEx(std::int32_t id, std::int32_t data, const TStrArray& strs, const TInt64Array& ints,
                               InsertPos pos) {
  // More values than cells refuses the whole row; fewer leave the remaining cells empty or 0.
  if (strs.size() > static_cast<std::size_t>(strCells_) || ints.size() > static_cast<std::size_t>(intCells_))
    return -1;
  TVirtualListViewItem it = NewItem();
  it.ID = id;
  it.Data = data;
  std::copy(strs.begin(), strs.end(), it.StrCells.begin());
  std::copy(ints.begin(), ints.end(), it.IntCells.begin());
  if (pos == InsertPos::Front) {
    // Shifts the rows already present, so their indexes grow by one.
    items_.insert(items_.begin(), std::move(it));
    return 0;
  }
  items_.push_back(std::move(it));
  return Count() - 1;
}

int VirtualListData::AddItemTexts(bool checked, std::int32_t id, const TStrArray& texts) {
  TVirtualListViewItem it = NewItem();
  it.ID = id;
  it.Checked = checked;
  // A single blank after the first text means "no value" and leaves the cell empty; the first text
  // is stored as it is. Texts beyond the last cell are ignored.
  for (std::size_t i = 0; i < texts.size() && i < it.StrCells.size(); ++i)
    if (i == 0 || texts[i] != " ") it.StrCells[i] = texts[i];
  items_.push_back(std::move(it));
  return Count() - 1;
}

bool VirtualListData::SetItem(int index, const TStrArray& strs, const TInt64Array& ints) {
  if (!ValidIndex(index)) return false;
  TVirtualListViewItem& it = Item(index);
  // Cells beyond the given values keep what they hold, and surplus values are ignored.
  for (std::size_t i = 0; i < strs.size() && i < it.StrCells.size(); ++i) it.StrCells[i] = strs[i];
  for (std::size_t i = 0; i < ints.size() && i < it.IntCells.size(); ++i) it.IntCells[i] = ints[i];
  return true;
}

int VirtualListData::SetItemByID(std::int32_t id, bool addIfMissing, const TStrArray& strs,
                                 const TInt64Array& ints) {
  int i = IndexOfID(id);
  if (i >= 0) return SetItem(i, strs, ints) ? i : -1;
  return addIfMissing ? AddItem(id, InsertPos::End, strs, ints) : -1;
}

int VirtualListData::IndexOfID(std::int32_t id) const {
  // A linear search; with duplicate IDs the first row wins.
  for (int i = 0; i < Count(); ++i)
    if (Item(i).ID == id) return i;
  return -1;
}

std::int32_t VirtualListData::GetNextFreeItemID(std::int32_t start) const {
  std::int32_t r = start;
  // One above the highest ID, at least start; gaps are not filled. With start 1 and the IDs 3 and
  // 7 the result is 8. INT32_MAX is passed over because adding 1 to it would overflow.
  for (const auto& it : items_)
    if (it.ID != INT32_MAX && it.ID + 1 > r) r = it.ID + 1;
  return r;
}

void VirtualListData::ApplyItemLimit(int limit) {
  // A negative limit means no limit, and 0 removes all rows. Rows are cut from the end.
  if (limit >= 0 && limit < Count()) items_.resize(static_cast<std::size_t>(limit));
}

bool VirtualListData::DeleteRows(const std::vector<bool>& selected, bool notSelected,
                                 const TVirtualListDeleteVeto& veto) {
  auto isCandidate = [&](int i) {
    // Rows beyond the end of selected count as not selected.
    bool sel = static_cast<std::size_t>(i) < selected.size() && selected[static_cast<std::size_t>(i)];
    // notSelected turns the choice round: the candidates are then the rows without a selection.
    return sel != notSelected;
  };
  bool anyKept = false;
  bool anyCandidate = false;
  std::vector<TVirtualListViewItem> kept;
  bool applyAll = false;
  bool allAnswer = true;
  for (int i = 0; i < Count(); ++i) {
    bool remove = false;
    if (isCandidate(i)) {
      anyCandidate = true;
      remove = true;
      if (veto) {
        // Once a veto call has set all, its answer holds for the remaining candidates and no more
        // calls are made.
        if (applyAll) {
          remove = allAnswer;
        } else {
          bool can = true;
          bool all = false;
          // The row number is the one before the deletion. can goes in as true, so a callback that
          // leaves it alone permits the removal.
          veto(i, Item(i).ID, can, all);
          remove = can;
          if (all) {
            applyAll = true;
            allAnswer = can;
          }
        }
      }
    }
    if (!remove) {
      kept.push_back(std::move(Item(i)));
      anyKept = true;
    }
  }
  (void)anyKept;
  bool changed = kept.size() != items_.size();
  items_ = std::move(kept);
  // True also when there were candidates and the veto kept them all; false means there was nothing
  // to ask about.
  return changed || anyCandidate;
}

// ---- Cells ------------------------------------------------------------------

std::string VirtualListData::GetCellText(int row, int listColumn) const {
  const TVirtualListViewColumnInfo* c = ColumnOf(listColumn);
  // An unknown row or column gives an empty text, so callers need no range test of their own.
  if (!c || !ValidIndex(row)) return {};
  const TVirtualListViewItem& it = Item(row);
  // The raw value is returned here, without formats or options; DisplayText is the one that
  // applies them.
  auto idx = static_cast<std::size_t>(c->CellIndex);
  if (IsStrType(c->ColumnType)) return idx < it.StrCells.size() ? it.StrCells[idx] : std::string();
  if (c->ColumnType == vlvColCustomInt) return idx < it.IntCells.size() ? std::to_string(it.IntCells[idx]) : "0";
  return "?";
}

bool VirtualListData::SetCellText(int row, int listColumn, const std::string& text) {
  const TVirtualListViewColumnInfo* c = ColumnOf(listColumn);
  if (!c || !ValidIndex(row)) return false;
  TVirtualListViewItem& it = Item(row);
  auto idx = static_cast<std::size_t>(c->CellIndex);
  if (IsStrType(c->ColumnType) && idx < it.StrCells.size()) {
    it.StrCells[idx] = text;
    return true;
  }
  std::int64_t v = 0;
  // A text that is not a whole number leaves the cell as it was and gives false.
  if (c->ColumnType == vlvColCustomInt && idx < it.IntCells.size() && TryParseInt64(text, v)) {
    it.IntCells[idx] = v;
    return true;
  }
  return false;
}

std::string VirtualListData::DisplayText(int row, int listColumn, const FormatSettings& fs,
                                         const TVirtualListFetchDynamic& fetch) {
  const TVirtualListViewColumnInfo* c = ColumnOf(listColumn);
  if (!c || !ValidIndex(row)) return {};
  TVirtualListViewItem& it = Item(row);
  auto idx = static_cast<std::size_t>(c->CellIndex);
  if (IsStrType(c->ColumnType)) {
    std::string s = idx < it.StrCells.size() ? it.StrCells[idx] : std::string();
    // Runs before the option lookup, so the lookup works on the text as it stands after the fetch.
    if (c->ColumnType == vlvColCustomStrDynamic && fetch) fetch(row, c->CellIndex, it.ID, s);
    // s is also the default: a key without an option is shown as itself.
    if (c->FormatType == vlvFormatShowOption) return c->Lookup.GetValue(s, s);
    return s;
  }
  if (c->ColumnType != vlvColCustomInt) return {};
  std::int64_t v = idx < it.IntCells.size() ? it.IntCells[idx] : 0;
  // The low 32 bits, read as a signed number: 4294967301 becomes 5. Options, times, file dates and
  // zero padding use low; sizes, percentages and the default format use all 64 bits.
  auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
  switch (c->FormatType) {
    case vlvFormatDefault:
      return std::to_string(v);
    case vlvFormatShowOption:
      // With the options {"Low", "High"} the value 1 shows "High" and 2 has no option, so it shows
      // "2".
      if (low >= 0 && low < static_cast<std::int32_t>(c->Options.size()))
        return c->Options[static_cast<std::size_t>(low)];
      return std::to_string(low);
    case vlvFormatSecToHMS:
      return SecondsToTimeStr(low, ":");
    case vlvFormatSecToMSorHMS:
      return SecondsToShortTimeStr(low, ":");
    case vlvFormatBytesToBestUnit:
      return FormatSizeAuto(v, fs);
    case vlvFormatFileDate: {
      TDateTime dt{};
      // A value that is no valid DOS date and time shows as an empty cell.
      if (!TryDosDateTimeToDateTime(static_cast<std::uint32_t>(low), dt)) return {};
      return FormatDateTime("c", dt, fs);
    }
    case vlvFormat100To1Percent:
      // The value counts hundredths of a percent: 1234 is shown as 12.34 with the separators of
      // fs.
      return FormatFixed(static_cast<long double>(v) / 100.0L, 2, fs) + " %";
    case vlvFormatLeadingZeros2:
      // 7 becomes "07".
      return PadLeft(std::to_string(low), '0', 2);
    case vlvFormatLeadingZeros3:
      return PadLeft(std::to_string(low), '0', 3);
    case vlvFormatLeadingZeros4:
      return PadLeft(std::to_string(low), '0', 4);
  }
  // Reached by a format that has no case above.
  return std::to_string(v);
}

TVirtualListViewCellInfo VirtualListData::CellInfo(int row, int listColumn) const {
  TVirtualListViewCellInfo ci;
  // Filled in steps: a bad row returns the defaults, a bad column the row's fields only. Callers
  // can tell the cases apart by which fields are set.
  if (!ValidIndex(row)) return ci;
  ci.ItemIndex = row;
  ci.ID = Item(row).ID;
  ci.Data = Item(row).Data;
  const TVirtualListViewColumnInfo* c = ColumnOf(listColumn);
  if (!c) return ci;
  ci.ListColumn = listColumn;
  ci.ColumnInfoIndex = ColumnInfoIndexOf(listColumn);
  ci.Tag = c->Tag;
  ci.ColumnType = c->ColumnType;
  ci.EditType = c->EditType;
  ci.FormatType = c->FormatType;
  ci.Text = GetCellText(row, listColumn);
  return ci;
}

// ---- Editing through options --------------------------------------------------

std::string VirtualListData::EditTextFor(const TVirtualListViewColumnInfo& col, const std::string& value) const {
  // The counterpart of StoredValueFor: the stored value becomes the option's text for the editor.
  // Without the option format both return their input unchanged.
  if (col.FormatType != vlvFormatShowOption) return value;
  if (col.ColumnType == vlvColCustomInt) {
    // With {"Low", "High"} the value "1" becomes "High". A value that is no number turns into -1,
    // which has no option and comes back as "-1".
    std::int32_t n = StrToIntDef(Trim(value), -1);
    if (n >= 0 && n < static_cast<std::int32_t>(col.Options.size())) return col.Options[static_cast<std::size_t>(n)];
    return std::to_string(n);
  }
  return col.Lookup.GetValue(value, value);
}

std::string VirtualListData::StoredValueFor(const TVirtualListViewColumnInfo& col, const std::string& text,
                                            bool freeText) const {
  if (col.FormatType != vlvFormatShowOption) return text;
  if (col.ColumnType == vlvColCustomInt) {
    // The reverse search: "High" in {"Low", "High"} gives "1".
    for (std::size_t i = 0; i < col.Options.size(); ++i)
      if (col.Options[i] == text) return std::to_string(i);
    // No option matches. SetCellText refuses a blank for an integer cell, so the old number stays.
    return " ";
  }
  // When two keys share a text, the first one is taken.
  for (const auto& kv : col.Lookup.Items)
    if (kv.Value == text) return kv.Key;
  return freeText ? text : " ";
}

// ---- Sorting, moving, tables ----------------------------------------------------

bool VirtualListData::SortByColumn(TVirtualListViewColumnType type, int cellIndex, bool descending, bool stable) {
  if (Count() < 2 || cellIndex < 0) return false;
  auto idx = static_cast<std::size_t>(cellIndex);
  if (IsStrType(type)) {
    // The key loops index the cells without a test, so the column must lie within the common row
    // width.
    if (static_cast<int>(idx) >= strCells_) return false;
    // The lower-case key is made once per row, not in every comparison, and makes the order ignore
    // case.
    for (auto& it : items_) it.TextSortKey = utf8::LowerCase(it.StrCells[idx]);
  } else if (type == vlvColCustomInt) {
    if (static_cast<int>(idx) >= intCells_) return false;
    for (auto& it : items_) it.IntSortKey = it.IntCells[idx];
  } else {
    return false;
  }
  // Records where each row stood before this sort; the value travels with the record.
  for (int i = 0; i < Count(); ++i) Item(i).SortPosition = i;
  // Sorting a permutation moves 4-byte indexes instead of whole records.
  std::vector<std::int32_t> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  const bool text = IsStrType(type);
  // Descending swaps the operands instead of negating the result. Equal keys then still compare as
  // equal, which std::sort requires and which lets the stable sort keep their earlier order in
  // both directions.
  auto less = [&](std::int32_t a, std::int32_t b) {
    const auto& x = items_[static_cast<std::size_t>(descending ? b : a)];
    const auto& y = items_[static_cast<std::size_t>(descending ? a : b)];
    return text ? x.TextSortKey < y.TextSortKey : x.IntSortKey < y.IntSortKey;
  };
  if (stable)
    std::stable_sort(order.begin(), order.end(), less);
  else
    std::sort(order.begin(), order.end(), less);
  std::vector<TVirtualListViewItem> sorted;
  sorted.reserve(items_.size());
  // order[k] is the old row that goes to position k. Each index occurs once, so no record is moved
  // from twice.
  for (std::int32_t i : order) sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
  items_ = std::move(sorted);
  return true;
}

void VirtualListData::MoveSelected(const std::vector<bool>& selected, int target) {
  std::vector<TVirtualListViewItem> packed;
  std::vector<TVirtualListViewItem> block;
  int s = 0;
  for (int i = 0; i < Count(); ++i) {
    bool sel = static_cast<std::size_t>(i) < selected.size() && selected[static_cast<std::size_t>(i)];
    if (sel) {
      // s counts the selected rows above the target; taking them out shifts the target up by that
      // many.
      if (target >= 0 && i < target) ++s;
      block.push_back(std::move(Item(i)));
    } else {
      packed.push_back(std::move(Item(i)));
    }
  }
  auto n = static_cast<int>(packed.size());
  // With rows A to E, moving B to target 3 gives s = 1 and p = 3 - 1 + 1 = 3, so A, C, D, E
  // becomes A, C, D, B, E: the block lands after the target. Moving D to target 1 has s = 0 and p
  // = 1, giving A, D, B, C, E: it lands before. A negative target means the end.
  int p = target < 0 ? n : (s == 0 ? target : target - s + 1);
  // The last rows dropped onto the last row would put the block past the
  // packed rows: it goes to the end instead.
  p = std::clamp(p, 0, n);
  packed.insert(packed.begin() + p, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
  items_ = std::move(packed);
}

TStrArray2D VirtualListData::SaveToStrArray2D(bool withIDs, bool withChecked, bool withHeader) const {
  // Leading fields before the cells: ID and Data come as a pair, the check mark as one. With both,
  // two string cells and one integer cell, a row is 3 + 2 + 1 = 6 wide.
  const int lead = (withIDs ? 2 : 0) + (withChecked ? 1 : 0);
  const auto w = static_cast<std::size_t>(lead + strCells_ + intCells_);
  TStrArray2D t;
  if (withHeader) {
    TStrArray h(w);
    for (int n = 0; n < ListColumnCount(); ++n)
      if (static_cast<std::size_t>(lead + n) < w) h[static_cast<std::size_t>(lead + n)] = ColumnOf(n)->Caption;
    t.push_back(std::move(h));
  }
  for (const auto& it : items_) {
    TStrArray r;
    r.reserve(w);
    if (withIDs) {
      r.push_back(std::to_string(it.ID));
      r.push_back(std::to_string(it.Data));
    }
    if (withChecked) r.push_back(it.Checked ? "1" : "0");
    // The field order (ID, Data, check mark, string cells, integer cells) is the one
    // LoadFromStrArray2D reads; change both together.
    r.insert(r.end(), it.StrCells.begin(), it.StrCells.end());
    for (std::int64_t v : it.IntCells) r.push_back(std::to_string(v));
    t.push_back(std::move(r));
  }
  return t;
}

void VirtualListData::LoadFromStrArray2D(bool withIDs, bool withChecked, const TStrArray2D& table,
                                         bool clearFirst) {
  if (clearFirst) items_.clear();
  // The flags must match those used for saving, or the fields are read from the wrong places.
  const auto minW = static_cast<std::size_t>(strCells_ + intCells_ + (withIDs ? 2 : 0) + (withChecked ? 1 : 0));
  for (const TStrArray& r : table) {
    // A row that is too short is skipped as a whole, which keeps the reads through k inside r;
    // surplus fields are ignored. A row that is wide enough becomes a record, a header row
    // included.
    if (r.size() < minW) continue;
    TVirtualListViewItem it = NewItem();
    std::size_t k = 0;
    if (withIDs) {
      it.ID = StrToIntDef(r[k++], 0);
      it.Data = StrToIntDef(r[k++], 0);
    }
    if (withChecked) it.Checked = r[k++] == "1";
    for (auto& s : it.StrCells) s = r[k++];
    for (auto& v : it.IntCells) v = StrToIntDef(r[k++], 0);
    items_.push_back(std::move(it));
  }
}

}  // namespace qb
