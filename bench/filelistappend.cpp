// Filling a list of 1,000,000 entries through the model's own append (a
// path, then an audio record set on it), as the benchmarks and the
// gallery fill their lists: the wall time of the fill alone, freeing not
// counted; then the wait of emptying it. farm-bench times it interleaved with the same program built at
// another commit; a ratio is what it is for.
//
// Usage: filelistappend [ENTRIES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filelist/filelistmodel.h"
#include "tests/support/filelist_access.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  auto* list = new qb::TFileListModel;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    qb::test::FileListModelAccess::AppendEntryPath(
        *list, "/music/album " + std::to_string(i % 997) + "/track " + std::to_string(i) + ".mp3");
    list->SetInfo(i, qb::TFileListViewAudioInfo());
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (list->Items().size() != static_cast<std::size_t>(count)) return 1;
  std::printf("filled %d entries in %.1f ms\n", count, ms);
  // Emptied as Remove All empties it: the wait the caller sees.
  const auto cleared = std::chrono::steady_clock::now();
  list->RemoveAllEntries();
  const double clearMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cleared).count();
  if (!list->Items().empty()) return 1;
  std::printf("emptied in %.1f ms\n", clearMs);
  std::fflush(stdout);
  std::_Exit(0);  // the freeing is not the fill
}
