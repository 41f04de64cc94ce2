// The list shows what the export writes: for every column whose form the
// export options decide, the list's cell text equals the export's under
// every option set, and a stale or negative info index reads as no record.
// The typed values each column gives, and the sort over them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "filelist/columnvalues.h"
#include "filelist/export/exportstream.h"
#include "filelist/export/exportcolumns.h"
#include "filelist/filelistcelltexts.h"
#include "filelist/filelistfilter.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistsort.h"
#include "filelist/export/textexport.h"
#include "tests/support/file_items.h"
#include "tests/support/export_oracles.h"
#include "tests/support/filelist_access.h"
#include "tests/support/locales.h"

namespace qb {
namespace {

// One entry holding a record of every category.
void FillOneEntry(TFileListModel& list) {
  const auto it = test::FileListModelAccess::AppendEntry(list, test::Entry("/pics/a.tif"));
  list.SetInfo(
      it, TFileListViewTextInfo{true, 65001, 1310, 3, 40, 7, true, "  first\tline  of\ntext  "});
  list.SetInfo(it, TFileListViewImageInfo{true, 4, 3, 4.0 / 3, 24, 1, 300, 118, 1});
  list.SetInfo(it, TFileListViewAudioInfo{true, "Art", "Song", "Album", "07/12", "1", "1999", "Pop",
                                          "c", 2, 44100, 192, 65.4});
  list.SetInfo(it, TFileListViewVideoInfo{true, 1920, 1080, 3725.25, 16.0 / 9, 29.97, 5000});
  list.SetInfo(it, TFileListViewDocumentInfo{true, 12, "Ann", "Report"});
  list.SetInfo(it, TFileListViewAttributeInfo{true, "/target", 4, -1});
  list.SetInfo(it, TFileListViewVolumeInfo{true, "DATA"});
  list.SetInfo(it, TFileListViewFolderInfo{5, 2, 3, 1, 2});
  list.SetInfo(it,
               TFileListViewCheckSumInfo{"md5", "crc", "crcb", "sha1", "224", "256", "384", "512"});
}

// Columns whose text the export options decide in the list as in the
// files. Name, path, size, dates and the yes/no texts follow the list's own
// display options by design; custom columns have no export text.
std::vector<TFileListViewColumnType> SharedColumns() {
  std::vector<TFileListViewColumnType> columns;
  for (int c = flvColName; c <= flvColStatus; ++c) {
    const auto t = static_cast<TFileListViewColumnType>(c);
    switch (t) {
      case flvColName: case flvColSize: case flvColDate: case flvColPath:
      case flvColDateModified: case flvColDateAccessed: case flvColDateCreated:
      case flvColTextBOM: case flvColAttributeHidden: case flvColAttributeReadOnly:
        continue;
      default:
        columns.push_back(t);
    }
  }
  return columns;
}

TEST(ColumnValues, ListTextEqualsExportTextForEveryColumnAndOptionSet) {
  TFileListModel list;
  FillOneEntry(list);
  auto& e = list.MutableOptions().ExportFormatInfo;
  auto& image = *list.EditInfoAt<TFileListViewImageInfo>(0);
  int combinations = 0;
  auto compare = [&](const std::string& what) {
    for (const auto& fs : {test::En(), test::De()}) {
      const TFileListCellTexts cells(list, fs);
      for (const auto column : SharedColumns()) {
        ++combinations;
        EXPECT_EQ(cells.CellText(0, column), GetExportCellText(list, 0, column, false, fs))
            << what << " column " << column;
      }
    }
  };
  for (const int depth : {-1, 0, 1, 8, 16, 24, 32, 48, 64, 128, 129, 200})
    for (const int format : {0, 1, 2, 3})
      for (const bool unit : {false, true}) {
        image.ColorDepth = depth;
        e.ImageColorDepthFormat = format;
        e.ImageColorDepthUnit = unit;
        compare("depth " + std::to_string(depth) + " format " + std::to_string(format) +
                " unit " + std::to_string(unit));
      }
  for (const int r : {0, 72, 118, 300})
    for (const int k : {0, 1, 2, 3})
      for (const int format : {0, 1, 2, 3, 4, 5})
        for (const bool unit : {false, true}) {
          image.ResolutionX = image.ResolutionY = r;
          image.ResolutionUnit = k;
          e.ImageResXFormat = e.ImageResYFormat = format;
          e.ImageResXUnit = e.ImageResYUnit = unit;
          compare("resolution " + std::to_string(r) + " code " + std::to_string(k) + " format " +
                  std::to_string(format) + " unit " + std::to_string(unit));
        }
  for (const bool on : {false, true}) {
    e.TextEncodingOption = e.AudioTrackNumberOnly = e.AudioDurationMilliseconds = on;
    e.VideoDurationMilliseconds = e.CombinedDurationMilliseconds = on;
    e.AudioSampleRateUnit = e.AudioBitRateUnit = e.VideoBitRateUnit = on;
    for (const int ratio : {0, 1, 2}) {
      e.ImageAspectRatioFormat = e.VideoAspectRatioFormat = e.CombinedAspectRatioFormat = ratio;
      for (const int level : {-2, -1, 0, 1}) {
        e.FolderLevel = level;
        for (const int chars : {0, 5, 60}) {
          e.FirstCharsCount = chars;
          compare("switches " + std::to_string(on) + " ratio " + std::to_string(ratio));
        }
      }
    }
  }
  EXPECT_GT(combinations, 10000);
}

// A TIFF whose BitsPerSample is 200 (4 x 3, nothing else): no image format
// has 2^200 colours, so the colour count is empty in the list and in the
// table every export writes; the bit forms show 200 in both.
TEST(ColumnValues, ADepthOfTwoHundredBitsShowsTheSameInListAndExport) {
  TFileListModel list;
  FillOneEntry(list);
  list.SetInfo(0, TFileListViewImageInfo{true, 4, 3, 4.0 / 3, 200, 1, 0, 0, 0});
  list.MutableOptions().ExportColumns = {{flvColImageColorDepth, 0}};
  const struct {
    int format;
    bool unit;
    const char* want;
  } cases[] = {{0, false, "200"}, {0, true, "200 bit"}, {1, false, ""}, {1, true, ""},
               {2, false, "200 bit"}};
  for (const auto& c : cases) {
    list.MutableOptions().ExportFormatInfo.ImageColorDepthFormat = c.format;
    list.MutableOptions().ExportFormatInfo.ImageColorDepthUnit = c.unit;
    TStrArray2D table;
    ASSERT_TRUE(test::ExportTable(list, false, false, false, test::kExportTargetOther, table));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0][0], c.want) << c.format << " " << c.unit;
    EXPECT_EQ(TFileListCellTexts(list).CellText(0, flvColImageColorDepth), c.want)
        << c.format << " " << c.unit;
    // What the files hold: the cell, never the 61-digit colour count.
    std::string csv, tsv, txt, html;
    ASSERT_TRUE(ExportCSV(list, csv));
    ASSERT_TRUE(ExportTabSeparated(list, tsv));
    ASSERT_TRUE(ExportTXT(list, txt));
    ASSERT_TRUE(ExportHTML(list, html));
    for (const std::string* file : {&csv, &tsv, &txt, &html}) {
      EXPECT_EQ(file->find("1606938044258990275541962092341162602522202993782792835301376"),
                std::string::npos);
      if (*c.want) {
        EXPECT_NE(file->find(c.want), std::string::npos) << *file;
      }
    }
  }
}

TEST(ColumnValues, InfoOfReadsOnlyAnIndexInsideItsArray) {
  TFileListModel list;
  FillOneEntry(list);
  // A copy: the store keeps no index past its records, yet InfoOf takes
  // any entry.
  TFileListViewItem it = list.Items()[0];
  EXPECT_EQ(InfoOf<TFileListViewImageInfo>(list, it), &list.Entries().Infos<TFileListViewImageInfo>()[0]);
  for (const std::int32_t index : {-2, -1, 1, 1000}) {
    it.SetImageInfoIndex(index);
    EXPECT_EQ(InfoOf<TFileListViewImageInfo>(list, it), nullptr) << index;
  }
  EXPECT_EQ(InfoOf<TFileListViewCheckSumInfo>(list, it), &list.Entries().Infos<TFileListViewCheckSumInfo>()[0]);
}

// ---- Typed values -----------------------------------------------------------

using K = TColumnValueKind;

// Entry 0 holds a record of every category and the edge values; entry 1
// has every category applicable but not read yet (-2); entry 2 none that
// applies (-1) and missing times; entry 3 a text record whose read failed.
void FillValueEntries(TFileListModel& list) {
  FillOneEntry(list);
  list.ChangeEntry(0, [](TFileListViewItem& a) {
    a.Size = std::numeric_limits<std::int64_t>::max();
    a.Date = 25569.0;  // the epoch, local time in UTC
    a.ModifiedUnix = 0;
    a.Created = 25568.0;  // a day before it
    a.CreatedUnix = -86400;
    a.Accessed = 0;  // no status ever: neither a local nor a Unix time
    a.AccessedUnix = 0;
    a.Hidden = true;
    a.Category = 4;
    a.Status = 2;
  });
  TFileListViewItem b = test::Entry("/pics/unread.jpg", -1);
  for (TFileListViewInfoKind k : {fikText, fikImage, fikAudio, fikVideo, fikDocument, fikAttribute, fikVolume, fikFolder})
    b.SetInfoIndex(k, -2);
  test::FileListModelAccess::AppendEntry(list, b);
  TFileListViewItem c = test::FolderEntry("/pics/sub/");
  c.MissingTimes = kMissingDate | kMissingModified | kMissingAccessed | kMissingCreated;
  c.Date = 40000;
  test::FileListModelAccess::AppendEntry(list, c);
  const auto d = test::FileListModelAccess::AppendEntry(list, test::Entry("/pics/broken.txt", 10));
  list.SetInfo(d, TFileListViewTextInfo{true, 65001, 1, 9, 9, 9, false, "never read", true});
}

TEST(ColumnValues, EachColumnGivesItsTypedValue) {
  TFileListModel list;
  FillValueEntries(list);
  const std::int64_t maxSize = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int32_t entry;
    TFileListViewColumnType column;
    K kind;
    std::int64_t integer;
    double real;
    const char* text;
  } cases[] = {
      // Of the entry itself: always there.
      {0, flvColName, K::kText, 6, 0, "/pics/a.tif"},
      {2, flvColName, K::kText, 6, 0, "/pics/sub/"},
      {0, flvColExt, K::kText, 0, 0, "TIF"},
      {2, flvColExt, K::kText, 0, 0, "DIR"},
      {0, flvColType, K::kInteger, 4, 0, ""},
      {0, flvColSize, K::kInteger, maxSize, 0, ""},
      {1, flvColSize, K::kInteger, -1, 0, ""},
      {0, flvColPath, K::kText, 0, 0, "/pics/a.tif"},
      {2, flvColFolder, K::kText, 1, 0, "/pics/sub/"},
      {3, flvColNumbering, K::kInteger, 4, 0, ""},
      {1, flvColPathLength, K::kInteger, 16, 0, ""},
      {0, flvColAttributeHidden, K::kInteger, 1, 0, ""},
      {1, flvColAttributeReadOnly, K::kInteger, 0, 0, ""},
      {0, flvColStatus, K::kInteger, 2, 0, ""},
      // Dates: the epoch and before it are dates; no time is none.
      {0, flvColDate, K::kDate, 0, 25569.0, ""},
      {0, flvColDateModified, K::kDate, 0, 25569.0, ""},
      {0, flvColDateCreated, K::kDate, -86400, 25568.0, ""},
      {0, flvColDateAccessed, K::kNone, 0, 0, ""},
      {2, flvColDate, K::kNone, 0, 0, ""},
      {2, flvColDateModified, K::kNone, 0, 0, ""},
      // Records: read, not read yet, not applicable, read failed.
      {0, flvColTextEncoding, K::kInteger, 65001, 0, ""},
      {0, flvColTextEncodingWithBOM, K::kInteger, 650011, 0, ""},
      {0, flvColTextLineCount, K::kInteger, 3, 0, ""},
      {0, flvColTextFirstChars, K::kText, 0, 0, "  first\tline  of\ntext  "},
      {1, flvColTextLineCount, K::kNone, 0, 0, ""},
      {2, flvColTextEncoding, K::kNone, 0, 0, ""},
      {3, flvColTextLineCount, K::kNone, 0, 0, ""},
      {3, flvColTextFirstChars, K::kNone, 0, 0, ""},
      {0, flvColImageColorDepth, K::kInteger, 24, 0, ""},
      {0, flvColImageResVert, K::kInteger, 118, 0, ""},
      {0, flvColImageAspectRatio, K::kReal, 0, 4.0 / 3, ""},
      {1, flvColImageWidth, K::kNone, 0, 0, ""},
      {0, flvColAudioTrack, K::kText, 0, 0, "07/12"},
      {0, flvColAudioDuration, K::kReal, 0, 65.4, ""},
      {0, flvColAudioSampleRate, K::kInteger, 44100, 0, ""},
      {2, flvColAudioArtist, K::kNone, 0, 0, ""},
      {0, flvColVideoFPS, K::kReal, 0, 29.97, ""},
      {0, flvColDocumentPageCount, K::kInteger, 12, 0, ""},
      {0, flvColAttributeRating, K::kInteger, 4, 0, ""},
      {0, flvColCheckSumSHA2_512, K::kText, 0, 0, "512"},
      {1, flvColCheckSumMD5, K::kNone, 0, 0, ""},
      {0, flvColFolderDeepness, K::kInteger, 2, 0, ""},
      {0, flvColVolumeName, K::kText, 0, 0, "DATA"},
      // Image values win over video ones, audio durations over video ones.
      {0, flvColCombinedWidth, K::kInteger, 4, 0, ""},
      {0, flvColCombinedDuration, K::kReal, 0, 65.4, ""},
      {1, flvColCombinedHeight, K::kNone, 0, 0, ""},
      // Custom columns outside the entry's values, and out of the list.
      {0, flvColCustomStr, K::kNone, 0, 0, ""},
      {0, flvColCustomInt, K::kNone, 0, 0, ""},
      {0, flvColCustomDynamicContent, K::kText, 0, 0, "?"},
      {0, flvColNone, K::kNone, 0, 0, ""},
      {4, flvColName, K::kNone, 0, 0, ""},
      {-1, flvColSize, K::kNone, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const TColumnValue v = ColumnValue(list, c.entry, c.column);
    const std::string what = "entry " + std::to_string(c.entry) + " column " + std::to_string(c.column);
    EXPECT_EQ(v.Kind, c.kind) << what;
    if (c.kind == K::kInteger || c.kind == K::kDate) {
      EXPECT_EQ(v.Integer, c.integer) << what;
    }
    if (c.kind == K::kReal || c.kind == K::kDate) {
      EXPECT_DOUBLE_EQ(v.Real, c.real) << what;
    }
    if (c.kind == K::kText) {
      EXPECT_EQ(v.Text(), c.text) << what;
    }
    // The name's place in the path, the folder flag.
    if ((c.column == flvColName || c.column == flvColFolder) && c.kind == K::kText) {
      EXPECT_EQ(v.Aux0, c.integer) << what;
    }
  }
  EXPECT_TRUE(ColumnValue(list, 3, flvColTextEncoding).Failed);
  EXPECT_FALSE(ColumnValue(list, 2, flvColTextEncoding).Failed);
}

// The list writes a missing value as the column's own blank, the export as
// an empty cell; both write the same text for values, an epoch and a huge
// size included, and a read that failed shows no counts in either.
TEST(ColumnValues, TextsOfEdgeValuesInListAndExport) {
  TFileListModel list;
  FillValueEntries(list);
  list.MutableOptions().FileSizeType = sizeTypeByte;
  list.MutableOptions().FileSizeIncludeUnit = false;
  list.MutableOptions().DateFormat = "yyyy-mm-dd";
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.SizeUnit = sizeTypeByte;
  e.SizeShowUnit = false;
  e.SizeThousandSeparator = true;
  e.DateFormat2 = e.DateModifiedFormat = e.DateCreatedFormat = "yyyy-mm-dd";
  e.DateAccessedFormat = "UNIX";
  const struct {
    std::int32_t entry;
    TFileListViewColumnType column;
    const char* list;
    const char* exported;
  } cases[] = {
      {0, flvColSize, "9,223,372,036,854,775,807", "9,223,372,036,854,775,807"},
      {1, flvColSize, "-1", "-1"},
      {0, flvColDate, "1970-01-01", "1970-01-01"},
      {0, flvColDateCreated, "1969-12-31", "1969-12-31"},
      {0, flvColDateAccessed, " ", ""},
      {2, flvColDateModified, " ", ""},
      {2, flvColDate, " ", ""},
      {1, flvColTextEncoding, "BINARY", ""},
      {1, flvColTextLineCount, "0", ""},
      {2, flvColTextLineBreakType, "UNKNOWN", ""},
      {1, flvColImageWidth, " ", ""},
      {3, flvColTextEncoding, " ", ""},
      {3, flvColTextLineCount, " ", ""},
      {3, flvColTextFirstChars, " ", ""},
      {1, flvColAudioArtist, " ", ""},
      {0, flvColAudioTrack, "07/12", "07/12"},
      // A folder is named by its own name in the folder column too.
      {2, flvColFolder, "pics", "pics"},
      {2, flvColName, "sub", "sub"},
  };
  const FormatSettings& fs = test::En();
  const TFileListCellTexts cells(list, fs);
  for (const auto& c : cases) {
    const std::string what = "entry " + std::to_string(c.entry) + " column " + std::to_string(c.column);
    EXPECT_EQ(cells.CellText(c.entry, c.column), c.list) << what;
    EXPECT_EQ(GetExportCellText(list, c.entry, c.column, false, fs), c.exported) << what;
  }
}

// ---- Sorting over the values --------------------------------------------------

// Five entries per column: a has no value, b and c the same value, d a
// smaller and e a larger one; what each category sorts like.
TEST(ColumnValues, SortOrderOverMissingEqualAndOrdinaryValues) {
  struct Value {
    bool present;
    std::int64_t n;
    double r;
    std::string s;
  };
  const struct {
    TFileListViewColumnType column;
    Value b, d, e;  // c equals b
    const char* ascending;
    const char* descending;
  } cases[] = {
      // Missing counts sort as -1: before any read value.
      {flvColTextLineCount, {true, 5, 0, ""}, {true, 0, 0, ""}, {true, 9, 0, ""}, "adbce", "ebcda"},
      {flvColImageWidth, {true, 5, 0, ""}, {true, 0, 0, ""}, {true, 9, 0, ""}, "adbce", "ebcda"},
      {flvColAudioChannels, {true, 2, 0, ""}, {true, 0, 0, ""}, {true, 3, 0, ""}, "adbce", "ebcda"},
      // Missing rates sort as 0: among the zeros, in entry order.
      {flvColAudioSampleRate, {true, 44100, 0, ""}, {true, 0, 0, ""}, {true, 48000, 0, ""}, "adbce", "ebcad"},
      {flvColVideoBitrate, {true, 500, 0, ""}, {true, 0, 0, ""}, {true, 900, 0, ""}, "adbce", "ebcad"},
      {flvColFileCountAll, {true, 5, 0, ""}, {true, 0, 0, ""}, {true, 9, 0, ""}, "adbce", "ebcad"},
      // Reals: missing is 0 as well.
      {flvColAudioDuration, {true, 0, 2.5, ""}, {true, 0, 0, ""}, {true, 0, 7, ""}, "adbce", "ebcad"},
      {flvColImageAspectRatio, {true, 0, 1.5, ""}, {true, 0, -1, ""}, {true, 0, 2, ""}, "dabce", "ebcad"},
      // Texts: missing is "", tags compare as stored, case counts.
      {flvColAudioArtist, {true, 0, 0, "Mm"}, {true, 0, 0, "MM"}, {true, 0, 0, "mm"}, "adbce", "ebcda"},
      {flvColAudioTrack, {true, 0, 0, "2"}, {true, 0, 0, "10"}, {true, 0, 0, "3/9"}, "adbce", "ebcda"},
      {flvColDocumentTitle, {true, 0, 0, "b"}, {true, 0, 0, "B"}, {true, 0, 0, "c"}, "adbce", "ebcda"},
      // Custom texts compare upper-cased: "b" and "B" are equal.
      {flvColCustomStr, {true, 0, 0, "b"}, {true, 0, 0, "B"}, {true, 0, 0, "c"}, "abcde", "ebcda"},
      // Numbering sorts nothing: the order stays both ways.
      {flvColNumbering, {true, 5, 0, ""}, {true, 0, 0, ""}, {true, 9, 0, ""}, "abcde", "abcde"},
      // Custom numbers: missing is 0.
      {flvColCustomInt, {true, 5, 0, ""}, {true, -3, 0, ""}, {true, 9, 0, ""}, "dabce", "ebcad"},
  };
  for (const auto& c : cases) {
    for (const bool descending : {false, true}) {
      TFileListModel list;
      test::FileListModelAccess::SetCustomColumnCounts(list, 1, 1);
      const Value values[5] = {{false, 0, 0, ""}, c.b, c.b, c.d, c.e};
      for (int k = 0; k < 5; ++k) {
        const auto entry = test::FileListModelAccess::AppendEntry(
            list, test::Entry(std::string("/x/") + static_cast<char>('a' + k)));
        const Value& v = values[k];
        if (v.present) {
          switch (c.column) {
            case flvColTextLineCount: {
              TFileListViewTextInfo t;
              t.Done = true;
              t.Lines = static_cast<std::int32_t>(v.n);
              list.SetInfo(entry, t);
              break;
            }
            case flvColImageWidth:
            case flvColImageAspectRatio: {
              TFileListViewImageInfo i;
              i.Done = true;
              i.Width = static_cast<std::int32_t>(v.n);
              i.AspectRatio = v.r;
              list.SetInfo(entry, i);
              break;
            }
            case flvColVideoBitrate: {
              TFileListViewVideoInfo vi;
              vi.Done = true;
              vi.BitRate = static_cast<std::int32_t>(v.n);
              list.SetInfo(entry, vi);
              break;
            }
            case flvColFileCountAll: {
              TFileListViewFolderInfo f;
              f.FileCountAll = static_cast<std::int32_t>(v.n);
              list.SetInfo(entry, f);
              break;
            }
            case flvColDocumentTitle: {
              TFileListViewDocumentInfo doc;
              doc.Done = true;
              doc.Title = v.s;
              list.SetInfo(entry, doc);
              break;
            }
            case flvColCustomStr:
              list.ChangeEntry(entry, [&](TFileListViewItem& it) {
                it.EditCustomStrings() = std::vector<std::string>{v.s};
              });
              break;
            case flvColCustomInt:
              list.ChangeEntry(entry, [&](TFileListViewItem& it) {
                it.EditCustomInts() = std::vector<std::int64_t>{v.n};
              });
              break;
            default: {
              TFileListViewAudioInfo a;
              a.Done = true;
              a.Channels = static_cast<std::int32_t>(v.n);
              a.SampleRate = static_cast<std::int32_t>(v.n);
              a.DurationExact = v.r;
              a.Artist = a.Track = v.s;
              list.SetInfo(entry, a);
            }
          }
        }
      }
      Sort(list, c.column, 0, descending);
      std::string order;
      for (const auto& it : list.Items()) order += it.Name();
      EXPECT_EQ(order, descending ? c.descending : c.ascending)
          << "column " << c.column << (descending ? " descending" : " ascending");
    }
  }
}

// A filter condition matches the list's text of its column; entries
// without the column's record match no condition on it.
TEST(ColumnValues, FilterMatchesTheListText) {
  TFileListModel list;
  FillValueEntries(list);
  // The filter reads the value's text: for every column a condition can
  // name, that is the list's text under any option set.
  const TColumnTextOptions options = ListTextOptions(list, test::En());
  int filterable = 0;
  for (int c = flvColNone; c <= flvColMax; ++c) {
    const auto column = static_cast<TFileListViewColumnType>(c);
    if (!ColumnProperties(column).Filterable) continue;
    ++filterable;
    for (const bool on : {false, true}) {
      list.MutableOptions().ExportFormatInfo.AudioTrackNumberOnly =
          list.MutableOptions().ExportFormatInfo.PathWithName = !on;
      list.MutableOptions().ExportFormatInfo.PathFormat = on ? 4 : 0;
      for (std::int32_t i = 0; i < list.GetItemCount(); ++i) {
        const TColumnValue v = ColumnValue(list, i, column);
        if (v.Kind == TColumnValueKind::kNone) continue;
        ASSERT_EQ(v.Kind, TColumnValueKind::kText) << column;
        EXPECT_EQ(FormatColumnValue(column, v, options), v.Text()) << column << " entry " << i;
      }
    }
  }
  EXPECT_EQ(filterable, 7);
  test::FileListModelAccess::SetFilterConditions(list,
                                                 {{flvColAudioArtist, "art", 0, true, 0}});
  ComputeFilteredIndexes(list);
  EXPECT_EQ(list.FilteredIndexes(), (TIntArray{0}));
  test::FileListModelAccess::SetFilterConditions(list, {{flvColPath, "/PICS/", 1, true, 0}});
  ComputeFilteredIndexes(list);
  EXPECT_EQ(list.FilteredIndexes(), (TIntArray{0, 1, 2, 3}));
  test::FileListModelAccess::SetFilterConditions(list,
                                                 {{flvColImageWidth, "4", 0, false, 0}});
  ComputeFilteredIndexes(list);
  EXPECT_TRUE(list.FilteredIndexes().empty());
}

}  // namespace
}  // namespace qb
