// The text exports as a whole program for bench/textexport_vs_python:
// textexport_bench csv|txt|html TABLE.tsv OUT reads the table into memory,
// then times making the text and writing the file, and prints the seconds.
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/tsv_table.h"
#include "core/textfile.h"
#include "filelist/htmlexport.h"
#include "filelist/textexport.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: textexport_bench csv|txt|html TABLE.tsv OUT\n";
    return 2;
  }
  const std::string format = argv[1];
  qb::TStrArray2D rows = qb::bench::ReadTsvTable(argv[2]);
  qb::TFileListViewExportColumnFormatInfoArray columns;
  for (std::size_t c = 0; c < (rows.empty() ? 0 : rows[0].size()); ++c)
    columns.push_back({"c" + std::to_string(c), qb::taLeftJustify});
  qb::TFileListViewExportFormatInfo options;
  options.ColumnHeaders = false;
  options.CSVFieldSeparator = ",";

  const auto start = std::chrono::steady_clock::now();
  std::string text;
  if (format == "csv")
    text = qb::TableToCSV(rows, columns, options, qb::MakeCsvFormat(",", "\"", true));
  else if (format == "txt")
    text = qb::TableToTXT(rows, columns, options, false, "");
  else
    text = qb::TableToHTML(rows, columns, options, "File List", false, "");
  if (!qb::SaveTextFile(text, argv[3], 65001, false, false)) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << seconds << "\n";
  return 0;
}
