// The checksum run's walk on a list of its own: which entries each pass
// takes, what it counts as waiting, and where the next pass resumes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filelist/reading/checksumrun.h"

namespace qb {
namespace {

// Waits stands for the entry's checksum still being unread. RunPasses clears it for each entry a
// pass took, unless Unreadable is set.
struct TFakeEntry {
  std::int64_t Size = 0;
  bool Waits = true;
  bool Unreadable = false;  // a pass taking it leaves it waiting
};

// Keeps a reference, not a copy, so what a step's Before and RunPasses change in the list is seen
// by the next walk; the vector must outlive it. The at() calls throw on an index past the end, so
// a walk that overruns a shortened list fails the test.
class TFakeEntries final : public TCheckSumEntries {
 public:
  explicit TFakeEntries(std::vector<TFakeEntry>& list) : list_(list) {}
  std::size_t Count() const override { return list_.size(); }
  bool Waits(std::size_t index) const override { return list_.at(index).Waits; }
  std::size_t Band(std::size_t index) const override { return CheckSumBand(list_.at(index).Size); }

 private:
  std::vector<TFakeEntry>& list_;
};

// One size for each of the three lowest classes: CheckSumBand puts them in 0, 1 and 2.
constexpr std::int64_t S = 10, M = 200000, L = 2000000;
TFakeEntry E(std::int64_t size) { return {size, true, false}; }
TFakeEntry Unreadable(std::int64_t size) { return {size, true, true}; }

// One pass and what it must yield. Waiting is counted before the taken entries are read, so it
// includes them: 6 waiting with 4 taken leaves 2 for the next pass. Done is back at 0 once a pass
// leaves no more.
struct TPassStep {
  // Runs before the pass; true when entries changed place (a removal).
  std::function<bool(std::vector<TFakeEntry>&)> Before;
  std::vector<std::size_t> Taken;  // smallest class first, list order within
  std::size_t Waiting;
  bool More;
  std::int32_t Done;  // entries the run took so far, after the pass
};

// Limit caps a pass over all size classes together: with Limit 2 and one small entry left, the
// pass takes that one and a single larger one.
struct TRunCase {
  const char* Name;
  std::vector<TFakeEntry> List;
  std::size_t Limit;
  std::vector<TPassStep> Passes;
};

const TRunCase kRunCases[] = {
    {"smallest class first, list order within",
     {E(L), E(S), E(M), E(S), E(L), E(S)},
     4,
     {{{}, {1, 3, 5, 2}, 6, true, 4}, {{}, {0, 4}, 2, false, 0}}},
    {"a list within the limit is one pass", {E(M), E(S), E(S)}, 10, {{{}, {1, 2, 0}, 3, false, 0}}},
    {"entries read before are not waiting",
     {{S, false, false}, E(S), {M, false, false}, E(M)},
     10,
     {{{}, {1, 3}, 2, false, 0}}},
    {"nothing waits", {{S, false, false}}, 10, {{{}, {}, 0, false, 0}}},
    {"an unreadable entry is not taken twice in a run",
     {Unreadable(S), E(S), E(S)},
     2,
     {{{}, {0, 1}, 3, true, 2}, {{}, {2}, 1, false, 0}}},
    {"a pass resumes per size class",
     {E(S), E(L), E(S), E(L), E(S), E(L)},
     2,
     {{{}, {0, 2}, 6, true, 2}, {{}, {4, 1}, 4, true, 4}, {{}, {3, 5}, 2, false, 0}}},
    {"a class resumes after its own entries, not another class's",
     {Unreadable(S), E(M), E(S), E(M), E(S)},
     2,
     {{{}, {0, 2}, 5, true, 2}, {{}, {4, 1}, 3, true, 4}, {{}, {3}, 1, false, 0}}},
    {"an entry read some other way between passes",
     {E(S), E(S), E(S), E(S)},
     2,
     {{{}, {0, 1}, 4, true, 2},
      {[](std::vector<TFakeEntry>& l) {
         l[2].Waits = false;
         return false;
       },
       {3},
       1,
       false,
       0}}},
    {"entries appended between passes are counted once",
     {E(S), E(S), E(S)},
     2,
     {{{}, {0, 1}, 3, true, 2},
      {[](std::vector<TFakeEntry>& l) {
         l.push_back(E(S));
         l.push_back(E(M));
         return false;
       },
       {2, 3},
       3,
       true,
       4},
      {{}, {4}, 1, false, 0}}},
    {"the last entry removed between passes: the count starts afresh",
     {E(S), E(S), E(S), E(S), E(S)},
     2,
     {{{}, {0, 1}, 5, true, 2},
      {[](std::vector<TFakeEntry>& l) {
         // Returns false because the remaining entries keep their indexes. The list is now shorter
         // than at the first pass, so waiting must be 2, the entries 2 and 3, not the 3 left over
         // from the old count of 5.
         l.pop_back();
         return false;
       },
       {2, 3},
       2,
       false,
       0}}},
    {"an entry removed from the middle: the run starts afresh",
     {E(S), E(S), E(S), E(S), E(S)},
     2,
     {{{}, {0, 1}, 5, true, 2},
      {[](std::vector<TFakeEntry>& l) {
         // Every later entry moves down one, so the old resume points no longer fit. Index 0 is
         // now the entry read as index 1 before; the new run skips it, takes 1 and 2, and Done
         // restarts at 2 instead of reaching 4.
         l.erase(l.begin());
         return true;
       },
       {1, 2},
       3,
       true,
       2},
      {{}, {3}, 1, false, 0}}},
};

// Drives the run as the reading controller does: a pass after another while
// the run has more, each continuing it unless entries changed place.
void RunPasses(const TRunCase& c, std::size_t turnBudget) {
  // A copy, since passes change the entries and the same cases are run again with other budgets.
  std::vector<TFakeEntry> list = c.List;
  TFakeEntries entries(list);
  TCheckSumRun run;
  std::uint64_t places = 1;
  for (std::size_t p = 0; p < c.Passes.size(); ++p) {
    SCOPED_TRACE("pass " + std::to_string(p + 1));
    const TPassStep& step = c.Passes[p];
    // Before is empty in most steps, and calling an empty std::function throws, hence the test
    // first. A new places value is what tells the run that indexes have shifted.
    if (step.Before && step.Before(list)) ++places;
    const bool continueRun = p > 0 && run.Continues(places);
    if (!continueRun) run.End();
    run.Begin(0, continueRun, list.size(), 1, c.Limit, places);
    int turns = 0;
    for (;;) {
      // Each turn gets a fresh budget; Walk returns true once the walk is complete.
      std::size_t budget = turnBudget;
      if (run.Walk(entries, budget)) break;
      // Turns a walk that makes no progress into a failure instead of a hang.
      ASSERT_LT(++turns, 1000) << "the walk does not end";
    }
    std::size_t waiting = 0;
    const TCheckSumRun::TPicks picks = run.Pick(waiting, places);
    std::vector<std::size_t> taken;
    // Joining the bands in order gives the smallest class first, as Taken expects.
    for (const auto& band : picks) taken.insert(taken.end(), band.begin(), band.end());
    EXPECT_EQ(taken, step.Taken);
    EXPECT_EQ(waiting, step.Waiting);
    // Must come before More and Done are checked. Unreadable entries count as taken too: a pass
    // over one unreadable and one readable entry gives Done 2.
    run.Took(taken.size(), waiting, taken.size());
    EXPECT_EQ(run.More(), step.More);
    EXPECT_EQ(run.Done(), step.Done);
    // An unreadable entry goes on waiting, so only the run's own resume point keeps the next pass
    // from taking it again.
    for (std::size_t i : taken)
      if (!list[i].Unreadable) list[i].Waits = false;
  }
}

TEST(CheckSumRunTest, PassesOfARun) {
  for (const TRunCase& c : kRunCases) {
    SCOPED_TRACE(c.Name);
    RunPasses(c, SIZE_MAX);
  }
}

// A walk cut into turns (a long list, the window kept answering) takes
// what it takes in one go.
TEST(CheckSumRunTest, PassesOfARunWalkedInTurns) {
  // The case lists hold up to six entries, so these budgets interrupt the walk at different places
  // while the expected passes stay the same.
  for (std::size_t budget : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    for (const TRunCase& c : kRunCases) {
      SCOPED_TRACE(std::string(c.Name) + ", budget " + std::to_string(budget));
      RunPasses(c, budget);
    }
  }
}

TEST(CheckSumRunTest, SizeClasses) {
  // Both sides of each class boundary: a lower bound belongs to the class it opens, as 99999 is in
  // 0 and 100000 in 1. Negative and zero sizes fall in class 0, and the last class has no upper
  // end.
  const struct {
    std::int64_t Size;
    std::size_t Band;
  } cases[] = {{-5, 0},        {0, 0},         {99999, 0},     {100000, 1},    {999999, 1},
               {1000000, 2},   {9999999, 2},   {10000000, 3},  {99999999, 3},  {100000000, 4},
               {499999999, 4}, {500000000, 5}, {INT64_MAX, 5}};
  for (const auto& c : cases) EXPECT_EQ(CheckSumBand(c.Size), c.Band) << c.Size;
}

// Abandoning clears the walking flag and also changes the generation, so whoever noted the earlier
// number can tell that its walk is over.
TEST(CheckSumRunTest, AbandonedWalkEndsItsGeneration) {
  TCheckSumRun run;
  run.SetWalking(true);
  const std::uint64_t generation = run.Generation();
  run.Abandon();
  EXPECT_FALSE(run.Walking());
  EXPECT_NE(run.Generation(), generation);
}

}  // namespace
}  // namespace qb
