// The checksum reader pass as a whole program, for the comparison with
// rhash and sha256sum: checksumpass MASK FILE... runs one pass over the
// files (MASK: the checksum positions 0..7 as a number, 255 all eight) and
// prints, per file, the texts of the requested positions and the path.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filelist/reading/filelistreaderthreads.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: checksumpass MASK FILE...\n");
    return 2;
  }
  const auto mask = static_cast<std::uint8_t>(std::atoi(argv[1]));
  qb::TReaderPass pass;
  pass.Category = qb::flvReaderCheckSums;
  for (int i = 2; i < argc; ++i) pass.WorkList.push_back({argv[i], i - 2, mask, {}});
  qb::TFileListViewReaders readers;
  int failed = 0;
  qb::TFileListReaderThreads::RunPass(
      pass, readers, [] { return std::int64_t(0); }, [&](qb::TReaderBatch&& b) {
        for (const auto& [slot, sums] : b.CheckSums) {
          std::string line;
          for (std::size_t k = 0; k < sums.size(); ++k)
            if (mask & (1u << k)) {
              if (sums[k].empty()) ++failed;
              line += sums[k] + ' ';
            }
          std::printf("%s %s\n", line.c_str(), argv[slot + 2]);
        }
      });
  return failed ? 1 : 0;
}
