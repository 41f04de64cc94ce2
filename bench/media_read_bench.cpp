// Reads every file named on standard input with TImageInfo or TVideoInfo
// (by the first argument, "image" or "video") and prints files per second.
// Used by bench/media_vs_tools; not a Google Benchmark program.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "metadata/image/imageinfo.h"
#include "metadata/video/videoinfo.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: media_read_bench image|video < list\n");
    return 0;  // run-all calls every bench without arguments
  }
  const bool video = std::string(argv[1]) == "video";
  std::vector<std::string> files;
  for (std::string line; std::getline(std::cin, line);) files.push_back(line);
  long long checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& f : files) {
    if (video) {
      qb::TVideoInfo v(f);
      checksum += v.Width() + v.Duration();
    } else {
      qb::TImageInfo i(f);
      checksum += i.Width + i.Height;
    }
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu files in %.3f s (%.0f files/s, checksum %lld)\n", files.size(), s, files.size() / s, checksum);
  return 0;
}
