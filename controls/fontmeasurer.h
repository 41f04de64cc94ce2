// The real TextMeasurer: QFontMetrics of a font on a paint device.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include "controls/textmeasurer.h"

class QPaintDevice;

namespace qb {

// A 1 x 1 bitmap of 96 dpi: fonts measure on it as on every bitmap the
// controls draw, without a window. GUI thread only.
QPaintDevice* MeasuringDevice();

class FontMeasurer : public TextMeasurer {
 public:
  // Metrics for the screen, or for device (a bitmap, a printer) when given;
  // the device must outlive the measurer.
  explicit FontMeasurer(const QFont& font, QPaintDevice* device = nullptr);
  int TextWidth(std::string_view text) const override;
  int TextHeight() const override;
  const QFontMetrics& metrics() const { return metrics_; }

 private:
  QFontMetrics metrics_;
};

}  // namespace qb
