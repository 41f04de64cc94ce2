// The program's QB_STALL_STACKS: off unless set; set, a turn of the event
// loop held past the bound is written to the file with the stack it was
// held in.
#include "platform/qt/loopstallwatch.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <QGuiApplication>
#include <QTimer>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/qt_wait.h"
#include "tests/support/stall_sample.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// One application for the program's suites, whichever runs first.
QGuiApplication& StallApp() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "loopstallwatch_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LoopStallLog, OffUnlessTheVariableNamesAFile) {
  StallApp();
  unsetenv("QB_STALL_STACKS");
  EXPECT_EQ(LoopStallLogFromEnvironment(), nullptr);
}

TEST(LoopStallLog, AHeldTurnIsWrittenWithItsStack) {
  QB_REQUIRE_TOOL("addr2line");
  QB_SKIP_UNDER_EMULATOR("qemu-user delivers no signal to a thread's own stack of frames");
  StallApp();
  test::TempDir dir;
  const std::string log = dir.file("stalls.txt");
  setenv("QB_STALL_STACKS", log.c_str(), 1);
  auto watch = LoopStallLogFromEnvironment();
  unsetenv("QB_STALL_STACKS");
  ASSERT_NE(watch, nullptr);
  QTimer::singleShot(0, [] { test::WaitForTheStallSample(); });  // holds the turn
  EXPECT_TRUE(test::WaitForQt([&] { return ReadAll(log).find("WaitForTheStallSample") != std::string::npos; }))
      << ReadAll(log);
  const std::string text = ReadAll(log);
  EXPECT_EQ(text.rfind("waits of the GUI thread's loop of 150 ms or more, process ", 0), 0u) << text;
  EXPECT_NE(text.find("\nstall "), std::string::npos) << text;
}

}  // namespace
}  // namespace qb
