/*
 * Fills the export options with their starting values: the constructor takes the date format and
 * font name from its arguments, then copies a caption and an alignment per column type from a
 * constant table into Columns. The table is read only during construction, so later changes to an
 * options object never reach it, and each new object starts from the same defaults. Table order
 * has no effect, because the column type of a row picks the slot it fills.
 */
#include "filelist/exportoptions.h"

namespace qb {

namespace {

// One row of the defaults table. It holds plain values and a literal's pointer so that the whole
// table can be constexpr; the std::string is made only when a row is copied into Columns.
struct DefaultExportColumn {
  // Serves as the index into Columns, so its value must lie below kFileListViewColumnTypeCount. If
  // two rows had the same type, the later one would win.
  TFileListViewColumnType type;
  // Must not be null, as it is assigned to a std::string. Captions need not be unique: "Width"
  // stands for the image, video and combined columns, so a caption cannot identify a column.
  const char* caption;
  // Set by hand per column, not derived from the kind of value: Year and Channels are left
  // aligned, Track and Disc Number right aligned.
  TAlignment alignment;
};

// The export alignments differ from the screen's for some columns (aspect
// ratios left here, right on screen; track and disc number the other way).
constexpr DefaultExportColumn kDefaultExportColumns[] = {
    {flvColName, "Name", taLeftJustify},
    {flvColExt, "Format", taLeftJustify},
    {flvColType, "Type", taLeftJustify},
    {flvColSize, "Size", taRightJustify},
    {flvColDate, "Date", taLeftJustify},
    {flvColPath, "Path", taLeftJustify},
    {flvColFolder, "Folder", taLeftJustify},
    {flvColNumbering, "Number", taRightJustify},
    {flvColFileCountDirect, "File Count Direct", taRightJustify},
    {flvColFolderCountDirect, "Folder Count Direct", taRightJustify},
    {flvColFileCountAll, "File Count", taRightJustify},
    {flvColFolderCountAll, "Folder Count", taRightJustify},
    {flvColPathLength, "Path Length", taRightJustify},
    {flvColFolderLevel, "Folder Level", taRightJustify},
    {flvColFolderDeepness, "Deepness", taRightJustify},
    {flvColVolumeName, "Volume Name", taLeftJustify},
    {flvColDateModified, "Modified", taLeftJustify},
    {flvColDateAccessed, "Accessed", taLeftJustify},
    {flvColDateCreated, "Created", taLeftJustify},
    {flvColTextEncoding, "Encoding", taLeftJustify},
    {flvColTextBOM, "BOM", taLeftJustify},
    {flvColTextEncodingWithBOM, "Encoding", taLeftJustify},
    {flvColTextLineBreakType, "Line Break", taLeftJustify},
    {flvColTextLineCount, "Lines", taRightJustify},
    {flvColTextCharCount, "Characters", taRightJustify},
    {flvColTextWordCount, "Words", taRightJustify},
    {flvColTextFirstChars, "First Characters", taLeftJustify},
    {flvColImageWidth, "Width", taRightJustify},
    {flvColImageHeight, "Height", taRightJustify},
    {flvColImageAspectRatio, "Aspect Ratio", taLeftJustify},
    {flvColImageColorDepth, "Color Depth", taRightJustify},
    {flvColImageResHoriz, "Horizontal Resolution", taRightJustify},
    {flvColImageResVert, "Vertical Resolution", taRightJustify},
    {flvColImageImgCount, "Image Count", taRightJustify},
    {flvColAudioArtist, "Artist", taLeftJustify},
    {flvColAudioTitle, "Title", taLeftJustify},
    {flvColAudioAlbum, "Album", taLeftJustify},
    {flvColAudioTrack, "Track", taRightJustify},
    {flvColAudioDiscNumber, "Disc Number", taRightJustify},
    {flvColAudioDuration, "Duration", taRightJustify},
    {flvColAudioYear, "Year", taLeftJustify},
    {flvColAudioGenre, "Genre", taLeftJustify},
    {flvColAudioComment, "Comment", taLeftJustify},
    {flvColAudioSampleRate, "SampleRate", taRightJustify},
    {flvColAudioBitRate, "BitRate", taRightJustify},
    {flvColAudioChannels, "Channels", taLeftJustify},
    {flvColVideoWidth, "Width", taRightJustify},
    {flvColVideoHeight, "Height", taRightJustify},
    {flvColVideoAspectRatio, "Aspect Ratio", taLeftJustify},
    {flvColVideoDuration, "Duration", taRightJustify},
    {flvColVideoFPS, "FPS", taRightJustify},
    {flvColVideoBitrate, "BitRate", taRightJustify},
    {flvColDocumentAuthor, "Author", taLeftJustify},
    {flvColDocumentTitle, "Title", taLeftJustify},
    {flvColDocumentPageCount, "Page Count", taRightJustify},
    {flvColAttributeHidden, "Hidden", taLeftJustify},
    {flvColAttributeReadOnly, "ReadOnly", taLeftJustify},
    {flvColAttributeRating, "Rating", taRightJustify},
    {flvColAttributeLink, "Link", taLeftJustify},
    {flvColCheckSumMD5, "MD5", taLeftJustify},
    {flvColCheckSumCRC32, "CRC32", taLeftJustify},
    {flvColCheckSumCRC32B, "CRC32B", taLeftJustify},
    {flvColCheckSumSHA1, "SHA1", taLeftJustify},
    {flvColCheckSumSHA2_224, "SHA224", taLeftJustify},
    {flvColCheckSumSHA2_256, "SHA256", taLeftJustify},
    {flvColCheckSumSHA2_384, "SHA384", taLeftJustify},
    {flvColCheckSumSHA2_512, "SHA512", taLeftJustify},
    {flvColCombinedWidth, "Width", taRightJustify},
    {flvColCombinedHeight, "Height", taRightJustify},
    {flvColCombinedAspectRatio, "Aspect Ratio", taLeftJustify},
    {flvColCombinedDuration, "Duration", taRightJustify},
    {flvColStatus, "Status", taLeftJustify},
};

}  // namespace

// The one dateFormat seeds four separate strings, which can then be changed independently. Members
// not named here take the initialisers of their declarations. With the default arguments the date
// formats and the font name start empty.
TFileListViewExportFormatInfo::TFileListViewExportFormatInfo(const std::string& dateFormat,
                                                             const std::string& monospaceFontName)
    : DateModifiedFormat(dateFormat),
      DateCreatedFormat(dateFormat),
      DateAccessedFormat(dateFormat),
      DateFormat2(dateFormat),
      TextStyleFontName(monospaceFontName) {
  // Runs after the members are initialised, so Columns already holds empty captions and left
  // alignment, and a type without a row simply keeps them.
  for (const DefaultExportColumn& c : kDefaultExportColumns) {
    // operator[] of std::array does not check its index, so a new column type needs the array's
    // count raised with it.
    Columns[static_cast<std::size_t>(c.type)].Caption = c.caption;
    Columns[static_cast<std::size_t>(c.type)].Alignment = c.alignment;
  }
}

}  // namespace qb
