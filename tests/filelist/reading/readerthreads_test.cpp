// The reader threads: hand-over cadence, the end of a pass, epoch and
// removal rules, a throwing reader, destruction during a pass, and eight
// categories at once against one at a time. Tests named Threaded run under
// the tsan preset.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/fsanswer.h"
#include "core/mounttable.h"
#include "filelist/filelistmodel.h"
#include "filelist/reading/filelistreaderthreads.h"
#include "filelist/reading/filelistreading.h"
#include "metadata/hash/filehash.h"
#include "tests/support/file_items.h"
#include "tests/support/held_read.h"
#include "tests/support/reading_port.h"
#include "tests/support/filelist_access.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Values that follow from the path alone, so any thread order gives the
// same arrays. A path holding "throw" throws; "gate" waits for Open;
// "hang" waits in the kernel on held until the test releases it.
class FakeReaders : public TFileListViewReaders {
 public:
  std::atomic<bool> gateOpen{true};
  std::atomic<int> reads{0};
  test::HeldRead* held = nullptr;
  void Gate(const std::string& p) {
    ++reads;
    if (p.find("throw") != std::string::npos) throw std::runtime_error("bad file");
    if (held && p.find("hang") != std::string::npos) held->Wait();
    if (p.find("gate") != std::string::npos)
      while (!gateOpen.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (p.find("slow") != std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void ReadText(const std::string& p, TFileListViewTextInfo& s) override {
    Gate(p);
    s.Lines = static_cast<int>(p.size());
    s.FirstChars = p;
  }
  void ReadAudio(const std::string& p, TFileListViewAudioInfo& s) override {
    Gate(p);
    s.Album = "album " + p;
    s.SampleRate = 44100;
  }
  void ReadImage(const std::string& p, TFileListViewImageInfo& s) override {
    Gate(p);
    s.Width = static_cast<int>(p.size()) * 2;
  }
  void ReadVideo(const std::string& p, TFileListViewVideoInfo& s) override {
    Gate(p);
    s.Height = static_cast<int>(p.size()) * 3;
  }
  void ReadDocument(const std::string& p, TFileListViewDocumentInfo& s) override {
    Gate(p);
    s.Author = "by " + p;
  }
  void ReadAttributes(const std::string& p, TFileListViewAttributeInfo& s) override {
    Gate(p);
    s.Link = "->" + p;
  }
  void ReadVolume(const std::string& p, TFileListViewVolumeInfo& s) override {
    Gate(p);
    s.VolumeName = "vol " + p;
  }
  std::vector<std::string> ReadCheckSums(const std::string& p, const std::vector<std::int32_t>& codes) override {
    Gate(p);
    return TFileListViewReaders::ReadCheckSums(p, codes);
  }
};

// The test thread acts as the GUI thread: wake signals, Pump drains.
struct GuiPump {
  test::WakeFlag wake;
  void Wake() { wake.Wake(); }
  // wokenOnly: drains only after a wake, as the program's event loop does.
  template <typename Pred>
  bool PumpUntil(TFileListReaderThreads& t, Pred done, bool wokenOnly = false) {
    auto deadline = std::chrono::steady_clock::now() + test::Budget(20);
    while (!done()) {
      if (wake.WaitFor(std::chrono::milliseconds(20)) || !wokenOnly) t.Drain();
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
  }
  void HoldNextWake() { EXPECT_TRUE(wake.HoldNextWake()); }
};

// A list of n entries with a slot in every category; entry i has slot i.
void Fill(TFileListModel& list, int n, const std::string& prefix) {
  for (int i = 0; i < n; ++i) {
    const std::int32_t e =
        test::FileListModelAccess::AppendEntry(list, test::Entry(prefix + std::to_string(i)));
    list.SetInfo(e, TFileListViewTextInfo());
    list.SetInfo(e, TFileListViewAudioInfo());
    list.SetInfo(e, TFileListViewImageInfo());
    list.SetInfo(e, TFileListViewVideoInfo());
    list.SetInfo(e, TFileListViewDocumentInfo());
    list.SetInfo(e, TFileListViewAttributeInfo());
    list.SetInfo(e, TFileListViewVolumeInfo());
    list.SetInfo(e, TFileListViewCheckSumInfo());
  }
}

TReaderPass PassOver(const TFileListModel& list, TFileListViewReaderCategory c) {
  TReaderPass pass;
  pass.Category = c;
  pass.Epoch = list.Entries().Epoch();
  for (std::size_t i = 0; i < list.Items().size(); ++i) {
    TReaderWorkEntry e;
    e.Path = list.Items()[i].FullPath;
    e.Slot = static_cast<std::int32_t>(i);
    pass.WorkList.push_back(std::move(e));
  }
  return pass;
}

// Every call advances 1501 ms, so every tested moment is past the interval.
std::function<std::int64_t()> SteppingClock() {
  auto t = std::make_shared<std::atomic<std::int64_t>>(0);
  return [t] { return *t += 1501; };
}

TEST(ReaderThreadsTest, HandOverCadence) {
  test::TempDir dir;
  const std::string file = dir.path() + "/abc";
  std::ofstream(file) << "abc";
  struct Case {
    TFileListViewReaderCategory category;
    int entries;
    bool steppingClock;
    std::vector<int> handOvers;  // Current of each value batch, in order
  };
  const Case cases[] = {
      {flvReaderAudio, 1, true, {0}},           // no hand-over inside, one after
      {flvReaderAudio, 6, true, {1, 3, 5}},     // odd entries only
      {flvReaderAudio, 7, true, {1, 3, 5, 6}},  // the rest after the loop
      {flvReaderText, 6, false, {5}},           // clock standing still: once at the end
      {flvReaderCheckSums, 3, true, {0, 1, 2}},  // every entry
      {flvReaderCheckSums, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "category " << c.category << ", " << c.entries);
    FakeReaders readers;
    TReaderPass pass;
    pass.Category = c.category;
    for (int i = 0; i < c.entries; ++i) {
      TReaderWorkEntry e;
      e.Path = c.category == flvReaderCheckSums ? file : "file" + std::to_string(i);
      e.Slot = i;
      e.CheckSumMask = 1;  // MD5
      pass.WorkList.push_back(e);
    }
    std::vector<TReaderBatch> got;
    auto clock = c.steppingClock ? SteppingClock() : std::function<std::int64_t()>([] {
      return std::int64_t{0};
    });
    TFileListReaderThreads::RunPass(pass, readers, clock,
                                    [&](TReaderBatch&& b) { got.push_back(std::move(b)); });
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got.back().Finished);
    std::vector<int> currents;
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
      EXPECT_FALSE(got[i].Finished);
      currents.push_back(got[i].Current);
    }
    EXPECT_EQ(currents, c.handOvers);
  }
}

TEST(ReaderThreadsTest, CheckSumsComputeOnlyRequestedAndCarryKnown) {
  test::TempDir dir;
  const std::string file = dir.path() + "/abc";
  std::ofstream(file) << "abc";
  FakeReaders readers;
  TReaderPass pass;
  pass.Category = flvReaderCheckSums;
  TReaderWorkEntry e;
  e.Path = file;
  e.Slot = 0;
  e.CheckSumMask = 1u << 0 | 1u << 5;  // MD5, SHA256
  TFileListViewCheckSumInfo known;
  known[3] = "KNOWN";
  e.KnownSums = std::make_shared<const TFileListViewCheckSumInfo>(known);
  pass.WorkList.push_back(e);
  TReaderWorkEntry missing = e;
  missing.Path = dir.path() + "/none";
  missing.Slot = 1;
  pass.WorkList.push_back(missing);
  std::vector<TReaderBatch> got;
  TFileListReaderThreads::RunPass(pass, readers, SteppingClock(),
                                  [&](TReaderBatch&& b) { got.push_back(std::move(b)); });
  std::vector<std::pair<std::int32_t, TFileListViewCheckSumInfo>> sums;
  for (auto& b : got)
    for (auto& s : b.CheckSums) sums.push_back(s);
  ASSERT_EQ(sums.size(), 2u);
  EXPECT_EQ(sums[0].second[0], "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(sums[0].second[5], "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  EXPECT_EQ(sums[0].second[3], "KNOWN");
  EXPECT_EQ(sums[0].second[1], "");
  EXPECT_EQ(sums[1].second[0], "");  // missing file: empty, as GetFileHash
  EXPECT_EQ(sums[1].second[3], "KNOWN");
}

TEST(ReaderThreadsTest, ThreadedThrowingReaderLeavesDefaultsAndPassGoesOn) {
  TFileListModel list;
  FakeReaders readers;
  GuiPump pump;
  Fill(list, 4, "f");
  list.ChangeEntry(1, [](TFileListViewItem& it) { it.FullPath = "throw"; });
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  ASSERT_TRUE(threads.Start(PassOver(list, flvReaderDocument)));
  ASSERT_TRUE(pump.PumpUntil(
      threads, [&] { return !list.ReaderStates()[flvReaderDocument].ReaderRunning; }));
  const auto& documents = list.Entries().Infos<TFileListViewDocumentInfo>();
  EXPECT_EQ(documents[0].Author, "by f0");
  EXPECT_EQ(documents[1].Author, "");
  EXPECT_TRUE(documents[1].Done);  // read once; not retried forever
  EXPECT_EQ(documents[3].Author, "by f3");
}

TEST(ReaderThreadsTest, ThreadedSecondStartOfARunningCategoryRefused) {
  TFileListModel list;
  FakeReaders readers;
  readers.gateOpen = false;
  GuiPump pump;
  Fill(list, 2, "gate");
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  int finished = 0;
  threads.OnFinished = [&](TFileListViewReaderCategory) { ++finished; };
  ASSERT_TRUE(threads.Start(PassOver(list, flvReaderText)));
  EXPECT_FALSE(threads.Start(PassOver(list, flvReaderText)));
  EXPECT_TRUE(threads.Start(PassOver(list, flvReaderImage)));
  readers.gateOpen = true;
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return finished == 2; }));
  EXPECT_FALSE(threads.Running(flvReaderText));
  EXPECT_EQ(list.Entries().Infos<TFileListViewTextInfo>()[1].FirstChars, "gate1");
}

// Remove all while a pass reads, then add new entries before its next
// hand-over: the new slots never get the old files' values, and the
// category stays running until the old pass has finished.
TEST(ReaderThreadsTest, ThreadedRemoveAllThenReAddDropsStaleResults) {
  TFileListModel list;
  FakeReaders readers;
  readers.gateOpen = false;
  GuiPump pump;
  Fill(list, 3, "gate-old");
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  bool finished = false;
  threads.OnFinished = [&](TFileListViewReaderCategory) { finished = true; };
  ASSERT_TRUE(threads.Start(PassOver(list, flvReaderAudio)));
  list.EmptyList();
  EXPECT_TRUE(list.ReaderStates()[flvReaderAudio].ReaderRunning);
  Fill(list, 3, "new");
  readers.gateOpen = true;
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return finished; }));
  EXPECT_FALSE(list.ReaderStates()[flvReaderAudio].ReaderRunning);
  for (const auto& s : list.Entries().Infos<TFileListViewAudioInfo>()) {
    EXPECT_FALSE(s.Done);
    EXPECT_EQ(s.Album, "");
  }
}

// A removal during a pass: the next hand-over still delivers, then the pass
// stops; values for slots past the shortened array are dropped.
TEST(ReaderThreadsTest, ThreadedRestartAndSlotsPastTheArray) {
  TFileListModel list;
  FakeReaders readers;
  GuiPump pump;
  // The pass covers 400 slots, but only the first ten entries have a
  // volume record, as if the others' had been cut off.
  for (int i = 0; i < 400; ++i) {
    const std::int32_t e =
        test::FileListModelAccess::AppendEntry(list, test::Entry("slow" + std::to_string(i)));
    if (i < 10) list.SetInfo(e, TFileListViewVolumeInfo());
  }
  auto pass = PassOver(list, flvReaderVolume);
  list.MutableReaderState(flvReaderVolume).ReaderRestart = true;
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); }, SteppingClock());
  bool finished = false;
  threads.OnFinished = [&](TFileListViewReaderCategory) { finished = true; };
  ASSERT_TRUE(threads.Start(pass));
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return finished; }));
  const auto& volumes = list.Entries().Infos<TFileListViewVolumeInfo>();
  EXPECT_EQ(volumes.size(), 10u);
  EXPECT_TRUE(volumes[0].Done);
  EXPECT_EQ(volumes[0].VolumeName, "vol slow0");
  EXPECT_LT(readers.reads.load(), 400);  // cancelled after the first hand-over
}

TEST(ReaderThreadsTest, ThreadedDestroyDuringPassCancelsAndJoins) {
  TFileListModel list;
  FakeReaders readers;
  Fill(list, 5000, "slow");  // 5 s per category if read to the end
  std::atomic<int> wakes{0};
  auto start = std::chrono::steady_clock::now();
  {
    TFileListReaderThreads threads(list, readers, [&] { ++wakes; }, SteppingClock());
    for (int c = 0; c < kFileListViewReaderCategoryCount; ++c)
      if (c != flvReaderCheckSums) {
        ASSERT_TRUE(threads.Start(PassOver(list, static_cast<TFileListViewReaderCategory>(c))));
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::Budget(3));
  // A worker the close left behind (a machine too busy to let it end in
  // time) still reads with these readers.
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(60000));
  EXPECT_LT(readers.reads.load(), 7 * 5000);
}

// A file that never ends (stat says 0 bytes, reading yields about 256 GiB)
// under the real readers: closing the window (destroying the launcher) during
// the pass returns within seconds, not after the file.
TEST(ReaderThreadsTest, ThreadedEndlessFileDoesNotHoldTheClose) {
  const std::string endless = "/proc/self/pagemap";
  QB_REQUIRE_CAPABILITY(::access(endless.c_str(), R_OK) == 0, "a readable /proc/self/pagemap");
  TFileListModel list;
  Fill(list, 200, endless + "#");
  test::FileListModelAccess::ChangeEachEntry(
      list, [&](TFileListViewItem& item) { item.FullPath = endless; });
  TFileListViewReaders readers;
  const auto start = std::chrono::steady_clock::now();
  auto closed = start;
  {
    TFileListReaderThreads threads(list, readers, [] {});
    for (TFileListViewReaderCategory c : {flvReaderText, flvReaderCheckSums, flvReaderDocument, flvReaderAudio}) {
      TReaderPass pass = PassOver(list, c);
      for (TReaderWorkEntry& e : pass.WorkList) e.CheckSumMask = 0xFF;
      ASSERT_TRUE(threads.Start(std::move(pass)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    closed = std::chrono::steady_clock::now();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - closed, test::Budget(10));
}

// Text and checksums read from a device that holds every read.
class HeldReaders : public TFileListViewReaders {
 public:
  explicit HeldReaders(test::HeldRead& held) : held_(held) {}
  void ReadText(const std::string&, TFileListViewTextInfo& s) override {
    held_.Wait();
    s.Lines = 1;
  }
  std::vector<std::string> ReadCheckSums(const std::string&, const std::vector<std::int32_t>& codes) override {
    held_.Wait();
    return std::vector<std::string>(codes.size(), "SUM");
  }

 private:
  test::HeldRead& held_;
};

// A reader held in the kernel (not in a loop that sees the cancel): the
// close returns after its bounded wait, leaves the worker behind, and
// nothing that worker does after its read reaches the list or the wake.
TEST(ReaderThreadsTest, ThreadedReadHeldInTheKernelDoesNotHoldTheClose) {
  test::HeldRead held;
  ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
  HeldReaders readers(held);
  TFileListModel list;
  Fill(list, 3, "held");
  auto wakes = std::make_shared<std::atomic<int>>(0);
  auto threads = std::make_unique<TFileListReaderThreads>(list, readers, [wakes] { ++*wakes; });
  // No entry's device is known: both categories read, and both are held.
  threads->Mounts = [] { return TMountTable(); };
  ASSERT_TRUE(threads->Start(PassOver(list, flvReaderText)));
  TReaderPass sums = PassOver(list, flvReaderCheckSums);
  for (TReaderWorkEntry& e : sums.WorkList) e.CheckSumMask = 0xFF;
  ASSERT_TRUE(threads->Start(std::move(sums)));
  ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == 2; }, 20));
  const int wakesBefore = wakes->load();
  // The close runs beside the test: should it wait for the read, the
  // device is released so that the test ends red instead of hanging.
  const auto start = std::chrono::steady_clock::now();
  auto closing = std::async(std::launch::async, [&] { threads.reset(); });
  const bool closed = closing.wait_for(test::Budget(5)) == std::future_status::ready;
  const auto took = std::chrono::steady_clock::now() - start;
  if (!closed) held.Release();
  closing.wait();
  ASSERT_TRUE(closed) << "the close waited for a read held in the kernel";
  EXPECT_LT(took, test::Budget(5));
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 2u);
  held.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(20000));
  EXPECT_EQ(held.released.load(), 2);
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  EXPECT_EQ(wakes->load(), wakesBefore);
  EXPECT_FALSE(list.Entries().Infos<TFileListViewTextInfo>()[0].Done);
  EXPECT_EQ(list.Entries().Infos<TFileListViewCheckSumInfo>()[0][0], "");
}

// Eight categories at once equal one category at a time.
TEST(ReaderThreadsTest, EightThreadsEqualOneAtATime) {
  test::TempDir dir;
  auto run = [&](bool together) {
    auto list = std::make_unique<TFileListModel>();
    FakeReaders readers;
    GuiPump pump;
    Fill(*list, 120, dir.path() + "/f");
    for (int i = 0; i < 120; ++i) std::ofstream(list->Items()[static_cast<std::size_t>(i)].FullPath) << "content " << i;
    TFileListReaderThreads threads(*list, readers, [&] { pump.Wake(); }, SteppingClock());
    int finished = 0;
    threads.OnFinished = [&](TFileListViewReaderCategory) { ++finished; };
    for (int c = 0; c < kFileListViewReaderCategoryCount; ++c) {
      auto pass = PassOver(*list, static_cast<TFileListViewReaderCategory>(c));
      for (auto& e : pass.WorkList) e.CheckSumMask = 0xFF;
      EXPECT_TRUE(threads.Start(std::move(pass)));
      if (!together) {
        EXPECT_TRUE(pump.PumpUntil(threads, [&] { return finished == c + 1; }));
      }
    }
    EXPECT_TRUE(pump.PumpUntil(threads, [&] { return finished == 8; }));
    return list;
  };
  auto one = run(false);
  auto eight = run(true);
  for (std::size_t i = 0; i < 120; ++i) {
    SCOPED_TRACE(i);
    const TFileListEntries& e8 = eight->Entries();
    const TFileListEntries& e1 = one->Entries();
    EXPECT_TRUE(e8.Infos<TFileListViewTextInfo>()[i].Done);
    EXPECT_EQ(e8.Infos<TFileListViewTextInfo>()[i].FirstChars, e1.Infos<TFileListViewTextInfo>()[i].FirstChars);
    EXPECT_EQ(e8.Infos<TFileListViewAudioInfo>()[i].Album, e1.Infos<TFileListViewAudioInfo>()[i].Album);
    EXPECT_EQ(e8.Infos<TFileListViewImageInfo>()[i].Width, e1.Infos<TFileListViewImageInfo>()[i].Width);
    EXPECT_EQ(e8.Infos<TFileListViewVideoInfo>()[i].Height, e1.Infos<TFileListViewVideoInfo>()[i].Height);
    EXPECT_EQ(e8.Infos<TFileListViewDocumentInfo>()[i].Author, e1.Infos<TFileListViewDocumentInfo>()[i].Author);
    EXPECT_EQ(e8.Infos<TFileListViewAttributeInfo>()[i].Link, e1.Infos<TFileListViewAttributeInfo>()[i].Link);
    EXPECT_EQ(e8.Infos<TFileListViewVolumeInfo>()[i].VolumeName, e1.Infos<TFileListViewVolumeInfo>()[i].VolumeName);
    EXPECT_EQ(e8.Infos<TFileListViewCheckSumInfo>()[i], e1.Infos<TFileListViewCheckSumInfo>()[i]);
    EXPECT_EQ(e8.Infos<TFileListViewCheckSumInfo>()[i][0].size(), 32u);
  }
}

// Mounts for the tests: every path on device 1, a path that leads under
// one of the given points (links followed) on its own device (2, 3, ...).
std::function<TMountTable()> MountsWith(const std::vector<std::string>& points) {
  return [points] {
    TMountTable t;
    t.Add("/", 1);
    for (std::size_t i = 0; i < points.size(); ++i) t.Add(ResolveLocalLinks(points[i]), 2 + i);
    return t;
  };
}

// The stall watch on a clock that moves only when the test moves it, so that
// no worker counts as stuck because the machine is slow; wakes come often.
struct StallClock {
  std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(0);
  void Install(TFileListReaderThreads& threads) {
    threads.StallWatch.ClockMs = [n = now] { return n->load(); };
    threads.StallWatch.IntervalMs = 10;
  }
  void PassBound(TFileListReaderThreads& threads, GuiPump& pump) {
    EXPECT_TRUE(test::PassStallBound(threads, pump.wake, *now, threads.StallBoundMs()));
  }
};

// What FakeReaders gave the entry with slot i, as text ("" for the
// defaults); done: the slot counts as read (checksums have no such mark).
std::string ValueOf(const TFileListModel& list, TFileListViewReaderCategory c, std::size_t i, bool& done) {
  const TFileListEntries& e = list.Entries();
  auto number = [](int v) { return v != 0 ? std::to_string(v) : std::string(); };
  auto take = [&](const auto& slot, std::string value) {
    done = slot.Done;
    return value;
  };
  switch (c) {
    case flvReaderText: return take(e.Infos<TFileListViewTextInfo>()[i], e.Infos<TFileListViewTextInfo>()[i].FirstChars);
    case flvReaderAudio: return take(e.Infos<TFileListViewAudioInfo>()[i], e.Infos<TFileListViewAudioInfo>()[i].Album);
    case flvReaderImage:
      return take(e.Infos<TFileListViewImageInfo>()[i], number(e.Infos<TFileListViewImageInfo>()[i].Width));
    case flvReaderVideo:
      return take(e.Infos<TFileListViewVideoInfo>()[i], number(e.Infos<TFileListViewVideoInfo>()[i].Height));
    case flvReaderDocument:
      return take(e.Infos<TFileListViewDocumentInfo>()[i], e.Infos<TFileListViewDocumentInfo>()[i].Author);
    case flvReaderAttributes:
      return take(e.Infos<TFileListViewAttributeInfo>()[i], e.Infos<TFileListViewAttributeInfo>()[i].Link);
    case flvReaderVolume:
      return take(e.Infos<TFileListViewVolumeInfo>()[i], e.Infos<TFileListViewVolumeInfo>()[i].VolumeName);
    case flvReaderCheckSums: done = true; return e.Infos<TFileListViewCheckSumInfo>()[i][0];
  }
  return {};
}

// In every category: a read that never returns (held in the kernel, blind
// to the cancel) holds its entry only. Past the stall bound its worker is
// left behind, the entry gets the value of a file that cannot be read, the
// files after it are read on a fresh thread, with no hand-over needed to
// wake the GUI thread; a new pass starts while the worker still waits, and
// what it reads when its read comes back at last reaches nothing.
TEST(ReaderThreadsTest, ThreadedReadThatNeverReturnsIsLeftBehindAndThePassGoesOn) {
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  test::TempDir dir;
  for (int ci = 0; ci < kFileListViewReaderCategoryCount; ++ci) {
    const auto c = static_cast<TFileListViewReaderCategory>(ci);
    SCOPED_TRACE(testing::Message() << "category " << ci);
    test::HeldRead held;
    ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
    FakeReaders readers;
    readers.held = &held;
    TFileListModel list;
    GuiPump pump;
    Fill(list, 5, dir.path() + "/f");
    list.ChangeEntry(1, [&](TFileListViewItem& it) { it.FullPath = dir.path() + "/hang"; });
    for (const TFileListViewItem& it : list.Items()) std::ofstream(it.FullPath) << "content of " << it.FullPath;
    auto running = [&] { return list.ReaderStates()[c].ReaderRunning; };
    StallClock clock;
    TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
    clock.Install(threads);
    threads.Mounts = MountsWith({dir.path() + "/hang"});
    TReaderPass pass = PassOver(list, c);
    for (TReaderWorkEntry& e : pass.WorkList) e.CheckSumMask = 1;  // MD5
    ASSERT_TRUE(threads.Start(pass));
    ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == 1; }, 20));
    clock.PassBound(threads, pump);
    ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !running(); }, true));
    EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
    for (std::size_t i = 0; i < 5; ++i) {
      bool done = false;
      const std::string value = ValueOf(list, c, i, done);
      // The entry left behind stays unread: no value, not even a default.
      EXPECT_EQ(done, i != 1 || c == flvReaderCheckSums) << i;
      EXPECT_EQ(value.empty(), i == 1) << i << ": " << value;
    }

    TReaderPass again = PassOver(list, c);
    again.WorkList.erase(again.WorkList.begin() + 1);
    for (TReaderWorkEntry& e : again.WorkList) e.CheckSumMask = 1;
    ASSERT_TRUE(threads.Start(again));
    ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !running(); }));
    EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);

    held.Release();
    EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
    threads.Drain();
    bool done = false;
    EXPECT_EQ(ValueOf(list, c, 1, done), "");
  }
}

// Workers left behind are bounded in the process: past kMaxStuckReaders a
// stalled category waits, its status says so, and it goes on once one of
// the held reads has returned. Each stall is passed while another thread
// holds the queue's lock, as under qemu it now and then did.
TEST(ReaderThreadsTest, ThreadedWorkersLeftBehindAreBoundedAndTheBoundIsSaid) {
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  test::TempDir dir;
  test::HeldRead held;
  ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
  FakeReaders readers;
  readers.held = &held;
  TFileListModel list;
  GuiPump pump;
  const int hung = static_cast<int>(kMaxStuckReaders) + 1;
  Fill(list, hung + 1, dir.path() + "/hang");
  const std::string file = dir.path() + "/abc";
  std::ofstream(file) << "abc";
  list.ChangeEntry(hung, [&](TFileListViewItem& it) { it.FullPath = file; });
  const auto& state = list.ReaderStates()[flvReaderCheckSums];
  StallClock clock;
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  clock.Install(threads);
  std::vector<std::string> devices;  // a hung device each
  for (int k = 0; k < hung; ++k) devices.push_back(list.Items()[static_cast<std::size_t>(k)].FullPath);
  threads.Mounts = MountsWith(devices);
  TReaderPass pass = PassOver(list, flvReaderCheckSums);
  for (TReaderWorkEntry& e : pass.WorkList) e.CheckSumMask = 1;
  ASSERT_TRUE(threads.Start(pass));
  for (int k = 1; k <= hung; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == k; }, 20));
    pump.HoldNextWake();
    clock.PassBound(threads, pump);
    ASSERT_TRUE(pump.PumpUntil(
        threads,
        [&] { return TFileListReaderThreads::Abandoned() == static_cast<std::size_t>(k) || state.ReaderHeld; },
        true));
  }
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), kMaxStuckReaders);
  EXPECT_TRUE(state.ReaderHeld);
  EXPECT_TRUE(state.ReaderRunning);
  const std::array<std::string, kFileListViewReaderCategoryCount> names{};
  const TFileListViewReadingOutStatus status = GetReadingOutStatus(list, names);
  ASSERT_EQ(status.Categories.size(), 1u);
  EXPECT_TRUE(status.Categories[0].Held);

  held.Release(1);
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !state.ReaderRunning; }, true));
  EXPECT_FALSE(state.ReaderHeld);
  EXPECT_LE(TFileListReaderThreads::Abandoned(), kMaxStuckReaders);
  EXPECT_EQ(list.Entries().Infos<TFileListViewCheckSumInfo>()[static_cast<std::size_t>(hung)][0],
            "900150983CD24FB0D6963F7D28E17F72");
  held.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// The stall bound at the product's own value, the file system's silence
// (5 s): a read that shows no progress for just that long is kept, one just
// over it is left behind. Driven by the stall clock, so the test does not
// wait for it.
TEST(ReaderThreadsTest, ThreadedStallBoundKeepsAReadJustUnderItAndLeavesOneJustOver) {
  test::TempDir dir;
  const std::int64_t silent = FsSilentAfter().count();
  ASSERT_EQ(silent, 5000);
  const struct {
    std::int64_t quietMs;
    bool leftBehind;
  } cases[] = {{silent - 1, false}, {silent, false}, {silent + 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quietMs);
    ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
    test::HeldRead held;
    ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
    FakeReaders readers;
    readers.held = &held;
    TFileListModel list;
    GuiPump pump;
    Fill(list, 2, dir.path() + "/hang");
    auto now = std::make_shared<std::atomic<std::int64_t>>(0);
    TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
    threads.StallWatch.ClockMs = [now] { return now->load(); };
    EXPECT_EQ(threads.StallBoundMs(), silent);
    ASSERT_TRUE(threads.Start(PassOver(list, flvReaderText)));
    ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == 1; }, 20));
    // Drains that found the hand-overs' lock taken saw no worker.
    ASSERT_TRUE(test::WaitUntil([&] { return pump.wake.DrainThrough(threads); }, 20));  // sees the entry begun
    *now += c.quietMs;
    if (c.leftBehind) {
      // One that finds the worker's own locks taken leaves it to a later one.
      EXPECT_TRUE(pump.PumpUntil(threads, [] { return TFileListReaderThreads::Abandoned() == 1; }));
    } else {
      ASSERT_TRUE(test::WaitUntil([&] { return pump.wake.DrainThrough(threads); }, 20));
      EXPECT_EQ(TFileListReaderThreads::Abandoned(), 0u);
    }
    held.Release();
    ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !list.ReaderStates()[flvReaderText].ReaderRunning; }));
    EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
  }
}

// A later text pass over the same entries, the first one's hung read
// still held: the device left behind is not asked again (no second wait,
// its entries skipped once more) and every other device is read.
void ExpectALaterPassSkipsOnly(TFileListReaderThreads& threads, TFileListModel& list, GuiPump& pump,
                               const test::HeldRead& held, std::int32_t entriesLeftBehind) {
  const auto& state = list.ReaderStates()[flvReaderText];
  const std::int32_t skippedBefore = state.ReaderSkipped;
  ASSERT_TRUE(threads.Start(PassOver(list, flvReaderText)));
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !state.ReaderRunning; }, true));
  EXPECT_EQ(held.waiting.load(), 1);
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
  EXPECT_EQ(state.ReaderSkipped - skippedBefore, entriesLeftBehind);
}

// A hung device costs one wait: once a read on it is left behind, the
// pass reads on past every other entry of that device without starting
// it; they stay unread (not Done, no value) and are counted as skipped,
// while the entries on other devices are read.
TEST(ReaderThreadsTest, ThreadedHungDeviceIsWaitedForOnceAndItsOtherEntriesSkipped) {
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  test::TempDir dir;
  test::HeldRead held;
  ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
  FakeReaders readers;
  readers.held = &held;
  TFileListModel list;
  GuiPump pump;
  const std::string hung = dir.path() + "/mnt";
  const std::vector<std::string> paths = {hung + "/hang1", dir.path() + "/a", hung + "/hang2", dir.path() + "/b",
                                          hung + "/hang3"};
  Fill(list, 5, "x");
  for (std::size_t i = 0; i < paths.size(); ++i)
    list.ChangeEntry(static_cast<std::int32_t>(i), [&](TFileListViewItem& it) { it.FullPath = paths[i]; });
  StallClock clock;
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  clock.Install(threads);
  threads.Mounts = MountsWith({hung});
  const auto& state = list.ReaderStates()[flvReaderText];
  // The count the status strip shows at each hand-over ("done/total").
  std::vector<std::pair<std::int32_t, std::int32_t>> shown;
  threads.OnDelivered = [&](TFileListViewReaderCategory) { shown.emplace_back(state.ReaderDone + 1, state.ReaderTotal); };
  ASSERT_TRUE(threads.Start(PassOver(list, flvReaderText)));
  ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == 1; }, 20));
  clock.PassBound(threads, pump);
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !state.ReaderRunning; }, true));
  EXPECT_EQ(held.waiting.load(), 1);
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
  EXPECT_EQ(state.ReaderSkipped, 3);
  // The skipped entries count as done: the left-behind one when it is left
  // behind, the others as the worker passes them; the last hand-over shows
  // every entry, and the count never goes back.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), std::make_pair(5, 5));
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i].first, shown[i - 1].first) << i;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const TFileListViewTextInfo& t = list.Entries().Infos<TFileListViewTextInfo>()[i];
    const bool onHung = paths[i].find("hang") != std::string::npos;
    EXPECT_EQ(t.Done, !onHung) << paths[i];
    EXPECT_EQ(t.FirstChars, onHung ? "" : paths[i]);
  }
  ExpectALaterPassSkipsOnly(threads, list, pump, held, 3);
  held.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
}

// A file reached through a link from a local folder into a share that
// hangs: the share's device is the one left behind, found where the link
// leads, not by the path's letters. The local files beside the link are
// read, in both categories that meet the hung file; a later file through
// the link is skipped without a wait, and none of it holds a second thread.
TEST(ReaderThreadsTest, ThreadedHungFileThroughALinkHoldsOnlyTheShareItLeadsTo) {
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  test::TempDir dir;
  test::HeldRead held;
  ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
  FakeReaders readers;
  readers.held = &held;
  const std::string share = dir.path() + "/share", local = dir.path() + "/local";
  ASSERT_EQ(::mkdir(share.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(local.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(share.c_str(), (local + "/share").c_str()), 0);
  const std::vector<std::string> paths = {local + "/share/hang1", local + "/a", local + "/b",
                                          local + "/share/hang2", local + "/c"};
  for (const char* name : {"/a", "/b", "/c"}) std::ofstream(local + name) << "content of " << name;
  TFileListModel list;
  GuiPump pump;
  Fill(list, 5, "x");
  for (std::size_t i = 0; i < paths.size(); ++i)
    list.ChangeEntry(static_cast<std::int32_t>(i), [&](TFileListViewItem& it) { it.FullPath = paths[i]; });
  // The real clock, with a bound short enough for a test: the category
  // that comes second to the share waits for its device and beats
  // meanwhile. A stall clock moved past the bound at once also left that
  // one behind whenever it had not reached its wait yet (no core between
  // two looks, now and then on a loaded machine).
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  threads.StallWatch.IntervalMs = 10;
  threads.StallWatch.BoundMs = test::BudgetMs(1);
  threads.Mounts = MountsWith({share});  // the share on device 2, the rest on 1
  TReaderPass sums = PassOver(list, flvReaderCheckSums);
  for (TReaderWorkEntry& e : sums.WorkList) e.CheckSumMask = 1;  // MD5
  ASSERT_TRUE(threads.Start(PassOver(list, flvReaderText)));
  ASSERT_TRUE(threads.Start(std::move(sums)));
  ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == 1; }, 20));
  const auto& texts = list.ReaderStates()[flvReaderText];
  const auto& checkSums = list.ReaderStates()[flvReaderCheckSums];
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !texts.ReaderRunning && !checkSums.ReaderRunning; }, true));
  EXPECT_EQ(held.waiting.load(), 1);
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
  EXPECT_EQ(texts.ReaderSkipped, 2);
  EXPECT_EQ(checkSums.ReaderSkipped, 2);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const bool throughLink = paths[i].find("/share/") != std::string::npos;
    const TFileListViewTextInfo& t = list.Entries().Infos<TFileListViewTextInfo>()[i];
    EXPECT_EQ(t.Done, !throughLink) << paths[i];
    EXPECT_EQ(t.FirstChars, throughLink ? "" : paths[i]);
    EXPECT_EQ(list.Entries().Infos<TFileListViewCheckSumInfo>()[i][0],
              throughLink ? "" : GetFileHash(paths[i], kFileListViewCheckSumHashTypes[0]))
        << paths[i];
  }
  // The local disk was not taken for the share.
  ExpectALaterPassSkipsOnly(threads, list, pump, held, 2);
  held.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
}

// A worker left behind gives up its pass's work list at once: nothing of
// a million entries stays with a read that may never return but its own
// entry. Every entry but the stuck one shares one record of known sums; it
// is freed once the pass has ended, although the stuck read still waits.
TEST(ReaderThreadsTest, ThreadedWorkerLeftBehindKeepsOnlyItsOwnEntry) {
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  test::HeldRead held;
  ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
  FakeReaders readers;
  readers.held = &held;
  TFileListModel list;
  GuiPump pump;
  Fill(list, 1, "/hung/hang");
  constexpr std::size_t kEntries = 1000000;
  TReaderPass pass = PassOver(list, flvReaderCheckSums);
  pass.WorkList[0].CheckSumMask = 1;
  auto known = std::make_shared<const TFileListViewCheckSumInfo>();
  const std::weak_ptr<const TFileListViewCheckSumInfo> watch = known;
  pass.WorkList.reserve(kEntries);
  // Entries on the hung device: skipped once its read is left behind.
  for (std::size_t i = 1; i < kEntries; ++i)
    pass.WorkList.push_back({"/hung/f" + std::to_string(i), 0, 1, known});
  known.reset();
  StallClock clock;
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  clock.Install(threads);
  threads.Mounts = MountsWith({"/hung"});
  ASSERT_TRUE(threads.Start(std::move(pass)));
  ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == 1; }, 20));
  clock.PassBound(threads, pump);
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !list.ReaderStates()[flvReaderCheckSums].ReaderRunning; }, true));
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
  EXPECT_TRUE(watch.expired()) << "the stuck worker still holds the work list";
  held.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
}

// The halt at the bound of workers left behind goes with the rows it
// waits for: once the list is emptied, the held pass ends and its status
// with it, although its read still waits.
TEST(ReaderThreadsTest, ThreadedHaltEndsWhenItsRowsAreGone) {
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  test::TempDir dir;
  test::HeldRead held;
  ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
  FakeReaders readers;
  readers.held = &held;
  TFileListModel list;
  GuiPump pump;
  const int hung = static_cast<int>(kMaxStuckReaders) + 1;
  Fill(list, hung, dir.path() + "/hang");
  std::vector<std::string> devices;
  for (const TFileListViewItem& it : list.Items()) devices.push_back(it.FullPath);  // one device each
  const auto& state = list.ReaderStates()[flvReaderText];
  StallClock clock;
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  clock.Install(threads);
  threads.Mounts = MountsWith(devices);
  ASSERT_TRUE(threads.Start(PassOver(list, flvReaderText)));
  for (int k = 1; k <= hung; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(test::WaitUntil([&] { return held.waiting.load() == k; }, 20));
    clock.PassBound(threads, pump);
    ASSERT_TRUE(pump.PumpUntil(
        threads,
        [&] { return TFileListReaderThreads::Abandoned() == static_cast<std::size_t>(k) || state.ReaderHeld; },
        true));
  }
  ASSERT_TRUE(state.ReaderHeld);
  // Remove All, as the reading control does it.
  list.RemoveEntriesIf([](std::int32_t, const TFileListViewItem&) { return true; });
  threads.Cancel(flvReaderText);
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !state.ReaderRunning; }, true));
  EXPECT_FALSE(state.ReaderHeld);
  held.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
}

// A checksum pass whose last entry takes long: the entries finished before
// it are handed over and counted although no hand-over comes from the
// worker, and the bytes read of the long one are shown as they move.
class LongHashReaders : public TFileListViewReaders {
 public:
  std::atomic<bool> open{false};
  std::atomic<bool> inLong{false};
  std::vector<std::string> ReadCheckSums(const std::string& p, const std::vector<std::int32_t>& codes) override {
    if (p.find("long") != std::string::npos) {
      ReportReadProgress(5000, 10000);
      inLong = true;
      while (!open.load()) {
        StopRequested();  // the hash's own check per buffer: it beats
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return std::vector<std::string>(codes.size(), "SUM " + p);
  }
};

TEST(ReaderThreadsTest, ThreadedLongHashShowsFinishedEntriesAndItsBytes) {
  LongHashReaders readers;
  TFileListModel list;
  GuiPump pump;
  Fill(list, 4, "f");
  list.ChangeEntry(3, [&](TFileListViewItem& it) { it.FullPath = "long"; });
  auto clockNow = std::make_shared<std::atomic<std::int64_t>>(0);
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); }, [clockNow] { return clockNow->load(); });
  threads.StallWatch.IntervalMs = 10;
  int delivered = 0;
  threads.OnDelivered = [&](TFileListViewReaderCategory) { ++delivered; };
  TReaderPass pass = PassOver(list, flvReaderCheckSums);
  for (TReaderWorkEntry& e : pass.WorkList) e.CheckSumMask = 1;
  ASSERT_TRUE(threads.Start(std::move(pass)));
  ASSERT_TRUE(test::WaitUntil([&] { return readers.inLong.load(); }, 20));
  *clockNow += kReaderHandOverIntervalMs + 1;
  const auto& state = list.ReaderStates()[flvReaderCheckSums];
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return state.ReaderBytesTotal > 0; }, true));
  EXPECT_EQ(state.ReaderDone + 1, 3);
  EXPECT_EQ(state.ReaderBytesDone, 5000);
  EXPECT_EQ(state.ReaderBytesTotal, 10000);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(list.Entries().Infos<TFileListViewCheckSumInfo>()[i][0], "SUM f" + std::to_string(i));
  EXPECT_TRUE(state.ReaderRunning);
  const std::array<std::string, kFileListViewReaderCategoryCount> names{};
  const TFileListViewReadingOutStatus status = GetReadingOutStatus(list, names);
  ASSERT_EQ(status.Categories.size(), 1u);
  EXPECT_EQ(status.Categories[0].BytesDone, 5000);
  EXPECT_EQ(status.Categories[0].BytesTotal, 10000);
  readers.open = true;
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !state.ReaderRunning; }));
  EXPECT_EQ(list.Entries().Infos<TFileListViewCheckSumInfo>()[3][0], "SUM long");
  EXPECT_EQ(state.ReaderBytesTotal, 0);
}

// A checksum read that moves through a large file on the same device as
// the texts, for a bounded time; bytes: it says how far it has come, as the
// hash does (otherwise it only checks the stop request, as the metadata
// file layer does per buffer).
class SlowHashReaders : public FakeReaders {
 public:
  explicit SlowHashReaders(bool bytes) : bytes_(bytes) {}
  std::atomic<bool> hashing{false}, hashEnded{false}, stop{false};
  std::vector<std::string> ReadCheckSums(const std::string& p, const std::vector<std::int32_t>& codes) override {
    if (p.find("big") != std::string::npos) {
      hashing = true;
      const auto end = std::chrono::steady_clock::now() + test::Budget(5);
      for (std::int64_t done = 0; !stop.load() && std::chrono::steady_clock::now() < end;) {
        StopRequested();
        done += 65536;
        if (bytes_) ReportReadProgress(done, std::int64_t(1) << 32);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      hashEnded = true;
    }
    return std::vector<std::string>(codes.size(), "SUM " + p);
  }

 private:
  const bool bytes_;
};

// A device that plainly answers does not hold the other categories for its
// first read: the texts of a disk come while a large file of it is hashed.
void TextsComeWhileAHashMoves(bool bytes) {
  SlowHashReaders readers(bytes);
  TFileListModel list;
  GuiPump pump;
  Fill(list, 2, "/disk/f");
  list.ChangeEntry(0, [&](TFileListViewItem& it) { it.FullPath = "/disk/big"; });
  TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); });
  threads.Mounts = MountsWith({"/disk"});
  TReaderPass sums = PassOver(list, flvReaderCheckSums);
  for (TReaderWorkEntry& e : sums.WorkList) e.CheckSumMask = 1;
  ASSERT_TRUE(threads.Start(std::move(sums)));
  ASSERT_TRUE(test::WaitUntil([&] { return readers.hashing.load(); }, 20));
  TReaderPass texts = PassOver(list, flvReaderText);
  texts.WorkList.erase(texts.WorkList.begin());  // the big file's text is not asked for
  ASSERT_TRUE(threads.Start(std::move(texts)));
  const auto& state = list.ReaderStates()[flvReaderText];
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !state.ReaderRunning; }));
  EXPECT_FALSE(readers.hashEnded.load()) << "the texts waited for the whole hash";
  EXPECT_EQ(list.Entries().Infos<TFileListViewTextInfo>()[1].FirstChars, "/disk/f1");
  readers.stop = true;
  ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !list.ReaderStates()[flvReaderCheckSums].ReaderRunning; }));
  EXPECT_EQ(list.Entries().Infos<TFileListViewCheckSumInfo>()[1][0], "SUM /disk/f1");
}

TEST(ReaderThreadsTest, ThreadedHashShowingItsBytesDoesNotHoldTextsOfItsDevice) { TextsComeWhileAHashMoves(true); }

TEST(ReaderThreadsTest, ThreadedHashCheckingTheStopDoesNotHoldTextsOfItsDevice) { TextsComeWhileAHashMoves(false); }

// A worker that loses its core while it holds its pass's lock, stood in for
// by a clock that does not return on a worker's thread until let go (or
// until its budget ends, which the test then reports).
class HeldClock {
 public:
  std::int64_t Now() {
    if (std::this_thread::get_id() != gui_) {
      std::unique_lock<std::mutex> l(m_);
      if (holding_) {
        inside_ = true;
        cv_.notify_all();
        if (!cv_.wait_for(l, test::Budget(5), [&] { return !holding_; })) {
          timedOut_ = true;
          holding_ = false;
        }
      }
    }
    return now_.load();
  }
  bool Inside() {
    std::lock_guard<std::mutex> l(m_);
    return inside_;
  }
  bool TimedOut() {
    std::lock_guard<std::mutex> l(m_);
    return timedOut_;
  }
  void LetGo() {
    std::lock_guard<std::mutex> l(m_);
    holding_ = false;
    cv_.notify_all();
  }
  void Advance(std::int64_t ms) { now_ += ms; }

 private:
  const std::thread::id gui_ = std::this_thread::get_id();
  std::atomic<std::int64_t> now_{0};
  std::mutex m_;
  std::condition_variable cv_;
  bool holding_ = true, inside_ = false, timedOut_ = false;
};

// The GUI thread never waits for a worker: a Drain while the worker sits
// inside its lock returns at once, whether it looks at what the worker
// gathered or leaves a stalled worker behind, and the values come at a
// later turn.
TEST(ReaderThreadsTest, ThreadedDrainDoesNotWaitForAWorkerHeldInsideItsLock) {
  for (const bool stalled : {false, true}) {
    SCOPED_TRACE(stalled ? "leaving a stalled worker behind" : "taking what a worker gathered");
    FakeReaders readers;
    TFileListModel list;
    GuiPump pump;
    Fill(list, 3, "f");
    auto clock = std::make_shared<HeldClock>();
    TFileListReaderThreads threads(list, readers, [&] { pump.Wake(); }, [clock] { return clock->Now(); });
    StallClock stall;
    stall.Install(threads);
    ASSERT_TRUE(threads.Start(PassOver(list, flvReaderText)));
    ASSERT_TRUE(test::WaitUntil([&] { return clock->Inside(); }, 20));
    // Past the hand-over interval: what the worker gathered is due.
    clock->Advance(kReaderHandOverIntervalMs + 1);
    if (stalled) stall.PassBound(threads, pump);
    threads.Drain();
    EXPECT_FALSE(clock->TimedOut()) << "Drain waited for a worker held inside its lock";
    clock->LetGo();
    const auto& state = list.ReaderStates()[flvReaderText];
    ASSERT_TRUE(pump.PumpUntil(threads, [&] { return !state.ReaderRunning; }));
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(list.Entries().Infos<TFileListViewTextInfo>()[i].FirstChars, "f" + std::to_string(i));
  }
}

}  // namespace
}  // namespace qb
