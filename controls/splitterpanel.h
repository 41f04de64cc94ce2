// Two sides beside or above each other with a draggable handle between
// them that stays where the user expects when the panel is resized. The
// position is side A's size in pixels, or the handle's centre as a
// fraction of the panel (times 10000 for the settings file).
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

namespace qb {

enum TStyleSplitterStyle { ssStyleNone, ssStyleDots, ssStyleOrthLine, ssStyleDefault };
enum TSplitterPanelOrientation { soHorizontal, soVertical };
enum TSplitterPanelResizeBehavior {
  rbProportional,
  rbFixedSideA,
  rbFixedSideB,
  rbMiddle,
  rbThirdOne,
  rbThirdTwo,
};

// A side: at least 50 x 50, holds whatever the caller puts in it.
class TSplitterPanelSide : public QWidget {
  Q_OBJECT
 public:
  explicit TSplitterPanelSide(QWidget* parent = nullptr);
};

class TSplitterPanel;

// The handle between the sides; paints a grip by style and tells the panel
// when a drag starts and ends.
class TStyleSplitter : public QSplitterHandle {
  Q_OBJECT
 public:
  TStyleSplitter(Qt::Orientation orientation, TSplitterPanel* panel);
  TStyleSplitterStyle Style() const { return style_; }
  void SetStyle(TStyleSplitterStyle style);
  // A concealed handle takes no room and no drag (a collapsed side's panel).
  bool Concealed() const { return concealed_; }
  void SetConcealed(bool on);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TSplitterPanel* panel_;
  TStyleSplitterStyle style_ = ssStyleNone;
  bool concealed_ = false;
};

class TSplitterPanel : public QSplitter {
  Q_OBJECT
 public:
  // 200 x 200, side by side, 5-px handle, side A 98 px.
  explicit TSplitterPanel(QWidget* parent = nullptr);

  // Index 0 is side A (left or top), 1 side B; null otherwise.
  TSplitterPanelSide* GetSide(int index) const;

  // Side A's size along the splitting axis; -1 before the panel is laid out
  // when nothing was stored.
  int SplitterPosition();
  void SetSplitterPosition(int value);

  // The handle's centre as a fraction of the panel, [0, 1); -1 when
  // unknown. Setting refuses values outside [0, 1).
  bool SetSplitterPositionRelative(double value);
  double GetSplitterPositionRelative() const;
  // The fraction times 10000; -1 stands for unknown and must not be saved.
  bool SetSplitterPositionRelativeInt(int value);
  virtual int GetSplitterPositionRelativeInt() const;

  TSplitterPanelResizeBehavior ResizeBehavior() const { return behavior_; }
  void SetResizeBehavior(TSplitterPanelResizeBehavior behavior);
  TSplitterPanelOrientation SplitterOrientation() const { return orientation() == Qt::Horizontal ? soHorizontal : soVertical; }
  void SetSplitterOrientation(TSplitterPanelOrientation orientation);
  TStyleSplitterStyle SplitterStyle() const { return style_; }
  void SetSplitterStyle(TStyleSplitterStyle style);

 protected:
  // For panels with their own kind of side.
  TSplitterPanel(QWidget* parent, const std::function<TSplitterPanelSide*(QWidget*)>& makeSide);
  QSplitterHandle* createHandle() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  // The panel's and a side's size along the splitting axis.
  int AxisSize() const;
  int SideSize(int index) const;
  int HandleSize() const { return handleWidth(); }
  // False until the panel has its real geometry (first shown).
  bool Ready() const { return ready_; }
  virtual bool ApplyPosition(int position, bool recomputeRelative, bool recomputeFixed);
  // The stored position follows side A's present size.
  void TakePositionFromSide() { position_ = SideSize(0); }
  void RecomputeRelative();
  void RecomputeFixedSize();
  bool ClampPosition(int& position) const;
  void UpdatePosition();
  // The drag ends: the new place becomes the one later resizes keep.
  virtual void HandleMoved();

 private:
  friend class TStyleSplitter;
  TSplitterPanelSide* sides_[2] = {nullptr, nullptr};
  TStyleSplitterStyle style_ = ssStyleNone;
  int position_ = 98;
  double relative_ = -1.0;
  double pending_ = -1.0;
  TSplitterPanelResizeBehavior behavior_ = rbProportional;
  int fixedSize_ = -1;
  bool autoPositioning_ = true;
  bool dragged_ = false;
  bool ready_ = false;
};

}  // namespace qb
