/*
 * Turns a list entry and a column into a typed value, and such a value into the text of a cell, an
 * export or an edit field. ColumnValue picks the entry field or info record that belongs to the
 * column; PresentValueText formats a value that is there and MissingValueText supplies the text
 * for one that is not. Both take their look from options made by ListTextOptions,
 * ExportTextOptions or EditTextOptions. The column ties the two halves together: what a case in
 * ColumnValue puts into Aux0 and Aux1 is what the same column reads back when its text is made.
 * Text values and options point into the list, its records and the format settings, so these must
 * outlive them.
 */
#include "filelist/columnvalues.h"

#include <algorithm>

#include "core/basic.h"
#include "core/bignum.h"
#include "core/codepages.h"
#include "core/datetime.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/utf8.h"
#include "metadata/audio/audioinfo.h"
#include "metadata/text/textinfo.h"

namespace qb {

namespace {

// The value being made: one object per call, each case sets its fields.
struct TValueMaker {
  // Bound to the value ColumnValue returns, so each setter writes straight into the result.
  TColumnValue& V;
  // The two aux numbers carry what the text needs besides the value itself. A horizontal
  // resolution, for example, travels with its unit and the pixel width, from which ResolutionText
  // works out a print size.
  void Integer(std::int64_t n, std::int32_t aux0 = 0, std::int32_t aux1 = 0) {
    V.Kind = TColumnValueKind::kInteger;
    V.Integer = n;
    V.Aux0 = aux0;
    V.Aux1 = aux1;
  }
  // For aspect ratios r is the ratio as a number, while aux0 and aux1 hold width and height, from
  // which the text is made.
  void Real(double r, std::int32_t aux0 = 0, std::int32_t aux1 = 0) {
    V.Kind = TColumnValueKind::kReal;
    V.Real = r;
    V.Aux0 = aux0;
    V.Aux1 = aux1;
  }
  // Keeps both forms of one time: the local one in Real for formatting, the Unix seconds in
  // Integer for options with DatesWithUnix set.
  void Date(TDateTime local, std::int64_t unixSeconds) {
    V.Kind = TColumnValueKind::kDate;
    V.Real = local;
    V.Integer = unixSeconds;
  }
  // A time the file system does not keep (or the list did not read) has
  // no value; neither has a record that never had a status (0 local and 0
  // Unix name no one instant). The epoch is a date like any other.
  void FileTime(TDateTime local, std::int64_t unixSeconds, bool missing) {
    // Both numbers must be 0 for a time to be dropped. A file stamped exactly at the Unix epoch
    // has 0 seconds but a local time other than 0, and is kept.
    if (!missing && !(local == 0 && unixSeconds == 0)) Date(local, unixSeconds);
  }
  // Stores a view and copies nothing. Pass only text that the entry or one of its records holds;
  // text made on the spot needs OwnText, or the view would point to freed memory.
  void Text(std::string_view text, std::int32_t aux0 = 0, std::int32_t aux1 = 0) {
    V.Kind = TColumnValueKind::kText;
    V.View = text;
    V.Aux0 = aux0;
    V.Aux1 = aux1;
  }
  void OwnText(std::string text) {
    V.Kind = TColumnValueKind::kText;
    V.Own = std::move(text);
    // Tells readers to take the text from Own instead of View; PresentValueText can then move it
    // out.
    V.Owns = true;
  }
};

// The entry's record when it was read: one not read yet, left unread (its
// device does not answer) or whose file could not be read holds defaults,
// and a 0 there is no count. Marked Failed: the list shows the blank of a
// failed read, not the "0" it shows for an entry without such a record.
template <class Info>
const Info* ReadInfoOf(const TFileListModel& list, const TFileListViewItem& item, TColumnValue& v) {
  // Null when the entry has no such record. That passes through without setting Failed, so the
  // column's own text for "none" applies.
  const Info* info = InfoOf<Info>(list, item);
  bool unread = info && !info->Done;
  // Not every record type has a ReadFailed member. For those without one this statement is dropped
  // at compile time and Done alone decides.
  if constexpr (requires { info->ReadFailed; }) unread = unread || (info && info->ReadFailed);
  if (unread) {
    // The mark and the null result work together: null keeps the caller from using the default
    // fields, Failed lets MissingValueText tell this case from an entry without a record.
    v.Failed = true;
    return nullptr;
  }
  return info;
}

}  // namespace

// Finds the entry, then lets the column choose the field or record to read. An unknown index, an
// absent record or a column without a case leaves the value as it was created. customIndex matters
// to the custom columns only, and fetchDynamic may be null.
TColumnValue ColumnValue(const TFileListModel& list, std::int32_t index,
                         TFileListViewColumnType column, std::int32_t customIndex,
                         const TFetchDynamicColumnContent* fetchDynamic) {
  TColumnValue v;
  const TFileListViewItem* found = list.Entries().Find(index);
  if (!found) return v;
  const TFileListViewItem& it = *found;
  TValueMaker m{v};
  // Each case looks up only the record it reads: this runs once per cell.
  const auto text = [&] { return ReadInfoOf<TFileListViewTextInfo>(list, it, v); };
  // Goes to InfoOf directly: Done and ReadFailed are not looked at, so an existing folder record
  // gives its counts as they stand and Failed stays untouched. The checksum columns do the same.
  const auto folder = [&] { return InfoOf<TFileListViewFolderInfo>(list, it); };
  const auto image = [&] { return ReadInfoOf<TFileListViewImageInfo>(list, it, v); };
  const auto audio = [&] { return ReadInfoOf<TFileListViewAudioInfo>(list, it, v); };
  const auto video = [&] { return ReadInfoOf<TFileListViewVideoInfo>(list, it, v); };
  const auto doc = [&] { return ReadInfoOf<TFileListViewDocumentInfo>(list, it, v); };
  const auto attr = [&] { return ReadInfoOf<TFileListViewAttributeInfo>(list, it, v); };
  switch (column) {
    case flvColName: {
      const std::string_view name = it.Name();
      // The whole path is stored, with the name marked inside it by start and length: "/a/b.txt"
      // gives 3 and 5. The pointer difference is valid only because Name() is a view into
      // FullPath, so it must stay one.
      m.Text(it.FullPath, static_cast<std::int32_t>(name.data() - it.FullPath.data()),
             static_cast<std::int32_t>(name.size()));
      break;
    }
    case flvColExt: m.OwnText(it.Ext()); break;
    case flvColType: m.Integer(it.Category); break;
    // The folder flag goes along so that options with FolderSizeBlank can blank the size of a
    // folder.
    case flvColSize: m.Integer(it.Size, it.IsFolder); break;
    case flvColDate:
      // The Unix seconds that accompany Date are those of the modification time.
      if (!(it.MissingTimes & kMissingDate)) m.Date(it.Date, it.ModifiedUnix);
      break;
    case flvColPath:
    // The folder flag tells the text step whether a trailing "/" belongs to a stored folder path
    // and has to be dropped before the path is split.
    case flvColFolder: m.Text(it.FullPath, it.IsFolder); break;
    // Numbering starts at 1 while index starts at 0. Widening before the addition keeps the
    // largest index from overflowing.
    case flvColNumbering: m.Integer(static_cast<std::int64_t>(index) + 1); break;
    case flvColFileCountDirect: if (const auto* f = folder()) m.Integer(f->FileCountDirect); break;
    case flvColFolderCountDirect: if (const auto* f = folder()) m.Integer(f->FolderCountDirect); break;
    case flvColFileCountAll: if (const auto* f = folder()) m.Integer(f->FileCountAll); break;
    case flvColFolderCountAll: if (const auto* f = folder()) m.Integer(f->FolderCountAll); break;
    case flvColFolderDeepness: if (const auto* f = folder()) m.Integer(f->Deepness); break;
    case flvColPathLength: m.Integer(it.PathLength); break;
    case flvColFolderLevel: m.Integer(it.PathLevel); break;
    case flvColVolumeName:
      if (const auto* vol = ReadInfoOf<TFileListViewVolumeInfo>(list, it, v)) m.Text(vol->VolumeName);
      break;
    case flvColDateModified:
      m.FileTime(it.Modified(), it.ModifiedUnix, it.MissingTimes & kMissingModified);
      break;
    case flvColDateAccessed:
      m.FileTime(it.Accessed, it.AccessedUnix, it.MissingTimes & kMissingAccessed);
      break;
    case flvColDateCreated:
      m.FileTime(it.Created, it.CreatedUnix, it.MissingTimes & kMissingCreated);
      break;
    // The BOM flag rides along because the export settings may ask for it in the encoding's name.
    case flvColTextEncoding: if (const auto* t = text()) m.Integer(t->Encoding, t->BOM); break;
    case flvColTextBOM: if (const auto* t = text()) m.Integer(t->BOM ? 1 : 0); break;
    case flvColTextEncodingWithBOM:
      // Packs encoding and BOM into one number, the BOM as last digit: 65001 with a BOM becomes
      // 650011. PresentValueText takes it apart with / 10 and % 10, so both places must change
      // together.
      if (const auto* t = text()) m.Integer(static_cast<std::int64_t>(t->Encoding) * 10 + (t->BOM ? 1 : 0));
      break;
    case flvColTextLineBreakType: if (const auto* t = text()) m.Integer(t->LineBreak); break;
    case flvColTextLineCount: if (const auto* t = text()) m.Integer(t->Lines); break;
    case flvColTextCharCount: if (const auto* t = text()) m.Integer(t->Chars); break;
    case flvColTextWordCount: if (const auto* t = text()) m.Integer(t->Words); break;
    case flvColTextFirstChars: if (const auto* t = text()) m.Text(t->FirstChars); break;
    case flvColImageWidth: if (const auto* i = image()) m.Integer(i->Width); break;
    case flvColImageHeight: if (const auto* i = image()) m.Integer(i->Height); break;
    case flvColImageAspectRatio:
      if (const auto* i = image()) m.Real(i->AspectRatio, i->Width, i->Height);
      break;
    case flvColImageColorDepth: if (const auto* i = image()) m.Integer(i->ColorDepth); break;
    case flvColImageResHoriz:
      // The pixel count must be the one along the same axis, width here and height for the
      // vertical resolution, or the print size comes out wrong.
      if (const auto* i = image()) m.Integer(i->ResolutionX, i->ResolutionUnit, i->Width);
      break;
    case flvColImageResVert:
      if (const auto* i = image()) m.Integer(i->ResolutionY, i->ResolutionUnit, i->Height);
      break;
    case flvColImageImgCount: if (const auto* i = image()) m.Integer(i->ImageCount); break;
    case flvColAudioArtist: if (const auto* a = audio()) m.Text(a->Artist); break;
    case flvColAudioTitle: if (const auto* a = audio()) m.Text(a->Title); break;
    case flvColAudioAlbum: if (const auto* a = audio()) m.Text(a->Album); break;
    case flvColAudioTrack: if (const auto* a = audio()) m.Text(a->Track); break;
    case flvColAudioDiscNumber: if (const auto* a = audio()) m.Text(a->DiscNumber); break;
    case flvColAudioDuration: if (const auto* a = audio()) m.Real(a->DurationExact); break;
    case flvColAudioYear: if (const auto* a = audio()) m.Text(a->Year); break;
    case flvColAudioGenre: if (const auto* a = audio()) m.Text(a->Genre); break;
    case flvColAudioComment: if (const auto* a = audio()) m.Text(a->Comment); break;
    case flvColAudioSampleRate: if (const auto* a = audio()) m.Integer(a->SampleRate); break;
    case flvColAudioBitRate: if (const auto* a = audio()) m.Integer(a->BitRate); break;
    case flvColAudioChannels: if (const auto* a = audio()) m.Integer(a->Channels); break;
    case flvColVideoWidth: if (const auto* vi = video()) m.Integer(vi->Width); break;
    case flvColVideoHeight: if (const auto* vi = video()) m.Integer(vi->Height); break;
    case flvColVideoAspectRatio:
      if (const auto* vi = video()) m.Real(vi->AspectRatio, vi->Width, vi->Height);
      break;
    case flvColVideoDuration: if (const auto* vi = video()) m.Real(vi->DurationExact); break;
    case flvColVideoFPS: if (const auto* vi = video()) m.Real(vi->FramesPerSecond); break;
    case flvColVideoBitrate: if (const auto* vi = video()) m.Integer(vi->BitRate); break;
    case flvColDocumentAuthor: if (const auto* d = doc()) m.Text(d->Author); break;
    case flvColDocumentTitle: if (const auto* d = doc()) m.Text(d->Title); break;
    case flvColDocumentPageCount: if (const auto* d = doc()) m.Integer(d->PageCount); break;
    case flvColAttributeHidden: m.Integer(it.Hidden ? 1 : 0); break;
    case flvColAttributeReadOnly: m.Integer(it.ReadOnly ? 1 : 0); break;
    case flvColAttributeRating:
      // A negative rating means there is none and leaves the value unset; 0 is a rating like any
      // other.
      if (const auto* a = attr(); a && a->Rating >= 0) m.Integer(a->Rating);
      break;
    case flvColAttributeLink: if (const auto* a = attr()) m.Text(a->Link); break;
    case flvColCheckSumMD5:
    case flvColCheckSumCRC32:
    case flvColCheckSumCRC32B:
    case flvColCheckSumSHA1:
    case flvColCheckSumSHA2_224:
    case flvColCheckSumSHA2_256:
    case flvColCheckSumSHA2_384:
    case flvColCheckSumSHA2_512:
      // The distance from flvColCheckSumMD5 is the index into the record, so MD5 reads element 0.
      // The checksum columns must therefore stay consecutive in the enum and in the order of the
      // record.
      if (const auto* sums = InfoOf<TFileListViewCheckSumInfo>(list, it))
        m.Text((*sums)[static_cast<std::size_t>(column - flvColCheckSumMD5)]);
      break;
    // Image values win over video ones, audio durations over video ones.
    case flvColCombinedWidth:
      // An image record that exists but was not read comes back as null too, so the video record
      // then gets its turn. The other combined columns follow the same pattern.
      if (const auto* i = image()) m.Integer(i->Width);
      else if (const auto* vi = video()) m.Integer(vi->Width);
      break;
    case flvColCombinedHeight:
      if (const auto* i = image()) m.Integer(i->Height);
      else if (const auto* vi = video()) m.Integer(vi->Height);
      break;
    case flvColCombinedAspectRatio:
      if (const auto* i = image()) m.Real(i->AspectRatio, i->Width, i->Height);
      else if (const auto* vi = video()) m.Real(vi->AspectRatio, vi->Width, vi->Height);
      break;
    case flvColCombinedDuration:
      if (const auto* a = audio()) m.Real(a->DurationExact);
      else if (const auto* vi = video()) m.Real(vi->DurationExact);
      break;
    case flvColStatus: m.Integer(it.Status); break;
    // A settings profile can name any custom column: an index the entry
    // does not hold has no value.
    case flvColCustomStr:
      if (const std::string* cs = ElementAt(it.CustomStrings(), customIndex)) m.Text(*cs);
      break;
    case flvColCustomInt:
      if (const std::int64_t* ci = ElementAt(it.CustomInts(), customIndex)) m.Integer(*ci);
      break;
    case flvColCustomDynamicContent:
      // Both the pointer and the function behind it may be empty; "?" then stands in the cell. The
      // result is a new string that nothing else holds, hence OwnText.
      m.OwnText(fetchDynamic && *fetchDynamic ? (*fetchDynamic)(index, customIndex)
                                              : std::string("?"));
      break;
    default: break;
  }
  return v;
}

namespace {

// Built at compile time: the cell texts read it once per cell.
constexpr auto kColumnProperties = [] {
  using K = TColumnSortKind;
  // One element per column, indexed by its enum value. Columns named in no call below keep the
  // defaults of TColumnProperties.
  std::array<TColumnProperties, kFileListViewColumnTypeCount> t{};
  // Applies one change to several columns. Calls add up, because each change touches only its own
  // fields: flvColPath gets its sort kind, Filterable and Editable from three separate calls. A
  // column beyond the table would stop the build, as a constant expression may not index past an
  // array.
  const auto set = [&t](std::initializer_list<TFileListViewColumnType> columns, auto change) {
    for (const auto c : columns) change(t[static_cast<std::size_t>(c)]);
  };
  set({flvColName, flvColPath, flvColFolder, flvColCustomStr, flvColCustomDynamicContent},
      [](TColumnProperties& p) { p.Sort = K::kText; p.FoldCase = true; });
  set({flvColExt, flvColVolumeName, flvColTextFirstChars, flvColAudioArtist, flvColAudioTitle,
       flvColAudioAlbum, flvColAudioDiscNumber, flvColAudioYear, flvColAudioGenre,
       flvColAudioComment, flvColDocumentAuthor, flvColDocumentTitle, flvColAttributeLink,
       flvColCheckSumMD5, flvColCheckSumCRC32, flvColCheckSumCRC32B, flvColCheckSumSHA1,
       flvColCheckSumSHA2_224, flvColCheckSumSHA2_256, flvColCheckSumSHA2_384,
       flvColCheckSumSHA2_512},
      [](TColumnProperties& p) { p.Sort = K::kText; });
  // "07/12" sorts as stored; the list may show only "07".
  set({flvColAudioTrack}, [](TColumnProperties& p) { p.Sort = K::kText; p.KeyIsValueText = true; });
  set({flvColDate, flvColDateModified, flvColDateAccessed, flvColDateCreated,
       flvColImageAspectRatio, flvColAudioDuration, flvColVideoAspectRatio, flvColVideoDuration,
       flvColVideoFPS, flvColCombinedAspectRatio, flvColCombinedDuration},
      [](TColumnProperties& p) { p.Sort = K::kReal; });
  set({flvColNumbering, flvColNone, flvColMax}, [](TColumnProperties& p) { p.Sort = K::kOrder; });
  // Missing records sort before every value these columns can have.
  set({flvColTextEncoding, flvColTextBOM, flvColTextEncodingWithBOM, flvColTextLineBreakType,
       flvColTextLineCount, flvColTextCharCount, flvColTextWordCount, flvColImageWidth,
       flvColImageHeight, flvColImageColorDepth, flvColImageResHoriz, flvColImageResVert,
       flvColImageImgCount, flvColAudioChannels, flvColVideoWidth, flvColVideoHeight,
       flvColDocumentPageCount, flvColAttributeRating, flvColCombinedWidth,
       flvColCombinedHeight},
      [](TColumnProperties& p) { p.MissingKey = -1; });
  set({flvColTextEncoding, flvColTextEncodingWithBOM},
      [](TColumnProperties& p) { p.ListNone = "BINARY"; });
  set({flvColTextBOM, flvColTextLineCount, flvColTextCharCount, flvColTextWordCount},
      [](TColumnProperties& p) { p.ListNone = "0"; });
  set({flvColTextLineBreakType}, [](TColumnProperties& p) { p.ListNone = "UNKNOWN"; });
  set({flvColNone, flvColCustomStr, flvColCustomInt, flvColCustomDynamicContent, flvColMax},
      [](TColumnProperties& p) { p.ListNone = ""; });
  set({flvColPath, flvColAudioArtist, flvColAudioTitle, flvColAudioAlbum, flvColAudioYear,
       flvColAudioGenre, flvColAudioComment},
      [](TColumnProperties& p) { p.Filterable = true; });
  set({flvColName, flvColExt, flvColType, flvColPath, flvColNumbering, flvColPathLength,
       flvColFolderLevel, flvColSize, flvColDate, flvColFolder, flvColVolumeName,
       flvColAudioArtist, flvColAudioTitle, flvColAudioAlbum, flvColAudioTrack,
       flvColAudioDiscNumber, flvColAudioYear, flvColAudioGenre, flvColAudioComment,
       flvColStatus, flvColCustomStr, flvColCustomInt},
      [](TColumnProperties& p) { p.Editable = true; });
  return t;
}();

}  // namespace

const TColumnProperties& ColumnProperties(TFileListViewColumnType column) {
  // Signed and wide, so a negative column fails the range test below instead of turning into a
  // huge index.
  const auto c = static_cast<std::int64_t>(column);
  // A column outside the table is answered with the properties of element 0, so callers get a
  // valid reference for every number.
  return kColumnProperties[static_cast<std::size_t>(c >= 0 && c < kFileListViewColumnTypeCount ? c : 0)];
}

// Size settings are copied, but formats and words are kept as pointers into list and fs. Both must
// live as long as the options, and a later change to those strings shows through.
TColumnTextOptions ListTextOptions(const TFileListModel& list, const FormatSettings& fs) {
  TColumnTextOptions o;
  o.List = &list;
  o.Fs = &fs;
  o.ListNoneTexts = true;
  o.SizeType = list.Options().FileSizeType;
  o.SizeDecimals = list.Options().FileSizeDecimalPlaces;
  o.SizeUnit = list.Options().FileSizeIncludeUnit;
  o.SizeThousands = true;
  // In the list all date columns share one format, whereas an export has one for each.
  o.DateFormats.fill(&list.Options().DateFormat);
  o.HiddenYes = o.ReadOnlyYes = o.BOMYes = &list.StrRes().StrYes;
  o.HiddenNo = o.ReadOnlyNo = o.BOMNo = &list.StrRes().StrNo;
  return o;
}

// groupText asks for texts that name a group: file names lose their extension, and the category
// text is requested in its group form.
TColumnTextOptions ExportTextOptions(const TFileListModel& list, const FormatSettings& fs,
                                     bool groupText) {
  const TFileListViewExportFormatInfo& e = list.Options().ExportFormatInfo;
  TColumnTextOptions o;
  o.List = &list;
  o.Fs = &fs;
  // Lets the export settings shape names and paths. Without it the name column gives the plain
  // name, unless GroupText is set, and the path column gives the path as stored.
  o.NameAndPathForms = true;
  o.GroupText = groupText;
  o.SizeType = IntToSizeType(e.SizeUnit, sizeTypeBestUnit);
  o.SizeDecimals = e.SizeDecimalPlaces;
  o.SizeUnit = e.SizeShowUnit;
  o.SizeThousands = e.SizeThousandSeparator;
  // Sends dates through FormatDateTimeEx, which also receives the Unix seconds.
  o.DatesWithUnix = true;
  // The order is fixed by the indexes PresentValueText uses: 0 date, 1 modified, 2 accessed, 3
  // created.
  o.DateFormats = {&e.DateFormat2, &e.DateModifiedFormat, &e.DateAccessedFormat,
                   &e.DateCreatedFormat};
  o.HiddenYes = &e.HiddenYesText;
  o.HiddenNo = &e.HiddenNoText;
  o.ReadOnlyYes = &e.ReadOnlyYesText;
  o.ReadOnlyNo = &e.ReadOnlyNoText;
  o.BOMYes = &e.BOMYesText;
  o.BOMNo = &e.BOMNoText;
  return o;
}

TColumnTextOptions EditTextOptions(const TFileListModel& list, const FormatSettings& fs) {
  // Static because the options keep only its address; an ordinary local would be gone when they
  // are used.
  static const std::string kSystemDateTime = "c";
  // Edit texts are list texts with two differences: dates use the "c" format, and the size of a
  // folder is a single space.
  TColumnTextOptions o = ListTextOptions(list, fs);
  o.DateFormats.fill(&kSystemDateTime);
  o.FolderSizeBlank = true;
  return o;
}

// Format 0 gives the bits, 1 the number of colors, 2 a common name; any other format gives an
// empty text.
std::string ColorDepthText(std::int32_t depth, std::int32_t format, bool unit,
                           const std::string& colorsWord) {
  switch (format) {
    case 0:
      return std::to_string(depth) + (unit ? " bit" : "");
    case 1: {
      // A corrupt header's depth would give a number of thousands of digits.
      if (depth < 0 || depth > 128) return std::string();
      // Writes 2 to the power of depth in binary, a 1 followed by depth zeros, and converts the
      // digits as text, so a depth of 64 or more needs no wider integer. Depth 8 gives
      // "100000000", which becomes "256".
      std::string bits(static_cast<std::size_t>(depth) + 1, '0');
      bits[0] = '1';
      std::string n = ConvertNumberBase(bits, 2, 10);
      return unit ? n + " " + colorsWord : n;
    }
    case 2:
      switch (depth) {
        case 1: return "Monochrom";
        case 15: case 16: return "High Color";
        case 24: return "True Color";
        case 30: case 32: case 36: case 42: case 48: return "Deep Color";
        // Depths without a name fall back to the bits, 8 to "8 bit", whether or not unit is set.
        default: return std::to_string(depth) + " bit";
      }
    default:
      return std::string();
  }
}

namespace {

// Print sizes: "0" when no size can be computed.
std::string PrintSizeText(double n, double r, double factor, const FormatSettings& fs) {
  // n is in pixels and r in pixels per unit of length, so n / r is a length that factor converts.
  // 3000 pixels at 300 per inch with factor 2.54 give 25.40. The test on r also keeps out a
  // division by zero.
  if (n <= 0 || r < 1) return "0";
  return FormatFixed(static_cast<long double>(n / r * factor), 2, fs);
}

}  // namespace

// r is the resolution and k its unit: 1 per inch, 2 per centimeter, 0 not named. n is the number
// of pixels along the same axis. Format 0 shows the resolution as stored, 1 and 2 convert it to
// dpi and dpc, 3 and 4 give the print size in inches and centimeters.
std::string ResolutionText(std::int32_t r, std::int32_t k, std::int32_t n, std::int32_t format,
                           bool unit, const FormatSettings& fs) {
  if (r == 0) return " ";
  auto suffix = [unit](const char* s) { return unit ? std::string(s) : std::string(); };
  switch (format) {
    case 0:
      if (unit && k == 1) return std::to_string(r) + " dpi";
      if (unit && k == 2) return std::to_string(r) + " dpc";
      // A unit was asked for but k names none known here, so nothing is shown. With k 0 the bare
      // number follows, without a unit.
      if (unit && k != 0) return std::string();
      return std::to_string(r);
    case 1: {
      // Dots per centimeter times 2.54 are dots per inch: 118 gives 299.72, rounded to 300. With k
      // 0 the number is taken as dpi already.
      std::string v = k == 0 || k == 1 ? std::to_string(r)
                      : k == 2         ? std::to_string(RoundHalfEven(r * 2.54))
                                       : std::string();
      return v + suffix(" dpi");
    }
    case 2: {
      // The reverse of the case above: 300 dpi / 2.54 is 118.11, shown as 118. Here k 0 is taken
      // as dpc.
      std::string v = k == 0 || k == 2 ? std::to_string(r)
                      : k == 1         ? std::to_string(RoundHalfEven(r / 2.54))
                                       : std::string();
      return v + suffix(" dpc");
    }
    case 3: {
      // With k 2 the quotient is in centimeters and must be divided by 2.54: 1181 pixels at 118
      // dpc are about 10.01 cm, or 3.94 in.
      std::string v = k == 0 || k == 1 ? PrintSizeText(n, r, 1, fs)
                      : k == 2         ? PrintSizeText(n, r, 1 / 2.54, fs)
                                       : std::string();
      return v + suffix(" in");
    }
    case 4: {
      // For k 0 the quotient is used unconverted, as in the inch case; the same image then shows
      // the same number under either unit.
      std::string v = k == 1             ? PrintSizeText(n, r, 2.54, fs)
                      : k == 0 || k == 2 ? PrintSizeText(n, r, 1, fs)
                                         : std::string();
      return v + suffix(" cm");
    }
    default:
      return std::string();
  }
}

// Rounds to two decimals, then drops what says nothing: 23.976 becomes "23.98", 12.5 stays "12.5"
// and 25 becomes "25" (with "." as separator).
std::string FramesPerSecondText(double fps, const FormatSettings& fs) {
  std::string t = FormatFixed(static_cast<long double>(fps), 2, fs);
  const auto sep = t.rfind(fs.decimalSeparator);
  // Without a separator the zeros belong to the whole number, and trimming them would turn "30"
  // into "3".
  if (sep == std::string::npos) return t;
  while (t.size() > sep + fs.decimalSeparator.size() && t.back() == '0') t.pop_back();
  // All decimals were zeros, so the separator left at the end goes too.
  if (t.size() == sep + fs.decimalSeparator.size()) t.resize(sep);
  return t;
}

namespace {

std::string Dec(std::int64_t v) { return std::to_string(v); }

// A count, size, rate or duration a reader fills in: 0 means it found none
// (a format no reader reads, SVG say, a damaged file, a stream that names
// no length): an empty cell, never a "0" or "00:00" the file did not say.
std::string Found(std::int64_t value) { return value > 0 ? Dec(value) : std::string(); }

std::string_view WithoutLastExtension(std::string_view name) {
  // Only the last dot counts: "a.tar.gz" becomes "a.tar". The result is a view into name and lives
  // no longer than its characters.
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool EndsWithDelimiter(std::string_view s) {
  return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

// A folder path may be stored with a trailing "/"; its own name is then
// the name part, as for a file.
std::string_view WithoutTrailingDelimiter(std::string_view path, bool isFolder) {
  // The length test keeps the root folder "/" from becoming an empty path.
  if (isFolder && path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string NameText(std::string_view fullPath, std::string_view name, std::size_t nameStart,
                     const TColumnTextOptions& o) {
  const TFileListViewExportFormatInfo& e = o.List->Options().ExportFormatInfo;
  // Group texts come first and ignore the export settings for path and extension.
  if (o.GroupText) return std::string(WithoutLastExtension(name));
  if (!o.NameAndPathForms || e.NameWithExtension)
    return std::string(o.NameAndPathForms && e.NameWithPath ? fullPath : name);
  std::string text;
  // Only the name part loses its extension; the folder part is copied unchanged. Cutting the whole
  // path would damage "/a.b/c", whose last dot belongs to the folder.
  if (e.NameWithPath) text = fullPath.substr(0, nameStart);
  text += WithoutLastExtension(name);
  return text;
}

// Works in two steps: it first joins the wanted parts (folder, name, extension, trailing
// delimiter), then lets PathFormat reshape the result.
std::string PathText(std::string_view fullPath, bool isFolder,
                     const TFileListViewExportFormatInfo& e) {
  // Nothing to change, so the stored path is returned as it is, with the trailing "/" of a folder
  // if it has one.
  if (e.PathFormat == 0 && e.PathWithName && e.PathWithExtension) return std::string(fullPath);
  const std::string_view p = WithoutTrailingDelimiter(fullPath, isFolder);
  std::string folder, name, text;
  // A path that cannot be split is used whole; the name, extension and delimiter settings then
  // have no effect.
  if (!SplitAtLastBackslash(p, folder, name)) {
    text = p;
  } else {
    // Format 1 differs from the others only here, in the folder it starts from; the final switch
    // leaves its text alone.
    std::string base = e.PathFormat == 1 ? GetFolderPathPart(p, -1) : folder;
    if (e.PathWithName) {
      // A base that already ends in a delimiter, such as the root "/", must not get a second one.
      if (!EndsWithDelimiter(base)) base += '/';
      text = base;
      text += e.PathWithExtension ? std::string_view(name) : WithoutLastExtension(name);
    } else {
      if (e.PathTrailingDelimiter && !EndsWithDelimiter(base)) base += '/';
      text = std::move(base);
    }
  }
  switch (e.PathFormat) {
    case 2: return GetShortPath(text);
    case 3: return e.PathFromLevel == 0 ? text : GetPathFromLevel(text, e.PathFromLevel);
    // The limit applies to the joined text, name included. A limit of 0 or less means 65.
    case 4: return ShortenPath(text, e.PathMaxLength > 0 ? e.PathMaxLength : 65);
    default: return text;
  }
}

std::string FirstCharsText(std::string_view stored, std::int32_t count) {
  // Trimmed before cutting, so leading blanks do not use up the requested characters.
  std::string text = Trim(NormalizeWhitespace(stored));
  const auto n = static_cast<std::size_t>(std::max<std::int32_t>(count, 0));
  // count is in characters but resize takes bytes, so AdvanceChars supplies the byte position;
  // cutting at count bytes could split a UTF-8 character. A negative count was raised to 0 and
  // gives an empty text.
  text.resize(utf8::AdvanceChars(text, 0, n));
  // The cut can fall right after a space: "one two" cut to 4 characters leaves "one ", which
  // becomes "one".
  return Trim(text);
}

std::string SizeText(std::int64_t bytes, const TColumnTextOptions& o) {
  return FormatSize(o.SizeType, o.SizeDecimals, o.SizeUnit, bytes, o.SizeThousands, *o.Fs);
}

std::string CustomIntText(std::int64_t v, const TFileListViewColumnInfo* info,
                          const TColumnTextOptions& o) {
  // The low 32 bits as a signed number: 4294967301 gives 5 and 4294967295 gives -1. The default,
  // byte and percent formats use the full v instead.
  const auto w = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  // Without column information the number is shown plainly.
  switch (info ? info->FormatType : flvFormatDefault) {
    case flvFormatDefault:
      return Dec(v);
    case flvFormatShowOption:
      // The value selects an item of the drop-down list. One outside the list is shown as a
      // number; the sign is tested first because the cast would make a negative value huge.
      if (w >= 0 && static_cast<std::size_t>(w) < info->DropDownItems.size())
        return info->DropDownItems[static_cast<std::size_t>(w)];
      return Dec(w);
    case flvFormatSecToHMS:
      return SecondsToTimeStr(w, ":");
    case flvFormatSecToMSorHMS:
      return SecondsToShortTimeStr(w, ":");
    case flvFormatBytesToBestUnit:
      return SizeText(v, o);
    case flvFormatFileDate: {
      // A packed date whose fields form no valid date or time shows nothing.
      const auto p = static_cast<std::uint32_t>(w);
      TDateTime value = 0;
      // From the top bit down: 7 bits for years since 1980, 4 month, 5 day, 5 hour, 6 minute, 5
      // for seconds in steps of two. 0x5A216000 gives 2025-01-01 12:00:00. p is unsigned so that
      // years from 2044 on, which set the top bit, shift down correctly. A value of 0 has month 0
      // and shows nothing.
      if (!TryEncodeDateTime(static_cast<int>(p >> 25) + 1980, static_cast<int>((p >> 21) & 15),
                             static_cast<int>((p >> 16) & 31), static_cast<int>((p >> 11) & 31),
                             static_cast<int>((p >> 5) & 63), static_cast<int>(p & 31) * 2, 0,
                             value))
        return std::string();
      return FormatDateTime("c", value, *o.Fs);
    }
    case flvFormatLeadingZeros2:
      return PadLeft(Dec(w), '0', 2);
    case flvFormatLeadingZeros3:
      return PadLeft(Dec(w), '0', 3);
    case flvFormatLeadingZeros4:
      return PadLeft(Dec(w), '0', 4);
    case flvFormatPercentFromInt:
      return Dec(v) + " %";
  }
  // Reached by a FormatType that has no case above.
  return std::string();
}

}  // namespace

namespace columnvalues_detail {

// Every text is made where the caller receives it (no copy per cell).
std::string PresentValueText(TFileListViewColumnType column, TColumnValue&& v,
                             const TColumnTextOptions& o,
                             const TFileListViewColumnInfo* columnInfo) {
  // The pointers in o are followed without a test, so options have to come from one of the three
  // builders. An owned text is moved out of v, which the caller should not read afterwards.
  const TFileListModel& list = *o.List;
  // The export settings also shape list and edit texts: color depth, resolution, ratios and
  // durations read them whichever builder made o.
  const TFileListViewExportFormatInfo& e = list.Options().ExportFormatInfo;
  const FormatSettings& fs = *o.Fs;
  const std::int64_t n = v.Integer;
  // k selects the column's format in DateFormats. For a date n holds the Unix seconds and v.Real
  // the local time.
  const auto date = [&](std::size_t k) {
    const std::string& format = *o.DateFormats[k];
    return o.DatesWithUnix ? FormatDateTimeEx(format, v.Real, n, fs)
                           : FormatDateTime(format, v.Real, fs);
  };
  // Uses the width and height kept beside the value, not the ratio in v.Real.
  const auto ratio = [&](std::int32_t format) {
    return FormatAspectRatio(v.Aux0, v.Aux1, format, false, ":", fs);
  };
  const auto duration = [&](bool ms) {
    return v.Real > 0 ? FormatSecondsDuration(ms, ":", v.Real) : std::string();
  };
  // A rate of 0 or less means none was found and gives an empty cell; otherwise toText writes the
  // number, with its unit if asked.
  const auto rate = [&](auto toText, bool unit) {
    return n > 0 ? toText(static_cast<std::int32_t>(n), unit) : std::string();
  };
  const auto yesNo = [&](const std::string* yes, const std::string* no) { return n ? *yes : *no; };
  switch (column) {
    case flvColName: {
      const std::string_view path = v.Text();
      const auto start = static_cast<std::size_t>(v.Aux0);
      // Cuts the name back out of the path with the start and length stored by ColumnValue.
      return NameText(path, path.substr(start, static_cast<std::size_t>(v.Aux1)), start, o);
    }
    case flvColType: return list.GetCategoryText(static_cast<std::int32_t>(n), o.GroupText);
    case flvColSize: return o.FolderSizeBlank && v.Aux0 ? std::string(" ") : SizeText(n, o);
    case flvColDate: return date(0);
    case flvColDateModified: return date(1);
    case flvColDateAccessed: return date(2);
    case flvColDateCreated: return date(3);
    case flvColPath:
      return o.NameAndPathForms ? PathText(v.Text(), v.Aux0, e) : std::string(v.Text());
    case flvColFolder:
      return GetFolderPathPart(WithoutTrailingDelimiter(v.Text(), v.Aux0), e.FolderLevel);
    case flvColTextEncoding: {
      const auto cp = static_cast<std::int32_t>(n);
      return e.TextEncodingOption ? CodePageToShortNameBOM(cp, v.Aux0) : CodePageToShortName(cp);
    }
    case flvColTextEncodingWithBOM:
      // Undoes the packing of ColumnValue: 650011 becomes code page 65001 with a BOM.
      return CodePageToShortNameBOM(static_cast<std::int32_t>(n / 10), n % 10 != 0);
    case flvColTextBOM: return yesNo(o.BOMYes, o.BOMNo);
    case flvColTextLineBreakType:
      return utf8::AsciiUpperCase(TextLineBreakToISOStr(static_cast<std::uint32_t>(n)));
    case flvColTextFirstChars: return FirstCharsText(v.Text(), e.FirstCharsCount);
    case flvColImageWidth:
    case flvColImageHeight:
    case flvColImageImgCount:
    case flvColVideoWidth:
    case flvColVideoHeight:
    case flvColCombinedWidth:
    case flvColCombinedHeight:
    case flvColDocumentPageCount:
      return Found(n);
    case flvColImageAspectRatio: return ratio(e.ImageAspectRatioFormat);
    case flvColVideoAspectRatio: return ratio(e.VideoAspectRatioFormat);
    case flvColCombinedAspectRatio: return ratio(e.CombinedAspectRatioFormat);
    case flvColImageColorDepth:
      // Tested here because ColorDepthText would turn a depth of 0 into "0 bit" or a count of 1
      // color.
      if (n <= 0) return std::string();
      return ColorDepthText(static_cast<std::int32_t>(n), e.ImageColorDepthFormat,
                            e.ImageColorDepthUnit, list.StrRes().StrColors);
    case flvColImageResHoriz:
      return ResolutionText(static_cast<std::int32_t>(n), v.Aux0, v.Aux1, e.ImageResXFormat,
                            e.ImageResXUnit, fs);
    case flvColImageResVert:
      return ResolutionText(static_cast<std::int32_t>(n), v.Aux0, v.Aux1, e.ImageResYFormat,
                            e.ImageResYUnit, fs);
    case flvColAudioTrack: return TrackToTrackNumber(std::string(v.Text()), e.AudioTrackNumberOnly);
    case flvColAudioDuration: return duration(e.AudioDurationMilliseconds);
    case flvColVideoDuration: return duration(e.VideoDurationMilliseconds);
    case flvColCombinedDuration: return duration(e.CombinedDurationMilliseconds);
    case flvColAudioSampleRate: return rate(SampleRateToStr, e.AudioSampleRateUnit);
    case flvColAudioBitRate: return rate(BitRateToStr, e.AudioBitRateUnit);
    case flvColVideoBitrate: return rate(BitRateToStr, e.VideoBitRateUnit);
    case flvColAudioChannels:
      return n == aicUnknown ? std::string() : AudioChannelsToStr(static_cast<TAudioInfoChannels>(n));
    case flvColVideoFPS: return v.Real > 0 ? FramesPerSecondText(v.Real, fs) : std::string();
    case flvColAttributeHidden: return yesNo(o.HiddenYes, o.HiddenNo);
    case flvColAttributeReadOnly: return yesNo(o.ReadOnlyYes, o.ReadOnlyNo);
    case flvColStatus: return list.GetStatusText(static_cast<std::int32_t>(n));
    case flvColCustomInt: return CustomIntText(n, columnInfo, o);
    default:
      // Plain numbers and texts as held: counts, levels, tags, checksums,
      // custom texts.
      if (v.Kind == TColumnValueKind::kText) return v.Owns ? std::move(v.Own) : std::string(v.View);
      if (v.Kind == TColumnValueKind::kInteger) return Dec(n);
      // Left for a value that is neither text nor integer in a column without a case of its own.
      return std::string();
  }
}

std::string MissingValueText(TFileListViewColumnType column, const TColumnValue& value,
                             const TColumnTextOptions& options) {
  // Without ListNoneTexts a missing value is an empty text, whatever the reason it is missing.
  if (!options.ListNoneTexts) return std::string();
  // A failed read takes precedence over the column's own text: for the line count an unread record
  // gives " ", while an entry without a text record gives "0".
  return std::string(value.Failed ? std::string_view(" ") : ColumnProperties(column).ListNone);
}

}  // namespace columnvalues_detail



}  // namespace qb
