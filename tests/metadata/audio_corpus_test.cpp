// Our audio readings over a generated corpus, compared with mutagen and
// ffprobe by a script that knows the deliberate divergences; and the same
// corpus read from eight threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>
#include <vector>

#include "metadata/audio/audioinfo.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

std::string DescribeAudio(const std::string& path) {
  TAudioInfo a;
  a.RemoveLineBreaks = true;
  const bool ok = a.ReadFromFile(path);
  std::ostringstream s;
  s << std::setprecision(17) << path << '\t' << (ok ? 1 : 0) << '\t' << int(a.Format()) << '\t' << a.Artist() << '\t'
    << a.Title() << '\t' << a.Album() << '\t' << a.Year() << '\t' << a.Genre() << '\t' << a.Track() << '\t'
    << a.DiscNumber() << '\t' << a.Comment() << '\t' << a.DurationExact() << '\t' << a.SampleRate() << '\t'
    << a.BitRate() << '\t' << int(a.Channels());
  return s.str();
}

// The Python that has mutagen ("python3" on PATH may be a private one).
std::string MutagenPython() {
  for (const char* py : {"python3", "/usr/bin/python3"}) {
    int status = 1;
    test::RunCommand(std::string(py) + " -c 'import mutagen' 2>/dev/null", &status);
    if (status == 0) return py;
  }
  return {};
}

class AudioCorpus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"ffmpeg", "ffprobe", "lame", "flac", "oggenc", "opusenc", "speexenc", "wavpack"})
      if (!test::HaveTool(tool)) missing_ = std::string("tool ") + tool;
    python_ = MutagenPython();
    if (python_.empty()) missing_ = "Python module mutagen (python3-mutagen)";
    if (!missing_.empty()) return;
    dir_ = new test::TempDir;
    int status = 0;
    log_ = test::RunCommand(QB_SOURCE_DIR "/tests/metadata/corpus/make_audio_corpus.sh " +
                                test::ShellQuote(dir_->file("corpus")) + " " + python_ + " 2>&1",
                            &status);
    if (status != 0) return;
    for (const auto& e : std::filesystem::directory_iterator(dir_->file("corpus"))) files_.push_back(e.path().string());
    std::sort(files_.begin(), files_.end());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    QB_REQUIRE(missing_.empty(), missing_);
    ASSERT_GE(files_.size(), 20u) << log_;
  }

  static inline test::TempDir* dir_ = nullptr;
  static inline std::vector<std::string> files_;
  static inline std::string missing_, python_, log_;
};

TEST_F(AudioCorpus, AgreesWithMutagenAndFfprobe) {
  const std::string tsv = dir_->file("ours.tsv");
  {
    std::ofstream out(tsv);
    for (const auto& f : files_) out << DescribeAudio(f) << '\n';
  }
  int status = 0;
  const std::string report = test::RunCommand(
      python_ + " " QB_SOURCE_DIR "/tests/metadata/corpus/compare_audio.py " + test::ShellQuote(tsv) + " 2>&1", &status);
  std::cout << report;
  EXPECT_EQ(status, 0) << report;
}

// Eight threads read the whole corpus at once, each with its own objects;
// every result equals the single-threaded one. Built with ThreadSanitizer
// (the tsan preset), it also shows that the readers
// share no mutable state.
TEST_F(AudioCorpus, EightThreadsAgreeWithOne) {
  std::vector<std::string> expected;
  for (const auto& f : files_) expected.push_back(DescribeAudio(f));
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < files_.size(); ++i) {
          const std::size_t k = (i + std::size_t(t) * 3) % files_.size();
          if (DescribeAudio(files_[k]) != expected[k]) ++mismatches[std::size_t(t)];
        }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[std::size_t(t)], 0) << "thread " << t;
}

}  // namespace
}  // namespace qb
