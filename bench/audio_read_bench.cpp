// Reads every file named on standard input with TAudioInfo and prints files
// per second. Used by bench/audio_vs_tools; not a Google Benchmark program.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "metadata/audio/audioinfo.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "audio") {
    std::fprintf(stderr, "usage: audio_read_bench audio < list\n");
    return 0;  // run-all calls every bench without arguments
  }
  std::vector<std::string> files;
  for (std::string line; std::getline(std::cin, line);) files.push_back(line);
  long long checksum = 0;
  int read = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& f : files) {
    qb::TAudioInfo a;
    a.RemoveLineBreaks = true;
    read += a.ReadFromFile(f) ? 1 : 0;
    checksum += a.SampleRate() + std::int64_t(a.Title().size() + a.Artist().size());
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu files (%d read) in %.3f s (%.0f files/s, checksum %lld)\n", files.size(), read, s,
              double(files.size()) / s, checksum);
  return 0;
}
