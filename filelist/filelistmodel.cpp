/*
 * Holds the entries of a file list together with its columns and header, and fills it from single
 * paths, folder searches and imported lists. A path is first looked up in the file system, then
 * judged by Admit, then turned into an entry by CreateEntry; FinishAdding shows the new rows and
 * has them announced. Slow steps keep the event loop turning through a progress window, and
 * searchingFolder_, importDepth_ and addingRunDepth_ decide which commands are let in meanwhile.
 * Changes to the rows end in RefreshItemCount, which compares the entries with announcedRows_ and
 * tells the sink the difference.
 */
#include "filelist/filelistmodel.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

#include "core/filetypes.h"
#include "core/fsanswer.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "filelist/filelistfilter.h"
#include "filelist/foldersearch.h"

namespace qb {

namespace {

// Written in upper case without a dot, because the lookup compares exactly. CreateEntry makes an
// audio slot for a file of the audio category only if its extension is listed here; the video list
// works the same way.
constexpr std::string_view kAudioExtensions[] = {"MP3",  "OGG", "WMA", "WAV", "WAVE", "FLAC",
                                                 "OPUS", "SPX", "APE", "WV",  "BWF"};
constexpr std::string_view kVideoExtensions[] = {"AVI", "MP4", "MKV",  "WEBM", "FLV", "M4V", "F4V",
                                                 "3GP", "3GV", "DIVX", "MOV",  "QT",  "3GPP"};

std::string DefaultColumnCategoryCaption(TFileListViewColumnType) { return "NOT IMPLEMENTED"; }

// Reuses an in-range slot, appends otherwise; reads now or resets.
template <class Info, class Reset, class Read>
std::int32_t MakeSlot(TFileListEntries& entries, std::int32_t index, bool readNow, Reset reset,
                      Read read) {
  // EditInfoAt gives null for an index without a slot. CreateEntry passes -1 for that reason,
  // which appends a new slot.
  Info* slot = entries.EditInfoAt<Info>(index);
  if (!slot) {
    index = entries.AddInfo<Info>();
    slot = entries.EditInfoAt<Info>(index);
  }
  if (readNow) {
    *slot = Info();
    read(*slot);
    // Set after the reader has run, so a reader that assigns the whole slot cannot clear it, and
    // one that throws does not leave the slot marked as read.
    slot->Done = true;
  } else {
    reset(*slot);
  }
  return index;
}

// Sets a flag for a scope, also when the scope is left by an exception.
class FlagScope {
 public:
  // The old value is taken in the initialiser list, before the body overwrites the flag. Scopes
  // may therefore nest: an inner one restores what the outer one had set.
  FlagScope(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

bool IsListAudioExtension(std::string_view upperExt) {
  return std::find(std::begin(kAudioExtensions), std::end(kAudioExtensions), upperExt) !=
         std::end(kAudioExtensions);
}

bool IsListVideoExtension(std::string_view upperExt) {
  return std::find(std::begin(kVideoExtensions), std::end(kVideoExtensions), upperExt) !=
         std::end(kVideoExtensions);
}

// The catalogue has to be registered before the visible columns are chosen. Otherwise
// FindColumnInfo would add blank infos for those four types, and the first header would be built
// without captions and widths.
TFileListModel::TFileListModel(const std::string& dateFormat,
                               const std::string& monospaceFontName) {
  options_.DateFormat = dateFormat;
  options_.ExportFormatInfo = TFileListViewExportFormatInfo(dateFormat, monospaceFontName);
  columnCategoryCaptionFunc_ = DefaultColumnCategoryCaption;
  statusTexts_ = DefaultStatusTexts();
  RegisterCatalogue();
  SetVisibleColumnsByTypes({flvColName, flvColDate, flvColSize, flvColPath});
  options_.ExportColumns = {{flvColName, 0}, {flvColSize, 0}, {flvColDate, 0}, {flvColPath, 0}};
}

TFileListModel::~TFileListModel() = default;

void TFileListModel::ProposeLastFolder(const std::string& folder) {
  proposedFolder_ = folder;
  // The answer may arrive after the list is gone. The callback therefore holds a weak pointer and
  // does nothing once that has expired.
  AskExists(fileSystem_, folder, true, [self = std::weak_ptr<TFileListModel*>(self_), folder](bool exists) {
    const std::shared_ptr<TFileListModel*> list = self.lock();
    // Not when the user chose a folder since, or a later load proposed one.
    if (list && exists && (*list)->proposedFolder_ == folder) (*list)->SetLastFolder(folder);
  });
}

TFileListViewReaders& TFileListModel::Rd() { return readers_ ? *readers_ : defaultReaders_; }
TFileListViewIconSource& TFileListModel::Icons() {
  return iconSource_ ? *iconSource_ : defaultIcons_;
}

// ---- State queries ---------------------------------------------------------------------

std::string TFileListModel::GetStatusText(std::int32_t status) const {
  // A number outside the table, negative or too large, gives a question mark instead of an access
  // past the end.
  if (status < 0 || static_cast<std::size_t>(status) >= statusTexts_.size()) return "?";
  return statusTexts_[static_cast<std::size_t>(status)];
}

std::string TFileListModel::GetCategoryText(std::int32_t category, bool plural) const {
  // There are 13 categories, 0 to 12, the same range the language pass fills; other numbers give
  // an empty text.
  if (category < 0 || category >= 13) return std::string();
  const auto& names = plural ? strRes_.CategoryNamesPlural : strRes_.CategoryNames;
  return names[static_cast<std::size_t>(category)];
}

// ---- Info slots ------------------------------------------------------------------------

std::int32_t TFileListModel::MakeTextInfo(const std::string& path, std::int32_t index) {
  // This and the following Make methods share one pattern. The file is read here only if its
  // category is switched on and threads are off; otherwise the slot is merely reset. The slot's
  // index is returned in both cases.
  return MakeSlot<TFileListViewTextInfo>(
      entries_, index, ReadOut(flvReadText) && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadText(path, s); });
}

std::int32_t TFileListModel::MakeAudioInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewAudioInfo>(
      entries_, index, ReadOut(flvReadAudio) && !options_.UseThreads,
      [&](auto& s) { ResetSlot(s, path); }, [&](auto& s) { Rd().ReadAudio(path, s); });
}

std::int32_t TFileListModel::MakeImageInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewImageInfo>(
      entries_, index, ReadOut(flvReadImage) && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadImage(path, s); });
}

std::int32_t TFileListModel::MakeVideoInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewVideoInfo>(
      entries_, index, ReadOut(flvReadVideo) && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadVideo(path, s); });
}

std::int32_t TFileListModel::MakeDocumentInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewDocumentInfo>(
      entries_, index, ReadOut(flvReadDocument) && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadDocument(path, s); });
}

std::int32_t TFileListModel::MakeAttributeInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewAttributeInfo>(
      entries_, index, ReadOut(flvReadAttributes) && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadAttributes(path, s); });
}

std::int32_t TFileListModel::MakeVolumeInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewVolumeInfo>(
      entries_, index, ReadOut(flvReadVolume) && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadVolume(path, s); });
}

// Unlike the Make methods above, this always appends a new slot. The counts must be ready
// beforehand, since no reader is called.
std::int32_t TFileListModel::AddFolderInfo(std::int32_t fileCountAll, std::int32_t fileCountDirect,
                                           std::int32_t folderCountAll,
                                           std::int32_t folderCountDirect, std::int32_t deepness) {
  return entries_.AddInfo(
      TFileListViewFolderInfo{fileCountAll, fileCountDirect, folderCountAll, folderCountDirect, deepness});
}

// ---- Columns ---------------------------------------------------------------------------

void TFileListModel::RegisterCatalogue() {
  // On the empty list of the constructor this order also numbers the infos, from 0 upwards.
  // ApplyColumnLayout receives such numbers from stored layouts, so another order would make them
  // point to other columns.
  for (TFileListViewColumnType type : kFileListViewColumnRegistrationOrder) {
    const TFileListViewColumnCatalogueRow& row = ColumnCatalogueRow(type);
    AddColumnInfo(type, 0, row.Caption, row.Width, 0, row.Alignment, flvEditNone, flvFormatDefault,
                  TStrArray(), false, false);
  }
}

std::int32_t TFileListModel::AddColumnInfo(TFileListViewColumnType columnType,
                                           std::int32_t customIndex, const std::string& caption,
                                           std::int32_t width, std::int32_t id,
                                           TAlignment alignment, TFileListViewEditType editType,
                                           TFileListViewFormatType formatType,
                                           const TStrArray& dropDownItems, bool selectable,
                                           bool visible) {
  // Type and custom index together are the key. Registering the same pair again overwrites the
  // existing info and keeps its index, so references to it stay valid.
  const std::int32_t index = FindColumnInfo(columnType, customIndex, true);
  TFileListViewColumnInfo& info = columnInfos_[static_cast<std::size_t>(index)];
  info.ColumnType = columnType;
  info.CustomIndex = customIndex;
  SetColumnInfo(index, caption, width, id, alignment, editType, formatType, dropDownItems,
                selectable, visible);
  return index;
}

bool TFileListModel::SetColumnInfo(std::int32_t index, const std::string& caption,
                                   std::int32_t width, std::int32_t id, TAlignment alignment,
                                   TFileListViewEditType editType,
                                   TFileListViewFormatType formatType,
                                   const TStrArray& dropDownItems, bool selectable, bool visible) {
  if (index < 0 || static_cast<std::size_t>(index) >= columnInfos_.size()) return false;
  TFileListViewColumnInfo& info = columnInfos_[static_cast<std::size_t>(index)];
  info.Alignment = alignment;
  info.Caption = caption;
  // The width and visibility given here become both the default and the current value.
  // ResetColumnWidths and GetDefaultColumnLayout later go back to these defaults.
  info.DefaultWidth = width;
  info.Width = width;
  info.DefaultVisible = visible;
  info.Visible = visible;
  info.ID = id;
  info.Selectable = selectable;
  info.EditType = editType;
  info.FormatType = formatType;
  info.DropDownItems = dropDownItems;
  return true;
}

// Returns the first match, or -1 if there is none and nothing may be added. Adding can move the
// whole vector, so references and pointers to other column infos must not be kept across such a
// call.
std::int32_t TFileListModel::FindColumnInfo(TFileListViewColumnType columnType,
                                            std::int32_t customIndex, bool addIfMissing) {
  for (std::size_t i = 0; i < columnInfos_.size(); ++i)
    if (columnInfos_[i].ColumnType == columnType && columnInfos_[i].CustomIndex == customIndex)
      return static_cast<std::int32_t>(i);
  if (!addIfMissing) return -1;
  TFileListViewColumnInfo info;
  info.ColumnType = columnType;
  info.CustomIndex = customIndex;
  columnInfos_.push_back(std::move(info));
  return static_cast<std::int32_t>(columnInfos_.size() - 1);
}

bool TFileListModel::GetVisibleColumnType(std::int32_t position,
                                          TFileListViewColumnType& columnType,
                                          std::int32_t& customIndex) const {
  // Both results are set before the checks, so a caller that gets false still finds flvColNone and
  // 0 in them.
  columnType = flvColNone;
  customIndex = 0;
  if (position < 0 || static_cast<std::size_t>(position) >= visibleColumns_.size()) return false;
  const std::int32_t info = visibleColumns_[static_cast<std::size_t>(position)];
  if (info < 0 || static_cast<std::size_t>(info) >= columnInfos_.size()) return false;
  columnType = columnInfos_[static_cast<std::size_t>(info)].ColumnType;
  customIndex = columnInfos_[static_cast<std::size_t>(info)].CustomIndex;
  return true;
}

// Compares the type alone; a custom column counts as visible whichever custom index it has.
bool TFileListModel::IsColumnVisible(TFileListViewColumnType columnType) const {
  for (std::int32_t info : visibleColumns_)
    if (info >= 0 && static_cast<std::size_t>(info) < columnInfos_.size() &&
        columnInfos_[static_cast<std::size_t>(info)].ColumnType == columnType)
      return true;
  return false;
}

void TFileListModel::SetVisibleColumns(const TFileListViewColumnTypeIndexRecArr& columns) {
  visibleColumns_.clear();
  // A type not known yet gets a blank info instead of being dropped, so each requested column has
  // its position in visibleColumns_.
  for (const TFileListViewColumnTypeIndexRec& c : columns)
    visibleColumns_.push_back(FindColumnInfo(c.ColumnType, c.CustomIndex, true));
  RebuildHeader(true, true, true);
}

void TFileListModel::SetVisibleColumnsByTypes(std::initializer_list<TFileListViewColumnType> types) {
  TFileListViewColumnTypeIndexRecArr columns;
  std::size_t taken = 0;
  for (TFileListViewColumnType t : types) {
    // Looks at the first nine types only, and flvColNone uses up one of the nine. Ten types with
    // one flvColNone among the first nine therefore give eight columns.
    if (taken++ == 9) break;
    if (t != flvColNone) columns.push_back({t, 0});
  }
  SetVisibleColumns(columns);
}

void TFileListModel::SetColumnCaption(TFileListViewColumnType columnType, const std::string& caption) {
  SetCustomColumnCaption(columnType, 0, caption);
}

void TFileListModel::SetCustomColumnCaption(TFileListViewColumnType columnType,
                                            std::int32_t customIndex, const std::string& caption) {
  const std::int32_t index = FindColumnInfo(columnType, customIndex, false);
  // A column that was not registered is left alone; setting a caption does not create it.
  if (index < 0) return;
  columnInfos_[static_cast<std::size_t>(index)].Caption = caption;
  // Each call rebuilds the header. Whoever sets many captions in a row should lock the header
  // first, as the language pass does.
  RebuildHeader(true, false, false);
}

std::uint32_t TFileListModel::VisibleCheckSumColumns() const {
  std::uint32_t mask = 0;
  for (std::int32_t info : visibleColumns_) {
    if (info < 0 || static_cast<std::size_t>(info) >= columnInfos_.size()) continue;
    const TFileListViewColumnType t = columnInfos_[static_cast<std::size_t>(info)].ColumnType;
    // One bit per checksum type, counted from MD5 as bit 0. With MD5 and the type after it both
    // visible, the mask is 1 | 2 = 3. This needs the checksum types to stay contiguous in the
    // enum.
    if (t >= flvColCheckSumMD5 && t <= flvColCheckSumSHA2_512) mask |= 1u << (t - flvColCheckSumMD5);
  }
  return mask;
}

void TFileListModel::RebuildHeader(bool setCaptions, bool setWidths, bool setColumns) {
  // While locked, the whole rebuild is skipped, including the check for changed checksum columns
  // below. After unlocking, someone has to call this again.
  if (headerLocked_) return;
  auto infoAt = [&](std::size_t position) -> const TFileListViewColumnInfo* {
    const std::int32_t i = visibleColumns_[position];
    if (i < 0 || static_cast<std::size_t>(i) >= columnInfos_.size()) return nullptr;
    return &columnInfos_[static_cast<std::size_t>(i)];
  };
  // Sections that are new get caption, width and alignment at once, whichever flags were passed.
  // Going from 4 to 6 columns fills positions 4 and 5; the older ones are updated in the loop
  // below.
  if (setColumns && visibleColumns_.size() != headerColumns_.size()) {
    const std::size_t old = headerColumns_.size();
    headerColumns_.resize(visibleColumns_.size());
    for (std::size_t p = old; p < headerColumns_.size(); ++p)
      if (const TFileListViewColumnInfo* info = infoAt(p))
        headerColumns_[p] = {info->Caption, info->Width, info->Alignment};
  }
  // Without setColumns the two lists may differ in length, so only the positions both of them have
  // are touched.
  const std::size_t count = std::min(headerColumns_.size(), visibleColumns_.size());
  std::vector<std::int32_t> stored;
  for (std::size_t p = 0; p < count; ++p) {
    const TFileListViewColumnInfo* info = infoAt(p);
    if (!info) {
      // A position without an info still needs its place, or the widths computed below would slide
      // to the wrong columns.
      stored.push_back(0);
      continue;
    }
    if (setCaptions) headerColumns_[p].Caption = info->Caption;
    if (setColumns) headerColumns_[p].Alignment = info->Alignment;
    if (setWidths && !columnAutoSize_) headerColumns_[p].Width = info->Width;
    stored.push_back(info->Width);
  }
  // Automatic widths go into the header only, while the infos keep their stored ones. When auto
  // size is switched off, the next rebuild brings the stored widths back.
  if (setWidths && columnAutoSize_) {
    const std::vector<std::int32_t> widths = AutoSizeColumnWidths(stored, controlWidth_);
    for (std::size_t p = 0; p < count; ++p) headerColumns_[p].Width = widths[p];
  }
  if (sink_)
    sink_->headerChanged((setCaptions ? flvHeaderCaptions : 0u) |
                         (setWidths ? flvHeaderWidths : 0u) | (setColumns ? flvHeaderColumns : 0u));
  // Only visible checksum columns are computed, so a pass is needed when
  // their set changed; a width-only rebuild on every resize starts none.
  const std::uint32_t sums = VisibleCheckSumColumns();
  const bool changed = sums != checkSumColumns_;
  // Remembered before the reading is started and also when it is not, so a rebuild with the same
  // columns finds no change and starts nothing.
  checkSumColumns_ = sums;
  if (changed && ReadOut(flvReadCheckSums) && readingPort_) readingPort_->StartCheckSumReading();
}

// The header is not rebuilt here; a caller that changes something visible does that itself. The
// callback gets a reference into columnInfos_ and must not add columns while it uses it.
bool TFileListModel::ChangeColumnInfo(std::int32_t index,
                                      const std::function<void(TFileListViewColumnInfo&)>& change) {
  if (index < 0 || static_cast<std::size_t>(index) >= columnInfos_.size()) return false;
  change(columnInfos_[static_cast<std::size_t>(index)]);
  return true;
}

// Resets the infos only and reports whether a width differed. The header shows the result after a
// rebuild with setWidths.
bool TFileListModel::ResetColumnWidths() {
  bool changed = false;
  for (TFileListViewColumnInfo& info : columnInfos_) {
    if (info.Width != info.DefaultWidth) changed = true;
    info.Width = info.DefaultWidth;
  }
  return changed;
}

void TFileListModel::HeaderColumnResized(std::int32_t position, std::int32_t width) {
  if (position < 0) return;
  const auto p = static_cast<std::size_t>(position);
  if (p >= visibleColumns_.size() || p >= headerColumns_.size()) return;
  const std::int32_t info = visibleColumns_[p];
  // The new width goes into the info as well as the header. With the header alone, the next
  // rebuild that sets widths would undo the user's change.
  if (info >= 0 && static_cast<std::size_t>(info) < columnInfos_.size())
    columnInfos_[static_cast<std::size_t>(info)].Width = width;
  headerColumns_[p].Width = width;
}

// Touches the header only and leaves the stored widths of the infos as they are. Surplus widths
// are ignored, and columns without a new width keep theirs.
void TFileListModel::SetHeaderWidths(const std::vector<std::int32_t>& widths) {
  for (std::size_t i = 0; i < widths.size() && i < headerColumns_.size(); ++i)
    headerColumns_[i].Width = widths[i];
}

// The header keeps its old sections until the next rebuild that sets columns.
void TFileListModel::ClearVisibleColumns() {
  visibleColumns_.clear();
  columnOrder_.clear();
}

void TFileListModel::SetColumnAutoSize(bool value) {
  if (value == columnAutoSize_) return;
  columnAutoSize_ = value;
  RebuildHeader(false, true, false);
}

std::string TFileListModel::GetColumnCategoryCaption(TFileListViewColumnType columnType) const {
  return columnCategoryCaptionFunc_ ? columnCategoryCaptionFunc_(columnType) : std::string();
}

// Derives the Visible flags afresh from visibleColumns_. SetVisibleColumns changes that list
// without touching the flags, so they can lag behind until this runs.
void TFileListModel::MarkVisibleColumns() {
  for (TFileListViewColumnInfo& info : columnInfos_) info.Visible = false;
  for (std::int32_t i : visibleColumns_)
    if (i >= 0 && static_cast<std::size_t>(i) < columnInfos_.size())
      columnInfos_[static_cast<std::size_t>(i)].Visible = true;
}

void TFileListModel::StoreColumnWidths(const std::vector<std::int32_t>& headerWidths) {
  // The header may have more or fewer sections than there are visible columns, so only the common
  // part is stored.
  const std::size_t count = std::min(headerWidths.size(), visibleColumns_.size());
  for (std::size_t p = 0; p < count; ++p) {
    const std::int32_t i = visibleColumns_[p];
    if (i >= 0 && static_cast<std::size_t>(i) < columnInfos_.size())
      columnInfos_[static_cast<std::size_t>(i)].Width = headerWidths[p];
  }
}

TFileListViewColumnVisInfoArray TFileListModel::GetDefaultColumnLayout() const {
  // Sorts by placing each selectable info at its default position. With three infos at positions
  // 2, 0 and -1 the slots become 1, -1, 0, and the result lists info 1, then info 0. The info
  // without a position is left out, and of two with the same position the later one stays.
  std::vector<std::int32_t> slots(columnInfos_.size(), -1);
  for (std::size_t i = 0; i < columnInfos_.size(); ++i) {
    const TFileListViewColumnInfo& info = columnInfos_[i];
    if (info.Selectable && info.DefaultPosition >= 0 &&
        static_cast<std::size_t>(info.DefaultPosition) < slots.size())
      slots[static_cast<std::size_t>(info.DefaultPosition)] = static_cast<std::int32_t>(i);
  }
  TFileListViewColumnVisInfoArray out;
  for (std::int32_t i : slots)
    if (i >= 0) out.push_back({i, columnInfos_[static_cast<std::size_t>(i)].DefaultVisible});
  return out;
}

void TFileListModel::ApplyColumnLayout(bool rebuild, bool updateReading,
                                       const TFileListViewColumnVisInfoArray& layout) {
  columnOrder_.clear();
  visibleColumns_.clear();
  for (const TFileListViewColumnVisInfoRec& entry : layout) {
    // A layout from a settings file may name infos that do not exist.
    if (entry.InfoIndex < 0 || static_cast<std::size_t>(entry.InfoIndex) >= columnInfos_.size())
      continue;
    TFileListViewColumnInfo& info = columnInfos_[static_cast<std::size_t>(entry.InfoIndex)];
    info.Visible = entry.Visible;
    // Counts hidden columns too, and skipped entries leave no gap. A layout of 5 visible, 9
    // hidden, 2 visible gives the order 5, 9, 2 with positions 0, 1, 2, while visibleColumns_
    // holds just 5 and 2.
    info.Position = static_cast<std::int32_t>(columnOrder_.size());
    columnOrder_.push_back(entry.InfoIndex);
    if (entry.Visible) visibleColumns_.push_back(entry.InfoIndex);
  }
  if (rebuild) RebuildHeader(true, true, true);
  // Comes after the new columns are in place, because the port is asked to derive what to read
  // from them.
  if (updateReading && readingPort_) readingPort_->UpdateReadOutFromColumns();
}

// ---- Adding ----------------------------------------------------------------------------

bool TFileListModel::ImportOnce(const std::string& path, const std::function<void()>& import) {
  // A list on a silent mount keys by its name as given.
  std::string key = path;
  {
    // Resolving the path can block on a slow mount, so it is asked through AnswerEach while the
    // loop keeps turning. This run needs its own scope, which ends before the import starts.
    const AddingRun run(*this);
    AnswerEach<std::string>(
        std::make_shared<const TStrArray>(1, path),
        [](const std::string& p) {
          std::string real = p;
          // Follows links, so that two names of one file give the same key. With a null buffer
          // realpath allocates the result, which has to be freed; on failure it returns null and
          // the path stays as given.
          if (char* r = realpath(p.c_str(), nullptr)) {
            real = r;
            std::free(r);
          }
          return real;
        },
        [&](std::size_t, std::optional<std::string> real) {
          if (real) key = std::move(*real);
        },
        [this] { return TurnWhileWaiting(); });
  }
  // A file that lists itself, or files that list each other, would recurse
  // until the stack overflows: each file is imported once per chain.
  if (!importing_.insert(key).second) return false;
  // Takes the key out again when the import ends, also by an exception. The same file can
  // therefore be imported again later, just not from within its own import.
  struct Leave {
    std::unordered_set<std::string>& underWay;
    const std::string& key;
    ~Leave() { underWay.erase(key); }
  } leave{importing_, key};
  const AddingRun run(*this);
  import();
  return true;
}

void TFileListModel::RunImport(const std::string& path) {
  if (!importFileList_) return;
  ImportOnce(path, [&] {
    // Raised for the time of the import, so that AddItem accepts the paths of the list even while
    // searchingFolder_ is set. The guard lowers it again if the import throws.
    ++importDepth_;
    struct Leave {
      std::int32_t& depth;
      ~Leave() { --depth; }
    } leave{importDepth_};
    importFileList_(*this, path);
  });
}

bool TFileListModel::Admit(const std::string& path, bool isFolder, bool hidden, AdmitSource source,
                           std::string& upperExt) {
  // TakeFolderSearch passes the same string for one file after another. Without this, a folder
  // would keep the extension of the file before it.
  upperExt.clear();
  // The callback comes first and can refuse a path before anything else happens to it, including
  // its import as a list.
  if (onCanAdd_) {
    bool canAdd = true;
    onCanAdd_(path, GetItemCount(), isFolder, canAdd);
    if (!canAdd) return false;
  }
  // Found once: a search asks it of every file.
  const std::string ext =
      isFolder ? std::string() : GetFileExtWithoutDot(EntryNameOf(path, NameOffsetOf(path)));
  // A folder cannot be read as a list, whatever its name.
  if (options_.AllowFileListImport && !isFolder) {
    // The wanted extension is normalised only when the option has changed: dots removed and lower
    // case, so ".ABC" is kept as "abc" and compared with each file's extension.
    if (importExtFrom_ != options_.FileListExportExt) {
      importExtFrom_ = options_.FileListExportExt;
      std::string wanted = importExtFrom_;
      wanted.erase(std::remove(wanted.begin(), wanted.end(), '.'), wanted.end());
      importExt_ = utf8::LowerCase(wanted);
    }
    // The import runs before the limit and duplicate checks, so the entries it adds already count
    // there. The list file itself is then judged like any other file and may become an entry too.
    if (!importExt_.empty() && !ext.empty() && utf8::LowerCase(ext) == importExt_) RunImport(path);
  }
  // A limit of 0 or less means no limit. With a limit of 100, the 101st entry is refused.
  if (options_.FileLimit > 0 && GetItemCount() >= options_.FileLimit) return false;
  if (!options_.AllowDublicates && entries_.Contains(path)) return false;
  if (options_.ApplyFilterForSingleFiles) {
    if (!fileNameFilter_.Matches(path)) return false;
    if (hidden && !options_.AddHiddenFiles) return false;
    // Asked for single paths only: a folder search hands the text-only option to its finder. The
    // question may have to open the file, so it is put while the loop turns.
    if (options_.AddOnlyTextFiles && !isFolder && source == AdmitSource::kSinglePath &&
        !searchingFolder_) {
      const AddingRun run(*this);
      const std::optional<bool> binary = IsBinaryFileAnswer(fileSystem_, path, [this] { return TurnWhileWaiting(); });
      // After a cancel the missing answer says nothing about the file, so it is not reported as
      // silent.
      if (!binary && !addingCancelled_) notResponding_.push_back(path);
      // No answer counts as binary: the file is left out rather than added unchecked.
      if (binary.value_or(true)) return false;
    }
  }
  if (!isFolder) {
    upperExt = utf8::AsciiUpperCase(ext);
    if (!fileExtensionFilter_.Matches(upperExt, !options_.ApplyFilterForSingleFiles)) return false;
  }
  return true;
}

// Makes no checks of its own, so Admit must have let the path through. Among the info indexes, -1
// means there is nothing to read for this entry, and -2 that the kind fits but its reading is
// switched off. A folder also keeps -2 when its contents could not be counted.
std::int32_t TFileListModel::CreateEntry(std::string path, const TFileSearchRec& rec, bool isFolder,
                                         const std::string& upperExt) {
  // The walk through a folder runs on a worker while the loop turns (through
  // the search's window during a search), before the entry is begun.
  std::optional<TFileListViewDirStatistics> stats;
  if (isFolder && ReadOut(flvReadFolder)) {
    TDirStatisticsAnswer counted = DirStatisticsAnswer(fileSystem_, path, [this] { return TurnWhileCounting(); });
    // Added uncounted; its counts are said to be left out.
    if (counted.Silent) notResponding_.push_back(path);
    stats = std::move(counted.Stats);
  }
  // Built in place: at a million entries a second copy of each record is
  // a measurable share of adding.
  const auto index = entries_.Count();
  // Taken, not copied: a path the folder search made stays in its
  // thread's allocator, whose own allocations sort it once freed, not the
  // window's.
  TFileListViewItem* item = &entries_.AppendPath(std::move(path));
  const std::string& fullPath = item->FullPath;
  item->Size = rec.Size;
  item->IsFolder = isFolder;
  if (isFolder) {
    item->IconIndex = Icons().FolderIconIndex(fullPath);
    item->Category = fcFolder;
    item->SetFolderInfoIndex(-2);
    if (stats) {
      item->SetFolderInfoIndex(AddFolderInfo(stats->FileCountAll, stats->FileCountDirect, stats->FolderCountAll,
                                             stats->FolderCountDirect, stats->Deepness));
      // Replaces the size from the search record with the total of the folder's contents. A folder
      // that was not counted keeps the size of its record.
      item->Size = stats->TotalSize;
    }
  } else {
    item->IconIndex = Icons().FileIconIndex(fullPath, upperExt);
    item->Category = GetFileCategory(upperExt);
    item->SetFolderInfoIndex(-1);
  }
  item->Date = rec.Modified;
  item->Hidden = rec.IsHidden;
  item->ReadOnly = rec.IsReadOnly;
  if (options_.ReadOutDates) {
    item->Accessed = rec.Accessed;
    item->Created = rec.Created;
  }
  item->ModifiedUnix = rec.ModifiedUnix;
  item->ModifiedNsec = rec.ModifiedNsec;
  item->AccessedUnix = rec.AccessedUnix;
  item->AccessedNsec = rec.AccessedNsec;
  item->CreatedUnix = rec.CreatedUnix;
  item->CreatedNsec = rec.CreatedNsec;
  // Collects a bit for each time the entry does not have. If the modification time is known but
  // ReadOutDates is off, kMissingDate stays clear while the other three bits are set.
  item->MissingTimes =
      static_cast<std::uint8_t>((rec.HasModified ? 0 : kMissingDate) |
                                (options_.ReadOutDates && rec.HasModified ? 0 : kMissingModified) |
                                (options_.ReadOutDates && rec.HasAccessed ? 0 : kMissingAccessed) |
                                (options_.ReadOutDates && rec.HasCreated ? 0 : kMissingCreated));
  if (options_.SaveBaseDir && !searchBaseDir_.empty())
    item->BaseDirIndex = entries_.InternBaseDir(searchBaseDir_);
  // A negative count is raised to 0 first; cast directly to an unsigned size, -1 would become a
  // huge number.
  item->Custom.Resize(static_cast<std::size_t>(std::max(customStrColumnCount_, 0)),
                      static_cast<std::size_t>(std::max(customIntColumnCount_, 0)));

  const std::int32_t c = entries_.Items()[static_cast<std::size_t>(index)].Category;
  const std::string& ext = upperExt;  // only audio and video use it: never a folder
  // An audio file whose extension is not in the list gets -1, the same as a file of another
  // category. The -2 is given even before its extension is looked at.
  entries_.SetInfoIndex(index, fikAudio,
                        c != fcAudio                 ? -1
                        : !ReadOut(flvReadAudio) ? -2
                        : IsListAudioExtension(ext)  ? MakeAudioInfo(fullPath, -1)
                                                     : -1);
  entries_.SetInfoIndex(index, fikVideo,
                        c != fcVideo                 ? -1
                        : !ReadOut(flvReadVideo) ? -2
                        : IsListVideoExtension(ext)  ? MakeVideoInfo(fullPath, -1)
                                                     : -1);
  entries_.SetInfoIndex(index, fikImage,
                        c != fcImage                 ? -1
                        : !ReadOut(flvReadImage) ? -2
                                                     : MakeImageInfo(fullPath, -1));
  entries_.SetInfoIndex(index, fikDocument,
                        (c != fcDocument && c != fcWebsite) ? -1
                        : !ReadOut(flvReadDocument)     ? -2
                                                            : MakeDocumentInfo(fullPath, -1));
  // Text, attributes and volume do not depend on the category, so folders get these slots too.
  // Here a switched-off reading gives -1, not -2.
  entries_.SetInfoIndex(index, fikText, ReadOut(flvReadText) ? MakeTextInfo(fullPath, -1) : -1);
  entries_.SetInfoIndex(index, fikAttribute,
                        ReadOut(flvReadAttributes) ? MakeAttributeInfo(fullPath, -1) : -1);
  entries_.SetInfoIndex(index, fikVolume,
                        ReadOut(flvReadVolume) ? MakeVolumeInfo(fullPath, -1) : -1);

  // Gathered until AnnounceAddingDone hands the indexes over in one array.
  recentlyAdded_.push_back(index);
  return index;
}

std::int64_t TFileListModel::AddItem(const std::string& path, bool finish) {
  // A command arriving while a folder search runs (through the progress
  // window's event processing) is refused; a file-list import inside that
  // search hands its paths over here and is let through.
  if (searchingFolder_ && importDepth_ == 0) return -1;
  TFileSearchRec rec;
  // Has three states: found, not found, and empty when the file system gave no answer. It starts
  // as not found, so that an empty path is not reported as one that did not respond.
  std::optional<bool> found = false;
  if (!path.empty()) {
    const AddingRun run(*this);
    FindEach(
        fileSystem_, std::make_shared<const TStrArray>(1, path),
        [&](std::size_t, std::optional<bool> answer, const TFileSearchRec& r) {
          found = answer;
          if (answer.value_or(false)) rec = r;
        },
        [this] { return TurnWhileWaiting(); }, [this](auto most) { return SleepWhileWaiting(most); });
    // A cancel also leaves the question unanswered; counted as not found, the path stays out of
    // the report.
    if (addingCancelled_) found = false;
  }
  if (!found) notResponding_.push_back(path);
  if (!found.value_or(false)) {
    // Finishes even though this path failed, because earlier paths of the same operation may still
    // be waiting to be shown.
    if (finish) FinishAdding();
    return -1;
  }
  return AddItem(path, rec, finish);
}

std::int64_t TFileListModel::AddItem(std::string path, const TFileSearchRec& rec, bool finish) {
  if (searchingFolder_ && importDepth_ == 0) return -1;
  std::int64_t result = -1;
  // Cancelled in the run's progress window: the rest is not added.
  if (!path.empty() && !(addingRunDepth_ > 0 && addingCancelled_)) {
    std::string ext;
    if (rec.IsFolder) {
      // A folder becomes an entry first and its contents follow, each under its own option. The
      // returned index is that of the folder entry, or -1 if it was not added. The path is copied
      // here because the search below still needs it.
      if (options_.AddFolders && Admit(path, true, rec.IsHidden, AdmitSource::kSinglePath, ext))
        result = CreateEntry(path, rec, true, ext);
      if (options_.AddFilesFromFolders) SearchFolder(path, options_.SearchSubDirectories, false);
    } else if (options_.AddFiles && Admit(path, false, rec.IsHidden, AdmitSource::kSinglePath, ext)) {
      result = CreateEntry(std::move(path), rec, false, ext);
    }
    // Counts the path for the progress window. AskEach watches this counter so that it does not
    // count the same path a second time.
    TurnWhileAdding();
  }
  if (finish) FinishAdding();
  return result;
}

void TFileListModel::SearchFolder(const std::string& folder, bool recursive, bool finish) {
  if (!options_.AddFiles && !options_.AddFolders) return;
  if (searchingFolder_) return;  // never a search inside a search
  // Gives up if the window was cancelled earlier, so one cancel also ends the remaining folders of
  // a bracketed drop.
  if (options_.ShowFileSearchProgressDialog && createSearchProgress_ && !ShowSearchProgress()) return;
  {
    FlagScope searching(searchingFolder_, true);
    // CreateEntry stores this as the base directory of what the search finds. Both ways out clear
    // it, so that paths added singly later do not inherit it.
    searchBaseDir_ = folder;
    auto finder = std::make_unique<TFileFinderObj>(folder, recursive);
    finder->FillLists = false;
    finder->FillDetails = false;
    // The walk gets the list's options and filters in advance, so unwanted files need not travel
    // to this thread just to be refused by Admit.
    finder->IncludeFiles = options_.AddFiles;
    finder->IncludeFolders = options_.AddFolders;
    finder->IncludeHidden = options_.AddHiddenFiles;
    finder->OnlyTextFiles = options_.AddOnlyTextFiles;
    finder->ExtensionFilter.Assign(fileExtensionFilter_);
    finder->NameFilter.Assign(fileNameFilter_);
    try {
      TakeFolderSearch(std::move(finder));
    } catch (...) {
      searchBaseDir_.clear();
      throw;
    }
    searchBaseDir_.clear();
  }
  // While a bracket is open the window stays for the next folder, and EndAdding closes it.
  if (searchProgress_ && !addingBracketOpen_) searchProgress_.reset();
  // The search kept the loop turning with a window of its own; a run it was
  // part of counts its time afresh, so the few paths a drop holds after
  // a long folder do not flash a second window as the work ends.
  if (addingRunDepth_ > 0) addingStartedAt_ = addingTurnedAt_ = AddingNow();
  if (finish) FinishAdding();
}

bool TFileListModel::ShowSearchProgress() {
  if (!searchProgress_) searchProgress_ = createSearchProgress_();
  // A factory that yields no window does not stop the search, which then runs without one. False
  // is returned only for a window that has been cancelled.
  if (!searchProgress_) return true;
  if (searchProgress_->Canceled()) return false;
  searchProgress_->Show(SearchProgressTexts(options_.AddFolders ? strRes_.StrSearchFolder : strRes_.StrAddFiles));
  return true;
}

TFileListViewSearchProgressTexts TFileListModel::SearchProgressTexts(const std::string& caption) const {
  TFileListViewSearchProgressTexts texts;
  texts.Caption = caption;
  texts.Status = strRes_.StrFound + ":";
  texts.CurrentFile = strRes_.StrLastFound + ":";
  texts.CurrentFolder = strRes_.StrCurrentFolder + ":";
  texts.SearchedFiles = strRes_.StrSearchedFiles + ":";
  texts.SearchedFolders = strRes_.StrSearchedFolders + ":";
  texts.Cancel = strRes_.StrCancel;
  return texts;
}

TFileListModel::AddingRun::AddingRun(TFileListModel& list) : list_(list) {
  // Runs nest, and only the outermost one resets clock, count and cancel state. When Admit opens a
  // run inside that of AskEach, a cancel still holds for the rest of the outer run.
  if (list_.addingRunDepth_++ > 0) return;
  list_.addingStartedAt_ = list_.addingTurnedAt_ = list_.AddingNow();
  list_.addingShown_ = list_.addingCancelled_ = false;
  list_.addingSeen_ = 0;
}

TFileListModel::AddingRun::~AddingRun() {
  // The window belongs to the whole run and goes with its outermost scope, also when an exception
  // ends it.
  if (--list_.addingRunDepth_ == 0) list_.addingProgress_.reset();
}

void TFileListModel::TurnWhileAdding() {
  ++addingSeen_;
  TurnIfDue();
}

bool TFileListModel::TurnWhileWaiting() {
  TurnIfDue();
  // False tells the waiting caller to give up. The cancel flag stays set after a run until the
  // next one starts, so it counts only while a run is open.
  return !(addingRunDepth_ > 0 && addingCancelled_);
}

void TFileListModel::AskWithTurn(const std::function<void(const std::function<bool()>& turn)>& ask) {
  // Turn does nothing outside a run, so the callback handed out here needs one open for as long as
  // the question lasts.
  const AddingRun run(*this);
  ask([this] { return TurnWhileWaiting(); });
}

bool TFileListModel::TurnWhileCounting() {
  // Turn refuses to work while searchingFolder_ is set, so in a folder search the search's own
  // window has to be refreshed instead.
  if (!searchingFolder_ || importDepth_ > 0) return TurnWhileWaiting();
  // Inside a folder search its window turns the loop.
  if (!searchProgress_) return true;
  searchProgress_->RefreshGUI();
  return !searchProgress_->Canceled();
}

void TFileListModel::TurnIfDue() { Turn(0); }

std::optional<bool> TFileListModel::SleepWhileWaiting(std::chrono::milliseconds most) {
  // At least 1 ms is passed on, because 0 means a plain refresh to Turn. An empty result says that
  // no sleep took place, so the caller has to wait in another way.
  if (!Turn(static_cast<int>(std::max<std::int64_t>(1, most.count())))) return std::nullopt;
  return !(addingRunDepth_ > 0 && addingCancelled_);
}

// With 0 it refreshes the window, at most once per kAddingSliceMs; with a positive time it sleeps
// in the loop straight away. It returns true only if the window really slept.
bool TFileListModel::Turn(int sleepMs) {
  // A folder search turns the loop itself, with its window.
  if (addingRunDepth_ == 0 || searchingFolder_ || !createSearchProgress_) return false;
  const auto now = AddingNow();
  if (sleepMs == 0 && now - addingTurnedAt_ < std::chrono::milliseconds(kAddingSliceMs)) return false;
  if (!addingProgress_) addingProgress_ = createSearchProgress_();
  if (!addingProgress_) return false;
  // Shown once the run takes long: a short drop flashes no window.
  if (!addingShown_ && now - addingStartedAt_ >= std::chrono::milliseconds(kAddingShowProgressMs)) {
    addingProgress_->Show(SearchProgressTexts(strRes_.StrAddFiles));
    addingShown_ = true;
  }
  addingProgress_->SetCounts(addingSeen_, 0);
  bool slept = false;
  {
    // What the turn brings (a click, a drop, a timer of the window) finds
    // the list refusing commands, as during a folder search; an import
    // under way lets in only its own paths.
    FlagScope refusing(searchingFolder_, true);
    // AddItem lets a path through when importDepth_ is above 0, even with searchingFolder_ set.
    // Setting it to 0 for the turn closes that way to outside commands, and the guard gives the
    // import its depth back afterwards.
    const std::int32_t imports = std::exchange(importDepth_, 0);
    struct Restore {
      std::int32_t& depth;
      std::int32_t value;
      ~Restore() { depth = value; }
    } restore{importDepth_, imports};
    if (sleepMs > 0)
      slept = addingProgress_->SleepGUI(sleepMs);
    else
      addingProgress_->RefreshGUI();
  }
  // Copied into the list's own flag, which outlasts the window and is what the other methods
  // check.
  if (addingProgress_->Canceled()) addingCancelled_ = true;
  // Read again after the turn, so that time spent in the event loop does not use up the next slice
  // of work.
  addingTurnedAt_ = AddingNow();
  return slept;
}

// Receives on this thread what the walk finds on its worker, batch by batch, until Take reports
// the end. An empty batch means the walk was quiet for a while; that is when the window is shown
// and the silent state is told.
void TFileListModel::TakeFolderSearch(std::unique_ptr<TFileFinderObj> walk) {
  TFolderSearchWorker worker(std::move(walk));
  std::vector<TFolderSearchEvent> batch;
  std::size_t count = 0;
  std::string lastFolder, ext;
  std::int64_t filesSeen = 0, foldersSeen = 0;
  auto quietSince = std::chrono::steady_clock::now();
  bool saidSilent = false;
  // Until a window shows, one not shown turns the loop: the walk may wait
  // seconds for a link that does not answer.
  std::unique_ptr<TFileListViewSearchProgress> turner;
  if (!searchProgress_ && createSearchProgress_) turner = createSearchProgress_();
  // With nothing found yet, the loop sleeps until the walk wakes it.
  const TLoopSleep sleep = [&](std::chrono::milliseconds most) -> std::optional<bool> {
    TFileListViewSearchProgress* const window = searchProgress_ ? searchProgress_.get() : turner.get();
    if (!window || !window->SleepGUI(static_cast<int>(most.count()))) return std::nullopt;
    return !window->Canceled();
  };
  while (worker.Take(batch, count, kFolderSearchWaitMs, sleep)) {
    for (std::size_t i = 0; i < count; ++i) {
      // Looks a few paths ahead to speed up the duplicate check in Admit. With duplicates allowed
      // that check is not made, and neither is this.
      if (i + kPrefetchAhead < count && !options_.AllowDublicates)
        entries_.PrefetchPath(batch[i + kPrefetchAhead].Path);
      TFolderSearchEvent& e = batch[i];
      if (e.LeftOut) {
        notResponding_.push_back(e.Path);
        continue;
      }
      if (e.Entered) lastFolder = e.Path;
      filesSeen = e.FilesSeen;
      foldersSeen = e.FoldersSeen;
      const std::string* path = &e.Path;
      // An event for entering a folder only updates the progress; it does not become an entry.
      if (!e.Entered && Admit(e.Path, e.IsFolder, e.Rec.IsHidden, AdmitSource::kFolderSearch, ext)) {
        const std::int32_t at = CreateEntry(std::move(e.Path), e.Rec, e.IsFolder, ext);
        // CreateEntry has taken the text out of the event, so the progress window must read the
        // path from the entry instead.
        path = &entries_.Items()[static_cast<std::size_t>(at)].FullPath;
      }
      if (!TellSearchProgress(e, *path)) return;  // what still waits is dropped
    }
    if (turner && !searchProgress_) {
      turner->RefreshGUI();
      // Cancelled unseen: an Esc that reached the main window.
      if (turner->Canceled()) return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (count > 0) {
      quietSince = now;
      saidSilent = false;
      continue;
    }
    // The folder the walk is held in: the one it entered last, or the
    // search's own before it could enter it.
    const std::string& heldIn = lastFolder.empty() ? searchBaseDir_ : lastFolder;
    // A search without a window that goes quiet shows one, so that a walk
    // held in a silent mount can be seen and cancelled.
    if (!searchProgress_ && createSearchProgress_ &&
        now - quietSince >= std::chrono::milliseconds(kFolderSearchQuietMs)) {
      // The window that turned the loop unseen is the one shown.
      if (turner) searchProgress_ = std::move(turner);
      // The result can be ignored, since a cancelled window is noticed at the end of this pass.
      ShowSearchProgress();
      if (searchProgress_) searchProgress_->SetCurrentFolder(heldIn);
      if (searchProgress_) searchProgress_->SetCounts(filesSeen, foldersSeen);
    }
    // Quiet that long is a status: said, and the walk still waited for.
    if (searchProgress_ && !saidSilent && now - quietSince >= FsSilentAfter()) {
      searchProgress_->SetCurrentFolder(heldIn + ": " + strRes_.StrNotResponding);
      saidSilent = true;
    }
    if (searchProgress_) {
      searchProgress_->RefreshGUI();
      if (searchProgress_->Canceled()) {
        // Skipped because it did not respond: told with the rest left out.
        if (saidSilent) notResponding_.push_back(heldIn);
        return;
      }
    }
  }
}

// Returns false once the user has cancelled. Without a window nobody can cancel here, so the
// search goes on.
bool TFileListModel::TellSearchProgress(const TFolderSearchEvent& e, const std::string& path) {
  if (!searchProgress_) return true;
  if (e.Entered)
    searchProgress_->SetCurrentFolder(path);
  else
    searchProgress_->SetCurrentFile(path);
  searchProgress_->SetCounts(e.FilesSeen, e.FoldersSeen);
  searchProgress_->RefreshGUI();
  return !searchProgress_->Canceled();
}

void TFileListModel::AddFolder(const std::string& folder) {
  SearchFolder(folder, options_.SearchSubDirectories, true);
  ReportNotResponding();
}

void TFileListModel::AddFilesAndFolders(TStrArray files, TStrArray folders, bool finish) {
  if (files.empty() && folders.empty()) return;
  if (searchingFolder_) return;
  // Folders go in before files. AddEach empties the arrays it is given, which is why this method
  // and its neighbours take them by value.
  AddEach(folders);
  AddEach(files);
  ReportNotResponding();
  if (finish) FinishAdding();
}

void TFileListModel::AddDroppedFiles(TStrArray paths, bool finish) {
  if (paths.empty() || searchingFolder_) return;
  // The bracket keeps one search window open across all dropped folders instead of a new one for
  // each.
  BeginAdding();
  try {
    AddEach(paths);
  } catch (...) {
    EndAdding();
    // The paths collected so far are dropped with the failed operation, or they would turn up in
    // the report of the next one.
    notResponding_.clear();
    throw;
  }
  EndAdding();
  ReportNotResponding();
  // Must follow EndAdding: with the bracket open, FinishAdding refreshes the rows but announces
  // nothing.
  if (finish) FinishAdding();
}

void TFileListModel::AddStrings(TStrArray strings, bool finish) {
  if (strings.empty() || searchingFolder_) return;
  AddEach(strings);
  ReportNotResponding();
  if (finish) FinishAdding();
}

void TFileListModel::AddEach(TStrArray& paths) {
  std::size_t first = 0;
  AskEach(
      [&](TStrArray& piece, std::size_t most) {
        // Cuts the next piece from the array. With 2500 paths and at most 1000 per piece, the
        // ranges are 0 to 1000, 1000 to 2000 and 2000 to 2500; the fourth piece is empty and ends
        // the loop.
        const std::size_t end = std::min(paths.size(), first + most);
        // Moved, not copied: a dropped million was a block made per path on
        // the window's thread, and the caller's million freed in one turn
        // after.
        piece.assign(std::make_move_iterator(paths.begin() + static_cast<std::ptrdiff_t>(first)),
                     std::make_move_iterator(paths.begin() + static_cast<std::ptrdiff_t>(end)));
        first = end;
        return !piece.empty();
      },
      [&](std::string& path, std::optional<bool> found, const TFileSearchRec& rec) {
        if (!found) notResponding_.push_back(path);
        // Taken, not copied: a dropped million was two blocks made and one
        // freed per path on the window's thread.
        if (found.value_or(false)) AddItem(std::move(path), rec, false);
      });
  // What is left of a long run (its emptied strings' array) is freed aside.
  const bool large = paths.size() >= TFileListEntries::kFreeOffThreadEntries;
  FreeAside(std::make_unique<TStrArray>(std::move(paths)), large);
}

// Asks the file system about paths in pieces: next fills a piece or returns false at the end, and
// take receives each answer with its path. Between pieces a cancel ends the loop, so the remaining
// paths are not even asked about.
void TFileListModel::AskEach(const TPathPiece& next, const TTakeAnswer& take) {
  const AddingRun run(*this);
  // A mount that fell silent stays held across pieces (core/fsanswer).
  while (!addingCancelled_) {
    TStrArray piece;
    if (!next(piece, kAddingPiecePaths)) break;
    const auto asked = std::make_shared<TStrArray>(std::move(piece));
    FindEach(
        fileSystem_, asked,
        [&](std::size_t i, std::optional<bool> found, const TFileSearchRec& rec) {
          // The rest of a cancelled piece is taken no more.
          if (addingCancelled_) return;
          if (i + kPrefetchAhead < asked->size() && !options_.AllowDublicates)
            entries_.PrefetchPath((*asked)[i + kPrefetchAhead]);
          // If take leads to AddItem, the counter has usually moved by the time it returns. An
          // unchanged counter shows that this path still has to be counted.
          const std::int64_t seen = addingSeen_;
          take((*asked)[i], found, rec);
          // Every path counts and may turn the loop, whether it was added or not.
          if (addingSeen_ == seen) TurnWhileAdding();
        },
        [this] { return TurnWhileWaiting(); }, [this](auto most) { return SleepWhileWaiting(most); });
  }
}

void TFileListModel::ReportNotResponding() {
  TStrArray paths;
  // Emptied before the callback runs, so that adding started from there collects its own list and
  // nothing is reported twice.
  paths.swap(notResponding_);
  TellNotResponding(paths);
}

void TFileListModel::TellNotResponding(const TStrArray& paths) {
  if (!paths.empty() && onNotResponding_) onNotResponding_(paths);
}

void TFileListModel::BeginAdding() { addingBracketOpen_ = true; }

void TFileListModel::EndAdding() {
  // Closes the window without announcing anything; the caller still has to call FinishAdding.
  addingBracketOpen_ = false;
  searchProgress_.reset();
}

void TFileListModel::FinishAdding() {
  // The rows appear even while a bracket is open; only the step that follows the whole operation
  // waits for its end.
  RefreshItemCount();
  if (addingBracketOpen_) return;
  if (readingPort_)
    readingPort_->AfterAdding();
  else
    AnnounceAddingDone();
}

void TFileListModel::AnnounceAddingDone() {
  TIntArray added;
  // Swapped out before the callback, which may itself add entries; those then belong to the next
  // announcement.
  added.swap(recentlyAdded_);
  if (onAddingDone_) onAddingDone_(added);
}

void TFileListModel::SetFilterOn(bool on) {
  if (filterOn_ == on) return;
  // Switching the filter changes which entry each row stands for, so the view needs a full reset
  // rather than appended or removed rows.
  ResetRows([&] { filterOn_ = on; });
}

void TFileListModel::SetReadOut(TFileListViewReadOut category, bool on) {
  // Read before the bit changes, so the port can tell a category newly switched on from one that
  // was on already.
  const bool wasOn = ReadOut(category);
  if (on)
    readOut_ |= category;
  else
    readOut_ &= ~static_cast<std::uint32_t>(category);
  if (on && readingPort_) readingPort_->ReadOutSwitchedOn(category, wasOn);
}

void TFileListModel::RefreshItemCount() {
  // Rebuilt every time so that no row maps to a removed or moved entry.
  if (filterOn_) ComputeFilteredIndexes(*this);
  const auto count = filterOn_
                         ? static_cast<std::int32_t>(entries_.FilteredIndexes().size())
                         : entries_.Count();
  // Tests the entries, not the filtered count. A filter that hides every entry is handled further
  // down as a shrunken list and leaves the entries in place.
  if (entries_.Empty()) {
    // A reset is sent only if rows had been shown and no ResetRows is under way, since that sends
    // its own pair of signals.
    const bool announced = announcedRows_ != 0 && resetDepth_ == 0;
    if (announced && sink_) sink_->rowsAboutToReset();
    EmptyList();
    announcedRows_ = 0;
    if (announced && sink_) sink_->rowsReset();
    return;
  }
  // Only the count is updated inside ResetRows; the outermost call tells the sink when it ends.
  if (resetDepth_ > 0) {
    announcedRows_ = count;
    return;
  }
  // Sends the smallest signal that fits. From 10 announced rows to 14, the sink hears of rows 10
  // to 13; fewer rows cause a reset, and an equal number only a repaint, as contents may have
  // changed.
  if (count > announcedRows_) {
    const std::int32_t first = announcedRows_;
    announcedRows_ = count;
    if (sink_) sink_->rowsAppended(first, count - 1);
  } else if (count < announcedRows_) {
    if (sink_) sink_->rowsAboutToReset();
    announcedRows_ = count;
    if (sink_) sink_->rowsReset();
  } else if (sink_) {
    sink_->invalidate();
  }
}

void TFileListModel::ResetRows(const std::function<void()>& change) {
  // Calls may nest, and only the outermost one signals. The guard sends the closing signal even
  // when the change throws, so the sink is not left waiting in the middle of a reset.
  if (resetDepth_ == 0 && sink_) sink_->rowsAboutToReset();
  ++resetDepth_;
  struct Leave {
    TFileListModel& m;
    ~Leave() {
      --m.resetDepth_;
      if (m.resetDepth_ == 0 && m.Sink()) m.Sink()->rowsReset();
    }
  } leave{*this};
  change();
  RefreshItemCount();
}

void TFileListModel::RemoveRows(const TRowRanges& ranges, const std::function<void()>& remove) {
  // Inside a reset the separate removal signals would be wrong, and without ranges there are no
  // shown rows to report; both cases just remove and refresh.
  if (resetDepth_ > 0 || ranges.empty()) {
    remove();
    RefreshItemCount();
    return;
  }
  std::int32_t gone = 0;
  // Last is inclusive, so the ranges 2 to 4 and 7 to 7 make 3 + 1 = 4 rows. The ranges must refer
  // to the rows as announced and must not overlap, or rows would be counted twice.
  for (const TRowRange& r : ranges) gone += r.Last - r.First + 1;
  if (sink_) sink_->rowsAboutToBeRemoved(ranges);
  remove();
  // Brought in line with what the sink has just been told. With the old count, RefreshItemCount
  // would see a shorter list and reset the view, although the removal was already reported.
  announcedRows_ -= gone;
  if (sink_) sink_->rowsRemoved();
  // Rows not yet announced come now; the kept rows' texts may have
  // changed (numbering), and a filter may now pass other entries.
  RefreshItemCount();
}

void TFileListModel::EmptyList() {
  entries_.Clear();
  for (TFileListViewReaderState& r : readerStates_) {
    // Requests made for the old entries are withdrawn along with them.
    r.ReaderRequested = false;
    r.ReaderRestart = false;
  }
  // These indexes point to entries that no longer exist and must not be announced.
  recentlyAdded_.clear();
}

}  // namespace qb
