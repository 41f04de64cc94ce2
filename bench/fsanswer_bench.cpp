// The guard's cost on a local file system: ExistsWithin (a question at a
// time) and AnswerEachWithin (one batch) over 100,000 files, against a
// plain ::stat loop over the same paths. Compare the times as ratios.
// Measured on 8 cores (loaded host), medians of three: batch / plain 1.47,
// a question at a time / plain 72 (a thread per question). The file-list
// import of 100,000 lines (bench/filelistimport) with the batch against the
// import without any guard: 0.85, the stats running beside the list's work.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fsanswer.h"

namespace {

constexpr int kCount = 100000;

// Made once, removed at exit.
std::string& Root() {
  static std::string* root = new std::string("/tmp/qb-fsanswer-XXXXXX");
  return *root;
}

const std::vector<std::string>& Files() {
  static std::vector<std::string>* files = [] {
    auto* out = new std::vector<std::string>;
    std::string& root = Root();
    if (!::mkdtemp(root.data())) std::abort();
    for (int i = 0; i < kCount; ++i) {
      const std::string folder = root + "/d" + std::to_string(i / 1000);
      if (i % 1000 == 0) ::mkdir(folder.c_str(), 0700);
      out->push_back(folder + "/file " + std::to_string(i) + ".txt");
      if (FILE* f = std::fopen(out->back().c_str(), "w")) std::fclose(f);
    }
    std::atexit([] { benchmark::DoNotOptimize(std::system(("rm -rf " + Root()).c_str())); });
    return out;
  }();
  return *files;
}

void PlainStat(benchmark::State& state) {
  const auto& files = Files();
  for (auto _ : state) {
    int found = 0;
    for (const std::string& f : files) {
      struct stat st;
      found += ::stat(f.c_str(), &st) == 0;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(PlainStat)->Unit(benchmark::kMillisecond);

void ExistsWithinEach(benchmark::State& state) {
  const auto& files = Files();
  for (auto _ : state) {
    int found = 0;
    for (const std::string& f : files) found += qb::ExistsWithin(f).value_or(false);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(ExistsWithinEach)->Unit(benchmark::kMillisecond);

void AnswerEachWithinBatch(benchmark::State& state) {
  const auto& files = Files();
  for (auto _ : state) {
    int found = 0;
    qb::AnswerEachWithin<bool>(
        files,
        [](const std::string& f) {
          struct stat st;
          return ::stat(f.c_str(), &st) == 0;
        },
        [&](std::size_t, std::optional<bool> a) { found += a.value_or(false); });
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(AnswerEachWithinBatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
