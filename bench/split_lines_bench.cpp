// SplitLines on a large text held in memory.
//
// With QB_SPLIT_LINES_FILE set, the file is loaded once and split (the
// split_lines_vs_wc script compares that time with `wc -l` on the same
// file). Without it, 100 MB texts with LF and with CR LF line breaks are
// generated in memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/basic.h"

namespace {

constexpr std::size_t kTextBytes = 100u << 20;

// Lines of words of 0 to 160 bytes, some with accented letters.
std::string MakeText(std::string_view lineBreak) {
  static const char* words[] = {"file", "folder", "size", "Quillbox", "\xC3\xA4nderung",
                                "list", "2024-06-01", "12:30", "\xE2\x82\xAC", "report",
                                "a", "of", "the", "music", "video", "text"};
  std::mt19937 rng(42);
  std::string text;
  text.reserve(kTextBytes + 256);
  while (text.size() < kTextBytes) {
    const std::size_t target = rng() % 161;
    const std::size_t start = text.size();
    while (text.size() - start < target) {
      if (text.size() > start) text += ' ';
      text += words[rng() % std::size(words)];
    }
    text += lineBreak;
  }
  return text;
}

std::size_t CountBreaks(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// checkCount: the text holds one break style only, so every LF ends a line.
void RunSplitLines(benchmark::State& state, const std::string& text, bool checkCount) {
  const std::size_t breaks = CountBreaks(text);
  qb::TStrArray lines;
  for (auto _ : state) {
    state.PauseTiming();
    qb::TStrArray().swap(lines);  // freeing the last result is not part of the split
    state.ResumeTiming();
    qb::SplitLines(lines, text);
    benchmark::DoNotOptimize(lines.data());
  }
  // A text ending in a line break ends with one empty element.
  if (checkCount && lines.size() != breaks + 1) {
    state.SkipWithError("line count differs from the number of line breaks");
    return;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
}

}  // namespace

int main(int argc, char** argv) {
  static std::string fileText, lfText, crlfText;
  if (const char* path = std::getenv("QB_SPLIT_LINES_FILE"); path && *path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    fileText = ss.str();
    if (!in && fileText.empty()) {
      std::fprintf(stderr, "cannot read %s\n", path);
      return 1;
    }
    benchmark::RegisterBenchmark("SplitLines/file",
                                 [](benchmark::State& s) { RunSplitLines(s, fileText, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinWarmUpTime(1.0);
  } else {
    lfText = MakeText("\n");
    crlfText = MakeText("\r\n");
    benchmark::RegisterBenchmark("SplitLines/LF_100MB",
                                 [](benchmark::State& s) { RunSplitLines(s, lfText, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinWarmUpTime(1.0);
    benchmark::RegisterBenchmark("SplitLines/CRLF_100MB",
                                 [](benchmark::State& s) { RunSplitLines(s, crlfText, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinWarmUpTime(1.0);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
