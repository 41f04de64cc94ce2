/*
 * Carries settings from the panel's model and from the settings object into the list's options,
 * converting and limiting each value on the way. Two tables pair control IDs with fields of the
 * export options, so a full copy and a single change event go through the same conversion. Column
 * tabs are turned into a column set and a mask of reading categories, and grouping columns add to
 * that mask. Handlers raise a depth counter while they work, so that several preview requests end
 * as one. A guard object sits in front of the list's reading port and uses the last computed mask
 * to switch needed categories back on.
 */
#include "app/applysettings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "app/formatsettings.h"
#include "app/settingstree.h"
#include "core/basic.h"
#include "core/numbers.h"
#include "core/rounding.h"
#include "core/uitypes.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistremoval.h"
#include "filelist/filelistsettings.h"
#include "filelist/filelistsort.h"
#include "framework/settings_container.h"
#include "framework/settings_object.h"

namespace qb {
namespace {

using E = TFileListViewExportFormatInfo;

// ---- Options of SC and their targets ----------------------------------------------

enum class TSCConv { Check, Int, Text, SizeType, PathFormat, AspectRatio, ColorDepth, Resolution };

// One row of the SC table. Only the member pointer that fits Conv is set, and StoreSCOption picks
// the pointer by Conv alone, so a row whose Conv and pointer disagree would go through a null
// member pointer.
struct TSCTarget {
  std::int32_t ID;
  TSCConv Conv;
  bool E::*Bool = nullptr;
  std::int32_t E::*Int = nullptr;
  std::string E::*Str = nullptr;
};

constexpr TSCTarget B(std::int32_t id, bool E::*m) { return {id, TSCConv::Check, m, nullptr, nullptr}; }
// Conv must be one of the kinds stored in an integer field; Check or Text here would make
// StoreSCOption use Bool or Str, which stay null.
constexpr TSCTarget I(std::int32_t id, std::int32_t E::*m, TSCConv conv = TSCConv::Int) {
  return {id, conv, nullptr, m, nullptr};
}
constexpr TSCTarget S(std::int32_t id, std::string E::*m) { return {id, TSCConv::Text, nullptr, nullptr, m}; }

// A new row is enough for both the full copy and the change event. StoreSCOption looks here before
// it tries the folder level and the column headers, so an ID listed here hides those meanings.
const TSCTarget kSCTargets[] = {
    B(1, &E::NameWithPath),
    B(2, &E::NameWithExtension),
    B(3, &E::NameLinkHTML),
    B(4, &E::NameLinkSpreadsheet),
    I(11, &E::SizeUnit, TSCConv::SizeType),
    B(12, &E::SizeShowUnit),
    B(13, &E::SizeThousandSeparator),
    I(14, &E::SizeDecimalPlaces),
    I(18, &E::PathFormat, TSCConv::PathFormat),
    I(23, &E::PathFromLevel),
    I(25, &E::PathMaxLength),
    B(26, &E::PathTrailingDelimiter),
    B(27, &E::PathWithName),
    B(28, &E::PathWithExtension),
    S(35, &E::DateModifiedFormat),
    S(38, &E::DateCreatedFormat),
    S(41, &E::DateAccessedFormat),
    B(71, &E::AudioTrackNumberOnly),
    B(78, &E::AudioDurationMilliseconds),
    B(89, &E::AudioSampleRateUnit),
    B(93, &E::AudioBitRateUnit),
    I(104, &E::VideoAspectRatioFormat, TSCConv::AspectRatio),
    B(109, &E::VideoDurationMilliseconds),
    B(114, &E::VideoBitRateUnit),
    I(126, &E::ImageAspectRatioFormat, TSCConv::AspectRatio),
    I(130, &E::ImageColorDepthFormat, TSCConv::ColorDepth),
    B(131, &E::ImageColorDepthUnit),
    I(134, &E::ImageResXFormat, TSCConv::Resolution),
    B(135, &E::ImageResXUnit),
    I(138, &E::ImageResYFormat, TSCConv::Resolution),
    B(139, &E::ImageResYUnit),
    B(145, &E::TextEncodingOption),
    S(148, &E::BOMYesText),
    S(149, &E::BOMNoText),
    I(160, &E::FirstCharsCount),
    S(169, &E::HiddenYesText),
    S(170, &E::HiddenNoText),
    S(173, &E::ReadOnlyYesText),
    S(174, &E::ReadOnlyNoText),
    I(201, &E::CombinedAspectRatioFormat, TSCConv::AspectRatio),
    B(205, &E::CombinedDurationMilliseconds),
    B(285, &E::OverallHeading),
    S(286, &E::OverallHeadingText),
    B(287, &E::ColumnHeaders),
    B(289, &E::InfoNumber),
    B(290, &E::InfoSize),
    B(291, &E::InfoLineCount),
    B(292, &E::InfoCharCount),
    B(293, &E::InfoWordCount),
    B(294, &E::InfoDuration),
    B(301, &E::GroupHeaders),
    B(302, &E::GroupColumnHeaders),
    B(303, &E::GroupFileInfos),
};

// Two controls feed the one field FolderLevel, so a change of either recomputes it from both.
constexpr std::int32_t kFolderFormatID = 44, kFolderLevelID = 47;
// The change handler tests these three as one closed range, 210 to 212, so they have to stay
// consecutive.
constexpr std::int32_t kAutoSortID = 210, kAutoSortColumnID = 211, kAutoSortOrderID = 212;
// The grouping columns are addressed as kGroupingCol1ID + i, which gives 297, 298 and 299; the
// middle one has no name of its own.
constexpr std::int32_t kGroupingID = 296, kGroupingCol1ID = 297, kGroupingCol3ID = 299;
constexpr std::int32_t kGroupOrderID = 300;

// Options that change how the list view itself shows cells.
constexpr std::int32_t kRepaintIDs[] = {44,  47,  71,  78,  89,  93,  104, 109, 114, 126,
                                        130, 131, 134, 135, 138, 139, 145, 160, 201, 205};

const TSCTarget* FindSCTarget(std::int32_t id) {
  for (const TSCTarget& t : kSCTargets)
    if (t.ID == id) return &t;
  return nullptr;
}

// The column tab whose header edit or alignment box has this control ID.
const TColumnTabDecl* FindHeaderOrAlignTab(std::int32_t id, bool& isAlign) {
  // Built once, on the first call, and kept for the rest of the run. It stores pointers into the
  // array ColumnTabDecls returns, so that array must stay in place.
  static const std::unordered_map<std::int32_t, std::pair<const TColumnTabDecl*, bool>> map = [] {
    std::unordered_map<std::int32_t, std::pair<const TColumnTabDecl*, bool>> m;
    std::int32_t n = 0;
    const TColumnTabDecl* decls = ColumnTabDecls(n);
    for (std::int32_t i = 0; i < n; ++i) {
      // Each declaration yields two keys, and the flag beside the pointer tells them apart. An ID
      // used twice would keep the later entry.
      m[decls[i].HeaderID] = {&decls[i], false};
      m[decls[i].AlignID] = {&decls[i], true};
    }
    return m;
  }();
  const auto it = map.find(id);
  // On a miss isAlign is left as it was, so callers may read it only after a non-null result.
  if (it == map.end()) return nullptr;
  isAlign = it->second.second;
  return it->second.first;
}

// ---- Controls of the format pages and their targets -------------------------------

enum class TFSConv { Text, Check, Int, FontColor, BackgroundColor, Float, HTMLName, HTMLSize,
                     HTMLSpacing, HTMLLevel };

// One row of the format-page table. As with TSCTarget, Conv decides which member pointer
// StoreFormatValue follows, and only that one is set.
struct TFSTarget {
  std::int32_t ID;
  TFSConv Conv;
  std::string E::*Str = nullptr;
  bool E::*Bool = nullptr;
  std::int32_t E::*Int = nullptr;
  float E::*Float = nullptr;
  // Integers and floats reaching the renderer are clamped to these.
  double Min = 0, Max = 0;
  // Handed to the getters as the default for numbers and colours, and used again for an HTML level
  // out of range or a float that is not finite. Text and check rows leave it at 0 because their
  // conversions do not use it.
  double Fallback = 0;
};

constexpr TFSTarget FS(std::int32_t id, std::string E::*m, TFSConv conv = TFSConv::Text) {
  return {id, conv, m, nullptr, nullptr, nullptr, 0, 0, 0};
}
constexpr TFSTarget FB(std::int32_t id, bool E::*m) {
  return {id, TFSConv::Check, nullptr, m, nullptr, nullptr, 0, 0, 0};
}
// Bounds are doubles so that integer and float rows share the same fields; StoreFormatValue casts
// them back for integers. Colour rows pass 0 and 0, which is harmless because colours are not
// clamped.
constexpr TFSTarget FI(std::int32_t id, std::int32_t E::*m, double lo, double hi, double fb,
                       TFSConv conv = TFSConv::Int) {
  return {id, conv, nullptr, nullptr, m, nullptr, lo, hi, fb};
}
// The lower bound is fixed at 0, so a negative spacing or margin ends up as 0.
constexpr TFSTarget FF(std::int32_t id, float E::*m, double hi, double fb) {
  return {id, TFSConv::Float, nullptr, nullptr, nullptr, m, 0, hi, fb};
}

// ApplySettings walks the whole table and the change handler looks up one row, so a control
// missing here is copied by neither.
const TFSTarget kFSTargets[] = {
    FS(fsTextPaddingChar, &E::TextPaddingChar),
    FS(fsTextHorizontalSeparator, &E::TextHorizontalSeparator),
    FS(fsTextVerticalSeparator, &E::TextVerticalSeparator),
    FB(fsTextHorizontalLines, &E::TextHorizontalLines),
    FI(fsHTMLFormattingLevel, &E::HTMLFormattingLevel, 0, 2, 2, TFSConv::HTMLLevel),
    FS(fsHTMLFontName, &E::HTMLFontName, TFSConv::HTMLName),
    FS(fsHTMLFontSize, &E::HTMLFontSize, TFSConv::HTMLSize),
    FI(fsHTMLFontColor, &E::HTMLFontColor, 0, 0, clBlack, TFSConv::FontColor),
    FS(fsHTMLLineSpacing, &E::HTMLLineSpacing, TFSConv::HTMLSpacing),
    FI(fsHTMLBackgroundColor, &E::HTMLBackgroundColor, 0, 0, clWhite, TFSConv::BackgroundColor),
    FS(fsCSVFieldSeparator, &E::CSVFieldSeparator),
    FS(fsCSVQuoteChar, &E::CSVQuoteChar),
    FB(fsCSVQuoteOnlyIfNecessary, &E::CSVQuoteOnlyIfNecessary),
    FB(fsSpreadsheetFixedHeader, &E::SpreadsheetFixedHeader),
    FS(fsImageFontName, &E::ImageFontName),
    FI(fsImageFontSize, &E::ImageFontSize, kMinFontSize, kMaxFontSize, 11),
    FI(fsImageFontColor, &E::ImageFontColor, 0, 0, clBlack, TFSConv::FontColor),
    FI(fsImageLineSpacing, &E::ImageLineSpacing, 0, kMaxImageLineSpacing, 0),
    FI(fsImageBackgroundColor, &E::ImageBackgroundColor, 0, 0, clWhite, TFSConv::BackgroundColor),
    FI(fsImageMarginTop, &E::ImageMarginTop, 0, kMaxImageMargin, 15),
    FI(fsImageMarginLeft, &E::ImageMarginLeft, 0, kMaxImageMargin, 15),
    FI(fsImageMarginBottom, &E::ImageMarginBottom, 0, kMaxImageMargin, 15),
    FI(fsImageMarginRight, &E::ImageMarginRight, 0, kMaxImageMargin, 15),
    FB(fsImageTextStyle, &E::ImageTextStyle),
    FS(fsPrintFontName, &E::PrintFontName),
    FI(fsPrintFontSize, &E::PrintFontSize, kMinFontSize, kMaxFontSize, 11),
    FI(fsPrintFontColor, &E::PrintFontColor, 0, 0, clBlack, TFSConv::FontColor),
    FF(fsPrintLineSpacing, &E::PrintLineSpacing, kMaxPrintLineSpacing, 0.1),
    FF(fsPrintMarginTop, &E::PrintMarginTop, kMaxPrintMargin, 2.0),
    FF(fsPrintMarginLeft, &E::PrintMarginLeft, kMaxPrintMargin, 2.0),
    FF(fsPrintMarginBottom, &E::PrintMarginBottom, kMaxPrintMargin, 2.0),
    FF(fsPrintMarginRight, &E::PrintMarginRight, kMaxPrintMargin, 2.0),
    FB(fsPrintTextStyle, &E::PrintTextStyle),
};

const TFSTarget* FindFSTarget(std::int32_t id) {
  for (const TFSTarget& t : kFSTargets)
    if (t.ID == id) return &t;
  return nullptr;
}

// One reading of a format-page value for both routes: the change handler
// reads back what the settings object holds, so "12.5" is 12 at once and
// after a restart alike.
void StoreFormatValue(const TSettingsObj& so, const TFSTarget& t, E& e) {
  // Each conversion reads the settings object by ID and ignores any value that came with an event.
  // The HTML name, size and spacing go through shared getters instead of a plain text read.
  switch (t.Conv) {
    case TFSConv::Text: e.*t.Str = so.GetCustomText(t.ID, e.*t.Str); break;
    case TFSConv::HTMLName: e.*t.Str = GetHTMLFontName(so); break;
    case TFSConv::HTMLSize: e.*t.Str = GetHTMLFontSize(so); break;
    case TFSConv::HTMLSpacing: e.*t.Str = GetHTMLLineSpacing(so); break;
    // The field's present value is passed as the default, unlike the number rows, which pass the
    // table's Fallback.
    case TFSConv::Check: e.*t.Bool = so.GetCustomBool(t.ID, e.*t.Bool); break;
    case TFSConv::FontColor:
    case TFSConv::BackgroundColor:
      e.*t.Int = so.GetCustomColor(t.ID, static_cast<TColor>(t.Fallback));
      break;
    case TFSConv::HTMLLevel: {
      const std::int32_t v = GetFormatInt(so, t.ID, static_cast<std::int32_t>(t.Fallback));
      // An invalid level goes to the fallback and not to the nearest bound: with the range 0 to 2
      // and fallback 2, both 5 and -1 become 2, while clamping would turn -1 into 0.
      e.*t.Int = v < t.Min || v > t.Max ? static_cast<std::int32_t>(t.Fallback) : v;
      break;
    }
    case TFSConv::Int: {
      const std::int32_t v = GetFormatInt(so, t.ID, static_cast<std::int32_t>(t.Fallback));
      // Here the nearest bound is taken: an image margin of -3 becomes 0, and one above
      // kMaxImageMargin becomes kMaxImageMargin.
      e.*t.Int = std::clamp(v, static_cast<std::int32_t>(t.Min), static_cast<std::int32_t>(t.Max));
      break;
    }
    case TFSConv::Float: {
      double v = so.GetCustomFloat(t.ID, t.Fallback);
      // This has to come before the clamp. std::clamp hands a NaN back unchanged because its
      // comparisons are false, and an infinity would turn into a bound instead of the fallback.
      if (!std::isfinite(v)) v = t.Fallback;
      e.*t.Float = static_cast<float>(std::clamp(v, t.Min, t.Max));
      break;
    }
  }
}

// ---- Tabs and the reading their columns need --------------------------------------

constexpr std::uint32_t kAV = flvReadAudio | flvReadVideo;
// The combined columns can be filled from either kind of file, so both categories are asked for.
constexpr std::uint32_t kIV = flvReadImage | flvReadVideo;

// A reading of 0 means the column needs no category switched on. Row order has no effect, since
// lookups go by tab number and the order of columns comes from the order list. Numbers left out,
// such as 8 or 12, find nothing and RefreshColumns passes over them.
const TColumnTabTarget kTabTargets[] = {
    {1, flvColName, 0}, {2, flvColExt, 0}, {3, flvColType, 0}, {4, flvColSize, 0},
    {5, flvColPath, 0}, {6, flvColPathLength, 0}, {7, flvColNumbering, 0},
    {9, flvColDateModified, 0}, {10, flvColDateCreated, 0}, {11, flvColDateAccessed, 0},
    {13, flvColFolder, 0}, {14, flvColFolderLevel, 0}, {15, flvColFileCountAll, 0},
    {16, flvColFileCountDirect, 0}, {17, flvColFolderCountAll, 0},
    {18, flvColFolderCountDirect, 0}, {19, flvColFolderDeepness, 0},
    {21, flvColVolumeName, flvReadVolume},
    {23, flvColAudioArtist, flvReadAudio}, {24, flvColAudioTitle, flvReadAudio},
    {25, flvColAudioAlbum, flvReadAudio}, {26, flvColAudioTrack, flvReadAudio},
    {27, flvColAudioDiscNumber, flvReadAudio}, {28, flvColAudioDuration, flvReadAudio},
    {29, flvColAudioYear, flvReadAudio}, {30, flvColAudioGenre, flvReadAudio},
    {31, flvColAudioComment, flvReadAudio}, {32, flvColAudioSampleRate, flvReadAudio},
    {33, flvColAudioBitRate, flvReadAudio}, {34, flvColAudioChannels, flvReadAudio},
    {36, flvColVideoWidth, flvReadVideo}, {37, flvColVideoHeight, flvReadVideo},
    {38, flvColVideoAspectRatio, flvReadVideo}, {39, flvColVideoDuration, flvReadVideo},
    {40, flvColVideoBitrate, flvReadVideo}, {41, flvColVideoFPS, flvReadVideo},
    {43, flvColImageWidth, flvReadImage}, {44, flvColImageHeight, flvReadImage},
    {45, flvColImageAspectRatio, flvReadImage}, {46, flvColImageColorDepth, flvReadImage},
    {47, flvColImageResHoriz, flvReadImage}, {48, flvColImageResVert, flvReadImage},
    {49, flvColImageImgCount, flvReadImage},
    {51, flvColTextEncoding, flvReadText}, {52, flvColTextBOM, flvReadText},
    {53, flvColTextLineBreakType, flvReadText}, {54, flvColTextLineCount, flvReadText},
    {55, flvColTextCharCount, flvReadText}, {56, flvColTextWordCount, flvReadText},
    {57, flvColTextFirstChars, flvReadText},
    {59, flvColDocumentAuthor, flvReadDocument}, {60, flvColDocumentTitle, flvReadDocument},
    {61, flvColDocumentPageCount, flvReadDocument},
    {63, flvColAttributeHidden, 0}, {64, flvColAttributeReadOnly, 0},
    {65, flvColAttributeRating, flvReadAttributes}, {66, flvColAttributeLink, flvReadAttributes},
    {68, flvColCheckSumMD5, flvReadCheckSums}, {69, flvColCheckSumCRC32, flvReadCheckSums},
    {70, flvColCheckSumCRC32B, flvReadCheckSums}, {71, flvColCheckSumSHA1, flvReadCheckSums},
    {72, flvColCheckSumSHA2_224, flvReadCheckSums}, {73, flvColCheckSumSHA2_256, flvReadCheckSums},
    {74, flvColCheckSumSHA2_384, flvReadCheckSums}, {75, flvColCheckSumSHA2_512, flvReadCheckSums},
    {77, flvColCombinedWidth, kIV}, {78, flvColCombinedHeight, kIV},
    {79, flvColCombinedAspectRatio, kIV}, {80, flvColCombinedDuration, kAV},
};

// Both ends count. The result depends on the order in which the column types are declared.
bool InRange(TFileListViewColumnType t, TFileListViewColumnType first, TFileListViewColumnType last) {
  return t >= first && t <= last;
}

}  // namespace

const TColumnTabTarget* FindColumnTabTarget(std::int32_t tab) {
  for (const TColumnTabTarget& t : kTabTargets)
    if (t.Tab == tab) return &t;
  return nullptr;
}

// Works by ranges of the enumeration, not by kTabTargets, so a type moved or inserted between two
// bounds silently takes on that range's category. For example, flvColCombinedDuration yields the
// audio and video bits together, and flvColName yields 0.
std::uint32_t GroupingColumnReading(TFileListViewColumnType t) {
  if (t == flvColVolumeName) return flvReadVolume;
  if (InRange(t, flvColTextEncoding, flvColTextWordCount)) return flvReadText;
  if (InRange(t, flvColVideoWidth, flvColVideoBitrate)) return flvReadVideo;
  if (InRange(t, flvColDocumentAuthor, flvColDocumentPageCount)) return flvReadDocument;
  if (t == flvColAttributeRating || t == flvColAttributeLink) return flvReadAttributes;
  if (InRange(t, flvColCheckSumMD5, flvColCheckSumSHA2_512)) return flvReadCheckSums;
  if (InRange(t, flvColCombinedWidth, flvColCombinedAspectRatio)) return kIV;
  if (t == flvColCombinedDuration) return kAV;
  if (InRange(t, flvColImageWidth, flvColImageImgCount)) return flvReadImage;
  if (InRange(t, flvColAudioArtist, flvColAudioChannels)) return flvReadAudio;
  return 0;
}

TApplySettings::TApplySettings(TSettingsContainerModel& sc, TSettingsObj& so,
                               TFileListModel& list, TApplySettingsHooks hooks)
    : Hooks(std::move(hooks)), sc_(sc), so_(so), list_(list) {}

// Both lambdas hold this object's address. A copy would leave them pointing at the old object,
// which the deleted copy operations rule out.
void TApplySettings::ConnectContainer() {
  sc_.OnCustomTabValueChange = [this](std::int32_t id, const std::string& text, std::int32_t n,
                                      double d) { SCCustomTabValueChange(id, text, n, d); };
  sc_.OnTabActivationChange = [this](std::int32_t tab, bool state) {
    SCTabActivationChange(tab, state);
  };
}

// The list must not keep a pointer to readingGuard_, which is destroyed with this object. If
// another port has been installed in the meantime, it is left in place.
TApplySettings::~TApplySettings() {
  if (list_.ReadingPort() == &readingGuard_) list_.SetReadingPort(readingGuard_.Inner);
}

void TApplySettings::GuardReadOutHook() {
  // A second guard in front of the first would stand in for itself.
  if (list_.ReadingPort() == &readingGuard_) return;
  // The installed port has to be remembered before it is replaced. It may be null, which is why
  // every forwarding method tests Inner first.
  readingGuard_.Inner = list_.ReadingPort();
  list_.SetReadingPort(&readingGuard_);
}

void TApplySettings::TReadingGuard::AfterAdding() {
  if (Inner)
    Inner->AfterAdding();
  else
    owner_.list_.AnnounceAddingDone();
}

void TApplySettings::TReadingGuard::StartCheckSumReading() {
  if (Inner) Inner->StartCheckSumReading();
}

// The inner port goes first because it may switch off categories that no visible column needs. The
// loop then only switches on, using the mask of the last RefreshColumns, and never switches
// anything off.
void TApplySettings::TReadingGuard::UpdateReadOutFromColumns() {
  if (Inner) Inner->UpdateReadOutFromColumns();
  // The grouping columns are not among the visible ones it looks at.
  for (TFileListViewReadOut c : kColumnReadingCategories)
    if (owner_.wantedReading_ & c) owner_.SetReading(c, true);
}

void TApplySettings::TReadingGuard::ReadingAfterDeletion() {
  if (Inner) Inner->ReadingAfterDeletion();
}

void TApplySettings::TReadingGuard::ReadOutSwitchedOn(TFileListViewReadOut category, bool wasOn) {
  if (Inner) Inner->ReadOutSwitchedOn(category, wasOn);
}

void TApplySettings::TReadingGuard::EntriesMoved() {
  if (Inner) Inner->EntriesMoved();
}

bool TApplySettings::Ready() const { return !Hooks.FormReady || Hooks.FormReady(); }

// While a handler is at work the request is only noted, so any number of requests collapse into
// one flag. The handler that raised bulkDepth_ has to act on that flag or clear it.
void TApplySettings::Preview() {
  if (bulkDepth_ > 0) {
    previewPending_ = true;
    return;
  }
  if (Hooks.CreatePreview) Hooks.CreatePreview();
}

void TApplySettings::Repaint() {
  if (Hooks.RepaintList) Hooks.RepaintList();
}

void TApplySettings::SetReading(TFileListViewReadOut category, bool on) {
  // Each rebuild sets every category; only a change may start a pass.
  if (list_.ReadOut(category) != on) list_.SetReadOut(category, on);
}

// The number of an edit or number box read from its text, as the format
// pages read theirs: the integer the panel keeps is the default after a
// typed "12.5" but 0 after a loaded one.
std::int32_t TApplySettings::SCInt(std::int32_t id) const {
  // An unknown ID gives 0, whereas a known control with unreadable text gives that control's own
  // default.
  if (!sc_.IsControlID(id)) return 0;
  const TSettingsContainerControl& c = sc_.Control(id);
  const std::string t = Trim(c.ValueText);
  // Whole numbers are parsed as integers; only other text takes the way through a double and its
  // rounding.
  if (IsIntegerText(t)) return StrToIntDef(t, c.DefaultInt);
  double d = 0;
  // Text that is no number at all, such as "abc", gives the control's default.
  if (!TryStrToFloatAnySep(t, d)) return c.DefaultInt;
  // The negated comparisons keep the cast below within range, since casting a double that does not
  // fit is undefined. A NaN fails the first comparison and so gives INT32_MIN.
  if (!(d > -2147483648.0)) return INT32_MIN;
  if (!(d < 2147483647.0)) return INT32_MAX;
  // Halves go to the even neighbour: "12.5" gives 12 and "13.5" gives 14.
  return static_cast<std::int32_t>(RoundHalfEven(d));
}

// Copies one option of SC that has a plain target (the table, the column
// headers and alignments, the folder level); false for any other ID.
bool TApplySettings::StoreSCOption(std::int32_t id) {
  // The reference points into the list's own options, so each assignment below takes effect there
  // at once.
  E& e = list_.MutableOptions().ExportFormatInfo;
  if (const TSCTarget* t = FindSCTarget(id)) {
    // Defaults come from a freshly constructed E and not from the current field, so an earlier
    // value does not become the default of a later read.
    static const E kDefaults;
    switch (t->Conv) {
      case TSCConv::Check: e.*t->Bool = sc_.GetSettingBool(id, kDefaults.*t->Bool); break;
      case TSCConv::Text: e.*t->Str = sc_.GetSettingStr(id, kDefaults.*t->Str); break;
      case TSCConv::Int: e.*t->Int = SCInt(id); break;
      case TSCConv::SizeType:
        e.*t->Int = sc_.GetSettingSizeType(id, sizeTypeBestUnit);
        break;
      case TSCConv::PathFormat: {
        // Values outside 0 to 4 count as 0, so 7 is stored as 0 and not as 4.
        const std::int32_t v = sc_.GetSettingInt(id, 0);
        e.*t->Int = v >= 0 && v <= 4 ? v : 0;
        break;
      }
      case TSCConv::AspectRatio: e.*t->Int = sc_.GetSettingAspectRatioFormat(id, 0); break;
      case TSCConv::ColorDepth: e.*t->Int = sc_.GetSettingColorDepthFormat(id, 0); break;
      case TSCConv::Resolution: e.*t->Int = sc_.GetSettingResolutionFormat(id, 0); break;
    }
    return true;
  }
  if (id == kFolderFormatID || id == kFolderLevelID) {
    // Format 1, which is also the default, stores -1 whatever the level box says. With any other
    // format the level counts: format 2 and level "3" store 3.
    e.FolderLevel = sc_.GetSettingInt(kFolderFormatID, 1) == 1 ? -1 : SCInt(kFolderLevelID);
    return true;
  }
  bool isAlign = false;
  if (const TColumnTabDecl* c = FindHeaderOrAlignTab(id, isAlign)) {
    // The column type serves directly as the index, so Columns needs an entry for every type that
    // ColumnTabDecls names.
    auto& col = e.Columns[static_cast<std::size_t>(c->ColumnType)];
    if (isAlign)
      col.Alignment = static_cast<TAlignment>(sc_.GetSettingAlignment(id, taLeftJustify));
    else
      col.Caption = sc_.GetSettingStr(id, col.Caption);
    return true;
  }
  // The callers ignore this result, so a control without a target is passed over quietly.
  return false;
}

void TApplySettings::ApplyColumnTab(std::int32_t tab) {
  if (!sc_.IsTabID(tab)) return;
  TIntArray tabs = sc_.SectionTabs(tab);
  // A tab for which SectionTabs returns nothing is handled as a section of one, so its own
  // controls are still copied.
  if (tabs.empty()) tabs.push_back(tab);
  for (std::int32_t t : tabs)
    for (std::int32_t id : sc_.ControlsOfTab(t)) StoreSCOption(id);
}

void TApplySettings::ApplySettings() {
  // ApplyGroupingSettings and RefreshColumns below each ask for a preview. The raised depth holds
  // these requests back until all options are in place.
  ++bulkDepth_;
  for (const TSCTarget& t : kSCTargets) StoreSCOption(t.ID);
  // This one call covers the level box too, as either ID recomputes FolderLevel from both
  // controls.
  StoreSCOption(kFolderFormatID);
  std::int32_t n = 0;
  const TColumnTabDecl* decls = ColumnTabDecls(n);
  for (std::int32_t i = 0; i < n; ++i) {
    StoreSCOption(decls[i].HeaderID);
    StoreSCOption(decls[i].AlignID);
  }
  for (const TFSTarget& t : kFSTargets)
    StoreFormatValue(so_, t, list_.MutableOptions().ExportFormatInfo);
  ApplySortingSettings();
  list_.MutableOptions().GroupingOn = sc_.GetSettingBool(kGroupingID, false);
  ApplyGroupingSettings();
  list_.MutableOptions().GroupOrder = IntToGroupOrder(sc_.GetSettingInt(kGroupOrderID, 0));
  // A load or reset may have set the include boxes without their change
  // event: the list's flags never depend on whether it fired.
  ApplyIncludeFlags(true);
  // Comes after the grouping columns are stored, because their reading needs enter the mask
  // computed here.
  RefreshColumns(true, true);
  // The depth has to drop before Preview is called, or the request would only be noted again.
  // Inside an outer handler that is just what happens, and the outer one then decides.
  --bulkDepth_;
  Repaint();
  if (previewPending_) {
    previewPending_ = false;
    Preview();
  }
}

void TApplySettings::SCCustomTabValueChange(std::int32_t controlID, const std::string&,
                                            std::int32_t, double) {
  // Several branches end in RefreshColumns, which asks for a preview itself; the raised depth
  // keeps that from adding to the one at the end.
  ++bulkDepth_;
  if (controlID >= kAutoSortID && controlID <= kAutoSortOrderID) {
    ApplySortingSettings();
  } else if (controlID == kColumnOrderListID) {
    RefreshColumns(true, false);
  } else if (controlID == kGroupingID) {
    list_.MutableOptions().GroupingOn = sc_.GetSettingBool(kGroupingID, false);
    // Grouping changes which categories have to be read but not which columns are shown, so the
    // column set is left alone.
    RefreshColumns(false, true);
  } else if (controlID >= kGroupingCol1ID && controlID <= kGroupingCol3ID) {
    ApplyGroupingSettings();
  } else if (controlID == kGroupOrderID) {
    list_.MutableOptions().GroupOrder = IntToGroupOrder(sc_.GetSettingInt(kGroupOrderID, 0));
  } else {
    StoreSCOption(controlID);
  }
  // Runs after the new value is stored, so that the cells are drawn with it.
  if (std::find(std::begin(kRepaintIDs), std::end(kRepaintIDs), controlID) != std::end(kRepaintIDs))
    Repaint();
  --bulkDepth_;
  // The noted request is dropped because the next line makes one in any case, even when the
  // control matched nothing above.
  previewPending_ = false;
  Preview();
}

void TApplySettings::SPSettingsCustomInputChange(std::int32_t controlID, const std::string&,
                                                 std::int32_t) {
  // Not exclusive with the font step below: one control can be stored as an export option and also
  // change the preview's font.
  if (const TFSTarget* t = FindFSTarget(controlID))
    StoreFormatValue(so_, *t, list_.MutableOptions().ExportFormatInfo);
  if (IsPreviewFontControl(controlID) && Hooks.SetPreviewFont) {
    const std::int32_t format = Hooks.StorageFormat ? Hooks.StorageFormat() : 0;
    // A font control of a format that is not selected is stored but leaves the preview's font
    // alone.
    if (PreviewFontControlMatches(controlID, format)) {
      const TPreviewFontSetting f = GetPreviewFont(so_, format);
      Hooks.SetPreviewFont(f.Name, f.Size);
    }
  }
  Preview();
}

void TApplySettings::SCTabActivationChange(std::int32_t tabID, bool newState) {
  // Options edited while the tab was inactive reported nothing.
  if (newState) ApplyColumnTab(tabID);
  // Runs for both directions. On switching on, the tab's captions and alignments have been copied
  // by now, so the rebuilt columns and preview already use them.
  RefreshColumns(true, true);
}

// Writes only to building_, which RefreshColumns empties at its start, so a column added outside
// that run is lost at the next one.
void TApplySettings::AddColumn(TFileListViewColumnType columnType) {
  building_.push_back({columnType, 0});
}

void TApplySettings::RefreshColumns(bool updateColumns, bool preview) {
  // Leaves before anything is touched, so the column set, the mask and the categories all keep
  // their earlier state.
  if (!Ready()) return;
  building_.clear();
  std::uint32_t want = 0;
  for (std::int32_t tab : sc_.ReadOrderAsIntIDs(kColumnOrderListID, true)) {
    const TColumnTabTarget* t = FindColumnTabTarget(tab);
    if (!t) continue;
    AddColumn(t->ColumnType);
    // Categories accumulate as bits: with tabs 1, 28 and 80 the mask is 0, then audio, then audio
    // and video.
    want |= t->Reading;
  }
  // The switch is read from the panel and not from GroupingOn, but the columns come from the
  // list's options, so SetGroupingColumns must have run before.
  if (sc_.GetSettingBool(kGroupingID, false))
    for (TFileListViewColumnType g : list_.Options().GroupingColumns)
      want |= GroupingColumnReading(g);
  // Must be stored before SetVisibleColumns: if that call leads to UpdateReadOutFromColumns, the
  // guard already works with the new mask.
  wantedReading_ = want;
  if (updateColumns) {
    // Setting the columns may recompute the reading from the visible
    // columns only; the flags are set after it so grouping needs survive.
    list_.SetVisibleColumns(building_);
    list_.MutableOptions().ExportColumns = building_;
    if (Hooks.ColumnsChanged) Hooks.ColumnsChanged();
  }
  // Goes through all eight categories, so those no longer needed are switched off as well.
  for (TFileListViewReadOut c : kColumnReadingCategories) SetReading(c, (want & c) != 0);
  if (updateColumns || preview) Preview();
}

void TApplySettings::ApplyGroupingSettings() {
  std::string ids[3];
  for (std::int32_t i = 0; i < 3; ++i) {
    // A missing setting and an explicit "none" both end up as kNoValueMarker, the form handed to
    // SetGroupingColumns for an empty slot.
    ids[i] = sc_.GetSettingStr(kGroupingCol1ID + i, "none");
    if (ids[i] == "none") ids[i] = kNoValueMarker;
  }
  SetGroupingColumns(list_, ids[0], ids[1], ids[2]);
  // Follows the change of the grouping columns because the mask is computed from them; the visible
  // columns stay as they are.
  RefreshColumns(false, true);
}

void TApplySettings::ApplySortingSettings() {
  TFileListViewColumnType column = flvColNone;
  std::int32_t custom = 0;
  // The column ID is only looked up when auto-sort is on. If it is off, or the ID names no column,
  // the else branch clears AutoSortColumn and leaves the order untouched.
  if (sc_.GetSettingBool(kAutoSortID, false) &&
      ColumnIDToColumnType(sc_.GetSettingStr(kAutoSortColumnID, "none"), column, custom)) {
    list_.MutableOptions().AutoSortColumn = column;
    list_.MutableOptions().AutoSortOrder =
        IntToSortingOrderType(sc_.GetSettingInt(kAutoSortOrderID, 0));
    // The column and order are stored first, so the sort can rely on them; an empty list is not
    // sorted at all.
    if (list_.GetItemCount() > 0) {
      if (Hooks.AutoSort)
        Hooks.AutoSort();
      else
        AutoSort(list_);
    }
  } else {
    list_.MutableOptions().AutoSortColumn = flvColNone;
  }
}

void TApplySettings::ApplyIncludeFlags(bool removeUnticked) {
  // Without a hook the list's own flag stands in for the box, so that flag is written back
  // unchanged below.
  const bool files = Hooks.IncludeFiles ? Hooks.IncludeFiles() : list_.Options().AddFiles;
  const bool folders = Hooks.IncludeFolders ? Hooks.IncludeFolders() : list_.Options().AddFolders;
  // The arguments name what to remove, hence the negation: files unticked and folders ticked calls
  // RemoveItemsByKind with true and false. With both ticked, or an empty list, nothing is removed.
  if (removeUnticked && (!files || !folders) && list_.GetItemCount() > 0)
    RemoveItemsByKind(list_, !files, !folders);
  list_.MutableOptions().AddFiles = files;
  list_.MutableOptions().AddFolders = folders;
}

// Removal comes first so that the file count and the preview both see the shortened list.
void TApplySettings::RefreshFileFolderOption() {
  ApplyIncludeFlags(true);
  if (Hooks.RefreshFileCount) Hooks.RefreshFileCount();
  Preview();
}

}  // namespace qb
