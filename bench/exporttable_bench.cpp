// The export table as a whole program for bench/exporttable_vs_tools.
//
// exporttable_bench plain RECORDS.tsv: fills a list from the records (path,
// size, Unix time, kind, then the text, image or audio fields) before the
// clock starts, then times the plain table of 20 mixed columns.
// exporttable_bench grouped PATHS.txt: fills a list with one file per path,
// then times the table grouped by extension (the grouping and the laying
// out of the groups), one name column.
// The table is the export stream's table layout (what the sheets and the
// sheet preview are made from), held whole. Prints the seconds and the
// table's row count.
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/tsv_table.h"
#include "core/datetime.h"
#include "core/shell.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "tests/support/filelist_access.h"

namespace {

// Returns the new entry's index.
std::int32_t AddItem(qb::TFileListModel& list, const std::string& path, std::int64_t size,
                     std::int64_t unixTime) {
  qb::TFileListViewItem& item = qb::test::FileListModelAccess::AppendEntryPath(list, path);
  item.Size = size;
  item.ModifiedUnix = unixTime;
  qb::FileTimeToLocalDateTime(unixTime, 0, item.Date);
  item.Category = 1;
  return list.Entries().Count() - 1;
}

// Fields: path, size, Unix time, kind (t text, i image, a audio), then
// lines chars words / width height depth / artist title duration.
void FillRecords(qb::TFileListModel& list, const qb::TStrArray2D& rows) {
  qb::test::FileListModelAccess::ReserveEntries(list, rows.size());
  for (const auto& r : rows) {
    const std::int32_t entry = AddItem(list, r[0], std::stoll(r[1]), std::stoll(r[2]));
    if (r[3] == "t") {
      qb::TFileListViewTextInfo t;
      t.Done = true;
      t.Lines = std::stoi(r[4]);
      t.Chars = std::stoi(r[5]);
      t.Words = std::stoi(r[6]);
      list.SetInfo(entry, std::move(t));
    } else if (r[3] == "i") {
      qb::TFileListViewImageInfo img;
      img.Done = true;
      img.Width = std::stoi(r[4]);
      img.Height = std::stoi(r[5]);
      img.ColorDepth = std::stoi(r[6]);
      list.SetInfo(entry, img);
    } else {
      qb::TFileListViewAudioInfo a;
      a.Done = true;
      a.Artist = r[4];
      a.Title = r[5];
      a.DurationExact = std::stod(r[6]);
      list.SetInfo(entry, std::move(a));
    }
  }
  using namespace qb;
  const TFileListViewColumnType columns[] = {
      flvColNumbering,      flvColName,          flvColExt,           flvColPath,
      flvColFolder,         flvColSize,          flvColDateModified,  flvColDate,
      flvColPathLength,     flvColFolderLevel,   flvColTextLineCount, flvColTextCharCount,
      flvColTextWordCount,  flvColImageWidth,    flvColImageHeight,   flvColImageColorDepth,
      flvColAudioArtist,    flvColAudioTitle,    flvColAudioDuration, flvColAttributeHidden};
  list.MutableOptions().ExportColumns.clear();
  for (auto c : columns) list.MutableOptions().ExportColumns.push_back({c, 0});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: exporttable_bench plain RECORDS.tsv | grouped PATHS.txt\n";
    return 2;
  }
  const std::string mode = argv[1];
  qb::TFileListModel list("dd.mm.yyyy hh:nn:ss");
  const qb::FormatSettings fs = qb::SystemFormatSettings();
  if (mode == "plain") {
    FillRecords(list, qb::bench::ReadTsvTable(argv[2]));
  } else {
    std::ifstream in(argv[2], std::ios::binary);
    std::string line;
    while (std::getline(in, line)) AddItem(list, line, 1000, 1700000000);
    list.MutableOptions().ExportColumns = {{qb::flvColName, 0}};
    list.MutableOptions().GroupingOn = true;
    list.MutableOptions().GroupingColumns = {qb::flvColExt};
    list.MutableOptions().GroupOrder = 0;
  }

  const auto start = std::chrono::steady_clock::now();
  qb::TStrArray2D table;
  qb::TExportTableLayout layout(list, false, false, false);
  layout.OnRow = [&table](const qb::TStrArray& cells, const qb::TStrArray*) { table.push_back(cells); };
  const bool done = qb::StreamExport(list, layout, {}, fs);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!done) return 1;
  std::cout << seconds << " " << table.size() << "\n";
  return 0;
}
