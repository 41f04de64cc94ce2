// The INI document at settings-file sizes: loading and writing back a
// profile of 5,000 keys (with comments, lists and escaped values), writing
// and reading a 50 x 20 table, and writing 5,000 keys one by one (every
// WriteString looks for its key first, so the cost grows with the keys).
#include <benchmark/benchmark.h>

#include <string>

#include "core/docini.h"

namespace {

std::string MakeProfile(int keys) {
  std::string text = "# profile\r\n";
  int written = 0;
  for (int s = 0; written < keys; ++s) {
    text += "[section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 100 && written < keys; ++k, ++written) {
      if (k % 10 == 0) text += "; about key " + std::to_string(k) + "\r\n";
      if (k % 4 == 0)
        text += "list|" + std::to_string(k / 4) + "=/home/user/folder " + std::to_string(k) + "\r\n";
      else
        text += "key" + std::to_string(k) + "=value\\r\\nline two " + std::to_string(k) + "\r\n";
    }
  }
  return text;
}

void LoadAndSave(benchmark::State& state) {
  const std::string text = MakeProfile(5000);
  std::string back;
  for (auto _ : state) {
    qb::TDocINI d;
    d.LoadFromText(text);
    back = d.GetText();
    benchmark::DoNotOptimize(back.data());
  }
  if (back != text) state.SkipWithError("the profile did not come back unchanged");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void WriteKeys(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  for (auto _ : state) {
    qb::TDocINI d;
    for (int k = 0; k < keys; ++k) d.WriteString("s", "key" + std::to_string(k), "v");
    benchmark::DoNotOptimize(d.Sections.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys));
}

void Table2D(benchmark::State& state) {
  qb::TStrArray2D table(50, qb::TStrArray(20));
  for (std::size_t r = 0; r < table.size(); ++r)
    for (std::size_t c = 0; c < table[r].size(); ++c)
      table[r][c] = "cell " + std::to_string(r) + "/" + std::to_string(c);
  qb::TDocINI d;
  d.WriteStrArray2D("s", "T", table);  // each run replaces a table of this size
  qb::TStrArray2D back;
  for (auto _ : state) {
    d.WriteStrArray2D("s", "T", table);
    d.ReadStrArray2D("s", "T", back);
  }
  if (back != table) state.SkipWithError("the table did not read back");
}

}  // namespace

BENCHMARK(LoadAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteKeys)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Table2D)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
