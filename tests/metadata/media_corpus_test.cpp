// Our image and video readings over a generated corpus, compared with
// exiftool, identify and ffprobe by a script that knows the deliberate
// divergences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "metadata/image/imageinfo.h"
#include "metadata/video/videoinfo.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// A shell script generates the corpus, our readers write one row per file to ours.tsv, and the
// exit status of the comparing script decides the result.
TEST(MediaCorpus, AgreesWithOutsideTools) {
  for (const char* tool : {"ffmpeg", "ffprobe", "exiftool", "identify", "cwebp", "icotool", "python3"})
    QB_REQUIRE_TOOL(tool);
  test::TempDir dir;
  const std::string corpus = dir.file("corpus");
  int status = 0;
  const std::string src = QB_SOURCE_DIR "/tests/metadata/corpus/";
  // The redirect puts the script's error output into the log, so a failed assertion shows why no
  // corpus was made.
  std::string log = test::RunCommand(src + "make_media_corpus.sh " + test::ShellQuote(corpus) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << log;

  std::ofstream tsv(dir.file("ours.tsv"));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string path = entry.path().string();
    const std::string ext = entry.path().extension().string();
    // The match is case-sensitive and everything else goes to the image reader, so a new video
    // extension must be added here.
    if (ext == ".avi" || ext == ".flv" || ext == ".mp4" || ext == ".mov" || ext == ".3gp" || ext == ".3g2" ||
        ext == ".f4v" || ext == ".mkv" || ext == ".webm") {
      TVideoInfo v;
      v.ReadFramesPerSecondMKV = true;
      // The result is not checked: a failed read still writes its row for the comparison.
      v.ReadFromFile(path);
      tsv << "video\t" << path << '\t' << v.Width() << '\t' << v.Height() << '\t' << v.DurationExact() << '\t'
          << v.FramesPerSecond() << '\n';
    } else {
      TImageInfo i(path);
      EXPECT_NE(i.Format(), iifUnknow) << path;
      tsv << "image\t" << path << '\t' << i.Width << '\t' << i.Height << '\t' << i.ResolutionX << '\t'
          << i.ResolutionY << '\t' << i.ImageCount << '\n';
    }
    ++files;
  }
  // Closing flushes the buffered rows; without it the script could read a truncated table.
  tsv.close();
  // Catches a generator that succeeds but leaves too few files.
  EXPECT_GE(files, 30);
  std::string report = test::RunCommand("python3 " + src + "compare_media.py " + dir.file("ours.tsv") + " 2>&1", &status);
  std::cout << report;
  EXPECT_EQ(status, 0) << report;
}

}  // namespace
}  // namespace qb
