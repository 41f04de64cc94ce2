// Sorting, the filter view and removal of the file list at 1,000,000
// entries, each beside its Qt baseline over the same rows:
// QSortFilterProxyModel::sort over a QStandardItemModel (name
// case-insensitive, size as a qint64 in a sort role), the proxy's
// setFilterFixedString / setFilterRegularExpression (case-insensitive) on
// the path column, and QStandardItemModel::removeRows of 500 blocks of
// 1,000 rows. The sorted order is checked beside the timing.
#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "filelist/filelistfilter.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistremoval.h"
#include "filelist/filelistsort.h"
#include "tests/support/filelist_access.h"

namespace {

// BM_RemoveHalf depends on this value: 500 blocks of 2,000 rows, half of each removed, cover
// exactly 1,000,000 rows.
constexpr int kEntries = 1000000;
// Holds the size as a number, apart from the item's display text, so that the proxy can compare
// sizes numerically.
constexpr int kSizeRole = Qt::UserRole + 1;

// nameOffset is the byte index in path where the name starts: 30 for "/home/someone/Music/Project
// 5/File 1.mp3".
struct Row {
  std::string path;
  std::uint32_t nameOffset;
  std::int64_t size;
};

// Built on the first call and shared by both sides, so they work on identical rows. The fixed seed
// repeats them from run to run of the same binary.
const std::vector<Row>& Rows() {
  static std::vector<Row> rows = [] {
    std::vector<Row> out;
    out.reserve(kEntries);
    std::mt19937 rng(123);
    const char* exts[] = {".mp3", ".jpg", ".txt", ".pdf", ".flac", ".docx"};
    for (int k = 0; k < kEntries; ++k) {
      // k = 0, 7, ..., 999999 go to Music, which makes 142,858 rows: the number a filter on
      // "/music/" should show.
      const std::string folder = "/home/someone/" + std::string(k % 7 == 0 ? "Music" : "Documents") +
                                 "/Project " + std::to_string(rng() % 997) + "/";
      // The mixed "File " and "file " make the case-insensitive order matter. Numbers can repeat,
      // so equal names are possible.
      std::string name = (rng() % 2 ? "File " : "file ") + std::to_string(rng() % 5000000) + exts[rng() % 6];
      out.push_back({folder + name, static_cast<std::uint32_t>(folder.size()),
                     static_cast<std::int64_t>(rng() % 100000000)});
    }
    return out;
  }();
  return rows;
}

// Puts the rows back in their original order, so a benchmark that sorts or removes must call it
// before each round, with the clock paused.
void Fill(qb::TFileListModel& list) {
  list.RemoveAllEntries();
  qb::test::FileListModelAccess::ReserveEntries(list, kEntries);
  for (const Row& r : Rows())
    qb::test::FileListModelAccess::AppendEntryPath(list, r.path).Size = r.size;
  list.RefreshItemCount();
}

// Column 0 holds the name with the size under kSizeRole, column 1 the full path: sorts use column
// 0, filters column 1. The model owns the items, so destroying it frees them.
std::unique_ptr<QStandardItemModel> QtModel() {
  auto m = std::make_unique<QStandardItemModel>(0, 2);
  for (const Row& r : Rows()) {
    auto* name = new QStandardItem(QString::fromStdString(r.path.substr(r.nameOffset)));
    auto* path = new QStandardItem(QString::fromStdString(r.path));
    name->setData(QVariant::fromValue<qint64>(r.size), kSizeRole);
    m->appendRow({name, path});
  }
  return m;
}

void BM_SortByName(benchmark::State& state) {
  qb::TFileListModel list;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(list);
    state.ResumeTiming();
    qb::Sort(list, qb::flvColName, 0, false);
  }
  const qb::TFileListViewItems& items = list.Items();
  // Looks at the last round's result only. Equal neighbours pass, and digits compare as text:
  // "file 12.mp3" belongs before "File 5.mp3".
  for (std::size_t i = 1; i < items.size(); ++i)
    if (qb::utf8::UpperCase(items[i - 1].Name()) > qb::utf8::UpperCase(items[i].Name()))
      state.SkipWithError("order");
}

void BM_SortBySize(benchmark::State& state) {
  qb::TFileListModel list;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(list);
    state.ResumeTiming();
    qb::Sort(list, qb::flvColSize, 0, false);
  }
  const qb::TFileListViewItems& items = list.Items();
  for (std::size_t i = 1; i < items.size(); ++i)
    if (items[i - 1].Size > items[i].Size) state.SkipWithError("order");
}

// The move of the records into a sorted order alone: the part of a sort
// the window waits for after the keys are sorted on a thread of their own.
void BM_ReorderShuffled(benchmark::State& state) {
  qb::TFileListModel list;
  // order[i] is the old index of the entry that ends up at position i. The check after the loop
  // relies on this, and on Fill having restored the row order before each round.
  std::vector<std::int32_t> order(kEntries);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  for (auto _ : state) {
    state.PauseTiming();
    Fill(list);
    state.ResumeTiming();
    if (!list.ReorderEntries(order)) state.SkipWithError("refused");
  }
  if (list.Items()[0].FullPath != Rows()[static_cast<std::size_t>(order[0])].path) state.SkipWithError("order");
}

// The proxy leaves the source model's order alone, so one model serves every round. A new proxy
// each time means no earlier sort can be reused.
void BM_QtSort(benchmark::State& state, bool bySize) {
  auto m = QtModel();
  for (auto _ : state) {
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(m.get());
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    if (bySize) proxy.setSortRole(kSizeRole);
    proxy.sort(0, Qt::AscendingOrder);
    // The proxy builds its row mapping on demand; asking for the row count brings that work into
    // the timed round.
    benchmark::DoNotOptimize(proxy.rowCount());
  }
}
void BM_QtSortByName(benchmark::State& state) { BM_QtSort(state, false); }
void BM_QtSortBySize(benchmark::State& state) { BM_QtSort(state, true); }

// Mode 1 looks for contained text, mode 3 for a regular expression. Filtering leaves the entries
// in place, so a single Fill before the loop is enough.
void BM_Filter(benchmark::State& state, int mode) {
  qb::TFileListModel list;
  Fill(list);
  // Both texts differ in case from the paths ("Music", ".mp3"), so rows show up only if case is
  // ignored.
  qb::test::FileListModelAccess::SetFilterConditions(
      list, {{qb::flvColPath, mode == 1 ? "/music/" : ".*/MUSIC/.*\\.MP3", mode, true, 0}});
  for (auto _ : state) {
    qb::ComputeFilteredIndexes(list);
    benchmark::DoNotOptimize(list.FilteredIndexes().size());
  }
  // Comparable with the Qt benchmark's counter of the same name: a difference means that the two
  // filters did not select the same rows.
  state.counters["shown"] = static_cast<double>(list.FilteredIndexes().size());
}
void BM_FilterContains(benchmark::State& state) { BM_Filter(state, 1); }
void BM_FilterRegex(benchmark::State& state) { BM_Filter(state, 3); }

void BM_QtFilter(benchmark::State& state, bool regex) {
  auto m = QtModel();
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(m.get());
  proxy.setFilterKeyColumn(1);
  // Applies to the fixed text; the regular expression carries its own case option.
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  int k = 0;
  for (auto _ : state) {
    // Alternate between two equivalent texts so every round refilters.
    if (regex)
      proxy.setFilterRegularExpression(QRegularExpression(
          QRegularExpression::anchoredPattern(k++ % 2 ? ".*/MUSIC/.*\\.MP3" : ".*/music/.*\\.mp3"),
          QRegularExpression::CaseInsensitiveOption));
    else
      proxy.setFilterFixedString(k++ % 2 ? "/music/" : "/MUSIC/");
    benchmark::DoNotOptimize(proxy.rowCount());
  }
  state.counters["shown"] = proxy.rowCount();
}
void BM_QtFilterContains(benchmark::State& state) { BM_QtFilter(state, false); }
void BM_QtFilterRegex(benchmark::State& state) { BM_QtFilter(state, true); }

// Selects rows 0-999, 2000-2999 and so on up to 998000-998999: 500,000 rows in separate blocks,
// the same ones BM_QtRemoveHalf removes.
std::vector<bool> HalfSelected() {
  std::vector<bool> sel(kEntries, false);
  for (int b = 0; b < 500; ++b)
    for (int i = 0; i < 1000; ++i) sel[static_cast<std::size_t>(b * 2000 + i)] = true;
  return sel;
}

void BM_RemoveHalf(benchmark::State& state) {
  qb::TFileListModel list;
  const std::vector<bool> sel = HalfSelected();
  for (auto _ : state) {
    state.PauseTiming();
    Fill(list);
    state.ResumeTiming();
    qb::RemoveSelected(list, sel);
  }
  if (list.GetItemCount() != kEntries / 2) state.SkipWithError("count");
}

void BM_QtRemoveHalf(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = QtModel();
    state.ResumeTiming();
    // Goes from the last block to the first, because removing rows shifts those after them: once
    // 998000-998999 are gone, block 498 still starts at 996000.
    for (int b = 499; b >= 0; --b) m->removeRows(b * 2000, 1000);
    state.PauseTiming();
    // Freed while the clock is paused; left to the end of the scope, the destruction would be
    // timed.
    m.reset();
    state.ResumeTiming();
  }
}

}  // namespace

// The iteration count is fixed because the library otherwise chooses it from the measured time,
// which leaves out the long paused refills.
BENCHMARK(BM_ReorderShuffled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QtSortByName)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortBySize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QtSortBySize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterContains)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QtFilterContains)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterRegex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QtFilterRegex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RemoveHalf)->Unit(benchmark::kMillisecond)->Iterations(3);
// A single round, so this figure is one sample and not a mean of three.
BENCHMARK(BM_QtRemoveHalf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
