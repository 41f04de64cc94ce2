// Export cell texts and the plain export table, over a list whose entries
// and information records are filled through the entry store.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "filelist/export/exportstream.h"
#include "filelist/export/exportcolumns.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/spreadsheet/columnspec.h"
#include "metadata/audio/audiocommon.h"
#include "tests/support/file_items.h"
#include "tests/support/export_oracles.h"
#include "tests/support/filelist_access.h"
#include "tests/support/locales.h"

namespace qb {
namespace {

using test::De;
using test::En;



// One file with every information record, one folder with folder counts
// only.
struct Fixture {
  // Each test, and each case of a table, builds its own Fixture, because the cases change options,
  // entries and records in this list.
  TFileListModel list{"dd.mm.yyyy"};
  // The order matters: the file becomes entry 0 and the folder entry 1, and the tests address them
  // by these indexes.
  Fixture() {
    auto file = test::Entry("/home/u/report.final.txt", 1536, 1);
    file.Hidden = true;
    file.Status = 1;
    const auto f = test::FileListModelAccess::AppendEntry(list, file);
    auto dir = test::FolderEntry("/home/u/sub/");
    dir.ReadOnly = true;
    const auto d = test::FileListModelAccess::AppendEntry(list, dir);

    TFileListViewTextInfo t;
    t.Done = true;
    // The numbers of the record are turned into names in the cells: 65001 is expected as UTF-8 and
    // line break 1310 as CRLF.
    t.Encoding = 65001;
    t.BOM = true;
    t.LineBreak = 1310;
    t.Lines = 3;
    t.Chars = 40;
    t.Words = 7;
    // White space of several kinds at both ends and in the middle. The cell is expected as "hello
    // world", with the ends trimmed and the run between the words reduced to one space.
    t.FirstChars = "\t hello \r\n  world  ";
    list.SetInfo(f, t);
    list.SetInfo(f, TFileListViewAttributeInfo{true, "/target", 4, -1});
    TFileListViewCheckSumInfo sums;
    // Each sum carries its slot number, so a column that reads the wrong slot is noticed: MD5 must
    // give sum0, CRC32B sum2 and SHA2-512 sum7.
    for (std::size_t k = 0; k < 8; ++k) sums[k] = "sum" + std::to_string(k);
    list.SetInfo(f, sums);
    list.SetInfo(f, TFileListViewVolumeInfo{true, "DATA"});
    // All files 10, direct files 2, all folders 5, direct folders 1, deepness 3. The five values
    // differ, so two mixed-up fields cannot pass.
    list.SetInfo(d, TFileListViewFolderInfo{10, 2, 5, 1, 3});
  }
};

// Each case changes the format options of a fresh Fixture and compares one cell. The item is 0 for
// the file or 1 for the folder, so a column can also be checked on an entry that lacks its record,
// which is expected to give an empty cell.
TEST(ExportCellText, EveryGeneralColumnAsTable) {
  struct Case {
    const char* what;
    std::int32_t item;
    TFileListViewColumnType column;
    std::function<void(TFileListViewExportFormatInfo&)> set;
    std::string want;
  };
  auto none = [](TFileListViewExportFormatInfo&) {};
  // Some expected values worth tracing: 1536 bytes are 1.5 KB, shown as 1.500 with the default
  // decimals and cut to 1 with none. The path has 8 characters of folders and 16 of name, hence
  // length 24. Six first characters are "hello " with its space, which is trimmed after the cut.
  // Folder level 1 is "home", -1 the last folder "u", and level 9 does not exist and gives an
  // empty cell.
  const std::vector<Case> cases = {
      {"name default", 0, flvColName, none, "report.final.txt"},
      {"name without ext", 0, flvColName, [](auto& e) { e.NameWithExtension = false; },
       "report.final"},
      {"name with path", 0, flvColName, [](auto& e) { e.NameWithPath = true; },
       "/home/u/report.final.txt"},
      {"name with path without ext", 0, flvColName,
       [](auto& e) { e.NameWithPath = true; e.NameWithExtension = false; },
       "/home/u/report.final"},
      {"folder name", 1, flvColName, none, "sub"},
      {"link option gives no markup", 0, flvColName,
       [](auto& e) { e.NameLinkSpreadsheet = true; }, "report.final.txt"},
      {"ext", 0, flvColExt, none, "TXT"},
      {"ext folder", 1, flvColExt, none, "DIR"},
      {"type", 0, flvColType, none, "Text"},
      {"type folder", 1, flvColType, none, "Folder"},
      {"size default", 0, flvColSize, none, "1.500 KB"},
      {"size 0 decimals", 0, flvColSize, [](auto& e) { e.SizeDecimalPlaces = 0; }, "1 KB"},
      {"size byte unit", 0, flvColSize, [](auto& e) { e.SizeUnit = sizeTypeByte; }, "1536 Byte"},
      {"size no unit", 0, flvColSize, [](auto& e) { e.SizeShowUnit = false; }, "1.500"},
      {"path default", 0, flvColPath, none, "/home/u/report.final.txt"},
      {"path folder only", 0, flvColPath, [](auto& e) { e.PathWithName = false; }, "/home/u/"},
      {"path no trailing", 0, flvColPath,
       [](auto& e) { e.PathWithName = false; e.PathTrailingDelimiter = false; }, "/home/u"},
      {"path without ext", 0, flvColPath, [](auto& e) { e.PathWithExtension = false; },
       "/home/u/report.final"},
      {"path direct folder", 0, flvColPath, [](auto& e) { e.PathFormat = 1; },
       "u/report.final.txt"},
      {"path from level 2", 0, flvColPath, [](auto& e) { e.PathFormat = 3; },
       "u/report.final.txt"},
      {"path from level 0", 0, flvColPath,
       [](auto& e) { e.PathFormat = 3; e.PathFromLevel = 0; }, "/home/u/report.final.txt"},
      {"path of a folder item", 1, flvColPath, [](auto& e) { e.PathWithName = false; },
       "/home/u/"},
      {"folder part -1", 0, flvColFolder, none, "u"},
      {"folder part 1", 0, flvColFolder, [](auto& e) { e.FolderLevel = 1; }, "home"},
      {"folder part out of range", 0, flvColFolder, [](auto& e) { e.FolderLevel = 9; }, ""},
      {"numbering", 1, flvColNumbering, none, "2"},
      {"files direct", 1, flvColFileCountDirect, none, "2"},
      {"folders direct", 1, flvColFolderCountDirect, none, "1"},
      {"files all", 1, flvColFileCountAll, none, "10"},
      {"folders all", 1, flvColFolderCountAll, none, "5"},
      {"deepness", 1, flvColFolderDeepness, none, "3"},
      {"file has no folder info", 0, flvColFileCountAll, none, ""},
      {"path length", 0, flvColPathLength, none, "24"},
      {"folder level", 0, flvColFolderLevel, none, "2"},
      {"volume", 0, flvColVolumeName, none, "DATA"},
      {"volume missing", 1, flvColVolumeName, none, ""},
      {"unread created time", 0, flvColDateCreated, none, ""},
      {"encoding", 0, flvColTextEncoding, none, "UTF-8"},
      {"bom yes", 0, flvColTextBOM, none, "1"},
      {"line break", 0, flvColTextLineBreakType, none, "CRLF"},
      {"lines", 0, flvColTextLineCount, none, "3"},
      {"chars", 0, flvColTextCharCount, none, "40"},
      {"words", 0, flvColTextWordCount, none, "7"},
      {"first chars", 0, flvColTextFirstChars, none, "hello world"},
      {"first chars cut and trimmed", 0, flvColTextFirstChars,
       [](auto& e) { e.FirstCharsCount = 6; }, "hello"},
      {"folder text column", 1, flvColTextLineCount, none, ""},
      {"folder encoding", 1, flvColTextEncoding, none, ""},
      {"folder checksum", 1, flvColCheckSumMD5, none, ""},
      {"hidden yes", 0, flvColAttributeHidden, none, "1"},
      {"hidden of folder filled", 1, flvColAttributeHidden,
       [](auto& e) { e.HiddenNoText = "no"; }, "no"},
      {"read-only of folder filled", 1, flvColAttributeReadOnly,
       [](auto& e) { e.ReadOnlyYesText = "yes"; }, "yes"},
      {"rating", 0, flvColAttributeRating, none, "4"},
      {"link", 0, flvColAttributeLink, none, "/target"},
      {"md5", 0, flvColCheckSumMD5, none, "sum0"},
      {"crc32b", 0, flvColCheckSumCRC32B, none, "sum2"},
      {"sha512", 0, flvColCheckSumSHA2_512, none, "sum7"},
      {"status", 0, flvColStatus, none, "Changed"},
      {"custom column", 0, flvColCustomStr, none, ""},
  };
  for (const auto& c : cases) {
    Fixture f;
    c.set(f.list.MutableOptions().ExportFormatInfo);
    // The false asks for the text of a cell. GroupTextForms passes true to get the form used in
    // group headings.
    EXPECT_EQ(GetExportCellText(f.list, c.item, c.column, false, En()), c.want) << c.what;
  }
}

TEST(ExportCellText, SizeRulesAndSeparators) {
  struct Case {
    std::int64_t size;
    std::int32_t decimals;
    bool separators;
    // A pointer lets each case choose its locale: 1536 bytes are 1.500 KB with En and 1,500 KB
    // with De.
    const FormatSettings* fs;
    std::string want;
  };
  // The unit changes at 1024: 1023 stays in bytes, without decimals, and 1024 becomes 1.000 KB.
  // With decimals the value is rounded, as 1088 / 1024 = 1.0625 gives 1.063, but with none it is
  // cut, as 1048575 / 1024 = 1023.999 gives 1023. A negative size keeps its sign and stays in
  // bytes.
  const std::vector<Case> cases = {
      {1023, 3, false, &En(), "1023 Byte"},    {1024, 3, false, &En(), "1.000 KB"},
      {1048575, 0, false, &En(), "1023 KB"},   {512, 3, false, &En(), "512 Byte"},
      {1088, 3, false, &En(), "1.063 KB"},     {1536, 3, false, &De(), "1,500 KB"},
      {1536 * 1024 * 1024LL, 1, true, &En(), "1.5 GB"},
      {-5, 3, false, &En(), "-5 Byte"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.list.ChangeEntry(0, [&](TFileListViewItem& it) { it.Size = c.size; });
    f.list.MutableOptions().ExportFormatInfo.SizeDecimalPlaces = c.decimals;
    f.list.MutableOptions().ExportFormatInfo.SizeThousandSeparator = c.separators;
    EXPECT_EQ(GetExportCellText(f.list, 0, flvColSize, false, *c.fs), c.want) << c.size;
  }
}

TEST(ExportCellText, PathEdgeCases) {
  Fixture f;
  auto& e = f.list.MutableOptions().ExportFormatInfo;
  // A file directly in the root folder: without its name the path is a single slash, which must
  // remain.
  f.list.ChangeEntry(0, [](TFileListViewItem& it) { it = test::Entry("/x.txt", 0, 1); });
  e.PathWithName = false;
  EXPECT_EQ(GetExportCellText(f.list, 0, flvColPath, false, En()), "/");
  // Maximum length 0 means 65 characters.
  std::string longPath = "/" + std::string(40, 'a') + "/" + std::string(40, 'b') + "/f.txt";
  // The path has 1 + 40 + 1 + 40 + 1 + 5 = 88 characters, more than the 65 that apply, so it has
  // to be shortened.
  f.list.ChangeEntry(0, [&](TFileListViewItem& it) { it = test::Entry(longPath, 0, 1); });
  // Since e refers to the list's own options, this assignment resets them all, including the
  // PathWithName switched off above.
  e = TFileListViewExportFormatInfo("dd.mm.yyyy");
  e.PathFormat = 4;
  e.PathMaxLength = 0;
  const auto cut = GetExportCellText(f.list, 0, flvColPath, false, En());
  EXPECT_LE(cut.size(), 65u);
  EXPECT_NE(cut, longPath);
}

TEST(ExportCellText, LineBreaksStatusAndMultiByteCuts) {
  Fixture f;
  TFileListViewTextInfo& text =
      *f.list.EditInfoAt<TFileListViewTextInfo>(f.list.Items()[0].InfoIndex(fikText));
  // Line break 0 stands for an unknown kind and has a word of its own, unlike a missing record,
  // which gives an empty cell.
  text.LineBreak = 0;
  EXPECT_EQ(GetExportCellText(f.list, 0, flvColTextLineBreakType, false, En()), "UNKNOWN");
  const auto statusCount = static_cast<std::int32_t>(f.list.StatusTexts().size());
  // Valid status values run from 0 to the count minus 1, so the count itself is the first one past
  // the end. It and -1 below must give a question mark and not read outside the texts.
  f.list.ChangeEntry(0, [&](TFileListViewItem& it) { it.Status = statusCount; });
  EXPECT_EQ(GetExportCellText(f.list, 0, flvColStatus, false, En()), "?");
  f.list.ChangeEntry(0, [](TFileListViewItem& it) { it.Status = -1; });
  EXPECT_EQ(GetExportCellText(f.list, 0, flvColStatus, false, En()), "?");
  // The three characters take 2, 3 and 1 bytes. A limit of 2 must give the first two characters, 5
  // bytes in all; a cut by bytes would end after the first.
  text.FirstChars = "ä日x";
  f.list.MutableOptions().ExportFormatInfo.FirstCharsCount = 2;
  EXPECT_EQ(GetExportCellText(f.list, 0, flvColTextFirstChars, false, En()), "ä日");
  // An index past the records is no record: the store keeps none.
  f.list.ChangeEntry(0, [](TFileListViewItem& it) { it.SetTextInfoIndex(5); });
  EXPECT_EQ(f.list.Items()[0].InfoIndex(fikText), -1);
  // With the index gone the entry counts as one without text information, so the cell is empty
  // although the record itself was filled.
  EXPECT_EQ(GetExportCellText(f.list, 0, flvColTextLineCount, false, En()), "");
}

TEST(ExportCellText, GroupTextForms) {
  Fixture f;
  // Switched on to show that a group text ignores it: the name is expected without folder and
  // extension, where a cell would hold the full path. Type texts change as well, from "Text" to
  // "Text Files" and from "Folder" to "Folders".
  f.list.MutableOptions().ExportFormatInfo.NameWithPath = true;
  EXPECT_EQ(GetExportCellText(f.list, 0, flvColName, true, En()), "report.final");
  EXPECT_EQ(GetExportCellText(f.list, 0, flvColType, true, En()), "Text Files");
  EXPECT_EQ(GetExportCellText(f.list, 1, flvColType, true, En()), "Folders");
}

TEST(ExportCellText, HostileNamesPassAsStoredBytes) {
  const std::vector<std::string> names = {
      "a&b.txt", "<a href=\"x\">y<\\a>.txt", "q\"uo'te.txt", " lead.txt", "t\tab.txt",
      "l\nf.txt", std::string("c\x01.txt"), "Ünïcödé.txt", std::string("bad\xff.txt")};
  for (const auto& n : names) {
    Fixture f;
    f.list.ChangeEntry(0, [&](TFileListViewItem& it) { it = test::Entry("/d/" + n, 0, 1); });
    // Needed for the second check, since without this option the link table holds empty texts.
    f.list.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = true;
    f.list.MutableOptions().ExportColumns = {{flvColName, 0}};
    TStrArray2D table, links;
    // Captions and info line are off, so row 0 is the first entry and needs no offset.
    ASSERT_TRUE(test::ExportTable(f.list, false, false, true, test::kExportTargetSpreadsheet, table, &links,
                                    {}, En()));
    // Name and link must come out byte for byte, with markup, control characters and the invalid
    // byte unchanged. Escaping at this level would alter what the writers receive.
    EXPECT_EQ(table[0][0], n);
    EXPECT_EQ(links[0][0], "/d/" + n);
  }
}

// Each case starts from entry 0 with image, audio, video and document records, changes one of them
// or an option, and compares one cell. The same column is then read from the folder, which has
// none of these records and must give an empty cell.
TEST(ExportCellText, MediaColumnsAsTable) {
  struct Case {
    const char* what;
    TFileListViewColumnType column;
    std::function<void(TFileListModel&)> set;
    std::string want;
  };
  // Item 0 has image, audio and video information; item 1 (a folder) none.
  auto img = [](TFileListModel& l) -> TFileListViewImageInfo& {
    // The helpers return a reference into the list, so a case changes the stored record. They
    // dereference the looked-up record and therefore need the records that fill adds first.
    return *l.EditInfoAt<TFileListViewImageInfo>(l.Items()[0].InfoIndex(fikImage));
  };
  auto audio = [](TFileListModel& l) -> TFileListViewAudioInfo& {
    return *l.EditInfoAt<TFileListViewAudioInfo>(l.Items()[0].InfoIndex(fikAudio));
  };
  auto video = [](TFileListModel& l) -> TFileListViewVideoInfo& {
    return *l.EditInfoAt<TFileListViewVideoInfo>(l.Items()[0].InfoIndex(fikVideo));
  };
  auto document = [](TFileListModel& l) -> TFileListViewDocumentInfo& {
    return *l.EditInfoAt<TFileListViewDocumentInfo>(l.Items()[0].InfoIndex(fikDocument));
  };
  auto opt = [](TFileListModel& l) -> TFileListViewExportFormatInfo& {
    return l.MutableOptions().ExportFormatInfo;
  };
  // Returns a setup function and does not act at once. The values are copied into it because it
  // runs after this call has ended. Format 1 gives the number of colours, 2 to the power of the
  // depth: 8 gives 256 and 64 gives 18446744073709551616, which no longer fits 64 bits. Depths 0,
  // -1 and 129 are expected to give an empty cell.
  auto depth = [&](int d, int format, bool unit) {
    return [=](TFileListModel& l) {
      img(l).ColorDepth = d;
      opt(l).ImageColorDepthFormat = format;
      opt(l).ImageColorDepthUnit = unit;
    };
  };
  // Unit k is 1 for dpi and 2 for dots per centimetre. Formats 1 and 2 convert with 2.54: 118 *
  // 2.54 = 299.7 gives 300 and 300 / 2.54 = 118.1 gives 118. Formats 3 and 4 give the printed
  // size: 600 pixels at 300 dpi are 2.00 inches or 5.08 cm. A resolution of 0 gives a single
  // space.
  auto res = [&](int r, int k, int format, bool unit) {
    return [=](TFileListModel& l) {
      img(l).ResolutionX = r;
      img(l).ResolutionUnit = k;
      opt(l).ImageResXFormat = format;
      opt(l).ImageResXUnit = unit;
    };
  };
  // For cases that check the records just as fill leaves them.
  auto keep = [](TFileListModel&) {};
  const std::vector<Case> cases = {
      {"image width", flvColImageWidth, keep, "600"},
      {"image ratio", flvColImageAspectRatio, keep, "2:1"},
      {"depth format 0", flvColImageColorDepth, depth(24, 0, false), "24"},
      {"depth 8 with unit", flvColImageColorDepth, depth(8, 0, true), "8 bit"},
      {"colours 32", flvColImageColorDepth, depth(32, 1, false), "4294967296"},
      {"colours 64", flvColImageColorDepth, depth(64, 1, false), "18446744073709551616"},
      // A depth of 0 is one no reader found: empty, as in the list.
      {"colours 0", flvColImageColorDepth, depth(0, 1, false), ""},
      {"colours with word", flvColImageColorDepth, depth(8, 1, true), "256 Colors"},
      {"colours 129", flvColImageColorDepth, depth(129, 1, false), ""},
      {"colours -1", flvColImageColorDepth, depth(-1, 1, false), ""},
      {"notation 1", flvColImageColorDepth, depth(1, 2, false), "Monochrom"},
      {"notation 16", flvColImageColorDepth, depth(16, 2, false), "High Color"},
      {"notation 24 any unit", flvColImageColorDepth, depth(24, 2, true), "True Color"},
      {"notation 48", flvColImageColorDepth, depth(48, 2, false), "Deep Color"},
      {"notation 8", flvColImageColorDepth, depth(8, 2, false), "8 bit"},
      {"unknown depth format", flvColImageColorDepth, depth(8, 7, false), ""},
      {"resolution 0", flvColImageResHoriz, res(0, 1, 0, true), " "},
      {"as stored dpi", flvColImageResHoriz, res(300, 1, 0, true), "300 dpi"},
      {"as stored no unit", flvColImageResHoriz, res(300, 2, 0, false), "300"},
      {"as stored unknown unit", flvColImageResHoriz, res(300, 5, 0, true), ""},
      {"dpc to dpi", flvColImageResHoriz, res(118, 2, 1, false), "300"},
      {"dpi to dpc", flvColImageResHoriz, res(300, 1, 2, true), "118 dpc"},
      {"inches", flvColImageResHoriz, res(300, 1, 3, false), "2.00"},
      {"centimetres", flvColImageResHoriz, res(300, 1, 4, true), "5.08 cm"},
      {"vertical inches", flvColImageResVert,
       [&](TFileListModel& l) {
         // The height is 300 pixels, so 300 dpi give exactly one inch, and 2.54 in the centimetre
         // case below. Width and height differ, so using the wrong side would show.
         img(l).ResolutionY = 300;
         img(l).ResolutionUnit = 1;
         l.MutableOptions().ExportFormatInfo.ImageResYFormat = 3;
       },
       "1.00"},
      {"vertical cm", flvColImageResVert,
       [&](TFileListModel& l) {
         img(l).ResolutionY = 300;
         img(l).ResolutionUnit = 1;
         l.MutableOptions().ExportFormatInfo.ImageResYFormat = 4;
       },
       "2.54"},
      {"print size below 1 dpi", flvColImageResHoriz, res(-3, 1, 3, false), "0"},
      {"unknown resolution format", flvColImageResHoriz, res(300, 1, 9, true), ""},
      {"artist as stored", flvColAudioArtist, keep, "A&B"},
      {"track as stored", flvColAudioTrack, keep, "Track 3"},
      {"track number only", flvColAudioTrack,
       [](TFileListModel& l) { l.MutableOptions().ExportFormatInfo.AudioTrackNumberOnly = true; },
       "3"},
      {"sample rate", flvColAudioSampleRate, keep, "44100 Hz"},
      {"audio duration", flvColAudioDuration, keep, FormatSecondsDuration(false, ":", 61.5)},
      {"video fps", flvColVideoFPS, keep, "29.97"},
      {"video fps whole", flvColVideoFPS, [&](TFileListModel& l) { video(l).FramesPerSecond = 25; }, "25"},
      // What a reader did not find (it leaves 0, or unknown channels) is
      // no value of the file: an empty cell, never "0" or "00:00".
      {"video fps zero", flvColVideoFPS, [&](TFileListModel& l) { video(l).FramesPerSecond = 0; }, ""},
      {"video bit rate zero", flvColVideoBitrate, keep, ""},
      {"audio bit rate zero", flvColAudioBitRate, keep, ""},
      {"audio channels unknown", flvColAudioChannels, keep, ""},
      {"audio channels stereo", flvColAudioChannels, [&](TFileListModel& l) { audio(l).Channels = aicStereo; },
       "Stereo"},
      {"sample rate zero", flvColAudioSampleRate, [&](TFileListModel& l) { audio(l).SampleRate = 0; }, ""},
      {"audio duration zero", flvColAudioDuration, [&](TFileListModel& l) { audio(l).DurationExact = 0; }, ""},
      {"combined duration zero", flvColCombinedDuration, [&](TFileListModel& l) { audio(l).DurationExact = 0; },
       ""},
      {"document pages zero", flvColDocumentPageCount, [&](TFileListModel& l) { document(l).PageCount = 0; },
       ""},
      {"combined width prefers image", flvColCombinedWidth, keep, "600"},
      {"combined width from video", flvColCombinedWidth,
       [](TFileListModel& l) { ASSERT_TRUE(l.SetInfoIndex(0, fikImage, -1)); }, "1920"},
      {"combined duration prefers audio", flvColCombinedDuration, keep,
       FormatSecondsDuration(false, ":", 61.5)},
      {"combined duration from video", flvColCombinedDuration,
       [](TFileListModel& l) { ASSERT_TRUE(l.SetInfoIndex(0, fikAudio, -2)); },
       FormatSecondsDuration(false, ":", 3600)},
      {"document pages", flvColDocumentPageCount, keep, "12"},
  };
  // The records overlap on purpose so that the combined columns have a choice: width 600 from the
  // image or 1920 from the video, duration 61.5 from the audio or 3600 from the video. Image and
  // audio must win, and the video value must appear once their record index is taken away. Bit
  // rates and channels stay unset for the cases that expect empty cells.
  auto fill = [](TFileListModel& l) {
    TFileListViewImageInfo i;
    i.Done = true;
    i.Width = 600;
    i.Height = 300;
    l.SetInfo(0, i);
    TFileListViewAudioInfo a;
    a.Done = true;
    a.Artist = "A&B";
    a.Track = "Track 3";
    a.SampleRate = 44100;
    a.DurationExact = 61.5;
    l.SetInfo(0, a);
    TFileListViewVideoInfo v;
    v.Done = true;
    v.Width = 1920;
    v.Height = 1080;
    v.FramesPerSecond = 29.97;
    v.DurationExact = 3600;
    l.SetInfo(0, v);
    l.SetInfo(0, TFileListViewDocumentInfo{true, 12, "me", "t"});
  };
  for (const auto& c : cases) {
    Fixture f;
    // Has to run before the setup of the case, which looks up and changes these records.
    fill(f.list);
    c.set(f.list);
    EXPECT_EQ(GetExportCellText(f.list, 0, c.column, false, En()), c.want) << c.what;
    // A folder has no media information.
    EXPECT_EQ(GetExportCellText(f.list, 1, c.column, false, En()), "") << c.what;
  }
}

// Covers what a caller can ask for, captions and info line, against what the options and the list
// allow. A caption row needs both the caller's flag and the ColumnHeaders option; an info row
// needs the flag and at least one part switched on.
TEST(ExportTable, CallerMatrix) {
  struct Case {
    const char* what;
    std::function<void(TFileListModel&)> set;
    bool captions, info;
    std::int32_t target;
    TStrArray2D want;
  };
  auto empty = [](TFileListModel& l) {
    l.RemoveEntriesIf([](std::int32_t, const TFileListViewItem&) { return true; });
  };
  auto cols = [](TFileListModel& l) {
    l.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColSize, 0}};
  };
  // The info text stands in the first cell and the rest of its row is filled with empty cells up
  // to the column count. It counts the folder as a file too, hence "2 Files". Without columns the
  // four rows remain, for captions, two entries and info, but hold no cells.
  const std::vector<Case> cases = {
      {"empty list with captions",
       [&](auto& l) {
         empty(l);
         cols(l);
       },
       true,
       false,
       0,
       {{"Name", "Size"}}},
      {"empty list without captions",
       [&](auto& l) {
         empty(l);
         cols(l);
       },
       false,
       false,
       0,
       {}},
      {"ColumnHeaders off",
       [&](auto& l) {
         cols(l);
         l.MutableOptions().ExportFormatInfo.ColumnHeaders = false;
       },
       true,
       false,
       0,
       {{"report.final.txt", "1.500 KB"}, {"sub", "0 Byte"}}},
      {"captions and info",
       cols,
       true,
       true,
       0,
       {{"Name", "Size"},
        {"report.final.txt", "1.500 KB"},
        {"sub", "0 Byte"},
        {"2 Files - 1.500 KB - 3 Lines - 40 Characters", ""}}},
      {"no columns drops the info text",
       [](auto& l) { l.MutableOptions().ExportColumns.clear(); },
       true,
       true,
       0,
       {{}, {}, {}, {}}},
      {"info on, every part off",
       [&](auto& l) {
         cols(l);
         auto& e = l.MutableOptions().ExportFormatInfo;
         // The word count need not be switched off, as it is off by default: the fixture has 7
         // words, yet the info line expected above does not show them.
         e.InfoNumber = e.InfoSize = e.InfoDuration = e.InfoLineCount = e.InfoCharCount = false;
       },
       false,
       true,
       0,
       {{"report.final.txt", "1.500 KB"}, {"sub", "0 Byte"}}},
      {"custom column stays empty",
       [](auto& l) {
         l.MutableOptions().ExportColumns = {{flvColCustomStr, 0}, {flvColExt, 0}};
       },
       false,
       false,
       0,
       {{"", "TXT"}, {"", "DIR"}}},
      {"grouping on without grouping columns",
       [&](auto& l) {
         cols(l);
         l.MutableOptions().GroupingOn = true;
         // Grouping without a column to group by must give the same rows as a plain table, with no
         // heading or separator.
         l.MutableOptions().GroupingColumns.clear();
       },
       false,
       false,
       0,
       {{"report.final.txt", "1.500 KB"}, {"sub", "0 Byte"}}},
  };
  for (const auto& c : cases) {
    Fixture f;
    c.set(f.list);
    // Starts with old content to show that the export replaces the table and does not append to
    // it.
    TStrArray2D table{{"old"}};
    ASSERT_TRUE(test::ExportTable(f.list, c.captions, c.info, true, c.target, table, nullptr, {},
                               En()))
        << c.what;
    EXPECT_EQ(table, c.want) << c.what;
  }
}

TEST(ExportTable, LinkTableOnlyForSpreadsheetsWithTheOption) {
  Fixture f;
  // Size comes first so that the name is column 1. A link always written to column 0 would be
  // noticed.
  f.list.MutableOptions().ExportColumns = {{flvColSize, 0}, {flvColName, 0}};
  TStrArray2D table, links;
  f.list.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = true;
  ASSERT_TRUE(test::ExportTable(f.list, true, false, true, test::kExportTargetSpreadsheet, table, &links,
                             {}, En()));
  // The link table has the same shape as the cell table, with an empty row for the captions, so
  // one pair of indexes fits both.
  EXPECT_EQ(links, (TStrArray2D{{"", ""}, {"", "/home/u/report.final.txt"}, {"", "/home/u/sub/"}}));
  ASSERT_TRUE(test::ExportTable(f.list, true, false, true, test::kExportTargetOther, table, &links, {},
                             En()));
  // The same variable is used again, so this also shows that old links are cleared. The shape
  // stays and the texts are empty.
  EXPECT_EQ(links, (TStrArray2D{{"", ""}, {"", ""}, {"", ""}}));
  f.list.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = false;
  ASSERT_TRUE(test::ExportTable(f.list, true, false, true, test::kExportTargetSpreadsheet, table, &links,
                             {}, En()));
  EXPECT_EQ(links[1][1], "");
}

TEST(ExportTable, InfoLineParts) {
  TFileListModel list("dd.mm.yyyy");
  auto& e = list.MutableOptions().ExportFormatInfo;
  // Number and size are shown even when they are 0, while duration, lines and characters are left
  // out when there is nothing to count.
  EXPECT_EQ(GetInfoLine(list, En()), "0 Files - 0 Byte");
  const auto item = test::FileListModelAccess::AppendEntry(list, test::Entry("/a.txt", 10, 1));
  // The returned record index is kept, because the record is filled in further below through
  // EditInfoAt.
  const auto text = list.SetInfo(item, TFileListViewTextInfo());  // a text file without lines
  EXPECT_EQ(GetInfoLine(list, En()), "1 File - 10 Byte");
  // Audio and video of one item both count.
  TFileListViewAudioInfo audio;
  audio.DurationExact = 61.5;
  list.SetInfo(item, audio);
  TFileListViewVideoInfo video;
  video.DurationExact = 60.25;
  list.SetInfo(item, video);
  e.InfoNumber = e.InfoSize = false;
  // 61.5 seconds of audio and 60.25 of video add up to 121.75. With number and size switched off
  // the duration is all that remains.
  EXPECT_EQ(GetInfoLine(list, En()), FormatSecondsDuration(false, ":", 121.75));
  e.VideoDurationMilliseconds = true;
  EXPECT_EQ(GetInfoLine(list, En()), FormatSecondsDuration(true, ":", 121.75));
  e.InfoDuration = false;
  list.EditInfoAt<TFileListViewTextInfo>(text)->Lines = 1;
  list.EditInfoAt<TFileListViewTextInfo>(text)->Words = 2;
  e.InfoWordCount = true;
  // Singular and plural follow each count. The character part is switched on but its count is 0,
  // so it is missing.
  EXPECT_EQ(GetInfoLine(list, En()), "1 Line - 2 Words");
  EXPECT_TRUE(HasInfoLines(list));
  e.InfoLineCount = e.InfoCharCount = e.InfoWordCount = false;
  // With duration, number and size already off above, no part is left, and the list reports that
  // it has no info line.
  EXPECT_FALSE(HasInfoLines(list));
}

TEST(ExportTable, CancelledBuildGivesAnEmptyTable) {
  TFileListModel list("dd.mm.yyyy");
  for (int i = 0; i < 10000; ++i)
    test::FileListModelAccess::AppendEntry(list, test::Entry("/d/f" + std::to_string(i), 0, 1));
  list.MutableOptions().ExportColumns = {{flvColName, 0}};
  TStrArray2D table, links;
  std::int64_t lastDone = 0;
  const bool done = test::ExportTable(
      list, true, true, true, test::kExportTargetSpreadsheet, table, &links,
      [&](std::int64_t d, std::int64_t total) {
        // The total counts the entries; the caption and info rows that this call also asks for are
        // not in it.
        EXPECT_EQ(total, 10000);
        lastDone = d;
        return d < 500;
      },
      En());
  EXPECT_FALSE(done);
  // A cancelled build must not leave half a table, or links without their cells, for the caller to
  // use by mistake.
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(links.empty());
  // The cancel is due from 500 on. The bound of 1000 therefore demands that progress is reported
  // often enough for a cancel to take effect soon.
  EXPECT_LE(lastDone, 1000);
}

TEST(ExportColumns, HeaderInfosAndSpecification) {
  TFileListModel list("dd.mm.yyyy");
  list.MutableOptions().ExportColumns.clear();
  EXPECT_TRUE(GetExportColumnFormatInfos(list).empty());
  EXPECT_EQ(GetExportColumnSpecifications(list)->Count(), 0);
  // The size column appears twice to show that duplicates are kept as separate columns with the
  // same caption, and that the positions of later columns stay right.
  list.MutableOptions().ExportColumns = {
      {flvColSize, 0}, {flvColSize, 0}, {flvColName, 0}, {flvColCustomInt, 1}};
  const TFileListViewExportColumnFormatInfoArray infos = GetExportColumnFormatInfos(list);
  ASSERT_EQ(infos.size(), 4u);
  EXPECT_EQ(infos[0].Caption, infos[1].Caption);
  // Sizes are aligned to the right and names to the left, and the specification built for
  // spreadsheets below must agree.
  EXPECT_EQ(infos[0].Alignment, taRightJustify);
  const auto spec = GetExportColumnSpecifications(list);
  ASSERT_EQ(spec->Count(), 4);
  EXPECT_EQ(spec->GetAlignment(0, csAlignDefault), csAlignRight);
  EXPECT_EQ(spec->GetAlignment(2, csAlignDefault), csAlignLeft);
  // The cells are finished texts such as "1.500 KB", so the size column is declared as a string
  // too.
  for (const auto& col : spec->Columns()) EXPECT_EQ(col.DataType, csDataStr);
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// Adds one entry of size 1 for each path and takes a trailing slash as the mark of a folder, so a
// path must not be empty. The grouping columns are left alone: a caller that sets none gets the
// default, which groups by type.
TFileListModel& GroupList(TFileListModel& list, const std::vector<std::string>& paths) {
  for (const auto& p : paths) {
    auto item = test::Entry(p, 1, 1);
    item.Category = p.back() == '/' ? 0 : 1;
    item.IsFolder = p.back() == '/';
    test::FileListModelAccess::AppendEntry(list, item);
  }
  // The numbering column shows the place of each entry in the list, which makes the regrouping
  // visible in the table.
  list.MutableOptions().ExportColumns = {{flvColNumbering, 0}, {flvColName, 0}};
  list.MutableOptions().GroupingOn = true;
  return list;
}

TEST(ExportGroups, GroupTextsAndOrders) {
  struct Case {
    const char* what;
    TFileListViewColumnTypeArr columns;
    // 0 sorts the groups ascending, 1 descending, and 2 keeps the order in which they first occur.
    std::int32_t order;
    std::vector<std::string> paths;
    std::vector<std::string> want;  // group texts in output order
  };
  // Texts of several columns are joined with " > ". An empty first part is dropped with its
  // separator, but an empty part in the middle or at the end leaves the separator behind. An
  // unsupported column puts all entries into one group with an empty text. Texts that differ in
  // letter case form separate groups yet rank as equal, so they keep the order of their first
  // occurrence, in descending order as well.
  const std::vector<Case> cases = {
      {"type ascending", {flvColType}, 0, {"/a.txt", "/d/", "/b.txt"}, {"Folders", "Text Files"}},
      {"type first occurrence", {flvColType}, 2, {"/a.txt", "/d/", "/b.txt"},
       {"Text Files", "Folders"}},
      {"type descending", {flvColType}, 1, {"/d/", "/a.txt"}, {"Text Files", "Folders"}},
      {"name and ext", {flvColName, flvColExt}, 2, {"/r.final.txt"}, {"r.final > TXT"}},
      {"empty last part", {flvColExt, flvColVolumeName}, 2, {"/a.txt"}, {"TXT > "}},
      {"empty first part", {flvColVolumeName, flvColExt}, 2, {"/a.txt"}, {"TXT"}},
      {"empty middle part", {flvColExt, flvColVolumeName, flvColExt}, 2, {"/a.txt"},
       {"TXT > > TXT"}},
      {"unsupported column", {flvColSize}, 0, {"/a.txt", "/b.dat"}, {""}},
      {"case-distinct texts stay apart in first order", {flvColName}, 0,
       {"/Abc.txt", "/x.txt", "/abc.dat", "/ABC.z"}, {"Abc", "abc", "ABC", "x"}},
      {"case-distinct descending", {flvColName}, 1, {"/abc.txt", "/Abc.dat", "/x.z"},
       {"x", "abc", "Abc"}},
  };
  for (const auto& c : cases) {
    TFileListModel list("dd.mm.yyyy");
    GroupList(list, c.paths);
    list.MutableOptions().GroupingColumns = c.columns;
    list.MutableOptions().GroupOrder = c.order;
    const TFileListViewExportGroupArray groups = PlanExportGroups(list, En());
    std::vector<std::string> got;
    for (const auto& g : groups) got.push_back(g.Text);
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(ExportGroups, LayoutNumberingInfoAndLinks) {
  TFileListModel list("dd.mm.yyyy");
  GroupList(list, {"/a.txt", "/d/", "/b.txt"});
  list.MutableOptions().ExportFormatInfo.NameLinkSpreadsheet = true;
  TStrArray2D table, links;
  ASSERT_TRUE(test::ExportTable(list, true, true, true, test::kExportTargetSpreadsheet, table, &links, {},
                             En()));
  // Each group has a heading row, a caption row and its entries, and an empty row separates two
  // groups. The numbers 1, 3 and 2 are places in the list and do not restart. No info rows appear
  // although the call asks for them; GetGroupInfoLine supplies that text for a group.
  const TStrArray2D want = {
      {"Text Files", ""}, {"No.", "Name"}, {"1", "a.txt"}, {"3", "b.txt"},
      {"", ""},           {"Folders", ""}, {"No.", "Name"}, {"2", "d"}};
  // Captions come from the options; compare them through the header infos.
  const auto caption = GetExportColumnFormatInfos(list);
  TStrArray2D expect = want;
  // Rows 1 and 6 are the caption rows of the two groups.
  expect[1] = expect[6] = {caption[0].Caption, caption[1].Caption};
  // Order of first occurrence: /a.txt comes before /d/, so the text files lead. Ascending order
  // would put the folders first.
  list.MutableOptions().GroupOrder = 2;
  ASSERT_TRUE(test::ExportTable(list, true, true, true, test::kExportTargetSpreadsheet, table, &links, {},
                             En()));
  EXPECT_EQ(table, expect);
  ASSERT_EQ(links.size(), table.size());
  // Rows 0 and 1 are heading and captions, so the first entry is row 2. The folder is row 7, after
  // the separator and its own two leading rows.
  EXPECT_EQ(links[2][1], "/a.txt");
  EXPECT_EQ(links[3][1], "/b.txt");
  EXPECT_EQ(links[7][1], "/d/");
  EXPECT_EQ(links[0][0], "");

  // Header flags off: rows and separators only; one group: no separator.
  list.MutableOptions().ExportFormatInfo.GroupHeaders = false;
  list.MutableOptions().ExportFormatInfo.GroupColumnHeaders = false;
  ASSERT_TRUE(test::ExportTable(list, true, true, true, 0, table, nullptr, {}, En()));
  EXPECT_EQ(table, (TStrArray2D{{"1", "a.txt"}, {"3", "b.txt"}, {"", ""}, {"2", "d"}}));
  // Size is not supported for grouping, so all three entries fall into one group and there is no
  // separator row.
  list.MutableOptions().GroupingColumns = {flvColSize};
  ASSERT_TRUE(test::ExportTable(list, true, true, true, 0, table, nullptr, {}, En()));
  EXPECT_EQ(table.size(), 3u);

  list.MutableOptions().GroupingColumns = {flvColType};
  const TFileListViewExportGroupArray groups = PlanExportGroups(list, En());
  EXPECT_EQ(GetGroupInfoLine(list, groups[1], En()), "1 File - 1 Byte");
  // The indexes count from 0, unlike the numbering column, which shows the same two entries as 1
  // and 3.
  EXPECT_EQ(groups[0].ItemIndexes, (TIntArray{0, 2}));
}

// The table's first rows, as the picture preview takes them: the whole
// table's first rows and its row count, grouped or not, for limits below,
// at and above the length.
bool TableHead(const TFileListModel& list, std::int64_t limit, TStrArray2D& head,
               std::int64_t& total, const TExportProgress& progress = {}) {
  TExportTableLayout layout(list, false, true, false);
  layout.Limit = limit;
  // Reports the row count of the whole table before the rows arrive, regardless of the limit. A
  // preview can thus show a few rows and still name the total.
  layout.OnBegin = [&](std::int64_t rows, std::size_t) { total = rows; };
  layout.OnRow = [&](const TStrArray& cells, const TStrArray*) { head.push_back(cells); };
  // Returns false when the progress function cancels. The callbacks refer to local variables and
  // parameters, which is fine because they are used during this call.
  return StreamExport(list, layout, progress, En());
}

TEST(ExportTable, HeadIsTheFirstRowsOfTheWholeTable) {
  for (const bool grouped : {false, true}) {
    TFileListModel list("dd.mm.yyyy");
    GroupList(list, {"/a.txt", "/d/", "/b.txt", "/e/", "/c.txt"});
    list.MutableOptions().ExportColumns.push_back({flvColSize, 0});
    list.MutableOptions().GroupingOn = grouped;
    TStrArray2D whole;
    ASSERT_TRUE(test::ExportTable(list, false, false, true, test::kExportTargetOther, whole, nullptr, {}, En()));
    // Limit 0 must give no rows but still the total, and a limit 3 above the length must give the
    // whole table and no filler rows.
    for (const std::size_t limit : {std::size_t(0), std::size_t(2), std::size_t(4), whole.size(), whole.size() + 3}) {
      SCOPED_TRACE((grouped ? "grouped, limit " : "plain, limit ") + std::to_string(limit));
      TStrArray2D head;
      std::int64_t total = -1;
      ASSERT_TRUE(TableHead(list, static_cast<std::int64_t>(limit), head, total));
      EXPECT_EQ(total, static_cast<std::int64_t>(whole.size()));
      // The smaller of limit and length is needed, since a limit beyond the end would move the
      // iterator out of the table.
      EXPECT_EQ(head, TStrArray2D(whole.begin(), whole.begin() + std::min(limit, whole.size())));
    }
  }
}

// Only the rows kept are formatted: a cancel after the first thousand rows
// cannot reach a head of ten.
TEST(ExportTable, HeadOfALongPlainListFormatsOnlyItsRows) {
  TFileListModel list("dd.mm.yyyy");
  for (int i = 0; i < 5000; ++i)
    test::FileListModelAccess::AppendEntry(list, test::Entry("/d/f" + std::to_string(i), 0, 1));
  list.MutableOptions().ExportColumns = {{flvColName, 0}};
  TStrArray2D head;
  std::int64_t total = 0, furthest = 0;
  ASSERT_TRUE(TableHead(list, 10, head, total, [&](std::int64_t done, std::int64_t) {
    // Keeps the highest progress seen, so the check below holds for the whole run and not just for
    // the last call.
    furthest = std::max(furthest, done);
    return true;
  }));
  EXPECT_EQ(total, 5000);
  ASSERT_EQ(head.size(), 10u);
  // The tenth row is f9 because the names count from 0. Together with the total of 5000 it shows
  // that the limit shortens the rows and not the count.
  EXPECT_EQ(head[9][0], "f9");
  EXPECT_LE(furthest, 10);
}

TEST(ExportGroups, CancelledGroupingGivesNothing) {
  TFileListModel list("dd.mm.yyyy");
  for (int i = 0; i < 10000; ++i)
    test::FileListModelAccess::AppendEntry(list, test::Entry("/d/f" + std::to_string(i), 0, 1));
  // No grouping column is set, so the default, the type, applies and the 10000 files form a single
  // large group.
  list.MutableOptions().ExportColumns = {{flvColName, 0}};
  list.MutableOptions().GroupingOn = true;
  TStrArray2D table{{"old"}};
  EXPECT_FALSE(test::ExportTable(list, true, true, true, 0, table, nullptr,
                              [](std::int64_t d, std::int64_t) { return d < 500; }, En()));
  // The old content must be gone as well: after a cancel the caller finds an empty table, neither
  // the former rows nor part of the new ones.
  EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace qb
