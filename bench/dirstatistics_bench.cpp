// Folder statistics (GetDirStatistics) over a generated tree.
//
// QB_DIRSTATS_TREE: the folder to count (bench/dirstatistics_vs_find makes
// a 100,000-file tree in 10,000 folders and times find beside it). Without
// it a 10,000-file tree in 1,000 folders is generated in /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/dirfuncs.h"

namespace {

std::string Tree() {
  static std::string root;
  if (!root.empty()) return root;
  if (const char* t = std::getenv("QB_DIRSTATS_TREE")) return root = t;
  char tmpl[] = "/tmp/qb-dirstats-bench-XXXXXX";
  root = mkdtemp(tmpl);
  for (int a = 0; a < 100; ++a) {
    const std::string d1 = root + "/d" + std::to_string(a);
    mkdir(d1.c_str(), 0755);
    for (int b = 0; b < 10; ++b) {
      const std::string d2 = d1 + "/e" + std::to_string(b);
      mkdir(d2.c_str(), 0755);
      for (int f = 0; f < 10; ++f) {
        const int fd = open((d2 + "/f" + std::to_string(f)).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) {
          (void)!write(fd, "0123456789", static_cast<size_t>(f));
          close(fd);
        }
      }
    }
  }
  return root;
}

void BM_GetDirStatistics(benchmark::State& state) {
  const std::string root = Tree();
  qb::TDirStatistics s;
  for (auto _ : state) {
    qb::GetDirStatistics(root, s, true);
    benchmark::DoNotOptimize(s);
  }
  state.counters["files"] = static_cast<double>(s.FilesAll);
  state.counters["folders"] = static_cast<double>(s.FoldersAll);
  state.counters["bytes"] = static_cast<double>(s.TotalSize);
}
BENCHMARK(BM_GetDirStatistics)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
