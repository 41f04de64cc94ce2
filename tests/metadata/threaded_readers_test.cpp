// The readers run side by side in the list's reader threads: eight threads
// reading the whole generated corpus at once must each see exactly what one
// thread sees. Built with the tsan preset this is the data-race check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "metadata/image/imageinfo.h"
#include "metadata/video/videoinfo.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

bool IsVideo(const std::string& ext) {
  static const char* const kVideo[] = {".avi", ".flv", ".mp4", ".mov", ".3gp", ".3g2", ".f4v", ".mkv", ".webm"};
  return std::any_of(std::begin(kVideo), std::end(kVideo), [&](const char* e) { return ext == e; });
}

// Everything a reader reports that the list shows, as one comparable line.
std::string DescribeMedia(const std::filesystem::path& path) {
  std::ostringstream s;
  if (IsVideo(path.extension().string())) {
    TVideoInfo v;
    v.ReadFramesPerSecondMKV = true;
    v.ReadFromFile(path.string());
    s << "video " << v.Width() << 'x' << v.Height() << ' ' << v.DurationExact() << ' ' << v.FramesPerSecond() << ' '
      << v.Bitrate();
  } else {
    TImageInfo i(path.string());
    s << "image " << i.Format() << ' ' << i.Width << 'x' << i.Height << ' ' << i.ColorDepth << ' ' << i.ResolutionX
      << ' ' << i.ResolutionY << ' ' << i.ImageCount;
  }
  return s.str();
}

TEST(ThreadedReaders, EightThreadsOverTheCorpusSeeWhatOneThreadSees) {
  for (const char* tool : {"ffmpeg", "convert", "cwebp", "icotool"}) QB_REQUIRE_TOOL(tool);
  test::TempDir dir;
  const std::string corpus = dir.file("corpus");
  int status = 0;
  const std::string log = test::RunCommand(
      QB_SOURCE_DIR "/tests/metadata/corpus/make_media_corpus.sh " + test::ShellQuote(corpus) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << log;

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 30u);
  std::vector<std::string> expected;
  for (const auto& f : files) expected.push_back(DescribeMedia(f));

  constexpr int kThreads = 8;
  constexpr int kRounds = 3;
  std::vector<std::vector<std::string>> seen(kThreads, std::vector<std::string>(files.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread starts at another file so that the same file is read by
      // several threads at the same moment.
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t k = 0; k < files.size(); ++k) {
          const std::size_t i = (k + std::size_t(t) * 3) % files.size();
          seen[t][i] = DescribeMedia(files[i]);
        }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(seen[t][i], expected[i]) << files[i] << " thread " << t;
}

}  // namespace
}  // namespace qb
