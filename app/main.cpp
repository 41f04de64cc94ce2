#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstring>

#include "app/prog.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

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
  prog.AddPaths(paths);
  return app.exec();
}
