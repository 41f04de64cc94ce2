// What every controls test includes: the pinned application (gui_app.h), a
// fixture that makes it, a fixed-advance fake measurer for pure layout
// routines, and small helpers for driving and reading widgets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWheelEvent>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

#include "controls/textmeasurer.h"
#include "core/utf8.h"
#include "tests/support/gui_app.h"

namespace qb::test {

class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GuiApp(); }
};

// Every character (UTF-8 character, not byte) advances charWidth pixels;
// lines are height pixels high.
class FixedAdvanceMeasurer : public TextMeasurer {
 public:
  explicit FixedAdvanceMeasurer(int charWidth = 7, int height = 16) : charWidth_(charWidth), height_(height) {}
  int TextWidth(std::string_view text) const override {
    return charWidth_ * static_cast<int>(utf8::CountChars(text));
  }
  int TextHeight() const override { return height_; }

 private:
  int charWidth_;
  int height_;
};

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toStdString(); }

// The widget as it paints itself, at its current size, in 32-bit RGB.
inline QImage Render(QWidget& w) {
  return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Dark pixels (grey below 64) per row, top to bottom, for the rows that
// have any: the shape of drawn icons and lines.
inline std::vector<int> InkRows(const QImage& img) {
  std::vector<int> rows;
  for (int y = 0; y < img.height(); ++y) {
    int dark = 0;
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 64) ++dark;
    if (dark) rows.push_back(dark);
  }
  return rows;
}

// QTest has no wheel helper: one wheel event of angleDelta (0, deltaY) at pos.
inline void SendWheel(QWidget* w, int deltaY, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      QPoint pos = QPoint(5, 5)) {
  QWheelEvent ev(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, deltaY), Qt::NoButton, mods,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &ev);
}

}  // namespace qb::test
