// The folder dialog on a machine with a mount whose server stopped
// answering: it opens, the window keeps answering, the silent folder is
// marked and can be asked again, and a typed path under it leaves the window
// answering.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "controls/dirselectdialog.h"
#include "controls/dirtreeview.h"
#include "tests/support/gui.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Counts the turns of a timer: a window that waits in a call counts none.
struct Heartbeat {
  Heartbeat() {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] { ++beats; });
    timer.start();
  }
  // True when the event loop turns again after now.
  bool Answers() {
    const int before = beats;
    return test::WaitUntil([&] { return beats > before + 1; }, 5, [] { QCoreApplication::processEvents(); });
  }
  QTimer timer;
  int beats = 0;
};

QTreeWidgetItem* TopNodeOf(TDirTreeView* tree, const std::string& path) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->GetNodePath(tree->topLevelItem(i)) == path + "/") return tree->topLevelItem(i);
  return nullptr;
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

TEST_F(DirSelectHung, ASilentMountIsMarkedAndTheWindowKeepsAnswering) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  TDirSelectDialog dlg(true);
  TDirTreeEnvironment env;
  env.Volumes = {mount.Path()};  // as a share mounted under /mnt would be
  dlg.TreeEnvironment = env;
  Heartbeat heart;
  QDialog* w = dlg.Build();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, test::BudgetMs(5)));
  EXPECT_TRUE(heart.Answers());
  auto* tree = w->findChild<TDirTreeView*>(QStringLiteral("tree"));
  QTreeWidgetItem* node = TopNodeOf(tree, mount.Path());
  ASSERT_NE(node, nullptr);

  // Opened by the keyboard, as a user does: its listing waits on a file
  // whose stat does not answer.
  tree->setFocus();
  tree->setCurrentItem(node);
  QTest::keyClick(tree, Qt::Key_Right);
  EXPECT_TRUE(heart.Answers());
  EXPECT_FALSE(tree->IsAnswering(node));
  EXPECT_TRUE(node->text(0).contains(QStringLiteral("does not respond"))) << node->text(0).toStdString();
  EXPECT_EQ(node->foreground(0).color(), tree->palette().color(QPalette::Disabled, QPalette::Text));
  EXPECT_EQ(node->childCount(), 0);
  EXPECT_EQ(tree->GetNodePath(node), mount.Path() + "/");

  // A path typed under the mount, then Enter: the window answers and says
  // why the folder was not reached.
  auto* edit = w->findChild<QLineEdit*>(QStringLiteral("pathEdit"));
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QString::fromStdString(mount.File("stathang.txt")));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(heart.Answers());
  auto* note = w->findChild<QLabel*>(QStringLiteral("missingFolder"));
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), QStringLiteral("does not respond"));

  // Once the server answers, opening the node again lists it.
  mount.Release();
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        node->setExpanded(false);
        node->setExpanded(true);
        bool all = tree->IsAnswering(node) && node->childCount() == 2;
        for (int i = 0; all && i < node->childCount(); ++i) all = tree->IsAnswering(node->child(i));
        return all;
      },
      10, [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(node->text(0), QFileInfo(QString::fromStdString(mount.Path())).fileName());
  QStringList names;
  for (int i = 0; i < node->childCount(); ++i) names << node->child(i)->text(0);
  EXPECT_EQ(names, (QStringList{"dir", "hangdir"}));

  // The dialog goes while a worker is held: nothing waits for it, and it
  // touches nothing of the dialog when it comes back.
  mount.Arm();
  QTreeWidgetItem* hangdir = node->child(1);
  // Empty when listed, so it has no expander: opened as the path walk does.
  tree->expandItem(hangdir);
  EXPECT_TRUE(heart.Answers());
  EXPECT_FALSE(tree->IsAnswering(hangdir));
  delete w;
  EXPECT_TRUE(heart.Answers());
  mount.Release();
}

// A local folder holding a link into a dead share, and a dead share mounted
// in it: the folder still opens at once, the link is marked and holds only
// itself, the share is not looked into before it is opened, and paths
// through their siblings are still walked, the second time too.
TEST_F(DirSelectHung, ASilentSubFolderHoldsOnlyItself) {
  test::TempDir d;
  for (const char* f : {"A", "A/Sub", "B"}) ASSERT_EQ(::mkdir(d.file(f).c_str(), 0755), 0) << f;
  test::HungMount mount(d.path());
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  ASSERT_EQ(::symlink(mount.File("hangdir").c_str(), d.file("Link").c_str()), 0);
  const QString share = QFileInfo(QString::fromStdString(mount.Path())).fileName();
  const QString silentMark = QStringLiteral(" (does not respond)");
  Heartbeat heart;
  // A new view each time, as each opening of the dialog makes one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TDirTreeView tree;
    tree.SetRoot(d.path());
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree, test::BudgetMs(5)));
    QTreeWidgetItem* top = tree.topLevelItem(0);
    ASSERT_NE(top, nullptr);
    tree.setFocus();
    tree.setCurrentItem(top);
    QElapsedTimer opening;
    opening.start();
    QTest::keyClick(&tree, Qt::Key_Right);
    // What does not answer costs its own short deadline, not the long one
    // a local folder may take to list.
    EXPECT_LT(opening.elapsed(), 9000);
    EXPECT_TRUE(heart.Answers());
    EXPECT_TRUE(tree.IsAnswering(top)) << top->text(0).toStdString();
    // The sub-folders are checked behind the opening; the window answers
    // meanwhile.
    ASSERT_TRUE(test::WaitUntil([&] { return !tree.ChecksPending(); }, 10, [] { QCoreApplication::processEvents(); }));
    QStringList names, silent;
    QTreeWidgetItem* shareNode = nullptr;
    for (int i = 0; i < top->childCount(); ++i) {
      QTreeWidgetItem* child = top->child(i);
      names << child->text(0);
      if (!tree.IsAnswering(child)) silent << child->text(0);
      if (child->text(0).startsWith(share)) shareNode = child;
    }
    EXPECT_EQ(names.size(), 4) << names.join(QLatin1Char('|')).toStdString();
    if (round == 0) {
      EXPECT_EQ(silent, QStringList{QStringLiteral("Link") + silentMark});
      // Not asked yet: it offers to open, and says it does not respond once
      // opened.
      ASSERT_NE(shareNode, nullptr);
      EXPECT_EQ(shareNode->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
      tree.setCurrentItem(shareNode);
      QTest::keyClick(&tree, Qt::Key_Right);
      EXPECT_TRUE(heart.Answers());
      EXPECT_FALSE(tree.IsAnswering(shareNode));
    } else {
      // Both known to be silent now: marked without waiting for them again.
      EXPECT_EQ(silent, (QStringList{QStringLiteral("Link") + silentMark, share + silentMark}));
    }
    tree.SetPath(d.file("A/Sub"));
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.GetNodePath(tree.currentItem()), d.file("A/Sub"));
  }
  mount.Release();
}

}  // namespace
}  // namespace qb
