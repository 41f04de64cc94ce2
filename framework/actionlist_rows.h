// Action rows: an action list shown as a table of five cells per action
// (Action, Scope, Parameter 1, Parameter 2, Options), the row's data value
// the type index (-1 none) and positive unique row IDs. The routines work on
// any table behind TActionRows: the list view adapter in framework/qt/ and
// the plain TActionRowTable of the tests. The affected rows of an edit are
// the selected rows, or all rows when none is selected.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "framework/actionlist.h"

namespace qb {

class TActionRows {
 public:
  virtual ~TActionRows() = default;
  virtual int RowCount() const = 0;
  virtual std::int32_t RowID(int row) const = 0;
  virtual std::int32_t RowData(int row) const = 0;
  virtual TStrArray RowCells(int row) const = 0;
  virtual void SetRowCells(int row, const TStrArray& cells) = 0;
  virtual void SetRowData(int row, std::int32_t data) = 0;
  virtual bool RowSelected(int row) const = 0;
  virtual void AppendRow(std::int32_t id, std::int32_t data, const TStrArray& cells) = 0;
  virtual void ClearRows() = 0;
  virtual void BeginRowUpdate() {}
  virtual void EndRowUpdate() {}
  virtual void RepaintRows() {}

  int IndexOfRowID(std::int32_t id) const;
  // One more than the largest ID present, at least start.
  std::int32_t NextFreeRowID(std::int32_t start) const;
  bool AnyRowSelected() const;
  // The rows an edit applies to.
  std::vector<int> AffectedRows() const;
};

// A plain table: the headless row model.
class TActionRowTable : public TActionRows {
 public:
  struct Row {
    std::int32_t ID = 0;
    std::int32_t Data = -1;
    TStrArray Cells;
    bool Selected = false;
  };
  std::vector<Row> Rows;
  int Repaints = 0;

  int RowCount() const override { return static_cast<int>(Rows.size()); }
  std::int32_t RowID(int row) const override { return Rows[static_cast<std::size_t>(row)].ID; }
  std::int32_t RowData(int row) const override { return Rows[static_cast<std::size_t>(row)].Data; }
  TStrArray RowCells(int row) const override { return Rows[static_cast<std::size_t>(row)].Cells; }
  void SetRowCells(int row, const TStrArray& cells) override { Rows[static_cast<std::size_t>(row)].Cells = cells; }
  void SetRowData(int row, std::int32_t data) override { Rows[static_cast<std::size_t>(row)].Data = data; }
  bool RowSelected(int row) const override { return Rows[static_cast<std::size_t>(row)].Selected; }
  void AppendRow(std::int32_t id, std::int32_t data, const TStrArray& cells) override {
    Rows.push_back({id, data, cells, false});
  }
  void ClearRows() override { Rows.clear(); }
  void RepaintRows() override { ++Repaints; }
};

// The Scope cell of a type without scope field (kind 0: its scope-1 "all"
// caption, or "All") and of the comment type (kind 5: "Comment").
std::string ActionScopeCaption(const TActionListRec& model, int typeIndex);
// The five cells of an action row.
TStrArray ActionRowCells(const TActionListRec& model, int typeIndex, std::string_view scope,
                         std::string_view param1, std::string_view param2,
                         std::string_view options);

void ActionListTextToListView(TActionRows& rows, TActionListRec* model, std::string_view text,
                              bool replaceAll);
void ActionListViewToText(const TActionRows& rows, const TActionListRec* model,
                          bool onlySelected, std::string& text);
bool ListViewHasSwappableActions(const TActionRows& rows, const TActionListRec* model);
int SwapActionParameters(TActionRows& rows, const TActionListRec* model);
struct TActionRowOptionStates {
  std::uint32_t CanAdd = 0;     // bits 0-3 are read
  std::uint32_t CanRemove = 0;  // letter options present
};
TActionRowOptionStates GetActionRowOptionStates(const TActionRows& rows,
                                                const TActionListRec* model, bool onlyMissing);
void AddActionRowOption(TActionRows& rows, const TActionListRec* model, std::int32_t optionType);
void RemoveActionRowOption(TActionRows& rows, const TActionListRec* model,
                           std::int32_t optionType);
// Writes the row with the given ID (appending it when missing, or with
// id -1 a new row with the next free ID); the row's index.
int PutActionRowCells(TActionRows& rows, std::int32_t id, std::int32_t typeIndex,
                      const TStrArray& cells);

}  // namespace qb
