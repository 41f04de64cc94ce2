// A bare Qt window that does nothing, with the scheduler's slice as MODE
// sets it: "plain" (the default slice everywhere), "window" (the short
// slice for the window's thread alone) or "toolkit" (the program's way: the
// window's thread and the threads QApplication starts, among them the X
// connection's reader). Says its window id on standard output and waits in
// its event loop until killed (bench/window_slice_vs_plain pings it; "plain"
// is bench/app_gui_gap_bench's idle window).
//
// Usage: window_slice plain|window|toolkit
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <string>

#include "platform/scheduling.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "plain" && mode != "window" && mode != "toolkit") {
    std::fprintf(stderr, "usage: %s plain|window|toolkit\n", argv[0]);
    return 2;
  }
  if (mode != "plain") qb::AskShortSchedulerSlice();
  if (mode == "window") qb::PassShortSchedulerSliceNoFurther();
  QApplication app(argc, argv);
  if (mode == "toolkit") qb::PassShortSchedulerSliceNoFurther();
  QWidget w;
  w.resize(200, 100);
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return 1;
  std::printf("%llu\n", static_cast<unsigned long long>(w.winId()));
  std::fflush(stdout);
  return app.exec();
}
