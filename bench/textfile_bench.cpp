// LoadTextFile (detection, then decoding to UTF-8) on large files, and the
// streamed binary test.
//
// QB_TEXTFILE_FILES: files separated by ":"; each is loaded with
// LoadTextFile as one benchmark (the textfile_vs_iconv script compares these
// times with iconv on the same files). QB_TEXTFILE_DUMP: a file whose
// LoadTextFile result is written to standard output, nothing timed (the
// script checks it against iconv's output). Without either, 100 MB files in
// UTF-16 LE with mark and in Windows-1252 are generated in a temporary
// folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/textfile.h"

namespace {

constexpr std::size_t kTextBytes = 100u << 20;

// Words with accented letters and signs that every page here holds.
std::string MakeUtf8Text(std::size_t bytes) {
  static const char* words[] = {"file",  "folder", "size", "Quillbox", "\xC3\xA4nderung",
                                "caf\xC3\xA9", "list", "2024-06-01", "12:30", "\xE2\x82\xAC",
                                "report", "\xE2\x80\x9Equote\xE2\x80\x9C", "a", "of", "na\xC3\xAFve",
                                "text"};
  std::mt19937 rng(42);
  std::string text;
  text.reserve(bytes + 256);
  while (text.size() < bytes) {
    const std::size_t target = rng() % 161;
    const std::size_t start = text.size();
    while (text.size() - start < target) {
      if (text.size() > start) text += ' ';
      text += words[rng() % std::size(words)];
    }
    text += "\r\n";
  }
  return text;
}

void RunLoad(benchmark::State& state, const std::string& path) {
  std::size_t outBytes = 0;
  for (auto _ : state) {
    std::string text = qb::LoadTextFile(path);
    outBytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  if (outBytes == 0) {
    state.SkipWithError("the file loaded as empty text");
    return;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() *
                                                    std::filesystem::file_size(path)));
  state.counters["out_bytes"] = static_cast<double>(outBytes);
}

void RunIsBinary(benchmark::State& state, const std::string& path) {
  for (auto _ : state) benchmark::DoNotOptimize(qb::IsBinaryFile(path));
  if (qb::IsBinaryFile(path)) state.SkipWithError("a text file tested as binary");
}

void Register(const std::string& name, const std::string& path) {
  benchmark::RegisterBenchmark(("LoadTextFile/" + name).c_str(),
                               [path](benchmark::State& s) { RunLoad(s, path); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinWarmUpTime(0.5);
  benchmark::RegisterBenchmark(("IsBinaryFile/" + name).c_str(),
                               [path](benchmark::State& s) { RunIsBinary(s, path); })
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qb-textfile-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::string();
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* dump = std::getenv("QB_TEXTFILE_DUMP"); dump && *dump) {
    const std::string text = qb::LoadTextFile(dump);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
  }
  std::string tempFolder;
  if (const char* files = std::getenv("QB_TEXTFILE_FILES"); files && *files) {
    std::string all = files;
    for (std::size_t start = 0; start <= all.size();) {
      std::size_t colon = all.find(':', start);
      if (colon == std::string::npos) colon = all.size();
      const std::string path = all.substr(start, colon - start);
      if (!path.empty()) Register(std::filesystem::path(path).filename().string(), path);
      start = colon + 1;
    }
  } else {
    tempFolder = TempFolder();
    if (tempFolder.empty()) {
      std::fprintf(stderr, "cannot create a temporary folder\n");
      return 1;
    }
    const std::string text = MakeUtf8Text(kTextBytes / 2);
    const std::string wide = tempFolder + "/utf16le.txt";
    const std::string ansi = tempFolder + "/win1252.txt";
    if (!qb::SaveTextFile(text, wide, qb::cpUTF16LE, false, true) ||
        !qb::SaveTextFile(MakeUtf8Text(kTextBytes), ansi, qb::cpWindows1252, false, false)) {
      std::fprintf(stderr, "cannot write the test files\n");
      return 1;
    }
    Register("UTF16LE_100MB", wide);
    Register("Win1252_100MB", ansi);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!tempFolder.empty()) std::filesystem::remove_all(tempFolder);
  return 0;
}
