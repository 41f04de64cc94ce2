#include "controls/fontmeasurer.h"

#include <QImage>
#include <QString>

namespace qb {

QPaintDevice* MeasuringDevice() {
  static QImage img = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    i.setDotsPerMeterX(3780);  // 96 dpi
    i.setDotsPerMeterY(3780);
    return i;
  }();
  return &img;
}

FontMeasurer::FontMeasurer(const QFont& font, QPaintDevice* device)
    : metrics_(device ? QFontMetrics(font, device) : QFontMetrics(font)) {}

int FontMeasurer::TextWidth(std::string_view text) const {
  return metrics_.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// height() is ascent + descent, the same for every text of the font, which
// is what the text height of "Wg" stands for.
int FontMeasurer::TextHeight() const { return metrics_.height(); }

}  // namespace qb
