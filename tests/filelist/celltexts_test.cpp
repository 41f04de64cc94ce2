// The list view's cell texts: row mapping, general, attribute, checksum,
// status and custom columns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/datetime.h"
#include "filelist/filelistcelltexts.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistports.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/locales.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Entry;

// Each test gets its own fixture, so list_ starts empty and option changes made in one test do not
// reach the next. Most tests build one TFileListCellTexts over list_ and then go on changing
// options and entries, so they also pin down that a cell's text is worked out at the call and not
// when the object is built.
class CellTexts : public ::testing::Test {
 protected:
  TFileListModel list_;
};

// The expected pairs differ only in the separators: German swaps the roles of point and comma. The
// best unit changes exactly at 1024, so 1023 stays in bytes, and plain bytes show no decimals even
// with three requested. With a fixed unit the value is rounded: 1700 / 1024 = 1.66 gives "2 KB"
// with no decimals, and 5 bytes in MB round down to 0.000.
TEST_F(CellTexts, SizeUnderEnglishAndGerman) {
  struct Row {
    TSizeType type;
    int decimals;
    bool unit;
    std::int64_t bytes;
    const char *en, *de;
  } rows[] = {
      {sizeTypeBestUnit, 3, true, 0, "0 Byte", "0 Byte"},
      {sizeTypeBestUnit, 3, true, 1023, "1,023 Byte", "1.023 Byte"},
      {sizeTypeBestUnit, 3, true, 1024, "1.000 KB", "1,000 KB"},
      {sizeTypeBestUnit, 3, true, 1536, "1.500 KB", "1,500 KB"},
      {sizeTypeBestUnit, 3, true, 1048576, "1.000 MB", "1,000 MB"},
      {sizeTypeKB, 0, true, 1700, "2 KB", "2 KB"},
      {sizeTypeMB, 3, true, 5, "0.000 MB", "0,000 MB"},
      {sizeTypeBestUnit, 3, true, -5, "-5 Byte", "-5 Byte"},
      {sizeTypeBestUnit, 3, false, 1536, "1.500", "1,500"},
      {sizeTypeBestUnit, 2, true, 1099511627776LL * 3 / 2, "1.50 TB", "1,50 TB"},
  };
  // One entry is enough; the loop overwrites its size for each row.
  test::FileListModelAccess::AppendEntry(list_, Entry("/a/b.txt"));
  for (const Row& r : rows) {
    list_.MutableOptions().FileSizeType = r.type;
    list_.MutableOptions().FileSizeDecimalPlaces = r.decimals;
    list_.MutableOptions().FileSizeIncludeUnit = r.unit;
    list_.ChangeEntry(0, [&](TFileListViewItem& it) { it.Size = r.bytes; });
    // Both locales read the same list and options, so a difference between the two texts can only
    // come from the locale.
    EXPECT_EQ(TFileListCellTexts(list_, test::En()).CellText(0, flvColSize), r.en) << r.bytes;
    EXPECT_EQ(TFileListCellTexts(list_, test::De()).CellText(0, flvColSize), r.de) << r.bytes;
  }
}

// Expected texts come from the system's date command instead of constants, so the conversion to
// local time is checked against an independent implementation.
TEST_F(CellTexts, DatesAsTheDateTool) {
  QB_REQUIRE_TOOL("date");
  // The zone must be in force before LocalTimeOfUnix runs, because the entry's local times have to
  // match the zone given to the command below.
  test::ScopedTimeZone zone("Europe/Berlin");
  // In this pattern mm is the month and nn the minutes, matching %m and %M in the command's
  // format.
  list_.MutableOptions().DateFormat = "dd.mm.yyyy hh:nn:ss";
  test::FileListModelAccess::AppendEntry(list_, Entry("/a/b.txt"));
  const TFileListCellTexts cells(list_, test::De());
  // The values sit at awkward places in Berlin time: the epoch itself at 01:00, 02:30 on 29
  // October 2023 in the hour that occurs twice, 03:00 on 31 March 2024 just as summer time starts,
  // and the leap day 29 February 2000.
  for (std::int64_t t : {0LL, 1700000059LL, 1698539400LL, 1711846800LL, 951782400LL}) {
    // All stamps get the same time, so one expected text serves the four date columns checked
    // below.
    list_.ChangeEntry(0, [&](TFileListViewItem& it) {
      it.Date = it.Accessed = it.Created = test::LocalTimeOfUnix(t);
    });
    // The command's output ends in a newline, which has to be stripped before the comparison.
    std::string want = test::RunCommand("TZ=Europe/Berlin date -d @" + std::to_string(t) +
                                        " '+%d.%m.%Y %H:%M:%S'");
    while (!want.empty() && want.back() == '\n') want.pop_back();
    for (auto type : {flvColDate, flvColDateModified, flvColDateAccessed, flvColDateCreated})
      EXPECT_EQ(cells.CellText(0, type), want) << t << " column " << type;
  }
}

// Entry 0 is a file and entry 1 a folder. Folder counts and the volume name come from records
// attached to the entry, so the file, which has none, shows a single space there. The extension is
// shown in upper case, with "DIR" for a folder, and numbering starts at 1.
TEST_F(CellTexts, GeneralColumns) {
  // Path length 22 and level 3 come from the path itself.
  test::FileListModelAccess::AppendEntry(list_, Entry("/home/u/music/Song.Mp3", 10, 3));
  const auto docs =
      test::FileListModelAccess::AppendEntry(list_, test::FolderEntry("/home/u/docs/"));
  // The expected rows give the meaning of the arguments in order: 7 files and, of these, 2 direct,
  // 4 folders and, of these, 1 direct, and a depth of 3. The record lives in a slot of the list
  // and belongs to no entry until SetInfoIndex links it.
  const auto folderSlot = list_.AddFolderInfo(7, 2, 4, 1, 3);
  ASSERT_TRUE(list_.SetInfoIndex(docs, fikFolder, folderSlot));
  list_.SetInfo(docs, TFileListViewVolumeInfo{true, "DATA"});
  const TFileListCellTexts cells(list_, test::En());
  struct Row {
    int item;
    TFileListViewColumnType type;
    const char* want;
  } rows[] = {
      {0, flvColName, "Song.Mp3"},       {0, flvColExt, "MP3"},
      {0, flvColType, "Audio"},          {0, flvColPath, "/home/u/music/Song.Mp3"},
      {0, flvColNumbering, "1"},         {0, flvColPathLength, "22"},
      {0, flvColFolderLevel, "3"},       {0, flvColFileCountDirect, " "},
      {0, flvColFolderCountDirect, " "}, {0, flvColFileCountAll, " "},
      {0, flvColFolderCountAll, " "},    {0, flvColFolderDeepness, " "},
      {0, flvColVolumeName, " "},        {1, flvColName, "docs"},
      {1, flvColExt, "DIR"},             {1, flvColType, "Folder"},
      {1, flvColNumbering, "2"},         {1, flvColFileCountAll, "7"},
      {1, flvColFileCountDirect, "2"},   {1, flvColFolderCountAll, "4"},
      {1, flvColFolderCountDirect, "1"}, {1, flvColFolderDeepness, "3"},
      {1, flvColVolumeName, "DATA"},
  };
  for (const Row& r : rows) EXPECT_EQ(cells.CellText(r.item, r.type), r.want) << r.type;
  // The list holds entries 0 and 1, so 2 is the first index past the end. An index without an
  // entry gives an empty string, unlike the single space of an entry that lacks a value.
  EXPECT_EQ(cells.CellText(2, flvColName), "");
  EXPECT_EQ(cells.CellText(-1, flvColName), "");
}

// The level picks one part of the folder path /home/u/music. Zero is the root, positive levels
// count from the root (1 is home, 3 is music) and negative ones from the innermost folder (-1 is
// music, -3 is home). Going past either end gives an empty text; counting backwards does not
// arrive at the root, so -4 is empty and not "/".
TEST_F(CellTexts, FolderLevel) {
  test::FileListModelAccess::AppendEntry(list_, Entry("/home/u/music/a.mp3"));
  const TFileListCellTexts cells(list_, test::En());
  struct Row {
    int level;
    const char* want;
  } rows[] = {{0, "/"}, {1, "home"}, {3, "music"}, {4, ""},
              {-1, "music"}, {-2, "u"}, {-3, "home"}, {-4, ""}, {-99, ""}, {99, ""}};
  for (const Row& r : rows) {
    // Changing the option after cells was built is intended: the next call has to use the new
    // level.
    list_.MutableOptions().ExportFormatInfo.FolderLevel = r.level;
    EXPECT_EQ(cells.CellText(0, flvColFolder), r.want) << r.level;
  }
}

// Covers both steps from a screen position to a text: the row becomes an entry index, through the
// filter when it is on, and the position becomes one of the visible column types.
TEST_F(CellTexts, RowsMapThroughTheFilterView) {
  for (const char* p : {"/a/0", "/a/1", "/a/2", "/a/3"})
    test::FileListModelAccess::AppendEntry(list_, Entry(p));
  // Position 0 is now the name and position 1 the numbering; rowText below takes these positions,
  // not column types.
  test::FileListModelAccess::SetVisibleColumnTypes(list_, {flvColName, flvColNumbering});
  const TFileListCellTexts cells(list_, test::En());
  std::string buffer;
  // Copies the returned view into a string of its own, so a later call that reuses buffer cannot
  // alter a text already obtained.
  const auto rowText = [&](std::int32_t row, std::int32_t position) {
    return std::string(cells.RowCellTextView(row, position, buffer));
  };
  // Without a filter row and entry are the same: row 1 is entry 1, named "1" and numbered 2.
  EXPECT_EQ(rowText(1, 0), "1");
  EXPECT_EQ(rowText(1, 1), "2");
  list_.SetFilterOn(true);
  // Indexes naming no entry never become rows.
  list_.SetFilteredIndexes({3, 1, 9, -1});
  EXPECT_EQ(list_.FilteredIndexes(), (TIntArray{3, 1}));
  EXPECT_EQ(RowToItemIndex(list_, 0), 3);
  EXPECT_EQ(rowText(0, 1), "4");  // numbering shows the entry's place
  EXPECT_EQ(rowText(1, 0), "1");
  // Entries 2 and 3 exist, but the filter leaves only two rows. Rows are checked against the
  // filtered count, not against the number of entries.
  EXPECT_EQ(RowToItemIndex(list_, 2), -1);
  EXPECT_EQ(RowToItemIndex(list_, 3), -1);
  EXPECT_EQ(RowToItemIndex(list_, 4), -1);
  EXPECT_EQ(rowText(2, 0), "");
  EXPECT_EQ(rowText(0, 2), "");   // no such visible column
  EXPECT_EQ(rowText(0, -1), "");
}

// Hidden and read-only are answered for each entry, with or without an attribute record, while
// rating, link and checksums need a record and show a single space without one.
TEST_F(CellTexts, AttributeChecksumAndStatus) {
  TFileListViewItem hidden = Entry("/a/x");
  hidden.Hidden = true;
  const auto x = test::FileListModelAccess::AppendEntry(list_, hidden);
  test::FileListModelAccess::AppendEntry(list_, Entry("/a/y"));
  list_.SetInfo(x, TFileListViewAttributeInfo{true, "/target", 4, -1});
  TFileListViewCheckSumInfo sums;
  // Each sum carries its own position in its text, so a column that reads the wrong one is
  // noticed.
  for (int i = 0; i < 8; ++i) sums[static_cast<std::size_t>(i)] = "sum" + std::to_string(i);
  list_.SetInfo(x, sums);
  const TFileListCellTexts cells(list_, test::En());
  EXPECT_EQ(cells.CellText(0, flvColAttributeHidden), "Yes");
  EXPECT_EQ(cells.CellText(0, flvColAttributeReadOnly), "No");
  EXPECT_EQ(cells.CellText(1, flvColAttributeHidden), "No");  // never blank
  EXPECT_EQ(cells.CellText(0, flvColAttributeRating), "4");
  EXPECT_EQ(cells.CellText(0, flvColAttributeLink), "/target");
  EXPECT_EQ(cells.CellText(1, flvColAttributeRating), " ");
  EXPECT_EQ(cells.CellText(1, flvColAttributeLink), " ");
  // Relies on the checksum column types having consecutive values in the same order as the stored
  // sums: the type at MD5 + 2 must show "sum2". Inserting or reordering types breaks this loop.
  for (int t = flvColCheckSumMD5; t <= flvColCheckSumSHA2_512; ++t) {
    const auto type = static_cast<TFileListViewColumnType>(t);
    EXPECT_EQ(cells.CellText(0, type), "sum" + std::to_string(t - flvColCheckSumMD5));
    EXPECT_EQ(cells.CellText(1, type), " ");
  }
  // The rows below take the first and the last status text, which is undefined on an empty list,
  // so the test has to stop here in that case.
  ASSERT_FALSE(list_.StatusTexts().empty());
  // The status is an index into StatusTexts. Its first and last values give their texts; one past
  // the end and -1 both give "?".
  struct Row {
    std::int32_t status;
    std::string want;
  } rows[] = {
      {0, list_.StatusTexts()[0]},
      {static_cast<std::int32_t>(list_.StatusTexts().size()) - 1, list_.StatusTexts().back()},
      {static_cast<std::int32_t>(list_.StatusTexts().size()), "?"},
      {-1, "?"}};
  for (const Row& r : rows) {
    list_.ChangeEntry(1, [&](TFileListViewItem& it) { it.Status = r.status; });
    EXPECT_EQ(cells.CellText(1, flvColStatus), r.want) << r.status;
  }
}

// Runs one custom number through the display formats, then checks indexes of custom columns that
// the entry does not hold.
TEST_F(CellTexts, CustomColumns) {
  TFileListViewItem x = Entry("/a/x");
  x.EditCustomStrings() = {"first", "second"};
  // The slot has to exist beforehand, because the loop below assigns to element 0 without growing
  // the list.
  x.EditCustomInts() = {0};
  test::FileListModelAccess::AppendEntry(list_, x);
  TFileListViewColumnInfo col;
  col.ColumnType = flvColCustomInt;
  // Used by flvFormatShowOption, with the value as a zero-based index: 2 gives "high", while 3 and
  // -1 match no item and fall back to the plain number.
  col.DropDownItems = {"low", "mid", "high"};
  const TFileListCellTexts cells(list_, test::En());
  // Times split as 3725 = 1 h 2 min 5 s; the MS form drops the hours only when there are none.
  // Leading zeros set a least width and cut nothing, so 12345 stays whole. The packed date counts
  // years from 1980 (44 is 2024) and seconds in steps of two (15 is 30). An impossible month or
  // hour empties the whole text, as does an unknown format.
  struct Row {
    TFileListViewFormatType format;
    std::int64_t value;
    const char* want;
  } rows[] = {
      {flvFormatDefault, 1234567890123LL, "1234567890123"},
      {flvFormatDefault, -7, "-7"},
      {flvFormatShowOption, 2, "high"},
      {flvFormatShowOption, 3, "3"},
      {flvFormatShowOption, -1, "-1"},
      {flvFormatSecToHMS, 3725, "01:02:05"},
      {flvFormatSecToHMS, 59, "00:00:59"},
      {flvFormatSecToMSorHMS, 59, "00:59"},
      {flvFormatSecToMSorHMS, 3725, "01:02:05"},
      {flvFormatBytesToBestUnit, 1536, "1.500 KB"},
      {flvFormatLeadingZeros2, 5, "05"},
      {flvFormatLeadingZeros3, 5, "005"},
      {flvFormatLeadingZeros3, 12345, "12345"},
      {flvFormatLeadingZeros4, 42, "0042"},
      {flvFormatPercentFromInt, 50, "50 %"},
      // 2024-03-05 13:45:30, packed.
      {flvFormatFileDate, (44LL << 25) | (3 << 21) | (5 << 16) | (13 << 11) | (45 << 5) | 15,
       "3/5/24 13:45:30"},  // en_US short date, long time
      {flvFormatFileDate, (44LL << 25) | (3 << 21) | (5 << 16), "3/5/24"},  // midnight: no time
      {flvFormatFileDate, (44LL << 25) | (0 << 21) | (5 << 16), ""},   // month 0
      {flvFormatFileDate, (44LL << 25) | (13 << 21) | (5 << 16), ""},  // month 13
      {flvFormatFileDate, (44LL << 25) | (1 << 21) | (5 << 16) | (25 << 11), ""},
      {static_cast<TFileListViewFormatType>(99), 5, ""},
  };
  for (const Row& r : rows) {
    // The same column info is passed by pointer for each row, so changing its format here is
    // enough.
    col.FormatType = r.format;
    list_.ChangeEntry(0, [&](TFileListViewItem& it) { it.EditCustomInts()[0] = r.value; });
    EXPECT_EQ(cells.CellText(0, flvColCustomInt, 0, &col), r.want)
        << "format " << r.format << " value " << r.value;
  }
  EXPECT_EQ(cells.CellText(0, flvColCustomStr, 1), "second");
  // A profile may name a custom column no entry holds.
  EXPECT_EQ(cells.CellText(0, flvColCustomStr, 2), "");
  EXPECT_EQ(cells.CellText(0, flvColCustomStr, -1), "");
  // The entry holds a single custom number, so index 1 is already past the end and gives an empty
  // text even with a valid column info.
  EXPECT_EQ(cells.CellText(0, flvColCustomInt, 1, &col), "");
  EXPECT_EQ(cells.CellText(0, flvColCustomInt, -5, nullptr), "");
}

// The text of such a column comes from a callback. Until one is set each request gives "?";
// afterwards the entry index and the custom index are handed on unchanged, so entry 1 with column
// 3 gives "1/3".
TEST_F(CellTexts, DynamicColumn) {
  test::FileListModelAccess::AppendEntry(list_, Entry("/a/x"));
  test::FileListModelAccess::AppendEntry(list_, Entry("/a/y"));
  // Not const, unlike in the other tests, because the callback is assigned after the first checks.
  TFileListCellTexts cells(list_, test::En());
  EXPECT_EQ(cells.CellText(0, flvColCustomDynamicContent, 0), "?");
  EXPECT_EQ(cells.CellText(1, flvColCustomDynamicContent, 3), "?");
  cells.OnFetchDynamicColumnContent = [](std::int32_t item, std::int32_t custom) {
    return std::to_string(item) + "/" + std::to_string(custom);
  };
  EXPECT_EQ(cells.CellText(1, flvColCustomDynamicContent, 3), "1/3");
}

// Three states are told apart: no text record (entry 0) reads as binary with zero counts, a record
// whose Done is not set (entry 1) shows a single space, and a finished record (entry 2) shows its
// values.
TEST_F(CellTexts, TextColumns) {
  test::FileListModelAccess::AppendEntry(list_, Entry("/a/binary"));
  test::FileListModelAccess::AppendEntry(list_, Entry("/a/unread.txt"));
  test::FileListModelAccess::AppendEntry(list_, Entry("/a/utf8.txt"));
  list_.SetInfo(1, TFileListViewTextInfo());
  // SetInfo returns the slot of the stored record and EditInfoAt gives access to it, so t is the
  // list's own record and not a copy. Later changes through t therefore show up in the cells.
  TFileListViewTextInfo& t =
      *list_.EditInfoAt<TFileListViewTextInfo>(list_.SetInfo(2, TFileListViewTextInfo()));
  t.Done = true;
  t.Encoding = 65001;
  t.BOM = true;
  t.LineBreak = 1310;
  t.Lines = 3;
  t.Chars = 40;
  t.Words = 7;
  // The display drops white space at both ends and turns each inner run into one space, giving
  // "Hello, world".
  t.FirstChars = "\n\n  Hello,\t\tworld  ";
  const TFileListCellTexts cells(list_, test::En());
  struct Row {
    int item;
    TFileListViewColumnType type;
    const char* want;
  } rows[] = {
      {0, flvColTextEncoding, "BINARY"},      {0, flvColTextEncodingWithBOM, "BINARY"},
      {0, flvColTextBOM, "0"},                {0, flvColTextLineBreakType, "UNKNOWN"},
      {0, flvColTextLineCount, "0"},          {0, flvColTextCharCount, "0"},
      {0, flvColTextWordCount, "0"},          {0, flvColTextFirstChars, " "},
      // Not read (yet, or its drive does not respond): no value, not even
      // the "0" of an entry that has no text record.
      {1, flvColTextEncoding, " "},           {1, flvColTextBOM, " "},
      {1, flvColTextLineBreakType, " "},      {1, flvColTextLineCount, " "},
      {1, flvColTextFirstChars, " "},          {2, flvColTextEncoding, "UTF-8"},
      {2, flvColTextEncodingWithBOM, "UTF-8 BOM"}, {2, flvColTextBOM, "Yes"},
      {2, flvColTextLineBreakType, "CRLF"},   {2, flvColTextLineCount, "3"},
      {2, flvColTextCharCount, "40"},         {2, flvColTextWordCount, "7"},
      {2, flvColTextFirstChars, "Hello, world"},
  };
  for (const Row& r : rows) EXPECT_EQ(cells.CellText(r.item, r.type), r.want) << r.item << " " << r.type;
  // With this option the plain encoding column gives the same text as the one with BOM.
  list_.MutableOptions().ExportFormatInfo.TextEncodingOption = true;
  EXPECT_EQ(cells.CellText(2, flvColTextEncoding), "UTF-8 BOM");
  // The limit applies to the cleaned text: the first five raw characters would be two line feeds,
  // two spaces and "H", not "Hello".
  list_.MutableOptions().ExportFormatInfo.FirstCharsCount = 5;
  EXPECT_EQ(cells.CellText(2, flvColTextFirstChars), "Hello");
  t.FirstChars = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F";  // never cut inside a character
  // The text is four characters of two bytes each. A limit of 3 keeps three whole characters, six
  // bytes; counting bytes would split the second one.
  list_.MutableOptions().ExportFormatInfo.FirstCharsCount = 3;
  EXPECT_EQ(cells.CellText(2, flvColTextFirstChars), "\xC3\xA4\xC3\xB6\xC3\xBC");
}

// A text file whose read fails (a link named like a text file to
// /proc/self/mem, which reads EIO) shows no counts and no encoding: they
// would describe bytes never read.
TEST_F(CellTexts, TextColumnsOfAFailedReadStayEmpty) {
  // Tries the read first, since the test means something only where reading at offset 0 really
  // fails. A failed open counts as not failing to read, and the descriptor is closed before the
  // requirement is checked.
  const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  char b;
  const bool fails = fd >= 0 && ::pread(fd, &b, 1, 0) < 0;
  if (fd >= 0) ::close(fd);
  QB_REQUIRE_CAPABILITY(fails, "/proc/self/mem failing to read at offset 0");
  test::TempDir dir;
  // The link supplies the .txt name, while reading through it reaches the file that fails.
  const std::string mem = dir.file("mem.txt");
  ASSERT_EQ(::symlink("/proc/self/mem", mem.c_str()), 0);
  test::FileListModelAccess::AppendEntry(list_, Entry(mem));
  TFileListViewTextInfo text;
  TFileListViewReaders().ReadText(mem, text);
  // The record is stored even though the read failed. Without one the entry would count as binary
  // and show "BINARY" and "0" instead of a single space.
  list_.SetInfo(0, text);
  const TFileListCellTexts cells(list_, test::En());
  for (TFileListViewColumnType type : {flvColTextEncoding, flvColTextBOM, flvColTextEncodingWithBOM,
                                       flvColTextLineBreakType, flvColTextLineCount, flvColTextCharCount,
                                       flvColTextWordCount, flvColTextFirstChars})
    EXPECT_EQ(cells.CellText(0, type), " ") << type;
}

// Checks the columns of each media record, then the combined columns, which choose between records
// when an entry has several. Afterwards it edits the stored records to go through durations, frame
// rates and aspect ratios.
TEST_F(CellTexts, MediaAndCombinedColumns) {
  for (const char* p : {"/m/img.png", "/m/song.mp3", "/m/clip.mkv", "/m/both", "/m/none"})
    test::FileListModelAccess::AppendEntry(list_, Entry(p));
  // The entry "both" shares the image and video records.
  const auto image = list_.SetInfo(0, TFileListViewImageInfo{true, 1920, 1080, 0, 24, 1, 0, 0, 0});
  const auto audio =
      list_.SetInfo(1, TFileListViewAudioInfo{true, "Art", "Tit", "Alb", "3/12", "1", "1999",
                                              "Rock", "c", 1, 44100, 320, 65.25});
  const auto video =
      list_.SetInfo(2, TFileListViewVideoInfo{true, 1366, 768, 3725, 0, 23.976, 5000});
  // Entry 2 now has a video and a document record; records of different kinds do not displace each
  // other.
  list_.SetInfo(2, TFileListViewDocumentInfo{true, 12, "Au", "Ti"});
  ASSERT_TRUE(list_.SetInfoIndex(3, fikImage, image));
  ASSERT_TRUE(list_.SetInfoIndex(3, fikVideo, video));
  const TFileListCellTexts cells(list_, test::En());
  // 1920 x 1080 reduces by 120 to 16:9, whereas 1366 x 768 reduces only to 683:384 and is shown as
  // the decimal 1.78. Entry 3 has no audio record, so its combined duration comes from the video;
  // entry 4 has no records and shows a single space.
  struct Row {
    int item;
    TFileListViewColumnType type;
    const char* want;
  } rows[] = {
      {0, flvColImageWidth, "1920"},          {0, flvColImageHeight, "1080"},
      {0, flvColImageAspectRatio, "16:9"},    {0, flvColImageImgCount, "1"},
      {1, flvColImageWidth, " "},             {1, flvColAudioArtist, "Art"},
      {1, flvColAudioTitle, "Tit"},           {1, flvColAudioAlbum, "Alb"},
      {1, flvColAudioTrack, "3/12"},          {1, flvColAudioDiscNumber, "1"},
      {1, flvColAudioYear, "1999"},           {1, flvColAudioGenre, "Rock"},
      {1, flvColAudioComment, "c"},           {1, flvColAudioDuration, "01:05"},
      {1, flvColAudioSampleRate, "44100 Hz"}, {1, flvColAudioBitRate, "320 kb/s"},
      {1, flvColAudioChannels, "Stereo"},     {2, flvColVideoWidth, "1366"},
      {2, flvColVideoAspectRatio, "1.78"},    {2, flvColVideoDuration, "01:02:05"},
      {2, flvColVideoFPS, "23.98"},           {2, flvColVideoBitrate, "5000"},
      {2, flvColDocumentAuthor, "Au"},        {2, flvColDocumentTitle, "Ti"},
      {2, flvColDocumentPageCount, "12"},     {0, flvColDocumentPageCount, " "},
      // Image wins over video; audio duration over video.
      {3, flvColCombinedWidth, "1920"},       {3, flvColCombinedHeight, "1080"},
      {3, flvColCombinedAspectRatio, "16:9"}, {3, flvColCombinedDuration, "01:02:05"},
      {2, flvColCombinedWidth, "1366"},       {1, flvColCombinedWidth, " "},
      {1, flvColCombinedDuration, "01:05"},   {4, flvColCombinedDuration, " "},
      {4, flvColCombinedAspectRatio, " "},    {4, flvColAudioChannels, " "},
  };
  for (const Row& r : rows) EXPECT_EQ(cells.CellText(r.item, r.type), r.want) << r.item << " " << r.type;
  // The track is stored as "3/12"; the option keeps only the part before the slash.
  list_.MutableOptions().ExportFormatInfo.AudioTrackNumberOnly = true;
  EXPECT_EQ(cells.CellText(1, flvColAudioTrack), "3");
  list_.MutableOptions().ExportFormatInfo.AudioDurationMilliseconds = true;
  EXPECT_EQ(cells.CellText(1, flvColAudioDuration), "01:05:250");
  // The duration is rounded before it is split into fields, so the carry reaches the minutes: 59.6
  // s becomes 60 s and "01:00", and 59.9996 s becomes 60000 ms and "01:00:000". Rounding the
  // seconds field alone would give 60 seconds.
  struct Dur {
    double seconds;
    bool ms;
    const char* want;
  } durs[] = {{65, false, "01:05"},     {3725, false, "01:02:05"}, {65.25, true, "01:05:250"},
              {59.6, false, "01:00"},   {59.9996, true, "01:00:000"}};
  for (const Dur& d : durs) {
    list_.EditInfoAt<TFileListViewAudioInfo>(audio)->DurationExact = d.seconds;
    list_.MutableOptions().ExportFormatInfo.AudioDurationMilliseconds = d.ms;
    EXPECT_EQ(cells.CellText(1, flvColAudioDuration), d.want) << d.seconds;
  }
  // At most two decimals are shown and trailing zeros are dropped: 23.976 gives 23.98, 30.1 stays
  // 30.1 and 25 has no separator. A rate of 0 gives an empty text, not the single space of a
  // missing record.
  struct Fps {
    double fps;
    const char *en, *de;
  } fpss[] = {{25, "25", "25"}, {29.97, "29.97", "29,97"}, {23.976, "23.98", "23,98"},
              {0, "", ""},      {30.1, "30.1", "30,1"}};  // 0: the reader found none
  for (const Fps& f : fpss) {
    list_.EditInfoAt<TFileListViewVideoInfo>(video)->FramesPerSecond = f.fps;
    EXPECT_EQ(cells.CellText(2, flvColVideoFPS), f.en);
    EXPECT_EQ(TFileListCellTexts(list_, test::De()).CellText(2, flvColVideoFPS), f.de);
  }
  // Format 0 prefers a ratio and falls back to a decimal, format 1 always gives the decimal, and a
  // square image is "1:1" under format 2 as well. A height of 0 gives an empty text, so there must
  // be no division by it.
  struct Aspect {
    int w, h, format;
    const char* want;
  } aspects[] = {{1000, 1000, 0, "1:1"}, {1000, 1000, 2, "1:1"}, {1000, 1000, 1, "1.00"},
                 {1000, 0, 0, ""},       {1366, 768, 0, "1.78"}};
  for (const Aspect& a : aspects) {
    list_.EditInfoAt<TFileListViewImageInfo>(image)->Width = a.w;
    list_.EditInfoAt<TFileListViewImageInfo>(image)->Height = a.h;
    list_.MutableOptions().ExportFormatInfo.ImageAspectRatioFormat = a.format;
    EXPECT_EQ(cells.CellText(0, flvColImageAspectRatio), a.want) << a.w << "x" << a.h;
  }
}

TEST_F(CellTexts, ColourDepthAndResolution) {
  test::FileListModelAccess::AppendEntry(list_, Entry("/m/img.png"));
  test::FileListModelAccess::AppendEntry(list_, Entry("/m/other"));
  // img refers to the record stored in the list and o to the list's options, so the assignments in
  // both loops reach cells directly.
  TFileListViewImageInfo& img = *list_.EditInfoAt<TFileListViewImageInfo>(
      list_.SetInfo(0, TFileListViewImageInfo{true, 3000, 2000, 0, 24, 1, 300, 300, 1}));
  TFileListViewExportFormatInfo& o = list_.MutableOptions().ExportFormatInfo;
  const TFileListCellTexts cells(list_, test::En());
  // Format 0 gives the bit count, 1 the number of colours as a power of two (24 bits are
  // 16777216), 2 a name, and the unknown format 3 an empty text. The number for 128 bits is
  // expected in full, although it is far beyond a 64-bit integer.
  struct Depth {
    int depth, format;
    bool unit;
    std::string want;
  } depths[] = {{24, 0, false, "24"},         {24, 0, true, "24 bit"},
                {24, 1, false, "16777216"},   {24, 1, true, "16777216 Colors"},
                {1, 2, false, "Monochrom"},   {8, 2, false, "8 bit"},
                {16, 2, false, "High Color"}, {15, 2, false, "High Color"},
                {24, 2, false, "True Color"}, {48, 2, false, "Deep Color"},
                {24, 3, false, ""},
                // No image format has 2^200 colours: empty, as in every export.
                {200, 1, false, ""},          {128, 1, false, "340282366920938463463374607431768211456"}};
  for (const Depth& d : depths) {
    img.ColorDepth = d.depth;
    o.ImageColorDepthFormat = d.format;
    o.ImageColorDepthUnit = d.unit;
    EXPECT_EQ(cells.CellText(0, flvColImageColorDepth), d.want) << d.depth << " " << d.format;
  }
  EXPECT_EQ(cells.CellText(1, flvColImageColorDepth), " ");
  // Unit 1 is per inch, 2 per centimetre and 0 unstated. Formats 0 to 2 give a density: as stored,
  // per inch (118 * 2.54 = 299.7, so 300) or per centimetre (300 / 2.54 = 118.1, so 118). Formats
  // 3 and 4 give the printed width, 3000 / 300 = 10.00 inches or 25.40 cm, taking an unstated unit
  // as inches. A resolution of 0 counts as no value, a negative one gives "0", and format 5 is
  // unknown.
  struct Res {
    int r, unit, format;
    bool show;
    const char* want;
  } res[] = {
      {300, 1, 3, false, "10.00"}, {300, 1, 4, false, "25.40"}, {300, 1, 4, true, "25.40 cm"},
      {118, 2, 1, false, "300"},   {118, 2, 0, true, "118 dpc"}, {300, 1, 0, true, "300 dpi"},
      {300, 0, 0, true, "300"},    {300, 1, 2, true, "118 dpc"}, {300, 0, 3, true, "10.00 in"},
      {0, 1, 0, false, " "},       {0, 1, 3, false, " "},        {-3, 1, 3, false, "0"},
      {300, 1, 5, false, ""},
  };
  for (const Res& r : res) {
    img.ResolutionX = r.r;
    img.ResolutionUnit = r.unit;
    o.ImageResXFormat = r.format;
    o.ImageResXUnit = r.show;
    EXPECT_EQ(cells.CellText(0, flvColImageResHoriz), r.want) << r.r << " " << r.unit << " " << r.format;
  }
  img.ResolutionY = 300;
  // Set again so that the vertical check does not depend on what the last row of the loop left
  // behind.
  img.ResolutionUnit = 1;
  // The vertical column has its own format option; 2000 pixels / 300 per inch = 6.67 inches.
  o.ImageResYFormat = 3;
  EXPECT_EQ(cells.CellText(0, flvColImageResVert), "6.67");  // the height's pixels
  EXPECT_EQ(cells.CellText(1, flvColImageResVert), " ");
}

}  // namespace
}  // namespace qb
