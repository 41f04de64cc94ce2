// Packing a large spreadsheet part and parsing a large HTML page.
//
// QB_ZIP_BENCH_FILE names the file to pack and QB_HTML_BENCH_FILE the page to
// parse (the zipdom_vs_tools script sets both and compares with `zip -q` and
// Python's html.parser). Without them, a 50 MB sheet XML and a 10 MB page are
// generated.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/docdom.h"
#include "core/zipobjects.h"

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixed seed keeps the sheet the same from run to run. The size is checked once a row, so the
// result runs slightly past bytes; row 1 holds the cells A1 to H1.
std::string MakeSheet(std::size_t bytes) {
  std::mt19937 rng(1);
  std::string s = "<worksheet><sheetData>";
  for (int row = 1; s.size() < bytes; ++row) {
    s += "<row r=\"" + std::to_string(row) + "\">";
    for (int c = 0; c < 8; ++c)
      s += "<c r=\"" + std::string(1, char('A' + c)) + std::to_string(row) + "\" t=\"inlineStr\"><is><t>" +
           std::to_string(rng() % 100000) + " file name " + std::to_string(rng()) + "</t></is></c>";
    s += "</row>";
  }
  return s + "</sheetData></worksheet>";
}

std::string MakePage(std::size_t bytes) {
  std::mt19937 rng(2);
  std::string s = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>T</title></head><body>";
  while (s.size() < bytes) {
    s += "<div class=\"c" + std::to_string(rng() % 9) + "\"><p>Some text of a paragraph " +
         std::to_string(rng()) + "<br>next line <a href=\"/x/" + std::to_string(rng() % 1000) +
         "\">link</a> <img src=\"a.png\"></p><ul><li>one</li><li>two</li></ul></div>\n";
  }
  // The element BM_QueryMetaOnPage looks for stands after all the generated blocks, so a search in
  // document order has to pass them first.
  return s + "<meta property=\"schema:numberOfPages\" content=\"12\"/></body></html>";
}

void BM_ZipPack(benchmark::State& state) {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char dir[] = "/tmp/qbzipbench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string source;
  if (const char* f = std::getenv("QB_ZIP_BENCH_FILE")) {
    source = f;
  } else {
    source = std::string(dir) + "/sheet1.xml";
    // The temporary stream is closed at the end of this statement, so the sheet is fully written
    // before the first pack reads it.
    std::ofstream(source, std::ios::binary) << MakeSheet(50u << 20);
  }
  const std::string target = std::string(dir) + "/out.xlsx";
  for (auto _ : state) {
    // Each pass starts without the previous archive; this removal is inside the timed loop.
    std::remove(target.c_str());
    qb::TZipperFilelist z(target, {source});
    if (!z.Zip()) state.SkipWithError("packing failed");
  }
  std::remove(target.c_str());
  // Only a generated sheet is deleted, never the file the variable names. Both removals come
  // before rmdir, which takes only an empty folder.
  if (!std::getenv("QB_ZIP_BENCH_FILE")) std::remove(source.c_str());
  rmdir(dir);
}
BENCHMARK(BM_ZipPack)->Unit(benchmark::kMillisecond)->UseRealTime();

// Built on the first call and then shared by both HTML benchmarks, which call it ahead of their
// loops so that loading or generating the page is not timed.
const std::string& Page() {
  static const std::string page = [] {
    const char* f = std::getenv("QB_HTML_BENCH_FILE");
    return f ? ReadAll(f) : MakePage(10u << 20);
  }();
  return page;
}

// The document is created and destroyed in each pass, so the time includes freeing the tree.
void BM_ParseHtml(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    qb::TDocDOM d;
    d.LoadFromString(page);
    benchmark::DoNotOptimize(d.Document()->Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page is parsed once before the loop, leaving only the query timed. A page given by
// QB_HTML_BENCH_FILE must contain this meta element, or the benchmark reports an error.
void BM_QueryMetaOnPage(benchmark::State& state) {
  qb::TDocDOM d;
  d.LoadFromString(Page());
  for (auto _ : state) {
    const qb::TDOMNode* n = d.QuerySelector("meta[property=schema:numberOfPages]");
    if (!n) state.SkipWithError("meta not found");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_QueryMetaOnPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
