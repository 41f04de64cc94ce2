/*
 * Moves action lists between text and a table of rows, and edits the rows in place. Each row
 * carries an ID, the type index as its data and five cells in the order key, scope, parameter 1,
 * parameter 2, options. The model serves as type registry and as a passing parser: its actions are
 * copied into rows and then cleared, so the rows hold the list afterwards. The swap and option
 * functions work on AffectedRows, which means the selected rows, or all rows when none is
 * selected.
 */
#include "framework/actionlist_rows.h"

#include <algorithm>

#include "texts/text_table.h"

namespace qb {

int TActionRows::IndexOfRowID(std::int32_t id) const {
  for (int r = 0; r < RowCount(); ++r) {
    if (RowID(r) == id) return r;
  }
  return -1;
}

// Gives one more than the highest ID, but at least start: IDs 1 and 4 give 5. Gaps are not filled.
std::int32_t TActionRows::NextFreeRowID(std::int32_t start) const {
  std::int32_t next = start;
  for (int r = 0; r < RowCount(); ++r) next = std::max(next, RowID(r) + 1);
  return next;
}

bool TActionRows::AnyRowSelected() const {
  for (int r = 0; r < RowCount(); ++r) {
    if (RowSelected(r)) return true;
  }
  return false;
}

// Of three rows with only row 1 selected the result is {1}; with none selected it is {0, 1, 2}.
std::vector<int> TActionRows::AffectedRows() const {
  const bool any = AnyRowSelected();
  std::vector<int> out;
  for (int r = 0; r < RowCount(); ++r) {
    if (!any || RowSelected(r)) out.push_back(r);
  }
  return out;
}

namespace {

// Text IDs default to -1 in the type records, so the range test also covers captions that were
// never set.
std::string TextOr(int id, const char* fallback) {
  if (id < 0 || id >= static_cast<int>(SprTexts.size())) return fallback;
  return SprTexts[static_cast<std::size_t>(id)];
}

bool ValidRowType(const TActionListRec* model, std::int32_t data) {
  return model != nullptr && model->ValidType(data);
}

}  // namespace

// Only types without a scope of their own get a caption; for the others the scope cell shows the
// action's scope text.
std::string ActionScopeCaption(const TActionListRec& model, int typeIndex) {
  if (!model.ValidType(typeIndex)) return {};
  const auto& t = model.Types[static_cast<std::size_t>(typeIndex)];
  if (t.ScopeKind == 0) return TextOr(t.Scope1AllTextID, "All");
  if (t.ScopeKind == 5) return TextOr(kActionListCommentTextID, "Comment");
  return {};
}

TStrArray ActionRowCells(const TActionListRec& model, int typeIndex, std::string_view scope,
                         std::string_view param1, std::string_view param2,
                         std::string_view options) {
  // An unknown type is treated as one with a scope, so the given scope text is shown as it is
  // beside an empty key.
  const int kind = model.ValidType(typeIndex) ? model.Types[typeIndex].ScopeKind : 1;
  std::string scopeCell = (kind == 0 || kind == 5) ? ActionScopeCaption(model, typeIndex)
                                                   : std::string(scope);
  std::string key = model.ValidType(typeIndex) ? model.Types[typeIndex].Key : std::string();
  return {std::move(key), std::move(scopeCell), std::string(param1), std::string(param2),
          std::string(options)};
}

void ActionListTextToListView(TActionRows& rows, TActionListRec* model, std::string_view text,
                              bool replaceAll) {
  if (model == nullptr) return;
  // Without decoding, the cells keep the escaped form of the text, which ActionListViewToText can
  // write back without escaping again. Earlier actions of the model are lost here.
  model->ParseText(text, false);
  rows.BeginRowUpdate();
  if (replaceAll) rows.ClearRows();
  // Appended rows are numbered on from the highest existing ID, so IDs stay distinct.
  const std::int32_t first = replaceAll ? 1 : rows.NextFreeRowID(1);
  for (int i = 0; i < model->GetActionCount(); ++i) {
    const TActionListActionRecord& a = model->Actions[static_cast<std::size_t>(i)];
    rows.AppendRow(first + i, a.TypeIndex,
                   ActionRowCells(*model, a.TypeIndex, a.Scope, a.Param1, a.Param2, a.Options));
  }
  rows.EndRowUpdate();
  model->ClearActions();
}

// The text is emptied even when the model is null. Rows whose data is no valid type are left out.
void ActionListViewToText(const TActionRows& rows, const TActionListRec* model,
                          bool onlySelected, std::string& text) {
  text.clear();
  if (model == nullptr) return;
  for (int r = 0; r < rows.RowCount(); ++r) {
    if (onlySelected && !rows.RowSelected(r)) continue;
    const std::int32_t type = rows.RowData(r);
    if (!model->ValidType(type)) continue;
    TStrArray c = rows.RowCells(r);
    // Short rows are padded with empty cells so that the fixed indexes below exist.
    c.resize(5);
    // The key comes from the type, not from cell 0. For types without a scope and for comments
    // cell 1 holds a caption, which LineFields leaves out of the line.
    text += model->LineText(type, c[1], c[2], c[3], c[4]);
    text += "\r\n";
  }
}

bool ListViewHasSwappableActions(const TActionRows& rows, const TActionListRec* model) {
  for (int r : rows.AffectedRows()) {
    const std::int32_t t = rows.RowData(r);
    if (ValidRowType(model, t) && model->Types[static_cast<std::size_t>(t)].Swappable) return true;
  }
  return false;
}

// Returns how many rows were rewritten, counting those whose two parameters are equal. The scope
// cell is not touched.
int SwapActionParameters(TActionRows& rows, const TActionListRec* model) {
  int count = 0;
  for (int r : rows.AffectedRows()) {
    const std::int32_t t = rows.RowData(r);
    if (!ValidRowType(model, t) || !model->Types[static_cast<std::size_t>(t)].Swappable) continue;
    TStrArray c = rows.RowCells(r);
    c.resize(5);
    std::swap(c[2], c[3]);
    rows.SetRowCells(r, c);
    ++count;
  }
  if (count > 0) rows.RepaintRows();
  return count;
}

// CanAdd comes from the options of the types, CanRemove from the letters found in the cells, and
// both are combined over the affected rows.
TActionRowOptionStates GetActionRowOptionStates(const TActionRows& rows,
                                                const TActionListRec* model, bool onlyMissing) {
  TActionRowOptionStates s;
  std::string collected;
  for (int r : rows.AffectedRows()) {
    const std::int32_t t = rows.RowData(r);
    if (t == -1) continue;
    TStrArray c = rows.RowCells(r);
    c.resize(5);
    std::string opts = c[4];
    std::erase(opts, '-');
    // The search only saves repeats; order and duplicates do not matter, since single letters are
    // looked up later. Collecting before the type test lets letters be removed from rows of an
    // unknown type.
    if (collected.find(opts) == std::string::npos) collected += opts;
    if (!ValidRowType(model, t)) continue;
    const TActionListOptionSet set = model->Types[static_cast<std::size_t>(t)].Options;
    if (onlyMissing) {
      for (int bit = 0; bit <= 10; ++bit) {
        if ((set & (1u << bit)) == 0) continue;
        const char letter = TActionListRec::OptionLetter(bit);
        // An option without a letter cannot be seen in the cell, so it always counts as missing. A
        // type with bits 0 and 1 and the cell "-c" adds only bit 1, the value 2.
        if (letter == '\0' || opts.find(letter) == std::string::npos) s.CanAdd |= 1u << bit;
      }
    } else {
      s.CanAdd |= set;
    }
  }
  // Only bits 0 to 3 have letters to look for.
  for (int bit = 0; bit <= 3; ++bit) {
    if (collected.find(TActionListRec::OptionLetter(bit)) != std::string::npos) s.CanRemove |= 1u << bit;
  }
  return s;
}

// Rows whose type does not offer the option, or which already have its letter, stay unchanged.
void AddActionRowOption(TActionRows& rows, const TActionListRec* model, std::int32_t optionType) {
  const char letter = TActionListRec::OptionLetter(optionType);
  if (letter == '\0') return;
  for (int r : rows.AffectedRows()) {
    const std::int32_t t = rows.RowData(r);
    if (!ValidRowType(model, t) ||
        !HasAlOpt(model->Types[static_cast<std::size_t>(t)].Options,
                  static_cast<TActionListOptionType>(optionType))) {
      continue;
    }
    TStrArray c = rows.RowCells(r);
    c.resize(5);
    if (c[4].find(letter) != std::string::npos) continue;
    // The first letter brings the dash along: adding c and then r to an empty cell gives "-c" and
    // then "-cr".
    c[4] = c[4].empty() ? std::string("-") + letter : c[4] + letter;
    rows.SetRowCells(r, c);
  }
  rows.RepaintRows();
}

// The type is not consulted, so a letter can be taken from a row whose type does not offer it.
void RemoveActionRowOption(TActionRows& rows, const TActionListRec* /*model*/,
                           std::int32_t optionType) {
  const char letter = TActionListRec::OptionLetter(optionType);
  if (letter == '\0') return;
  for (int r : rows.AffectedRows()) {
    TStrArray c = rows.RowCells(r);
    c.resize(5);
    if (c[4].find(letter) == std::string::npos) continue;
    std::erase(c[4], letter);
    // "-cr" without c is "-r", but "-c" would leave a lone dash, which would be written out as an
    // options field.
    if (c[4] == "-") c[4].clear();
    rows.SetRowCells(r, c);
  }
  rows.RepaintRows();
}

// An ID of -1 asks for a new row with a fresh ID. A known ID has its row overwritten, and an ID no
// longer in the table is appended under that same number.
int PutActionRowCells(TActionRows& rows, std::int32_t id, std::int32_t typeIndex,
                      const TStrArray& cells) {
  if (id != -1) {
    const int r = rows.IndexOfRowID(id);
    if (r >= 0) {
      rows.SetRowCells(r, cells);
      rows.SetRowData(r, typeIndex);
      rows.RepaintRows();
      return r;
    }
  } else {
    id = rows.NextFreeRowID(1);
  }
  rows.AppendRow(id, typeIndex, cells);
  // This index relies on AppendRow adding at the end.
  return rows.RowCount() - 1;
}

}  // namespace qb
