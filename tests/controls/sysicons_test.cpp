#include "controls/sysicons.h"

#include <QPixmap>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fs_standins.h"
#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Counts its calls; fails the extensions and paths in failing.
class FakeIconSource : public IconSource {
 public:
  QIcon ExtensionIcon(const std::string& extension) override {
    ++extensionCalls[extension];
    return Make(extension);
  }
  QIcon PathIcon(const std::string& path) override {
    ++pathCalls;
    return Make(path);
  }
  std::map<std::string, int> extensionCalls;
  int pathCalls = 0;
  // Equals no extension or path the tests look up, so nothing fails until a test sets its own key.
  std::string failing = "\x01";

 private:
  QIcon Make(const std::string& key) {
    // A null icon is how the source reports failure; the list answers it with -1 and adds no
    // image.
    if (key == failing) return {};
    QPixmap p(16, 16);
    p.fill(Qt::red);
    return QIcon(p);
  }
};

class SysIcons : public test::GuiTest {
 protected:
  SysIcons() {
    auto f = std::make_unique<FakeIconSource>();
    // Taken before the move, which leaves f empty. The list owns the fake from then on, so this
    // pointer is good only while the list lives.
    fake = f.get();
    list = std::make_unique<TSysIconsImageList>(std::move(f));
  }
  FakeIconSource* fake;
  std::unique_ptr<TSysIconsImageList> list;
};

TEST_F(SysIcons, ExtensionsShareOneImageWithoutRegardToCase) {
  const int a = list->GetFileIconIndex("/x/a.txt");
  EXPECT_EQ(list->GetFileIconIndex("/y/b.txt"), a);
  EXPECT_EQ(list->GetFileIconIndex("/y/C.TXT"), a);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(fake->extensionCalls["TXT"], 1);
  EXPECT_EQ(list->GetCachedIconIndex("TXT"), a);
  // The cached lookup takes its key as given, without upper-casing it, so a caller must pass "TXT"
  // to find the image.
  EXPECT_EQ(list->GetCachedIconIndex("txt"), -1);
  // Non-ASCII extensions are upper-cased by Unicode rules.
  EXPECT_EQ(list->GetFileIconIndex("/a.ä"), list->GetFileIconIndex("/b.Ä"));
  EXPECT_EQ(fake->extensionCalls["Ä"], 1);
}

TEST_F(SysIcons, ProgramsAndIconFilesAddAnImageEveryCall) {
  for (const char* path : {"/a/p.exe", "/a/p.exe", "/a/i.ICO", "/a/i.ico"}) {
    const int before = list->Count();
    // The index equals the count before the call, so the four calls give 0, 1, 2 and 3, even for a
    // repeated path.
    EXPECT_EQ(list->GetFileIconIndex(path), before) << path;
    EXPECT_EQ(list->Count(), before + 1);
  }
  EXPECT_EQ(fake->pathCalls, 4);
  EXPECT_TRUE(fake->extensionCalls.empty());
}

TEST_F(SysIcons, NoExtensionGivesTheEmptyKey) {
  // No dot at all, a dot with nothing after it, and a dot only in the folder's name: all three end
  // in the same key.
  for (const char* path : {"/a/README", "/a/name.", "/x.d/file"}) list->GetFileIconIndex(path);
  EXPECT_EQ(fake->extensionCalls.size(), 1u);
  EXPECT_EQ(fake->extensionCalls[""], 1);
  EXPECT_EQ(list->GetCachedIconIndex(""), 0);
}

TEST_F(SysIcons, AFailureGivesMinusOneAndIsRetried) {
  fake->failing = "PDF";
  EXPECT_EQ(list->GetFileIconIndex("/a.pdf"), -1);
  EXPECT_EQ(list->GetFileIconIndex("/b.pdf"), -1);
  // A failure is not remembered, so both lookups reach the source. The next one succeeds as the
  // third call, and "/d.pdf" is then served from the cache.
  EXPECT_EQ(fake->extensionCalls["PDF"], 2);
  fake->failing.clear();
  fake->failing = "\x01";
  EXPECT_EQ(list->GetFileIconIndex("/c.pdf"), 0);
  EXPECT_EQ(list->GetFileIconIndex("/d.pdf"), 0);
  EXPECT_EQ(fake->extensionCalls["PDF"], 3);
  // The folder icon is retried too until one is had.
  fake->failing = "/f1";
  EXPECT_EQ(list->GetFolderIconIndex("/f1"), -1);
  // Index 1, because the PDF image already holds 0. "/f3" gets the same folder image without a
  // call, which leaves two path calls.
  EXPECT_EQ(list->GetFolderIconIndex("/f2"), 1);
  EXPECT_EQ(list->GetFolderIconIndex("/f3"), 1);
  EXPECT_EQ(fake->pathCalls, 2);
}

TEST_F(SysIcons, ManyCallsOverFiftyExtensionsAskFiftyTimes) {
  // i % 50 yields the extensions e0 to e49, each looked up 2000 times but asked of the source
  // once.
  for (int i = 0; i < 100000; ++i) list->GetFileIconIndex("/d/file" + std::to_string(i) + ".e" + std::to_string(i % 50));
  int calls = 0;
  for (const auto& [ext, n] : fake->extensionCalls) calls += n;
  EXPECT_EQ(calls, 50);
  EXPECT_EQ(list->Count(), 50);
}

TEST_F(SysIcons, PathIconsAreNeverCached) {
  EXPECT_EQ(list->GetPathIconIndex("/"), 0);
  EXPECT_EQ(list->GetPathIconIndex("/"), 1);
  EXPECT_EQ(fake->pathCalls, 2);
}

// The desktop source works without an icon theme: generic pictures. A
// path's own icon is asked on a worker and replaces its kind's icon when it
// comes; a missing path keeps its kind's.
TEST_F(SysIcons, DesktopSourceGivesIconsWithoutATheme) {
  test::TempDir d;
  test::WriteFile(d.file("a.txt"), "x");
  TSysIconsImageList real;
  std::vector<std::int32_t> changed;
  real.OnIconChanged = [&](std::int32_t i) { changed.push_back(i); };
  EXPECT_GE(real.GetFileIconIndex(d.file("a.txt")), 0);
  EXPECT_GE(real.GetFolderIconIndex(d.path()), 0);
  const int missing = real.GetPathIconIndex(d.file("missing"));
  EXPECT_GE(missing, 0);
  EXPECT_FALSE(real.Image(0).isNull());
  // An ICO file shows its own picture once the worker has read it.
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(d.file("r.ico")), "ICO"));
  const int i = real.GetFileIconIndex(d.file("r.ico"));
  ASSERT_GE(i, 0);
  // The picture is reported after the lookup has returned, so the event loop must run until index
  // i turns up in changed.
  ASSERT_TRUE(test::WaitForQt([&] { return std::count(changed.begin(), changed.end(), i) > 0; }));
  EXPECT_EQ(real.Image(i).pixelColor(8, 8), QColor(Qt::red));
  EXPECT_TRUE(test::WaitPastPending());
  // Checked only after the wait; earlier, a zero count could just mean that the answer was still
  // on its way.
  EXPECT_EQ(std::count(changed.begin(), changed.end(), missing), 0);
}

// A path on a share that does not answer shows its kind's icon at once.
TEST_F(SysIcons, APathOnASilentShareShowsItsKindAtOnce) {
  test::TempDir home;
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  // The link makes the share reachable through a path in a local folder, so the path's text does
  // not show where it leads.
  ASSERT_EQ(::symlink(share.Path().c_str(), home.file("nas").c_str()), 0);
  TSysIconsImageList real;
  test::LoopLatenessProbe probe;
  EXPECT_GE(real.GetFileIconIndex(home.file("nas/stathang.ico")), 0);
  EXPECT_GE(real.GetFolderIconIndex(home.file("nas")), 0);
  EXPECT_TRUE(test::WaitPastPending());
  EXPECT_LE(probe.Longest(), probe.Allowed(0.1));
  share.Release();
}

}  // namespace
}  // namespace qb
