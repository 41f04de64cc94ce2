/*
 * Runs a splitter whose two sides shrink to caption bars. Clicks on the bar or icon and triggers
 * of the menu entry end in the side's SetOpen, which hands over to the panel's SetSideOpen; that
 * method alone decides on vetoes, the other side, orientation and handle. The new state then flows
 * back: open_ and autoSize_ are set, ShowOpenState updates the widgets, UpdateMinSize turns the
 * flags into size limits, and Relayout reads those limits, so this order must hold. remembered_
 * carries the handle's fraction across a collapse and is negative while there is none. Panels
 * nested in a side's tab also steer the panel around them.
 */
#include "controls/collapsiblesplitterpanel.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/imagecheckbox.h"
#include "controls/rawpanel.h"
#include "controls/types.h"
#include "core/rounding.h"

namespace qb {

namespace {
// The caption bar's height comes on top of this for an open side, see UpdateMinSize.
constexpr int kTabMinimum = 50;
}  // namespace

TCollapsibleSplitterPanelSideTab::TCollapsibleSplitterPanelSideTab(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kTabMinimum, kTabMinimum);
}

// bar_ is the parent of label_ and icon_, so it has to stay declared before them: members are
// initialised in declaration order.
TCollapsibleSplitterPanelSide::TCollapsibleSplitterPanelSide(QWidget* parent)
    : TSplitterPanelSide(parent),
      bar_(new TRawPanel(this)),
      label_(new QLabel(bar_)),
      icon_(new TImageCheckBox(bar_)),
      tab_(new TCollapsibleSplitterPanelSideTab(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addWidget(tab_, 1);
  // The bar keeps its hinted height and the tab, with its stretch of 1, takes the rest.
  bar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Mirrored by itself in right-to-left mode: icon left, caption right.
  barLayout_ = new QHBoxLayout(bar_);
  barLayout_->setSpacing(4);
  barLayout_->addWidget(label_, 0, Qt::AlignVCenter);
  barLayout_->addStretch(1);
  barLayout_->addWidget(icon_, 0, Qt::AlignVCenter);
  // A press on the caption reaches the bar, which toggles.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  SetCaption("Caption");
  QFont font = label_->font();
  font.setBold(true);
  label_->setFont(font);
  icon_->SetIconSize(10);
  icon_->SetAutoSize(true);
  // A press on the icon must not travel on to the bar, whose click handler would toggle the side a
  // second time.
  icon_->setAttribute(Qt::WA_NoMousePropagation);
  // Set before OnChange is connected, so the initial state does not run through SetOpen.
  icon_->SetChecked(true);
  ApplySpacings();
  connect(bar_, &TRawPanel::OnClick, this, [this] { SetOpen(!open_); });
  connect(icon_, &TImageCheckBox::OnChange, this, [this] {
    SetOpen(icon_->Checked());
    // A refused change leaves the icon showing the real state.
    if (icon_->Checked() != open_) icon_->SetChecked(open_);
  });
}

TCollapsibleSplitterPanel* TCollapsibleSplitterPanelSide::Panel() const {
  return qobject_cast<TCollapsibleSplitterPanel*>(parentWidget());
}

// Only forwards the wish; open_ is written by the panel. index_ is -1 until the panel's
// constructor numbers its sides, and until then calls do nothing.
void TCollapsibleSplitterPanelSide::SetOpen(bool open) {
  if (open == open_ || index_ < 0) return;
  if (TCollapsibleSplitterPanel* panel = Panel()) panel->SetSideOpen(index_, open);
}

std::string TCollapsibleSplitterPanelSide::Caption() const { return label_->text().toStdString(); }

void TCollapsibleSplitterPanelSide::SetCaption(std::string_view caption) {
  label_->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void TCollapsibleSplitterPanelSide::SetCaptionBold(bool bold) {
  if (bold_ == bold) return;
  bold_ = bold;
  QFont font = label_->font();
  font.setBold(bold);
  label_->setFont(font);
}

void TCollapsibleSplitterPanelSide::SetShowTopBar(bool show) {
  if (showTopBar_ == show) return;
  showTopBar_ = show;
  bar_->setVisible(show);
  // The bar's height counts as 0 when hidden, so the size limits change with it.
  if (TCollapsibleSplitterPanel* panel = Panel()) UpdateMinSize(panel->Stacked());
}

// Top and bottom go through the panel because the values in use can depend on the state of both
// sides; left and right apply directly.
void TCollapsibleSplitterPanelSide::SetCaptionBorderSpacingTop(int v) {
  top_ = v;
  if (TCollapsibleSplitterPanel* panel = Panel()) panel->ShowSpacings();
}
void TCollapsibleSplitterPanelSide::SetCaptionBorderSpacingBottom(int v) {
  bottom_ = v;
  if (TCollapsibleSplitterPanel* panel = Panel()) panel->ShowSpacings();
}
void TCollapsibleSplitterPanelSide::SetCaptionBorderSpacingLeft(int v) {
  left_ = v;
  ApplySpacings();
}
void TCollapsibleSplitterPanelSide::SetCaptionBorderSpacingRight(int v) {
  right_ = v;
  ApplySpacings();
}

void TCollapsibleSplitterPanelSide::SetCurrentSpacings(int top, int bottom) {
  curTop_ = top;
  curBottom_ = bottom;
  ApplySpacings();
}

void TCollapsibleSplitterPanelSide::ApplySpacings() {
  barLayout_->setContentsMargins(left_, curTop_, right_, curBottom_);
}

void TCollapsibleSplitterPanelSide::SetMenuItem(QAction* item) {
  if (menuItem_ == item) return;
  // Drops only the connections from the old entry to this side; other receivers of that action
  // keep theirs.
  if (menuItem_) disconnect(menuItem_, nullptr, this, nullptr);
  menuItem_ = item;
  if (!item) return;
  item->setCheckable(true);
  item->setChecked(open_);
  // A checkable action has already flipped its own mark when triggered arrives. Writing open_ back
  // afterwards corrects the mark if the panel refused, and setChecked does not raise triggered
  // again.
  connect(item, &QAction::triggered, this, [this] {
    SetOpen(!open_);
    menuItem_->setChecked(open_);
  });
}

// Copies open_ to the icon, the tab and the menu entry, so open_ must be set first.
void TCollapsibleSplitterPanelSide::ShowOpenState() {
  icon_->SetChecked(open_);  // its OnChange finds Open equal and stops
  tab_->setVisible(open_);
  if (menuItem_) menuItem_->setChecked(open_);
}

bool TCollapsibleSplitterPanelSide::event(QEvent* event) {
  const bool result = TSplitterPanelSide::event(event);
  // A font set later makes the bar taller: a shrunk side follows it.
  if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange) && (!open_ || autoSize_)) {
    if (TCollapsibleSplitterPanel* panel = Panel()) {
      // Only a changed height cap leads to a new layout, so a request that alters nothing ends
      // here.
      const int before = maximumHeight();
      UpdateMinSize(panel->Stacked());
      if (maximumHeight() != before) panel->Relayout();
    }
  }
  return result;
}

int TCollapsibleSplitterPanelSide::BarHeight() const {
  if (!showTopBar_) return 0;
  // Activating the layout first makes the hint include margins that were set a moment ago.
  bar_->layout()->activate();
  return bar_->sizeHint().height();
}

// Turns open_ and autoSize_ into size limits. With a bar of 20 and a tab minimum of 50, an open
// side needs at least 70 in height and has no cap; collapsed in a stacked panel, its minimum and
// maximum are both 20, which fixes it to the bar.
void TCollapsibleSplitterPanelSide::UpdateMinSize(bool stacked) {
  const int bar = BarHeight();
  if (open_ && !autoSize_) {
    setMinimumSize(tab_->minimumWidth(), tab_->minimumHeight() + bar);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return;
  }
  setMinimumSize(0, bar);
  // A shrunk side is capped along the panel's axis: to its bar when
  // collapsed, to its content when it sizes itself.
  if (stacked) {
    setMaximumSize(QWIDGETSIZE_MAX, open_ ? sizeHint().height() : bar);
  } else {
    setMaximumSize(open_ ? sizeHint().width() : QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

// The base class builds its sides through the given factory, which is why Side can cast without a
// check. The indexes set here are what make SetOpen work.
TCollapsibleSplitterPanel::TCollapsibleSplitterPanel(QWidget* parent)
    : TSplitterPanel(parent, [](QWidget* owner) { return new TCollapsibleSplitterPanelSide(owner); }) {
  for (int i = 0; i < 2; ++i) {
    Side(i)->index_ = i;
    Side(i)->UpdateMinSize(Stacked());
  }
}

TCollapsibleSplitterPanelSide* TCollapsibleSplitterPanel::Side(int i) const {
  return static_cast<TCollapsibleSplitterPanelSide*>(TSplitterPanel::GetSide(i));
}

TCollapsibleSplitterPanelSide* TCollapsibleSplitterPanel::GetSide(int index) const {
  return index == 0 || index == 1 ? Side(index) : nullptr;
}

int TCollapsibleSplitterPanel::GetOpenStateAsInt() const {
  const bool a = Side(0)->open_, b = Side(1)->open_;
  if (a && b) return 1;
  if (a) return 2;
  if (b) return 3;
  return 0;
}

void TCollapsibleSplitterPanel::SetOpenStateAsInt(int value) {
  TCollapsibleSplitterPanelSide* a = Side(0);
  TCollapsibleSplitterPanelSide* b = Side(1);
  switch (value) {
    // With openOther_ on, closing A opens B and closing B then opens A again, so this ends with
    // only A open unless a change is vetoed.
    case 0: a->SetOpen(false); b->SetOpen(false); break;
    case 1: a->SetOpen(true); b->SetOpen(true); break;
    case 2: b->SetOpen(false); a->SetOpen(true); break;
    case 3: a->SetOpen(false); b->SetOpen(true); break;
    default: break;
  }
}

// A remembered fraction of 0.25 gives 2500; without one the base class answers from the live
// position.
int TCollapsibleSplitterPanel::GetSplitterPositionRelativeInt() const {
  if (remembered_ > 0) return ClampInt32(RoundHalfEven(remembered_ * 10000));
  return TSplitterPanel::GetSplitterPositionRelativeInt();
}

// Finds the side this panel is nested in. It must be a direct child of that side's tab, otherwise
// the result is null and the panel acts as standing alone.
TCollapsibleSplitterPanelSide* TCollapsibleSplitterPanel::OuterSide() const {
  auto* tab = qobject_cast<TCollapsibleSplitterPanelSideTab*>(parentWidget());
  return tab ? qobject_cast<TCollapsibleSplitterPanelSide*>(tab->parentWidget()) : nullptr;
}

// The flag drops calls that come back in while a change is running, for example through the icon's
// OnChange. An equal state is filtered by SetOpen, not here.
void TCollapsibleSplitterPanel::SetSideOpen(int sideIndex, bool open) {
  if (changingOpenState_ || (sideIndex != 0 && sideIndex != 1)) return;
  // Asked before anything is touched, so a veto leaves both sides as they were.
  if (canCollapse_) {
    bool can = true;
    canCollapse_(sideIndex, open, can);
    if (!can) return;
  }
  TCollapsibleSplitterPanelSide* side = Side(sideIndex);
  TCollapsibleSplitterPanelSide* other = Side(1 - sideIndex);
  if (!open && other->autoSize_) {
    // An inner panel about to size its side opens fully first.
    const auto inner = other->tab_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Applies only when the inner panel is the tab's sole direct child widget.
    if (inner.size() == 1) {
      if (auto* panel = qobject_cast<TCollapsibleSplitterPanel*>(inner.front())) {
        panel->Side(0)->SetOpen(true);
        panel->Side(1)->SetOpen(true);
      }
    }
  }
  // The flags set below replace the automatic sizing. If both sides are open, this also gives back
  // the remembered fraction, which is then taken afresh for the collapse.
  if (autoSizeSide_ != cspNoSide) SetAutoSizeSide(cspNoSide);
  // The last open side of a nested panel is closing: the outer panel's other side is opened first,
  // so something there can take the freed room.
  if (!open && !openOther_ && !other->open_) {
    if (TCollapsibleSplitterPanelSide* outer = OuterSide()) {
      if (TCollapsibleSplitterPanel* outerPanel = outer->Panel()) outerPanel->Side(1 - outer->index_)->SetOpen(true);
    }
  }
  changingOpenState_ = true;
  // Must come before the sizes change. Closing the second side finds a value already stored and
  // keeps it, so the fraction still dates from when both were open.
  if (!open && remembered_ < 0) remembered_ = GetSplitterPositionRelative();
  side->open_ = open;
  ShowSide(side);
  bool forced = false;
  if (open) {
    side->SetAutoSize(false);
  } else {
    side->SetAutoSize(true);
    // The flags are set directly because SetOpen would be dropped by changingOpenState_.
    // canCollapse_ is therefore not asked about this side.
    if (openOther_) {
      other->SetAutoSize(false);
      other->open_ = true;
      ShowSide(other);
      forced = true;
    }
  }
  TCollapsibleSplitterPanelSide* a = Side(0);
  TCollapsibleSplitterPanelSide* b = Side(1);
  if (!Stacked()) {
    // cbhVertical stacks as soon as one side is collapsed, cbhHorizontal only while exactly one
    // is. switchedToStacked_ marks the change as the panel's own, so a panel stacked by its caller
    // is not turned back below.
    if ((cbh_ == cbhVertical && (!a->open_ || !b->open_)) || (cbh_ == cbhHorizontal && a->open_ != b->open_)) {
      SetSplitterOrientation(soVertical);
      switchedToStacked_ = true;
    }
    // Both sides lost AutoSize when they were collapsed side by side; the one still closed needs
    // it again to shrink. This reads the old flag, which is why it is cleared only afterwards.
    if (bothCollapsedSideBySide_ && open && !other->open_) other->SetAutoSize(true);
  }
  bothCollapsedSideBySide_ = false;
  if (switchedToStacked_ &&
      ((cbh_ == cbhVertical && a->open_ && b->open_) || (cbh_ == cbhHorizontal && a->open_ == b->open_))) {
    SetSplitterOrientation(soHorizontal);
    switchedToStacked_ = false;
    if (cbh_ == cbhHorizontal && !a->open_ && !b->open_) {
      // With AutoSize off on both, Relayout splits the width in halves instead of shrinking one
      // side.
      bothCollapsedSideBySide_ = true;
      a->SetAutoSize(false);
      b->SetAutoSize(false);
      if (cbcbs_ == cbcbsShrink) ShowSpacings();
    }
  }
  const bool bothOpen = a->open_ && b->open_;
  // The limits depend on the orientation chosen above and are read by Relayout below.
  a->UpdateMinSize(Stacked());
  b->UpdateMinSize(Stacked());
  if (auto* h = static_cast<TStyleSplitter*>(handle(1))) h->SetConcealed(!bothOpen);
  refresh();
  Relayout();
  TakePositionFromSide();
  // Both sides are open again, so ApplyPosition no longer refuses and the old fraction can return;
  // -1 marks it as used up.
  if (bothOpen && remembered_ > 0) {
    SetSplitterPositionRelative(remembered_);
    remembered_ = -1.0;
  }
  // Cleared before the outer panel and the signals, so a handler may open or close a side again.
  changingOpenState_ = false;
  if (!openOther_) {
    if (TCollapsibleSplitterPanelSide* outer = OuterSide()) {
      TCollapsibleSplitterPanel* outerPanel = outer->Panel();
      // With both sides closed, the outer panel shrinks the surrounding side to its content.
      // outerAutoSizeSet_ makes sure that only a request made from here is withdrawn later.
      if (outerPanel && !a->open_ && !b->open_) {
        outerPanel->SetAutoSizeSide(outer->index_ == 0 ? cspSideA : cspSideB);
        outerAutoSizeSet_ = true;
      } else if (outerPanel && outerAutoSizeSet_) {
        outerPanel->SetAutoSizeSide(cspNoSide);
        outerAutoSizeSet_ = false;
      }
    }
  }
  emit side->OnChange();
  if (forced) emit other->OnChange();
  emit OnChange();
}

void TCollapsibleSplitterPanel::ShowSide(TCollapsibleSplitterPanelSide* side) {
  side->ShowOpenState();
  ShowSpacings();
}

void TCollapsibleSplitterPanel::ShowSpacings() {
  TCollapsibleSplitterPanelSide* a = Side(0);
  TCollapsibleSplitterPanelSide* b = Side(1);
  if (cbcbs_ != cbcbsShrink) {
    a->SetCurrentSpacings(a->top_, a->bottom_);
    b->SetCurrentSpacings(b->top_, b->bottom_);
    return;
  }
  // Two captions next to each other have nothing below them to be kept apart from, so the bottom
  // spacing goes.
  if (bothCollapsedSideBySide_) {
    a->SetCurrentSpacings(a->top_, 0);
    b->SetCurrentSpacings(b->top_, 0);
    return;
  }
  // A collapsed side A shares its top spacing out around the gap between
  // the two captions.
  const int half = a->top_ / 2;
  a->SetCurrentSpacings(a->top_, a->open_ ? a->bottom_ : half);
  b->SetCurrentSpacings(a->open_ ? b->top_ : half, b->open_ ? b->bottom_ : 0);
}

// Hands out the sizes along the axis from the caps UpdateMinSize has set. If neither side sizes
// itself, the sizes stay as they are.
void TCollapsibleSplitterPanel::Relayout() {
  TCollapsibleSplitterPanelSide* a = Side(0);
  TCollapsibleSplitterPanelSide* b = Side(1);
  const int total = AxisSize();
  if (bothCollapsedSideBySide_) {
    // A width of 401 gives the first side 200 and the second the remainder of total.
    const int half = width() / 2;
    setSizes({half, std::max(0, total - half)});
    return;
  }
  auto cap = [this](TCollapsibleSplitterPanelSide* s) {
    return Stacked() ? s->maximumHeight() : s->maximumWidth();
  };
  if (a->autoSize_ && !b->autoSize_) {
    // With a total of 300 and a cap of 24, A gets 24 and B 276.
    const int size = std::min(cap(a), total);
    setSizes({size, std::max(0, total - size)});
  } else if (b->autoSize_ && !a->autoSize_) {
    const int size = std::min(cap(b), total);
    setSizes({std::max(0, total - size), size});
  } else if (a->autoSize_ && b->autoSize_) {
    setSizes({std::min(cap(a), total), std::min(cap(b), total)});
  }
}

void TCollapsibleSplitterPanel::SetAutoSizeSide(TCollapsibleSplitterPanelSideSelector value) {
  if (autoSizeSide_ == value) return;
  const TCollapsibleSplitterPanelSideSelector old = autoSizeSide_;
  autoSizeSide_ = value;
  changingAutoSizeSide_ = true;
  // Saved only when sizing starts from cspNoSide; moving from one side to the other keeps the
  // first fraction.
  if (old == cspNoSide && value != cspNoSide && remembered_ < 0) remembered_ = GetSplitterPositionRelative();
  TCollapsibleSplitterPanelSide* a = Side(0);
  TCollapsibleSplitterPanelSide* b = Side(1);
  a->SetAutoSize(value == cspSideA);
  b->SetAutoSize(value == cspSideB);
  if (auto* h = static_cast<TStyleSplitter*>(handle(1))) h->SetConcealed(value != cspNoSide);
  refresh();
  a->UpdateMinSize(Stacked());
  b->UpdateMinSize(Stacked());
  Relayout();
  changingAutoSizeSide_ = false;
  // With a side still collapsed the fraction stays stored, and SetSideOpen restores it once both
  // are open.
  if (value == cspNoSide && a->open_ && b->open_ && remembered_ > 0) {
    SetSplitterPositionRelative(remembered_);
    remembered_ = -1.0;
  }
}

// Refuses every position while a side is collapsed, which keeps the shrunk layout in place.
bool TCollapsibleSplitterPanel::ApplyPosition(int position, bool recomputeRelative, bool recomputeFixed) {
  if (!Side(0)->open_ || !Side(1)->open_) return false;
  return TSplitterPanel::ApplyPosition(position, recomputeRelative, recomputeFixed);
}

void TCollapsibleSplitterPanel::resizeEvent(QResizeEvent* event) {
  // The running change calls Relayout itself, so only the plain splitter handling is needed.
  if (changingOpenState_ || changingAutoSizeSide_) {
    QSplitter::resizeEvent(event);
    return;
  }
  if (bothCollapsedSideBySide_) {
    QSplitter::resizeEvent(event);
    Relayout();
    return;
  }
  auto* h = static_cast<TStyleSplitter*>(handle(1));
  // A concealed handle means a side is shrunk: its limits are renewed before the splitter spreads
  // the room, then Relayout sets the exact sizes.
  if (h && h->Concealed()) {
    // The bars' heights settle once their fonts are final.
    Side(0)->UpdateMinSize(Stacked());
    Side(1)->UpdateMinSize(Stacked());
    QSplitter::resizeEvent(event);
    Relayout();
    return;
  }
  TSplitterPanel::resizeEvent(event);
}

void TCollapsibleSplitterPanel::showEvent(QShowEvent* event) {
  // The bars know their height once polished.
  Side(0)->UpdateMinSize(Stacked());
  Side(1)->UpdateMinSize(Stacked());
  TSplitterPanel::showEvent(event);
}

}  // namespace qb
