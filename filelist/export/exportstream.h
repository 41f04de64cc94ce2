// The one way every output of the list is written: a sink gets the export
// columns, then the list's rows one at a time (cell texts computed for that
// row only), then the end. No table of the whole list and no text of the
// whole output is held by the stream; a sink holds what its format needs.
// Sinks: TXT, CSV/TSV, DIF (filelist/export/textexport.cpp), HTML
// (filelist/export/htmlexport.cpp), and the table layout XLSX, ODS and DIF files,
// the sheet preview, images, print and the picture preview are made from
// (filelist/export/savespreadsheet.cpp, filelist/qt/imageprint.cpp). The text
// previews write their lines a block of rows at a time through the same
// stream (filelist/export/textlines.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/basic.h"
#include "core/numbers.h"
#include "filelist/exportoptions.h"
#include "filelist/export/exportcolumns.h"

namespace qb {

class TFileListModel;

// What a sink learns before the first row.
struct TExportBegin {
  const TFileListModel* List = nullptr;
  TFileListViewExportColumnFormatInfoArray Columns;  // caption and alignment per column
  bool Grouped = false;
  std::int64_t ItemCount = 0;
  std::int64_t GroupCount = 0;  // 0 for an ungrouped list
  // Rows of the groups in group order (ungrouped: the item count); a sink
  // laying out a table counts its rows from these.
  const TFileListViewExportGroupArray* Groups = nullptr;
};

// What a sink is told before the rows of list: groups in group order
// when grouped (nullptr: ungrouped).
TExportBegin MakeExportBegin(const TFileListModel& list,
                             const TFileListViewExportGroupArray* groups);

// One row of the stream: an item's export cells and, where asked for, the
// link target of each cell ("" for none).
struct TExportRow {
  const TStrArray& Cells;
  const TStrArray* Links;  // nullptr unless the sink asked for links
  std::int32_t Item;       // index into the list
};

class TExportSink {
 public:
  virtual ~TExportSink() = default;

  // 2: the rows come twice, first to Measure (widths that must stand before
  // the first row: aligned text, spreadsheet columns), then to Row.
  virtual int Passes() const { return 1; }
  // The full path of the item in the name columns' links.
  virtual bool WantsNameLinks() const { return false; }
  // Rows between two progress reports: a sink that draws takes longer a row.
  virtual std::int64_t ProgressStep() const { return 1000; }
  // Rows the writing pass hands to Row, -1 for all: a preview shows the
  // output with the rows after these left out. The measuring pass still
  // sees every row, so the rows shown are laid out as in the whole output.
  virtual std::int64_t RowLimit() const { return -1; }

  // The measuring pass (Passes() == 2): the same sequence of groups and
  // rows as the writing pass.
  virtual void MeasureGroup(const TFileListViewExportGroup&) {}
  virtual void Measure(const TExportRow&) {}

  virtual void Begin(const TExportBegin& begin) = 0;
  // Grouped lists: each group's rows come between its start and its end;
  // group totals (no rows) are set in group.
  virtual void GroupStart(const TFileListViewExportGroup&) {}
  virtual void Row(const TExportRow& row) = 0;
  virtual void GroupEnd(const TFileListViewExportGroup&) {}
  // After the last row. False when the sink failed (its own reason).
  virtual bool Finish() = 0;
};

// The export text of item index for a column type: the column's value
// (filelist/columnvalues.h) under ExportTextOptions. groupText: the form of
// a group text (the name without its last extension, whatever the name
// options say; the plural category name). Custom columns and items without
// the column's information give "".
std::string GetExportCellText(const TFileListModel& list, std::int32_t index,
                              TFileListViewColumnType columnType, bool groupText = false,
                              const FormatSettings& fs = SystemFormatSettings());

// The group text of an item: the grouping columns' parts joined with " > ".
std::string GetGroupText(const TFileListModel& list, std::int32_t index,
                         const FormatSettings& fs = SystemFormatSettings());

// The export cells of item into row (sized to the export columns); with
// links, the item's path in the name columns. What StreamExport hands a
// sink for that item.
void FillExportRow(const TFileListModel& list, std::size_t item, TStrArray& row, TStrArray* links,
                   const FormatSettings& fs);

// The groups in GroupOrder (0 ascending, 1 descending, else first
// occurrence; texts equal but for case stay apart, in the order of first
// occurrence) with their item indexes and totals.
TFileListViewExportGroupArray PlanExportGroups(const TFileListModel& list,
                                               const FormatSettings& fs = SystemFormatSettings());

// The stream's rows in output order: the groups when grouping is on with a
// grouping column, else the items in list order.
struct TExportPlan {
  bool Grouped = false;
  std::size_t Items = 0;
  TFileListViewExportGroupArray Groups;
};
TExportPlan PlanExport(const TFileListModel& list,
                       const FormatSettings& fs = SystemFormatSettings());

// A place among the stream's rows: before row Row of group Group (an
// ungrouped list: before item Row, group 0).
struct TExportPlace {
  std::int32_t Group = 0;
  std::int32_t Row = 0;
};

// The rows of a stream written in pieces (filelist/export/textlines.h), all
// walked in the order of one plan, which the caller keeps.
struct TExportRange {
  const TExportPlan* Plan = nullptr;  // nullptr: planned by the stream
  // False: the whole stream (both passes, Begin, Finish), At told of each
  // row's place in the writing pass before its group starts or it is
  // written. True: only the writing pass over From up to To (not included)
  // again, into a sink that has seen the whole stream; no Begin, no
  // progress, Finish when the range runs to the end.
  bool Again = false;
  TExportPlace From;
  std::optional<TExportPlace> To;  // none: to the end
  std::function<void(const TExportPlace&)> At;
};

// Feeds sink from list: the grouped form when grouping is on with a
// grouping column. progress sees (rows done, rows of all passes) every
// sink.ProgressStep() rows and at the end; false stops the stream: the sink then
// gets no Finish and StreamExport returns false. range: a part of the
// stream, or the whole told of its rows' places.
bool StreamExport(const TFileListModel& list, TExportSink& sink,
                  const TExportProgress& progress = {},
                  const FormatSettings& fs = SystemFormatSettings(),
                  const TExportRange* range = nullptr);

// Lays the stream out as the export table and hands each table row on:
// before the rows of an ungrouped list the caption row (withCaptions and
// ColumnHeaders); per group the empty row between groups, the group text
// row (GroupHeaders) and the caption row (GroupColumnHeaders and
// withGroupCaptions); one row per item. Links (when withLinks) have the
// rows' shape: the item's path in its name cells.
class TExportTableLayout : public TExportSink {
 public:
  TExportTableLayout(const TFileListModel& list, bool withCaptions, bool withGroupCaptions,
                     bool withLinks);

  // Set before the stream: a first pass hands every table row here.
  std::function<void(const TStrArray& cells)> OnMeasure;
  std::function<void(std::int64_t rows, std::size_t columns)> OnBegin;
  std::function<void(const TStrArray& cells, const TStrArray* links)> OnRow;
  std::function<bool()> OnFinish;

  // Rows between two progress reports.
  std::int64_t Step = 1000;
  // Table rows handed to OnRow, -1 for all (OnBegin still counts them
  // all); the stream stops after as many items.
  std::int64_t Limit = -1;

  int Passes() const override { return OnMeasure ? 2 : 1; }
  bool WantsNameLinks() const override { return withLinks_; }
  std::int64_t ProgressStep() const override { return Step; }
  std::int64_t RowLimit() const override { return Limit; }
  void MeasureGroup(const TFileListViewExportGroup& g) override;
  void Measure(const TExportRow& r) override { OnMeasure(r.Cells); }
  void Begin(const TExportBegin& b) override;
  void GroupStart(const TFileListViewExportGroup& g) override;
  void Row(const TExportRow& r) override;
  bool Finish() override { return OnFinish ? OnFinish() : true; }

 private:
  void Hand(const TStrArray& cells, const TStrArray* links);

  bool captions_, groupCaptions_, groupHeaders_, withLinks_;
  std::size_t columns_;
  TStrArray captionRow_, scratch_, noLinks_;
  std::int64_t groups_ = 0, handed_ = 0;
};

// Where a text export's bytes go: kept whole in Text, or handed to Consume
// in pieces of about a megabyte when it is set.
class TExportTextOut {
 public:
  std::string Text;
  std::function<void(std::string_view)> Consume;
  // The sinks' RowLimit (-1: every row).
  std::int64_t RowLimit = -1;
  // The reader takes Text a few rows at a time (filelist/export/textlines.h): no
  // room is made for the rest.
  bool TakenInPieces = false;

  // The rows to come (set at the start). A text kept whole gets its room
  // once, from its first rows: grown by doubling, a long text would hold
  // up to twice its size.
  void ExpectRows(std::int64_t rows) {
    expectedRows_ = RowLimit >= 0 && RowLimit < rows ? RowLimit : rows;
    rowsDone_ = 0;
    rowsStartBytes_ = Text.size();
  }
  // Hands the text on when enough has collected (call at row ends).
  void Check() {
    if (Consume) {
      if (Text.size() >= kChunkBytes) Flush();
      return;
    }
    if (TakenInPieces || ++rowsDone_ != kSampleRows || expectedRows_ < 4 * kSampleRows) return;
    const double perRow = static_cast<double>(Text.size() - rowsStartBytes_) / kSampleRows;
    const double rest = perRow * static_cast<double>(expectedRows_ - kSampleRows);
    Text.reserve(Text.size() + static_cast<std::size_t>(rest * 1.02) + 4096);
  }
  void Flush() {
    if (Consume && !Text.empty()) {
      Consume(Text);
      Text.clear();
    }
  }

 private:
  static constexpr std::size_t kChunkBytes = 1u << 20;
  static constexpr std::int64_t kSampleRows = 256;
  std::int64_t expectedRows_ = 0, rowsDone_ = 0;
  std::size_t rowsStartBytes_ = 0;
};

}  // namespace qb
