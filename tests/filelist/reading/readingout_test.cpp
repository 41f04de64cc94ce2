// The reading-out control: reading requests per category, the steps after
// adding and removing, the end of reading and its status, driven through
// the list as the program drives it. Tests named Threaded run real reader
// threads (and run under the tsan preset); the test thread acts as the GUI
// thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <vector>

#include "core/mounttable.h"
#include "filelist/filelistcelltexts.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/textexport.h"
#include "filelist/reading/filelistreading.h"
#include "filelist/reading/filelistreaderthreads.h"
#include "filelist/filelistremoval.h"
#include "metadata/hash/filehash.h"
#include "tests/support/filelist_access.h"
#include "tests/support/held_read.h"
#include "tests/support/python_module.h"
#include "tests/support/reading_port.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Values follow from the path. A path holding "gate" waits while the gate
// is closed; one holding "hang" waits in the kernel on held.
class GateReaders : public TFileListViewReaders {
 public:
  std::atomic<bool> open{true};
  std::atomic<int> reads{0};
  test::HeldRead* held = nullptr;
  void Wait(const std::string& p) {
    ++reads;
    if (p.find("gate") != std::string::npos)
      while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (held && p.find("hang") != std::string::npos) held->Wait();
  }
  void ReadAudio(const std::string& p, TFileListViewAudioInfo& s) override {
    Wait(p);
    s.Album = "album " + p;
  }
  void ReadVideo(const std::string& p, TFileListViewVideoInfo& s) override {
    Wait(p);
    s.Height = static_cast<int>(p.size());
  }
  void ReadText(const std::string& p, TFileListViewTextInfo& s) override {
    Wait(p);
    s.FirstChars = p;
  }
  void ReadVolume(const std::string& p, TFileListViewVolumeInfo& s) override {
    Wait(p);
    s.VolumeName = "vol " + p;
  }
  // The real sums, each (path, code) counted.
  std::vector<std::string> ReadCheckSums(const std::string& p, const std::vector<std::int32_t>& codes) override {
    Wait(p);
    {
      std::lock_guard<std::mutex> g(sumsMutex);
      for (std::int32_t code : codes) ++sumReads[{p, code}];
      order.push_back(p);
    }
    return TFileListViewReaders::ReadCheckSums(p, codes);
  }
  std::mutex sumsMutex;
  std::map<std::pair<std::string, std::int32_t>, int> sumReads;
  std::vector<std::string> order;  // of the checksum reads
};

// Any path exists; a path ending in "/" is a folder; "sNNN" in the name
// gives the size NNN.
class MemoryFs : public TFileListViewFileSystem {
 public:
  int statsCalls = 0;
  bool statsFail = false;
  bool FindFirst(const std::string& path, TFileSearchRec& rec) override {
    rec = TFileSearchRec();
    rec.IsFolder = !path.empty() && path.back() == '/';
    const auto s = path.rfind("/s");
    if (s != std::string::npos && s + 2 < path.size() && isdigit(path[s + 2]))
      rec.Size = std::stoll(path.substr(s + 2));
    return true;
  }
  bool GetDirStatistics(const std::string&, TFileListViewDirStatistics& st) override {
    ++statsCalls;
    if (statsFail) return false;
    st = {4, 2, 1, 1, 1, 777};
    return true;
  }
};

class Snapshots : public TFileListViewSink {
 public:
  std::function<void()> onInvalidate;
  void invalidate() override {
    if (onInvalidate) onInvalidate();
  }
};

class Reading : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FileListModelAccess::SetReaders(list_, &readers_);
    test::FileListModelAccess::SetFileSystem(list_, &fs_);
    list_.SetSink(&sink_);
    list_.MutableOptions().AddFolders = true;
    list_.SetOnAddingDone([this](const TIntArray& added) { addingDone_.push_back(added); });
    control_ = std::make_unique<TFileListReadingOut>(list_, [this] { Wake(); });
    control_->OnReadingOutDone = [this] { ++readingDone_; };
  }
  void TearDown() override {
    control_.reset();
    // A worker the close left behind still reads with readers_.
    EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(60000));
  }

  void Add(std::initializer_list<std::string> paths) {
    for (const std::string& p : paths) list_.AddItem(p, false);
    list_.FinishAdding();
  }
  void Wake() { wake_.Wake(); }
  // Drains hand-overs until reading is done (or 20 s pass); between runs
  // after every drain.
  bool PumpUntilDone(const std::function<void()>& between = nullptr) {
    return test::DrainUntilDone(list_, *control_, wake_, 20, between);
  }
  const TFileListViewAudioInfo& AudioOf(std::size_t item) {
    return list_.Entries().Infos<TFileListViewAudioInfo>().at(
        static_cast<std::size_t>(list_.Items().at(item).AudioInfoIndex()));
  }
  const TFileListViewCheckSumInfo& SumsOf(std::size_t item) {
    return list_.Entries().Infos<TFileListViewCheckSumInfo>().at(
        static_cast<std::size_t>(list_.Items().at(item).CheckSumInfoIndex()));
  }
  // The MD5 column shown and read in passes of passEntries; the status
  // reports (current, count) are kept.
  std::vector<std::pair<std::int32_t, std::int32_t>>& ReadMd5InPassesOf(std::size_t passEntries) {
    control_->CheckSumPassEntries = passEntries;
    test::FileListModelAccess::SetReadOutSwitch(list_, flvReadCheckSums, true);
    list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5});
    control_->OnReadingOutStatus = [this](std::int32_t current, std::int32_t count,
                                          const TFileListViewReadingOutStatusInfoArray&) {
      status_.push_back({current, count});
    };
    return status_;
  }
  void RemoveFrom(std::size_t first) {
    for (std::size_t i = first; i < list_.Items().size(); ++i)
      list_.AddRemovedPath(list_.Items()[i].FullPath);
    list_.RemoveEntriesIf([first](std::int32_t i, const TFileListViewItem&) {
      return static_cast<std::size_t>(i) >= first;
    });
    list_.RefreshItemCount();
    control_->ReadingAfterDeletion();
  }

  TFileListModel list_;
  GateReaders readers_;
  MemoryFs fs_;
  Snapshots sink_;
  std::unique_ptr<TFileListReadingOut> control_;
  std::vector<TIntArray> addingDone_;
  std::vector<std::pair<std::int32_t, std::int32_t>> status_;
  int readingDone_ = 0;
  test::WakeFlag wake_;
};

TEST_F(Reading, ThreadedAddDuringPassReadsOnlyTheNewEntriesInOneFollowUpPass) {
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  readers_.open = false;
  Add({"/m/a-gate.mp3", "/m/b.mp3"});
  EXPECT_TRUE(list_.ReaderStates()[flvReaderAudio].ReaderRunning);
  Add({"/m/c.mp3", "/m/d.mp3"});
  EXPECT_TRUE(list_.ReaderStates()[flvReaderAudio].ReaderRequested);
  EXPECT_EQ(readingDone_, 0);
  readers_.open = true;
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_EQ(readers_.reads.load(), 4);  // every file once
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(AudioOf(i).Done);
    EXPECT_EQ(AudioOf(i).Album, "album " + list_.Items()[i].FullPath);
  }
  EXPECT_EQ(readingDone_, 1);
  EXPECT_FALSE(list_.ReaderStates()[flvReaderAudio].ReaderRequested);
  EXPECT_EQ(addingDone_, (std::vector<TIntArray>{{0, 1}, {2, 3}}));
}

TEST_F(Reading, ThreadedRemoveAllDuringPassEmptiesAtOnceAndRunsUntilTheEnd) {
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  readers_.open = false;
  Add({"/m/a-gate.mp3", "/m/b.mp3", "/m/c.mp3"});
  std::vector<std::string> deleted;
  control_->OnDeletionDone = [&](const TStrArray& removed) { deleted = removed; };
  RemoveFrom(0);
  EXPECT_TRUE(list_.Entries().Infos<TFileListViewAudioInfo>().empty());
  EXPECT_TRUE(list_.ReaderStates()[flvReaderAudio].ReaderRunning);
  EXPECT_FALSE(list_.ReaderStates()[flvReaderAudio].ReaderRestart);
  EXPECT_EQ(deleted.size(), 3u);
  EXPECT_TRUE(list_.RemovedPaths().empty());
  readers_.open = true;
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_FALSE(list_.ReaderStates()[flvReaderAudio].ReaderRunning);
  EXPECT_TRUE(list_.Entries().Infos<TFileListViewAudioInfo>().empty());
  EXPECT_EQ(readingDone_, 1);
}

TEST_F(Reading, ThreadedRemoveAllThenReAddNeverGetsTheOldValues) {
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadText, true);
  readers_.open = false;
  Add({"/old/a-gate.mp3", "/old/b.mp3"});
  RemoveFrom(0);
  Add({"/new/x.mp3", "/new/y.mp3"});
  readers_.open = true;
  ASSERT_TRUE(PumpUntilDone());
  ASSERT_EQ(list_.Items().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& p = list_.Items()[i].FullPath;
    EXPECT_EQ(AudioOf(i).Album, "album " + p);
    EXPECT_EQ(list_.Entries()
                  .Infos<TFileListViewTextInfo>()
                  .at(static_cast<std::size_t>(list_.Items()[i].TextInfoIndex()))
                  .FirstChars,
              p);
  }
  EXPECT_EQ(readingDone_, 1);
}

TEST_F(Reading, ThreadedPartialRemovalRestartsAndReadsTheRest) {
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  readers_.open = false;
  Add({"/m/a-gate.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3"});
  RemoveFrom(2);
  EXPECT_TRUE(list_.ReaderStates()[flvReaderAudio].ReaderRestart);
  readers_.open = true;
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_FALSE(list_.ReaderStates()[flvReaderAudio].ReaderRestart);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(AudioOf(i).Done) << i;
    EXPECT_EQ(AudioOf(i).Album, "album " + list_.Items()[i].FullPath);
  }
  EXPECT_EQ(readingDone_, 1);
}

// A removal that removes nothing (a filter every entry passes, applied at
// start) leaves the running pass alone: nothing is read twice.
TEST_F(Reading, ThreadedRemovalOfNothingLeavesThePassRunning) {
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  readers_.open = false;
  Add({"/m/a-gate.mp3", "/m/b.mp3", "/m/c.mp3"});
  RemoveNotMatchingFilter(list_, [](std::int32_t) { return true; });
  EXPECT_FALSE(list_.ReaderStates()[flvReaderAudio].ReaderRestart);
  readers_.open = true;
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_EQ(readers_.reads.load(), 3);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(AudioOf(i).Done) << i;
  EXPECT_EQ(readingDone_, 1);
}

// A file on a hung mount beside local files, the MD5 column shown: the
// local files get their sums (the hung one the empty text of a file that
// cannot be read) and reading ends, whether or not the hung row is removed
// while its read waits; a file added later is read while the worker left
// behind still waits.
TEST_F(Reading, ThreadedHungFileLeavesTheOthersToBeRead) {
  auto stallNow = std::make_shared<std::atomic<std::int64_t>>(0);
  TFileListReaderThreads& threads = test::FileListModelAccess::Threads(*control_);
  threads.StallWatch.ClockMs = [stallNow] { return stallNow->load(); };
  threads.StallWatch.IntervalMs = 10;
  // hang.txt lies on a device of its own.
  threads.Mounts = [] {
    TMountTable t;
    t.Add("/", 1);
    t.Add("/tmp", 1);
    return t;
  };
  for (const bool removeHung : {false, true}) {
    SCOPED_TRACE(removeHung ? "hung row removed" : "hung row kept");
    ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
    test::HeldRead held;
    ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
    readers_.held = &held;
    test::TempDir dir;
    const std::string hung = dir.path() + "/hang.txt";
    std::vector<std::string> local;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
      local.push_back(dir.path() + "/" + name);
      std::ofstream(local.back()) << "text of " << name;
    }
    std::ofstream(hung) << "never read";
    threads.Mounts = [hung, base = threads.Mounts] {
      TMountTable t = base();
      t.Add(ResolveLocalLinks(hung), 2);
      return t;
    };
    test::FileListModelAccess::SetReadOutSwitch(list_, flvReadCheckSums, true);
    list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5});
    const int doneBefore = readingDone_;
    Add({hung, local[0], local[1], local[2]});
    ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == 1; }, 20));
    if (removeHung) {
      list_.AddRemovedPath(hung);
      list_.RemoveEntriesIf([&](std::int32_t, const TFileListViewItem& it) { return it.FullPath == hung; });
      list_.RefreshItemCount();
      control_->ReadingAfterDeletion();
    }
    // The stall watch's next wake holds the hand-overs' lock as the first
    // drain comes: that drain sees no worker, and a later one must.
    ASSERT_TRUE(wake_.HoldNextWake());
    ASSERT_TRUE(test::PassStallBound(*control_, wake_, *stallNow, threads.StallBoundMs()));
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_EQ(readingDone_, doneBefore + 1);
    EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
    Add({local[3]});
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(list_.Items().size(), removeHung ? 4u : 5u);
    for (std::size_t i = 0; i < list_.Items().size(); ++i) {
      const std::string& path = list_.Items()[i].FullPath;
      EXPECT_EQ(SumsOf(i)[0], path == hung ? "" : GetFileHash(path, kFileListViewCheckSumHashTypes[0])) << path;
    }
    held.Release();
    EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
    readers_.held = nullptr;
    RemoveFrom(0);
  }
}

// Files on a hung device, beside local ones, with the line count and MD5
// shown: the device costs one wait and one thread, however many categories
// meet it at once; its other files are never started (in that pass, nor
// when SHA-256 is switched on later), their cells stay empty where the local files show their values,
// and the status says how many were skipped. Adding a file of the device
// again is the user asking: it is tried again. Remove All ends the count.
TEST_F(Reading, ThreadedHungDeviceCostsOneWaitAndItsCellsStayEmpty) {
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  auto stallNow = std::make_shared<std::atomic<std::int64_t>>(0);
  TFileListReaderThreads& threads = test::FileListModelAccess::Threads(*control_);
  threads.StallWatch.ClockMs = [stallNow] { return stallNow->load(); };
  threads.StallWatch.IntervalMs = 10;
  test::HeldRead held;
  ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
  readers_.held = &held;
  // A failing check leaves before the end: no read starts on held after it.
  struct Unhold {
    GateReaders& readers;
    ~Unhold() { readers.held = nullptr; }
  } unhold{readers_};
  test::TempDir dir;
  const std::string mnt = dir.path() + "/mnt";
  threads.Mounts = [mnt] {
    TMountTable t;
    t.Add("/", 1);
    t.Add(ResolveLocalLinks(mnt), 2);
    return t;
  };
  std::vector<std::string> hung, local;
  for (int i = 1; i <= 9; ++i) hung.push_back(mnt + "/hang" + std::to_string(i) + ".txt");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    local.push_back(dir.path() + "/" + name);
    std::ofstream(local.back()) << "text of " << name;
  }
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadCheckSums, true);
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadText, true);
  list_.SetVisibleColumnsByTypes({flvColName, flvColTextLineCount, flvColCheckSumMD5});
  std::vector<TFileListViewReadingOutStatusInfoArray> reports;
  control_->OnReadingOutStatus = [&](std::int32_t, std::int32_t, const TFileListViewReadingOutStatusInfoArray& s) {
    reports.push_back(s);
  };
  for (const std::string& p : hung) list_.AddItem(p, false);
  for (const std::string& p : local) list_.AddItem(p, false);
  list_.FinishAdding();
  // Both categories meet the device at once (text in list order, checksums
  // by size); the second waits for the first rather than hang beside it.
  ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == 1; }, 20));
  ASSERT_TRUE(test::PassStallBound(*control_, wake_, *stallNow, threads.StallBoundMs()));
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_EQ(held.waiting.load(), 1);
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
  const TFileListCellTexts cells(list_);
  auto index = [&](const std::string& p) {
    for (std::size_t i = 0; i < list_.Items().size(); ++i)
      if (list_.Items()[i].FullPath == p) return static_cast<std::int32_t>(i);
    return -1;
  };
  for (const std::string& p : hung) {
    // The list's blank for a value it does not have, never a count.
    EXPECT_EQ(cells.CellText(index(p), flvColTextLineCount), " ") << p;
    EXPECT_EQ(SumsOf(static_cast<std::size_t>(index(p)))[0], "") << p;
  }
  for (const std::string& p : local) {
    EXPECT_EQ(cells.CellText(index(p), flvColTextLineCount), "0") << p;
    EXPECT_EQ(SumsOf(static_cast<std::size_t>(index(p)))[0], GetFileHash(p, kFileListViewCheckSumHashTypes[0])) << p;
  }
  EXPECT_EQ(list_.ReaderStates()[flvReaderText].ReaderSkipped, 9);
  EXPECT_EQ(list_.ReaderStates()[flvReaderCheckSums].ReaderSkipped, 9);
  bool said = false;
  for (const auto& r : reports)
    for (const auto& c : r) said = said || c.Skipped > 0;
  EXPECT_TRUE(said) << "no status said the skipped files";

  // Another checksum column: no wait for the hung device, no new thread.
  list_.SetVisibleColumnsByTypes({flvColName, flvColTextLineCount, flvColCheckSumMD5, flvColCheckSumSHA2_256});
  control_->StartCheckSumReading();
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_EQ(held.waiting.load(), 1);
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
  for (const std::string& p : local)
    EXPECT_EQ(SumsOf(static_cast<std::size_t>(index(p)))[5], GetFileHash(p, kFileListViewCheckSumHashTypes[5])) << p;
  EXPECT_EQ(list_.ReaderStates()[flvReaderCheckSums].ReaderSkipped, 9);

  // The user adds a file of the device: it is tried again.
  Add({mnt + "/hang-again.txt"});
  ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() > 1; }, 20));
  held.Release();
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
  RemoveFrom(0);
  EXPECT_EQ(GetSkippedReading(list_, {}).size(), 0u);
  readers_.held = nullptr;
}

TEST_F(Reading, ThreadedEmptyCollectStillEndsReading) {
  control_->Collect(flvReaderAudio, false);
  control_->Collect(flvReaderCheckSums, true);
  EXPECT_EQ(readingDone_, 2);
  // Entries of no category to read: nothing starts, reading still ends.
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  Add({"/m/readme.txt"});
  EXPECT_FALSE(list_.ReaderStates()[flvReaderAudio].ReaderRunning);
  EXPECT_EQ(readingDone_, 3);
  EXPECT_EQ(list_.Items()[0].AudioInfoIndex(), -1);  // never collected
}

TEST_F(Reading, StatusOfTwoRunningCategories) {
  list_.MutableStrRes().StrAudioFiles = "Audio Files";
  list_.MutableStrRes().StrCheckSums = "Check Sums";
  auto& audio = list_.MutableReaderState(flvReaderAudio);
  auto& sums = list_.MutableReaderState(flvReaderCheckSums);
  audio.ReaderRunning = sums.ReaderRunning = true;
  audio.ReaderDone = 4;
  audio.ReaderTotal = 10;
  sums.ReaderDone = 0;
  sums.ReaderTotal = 3;
  std::int32_t current = 0, count = 0;
  TFileListViewReadingOutStatusInfoArray got;
  control_->OnReadingOutStatus = [&](std::int32_t c, std::int32_t n, const auto& s) {
    current = c;
    count = n;
    got = s;
  };
  control_->ReportReadingOutStatus();
  EXPECT_EQ(current, 6);
  EXPECT_EQ(count, 13);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].CategoryName, "Audio Files");
  EXPECT_EQ(got[0].DoneCount, 5);
  EXPECT_EQ(got[1].CategoryName, "Check Sums");
  EXPECT_EQ(got[1].DoneCount, 1);
  audio.ReaderRunning = sums.ReaderRunning = false;  // no real pass to join
}

// A pass whose first file takes long (a large hash) still shows its
// status from the start, not only at its first hand-over.
TEST_F(Reading, ThreadedStatusIsReportedWhenAPassStarts) {
  list_.MutableStrRes().StrAudioFiles = "Audio Files";
  std::vector<std::pair<std::int32_t, std::int32_t>> reports;
  control_->OnReadingOutStatus = [&](std::int32_t c, std::int32_t n, const auto& s) {
    reports.emplace_back(c, n);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].CategoryName, "Audio Files");
  };
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  readers_.open = false;
  Add({"/m/a-gate.mp3", "/m/b.mp3", "/m/c.mp3"});
  ASSERT_TRUE(list_.ReaderStates()[flvReaderAudio].ReaderRunning);
  EXPECT_EQ(reports, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}}));
  readers_.open = true;
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_EQ(readingDone_, 1);
}

TEST_F(Reading, WithoutThreadsEverythingIsReadAtOnceAndReadingEnds) {
  test::TempDir dir;
  const std::string a = dir.file("s3.mp3"), t = dir.file("s5.txt");
  test::WriteFile(a, "abc");
  test::WriteFile(t, "hello");
  list_.MutableOptions().UseThreads = false;
  list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5, flvColCheckSumSHA2_256});
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadCheckSums, true);
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadVolume, true);
  Add({a, t});
  for (auto c = 0; c < kFileListViewReaderCategoryCount; ++c)
    EXPECT_FALSE(test::FileListModelAccess::Threads(*control_).Running(static_cast<TFileListViewReaderCategory>(c)));
  EXPECT_TRUE(AudioOf(0).Done);
  EXPECT_TRUE(list_.Entries().Infos<TFileListViewVolumeInfo>().at(1).Done);
  EXPECT_EQ(addingDone_.size(), 1u);
  EXPECT_EQ(readingDone_, 1);
  const auto& sums = SumsOf(1);
  EXPECT_EQ(sums[0], GetFileHash(t, 5003));
  EXPECT_EQ(sums[5], GetFileHash(t, 7003));
  EXPECT_EQ(sums[3], "");  // SHA1 not shown, not computed
}

// The control is the list's reading port while it lives and takes it with
// it: afterwards the list starts no reading and announces its new entries
// itself.
TEST_F(Reading, ControlIsTheReadingPortOnlyWhileItLives) {
  EXPECT_EQ(list_.ReadingPort(), control_.get());
  control_.reset();
  EXPECT_EQ(list_.ReadingPort(), nullptr);
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  Add({"/m/a.mp3", "/m/b.mp3"});
  ASSERT_EQ(addingDone_.size(), 1u);
  EXPECT_EQ(addingDone_[0], (TIntArray{0, 1}));
  EXPECT_TRUE(list_.RecentlyAdded().empty());
  EXPECT_EQ(readers_.reads, 0);
  EXPECT_EQ(readingDone_, 0);
}

TEST_F(Reading, SortAgainAfterReadingOnlyForColumnsReadByThreads) {
  struct Case {
    TFileListViewColumnType column;
    int sorts;  // at adding, and again at the end of reading
  } cases[] = {{flvColNone, 0}, {flvColSize, 1}, {flvColName, 1}, {flvColDateModified, 1},
               {flvColAudioArtist, 2}, {flvColVolumeName, 2}};
  list_.MutableOptions().UseThreads = false;
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  for (const Case& c : cases) {
    int sorts = 0;
    control_->AutoSort = [&](TFileListModel&) { ++sorts; };
    list_.MutableOptions().AutoSortColumn = c.column;
    Add({"/m/s1.mp3"});
    EXPECT_EQ(sorts, c.sorts) << c.column;
    RemoveFrom(0);
  }
}

TEST_F(Reading, ChecksumPassesSmallFilesFirstAndCarryKnownTexts) {
  test::TempDir dir;
  const std::string big = dir.file("s2000000"), small = dir.file("s50000");
  test::WriteFile(big, std::string(2000000, 'b'));
  test::WriteFile(small, std::string(50000, 's'));
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadCheckSums, true);
  list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5});
  // Hand-overs after every entry (the clock jumps), so the first one shows
  // which file came first.
  std::atomic<std::int64_t> now{0};
  control_.reset();
  control_ = std::make_unique<TFileListReadingOut>(list_, [this] { Wake(); },
                                                   [&] { return now += 2000; });
  control_->OnReadingOutDone = [this] { ++readingDone_; };
  std::vector<std::vector<bool>> filled;
  sink_.onInvalidate = [&] {
    std::vector<bool> f;
    for (const auto& it : list_.Items()) {
      const TFileListViewCheckSumInfo* sums = list_.Entries().InfoOf<TFileListViewCheckSumInfo>(it);
      f.push_back(sums && !(*sums)[0].empty());
    }
    filled.push_back(f);
  };
  Add({big, small});
  ASSERT_TRUE(PumpUntilDone());
  ASSERT_FALSE(filled.empty());
  EXPECT_EQ(filled.front(), (std::vector<bool>{false, true}));
  EXPECT_EQ(SumsOf(0)[0], GetFileHash(big, 5003));

  // A new column: only the empty texts are computed, the known ones carried.
  TFileListViewCheckSumInfo* known =
      list_.EditInfoAt<TFileListViewCheckSumInfo>(list_.Items()[1].CheckSumInfoIndex());
  ASSERT_NE(known, nullptr);
  (*known)[0] = "KNOWN";
  list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5, flvColCheckSumSHA1});
  ASSERT_TRUE(PumpUntilDone());
  const auto& sums = SumsOf(1);
  EXPECT_EQ(sums[0], "KNOWN");
  EXPECT_EQ(sums[3], GetFileHash(small, 7001));
  sink_.onInvalidate = nullptr;
  control_.reset();  // its clock refers to this test's counter
}

// A long list's checksums come in a run of short passes, each collected
// when the last ends, so that no collect holds the window long; the status
// counts the run as one, and entries that cannot be read are not tried
// again pass after pass.
TEST_F(Reading, ThreadedLongChecksumRunIsReadInShortPassesCountedAsOne) {
  test::TempDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 23; ++i) {
    files.push_back(dir.file("s" + std::to_string(100 + 37 * i)));
    test::WriteFile(files.back(), std::string(static_cast<std::size_t>(100 + 37 * i), char('a' + i % 26)));
  }
  auto& status = ReadMd5InPassesOf(5);
  std::vector<std::size_t> slots;
  sink_.onInvalidate = [&] { slots.push_back(list_.Entries().Infos<TFileListViewCheckSumInfo>().size()); };
  for (const auto& f : files) list_.AddItem(f, false);
  list_.AddItem(dir.file("s10 missing"), false);
  list_.AddItem(dir.file("s20 missing"), false);
  list_.FinishAdding();
  ASSERT_TRUE(PumpUntilDone());
  sink_.onInvalidate = nullptr;
  for (const auto& item : list_.Items()) {
    SCOPED_TRACE(item.FullPath);
    ASSERT_GE(item.CheckSumInfoIndex(), 0);
    const std::string& md5 =
        list_.Entries().Infos<TFileListViewCheckSumInfo>()[static_cast<std::size_t>(item.CheckSumInfoIndex())][0];
    EXPECT_EQ(md5, item.FullPath.find("missing") == std::string::npos ? GetFileHash(item.FullPath, 5003) : "");
  }
  ASSERT_FALSE(slots.empty());
  EXPECT_LE(slots.front(), 5u) << "the first pass made every slot at once";
  ASSERT_FALSE(status.empty());
  for (std::size_t i = 0; i < status.size(); ++i) {
    EXPECT_EQ(status[i].second, 25) << "report " << i;
    EXPECT_LE(status[i].first, 25) << "report " << i;
    if (i > 0) {
      EXPECT_GE(status[i].first, status[i - 1].first) << "report " << i;
    }
  }
  EXPECT_GT(status.back().first, 20);
  EXPECT_EQ(list_.Entries().Infos<TFileListViewCheckSumInfo>().size(), 25u);
  EXPECT_GE(readingDone_, 1);
}

// A run's records are made pass by pass: blocks for the whole run at once
// held the window in one turn at a million entries.
TEST_F(Reading, ThreadedChecksumRunMakesTheRecordsOfEachPassOnly) {
  constexpr std::size_t kEntries = 3 * TFileListViewCheckSumInfoArray::kBlockSize;
  ReadMd5InPassesOf(100);
  readers_.open = false;
  list_.AddItem("/m/gate", false);
  for (std::size_t i = 1; i < kEntries; ++i) list_.AddItem("/m/f" + std::to_string(i), false);
  list_.FinishAdding();
  ASSERT_TRUE(list_.ReaderStates()[flvReaderCheckSums].ReaderRunning);
  const auto& records = list_.Entries().Infos<TFileListViewCheckSumInfo>();
  EXPECT_EQ(records.size(), 100u);
  EXPECT_LE(records.capacity(), TFileListViewCheckSumInfoArray::kBlockSize);
  readers_.open = true;
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_EQ(records.size(), kEntries);
  for (const auto& item : list_.Items()) ASSERT_GE(item.CheckSumInfoIndex(), 0) << item.FullPath;
}

// A run of short passes reaches every entry that lacks a sum: a column
// switched on over sums already known, and a list turned round while the
// run goes on.
TEST_F(Reading, ThreadedChecksumRunReachesEveryEntryItsPassesCutShort) {
  test::TempDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 17; ++i) {
    files.push_back(dir.file("f" + std::to_string(i) + (i % 3 ? "" : " big")));
    // Every third file in a higher size class.
    test::WriteFile(files.back(), std::string(i % 3 ? 10 + i : 100000 + i, char('a' + i)));
  }
  control_->CheckSumPassEntries = 4;
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadCheckSums, true);
  list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5});
  for (const auto& f : files) list_.AddItem(f, false);
  list_.FinishAdding();
  ASSERT_TRUE(PumpUntilDone());
  const auto expectAll = [&](std::size_t position, int salt) {
    for (std::size_t i = 0; i < list_.Items().size(); ++i) {
      SCOPED_TRACE(list_.Items()[i].FullPath);
      EXPECT_EQ(SumsOf(i)[position], GetFileHash(list_.Items()[i].FullPath, salt));
    }
  };
  expectAll(0, 5003);

  list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5, flvColCheckSumSHA1});
  ASSERT_TRUE(PumpUntilDone());
  expectAll(3, 7001);

  // Turned round after the first pass: the run must not go on from the
  // places it had reached.
  list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5, flvColCheckSumSHA1, flvColCheckSumSHA2_256});
  bool turned = false;
  ASSERT_TRUE(PumpUntilDone([&] {
    std::size_t read = 0;
    for (std::size_t i = 0; i < list_.Items().size(); ++i) read += !SumsOf(i)[5].empty();
    if (turned || read == 0) return;
    std::vector<std::int32_t> order(list_.Items().size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::int32_t>(order.size() - 1 - k);
    ASSERT_TRUE(list_.ReorderEntries(order));
    turned = true;
  }));
  EXPECT_TRUE(turned);
  expectAll(5, 7003);
}

// A run of checksum passes replaced by a fresh one while it reads (a
// checksum column shown; a removal, which restarts it): the fresh run
// counts what it finds waiting, not also what the run before it took, so no
// total exceeds the entries; every sum is read, a column's sums once each.
class ChecksumFreshRun : public Reading {
 protected:
  void Run(bool showColumn) {
    test::TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
      files.push_back(dir.file("gate" + std::to_string(i)));
      test::WriteFile(files.back(), std::string(10 + i, char('a' + i)));
    }
    auto& status = ReadMd5InPassesOf(4);
    if (!showColumn) list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5, flvColCheckSumCRC32});
    readers_.open = false;
    for (const auto& f : files) list_.AddItem(f, false);
    list_.FinishAdding();
    ASSERT_TRUE(list_.ReaderStates()[flvReaderCheckSums].ReaderRunning);
    if (showColumn)
      list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5, flvColCheckSumCRC32});
    else
      RemoveFrom(files.size());  // removes nothing, restarts all the same
    readers_.open = true;
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_FALSE(status.empty());
    for (const auto& [current, count] : status) {
      EXPECT_EQ(count, 12);
      EXPECT_LE(current, count);
    }
    for (std::size_t i = 0; i < list_.Items().size(); ++i) {
      const std::string& path = list_.Items()[i].FullPath;
      SCOPED_TRACE(path);
      EXPECT_EQ(SumsOf(i)[0], GetFileHash(path, kHashMD5));
      EXPECT_EQ(SumsOf(i)[1], GetFileHash(path, kHashCRC32));
      // The restart drops the entry it stopped in; a column change drops none.
      if (showColumn) {
        EXPECT_EQ((readers_.sumReads[{path, kHashMD5}]), 1);
        EXPECT_EQ((readers_.sumReads[{path, kHashCRC32}]), 1);
      }
    }
  }
};

TEST_F(ChecksumFreshRun, ThreadedAfterAColumnShown) { Run(true); }
TEST_F(ChecksumFreshRun, ThreadedAfterARemoval) { Run(false); }

// What a run has left is counted once: entries appended while it goes on
// (a folder search adds before it finishes) join its later passes and its
// total, and entries whose sums came some other way are not waited for.
TEST_F(Reading, ChecksumRunTakesEntriesAppendedWhileItGoesOn) {
  test::TempDir dir;
  const auto make = [&](int i) {
    const std::string f = dir.file("a" + std::to_string(i) + (i % 4 ? "" : " big"));
    test::WriteFile(f, std::string(i % 4 ? 20 + i : 100000 + i, char('a' + i % 26)));
    return f;
  };
  auto& status = ReadMd5InPassesOf(3);
  for (int i = 0; i < 12; ++i) list_.AddItem(make(i), false);
  list_.FinishAdding();
  bool appended = false;
  ASSERT_TRUE(PumpUntilDone([&] {
    if (appended || status.empty() || status.back().first == 0) return;
    appended = true;
    for (int i = 12; i < 19; ++i) list_.AddItem(make(i), false);
    // Two waiting entries get their sums elsewhere.
    for (std::int32_t i : {10, 11}) {
      const std::int32_t slot = list_.SetInfo(i, TFileListViewCheckSumInfo());
      list_.EditInfoAt<TFileListViewCheckSumInfo>(slot)->at(0) = "given";
    }
  }));
  ASSERT_TRUE(appended);
  for (std::size_t i = 0; i < list_.Items().size(); ++i) {
    SCOPED_TRACE(list_.Items()[i].FullPath);
    EXPECT_EQ(SumsOf(i)[0], i == 10 || i == 11 ? "given" : GetFileHash(list_.Items()[i].FullPath, 5003));
  }
  EXPECT_EQ(status.back().second, status.back().first) << "the run's total ends where its count does";
  EXPECT_GE(status.back().second, 17);
}

// Switching the MD5 column on in a long list: the collect looks at a slice
// of the entries a turn of the loop (the turns queued here), the list not
// done meanwhile and no pass started; its passes are those a collect in
// one turn makes. The few small files lie far down the list, so the picking
// walks far too.
class ChecksumWalk : public Reading {
 protected:
  struct Run {
    std::vector<std::string> order;     // the files in the order read
    std::vector<std::int32_t> counts;   // the totals reported, each once
    std::size_t turnsBeforePass = 0;
  };
  void SetUp() override {
    Reading::SetUp();
    for (int i = 0; i < 40; ++i) {
      // MemoryFs: "sNNN" gives the size.
      const int size = i % 9 == 7 ? 10 + i : 200000 + i;
      files_.push_back(dir_.file("s" + std::to_string(size) + " f" + std::to_string(i)));
      test::WriteFile(files_.back(), std::string(5 + i, char('a' + i % 26)));
    }
  }
  // The control's later turns go to turns, for the test to run them.
  static void QueueTurns(TFileListReadingOut& control, std::deque<std::function<void()>>& turns) {
    control.Later = [&turns](std::function<void()> fn) { turns.push_back(std::move(fn)); };
  }
  // The files added to list, which reads checksums but shows no checksum
  // column yet.
  void AddFilesWithoutSums(TFileListModel& list) {
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadCheckSums, true);
    list.SetVisibleColumnsByTypes({flvColName});
    for (const auto& f : files_) list.AddItem(f, false);
    list.FinishAdding();
  }
  static void ShowMd5(TFileListModel& list) { list.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5}); }

  // The files added to list (no checksum column), then the MD5 column shown
  // and read in passes of 4, with turns queued when sliced.
  Run ReadMd5(TFileListModel& list, TFileListReadingOut& control, bool sliced,
              const std::function<void(std::size_t turn)>& beforeTurn = nullptr) {
    Run run;
    std::deque<std::function<void()>> turns;
    if (sliced) {
      QueueTurns(control, turns);
      control.CheckSumSliceEntries = 6;
    }
    control.CheckSumPassEntries = 4;
    control.OnReadingOutStatus = [&](std::int32_t, std::int32_t count,
                                     const TFileListViewReadingOutStatusInfoArray&) {
      if (run.counts.empty() || run.counts.back() != count) run.counts.push_back(count);
    };
    AddFilesWithoutSums(list);
    EXPECT_TRUE(IsReadingOutDone(list));
    {
      std::lock_guard<std::mutex> g(readers_.sumsMutex);
      readers_.order.clear();
    }
    ShowMd5(list);
    if (sliced) {
      EXPECT_FALSE(turns.empty());
      EXPECT_FALSE(IsReadingOutDone(list)) << "a walk under way is reading";
    }
    const auto deadline = std::chrono::steady_clock::now() + test::Budget(20);
    std::size_t turn = 0;
    while (!IsReadingOutDone(list) && std::chrono::steady_clock::now() < deadline) {
      if (!list.ReaderStates()[flvReaderCheckSums].ReaderRunning && run.order.empty() &&
          readers_.reads.load() == 0)
        run.turnsBeforePass = turn;
      if (!turns.empty()) {
        if (beforeTurn) beforeTurn(turn);
        auto fn = std::move(turns.front());
        turns.pop_front();
        ++turn;
        fn();
        continue;
      }
      wake_.WaitFor(std::chrono::milliseconds(20));
      control.Drain();
    }
    EXPECT_TRUE(IsReadingOutDone(list));
    std::lock_guard<std::mutex> g(readers_.sumsMutex);
    run.order = readers_.order;
    return run;
  }

  test::TempDir dir_;
  std::vector<std::string> files_;
};

TEST_F(ChecksumWalk, ThreadedALongListIsWalkedOverTurnsIntoTheSamePasses) {
  Run once;
  {
    TFileListModel list;
    test::FileListModelAccess::SetReaders(list, &readers_);
    test::FileListModelAccess::SetFileSystem(list, &fs_);
    TFileListReadingOut control(list, [this] { Wake(); });
    once = ReadMd5(list, control, false);
  }
  readers_.reads = 0;
  const Run sliced = ReadMd5(list_, *control_, true);
  // 40 entries counted 6 a turn, then the small ones looked for.
  EXPECT_GE(sliced.turnsBeforePass, 7u);
  EXPECT_EQ(once.turnsBeforePass, 0u);
  EXPECT_EQ(sliced.order, once.order);
  EXPECT_EQ(sliced.counts, once.counts);
  ASSERT_EQ(sliced.order.size(), files_.size());
  // Smallest files first.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NE(sliced.order[i].find("/s"), std::string::npos);
  EXPECT_LT(std::stoll(sliced.order[0].substr(sliced.order[0].rfind("/s") + 2)), 100000);
  EXPECT_GT(std::stoll(sliced.order[5].substr(sliced.order[5].rfind("/s") + 2)), 100000);
  for (std::size_t i = 0; i < list_.Items().size(); ++i)
    EXPECT_EQ(SumsOf(i)[0], GetFileHash(list_.Items()[i].FullPath, kHashMD5));
}

// Entries that move between two turns of the walk (a sort) start it over;
// entries appended join it. Every file is read once.
TEST_F(ChecksumWalk, ThreadedAWalkStartsOverWhenEntriesMoveBetweenTurns) {
  bool turned = false;
  const Run run = ReadMd5(list_, *control_, true, [&](std::size_t turn) {
    if (turn != 3 || turned) return;
    std::vector<std::int32_t> order(list_.Items().size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::int32_t>(order.size() - 1 - k);
    ASSERT_TRUE(list_.ReorderEntries(order));
    list_.AddItem(dir_.file("s5 late"), false);
    test::WriteFile(dir_.file("s5 late"), "late");
    turned = true;
  });
  ASSERT_TRUE(turned);
  std::map<std::string, int> reads;
  for (const auto& p : run.order) ++reads[p];
  EXPECT_EQ(reads.size(), files_.size() + 1);
  for (const auto& [path, n] : reads) EXPECT_EQ(n, 1) << path;
  for (std::size_t i = 0; i < list_.Items().size(); ++i)
    EXPECT_EQ(SumsOf(i)[0], GetFileHash(list_.Items()[i].FullPath, kHashMD5));
}

// The turn that ends a pass takes its values (and asks for their paint);
// the run's next pass is made and launched on a later turn.
TEST_F(ChecksumWalk, ThreadedARunsNextPassWaitsForALaterTurn) {
  std::deque<std::function<void()>> turns;
  QueueTurns(*control_, turns);
  control_->CheckSumPassEntries = 4;
  AddFilesWithoutSums(list_);
  ShowMd5(list_);
  const auto& sums = list_.ReaderStates()[flvReaderCheckSums];
  int waitedForATurn = 0;
  const auto deadline = std::chrono::steady_clock::now() + test::Budget(20);
  while (!IsReadingOutDone(list_) && std::chrono::steady_clock::now() < deadline) {
    if (!turns.empty()) {
      auto fn = std::move(turns.front());
      turns.pop_front();
      fn();
      continue;
    }
    const bool running = sums.ReaderRunning;
    wake_.WaitFor(std::chrono::milliseconds(20));
    control_->Drain();
    if (running && !sums.ReaderRunning && !IsReadingOutDone(list_)) {
      // Ended in that drain: nothing read until the turn comes.
      EXPECT_FALSE(turns.empty());
      ++waitedForATurn;
    }
  }
  ASSERT_TRUE(IsReadingOutDone(list_));
  EXPECT_EQ(waitedForATurn, 9) << "40 entries in passes of 4";
  for (std::size_t i = 0; i < list_.Items().size(); ++i)
    EXPECT_EQ(SumsOf(i)[0], GetFileHash(list_.Items()[i].FullPath, kHashMD5));
}

// The window closes with a turn of the walk still queued: the turn finds
// nothing to do.
TEST_F(ChecksumWalk, ThreadedATurnQueuedBeforeTheCloseDoesNothing) {
  std::deque<std::function<void()>> turns;
  QueueTurns(*control_, turns);
  control_->CheckSumSliceEntries = 6;
  AddFilesWithoutSums(list_);
  ShowMd5(list_);
  ASSERT_EQ(turns.size(), 1u);
  control_.reset();
  turns.front()();
  EXPECT_EQ(readers_.reads.load(), 0);
  EXPECT_EQ(list_.Entries().Infos<TFileListViewCheckSumInfo>().size(), 0u);
}

// A sort lets the loop turn while its records move, in the loop's own
// steps or aside: a hand-over that arrives then waits until they are in
// place, and is not lost. The turned-away Drain does not wake the loop
// again (it would spin through the move); the move's end does, once.
class HandOversDuringAMove : public Reading, public ::testing::WithParamInterface<bool> {};

TEST_P(HandOversDuringAMove, WaitForItsEndWithoutWakingTheLoopMeanwhile) {
  const bool aside = GetParam();
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  list_.SetVisibleColumnsByTypes({flvColName, flvColAudioAlbum});
  std::vector<std::string> paths;
  for (int i = 0; i < 70000; ++i) paths.push_back("/m/" + std::to_string(i) + ".mp3");
  for (const auto& p : paths) list_.AddItem(p, false);
  list_.FinishAdding();
  // Wait for a queued batch without applying it.
  ASSERT_TRUE(wake_.WaitFor(test::Budget(20)));
  std::vector<std::int32_t> order(list_.Items().size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::int32_t>(order.size() - 1 - k);
  int steps = 0;
  std::size_t doneDuringMove = 0;
  const int wakesBefore = wake_.GuiWakes();
  int wakesDuringMove = 0;
  const auto turn = [&](std::size_t) {
    ++steps;
    EXPECT_TRUE(list_.Entries().Moving());
    control_->Drain();
    for (const auto& a : list_.Entries().Infos<TFileListViewAudioInfo>()) doneDuringMove += a.Done;
    wakesDuringMove = wake_.GuiWakes() - wakesBefore;
  };
  if (aside) {
    std::vector<std::int32_t> newPosition;
    ASSERT_TRUE(list_.BeginEntriesMove(order, newPosition));
    // The loop's turns while another thread moves the records.
    std::atomic<bool> moved{false};
    std::thread mover([&] {
      list_.MoveEntries(order, newPosition);
      moved = true;
    });
    do turn(0);
    while (!moved.load());
    mover.join();
    list_.EndEntriesMove();
  } else {
    ASSERT_TRUE(list_.ReorderEntries(order, turn));
  }
  EXPECT_FALSE(list_.Entries().Moving());
  EXPECT_GT(steps, 0);
  EXPECT_EQ(wakesDuringMove, 0) << "a Drain during the move woke the loop";
  EXPECT_EQ(wake_.GuiWakes(), wakesBefore + 1) << "the move's end did not wake the turned-away Drain once";
  EXPECT_EQ(doneDuringMove, 0u) << "a hand-over was applied while the records moved";
  ASSERT_TRUE(PumpUntilDone());
  for (std::size_t i = 0; i < list_.Items().size(); i += 997) {
    SCOPED_TRACE(list_.Items()[i].FullPath);
    EXPECT_EQ(AudioOf(i).Album, "album " + list_.Items()[i].FullPath);
  }
  EXPECT_EQ(list_.Items()[0].FullPath, paths.back());
}

INSTANTIATE_TEST_SUITE_P(Reading, HandOversDuringAMove, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Aside" : "InTheLoopsSteps"; });

// A save turns the loop between measuring its columns and writing them;
// held, the hand-overs of those turns change nothing it writes.
TEST_F(Reading, ThreadedHandOversWaitWhileTheListIsWrittenOut) {
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  list_.SetVisibleColumnsByTypes({flvColAudioAlbum, flvColName});
  list_.MutableOptions().ExportColumns = {{flvColAudioAlbum, 0}, {flvColName, 0}};
  for (int i = 0; i < 70000; ++i) list_.AddItem("/m/" + std::to_string(i) + ".mp3", false);
  list_.FinishAdding();
  ASSERT_TRUE(wake_.WaitFor(test::Budget(20)));
  TReadingHold hold = control_->HoldHandOvers();
  std::string still, written;
  ASSERT_TRUE(ExportTXT(list_, still));
  int turns = 0;
  ASSERT_TRUE(ExportTXT(list_, written, [&](std::int64_t, std::int64_t) {
    ++turns;
    control_->Drain();
    return true;
  }));
  EXPECT_GT(turns, 2);
  EXPECT_TRUE(test::SameLines(written, still)) << "a hand-over changed the list while it was written out";
  hold.Release();
  ASSERT_TRUE(PumpUntilDone());
  for (std::size_t i = 0; i < list_.Items().size(); i += 997) {
    SCOPED_TRACE(list_.Items()[i].FullPath);
    EXPECT_EQ(AudioOf(i).Album, "album " + list_.Items()[i].FullPath);
  }
}

// Holds nest: a save and a copy each keep one, and the first to end must
// not let the hand-overs land under the other. A moved-from hold holds
// nothing and releases nothing.
TEST_F(Reading, ThreadedHoldsNestAndMove) {
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadAudio, true);
  list_.SetVisibleColumnsByTypes({flvColAudioAlbum, flvColName});
  TReadingHold first = control_->HoldHandOvers(), second = control_->HoldHandOvers(), moved;
  Add({"/m/a.mp3"});
  ASSERT_TRUE(wake_.WaitFor(test::Budget(20)));
  const struct {
    const char* Step;
    std::function<void()> Act;
    bool Landed;
  } steps[] = {
      {"nothing released", [] {}, false},
      {"the first moved on", [&] { moved = std::move(first); }, false},
      {"the moved-from released", [&] { first.Release(); }, false},
      {"the second released", [&] { second.Release(); }, false},
      {"the second released again", [&] { second.Release(); }, false},
      {"the last released", [&] { moved = TReadingHold(); }, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Step);
    step.Act();
    if (step.Landed) {
      ASSERT_TRUE(PumpUntilDone());
    }
    control_->Drain();
    EXPECT_EQ(AudioOf(0).Album, step.Landed ? "album /m/a.mp3" : "");
  }
}

TEST_F(Reading, ThreadedRequestsDuringAPassOfUnreadableFilesEnd) {
  // A folder and a missing file never get checksums; a request during the
  // pass must still lead to an end, not to one pass after another.
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadCheckSums, true);
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadText, true);
  list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5});
  readers_.open = false;
  Add({"/nowhere/", "/nowhere/missing-gate.bin"});
  Add({"/nowhere/other.bin"});
  readers_.open = true;
  ASSERT_TRUE(PumpUntilDone());
  EXPECT_GE(readingDone_, 1);
}

TEST_F(Reading, FoldersAndColumnsSwitchTheReadingOn) {
  list_.SetReadOut(flvReadFolder, false);
  fs_.statsFail = true;
  Add({"/f/"});
  EXPECT_EQ(list_.Items()[0].FolderInfoIndex(), -2);
  list_.SetReadOut(flvReadFolder, true);
  EXPECT_EQ(list_.Items()[0].FolderInfoIndex(), -2);  // kept, tried again
  fs_.statsFail = false;
  list_.SetReadOut(flvReadFolder, true);
  ASSERT_EQ(list_.Items()[0].FolderInfoIndex(), 0);
  EXPECT_EQ(list_.Items()[0].Size, 777);

  list_.MutableOptions().UseThreads = false;
  list_.SetVisibleColumnsByTypes({flvColName, flvColCombinedDuration});
  control_->UpdateReadOutFromColumns();
  EXPECT_TRUE(list_.ReadOut(flvReadAudio));
  EXPECT_TRUE(list_.ReadOut(flvReadVideo));
  EXPECT_FALSE(list_.ReadOut(flvReadImage));
  EXPECT_FALSE(list_.ReadOut(flvReadFolder));
  control_->ReadOutRemembered = flvReadImage;
  list_.SetVisibleColumnsByTypes({flvColName});
  control_->UpdateReadOutFromColumns();
  EXPECT_TRUE(list_.ReadOut(flvReadImage));
  EXPECT_FALSE(list_.ReadOut(flvReadAudio));
}

TEST_F(Reading, ThreadedDestroyDuringTheHashOfAHugeFileReturnsSoon) {
  test::TempDir dir;
  const std::string sparse = dir.file("sparse");
  test::WriteFile(sparse, "x");
  ASSERT_EQ(::truncate(sparse.c_str(), std::int64_t(2) << 30), 0);
  test::FileListModelAccess::SetReadOutSwitch(list_, flvReadCheckSums, true);
  list_.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5, flvColCheckSumSHA2_512});
  test::FileListModelAccess::SetFileSystem(list_, nullptr);  // the real size
  // The bytes this process has read (rchar counts sparse holes too): the
  // destroy ends the hash long before its 2 GiB, whatever the machine's pace.
  const auto bytesRead = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t n = -1;
    while (io >> key >> n)
      if (key == "rchar:") return n;
    return std::int64_t(-1);
  };
  const std::int64_t before = bytesRead();
  QB_REQUIRE_CAPABILITY(before >= 0, "/proc/self/io");
  Add({sparse});
  ASSERT_TRUE(list_.ReaderStates()[flvReaderCheckSums].ReaderRunning);
  ASSERT_TRUE(test::WaitUntil([&] { return bytesRead() - before > (std::int64_t(1) << 20); }, 60))
      << "the hash did not start";
  control_.reset();
  EXPECT_LT(bytesRead() - before, std::int64_t(1) << 30);
}

// Every category over a generated tree (media, audio, documents, text):
// the values the threads deliver equal those read without threads.
TEST(ReadingTree, ThreadedResultsEqualSynchronousOnes) {
  for (const char* tool : {"ffmpeg", "convert", "cwebp", "icotool", "lame", "flac", "oggenc", "opusenc", "pandoc"}) QB_REQUIRE_TOOL(tool);
  QB_REQUIRE_PYTHON_MODULE(python, "mutagen");  // the audio script tags through it
  test::TempDir dir;
  const std::string tree = dir.file("tree");
  for (const char* script : {"make_media_corpus.sh", "make_audio_corpus.sh", "make_document_corpus.sh"}) {
    int status = 0;
    const std::string sub = tree + "/" + script;
    const std::string log = test::RunCommand(std::string(QB_SOURCE_DIR "/tests/metadata/corpus/") + script +
                                                 " " + test::ShellQuote(sub) + " " + python + " 2>&1",
                                             &status);
    ASSERT_EQ(status, 0) << script << log;
  }
  test::WriteFile(tree + "/notes.txt", "one\ntwo\nthree\n");
  test::WriteFile(tree + "/big.bin", std::string(300000, 'z'));

  auto readAll = [&](bool threads) {
    TFileListModel list;
    list.MutableOptions().UseThreads = threads;
    list.MutableOptions().ShowFileSearchProgressDialog = false;
    std::mutex m;
    std::condition_variable cv;
    bool woken = false;
    TFileListReadingOut control(list, [&] {
      std::lock_guard<std::mutex> g(m);
      woken = true;
      cv.notify_one();
    });
    list.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5, flvColCheckSumCRC32, flvColCheckSumCRC32B,
                                   flvColCheckSumSHA1, flvColCheckSumSHA2_256, flvColCheckSumSHA2_512});
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadText, true);
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadImage, true);
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadAudio, true);
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadVideo, true);
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadDocument, true);
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadAttributes, true);
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadVolume, true);
    test::FileListModelAccess::SetReadOutSwitch(list, flvReadCheckSums, true);
    list.AddItem(tree, true);
    const auto deadline = std::chrono::steady_clock::now() + test::Budget(120);
    while (!IsReadingOutDone(list) && std::chrono::steady_clock::now() < deadline) {
      {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, std::chrono::milliseconds(20), [&] { return woken; });
        woken = false;
      }
      control.Drain();
    }
    EXPECT_TRUE(IsReadingOutDone(list));
    std::map<std::string, std::vector<std::string>> rows;
    TFileListCellTexts cells(list);
    for (std::int32_t i = 0; i < list.GetItemCount(); ++i) {
      auto& row = rows[list.Items()[static_cast<std::size_t>(i)].FullPath];
      for (TFileListViewColumnType t : kFileListViewColumnRegistrationOrder) row.push_back(cells.CellText(i, t));
    }
    return rows;
  };
  const auto withThreads = readAll(true);
  const auto without = readAll(false);
  ASSERT_GE(withThreads.size(), 40u);
  ASSERT_EQ(withThreads.size(), without.size());
  for (const auto& [path, row] : without) {
    ASSERT_TRUE(withThreads.count(path)) << path;
    EXPECT_EQ(withThreads.at(path), row) << path;
  }
}

}  // namespace
}  // namespace qb
