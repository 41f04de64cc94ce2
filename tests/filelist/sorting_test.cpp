// Sorting the file list: the key table's edge cases, agreement with a
// literal quicksort plus stable pass, with sort(1), NaN keys, auto-sort and
// the filter view following.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "filelist/filelistfilter.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistsort.h"
#include "core/utf8.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Entry;


struct RecordingSink : TFileListViewSink {
  int layouts = 0, resets = 0;
  std::vector<std::int32_t> lastMap;
  void rowsAboutToReorder() override { ++layouts; }
  void rowsReordered(const std::vector<std::int32_t>& map) override { lastMap = map; }
  void rowsAboutToReset() override { ++resets; }
};

class Sorting : public ::testing::Test {
 protected:
  std::int32_t Add(const std::string& path, std::int64_t size = 0) {
    return test::FileListModelAccess::AppendEntry(list_, Entry(path, size));
  }
  TFileListModel list_;
};

TEST_F(Sorting, EdgeTable) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::int64_t>> entries;
    TFileListViewColumnType column;
    bool descending;
    std::vector<std::string> expected;
  } cases[] = {
      {"case-insensitive names keep their order", {{"/x/b.txt", 0}, {"/x/a.txt", 0}, {"/x/B.TXT", 0}},
       flvColName, false, {"a.txt", "b.txt", "B.TXT"}},
      {"the same descending", {{"/x/b.txt", 0}, {"/x/a.txt", 0}, {"/x/B.TXT", 0}},
       flvColName, true, {"b.txt", "B.TXT", "a.txt"}},
      {"A umlaut after Z", {{"/x/\xC3\x84pfel", 0}, {"/x/zebra", 0}, {"/x/apfel", 0}},
       flvColName, false, {"apfel", "zebra", "\xC3\x84pfel"}},
      {"a prefix first", {{"/x/abc", 0}, {"/x/ab", 0}}, flvColName, false, {"ab", "abc"}},
      {"numbering keeps the order", {{"/x/c", 0}, {"/x/a", 0}, {"/x/b", 0}},
       flvColNumbering, false, {"c", "a", "b"}},
      {"numbering descending too", {{"/x/c", 0}, {"/x/a", 0}, {"/x/b", 0}},
       flvColNumbering, true, {"c", "a", "b"}},
      {"equal sizes stay in order descending",
       {{"/x/a", 5}, {"/x/b", 9}, {"/x/c", 5}, {"/x/d", 1}, {"/x/e", 1}},
       flvColSize, true, {"b", "a", "c", "d", "e"}},
      {"negative sizes first", {{"/x/a", 5}, {"/x/b", -1}, {"/x/c", 0}}, flvColSize, false,
       {"b", "c", "a"}},
  };
  for (const Case& c : cases) {
    TFileListModel list;
    for (const auto& [p, s] : c.entries) test::FileListModelAccess::AppendEntry(list, Entry(p, s));
    Sort(list, c.column, 0, c.descending);
    EXPECT_EQ(test::EntryNames(list), c.expected) << c.what;
  }
}

TEST_F(Sorting, FoldersMixByNameAndComeFirstByType) {
  Add("/x/b.txt");
  Add("/x/a/");
  Add("/x/c/");
  list_.ChangeEntry(0, [](TFileListViewItem& it) { it.Category = 3; });
  list_.ChangeEntry(1, [](TFileListViewItem& it) { it.IsFolder = true; });
  list_.ChangeEntry(2, [](TFileListViewItem& it) { it.IsFolder = true; });
  Sort(list_, flvColName, 0, false);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"a", "b.txt", "c"}));
  Sort(list_, flvColType, 0, false);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"a", "c", "b.txt"}));
}

TEST_F(Sorting, MissingInformationFirstAndTracksAsText) {
  Add("/x/img");
  Add("/x/none");
  Add("/x/song2");
  Add("/x/song10");
  TFileListViewImageInfo image;
  image.Done = true;
  image.Width = 10;
  list_.SetInfo(0, image);
  TFileListViewAudioInfo song2, song10;
  song2.Done = song10.Done = true;
  song2.Track = "2";
  song2.SampleRate = 44100;
  song10.Track = "10";
  song10.SampleRate = 8000;
  list_.SetInfo(2, song2);
  list_.SetInfo(3, song10);
  Sort(list_, flvColImageWidth, 0, false);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"none", "song2", "song10", "img"}));
  Sort(list_, flvColAudioSampleRate, 0, false);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"none", "img", "song10", "song2"}));
  Sort(list_, flvColAudioTrack, 0, false);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"none", "img", "song10", "song2"}));
}

// With "number only" both tracks show "07"; the sort keeps to the stored
// texts, so "07/09" comes first whatever order the entries came in.
TEST_F(Sorting, TrackSortsOnTheStoredTextWhenOnlyItsNumberShows) {
  Add("/x/twelve");
  Add("/x/nine");
  TFileListViewAudioInfo twelve, nine;
  twelve.Done = nine.Done = true;
  twelve.Track = "07/12";
  nine.Track = "07/09";
  list_.SetInfo(0, twelve);
  list_.SetInfo(1, nine);
  list_.MutableOptions().ExportFormatInfo.AudioTrackNumberOnly = true;
  Sort(list_, flvColAudioTrack, 0, false);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"nine", "twelve"}));
}

TEST_F(Sorting, NaNAndInfinityKeysKeepAValidOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double durations[] = {3, nan, -inf, 1, nan, inf, 0, 2, nan};
  for (std::size_t i = 0; i < std::size(durations); ++i) {
    TFileListViewAudioInfo audio;
    audio.Done = true;
    audio.DurationExact = durations[i];
    list_.SetInfo(Add("/x/" + std::to_string(i)), audio);
  }
  // NaN counts as the missing value 0 and keeps its place among the zeros.
  Sort(list_, flvColAudioDuration, 0, false);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"2", "1", "4", "6", "8", "3", "7", "0", "5"}));
  Sort(list_, flvColCombinedDuration, 0, true);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"5", "0", "7", "3", "1", "4", "6", "8", "2"}));
}

TEST_F(Sorting, CustomColumnsInRangeSortOthersAreRefused) {
  Add("/x/a");
  Add("/x/b");
  list_.ChangeEntry(0, [](TFileListViewItem& it) { it.EditCustomStrings() = {"zz"}; });
  list_.ChangeEntry(1, [](TFileListViewItem& it) { it.EditCustomStrings() = {"aa"}; });
  int done = 0;
  list_.SetOnSortingDone([&] { ++done; });
  list_.MutableOptions().AutoSortColumn = flvColCustomStr;
  AutoSort(list_);  // no custom text column: refused
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(done, 0);
  test::FileListModelAccess::SetCustomColumnCounts(list_, 1, list_.CustomIntColumnCount());
  AutoSort(list_);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(done, 1);
  // An entry whose own array is short gives the empty key.
  Add("/x/c");
  Sort(list_, flvColCustomStr, 0, false);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"c", "b", "a"}));
  Sort(list_, flvColCustomInt, 0, false);
  Sort(list_, flvColCustomStr, 1, false);
  Sort(list_, flvColCustomStr, -1, false);
  EXPECT_EQ(done, 2);
}

TEST_F(Sorting, DynamicColumnAsksOncePerEntry) {
  Add("/x/a");
  Add("/x/b");
  Add("/x/c");
  std::vector<std::int32_t> asked;
  Sort(list_, flvColCustomDynamicContent, 7, false, [&](std::int32_t i, std::int32_t id) {
    asked.push_back(i);
    EXPECT_EQ(id, 7);
    return std::string(i == 1 ? "a" : "b");
  });
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(Sorting, NothingForOneEntryOrNoColumn) {
  int done = 0;
  list_.SetOnSortingDone([&] { ++done; });
  Add("/x/b");
  Sort(list_, flvColName, 0, false);
  Add("/x/a");
  Sort(list_, flvColNone, 0, false);
  AutoSort(list_);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"b", "a"}));
}

TEST_F(Sorting, ViewRowsFollowTheEntries) {
  RecordingSink sink;
  list_.SetSink(&sink);
  for (const char* n : {"d", "b", "a", "c"}) Add(std::string("/x/") + n);
  list_.RefreshItemCount();
  Sort(list_, flvColName, 0, false);
  EXPECT_EQ(sink.layouts, 1);
  EXPECT_EQ(sink.lastMap, (std::vector<std::int32_t>{3, 1, 0, 2}));

  // Under the filter view the hidden entries are sorted too and the rows
  // follow: rows showed b, d; after a descending sort d, b.
  test::FileListModelAccess::SetFilterConditions(list_,
                                                 {{flvColPath, "/x/[bd]", 3, false, 0}});
  list_.SetFilterOn(true);
  ASSERT_EQ(list_.FilteredIndexes(), (TIntArray{1, 3}));
  Sort(list_, flvColName, 0, true);
  EXPECT_EQ(test::EntryNames(list_), (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_EQ(list_.FilteredIndexes(), (TIntArray{0, 2}));
  EXPECT_EQ(sink.lastMap, (std::vector<std::int32_t>{1, 0}));
  list_.SetSink(nullptr);
}

// The sort as first designed: a Hoare quicksort over whole records, then
// runs of equal keys sorted back by previous position.
template <class Key>
std::vector<std::int32_t> LiteralSort(std::vector<Key> keys, bool descending) {
  const int n = static_cast<int>(keys.size());
  std::vector<std::int32_t> pos(n);
  for (int i = 0; i < n; ++i) pos[i] = i;
  auto less = [&](const Key& a, const Key& b) { return descending ? b < a : a < b; };
  std::function<void(int, int)> qs = [&](int lo, int hi) {
    int i = lo, j = hi;
    do {
      const Key pivot = keys[(lo + hi) / 2];
      i = lo;
      j = hi;
      do {
        while (less(keys[i], pivot)) ++i;
        while (less(pivot, keys[j])) --j;
        if (i <= j) {
          if (i != j) {
            std::swap(keys[i], keys[j]);
            std::swap(pos[i], pos[j]);
          }
          ++i;
          --j;
        }
      } while (i <= j);
      if (lo < j) qs(lo, j);
      lo = i;
    } while (i < hi);
  };
  if (n > 1) qs(0, n - 1);
  for (int s = 0; s < n;) {
    int e = s + 1;
    while (e < n && keys[e] == keys[s]) ++e;
    std::sort(pos.begin() + s, pos.begin() + e);
    s = e;
  }
  return pos;
}

TEST_F(Sorting, AgreesWithTheLiteralQuicksortAndStablePass) {
  std::mt19937 rng(25);
  for (int round = 0; round < 40; ++round) {
    const int n = 1 + static_cast<int>(rng() % 300);
    TFileListSortKeys ints, texts;
    ints.Kind = TFileListSortKeyKind::kInteger;
    texts.Kind = TFileListSortKeyKind::kText;
    for (int i = 0; i < n; ++i) {
      ints.Integers.push_back(static_cast<std::int64_t>(rng() % 7) - 3);
      texts.Texts.push_back(std::string(1 + rng() % 2, static_cast<char>('A' + rng() % 4)));
    }
    for (bool desc : {false, true}) {
      EXPECT_EQ(SortedOrder(ints, desc), LiteralSort(ints.Integers, desc)) << round;
      EXPECT_EQ(SortedOrder(texts, desc), LiteralSort(texts.Texts, desc)) << round;
    }
  }
}

TEST_F(Sorting, AgreesWithSortOfTheCLocale) {
  QB_REQUIRE_TOOL("sort");
  test::TempDir dir;
  std::mt19937 rng(7);
  std::vector<std::string> original;
  std::ofstream out(dir.file("lines"));
  for (int i = 0; i < 2000; ++i) {
    std::string name;
    for (int k = 0, len = 1 + static_cast<int>(rng() % 6); k < len; ++k)
      name += "aBc_Z.09 -~"[rng() % 11];
    original.push_back(name);
    Add("/x/" + name);
    out << utf8::UpperCase(name) << '\t' << i << '\n';
  }
  out.close();
  Sort(list_, flvColName, 0, false);
  int status = -1;
  std::istringstream sorted(
      test::RunCommand("LC_ALL=C sort -s -t '\t' -k1,1 " + test::ShellQuote(dir.file("lines")), &status));
  ASSERT_EQ(status, 0);
  std::vector<std::string> expected;
  for (std::string line; std::getline(sorted, line);)
    expected.push_back(original[std::stoul(line.substr(line.find('\t') + 1))]);
  EXPECT_EQ(test::EntryNames(list_), expected);
}

// A long sort runs through the list's RunLongWork: the same order as
// without it, the progress told in slices up to twice the entry count, and
// a cancel or a change of the entries during the work leaves the order
// untouched.
TEST_F(Sorting, LongWorkSortsInSlicesAndStopsWithoutHarm) {
  const int n = 20000;
  std::mt19937 rng(7);
  for (int i = 0; i < n; ++i) Add("/x/f" + std::to_string(rng() % 100000) + "_" + std::to_string(i) + ".txt");
  TFileListModel plain;
  for (const auto& it : list_.Items()) test::FileListModelAccess::AppendEntry(plain, it);
  const std::vector<std::string> before = test::EntryNames(list_);
  SortDescending(plain, flvColName, 0);

  struct Case {
    const char* what;
    std::function<bool(TFileListModel&, std::int64_t done)> step;  // false: cancel
    bool sorted;
  } cases[] = {
      {"runs to the end", [](TFileListModel&, std::int64_t) { return true; }, true},
      {"cancelled while the keys are computed", [](TFileListModel&, std::int64_t done) { return done < 8192; },
       false},
      {"cancelled while the order is sorted", [n](TFileListModel&, std::int64_t done) { return done < n; }, false},
      {"an entry removed meanwhile",
       [](TFileListModel& l, std::int64_t done) {
         if (done == 4096) {
           const std::int32_t last = l.GetItemCount() - 1;
           l.RemoveEntriesIf(
               [last](std::int32_t i, const TFileListViewItem&) { return i == last; });
         }
         return true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFileListModel list;
    for (const auto& it : list_.Items()) test::FileListModelAccess::AppendEntry(list, it);
    int done = 0;
    list.SetOnSortingDone([&] { ++done; });
    std::vector<std::int64_t> told;
    list.SetRunLongWork([&](const auto& work) {
      work([&](std::int64_t d, std::int64_t total) {
        EXPECT_EQ(total, 2 * std::int64_t{n});
        EXPECT_TRUE(told.empty() || d >= told.back());
        told.push_back(d);
        return c.step(list, d);
      }, TRunAside{});
    });
    SortDescending(list, flvColName, 0);
    EXPECT_GE(told.size(), c.sorted ? 5u : 2u);
    EXPECT_EQ(done, c.sorted ? 1 : 0);
    if (c.sorted) {
      EXPECT_EQ(test::EntryNames(list), test::EntryNames(plain));
    } else {
      std::vector<std::string> kept = before;
      kept.resize(list.Items().size());
      EXPECT_EQ(test::EntryNames(list), kept);
    }
    // The duplicate index names every entry under its new place.
    for (const auto& it : list.Items())
      ASSERT_TRUE(list.Entries().Contains(it.FullPath)) << it.FullPath;
    EXPECT_FALSE(list.Entries().Contains("/x/none.txt"));
  }
}

// Given a way to run work aside, a long sort computes its keys and order
// there, on another thread, telling its progress from there, and then
// moves the records there in a second job, the entries Moving() meanwhile.
// A stop told while the keys are read leaves the order as it was; one told
// while the records move comes too late; a move's job the runner does not
// start (as after a Cancel) moves them here. The dynamic column, whose
// keys the window answers, never goes aside.
TEST_F(Sorting, ALongSortReadsItsKeysAndMovesItsRecordsAside) {
  const int n = 20000;
  std::mt19937 rng(5);
  for (int i = 0; i < n; ++i) Add("/x/f" + std::to_string(rng() % 100000) + "_" + std::to_string(i) + ".txt");
  const std::vector<std::string> before = test::EntryNames(list_);
  struct Case {
    const char* what;
    TFileListViewColumnType column;
    std::int64_t stopAt;  // the first progress aside answered false
    bool startsMove;      // the runner starts the second job
    int asides;
    bool sorted;
  } cases[] = {
      {"runs to the end", flvColName, -1, true, 2, true},
      {"stopped while the keys are read", flvColName, 8192, true, 1, false},
      {"stopped once ordered", flvColName, n, true, 1, false},
      {"stopped while the records move", flvColName, n + 1, true, 2, true},
      {"the move's job not started", flvColName, -1, false, 2, true},
      {"the dynamic column", flvColCustomDynamicContent, -1, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFileListModel list, plain;
    for (const auto& it : list_.Items()) {
      test::FileListModelAccess::AppendEntry(list, it);
      test::FileListModelAccess::AppendEntry(plain, it);
    }
    // The dynamic column's text is the name.
    const TFetchDynamicColumnContent fetch = [&list](std::int32_t i, std::int32_t) {
      return std::string(list.Items()[static_cast<std::size_t>(i)].Name());
    };
    SortDescending(plain, flvColName, 0);
    int done = 0, asides = 0;
    list.SetOnSortingDone([&] { ++done; });
    std::vector<std::int64_t> toldAside, toldHere;
    const std::thread::id here = std::this_thread::get_id();
    bool elsewhere = true, movingWhenMoved = true;
    list.SetRunLongWork([&](const auto& work) {
      work(
          [&](std::int64_t d, std::int64_t total) {
            EXPECT_EQ(total, 2 * std::int64_t{n});
            toldHere.push_back(d);
            return true;
          },
          [&](const std::function<bool(const TLongWorkProgress&)>& job) {
            if (++asides == 2 && !c.startsMove) return false;
            bool result = false;
            std::thread t([&] {
              elsewhere = elsewhere && std::this_thread::get_id() != here;
              result = job([&](std::int64_t d, std::int64_t total) {
                EXPECT_EQ(total, 2 * std::int64_t{n});
                if (asides == 2) movingWhenMoved = movingWhenMoved && list.Entries().Moving();
                toldAside.push_back(d);
                return c.stopAt < 0 || d < c.stopAt;
              });
            });
            t.join();
            return result;
          });
    });
    Sort(list, c.column, 0, true, fetch);
    EXPECT_EQ(asides, c.asides);
    EXPECT_TRUE(elsewhere);
    EXPECT_TRUE(movingWhenMoved);
    EXPECT_FALSE(list.Entries().Moving());
    EXPECT_EQ(done, c.sorted ? 1 : 0);
    EXPECT_EQ(test::EntryNames(list), c.sorted ? test::EntryNames(plain) : before);
    // The duplicate index still finds every entry in its new place.
    for (std::size_t i = 0; i < list.Items().size(); i += 97)
      ASSERT_TRUE(list.Entries().Contains(list.Items()[i].FullPath)) << list.Items()[i].FullPath;
    if (c.asides > 0) {
      ASSERT_GE(toldAside.size(), 2u);
      EXPECT_TRUE(std::is_sorted(toldAside.begin(), toldAside.end()));
      if (c.asides == 1) {
        EXPECT_EQ(toldAside.back(), c.stopAt);
      } else if (c.startsMove) {
        // The records' moving told from there too.
        EXPECT_GT(toldAside.back(), std::int64_t{n});
      }
      EXPECT_TRUE(toldHere.empty());
    } else {
      EXPECT_FALSE(toldHere.empty());
    }
  }
}

// The records of a long list move with the loop turning: the progress is
// told while they are in no order (nothing may read them then), and a
// Cancel that comes so late cannot leave them half moved.
TEST_F(Sorting, ACancelWhileTheRecordsMoveIsTooLateAndHarmsNothing) {
  const int n = 70000;
  TFileListModel list;
  std::mt19937 rng(11);
  for (int i = 0; i < n; ++i)
    test::FileListModelAccess::AppendEntry(
        list, test::Entry("/y/g" + std::to_string(rng() % 1000000) + "_" + std::to_string(i)));
  TFileListModel plain;
  for (const auto& it : list.Items()) test::FileListModelAccess::AppendEntry(plain, it);
  SortDescending(plain, flvColName, 0);
  int done = 0, movingSteps = 0;
  list.SetOnSortingDone([&] { ++done; });
  list.SetRunLongWork([&](const auto& work) {
    work([&](std::int64_t d, std::int64_t) {
      if (!list.Entries().Moving()) return true;
      ++movingSteps;
      EXPECT_GT(d, n);
      return false;
    }, TRunAside{});
  });
  SortDescending(list, flvColName, 0);
  EXPECT_GT(movingSteps, 0);
  EXPECT_FALSE(list.Entries().Moving());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(test::EntryNames(list), test::EntryNames(plain));
  for (const auto& it : list.Items())
    ASSERT_TRUE(list.Entries().Contains(it.FullPath)) << it.FullPath;
}

}  // namespace
}  // namespace qb
