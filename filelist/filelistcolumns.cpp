/*
 * Holds the fixed table of column types, the order in which the built-in columns are registered,
 * and the arithmetic that fits column widths to a control. The table is indexed by the column
 * type's numeric value, so a row's place matters as much as its content: a new type needs its row
 * at exactly that place. Numbers from elsewhere are first brought into the range of known types,
 * which lets a lookup return a row for any input. The width calculation uses neither table and
 * works only on the widths it is given.
 */
#include "filelist/filelistcolumns.h"

#include <cmath>
#include <limits>

namespace qb {

// Image columns carry 575 "Image" and document columns 569 "Document", as
// the text table has them; the other way round the columns dialog would
// title image columns "Document Property".
const std::array<TFileListViewColumnCatalogueRow, kFileListViewColumnTypeCount>
    kFileListViewColumnCatalogue = {{
    {flvColNone, "none", "", -1, -1, 0, taLeftJustify, -1, false, 0},
    {flvColName, "name", "Name", 235, -1, 150, taLeftJustify, 283, false, 0},
    {flvColExt, "ext", "Format", 290, -1, 80, taLeftJustify, 283, false, 0},
    {flvColType, "type", "Type", 236, -1, 90, taLeftJustify, 287, false, 0},
    {flvColSize, "size", "Size", 238, -1, 100, taRightJustify, 287, false, 0},
    {flvColDate, "date", "Date", 111, -1, 135, taLeftJustify, 286, false, 0},
    {flvColPath, "path", "Path", 241, -1, 300, taLeftJustify, 283, false, 0},
    {flvColFolder, "folder", "Folder", 245, -1, 90, taLeftJustify, 245, false, 0},
    {flvColNumbering, "numbering", "Number", 654, -1, 90, taRightJustify, 14, false, 0},
    {flvColFileCountDirect, "filecount_direct", "File Count Direct", 10, 367, 90, taRightJustify, 245, false, flvReadFolder},
    {flvColFolderCountDirect, "foldercount_direct", "Folder Count Direct", 247, 367, 90, taRightJustify, 245, false, flvReadFolder},
    {flvColFileCountAll, "filecount_all", "File Count", 296, -1, 90, taRightJustify, 245, false, flvReadFolder},
    {flvColFolderCountAll, "foldercount_all", "Folder Count", 297, -1, 90, taRightJustify, 245, false, flvReadFolder},
    {flvColPathLength, "path_length", "Path Length", 298, -1, 90, taRightJustify, 283, false, 0},
    {flvColFolderLevel, "folder_level", "Folder Level", 299, -1, 90, taRightJustify, 245, false, 0},
    {flvColFolderDeepness, "folder_deepness", "Deepness", 300, -1, 90, taRightJustify, 245, false, flvReadFolder},
    {flvColVolumeName, "volume_name", "Volume Name", 303, -1, 110, taLeftJustify, 302, false, flvReadVolume},
    {flvColDateModified, "date_modified", "Modified", 324, -1, 135, taLeftJustify, 286, false, 0},
    {flvColDateAccessed, "date_accessed", "Accessed", 325, -1, 135, taLeftJustify, 286, false, 0},
    {flvColDateCreated, "date_created", "Created", 323, -1, 135, taLeftJustify, 286, false, 0},
    {flvColTextEncoding, "text_encoding", "Encoding", 291, -1, 100, taLeftJustify, 556, true, flvReadText},
    {flvColTextBOM, "text_bom", "BOM", -1, -1, 45, taLeftJustify, 556, true, flvReadText},
    {flvColTextEncodingWithBOM, "text_encodingwithbom", "Encoding", 291, -1, 110, taLeftJustify, 556, true, flvReadText},
    {flvColTextLineBreakType, "text_linebreaktype", "Line Break", 127, -1, 95, taLeftJustify, 556, true, flvReadText},
    {flvColTextLineCount, "text_linecount", "Lines", 131, -1, 70, taRightJustify, 556, true, flvReadText},
    {flvColTextCharCount, "text_charcount", "Characters", 391, -1, 70, taRightJustify, 556, true, flvReadText},
    {flvColTextWordCount, "text_wordcount", "Words", 396, -1, 70, taRightJustify, 556, true, flvReadText},
    {flvColTextFirstChars, "text_firstchars", "First Characters", 394, -1, 100, taLeftJustify, 556, true, flvReadText},
    {flvColImageWidth, "image_width", "Width", 624, -1, 80, taRightJustify, 575, true, flvReadImage},
    {flvColImageHeight, "image_height", "Height", 625, -1, 80, taRightJustify, 575, true, flvReadImage},
    {flvColImageAspectRatio, "image_aspectratio", "Aspect Ratio", 626, -1, 110, taRightJustify, 575, true, flvReadImage},
    {flvColImageColorDepth, "image_colordepth", "Color Depth", 632, -1, 80, taRightJustify, 575, true, flvReadImage},
    {flvColImageResHoriz, "image_reshoriz", "Horizontal Resolution", 634, -1, 80, taRightJustify, 575, true, flvReadImage},
    {flvColImageResVert, "image_resvert", "Vertical Resolution", 635, -1, 80, taRightJustify, 575, true, flvReadImage},
    {flvColImageImgCount, "image_imgcount", "Image Count", 636, -1, 80, taRightJustify, 575, true, flvReadImage},
    {flvColAudioArtist, "audio_artist", "Artist", 707, -1, 100, taLeftJustify, 705, true, flvReadAudio},
    {flvColAudioTitle, "audio_title", "Title", 708, -1, 120, taLeftJustify, 705, true, flvReadAudio},
    {flvColAudioAlbum, "audio_album", "Album", 709, -1, 120, taLeftJustify, 705, true, flvReadAudio},
    {flvColAudioTrack, "audio_track", "Track", 710, -1, 60, taLeftJustify, 705, true, flvReadAudio},
    {flvColAudioDiscNumber, "audio_discnumber", "Disc Number", 711, -1, 60, taLeftJustify, 705, true, flvReadAudio},
    {flvColAudioDuration, "audio_duration", "Duration", 712, -1, 70, taRightJustify, 705, true, flvReadAudio},
    {flvColAudioYear, "audio_year", "Year", 475, -1, 60, taLeftJustify, 705, true, flvReadAudio},
    {flvColAudioGenre, "audio_genre", "Genre", 713, -1, 90, taLeftJustify, 705, true, flvReadAudio},
    {flvColAudioComment, "audio_comment", "Comment", 714, -1, 120, taLeftJustify, 705, true, flvReadAudio},
    {flvColAudioSampleRate, "audio_samplerate", "SampleRate", 715, -1, 75, taRightJustify, 705, true, flvReadAudio},
    {flvColAudioBitRate, "audio_bitrate", "BitRate", 716, -1, 75, taRightJustify, 705, true, flvReadAudio},
    {flvColAudioChannels, "audio_channels", "Channels", 717, -1, 75, taLeftJustify, 705, true, flvReadAudio},
    {flvColVideoWidth, "video_width", "Width", 624, -1, 80, taRightJustify, 720, true, flvReadVideo},
    {flvColVideoHeight, "video_height", "Height", 625, -1, 80, taRightJustify, 720, true, flvReadVideo},
    {flvColVideoAspectRatio, "video_aspectratio", "Aspect Ratio", 626, -1, 110, taRightJustify, 720, true, flvReadVideo},
    {flvColVideoDuration, "video_duration", "Duration", 712, -1, 70, taRightJustify, 720, true, flvReadVideo},
    {flvColVideoFPS, "video_fps", "FPS", -1, -1, 60, taRightJustify, 720, true, flvReadVideo},
    {flvColVideoBitrate, "video_bitrate", "BitRate", 716, -1, 75, taRightJustify, 720, true, flvReadVideo},
    {flvColDocumentAuthor, "document_author", "Author", 723, -1, 120, taLeftJustify, 569, true, flvReadDocument},
    {flvColDocumentTitle, "document_title", "Title", 708, -1, 120, taLeftJustify, 569, true, flvReadDocument},
    {flvColDocumentPageCount, "document_pagecount", "Page Count", 618, -1, 75, taRightJustify, 569, true, flvReadDocument},
    {flvColAttributeHidden, "attribute_hidden", "Hidden", 333, -1, 110, taLeftJustify, 327, false, 0},
    {flvColAttributeReadOnly, "attribute_readonly", "ReadOnly", 331, -1, 110, taLeftJustify, 327, false, 0},
    {flvColAttributeRating, "attribute_rating", "Rating", 338, -1, 75, taRightJustify, 327, false, flvReadAttributes},
    {flvColAttributeLink, "attribute_link", "Link", 562, -1, 150, taLeftJustify, 327, false, flvReadAttributes},
    {flvColCheckSumMD5, "checksum_md5", "MD5", -1, -1, 90, taLeftJustify, 347, false, flvReadCheckSums},
    {flvColCheckSumCRC32, "checksum_crc32", "CRC32", -1, -1, 90, taLeftJustify, 347, false, flvReadCheckSums},
    {flvColCheckSumCRC32B, "checksum_crc32b", "CRC32B", -1, -1, 90, taLeftJustify, 347, false, flvReadCheckSums},
    {flvColCheckSumSHA1, "checksum_sha1", "SHA1", -1, -1, 90, taLeftJustify, 347, false, flvReadCheckSums},
    {flvColCheckSumSHA2_224, "checksum_sha224", "SHA224", -1, -1, 90, taLeftJustify, 347, false, flvReadCheckSums},
    {flvColCheckSumSHA2_256, "checksum_sha256", "SHA256", -1, -1, 90, taLeftJustify, 347, false, flvReadCheckSums},
    {flvColCheckSumSHA2_384, "checksum_sha384", "SHA384", -1, -1, 90, taLeftJustify, 347, false, flvReadCheckSums},
    {flvColCheckSumSHA2_512, "checksum_sha512", "SHA512", -1, -1, 90, taLeftJustify, 347, false, flvReadCheckSums},
    {flvColCombinedWidth, "combined_width", "Width", 624, -1, 80, taRightJustify, 234, false, flvReadImage | flvReadVideo},
    {flvColCombinedHeight, "combined_height", "Height", 625, -1, 80, taRightJustify, 234, false, flvReadImage | flvReadVideo},
    {flvColCombinedAspectRatio, "combined_aspectratio", "Aspect Ratio", 626, -1, 110, taRightJustify, 234, false, flvReadImage | flvReadVideo},
    {flvColCombinedDuration, "combined_duration", "Duration", 712, -1, 70, taRightJustify, 234, false, flvReadAudio | flvReadVideo},
    {flvColStatus, "status", "Status", 239, -1, 110, taLeftJustify, 239, false, 0},
    {flvColCustomStr, "str", "", -1, -1, 0, taLeftJustify, 638, false, 0},
    {flvColCustomInt, "int", "", -1, -1, 0, taLeftJustify, 638, false, 0},
    {flvColCustomDynamicContent, "dyn", "", -1, -1, 0, taLeftJustify, 638, false, 0},
    {flvColMax, "unknown", "", -1, -1, 0, taLeftJustify, 234, false, 0},
}};

// Each type of the catalogue appears here once, except flvColNone, the three custom types and
// flvColMax, which makes 77 - 5 = 72. The order differs from the catalogue's, so a position in
// this array is not a column type. A new built-in column needs an entry here and a larger array
// size. Too many entries fail to compile, but too few do not: the remaining places would silently
// be filled with the type of value 0.
const std::array<TFileListViewColumnType, 72> kFileListViewColumnRegistrationOrder = {
    flvColName, flvColSize, flvColDate, flvColExt, flvColType, flvColPath, flvColPathLength,
    flvColDateModified, flvColDateAccessed, flvColDateCreated, flvColVolumeName,
    flvColFolderLevel, flvColFolderDeepness, flvColFileCountAll, flvColFolderCountAll,
    flvColFileCountDirect, flvColFolderCountDirect, flvColFolder, flvColNumbering, flvColStatus,
    flvColTextEncoding, flvColTextEncodingWithBOM, flvColTextBOM, flvColTextLineBreakType,
    flvColTextLineCount, flvColTextCharCount, flvColTextWordCount, flvColTextFirstChars,
    flvColAudioArtist, flvColAudioTitle, flvColAudioAlbum, flvColAudioTrack,
    flvColAudioDiscNumber, flvColAudioDuration, flvColAudioYear, flvColAudioGenre,
    flvColAudioComment, flvColAudioSampleRate, flvColAudioBitRate, flvColAudioChannels,
    flvColVideoWidth, flvColVideoHeight, flvColVideoAspectRatio, flvColVideoDuration,
    flvColVideoFPS, flvColVideoBitrate, flvColImageWidth, flvColImageHeight,
    flvColImageAspectRatio, flvColImageColorDepth, flvColImageResHoriz, flvColImageResVert,
    flvColImageImgCount, flvColDocumentAuthor, flvColDocumentTitle, flvColDocumentPageCount,
    flvColAttributeHidden, flvColAttributeReadOnly, flvColAttributeRating, flvColAttributeLink,
    flvColCombinedWidth, flvColCombinedHeight, flvColCombinedAspectRatio,
    flvColCombinedDuration, flvColCheckSumMD5, flvColCheckSumCRC32, flvColCheckSumCRC32B,
    flvColCheckSumSHA1, flvColCheckSumSHA2_224, flvColCheckSumSHA2_256, flvColCheckSumSHA2_384,
    flvColCheckSumSHA2_512,
};

// Brings any number into the range of column types. Both ends are included, so 0 and flvColMax
// pass unchanged, while -1 and flvColMax + 1 become flvColNone.
TFileListViewColumnType IntToColumnType(std::int64_t value) {
  // The test runs on the full 64-bit value before the cast. Cut to 32 bits first, 4294967297 would
  // turn into 1 and pass for a real column type.
  if (value < 0 || value > flvColMax) return flvColNone;
  return static_cast<TFileListViewColumnType>(value);
}

// Gives a row for every number, so callers need no check of their own; an unknown type gets the
// row of flvColNone. The reference points into the constant table, so it is not the caller's to
// free and stays valid while the program runs.
const TFileListViewColumnCatalogueRow& ColumnCatalogueRow(std::int64_t columnType) {
  // This relies on the table having a row for flvColMax too, since IntToColumnType lets that value
  // through. Moving or removing a row would give every later type its neighbour's caption, width
  // and alignment without an error.
  return kFileListViewColumnCatalogue[static_cast<std::size_t>(IntToColumnType(columnType))];
}

// Scales the widths by one common factor so that together they fill the control width less 25,
// keeping their proportions. Widths {150, 100, 250} in a control of 1025 have 1000 to fill and
// become {300, 200, 500}; in a control of 275 they have 250 and become {75, 50, 125}. The result
// has as many widths as the input, in the same order.
std::vector<std::int32_t> AutoSizeColumnWidths(const std::vector<std::int32_t>& storedWidths,
                                               std::int32_t controlWidth) {
  // Summed in 64 bits, because two widths of 2000000000 would already overflow a 32-bit sum.
  std::int64_t sum = 0;
  for (std::int32_t w : storedWidths) sum += w;
  // Widened before the subtraction, so that even the smallest 32-bit control width cannot
  // overflow.
  const std::int64_t avail = static_cast<std::int64_t>(controlWidth) - 25;
  // A control of 25 or less leaves no room to share out, and a sum of 0 would make the factor 0
  // and the division below meaningless. The stored widths then come back unchanged, which also
  // covers an empty list.
  if (avail <= 0 || sum <= 0) return storedWidths;
  // Stored width per available width, hence the division by it below: above 1 the columns shrink,
  // below 1 they grow.
  const double factor = static_cast<double>(sum) / static_cast<double>(avail);
  std::vector<std::int32_t> out;
  out.reserve(storedWidths.size());
  for (std::int32_t w : storedWidths) {
    // A negative stored width next to positive ones still gives a finite
    // quotient; clamp it into the integer range before converting.
    double v = std::floor(static_cast<double>(w) / factor);
    // Converting a double outside the integer range is undefined behaviour, so the limits must be
    // applied before the cast. Widths {2000000000, -1999999999} sum to 1; with 1000 available the
    // factor is 0.001 and the quotients lie near 2000000000000 and its negative, far outside 32
    // bits. The negated comparison would also catch a NaN, for which every ordering test is false.
    if (!(v > std::numeric_limits<std::int32_t>::min())) v = std::numeric_limits<std::int32_t>::min();
    if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
    // Rounding down keeps the total from growing past the available width: three widths of 100 in
    // a control of 125 become 33 each, 99 of the 100 available. What is left over is not handed
    // out, and no minimum applies, so a width of 1 at factor 2 becomes 0.
    out.push_back(static_cast<std::int32_t>(v));
  }
  return out;
}

}  // namespace qb
