// Each reader says when it could not read its file (Failed()), whatever
// kept it from the bytes: the file is gone, a FIFO took its place, the user
// may not read it, a read fails (EIO) or the share refuses it. A file it
// reads, and one it reads without knowing its format, are no failure: what
// it found there, or did not, is a fact of the file. The rating of such a
// file was not read either (GetShellRating -1, RatingRead false).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/shell.h"
#include "metadata/attributes/attributeinfo.h"
#include "metadata/audio/audioinfo.h"
#include "metadata/document/documentinfo.h"
#include "metadata/image/imageinfo.h"
#include "metadata/text/textinfo.h"
#include "metadata/video/videoinfo.h"
#include "tests/metadata/audio_fixtures.h"
#include "tests/metadata/document/pdf_builder.h"
#include "tests/metadata/image_fixtures.h"
#include "tests/metadata/video_fixtures.h"
#include "tests/support/fs_standins.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// One reader: the name of a file it reads, its bytes, and a read of a path
// that gives (whether the reader succeeded, Failed()).
struct FailingReader {
  const char* Name;
  std::string Bytes;
  std::function<std::pair<bool, bool>(const std::string&)> Read;
};

template <class Reader>
std::pair<bool, bool> ReadWith(const std::string& path) {
  Reader r;
  const bool ok = r.ReadFromFile(path);
  return {ok, r.Failed()};
}

const std::vector<FailingReader>& FailingReaders() {
  static const std::vector<FailingReader> readers = {
      {"notes.txt", "one two\nthree\n", ReadWith<TTextInfo>},
      {"song.mp3", test::MpegFrames(20), ReadWith<TAudioInfo>},
      {"picture.png", test::Png(3, 2), ReadWith<TImageInfo>},
      {"clip.mp4", test::Mp4("isom", test::Mvhd(1000, 7000) + test::Trak(640, 360, 175)), ReadWith<TVideoInfo>},
      {"paper.pdf", test::PdfBuilder::Simple("/Title (T)", 1).Build(), ReadWith<TDocumentInfo>},
  };
  return readers;
}

TEST(ReadersOfUnreadableFiles, EveryReaderSaysItCouldNotRead) {
  test::TempDir local, shareRoot;
  test::FailingShare share(shareRoot.path());
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  for (const FailingReader& reader : FailingReaders()) {
    SCOPED_TRACE(reader.Name);
    const std::string name = reader.Name;
    // Read, and bytes no reader knows under its name: read all the same.
    test::WriteFile(local.file(name), reader.Bytes);
    test::WriteFile(local.file("named-" + name), std::string(4096, 'x'));
    // Gone, a FIFO, a folder, and (for a user; root reads anyway) no permission.
    test::WriteFile(local.file("locked-" + name), reader.Bytes);
    ASSERT_EQ(::chmod(local.file("locked-" + name).c_str(), 0), 0);
    ASSERT_EQ(::mkfifo(local.file("fifo-" + name).c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(local.file("folder-" + name).c_str(), 0755), 0);
    // On the share: read as it is, and refused or failing with EIO.
    for (const char* prefix : {"", test::FailingShare::kEioPrefix, test::FailingShare::kDeniedPrefix})
      test::WriteFile(shareRoot.file(prefix + name), reader.Bytes);
    const bool locked = ::access(local.file("locked-" + name).c_str(), R_OK) != 0;
    const struct {
      std::string path;
      bool failed;
    } cases[] = {
        {local.file(name), false},
        {local.file("named-" + name), false},
        {share.File(name), false},
        {local.file("missing-" + name), true},
        {local.file("fifo-" + name), true},
        {local.file("folder-" + name), true},
        {local.file("locked-" + name), locked},
        {share.File(test::FailingShare::kEioPrefix + name), true},
        {share.File(test::FailingShare::kDeniedPrefix + name), true},
    };
    for (const auto& c : cases) {
      const auto [ok, failed] = reader.Read(c.path);
      EXPECT_EQ(failed, c.failed) << c.path;
      if (failed) {
        EXPECT_FALSE(ok) << c.path;
      }
    }
    EXPECT_TRUE(reader.Read(local.file(name)).first);
    EXPECT_TRUE(reader.Read(share.File(name)).first);
  }
  // The rating of a file the share gives, and of one it refuses or fails.
  test::WriteFile(shareRoot.file("rated.mp3"), "x");
  test::WriteFile(shareRoot.file(std::string(test::FailingShare::kEioPrefix) + "rated.mp3"), "x");
  test::WriteFile(shareRoot.file(std::string(test::FailingShare::kDeniedPrefix) + "rated.mp3"), "x");
  EXPECT_EQ(GetShellRating(share.File("rated.mp3")), 0);
  TAttributeInfo a;
  for (const char* prefix : {test::FailingShare::kEioPrefix, test::FailingShare::kDeniedPrefix}) {
    const std::string path = share.File(prefix + std::string("rated.mp3"));
    EXPECT_EQ(GetShellRating(path), -1) << path;
    EXPECT_TRUE(a.ReadFromFile(path));  // it is there
    EXPECT_FALSE(a.RatingRead()) << path;
    EXPECT_EQ(a.Rating(), 0);
  }
  EXPECT_TRUE(a.ReadFromFile(share.File("rated.mp3")));
  EXPECT_TRUE(a.RatingRead());
}

}  // namespace
}  // namespace qb
