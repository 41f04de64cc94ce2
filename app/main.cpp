#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "app/prog.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace {
// Bench only (bench/app_start_vs_qt): ends the program at its first paint.
class BenchFirstPaintQuit : public QObject {
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QObject::eventFilter(watched, event);
  }
};
}  // namespace

// Units first (the program's texts hook in before the first language load),
// then the application, the main window and the message loop.
int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Quillbox %s\n", QB_VERSION);
      return 0;
    }
  qb::InstallProgramTexts();
  qb::LoadLanguage(0);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillbox");
  qb::Tprog prog;
  prog.setWindowTitle("Quillbox");
  // Centred: without a window manager the window would sit at (0,0).
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    QSize size = prog.size().boundedTo(area.size());
    prog.resize(size);
    prog.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  qb::TStrArray paths;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) paths.push_back(args[i].toStdString());
  prog.show();
  QElapsedTimer adding;
  adding.start();
  prog.AddPaths(paths);
  BenchFirstPaintQuit benchQuit;
  if (qEnvironmentVariableIsSet("QB_BENCH_FIRST_PAINT")) {
    std::fprintf(stderr, "adding %lld ms\n", static_cast<long long>(adding.elapsed()));
    app.installEventFilter(&benchQuit);
  }
  return app.exec();
}
