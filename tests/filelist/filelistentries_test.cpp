/*
 * Builds small and very long entry lists, changes them, and checks that what the list keeps beside
 * its entries still agrees with them: the duplicate index over the paths, the info records that
 * entries name by index, the filter rows, the totals and the epochs. Expected values are worked
 * out apart from the list, by summing afresh or by applying an order to the paths read before.
 * FillThree makes a common starting list and EveryChange a table of changes to it, which both the
 * totals test and the reader test run, so a change added there is checked by both. Where the
 * freeing of long lists is tested, counters are reset after filling, so that they show the Clear
 * alone.
 */
#include "filelist/filelistentries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/free_aside.h"

namespace qb {
namespace {

// Every path is found by the duplicate index, and a path not listed is not.
void ExpectDuplicatesInStep(const TFileListEntries& e) {
  for (const auto& item : e.Items()) EXPECT_TRUE(e.Contains(item.FullPath)) << item.FullPath;
  EXPECT_FALSE(e.Contains("/nowhere/else"));
  // The lookups above wouldn't notice a path left behind in the index after its entry was renamed
  // or removed; the count would. It holds for lists without repeated paths, as the tests here use.
  EXPECT_EQ(e.Duplicates().Count(), e.Items().size());
}

TEST(FileListEntries, AppendedEntriesGetTheirPathFactsFromThePathAlone) {
  TFileListEntries e;
  TFileListViewItem made;
  made.FullPath = "/music/a/b/Song.mp3";
  made.NameOffset = 1;  // a caller's wrong guess
  made.PathLevel = 99;
  // Append reads name, extension and level from the path and overwrites what the caller put in:
  // the offset 1 and the level 99 are both gone afterwards.
  const std::int32_t i = e.Append(made);
  const TFileListViewItem* item = e.Find(i);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Name(), "Song.mp3");
  // The extension comes without its dot and in capitals, whatever the case in the path.
  EXPECT_EQ(item->Ext(), "MP3");
  EXPECT_EQ(item->PathLevel, test::Entry("/music/a/b/Song.mp3").PathLevel);
  EXPECT_EQ(e.AppendPath("/docs/readme").Name(), "readme");
  // Two entries exist, so 2 is the first index outside. Find answers null there and for a negative
  // index.
  EXPECT_EQ(e.Find(2), nullptr);
  EXPECT_EQ(e.Find(-1), nullptr);
  ExpectDuplicatesInStep(e);
}

// An index of 0 or more must name an existing record, while negative values are markers. A number
// without a record turns into -1, but -2 is kept, so the two markers stay distinct.
TEST(FileListEntries, InfoIndexesNameARecordOrAMarker) {
  TFileListEntries e;
  TFileListViewItem made = test::Entry("/a.mp3");
  made.SetAudioInfoIndex(0);  // no audio record exists yet
  made.SetImageInfoIndex(-2);
  const std::int32_t i = e.Append(made);
  EXPECT_EQ(e.Items()[0].AudioInfoIndex(), -1);
  EXPECT_EQ(e.Items()[0].ImageInfoIndex(), -2);
  EXPECT_EQ(e.InfoOf<TFileListViewAudioInfo>(e.Items()[0]), nullptr);

  TFileListViewAudioInfo a;
  a.Title = "First";
  // The first SetInfo makes a record and points the entry at it. The second finds the entry's own
  // record and writes into it, so the slot stays the same and the number of records stays at one.
  const std::int32_t slot = e.SetInfo(i, a);
  ASSERT_NE(e.InfoOf<TFileListViewAudioInfo>(e.Items()[0]), nullptr);
  EXPECT_EQ(e.InfoOf<TFileListViewAudioInfo>(e.Items()[0])->Title, "First");
  a.Title = "Second";
  EXPECT_EQ(e.SetInfo(i, a), slot) << "a second value goes into the entry's own record";
  EXPECT_EQ(e.Infos<TFileListViewAudioInfo>().size(), 1u);
  // There is no entry 5: nothing is stored and -1 comes back in place of a slot.
  EXPECT_EQ(e.SetInfo(5, a), -1);

  EXPECT_FALSE(e.SetInfoIndex(i, fikText, 0)) << "no text record exists";
  EXPECT_EQ(e.Items()[0].TextInfoIndex(), -1);
  EXPECT_TRUE(e.SetInfoIndex(i, fikText, -2));
  EXPECT_EQ(e.Items()[0].TextInfoIndex(), -2);
  // AddInfo runs before SetInfoIndex is entered, so record 0 exists by the time the index is
  // checked. The same index was refused above, when there was no record.
  EXPECT_TRUE(e.SetInfoIndex(i, fikText, e.AddInfo<TFileListViewTextInfo>()));
  EXPECT_EQ(e.Items()[0].TextInfoIndex(), 0);

  // A change cannot leave an index past the records either.
  e.Change(i, [](TFileListViewItem& it) { it.SetVideoInfoIndex(7); });
  EXPECT_EQ(e.Items()[0].VideoInfoIndex(), -1);
  // No video record was made, so there is nothing to edit at 0 and the caller gets null.
  EXPECT_EQ(e.EditInfoAt<TFileListViewVideoInfo>(0), nullptr);
}

TEST(FileListEntries, AChangedPathIsReadAgainAndTheDuplicateIndexFollows) {
  TFileListEntries e;
  e.Append(test::Entry("/x/one.txt"));
  e.Append(test::Entry("/x/two.txt"));
  // The callback may write the path directly. Change reads the name and extension from it again
  // afterwards and moves the entry's key in the duplicate index, so the old path is no longer
  // found.
  EXPECT_TRUE(e.Change(1, [](TFileListViewItem& it) {
    it.FullPath = "/y/z/three.jpeg";
    it.Checked = true;
  }));
  EXPECT_EQ(e.Items()[1].Name(), "three.jpeg");
  EXPECT_TRUE(e.Items()[1].Checked);
  EXPECT_FALSE(e.Contains("/x/two.txt"));
  ExpectDuplicatesInStep(e);
  // For an index outside, Change returns false without running the callback, which would fail the
  // test if called.
  EXPECT_FALSE(e.Change(2, [](TFileListViewItem&) { ADD_FAILURE() << "changed an entry outside"; }));

  // The extension is what follows the last dot, so "one.txt.bak" now has BAK.
  e.ChangeEach([](TFileListViewItem& it) { it.FullPath += ".bak"; });
  EXPECT_EQ(test::EntryPaths(e), (std::vector<std::string>{"/x/one.txt.bak", "/y/z/three.jpeg.bak"}));
  EXPECT_EQ(e.Items()[0].Ext(), "BAK");
  ExpectDuplicatesInStep(e);
}

// Each order also through its inverse made beforehand (as a sort makes it
// on another thread): the same entries in the same places.
TEST(FileListEntries, ReorderTakesOnlyAPermutationOfAllEntries) {
  struct Case {
    const char* name;
    // order[k] is the old index of the entry that comes to place k: {1, 2, 3, 0} puts /b first and
    // /a last.
    std::vector<std::int32_t> order;
    bool taken;
    std::vector<std::string> after;
    // The other way round, from old index to new place: in the one cycle /a goes from 0 to 3, /b
    // from 1 to 0, and so on, giving {3, 0, 1, 2}. The order that is too short still has an
    // inverse, being a permutation of three; Reorder refuses it because the list has four entries.
    std::vector<std::int32_t> inverse;  // empty: not a permutation
  };
  const std::vector<Case> cases = {
      {"reversed", {3, 2, 1, 0}, true, {"/d", "/c", "/b", "/a"}, {3, 2, 1, 0}},
      {"one cycle", {1, 2, 3, 0}, true, {"/b", "/c", "/d", "/a"}, {3, 0, 1, 2}},
      {"two swaps", {1, 0, 3, 2}, true, {"/b", "/a", "/d", "/c"}, {1, 0, 3, 2}},
      {"unchanged", {0, 1, 2, 3}, true, {"/a", "/b", "/c", "/d"}, {0, 1, 2, 3}},
      {"an entry twice", {0, 0, 2, 3}, false, {"/a", "/b", "/c", "/d"}, {}},
      {"an index outside", {0, 1, 2, 4}, false, {"/a", "/b", "/c", "/d"}, {}},
      {"a negative index", {0, -1, 2, 3}, false, {"/a", "/b", "/c", "/d"}, {}},
      {"too short", {0, 1, 2}, false, {"/a", "/b", "/c", "/d"}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TFileListEntries::InverseOrder(c.order), c.inverse);
    for (bool given : {false, true}) {
      SCOPED_TRACE(given ? "inverse given" : "inverse made by the reorder");
      TFileListEntries e;
      for (const char* p : {"/a", "/b", "/c", "/d"}) e.Append(test::Entry(p));
      // Goes in and comes out: left empty, Reorder fills it with the inverse; filled beforehand,
      // it holds the same inverse after the reorder. For an order that is no permutation it is
      // empty either way, and Reorder must still refuse.
      std::vector<std::int32_t> newPosition;
      if (given) newPosition = TFileListEntries::InverseOrder(c.order);
      EXPECT_EQ(e.Reorder(c.order, nullptr, &newPosition), c.taken);
      EXPECT_EQ(test::EntryPaths(e), c.after);
      if (c.taken) {
        EXPECT_EQ(newPosition, c.inverse);
      }
      // Checked after refusals too: a refused order must leave the index as it was, as well as the
      // entries.
      ExpectDuplicatesInStep(e);
    }
  }
}

// The duplicate index of a long list is larger than the list: its
// renumbering tells its steps as the moves do, and after the last one
// every entry is found under its new place.
TEST(FileListEntries, ReorderTellsStepsWhileTheDuplicateIndexIsRenumbered) {
  constexpr int kCount = 200'000;
  TFileListEntries e;
  for (int i = 0; i < kCount; ++i) e.Append(test::Entry("/r/" + std::to_string(i)));
  struct Case {
    const char* name;
    std::function<void(std::vector<std::int32_t>&)> shape;
  } cases[] = {
      {"reversed", [](std::vector<std::int32_t>& o) { std::reverse(o.begin(), o.end()); }},
      {"shuffled", [](std::vector<std::int32_t>& o) { std::shuffle(o.begin(), o.end(), std::mt19937(3)); }},
  };
  // The second round starts from the list the first one reversed, so the paths are read again each
  // time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> order(kCount);
    std::iota(order.begin(), order.end(), 0);
    c.shape(order);
    const std::vector<std::string> before = test::EntryPaths(e);
    std::vector<std::size_t> told;
    ASSERT_TRUE(e.Reorder(order, [&](std::size_t moved) {
      // Moving is true during each report of progress, the renumbering included, and false once
      // Reorder has returned.
      EXPECT_TRUE(e.Moving());
      told.push_back(moved);
    }));
    // The calls after the last move: one per slice of the index's slots.
    const auto renumbering = static_cast<std::size_t>(std::count(told.begin(), told.end(), told.back()));
    // The last move is told once and each slice of the index after it repeats the same count. The
    // index has at least one slot per entry, so this is a lower bound: with slices of 50,000
    // slots, 200,000 entries would need 4 calls and the one for the move, 5 in all.
    EXPECT_GE(renumbering, std::size_t{kCount} / TFileListDuplicateIndex::kSlotsPerStep + 1);
    EXPECT_FALSE(e.Moving());
    std::vector<std::string> want;
    for (std::int32_t from : order) want.push_back(before[static_cast<std::size_t>(from)]);
    EXPECT_EQ(test::EntryPaths(e), want);
    ExpectDuplicatesInStep(e);
  }
}

// Long cycles and many of them: the records moved while later ones are
// fetched ahead land where the order puts them.
TEST(FileListEntries, ReorderOfALongListPutsEveryEntryWhereTheOrderSays) {
  constexpr int kCount = 5000;
  TFileListEntries e;
  std::vector<std::string> paths;
  for (int i = 0; i < kCount; ++i) {
    paths.push_back("/folder/entry number " + std::to_string(i) + ".txt");
    e.Append(test::Entry(paths.back()));
  }
  std::vector<std::int32_t> order(kCount);
  std::iota(order.begin(), order.end(), 0);
  // A fixed seed, so a failing order comes back on the next run.
  std::mt19937 random(7);
  for (const char* shape : {"shuffled", "rotated by one", "shuffled again"}) {
    SCOPED_TRACE(shape);
    // The order is carried from round to round and not reset: the rotation turns the shuffled
    // order by one place, and the last shuffle starts from that.
    if (std::string(shape) == "rotated by one")
      std::rotate(order.begin(), order.begin() + 1, order.end());
    else
      std::shuffle(order.begin(), order.end(), random);
    const std::vector<std::string> before = test::EntryPaths(e);
    std::vector<std::string> want;
    // The expected list is built by copying from the old paths, without any moving in place, so it
    // can't share a mistake with Reorder.
    for (std::int32_t from : order) want.push_back(before[static_cast<std::size_t>(from)]);
    ASSERT_TRUE(e.Reorder(order));
    EXPECT_EQ(test::EntryPaths(e), want);
    ExpectDuplicatesInStep(e);
  }
}

// A list read while it grows reserves a little more each time: the records
// stay where they are, not moved once per call.
TEST(FileListEntries, ReservingALittleMoreEachTimeMovesTheRecordsRarely) {
  TFileListEntries e;
  e.Append(test::Entry("/a"));
  int moves = 0;
  const TFileListViewCheckSumInfo* first = nullptr;
  for (int i = 0; i < 4000; ++i) {
    e.ReserveInfos<TFileListViewCheckSumInfo>(1);
    e.AddInfo<TFileListViewCheckSumInfo>();
    const auto* now = e.InfoAt<TFileListViewCheckSumInfo>(0);
    // The address of record 0 changes when the storage moves. The first round counts as a move
    // too, since there was no address before.
    moves += now != first;
    first = now;
  }
  // With storage that doubles, 4000 records take about a dozen moves, and growth by half about
  // twenty. Reserving exactly one more each time could move them in every round.
  EXPECT_LE(moves, 25);
}

TEST(FileListEntries, RemovalKeepsTheOrderTheIndexAndTheFilterRows) {
  TFileListEntries e;
  for (const char* p : {"/a", "/b", "/c", "/d", "/e"}) e.Append(test::Entry(p));
  // Rows 9 and -1 name no entry among the five and are dropped on the way in.
  e.SetFilteredIndexes({0, 2, 4, 9, -1});
  EXPECT_EQ(e.FilteredIndexes(), (TIntArray{0, 2, 4})) << "rows name existing entries only";
  std::vector<std::int32_t> asked;
  // The predicate is asked once per entry, in ascending order and with the indexes from before the
  // removal: /c is still asked as 2 although /b is already marked to go.
  e.RemoveIf([&](std::int32_t i, const TFileListViewItem& item) {
    asked.push_back(i);
    return item.FullPath == "/b" || item.FullPath == "/e";
  });
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(test::EntryPaths(e), (std::vector<std::string>{"/a", "/c", "/d"}));
  ExpectDuplicatesInStep(e);
  EXPECT_FALSE(e.Contains("/b"));
  // Three entries are left, so the old row 4 must not survive. Which rows remain is not checked,
  // just that each one is below the count.
  for (std::int32_t r : e.FilteredIndexes()) EXPECT_LT(r, e.Count());
}

// Indexes kept across a change (a checksum run's places) are good while
// the place epoch stands.
TEST(FileListEntries, OnlyEntriesChangingPlaceRaiseThePlaceEpoch) {
  struct Case {
    const char* name;
    std::function<void(TFileListEntries&)> change;
    bool raises;
  };
  // What counts is whether an entry's place changed, not whether a call was made. A refused order
  // and a removal that finds nothing leave kept indexes good. Appending does too, since the new
  // entry comes after the others. Clearing raises the epoch because no old index names anything
  // any more.
  const std::vector<Case> cases = {
      {"appending", [](TFileListEntries& e) { e.Append(test::Entry("/z")); }, false},
      {"a changed field", [](TFileListEntries& e) { e.Change(1, [](TFileListViewItem& it) { it.Size = 5; }); }, false},
      {"a record", [](TFileListEntries& e) { e.SetInfo(0, TFileListViewCheckSumInfo()); }, false},
      {"a refused order", [](TFileListEntries& e) { e.Reorder({0, 0, 1}); }, false},
      {"nothing removed", [](TFileListEntries& e) { e.RemoveIf([](std::int32_t, const TFileListViewItem&) { return false; }); }, false},
      {"reordered", [](TFileListEntries& e) { e.Reorder({2, 0, 1}); }, true},
      {"one removed", [](TFileListEntries& e) { e.RemoveIf([](std::int32_t i, const TFileListViewItem&) { return i == 1; }); }, true},
      {"cleared", [](TFileListEntries& e) { e.Clear(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileListEntries e;
    for (const char* p : {"/a", "/b", "/c"}) e.Append(test::Entry(p));
    const std::uint64_t before = e.PlaceEpoch();
    c.change(e);
    EXPECT_EQ(e.PlaceEpoch() > before, c.raises);
  }
}

TEST(FileListEntries, ClearingEmptiesEveryPartAndRaisesTheEpoch) {
  TFileListEntries e;
  const std::int32_t i = e.Append(test::Entry("/a.png"));
  e.SetInfo(i, TFileListViewImageInfo());
  e.SetInfo(i, TFileListViewCheckSumInfo());
  // A folder is stored once and entries hold its index, so asking for the same folder again must
  // give the same number.
  const std::int32_t dir = e.InternBaseDir("/base");
  EXPECT_EQ(e.InternBaseDir("/base"), dir);
  e.Change(i, [dir](TFileListViewItem& it) { it.BaseDirIndex = dir; });
  EXPECT_EQ(e.BaseDirs().at(static_cast<std::size_t>(e.Items()[0].BaseDirIndex)), "/base");
  e.SetFilteredIndexes({0});
  const std::uint64_t epoch = e.Epoch();
  e.Clear();
  // Whoever kept the epoch from before can tell that the list was emptied, even if it is filled
  // again to the same length.
  EXPECT_GT(e.Epoch(), epoch);
  EXPECT_TRUE(e.Empty());
  EXPECT_TRUE(e.Infos<TFileListViewImageInfo>().empty());
  EXPECT_TRUE(e.Infos<TFileListViewCheckSumInfo>().empty());
  EXPECT_TRUE(e.BaseDirs().empty());
  EXPECT_TRUE(e.FilteredIndexes().empty());
  EXPECT_FALSE(e.Contains("/a.png"));
  EXPECT_EQ(e.Duplicates().Count(), 0u);
}

// A long list's records, index and paths leave the window's thread whole,
// also when a removal takes the entries themselves to report their paths.
TEST(FileListEntries, ALongListIsFreedAsideAlsoWhenItsEntriesAreHandedOver) {
  const test::FreedAside asides;
  const std::size_t n = TFileListEntries::kFreeOffThreadEntries;
  const struct {
    std::size_t entries;
    bool handOver;
    int asides;
  } cases[] = {{n, false, 1}, {n, true, 1}, {n - 1, false, 0}, {n - 1, true, 0}};
  // The limit itself counts as long: n entries give one freeing aside, n - 1 give none. Handing
  // the entries over changes neither number, as the records and the index are still there to free.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries, handed over " << c.handOver);
    TFileListEntries e;
    for (std::size_t k = 0; k < c.entries; ++k) {
      e.AppendPath("/f/" + std::to_string(k));
      e.SetInfo(static_cast<std::int32_t>(k), TFileListViewCheckSumInfo{"d41d8cd98f00b204e9800998ecf8427e"});
    }
    // Filling a long list may give back outgrown storage of its own, so the count starts here.
    test::FreedAside::Reset();
    TFileListViewItems taken;
    // With a target the entries go to the caller, who gets all of them; with null they are freed
    // along with the rest. The list is empty afterwards in both cases.
    e.Clear(c.handOver ? &taken : nullptr);
    EXPECT_EQ(test::FreedAside::Count(), c.asides);
    EXPECT_EQ(taken.size(), c.handOver ? c.entries : 0u);
    EXPECT_TRUE(e.Empty());
    EXPECT_TRUE(e.Infos<TFileListViewCheckSumInfo>().empty());
  }
}

// A long list's records are given back a step at a time, each step and
// the end asking for the freed blocks to be sorted where they were made:
// left to the window's next allocation, a million of them were sorted in
// one go.
TEST(FileListEntries, ALongListIsReleasedInStepsEachAskingForASort) {
  // Static because the sort hook is a plain function pointer: its lambda can't capture, so it
  // needs a counter it can reach without one.
  static int sorts;
  struct Hooks {
    decltype(freeaside_detail::StartThread) wasStart = freeaside_detail::StartThread;
    void (*wasSort)() = SortFreedAside.load();
    Hooks() {
      // Runs the freeing at once on the calling thread. The count is then complete when Clear
      // returns, and the counter needs no lock.
      freeaside_detail::StartThread = [](std::function<void()> free) { free(); };
      SortFreedAside = [] { ++sorts; };
    }
    // The hooks are shared by the whole process, so they are put back on every way out of the
    // test.
    ~Hooks() {
      freeaside_detail::StartThread = wasStart;
      SortFreedAside = wasSort;
    }
  } hooks;
  const std::size_t n = TFileListEntries::kFreeOffThreadEntries;
  TFileListEntries e;
  for (std::size_t k = 0; k < n; ++k) {
    e.AppendPath("/a/long/enough/folder/for/a/block/of/its/own/" + std::to_string(k));
    e.SetInfo(static_cast<std::int32_t>(k), TFileListViewCheckSumInfo{"d41d8cd98f00b204e9800998ecf8427e"});
  }
  sorts = 0;
  // The two kinds of records each take n / kFreeStepRecords steps, and the end asks once more: if
  // n were three steps long, that would be 2 * 3 + 1 = 7 sorts.
  e.Clear();
  // The entries' and the checksum records' steps, and the end.
  EXPECT_EQ(sorts, static_cast<int>(2 * (n / kFreeStepRecords) + 1));
  EXPECT_TRUE(e.Empty());
}

// The totals summed afresh from the entries and the records they name.
// Durations are quarters of a second, so a plain sum is exact.
TFileListTotals FreshTotals(const TFileListEntries& e) {
  // Goes by entry, not by record: a record named by two entries counts twice and one named by none
  // doesn't count. For FillThree's list the size is 10 + 200 + 3000 = 3210 and the duration 61.25
  // + 90.5 + 90.5 = 242.25, as the song names the film's record too.
  TFileListTotals t;
  for (const auto& item : e.Items()) {
    t.Size += item.Size;
    // A marker such as -1 or -2 gives null here, so an entry without a record adds just its size.
    if (const auto* text = e.InfoOf<TFileListViewTextInfo>(item)) {
      t.Lines += text->Lines;
      t.Chars += text->Chars;
      t.Words += text->Words;
    }
    if (const auto* a = e.InfoOf<TFileListViewAudioInfo>(item)) t.Duration.Add(a->DurationExact);
    if (const auto* v = e.InfoOf<TFileListViewVideoInfo>(item)) t.Duration.Add(v->DurationExact);
  }
  return t;
}

// The arguments are lines, words, chars. All have one type, so the compiler won't notice two of
// them swapped.
TFileListViewTextInfo Text(std::int32_t lines, std::int32_t words, std::int32_t chars) {
  TFileListViewTextInfo t;
  t.Lines = lines;
  t.Words = words;
  t.Chars = chars;
  return t;
}
// Works for any record with a DurationExact, so audio and video share it. The other fields keep
// their defaults.
template <class Info>
Info Lasting(double seconds) {
  Info i;
  i.DurationExact = seconds;
  return i;
}

// Three entries: a text (10 bytes), a song (200 bytes), a film (3000
// bytes) whose record the song's entry shares, the way a copied entry does.
void FillThree(TFileListEntries& e) {
  auto& text = e.AppendPath("/d/notes.txt");
  // The size is written through the reference after the entry is already in the list, so the
  // totals have to take in values that arrive after AppendPath has returned.
  text.Size = 10;
  e.SetInfo(0, Text(3, 5, 40));
  auto& song = e.AppendPath("/d/song.mp3");
  song.Size = 200;
  e.SetInfo(1, Lasting<TFileListViewAudioInfo>(61.25));
  auto& film = e.AppendPath("/d/film.mkv");
  film.Size = 3000;
  e.SetInfo(2, Lasting<TFileListViewVideoInfo>(90.5));
  // The film's record must exist before the song can name it, so this comes last.
  e.SetInfoIndex(1, fikVideo, e.Find(2)->InfoIndex(fikVideo));
}

struct Change {
  const char* name;
  std::function<void(TFileListEntries&)> change;
};

// Every kind of change, made to FillThree's entries.
std::vector<Change> EveryChange() {
  // Each change starts from FillThree's list and has to leave at least one entry, because both
  // tests change entry 0 afterwards. The removal keeps the song, which moves to place 0. Each one
  // must also go through a call that ends a reader, or the reader test finds no stop.
  return {
      {"appending a made entry naming a record",
       [](TFileListEntries& e) {
         // The new entry shares the notes' text record, so its 3 lines count twice and make 6, and
         // the size becomes 3217.
         TFileListViewItem made;
         made.FullPath = "/d/more.txt";
         made.Size = 7;
         made.SetInfoIndex(fikText, e.Find(0)->InfoIndex(fikText));
         e.Append(made);
       }},
      {"appending by path, filled after",
       [](TFileListEntries& e) {
         auto& item = e.AppendPath("/d/late.bin");
         item.Size = 123;
         item.SetInfoIndex(fikAudio, e.Find(1)->InfoIndex(fikAudio));
       }},
      {"changing an entry's size and its record",
       [](TFileListEntries& e) {
         // The film loses its record, but the song still names it: 61.25 + 90.5 = 151.75 seconds
         // remain, and the size falls to 211.
         e.Change(2, [](TFileListViewItem& i) {
           i.Size = 1;
           i.SetInfoIndex(fikVideo, -2);
         });
       }},
      {"changing every entry",
       [](TFileListEntries& e) { e.ChangeEach([](TFileListViewItem& i) { i.Size *= 2; }); }},
      {"a reader's result for a record two entries name",
       [](TFileListEntries& e) {
         *e.EditInfoAt<TFileListViewVideoInfo>(e.Find(2)->InfoIndex(fikVideo)) =
             Lasting<TFileListViewVideoInfo>(15.75);
       }},
      {"a reader's text result",
       [](TFileListEntries& e) {
         *e.EditInfoAt<TFileListViewTextInfo>(e.Find(0)->InfoIndex(fikText)) = Text(9, 8, 7);
       }},
      {"storing over an entry's own record",
       [](TFileListEntries& e) { e.SetInfo(1, Lasting<TFileListViewAudioInfo>(2.5)); }},
      {"pointing an entry at another record and away",
       [](TFileListEntries& e) {
         // The new record adds nothing to the totals until the film is pointed at it. After that
         // the song lets go of the shared video record, which the film still counts.
         const std::int32_t slot = e.AddInfo(Text(100, 100, 100));
         e.SetInfoIndex(2, fikText, slot);
         e.SetInfoIndex(1, fikVideo, -1);
       }},
      {"removing entries",
       [](TFileListEntries& e) { e.RemoveIf([](std::int32_t i, const auto&) { return i != 1; }); }},
      {"reordering",
       [](TFileListEntries& e) { e.Reorder({2, 0, 1}); }},
      {"a filter",
       [](TFileListEntries& e) { e.SetFilteredIndexes({0}); }},
      {"emptying and filling again",
       [](TFileListEntries& e) {
         // The old totals must be gone before the list is filled again, or the same three entries
         // would count twice.
         e.Clear();
         FillThree(e);
       }},
  };
}

TEST(FileListEntries, TotalsStayThoseOfAFreshSumThroughEveryChange) {
  for (const auto& c : EveryChange()) {
    SCOPED_TRACE(c.name);
    TFileListEntries e;
    FillThree(e);
    // Makes sure the start is right, so that a difference found below comes from the change.
    ASSERT_EQ(e.Totals(), FreshTotals(e));
    c.change(e);
    const TFileListTotals after = FreshTotals(e);
    EXPECT_EQ(e.Totals(), after);
    EXPECT_EQ(e.Totals().Duration.Value(), after.Duration.Value());
    // Another change still starts from right totals.
    e.Change(0, [](TFileListViewItem& i) { i.Size += 1; });
    EXPECT_EQ(e.Totals(), FreshTotals(e));
  }
}

// A job reading the list on another thread is ended before anything it
// reads changes: the stop comes first, sees the entries as they were, and
// is then forgotten. Reading stops nothing.
TEST(FileListEntries, AChangeEndsAReaderAsideFirstAndOnce) {
  std::vector<Change> changes = EveryChange();
  // These four leave entries and totals as they are, but may move or extend storage that a reader
  // on another thread is going through, so they must stop it as well.
  changes.push_back({"reserving entries", [](TFileListEntries& e) { e.Reserve(100); }});
  changes.push_back({"reserving records", [](TFileListEntries& e) { e.ReserveInfos<TFileListViewImageInfo>(10); }});
  changes.push_back({"a new record", [](TFileListEntries& e) { e.AddInfo(Text(1, 1, 1)); }});
  changes.push_back({"a search folder", [](TFileListEntries& e) { e.InternBaseDir("/d"); }});
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    TFileListEntries e;
    FillThree(e);
    int stops = 0;
    std::string seen;
    // Puts all that is compared into one string: count, total size, then each path with its size.
    // FillThree's list begins "3 3210 /d/notes.txt:10".
    const auto look = [](const TFileListEntries& l) {
      std::string s = std::to_string(l.Count()) + " " + std::to_string(l.Totals().Size);
      for (const auto& item : l.Items()) s += " " + item.FullPath + ":" + std::to_string(item.Size);
      return s;
    };
    const std::string before = look(e);
    // The stop reads the list itself while the change is waiting to be made. Had the change
    // already begun, seen would differ from before for those that alter a size, a path or the
    // count.
    e.SetReaderAside([&] {
      ++stops;
      seen = look(e);
    });
    // What a job and the window read.
    EXPECT_EQ(look(e), before);
    EXPECT_TRUE(e.Contains("/d/song.mp3"));
    EXPECT_NE(e.InfoOf<TFileListViewTextInfo>(*e.Find(0)), nullptr);
    EXPECT_EQ(stops, 0);
    c.change(e);
    // Once even for a change made of several calls, such as emptying and filling again: the first
    // call ends the reader and drops the callback.
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(seen, before);
    e.Change(0, [](TFileListViewItem& i) { i.Size += 1; });
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(e.Totals(), FreshTotals(e));
  }
  // Taken back without a change: never called.
  TFileListEntries e;
  FillThree(e);
  bool stopped = false;
  e.SetReaderAside([&] { stopped = true; });
  // Null takes the callback back, as a job that has finished by itself would need. The Clear after
  // it then has no one to stop.
  e.SetReaderAside(nullptr);
  e.Clear();
  EXPECT_FALSE(stopped);
}

TEST(FileListEntries, ExactSecondsGiveTheSameTotalWhateverTheOrder) {
  // The sizes lie far apart, from 1e-9 to over 12000, so a plain sum of doubles could round
  // differently in each order.
  const double values[] = {0.1, 1e-9, 3600.123456789, 0.7, 12345.000001, 2.5};
  TExactSeconds forward, backward, through;
  for (double v : values) forward.Add(v);
  for (auto it = std::rbegin(values); it != std::rend(values); ++it) backward.Add(*it);
  // A large value added first and taken away last would cost a plain double some of its low
  // digits; here it must leave no trace.
  through.Add(1e6);
  for (double v : values) through.Add(v);
  through.Remove(1e6);
  // Compared for equality, without a tolerance: that is what lets the list add and remove single
  // entries and still match a fresh sum.
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(forward, through);
  // The sum on the right is made of plain doubles and rounded, so this check needs a tolerance.
  EXPECT_NEAR(forward.Value(), 0.1 + 1e-9 + 3600.123456789 + 0.7 + 12345.000001 + 2.5, 1e-9);
  TExactSeconds gone = forward;
  // Removing what was added ends at the empty total exactly, with no remainder that could build up
  // over many changes.
  for (double v : values) gone.Remove(v);
  EXPECT_EQ(gone, TExactSeconds());
}

}  // namespace
}  // namespace qb
