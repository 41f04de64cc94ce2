// A save of the list as a whole program for bench/exportsave_vs_tools:
// exportsave_bench csv|txt|html|xlsx|ods RECORDS.tsv OUT fills a list of
// ten text columns from the records (path, artist, title, album, disc,
// year, genre, comment) before the clock starts, then saves it as the
// window does. Prints the seconds of the save and the peak memory the save
// took above the list itself, in MiB (the peak resident size is reset
// before the save: /proc/self/clear_refs).
//
// Built against a tree without the row stream it saves text the way the
// window did before it (the whole text, then the file), for figures from
// before and after.
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/tsv_table.h"
#include "core/textfile.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/savespreadsheet.h"
#include "filelist/export/textexport.h"
#include "tests/support/filelist_access.h"

#if __has_include("filelist/export/exportstream.h")
#define QB_HAVE_ROW_STREAM 1
#endif

namespace {

// VmRSS or VmHWM of this process in KiB.
long StatusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

void FillList(qb::TFileListModel& list, const char* path) {
  qb::TStrArray2D records = qb::bench::ReadTsvTable(path);
  qb::test::FileListModelAccess::ReserveEntries(list, records.size());
  list.ReserveInfos<qb::TFileListViewAudioInfo>(records.size());
  for (const auto& r : records) {
    qb::TFileListViewItem& item = qb::test::FileListModelAccess::AppendEntryPath(list, r[0]);
    item.Category = 1;
    qb::TFileListViewAudioInfo a;
    a.Done = true;
    a.Artist = r[1];
    a.Title = r[2];
    a.Album = r[3];
    a.DiscNumber = r[4];
    a.Year = r[5];
    a.Genre = r[6];
    a.Comment = r[7];
    list.SetInfo(list.Entries().Count() - 1, std::move(a));
  }
  using namespace qb;
  list.MutableOptions().ExportColumns.clear();
  for (auto c : {flvColName, flvColExt, flvColPath, flvColAudioArtist, flvColAudioTitle,
                 flvColAudioAlbum, flvColAudioDiscNumber, flvColAudioYear, flvColAudioGenre,
                 flvColAudioComment})
    list.MutableOptions().ExportColumns.push_back({c, 0});
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.ColumnHeaders = false;
  e.CSVFieldSeparator = ",";
  e.CSVQuoteChar = "\"";
  e.CSVQuoteOnlyIfNecessary = true;
  e.InfoNumber = e.InfoSize = e.InfoDuration = e.InfoLineCount = e.InfoCharCount =
      e.InfoWordCount = false;
}

bool SaveText(const qb::TFileListModel& list, std::int32_t mode, const std::string& out) {
#ifdef QB_HAVE_ROW_STREAM
  std::int64_t lost = 0;
  return qb::SaveExportText(list, mode, out, 65001, false, lost);
#else
  std::string text;
  return qb::ExportText(list, mode, text) && qb::SaveTextFile(text, out, 65001, false, false);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: exportsave_bench csv|txt|html|xlsx|ods RECORDS.tsv OUT\n";
    return 2;
  }
  const std::string format = argv[1];
  qb::TFileListModel list("dd.mm.yyyy hh:nn:ss");
  FillList(list, argv[2]);

  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKiB("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  bool ok;
  if (format == "csv")
    ok = SaveText(list, qb::kExportModeCSV, argv[3]);
  else if (format == "txt")
    ok = SaveText(list, qb::kExportModeTXT, argv[3]);
  else if (format == "html")
    ok = SaveText(list, qb::kExportModeHTML, argv[3]);
  else if (format == "xlsx")
    ok = qb::SaveAsXLSX(list, argv[3]);
  else
    ok = qb::SaveAsODS(list, argv[3]);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) return 1;
  const long peak = StatusKiB("VmHWM:");
  std::cout << seconds << " " << static_cast<double>(peak - before) / 1024 << "\n";
  return 0;
}
