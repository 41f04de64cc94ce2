// The generated tables of the writer benchmarks: one row a line, cells
// separated by TAB, read whole into memory before a clock starts.
#pragma once

#include <fstream>
#include <string>

#include "core/basic.h"

namespace qb::bench {

inline TStrArray2D ReadTsvTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  TStrArray2D rows;
  std::string line;
  while (std::getline(in, line)) {
    TStrArray row;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      row.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace qb::bench
