// The reading-out control's queries: done state, status figures, and the
// re-sort rule after reading.
#include <gtest/gtest.h>

#include "filelist/reading/filelistreading.h"

namespace qb {
namespace {

// Status names are looked up by reader category, so this order has to match the category values; a
// swapped pair would label one category's progress with the other's name.
const std::array<std::string, kFileListViewReaderCategoryCount> kNames = {
    "Audio", "Video", "Text", "Checksums", "Image", "Document", "Attributes", "Volume"};

TEST(ReadingControlTest, StatusOfRunningCategories) {
  TFileListModel list;
  EXPECT_TRUE(IsReadingOutDone(list));
  auto idle = GetReadingOutStatus(list, kNames);
  EXPECT_TRUE(idle.Categories.empty());
  EXPECT_EQ(idle.FileCount, 0);
  // Checksums at 0 of 3 and audio at 4 of 10: audio first.
  list.MutableReaderState(flvReaderCheckSums) = {true, false, false, 0, 3};
  list.MutableReaderState(flvReaderAudio) = {true, false, false, 4, 10};
  auto s = GetReadingOutStatus(list, kNames);
  ASSERT_EQ(s.Categories.size(), 2u);
  EXPECT_EQ(s.Categories[0].CategoryName, "Audio");
  // A running category counts the file in progress as well as those finished: 4 done gives 5, and
  // 0 done gives 1. The overall position sums these, 5 + 1 = 6, against 10 + 3 = 13 files.
  EXPECT_EQ(s.Categories[0].DoneCount, 5);
  EXPECT_EQ(s.Categories[1].CategoryName, "Checksums");
  EXPECT_EQ(s.Categories[1].DoneCount, 1);
  EXPECT_EQ(s.FileCurrent, 6);
  EXPECT_EQ(s.FileCount, 13);
  EXPECT_FALSE(IsReadingOutDone(list));
  list.MutableReaderState(flvReaderCheckSums).ReaderRunning = false;
  list.MutableReaderState(flvReaderAudio).ReaderRunning = false;
  list.MutableReaderState(flvReaderVideo).ReaderRequested = true;  // waiting for another pass
  // No category runs now, so the video request alone must keep the list from counting as done
  // between two passes.
  EXPECT_FALSE(IsReadingOutDone(list));
}

TEST(ReadingControlTest, SortAgainOnlyForColumnsReadByThreads) {
  const struct {
    TFileListViewColumnType column;
    bool sortAgain;
  } cases[] = {
      {flvColNone, false},         {flvColName, false},       {flvColSize, false},
      {flvColDateModified, false}, {flvColAudioArtist, true}, {flvColVolumeName, true},
  };
  // Artist and volume name arrive only after the rows were first sorted, so that order is stale
  // once reading ends. The streamed column identifies a failing case.
  for (const auto& c : cases) EXPECT_EQ(NeedsSortAfterReading(c.column), c.sortAgain) << c.column;
}

}  // namespace
}  // namespace qb
