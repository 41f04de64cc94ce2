/*
 * Turns a list of options into check boxes in a grid and reads the checked ones back. Text lists
 * become option records first, then setting options deletes the old boxes, copies the records and
 * builds new boxes from them. The boxes hold the live state afterwards: reading back asks them,
 * while the checked flag in a record keeps its initial value.
 */
#include "controls/optionspanel.h"
#include "core/qtstrings.h"

#include <QCheckBox>
#include <QGridLayout>

#include <algorithm>

namespace qb {

namespace {
TStrArray SplitList(std::string_view text) { return SplitByChars(text, true, true, true, TCharSet{',', ';'}); }

}  // namespace

TOptionsPanel::TOptionsPanel(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(0);
  grid_->setVerticalSpacing(4);  // 2 above and 2 below each box
  setFocusPolicy(Qt::NoFocus);
  resize(300, 50);
}

void TOptionsPanel::SetOptionsAsText(std::string_view checked, std::string_view all) {
  const TStrArray on = SplitList(checked);
  TOptionsPanelOptions options;
  for (const std::string& part : SplitList(all)) {
    TOptionsPanelOption option;
    option.caption = part;
    option.id = part;
    option.checked = std::find(on.begin(), on.end(), part) != on.end();
    options.push_back(std::move(option));
  }
  SetOptions(options);
}

void TOptionsPanel::SetOptions(const TOptionsPanelOptions& options) {
  // The earlier boxes go: left in place they would stay clickable while the
  // read-back only looks at the new ones.
  for (TOptionsPanelOption& old : options_) delete old.control;
  options_ = options;
  // Copied records may carry pointers from an earlier build, even to the boxes just deleted;
  // clearing them keeps skipped kinds from pointing at a box.
  for (TOptionsPanelOption& option : options_) option.control = nullptr;
  Build();
}

void TOptionsPanel::Build() {
  // A grid layout keeps its column count when widgets go, so stretch left from a wider arrangement
  // would still claim space.
  for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
  const int n = static_cast<int>(options_.size());
  // At least 1 even for an empty list or a negative setting, as the cell is found by dividing by
  // it.
  const int columns = columns_ == 0 ? std::max(n, 1) : std::max(columns_, 1);
  for (int i = 0; i < n; ++i) {
    TOptionsPanelOption& option = options_[i];
    if (option.kind != 0) continue;  // the cell stays empty
    auto* box = new QCheckBox(ToQString(option.caption), this);
    // Set before the signal is connected, so building doesn't emit OnChange.
    box->setChecked(option.checked);
    if (fixedWidth_ > 0) box->setMinimumWidth(fixedWidth_);
    connect(box, &QCheckBox::toggled, this, &TOptionsPanel::OnChange);
    // Fills row by row: with 3 columns, option 5 lands in row 1, column 2.
    grid_->addWidget(box, i / columns, i % columns);
    option.control = box;
  }
  // Equal stretch shares the width evenly between the columns.
  if (fixedWidth_ == 0 && columns > 1)
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
}

TStrArray TOptionsPanel::GetCheckedOptions() const {
  TStrArray ids;
  for (const TOptionsPanelOption& option : options_)
    if (option.kind == 0 && option.control && option.control->isChecked()) ids.push_back(option.id);
  return ids;
}

std::string TOptionsPanel::GetCheckedOptionsAsText(std::string_view separator) const {
  return Implode(separator, GetCheckedOptions());
}

}  // namespace qb
