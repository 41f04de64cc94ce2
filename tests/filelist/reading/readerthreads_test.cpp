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

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "filelist/filelistmodel.h"
#include "filelist/reading/filelistreaderthreads.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Values that follow from the path alone, so any thread order gives the
// same arrays. A path holding "throw" throws; "gate" waits for Open.
class FakeReaders : public TFileListViewReaders {
 public:
  std::atomic<bool> gateOpen{true};
  std::atomic<int> reads{0};
  void Gate(const std::string& p) {
    ++reads;
    if (p.find("throw") != std::string::npos) throw std::runtime_error("bad file");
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
};

// The test thread acts as the GUI thread: wake signals, Pump drains.
struct GuiPump {
  std::mutex m;
  std::condition_variable cv;
  bool woken = false;
  void Wake() {
    std::lock_guard<std::mutex> g(m);
    woken = true;
    cv.notify_one();
  }
  template <typename Pred>
  bool PumpUntil(TFileListReaderThreads& t, Pred done) {
    auto deadline = std::chrono::steady_clock::now() + test::Budget(20);
    while (!done()) {
      {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, std::chrono::milliseconds(20), [&] { return woken; });
        woken = false;
      }
      t.Drain();
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
  }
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
    TReaderControl control;
    std::vector<TReaderBatch> got;
    auto clock = c.steppingClock ? SteppingClock() : std::function<std::int64_t()>([] {
      return std::int64_t{0};
    });
    TFileListReaderThreads::RunPass(pass, readers, control, clock,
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
  TReaderControl control;
  std::vector<TReaderBatch> got;
  TFileListReaderThreads::RunPass(pass, readers, control, SteppingClock(),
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

// A pseudo-terminal: reading its device waits in the kernel, for any user,
// until a line is written to the other end.
class HeldRead {
 public:
  HeldRead() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) device_ = ::ptsname(master_);
  }
  ~HeldRead() {
    if (master_ >= 0) ::close(master_);
  }
  HeldRead(const HeldRead&) = delete;
  HeldRead& operator=(const HeldRead&) = delete;
  const std::string& Device() const { return device_; }
  // Ends every read waiting on the device.
  void Release() {
    for (int i = 0; i < 8; ++i) {
      if (::write(master_, "x\n", 2) != 2) break;
    }
  }
  // One read of the device, as a reader thread would do it: blocking.
  void Wait() {
    const int fd = ::open(device_.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    ++waiting;
    char line[16];
    [[maybe_unused]] const ssize_t n = ::read(fd, line, sizeof line);
    ::close(fd);
    ++released;
  }
  std::atomic<int> waiting{0}, released{0};

 private:
  int master_ = -1;
  std::string device_;
};

// Text and checksums read from a device that holds every read.
class HeldReaders : public TFileListViewReaders {
 public:
  explicit HeldReaders(HeldRead& held) : held_(held) {}
  void ReadText(const std::string&, TFileListViewTextInfo& s) override {
    held_.Wait();
    s.Lines = 1;
  }
  std::vector<std::string> ReadCheckSums(const std::string&, const std::vector<std::int32_t>& codes) override {
    held_.Wait();
    return std::vector<std::string>(codes.size(), "SUM");
  }

 private:
  HeldRead& held_;
};

// A reader held in the kernel (not in a loop that sees the cancel): the
// close returns after its bounded wait, leaves the worker behind, and
// nothing that worker does after its read reaches the list or the wake.
TEST(ReaderThreadsTest, ThreadedReadHeldInTheKernelDoesNotHoldTheClose) {
  HeldRead held;
  ASSERT_FALSE(held.Device().empty()) << "no pseudo-terminal";
  HeldReaders readers(held);
  TFileListModel list;
  Fill(list, 3, "held");
  auto wakes = std::make_shared<std::atomic<int>>(0);
  auto threads = std::make_unique<TFileListReaderThreads>(list, readers, [wakes] { ++*wakes; });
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

}  // namespace
}  // namespace qb
