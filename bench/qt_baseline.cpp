// The outside anchor of the start-up benchmarks: a minimal Qt Widgets
// program (a main window with a list view) that ends once its event loop
// is idle after the first show. Folders given on the command line are
// walked into a QStringListModel that the list view shows. With
// QB_BENCH_FIRST_PAINT set it ends at its first paint instead and prints
// the milliseconds the adding took ("adding N ms" on stderr).
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <QStringListModel>
#include <QTimer>

#include <cstdio>

namespace {

class FirstPaintQuit : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  const bool firstPaint = qEnvironmentVariableIsSet("QB_BENCH_FIRST_PAINT");
  QApplication app(argc, argv);
  QMainWindow window;
  auto* view = new QListView(&window);
  window.setCentralWidget(view);
  window.resize(800, 600);
  auto* model = new QStringListModel(&window);
  view->setModel(model);
  window.show();
  QElapsedTimer adding;
  adding.start();
  QStringList paths;
  for (const QString& folder : QApplication::arguments().mid(1)) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) paths.append(it.next());
  }
  model->setStringList(paths);
  FirstPaintQuit quitter;
  if (firstPaint) {
    std::fprintf(stderr, "adding %lld ms\n", static_cast<long long>(adding.elapsed()));
    app.installEventFilter(&quitter);
  } else {
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
  }
  return app.exec();
}
