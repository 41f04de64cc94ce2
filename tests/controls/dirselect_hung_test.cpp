// The folder dialog on a machine with a share whose server stopped
// answering, one that answers late, and a level of 20,000 folders: the
// window's thread never waits (a 10 ms timer keeps its pace), what does not
// answer is marked by itself after FsSilentAfter(), a late answer is used,
// and a folder that did not answer is never "not found".
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "controls/dirselectdialog.h"
#include "controls/dirtreeview.h"
#include "controls/fswaitview.h"
#include "core/fsanswer.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/hung_mount.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {


// HOME for the test's scope: the tree's home node comes from it.
class ScopedHome {
 public:
  explicit ScopedHome(const std::string& home) {
    if (const char* old = std::getenv("HOME")) old_ = old;
    setenv("HOME", home.c_str(), 1);
  }
  ~ScopedHome() { setenv("HOME", old_.c_str(), 1); }

 private:
  std::string old_;
};

// The program's wait window for the test's scope.
class ScopedWaitWindow {
 public:
  ScopedWaitWindow() : old_(FsWaitViewFactory()) { InstallFsWaitWindow(); }
  ~ScopedWaitWindow() { SetFsWaitViewFactory(old_); }

 private:
  TFsWaitViewFactory old_;
};

QTreeWidgetItem* TopNodeOf(TDirTreeView* tree, const std::string& path) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->GetNodePath(tree->topLevelItem(i)) == path + "/") return tree->topLevelItem(i);
  return nullptr;
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& name) {
  for (int i = 0; i < node->childCount(); ++i)
    if (node->child(i)->text(0) == name || node->child(i)->text(0).startsWith(name + QStringLiteral(" ("))) return node->child(i);
  return nullptr;
}

void Type(QLineEdit* edit, const std::string& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QString::fromStdString(text));
}

class DirSelectHung : public test::GuiTest {};

TEST_F(DirSelectHung, TheMachinesVolumesComeWithoutAskingAnyMount) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  std::atomic<bool> done{false};
  std::thread asker([&] {
    TDirTreeEnvironment::FromSystem();
    done = true;
  });
  EXPECT_TRUE(test::WaitUntil([&] { return done.load(); }, 5));
  mount.Release();
  asker.join();
}

// Home holds 20 folders, a link to a file of a dead share whose stat waits,
// a link to a folder of it whose listing waits, and the share mounted there
// itself. Opened by the keyboard: the folders show while the links are
// held, each link alone is marked after FsSilentAfter(), the share is not
// looked into; a path typed through a link waits with Cancel and is never
// "not found"; the server back, the late answers are used.
TEST_F(DirSelectHung, HomeWithALinkIntoADeadShareShowsItsFoldersAndMarksOnlyTheLink) {
  test::TempDir home;
  for (int i = 0; i < 20; ++i) test::MakeDir(home.file("Folder" + std::to_string(10 + i)));
  test::HungMount mount(home.path());
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  ASSERT_EQ(::symlink(mount.File("stathang.txt").c_str(), home.file("Share").c_str()), 0);
  ASSERT_EQ(::symlink(mount.File("hangdir").c_str(), home.file("Hang").c_str()), 0);
  const QString shareDir = QFileInfo(QString::fromStdString(mount.Path())).fileName();
  ScopedHome scopedHome(home.path());
  ScopedWaitWindow waitWindow;
  const ScopedFsSilentAfter silentAfter(test::Budget(1));
  test::LoopLatenessProbe probe;

  TDirSelectDialog dlg(true);  // the machine's top nodes, home among them
  QDialog* w = dlg.Build();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, test::BudgetMs(10)));
  auto* tree = w->findChild<TDirTreeView*>(QStringLiteral("tree"));
  QTreeWidgetItem* homeNode = TopNodeOf(tree, home.path());
  ASSERT_NE(homeNode, nullptr);
  tree->setFocus();
  tree->setCurrentItem(homeNode);
  probe.Reset();
  QTest::keyClick(tree, Qt::Key_Right);
  // The folders come while both links are still held by the share.
  ASSERT_TRUE(test::WaitForQt([&] { return homeNode->childCount() >= 21 && !TDirTreeView::IsPlaceholder(homeNode->child(0)); }))
      << homeNode->childCount();
  EXPECT_EQ(homeNode->child(0)->text(0), QStringLiteral("Folder10"));
  // Each link says by itself that it does not respond; nothing else does.
  const auto marked = [&](const char* name) {
    QTreeWidgetItem* node = ChildNamed(homeNode, QString::fromLatin1(name));
    return node && !tree->IsAnswering(node);
  };
  ASSERT_TRUE(test::WaitForQt([&] { return marked("Share") && marked("Hang"); }, 20));
  EXPECT_TRUE(tree->IsAnswering(homeNode));
  QStringList silent;
  for (int i = 0; i < homeNode->childCount(); ++i)
    if (!tree->IsAnswering(homeNode->child(i))) silent << homeNode->child(i)->text(0).section(QLatin1Char(' '), 0, 0);
  EXPECT_EQ(silent, (QStringList{"Hang", "Share"}));
  EXPECT_EQ(ChildNamed(homeNode, QStringLiteral("Share"))->text(0), QStringLiteral("Share (does not respond)"));
  // The share mounted in home is shown, not looked into.
  QTreeWidgetItem* shareNode = ChildNamed(homeNode, shareDir);
  ASSERT_NE(shareNode, nullptr);
  EXPECT_TRUE(tree->IsAnswering(shareNode));
  EXPECT_EQ(shareNode->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_EQ(homeNode->childCount(), 23);
  EXPECT_LE(probe.Longest().count(), probe.Allowed(0.1).count()) << "opening home";

  // A path through the link, Enter: the wait shows, Cancel, the dialog stays
  // with the path and says the folder does not respond.
  auto* edit = w->findChild<QLineEdit*>(QStringLiteral("pathEdit"));
  auto* note = w->findChild<QLabel*>(QStringLiteral("missingFolder"));
  const std::string typed = home.file("Share");
  Type(edit, typed);
  bool waitShown = false;
  test::WhenModal(
      "the wait window of a typed path", [&](QWidget* wait) {
        waitShown = true;
        auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("fsWaitCancel"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
      },
      [](QWidget* m) { return m->objectName() == QStringLiteral("fsWaitWindow"); });
  probe.Reset();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_LE(probe.Longest().count(), probe.Allowed(0.1).count()) << "waiting on the typed path";
  EXPECT_TRUE(waitShown);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), QString::fromStdString(typed + ": does not respond"));
  EXPECT_EQ(edit->text(), QString::fromStdString(typed));

  // The server answers again: the late answers are used. The link to a
  // file goes, the link to a folder is one.
  probe.Reset();
  mount.Release();
  ASSERT_TRUE(test::WaitForQt([&] {
    QTreeWidgetItem* hang = ChildNamed(homeNode, QStringLiteral("Hang"));
    return hang && tree->IsAnswering(hang) && !ChildNamed(homeNode, QStringLiteral("Share"));
  }, 20));
  EXPECT_LE(probe.Longest().count(), probe.Allowed(0.1).count()) << "taking the late answers";
  Type(edit, home.file("Hang"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(note->isVisible()) << note->text().toStdString();
  EXPECT_TRUE(test::WaitForQt([&] { return tree->Path() == home.file("Hang") && !tree->WalksPending(); }))
      << tree->Path();
  delete w;
}

// A share that answers, late: the listing held by a stat is shown when it
// comes and was never said not to respond; a typed path that turns out to
// be a file is "not found" once its answer comes.
TEST_F(DirSelectHung, ALateAnswerIsListedAndUsedNeverSaidSilent) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  ScopedWaitWindow waitWindow;
  const ScopedFsSilentAfter silentAfter(test::Budget(60));
  test::LoopLatenessProbe probe;
  TDirSelectDialog dlg(false);
  TDirTreeEnvironment env;
  env.Volumes = {mount.Path()};  // as a share mounted under /mnt would be
  dlg.TreeEnvironment = env;
  QDialog* w = dlg.Build();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, test::BudgetMs(10)));
  auto* tree = w->findChild<TDirTreeView*>(QStringLiteral("tree"));
  QTreeWidgetItem* node = TopNodeOf(tree, mount.Path());
  ASSERT_NE(node, nullptr);
  tree->setFocus();
  tree->setCurrentItem(node);
  // Its listing waits on the type of stathang.txt.
  probe.Reset();
  QTest::keyClick(tree, Qt::Key_Right);
  ASSERT_TRUE(test::WaitPastPending(20));
  ASSERT_EQ(node->childCount(), 1);
  EXPECT_TRUE(TDirTreeView::IsPlaceholder(node->child(0)));
  EXPECT_TRUE(tree->IsAnswering(node));
  EXPECT_TRUE(tree->ChecksPending());
  mount.Release();
  ASSERT_TRUE(test::WaitForQt([&] { return !tree->ChecksPending(); }));
  EXPECT_TRUE(tree->IsAnswering(node));
  QStringList names;
  for (int i = 0; i < node->childCount(); ++i) names << node->child(i)->text(0);
  EXPECT_EQ(names, (QStringList{"dir", "hangdir"}));

  // Enter on the file whose stat waits: the wait shows and is not
  // cancelled; the answer, when it comes, is that it is no folder.
  mount.Arm();
  auto* edit = w->findChild<QLineEdit*>(QStringLiteral("pathEdit"));
  auto* note = w->findChild<QLabel*>(QStringLiteral("missingFolder"));
  Type(edit, mount.File("stathang.txt"));
  bool waitShown = false;
  test::WhenModal(
      "the wait window of a late answer", [&](QWidget*) {
        waitShown = true;
        mount.Release();
      },
      [](QWidget* m) { return m->objectName() == QStringLiteral("fsWaitWindow"); });
  const auto listingGapMs = probe.Longest().count();
  probe.Reset();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_LE(listingGapMs, test::Budget(0.1).count()) << "a listing answered late";
  EXPECT_TRUE(waitShown);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), QString::fromStdString(mount.File("stathang.txt") + ": Directory not found."));
  EXPECT_LE(probe.Longest().count(), probe.Allowed(0.1).count());
  delete w;
}

// 20,000 sub-folders: listed and sorted on a worker, inserted in slices
// that leave the window's loop turning.
TEST_F(DirSelectHung, TwentyThousandFoldersOpenWithoutHoldingTheWindow) {
  test::TempDir d;
  constexpr int kFolders = 20000;
  for (int i = 0; i < kFolders; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d", kFolders - 1 - i);
    ASSERT_EQ(::mkdir(d.file(name).c_str(), 0755), 0) << name;
  }
  TDirTreeView tree;
  tree.SetRoot(d.path());
  tree.resize(300, 400);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree, test::BudgetMs(10)));
  QTreeWidgetItem* top = tree.topLevelItem(0);
  tree.setFocus();
  tree.setCurrentItem(top);
  test::LoopLatenessProbe probe;
  QTest::keyClick(&tree, Qt::Key_Right);
  ASSERT_TRUE(test::WaitForQt([&] { return !tree.ChecksPending(); }, 120));
  EXPECT_LE(probe.Longest().count(), probe.Allowed(0.1).count());
  RecordProperty("LongestGapMs", static_cast<int>(probe.Longest().count()));
  std::printf("20,000 folders: longest gap of the window's loop %lld ms\n", static_cast<long long>(probe.Longest().count()));
  ASSERT_EQ(top->childCount(), kFolders);
  EXPECT_EQ(top->child(0)->text(0), QStringLiteral("f00000"));
  EXPECT_EQ(top->child(kFolders - 1)->text(0), QStringLiteral("f19999"));
  // Each was checked: none has sub-folders.
  EXPECT_EQ(top->child(kFolders / 2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

}  // namespace
}  // namespace qb
