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
#include <QKeyEvent>
#include <QThread>
#include <QWindow>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filelist/filelistremoval.h"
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
    // Every row told to the view (a long appending reaches it in steps).
    while (v->QtAdapter().RowsPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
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

// Type-ahead of a letter no name begins with, as a key event on the view
// with the first row current: every row is looked at, the most a search
// costs. Qt's own keyboardSearch asks the model's match, which asks every
// row's text.
void TypeAhead(QAbstractItemView& v, benchmark::State& state) {
  v.setCurrentIndex(v.model()->index(0, 0));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_AsciiTilde, Qt::NoModifier, QStringLiteral("~"));
  for (auto _ : state) {
    QApplication::sendEvent(&v, &press);
    if (v.currentIndex().row() != 0) state.SkipWithError("a row matched");
  }
}

void BM_TypeAheadOurs(benchmark::State& s) { TypeAhead(OurView(), s); }
void BM_TypeAheadStandardItemModel(benchmark::State& s) { TypeAhead(TheirView().view, s); }

// Removing single rows spread over the million (every kEntries / runs-th),
// each a run of its own: told to the view run by run up to
// kRemovalRunsTold runs, as one change of the layout above it. Beside
// removeRow of the same rows of a QStandardItemModel under its QTreeView.
// Each iteration begins with the whole million again (not timed).
std::vector<bool> SpreadRows(int runs) {
  std::vector<bool> rows(kEntries, false);
  for (int k = 0; k < runs; ++k) rows[static_cast<std::size_t>(static_cast<long long>(k) * kEntries / runs)] = true;
  return rows;
}

void BM_RemoveRunsOurs(benchmark::State& state) {
  static std::unique_ptr<qb::TFileListView> v = [] {
    auto out = std::make_unique<qb::TFileListView>();
    out->resize(1000, 800);
    Expose(*out);
    return out;
  }();
  const std::vector<bool> rows = SpreadRows(static_cast<int>(state.range(0)));
  // The part that tells the views: from the adapter's word that rows go to
  // Qt's last signal of it (the rest is the list's own work).
  using Clock = std::chrono::steady_clock;
  Clock::time_point began, told;
  const QMetaObject::Connection watch[] = {
      QObject::connect(&v->QtAdapter(), &qb::TFileListQtAdapter::AboutToRemoveRows, [&] { began = Clock::now(); }),
      QObject::connect(&v->QtAdapter(), &QAbstractItemModel::rowsRemoved, [&] { told = Clock::now(); }),
      QObject::connect(&v->QtAdapter(), &QAbstractItemModel::layoutChanged, [&] { told = Clock::now(); })};
  double toldMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qb::RemoveAll(v->List());
    qb::test::FileListModelAccess::ReserveEntries(v->List(), kEntries);
    for (int i = 0; i < kEntries; ++i) qb::test::FileListModelAccess::AppendEntryPath(v->List(), PathOf(i));
    v->List().RefreshItemCount();
    while (v->QtAdapter().RowsPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    v->setCurrentIndex(v->model()->index(kEntries / 2, 0));
    QApplication::processEvents();
    state.ResumeTiming();
    qb::RemoveSelected(v->List(), rows);
    // The view's layout after it, as the next turn of the loop does it.
    v->doItemsLayout();
    toldMs += std::chrono::duration<double, std::milli>(told - began).count();
  }
  state.counters["told_ms"] = toldMs / static_cast<double>(state.iterations());
  for (const QMetaObject::Connection& c : watch) QObject::disconnect(c);
  if (v->model()->rowCount() != kEntries - state.range(0)) state.SkipWithError("rows left differ");
}

void BM_RemoveRunsStandardItemModel(benchmark::State& state) {
  Baseline& b = TheirView();
  const std::vector<bool> rows = SpreadRows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int r = kEntries - 1; r >= 0; --r)
      if (rows[static_cast<std::size_t>(r)]) b.model.removeRow(r);
    b.view.doItemsLayout();
  }
}

BENCHMARK(BM_JumpOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpStandardItemModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PagesStandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DropOurs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DropStandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypeAheadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAheadStandardItemModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveRunsOurs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(1000)
    ->Arg(static_cast<int>(qb::TFileListQtAdapter::kRemovalRunsTold))
    ->Arg(static_cast<int>(qb::TFileListQtAdapter::kRemovalRunsTold) + 1)
    ->Arg(kEntries / 2);
// Removes rows of the shared model: the last of its benchmarks.
BENCHMARK(BM_RemoveRunsStandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1000);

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
