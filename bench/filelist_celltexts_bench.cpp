// The list's cell texts and RemoveNonexistent as a whole program for
// bench/filelist_celltexts_vs_find: filelist_celltexts_bench TREE adds the
// files of TREE (dates read) before any clock starts, then prints one line
// per measurement: "<name> <seconds> <count>".
//   cells4: Name, Date, Size and Path of every entry (count: cells);
//   all77:  every column type for the first 100,000 entries (count: cells);
//   remove: RemoveNonexistent over every entry, all present (count: left).
#include <chrono>
#include <iostream>
#include <string>

#include "filelist/filelistcelltexts.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistremoval.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: filelist_celltexts_bench TREE\n";
    return 2;
  }
  qb::TFileListModel list;
  list.MutableOptions().ReadOutDates = true;
  list.AddFolder(argv[1]);
  const std::int32_t n = list.GetItemCount();
  qb::TFileListCellTexts texts(list);
  std::size_t bytes = 0;  // keeps the texts from being optimised away

  auto start = std::chrono::steady_clock::now();
  const qb::TFileListViewColumnType four[] = {qb::flvColName, qb::flvColDate, qb::flvColSize,
                                              qb::flvColPath};
  for (std::int32_t i = 0; i < n; ++i)
    for (auto type : four) bytes += texts.CellText(i, type).size();
  std::cout << "cells4 " << Since(start) << " " << std::int64_t{n} * 4 << "\n";

  const std::int32_t m = n < 100000 ? n : 100000;
  start = std::chrono::steady_clock::now();
  for (std::int32_t i = 0; i < m; ++i)
    for (std::int32_t t = 0; t < qb::kFileListViewColumnTypeCount; ++t)
      bytes += texts.CellText(i, static_cast<qb::TFileListViewColumnType>(t)).size();
  std::cout << "all77 " << Since(start) << " "
            << std::int64_t{m} * qb::kFileListViewColumnTypeCount << "\n";

  start = std::chrono::steady_clock::now();
  qb::RemoveNonexistent(list);
  std::cout << "remove " << Since(start) << " " << list.GetItemCount() << "\n";
  std::cerr << "text bytes " << bytes << "\n";
  return list.GetItemCount() == n ? 0 : 1;
}
