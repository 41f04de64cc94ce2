// The tests' runner of outside programs and their waits (tests/support): a
// program that overruns its budget is ended with everything it started, and
// the test fails instead of hanging.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace qb {
namespace {

using Clock = std::chrono::steady_clock;

// A process that still runs (a zombie left to a parent that does not reap
// counts as ended).
bool Running(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all;
  if (!std::getline(stat, all)) return false;
  const auto close = all.rfind(')');
  return close != std::string::npos && close + 2 < all.size() && all[close + 2] != 'Z';
}

std::vector<long> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<long> v;
  for (long n; in >> n;) v.push_back(n);
  return v;
}

TEST(ToolRun, OutputStatusAndNoInput) {
  struct Case {
    const char* command;
    const char* output;
    int status;
  } cases[] = {
      {"printf 'a\\nb'", "a\nb", 0},
      {"echo out; echo err >&2; exit 3", "out\n", 3},
      {"cat", "", 0},  // standard input is empty, not the test's own
      {"echo x 2>&1; kill -9 $$", "x\n", -1},
  };
  for (const auto& c : cases) {
    const test::ToolRun run = test::RunTool(c.command, 60);
    EXPECT_EQ(run.output, c.output) << c.command;
    EXPECT_EQ(run.status, c.status) << c.command;
    EXPECT_FALSE(run.timedOut) << c.command;
  }
  int status = -1;
  EXPECT_EQ(test::RunCommand("echo 1; exit 4", &status), "1\n");
  EXPECT_EQ(status, 4);
}

// A program that forks (as LibreOffice's oosplash starts soffice.bin), whose
// child ignores SIGTERM and keeps the output open: the whole group ends.
TEST(ToolRun, DeadlineEndsTheWholeGroupAndFails) {
  const std::string command =
      "echo $$; (trap '' TERM; exec sleep 600) & echo $!; echo partial; sleep 600";
  test::ToolRun run;
  const auto start = Clock::now();
  EXPECT_NONFATAL_FAILURE(run = test::RunTool(command, 1), "timed out");
  EXPECT_LT(Clock::now() - start, test::Budget(1) + std::chrono::seconds(30));
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.status, -1);
  EXPECT_NE(run.output.find("partial\n"), std::string::npos) << run.output;
  const std::vector<long> pids = Numbers(run.output.substr(0, run.output.find("partial")));
  ASSERT_EQ(pids.size(), 2u) << run.output;
  for (long pid : pids) EXPECT_TRUE(test::WaitUntil([&] { return !Running(pid); }, 10)) << pid;
}

TEST(ToolRun, TheFailureNamesCommandAndOutputSoFar) {
  EXPECT_NONFATAL_FAILURE(test::RunTool("echo so-far; exec sleep 600", 0.3), "echo so-far; exec sleep 600");
  EXPECT_NONFATAL_FAILURE(test::RunTool("echo so-far; exec sleep 600", 0.3), "output so far:\nso-far\n");
}

TEST(ToolRun, IdleRunsWhileWaiting) {
  int turns = 0;
  const test::ToolRun run = test::RunTool("sleep 0.3; echo done", 60, [&] { ++turns; });
  EXPECT_EQ(run.output, "done\n");
  EXPECT_GT(turns, 1);
}

TEST(WaitUntil, HoldsOrRunsOutItsBudget) {
  int polls = 0;
  EXPECT_TRUE(test::WaitUntil([&] { return ++polls == 3; }, 60));
  EXPECT_EQ(polls, 3);
  const auto start = Clock::now();
  EXPECT_FALSE(test::WaitUntil([] { return false; }, 0.2));
  EXPECT_GE(Clock::now() - start, test::Budget(0.2));
  EXPECT_GE(test::TimeFactor(), 1.0);
}

}  // namespace
}  // namespace qb
