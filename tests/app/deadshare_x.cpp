// A user's home holds a link into a share whose server left (its root, its
// listings and statfs wait): on a real X server, with and without a window
// manager, the window answers throughout while the user searches a folder
// (Ctrl+D), browses home, types a path through the link and presses Enter,
// sees the wait, cancels it and closes the dialog. Keys go through the X
// server (xdotool). Pictures of the screen land in QB_SHOTS_DIR when set.
//
// Run on Xvfb (tests/support/xvfb_run.sh) with the xcb platform; the
// openbox case starts openbox itself. Not a *_test.cpp: the offscreen run of
// the test folders does not pick it up (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/prog.h"
#include "core/fsanswer.h"
#include "tests/app/app_env.h"
#include "tests/app/x_session.h"
#include "tests/support/modal_script.h"
#include "tests/support/fs_standins.h"
#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// The steps of a journey: a step that does not come within its budget
// fails the test.
test::ModalScript Script(std::vector<test::ModalScript::Step> steps) {
  return test::ModalScript(std::move(steps), test::Budget(20),
                           [](const std::string& what) { ADD_FAILURE() << "step \"" << what << "\" did not come"; });
}

void Shot(const std::string& name) {
  const char* dir = std::getenv("QB_SHOTS_DIR");
  if (!dir || !*dir) return;
  QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

QWidget* Modal(const char* child) {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() && modal->findChild<QWidget*>(QString::fromLatin1(child)) ? modal : nullptr;
}

QDialog* WaitWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("fsWaitWindow") && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

bool TreeShows(const QString& name) {
  QWidget* modal = Modal("tree");
  auto* tree = modal ? modal->findChild<QTreeWidget*>(QStringLiteral("tree")) : nullptr;
  return tree && !tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
}

class DeadShareX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::AppEnv::Isolate(); }
  void SetUp() override { test::AppEnv::ClearSettings(); }
  void TearDown() override {
    x_.EndOpenbox();
    test::AppEnv::ClearSettings();
  }

  // Ctrl+D, home browsed, a path through the dead link typed with Enter:
  // the wait shows, then says the share does not respond; Esc cancels it,
  // the dialog stays and never calls the folder missing; Esc closes it.
  void SearchFolderThroughADeadLink(const std::string& tag) {
    const ScopedFsSilentAfter soon(std::chrono::milliseconds(1500));
    test::DeadShare share;
    QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
    test::TestHome home;
    home.Link("nas", share.Path());
    for (int i = 0; i < 20; ++i) test::MakeDir(home.File("folder" + std::to_string(100 + i)));
    auto w = x_.ActiveWindow<Tprog>();
    test::XKeysLater keys;
    test::LoopLatenessProbe probe;
    bool saidMissing = false;
    QString waitText;
    auto script = Script({
        // Building the dialog is the window's own work, not a wait on the
        // share: the loop is timed from its showing on.
        {"the folder dialog", [] { return Modal("pathEdit") != nullptr; },
         [&] {
           probe.Reset();
           Shot(tag + "-1-dialog");
         }},
        {"home's folders in the tree", [] { return TreeShows(QStringLiteral("folder119")); },
         [&] {
           Shot(tag + "-2-home");
           auto* edit = Modal("pathEdit")->findChild<QLineEdit*>(QStringLiteral("pathEdit"));
           edit->setFocus();
           QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
           QTest::keyClicks(edit, QString::fromStdString(home.File("nas")));
           QTest::keyClick(edit, Qt::Key_Return);
         }},
        {"the wait window", [] { return WaitWindow() != nullptr; }, [&] { Shot(tag + "-3-waiting"); }},
        {"the wait says the share does not respond",
         [&] {
           auto* text = WaitWindow() ? WaitWindow()->findChild<QLabel*>(QStringLiteral("fsWaitText")) : nullptr;
           waitText = text ? text->text() : QString();
           return waitText.contains(QStringLiteral("does not respond"));
         },
         [&] {
           Shot(tag + "-4-silent");
           keys.Send("Escape");
         }},
        {"the wait gone, the dialog still there", [] { return !WaitWindow() && Modal("pathEdit"); },
         [&] {
           auto* note = Modal("pathEdit")->findChild<QLabel*>(QStringLiteral("missingFolder"));
           saidMissing = note && note->isVisible() && note->text().contains(QStringLiteral("not found"));
           Shot(tag + "-5-cancelled");
           keys.Send("Escape");
         }},
        {"the dialog closed", [] { return QApplication::activeModalWidget() == nullptr; }, nullptr},
    });
    test::ModalScript::Origin();
    script.Start();
    // The main window's Ctrl+D: the dialog's life runs inside the key.
    ASSERT_TRUE(test::XKey("ctrl+d"));
    EXPECT_TRUE(test::WaitForQt([&] { return script.Done(); }, 120));
    EXPECT_FALSE(saidMissing) << "a folder that did not answer was called missing";
    EXPECT_LE(probe.Longest(), probe.Allowed(0.1)) << "the window was held";
    std::printf("longest hold of the loop: %lld ms, ended at %.3f s\n", static_cast<long long>(probe.Longest().count()),
                std::chrono::duration<double>(probe.LongestEnded() - test::ModalScript::Origin()).count());
    w.reset();
    share.Release();
  }

  test::XSession x_;
};

TEST_F(DeadShareX, NoWindowManagerSearchFolderThroughADeadLink) { SearchFolderThroughADeadLink("nowm"); }

TEST_F(DeadShareX, OpenboxSearchFolderThroughADeadLink) {
  QB_REQUIRE_TOOL("openbox");
  ASSERT_TRUE(x_.StartOpenbox());
  SearchFolderThroughADeadLink("openbox");
}

}  // namespace
}  // namespace qb
