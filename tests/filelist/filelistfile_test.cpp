// The file-list file: exact bytes, lenient reading, Linux names, cycles.
#include <gtest/gtest.h>

#include <QCoreApplication>


#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/filefinder.h"
#include "core/fsanswer.h"
#include "core/safewrite.h"
#include "filelist/filelistfile.h"
#include "filelist/filelistmodel.h"
#include "tests/support/filelist_access.h"
#include "tests/support/hostile_names.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

struct FileListFile : ::testing::Test {
  test::TempDir dir;
  TFileListModel list;
  std::string Make(const std::string& name, const std::string& content = "x") {
    const std::string path = dir.file(name);
    test::WriteFile(path, content);
    return path;
  }
};

TEST_F(FileListFile, ExactBytesAndTheFolderLineSkipped) {
  const std::string data = dir.file("Data");
  ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
  const std::string a = Make("Data/a.txt");
  list.MutableOptions().AddFolders = true;
  list.MutableOptions().AddFilesFromFolders = false;
  ASSERT_GE(list.AddItem(data, false), 0);
  ASSERT_GE(list.AddItem(a, true), 0);
  const std::string out = dir.file("out.filelist");
  TFileListFileReport report;
  ASSERT_TRUE(ExportFileList(list, out, &report));
  EXPECT_EQ(report.LeftOut, 0);
  EXPECT_EQ(test::ReadFile(out), data + "\r\n" + a + "\r\n");

  TFileListModel back;
  int done = 0;
  back.SetOnAddingDone([&](const TIntArray&) { ++done; });
  EXPECT_TRUE(ImportFileList(back, out, true));
  EXPECT_EQ(test::EntryPaths(back), std::vector<std::string>{a});
  EXPECT_EQ(done, 1);
}

TEST_F(FileListFile, EmptyListGivesAnEmptyFileAndMissingFilesGiveFalse) {
  const std::string out = dir.file("empty.filelist");
  EXPECT_TRUE(ExportFileList(list, out));
  EXPECT_EQ(test::ReadFile(out), "");
  EXPECT_FALSE(ImportFileList(list, dir.file("missing.filelist"), true));
  EXPECT_FALSE(ImportFileList(list, dir.path(), true));  // a folder
  EXPECT_FALSE(ImportFileLists(list, {}, true));
  EXPECT_EQ(list.GetItemCount(), 0);
}

// Line breaks, a byte-order mark and padding read the same entries.
TEST_F(FileListFile, LenientReading) {
  const std::string a = Make("a.txt"), b = Make("b.txt");
  const std::string missing = dir.file("gone.txt");
  const auto utf16 = [&](std::string u) {
    for (char c : a + "\r\n" + b + "\r\n") u += std::string{c, '\0'};
    return u;
  };
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"crlf", a + "\r\n" + b + "\r\n"},
      {"lf", a + "\n" + b},
      {"utf16", utf16("\xFF\xFE")},
      {"utf16 without a mark", utf16("")},
      {"utf8bom", "\xEF\xBB\xBF" + a + "\r\n" + b + "\r\n"},
      {"padded", "   " + a + " \t\r\n\r\n" + missing + "\r\n\t" + b + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFileListModel l;
    EXPECT_TRUE(ImportFileList(l, Make(std::string(c.name) + ".filelist", c.content), true));
    EXPECT_EQ(test::EntryPaths(l), (std::vector<std::string>{a, b}));
  }
}

// A list on a share is fetched once: its text is judged where it was read.
TEST_F(FileListFile, AListIsReadOnce) {
  const auto bytesRead = [] {
    std::istringstream io(test::ReadFile("/proc/self/io"));
    std::string key;
    long long value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return -1LL;
  };
  std::string text;
  for (int i = 0; text.size() < (2u << 20); ++i) text += dir.file("gone-" + std::to_string(i)) + "\r\n";
  const std::string file = Make("long.filelist", text);
  const long long before = bytesRead();
  ASSERT_GE(before, 0);
  TFileListModel l;
  ASSERT_TRUE(ImportFileList(l, file, true));
  const long long read = bytesRead() - before;
  EXPECT_GE(read, static_cast<long long>(text.size()));
  EXPECT_LT(read, static_cast<long long>(text.size()) * 3 / 2);
  EXPECT_EQ(l.GetItemCount(), 0);
}

// Names with blanks or a TAB at the end are taken as they are, names with a
// line break are left out and counted, a name that is not UTF-8 costs no
// other entry.
TEST_F(FileListFile, HostileNamesRoundTrip) {
  std::vector<std::string> expected;
  std::int32_t withBreak = 0;
  for (const std::string& name : test::HostileFileNames()) {
    const std::string path = Make(name);
    ASSERT_GE(list.AddItem(path, false), 0) << name;
    if (name.find('\n') != std::string::npos) ++withBreak;
    else expected.push_back(path);
  }
  // The trimmed form of "trail.txt\t" exists too: the raw one must win.
  Make("trail.txt");
  list.FinishAdding();
  const std::string out = dir.file("hostile.filelist");
  TFileListFileReport report;
  ASSERT_TRUE(ExportFileList(list, out, &report));
  EXPECT_EQ(report.LeftOut, withBreak);
  TFileListModel back;
  ASSERT_TRUE(ImportFileList(back, out, true));
  EXPECT_EQ(test::EntryPaths(back), expected);
}

TEST_F(FileListFile, OneNameNotUtf8KeepsTheOthers) {
  const std::string umlaut = Make("\xC3\x84rger.txt"), latin = Make("caf\xE9.txt");
  TFileListModel l;
  ASSERT_TRUE(ImportFileList(l, Make("mixed.filelist", umlaut + "\r\n" + latin + "\r\n"), true));
  EXPECT_EQ(test::EntryPaths(l), (std::vector<std::string>{umlaut, latin}));
}

// A list written by a Windows-1252 program names a UTF-8 name on the disk.
TEST_F(FileListFile, WesternLineFindsItsUtf8Name) {
  const std::string cafe = Make("caf\xC3\xA9.txt");
  TFileListModel l;
  ASSERT_TRUE(ImportFileList(l, Make("w.filelist", dir.file("caf\xE9.txt") + "\r\n"), true));
  EXPECT_EQ(test::EntryPaths(l), std::vector<std::string>{cafe});
}

// Started by the user (ImportFileList) or met as a line of a list being
// added (AddItem through the installed hook), a file that lists itself and
// two that list each other are each read once, and their files come in
// line order; the list files themselves, met again, are added as files.
TEST_F(FileListFile, SelfListingAndCyclesImportOnce) {
  const std::string a = Make("a.txt"), b = Make("b.txt");
  const std::string self = dir.file("self.filelist");
  test::WriteFile(self, a + "\r\n" + self + "\r\n" + dir.path() + "/./self.filelist\r\n");
  const std::string one = dir.file("one.filelist"), two = dir.file("two.filelist");
  test::WriteFile(one, two + "\r\n" + a + "\r\n");
  test::WriteFile(two, b + "\r\n" + one + "\r\n");
  const std::string selfAgain = dir.path() + "/./self.filelist";
  const struct {
    const char* name;
    std::string start;
    bool byAddItem;
    std::vector<std::string> want;
  } cases[] = {
      {"self, imported", self, false, {a, self, selfAgain}},
      {"self, added", self, true, {a, self, selfAgain, self}},
      {"pair, imported", one, false, {b, one, two, a}},
      {"pair, added", one, true, {b, one, two, a, one}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFileListModel l;
    InstallFileListImport(l);
    int done = 0;
    l.SetOnAddingDone([&](const TIntArray&) { ++done; });
    if (c.byAddItem)
      EXPECT_GE(l.AddItem(c.start, true), 0);
    else
      EXPECT_TRUE(ImportFileList(l, c.start, true));
    EXPECT_EQ(test::EntryPaths(l), c.want);
    EXPECT_EQ(done, 1);
    // The guard is left behind each import: the same file reads again.
    const std::int32_t before = l.GetItemCount();
    EXPECT_TRUE(ImportFileList(l, c.start, true));
    EXPECT_GT(l.GetItemCount(), before);
  }
}

// The guard belongs to each list: a second list importing the file that a
// first list is in the middle of importing is no cycle, and both get every
// entry.
TEST_F(FileListFile, TwoListsImportTheSameFileAtOnce) {
  const std::string a = Make("a.txt"), b = Make("b.txt");
  const std::string shared = Make("shared.filelist", a + "\r\n" + b + "\r\n");
  TFileListModel first, second;
  InstallFileListImport(first);
  InstallFileListImport(second);
  int asked = 0;
  bool nestedRead = false;
  test::FileListModelAccess::SetOnCanAdd(first, [&](const std::string&, std::int32_t, bool, bool&) {
    if (asked++ == 0) nestedRead = ImportFileList(second, shared, true);
  });
  EXPECT_TRUE(ImportFileList(first, shared, true));
  EXPECT_TRUE(nestedRead);
  EXPECT_EQ(test::EntryPaths(first), (std::vector<std::string>{a, b}));
  EXPECT_EQ(test::EntryPaths(second), (std::vector<std::string>{a, b}));
}

// An import left by an exception (a handler that throws at a listed file,
// inside the file or inside a list it names) leaves the guard too: the
// files can be imported again.
TEST_F(FileListFile, ImportEndedByAnExceptionCanRunAgain) {
  const std::string a = Make("a.txt");
  const std::string inner = Make("inner.filelist", a + "\r\n");
  const std::string outer = Make("outer.filelist", inner + "\r\n");
  InstallFileListImport(list);
  for (const std::string& start : {inner, outer}) {
    SCOPED_TRACE(start);
    test::FileListModelAccess::SetOnCanAdd(list,
                                           [&](const std::string& path, std::int32_t, bool, bool&) {
                                             if (path == a)
                                               throw std::runtime_error("handler failed");
                                           });
    EXPECT_THROW(ImportFileList(list, start, false), std::runtime_error);
    test::FileListModelAccess::SetOnCanAdd(list, nullptr);
    list.EmptyList();
    EXPECT_TRUE(ImportFileList(list, start, true));
    const std::vector<std::string> want =
        start == inner ? std::vector<std::string>{a} : std::vector<std::string>{a, inner};
    EXPECT_EQ(test::EntryPaths(list), want);
    list.EmptyList();
  }
}

// Everything an entry holds, to compare two lists entry by entry.
std::string Describe(const TFileListViewItem& i) {
  std::ostringstream o;
  o << i.FullPath << " size=" << i.Size << " date=" << i.Date << " c/a/m=" << i.Created << '/'
    << i.Accessed << '/' << i.Modified() << " unix=" << i.ModifiedUnix << '.' << i.ModifiedNsec << ','
    << i.AccessedUnix << '.' << i.AccessedNsec << ',' << i.CreatedUnix << '.' << i.CreatedNsec
    << " name@" << i.NameOffset << " len=" << i.PathLength << " level=" << i.PathLevel
    << " icon=" << i.IconIndex << " cat=" << i.Category << " hidden=" << i.Hidden
    << " ro=" << i.ReadOnly << " folder=" << i.IsFolder << " infos=" << i.FolderInfoIndex() << ','
    << i.TextInfoIndex() << ',' << i.AudioInfoIndex() << ',' << i.VideoInfoIndex() << ','
    << i.ImageInfoIndex() << ',' << i.DocumentInfoIndex() << ',' << i.AttributeInfoIndex() << ','
    << i.VolumeInfoIndex() << " base=" << i.BaseDirIndex;
  return o.str();
}

std::vector<std::string> Describe(const TFileListModel& list) {
  std::vector<std::string> out;
  for (const auto& item : list.Items()) out.push_back(Describe(item));
  return out;
}

// The import reads each line's status once and hands it to AddItem. Over
// links (to files, folders, nowhere, in a loop), hidden, read-only and
// unreadable entries, special files and paths that cannot be walked, it
// must take exactly the entries that a check with stat followed by
// AddItem(path) takes, and the one status read must say what stat and
// lstat say.
TEST_F(FileListFile, ImportTakesWhatAddItemTakes) {
  const std::string plain = Make("plain.txt", "12345"), hidden = Make(".hidden.txt");
  const std::string readOnly = Make("ro.txt"), noAccess = Make("noaccess.mp3", "abc");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(noAccess.c_str(), 0), 0);
  const std::string folder = dir.file("folder"), closed = dir.file("closed");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
  const std::string inner = Make("closed/inner.png");
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  struct Restore {
    std::string path;
    ~Restore() { ::chmod(path.c_str(), 0700); }
  } restore{closed};
  auto link = [&](const std::string& target, const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << name;
    return path;
  };
  const std::string toFile = link(plain, "tofile.txt"), toHidden = link(hidden, ".tohidden");
  const std::string toFolder = link(folder, "tofolder"), dangling = link(dir.file("gone"), "dangling");
  const std::string loopA = dir.file("loopa");
  link(dir.file("loopb"), "loopa");
  link(loopA, "loopb");
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> lines = {
      plain,         hidden,          readOnly,       noAccess,       inner,
      toFile,        toHidden,        toFolder,       toFolder + "/", dangling,
      loopA,         fifo,            folder,         folder + "/",   plain + "/",
      plain + "/x",  dir.file("gone"), dir.file(std::string(300, 'n')), plain,
      dir.path() + "/./folder/../tofile.txt", "/"};

  for (const std::string& path : lines) {
    SCOPED_TRACE(path);
    struct stat st{}, lst{};
    const bool there = ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    TFileSearchRec rec;
    ASSERT_EQ(FindFileSearchRec(path, rec), there);
    if (!there) continue;
    EXPECT_EQ(rec.IsSymlink, ::lstat(trimmed.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode));
    EXPECT_EQ(rec.IsFolder, S_ISDIR(st.st_mode));
    EXPECT_EQ(rec.Size, S_ISDIR(st.st_mode) ? 0 : st.st_size);
    EXPECT_EQ(rec.ModifiedUnix, st.st_mtim.tv_sec);
    EXPECT_EQ(rec.ModifiedNsec, st.st_mtim.tv_nsec);
    EXPECT_EQ(rec.AccessedUnix, st.st_atim.tv_sec);
    EXPECT_EQ(rec.IsReadOnly, (st.st_mode & 0222) == 0);
  }

  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  const std::string listFile = Make("all.filelist", content);
  const struct {
    const char* name;
    bool singleFileFilters, hiddenToo, duplicates, dates, folders;
  } settings[] = {
      {"defaults", false, false, true, false, false},
      {"filters, no hidden, no duplicates", true, false, false, true, false},
      {"filters, hidden, folders on", true, true, false, true, true},
  };
  for (const auto& c : settings) {
    SCOPED_TRACE(c.name);
    TFileListModel imported, added;
    for (TFileListModel* l : {&imported, &added}) {
      l->MutableOptions().ApplyFilterForSingleFiles = c.singleFileFilters;
      l->MutableOptions().AddHiddenFiles = c.hiddenToo;
      l->MutableOptions().AllowDublicates = c.duplicates;
      l->MutableOptions().ReadOutDates = c.dates;
      l->MutableOptions().AddFolders = c.folders;
    }
    ASSERT_TRUE(ImportFileList(imported, listFile, true));
    for (const std::string& line : lines) {
      struct stat st{};
      if (::stat(line.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) added.AddItem(line, false);
    }
    added.FinishAdding();
    EXPECT_GE(imported.GetItemCount(), 5);
    EXPECT_EQ(Describe(imported), Describe(added));
  }
}

TEST_F(FileListFile, SeveralFilesFinishOnce) {
  const std::string a = Make("a.txt"), b = Make("b.txt"), c = Make("c.txt");
  int done = 0;
  list.SetOnAddingDone([&](const TIntArray&) { ++done; });
  EXPECT_TRUE(ImportFileLists(list,
                              {Make("1.filelist", a), Make("2.filelist", b),
                               dir.file("missing.filelist"), Make("3.filelist", c)},
                              true));
  EXPECT_EQ(test::EntryPaths(list), (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(done, 1);
}

TEST_F(FileListFile, WriteFailureKeepsTheOldFileAndSaysWhy) {
  const std::string a = Make("a.txt");
  list.AddItem(a, true);
  const std::string out = Make("old.filelist", "old");
  SetSafeWriteFaultHook([](std::uint64_t) { return true; });
  TFileListFileReport report;
  EXPECT_FALSE(ExportFileList(list, out, &report));
  SetSafeWriteFaultHook({});
  EXPECT_FALSE(report.Error.empty());
  EXPECT_EQ(test::ReadFile(out), "old");
  TFileListFileReport noFolder;
  EXPECT_FALSE(ExportFileList(list, "/proc/no/such/folder/x.filelist", &noFolder));
  EXPECT_FALSE(noFolder.Error.empty());
}

// ---- Long and silent list files --------------------------------------------------------

// The run's window: counts its turns, and onRefresh decides a cancel.
class ImportProgress : public TFileListViewSearchProgress {
 public:
  explicit ImportProgress(std::function<void(ImportProgress&)> onRefresh) : onRefresh_(std::move(onRefresh)) {}
  void Show(const TFileListViewSearchProgressTexts&) override {}
  void SetCurrentFile(const std::string&) override {}
  void SetCurrentFolder(const std::string&) override {}
  void SetCounts(std::int64_t, std::int64_t) override {}
  void RefreshGUI() override { onRefresh_(*this); }
  bool Canceled() const override { return canceled; }
  bool canceled = false;

 private:
  std::function<void(ImportProgress&)> onRefresh_;
};

// A list file of more lines than three pieces: the loop turns all along
// it, also where no line names a file (the lines the list gives up on are
// seen too), and a Cancel stops the import where it is, what came before
// kept: the lines after it are not even asked.
TEST_F(FileListFile, ALongListTurnsTheLoopAndItsCancelStopsIt) {
  // The run's clock moves a millisecond per question: a turn is due every
  // twenty lines.
  auto now = std::chrono::steady_clock::time_point();
  struct CountingFs : TFileListViewFileSystem {
    explicit CountingFs(std::chrono::steady_clock::time_point& clock) : now(clock) {}
    bool FindFirst(const std::string& path, TFileSearchRec& rec) override {
      ++asked;
      now += std::chrono::milliseconds(1);
      rec = TFileSearchRec();
      return path.find("gone") == std::string::npos;
    }
    std::chrono::steady_clock::time_point& now;
    std::int64_t asked = 0;
  };
  constexpr int kLines = 3 * 8192 + 100;
  const struct {
    const char* name;
    const char* stem;   // "gone": no line names a file
    int cancelAtTurn;   // 0: none
  } cases[] = {
      {"files, to the end", "file", 0},
      {"no files, to the end", "gone", 0},
      {"files, cancelled", "file", 3},
      {"no files, cancelled", "gone", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content;
    for (int i = 0; i < kLines; ++i) content += "/x/" + std::string(c.stem) + std::to_string(i) + ".txt\r\n";
    const std::string listFile = Make(std::string(c.stem) + ".filelist", content);
    TFileListModel l;
    CountingFs fs(now);
    test::FileListModelAccess::SetFileSystem(l, &fs);
    test::FileListModelAccess::SetAddingClock(l, [&] { return now; });
    std::vector<std::int64_t> askedAtTurns;
    std::int32_t entriesAtCancel = -1;
    l.SetCreateSearchProgress([&] {
      return std::make_unique<ImportProgress>([&](ImportProgress& self) {
        askedAtTurns.push_back(fs.asked);
        if (static_cast<int>(askedAtTurns.size()) == c.cancelAtTurn) {
          self.canceled = true;
          entriesAtCancel = l.GetItemCount();
        }
      });
    });
    int done = 0;
    l.SetOnAddingDone([&](const TIntArray& added) { done += static_cast<int>(added.size()); });
    EXPECT_TRUE(ImportFileList(l, listFile, true));
    const bool files = std::string(c.stem) == "file";
    if (c.cancelAtTurn == 0) {
      EXPECT_EQ(fs.asked, kLines);
      EXPECT_EQ(l.GetItemCount(), files ? kLines : 0);
      // A turn about every twenty lines, into the last piece.
      EXPECT_GE(askedAtTurns.size(), static_cast<std::size_t>(kLines / 40));
      EXPECT_GT(askedAtTurns.empty() ? 0 : askedAtTurns.back(), 3 * 8192);
    } else {
      EXPECT_EQ(askedAtTurns.size(), static_cast<std::size_t>(c.cancelAtTurn));
      // The rest of the first piece may still be asked, no line after it.
      EXPECT_LE(fs.asked, 8192);
      EXPECT_EQ(l.GetItemCount(), entriesAtCancel);
      if (files) {
        EXPECT_GT(entriesAtCancel, 0);
      }
    }
    EXPECT_EQ(done, l.GetItemCount());
    EXPECT_FALSE(l.CommandsRefused());
  }
}

// A wait view that tells what it was shown and acts at once.
class ActingWaitView : public TFsWaitView {
 public:
  ActingWaitView(std::vector<std::string>& shown, std::function<void(std::function<void()>)> act)
      : shown_(shown), act_(std::move(act)) {}
  void Show(const std::string& path, std::function<void()> cancel) override {
    shown_.push_back(path);
    act_(std::move(cancel));
  }
  void SetSilent() override {}

 private:
  std::vector<std::string>& shown_;
  std::function<void(std::function<void()>)> act_;
};

// A list file on a mount that answers its status but not the read: the
// import waits, the loop turning and the wait shown naming the file; its
// Cancel ends the import with nothing added and nothing said, and an answer
// that comes however late is read.
TEST(FileListFileHungMount, AReadThatDoesNotAnswerIsWaitedForShownAndCancelled) {
  static int argc = 1;
  static char name[] = "filelistfile_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "answered late");
    test::HungMount mount;
    QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
    TFileListModel list;
    std::vector<std::string> shown;
    SetFsWaitViewFactory([&] {
      return std::make_unique<ActingWaitView>(shown, [&](std::function<void()> cancelWait) {
        if (cancel)
          cancelWait();
        else
          mount.Release();  // the server answers again
      });
    });
    // Were the import to wait past the view, this ends the wait, so that the
    // verdict is a failure rather than a test that never returns.
    std::atomic<bool> finished{false}, rescued{false};
    std::thread rescue([&] {
      if (test::WaitUntil([&] { return finished.load(); }, 10)) return;
      rescued = true;
      mount.Release();
    });
    TFileListFileReport report;
    const bool read = ImportFileList(list, mount.File("hang1.txt"), true, &report);
    finished = true;
    rescue.join();
    SetFsWaitViewFactory({});
    EXPECT_FALSE(rescued) << "the import waited past its wait window";
    EXPECT_TRUE(read);
    EXPECT_EQ(report.Error, "");
    EXPECT_EQ(shown, std::vector<std::string>{mount.File("hang1.txt")});
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(list.CommandsRefused());
    mount.Release();
  }
}

}  // namespace
}  // namespace qb
