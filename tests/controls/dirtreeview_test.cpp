/*
 * Drives a directory tree view with clicks, keys and path calls over real temporary folders, then
 * checks which nodes open, their order and the selected path. The fixture makes the folders and
 * shows the tree before a test body runs, so that mouse events land on laid-out rows. Listing, the
 * look for sub-folders and path walks finish later, while the event loop runs. The tests therefore
 * act, call Settle and then read the tree; reading sooner could meet the placeholder or the
 * previous selection.
 */
#include "controls/dirtreeview.h"

#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class FlatIcons : public IconSource {
 public:
  QIcon ExtensionIcon(const std::string&) override { return Make(); }
  QIcon PathIcon(const std::string&) override { return Make(); }
  // A filled pixmap gives an icon that is not null, which the icon check on a listed folder relies
  // on.
  static QIcon Make() {
    QPixmap p(16, 16);
    p.fill(Qt::darkYellow);
    return QIcon(p);
  }
};

// A fixture tree:
//   R/Data/Music/Rock, R/data, R/hidden-only/.git, R/Docs, R/file
class DirTree : public test::GuiTest {
 protected:
  void SetUp() override {
    // Parents stand ahead of their children, so a folder's parent is there when it is made. "Data"
    // and "data" differ only in case, so the fixture needs a case-sensitive file system.
    for (const char* f : {"Data", "Data/Music", "Data/Music/Rock", "data", "hidden-only", "hidden-only/.git", "Docs"})
      test::MakeDir(d.file(f));
    test::WriteFile(d.file("file"), "");
    tree.resize(300, 400);
    tree.show();
  }
  // Every opened level listed and checked, every walk at its end.
  static void Settle(TDirTreeView& t) {
    // A failed ASSERT returns from Settle alone; the calling test goes on with its next line.
    ASSERT_TRUE(test::WaitForQt([&] { return !t.ChecksPending() && !t.WalksPending(); }))
        << "the tree still waits for a local folder";
  }
  void Settle() { Settle(tree); }
  QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& caption) {
    // The comparison minds case, so "Data" and "data" find different nodes. Direct children alone
    // are searched, and no match gives nullptr.
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->child(i)->text(0) == caption) return parent->child(i);
    return nullptr;
  }
  test::TempDir d;
  // Declared after d and so destroyed before it: the tree goes before the folder it shows.
  TDirTreeView tree{nullptr, std::make_unique<FlatIcons>()};
};

TEST_F(DirTree, RootNodeExpandsByClickAndByRightKey) {
  tree.SetRoot(d.path());
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* top = tree.topLevelItem(0);
  EXPECT_EQ(top->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_EQ(top->childCount(), 0);  // nothing read before it opens
  // A click on the expander opens it.
  const QRect r = tree.visualItemRect(top);
  // The item's rectangle begins to the right of its expander, which takes one indentation step;
  // half a step left of the edge hits its middle.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(r.left() - tree.indentation() / 2, r.center().y()));
  ASSERT_TRUE(top->isExpanded());
  // Listed on a worker: until the answer comes, the node shows "…".
  ASSERT_EQ(top->childCount(), 1);
  EXPECT_TRUE(TDirTreeView::IsPlaceholder(top->child(0)));
  EXPECT_EQ(top->child(0)->text(0), QStringLiteral("\u2026"));
  EXPECT_FALSE(top->child(0)->flags() & Qt::ItemIsSelectable);
  // The placeholder counts as one child, so a count of four means the real listing is in. The
  // plain file "file" is not among them.
  ASSERT_TRUE(test::WaitForQt([&] { return top->childCount() == 4; }));
  EXPECT_EQ(top->child(0)->text(0), QStringLiteral("Data"));
  // Case is ignored in the order: by bytes, "Docs" would come before "data".
  EXPECT_EQ(top->child(1)->text(0), QStringLiteral("data"));
  EXPECT_EQ(top->child(2)->text(0), QStringLiteral("Docs"));
  QTreeWidgetItem* hiddenOnly = Child(top, QStringLiteral("hidden-only"));
  ASSERT_NE(hiddenOnly, nullptr);
  // Whether each has sub-folders of its own is asked behind the opening:
  // until then each offers to open.
  Settle();
  EXPECT_EQ(Child(top, QStringLiteral("Data"))->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  // Its one sub-folder is .git, and a hidden folder does not earn an expander.
  EXPECT_EQ(hiddenOnly->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
  EXPECT_EQ(Child(top, QStringLiteral("Docs"))->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
  EXPECT_FALSE(top->child(0)->icon(0).isNull());

  // Select Data with the keyboard and open it with Right.
  tree.setFocus();
  tree.setCurrentItem(top);
  // Created after the top node became current, so that change is not counted.
  QSignalSpy changed(&tree, &TDirTreeView::OnSelectionChanged);
  QTest::keyClick(tree.viewport(), Qt::Key_Down);
  EXPECT_EQ(tree.currentItem(), top->child(0));
  EXPECT_GE(changed.count(), 1);
  QTest::keyClick(tree.viewport(), Qt::Key_Right);
  EXPECT_TRUE(top->child(0)->isExpanded());
  Settle();
  EXPECT_EQ(top->child(0)->childCount(), 1);
  EXPECT_EQ(tree.Path(), d.file("Data"));
  // A click on a node selects it.
  QTreeWidgetItem* music = top->child(0)->child(0);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(music).center());
  EXPECT_EQ(tree.Path(), d.file("Data/Music"));
}

// The desktop's pictures: a link to a folder shows the link emblem, a plain
// folder the plain folder, whichever of them is shown first.
TEST_F(DirTree, LinkedAndPlainFoldersKeepTheirOwnIcons) {
  test::TempDir links;
  // The prefixes make the sorted rows alternate link, plain, link, plain, so a picture wrongly
  // shared between the two kinds would show up.
  for (const char* f : {"a-link", "c-link"})
    ASSERT_EQ(symlink(d.file("Data").c_str(), links.file(f).c_str()), 0);
  test::MakeDir(links.file("b-plain"));
  test::MakeDir(links.file("d-plain"));
  // Built without FlatIcons, whose single picture could not tell a link from a folder.
  TDirTreeView desktop;
  desktop.resize(300, 400);
  desktop.show();
  desktop.SetRoot(links.path());
  QTreeWidgetItem* top = desktop.topLevelItem(0);
  ASSERT_NE(top, nullptr);
  desktop.setFocus();
  desktop.setCurrentItem(top);
  QTest::keyClick(desktop.viewport(), Qt::Key_Right);
  Settle(desktop);
  ASSERT_EQ(top->childCount(), 4);
  const auto picture = [&](int row) { return top->child(row)->icon(0).pixmap(16, 16).toImage(); };
  EXPECT_NE(picture(0), picture(1));  // a-link, b-plain
  EXPECT_EQ(picture(0), picture(2));  // the two links
  EXPECT_EQ(picture(1), picture(3));  // the two plain folders
  EXPECT_EQ(picture(1), top->icon(0).pixmap(16, 16).toImage());
}

TEST_F(DirTree, NodePathsTopEndsWithTheDelimiterDeeperNot) {
  tree.SetRoot(d.path());
  tree.SetPath(d.file("Data/Music"));
  Settle();
  EXPECT_EQ(tree.Path(), d.file("Data/Music"));
  tree.SetPath(d.path());
  Settle();
  EXPECT_EQ(tree.Path(), d.path() + "/");
}

TEST_F(DirTree, PathWalkMatchesExactlyFirstThenWithoutCase) {
  tree.SetRoot(d.path());
  // "data" is listed after "Data", so a walk that ignored case from the start would stop at the
  // wrong one.
  const std::vector<std::pair<std::string, std::string>> walks = {
      {d.file("data"), d.file("data")},
      {d.file("Data"), d.file("Data")},
      // A relative path is taken below the root.
      {"Data/Music/", d.file("Data/Music")},
      {d.file("Docs") + "/", d.file("Docs")},
      // Only the case differs from the disk.
      {d.file("DOCS"), d.file("Docs")},
      {d.file("data/../Docs"), d.file("Docs")},
  };
  for (const auto& [typed, selected] : walks) {
    tree.SetPath(typed);
    Settle();
    EXPECT_EQ(tree.Path(), selected) << typed;
  }
}

TEST_F(DirTree, MissingOrOutsidePathsChangeNothing) {
  tree.SetRoot(d.path());
  // Gives the failing walks below a known selection to keep.
  tree.SetPath(d.file("Docs"));
  Settle();
  // In turn: a missing name, a plain file, a miss one level down, a folder above the root, and
  // dots that climb out of the root.
  for (const std::string& p : {d.file("nope"), d.file("file"), d.file("Data/nope"), std::string("/"),
                               d.file("Docs/..") + "/.."}) {
    tree.SetPath(p);
    Settle();
    EXPECT_EQ(tree.Path(), d.file("Docs")) << p;
  }
}

TEST_F(DirTree, AFolderThatLostItsSubFoldersDoesNotOpen) {
  tree.SetRoot(d.path());
  tree.SetPath(d.file("Data/Music"));
  Settle();
  QTreeWidgetItem* data = tree.topLevelItem(0)->child(0);
  data->setExpanded(false);
  // rmdir takes only empty folders, so Rock goes before Music.
  ASSERT_EQ(rmdir(d.file("Data/Music/Rock").c_str()), 0);
  ASSERT_EQ(rmdir(d.file("Data/Music").c_str()), 0);
  tree.setCurrentItem(data);
  // The node still holds Music from the first listing; opening has to consult the disk again to
  // find it gone.
  QTest::keyClick(tree.viewport(), Qt::Key_Right);
  Settle();
  EXPECT_FALSE(data->isExpanded());
  EXPECT_EQ(data->childCount(), 0);
  EXPECT_EQ(data->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

TEST_F(DirTree, MultiSelectPathsInTreeOrder) {
  tree.SetRoot(d.path());
  tree.SetMultiSelect(true);
  // Walks in multiple selection go on side by side.
  tree.SetPath(d.file("Docs"));
  tree.SetPath(d.file("Data/Music"));
  tree.SetPath(d.file("data"));
  Settle();
  // The order is that of the rows, top to bottom, not of the SetPath calls, which began with Docs.
  EXPECT_EQ(tree.Paths(), (TStrArray{d.file("Data/Music"), d.file("data"), d.file("Docs")}));
  // Ctrl+click adds to the selection.
  QTreeWidgetItem* rock = nullptr;
  // The walk opens the levels above Rock, which gives it a visible row to click.
  tree.SetPath(d.file("Data/Music/Rock"));
  Settle();
  rock = tree.currentItem();
  tree.clearSelection();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(rock).center());
  QTreeWidgetItem* docs = Child(tree.topLevelItem(0), QStringLiteral("Docs"));
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, tree.visualItemRect(docs).center());
  EXPECT_EQ(tree.Paths(), (TStrArray{d.file("Data/Music/Rock"), d.file("Docs")}));
}

TEST_F(DirTree, DefaultTopNodesFromTheEnvironment) {
  test::MakeDir(d.file("home"));
  test::MakeDir(d.file("home/anna"));
  test::MakeDir(d.file("home/anna/Desktop"));
  TDirTreeEnvironment env;
  env.DesktopPath = d.file("home/anna/Desktop");
  env.ProfilePath = d.file("home/anna");
  env.Volumes = {d.file("Data")};
  tree.SetEnvironment(env);
  // The nodes are made from the environment set before, so a changed environment needs another
  // build, as at the end of this test.
  tree.BuildRootNodes();
  ASSERT_EQ(tree.topLevelItemCount(), 4);
  QStringList captions;
  for (int i = 0; i < 4; ++i) captions << tree.topLevelItem(i)->text(0);
  EXPECT_EQ(captions, (QStringList{"Desktop", "anna", "/", "Data"}));
  tree.setCurrentItem(tree.topLevelItem(0));
  EXPECT_EQ(tree.Path(), d.file("home/anna/Desktop") + "/");
  tree.setCurrentItem(tree.topLevelItem(2));
  // The root's path is already the delimiter, so none is added.
  EXPECT_EQ(tree.Path(), "/");
  // Without a root, a path walks from "/".
  tree.SetPath(d.file("Data/Music"));
  Settle();
  EXPECT_EQ(tree.Path(), d.file("Data/Music"));
  // An empty desktop path gives no node, and the profile folder moves up to first place.
  env.DesktopPath.clear();
  tree.SetEnvironment(env);
  tree.BuildRootNodes();
  EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("anna"));
}

}  // namespace
}  // namespace qb
