/*
 * Keeps the bar between two sides in place while the panel is resized. The place is held as side
 * A's pixels (position_), as the bar's fraction of the axis (relative_) and, for the fixed
 * behaviours, as the fixed side's pixels (fixedSize_). Until the first show the setters only
 * store; showEvent then sets ready_ and applies what was stored. From there each resize derives a
 * position from the behaviour, and a finished drag derives the stored values from the sides.
 */
#include "controls/splitterpanel.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/colors.h"
#include "controls/types.h"
#include "core/rounding.h"

namespace qb {

namespace {
constexpr int kSideMinimum = 50;
constexpr int kHandleSize = 5;

int Round(double v) { return ClampInt32(RoundHalfEven(v)); }

bool IsFixed(TSplitterPanelResizeBehavior b) { return b == rbFixedSideA || b == rbFixedSideB; }
}  // namespace

TSplitterPanelSide::TSplitterPanelSide(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kSideMinimum, kSideMinimum);
}

TStyleSplitter::TStyleSplitter(Qt::Orientation orientation, TSplitterPanel* panel)
    : QSplitterHandle(orientation, panel), panel_(panel) {}

void TStyleSplitter::SetStyle(TStyleSplitterStyle style) {
  if (style_ == style) return;
  style_ = style;
  update();
}

// Disabled as well as unpainted, so that a concealed bar can't be dragged; updateGeometry
// announces the changed size hint.
void TStyleSplitter::SetConcealed(bool on) {
  if (concealed_ == on) return;
  concealed_ = on;
  setEnabled(!on);
  updateGeometry();
}

QSize TStyleSplitter::sizeHint() const {
  // QSplitter reads the handle's room from its size hint.
  return concealed_ ? QSize(0, 0) : QSplitterHandle::sizeHint();
}

void TStyleSplitter::paintEvent(QPaintEvent* event) {
  if (concealed_) return;
  if (style_ == ssStyleDefault) {
    QSplitterHandle::paintEvent(event);
    return;
  }
  if (style_ == ssStyleNone) return;
  QPainter p(this);
  const QColor shadow = ToQColor(clBtnShadow, palette());
  // A vertical bar (sides beside each other) runs along y.
  const bool alongY = orientation() == Qt::Horizontal;
  if (style_ == ssStyleDots) {
    p.fillRect(rect(), palette().window());
    const QPoint centre(width() / 2, height() / 2);
    // Five dots, 3 pixels apart, around the middle: on a vertical bar 200 high they stand at y 94,
    // 97, 100, 103 and 106.
    for (int i = -2; i <= 2; ++i) {
      const QPoint dot = alongY ? QPoint(centre.x(), centre.y() + 3 * i) : QPoint(centre.x() + 3 * i, centre.y());
      p.fillRect(QRect(dot, QSize(1, 1)), shadow);
    }
  } else {
    p.fillRect(alongY ? QRect(0, 45, width(), 1) : QRect(45, 0, 1, height()), shadow);
  }
}

void TStyleSplitter::mousePressEvent(QMouseEvent* event) {
  // Set before Qt handles the press: UpdatePosition does nothing while it is set, so a resize
  // can't pull the bar from under the mouse.
  if (event->button() == Qt::LeftButton) panel_->dragged_ = true;
  QSplitterHandle::mousePressEvent(event);
}

void TStyleSplitter::mouseReleaseEvent(QMouseEvent* event) {
  QSplitterHandle::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && panel_->dragged_) panel_->HandleMoved();
}

TSplitterPanel::TSplitterPanel(QWidget* parent)
    : TSplitterPanel(parent, [](QWidget* owner) { return new TSplitterPanelSide(owner); }) {}

// makeSide runs twice, first for side A (index 0), then for side B.
TSplitterPanel::TSplitterPanel(QWidget* parent, const std::function<TSplitterPanelSide*(QWidget*)>& makeSide)
    : QSplitter(Qt::Horizontal, parent) {
  setHandleWidth(kHandleSize);
  setChildrenCollapsible(false);
  setOpaqueResize(true);
  for (auto*& side : sides_) {
    side = makeSide(this);
    addWidget(side);
  }
  resize(200, 200);
}

TSplitterPanelSide* TSplitterPanel::GetSide(int index) const {
  return index == 0 || index == 1 ? sides_[index] : nullptr;
}

QSplitterHandle* TSplitterPanel::createHandle() {
  auto* handle = new TStyleSplitter(orientation(), this);
  handle->SetStyle(style_);
  return handle;
}

int TSplitterPanel::AxisSize() const { return orientation() == Qt::Horizontal ? width() : height(); }

int TSplitterPanel::SideSize(int index) const {
  const QList<int> s = sizes();
  return index < s.size() ? s[index] : 0;
}

// Not a plain getter: once shown, it reads the sides and refreshes position_ and relative_ from
// them.
int TSplitterPanel::SplitterPosition() {
  if (ready_) {
    position_ = SideSize(0);
    RecomputeRelative();
  }
  return position_;
}

void TSplitterPanel::SetSplitterPosition(int value) {
  if (value < 0) value = 0;
  if (value == position_) return;
  position_ = value;
  if (ready_) ApplyPosition(value, true, true);
}

// Gives side A the position and side B the rest: 80 in a panel of 200 with a bar of 5 makes 80 and
// 115. autoPositioning_ is off meanwhile, so a resize event coming in between doesn't start
// UpdatePosition. A position at or beyond either end moves nothing, but the stored values are
// still recomputed.
bool TSplitterPanel::ApplyPosition(int position, bool recomputeRelative, bool recomputeFixed) {
  if (!ready_) return false;
  autoPositioning_ = false;
  const int size = AxisSize();
  if (position > 0 && position < size) setSizes({position, std::max(0, size - HandleSize() - position)});
  if (recomputeRelative || IsFixed(behavior_)) RecomputeRelative();
  if (recomputeFixed) RecomputeFixedSize();
  autoPositioning_ = true;
  return true;
}

void TSplitterPanel::RecomputeRelative() {
  const int size = AxisSize();
  const int a = SideSize(0);
  // The fraction points to the bar's middle: side A of 80 with a bar of 5 in 200 gives (80 + 2) /
  // 200 = 0.41, and UpdatePosition gets back 0.41 * 200 - 2 = 80. With side A at 0 the last
  // fraction stays.
  if (size > 0 && a > 0) relative_ = static_cast<double>(a + HandleSize() / 2) / size;
}

void TSplitterPanel::RecomputeFixedSize() {
  if (behavior_ == rbFixedSideA) fixedSize_ = SideSize(0);
  if (behavior_ == rbFixedSideB) fixedSize_ = SideSize(1);
}

// Limits position to the sides' minimums, 50 to 150 in a panel of 200 with minimums of 50. False
// when the minimums leave no range; callers then don't move the bar.
bool TSplitterPanel::ClampPosition(int& position) const {
  const bool across = orientation() == Qt::Horizontal;
  const int minA = across ? sides_[0]->minimumWidth() : sides_[0]->minimumHeight();
  const int minB = across ? sides_[1]->minimumWidth() : sides_[1]->minimumHeight();
  const int top = AxisSize() - minB;
  position = std::min(std::max(position, minA), top);
  return minA < top;
}

void TSplitterPanel::UpdatePosition() {
  if (dragged_) return;
  // A negative fraction or fixed size means that none is known yet.
  if (behavior_ == rbProportional && relative_ < 0) return;
  if (IsFixed(behavior_) && fixedSize_ < 0) return;
  const int s = ready_ ? HandleSize() : kHandleSize;
  const int size = AxisSize();
  int position = 0;
  // In a panel of 300 with a bar of 5, rbMiddle gives 148, rbThirdOne 98, rbThirdTwo 198, and
  // rbFixedSideB with 80 gives 215.
  switch (behavior_) {
    case rbProportional: position = Round(relative_ * size - s / 2); break;
    case rbFixedSideA: position = fixedSize_; break;
    case rbFixedSideB: position = size - fixedSize_ - s; break;
    case rbMiddle: position = Round(size * 0.5 - s / 2); break;
    case rbThirdOne: position = Round(size / 3.0 - s / 2); break;
    case rbThirdTwo: position = Round(size / 3.0 * 2 - s / 2); break;
  }
  if (!ClampPosition(position)) return;
  // Qt has already spread the new size over the sides by its own rule, so
  // side A is compared too, not only the stored value.
  if (ready_ && (position != position_ || position != SideSize(0))) {
    position_ = position;
    // The fixed size isn't taken from the result, nor the fraction under rbProportional: a side
    // squeezed by a small panel gets its room back when the panel grows, and rounding doesn't add
    // up over many resizes.
    ApplyPosition(position, false, false);
  }
}

void TSplitterPanel::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  if (!ready_) return;
  // A fraction set before the first show under a fixed behaviour becomes pixels only here, where
  // the real size is known: 0.25 of a room of 200 fixes side A at 50 or side B at 150.
  if (pending_ > 0) {
    relative_ = pending_;
    const int room = AxisSize() - HandleSize();
    if (behavior_ == rbFixedSideA) fixedSize_ = Round(pending_ * room);
    if (behavior_ == rbFixedSideB) fixedSize_ = Round((1 - pending_) * room);
    pending_ = -1.0;
  }
  if (autoPositioning_) UpdatePosition();
}

void TSplitterPanel::showEvent(QShowEvent* event) {
  QSplitter::showEvent(event);
  if (ready_) return;
  // Must come before ApplyPosition, which refuses to work until it is set.
  ready_ = true;
  ApplyPosition(position_, false, false);
  // Read back, since Qt may have given side A another size than asked for.
  position_ = SideSize(0);
  if (relative_ < 0) RecomputeRelative();
  if (fixedSize_ < 0) RecomputeFixedSize();
  // Resizes before the first show were passed over, so one is replayed at the present size to use
  // up pending_ and apply the behaviour.
  QResizeEvent again(size(), size());
  resizeEvent(&again);
}

// Takes fractions from 0 up to but not including 1; the negated test turns NaN away too. Before
// the first show the value is stored, yet the result is false, as it is when the minimums leave no
// room.
bool TSplitterPanel::SetSplitterPositionRelative(double value) {
  if (!(value >= 0 && value < 1)) return false;
  relative_ = value;
  if (!ready_) {
    if (IsFixed(behavior_)) pending_ = value;
    return false;
  }
  autoPositioning_ = false;
  bool ok = false;
  int position = Round(value * AxisSize() - HandleSize() / 2);
  if (ClampPosition(position)) {
    if (position != position_ || position != SideSize(0)) {
      position_ = position;
      // Recomputes the fraction from the place reached: 0.1 of 200 asks for 18, the minimum makes
      // it 50, and relative_ becomes 0.26.
      ApplyPosition(position, true, true);
    }
    ok = true;
  }
  autoPositioning_ = true;
  return ok;
}

double TSplitterPanel::GetSplitterPositionRelative() const {
  const int size = AxisSize();
  // An empty panel has no fraction to give: keep what is known (or -1).
  if (!ready_ || size <= 0) return relative_;
  return static_cast<double>(SideSize(0) + HandleSize() / 2) / size;
}

// In ten-thousandths, so 2500 is a quarter; the getter gives -1 while no fraction is known.
bool TSplitterPanel::SetSplitterPositionRelativeInt(int value) {
  if (value < 0 || value > 9999) return false;
  return SetSplitterPositionRelative(value / 10000.0);
}

int TSplitterPanel::GetSplitterPositionRelativeInt() const {
  const double relative = GetSplitterPositionRelative();
  return relative < 0 ? -1 : Round(relative * 10000);
}

void TSplitterPanel::SetResizeBehavior(TSplitterPanelResizeBehavior behavior) {
  if (behavior_ == behavior) return;
  behavior_ = behavior;
  // Takes the fixed side's present size before UpdatePosition runs, so that switching to a fixed
  // behaviour leaves the bar where it is.
  if (ready_) RecomputeFixedSize();
  if (behavior == rbMiddle) relative_ = 0.5;
  if (behavior == rbThirdOne) relative_ = 1.0 / 3;
  if (behavior == rbThirdTwo) relative_ = 2.0 / 3;
  UpdatePosition();
}

void TSplitterPanel::SetSplitterOrientation(TSplitterPanelOrientation value) {
  if (value == SplitterOrientation()) return;
  // Read before the turn, while the sizes still belong to the old axis; side A then keeps its
  // pixel count along the new one where it fits.
  if (ready_) position_ = SideSize(0);
  setOrientation(value == soHorizontal ? Qt::Horizontal : Qt::Vertical);
  if (!ready_) return;
  ApplyPosition(position_, false, false);
  position_ = SideSize(0);
  if (relative_ < 0) RecomputeRelative();
  if (fixedSize_ < 0) RecomputeFixedSize();
}

void TSplitterPanel::SetSplitterStyle(TStyleSplitterStyle style) {
  style_ = style;
  // QSplitter makes a handle for each side and hides the first; handle 1 is the bar between them.
  if (auto* h = static_cast<TStyleSplitter*>(handle(1))) h->SetStyle(style);
}

// Ends a drag by storing the place reached; without this the next resize would put a proportional
// or fixed bar back where it was before.
void TSplitterPanel::HandleMoved() {
  RecomputeRelative();
  RecomputeFixedSize();
  dragged_ = false;
}

}  // namespace qb
