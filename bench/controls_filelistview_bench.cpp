// The list view at 1,000,000 entries beside a QTreeView over a
// QStandardItemModel holding the same four visible texts: a jump to the end
// with a repaint, and 1,000 page steps with a repaint each. And dropping
// 10,000 selected rows within the million beside takeRow/insertRow of the
// same rows in the QStandardItemModel. Run on the offscreen platform; the
// ratio of each pair is the figure (controls_filelistview_vs_qt runs them
// interleaved and adds the peak memory and the data() calls of a repaint).
//   controls_filelistview_bench --rss ours|theirs   builds one side, paints, exits
//   controls_filelistview_bench --data-calls        data() calls per repaint
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIdentityProxyModel>
#include <QThread>
#include <QWindow>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filelist/filelistviewlogic.h"
#include "filelist/qt/filelistview.h"
#include "tests/support/filelist_access.h"

namespace {

constexpr int kEntries = 1000000;
constexpr int kMoved = 10000;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Shown and exposed: before that a repaint paints nothing.
void Expose(QWidget& w) {
  w.show();
  for (int i = 0; i < 200 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  QApplication::processEvents();
}

std::string PathOf(int i) { return "/data/music/album " + std::to_string(i / 12) + "/track " + std::to_string(i) + ".mp3"; }

qb::TFileListView& OurView() {
  static std::unique_ptr<qb::TFileListView> view = [] {
    App();
    auto v = std::make_unique<qb::TFileListView>();
    qb::TFileListModel& list = v->List();
    qb::test::FileListModelAccess::ReserveEntries(list, kEntries);
    for (int i = 0; i < kEntries; ++i) {
      qb::TFileListViewItem& it = qb::test::FileListModelAccess::AppendEntryPath(list, PathOf(i));
      it.Size = 1000 + i;
      it.Date = 45000 + i / 1000.0;
    }
    list.RefreshItemCount();
    v->resize(1000, 800);
    Expose(*v);
    return v;
  }();
  return *view;
}

struct Baseline {
  QStandardItemModel model;
  QTreeView view;
};

Baseline& TheirView() {
  static std::unique_ptr<Baseline> b = [] {
    App();
    auto out = std::make_unique<Baseline>();
    out->model.setColumnCount(4);
    for (int i = 0; i < kEntries; ++i) {
      const std::string p = PathOf(i);
      QList<QStandardItem*> row;
      row << new QStandardItem(QString::fromStdString(p.substr(p.rfind('/') + 1)))
          << new QStandardItem(QString::number(45000 + i / 1000.0)) << new QStandardItem(QString::number(1000 + i))
          << new QStandardItem(QString::fromStdString(p));
      out->model.appendRow(row);
    }
    out->view.setUniformRowHeights(true);
    out->view.setRootIsDecorated(false);
    out->view.setModel(&out->model);
    out->view.resize(1000, 800);
    Expose(out->view);
    return out;
  }();
  return *b;
}

void JumpAndRepaint(QAbstractItemView& v, benchmark::State& state) {
  for (auto _ : state) {
    v.scrollToBottom();
    v.viewport()->repaint();
    v.scrollToTop();
    v.viewport()->repaint();
  }
}

void PageThrough(QAbstractItemView& v, benchmark::State& state) {
  for (auto _ : state) {
    v.scrollToTop();
    QScrollBar* bar = v.verticalScrollBar();
    for (int i = 0; i < 1000; ++i) {
      bar->setValue(bar->value() + bar->pageStep());
      v.viewport()->repaint();
    }
  }
}

void BM_JumpOurs(benchmark::State& s) { JumpAndRepaint(OurView(), s); }
void BM_JumpStandardItemModel(benchmark::State& s) { JumpAndRepaint(TheirView().view, s); }
void BM_PagesOurs(benchmark::State& s) { PageThrough(OurView(), s); }
void BM_PagesStandardItemModel(benchmark::State& s) { PageThrough(TheirView().view, s); }

// Every hundredth row from row 10,000 on, dropped on row 5,000.
std::vector<bool> MovedRows() {
  std::vector<bool> sel(kEntries, false);
  for (int k = 0; k < kMoved; ++k) sel[static_cast<std::size_t>(10000 + k * 99)] = true;
  return sel;
}

void BM_DropOurs(benchmark::State& state) {
  qb::TFileListView& v = OurView();
  const std::vector<bool> sel = MovedRows();
  for (auto _ : state) {
    if (!qb::RearrangeRows(v.List(), sel, 5000)) state.SkipWithError("drop refused");
  }
}

void BM_DropStandardItemModel(benchmark::State& state) {
  QStandardItemModel& m = TheirView().model;
  const std::vector<bool> sel = MovedRows();
  for (auto _ : state) {
    std::vector<QList<QStandardItem*>> taken;
    taken.reserve(kMoved);
    for (int r = kEntries - 1; r >= 0; --r)
      if (sel[static_cast<std::size_t>(r)]) taken.push_back(m.takeRow(r));
    int at = 5000;
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) m.insertRow(at++, *it);
  }
}

BENCHMARK(BM_JumpOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpStandardItemModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PagesStandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DropOurs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DropStandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {

// Counts the calls a view makes to data() of the model under it.
class CountingProxy : public QIdentityProxyModel {
 public:
  mutable long calls = 0, texts = 0;
  QVariant data(const QModelIndex& index, int role) const override {
    ++calls;
    if (role == Qt::DisplayRole) ++texts;
    return QIdentityProxyModel::data(index, role);
  }
};

// Calls to data() for one full repaint in the middle of the list, against
// the visible cells.
template <class View>
void DataCalls(View& view, QAbstractItemModel& source, const char* name) {
  CountingProxy proxy;
  proxy.setSourceModel(&source);
  QAbstractItemModel* old = view.model();
  view.setModel(&proxy);
  view.doItemsLayout();
  QApplication::processEvents();
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  view.viewport()->repaint();
  proxy.calls = proxy.texts = 0;
  view.viewport()->repaint();
  const QModelIndex top = view.indexAt(QPoint(1, 1));
  int rows = 0;
  for (QModelIndex i = top; i.isValid() && view.visualRect(i).top() < view.viewport()->height();
       i = view.indexBelow(i))
    ++rows;
  int columns = 0;
  for (int c = 0; c < proxy.columnCount(); ++c)
    if (view.columnViewportPosition(c) < view.viewport()->width() && !view.isColumnHidden(c)) ++columns;
  const long cells = static_cast<long>(rows) * columns;
  std::printf("%s: %ld data() calls for %d x %d visible cells: %.2f per cell (target <= 2), "
              "%.2f of them for the text\n",
              name, proxy.calls, rows, columns, cells ? static_cast<double>(proxy.calls) / cells : 0.0,
              cells ? static_cast<double>(proxy.texts) / cells : 0.0);
  view.setModel(old);
}

}  // namespace

// The views are static and would outlive the application at exit: leave
// without running their destructors.
[[noreturn]] void Leave(int code) {
  std::fflush(stdout);
  std::_Exit(code);
}

int main(int argc, char** argv) {
  App();
  if (argc == 3 && std::strcmp(argv[1], "--rss") == 0) {
    QAbstractItemView& v =
        std::strcmp(argv[2], "ours") == 0 ? static_cast<QAbstractItemView&>(OurView()) : TheirView().view;
    v.scrollToBottom();
    v.viewport()->repaint();
    Leave(0);
  }
  if (argc == 2 && std::strcmp(argv[1], "--data-calls") == 0) {
    DataCalls(OurView(), OurView().QtAdapter(), "ours");
    DataCalls(TheirView().view, TheirView().model, "QStandardItemModel");
    Leave(0);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Leave(0);
}
