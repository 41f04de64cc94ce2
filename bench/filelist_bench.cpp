// The file list's adding at realistic sizes.
//
// BM_FileListFolderAdd: AddFolder over QB_FILELIST_TREE (the filelist_vs_tools
// script generates 200,000 files and times find -printf beside it); skipped
// without it.
// BM_FileListAdmit / BM_QStandardItemModelRows / BM_UnorderedSetInsert:
// 1,000,000 paths of about 90 bytes admitted in memory (status faked), the
// same rows with four text columns appended to a QStandardItemModel, and
// plain set inserts as the floor.
// BM_DuplicateBloomScan / BM_DuplicateHashIndex: N unique paths through the
// one-bit Bloom filter confirmed by a scan of every entry, and through the
// list's exact index.
//
// With QB_FILELIST_MEMORY set to "ours", "qt", "folder" or "empty" the
// program builds that list once and exits, so that /usr/bin/time -f %M
// measures its peak (the script subtracts "empty").
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardItemModel>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/hashtable.h"
#include "filelist/filelistmodel.h"
#include "tests/support/filelist_access.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The tree to add; the filelist_vs_tools script generates it.
std::string Tree() { return Env("QB_FILELIST_TREE"); }

// Paths of about 90 bytes, all different, in a realistic shape.
const std::vector<std::string>& Paths(std::size_t n) {
  static std::vector<std::string> paths;
  if (paths.size() >= n) return paths;
  paths.clear();
  std::mt19937 rng(90);
  const char* exts[] = {".mp3", ".jpg", ".txt", ".pdf", ".flac", ".docx"};
  for (std::size_t k = 0; k < n; ++k) {
    std::string p = "/home/someone/Documents/Archive " + std::to_string(2000 + k % 25) +
                    "/Project folder " + std::to_string(k / 1000 % 997) + "/file name number " +
                    std::to_string(k) + " of the list";
    p += exts[rng() % 6];
    paths.push_back(std::move(p));
  }
  return paths;
}

class FakeStatus : public qb::TFileListViewFileSystem {
 public:
  bool FindFirst(const std::string& path, qb::TFileSearchRec& rec) override {
    rec.Size = static_cast<std::int64_t>(path.size()) * 1000;
    rec.ModifiedUnix = 1700000000;
    rec.Modified = 45000.5;
    return true;
  }
};

void ConfigureInMemory(qb::TFileListModel& list, FakeStatus& fs) {
  qb::test::FileListModelAccess::SetFileSystem(list, &fs);
  list.MutableOptions().AllowDublicates = false;
  list.MutableOptions().AllowFileListImport = false;
}

constexpr std::size_t kAdmissions = 1000000;

void BM_FileListAdmit(benchmark::State& state) {
  const auto& paths = Paths(kAdmissions);
  for (auto _ : state) {
    FakeStatus fs;
    qb::TFileListModel list;
    ConfigureInMemory(list, fs);
    for (std::size_t k = 0; k < kAdmissions; ++k) list.AddItem(paths[k], false);
    if (list.GetItemCount() != static_cast<std::int32_t>(kAdmissions)) state.SkipWithError("count");
    state.PauseTiming();
    list.EmptyList();  // freeing is not adding
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(kAdmissions);
}
BENCHMARK(BM_FileListAdmit)->Unit(benchmark::kMillisecond)->Iterations(3);

void AppendRows(QStandardItemModel& model, std::size_t n) {
  const auto& paths = Paths(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& p = paths[k];
    const std::size_t slash = p.rfind('/');
    QList<QStandardItem*> row;
    row << new QStandardItem(QString::fromUtf8(p.data() + slash + 1, static_cast<qsizetype>(p.size() - slash - 1)))
        << new QStandardItem(QStringLiteral("12.34 KB"))
        << new QStandardItem(QStringLiteral("14.11.2023 23:13:20"))
        << new QStandardItem(QString::fromUtf8(p.data(), static_cast<qsizetype>(slash + 1)));
    model.appendRow(row);
  }
}

void BM_QStandardItemModelRows(benchmark::State& state) {
  Paths(kAdmissions);
  for (auto _ : state) {
    QStandardItemModel model(0, 4);
    AppendRows(model, kAdmissions);
    if (model.rowCount() != static_cast<int>(kAdmissions)) state.SkipWithError("count");
    state.PauseTiming();
    model.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QStandardItemModelRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnorderedSetInsert(benchmark::State& state) {
  const auto& paths = Paths(kAdmissions);
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    for (std::size_t k = 0; k < kAdmissions; ++k) set.insert(paths[k]);
    benchmark::DoNotOptimize(set.size());
  }
}
BENCHMARK(BM_UnorderedSetInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

// The duplicate check alone, on a full index: lookups of present and
// absent paths.
void BM_DuplicateCheck(benchmark::State& state) {
  const auto& paths = Paths(kAdmissions);
  FakeStatus fs;
  qb::TFileListModel list;
  ConfigureInMemory(list, fs);
  for (std::size_t k = 0; k < kAdmissions; k += 2) list.AddItem(paths[k], false);
  std::size_t k = 0, hits = 0;
  for (auto _ : state) {
    hits += list.Entries().Contains(paths[k]) ? 1 : 0;
    if (++k == kAdmissions) k = 0;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_DuplicateCheck);

// The items both duplicate tests see, built once outside the timing, so
// that only the test itself is measured: entry k joins the list after the
// test said it is new.
const qb::TFileListViewItems& PrebuiltItems(std::size_t n) {
  static qb::TFileListViewItems items;
  if (items.size() >= n) return items;
  items.clear();
  for (const std::string& p : Paths(n)) items.emplace_back().FullPath = p;
  return items;
}

// The one-bit Bloom filter with its growth rule, confirmed by a scan of
// every entry in order.
struct BloomScan {
  const qb::TFileListViewItems& items;
  std::size_t count = 0;
  qb::TBloomFilter filter{4027};
  std::int32_t threshold = 3500;

  bool IsDuplicate(const std::string& path) const {
    if (!filter.MayContain(path)) return false;
    for (std::size_t k = 0; k < count; ++k)
      if (items[k].FullPath == path) return true;
    return false;
  }
  void AddNext() {
    filter.Add(items[count++].FullPath);
    if (filter.CountItemsAdded() > threshold) {
      const std::uint32_t bits = filter.FilterSize() < 5000 ? 64937 : filter.FilterSize() * 3 + 13;
      filter = qb::TBloomFilter(bits);
      for (std::size_t k = 0; k < count; ++k) filter.Add(items[k].FullPath);
      threshold = static_cast<std::int32_t>(bits * 0.8);
    }
  }
};

void BM_DuplicateBloomScan(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto& items = PrebuiltItems(n);
  double scans = 0;
  for (auto _ : state) {
    BloomScan list{items};
    for (std::size_t k = 0; k < n; ++k) {
      if (list.filter.MayContain(items[k].FullPath)) ++scans;
      if (!list.IsDuplicate(items[k].FullPath)) list.AddNext();
    }
    if (list.count != n) state.SkipWithError("count");
  }
  state.counters["scans"] = scans / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DuplicateBloomScan)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DuplicateHashIndex(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto& items = PrebuiltItems(n);
  for (auto _ : state) {
    qb::TFileListDuplicateIndex index;
    for (std::size_t k = 0; k < n; ++k)
      if (!index.Contains(items[k].FullPath, items)) index.Insert(static_cast<std::uint32_t>(k), items);
    if (index.Count() != n) state.SkipWithError("count");
  }
}
BENCHMARK(BM_DuplicateHashIndex)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Files only, with sizes and dates per entry as the list keeps them. Timed
// by the clock: the walk runs on a worker beside the thread that makes the
// entries.
void BM_FileListFolderAdd(benchmark::State& state) {
  const std::string tree = Tree();
  if (tree.empty()) {
    state.SkipWithError("QB_FILELIST_TREE not set (bench/filelist_vs_tools sets it)");
    return;
  }
  std::int64_t files = 0;
  for (auto _ : state) {
    qb::TFileListModel list;
    list.MutableOptions().ReadOutDates = true;
    list.AddFolder(tree);
    files = list.GetItemCount();
    state.PauseTiming();
    list.EmptyList();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_FileListFolderAdd)->UseRealTime()->Unit(benchmark::kMillisecond);

// One list built for the memory measurement; prints its entry count.
int BuildForMemory(const std::string& mode) {
  if (mode == "empty") {
    Paths(kAdmissions);
    std::printf("0\n");
    return 0;
  }
  if (mode == "ours") {
    Paths(kAdmissions);
    FakeStatus fs;
    qb::TFileListModel list;
    ConfigureInMemory(list, fs);
    for (std::size_t k = 0; k < kAdmissions; ++k) list.AddItem(Paths(kAdmissions)[k], false);
    std::printf("%d\n", list.GetItemCount());
    return 0;
  }
  if (mode == "qt") {
    Paths(kAdmissions);
    QStandardItemModel model(0, 4);
    AppendRows(model, kAdmissions);
    std::printf("%d\n", static_cast<int>(model.rowCount()));
    return 0;
  }
  if (mode == "folder") {
    qb::TFileListModel list;
    list.MutableOptions().ReadOutDates = true;
    list.AddFolder(Tree());
    std::printf("%d\n", list.GetItemCount());
    return 0;
  }
  if (mode == "folder-empty") {
    qb::TFileListModel list;
    std::printf("0\n");
    return 0;
  }
  std::fprintf(stderr, "unknown QB_FILELIST_MEMORY %s\n", mode.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string mode = Env("QB_FILELIST_MEMORY");
  if (!mode.empty()) return BuildForMemory(mode);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
