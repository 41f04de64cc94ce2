// The HTML panel's markup pass against Qt's QTextLayout on the same text
// and width, side by side in alternating rounds: a 10,000-character run
// without a break opportunity (the pass measures the growing trial line per
// character) and a description-sized text of words. Prints milliseconds per
// layout and the ratio ours / Qt; a description must stay well under a
// frame (16 ms).
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/fontmeasurer.h"
#include "controls/htmllayout.h"

namespace {

constexpr int kWidth = 400;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double OursMs(const std::string& text, const QFont& font) {
  qb::FontMeasurer m(font, qb::MeasuringDevice());
  qb::HtmlSink sink;
  qb::HtmlRemembered rem;
  qb::HtmlLayoutParams p;
  p.width = kWidth;
  QElapsedTimer t;
  t.start();
  const auto r = qb::LayoutHtml(text, p, rem, m, sink);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (r.contentHeight <= 0) std::abort();
  return ms;
}

double QtMs(const std::string& text, const QFont& font) {
  QElapsedTimer t;
  t.start();
  QTextLayout layout(QString::fromStdString(text), font, qb::MeasuringDevice());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(kWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (y <= 0) std::abort();
  return ms;
}

void Compare(const char* name, const std::string& text, const QFont& font) {
  std::vector<double> ours, qt;
  for (int round = 0; round < 7; ++round) {
    ours.push_back(OursMs(text, font));
    qt.push_back(QtMs(text, font));
  }
  const double o = Median(ours), q = Median(qt);
  std::printf("%-28s ours %8.3f ms   QTextLayout %8.3f ms   ratio %6.2f\n", name, o, q, o / q);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QFont font(QStringLiteral("DejaVu Sans"), 9);
  std::string run;
  for (int i = 0; i < 10'000; ++i) run += static_cast<char>('a' + i % 26);
  std::string description;
  while (description.size() < 600) description += "Files and folders can be dragged onto the tool from any folder. ";
  Compare("10,000 characters, unbroken", run, font);
  Compare("description (600 chars)", description, font);
  return 0;
}
