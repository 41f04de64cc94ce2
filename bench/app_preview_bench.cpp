// The main window's text previews at 100,000 entries against `column -t`
// (bsdextrautils) aligning the same rows, side by side in alternating
// rounds (median of 5):
//   - rebuilding the TXT preview (the TXT text and the memo) against
//     column -t on the list's tab-separated cells;
//   - one option change with TXT and with CSV chosen (the option flipped,
//     the preview rebuilt), in ms and against the same anchor.
// The picture previews (capped) and the sheet preview follow, once each.
// Not a pass/fail test: it prints milliseconds and ratios.
#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/prog.h"
#include "app/storageformats.h"
#include "controls/idcombobox.h"
#include "core/textfile.h"
#include "filelist/export/textexport.h"
#include "tests/support/filelist_access.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  qb::InstallProgramTexts();
  qb::LoadLanguage(qb::kLangEN);
  qb::Tprog w;
  w.resize(1079, 791);
  qb::TFileListModel& list = w.List();
  for (int i = 0; i < kRows; ++i) {
    qb::TFileListViewItem& item = qb::test::FileListModelAccess::AppendEntryPath(
        list, "/home/user/Documents/projects/report " + std::to_string(i % 977) + "/file " +
                  std::to_string(i) + ".txt");
    item.Size = 1000 + 37LL * i;
    item.Category = 1;
  }
  list.RefreshItemCount();

  // The anchor's input: the same cells, tab-separated, in a file.
  std::string tsv;
  qb::ExportTabSeparated(list, tsv);
  const std::string tsvPath = "/tmp/qb_app_preview_bench.tsv";
  if (!qb::SaveTextFile(tsv, tsvPath, 65001, false, false)) return 1;
  const std::string column = "column -t -s \"$(printf '\\t')\" " + tsvPath + " > /dev/null";
  if (std::system("command -v column > /dev/null") != 0) {
    std::fprintf(stderr, "column not found (package bsdextrautils)\n");
    return 1;
  }

  std::vector<double> anchor, txtRebuild, txtOption, csvOption;
  bool headers = true;
  for (int round = 0; round < kRounds; ++round) {
    anchor.push_back(Ms([&] {
      if (std::system(column.c_str()) != 0) std::exit(1);
    }));
    w.cb_storageformatSelectionChange(QString(), qb::sfTXT);
    txtRebuild.push_back(Ms([&] { w.CreatePreview(); }));
    txtOption.push_back(Ms([&] {
      headers = !headers;
      list.MutableOptions().ExportFormatInfo.ColumnHeaders = headers;
      w.CreatePreview();
    }));
    w.cb_storageformatSelectionChange(QString(), qb::sfCSV);
    csvOption.push_back(Ms([&] {
      list.MutableOptions().ExportFormatInfo.CSVFieldSeparator = round % 2 ? ";" : ",";
      w.CreatePreview();
    }));
  }
  std::remove(tsvPath.c_str());

  // The capped picture previews at the same length, and the peak memory.
  const auto peakMiB = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss / 1024);
  };
  const long long peakText = peakMiB();
  const double grid = Ms([&] { w.cb_storageformatSelectionChange(QString(), qb::sfODS); });
  const double png = Ms([&] { w.cb_storageformatSelectionChange(QString(), qb::sfPNG); });
  const double print = Ms([&] { w.cb_storageformatSelectionChange(QString(), qb::sfPrint); });

  const double a = Median(anchor);
  std::printf("Text previews at %d entries, 4 columns (median of %d, alternating rounds)\n", kRows,
              kRounds);
  std::printf("  column -t, same rows (anchor)         %9.1f ms\n", a);
  std::printf("  TXT preview rebuilt (text + memo)     %9.1f ms  ratio %6.2fx\n",
              Median(txtRebuild), Median(txtRebuild) / a);
  std::printf("  option change, TXT chosen             %9.1f ms  ratio %6.2fx\n", Median(txtOption),
              Median(txtOption) / a);
  std::printf("  option change, CSV chosen             %9.1f ms  ratio %6.2fx\n", Median(csvOption),
              Median(csvOption) / a);
  const std::string pngLabel = "PNG preview, " + std::to_string(w.PreviewRows) + " rows drawn";
  std::printf("  %-37s %9.1f ms  ratio %6.2fx\n", pngLabel.c_str(), png, png / a);
  std::printf("  print layout preview                  %9.1f ms  ratio %6.2fx\n", print, print / a);
  std::printf("  ODS grid preview (one item per cell)  %9.1f ms  ratio %6.2fx\n", grid, grid / a);
  std::printf("  peak RSS: %lld MiB after the text previews, %lld MiB after the sheet and picture previews\n",
              peakText, peakMiB());
  return 0;
}
