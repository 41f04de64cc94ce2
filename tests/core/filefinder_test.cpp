/*
 * Checks the folder walk against real trees on disk, in several tests with the find tool as an
 * independent source for the expected lists. A fixture builds a tree with hidden names, links, a
 * FIFO and a locked folder; the tests set the finder's options and callbacks, run Execute and then
 * read lists, details and counters. Results and totals add up over several runs of one finder,
 * while Abort is cleared by the next run. Other tests count open descriptors, record the order of
 * callbacks, sort a small tree and walk a chain of ten thousand folders.
 */
#include "core/filefinder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/utf8.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using Set = std::set<std::string>;

// Makes comparisons independent of the order in which the system returns entries. A set also hides
// duplicates, so the list itself has to be counted where a double listing matters.
Set ToSet(const TStrArray& a) { return Set(a.begin(), a.end()); }

Set Lines(const std::string& text) {
  Set out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    // A last line without a newline runs to the end of the text. Empty lines are dropped, so a
    // command that prints nothing gives an empty set.
    if (nl == std::string::npos) nl = text.size();
    if (nl > pos) out.insert(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return out;
}

// The tree every walk test uses:
//   a.txt  Photo.JPG  x.QBS  bin.dat (binary)  link.txt -> a.txt  pipe.txt (FIFO)
//   .hidden.txt  .hid/inside.txt  .hid/sub/deep.txt
//   empty/   locked/secret.txt (mode 000)   dangling -> nowhere
//   sub/b.txt  sub/z.txt  sub/loop -> ..  sub/deeper/c.md  sub/deeper/report.txt
class FinderTree : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so files added or modes changed by one test do
  // not reach the next.
  void SetUp() override {
    root_ = dir_.path();
    const std::string& r = root_;
    test::WriteFile(r + "/a.txt", "alpha\n");
    // The length is given because the literal holds zero bytes, at which a conversion from a plain
    // C string would stop.
    test::WriteFile(r + "/Photo.JPG", std::string("\xFF\xD8\xFF\xE0\0\0", 6));
    test::WriteFile(r + "/x.QBS", "profile\n");
    test::WriteFile(r + "/bin.dat", std::string("\0\1\2\3binary", 10));
    ASSERT_EQ(symlink("a.txt", (r + "/link.txt").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (r + "/dangling").c_str()), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, so a walk that opened this
    // entry would hang.
    ASSERT_EQ(mkfifo((r + "/pipe.txt").c_str(), 0644), 0);
    test::WriteFile(r + "/.hidden.txt", "h\n");
    test::MakeDir(r + "/.hid");
    test::WriteFile(r + "/.hid/inside.txt", "i\n");
    test::MakeDir(r + "/.hid/sub");
    test::WriteFile(r + "/.hid/sub/deep.txt", "d\n");
    test::MakeDir(r + "/empty");
    test::MakeDir(r + "/locked");
    test::WriteFile(r + "/locked/secret.txt", "s\n");
    // The folder is closed after secret.txt is written, since without permissions an ordinary user
    // could no longer create a file in it.
    ASSERT_EQ(chmod((r + "/locked").c_str(), 0), 0);
    test::MakeDir(r + "/sub");
    test::WriteFile(r + "/sub/b.txt", "bb\n");
    test::WriteFile(r + "/sub/z.txt", "zzz\n");
    // The target is relative to the link's own folder, so this one leads from sub back to the root
    // and makes a cycle for a walk that follows links.
    ASSERT_EQ(symlink("..", (r + "/sub/loop").c_str()), 0);
    test::MakeDir(r + "/sub/deeper");
    test::WriteFile(r + "/sub/deeper/c.md", "cccc\n");
    test::WriteFile(r + "/sub/deeper/report.txt", "rrrrr\n");
  }

  // find [options] root expression
  std::string Find(const std::string& expression, const std::string& options = "") {
    // Options such as -L must stand before the path. Error output is dropped because the locked
    // folder makes find complain for ordinary users.
    return test::RunCommand("find " + options + " " + test::ShellQuote(root_) + " " + expression +
                            " 2>/dev/null");
  }

  test::TempDir dir_;
  std::string root_;
};

TEST_F(FinderTree, MissingAndEmptyFolders) {
  TFileFinderObj missing(root_ + "/nope", true);
  int calls = 0;
  missing.OnEnterFolder = [&](auto&&...) { ++calls; };
  EXPECT_FALSE(missing.Execute());
  EXPECT_EQ(calls, 0);
  TFileFinderObj none;
  EXPECT_FALSE(none.Execute());
  // A file is no folder.
  TFileFinderObj file(root_ + "/a.txt", true);
  EXPECT_FALSE(file.Execute());

  TFileFinderObj empty(root_ + "/empty", true);
  // The callback gets the folder with a closing slash although the start folder was given without
  // one.
  empty.OnEnterFolder = [&](TFileFinderObj&, const std::string& folder, auto...) {
    ++calls;
    EXPECT_EQ(folder, root_ + "/empty/");
  };
  // An empty folder is a successful run and is entered once, unlike the starts above that were
  // missing, unset or a file.
  EXPECT_TRUE(empty.Execute());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(empty.FileList.empty());
}

TEST_F(FinderTree, DefaultsEqualFind) {
  QB_REQUIRE_TOOL("find");
  TFileFinderObj f(root_, true);
  ASSERT_TRUE(f.Execute());
  // Regular files and links to them; hidden names and their subtrees left
  // out; the FIFO, the dangling link and the loop passed over.
  EXPECT_EQ(ToSet(f.FileList), Lines(Find("-xtype f -not -path '*/.*'")));
  EXPECT_TRUE(f.FolderList.empty());
  EXPECT_EQ(f.FileList.size(), f.FileDetails.size());
  // Sizes of the link targets, summed outside.
  const std::string sum = test::RunCommand(
      "find " + test::ShellQuote(root_) +
      " -xtype f -not -path '*/.*' -exec stat -L -c %s {} + 2>/dev/null | awk '{s+=$1} END {print s+0}'");
  // stat -L measures link targets, so link.txt adds the six bytes of a.txt a second time. The s+0
  // in awk prints 0 for no input, and the next check rules out that both sides agree on nothing.
  EXPECT_EQ(f.TotalSize, std::atoll(sum.c_str()));
  EXPECT_GT(f.TotalSize, 0);
  // Root may read the folder despite mode 000, so the absence of the file can be expected for
  // ordinary users only.
  if (geteuid() != 0) {
    EXPECT_EQ(ToSet(f.FileList).count(root_ + "/locked/secret.txt"), 0u);
  }
}

TEST_F(FinderTree, HiddenEqualsFind) {
  QB_REQUIRE_TOOL("find");
  TFileFinderObj f(root_, true);
  f.IncludeHidden = true;
  ASSERT_TRUE(f.Execute());
  EXPECT_EQ(ToSet(f.FileList), Lines(Find("-xtype f")));
  EXPECT_EQ(ToSet(f.FileList).count(root_ + "/.hid/sub/deep.txt"), 1u);
}

TEST_F(FinderTree, ExtensionFilterEqualsFindIname) {
  QB_REQUIRE_TOOL("find");
  // The three cover lower case on both sides, a lower-case item against Photo.JPG and an
  // upper-case item against x.QBS.
  for (const char* ext : {"txt", "jpg", "QBS"}) {
    TFileFinderObj f(root_, true);
    f.ExtensionFilter.SetCurrentExtensions(ext);
    ASSERT_TRUE(f.Execute());
    EXPECT_EQ(ToSet(f.FileList),
              Lines(Find(std::string("-xtype f -not -path '*/.*' -iname '*.") + ext + "'")))
        << ext;
  }
  // Upper-case extensions pass a lower-case list whether or not the finder
  // lower-cases them: one case rule in the filter.
  for (bool lower : {true, false}) {
    TFileFinderObj f(root_, false);
    f.LowerCaseExtensions = lower;
    f.ExtensionFilter.SetCurrentExtensions("jpg");
    ASSERT_TRUE(f.Execute());
    EXPECT_EQ(f.FileList, TStrArray({root_ + "/Photo.JPG"}));
  }
}

TEST_F(FinderTree, FoldersOnly) {
  TFileFinderObj f(root_, true);
  // Files are still visited and counted in FilesSeen; the switch keeps them out of FileList and
  // FilesFound.
  f.IncludeFiles = false;
  f.IncludeFolders = true;
  ASSERT_TRUE(f.Execute());
  EXPECT_TRUE(f.FileList.empty());
  // locked is listed even where its contents cannot be read. .hid is left out as hidden, and loop
  // is a link that is not followed, hence not a folder.
  EXPECT_EQ(ToSet(f.FolderList),
            Set({root_ + "/empty", root_ + "/locked", root_ + "/sub", root_ + "/sub/deeper"}));
  EXPECT_EQ(f.FolderDetails.size(), 4u);
  EXPECT_GT(f.FilesSeen, 0);
  EXPECT_EQ(f.FilesFound, 0);
  EXPECT_EQ(f.FoldersFound, 4);
  // A folder record carries a real date but size 0, not the size the file system reports for the
  // directory.
  for (const TAdvandedFileRec& r : f.FolderDetails) {
    EXPECT_EQ(r.Size, 0);
    EXPECT_GT(r.Date, 0);
  }
}

TEST_F(FinderTree, NotRecursive) {
  TFileFinderObj f(root_, false);
  f.IncludeFolders = true;
  ASSERT_TRUE(f.Execute());
  EXPECT_EQ(ToSet(f.FileList), Set({root_ + "/a.txt", root_ + "/Photo.JPG", root_ + "/x.QBS",
                                    root_ + "/bin.dat", root_ + "/link.txt"}));
  // empty, locked and sub are still reported as entries when recursion is off; sub/deeper is not
  // reached.
  EXPECT_EQ(f.FolderList.size(), 3u);
}

TEST_F(FinderTree, FollowingLinksEntersEachFolderOnce) {
  QB_REQUIRE_TOOL("find");
  TFileFinderObj f(root_, true);
  f.FollowSymlinks = true;
  ASSERT_TRUE(f.Execute());  // ends although sub/loop leads back to the start
  // find -L refuses the loop as well; both list the same files.
  EXPECT_EQ(ToSet(f.FileList), Lines(Find("-type f -not -path '*/.*'", "-L")));

  // Two ways to one folder: its files are listed once.
  ASSERT_EQ(symlink("sub/deeper", (root_ + "/again").c_str()), 0);
  TFileFinderObj g(root_, true);
  g.FollowSymlinks = true;
  ASSERT_TRUE(g.Execute());
  // Whether the file appears below again or below sub/deeper depends on which way the walk takes
  // first, so just the end of the path is compared.
  int reports = 0;
  for (const std::string& p : g.FileList)
    if (p.ends_with("/report.txt")) ++reports;
  EXPECT_EQ(reports, 1);
  // Without following, the link is not even a folder.
  TFileFinderObj h(root_, true);
  h.IncludeFolders = true;
  ASSERT_TRUE(h.Execute());
  EXPECT_EQ(ToSet(h.FolderList).count(root_ + "/again"), 0u);
}

TEST_F(FinderTree, OnlyTextFilesReadsOnlyWhatTheFiltersKept) {
  // The FIFO named like a text file must never be opened (the walk would
  // block), and a name the filter rejects must never be read: inotify
  // reports every open.
  test::WriteFile(root_ + "/summary.txt", "sum\n");
  test::WriteFile(root_ + "/final.txt", "fin\n");
  // Non-blocking mode makes the read loop below end when the queue is empty instead of waiting for
  // further events.
  const int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(in, 0);
  // The watch starts after the files are written, so opening them for writing is not recorded, and
  // before the walk, whose opens are the ones wanted.
  ASSERT_GE(inotify_add_watch(in, root_.c_str(), IN_OPEN), 0);
  TFileFinderObj f(root_, false);
  f.OnlyTextFiles = true;
  f.NameFilter.SetFilter("summary", false, false);
  ASSERT_TRUE(f.Execute());
  EXPECT_EQ(f.FileList, TStrArray({root_ + "/summary.txt"}));
  Set opened;
  // Records are read in place as inotify_event, so the buffer needs the alignment of that type.
  alignas(inotify_event) char buf[8192];
  for (ssize_t n; (n = read(in, buf, sizeof buf)) > 0;) {
    // Records vary in length: a fixed header is followed by len bytes of padded name, and the two
    // together give the step to the next record.
    for (char* p = buf; p < buf + n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(p);
      // Opening the watched folder itself gives an event without a name, which is left out.
      if (ev->len) opened.insert(ev->name);
      p += sizeof(inotify_event) + ev->len;
    }
  }
  close(in);
  EXPECT_EQ(opened, Set({"summary.txt"}));

  // Without a name filter the FIFO is no longer rejected by its name, so this run would hang if
  // the text test opened it.
  TFileFinderObj text(root_, false);
  text.OnlyTextFiles = true;
  ASSERT_TRUE(text.Execute());
  const Set found = ToSet(text.FileList);
  EXPECT_EQ(found.count(root_ + "/bin.dat"), 0u);
  EXPECT_EQ(found.count(root_ + "/Photo.JPG"), 0u);
  EXPECT_EQ(found.count(root_ + "/a.txt"), 1u);
  EXPECT_EQ(found.count(root_ + "/pipe.txt"), 0u);
}

TEST_F(FinderTree, UnreadableFolderIsSkippedSilently) {
  // Root reads every folder: walk as an unprivileged user in a child.
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  // The checks are joined into one returned bool, because an expectation that fails in a child
  // process is not counted in the parent.
  EXPECT_TRUE(test::RunUnprivileged([&] {
    TFileFinderObj f(root_, true);
    int entered = 0;
    // The five calls expected below are for the root, empty, locked, sub and sub/deeper, so the
    // callback also runs for the folder whose entries cannot be read.
    f.OnEnterFolder = [&](auto&&...) { ++entered; };
    const bool ok = f.Execute();
    const Set found = ToSet(f.FileList);
    return ok && found.count(root_ + "/locked/secret.txt") == 0 && found.count(root_ + "/sub/deeper/c.md") == 1 &&
           entered == 5;
  }));
}

// Descriptors this process has open.
int OpenDescriptors() {
  int n = 0;
  std::error_code ec;
  // The iterator holds a descriptor of its own while counting. It adds the same amount to each
  // result and cancels out when two counts are compared.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

TEST_F(FinderTree, TextOnlyWalkPassesOverUnreadableFilesWithoutLeaks) {
  // A mode-000 file is not a text file: the walk lists the rest, and every
  // folder descriptor is closed again. Root reads every file: walk as an
  // unprivileged user in a child.
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  test::WriteFile(root_ + "/sub/closed.txt", "text\n");
  ASSERT_EQ(chmod((root_ + "/sub/closed.txt").c_str(), 0), 0);
  EXPECT_TRUE(test::RunUnprivileged([&] {
    // What a first walk opens for good is opened before the count.
    TFileFinderObj first(root_, true);
    first.Execute();
    const int before = OpenDescriptors();
    TFileFinderObj f(root_, true);
    f.OnlyTextFiles = true;
    const bool ok = f.Execute();
    const Set found = ToSet(f.FileList);
    // The finder f still exists when the descriptors are counted, so Execute itself must have
    // closed them and not the destructor.
    return ok && found.count(root_ + "/sub/closed.txt") == 0 && found.count(root_ + "/sub/z.txt") == 1 &&
           found.count(root_ + "/sub/deeper/report.txt") == 1 && OpenDescriptors() == before;
  }));
  // Files of /proc/self that cannot be read end no walk either.
  TFileFinderObj proc("/proc/self/", false);
  proc.OnlyTextFiles = true;
  EXPECT_TRUE(proc.Execute());
  EXPECT_GT(proc.FilesSeen, 0);
}

TEST_F(FinderTree, CallbackThatThrowsLeavesNoDescriptorOpen) {
  TFileFinderObj first(root_, true);
  first.Execute();
  const int before = OpenDescriptors();
  TFileFinderObj f(root_, true);
  f.OnlyTextFiles = true;
  // The throw comes while the walk is three folders deep, in root, sub and sub/deeper, so what is
  // still open on the way has to be closed as the exception leaves Execute.
  f.OnFound = [&](TFileFinderObj&, const std::string& path, auto&&...) {
    if (path.ends_with("/report.txt")) throw std::runtime_error("stop");
  };
  EXPECT_THROW(f.Execute(), std::runtime_error);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FinderTree, CallbacksCountersAndOrder) {
  TFileFinderObj f(root_, true);
  f.IncludeFolders = true;
  std::vector<std::string> events;
  std::int64_t lastTotal = -1;
  // The numbers handed to a callback must equal the finder's fields at that very moment, in the
  // order files found, files seen, folders found, folders seen.
  auto checkCounters = [&](std::int64_t ff, std::int64_t fs, std::int64_t df, std::int64_t ds) {
    EXPECT_EQ(ff, f.FilesFound);
    EXPECT_EQ(fs, f.FilesSeen);
    EXPECT_EQ(df, f.FoldersFound);
    EXPECT_EQ(ds, f.FoldersSeen);
  };
  f.OnEnterFolder = [&](TFileFinderObj&, const std::string& folder, std::int64_t ff,
                        std::int64_t fs, std::int64_t df, std::int64_t ds) {
    checkCounters(ff, fs, df, ds);
    events.push_back("enter " + folder);
  };
  f.OnFound = [&](TFileFinderObj&, const std::string& path, std::int64_t ff, std::int64_t fs,
                  std::int64_t df, std::int64_t ds, bool isFolder) {
    checkCounters(ff, fs, df, ds);
    events.push_back("found " + path);
  };
  f.OnFoundWithDetails = [&](TFileFinderObj&, const std::string& path, std::int64_t size,
                             TDateTime date, std::int64_t total, auto...) {
    events.push_back("details " + path);
    EXPECT_GT(date, 0);
    if (path == root_ + "/sub/deeper/report.txt") {
      EXPECT_EQ(size, 6);
    }
    // The total grows along with the walk, so the value in the last call has to be the final
    // TotalSize.
    lastTotal = total;
  };
  f.OnFoundWithSearchRec = [&](TFileFinderObj&, const std::string& path,
                               const TFileSearchRec& rec, auto...) {
    events.push_back("rec " + path);
    // rec.Name is the entry name with its extension, unlike Name in a detail record, which has
    // lost it.
    EXPECT_EQ(path.substr(path.rfind('/') + 1), rec.Name);
    EXPECT_GT(rec.Modified, 0);
    // link.txt is the one link that gets this far: dangling has no target and loop is not
    // followed.
    EXPECT_EQ(rec.IsSymlink, rec.Name == "link.txt");
  };
  f.OnEntryDone = [&](TFileFinderObj&, const std::string& folder, std::int64_t ff,
                      std::int64_t fs, std::int64_t df, std::int64_t ds,
                      const std::string& entry) {
    checkCounters(ff, fs, df, ds);
    EXPECT_EQ(entry.substr(0, folder.size()), folder);
    events.push_back("done " + entry);
  };
  ASSERT_TRUE(f.Execute());
  EXPECT_EQ(lastTotal, f.TotalSize);
  auto at = [&](const std::string& e) {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i] == e) return static_cast<std::ptrdiff_t>(i);
    // The miss is reported as a failure because -1 alone would pass as the smaller side of
    // EXPECT_LT.
    ADD_FAILURE() << "missing event " << e;
    return std::ptrdiff_t(-1);
  };
  const std::string sub = root_ + "/sub";
  const std::string report = sub + "/deeper/report.txt";
  EXPECT_EQ(events.front(), "enter " + root_ + "/");
  // The three reports on a folder come in a fixed order and before it is entered, so a callback
  // hears of a folder ahead of its contents.
  EXPECT_LT(at("found " + sub), at("details " + sub));
  EXPECT_LT(at("details " + sub), at("rec " + sub));
  EXPECT_LT(at("rec " + sub), at("enter " + sub + "/"));
  EXPECT_LT(at("found " + report), at("details " + report));
  EXPECT_LT(at("details " + report), at("rec " + report));
  EXPECT_LT(at("rec " + report), at("done " + report));
  // A folder is done after its whole subtree.
  EXPECT_LT(at("done " + report), at("done " + sub + "/deeper"));
  EXPECT_LT(at("done " + sub + "/deeper"), at("done " + sub));
  // a, Photo, x, bin, link, b, z, c, report; root also reads locked/secret.
  EXPECT_EQ(f.FilesFound, geteuid() == 0 ? 10 : 9);
  EXPECT_EQ(f.FoldersFound, 4);
}

// The walk reads an entry's status only as far as the run's consumers need
// it; each consumer, set alone, must still get the real values (a status
// read without the dates, or a folder not read at all, shows up here).
TEST_F(FinderTree, EachConsumerGetsTheStatusItNeeds) {
  // Gives the IsReadOnly check a read-only file besides the folder locked, whose mode 000 has no
  // write bits either.
  ASSERT_EQ(chmod((root_ + "/sub/z.txt").c_str(), 0444), 0);
  auto statOf = [](const std::string& path) {
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
  };
  TFileFinderObj reference(root_, true);
  // Totals are kept without the lists, so this run yields the sum and the file count that the rows
  // below are measured against.
  reference.FillLists = false;
  ASSERT_TRUE(reference.Execute());
  ASSERT_GT(reference.TotalSize, 0);  // equal to find's sum: DefaultsEqualFind

  struct Case {
    const char* label;
    bool fillLists, fillDetails, withDetails, withRec;
  };
  const Case cases[] = {
      {"nothing but the counters", false, false, false, false},
      {"lists without details", true, false, false, false},
      {"detail records", true, true, false, false},
      {"details callback", false, false, true, false},
      {"search record callback", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TFileFinderObj f(root_, true);
    f.IncludeFolders = true;
    f.FillLists = c.fillLists;
    f.FillDetails = c.fillDetails;
    int details = 0, recs = 0;
    if (c.withDetails)
      f.OnFoundWithDetails = [&](TFileFinderObj&, const std::string& path, std::int64_t size,
                                 TDateTime date, std::int64_t, std::int64_t, std::int64_t,
                                 std::int64_t, std::int64_t, bool isFolder) {
        ++details;
        EXPECT_GT(date, 0) << path;
        // statOf follows links, so for link.txt the size of its target is expected.
        EXPECT_EQ(size, isFolder ? 0 : statOf(path).st_size) << path;
      };
    if (c.withRec)
      f.OnFoundWithSearchRec = [&](TFileFinderObj&, const std::string& path,
                                   const TFileSearchRec& rec, std::int64_t, std::int64_t,
                                   std::int64_t, std::int64_t, std::int64_t, bool isFolder) {
        ++recs;
        const struct stat st = statOf(path);
        EXPECT_EQ(rec.IsFolder, isFolder) << path;
        EXPECT_EQ(rec.Size, isFolder ? 0 : st.st_size) << path;
        EXPECT_EQ(rec.ModifiedUnix, st.st_mtim.tv_sec) << path;
        EXPECT_EQ(rec.ModifiedNsec, st.st_mtim.tv_nsec) << path;
        EXPECT_GT(rec.Modified, 0) << path;
        // Reading a folder may move its access time, so an exact comparison with a later stat
        // could fail.
        EXPECT_GT(rec.AccessedUnix, 0) << path;
        EXPECT_EQ(rec.IsReadOnly, (st.st_mode & 0222) == 0) << path;
      };
    ASSERT_TRUE(f.Execute());
    EXPECT_EQ(f.TotalSize, reference.TotalSize);
    EXPECT_EQ(f.FilesFound, reference.FilesFound);
    const std::int64_t accepted = f.FilesFound + f.FoldersFound;
    EXPECT_EQ(details, c.withDetails ? accepted : 0);
    EXPECT_EQ(recs, c.withRec ? accepted : 0);
    EXPECT_EQ(f.FileList.size(), c.fillLists ? static_cast<std::size_t>(f.FilesFound) : 0u);
    // Lists that should be filled but are empty would pass this loop unnoticed, which is why the
    // sizes are compared as well.
    for (const TFoundDetailList* list : {&f.FileDetails, &f.FolderDetails}) {
      for (const TAdvandedFileRec& r : *list) {
        EXPECT_GT(r.Date, 0) << r.Path;
        EXPECT_EQ(r.Size, list == &f.FolderDetails ? 0 : statOf(r.Path).st_size) << r.Path;
      }
    }
    EXPECT_EQ(f.FileDetails.size(), c.fillDetails ? f.FileList.size() : 0u);
  }
}

TEST_F(FinderTree, AbortInTheStartFolder) {
  TFileFinderObj f(root_, true);
  int found = 0, done = 0;
  // Set on entering the start folder, Abort stops the run before its first entry. Execute still
  // returns true and leaves the flag set for the caller to read.
  f.OnEnterFolder = [](TFileFinderObj& sender, auto&&...) { sender.Abort = true; };
  f.OnFound = [&](auto&&...) { ++found; };
  f.OnEntryDone = [&](auto&&...) { ++done; };
  EXPECT_TRUE(f.Execute());
  EXPECT_EQ(found, 0);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(f.FileList.empty());
  EXPECT_TRUE(f.Abort);
  // Abort inside a subtree: the walk stops, the folders on the way are done.
  TFileFinderObj g(root_, true);
  std::string stopped;
  g.OnFound = [&](TFileFinderObj& sender, const std::string& path, auto...) {
    // Abort is requested at the first file, which is still listed and gives the size of 1 below.
    // In the second run stopped is already filled, so the walk goes to its end and appends to the
    // list.
    if (stopped.empty()) {
      stopped = path;
      sender.Abort = true;
    }
  };
  EXPECT_TRUE(g.Execute());
  EXPECT_EQ(g.FileList.size(), 1u);
  EXPECT_FALSE(g.Execute() && g.Abort);  // Execute clears Abort
  EXPECT_GT(g.FileList.size(), 1u);
}

TEST_F(FinderTree, RunsAppendAndGetFilesInFolder) {
  test::WriteFile(root_ + "/sub/p1.qbs", "1");
  test::WriteFile(root_ + "/sub/deeper/p2.qbs", "2");
  TFileFinderObj f;
  f.StartFolder = root_ + "/empty";
  ASSERT_TRUE(f.Execute());
  f.StartFolder = root_ + "/sub";
  ASSERT_TRUE(f.Execute());
  const std::int64_t afterTwo = f.TotalSize;
  // The third run covers the root without its subfolders, so the .qbs files that the queries find
  // below sub come from the second run.
  f.StartFolder = root_;
  f.Recursive = false;
  ASSERT_TRUE(f.Execute());
  EXPECT_GT(f.TotalSize, afterTwo);
  // The query works on the paths gathered so far, includes subfolders and takes the folder with or
  // without a closing slash.
  EXPECT_EQ(ToSet(f.GetFilesInFolder(root_ + "/sub", "qbs")),
            Set({root_ + "/sub/p1.qbs", root_ + "/sub/deeper/p2.qbs"}));
  // Exact comparison: x.QBS is not a "qbs" file, and the root holds both.
  EXPECT_EQ(ToSet(f.GetFilesInFolder(root_ + "/", "qbs")),
            Set({root_ + "/sub/p1.qbs", root_ + "/sub/deeper/p2.qbs"}));
  EXPECT_EQ(f.GetFilesInFolder(root_ + "/", "QBS"), TStrArray({root_ + "/x.QBS"}));
  EXPECT_TRUE(f.GetFilesInFolder("", "qbs").empty());
}

// The result lists keep each entry once and build paths and records when
// read; what they give must be what the walk reported, run after run.
TEST_F(FinderTree, ResultListsGiveWhatTheWalkReported) {
  TFileFinderObj f(root_, true);
  f.IncludeHidden = true;
  f.IncludeFolders = true;
  // The values from the callback are the expected side. Folder is cut after the last slash and
  // keeps it, and Name loses the extension.
  TAdvancedFileRecArr files, folders;
  f.OnFoundWithDetails = [&](TFileFinderObj&, const std::string& path, std::int64_t size, TDateTime date,
                             std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, bool isFolder) {
    TAdvandedFileRec r;
    r.Path = path;
    r.Folder = path.substr(0, path.rfind('/') + 1);
    r.Name = GetFileNameWithoutExt(path.substr(r.Folder.size()));
    r.Size = size;
    r.Date = date;
    (isFolder ? folders : files).push_back(r);
  };
  auto same = [](const TAdvancedFileRecArr& got, const TAdvancedFileRecArr& want) {
    // On unequal sizes ASSERT_EQ leaves the lambda, so the loop does not index past the end of the
    // shorter array.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Path, want[i].Path);
      EXPECT_EQ(got[i].Folder, want[i].Folder) << want[i].Path;
      EXPECT_EQ(got[i].Name, want[i].Name) << want[i].Path;
      EXPECT_EQ(got[i].Size, want[i].Size) << want[i].Path;
      EXPECT_EQ(got[i].Date, want[i].Date) << want[i].Path;
    }
  };
  auto paths = [](const TAdvancedFileRecArr& recs) {
    TStrArray out;
    for (const TAdvandedFileRec& r : recs) out.push_back(r.Path);
    return out;
  };
  // A first run with lists but no details, a second with both.
  f.FillDetails = false;
  ASSERT_TRUE(f.Execute());
  const TStrArray firstRun = paths(files);
  TStrArray allFolders = paths(folders);
  ASSERT_FALSE(firstRun.empty());
  EXPECT_EQ(f.FileList, firstRun);
  EXPECT_TRUE(f.FileDetails.empty());
  // Emptied so that they hold the second run alone: the first run left no detail records to
  // compare, while the path lists go on growing.
  files.clear();
  folders.clear();
  f.FillDetails = true;
  ASSERT_TRUE(f.Execute());
  same(f.FileDetails, files);
  same(f.FolderDetails, folders);
  TStrArray both = firstRun;
  for (const std::string& p : paths(files)) both.push_back(p);
  EXPECT_EQ(f.FileList, both);
  for (const std::string& p : paths(folders)) allFolders.push_back(p);
  EXPECT_EQ(f.FolderList, allFolders);
  EXPECT_EQ(TStrArray(f.FileList), both);
  // Sorting orders the detail records; the file list follows them and keeps
  // the entries listed without details after them.
  f.SortByName = true;
  f.GroupByFolder = false;
  files.clear();
  // This run adds its records to those of the second and sorting covers both, hence twice the
  // number of files. The first run left paths without records, and these follow in their old
  // order.
  ASSERT_TRUE(f.Execute());
  const TAdvancedFileRecArr sorted = f.FileDetails;
  ASSERT_EQ(sorted.size(), 2 * files.size());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    EXPECT_LE(utf8::LowerCase(sorted[i - 1].Name), utf8::LowerCase(sorted[i].Name));
  TStrArray listed = paths(sorted);
  for (const std::string& p : firstRun) listed.push_back(p);
  EXPECT_EQ(f.FileList, listed);
  // Each list clears on its own.
  f.FileList.clear();
  EXPECT_TRUE(f.FileList.empty());
  EXPECT_EQ(f.FileDetails.size(), sorted.size());
  f.FileDetails.clear();
  EXPECT_TRUE(f.FileDetails.empty());
  EXPECT_FALSE(f.FolderList.empty());
}

TEST(TFileFinderObjSort, ByNameWithAndWithoutGroups) {
  test::TempDir dir;
  const std::string r = dir.path();
  test::MakeDir(r + "/a");
  test::MakeDir(r + "/b");
  test::WriteFile(r + "/a/z.txt", "12345");
  test::WriteFile(r + "/b/a.txt", "1");
  test::WriteFile(r + "/b/M.txt", "123");
  // Walks the same three files, of 5, 1 and 3 bytes, with the given sort switches and returns
  // their paths relative to the root.
  auto run = [&](bool byName, bool bySize, bool group, bool ascending) {
    TFileFinderObj f(r, true);
    f.SortByName = byName;
    f.SortBySize = bySize;
    f.GroupByFolder = group;
    f.SortAscending = ascending;
    EXPECT_TRUE(f.Execute());
    TStrArray names;
    for (const std::string& p : f.FileList) names.push_back(p.substr(r.size() + 1));
    return names;
  };
  // Within b, a.txt precedes M.txt because case is ignored; in byte order the capital M would come
  // first.
  EXPECT_EQ(run(true, false, true, true), TStrArray({"a/z.txt", "b/a.txt", "b/M.txt"}));
  EXPECT_EQ(run(true, false, false, true), TStrArray({"b/a.txt", "b/M.txt", "a/z.txt"}));
  EXPECT_EQ(run(true, false, false, false), TStrArray({"a/z.txt", "b/M.txt", "b/a.txt"}));
  EXPECT_EQ(run(false, true, false, true), TStrArray({"b/a.txt", "b/M.txt", "a/z.txt"}));
  // Descending turns the folder order round too.
  EXPECT_EQ(run(false, true, true, false), TStrArray({"b/M.txt", "b/a.txt", "a/z.txt"}));
  // Grouping outranks the size: a/z.txt leads with its 5 bytes because folder a comes before b,
  // and sizes 1 and 3 order the files within b.
  EXPECT_EQ(run(false, true, true, true), TStrArray({"a/z.txt", "b/a.txt", "b/M.txt"}));
}

// Removes a chain of nested "d" folders of any depth without long paths.
void RemoveChain(const std::string& top, int depth) {
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  // Goes down one level at a time and closes the folder it leaves, so neither the path length nor
  // the number of descriptors grows with the depth.
  for (int i = 0; i < depth && fd >= 0; ++i) {
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  if (fd < 0) return;
  unlinkat(fd, "leaf.txt", 0);
  unlinkat(fd, "leaf.bin", 0);
  // A folder can be removed only when empty, so the way back starts at the deepest level, opens
  // the parent and from there removes the d just left.
  for (int i = 0; i < depth; ++i) {
    const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = up;
    if (fd < 0) return;
    unlinkat(fd, "d", AT_REMOVEDIR);
  }
  close(fd);
}

TEST(TFileFinderObjDepth, TenThousandLevelsWithoutRecursion) {
  // Each level adds two characters, so the deepest path has over 20,000, far above the 4096 of
  // PATH_MAX on Linux.
  constexpr int kDepth = 10000;
  test::TempDir dir;
  int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  const int leaf = openat(fd, "leaf.txt", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(leaf, 0);
  ASSERT_EQ(write(leaf, "leaf", 4), 4);
  close(leaf);
  // Far past the path-length limit the text test still reads the file.
  const int binary = openat(fd, "leaf.bin", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(binary, 0);
  ASSERT_EQ(write(binary, "\0\1\2\3", 4), 4);
  close(binary);
  close(fd);

  TFileFinderObj f(dir.path(), true);
  f.OnlyTextFiles = true;
  std::int64_t deepestDone = 0;
  f.OnEntryDone = [&](auto&&...) { ++deepestDone; };
  ASSERT_TRUE(f.Execute());
  ASSERT_EQ(f.FileList.size(), 1u);
  EXPECT_TRUE(f.FileList[0].ends_with("/d/leaf.txt"));
  // The 10,000 levels add "/d" with two characters each, and "/leaf.txt" adds nine more.
  EXPECT_EQ(f.FileList[0].size(), dir.path().size() + 2 * kDepth + 9);
  // The start folder is not counted among the folders seen, otherwise this would be one more.
  EXPECT_EQ(f.FoldersSeen, kDepth);
  // leaf.bin also holds four bytes, so a total of 8 would mean that the rejected file had been
  // counted.
  EXPECT_EQ(f.TotalSize, 4);
  EXPECT_EQ(deepestDone, kDepth + 2);  // every folder and the two leaves
  // The chain is taken apart before dir goes out of scope, since full paths to its lower levels
  // would exceed the path limit.
  RemoveChain(dir.path(), kDepth);
}

}  // namespace
}  // namespace qb
