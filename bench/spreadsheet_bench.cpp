// Our side of the spreadsheet benchmarks (bench/spreadsheet_vs_tools): reads
// a tab-separated table into memory, then times one save.
//
// usage: spreadsheet_bench xlsx|ods TABLE.tsv OUT NUMBER_COLUMNS ("" for none)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/tsv_table.h"
#include "core/basic.h"
#include "filelist/export/spreadsheet/ods.h"
#include "filelist/export/spreadsheet/xlsx.h"

// Any format but xlsx is saved as ODS. Reading the table and setting up the columns happen before
// the clock starts, so the printed seconds cover SaveToFile alone.
int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string format = argv[1];
  qb::TStrArray2D rows = qb::bench::ReadTsvTable(argv[2]);
  std::unique_ptr<qb::TDocBaseSpreadsheetMinimal> doc;
  if (format == "xlsx")
    doc = std::make_unique<qb::TDocXLSXMinimal>();
  else
    doc = std::make_unique<qb::TDocODSMinimal>();
  std::stringstream cols(argv[4]);
  std::string c;
  int next = 0;
  // The column numbers count from 0 and must ascend, since columns can only be appended. "2,4"
  // adds text columns 0 and 1, number column 2, text column 3 and number column 4; later columns
  // get no specification. An empty list adds none.
  while (std::getline(cols, c, ',')) {
    const int col = std::stoi(c);
    while (next < col) {
      doc->ColumnSpecifications().AddColumn(qb::csDataStr, qb::csWidthDefault, 0, qb::csAlignDefault);
      ++next;
    }
    doc->ColumnSpecifications().AddColumn(qb::csDataNumber, qb::csWidthDefault, 0, qb::csAlignDefault);
    ++next;
  }
  doc->SetData(std::move(rows));
  const auto t0 = std::chrono::steady_clock::now();
  // SaveToFile is called on the concrete type, so this test must pick the same class as the one
  // that created doc.
  const bool ok = format == "xlsx" ? static_cast<qb::TDocXLSXMinimal&>(*doc).SaveToFile(argv[3])
                                   : static_cast<qb::TDocODSMinimal&>(*doc).SaveToFile(argv[3]);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) {
    std::fprintf(stderr, "%s\n", doc->LastError().c_str());
    return 1;
  }
  std::printf("%.6f\n", s);
  return 0;
}
