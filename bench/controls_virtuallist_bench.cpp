// The virtual list view against Qt's own item model and against sort(1):
// 1,000,000 AddItem calls inside one update bracket beside appending the
// same rows to a QStandardItemModel (time and heap bytes per row), and a
// sort of 1,000,000 ASCII rows by a string column beside
// `LC_ALL=C sort -f -s` on the same keys (the orders must agree).
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "controls/virtuallistview.h"

namespace {

constexpr int kRows = 1'000'000;

// Only the difference of two readings is used: what was allocated between them and is still held
// at the second, so the container being measured has to be alive then.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The fixed seed gives the same keys on every run. Lengths run from 3 to 12 (3 plus 0 to 9), and
// about 100,000 rows draw from just 62^3 = 238,328 three-character keys, so duplicates occur and
// the sort has ties to keep in order.
std::vector<std::string> Keys() {
  std::mt19937 rng(42);
  const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<std::string> keys;
  keys.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    std::string k(3 + rng() % 10, ' ');
    // The modulus is 62, not the array size of 63, which keeps the terminating NUL out of the
    // keys.
    for (char& c : k) c = alphabet[rng() % 62];
    keys.push_back(k);
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QApplication constructor, which picks the platform plugin; a value
  // already in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<std::string> keys = Keys();

  // ---- Adding rows ----
  double oursMs = 0;
  double qtMs = 0;
  double oursBytes = 0;
  double loopMs = 0;
  double qtBytes = 0;
  {
    const std::size_t before = HeapInUse();
    QElapsedTimer t;
    t.start();
    qb::TVirtualListView view;
    view.AddColumn(qb::vlvColCustomStr, 0, "Name", 200);
    view.AddColumn(qb::vlvColCustomInt, 0, "Size", 100);
    view.BeginUpdate();
    for (int i = 0; i < kRows; ++i) view.AddItem(i, qb::InsertPos::End, {keys[static_cast<std::size_t>(i)]}, {i});
    loopMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    view.EndUpdate();
    // Read after EndUpdate, so work put off until the bracket closes counts too; oursMs minus
    // loopMs is the cost of EndUpdate.
    oursMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    // Keys are at most 12 characters: they live inside the std::string
    // itself, so everything measured is per-row overhead.
    oursBytes = static_cast<double>(HeapInUse() - before) / kRows;
  }
  {
    const std::size_t before = HeapInUse();
    QElapsedTimer t;
    t.start();
    QStandardItemModel model(0, 2);
    // appendRow passes ownership of both items to the model, which deletes them at the end of the
    // block, after qtBytes is read.
    for (int i = 0; i < kRows; ++i)
      model.appendRow({new QStandardItem(QString::fromStdString(keys[static_cast<std::size_t>(i)])),
                       new QStandardItem(QString::number(i))});
    qtMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    qtBytes = static_cast<double>(HeapInUse() - before) / kRows;
  }
  double dataMs = 0;
  {
    // The same rows without a widget or an update bracket, to show how much of the view's time
    // goes into storing them.
    QElapsedTimer t;
    t.start();
    qb::VirtualListData d;
    d.AddColumn(qb::vlvColCustomStr, 0, "Name", 200, 0, qb::taLeftJustify, qb::vlvEditNone, qb::vlvFormatDefault, {});
    d.AddColumn(qb::vlvColCustomInt, 0, "Size", 100, 0, qb::taLeftJustify, qb::vlvEditNone, qb::vlvFormatDefault, {});
    for (int i = 0; i < kRows; ++i) d.AddItem(i, qb::InsertPos::End, {keys[static_cast<std::size_t>(i)]}, {i});
    dataMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  }
  std::printf("AddItem, %d rows in one update bracket\n", kRows);
  std::printf("  QStandardItemModel  %9.1f ms  %7.1f B/row\n", qtMs, qtBytes);
  std::printf("  TVirtualListView    %9.1f ms  %7.1f B/row (sizeof item %zu)\n", oursMs, oursBytes,
              sizeof(qb::TVirtualListViewItem));
  std::printf("  (the rows alone)    %9.1f ms; in the view before EndUpdate %.1f ms\n", dataMs, loopMs);
  // Ours divided by Qt's, so below 1 favours the view: 500 ms against 2000 ms prints 0.25x.
  std::printf("  ratio               %9.2fx  %7.2fx\n", oursMs / qtMs, oursBytes / qtBytes);

  // ---- Sorting ----
  const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  const std::string in = dir + "/qb_vlv_keys.txt";
  const std::string out = dir + "/qb_vlv_sorted.txt";
  {
    // The block closes the stream, which flushes the last keys to disk before sort opens the file.
    std::ofstream f(in);
    for (const auto& k : keys) f << k << '\n';
  }
  QElapsedTimer t;
  t.start();
  // -f compares lower case as upper, and -s drops the final bytewise comparison, so "abc" in row 5
  // stays ahead of "ABC" in row 9.
  const std::string cmd = "LC_ALL=C sort -f -s " + in + " > " + out;
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "sort failed\n");
    return 1;
  }
  const double sortMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  // Filled in generation order before the timer restarts, so ties start out as they do in the file
  // and only the sort is timed.
  qb::VirtualListData data;
  data.AddColumn(qb::vlvColCustomStr, 0, "Name", 200, 0, qb::taLeftJustify, qb::vlvEditNone, qb::vlvFormatDefault,
                 {});
  for (int i = 0; i < kRows; ++i) data.AddItem(i, qb::InsertPos::End, {keys[static_cast<std::size_t>(i)]}, {});
  t.restart();
  data.SortByColumn(qb::vlvColCustomStr, 0, false, true);
  const double ourSortMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  std::ifstream sorted(out);
  std::string line;
  int same = 0;
  // The comparison is case-sensitive, so "abc" and "ABC" swapped within a tie count as two
  // mismatches. A short output file ends the loop early and leaves same below kRows.
  for (int i = 0; i < kRows && std::getline(sorted, line); ++i) same += line == data.Item(i).StrCells[0];
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::printf("Sort by a string column, %d ASCII rows, stable\n", kRows);
  std::printf("  LC_ALL=C sort -f -s %9.1f ms (whole program, file in and out)\n", sortMs);
  std::printf("  SortByColumn        %9.1f ms\n", ourSortMs);
  std::printf("  ratio               %9.2fx  order %s\n", ourSortMs / sortMs, same == kRows ? "identical" : "DIFFERS");
  // The exit status reflects only whether the orders agree, not the timings.
  return same == kRows ? 0 : 1;
}
