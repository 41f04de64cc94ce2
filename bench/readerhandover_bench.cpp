// GUI-thread time to apply one hand-over of 50,000 audio results (Drain:
// the values moved into their slots, flags set) against setting the same
// values into a QStandardItemModel with setData per cell. The ratio is
// BM_HandOverApply / BM_QStandardItemModelSetData; target <= 0.5, and
// about 20 ms or less for the batch.
#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <atomic>
#include <string>
#include <thread>

#include "filelist/filelistmodel.h"
#include "filelist/reading/filelistreaderthreads.h"
#include "tests/support/filelist_access.h"

namespace {

constexpr int kCount = 50000;

class InstantReaders : public qb::TFileListViewReaders {
 public:
  void ReadAudio(const std::string& p, qb::TFileListViewAudioInfo& s) override {
    s.Album = p;
    s.Artist = "artist";
    s.SampleRate = 44100;
  }
};

void BM_HandOverApply(benchmark::State& state) {
  qb::TFileListModel list;
  InstantReaders readers;
  for (int i = 0; i < kCount; ++i) {
    qb::test::FileListModelAccess::AppendEntryPath(
        list, "/music/album/track " + std::to_string(i) + ".mp3");
    list.SetInfo(i, qb::TFileListViewAudioInfo());
  }
  std::atomic<int> wakes{0};
  // A clock that never advances: one batch at the end of the pass.
  qb::TFileListReaderThreads threads(list, readers, [&] { ++wakes; }, [] { return std::int64_t(0); });
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kCount; ++i) list.SetInfo(i, qb::TFileListViewAudioInfo());
    qb::TReaderPass pass;
    pass.Category = qb::flvReaderAudio;
    pass.Epoch = list.Entries().Epoch();
    for (const qb::TFileListViewItem& item : list.Items())
      pass.WorkList.push_back({item.FullPath, item.AudioInfoIndex(), 0, {}});
    wakes = 0;
    threads.Start(std::move(pass));
    while (wakes.load() < 2) std::this_thread::yield();  // the batch and the end record queued
    state.ResumeTiming();
    threads.Drain();
  }
}
BENCHMARK(BM_HandOverApply)->Unit(benchmark::kMillisecond);

void BM_QStandardItemModelSetData(benchmark::State& state) {
  QStandardItemModel model(kCount, 1);
  std::vector<QString> values;
  for (int i = 0; i < kCount; ++i) values.push_back(QString::fromStdString("/music/album/track " + std::to_string(i) + ".mp3"));
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) model.setData(model.index(i, 0), values[std::size_t(i)]);
    state.PauseTiming();
    model.clear();
    model.setRowCount(kCount);
    model.setColumnCount(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QStandardItemModelSetData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
