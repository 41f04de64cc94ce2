// Imports a file-list file into an empty list as a whole program, for the
// comparison with stat over the same paths (filelistimport_vs_stat):
// filelistimport FILE prints the entry count and the milliseconds.
#include <chrono>
#include <cstdio>

#include "filelist/filelistfile.h"
#include "filelist/filelistmodel.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: filelistimport FILE\n");
    return 2;
  }
  qb::TFileListModel list;
  list.MutableOptions().UseThreads = false;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = qb::ImportFileList(list, argv[1], true);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d %.1f\n", list.GetItemCount(), ms);
  return ok ? 0 : 1;
}
