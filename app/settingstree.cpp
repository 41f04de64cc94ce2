/*
 * Turns static tables into calls on a settings container and later reads the user's choice back
 * out of it. DeclareSettingsTree walks the group table, merges in the column rows that fall under
 * each group and hands the last group to DeclareStructureTabs. Tabs are created in ascending
 * number without gaps and the control IDs rise with them, so the order of the table rows and of
 * the Add calls is part of the data. ActiveColumnsInOrder goes the other way, from the order
 * list's entries to tab numbers and through FindColumnTab to column types. It yields nothing until
 * the tree has been declared on the container.
 */
#include "app/settingstree.h"

#include <utility>
#include <vector>

#include "framework/settings_container_spr.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// Rows must stay in ascending Tab order, because DeclareSettingsTree consumes them with a single
// cursor. The numbers left out, such as 8, 12 and 20, belong to the group tabs. AlignID cannot be
// derived as HeaderID + 1: tab 26 has 72 and 74. HeaderTextID may differ from CaptionID where the
// tab needs a longer name than the exported header, as in tab 77, whose header uses text 624 like
// the plain width columns.
const TColumnTabDecl kColumnTabs[] = {
    {1, "column_name", 235, "Name", flvColName, true, 5, 235, 6, false, false},
    {2, "column_format", 290, "Format", flvColExt, true, 7, 290, 8, false, false},
    {3, "column_type", 236, "Type", flvColType, false, 9, 236, 10, false, false},
    {4, "column_size", 238, "Size", flvColSize, true, 15, 238, 16, true, false},
    {5, "column_path", 241, "Path", flvColPath, true, 29, 241, 30, false, true},
    {6, "column_pathlength", 298, "Path Length", flvColPathLength, false, 31, 298, 32, true, false},
    {7, "column_numbering", 653, "Numbering", flvColNumbering, false, 33, 654, 34, true, false},
    {9, "column_date_modified", 324, "Modified", flvColDateModified, false, 36, 324, 37, false, false},
    {10, "column_date_created", 323, "Created", flvColDateCreated, false, 39, 323, 40, false, false},
    {11, "column_date_accessed", 325, "Accessed", flvColDateAccessed, false, 42, 325, 43, false, false},
    {13, "column_folder", 245, "Folder", flvColFolder, false, 48, 245, 49, false, true},
    {14, "column_folderlevel", 299, "Folder Level", flvColFolderLevel, false, 50, 299, 51, true, false},
    {15, "column_filecount_all", 296, "File Count", flvColFileCountAll, false, 52, 10, 53, true, false},
    {16, "column_filecount_direct", 1039, "File Count Direct", flvColFileCountDirect, false, 54, 1037, 55, true, false},
    {17, "column_foldercount_all", 297, "Folder Count", flvColFolderCountAll, false, 56, 247, 57, true, false},
    {18, "column_foldercount_direct", 1040, "Folder Count Direct", flvColFolderCountDirect, false, 58, 1038, 59, true, false},
    {19, "column_folderdeepness", 300, "Deepness", flvColFolderDeepness, false, 60, 300, 61, true, false},
    {21, "column_volume_name", 303, "Volume Name", flvColVolumeName, false, 62, 303, 63, false, false},
    {23, "column_audio_artist", 707, "Artist", flvColAudioArtist, false, 64, 707, 65, false, false},
    {24, "column_audio_title", 708, "Title", flvColAudioTitle, false, 66, 708, 67, false, false},
    {25, "column_audio_album", 709, "Album", flvColAudioAlbum, false, 68, 709, 69, false, false},
    {26, "column_audio_track", 710, "Track", flvColAudioTrack, false, 72, 710, 74, true, false},
    {27, "column_audio_discnumber", 711, "Disc Number", flvColAudioDiscNumber, false, 75, 711, 76, true, false},
    {28, "column_audio_duration", 712, "Duration", flvColAudioDuration, false, 79, 712, 80, true, false},
    {29, "column_audio_year", 475, "Year", flvColAudioYear, false, 82, 475, 83, false, false},
    {30, "column_audio_genre", 713, "Genre", flvColAudioGenre, false, 84, 713, 85, false, false},
    {31, "column_audio_comment", 714, "Comment", flvColAudioComment, false, 86, 714, 87, false, false},
    {32, "column_audio_samplerate", 715, "Sample Rate", flvColAudioSampleRate, false, 90, 715, 91, true, true},
    {33, "column_audio_bitrate", 716, "Bit Rate", flvColAudioBitRate, false, 94, 716, 95, true, true},
    {34, "column_audio_channels", 717, "Channels", flvColAudioChannels, false, 96, 717, 97, false, false},
    {36, "column_video_width", 624, "Width", flvColVideoWidth, false, 98, 624, 99, true, false},
    {37, "column_video_height", 625, "Height", flvColVideoHeight, false, 101, 625, 102, true, false},
    {38, "column_video_aspectratio", 626, "Aspect Ratio", flvColVideoAspectRatio, false, 105, 626, 106, false, false},
    {39, "column_video_duration", 712, "Duration", flvColVideoDuration, false, 110, 712, 111, true, false},
    {40, "column_video_bitrate", 716, "Bit Rate", flvColVideoBitrate, false, 115, 716, 116, true, true},
    {41, "column_video_fps", 722, "Frames per Second", flvColVideoFPS, false, 118, 1059, 119, true, false},
    {43, "column_image_width", 624, "Width", flvColImageWidth, false, 120, 624, 121, true, false},
    {44, "column_image_height", 625, "Height", flvColImageHeight, false, 123, 625, 124, true, false},
    {45, "column_image_aspectratio", 626, "Aspect Ratio", flvColImageAspectRatio, false, 127, 626, 128, false, false},
    {46, "column_image_colordepth", 632, "Color Depth", flvColImageColorDepth, false, 132, 632, 133, true, true},
    {47, "column_image_resolution_x", 634, "Horizontal Resolution", flvColImageResHoriz, false, 136, 634, 137, true, false},
    {48, "column_image_resolution_y", 635, "Vertical Resolution", flvColImageResVert, false, 140, 635, 141, true, false},
    {49, "column_image_imagecount", 636, "Image Count", flvColImageImgCount, false, 142, 636, 143, true, false},
    {51, "column_text_encoding", 291, "Encoding", flvColTextEncoding, false, 146, 291, 147, false, true},
    {52, "column_text_bom", 307, "Byte Order Mark (BOM)", flvColTextBOM, false, 150, 1068, 151, false, true},
    {53, "column_text_linebreaktype", 135, "Line Break Type", flvColTextLineBreakType, false, 152, 127, 153, false, false},
    {54, "column_text_linecount", 133, "Line Count", flvColTextLineCount, false, 154, 131, 155, true, false},
    {55, "column_text_charcount", 392, "Character Count", flvColTextCharCount, false, 156, 391, 157, true, false},
    {56, "column_text_wordcount", 396, "Words", flvColTextWordCount, false, 158, 396, 159, true, false},
    {57, "column_text_firstchars", 394, "First Characters", flvColTextFirstChars, false, 161, 394, 162, false, false},
    {59, "column_document_author", 723, "Author", flvColDocumentAuthor, false, 163, 723, 164, false, false},
    {60, "column_document_title", 708, "Title", flvColDocumentTitle, false, 165, 708, 166, false, false},
    {61, "column_document_pagecount", 618, "Number of Pages", flvColDocumentPageCount, false, 167, 618, 168, true, false},
    {63, "column_attribute_hidden", 333, "Hidden", flvColAttributeHidden, false, 171, 333, 172, false, true},
    {64, "column_attribute_readonly", 331, "Read Only", flvColAttributeReadOnly, false, 175, 331, 176, false, true},
    {65, "column_attribute_rating", 338, "Rating", flvColAttributeRating, false, 177, 338, 178, true, false},
    {66, "column_attribute_link", 562, "Link", flvColAttributeLink, false, 179, 562, 180, false, false},
    {68, "column_hash_md5", 1060, "MD5", flvColCheckSumMD5, false, 181, 1060, 182, false, false},
    {69, "column_hash_crc32", 1061, "CRC32", flvColCheckSumCRC32, false, 183, 1061, 184, false, false},
    {70, "column_hash_crc32b", 1062, "CRC32B", flvColCheckSumCRC32B, false, 185, 1062, 186, false, false},
    {71, "column_hash_sha1", 1063, "SHA1", flvColCheckSumSHA1, false, 187, 1063, 188, false, false},
    {72, "column_hash_sha224", 1064, "SHA224", flvColCheckSumSHA2_224, false, 189, 1064, 190, false, false},
    {73, "column_hash_sha256", 1065, "SHA256", flvColCheckSumSHA2_256, false, 191, 1065, 192, false, false},
    {74, "column_hash_sha384", 1066, "SHA384", flvColCheckSumSHA2_384, false, 193, 1066, 194, false, false},
    {75, "column_hash_sha512", 1067, "SHA512", flvColCheckSumSHA2_512, false, 195, 1067, 196, false, false},
    {77, "column_combinations_width", 1053, "Width (Images/Videos)", flvColCombinedWidth, false, 197, 624, 198, true, false},
    {78, "column_combinations_height", 1054, "Height (Images/Videos)", flvColCombinedHeight, false, 199, 625, 200, true, false},
    {79, "column_combinations_aspectratio", 1055, "Aspect Ratio (Images/Videos)", flvColCombinedAspectRatio, false, 202, 626, 203, false, false},
    {80, "column_combinations_duration", 1056, "Duration (Audio/Videos)", flvColCombinedDuration, false, 206, 712, 207, true, false},
};

// A top-level tab with the range of column tabs below it. Only the upper end is stored; the lower
// end follows from where the previous group stopped.
struct TGroupTabDecl {
  std::int32_t Tab;
  const char* Section;
  std::int32_t CaptionID;
  std::int32_t Last;  // the last tab inside
  bool Open, Bold, Gap;
};

// Last has to be one less than the next row's Tab, as with 7 and 8 or 11 and 12, or column tabs
// would be declared under the wrong group. The last row's 86 is not read, since
// DeclareSettingsTree sends tab 81 down its own branch.
const TGroupTabDecl kGroupTabs[] = {
    {0, "columns_general", 14, 7, true, false, false},
    {8, "columns_dates", 111, 11, false, false, false},
    {12, "columns_folder", 245, 19, false, false, false},
    {20, "columns_datamedium", 302, 21, false, false, false},
    {22, "columns_audio", 703, 34, false, false, false},
    {35, "columns_video", 720, 41, false, false, false},
    {42, "columns_images", 576, 49, false, false, false},
    {50, "columns_text", 555, 57, false, false, false},
    {58, "columns_document", 570, 61, false, false, false},
    {62, "columns_attributes", 329, 66, false, false, false},
    {67, "columns_hashes", 346, 75, false, false, false},
    {76, "columns_combinations", 926, 80, false, false, false},
    {81, "table_structure", 932, 86, false, true, true},
};

// The column order list's entries in declared order: tab, key, caption.
struct TOrderEntry {
  // A column tab's number, not a position in the list; ActiveColumnsInOrder looks up the entry's
  // ValueIndex as such a number.
  std::int32_t Tab;
  const char* Key;
  std::int32_t CaptionID;
};
// Each of the 69 column tabs appears here exactly once. A new column tab needs an entry too,
// because ActiveColumnsInOrder walks only the list and would never export a tab missing from it.
// The order is independent of the tab numbers: numbering comes first, path last, and the combined
// columns stand before the attributes. The keys are spelled separately from the section names, for
// example "image_resx" against "column_image_resolution_x", so neither can be computed from the
// other.
const TOrderEntry kOrderEntries[] = {
    {7, "number", 653},
    {1, "name", 235},
    {2, "format", 290},
    {3, "type", 236},
    {4, "size", 238},
    {6, "path_length", 298},
    {13, "folder", 245},
    {14, "folder_level", 299},
    {9, "date_modified", 998},
    {10, "date_created", 999},
    {11, "date_accessed", 1000},
    {15, "filecount_all", 296},
    {16, "filecount_direct", 1039},
    {17, "foldercount_all", 297},
    {18, "foldercount_direct", 1040},
    {19, "folder_deepness", 301},
    {21, "volume_name", 303},
    {23, "audio_artist", 1001},
    {24, "audio_title", 1002},
    {25, "audio_album", 1003},
    {26, "audio_track", 1004},
    {27, "audio_discnumber", 1005},
    {28, "audio_duration", 1006},
    {29, "audio_year", 1007},
    {30, "audio_genre", 1008},
    {31, "audio_comment", 1009},
    {32, "audio_samplerate", 1010},
    {33, "audio_bitrate", 1011},
    {34, "audio_channels", 1012},
    {36, "video_width", 1013},
    {37, "video_height", 1014},
    {38, "video_aspectratio", 1015},
    {39, "video_duration", 1016},
    {40, "video_bitrate", 1017},
    {41, "video_fps", 1018},
    {43, "image_width", 1019},
    {44, "image_height", 1020},
    {45, "image_aspectratio", 1021},
    {46, "image_colordepth", 1022},
    {47, "image_resx", 1023},
    {48, "image_resy", 1024},
    {49, "image_imagecount", 1025},
    {51, "text_encoding", 1026},
    {52, "text_bom", 1027},
    {53, "text_linebreaktype", 1029},
    {54, "text_linecount", 1030},
    {55, "text_charcount", 1031},
    {56, "text_wordcount", 1032},
    {57, "text_firstchars", 1033},
    {59, "document_author", 1034},
    {60, "document_title", 1035},
    {61, "document_pagecount", 1036},
    {77, "combined_width", 1041},
    {78, "combined_height", 1042},
    {79, "combined_aspectratio", 1043},
    {80, "combined_duration", 1044},
    {63, "attribute_hidden", 1045},
    {64, "attribute_readonly", 1046},
    {65, "attribute_rating", 1047},
    {66, "attribute_link", 1048},
    {68, "checksum_md5", 1074},
    {69, "checksum_crc32", 1075},
    {70, "checksum_crc32b", 1076},
    {71, "checksum_sha1", 1077},
    {72, "checksum_sha224", 1078},
    {73, "checksum_sha256", 1079},
    {74, "checksum_sha384", 1080},
    {75, "checksum_sha512", 1081},
    {5, "path", 241},
};

using TItems = std::vector<std::pair<const char*, std::int32_t>>;

// AddItems uses the position in this list as the item's ID, so inserting or moving an entry
// renumbers those behind it. "name" has to stay first, because the box is declared with the
// default 0, "name". Being a vector, the list is filled during static initialisation, so the tree
// must not be declared from another global's constructor.
const TItems kAutoSortItems = {
    {"name", 235}, {"ext", 290}, {"type", 236}, {"size", 237}, {"path", 241}, {"folder", 245},
    {"path_length", 298}, {"folder_level", 299}, {"date_modified", 998},
    {"date_accessed", 1000}, {"date_created", 999}, {"audio_artist", 1001},
    {"audio_title", 1002}, {"audio_album", 1003}, {"audio_track", 1004},
    {"audio_discnumber", 1005}, {"audio_duration", 1006}, {"audio_year", 1007},
    {"audio_genre", 1008}, {"audio_comment", 1009}, {"audio_samplerate", 1010},
    {"audio_bitrate", 1011}, {"audio_channels", 1012}, {"video_width", 1013},
    {"video_height", 1014}, {"video_duration", 1016}, {"video_bitrate", 1017},
    {"image_width", 1019}, {"image_height", 1020}, {"image_colordepth", 1022},
    {"image_imgcount", 1025}, {"text_encoding", 1026}, {"text_encodingwithbom", 1028},
    {"text_bom", 1027}, {"text_linebreaktype", 1029}, {"text_linecount", 1030},
    {"text_charcount", 1031}, {"text_wordcount", 1032}, {"text_firstchars", 1033},
    {"document_author", 1034}, {"document_title", 1035}, {"document_pagecount", 1036},
    {"combined_width", 1041}, {"combined_height", 1042}, {"combined_duration", 1044},
    {"checksum_md5", 1074}, {"checksum_crc32", 1075}, {"checksum_crc32b", 1076},
    {"checksum_sha1", 1077}, {"checksum_sha224", 1078}, {"checksum_sha256", 1079},
    {"checksum_sha384", 1080}, {"checksum_sha512", 1081},
};

// Shared by all three grouping boxes. Here too the position becomes the ID, and "type" must stay
// at 0 to match the default of the first box.
const TItems kGroupingItems = {
    {"type", 236}, {"ext", 290}, {"name", 285}, {"path", 241}, {"folder", 245},
    {"path_length", 298}, {"folder_level", 299}, {"volume_name", 303},
    {"audio_artist", 1001}, {"audio_title", 1002}, {"audio_album", 1003},
    {"audio_year", 1007}, {"audio_genre", 1008}, {"audio_samplerate", 1010},
    {"audio_bitrate", 1011}, {"audio_channels", 1012}, {"video_width", 1013},
    {"video_height", 1014}, {"image_width", 1019}, {"image_height", 1020},
    {"image_colordepth", 1022}, {"image_imgcount", 1025}, {"text_encoding", 1026},
    {"text_encodingwithbom", 1028}, {"text_bom", 1027}, {"text_linebreaktype", 1029},
    {"document_author", 1034}, {"document_title", 1035}, {"attribute_hidden", 1045},
    {"attribute_readonly", 1046}, {"attribute_rating", 1047}, {"combined_width", 1041},
    {"combined_height", 1042},
};

// In the patterns nn stands for minutes, as mm is taken by the month. The last three entries are
// names rather than patterns. The first entry equals kDefaultDateFormat, which keeps the default
// of the date boxes among their items; change both together.
const char* const kDateFormats[] = {
    "dd.mm.yyyy hh:nn:ss", "dd.mm.yyyy hh:nn", "dd.mm.yy hh:nn:ss", "dd.mm.yy hh:nn",
    "dd.mm.yy", "yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd hh:nn", "yy-mm-dd hh:nn:ss",
    "yy-mm-dd hh:nn", "yy-mm-dd", "yyyy/mm/dd hh:nn:ss", "yyyy/mm/dd hh:nn",
    "yy/mm/dd hh:nn:ss", "yy/mm/dd hh:nn", "yy/mm/dd", "dd/mm/yyyy hh:nn:ss",
    "dd/mm/yyyy hh:nn", "dd/mm/yy hh:nn:ss", "dd/mm/yy hh:nn", "dd/mm/yy",
    "mm/dd/yyyy hh:nn:ss", "mm/dd/yyyy hh:nn", "mm/dd/yy hh:nn:ss", "mm/dd/yy hh:nn",
    "mm/dd/yy", "Unix Timestamp", "Mac Timestamp", "Julian Date",
};

// Numbers the items from 0 in list order. An extra item with a negative ID, like the "none" of the
// grouping boxes, therefore cannot collide with them.
void AddItems(TSettingsContainerSprModel& SC, std::int32_t combo, const TItems& items) {
  for (std::size_t i = 0; i < items.size(); ++i)
    SC.AddIDComboBoxItem(combo, static_cast<std::int32_t>(i), items[i].first, items[i].second);
}

// programText counts from kProgramTextBase, so note 22 is passed on as kProgramTextBase + 22,
// apart from the plain text numbers used by the other labels.
void AddNote(TSettingsContainerSprModel& SC, std::int32_t tab, std::int32_t programText) {
  SC.AddLabel(tab, kProgramTextBase + programText, true);
}

// The key is a parameter because the tabs differ: 32, 33 and 40 use "unit_show", while 46, 47 and
// 48 use "unit". The ID comes before the default here, the reverse of AddCheckBox.
void AddUnitShow(TSettingsContainerSprModel& SC, std::int32_t tab, const char* key,
                 std::int32_t id, bool on) {
  SC.AddCheckBox(tab, key, on, 914, id);
}

// The options a column tab has before its header; true when there are any.
bool DeclareFormatOptions(TSettingsContainerSprModel& SC, std::int32_t tab) {
  // The IDs handed over continue those of the previous tab and end just below the tab's HeaderID:
  // tab 4 uses 11 to 14 and its header has 15. Labels and radio buttons take no ID argument, yet
  // the numbering leaves room for them. In tab 13 the group has 44, the two buttons leave 45 and
  // 46 free, and the number box goes on with 47. Adding, removing or moving a control therefore
  // means checking every ID behind it.
  switch (tab) {
    case 1:
      SC.AddLabel(tab, 290);
      SC.AddCheckBox(tab, "path", false, 913, 1);
      SC.AddCheckBox(tab, "extension", true, 912, 2);
      SC.AddCheckBox(tab, "link_html", false, 915, 3);
      SC.AddCheckBox(tab, "link_spreadsheet", false, 916, 4);
      return true;
    case 4:
      SC.AddSizeTypeComboBox(tab, "unit", sizeTypeBestUnit, 357, 11);
      SC.AddCheckBox(tab, "unit_show", true, 914, 12);
      SC.AddCheckBox(tab, "thousandseparator", true, 917, 13);
      SC.AddNumberComboBox(tab, "decimalplaces", 3, 0, 12, 1, 377, 14, false, true);
      return true;
    case 5: {
      SC.AddLabel(tab, 290);
      // The group starts on value 0, "full". Each button carries its own value, so the values are
      // what links a button to the choice, not the captions.
      const std::int32_t group = SC.AddRadioGroup(tab, "format", 0, 18);
      SC.AddRadioButton(tab, group, 0, "full", 918);
      SC.AddRadioButton(tab, group, 1, "directfolder", 919);
      SC.AddRadioButton(tab, group, 2, "short", 921);
      SC.AddRadioButton(tab, group, 3, "fromfolderlevel", 920);
      // Stands directly behind button 3, whose level it holds; its ID 23 follows the four numbers
      // left free for buttons 0 to 3.
      SC.AddNumberComboBoxNoCaption(tab, "fromlevel", 2, -7, 7, 1, 23, true);
      SC.AddRadioButton(tab, group, 4, "maxcharlength", 1051);
      // The length for button 4, kept as text because it is an edit field. Button 4 leaves 24
      // free, hence 25.
      SC.AddEditNoCaption(tab, "path_max_len", "65", 25);
      SC.AddCheckBox(tab, "trailingpathdelimiter", true, 295, 26);
      SC.AddCheckBox(tab, "name", true, 235, 27);
      SC.AddCheckBox(tab, "extension", true, 294, 28);
      return true;
    }
    case 9:
    case 10:
    case 11: {
      TStrArray formats(std::begin(kDateFormats), std::end(kDateFormats));
      // Each date tab has one option, numbered one below its header: 35, 38 and 41 against the
      // HeaderIDs 36, 39 and 42.
      const std::int32_t id = tab == 9 ? 35 : tab == 10 ? 38 : 41;
      SC.AddComboBox(tab, "format", formats, kDefaultDateFormat, 290, id);
      return true;
    }
    case 13: {
      // The values start at 1 here, unlike in tab 5. The default 1 selects "directfolder", and a
      // value of 0 would match neither button.
      const std::int32_t group = SC.AddRadioGroup(tab, "format", 1, 44);
      SC.AddRadioButton(tab, group, 1, "directfolder", 919);
      SC.AddRadioButton(tab, group, 2, "folderlevel", 1052);
      SC.AddNumberComboBoxNoCaption(tab, "level", 1, -7, 7, 1, 47, true);
      return true;
    }
    case 26:
      SC.AddLabel(tab, 290);
      SC.AddCheckBox(tab, "number_only", false, 922, 71);
      return true;
    case 28:
    case 39:
    case 80: {
      // The three duration tabs share the option but not the ID: 78, 109 and 205, each one below
      // the tab's HeaderID.
      const std::int32_t id = tab == 28 ? 78 : tab == 39 ? 109 : 205;
      SC.AddLabel(tab, 290);
      SC.AddCheckBox(tab, "show_milliseconds", false, 477, id);
      return true;
    }
    case 32:
    case 33:
    case 40:
      SC.AddLabel(tab, 290);
      // The label above leaves one number free, so tab 32 goes from the previous tab's AlignID 87
      // past 88 to 89 here and 90 for its header.
      AddUnitShow(SC, tab, "unit_show", tab == 32 ? 89 : tab == 33 ? 93 : 114, true);
      return true;
    case 38:
    case 45:
    case 79: {
      // Tabs 38 and 45 leave a number free before this ID for the note that DeclareNotes adds to
      // the height tab before them: 102 is the alignment of tab 37, 103 stays free and 104 is this
      // box.
      const std::int32_t id = tab == 38 ? 104 : tab == 45 ? 126 : 201;
      const std::int32_t box = SC.AddIDComboBox(tab, "format", 0, "adaptive", 290, id);
      SC.AddIDComboBoxItem(box, 0, "adaptive", 637);
      // Declared as 0, 2, 1: the display order differs from the IDs. Code that reads the choice
      // must go by the ID, since the second item means 2 and not 1.
      SC.AddIDComboBoxItem(box, 2, "ratio", 627);
      SC.AddIDComboBoxItem(box, 1, "factor", 639);
      return true;
    }
    case 46: {
      const std::int32_t box = SC.AddIDComboBox(tab, "format", 0, "bitdepth", 290, 130);
      SC.AddIDComboBoxItem(box, 0, "bitdepth", 631);
      SC.AddIDComboBoxItem(box, 1, "colors", 597);
      SC.AddIDComboBoxItem(box, 2, "notation", 356);
      // Off by default, whereas the other callers of AddUnitShow switch it on.
      AddUnitShow(SC, tab, "unit", 131, false);
      return true;
    }
    case 47:
    case 48: {
      // Both resolution tabs offer the same five items; only the IDs differ, 134 and 135 for the
      // horizontal one against 138 and 139 for the vertical one.
      const std::int32_t box =
          SC.AddIDComboBox(tab, "format", 0, "image", 290, tab == 47 ? 134 : 138);
      SC.AddIDComboBoxItem(box, 0, "image", 1070);
      SC.AddIDComboBoxItem(box, 1, "dpi", 1069);
      SC.AddIDComboBoxItem(box, 2, "dpc", 1071);
      SC.AddIDComboBoxItem(box, 3, "inch", 1072);
      SC.AddIDComboBoxItem(box, 4, "cm", 1073);
      AddUnitShow(SC, tab, "unit", tab == 47 ? 135 : 139, true);
      return true;
    }
    case 51:
      SC.AddLabel(tab, 290);
      SC.AddCheckBox(tab, "bom", false, 307, 145);
      return true;
    case 52:
    case 63:
    case 64: {
      // First of two consecutive IDs: "yes" takes this one and "no" the next, which leads up to
      // the header. For tab 52 that is 148, 149 and then HeaderID 150.
      const std::int32_t yes = tab == 52 ? 148 : tab == 63 ? 169 : 173;
      // The text number is passed besides the text itself, the same pairing the header edits use
      // for a default that follows a text.
      SC.AddEdit(tab, "yes", SprText(1049), 923, yes, 1049);
      SC.AddEdit(tab, "no", SprText(1050), 924, yes + 1, 1050, true);
      return true;
    }
    case 57:
      SC.AddEdit(tab, "number", "50", 393, 160);
      return true;
    // Tabs without options of their own, such as 2 or 3, add nothing, and false lets the caller
    // tell the header edit that it comes first.
    default: return false;
  }
}

// Adds the explanatory note of the tabs that have one; the audio, video and image tabs of the same
// kind share a text. The combined tabs 77 to 80 get none. A note also uses up a number: between
// tab 28's AlignID 80 and tab 29's HeaderID 82, 81 is left free for it.
void DeclareNotes(TSettingsContainerSprModel& SC, std::int32_t tab) {
  switch (tab) {
    case 28: case 39: AddNote(SC, tab, 22); break;
    case 36: case 43: AddNote(SC, tab, 19); break;
    case 37: case 44: AddNote(SC, tab, 20); break;
    case 38: case 45: AddNote(SC, tab, 21); break;
    default: break;
  }
}

// Builds one column tab from its row. The sequence of format options, header, alignment and note
// is the one the IDs in the tables were laid out for, so the steps cannot be swapped without
// renumbering.
void DeclareColumnTab(TSettingsContainerSprModel& SC, const TColumnTabDecl& c) {
  SC.AddTab(c.CaptionID, c.Section, c.Tab, c.Active, false, scTabTypeDefault, scTabContentDefault, 0,
            false, false, c.AlsoInactive);
  // Must run before the header edit, both for the IDs and because its result is that edit's last
  // argument.
  const bool above = DeclareFormatOptions(SC, c.Tab);
  SC.AddEdit(c.Tab, "header", SprText(c.HeaderTextID), 911, c.HeaderID, c.HeaderTextID, above);
  // Stores 1 for right and 0 for left, so numeric columns such as size start right-aligned.
  SC.AddAlignmentComboBox(c.Tab, "align", c.AlignRight ? 1 : 0, 609, c.AlignID, true);
  DeclareNotes(SC, c.Tab);
  // Comes last, when the tab's controls exist. With the present table this applies to tabs 1, 2, 4
  // and 5.
  if (c.Active) SC.SetTabActive(c.Tab, true);
}

// Declares tabs 82 to 86 under the last group. Their numbers continue directly after 81, so the
// five AddTab calls have to stay in this order. The variable t is reused and names the current tab
// for the controls that follow it.
void DeclareStructureTabs(TSettingsContainerSprModel& SC) {
  std::int32_t t = SC.AddTab(955, "order_files", kTabOrderFiles, false, false, scTabTypeLabel);
  SC.AddLabel(t, 956);
  SC.AddLabel(t, 957, true);
  SC.AddCheckBox(t, "autosort", false, 958, 210, true);
  // Default ID and default key describe the same item and must both match the first entry of
  // kAutoSortItems.
  const std::int32_t sortColumn = SC.AddIDComboBoxNoCaption(t, "autosort_column", 0, "name", 211);
  AddItems(SC, sortColumn, kAutoSortItems);
  const std::int32_t sortOrder = SC.AddIDComboBox(t, "autosort_order", 0, "up", 652, 212, false, true);
  SC.AddIDComboBoxItem(sortOrder, 0, "up", 379);
  SC.AddIDComboBoxItem(sortOrder, 1, "down", 380);

  t = SC.AddTab(953, "order_columns", kTabOrderColumns, false, false, scTabTypeLabel);
  SC.AddLabel(t, 954);
  // The fixed ID is how ActiveColumnsInOrder finds the list again. The next ID given below is 285,
  // which leaves 70 numbers after 214 for the 69 entries and the label that follows them.
  const std::int32_t list = SC.AddOrderListBox(t, "column_order", true, kColumnOrderListID, true);
  for (const TOrderEntry& e : kOrderEntries) SC.AddOrderListBoxItem(t, list, e.Tab, e.Key, e.CaptionID);

  t = SC.AddTab(933, "additional_information", kTabAdditionalInformation, false, false,
                scTabTypeLabel);
  SC.AddLabel(t, 936);
  SC.AddCheckBox(t, "overallheading", false, 938, 285);
  SC.AddEditNoCaption(t, "overallheading_text", SprText(251), 286, false, 251);
  SC.AddCheckBox(t, "columnheaders", true, 935, 287);
  SC.AddLabel(t, 937, true);
  SC.AddCheckBox(t, "number", true, 940, 289);
  SC.AddCheckBox(t, "size", true, 939, 290);
  SC.AddCheckBox(t, "linecount", true, 941, 291);
  SC.AddCheckBox(t, "charcount", true, 942, 292);
  SC.AddCheckBox(t, "wordcount", true, 943, 293);
  SC.AddCheckBox(t, "duration", true, 944, 294);

  t = SC.AddTab(946, "grouping", kTabGrouping, false, false, scTabTypeLabel);
  SC.AddCheckBox(t, "grouping", false, 947, 296);
  // Creates "groupingcol1" to "groupingcol3" with the IDs 297 to 299. A fourth level would run
  // into 300, the ID of the group order box below.
  for (std::int32_t i = 0; i < 3; ++i) {
    const bool first = i == 0;
    // The first level has to name a column and starts on "type". The others start on -1, meaning
    // no further level.
    const std::int32_t box = SC.AddIDComboBoxNoCaption(t, "groupingcol" + std::to_string(i + 1),
                                                       first ? 0 : -1, first ? "type" : "none",
                                                       297 + i);
    // Added before the shared items so that "none" heads the list. The first box lacks it.
    if (!first) SC.AddIDComboBoxItem(box, -1, "none", 948);
    AddItems(SC, box, kGroupingItems);
  }
  const std::int32_t groupOrder = SC.AddIDComboBox(t, "group_order", 0, "up", 652, 300, false, true);
  SC.AddIDComboBoxItem(groupOrder, 0, "up", 379);
  SC.AddIDComboBoxItem(groupOrder, 1, "down", 380);
  // A third choice that the sort order box of the files tab does not have.
  SC.AddIDComboBoxItem(groupOrder, 2, "list", 951);
  SC.AddCheckBox(t, "group_headers", true, 949, 301, true);
  SC.AddCheckBox(t, "column_headers", true, 950, 302);
  SC.AddCheckBox(t, "file_infos", true, 952, 303);

  t = SC.AddTab(934, "format_specific_options", 86, false, false, scTabTypeLabel);
  SC.AddLabel(t, 945);
}

}  // namespace

// Gives out the table itself, which lives as long as the program; callers must not free it. count
// is overwritten, whatever it held before.
const TColumnTabDecl* ColumnTabDecls(std::int32_t& count) {
  count = static_cast<std::int32_t>(std::size(kColumnTabs));
  return kColumnTabs;
}

// Searches instead of indexing, because the group numbers are missing from the table: tab 9 is
// found at index 7.
const TColumnTabDecl* FindColumnTab(std::int32_t tab) {
  for (const TColumnTabDecl& c : kColumnTabs)
    if (c.Tab == tab) return &c;
  return nullptr;
}

// To be called once on a fresh container, as the tab numbers and IDs are fixed values that a
// second run would declare again.
void DeclareSettingsTree(TSettingsContainerSprModel& SC) {
  // Keeps its value across the groups, so each group picks up where the one before stopped.
  std::size_t column = 0;
  for (const TGroupTabDecl& g : kGroupTabs) {
    SC.AddTab(g.CaptionID, g.Section, g.Tab, false, g.Open, scTabTypeLabel, scTabContentSection,
              0, g.Bold, g.Gap);
    // This group holds no column tabs. Rows of kColumnTabs numbered above 80 would thus never be
    // declared.
    if (g.Tab == 81) {
      DeclareStructureTabs(SC);
    } else {
      // Takes rows up to the group's last tab. Group 0 with Last 7 consumes indexes 0 to 6, then
      // group 8 with Last 11 consumes tabs 9 to 11. The size check comes first, so the row is not
      // read past the end of the table.
      while (column < std::size(kColumnTabs) && kColumnTabs[column].Tab <= g.Last)
        DeclareColumnTab(SC, kColumnTabs[column++]);
    }
    // Closes the section opened by the group's AddTab; without it the next group would not start
    // at the top level.
    SC.EndSection();
  }
}

// Walks the list in its current order and keeps the columns whose tab is active. With entries for
// tabs 7, 1 and 2 and tab 7 inactive, the result is flvColName, then flvColExt.
TFileListViewColumnTypeIndexRecArr ActiveColumnsInOrder(const TSettingsContainerSprModel& SC) {
  TFileListViewColumnTypeIndexRecArr out;
  // A container without the tree gives an empty result rather than an access to an unknown
  // control.
  if (!SC.IsControlID(kColumnOrderListID)) return out;
  for (std::int32_t entry : SC.Control(kColumnOrderListID).ValueList) {
    // ValueList holds control IDs, not tab numbers. IDs the container does not know are skipped,
    // and the rest keep their order.
    if (!SC.IsControlID(entry)) continue;
    // The second step of the look-up: the entry's control names the column tab it stands for.
    const std::int32_t tab = SC.Control(entry).ValueIndex;
    const TColumnTabDecl* c = FindColumnTab(tab);
    // The null check drops entries that point to a group or structure tab, and IsTabID has to come
    // before Tab(tab) is asked for.
    if (c && SC.IsTabID(tab) && SC.Tab(tab).TabActive) out.push_back({c->ColumnType, 0});
  }
  return out;
}

}  // namespace qb
