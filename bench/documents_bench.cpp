// Document and text readers at realistic sizes. Driven by the comparison
// script bench/documents_vs_tools, which makes the files:
//   QB_PDF_LIST   a file listing PDF paths, one a line: pages plus metadata
//                 of every file per iteration (reported as files per second)
//   QB_TEXT_FILE  one text file for TTextInfo
// "documents_bench --once-pdf FILE" or "--once-text FILE" reads one file and
// prints the results (peak-memory runs under /usr/bin/time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "metadata/document/pdfinfo.h"
#include "metadata/text/textinfo.h"

namespace {

std::vector<std::string> ReadList(const char* listFile) {
  std::vector<std::string> files;
  std::ifstream in(listFile);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) files.push_back(line);
  return files;
}

void BM_PdfPagesAndMeta(benchmark::State& state) {
  const char* list = std::getenv("QB_PDF_LIST");
  if (!list) {
    state.SkipWithError("QB_PDF_LIST not set");
    return;
  }
  const std::vector<std::string> files = ReadList(list);
  std::int64_t pages = 0;
  for (auto _ : state) {
    pages = 0;
    for (const std::string& f : files) {
      qb::TDocumentInfoPDF p(f, true);
      pages += p.PageCount();
      benchmark::DoNotOptimize(p.MetaTitle().size());
    }
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["pages"] = static_cast<double>(pages);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(BM_PdfPagesAndMeta)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextInfo(benchmark::State& state) {
  const char* file = std::getenv("QB_TEXT_FILE");
  if (!file) {
    state.SkipWithError("QB_TEXT_FILE not set");
    return;
  }
  std::int64_t lines = 0;
  for (auto _ : state) {
    qb::TTextInfo t(file);
    lines = t.Lines();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TextInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--once-pdf") == 0) {
    qb::TDocumentInfoPDF p(argv[2], true);
    std::cout << "pages " << p.PageCount() << "\ntitle " << p.MetaTitle() << '\n';
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--once-text") == 0) {
    qb::TTextInfo t(argv[2]);
    std::cout << "lines " << t.Lines() << "\nchars " << t.Chars() << "\nwords " << t.Words() << '\n';
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
