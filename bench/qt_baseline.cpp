// The outside anchor of the start-up benchmarks: a minimal Qt Widgets
// program (a main window with a list view) that ends once its event loop
// is idle after the first show.
#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QListView(&window));
  window.resize(800, 600);
  window.show();
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return app.exec();
}
