// The finder with its result lists on, as a whole program: findlist DIR
// walks DIR (FileList and FileDetails filled), then writes every detail
// record as "size date path" lines to stdout, as find -printf does, and the
// count and the result lists' heap bytes to stderr.
#include <cinttypes>
#include <cstdio>

#include "core/filefinder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: findlist DIR\n");
    return 2;
  }
  qb::TFileFinderObj finder(argv[1], true);
  if (!finder.Execute()) return 1;
  const std::size_t n = finder.FileDetails.size();
  for (std::size_t i = 0; i < n; ++i) {
    const qb::TAdvandedFileRec r = finder.FileDetails[i];
    std::printf("%" PRId64 " %.6f %s\n", r.Size, r.Date, r.Path.c_str());
  }
  std::fprintf(stderr, "files %zu list %zu heap %zu\n", n, finder.FileList.size(), finder.ResultHeapBytes());
  return 0;
}
