// The records every list and export part reads: export options, the text
// record, status texts, the state defaults, info slots and their makers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/exportoptions.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelisttexts.h"
#include "tests/support/filelist_access.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// Turns every default into text, so that one row type can hold flags, numbers, fonts and
// separators, and a mismatch is reported with the name of its field.
TEST(ExportFormatInfo, DefaultsAsTable) {
  // The first argument has to reach all four date formats and the second only the text style font.
  // The HTML, image and print fonts stay "Arial" whatever is passed here.
  const TFileListViewExportFormatInfo e("dd.mm.yyyy hh:nn:ss", "DejaVu Sans Mono");
  struct Row {
    const char* name;
    std::string got, want;
  };
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  // Takes 64 bits, so the unit, format, colour and count fields fit through one helper and a
  // negative default such as the folder level prints as "-1".
  auto i = [](std::int64_t v) { return std::to_string(v); };
  // std::to_string writes six decimals, so 2.0f becomes "2.000000". The expected floats go through
  // the same helper, which keeps the rows free of that spelling.
  auto f = [](float v) { return std::to_string(v); };
  const Row rows[] = {
      {"NameWithPath", b(e.NameWithPath), "false"},
      {"NameWithExtension", b(e.NameWithExtension), "true"},
      {"NameLinkHTML", b(e.NameLinkHTML), "false"},
      {"NameLinkSpreadsheet", b(e.NameLinkSpreadsheet), "false"},
      {"DateModifiedFormat", e.DateModifiedFormat, "dd.mm.yyyy hh:nn:ss"},
      {"DateCreatedFormat", e.DateCreatedFormat, "dd.mm.yyyy hh:nn:ss"},
      {"DateAccessedFormat", e.DateAccessedFormat, "dd.mm.yyyy hh:nn:ss"},
      {"DateFormat2", e.DateFormat2, "dd.mm.yyyy hh:nn:ss"},
      {"SizeUnit", i(e.SizeUnit), "0"},
      {"SizeDecimalPlaces", i(e.SizeDecimalPlaces), "3"},
      {"SizeShowUnit", b(e.SizeShowUnit), "true"},
      {"SizeThousandSeparator", b(e.SizeThousandSeparator), "false"},
      {"PathFormat", i(e.PathFormat), "0"},
      {"PathTrailingDelimiter", b(e.PathTrailingDelimiter), "true"},
      {"PathWithName", b(e.PathWithName), "true"},
      {"PathWithExtension", b(e.PathWithExtension), "true"},
      {"PathFromLevel", i(e.PathFromLevel), "2"},
      {"PathMaxLength", i(e.PathMaxLength), "65"},
      {"FolderLevel", i(e.FolderLevel), "-1"},
      {"HiddenYesText", e.HiddenYesText, "1"},
      {"HiddenNoText", e.HiddenNoText, "0"},
      {"ReadOnlyYesText", e.ReadOnlyYesText, "1"},
      {"ReadOnlyNoText", e.ReadOnlyNoText, "0"},
      {"BOMYesText", e.BOMYesText, "1"},
      {"BOMNoText", e.BOMNoText, "0"},
      {"TextEncodingOption", b(e.TextEncodingOption), "false"},
      {"FirstCharsCount", i(e.FirstCharsCount), "60"},
      {"ImageAspectRatioFormat", i(e.ImageAspectRatioFormat), "0"},
      {"ImageColorDepthUnit", b(e.ImageColorDepthUnit), "false"},
      {"ImageColorDepthFormat", i(e.ImageColorDepthFormat), "0"},
      {"ImageResXUnit", b(e.ImageResXUnit), "false"},
      {"ImageResXFormat", i(e.ImageResXFormat), "0"},
      {"ImageResYUnit", b(e.ImageResYUnit), "false"},
      {"ImageResYFormat", i(e.ImageResYFormat), "0"},
      {"AudioSampleRateUnit", b(e.AudioSampleRateUnit), "true"},
      {"AudioBitRateUnit", b(e.AudioBitRateUnit), "true"},
      {"AudioTrackNumberOnly", b(e.AudioTrackNumberOnly), "false"},
      {"AudioDurationMilliseconds", b(e.AudioDurationMilliseconds), "false"},
      {"VideoAspectRatioFormat", i(e.VideoAspectRatioFormat), "0"},
      {"VideoDurationMilliseconds", b(e.VideoDurationMilliseconds), "false"},
      {"VideoBitRateUnit", b(e.VideoBitRateUnit), "false"},
      {"CombinedAspectRatioFormat", i(e.CombinedAspectRatioFormat), "0"},
      {"CombinedDurationMilliseconds", b(e.CombinedDurationMilliseconds), "false"},
      {"OverallHeading", b(e.OverallHeading), "false"},
      {"OverallHeadingText", e.OverallHeadingText, "File List"},
      {"ColumnHeaders", b(e.ColumnHeaders), "true"},
      {"InfoNumber", b(e.InfoNumber), "true"},
      {"InfoSize", b(e.InfoSize), "true"},
      {"InfoDuration", b(e.InfoDuration), "true"},
      {"InfoLineCount", b(e.InfoLineCount), "true"},
      {"InfoCharCount", b(e.InfoCharCount), "true"},
      {"InfoWordCount", b(e.InfoWordCount), "false"},
      {"TextStyleFontName", e.TextStyleFontName, "DejaVu Sans Mono"},
      {"GroupHeaders", b(e.GroupHeaders), "true"},
      {"GroupColumnHeaders", b(e.GroupColumnHeaders), "true"},
      {"GroupFileInfos", b(e.GroupFileInfos), "true"},
      {"TextPaddingChar", e.TextPaddingChar, " "},
      {"TextHorizontalSeparator", e.TextHorizontalSeparator, "-"},
      {"TextVerticalSeparator", e.TextVerticalSeparator, "  "},
      {"TextHorizontalLines", b(e.TextHorizontalLines), "true"},
      {"CSVFieldSeparator", e.CSVFieldSeparator, ";"},
      {"CSVQuoteChar", e.CSVQuoteChar, "\""},
      {"CSVQuoteOnlyIfNecessary", b(e.CSVQuoteOnlyIfNecessary), "true"},
      {"SpreadsheetFixedHeader", b(e.SpreadsheetFixedHeader), "false"},
      {"HTMLFormattingLevel", i(e.HTMLFormattingLevel), "2"},
      {"HTMLFontName", e.HTMLFontName, "Arial"},
      {"HTMLFontSize", e.HTMLFontSize, "12px"},
      {"HTMLFontColor", i(e.HTMLFontColor), "0"},
      {"HTMLLineSpacing", e.HTMLLineSpacing, "1.5"},
      {"HTMLBackgroundColor", i(e.HTMLBackgroundColor), "16777215"},
      {"ImageTextStyle", b(e.ImageTextStyle), "false"},
      {"ImageFontName", e.ImageFontName, "Arial"},
      {"ImageFontSize", i(e.ImageFontSize), "12"},
      {"ImageFontColor", i(e.ImageFontColor), "0"},
      {"ImageLineSpacing", i(e.ImageLineSpacing), "0"},
      {"ImageBackgroundColor", i(e.ImageBackgroundColor), "16777215"},
      {"ImageMarginTop", i(e.ImageMarginTop), "20"},
      {"ImageMarginRight", i(e.ImageMarginRight), "20"},
      {"ImageMarginLeft", i(e.ImageMarginLeft), "20"},
      {"ImageMarginBottom", i(e.ImageMarginBottom), "20"},
      {"PrintTextStyle", b(e.PrintTextStyle), "false"},
      {"PrintFontName", e.PrintFontName, "Arial"},
      {"PrintFontSize", i(e.PrintFontSize), "12"},
      {"PrintFontColor", i(e.PrintFontColor), "0"},
      {"PrintLineSpacing", f(e.PrintLineSpacing), f(0.0f)},
      {"PrintMarginTop", f(e.PrintMarginTop), f(2.0f)},
      {"PrintMarginRight", f(e.PrintMarginRight), f(2.0f)},
      {"PrintMarginLeft", f(e.PrintMarginLeft), f(2.0f)},
      {"PrintMarginBottom", f(e.PrintMarginBottom), f(2.0f)},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.name;
}

// Samples the columns of a default-constructed record, including flvColNone, flvColCustomStr and
// flvColMax, which have no caption and are left-aligned.
TEST(ExportFormatInfo, ColumnCaptionsAndAlignments) {
  const TFileListViewExportFormatInfo e;
  struct Row {
    TFileListViewColumnType type;
    const char* caption;
    TAlignment alignment;
  };
  const Row rows[] = {
      {flvColNone, "", taLeftJustify},
      {flvColName, "Name", taLeftJustify},
      {flvColExt, "Format", taLeftJustify},
      {flvColSize, "Size", taRightJustify},
      {flvColNumbering, "Number", taRightJustify},
      {flvColFileCountDirect, "File Count Direct", taRightJustify},
      {flvColFolderDeepness, "Deepness", taRightJustify},
      {flvColVolumeName, "Volume Name", taLeftJustify},
      {flvColDateCreated, "Created", taLeftJustify},
      {flvColTextEncodingWithBOM, "Encoding", taLeftJustify},
      {flvColTextFirstChars, "First Characters", taLeftJustify},
      // Export alignment differs from the screen's for these.
      {flvColImageAspectRatio, "Aspect Ratio", taLeftJustify},
      {flvColAudioTrack, "Track", taRightJustify},
      {flvColAudioDiscNumber, "Disc Number", taRightJustify},
      {flvColAudioSampleRate, "SampleRate", taRightJustify},
      {flvColAudioChannels, "Channels", taLeftJustify},
      {flvColVideoFPS, "FPS", taRightJustify},
      {flvColDocumentPageCount, "Page Count", taRightJustify},
      {flvColAttributeReadOnly, "ReadOnly", taLeftJustify},
      {flvColAttributeRating, "Rating", taRightJustify},
      {flvColCheckSumSHA2_384, "SHA384", taLeftJustify},
      {flvColCombinedAspectRatio, "Aspect Ratio", taLeftJustify},
      {flvColCombinedDuration, "Duration", taRightJustify},
      {flvColStatus, "Status", taLeftJustify},
      {flvColCustomStr, "", taLeftJustify},
      {flvColMax, "", taLeftJustify},
  };
  // Columns is indexed directly by the enum value. As flvColMax is read as well, the array needs a
  // slot for it and not just for the values below it.
  for (const Row& r : rows) {
    EXPECT_EQ(e.Columns[r.type].Caption, r.caption) << r.type;
    EXPECT_EQ(e.Columns[r.type].Alignment, r.alignment) << r.type;
  }
  // The rows above are only a sample. The count also covers the columns they leave out: one lost
  // caption gives 71, and a caption on a column that should have none gives 73.
  int withCaption = 0;
  for (const auto& c : e.Columns) withCaption += c.Caption.empty() ? 0 : 1;
  EXPECT_EQ(withCaption, 72);  // every built-in column from Name to Status
}

// The English default, the text ID and the English text behind it, for
// every position; a list that is not language-aware shows the defaults.
TEST(ListTextRecord, EnglishDefaultsAndTextIds) {
  // Constructed before any language is loaded in this test, so the values come from the record
  // itself and not from the text table.
  const TFileListViewStrRes s;
  // Stops the test on a different size, because fixed positions up to 86 are read further down. A
  // new entry shifts the positions behind it, so those checks have to move along with this number.
  ASSERT_EQ(kFileListViewStrResEntries.size(), 88u);
  EXPECT_EQ(s.StrOK, "OK");
  EXPECT_EQ(s.StrRemoveAll, "Remove all");
  EXPECT_EQ(s.StrOpenContainingFolder, "Open containing Folder");
  EXPECT_EQ(s.StrCurrentFile, "Current File");
  EXPECT_EQ(s.StrAllowedFormats, "Allowed Formats");
  EXPECT_EQ(s.StrFormatNotAllowed, "a Format that is not allowed.");
  EXPECT_EQ(s.StrDataMedium, "Data Medium");
  // Empty in English: the reading status of a plain list shows only "Data
  // Medium" among the category names it reads from here.
  for (const std::string* empty : {&s.StrFile, &s.StrFiles, &s.StrFilter, &s.StrDocuments,
                                   &s.StrImages, &s.StrCheckSums, &s.StrTextFiles, &s.StrVideos,
                                   &s.StrAudioFiles, &s.StrAttributes, &s.StrSearchFolderHint})
    EXPECT_TRUE(empty->empty());

  // The table lookups below compare with English words, so language 0 is loaded here rather than
  // relying on what an earlier test left behind.
  LoadLanguage(0);
  int notSet = 0;
  for (std::size_t k = 0; k < kFileListViewStrResEntries.size(); ++k) {
    const TFileListViewStrResEntry& e = kFileListViewStrResEntries[k];
    // Member is a pointer to a field of the record, so this ties each row to its field. If two
    // rows had their members swapped, each would read the other's default and both would fail,
    // unless the texts were equal.
    EXPECT_EQ(s.*e.Member, e.English) << k;
    // Such a row has no text in the table and keeps its English text, so an empty default would
    // leave the position blank for good.
    if (e.TextId == kStrResNotSet) {
      ++notSet;
      EXPECT_FALSE(std::string(e.English).empty()) << k;  // kept in every language
    } else if (e.TextId >= 0 && static_cast<std::size_t>(e.TextId) < SprTexts.size()) {
      // Reached only for IDs inside the loaded table. Negative markers and IDs past its end are
      // passed over, since there is no text to look up for them.
      EXPECT_FALSE(SprText(e.TextId).empty()) << k;
    }
  }
  EXPECT_EQ(notSet, 9);  // "Allowed Formats", seven messages, "Data Medium"
  // Spot checks of position and ID against the English table.
  EXPECT_EQ(SprText(kFileListViewStrResEntries[22].TextId), "Current File");
  EXPECT_EQ(SprText(kFileListViewStrResEntries[35].TextId), "Remove All Files");
  EXPECT_EQ(SprText(kFileListViewStrResEntries[85].TextId), "Attributes");
  EXPECT_EQ(kFileListViewStrResEntries[86].TextId, 1100);  // beyond the library range
  // A marker of its own beside kStrResNotSet: that one keeps the English text, while this one
  // stands for a position that is emptied.
  EXPECT_EQ(kFileListViewStrResEntries[54].TextId, kStrResEmptied);

  EXPECT_EQ(s.CategoryNames[0], "Folder");
  EXPECT_EQ(s.CategoryNamesPlural[2], "Images");
  EXPECT_EQ(s.CategoryNames[12], "Other");
}

// Reads the texts of a list that never had a language pass, so the English defaults have to be in
// place from construction.
TEST(ListState, StatusTextsAndCategoryTexts) {
  TFileListModel list;
  const char* want[] = {"New", "Changed", "Not Changed", "Processed", "Error",
                        "Error - File not found", "Error - Invalid Filename",
                        "Error - File already exists", "Error - Loading Failed",
                        "Error - Processing Failed", "Error - Saving Failed"};
  // The loop below runs over exactly the eleven texts in the local array. A twelfth status has to
  // be added there and to the loop bound as well.
  ASSERT_EQ(list.StatusTexts().size(), 11u);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(list.GetStatusText(k), want[k]) << k;
  // Loading and saving failures are separate status codes, and a user can tell them apart only by
  // their texts.
  EXPECT_NE(list.GetStatusText(8), list.GetStatusText(10));
  // Valid codes run from 0 to 10. The values just outside, -1 and 11, give a question mark instead
  // of an access outside the texts.
  EXPECT_EQ(list.GetStatusText(-1), "?");
  EXPECT_EQ(list.GetStatusText(11), "?");
  EXPECT_EQ(list.GetCategoryText(3, false), "Audio");
  EXPECT_EQ(list.GetCategoryText(2, true), "Images");
  // Categories run from 0 to 12, so 13 is the first one past the end. Unlike a status, an unknown
  // category gives an empty text, not a question mark.
  EXPECT_EQ(list.GetCategoryText(13, true), "");
  EXPECT_EQ(list.GetCategoryText(-1, false), "");
}

TEST(ListState, FreshListDefaults) {
  TFileListModel list("d/m/yyyy hh:nn");
  EXPECT_EQ(list.GetItemCount(), 0);
  // The format passed to the constructor has to arrive in both places. Comparing the two options
  // with each other shows that screen and export start out alike.
  EXPECT_EQ(list.Options().ExportFormatInfo.DateModifiedFormat, list.Options().DateFormat);
  EXPECT_TRUE(list.Options().UseThreads);
  EXPECT_TRUE(list.Options().ShowFileIcons);
  EXPECT_TRUE(list.Options().AllowDublicates);
  EXPECT_FALSE(list.Options().AddFolders);
  EXPECT_TRUE(list.ReadOut(flvReadFolder));
  EXPECT_EQ(list.Options().FileListExportExt, "filelist");
  EXPECT_EQ(list.Options().AutoSortColumn, flvColNone);
  EXPECT_EQ(list.Options().FileSizeDecimalPlaces, 3);
  EXPECT_EQ(list.Options().UpdateFileListAfterFilterChange, anaOptAsk);
  EXPECT_FALSE(list.Options().GroupingOn);
  // A grouping column is already set although grouping is off, so switching it on finds something
  // to group by.
  EXPECT_EQ(list.Options().GroupingColumns, TFileListViewColumnTypeArr{flvColType});
  EXPECT_EQ(list.Options().GroupOrder, 0);
  // Pairs of column type and custom index. The comparison covers their order too, so the same four
  // columns in another order would fail.
  const TFileListViewColumnTypeIndexRecArr exported = {
      {flvColName, 0}, {flvColSize, 0}, {flvColDate, 0}, {flvColPath, 0}};
  EXPECT_EQ(list.Options().ExportColumns, exported);
  for (const TFileListViewReaderState& r : list.ReaderStates()) {
    EXPECT_FALSE(r.ReaderRunning || r.ReaderRequested || r.ReaderRestart);
    // With counters that do not go below zero, the sum is 0 only if both are 0.
    EXPECT_EQ(r.ReaderDone + r.ReaderTotal, 0);
  }
}

// ---- Info slots ------------------------------------------------------------------------

// Distinct values per category, so a missed or crossed field shows.
class FakeReaders : public TFileListViewReaders {
 public:
  // Shared by all seven readers. It lets a test tell a read that took place from one that was put
  // off, even where the slot looks the same.
  int calls = 0;
  // Leaves Done alone, so a slot that is marked done afterwards got the mark from the maker and
  // not from here.
  void ReadText(const std::string&, TFileListViewTextInfo& s) override {
    ++calls;
    s.Encoding = 65001;
    s.LineBreak = 2;
    s.Lines = 3;
    s.Chars = 4;
    s.Words = 5;
    s.BOM = true;
    s.FirstChars = "first";
  }
  void ReadAudio(const std::string&, TFileListViewAudioInfo& s) override {
    ++calls;
    // The values follow the order of the members in the record, so inserting a member shifts those
    // behind it. The false in front is Done; the eight texts differ from each other, so two
    // swapped fields change the joined text checked later.
    s = {false, "ar", "ti", "al", "tr", "di", "ye", "ge", "co", 1, 44100, 320, 12.5};
  }
  void ReadImage(const std::string&, TFileListViewImageInfo& s) override {
    ++calls;
    // The two resolutions are 72 and 73, so a copy that mixes up the axes shows. The 7 is the
    // image count, which differs from the value 1 that a reset gives.
    s = {false, 640, 480, 4.0 / 3, 24, 7, 72, 73, 1};
  }
  void ReadVideo(const std::string&, TFileListViewVideoInfo& s) override {
    ++calls;
    s = {false, 1920, 1080, 61.5, 16.0 / 9, 25, 4000};
  }
  void ReadDocument(const std::string&, TFileListViewDocumentInfo& s) override {
    ++calls;
    s = {false, 12, "au", "ti"};
  }
  void ReadAttributes(const std::string&, TFileListViewAttributeInfo& s) override {
    ++calls;
    // Sets only these two fields; the others keep what the maker handed over.
    s.Link = "target";
    s.Rating = 4;
  }
  void ReadVolume(const std::string&, TFileListViewVolumeInfo& s) override {
    ++calls;
    s.VolumeName = "DISK";
  }
};

// An index that points to an existing slot is reused, and every other index, negative or too
// large, appends a new slot. The maker returns the index actually used, which the caller has to
// take over from then on.
TEST(InfoSlots, MakerReusesInRangeAndAppendsOtherwise) {
  TFileListModel list;
  TFileListViewTextInfo old;
  old.FirstChars = "old";
  list.AddInfo<TFileListViewTextInfo>();
  // The marked slot sits between two blank ones at index 1, so reusing the wrong neighbour would
  // leave its text in place.
  list.AddInfo(old);
  list.AddInfo<TFileListViewTextInfo>();
  struct Row {
    std::int32_t index;
    std::int32_t want;
    std::size_t sizeAfter;
  };
  // The rows build on each other and must stay in this order. Three slots exist at first: 1 is
  // reused; 5 is out of range and becomes slot 3; -1 becomes 4 and -2 becomes 5; 0 is reused, so
  // the size stays at 6.
  const Row rows[] = {{1, 1, 3}, {5, 3, 4}, {-1, 4, 5}, {-2, 5, 6}, {0, 0, 6}};
  for (const Row& r : rows) {
    EXPECT_EQ(list.MakeTextInfo("/x/a.txt", r.index), r.want) << r.index;
    EXPECT_EQ(list.Entries().Infos<TFileListViewTextInfo>().size(), r.sizeAfter) << r.index;
  }
  // Bound only after the last append, so growth of the container cannot leave the reference on old
  // storage.
  const TFileListViewTextInfo& reused = list.Entries().Infos<TFileListViewTextInfo>()[1];
  EXPECT_EQ(reused.FirstChars, "");  // reset for a later pass
  EXPECT_FALSE(reused.Done);
}

TEST(InfoSlots, DeferredResetValues) {
  TFileListModel list;  // UseThreads on: every maker defers
  // Both slots start out done and filled with values other than the reset ones, so a field that
  // the reset forgets keeps a visible leftover.
  list.AddInfo(TFileListViewImageInfo{true, 5, 5, 1, 8, 9, 1, 1, 1});
  list.AddInfo(TFileListViewAudioInfo{true, "x", "y", "z", "1", "1", "1", "1", "1", 1, 1, 1, 1});
  EXPECT_EQ(list.MakeImageInfo("/p/a.png", 0), 0);
  EXPECT_EQ(list.MakeAudioInfo("/p/Band - Song.mp3", 0), 0);
  const TFileListViewImageInfo& img = list.Entries().Infos<TFileListViewImageInfo>()[0];
  EXPECT_FALSE(img.Done);
  // Resets to 1 and not to 0: the slot held 9 before.
  EXPECT_EQ(img.ImageCount, 1);
  // The old values would add up to 5 + 5 + 8 + 1 = 19, and one forgotten field is enough to make
  // the sum differ from 0.
  EXPECT_EQ(img.Width + img.Height + img.ColorDepth + img.ResolutionX, 0);
  const TFileListViewAudioInfo& a = list.Entries().Infos<TFileListViewAudioInfo>()[0];
  EXPECT_FALSE(a.Done);
  // Channels has a reset value of its own, 3, where the sample rate and the bit rate go back to 0.
  EXPECT_EQ(a.Channels, 3);
  // Artist and title are not blank after the reset: they are guessed from the file name, so they
  // are there before any reader has run.
  EXPECT_EQ(a.Artist, "Band");
  EXPECT_EQ(a.Title, "Song");
  EXPECT_EQ(a.Album + a.Track + a.Year, "");
  EXPECT_EQ(a.SampleRate + a.BitRate, 0);
}

// The name without folder and extension is split at the first " - ", with a space on both sides,
// and the two parts are trimmed. If the front part is a whole number, nothing is split off and the
// full name becomes the title.
TEST(InfoSlots, AudioGuessFromFileName) {
  struct Row {
    const char* path;
    const char* artist;
    const char* title;
  };
  // "A - B - C" splits at the first separator only, giving "A" and "B - C". "2023" and "-5" count
  // as numbers, while "$10" does not and stays an artist. With nothing before the separator the
  // artist is empty and the title is still cut. In "/m.d/NoSeparator" the dot belongs to the
  // folder, so nothing is removed as an extension.
  const Row rows[] = {
      {"/m/01 - Intro.mp3", "", "01 - Intro"},
      {"/m/Band - Song.mp3", "Band", "Song"},
      {"/m/Band -Song.mp3", "", "Band -Song"},
      {"/m/A - B - C.mp3", "A", "B - C"},
      {"/m/2023 - Song.mp3", "", "2023 - Song"},
      {"/m/ - Song.mp3", "", "Song"},
      {"/m/-5 - x.mp3", "", "-5 - x"},
      {"/m/$10 - Song.mp3", "$10", "Song"},
      {"/m/  Band  -  Song  .ogg", "Band", "Song"},
      {"/m.d/NoSeparator", "", "NoSeparator"},
  };
  for (const Row& r : rows) {
    // Both outputs start with old text, so a path that leaves one of them unwritten shows up,
    // above all in the rows that expect an empty artist.
    std::string artist = "stale", title = "stale";
    GuessAudioArtistTitle(r.path, artist, title);
    EXPECT_EQ(artist, r.artist) << r.path;
    EXPECT_EQ(title, r.title) << r.path;
  }
}

TEST(InfoSlots, SynchronousReadCopiesEveryField) {
  TFileListModel list;
  FakeReaders readers;
  test::FileListModelAccess::SetReaders(list, &readers);
  // With threads off a maker calls its reader before it returns, so the slots can be checked right
  // after the calls.
  list.MutableOptions().UseThreads = false;
  // All seven categories are switched on, so none of the makers below can skip its reader because
  // the category is turned off.
  list.SetReadOut(flvReadText, true);
  list.SetReadOut(flvReadAudio, true);
  list.SetReadOut(flvReadImage, true);
  list.SetReadOut(flvReadVideo, true);
  list.SetReadOut(flvReadDocument, true);
  list.SetReadOut(flvReadAttributes, true);
  list.SetReadOut(flvReadVolume, true);
  // The index -1 appends, and the list is still empty, so each category ends up with its only
  // record in slot 0, where the checks below read it.
  list.MakeTextInfo("/a", -1);
  list.MakeAudioInfo("/a", -1);
  list.MakeImageInfo("/a", -1);
  list.MakeVideoInfo("/a", -1);
  list.MakeDocumentInfo("/a", -1);
  list.MakeAttributeInfo("/a", -1);
  list.MakeVolumeInfo("/a", -1);
  // One call per maker: 8 would mean that a category was read twice, 6 that one was left out.
  EXPECT_EQ(readers.calls, 7);
  const TFileListEntries& entries = list.Entries();
  const auto& t = entries.Infos<TFileListViewTextInfo>()[0];
  // The fake does not set this flag, so the maker has to do it once the reader has returned.
  EXPECT_TRUE(t.Done);
  EXPECT_EQ(t.Encoding, 65001u);
  EXPECT_EQ(t.LineBreak, 2u);
  // Packs three counts into one number: 3 * 100 + 4 * 10 + 5 = 345. Swapped lines and characters
  // would give 435.
  EXPECT_EQ(t.Lines * 100 + t.Chars * 10 + t.Words, 345);
  EXPECT_TRUE(t.BOM);
  EXPECT_EQ(t.FirstChars, "first");
  const auto& a = entries.Infos<TFileListViewAudioInfo>()[0];
  EXPECT_TRUE(a.Done);
  // Joined in the order in which the fake fills the fields, so one comparison finds a missing text
  // as well as two crossed ones.
  EXPECT_EQ(a.Artist + a.Title + a.Album + a.Track + a.DiscNumber + a.Year + a.Genre + a.Comment,
            "artialtrdiyegeco");
  EXPECT_EQ(a.Channels, 1);
  EXPECT_EQ(a.SampleRate, 44100);
  EXPECT_EQ(a.BitRate, 320);
  EXPECT_DOUBLE_EQ(a.DurationExact, 12.5);
  const auto& im = entries.Infos<TFileListViewImageInfo>()[0];
  EXPECT_TRUE(im.Done);
  EXPECT_EQ(im.ImageCount, 7);
  EXPECT_EQ(im.ResolutionY, 73);
  const auto& v = entries.Infos<TFileListViewVideoInfo>()[0];
  EXPECT_TRUE(v.Done);
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 25);
  EXPECT_EQ(v.BitRate, 4000);
  EXPECT_EQ(entries.Infos<TFileListViewDocumentInfo>()[0].Author, "au");
  EXPECT_TRUE(entries.Infos<TFileListViewDocumentInfo>()[0].Done);
  EXPECT_EQ(entries.Infos<TFileListViewAttributeInfo>()[0].Rating, 4);
  EXPECT_EQ(entries.Infos<TFileListViewAttributeInfo>()[0].Link, "target");
  EXPECT_EQ(entries.Infos<TFileListViewVolumeInfo>()[0].VolumeName, "DISK");
  EXPECT_TRUE(entries.Infos<TFileListViewVolumeInfo>()[0].Done);

  // With threads the same makers defer and read nothing.
  list.MutableOptions().UseThreads = true;
  // Goes back to slot 0, which was read a moment ago. Text reading is still switched on, so the
  // unchanged call count is due to the thread option alone, and Done has to fall back to false.
  list.MakeTextInfo("/a", 0);
  EXPECT_EQ(readers.calls, 7);
  EXPECT_FALSE(entries.Infos<TFileListViewTextInfo>()[0].Done);
}

TEST(InfoSlots, EmptyListRaisesEpochAndEmptiesEverything) {
  TFileListModel list;
  // Three kinds of slots are filled in three ways: by a maker, by the folder call and by a plain
  // append. Emptying the list has to reach each of them.
  list.MakeTextInfo("/a", -1);
  list.AddFolderInfo(1, 2, 3, 4, 5);
  list.AddInfo<TFileListViewCheckSumInfo>();
  // The flags are set by hand on two different readers, one flag each, so clearing only one reader
  // or one kind of flag is noticed.
  list.MutableReaderState(flvReaderText).ReaderRequested = true;
  list.MutableReaderState(flvReaderAudio).ReaderRestart = true;
  // Taken just before the call, so the check needs only the step of exactly one and not a fixed
  // starting value.
  const std::uint64_t epoch = list.Entries().Epoch();
  list.EmptyList();
  EXPECT_EQ(list.Entries().Epoch(), epoch + 1);
  EXPECT_TRUE(list.Entries().Infos<TFileListViewTextInfo>().empty() &&
              list.Entries().Infos<TFileListViewFolderInfo>().empty() &&
              list.Entries().Infos<TFileListViewCheckSumInfo>().empty());
  EXPECT_FALSE(list.ReaderStates()[flvReaderText].ReaderRequested);
  EXPECT_FALSE(list.ReaderStates()[flvReaderAudio].ReaderRestart);
}

// The custom columns' values take no storage in an entry without them and
// behave as vectors where they are set: copies are deep, a resize to none
// frees them.
TEST(EntryRecord, CustomValuesAreStoredOnlyWhereSet) {
  TFileListViewItem plain;
  EXPECT_TRUE(plain.Custom.Empty());
  // Reading from an entry without custom values gives an empty array and needs no storage.
  EXPECT_EQ(plain.CustomStrings(), TStrArray());
  EXPECT_EQ(plain.CustomInts(), TInt64Array());
  TFileListViewItem set = plain;
  // Writing is what creates the storage, and no resize is needed first. The entry was copied from
  // the plain one, which has to stay empty all the same.
  set.EditCustomStrings() = {"a", "b"};
  // The first count is for the texts, the second for the numbers. The two texts already there are
  // kept, and the numbers grow from none to two zeros, so index 1 exists for the next line.
  set.Custom.Resize(2, 2);
  set.EditCustomInts()[1] = 7;
  TFileListViewItem copy = set;
  copy.EditCustomStrings()[0] = "changed";
  EXPECT_EQ(set.CustomStrings()[0], "a");
  EXPECT_EQ(copy.CustomStrings().size(), 2u);
  EXPECT_EQ(copy.CustomInts(), (TInt64Array{0, 7}));
  // Assigning an entry without custom values has to drop those the target held, not merge the two.
  copy = plain;
  EXPECT_TRUE(copy.Custom.Empty());
  EXPECT_TRUE(plain.Custom.Empty());
  // Each count shrinks on its own: the texts go away, while the numbers {0, 7} are cut to {0}. The
  // storage has to stay as long as one of the two is left.
  set.Custom.Resize(0, 1);
  EXPECT_TRUE(set.CustomStrings().empty());
  EXPECT_EQ(set.CustomInts(), (TInt64Array{0}));
  // Only with both counts at zero does the entry count as empty again.
  set.Custom.Resize(0, 0);
  EXPECT_TRUE(set.Custom.Empty());
  // Texts and numbers together cost one pointer, not a vector each.
  EXPECT_LE(sizeof(TFileListViewCustomValues), sizeof(void*));
}

}  // namespace
}  // namespace qb
