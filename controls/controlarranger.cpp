/*
 * Places widgets one after another from a cursor, left_ and top_, that moves past the last control
 * or row only when the next one is placed. lastHeight_ carries the height to step over, so zeroing
 * it makes the cursor itself the next place. Rows are placed from the widths the controls have at
 * that moment, so buttons are fitted to their captions first.
 */
#include "controls/controlarranger.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

#include "controls/controlhelpers.h"
#include "controls/fontmeasurer.h"

namespace qb {

// ownMeasurer_ is declared before measurer_ and so is filled first; with the two fields swapped,
// get() would run on a pointer not yet constructed.
TControlArranger::TControlArranger()
    : ownMeasurer_(std::make_unique<FontMeasurer>(QApplication::font(), MeasuringDevice())),
      measurer_(ownMeasurer_.get()) {}

TControlArranger::TControlArranger(const TextMeasurer& measurer) : measurer_(&measurer) {}

TControlArranger::~TControlArranger() = default;

void TControlArranger::SetPosition(int left, int top) {
  left_ = left;
  top_ = top;
  lastWidth_ = lastHeight_ = 0;
}

void TControlArranger::SetStartPosition(int left, int top) {
  startLeft_ = left;
  startTop_ = top;
  lastWidth_ = lastHeight_ = 0;
}

void TControlArranger::ResetPosition() { SetPosition(startLeft_, startTop_); }

void TControlArranger::ResetLeft() {
  left_ = startLeft_;
  lastWidth_ = 0;
}

// With top 10, last height 25 and spacing 7 the new top is 42. A last height of 0 adds no spacing
// either, so the first control after SetPosition lands exactly on its top.
void TControlArranger::Advance() {
  if (lastHeight_ > 0) top_ += lastHeight_ + verticalSpacing_;
}

void TControlArranger::PlaceControl(QWidget* control) {
  Advance();
  control->move(left_, top_);
  lastWidth_ = control->width();
  lastHeight_ = control->height();
}

void TControlArranger::PlaceControlAt(QWidget* control, int left, int top) {
  control->move(left, top);
  lastWidth_ = control->width();
  lastHeight_ = control->height();
}

void TControlArranger::PlaceControls(std::initializer_list<QWidget*> controls) {
  for (QWidget* c : controls)
    if (c) PlaceControl(c);
}

void TControlArranger::PlaceButton(QWidget* control) {
  FitButtonWidth(control);
  PlaceControl(control);
}

void TControlArranger::FitButtonWidth(QWidget* control) {
  FitControlWidthToText(control, *measurer_, minButtonWidth_, buttonPadding_);
}

void TControlArranger::PlaceRowAt(std::initializer_list<QWidget*> controls) {
  const int h = GetMaxHeight(controls);
  int x = left_;
  for (QWidget* c : controls) {
    if (!c) continue;
    // In a row 25 high at top 40, a control 21 high goes to 40 + (25 - 21) / 2 = 42.
    c->move(x, top_ + (h - c->height()) / 2);
    x += c->width() + horizontalSpacing_;
  }
  lastHeight_ = h;
  lastWidth_ = x;
}

void TControlArranger::PlaceRow(std::initializer_list<QWidget*> controls) {
  Advance();
  PlaceRowAt(controls);
}

void TControlArranger::PlaceButtonRow(std::initializer_list<QWidget*> controls) {
  for (QWidget* c : controls)
    if (c) FitButtonWidth(c);
  PlaceRow(controls);
}

void TControlArranger::PlaceControlRight(QWidget* control) {
  // After SetPosition or ResetLeft the last width is 0, and the control goes to the cursor itself.
  if (lastWidth_ > 0) left_ += lastWidth_ + horizontalSpacing_;
  control->move(left_, top_);
  lastWidth_ = control->width();
  lastHeight_ = control->height();
}

void TControlArranger::PlaceRowRight(std::initializer_list<QWidget*> controls) {
  if (lastWidth_ > 0) left_ += lastWidth_ + horizontalSpacing_;
  PlaceRowAt(controls);
}

void TControlArranger::LineUpButtons(std::initializer_list<QWidget*> controls) {
  QWidget* previous = nullptr;
  for (QWidget* c : controls) {
    if (!c) continue;
    // Fitted before the next one is moved, since that position uses this width.
    FitButtonWidth(c);
    if (previous) c->move(previous->x() + previous->width() + horizontalSpacing_, c->y());
    previous = c;
  }
}

void TControlArranger::StretchControl(QWidget* control, bool withMargin) {
  QWidget* parent = control->parentWidget();
  if (!parent) return;
  int width = parent->width();
  // Inside a scroll area the controls sit on its widget, whose visible part
  // is the viewport: a shown vertical bar takes its room.
  QAbstractScrollArea* area = qobject_cast<QAbstractScrollArea*>(parent);
  // A page's parent is the viewport and the viewport's parent the scroll area, hence two steps up.
  // Without a grandparent the cast gives null and the parent's own width stays in use.
  if (!area && parent->parentWidget()) area = qobject_cast<QScrollArea*>(parent->parentWidget()->parentWidget());
  if (area) width = std::min(area->viewport()->width(), area->width());
  if (withMargin) {
    // A width of 400 and a left of 10 give 380.
    control->setGeometry(left_, control->y(), width - 2 * left_, control->height());
  } else {
    control->setGeometry(0, control->y(), width, control->height());
  }
}

}  // namespace qb
