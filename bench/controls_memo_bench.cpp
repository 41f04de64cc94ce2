// TAdvancedMemo against a plain QPlainTextEdit: setPlainText of 100,000
// lines (about 10 MB) and the first paint, run side by side in alternating
// rounds. The ratio should stay near 1: the subclass adds no per-line cost.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/advancedmemo.h"

namespace {

// Each line comes to at most 102 characters: 7 for the padded number, 72 for the path, size and
// date with a three-digit report number, 23 for the rest. That makes 10.2 million for 100,000
// lines, so the reserved 10.3 million keeps the string from reallocating as it grows.
QString BigText() {
  QString text;
  text.reserve(10'300'000);
  for (int i = 0; i < 100'000; ++i) {
    text += QStringLiteral("%1;").arg(i, 6, 10, QLatin1Char('0'));
    text += QStringLiteral("/home/user/Documents/projects/report-%1.txt;1 048 576;2026-12-12 19:14;").arg(i % 977);
    text += QStringLiteral("text/plain;UTF-8;LF;ok\n");
  }
  return text;
}

double Milliseconds(QPlainTextEdit& edit, const QString& text) {
  edit.resize(800, 600);
  edit.show();
  // The window's creation and its first, empty paint are over before the timer starts.
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  edit.setPlainText(text);
  edit.repaint();
  // Takes in the events that the new text has posted, so work put off to the event loop counts
  // too.
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QString text = BigText();
  std::vector<double> plain, ours;
  for (int round = 0; round < 5; ++round) {
    {
      // A fresh widget in each round; it is destroyed at the end of its block, after the time was
      // taken.
      QPlainTextEdit edit;
      plain.push_back(Milliseconds(edit, text));
    }
    {
      qb::TAdvancedMemo memo;
      ours.push_back(Milliseconds(memo, text));
    }
  }
  const double p = Median(plain), o = Median(ours);
  std::printf("setPlainText, %lld characters, 100000 lines (median of 5)\n", static_cast<long long>(text.size()));
  std::printf("  QPlainTextEdit  %9.1f ms\n", p);
  std::printf("  TAdvancedMemo   %9.1f ms\n", o);
  std::printf("  ratio           %9.2fx\n", o / p);
  return 0;
}
