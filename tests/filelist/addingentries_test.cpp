// Adding paths, files, folders and file lists, and the entries a folder
// search finds: the admission tests in their order, entry creation, the
// duplicate index, progress and cancel, refused commands during a search.
#include <dirent.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/fsanswer.h"
#include "core/largeregions.h"
#include "core/mounttable.h"
#include "core/datetime.h"
#include "core/filefinder.h"
#include "core/filetypes.h"
#include "core/paths.h"
#include "core/shell.h"
#include "filelist/duplicateindex.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistcelltexts.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistremoval.h"
#include "filelist/foldersearch.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/free_aside.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// One path per line; used as the list's import.
void ImportLines(TFileListModel& list, const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) list.AddItem(line, false);
}

class AddingTree : public ::testing::Test {
 protected:
  void SetUp() override {
    r_ = dir_.path();
    test::WriteFile(r_ + "/a.txt", "alpha\n");
    test::WriteFile(r_ + "/b.TXT", "beta\n");
    test::WriteFile(r_ + "/.hidden.txt", "h\n");
    test::WriteFile(r_ + "/song.aac", "x");
    test::WriteFile(r_ + "/Band - Song.mp3", "x");
    test::MakeDir(r_ + "/sub");
    test::WriteFile(r_ + "/sub/c.txt", "gamma\n");
    test::MakeDir(r_ + "/sub/deeper");
    test::WriteFile(r_ + "/sub/deeper/d.md", "delta\n");
    list_.SetImportFileList(ImportLines);
  }
  test::TempDir dir_;
  std::string r_;
  TFileListModel list_;
};

TEST_F(AddingTree, AdmissionTable) {
  // Same path twice, and its other letter case.
  list_.MutableOptions().AllowDublicates = false;
  EXPECT_EQ(list_.AddItem(r_ + "/a.txt", false), 0);
  EXPECT_EQ(list_.AddItem(r_ + "/a.txt", false), -1);
  test::WriteFile(r_ + "/A.txt", "other\n");
  EXPECT_EQ(list_.AddItem(r_ + "/A.txt", false), 1);
  EXPECT_TRUE(list_.Entries().Contains(r_ + "/a.txt"));
  EXPECT_FALSE(list_.Entries().Contains(r_ + "/A.TXT"));

  // The limit.
  list_.MutableOptions().FileLimit = 2;
  EXPECT_EQ(list_.AddItem(r_ + "/b.TXT", false), -1);
  list_.MutableOptions().FileLimit = 0;

  // Hidden files go only with the single-file filters on.
  EXPECT_EQ(list_.AddItem(r_ + "/.hidden.txt", false), 2);
  list_.MutableOptions().AllowDublicates = true;
  list_.MutableOptions().ApplyFilterForSingleFiles = true;
  EXPECT_EQ(list_.AddItem(r_ + "/.hidden.txt", false), -1);
  list_.MutableOptions().AddHiddenFiles = true;
  EXPECT_EQ(list_.AddItem(r_ + "/.hidden.txt", false), 3);

  // The extension filter: the user's list with single-file filters, the
  // general list otherwise.
  list_.MutableFileExtensionFilter().SetExtensions("md", "md,txt");
  EXPECT_EQ(list_.AddItem(r_ + "/b.TXT", false), -1);
  list_.MutableOptions().ApplyFilterForSingleFiles = false;
  EXPECT_EQ(list_.AddItem(r_ + "/b.TXT", false), 4);
  EXPECT_EQ(list_.AddItem(r_ + "/song.aac", false), -1);

  // The veto comes first and sees the expected index.
  std::vector<std::int32_t> expected;
  test::FileListModelAccess::SetOnCanAdd(
      list_, [&](const std::string&, std::int32_t index, bool, bool& canAdd) {
        expected.push_back(index);
        canAdd = false;
      });
  EXPECT_EQ(list_.AddItem(r_ + "/b.TXT", false), -1);
  EXPECT_EQ(expected, (std::vector<std::int32_t>{5}));
}

// Growing never copies the records: an entry stays where it was made
// while a search adds more behind it (a copy of a long list would hold
// the list twice at once), and no more than one block of records is
// ever unused, also after a removal.
TEST_F(AddingTree, AddingNeverMovesTheRecordsAndLeavesLittleUnused) {
  list_.AddItem(r_ + "/a.txt", true);
  const TFileListViewItem* first = &list_.Items()[0];
  test::MakeDir(r_ + "/many");
  for (int i = 0; i < 300; ++i) test::WriteFile(r_ + "/many/f" + std::to_string(i), "");
  list_.AddItem(r_ + "/many", true);
  ASSERT_EQ(list_.GetItemCount(), 301);
  EXPECT_EQ(&list_.Items()[0], first);
  EXPECT_EQ(list_.Items()[0].FullPath, r_ + "/a.txt");
  EXPECT_LT(list_.Items().capacity() - list_.Items().size(), TFileListViewItems::kBlockSize);
  RemoveFrom(list_, 1);
  EXPECT_LT(list_.Items().capacity() - list_.Items().size(), TFileListViewItems::kBlockSize);
}

TEST_F(AddingTree, SingleFileNameAndTextFilters) {
  test::WriteFile(r_ + "/bin.dat", std::string("\0\1\2\3binary", 10));
  struct Row {
    bool single, onlyText;
    const char* pattern;
    const char* file;
    bool added;
  };
  const Row rows[] = {
      {true, true, "", "/bin.dat", false},  {true, true, "", "/a.txt", true},
      {false, true, "", "/bin.dat", true},  {true, false, "", "/bin.dat", true},
      {true, false, "Song", "/a.txt", false}, {true, false, "Song", "/Band - Song.mp3", true},
      {false, false, "Song", "/a.txt", true},
  };
  for (const Row& r : rows) {
    list_.MutableOptions().ApplyFilterForSingleFiles = r.single;
    list_.MutableOptions().AddOnlyTextFiles = r.onlyText;
    list_.MutableFileNameFilter().SetFilter(r.pattern, false, true);
    EXPECT_EQ(list_.AddItem(r_ + r.file, false) >= 0, r.added) << r.file << " " << r.pattern;
  }
  // In a search the finder itself leaves binary files out.
  list_.EmptyList();
  list_.MutableFileNameFilter().SetFilter("", false, true);
  list_.MutableOptions().AddOnlyTextFiles = true;
  list_.AddFolder(r_);
  for (const auto& item : list_.Items()) EXPECT_NE(item.Name(), "bin.dat");
}

TEST_F(AddingTree, EntryFields) {
  list_.MutableOptions().ReadOutDates = true;
  list_.MutableOptions().SaveBaseDir = true;
  ASSERT_EQ(list_.AddItem(r_ + "/b.TXT", false), 0);
  const TFileListViewItem& it = list_.Items()[0];
  struct stat st {};
  ASSERT_EQ(stat((r_ + "/b.TXT").c_str(), &st), 0);
  EXPECT_EQ(it.Name(), "b.TXT");
  EXPECT_EQ(it.Ext(), "TXT");
  EXPECT_EQ(it.Category, 1);
  EXPECT_EQ(it.Size, 5);
  EXPECT_EQ(it.PathLevel, GetPathLevel(r_ + "/b.TXT"));
  EXPECT_EQ(it.ModifiedUnix, st.st_mtim.tv_sec);
  EXPECT_EQ(it.ModifiedNsec, st.st_mtim.tv_nsec);
  EXPECT_EQ(it.Modified(), FileTimeToLocalDateTime(st.st_mtim));
  EXPECT_EQ(it.Date, it.Modified());
  EXPECT_EQ(it.FolderInfoIndex(), -1);
  EXPECT_EQ(it.CheckSumInfoIndex(), -1);
  EXPECT_EQ(test::FileListModelAccess::GetBaseDir(list_, it), "");  // not found by a search
  EXPECT_EQ(list_.RecentlyAdded(), (TIntArray{0}));

  list_.MutableOptions().ReadOutDates = false;
  ASSERT_EQ(list_.AddItem(r_ + "/a.txt", false), 1);
  EXPECT_EQ(list_.Items()[1].Modified(), 0);
  EXPECT_GT(list_.Items()[1].Date, 0);
  EXPECT_GT(list_.Items()[1].ModifiedUnix, 0);
}

// The extension is upper-cased a-z only, as the file categories, icons and
// the extension filter take it: "ſ" (long s) would be "S" by Unicode
// rules and make "x.ſh" a shell script.
TEST(AddedEntryFacts, ExtensionUpperCasesLettersAToZOnly) {
  test::TempDir dir;
  TFileListModel list;
  const struct {
    const char* name;
    const char* ext;
    std::int32_t category;
  } cases[] = {
      {"run.sh", "SH", fcExecutable},
      {"run.\xC5\xBFh", "\xC5\xBFH", fcOther},
      {"mixed.TxT", "TXT", fcText},
      {"umlaut.\xC3\xA4" "bc", "\xC3\xA4" "BC", fcOther},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir.file(c.name), "x");
    const std::int64_t i = list.AddItem(dir.file(c.name), false);
    ASSERT_GE(i, 0) << c.name;
    const TFileListViewItem& it = list.Items()[static_cast<std::size_t>(i)];
    EXPECT_EQ(it.Ext(), c.ext) << c.name;
    EXPECT_EQ(it.Category, c.category) << c.name;
  }
}

// A modification time whose local form lies past the year 9999 is no date
// (a cell of 30.12.1899 00:00:00 would be a date the file never had); the
// last second the calendar holds is one, in the zone the file is seen in.
TEST(AddedEntryFacts, TimePastTheLocalCalendarIsNoDate) {
  constexpr std::int64_t kLastUtcSecond = 253402300799;  // 9999-12-31 23:59:59 UTC
  if (sizeof(time_t) < 8) QB_SKIP_UNDER_EMULATOR("a 32-bit time_t sets no file time past 2038");
  // ext4 keeps times up to 2446 only; tmpfs keeps them all.
  test::TempDir tmp;
  std::string shm = "/dev/shm/qb-far-XXXXXX";
  const bool haveShm = ::mkdtemp(shm.data()) != nullptr;
  const std::unique_ptr<const std::string, void (*)(const std::string*)> removeShm(
      haveShm ? &shm : nullptr, [](const std::string* d) { std::filesystem::remove_all(*d); });
  std::string path;
  for (const std::string& folder : {tmp.path(), haveShm ? shm : tmp.path()}) {
    path = folder + "/far.txt";
    test::WriteFile(path, "x");
    const struct timespec times[2] = {{static_cast<time_t>(kLastUtcSecond), 0},
                                      {static_cast<time_t>(kLastUtcSecond), 0}};
    struct stat st {};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && ::stat(path.c_str(), &st) == 0 &&
        st.st_mtim.tv_sec == kLastUtcSecond)
      break;
    path.clear();
  }
  QB_REQUIRE_CAPABILITY(!path.empty(), "a file system holding file times up to the year 9999 (tmpfs)");
  for (const auto& [zone, held] : {std::pair<const char*, bool>{"UTC", true}, {"Europe/Berlin", false}}) {
    SCOPED_TRACE(zone);
    test::ScopedTimeZone tz(zone);
    TFileListModel list;
    list.MutableOptions().ReadOutDates = true;
    ASSERT_EQ(list.AddItem(path, false), 0);
    const TFileListViewItem& it = list.Items()[0];
    EXPECT_EQ(it.ModifiedUnix, kLastUtcSecond);
    EXPECT_EQ((it.MissingTimes & kMissingDate) == 0, held);
    EXPECT_EQ((it.MissingTimes & kMissingModified) == 0, held);
    if (held) {
      DateTimeParts p;
      ASSERT_TRUE(DecodeDateTime(it.Date, p));
      EXPECT_EQ(p.year, 9999);
    }
    const TFileListCellTexts cells(list);
    for (const TFileListViewColumnType column : {flvColDate, flvColDateModified}) {
      const std::string shown = cells.CellText(0, column);
      EXPECT_EQ(shown.find_first_not_of(' ') == std::string::npos, !held) << column << " " << shown;
      EXPECT_EQ(GetExportCellText(list, 0, column).empty(), !held) << column;
    }
  }
}

TEST_F(AddingTree, AudioSlotsByExtensionList) {
  list_.SetReadOut(flvReadAudio, true);
  ASSERT_EQ(list_.AddItem(r_ + "/song.aac", false), 0);
  EXPECT_EQ(list_.Items()[0].Category, 3);
  EXPECT_EQ(list_.Items()[0].AudioInfoIndex(), -1);  // AAC is not in the list
  ASSERT_EQ(list_.AddItem(r_ + "/Band - Song.mp3", false), 1);
  EXPECT_EQ(list_.Items()[1].AudioInfoIndex(), 0);
  EXPECT_EQ(list_.Entries().Infos<TFileListViewAudioInfo>()[0].Artist, "Band");  // deferred: the name guess
  list_.SetReadOut(flvReadAudio, false);
  ASSERT_EQ(list_.AddItem(r_ + "/song.aac", false), 2);
  EXPECT_EQ(list_.Items()[2].AudioInfoIndex(), -2);
  EXPECT_EQ(list_.Items()[2].TextInfoIndex(), -1);
  list_.SetReadOut(flvReadText, true);
  ASSERT_EQ(list_.AddItem(r_ + "/sub", false), -1);  // folders: AddFolders off
}

TEST_F(AddingTree, FoldersFilesAndVeto) {
  // Folder entry off, its files on: files only, -1 for the folder.
  EXPECT_EQ(list_.AddItem(r_ + "/sub", false), -1);
  std::vector<std::string> want = {r_ + "/sub/c.txt", r_ + "/sub/deeper/d.md"};
  std::vector<std::string> got = test::EntryPaths(list_);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(list_.Items()[0].BaseDirIndex, -1);  // SaveBaseDir off

  // A vetoed folder is still searched.
  list_.EmptyList();
  list_.MutableOptions().AddFolders = true;
  list_.MutableOptions().SaveBaseDir = true;
  test::FileListModelAccess::SetOnCanAdd(
      list_, [&](const std::string& p, std::int32_t, bool isFolder, bool& canAdd) {
        if (p == r_ + "/sub") canAdd = false;
      });
  EXPECT_EQ(list_.AddItem(r_ + "/sub", false), -1);
  got = test::EntryPaths(list_);
  std::sort(got.begin(), got.end());
  want = {r_ + "/sub/c.txt", r_ + "/sub/deeper", r_ + "/sub/deeper/d.md"};
  EXPECT_EQ(got, want);
  for (const auto& item : list_.Items())
    EXPECT_EQ(test::FileListModelAccess::GetBaseDir(list_, item), r_ + "/sub");

  // A folder entry: DIR, category 0, uncounted without statistics.
  struct NoStatsFs : TFileListViewFileSystem {
    bool GetDirStatistics(const std::string&, TFileListViewDirStatistics&) override { return false; }
  } noStats;
  test::FileListModelAccess::SetFileSystem(list_, &noStats);
  test::FileListModelAccess::SetOnCanAdd(list_, nullptr);
  list_.MutableOptions().AddFilesFromFolders = false;
  const std::int64_t index = list_.AddItem(r_ + "/sub/", false);
  ASSERT_GE(index, 0);
  const TFileListViewItem& folder = list_.Items()[static_cast<std::size_t>(index)];
  EXPECT_TRUE(folder.IsFolder);
  EXPECT_EQ(folder.Ext(), "DIR");
  EXPECT_EQ(folder.Category, 0);
  EXPECT_EQ(folder.FolderInfoIndex(), -2);
  EXPECT_EQ(folder.Name(), "sub");
  EXPECT_EQ(folder.FullPath, r_ + "/sub/");
}

class StatsFs : public TFileListViewFileSystem {
 public:
  bool GetDirStatistics(const std::string&, TFileListViewDirStatistics& s) override {
    s = {3, 1, 2, 1, 2, 12345};
    return true;
  }
};

TEST_F(AddingTree, FolderStatistics) {
  StatsFs fs;
  test::FileListModelAccess::SetFileSystem(list_, &fs);
  list_.MutableOptions().AddFolders = true;
  list_.MutableOptions().AddFilesFromFolders = false;
  ASSERT_EQ(list_.AddItem(r_ + "/sub", false), 0);
  EXPECT_EQ(list_.Items()[0].FolderInfoIndex(), 0);
  EXPECT_EQ(list_.Items()[0].Size, 12345);
  EXPECT_EQ(list_.Entries().Infos<TFileListViewFolderInfo>()[0].FolderCountAll, 2);
  list_.SetReadOut(flvReadFolder, false);
  ASSERT_EQ(list_.AddItem(r_ + "/sub/deeper", false), 1);
  EXPECT_EQ(list_.Items()[1].FolderInfoIndex(), -2);
  EXPECT_EQ(list_.Items()[1].Size, 0);  // the search record's
}

TEST_F(AddingTree, FileListImportsOnceAndThenItself) {
  const std::string self = r_ + "/self.filelist";
  const std::string one = r_ + "/one.FileList";
  const std::string two = r_ + "/two.filelist";
  test::WriteFile(self, r_ + "/a.txt\n" + self + "\n" + r_ + "/./self.filelist\n");
  test::WriteFile(one, r_ + "/b.TXT\n" + two + "\n");
  test::WriteFile(two, one + "\n" + r_ + "/sub/c.txt\n");

  EXPECT_EQ(list_.AddItem(self, false), 3);
  // The listed path, then the nested mentions of the file itself (each
  // added as a file, not imported again), then the file.
  EXPECT_EQ(test::EntryPaths(list_), (std::vector<std::string>{r_ + "/a.txt", self, r_ + "/./self.filelist", self}));

  list_.EmptyList();
  list_.MutableOptions().AllowDublicates = false;
  list_.AddItem(one, true);
  EXPECT_EQ(test::EntryPaths(list_), (std::vector<std::string>{r_ + "/b.TXT", one, r_ + "/sub/c.txt", two}));

  list_.EmptyList();
  list_.MutableOptions().AllowFileListImport = false;
  EXPECT_EQ(list_.AddItem(one, false), 0);
  EXPECT_EQ(list_.GetItemCount(), 1);
}

TEST_F(AddingTree, ListFileExtensionFollowsTheOption) {
  const std::string listed = r_ + "/x.Lst";
  test::WriteFile(listed, r_ + "/a.txt\n");
  list_.MutableOptions().FileListExportExt = ".lst";
  EXPECT_EQ(list_.AddItem(listed, false), 1);
  EXPECT_EQ(test::EntryPaths(list_), (std::vector<std::string>{r_ + "/a.txt", listed}));
  // Changed back between two adds: the earlier extension no longer imports.
  list_.EmptyList();
  list_.MutableOptions().FileListExportExt = "filelist";
  EXPECT_EQ(list_.AddItem(listed, false), 0);
  EXPECT_EQ(list_.GetItemCount(), 1);
}

// Each file's icon is asked by its upper-case extension, whichever way it
// came; a folder is asked as a folder.
TEST_F(AddingTree, IconsAreAskedByTheUpperCaseExtension) {
  struct Icons : TFileListViewIconSource {
    std::map<std::string, std::string> asked;
    std::int32_t FileIconIndex(const std::string& path, const std::string& extension) override {
      asked[path.substr(path.rfind('/') + 1)] = extension;
      return 7;
    }
    std::int32_t FolderIconIndex(const std::string&) override { return 3; }
  } icons;
  list_.SetIconSource(&icons);
  list_.MutableOptions().AddFolders = true;
  ASSERT_EQ(list_.AddItem(r_ + "/b.TXT", false), 0);
  list_.AddFolder(r_ + "/sub");
  test::WriteFile(r_ + "/plain", "p\n");
  ASSERT_GE(list_.AddItem(r_ + "/plain", false), 0);
  EXPECT_EQ(icons.asked, (std::map<std::string, std::string>{{"b.TXT", "TXT"}, {"c.txt", "TXT"}, {"d.md", "MD"}, {"plain", ""}}));
  for (const auto& item : list_.Items()) EXPECT_EQ(item.IconIndex, item.IsFolder ? 3 : 7) << item.FullPath;
  list_.SetIconSource(nullptr);
}

TEST_F(AddingTree, MissingPathStillFinishes) {
  int done = 0;
  list_.SetOnAddingDone([&](const TIntArray& added) {
    ++done;
    EXPECT_TRUE(added.empty());
  });
  EXPECT_EQ(list_.AddItem(r_ + "/nothing-here", true), -1);
  EXPECT_EQ(list_.AddItem("", true), -1);
  EXPECT_EQ(done, 2);
  // FIFOs are no entries, as in a search.
  ASSERT_EQ(mkfifo((r_ + "/pipe").c_str(), 0644), 0);
  EXPECT_EQ(list_.AddItem(r_ + "/pipe", false), -1);
  // A dangling link is not added; a link to a file is, with its target's size.
  ASSERT_EQ(symlink("nowhere", (r_ + "/dangling").c_str()), 0);
  EXPECT_EQ(list_.AddItem(r_ + "/dangling", false), -1);
  ASSERT_EQ(symlink("a.txt", (r_ + "/link.txt").c_str()), 0);
  ASSERT_EQ(list_.AddItem(r_ + "/link.txt", false), 0);
  EXPECT_EQ(list_.Items()[0].Size, 6);
}

TEST_F(AddingTree, NameWithByteFFKeepsItsBytes) {
  const std::string name = r_ + "/caf\xFF\xE9.txt";
  test::WriteFile(name, "bytes\n");
  ASSERT_EQ(list_.AddItem(name, false), 0);
  const TFileListViewItem& it = list_.Items()[0];
  EXPECT_EQ(it.FullPath, name);
  EXPECT_EQ(it.Name(), "caf\xFF\xE9.txt");
  EXPECT_EQ(it.PathLength, static_cast<std::int32_t>(name.size()));  // each invalid byte one character
  struct stat st {};
  EXPECT_EQ(stat(it.FullPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 6);
  // Found by a search, the same bytes.
  list_.EmptyList();
  list_.AddFolder(r_);
  const std::vector<std::string> found = test::EntryPaths(list_);
  EXPECT_NE(std::find(found.begin(), found.end(), name), found.end());
}

// ---- Folder searches -------------------------------------------------------------------

class FakeProgress : public TFileListViewSearchProgress {
 public:
  explicit FakeProgress(std::function<void(FakeProgress&)> onRefresh = nullptr)
      : onRefresh_(std::move(onRefresh)) {}
  void Show(const TFileListViewSearchProgressTexts& t) override { texts = t; ++shown; }
  void SetCurrentFile(const std::string& p) override { files.push_back(p); }
  void SetCurrentFolder(const std::string& p) override { folders.push_back(p); }
  void SetCounts(std::int64_t f, std::int64_t d) override { searchedFiles = f, searchedFolders = d; }
  void RefreshGUI() override {
    ++refreshes;
    if (onRefresh_) onRefresh_(*this);
  }
  bool Canceled() const override { return canceled; }

  TFileListViewSearchProgressTexts texts;
  int shown = 0, refreshes = 0;
  std::vector<std::string> files, folders;
  std::int64_t searchedFiles = 0, searchedFolders = 0;
  bool canceled = false;

 private:
  std::function<void(FakeProgress&)> onRefresh_;
};

// Each way of adding a run of paths makes entries of the whole paths, in
// order, a duplicate and a missing one left out.
TEST_F(AddingTree, ARunOfPathsBecomesEntriesOfTheWholePaths) {
  list_.MutableOptions().AllowDublicates = false;
  const std::vector<std::string> given = {r_ + "/b.TXT", r_ + "/missing.txt", r_ + "/sub/c.txt", r_ + "/b.TXT",
                                          r_ + "/a.txt"};
  const std::vector<std::string> expected = {r_ + "/b.TXT", r_ + "/sub/c.txt", r_ + "/a.txt"};
  struct Case {
    const char* how;
    std::function<void()> add;
  };
  for (const Case& c : {Case{"drop", [&] { list_.AddDroppedFiles(given, true); }},
                        Case{"strings", [&] { list_.AddStrings(given, true); }},
                        Case{"command line", [&] { list_.AddFilesAndFolders(given, {}, true); }}}) {
    SCOPED_TRACE(c.how);
    list_.EmptyList();
    c.add();
    EXPECT_EQ(test::EntryPaths(list_), expected);
    EXPECT_EQ(list_.Entries().Count(), 3);
    for (const std::string& path : expected) EXPECT_TRUE(list_.Entries().Contains(path)) << path;
  }
}

TEST_F(AddingTree, CancelKeepsWhatWasFound) {
  FakeProgress* progress = nullptr;
  list_.SetCreateSearchProgress([&] {
    auto p = std::make_unique<FakeProgress>([](FakeProgress& self) {
      if (self.files.size() == 2) self.canceled = true;
    });
    progress = p.get();
    return p;
  });
  int done = 0;
  list_.SetOnAddingDone([&](const TIntArray& added) { done += static_cast<int>(added.size()); });
  list_.AddFolder(r_);
  EXPECT_EQ(list_.GetItemCount(), 2);  // the second entry reported was the last
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(list_.SearchingFolder());
  EXPECT_EQ(test::FileListModelAccess::SearchBaseDir(list_), "");
  EXPECT_EQ(test::FileListModelAccess::SearchProgress(list_), nullptr);  // freed after the search
  (void)progress;
}

TEST_F(AddingTree, ProgressCountsDuplicatesAndLimit) {
  FakeProgress* progress = nullptr;
  list_.SetCreateSearchProgress([&] {
    auto p = std::make_unique<FakeProgress>();
    progress = p.get();
    return p;
  });
  list_.MutableOptions().AllowDublicates = false;
  ASSERT_EQ(list_.AddItem(r_ + "/a.txt", false), 0);
  list_.BeginAdding();  // keeps the window for inspection
  list_.AddFolder(r_);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->texts.Caption, "Add Files");
  EXPECT_EQ(progress->texts.SearchedFiles, "Searched Files:");
  // Six visible files reported, a.txt among them but not added again.
  EXPECT_EQ(progress->files.size(), 6u);
  EXPECT_EQ(list_.GetItemCount(), 6);
  // Each named in full: those the list took from the search as well as the
  // one it had.
  std::vector<std::string> told = progress->files, listed = test::EntryPaths(list_);
  std::sort(told.begin(), told.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(told, listed);
  EXPECT_EQ(progress->searchedFiles, 6);
  EXPECT_FALSE(progress->folders.empty());

  list_.MutableOptions().FileLimit = 8;
  progress->files.clear();
  list_.EmptyList();
  list_.MutableOptions().AllowDublicates = true;
  list_.AddFolder(r_);
  list_.AddFolder(r_);
  EXPECT_EQ(list_.GetItemCount(), 8);
  EXPECT_EQ(progress->files.size(), 12u);  // the search went on
  list_.EndAdding();
  EXPECT_EQ(test::FileListModelAccess::SearchProgress(list_), nullptr);

  // A cancelled window inside a bracket skips the bracket's further searches.
  list_.MutableOptions().FileLimit = 0;
  list_.EmptyList();
  list_.BeginAdding();
  list_.AddFolder(r_ + "/sub");
  progress->canceled = true;
  list_.AddFolder(r_);
  list_.EndAdding();
  EXPECT_EQ(list_.GetItemCount(), 2);
}

TEST_F(AddingTree, FoundFileListAddsItsPathsAndItself) {
  test::WriteFile(r_ + "/sub/list.filelist", r_ + "/a.txt\n" + r_ + "/sub/list.filelist\n");
  list_.AddFolder(r_ + "/sub");
  std::vector<std::string> got = test::EntryPaths(list_);
  EXPECT_EQ(std::count(got.begin(), got.end(), r_ + "/a.txt"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), r_ + "/sub/list.filelist"), 2);  // listed, found
  EXPECT_EQ(got.size(), 5u);
}

// The progress window processes events: commands arriving during the
// search are refused and leave the search intact.
TEST_F(AddingTree, CommandsDuringASearchAreRefused) {
  list_.MutableOptions().SaveBaseDir = true;
  int attempts = 0;
  list_.SetCreateSearchProgress([&] {
    return std::make_unique<FakeProgress>([&](FakeProgress&) {
      ++attempts;
      EXPECT_TRUE(list_.CommandsRefused());
      EXPECT_EQ(list_.AddItem(r_ + "/a.txt", true), -1);
      list_.AddFolder(r_ + "/sub");
      test::FileListModelAccess::SearchFolder(list_, r_, true, true);
      list_.AddDroppedFiles({r_ + "/b.TXT"}, true);
      list_.AddFilesAndFolders({r_ + "/b.TXT"}, {r_ + "/sub"}, true);
      list_.AddStrings({r_ + "/b.TXT"}, true);
      EXPECT_EQ(test::FileListModelAccess::SearchBaseDir(list_), r_ + "/sub/deeper");
      EXPECT_NE(test::FileListModelAccess::SearchProgress(list_), nullptr);
    });
  });
  list_.AddFolder(r_ + "/sub/deeper");
  EXPECT_GT(attempts, 0);
  ASSERT_EQ(list_.GetItemCount(), 1);
  EXPECT_EQ(test::FileListModelAccess::GetBaseDir(list_, list_.Items()[0]), r_ + "/sub/deeper");
  EXPECT_FALSE(list_.CommandsRefused());
}

// A long drop or file list turns the loop through a window of its own, as a
// folder search does: a file whose record comes slowly makes a turn due.
// During the turns commands are refused; the window's Cancel ends the
// adding with what was added kept.
TEST_F(AddingTree, ALongRunOfPathsTurnsTheLoopAndItsCancelEndsIt) {
  // The run's clock moves only when a slow record is asked for.
  auto now = std::chrono::steady_clock::time_point();
  struct SlowFs : TFileListViewFileSystem {
    explicit SlowFs(std::chrono::steady_clock::time_point& clock) : now(clock) {}
    bool FindFirst(const std::string& path, TFileSearchRec& rec) override {
      if (path.find("slow") != std::string::npos) now += std::chrono::milliseconds(25);
      return TFileListViewFileSystem::FindFirst(path, rec);
    }
    std::chrono::steady_clock::time_point& now;
  } fs(now);
  test::FileListModelAccess::SetFileSystem(list_, &fs);
  test::FileListModelAccess::SetAddingClock(list_, [&] { return now; });
  std::vector<std::string> names = {"f0", "slow1", "f2", "slow3", "f4", "f5"};
  for (std::string& n : names) {
    n = r_ + "/" + n + ".txt";
    test::WriteFile(n, "x\n");
  }
  std::string listed;
  for (const std::string& n : names) listed += n + "\n";
  test::WriteFile(r_ + "/all.filelist", listed);
  struct Case {
    const char* how;
    std::function<void()> add;
    int entries;  // the cancel comes at the second turn, after slow3
  };
  const std::vector<Case> cases = {
      {"drop", [&] { list_.AddDroppedFiles(names, true); }, 4},
      {"command line", [&] { list_.AddFilesAndFolders(names, {}, true); }, 4},
      // The list file itself follows its lines.
      {"dropped file list", [&] { list_.AddDroppedFiles({r_ + "/all.filelist"}, true); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    list_.EmptyList();
    std::vector<int> seen;
    list_.SetCreateSearchProgress([&] {
      return std::make_unique<FakeProgress>([&](FakeProgress& self) {
        seen.push_back(list_.GetItemCount());
        EXPECT_TRUE(list_.CommandsRefused());
        EXPECT_EQ(list_.AddItem(r_ + "/a.txt", true), -1);
        list_.AddDroppedFiles({r_ + "/b.TXT"}, true);
        list_.AddFolder(r_ + "/sub");
        if (seen.size() == 2) self.canceled = true;
      });
    });
    int done = 0;
    list_.SetOnAddingDone([&](const TIntArray& added) { done += static_cast<int>(added.size()); });
    c.add();
    EXPECT_EQ(seen, (std::vector<int>{2, 4}));
    EXPECT_EQ(list_.GetItemCount(), c.entries);
    EXPECT_EQ(done, c.entries);
    EXPECT_FALSE(list_.CommandsRefused());
    // A later run starts afresh.
    list_.AddDroppedFiles({r_ + "/f5.txt"}, true);
    EXPECT_EQ(list_.GetItemCount(), c.entries + 1);
  }
}

// A drop of a folder that takes long, then a file: the folder's search
// shows its window; the file after it is quick and shows no second one.
TEST_F(AddingTree, AFileAfterALongFolderSearchInADropFlashesNoSecondWindow) {
  auto now = std::chrono::steady_clock::time_point();
  test::FileListModelAccess::SetAddingClock(list_, [&] { return now; });
  // Windows go when their work ends: the count outlives them.
  struct Counted : FakeProgress {
    Counted(std::function<void(FakeProgress&)> onRefresh, int& total)
        : FakeProgress(std::move(onRefresh)), total_(total) {}
    void Show(const TFileListViewSearchProgressTexts& t) override {
      FakeProgress::Show(t);
      ++total_;
    }
    int& total_;
  };
  int shown = 0;
  list_.SetCreateSearchProgress([&]() -> std::unique_ptr<TFileListViewSearchProgress> {
    return std::make_unique<Counted>(
        [&](FakeProgress& self) {
          if (!self.files.empty()) now += std::chrono::milliseconds(400);  // the search's refreshes
        },
        shown);
  });
  list_.MutableOptions().ShowFileSearchProgressDialog = true;
  list_.AddDroppedFiles({r_ + "/sub", r_ + "/a.txt"}, true);
  EXPECT_EQ(list_.GetItemCount(), 3);
  EXPECT_EQ(shown, 1) << "windows shown, the search's own included";
}

// A file system where every path is a file.
struct EveryPathAFile : TFileListViewFileSystem {
  bool FindFirst(const std::string&, TFileSearchRec& rec) override {
    rec = TFileSearchRec();
    return true;
  }
};

// A drop is asked in pieces: every path across their seams, in its order.
TEST_F(AddingTree, ADropLongerThanAPieceAddsEveryPathInOrder) {
  EveryPathAFile fs;
  test::FileListModelAccess::SetFileSystem(list_, &fs);
  std::vector<std::string> paths;
  for (int i = 0; i < 20000; ++i) paths.push_back(r_ + "/n" + std::to_string(i) + ".txt");
  list_.AddDroppedFiles(paths, true);
  EXPECT_EQ(test::EntryPaths(list_), paths);
}

// What is left of a long drop's own array (its paths moved into the list)
// goes on a thread of its own: freed on the window's thread after the run,
// a million paths held it in one turn.
TEST_F(AddingTree, ALongDropsOwnArrayIsFreedAside) {
  EveryPathAFile fs;
  test::FileListModelAccess::SetFileSystem(list_, &fs);
  const test::FreedAside asides;
  const struct {
    std::size_t paths;
    int asides;
  } cases[] = {{TFileListEntries::kFreeOffThreadEntries, 1}, {3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paths << " paths");
    list_.EmptyList();
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.paths; ++i)
      paths.push_back(r_ + "/a long name to live on the heap " + std::to_string(i));
    const std::vector<std::string> expected = paths;
    test::FreedAside::Reset();
    list_.AddDroppedFiles(std::move(paths), true);
    EXPECT_EQ(test::FreedAside::Count(), c.asides);
    EXPECT_EQ(test::EntryPaths(list_), expected);
  }
}

// A folder search that meets a mount whose server went silent: the walk is
// held in the kernel, yet the window keeps turning and its Cancel ends the
// search at once, with what was found before the mount kept. A search
// that shows no window shows one once it has gone quiet.
// A folder entry on a share whose listing does not come back: it is added
// at once, uncounted (its counts are asked again later), instead of holding
// the window in the walk that counts it.
// A folder whose listing waits is counted when the listing answers, late:
// the adding waits for it (a window would offer Cancel), and a share said
// silent meanwhile is still used once it answers.
TEST(AddingHungMount, AFolderThatAnswersLateIsCounted) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  TFileListModel list;
  list.MutableOptions().AddFolders = true;
  list.MutableOptions().AddFilesFromFolders = false;
  ASSERT_TRUE(list.ReadOut(flvReadFolder));
  std::thread releaser([&] {
    // Released once the count sits in the listing, however late that is.
    test::WaitUntil([] { return test::ThreadsInFuse() > 0; }, 30);
    mount.Release();
  });
  list.AddFilesAndFolders({}, {mount.File("hangdir")}, true);
  releaser.join();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_GE(list.Items()[0].FolderInfoIndex(), 0);
}

TEST(AddingHungMount, ThreadedSearchIntoASilentMountCanBeCancelled) {
  struct Row {
    const char* name;
    bool dialogOption;
  };
  for (const Row row : {Row{"window shown", true}, Row{"window off", false}}) {
    SCOPED_TRACE(row.name);
    test::TempDir root;
    for (int i = 0; i < 5; ++i) test::WriteFile(root.file("f" + std::to_string(i) + ".txt"), "x");
    // Mounted inside the searched folder; its listing waits on the status
    // of stathang.txt.
    // The walk takes the folder in listing order: what comes before the
    // mount is found before the walk is held. Files are added until one
    // lists before it (the order follows the names' hashes); a mount whose
    // name lists before a hundred of them (one in a hundred) gives way to
    // one of another name.
    std::optional<test::HungMount> held;
    std::vector<std::string> before;
    for (int mounts = 0; before.empty() && mounts < 5; ++mounts) {
      held.reset();
      held.emplace(root.path());
      QB_REQUIRE_CAPABILITY(held->Ok(), held->Why());
      for (int extra = 0; before.empty() && extra < 100; ++extra) {
        test::WriteFile(root.file("g" + std::to_string(extra) + ".txt"), "x");
        DIR* d = ::opendir(root.path().c_str());
        ASSERT_NE(d, nullptr);
        while (const dirent* e = ::readdir(d)) {
          const std::string name = e->d_name;
          if (root.file(name) == held->Path()) break;
          if (name[0] != '.') before.push_back(root.file(name));
        }
        ::closedir(d);
      }
    }
    ASSERT_FALSE(before.empty());
    test::HungMount& mount = *held;
    TFileListModel list;
    list.MutableOptions().ShowFileSearchProgressDialog = row.dialogOption;
    FakeProgress* progress = nullptr;
    int made = 0;
    std::int32_t entriesWhenShown = -1;
    list.SetCreateSearchProgress([&] {
      ++made;
      auto p = std::make_unique<FakeProgress>([&](FakeProgress& self) {
        const std::int32_t now = list.GetItemCount();
        if (self.shown > 0 && entriesWhenShown < 0) entriesWhenShown = now;
        // Only a window on screen can be cancelled by its user; here once
        // it shows the mount's folder and the walk is held there (in the
        // share's stat of stathang.txt), however long the walk took to get
        // there: counting quiet refreshes cancelled a walk the machine's
        // load merely slowed.
        if (self.shown > 0 && static_cast<std::size_t>(now) >= before.size() && !self.folders.empty() &&
            self.folders.back() == mount.Path() + "/" && test::ThreadsInFuse() > 0)
          self.canceled = true;
      });
      progress = p.get();
      return p;
    });
    // Were the search to wait on the mount, this ends the wait, so that the
    // verdict is a failure rather than a test that never returns.
    std::atomic<bool> finished{false}, rescued{false};
    std::thread rescue([&] {
      if (test::WaitUntil([&] { return finished.load(); }, 10)) return;
      rescued = true;
      mount.Release();
    });
    // The walk's own thread, not the process's: the pool keeps the threads
    // it started meanwhile.
    const int walks = test::ThreadsNamed("qb-walk");
    const std::size_t leftBehind = TFolderSearchWorker::LeftBehind();
    list.BeginAdding();  // keeps the window for the checks
    list.AddFolder(root.path());
    finished = true;
    rescue.join();
    EXPECT_FALSE(rescued) << "the search waited for the mount";
    // What lists before the mount is all there; what the share lists after
    // the held call is not.
    const std::vector<std::string> found = test::EntryPaths(list);
    ASSERT_GE(found.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(before.size())),
              before);
    EXPECT_EQ(std::count(found.begin(), found.end(), mount.File("stathang.txt")), 0);
    ASSERT_EQ(made, 1);
    ASSERT_NE(progress, nullptr);
    // Only the turns while the walk was held can have cancelled it: the walk
    // gives two findings at most after the last entry (that entry and the
    // mount's folder) before it is held.
    EXPECT_TRUE(progress->canceled);
    EXPECT_EQ(progress->shown, 1);
    EXPECT_EQ(progress->folders.back(), mount.Path() + "/");
    if (!row.dialogOption) {
      EXPECT_EQ(entriesWhenShown, static_cast<std::int32_t>(found.size()));  // shown after the stall
    }
    EXPECT_FALSE(list.SearchingFolder());
    list.EndAdding();
    EXPECT_EQ(TFolderSearchWorker::LeftBehind(), leftBehind + 1);  // the program's exit asks
    EXPECT_EQ(test::ThreadsNamed("qb-walk"), walks + 1);
    // The walk left behind ends on its own once the call returns.
    mount.Release();
    EXPECT_TRUE(test::WaitUntil([&] { return TFolderSearchWorker::LeftBehind() == leftBehind; }, 10));
    EXPECT_TRUE(test::WaitUntil([&] { return test::ThreadsNamed("qb-walk") == walks; }, 10))
        << test::ThreadsNamed("qb-walk") - walks << " walks left";
  }
}

// The walk runs beside the list: the entries still come in the order the
// walk meets them, through its filters, across nested folders and a folder
// longer than the hand-over's window.
TEST_F(AddingTree, ThreadedSearchKeepsTheWalksOrderAndFilters) {
  test::MakeDir(r_ + "/many");
  const std::size_t kMany = TFolderSearchWorker::kMaxWaiting + 500;
  for (std::size_t i = 0; i < kMany; ++i)
    test::WriteFile(r_ + "/many/f" + std::to_string(i) + (i % 4 ? ".txt" : ".md"), "x");
  test::MakeDir(r_ + "/.dot");
  test::WriteFile(r_ + "/.dot/in-hidden.txt", "x");
  test::WriteFile(r_ + "/sub/bin.txt", std::string("\0\1\2\3binary", 10));
  struct Row {
    const char* name;
    bool folders, hidden, onlyText, recursive;
    const char* extensions;
    const char* namePattern;
  };
  const Row rows[] = {
      {"files", false, false, false, true, "", ""},
      {"folders and hidden", true, true, false, true, "", ""},
      {"extensions", true, false, false, true, "md,aac", ""},
      {"name regex", false, true, false, true, "", "f1[0-9]*|c|in-hidden"},
      {"text only", false, false, true, true, "", ""},
      {"top level", true, false, false, false, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    list_.EmptyList();
    list_.MutableOptions().AddFolders = row.folders;
    list_.MutableOptions().AddHiddenFiles = row.hidden;
    list_.MutableOptions().AddOnlyTextFiles = row.onlyText;
    list_.MutableOptions().SearchSubDirectories = row.recursive;
    list_.MutableFileExtensionFilter().SetExtensions(row.extensions, "");
    list_.MutableFileNameFilter().SetFilter(row.namePattern, true, true);
    // The walk as the list ran it before, on this thread.
    TFileFinderObj finder(r_, row.recursive);
    finder.FillLists = false;
    finder.IncludeFolders = row.folders;
    finder.IncludeHidden = row.hidden;
    finder.OnlyTextFiles = row.onlyText;
    finder.ExtensionFilter.Assign(list_.FileExtensionFilter());
    finder.NameFilter.Assign(list_.FileNameFilter());
    std::vector<std::string> walked;
    finder.OnFoundWithSearchRec = [&](TFileFinderObj&, const std::string& path, const TFileSearchRec&,
                                      std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                                      std::int64_t, bool) { walked.push_back(path); };
    ASSERT_TRUE(finder.Execute());
    list_.AddFolder(r_);
    EXPECT_GT(walked.size(), 1u);
    EXPECT_EQ(test::EntryPaths(list_), walked);
  }
}

TEST_F(AddingTree, SymlinkLoopEnds) {
  ASSERT_EQ(symlink("..", (r_ + "/sub/loop").c_str()), 0);
  ASSERT_EQ(symlink(r_.c_str(), (r_ + "/sub/deeper/up").c_str()), 0);
  list_.MutableOptions().AddFolders = true;
  list_.AddFolder(r_);
  EXPECT_EQ(list_.GetItemCount(), 8);  // 6 files, sub, sub/deeper; links to folders not entered
}

// The list after a folder search equals what find reports.
TEST_F(AddingTree, FolderAddEqualsFind) {
  QB_REQUIRE_TOOL("find");
  std::mt19937 rng(23);
  for (int d = 0; d < 6; ++d) {
    const std::string folder = r_ + "/gen" + std::to_string(d);
    test::MakeDir(folder);
    for (int f = 0; f < 20; ++f)
      test::WriteFile(folder + "/f" + std::to_string(f) + (f % 3 ? ".txt" : ".bin"),
                      std::string(rng() % 5000, 'x'));
  }
  list_.MutableOptions().AddFolders = true;
  list_.AddFolder(r_);
  std::set<std::string> ours;
  for (const auto& it : list_.Items()) {
    std::ostringstream line;
    line << (it.IsFolder ? 'd' : 'f') << ' ' << (it.IsFolder ? 0 : it.Size) << ' ' << it.ModifiedUnix
         << ' ' << it.FullPath;
    ours.insert(line.str());
  }
  const std::string out = test::RunCommand("find " + test::ShellQuote(r_) +
                                           " -mindepth 1 -not -path '*/.*' -printf '%y %s %Ts %p\\n'");
  std::set<std::string> theirs;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line[0] == 'd') line = "d 0" + line.substr(line.find(' ', 2));
    theirs.insert(line);
  }
  EXPECT_EQ(ours, theirs);
}

// ---- Dates -----------------------------------------------------------------------------

void SetMtime(const std::string& path, std::int64_t sec, long nsec) {
  struct timespec times[2] = {{static_cast<time_t>(sec), nsec}, {static_cast<time_t>(sec), nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// An entry's dates do not depend on how it was added.
TEST_F(AddingTree, SameDatesAloneAndFound) {
  test::ScopedTimeZone zone("Europe/Berlin");
  const std::string f = r_ + "/sub/deeper/d.md";
  SetMtime(f, 1700000059, 999600000);  // …:59.9996
  list_.MutableOptions().ReadOutDates = true;
  ASSERT_EQ(list_.AddItem(f, false), 0);
  list_.AddFolder(r_ + "/sub/deeper");
  ASSERT_EQ(list_.GetItemCount(), 2);
  const TFileListViewItem& alone = list_.Items()[0];
  const TFileListViewItem& found = list_.Items()[1];
  EXPECT_EQ(alone.Modified(), found.Modified());
  EXPECT_EQ(alone.Accessed, found.Accessed);
  EXPECT_EQ(alone.Created, found.Created);
  EXPECT_EQ(alone.Date, found.Date);
  EXPECT_EQ(found.ModifiedNsec, 999600000);
  EXPECT_EQ(FormatDateTime("hh:nn:ss", found.Modified()), FormatDateTime("hh:nn:ss", alone.Modified()));
  EXPECT_EQ(FormatDateTime("hh:nn:ss", found.Modified()), "23:14:19");  // cut, not carried into the next second
}

// Two instants of the repeated hour keep their own Unix numbers.
TEST_F(AddingTree, RepeatedHourKeepsUnixTimes) {
  QB_REQUIRE_TOOL("stat");
  test::ScopedTimeZone zone("Europe/Berlin");
  const std::string early = r_ + "/early.txt", late = r_ + "/late.txt";
  test::WriteFile(early, "1");
  test::WriteFile(late, "2");
  SetMtime(early, 1698539400, 0);  // 2023-10-29 00:30 UTC, 02:30 summer time
  SetMtime(late, 1698543000, 0);   // 01:30 UTC, 02:30 winter time
  list_.AddItem(early, false);
  list_.AddItem(late, false);
  ASSERT_EQ(list_.GetItemCount(), 2);
  EXPECT_EQ(list_.Items()[0].Date, list_.Items()[1].Date);  // the same local value
  for (const auto& it : list_.Items()) {
    const std::string stat = Trim(test::RunCommand("stat -c %Y " + test::ShellQuote(it.FullPath)));
    EXPECT_EQ(std::to_string(it.ModifiedUnix), stat);
    EXPECT_EQ(FormatDateTimeEx("UNIX", it.Date, it.ModifiedUnix), stat);
    EXPECT_EQ(FormatDateTimeEx("dd.mm.yyyy hh:nn", it.Date, it.ModifiedUnix), "29.10.2023 02:30");
  }
}

// ---- The duplicate index against brute force ------------------------------------------

// Every path exists, as a file of its own number's size.
class MemoryFs : public TFileListViewFileSystem {
 public:
  bool FindFirst(const std::string& path, TFileSearchRec& rec) override {
    rec = TFileSearchRec();
    rec.Size = static_cast<std::int64_t>(path.size());
    rec.ModifiedUnix = 1700000000;
    return true;
  }
};

TEST(DuplicateIndex, RandomPathsAgainstBruteForce) {
  TFileListModel list;
  MemoryFs fs;
  test::FileListModelAccess::SetFileSystem(list, &fs);
  list.MutableOptions().AllowDublicates = false;
  std::mt19937 rng(2026);
  std::vector<std::string> added;
  std::unordered_set<std::string> brute;
  const char* parts[] = {"/home/u/", "Music/", "Docs/", "a", "B", "song", "Song", ".mp3", ".TXT"};
  std::size_t mismatches = 0;
  for (int k = 0; k < 100000; ++k) {
    std::string path;
    const unsigned choice = rng() % 10;
    if (choice == 0 && !added.empty()) {
      path = added[rng() % added.size()];  // a repeat
    } else if (choice == 1 && !added.empty()) {
      path = added[rng() % added.size()];  // a case variant
      for (char& c : path)
        if (c >= 'a' && c <= 'z' && rng() % 4 == 0) c = static_cast<char>(c - 32);
    } else {
      for (int p = 0; p < 4; ++p) path += parts[rng() % 9];
      path += std::to_string(rng() % 60000);
    }
    const bool wasThere = brute.count(path) > 0;
    if (list.Entries().Contains(path) != wasThere) ++mismatches;
    const std::int64_t index = list.AddItem(path, false);
    if ((index >= 0) == wasThere) ++mismatches;
    if (!wasThere) {
      brute.insert(path);
      added.push_back(path);
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(static_cast<std::size_t>(list.GetItemCount()), brute.size());
  EXPECT_EQ(list.Entries().Duplicates().Count(), brute.size());
  // After a rearrangement and a removal the answers stay.
  const std::int32_t count = list.GetItemCount();
  std::vector<std::int32_t> reversed(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) reversed[static_cast<std::size_t>(k)] = count - 1 - k;
  ASSERT_TRUE(list.ReorderEntries(reversed));
  list.RemoveEntriesIf(
      [half = count / 2](std::int32_t i, const TFileListViewItem&) { return i >= half; });
  std::size_t wrong = 0;
  for (std::size_t k = 0; k < added.size(); ++k)
    if (list.Entries().Contains(added[k]) != (k >= added.size() - list.Items().size())) ++wrong;
  EXPECT_EQ(wrong, 0u);
  // Emptied with the list: every path can be added again.
  list.RefreshItemCount();
  list.RemoveEntriesIf([](std::int32_t, const TFileListViewItem&) { return true; });
  list.RefreshItemCount();
  EXPECT_FALSE(list.Entries().Contains(added[0]));
  EXPECT_EQ(list.AddItem(added[0], false), 0);
}

// A grown table takes over the old one's slots a few per insertion: while
// it does, every indexed path is found (in either table) and none is
// indexed twice; a renumbering or a rebuild in between finds them all.
TEST(DuplicateIndex, AnswersStayWhileAGrownTableTakesOverTheOldOne) {
  TFileListViewItems items;
  TFileListDuplicateIndex index;
  const auto path = [](std::size_t k) { return "/d/" + std::to_string(k * 7919 % 100003) + ".txt"; };
  const auto allFound = [&] {
    std::size_t missing = 0;
    for (std::size_t k = 0; k < items.size(); ++k) missing += index.Contains(items[k].FullPath, items) ? 0 : 1;
    return missing;
  };
  std::size_t checksWhileMoving = 0;
  for (std::size_t k = 0; k < 13000; ++k) {
    items.push_back(test::Entry(path(k)));
    index.Insert(static_cast<std::uint32_t>(k), items);
    // The same path under a second index is refused while the tables move.
    if (index.Moving() && k % 97 == 0) {
      items.push_back(test::Entry(path(k / 2)));
      index.Insert(static_cast<std::uint32_t>(items.size() - 1), items);
      EXPECT_EQ(index.Count(), k + 1);
      items.resize(items.size() - 1);
      EXPECT_EQ(allFound(), 0u) << "after " << k;
      EXPECT_FALSE(index.Contains("/d/none.txt", items));
      ++checksWhileMoving;
    }
  }
  EXPECT_GT(checksWhileMoving, 3u);
  EXPECT_EQ(index.Count(), items.size());

  // Renumbered half-way through a takeover: the entries reversed.
  while (!index.Moving()) {
    items.push_back(test::Entry(path(items.size())));
    index.Insert(static_cast<std::uint32_t>(items.size() - 1), items);
  }
  const std::size_t n = items.size();
  std::vector<std::int32_t> newPosition(n);
  TFileListViewItems reversed;
  for (std::size_t k = 0; k < n; ++k) {
    newPosition[k] = static_cast<std::int32_t>(n - 1 - k);
    reversed.push_back(items[n - 1 - k]);
  }
  index.Renumber(newPosition);
  EXPECT_FALSE(index.Moving());
  items = std::move(reversed);
  EXPECT_EQ(allFound(), 0u);
  for (std::size_t k = 0; k < n; k += 101) {
    items.push_back(test::Entry(items[k].FullPath));
    index.Insert(static_cast<std::uint32_t>(items.size() - 1), items);
    items.resize(items.size() - 1);
  }
  EXPECT_EQ(index.Count(), n);

  index.Rebuild(items);
  EXPECT_FALSE(index.Moving());
  EXPECT_EQ(index.Count(), n);
  EXPECT_EQ(allFound(), 0u);
}

// A table of 2 MB or more that the index grows into comes faulted in by a
// worker (foreseen at five eighths full): the insertions that grow it and
// move the old slots over meet no page fault, which cost the window 12 to
// 15 µs a page on a busy machine. The index of 200,000 paths grows from
// 2 MB into 4 MB (1,024 pages); a fresh index is tried until the worker
// was in time.
TEST(DuplicateIndex, AGrownLargeTableComesFaultedInByAWorker) {
  void* probe = AllocateLargeRegion();
  QB_REQUIRE_CAPABILITY(probe != nullptr, "huge pages for programs (transparent_hugepage not [never])");
  FreeLargeRegion(probe);
  constexpr std::size_t kOldSlots = std::size_t{1} << 18;  // 2 MB
  constexpr std::size_t kGrowAt = kOldSlots / 4 * 3;
  TFileListViewItems items;
  for (std::size_t k = 0; k < kGrowAt + 4000; ++k) items.push_back(test::Entry("/g/" + std::to_string(k)));
  const auto minorFaults = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
  };
  long faults = 0;
  const bool inTime = test::WaitUntil(
      [&] {
        TFileListDuplicateIndex index;
        for (std::size_t k = 0; k < kGrowAt - 1; ++k) index.Insert(static_cast<std::uint32_t>(k), items);
        EXPECT_FALSE(index.Moving());
        const long before = minorFaults();
        for (std::size_t k = kGrowAt - 1; k < items.size(); ++k) index.Insert(static_cast<std::uint32_t>(k), items);
        faults = minorFaults() - before;
        EXPECT_EQ(index.Count(), items.size());
        return faults < 128;
      },
      20);
  EXPECT_TRUE(inTime) << "the last try's grown table took " << faults << " page faults";
}

}  // namespace
}  // namespace qb
