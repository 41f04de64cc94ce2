// Listing the installed families: our font manager (loading, sorting, the
// visible list; classes are drawn only when a class switch needs them)
// against Qt's QFontComboBox created side by side, and the cost of drawing
// every family's classes once (what a class switch costs the first time).
// Prints milliseconds, ms per family and the ratio ours / Qt.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontComboBox>
#include <QFontDatabase>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "controls/fontmanager.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int families = static_cast<int>(QFontDatabase::families().size());
  std::vector<double> ours, qt, classify;
  int listed = 0;
  for (int round = 0; round < 5; ++round) {
    QElapsedTimer t;
    t.start();
    {
      qb::TFontManager m;
      m.LoadSystemFonts();
      listed = m.FontCountVisible();
    }
    ours.push_back(Ms(t));
    t.restart();
    { QFontComboBox box; }
    qt.push_back(Ms(t));
    t.restart();
    {
      qb::TFontManager m;
      m.LoadSystemFonts();
      m.SetShowWidthFixedFonts(false);
    }
    classify.push_back(Ms(t));
  }
  const double o = Median(ours), q = Median(qt), c = Median(classify);
  std::printf("families: %d (listed %d)\n", families, listed);
  std::printf("font manager %8.3f ms (%.4f ms/family)   QFontComboBox %8.3f ms (%.4f ms/family)   ratio %6.2f\n", o,
              o / families, q, q / families, o / q);
  std::printf("with every family classified %8.3f ms (%.4f ms/family)   ratio to QFontComboBox %6.2f\n", c,
              c / families, c / q);
  return 0;
}
