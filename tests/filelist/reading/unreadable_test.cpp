// Files the list cannot read, beside readable twins: no read permission,
// removed or replaced by a FIFO after they were added, and a read error
// (EIO) on a share. Every cell their readers would fill stays empty in the
// list and in the rows every preview, saved format and the clipboard are
// made from: never a "0", "00:00" or a default. The twins show their
// values, so no empty cell stands for a reading that did not happen. Read
// by the reader threads as the window reads, and at once without them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filelist/export/exportstream.h"
#include "filelist/filelistcelltexts.h"
#include "filelist/filelistcolumns.h"
#include "filelist/filelistmodel.h"
#include "filelist/reading/filelistreading.h"
#include "tests/metadata/audio_fixtures.h"
#include "tests/metadata/document/pdf_builder.h"
#include "tests/metadata/image_fixtures.h"
#include "tests/metadata/video_fixtures.h"
#include "tests/support/export_oracles.h"
#include "tests/support/fs_standins.h"
#include "tests/support/locales.h"
#include "tests/support/reading_port.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Every column whose value a reader takes from the file's bytes (not the
// folder counts, nor the volume, which the path tells).
const TFileListViewColumnTypeIndexRecArr& ReaderColumns() {
  static const TFileListViewColumnTypeIndexRecArr columns = [] {
    TFileListViewColumnTypeIndexRecArr c;
    for (TFileListViewColumnType t : kFileListViewColumnRegistrationOrder)
      if (ColumnCatalogueRow(t).Needs & ~static_cast<std::uint32_t>(flvReadFolder | flvReadVolume))
        c.push_back({t, 0});
    return c;
  }();
  return columns;
}

// The twins: each kind of file the readers read, and cells a reading of
// it fills (values of a reading, so that an empty cell means something).
struct TwinFile {
  std::string Name;
  std::string Bytes;
  std::map<TFileListViewColumnType, std::string> Read;
};
const std::vector<TwinFile>& Twins() {
  static const std::vector<TwinFile> twins = {
      {"notes.txt", "one two\nthree\n",
       {{flvColTextLineCount, "3"}, {flvColTextCharCount, "14"}, {flvColTextWordCount, "3"}}},
      // 100 frames of 1152 samples at 44100 Hz: 2.6 s.
      {"song.mp3", test::MpegFrames(100),
       {{flvColAudioDuration, "00:03"}, {flvColCombinedDuration, "00:03"}, {flvColAudioSampleRate, "44100 Hz"},
        {flvColAttributeRating, "0"}}},
      {"clip.mp4", test::Mp4("isom", test::Mvhd(1000, 7000) + test::Trak(640, 360, 175)),
       {{flvColVideoDuration, "00:07"}, {flvColVideoWidth, "640"}, {flvColCombinedDuration, "00:07"}}},
      {"paper.pdf", test::PdfBuilder::Simple("/Title (Paper) /Author (Me)", 2).Build(),
       {{flvColDocumentPageCount, "2"}, {flvColDocumentAuthor, "Me"}}},
      {"picture.png", test::Png(3, 2), {{flvColImageWidth, "3"}, {flvColImageHeight, "2"}}},
      {"site.url", "[InternetShortcut]\r\nurl=https://example.org/\r\n",
       {{flvColAttributeLink, "https://example.org/"}}},
  };
  return twins;
}

// How a copy of every twin is made unreadable: before it is added (where
// it is), or after it was added and before it is read.
enum class Breaking { kNoPermission, kRemoved, kFifo, kReadError };
struct BrokenKind {
  const char* What;
  Breaking How;
};
const BrokenKind kBrokenKinds[] = {
    {"no read permission", Breaking::kNoPermission},
    {"removed after adding", Breaking::kRemoved},
    {"replaced by a FIFO after adding", Breaking::kFifo},
    {"read error (EIO) on a share", Breaking::kReadError},
};

class UnreadableFiles : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override {
    control_.reset();
    EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(60000));
  }
  TFileListModel list_;
  test::WakeFlag wake_;
  std::unique_ptr<TFileListReadingOut> control_;
};

TEST_P(UnreadableFiles, EveryReaderCellIsEmptyWhereItsTwinHasValues) {
  const bool threads = GetParam();
  test::TempDir local, shareRoot;
  test::FailingShare share(shareRoot.path());
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  std::vector<std::string> twins;
  for (const TwinFile& t : Twins()) {
    test::WriteFile(local.file(t.Name), t.Bytes);
    twins.push_back(local.file(t.Name));
  }
  // Permissions hold a user back, not root: there the share refuses the
  // file, as a server that says no does.
  const bool privileged = !test::PermissionsHoldBack(local.path());
  std::map<std::string, const BrokenKind*> kindOf;
  std::map<std::string, const TwinFile*> twinOf;
  std::vector<std::string> broken;
  for (const BrokenKind& k : kBrokenKinds) {
    for (const TwinFile& t : Twins()) {
      std::string path;
      if (k.How == Breaking::kReadError) {
        test::WriteFile(shareRoot.file(test::FailingShare::kEioPrefix + t.Name), t.Bytes);
        path = share.File(test::FailingShare::kEioPrefix + t.Name);
      } else if (k.How == Breaking::kNoPermission && privileged) {
        test::WriteFile(shareRoot.file(test::FailingShare::kDeniedPrefix + t.Name), t.Bytes);
        path = share.File(test::FailingShare::kDeniedPrefix + t.Name);
      } else {
        path = local.file(std::to_string(static_cast<int>(k.How)) + "-" + t.Name);
        test::WriteFile(path, t.Bytes);
        if (k.How == Breaking::kNoPermission) {
          ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        }
      }
      kindOf[path] = &k;
      twinOf[path] = &t;
      broken.push_back(path);
    }
  }
  for (std::size_t i = 0; i < twins.size(); ++i) twinOf[twins[i]] = &Twins()[i];

  list_.MutableOptions().UseThreads = threads;
  list_.MutableOptions().ShowFileSearchProgressDialog = false;
  control_ = std::make_unique<TFileListReadingOut>(list_, [this] { wake_.Wake(); });
  for (const std::string& p : twins) list_.AddItem(p, false);
  for (const std::string& p : broken) list_.AddItem(p, false);
  list_.FinishAdding();
  ASSERT_EQ(list_.GetItemCount(), static_cast<std::int32_t>(twins.size() + broken.size()));
  for (const std::string& p : broken) {
    switch (kindOf[p]->How) {
      case Breaking::kRemoved: ASSERT_EQ(::unlink(p.c_str()), 0); break;
      case Breaking::kFifo:
        ASSERT_EQ(::unlink(p.c_str()), 0);
        ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
        break;
      default: break;
    }
    // Each really fails to read, also for root, or the case proves nothing.
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char b;
    const bool reads = fd >= 0 && ::read(fd, &b, 1) == 1;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (kindOf[p]->How != Breaking::kFifo) {
      EXPECT_FALSE(reads) << p << " still reads";
    }
    if (kindOf[p]->How == Breaking::kReadError) {
      EXPECT_EQ(error, EIO) << p;
    }
  }
  // The columns shown now start the reading, as a user ticking them does.
  TFileListViewColumnTypeIndexRecArr shown = {{flvColName, 0}};
  shown.insert(shown.end(), ReaderColumns().begin(), ReaderColumns().end());
  list_.SetVisibleColumns(shown);
  list_.MutableOptions().ExportColumns = shown;
  control_->UpdateReadOutFromColumns();  // as the view does for new columns
  ASSERT_TRUE(test::DrainUntilDone(list_, *control_, wake_, 60)) << "reading did not end";

  const TFileListCellTexts cells(list_, test::En());
  TStrArray2D table;
  ASSERT_TRUE(test::ExportTable(list_, false, false, false, test::kExportTargetOther, table, nullptr, {},
                                test::En()));
  ASSERT_EQ(table.size(), static_cast<std::size_t>(list_.GetItemCount()));
  int emptyChecked = 0, valuesChecked = 0;
  for (std::int32_t i = 0; i < list_.GetItemCount(); ++i) {
    const std::string& path = list_.Items()[static_cast<std::size_t>(i)].FullPath;
    const TwinFile& twin = *twinOf.at(path);
    const bool isBroken = kindOf.count(path) != 0;
    SCOPED_TRACE(path + (isBroken ? std::string(": ") + kindOf[path]->What : std::string(": twin")));
    for (std::size_t c = 0; c < ReaderColumns().size(); ++c) {
      const TFileListViewColumnType type = ReaderColumns()[c].ColumnType;
      const std::string shownText = cells.CellText(i, type);
      const std::string& saved = table[static_cast<std::size_t>(i)][c + 1];
      if (isBroken) {
        EXPECT_EQ(shownText.find_first_not_of(' '), std::string::npos) << type << " shows \"" << shownText << "\"";
        EXPECT_EQ(saved, "") << type;
        ++emptyChecked;
        continue;
      }
      if (const auto it = twin.Read.find(type); it != twin.Read.end()) {
        EXPECT_EQ(shownText, it->second) << type;
        EXPECT_EQ(saved, it->second) << type;
        ++valuesChecked;
      }
      if (type == flvColCheckSumMD5) {
        EXPECT_EQ(saved.size(), 32u) << saved;
        ++valuesChecked;
      }
    }
  }
  EXPECT_EQ(emptyChecked, static_cast<int>(broken.size() * ReaderColumns().size()));
  EXPECT_GT(valuesChecked, static_cast<int>(Twins().size()));
}

INSTANTIATE_TEST_SUITE_P(ReaderThreadsAndAtOnce, UnreadableFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("Threaded") : std::string("WithoutThreads");
                         });

}  // namespace
}  // namespace qb
