// A flow-layout cursor for pages and dialogs built in code: controls go one
// below the other or in rows with fixed spacings, buttons get a width fitted
// to their captions. Positions are in the parent's coordinates. The
// arranger places left to right only; a right-to-left page is mirrored by
// FlipControlForLanguage after placing.
#pragma once

#include <initializer_list>
#include <memory>

#include "controls/textmeasurer.h"

class QWidget;

namespace qb {

class TControlArranger {
 public:
  // Captions measured in the application font.
  TControlArranger();
  // Captions measured by measurer, which must outlive the arranger.
  explicit TControlArranger(const TextMeasurer& measurer);
  ~TControlArranger();
  TControlArranger(const TControlArranger&) = delete;
  TControlArranger& operator=(const TControlArranger&) = delete;

  // Cursor to (left, top); nothing placed yet.
  void SetPosition(int left, int top);
  // The place rows and resets return to; the cursor stays.
  void SetStartPosition(int left, int top);
  void ResetPosition();
  // Left back to the start left; the last height stays, so the next
  // PlaceControl goes below the current row.
  void ResetLeft();
  // Where the next PlaceControl would put its top.
  int GetNextTop() const { return top_ + lastHeight_ + verticalSpacing_; }

  // Below the last placed control (or at the cursor when none was).
  void PlaceControl(QWidget* control);
  // At (left, top); the cursor stays.
  void PlaceControlAt(QWidget* control, int left, int top);
  // PlaceControl for each control given, nulls skipped.
  void PlaceControls(std::initializer_list<QWidget*> controls);
  void PlaceButton(QWidget* control);
  // The width fitted to the caption: at least the minimum button width and
  // the caption plus the padding on both sides.
  void FitButtonWidth(QWidget* control);
  // Side by side below the last row, centred vertically on the tallest;
  // nulls skipped.
  void PlaceRow(std::initializer_list<QWidget*> controls);
  void PlaceButtonRow(std::initializer_list<QWidget*> controls);
  // Right of the last placed control, at the same top. Follow a run of these
  // with ResetLeft.
  void PlaceControlRight(QWidget* control);
  void PlaceRowRight(std::initializer_list<QWidget*> controls);
  // The cursor top grows by the section spacing, its half, its third.
  void AddSpacing() { top_ += sectionSpacing_; }
  void AddHalfSpacing() { top_ += sectionSpacing_ / 2; }
  void AddThirdSpacing() { top_ += sectionSpacing_ / 3; }
  // Widths fitted as buttons; the first keeps its left, each next one starts
  // the horizontal spacing right of the one before; tops stay.
  void LineUpButtons(std::initializer_list<QWidget*> controls);
  // As wide as the parent's inside (a scroll area's viewport), from the
  // cursor left less that margin on both sides, or from 0.
  void StretchControl(QWidget* control, bool withMargin);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int VerticalSpacing() const { return verticalSpacing_; }
  void SetVerticalSpacing(int px) { verticalSpacing_ = px; }
  int HorizontalSpacing() const { return horizontalSpacing_; }
  void SetHorizontalSpacing(int px) { horizontalSpacing_ = px; }
  int SectionSpacing() const { return sectionSpacing_; }
  void SetSectionSpacing(int px) { sectionSpacing_ = px; }
  int MinButtonWidth() const { return minButtonWidth_; }
  void SetMinButtonWidth(int px) { minButtonWidth_ = px; }
  int ButtonPadding() const { return buttonPadding_; }
  void SetButtonPadding(int px) { buttonPadding_ = px; }

 private:
  void Advance();  // below the last control or row, when there is one
  void PlaceRowAt(std::initializer_list<QWidget*> controls);

  std::unique_ptr<TextMeasurer> ownMeasurer_;
  const TextMeasurer* measurer_;
  int startLeft_ = 0;
  int startTop_ = 0;
  int left_ = 0;
  int top_ = 0;
  int verticalSpacing_ = 7;
  int horizontalSpacing_ = 7;
  int sectionSpacing_ = 18;
  int minButtonWidth_ = 75;
  int buttonPadding_ = 13;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
};

}  // namespace qb
