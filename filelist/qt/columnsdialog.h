// The columns dialog: every offered column of the list with its category,
// a check box for shown, the order changed by dragging rows; Reset loads
// the list's default set. Nothing reaches the list before OK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "filelist/filelistcolumns.h"

class QDialog;
class QWidget;

namespace qb {

class TFileListModel;
class TVirtualListView;

class TFileListViewColumnsDialog {
 public:
  explicit TFileListViewColumnsDialog(TFileListModel& list, QWidget* parent = nullptr);
  ~TFileListViewColumnsDialog();
  TFileListViewColumnsDialog(const TFileListViewColumnsDialog&) = delete;
  TFileListViewColumnsDialog& operator=(const TFileListViewColumnsDialog&) = delete;

  std::string StrOk = "OK", StrCancel = "Cancel", StrColumns = "Columns", StrColumn = "Column",
              StrCategory = "Category", StrReset = "Reset", StrResetToDefault = "Reset to Default";
  bool RightToLeft = false;

  // One row per entry: the info's caption, its category caption, shown.
  void SetRows(const TFileListViewColumnVisInfoArray& rows);
  // The rows as the list view shows them now.
  TFileListViewColumnVisInfoArray GetRows() const;
  // 1 OK, 2 Cancel.
  int Execute();
  // Builds the form without showing it (tests and the gallery).
  void Prepare();
  QDialog* Form() const { return form_.get(); }

 private:
  struct Row {
    std::int32_t InfoIndex;
    std::string Caption, Category;
    bool Shown;
  };
  void Build();
  void Refresh();

  TFileListModel& list_;
  QWidget* parent_;
  std::vector<Row> rows_;
  std::unique_ptr<QDialog> form_;
  TVirtualListView* view_ = nullptr;
};

// The list's columns command: the current order into the dialog, and after
// OK the header's widths kept and the rows applied as order and visible set.
// True after OK. headerWidths: the header's widths by position.
bool ShowColumnsDialog(TFileListModel& list, QWidget* parent, bool rightToLeft,
                       const std::vector<std::int32_t>& headerWidths);

}  // namespace qb
