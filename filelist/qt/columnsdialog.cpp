/*
 * Shows the list's columns in a modal window where they can be ticked and rearranged, and applies
 * the result to the list only after OK. The rows wait in rows_ until the window is first prepared;
 * from then on the view holds what the user changed. ShowColumnsDialog runs the whole sequence.
 * Captions must be set before Execute, because the buttons and column headers read them just once,
 * when the window is built.
 */
#include "filelist/qt/columnsdialog.h"
#include "core/qtstrings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/virtuallistview.h"
#include "filelist/filelistmodel.h"

namespace qb {

TFileListViewColumnsDialog::TFileListViewColumnsDialog(TFileListModel& list, QWidget* parent)
    : list_(list), parent_(parent) {}
TFileListViewColumnsDialog::~TFileListViewColumnsDialog() = default;

// Replaces all rows and skips those whose index lies outside the list's column infos. Works before
// the window exists and, for the reset button, while it is open.
void TFileListViewColumnsDialog::SetRows(const TFileListViewColumnVisInfoArray& rows) {
  rows_.clear();
  for (const TFileListViewColumnVisInfoRec& r : rows) {
    if (r.InfoIndex < 0 || static_cast<std::size_t>(r.InfoIndex) >= list_.ColumnInfos().size())
      continue;
    const TFileListViewColumnInfo& info =
        list_.ColumnInfos()[static_cast<std::size_t>(r.InfoIndex)];
    rows_.push_back({r.InfoIndex, info.Caption, list_.GetColumnCategoryCaption(info.ColumnType), r.Visible});
  }
  if (view_) Refresh();
}

// Once the view exists, its order and ticks count and rows_ may be out of date. The item ID is the
// column info index that Refresh stored there.
TFileListViewColumnVisInfoArray TFileListViewColumnsDialog::GetRows() const {
  TFileListViewColumnVisInfoArray out;
  if (!view_) {
    for (const Row& r : rows_) out.push_back({r.InfoIndex, r.Shown});
    return out;
  }
  for (int i = 0; i < view_->GetItemCount(); ++i) {
    const auto& item = view_->Data().Item(i);
    out.push_back({item.ID, item.Checked});
  }
  return out;
}

// Needs view_, so it may run only after Build. Ticks and moves made in the view are lost, as it is
// refilled from rows_.
void TFileListViewColumnsDialog::Refresh() {
  view_->BeginUpdate();
  view_->ClearItems();
  for (const Row& r : rows_) view_->AddItemTexts(r.Shown, r.InfoIndex, {r.Caption, r.Category});
  view_->EndUpdate();
}

// The layouts hand the widgets to the dialog as parent, so view_ is deleted with form_ and must
// not be deleted separately.
void TFileListViewColumnsDialog::Build() {
  form_ = std::make_unique<QDialog>(parent_);
  QDialog& f = *form_;
  f.resize(480, 430);
  f.setMinimumSize(350, 350);
  f.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
  auto* outer = new QVBoxLayout(&f);
  outer->setContentsMargins(10, 10, 10, 0);
  view_ = new TVirtualListView;
  view_->SetCheckboxes(true);
  view_->CheckboxViaRow = false;
  // GetRows returns just the rows present in the view, in their order, so deleting a row would
  // drop its column and sorting would overwrite the arrangement.
  view_->AllowDelKey = false;
  view_->AllowSortingColumnHeaders = false;
  view_->SetAllowItemRearranging(true);
  view_->AddColumn(vlvColCustomStr, 0, StrColumn, 190);
  view_->AddColumn(vlvColCustomStr, 1, StrCategory, 190);
  outer->addWidget(view_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 10, 6, 10);
  auto* reset = new QPushButton(ToQString(StrReset));
  reset->setToolTip(ToQString(StrResetToDefault));
  reset->setObjectName("reset");
  auto* ok = new QPushButton(ToQString(StrOk));
  // Execute looks the button up by this name, so the two must change together.
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = new QPushButton(ToQString(StrCancel));
  cancel->setObjectName("cancel");
  for (QPushButton* b : {reset, ok, cancel}) b->setMinimumWidth(75);  // longer captions (German) widen it
  buttons->addWidget(reset);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addSpacing(4);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &f, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &f, &QDialog::reject);
  // Reset only refills the rows; the list keeps its layout until OK, and Cancel still discards the
  // reset.
  QObject::connect(reset, &QPushButton::clicked, &f,
                   [this] { SetRows(list_.GetDefaultColumnLayout()); });
}

// Builds the window once and reuses it; each showing starts from the rows last set, not from what
// was ticked before.
void TFileListViewColumnsDialog::Prepare() {
  if (!form_) Build();
  form_->setWindowTitle(ToQString(StrColumns));
  // Left alone otherwise: a window flipped for its language stays flipped.
  if (RightToLeft) form_->setLayoutDirection(Qt::RightToLeft);
  Refresh();
}

// Returns 1 for OK and 2 for every other way of closing, such as Cancel or Escape.
int TFileListViewColumnsDialog::Execute() {
  Prepare();
  QPushButton* ok = form_->findChild<QPushButton*>("ok");
  ok->setFocus();
  return form_->exec() == QDialog::Accepted ? 1 : 2;
}

bool ShowColumnsDialog(TFileListModel& list, QWidget* parent, bool rightToLeft,
                       const std::vector<std::int32_t>& headerWidths) {
  TFileListViewColumnsDialog d(list, parent);
  const TFileListViewStrRes& t = list.StrRes();
  d.StrOk = t.StrOK;
  d.StrCancel = t.StrCancel;
  d.StrColumns = t.StrColumns;
  d.StrColumn = t.StrColumn;
  d.StrCategory = t.StrCategory;
  d.StrReset = t.StrReset;
  d.StrResetToDefault = t.StrResetToDefault;
  d.RightToLeft = rightToLeft;
  list.MarkVisibleColumns();
  // Hidden columns are listed too, unticked, in the list's current order.
  TFileListViewColumnVisInfoArray rows;
  for (std::int32_t i : list.ColumnOrder())
    if (i >= 0 && static_cast<std::size_t>(i) < list.ColumnInfos().size())
      rows.push_back({i, list.ColumnInfos()[static_cast<std::size_t>(i)].Visible});
  d.SetRows(rows);
  if (d.Execute() != 1) return false;
  // The widths passed in belong to the layout from before the dialog, so they are stored before
  // the new layout is applied.
  list.StoreColumnWidths(headerWidths);
  list.ApplyColumnLayout(true, true, d.GetRows());
  return true;
}

}  // namespace qb
