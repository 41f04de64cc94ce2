// GetFileHash as a whole program: hashsum CODE FILE prints the hex digest
// (the benchmark's counterpart of sha256sum, rhash and cksum).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "metadata/hash/filehash.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hashsum CODE FILE\n");
    return 2;
  }
  const std::string hex = qb::GetFileHash(argv[2], std::atoi(argv[1]));
  if (hex.empty()) return 1;
  std::printf("%s  %s\n", hex.c_str(), argv[2]);
  return 0;
}
