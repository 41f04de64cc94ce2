// The text exports as a whole program for bench/textexport_vs_python:
// textexport_bench csv|txt|html TABLE.tsv OUT reads the table into memory,
// then times making the text through the format's sink and writing the
// file, and prints the seconds.
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/tsv_table.h"
#include "core/textfile.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/textexport.h"

namespace {

// The held table written through the format's own sink: a list whose
// export columns carry the captions, the rows handed to the sink as the
// export stream would hand them.
std::string TableText(const std::string& format, const qb::TStrArray2D& rows) {
  using namespace qb;
  TFileListModel list("dd.mm.yyyy");
  const std::size_t columns = rows.empty() ? 0 : rows[0].size();
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.ColumnHeaders = false;
  e.CSVFieldSeparator = ",";
  e.CSVQuoteOnlyIfNecessary = true;
  e.NameLinkHTML = false;
  e.InfoNumber = e.InfoSize = e.InfoDuration = e.InfoLineCount = e.InfoCharCount =
      e.InfoWordCount = false;
  for (std::size_t c = 0; c < columns; ++c) {
    const auto type = static_cast<TFileListViewColumnType>(c);
    list.MutableOptions().ExportColumns.push_back({type, 0});
    e.Columns[c] = {"c" + std::to_string(c), taLeftJustify};
  }
  const std::int32_t mode = format == "csv" ? kExportModeCSV : format == "txt" ? kExportModeTXT : kExportModeHTML;
  TExportTextOut out;
  const auto sink = MakeExportTextSink(list, mode, out, TExportTextForm(), SystemFormatSettings());
  if (sink->Passes() == 2)
    for (std::size_t r = 0; r < rows.size(); ++r) sink->Measure({rows[r], nullptr, 0});
  sink->Begin(MakeExportBegin(list, nullptr));
  for (std::size_t r = 0; r < rows.size(); ++r) sink->Row({rows[r], nullptr, 0});
  sink->Finish();
  return std::move(out.Text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: textexport_bench csv|txt|html TABLE.tsv OUT\n";
    return 2;
  }
  const qb::TStrArray2D rows = qb::bench::ReadTsvTable(argv[2]);
  const auto start = std::chrono::steady_clock::now();
  const std::string text = TableText(argv[1], rows);
  if (!qb::SaveTextFile(text, argv[3], 65001, false, false)) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << seconds << "\n";
  return 0;
}
