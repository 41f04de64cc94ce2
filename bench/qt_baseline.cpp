// The outside anchor of the start-up benchmarks: the small Qt Widgets
// program a developer would write to list a disk. The folders given on the
// command line are walked with std::filesystem (regular files, no links
// followed) into a vector of entries; a QTreeView with uniform row heights
// shows name, folder and size through a minimal QAbstractTableModel whose
// data() formats the visible cells on demand.
//
// Without an argument it is the bare window (the empty start). It ends
// once its event loop is idle after the first show; with
// QB_BENCH_FIRST_PAINT set it ends at its first paint instead and prints
// the milliseconds the walk took ("adding N ms" on stderr).
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMainWindow>
#include <QTimer>
#include <QTreeView>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/bench_paint_mark.h"

namespace {

struct Entry {
  std::string path;
  std::uint32_t nameOffset = 0;
  std::int64_t size = 0;
};

class EntryModel : public QAbstractTableModel {
 public:
  explicit EntryModel(std::vector<Entry> entries, QObject* parent)
      : QAbstractTableModel(parent), entries_(std::move(entries)) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    const Entry& e = entries_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
      case 0: return QString::fromUtf8(e.path.data() + e.nameOffset,
                                       static_cast<qsizetype>(e.path.size() - e.nameOffset));
      case 1: return QString::fromUtf8(e.path.data(), static_cast<qsizetype>(e.nameOffset));
      default: return QString::number(e.size);
    }
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"Name", "Folder", "Size"};
    return QString::fromLatin1(names[section]);
  }

 private:
  std::vector<Entry> entries_;
};

class FirstPaintQuit : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      // As the program: the moment the first paint's turn ended and the CPU
      // time so far.
      QTimer::singleShot(0, qApp, [] {
        qb::SayPainted();
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

std::vector<Entry> Walk(const QStringList& folders) {
  std::vector<Entry> entries;
  for (const QString& folder : folders) {
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder.toStdString(),
                                                     std::filesystem::directory_options::skip_permission_denied, ec);
    for (const auto end = std::filesystem::recursive_directory_iterator(); !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      Entry e;
      e.path = it->path().string();
      e.nameOffset = static_cast<std::uint32_t>(e.path.rfind('/') + 1);
      e.size = static_cast<std::int64_t>(it->file_size(ec));
      entries.push_back(std::move(e));
    }
  }
  return entries;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool firstPaint = qEnvironmentVariableIsSet("QB_BENCH_FIRST_PAINT");
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(800, 600);
  QElapsedTimer adding;
  adding.start();
  const QStringList folders = QApplication::arguments().mid(1);
  if (!folders.isEmpty()) {
    auto* view = new QTreeView(&window);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setModel(new EntryModel(Walk(folders), view));
    window.setCentralWidget(view);
  }
  window.show();
  FirstPaintQuit quitter;
  if (firstPaint) {
    std::fprintf(stderr, "adding %lld ms\n", static_cast<long long>(adding.elapsed()));
    app.installEventFilter(&quitter);
  } else {
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
  }
  return app.exec();
}
