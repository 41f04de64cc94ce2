// The folder search and the name filter at realistic sizes.
//
// QB_FINDER_TREE: the folder to walk (the finder_vs_find script generates a
// 200,000-file tree and compares with find). Without it a 20,000-file tree
// is generated in a temporary folder.
// QB_NAMES_FILE, QB_NAMES_PATTERN: one name per line, and the regular
// expression the name filter runs over them (the script compares with
// grep -P -c). Without them 1,000,000 names are generated in memory.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/filefinder.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// 200 folders in two levels with 100 files each, a fifth of them ".txt".
std::string SmallTree() {
  static std::string root;
  if (!root.empty()) return root;
  char tmpl[] = "/tmp/qb-finder-bench-XXXXXX";
  root = mkdtemp(tmpl);
  for (int a = 0; a < 20; ++a) {
    const std::string d1 = root + "/d" + std::to_string(a);
    mkdir(d1.c_str(), 0755);
    for (int b = 0; b < 10; ++b) {
      const std::string d2 = d1 + "/e" + std::to_string(b);
      mkdir(d2.c_str(), 0755);
      for (int f = 0; f < 100; ++f)
        std::ofstream(d2 + "/file" + std::to_string(f) + (f % 5 == 0 ? ".TXT" : ".dat")) << "x";
    }
  }
  std::atexit([] { std::filesystem::remove_all(root); });
  return root;
}

std::string Tree() {
  const std::string t = Env("QB_FINDER_TREE");
  return t.empty() ? SmallTree() : t;
}

void Walk(benchmark::State& state, bool fillLists, const char* extensions,
          bool detailsCallback = false) {
  const std::string tree = Tree();
  std::int64_t files = 0;
  for (auto _ : state) {
    qb::TFileFinderObj finder(tree, true);
    finder.FillLists = fillLists;
    if (extensions) finder.ExtensionFilter.SetCurrentExtensions(extensions);
    qb::TDateTime latest = 0;
    if (detailsCallback)
      finder.OnFoundWithDetails = [&latest](qb::TFileFinderObj&, const std::string&, std::int64_t,
                                            qb::TDateTime date, auto...) {
        latest = std::max(latest, date);
      };
    if (!finder.Execute()) {
      state.SkipWithError("start folder missing");
      return;
    }
    files = finder.FilesFound;
    benchmark::DoNotOptimize(finder.FileList.size());
    benchmark::DoNotOptimize(latest);
  }
  state.counters["files"] = static_cast<double>(files);
}

void BM_FinderWalkListsOff(benchmark::State& state) { Walk(state, false, nullptr); }
void BM_FinderWalkDefaults(benchmark::State& state) { Walk(state, true, nullptr); }
void BM_FinderWalkExtension(benchmark::State& state) { Walk(state, false, "txt"); }
// As the file list walks: lists off, sizes and dates through the callback.
void BM_FinderWalkDetailsCallback(benchmark::State& state) { Walk(state, false, nullptr, true); }
BENCHMARK(BM_FinderWalkListsOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderWalkDetailsCallback)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderWalkDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderWalkExtension)->Unit(benchmark::kMillisecond);

std::vector<std::string> Names() {
  std::vector<std::string> names;
  const std::string file = Env("QB_NAMES_FILE");
  if (!file.empty()) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
  }
  static const char* stems[] = {"report", "photo", "Summary", "\xC3\xA9t\xC3\xA9", "notes"};
  std::mt19937 rng(7);
  for (int i = 0; i < 1'000'000; ++i)
    names.push_back(std::string(stems[rng() % 5]) + "_" + std::to_string(rng() % 100000));
  return names;
}

void BM_NameFilterRegex(benchmark::State& state) {
  const std::vector<std::string> names = Names();
  std::string pattern = Env("QB_NAMES_PATTERN");
  if (pattern.empty()) pattern = "(report|photo)_\\d+";
  qb::TFileNameFilterObj filter(pattern, true, true);
  if (!filter.UseRegex) {
    state.SkipWithError("pattern does not compile");
    return;
  }
  std::int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& n : names) matches += filter.Matches(n);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(BM_NameFilterRegex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
