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

// QTest has no wheel helper: one wheel event of angleDelta (0, deltaY) at pos.
inline void SendWheel(QWidget* w, int deltaY, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      QPoint pos = QPoint(5, 5)) {
  QWheelEvent ev(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, deltaY), Qt::NoButton, mods,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &ev);
}

}  // namespace qb::test
