// The cost of asking on a worker on a local file system: AskFsPending
// (a question at a time, as a walk asks its side questions) and AnswerEach
// (one batch, as a drop asks) over 100,000 files, against a plain ::stat
// loop over the same paths. Compare the times as ratios.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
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

bool Stat(const std::string& f) {
  struct stat st;
  return ::stat(f.c_str(), &st) == 0;
}

void AskFsPendingEach(benchmark::State& state) {
  const auto& files = Files();
  for (auto _ : state) {
    int found = 0;
    for (const std::string& f : files) found += qb::AskFsPending<bool>(f, [f] { return Stat(f); })->Wait().value_or(false);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(AskFsPendingEach)->Unit(benchmark::kMillisecond);

void AnswerEachBatch(benchmark::State& state) {
  const auto files = std::make_shared<const std::vector<std::string>>(Files());
  for (auto _ : state) {
    int found = 0;
    qb::AnswerEach<bool>(files, Stat, [&](std::size_t, std::optional<bool> a) { found += a.value_or(false); }, {});
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(AnswerEachBatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
