// The hang guard (tests/support/hang_guard.h): a dialog nobody closes, a
// thread that never comes back and a dialog that never comes each end the
// test program's run in bounded time, naming what was there. The cases run
// as children of this program, which checks what they said.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <unistd.h>

#include <string>

#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// The children: they do nothing in an ordinary run (ctest leaves *Child
// suites out) and fail or end the program when started by the test below.
class HangGuardChild : public test::GuiTest {};

TEST_F(HangGuardChild, DialogNobodyCloses) {
  test::GuardModal("the message nobody answers", 1);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Left open"), QStringLiteral("Nobody answers this"),
                  QMessageBox::Ok);
  box.exec();
  std::printf("exec returned\n");
}

TEST_F(HangGuardChild, ThreadNeverComesBack) {
  test::GuardModal("a call that never returns", 1);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Waiting dialog"));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A read nobody answers, as a stat on a dead mount: no event loop turns.
  // It starts once the guard has seen the dialog (it looks every 100 ms).
  QTimer::singleShot(500, [fds] {
    char c;
    (void)!read(fds[0], &c, 1);
  });
  dialog.exec();
}

TEST_F(HangGuardChild, DialogNeverComes) {
  bool acted = false;
  test::WhenModal("the dialog that never comes", [&](QWidget*) { acted = true; }, nullptr, 1);
  (void)test::WaitForQt([&] { return acted; }, 2);
}

// How a child ended and what it wrote.
test::ToolRun RunChild(const std::string& name) {
  return test::RunTool("QT_QPA_PLATFORM=offscreen " +
                           test::ShellQuote(QCoreApplication::applicationFilePath().toStdString()) +
                           " --gtest_filter=HangGuardChild." + name + " 2>&1",
                       120);
}

class HangGuard : public test::GuiTest {};

// Without the guard this child waits in exec() for ever.
TEST_F(HangGuard, DialogLeftOpenFailsTheTestAndEndsTheDialog) {
  const test::ToolRun run = RunChild("DialogNobodyCloses");
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("hang guard: the message nobody answers not done within"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("QMessageBox titled \"Left open\" (modal)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(".png"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("exec returned"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[  FAILED  ] HangGuardChild.DialogNobodyCloses"), std::string::npos) << run.output;
}

// The event loop blocked: the watchdog ends the program with what it saw.
TEST_F(HangGuard, BlockedThreadEndsTheProgramNamingTheWindows) {
  const test::ToolRun run = RunChild("ThreadNeverComesBack");
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("hang guard: HangGuardChild.ThreadNeverComesBack: a call that never returns: the "
                            "test's thread has not come back"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("QDialog titled \"Waiting dialog\" (modal)"), std::string::npos) << run.output;
}

TEST_F(HangGuard, DialogThatNeverComesFailsNamingIt) {
  const test::ToolRun run = RunChild("DialogNeverComes");
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("no modal window for the dialog that never comes within the budget"), std::string::npos)
      << run.output;
}

// A guard whose dialog closed in time leaves the test alone.
TEST_F(HangGuard, DialogClosedInTimeIsNoFailure) {
  test::WhenModal("the message answered at once", [](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
  QMessageBox box(QMessageBox::Information, QStringLiteral("Answered"), QStringLiteral("x"), QMessageBox::Ok);
  EXPECT_EQ(box.exec(), QDialog::Accepted);
  QDialog again;
  test::WhenModal("a second dialog", [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(again.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace qb
