// Parsing a 10,000-line action list (ParseText: lines, quoted fields, type
// lookup, scopes, number lists, options). Compared against Python's csv
// reader over the same file by bench/actionlist_vs_csv.
// --dump=FILE writes the list text to FILE first (for the comparison).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

#include "framework/actionlist.h"

namespace {

void Register(qb::TActionListRec& m) {
  qb::TActionListActionTypeRecord t;
  t.Key = "replace";
  t.ScopeKind = 1;
  t.Param1Kind = 1;
  t.Param2Kind = 2;
  t.Options = qb::AlOpt(qb::alOptTypeCase) | qb::AlOpt(qb::alOptTypeRegex) | qb::AlOpt(qb::alOptTypeRepeat);
  m.RegisterType(t);
  t = {};
  t.Key = "move";
  t.ScopeKind = 3;
  t.Param1Kind = 4;
  m.RegisterType(t);
  t = {};
  t.Key = "set";
  t.Param1Kind = 3;
  t.Param2Kind = 5;
  m.RegisterType(t);
}

std::string ListText() {
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    switch (i % 3) {
      case 0: text += "replace ALL \"old text " + std::to_string(i) + "\" new\\r\\nline -cr\r\n"; break;
      case 1: text += "move 1-3:SELECTED 1,3,5-9\r\n"; break;
      default: text += "set " + std::to_string(i) + " 2.5\r\n"; break;
    }
  }
  return text;
}

void Parse(benchmark::State& state) {
  qb::TActionListRec m;
  Register(m);
  const std::string text = ListText();
  for (auto _ : state) {
    m.ParseText(text, true);
    benchmark::DoNotOptimize(m.Actions.data());
  }
  if (m.GetActionCount() != 10000) state.SkipWithError("wrong action count");
}
BENCHMARK(Parse)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dump=", 7) != 0) continue;
    std::ofstream(argv[i] + 7, std::ios::binary) << ListText();
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
