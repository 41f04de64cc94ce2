/*
 * Builds a caption bar over a content page and opens or collapses that page. Clicks on the bar,
 * the icon, a linked menu entry and the check box all end in SetOpen, which stores the state,
 * updates margins, icon and page, and then notifies. Its early return for an unchanged state stops
 * the controls it updates from calling it in circles. Subclasses supply the caption widget in
 * their constructors and can follow later changes through OpenChanged.
 */
#include "controls/collapsiblepanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/buttonsedits.h"
#include "controls/imagecheckbox.h"
#include "controls/rawpanel.h"

namespace qb {

TCaptionBarSection::TCaptionBarSection(QWidget* parent)
    : QWidget(parent), bar_(new TRawPanel(this)), icon_(new TImageCheckBox(bar_)), tab_(new QWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addWidget(tab_, 1);
  bar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  barLayout_ = new QHBoxLayout(bar_);
  barLayout_->setSpacing(4);
  // The stretch goes in first; SetCaptionWidget later inserts at index 0, which gives caption,
  // stretch, icon and keeps the icon at the far end.
  barLayout_->addStretch(1);
  icon_->SetIconSize(10);
  icon_->SetAutoSize(true);
  // The icon toggles by itself; its press must not reach the bar as well.
  icon_->setAttribute(Qt::WA_NoMousePropagation);
  icon_->SetChecked(true);
  barLayout_->addWidget(icon_, 0, Qt::AlignVCenter);
  ApplySpacings();
  connect(bar_, &TRawPanel::OnClick, this, [this] { SetOpen(!open_); });
  connect(icon_, &TImageCheckBox::OnChange, this, [this] { SetOpen(icon_->Checked()); });
  resize(150, 100);
}

void TCaptionBarSection::SetCaptionWidget(QWidget* caption) {
  barLayout_->insertWidget(0, caption, 0, Qt::AlignVCenter);
}

void TCaptionBarSection::SetOpen(bool open) {
  if (open_ == open) return;
  // Stored before the rest, since ApplySpacings reads it and the icon's signal re-enters this
  // method; with the old value still in place that call would run the whole change again.
  open_ = open;
  ApplySpacings();
  icon_->SetChecked(open);  // its OnChange comes back here and stops above
  tab_->setVisible(open);
  if (autoSize_ && isVisible()) {
    // Drops the cached hint so that sizeHint() below counts the page only while it is shown.
    layout()->invalidate();
    layout()->activate();
    resize(width(), sizeHint().height());
  }
  emit OnChange();
  OpenChanged();
}

void TCaptionBarSection::SetAutoSize(bool on) {
  autoSize_ = on;
  setSizePolicy(QSizePolicy::Preferred, on ? QSizePolicy::Maximum : QSizePolicy::Preferred);
  // Before showing, an early activation would cache the empty page's size.
  if (on && isVisible()) {
    layout()->activate();
    resize(width(), sizeHint().height());
  }
}

int TCaptionBarSection::CurrentCaptionSpacingBottom() const {
  // Reads as (!open_ && shrinks) ? 0 : bottom_. With a bottom spacing of 6, a collapsed shrinking
  // panel gets 0, and opening it brings the 6 back.
  return !open_ && ShrinksWhenCollapsed() ? 0 : bottom_;
}

void TCaptionBarSection::ApplySpacings() {
  barLayout_->setContentsMargins(left_, top_, right_, CurrentCaptionSpacingBottom());
}

void TCaptionBarSection::SetCaptionBorderSpacingTop(int v) {
  top_ = v;
  ApplySpacings();
}
void TCaptionBarSection::SetCaptionBorderSpacingBottom(int v) {
  bottom_ = v;
  ApplySpacings();
}
void TCaptionBarSection::SetCaptionBorderSpacingLeft(int v) {
  left_ = v;
  ApplySpacings();
}
void TCaptionBarSection::SetCaptionBorderSpacingRight(int v) {
  right_ = v;
  ApplySpacings();
}

void TCaptionBarSection::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  emit OnClick();
}

TCollapsiblePanel::TCollapsiblePanel(QWidget* parent) : TCaptionBarSection(parent), label_(new QLabel(CaptionBar())) {
  // A press on the caption reaches the bar, which toggles.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  SetCaption("CollapsiblePanel");
  // bold_ starts true, so SetCaptionBold(true) would return early; the font is set directly here
  // to match.
  QFont font = label_->font();
  font.setBold(true);
  label_->setFont(font);
  SetCaptionWidget(label_);
}

std::string TCollapsiblePanel::Caption() const { return label_->text().toStdString(); }

void TCollapsiblePanel::SetCaption(std::string_view caption) {
  label_->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void TCollapsiblePanel::SetCaptionBold(bool bold) {
  if (bold_ == bold) return;
  bold_ = bold;
  QFont font = label_->font();
  font.setBold(bold);
  label_->setFont(font);
}

void TCollapsiblePanel::SetMenuItem(QAction* item) {
  if (menuItem_ == item) return;
  if (menuItem_) disconnect(menuItem_, nullptr, this, nullptr);
  menuItem_ = item;
  if (!item) return;
  item->setCheckable(true);
  item->setChecked(Open());
  // triggered fires on user action, not on setChecked, so the tick set in OpenChanged does not
  // toggle the panel again.
  connect(item, &QAction::triggered, this, [this] { SetOpen(!Open()); });
}

void TCollapsiblePanel::OpenChanged() {
  if (menuItem_) menuItem_->setChecked(Open());
}

TCheckPanel::TCheckPanel(QWidget* parent) : TCaptionBarSection(parent), box_(new TCheckBoxML(CaptionBar())) {
  box_->SetWordWrap(false);
  SetCaption("CheckPanel");
  SetCaptionWidget(box_);
  connect(box_, &QCheckBox::toggled, this, &TCheckPanel::BoxChanged);
}

std::string TCheckPanel::Caption() const { return box_->Caption(); }
void TCheckPanel::SetCaption(std::string_view caption) { box_->SetCaption(caption); }

void TCheckPanel::SetChecked(bool checked) {
  if (checked_ == checked) return;
  box_->setChecked(checked);  // toggled runs BoxChanged
}

void TCheckPanel::BoxChanged() {
  // Updated before SetOpen so that OnChange listeners called from there already read the new
  // Checked().
  checked_ = box_->isChecked();
  SetOpen(checked_);
  emit OnChange();
}

}  // namespace qb
