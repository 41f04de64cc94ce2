#include "filelist/filelistmodel.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "core/filetypes.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "filelist/filelistfilter.h"

namespace qb {

namespace {

constexpr std::string_view kAudioExtensions[] = {"MP3",  "OGG", "WMA", "WAV", "WAVE", "FLAC",
                                                 "OPUS", "SPX", "APE", "WV",  "BWF"};
constexpr std::string_view kVideoExtensions[] = {"AVI", "MP4", "MKV",  "WEBM", "FLV", "M4V", "F4V",
                                                 "3GP", "3GV", "DIVX", "MOV",  "QT",  "3GPP"};

std::string DefaultColumnCategoryCaption(TFileListViewColumnType) { return "NOT IMPLEMENTED"; }

// Reuses an in-range slot, appends otherwise; reads now or resets.
template <class Info, class Reset, class Read>
std::int32_t MakeSlot(TFileListEntries& entries, std::int32_t index, bool readNow, Reset reset,
                      Read read) {
  Info* slot = entries.EditInfoAt<Info>(index);
  if (!slot) {
    index = entries.AddInfo<Info>();
    slot = entries.EditInfoAt<Info>(index);
  }
  if (readNow) {
    *slot = Info();
    read(*slot);
    slot->Done = true;
  } else {
    reset(*slot);
  }
  return index;
}

// Sets a flag for a scope, also when the scope is left by an exception.
class FlagScope {
 public:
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

TFileListModel::TFileListModel(const std::string& dateFormat,
                               const std::string& monospaceFontName) {
  options_.DateFormat = dateFormat;
  options_.ExportFormatInfo = TFileListViewExportFormatInfo(dateFormat, monospaceFontName);
  ColumnCategoryCaptionFunc = DefaultColumnCategoryCaption;
  StatusTexts = DefaultStatusTexts();
  RegisterCatalogue();
  SetVisibleColumnsByTypes({flvColName, flvColDate, flvColSize, flvColPath});
  options_.ExportColumns = {{flvColName, 0}, {flvColSize, 0}, {flvColDate, 0}, {flvColPath, 0}};
}

TFileListModel::~TFileListModel() = default;

TFileListViewFileSystem& TFileListModel::Fs() { return FileSystem ? *FileSystem : defaultFs_; }
TFileListViewReaders& TFileListModel::Rd() { return Readers ? *Readers : defaultReaders_; }
TFileListViewIconSource& TFileListModel::Icons() { return IconSource ? *IconSource : defaultIcons_; }

// ---- State queries ---------------------------------------------------------------------

std::string TFileListModel::GetStatusText(std::int32_t status) const {
  if (status < 0 || static_cast<std::size_t>(status) >= StatusTexts.size()) return "?";
  return StatusTexts[static_cast<std::size_t>(status)];
}

std::string TFileListModel::GetCategoryText(std::int32_t category, bool plural) const {
  if (category < 0 || category >= 13) return std::string();
  const auto& names = plural ? StrRes.CategoryNamesPlural : StrRes.CategoryNames;
  return names[static_cast<std::size_t>(category)];
}

const std::string& TFileListModel::GetBaseDir(const TFileListViewItem& item) const {
  return entries_.BaseDir(item);
}

// ---- Info slots ------------------------------------------------------------------------

std::int32_t TFileListModel::MakeTextInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewTextInfo>(
      entries_, index, options_.ReadOutTextInfo && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadText(path, s); });
}

std::int32_t TFileListModel::MakeAudioInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewAudioInfo>(
      entries_, index, options_.ReadOutAudioInfo && !options_.UseThreads,
      [&](auto& s) { ResetSlot(s, path); }, [&](auto& s) { Rd().ReadAudio(path, s); });
}

std::int32_t TFileListModel::MakeImageInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewImageInfo>(
      entries_, index, options_.ReadOutImageInfo && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadImage(path, s); });
}

std::int32_t TFileListModel::MakeVideoInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewVideoInfo>(
      entries_, index, options_.ReadOutVideoInfo && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadVideo(path, s); });
}

std::int32_t TFileListModel::MakeDocumentInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewDocumentInfo>(
      entries_, index, options_.ReadOutDocumentInfo && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadDocument(path, s); });
}

std::int32_t TFileListModel::MakeAttributeInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewAttributeInfo>(
      entries_, index, options_.ReadOutAttributes && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadAttributes(path, s); });
}

std::int32_t TFileListModel::MakeVolumeInfo(const std::string& path, std::int32_t index) {
  return MakeSlot<TFileListViewVolumeInfo>(
      entries_, index, options_.ReadOutVolumeInfo && !options_.UseThreads,
      [](auto& s) { ResetSlot(s); }, [&](auto& s) { Rd().ReadVolume(path, s); });
}

std::int32_t TFileListModel::AddFolderInfo(std::int32_t fileCountAll, std::int32_t fileCountDirect,
                                           std::int32_t folderCountAll,
                                           std::int32_t folderCountDirect, std::int32_t deepness) {
  return entries_.AddInfo(
      TFileListViewFolderInfo{fileCountAll, fileCountDirect, folderCountAll, folderCountDirect, deepness});
}

// ---- Columns ---------------------------------------------------------------------------

void TFileListModel::RegisterCatalogue() {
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
  const std::int32_t index = FindColumnInfo(columnType, customIndex, true);
  TFileListViewColumnInfo& info = ColumnInfos[static_cast<std::size_t>(index)];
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
  if (index < 0 || static_cast<std::size_t>(index) >= ColumnInfos.size()) return false;
  TFileListViewColumnInfo& info = ColumnInfos[static_cast<std::size_t>(index)];
  info.Alignment = alignment;
  info.Caption = caption;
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

std::int32_t TFileListModel::FindColumnInfo(TFileListViewColumnType columnType,
                                            std::int32_t customIndex, bool addIfMissing) {
  for (std::size_t i = 0; i < ColumnInfos.size(); ++i)
    if (ColumnInfos[i].ColumnType == columnType && ColumnInfos[i].CustomIndex == customIndex)
      return static_cast<std::int32_t>(i);
  if (!addIfMissing) return -1;
  TFileListViewColumnInfo info;
  info.ColumnType = columnType;
  info.CustomIndex = customIndex;
  ColumnInfos.push_back(std::move(info));
  return static_cast<std::int32_t>(ColumnInfos.size() - 1);
}

bool TFileListModel::GetVisibleColumnType(std::int32_t position,
                                          TFileListViewColumnType& columnType,
                                          std::int32_t& customIndex) const {
  columnType = flvColNone;
  customIndex = 0;
  if (position < 0 || static_cast<std::size_t>(position) >= VisibleColumns.size()) return false;
  const std::int32_t info = VisibleColumns[static_cast<std::size_t>(position)];
  if (info < 0 || static_cast<std::size_t>(info) >= ColumnInfos.size()) return false;
  columnType = ColumnInfos[static_cast<std::size_t>(info)].ColumnType;
  customIndex = ColumnInfos[static_cast<std::size_t>(info)].CustomIndex;
  return true;
}

bool TFileListModel::IsColumnVisible(TFileListViewColumnType columnType) const {
  for (std::int32_t info : VisibleColumns)
    if (info >= 0 && static_cast<std::size_t>(info) < ColumnInfos.size() &&
        ColumnInfos[static_cast<std::size_t>(info)].ColumnType == columnType)
      return true;
  return false;
}

void TFileListModel::SetVisibleColumns(const TFileListViewColumnTypeIndexRecArr& columns) {
  VisibleColumns.clear();
  for (const TFileListViewColumnTypeIndexRec& c : columns)
    VisibleColumns.push_back(FindColumnInfo(c.ColumnType, c.CustomIndex, true));
  RebuildHeader(true, true, true);
}

void TFileListModel::SetVisibleColumnTypes(const TFileListViewColumnTypeArr& types) {
  TFileListViewColumnTypeIndexRecArr columns;
  for (TFileListViewColumnType t : types) columns.push_back({t, 0});
  SetVisibleColumns(columns);
}

void TFileListModel::SetVisibleColumnsByTypes(std::initializer_list<TFileListViewColumnType> types) {
  TFileListViewColumnTypeIndexRecArr columns;
  std::size_t taken = 0;
  for (TFileListViewColumnType t : types) {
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
  if (index < 0) return;
  ColumnInfos[static_cast<std::size_t>(index)].Caption = caption;
  RebuildHeader(true, false, false);
}

std::uint32_t TFileListModel::VisibleCheckSumColumns() const {
  std::uint32_t mask = 0;
  for (std::int32_t info : VisibleColumns) {
    if (info < 0 || static_cast<std::size_t>(info) >= ColumnInfos.size()) continue;
    const TFileListViewColumnType t = ColumnInfos[static_cast<std::size_t>(info)].ColumnType;
    if (t >= flvColCheckSumMD5 && t <= flvColCheckSumSHA2_512) mask |= 1u << (t - flvColCheckSumMD5);
  }
  return mask;
}

void TFileListModel::RebuildHeader(bool setCaptions, bool setWidths, bool setColumns) {
  if (HeaderLocked) return;
  auto infoAt = [&](std::size_t position) -> const TFileListViewColumnInfo* {
    const std::int32_t i = VisibleColumns[position];
    if (i < 0 || static_cast<std::size_t>(i) >= ColumnInfos.size()) return nullptr;
    return &ColumnInfos[static_cast<std::size_t>(i)];
  };
  if (setColumns && VisibleColumns.size() != HeaderColumns.size()) {
    const std::size_t old = HeaderColumns.size();
    HeaderColumns.resize(VisibleColumns.size());
    for (std::size_t p = old; p < HeaderColumns.size(); ++p)
      if (const TFileListViewColumnInfo* info = infoAt(p))
        HeaderColumns[p] = {info->Caption, info->Width, info->Alignment};
  }
  const std::size_t count = std::min(HeaderColumns.size(), VisibleColumns.size());
  std::vector<std::int32_t> stored;
  for (std::size_t p = 0; p < count; ++p) {
    const TFileListViewColumnInfo* info = infoAt(p);
    if (!info) {
      stored.push_back(0);
      continue;
    }
    if (setCaptions) HeaderColumns[p].Caption = info->Caption;
    if (setColumns) HeaderColumns[p].Alignment = info->Alignment;
    if (setWidths && !columnAutoSize_) HeaderColumns[p].Width = info->Width;
    stored.push_back(info->Width);
  }
  if (setWidths && columnAutoSize_) {
    const std::vector<std::int32_t> widths = AutoSizeColumnWidths(stored, ControlWidth);
    for (std::size_t p = 0; p < count; ++p) HeaderColumns[p].Width = widths[p];
  }
  if (Sink)
    Sink->headerChanged((setCaptions ? flvHeaderCaptions : 0u) | (setWidths ? flvHeaderWidths : 0u) |
                        (setColumns ? flvHeaderColumns : 0u));
  // Only visible checksum columns are computed, so a pass is needed when
  // their set changed; a width-only rebuild on every resize starts none.
  const std::uint32_t sums = VisibleCheckSumColumns();
  const bool changed = sums != checkSumColumns_;
  checkSumColumns_ = sums;
  if (changed && options_.ReadOutCheckSums && readingPort_) readingPort_->StartCheckSumReading();
}

void TFileListModel::SetColumnAutoSize(bool value) {
  if (value == columnAutoSize_) return;
  columnAutoSize_ = value;
  RebuildHeader(false, true, false);
}

std::string TFileListModel::GetColumnCategoryCaption(TFileListViewColumnType columnType) const {
  return ColumnCategoryCaptionFunc ? ColumnCategoryCaptionFunc(columnType) : std::string();
}

void TFileListModel::MarkVisibleColumns() {
  for (TFileListViewColumnInfo& info : ColumnInfos) info.Visible = false;
  for (std::int32_t i : VisibleColumns)
    if (i >= 0 && static_cast<std::size_t>(i) < ColumnInfos.size())
      ColumnInfos[static_cast<std::size_t>(i)].Visible = true;
}

void TFileListModel::StoreColumnWidths(const std::vector<std::int32_t>& headerWidths) {
  const std::size_t count = std::min(headerWidths.size(), VisibleColumns.size());
  for (std::size_t p = 0; p < count; ++p) {
    const std::int32_t i = VisibleColumns[p];
    if (i >= 0 && static_cast<std::size_t>(i) < ColumnInfos.size())
      ColumnInfos[static_cast<std::size_t>(i)].Width = headerWidths[p];
  }
}

TFileListViewColumnVisInfoArray TFileListModel::GetColumnLayout() const {
  std::vector<std::int32_t> slots(ColumnInfos.size(), -1);
  for (std::size_t i = 0; i < ColumnInfos.size(); ++i) {
    const TFileListViewColumnInfo& info = ColumnInfos[i];
    if (info.Selectable && info.Position >= 0 && static_cast<std::size_t>(info.Position) < slots.size())
      slots[static_cast<std::size_t>(info.Position)] = static_cast<std::int32_t>(i);
  }
  TFileListViewColumnVisInfoArray out;
  for (std::int32_t i : slots)
    if (i >= 0) out.push_back({i, ColumnInfos[static_cast<std::size_t>(i)].Visible});
  return out;
}

TFileListViewColumnVisInfoArray TFileListModel::GetDefaultColumnLayout() const {
  std::vector<std::int32_t> slots(ColumnInfos.size(), -1);
  for (std::size_t i = 0; i < ColumnInfos.size(); ++i) {
    const TFileListViewColumnInfo& info = ColumnInfos[i];
    if (info.Selectable && info.DefaultPosition >= 0 &&
        static_cast<std::size_t>(info.DefaultPosition) < slots.size())
      slots[static_cast<std::size_t>(info.DefaultPosition)] = static_cast<std::int32_t>(i);
  }
  TFileListViewColumnVisInfoArray out;
  for (std::int32_t i : slots)
    if (i >= 0) out.push_back({i, ColumnInfos[static_cast<std::size_t>(i)].DefaultVisible});
  return out;
}

void TFileListModel::ApplyColumnLayout(bool rebuild, bool updateReading,
                                       const TFileListViewColumnVisInfoArray& layout) {
  ColumnOrder.clear();
  VisibleColumns.clear();
  for (const TFileListViewColumnVisInfoRec& entry : layout) {
    // A layout from a settings file may name infos that do not exist.
    if (entry.InfoIndex < 0 || static_cast<std::size_t>(entry.InfoIndex) >= ColumnInfos.size())
      continue;
    TFileListViewColumnInfo& info = ColumnInfos[static_cast<std::size_t>(entry.InfoIndex)];
    info.Visible = entry.Visible;
    info.Position = static_cast<std::int32_t>(ColumnOrder.size());
    ColumnOrder.push_back(entry.InfoIndex);
    if (entry.Visible) VisibleColumns.push_back(entry.InfoIndex);
  }
  if (rebuild) RebuildHeader(true, true, true);
  if (updateReading && readingPort_) readingPort_->UpdateReadOutFromColumns();
}

// ---- Adding ----------------------------------------------------------------------------

bool TFileListModel::IsDuplicate(std::string_view path) const {
  return entries_.Contains(path);
}

bool TFileListModel::ImportOnce(const std::string& path, const std::function<void()>& import) {
  std::string key = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    key = real;
    std::free(real);
  }
  // A file that lists itself, or files that list each other, would recurse
  // until the stack overflows: each file is imported once per chain.
  if (!importing_.insert(key).second) return false;
  struct Leave {
    std::unordered_set<std::string>& underWay;
    const std::string& key;
    ~Leave() { underWay.erase(key); }
  } leave{importing_, key};
  import();
  return true;
}

void TFileListModel::RunImport(const std::string& path) {
  if (!ImportFileList) return;
  ImportOnce(path, [&] {
    ++importDepth_;
    struct Leave {
      std::int32_t& depth;
      ~Leave() { --depth; }
    } leave{importDepth_};
    ImportFileList(*this, path);
  });
}

bool TFileListModel::Admit(const std::string& path, bool isFolder, bool hidden, AdmitSource source) {
  if (OnCanAdd) {
    bool canAdd = true;
    OnCanAdd(path, GetItemCount(), isFolder, canAdd);
    if (!canAdd) return false;
  }
  // A folder cannot be read as a list, whatever its name.
  if (options_.AllowFileListImport && !isFolder) {
    std::string wanted = options_.FileListExportExt;
    wanted.erase(std::remove(wanted.begin(), wanted.end(), '.'), wanted.end());
    const std::string ext = GetFileExtWithoutDot(std::string_view(path).substr(NameOffsetOf(path)));
    if (!wanted.empty() && utf8::LowerCase(ext) == utf8::LowerCase(wanted)) RunImport(path);
  }
  if (options_.FileLimit > 0 && GetItemCount() >= options_.FileLimit) return false;
  if (!options_.AllowDublicates && IsDuplicate(path)) return false;
  if (options_.ApplyFilterForSingleFiles) {
    if (!options_.FileNameFilter.Matches(path)) return false;
    if (hidden && !options_.AddHiddenFiles) return false;
    if (options_.AddOnlyTextFiles && !isFolder && source == AdmitSource::kSinglePath &&
        !SearchingFolder && Fs().IsBinaryFile(path))
      return false;
  }
  if (!isFolder) {
    const std::string ext =
        utf8::UpperCase(GetFileExtWithoutDot(std::string_view(path).substr(NameOffsetOf(path))));
    if (!options_.FileExtensionFilter.Matches(ext, !options_.ApplyFilterForSingleFiles))
      return false;
  }
  return true;
}

std::int32_t TFileListModel::CreateEntry(const std::string& path, const TFileSearchRec& rec,
                                         bool isFolder) {
  // Built in place: at a million entries a second copy of each record is
  // a measurable share of adding.
  const auto index = entries_.Count();
  TFileListViewItem* item = &entries_.AppendPath(path);
  item->Size = rec.Size;
  item->IsFolder = isFolder;
  if (isFolder) {
    item->IconIndex = Icons().FolderIconIndex(path);
    item->Category = fcFolder;
    item->SetFolderInfoIndex(-2);
    TFileListViewDirStatistics stats;
    if (options_.ReadOutFolderInfo && Fs().GetDirStatistics(path, stats)) {
      item->SetFolderInfoIndex(AddFolderInfo(stats.FileCountAll, stats.FileCountDirect,
                                             stats.FolderCountAll, stats.FolderCountDirect,
                                             stats.Deepness));
      item->Size = stats.TotalSize;
    }
  } else {
    const std::string ext = item->Ext();
    item->IconIndex = Icons().FileIconIndex(path, ext);
    item->Category = GetFileCategory(ext);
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
  item->MissingTimes =
      static_cast<std::uint8_t>((rec.HasModified ? 0 : kMissingDate) |
                                (options_.ReadOutDates && rec.HasModified ? 0 : kMissingModified) |
                                (options_.ReadOutDates && rec.HasAccessed ? 0 : kMissingAccessed) |
                                (options_.ReadOutDates && rec.HasCreated ? 0 : kMissingCreated));
  if (options_.SaveBaseDir && !SearchBaseDir.empty())
    item->BaseDirIndex = entries_.InternBaseDir(SearchBaseDir);
  item->CustomStrings.resize(static_cast<std::size_t>(std::max(CustomStrColumnCount, 0)));
  item->CustomInts.resize(static_cast<std::size_t>(std::max(CustomIntColumnCount, 0)));
  if ((CustomStrColumnCount > 0 || CustomIntColumnCount > 0) && OnFetchCustomColumnContent) {
    // The handler gets copies: whatever it does to the list cannot leave
    // it holding a dangling reference.
    std::int32_t id = item->ID;
    TStrArray strings = item->CustomStrings;
    TInt64Array ints = item->CustomInts;
    OnFetchCustomColumnContent(index, path, id, strings, ints);
    const TFileListViewItem* again = entries_.Find(index);
    if (!again || again->FullPath != path) return -1;  // the handler emptied the list
    entries_.Change(index, [&](TFileListViewItem& it) {
      it.ID = id;
      it.CustomStrings = std::move(strings);
      it.CustomInts = std::move(ints);
    });
  }

  const std::int32_t c = entries_.Items()[static_cast<std::size_t>(index)].Category;
  const std::string ext =
      c == fcAudio || c == fcVideo ? entries_.Items()[static_cast<std::size_t>(index)].Ext() : std::string();
  entries_.SetInfoIndex(index, fikAudio,
                        c != fcAudio                 ? -1
                        : !options_.ReadOutAudioInfo ? -2
                        : IsListAudioExtension(ext)  ? MakeAudioInfo(path, -1)
                                                     : -1);
  entries_.SetInfoIndex(index, fikVideo,
                        c != fcVideo                 ? -1
                        : !options_.ReadOutVideoInfo ? -2
                        : IsListVideoExtension(ext)  ? MakeVideoInfo(path, -1)
                                                     : -1);
  entries_.SetInfoIndex(index, fikImage,
                        c != fcImage                 ? -1
                        : !options_.ReadOutImageInfo ? -2
                                                     : MakeImageInfo(path, -1));
  entries_.SetInfoIndex(index, fikDocument,
                        (c != fcDocument && c != fcWebsite) ? -1
                        : !options_.ReadOutDocumentInfo     ? -2
                                                            : MakeDocumentInfo(path, -1));
  entries_.SetInfoIndex(index, fikText, options_.ReadOutTextInfo ? MakeTextInfo(path, -1) : -1);
  entries_.SetInfoIndex(index, fikAttribute,
                        options_.ReadOutAttributes ? MakeAttributeInfo(path, -1) : -1);
  entries_.SetInfoIndex(index, fikVolume,
                        options_.ReadOutVolumeInfo ? MakeVolumeInfo(path, -1) : -1);

  RecentlyAdded.push_back(index);
  return index;
}

std::int64_t TFileListModel::AddItem(const std::string& path, bool finish) {
  // A command arriving while a folder search runs (through the progress
  // window's event processing) is refused; a file-list import inside that
  // search hands its paths over here and is let through.
  if (SearchingFolder && importDepth_ == 0) return -1;
  TFileSearchRec rec;
  if (path.empty() || !Fs().FindFirst(path, rec)) {
    if (finish) FinishAdding();
    return -1;
  }
  return AddItem(path, rec, finish);
}

std::int64_t TFileListModel::AddItem(const std::string& path, const TFileSearchRec& rec,
                                     bool finish) {
  if (SearchingFolder && importDepth_ == 0) return -1;
  std::int64_t result = -1;
  if (!path.empty()) {
    if (rec.IsFolder) {
      if (options_.AddFolders && Admit(path, true, rec.IsHidden, AdmitSource::kSinglePath))
        result = CreateEntry(path, rec, true);
      if (options_.AddFilesFromFolders) SearchFolder(path, options_.SearchSubDirectories, false);
    } else if (options_.AddFiles && Admit(path, false, rec.IsHidden, AdmitSource::kSinglePath)) {
      result = CreateEntry(path, rec, false);
    }
  }
  if (finish) FinishAdding();
  return result;
}

void TFileListModel::SearchFolder(const std::string& folder, bool recursive, bool finish) {
  if (!options_.AddFiles && !options_.AddFolders) return;
  if (SearchingFolder) return;  // never a search inside a search
  if (options_.ShowFileSearchProgressDialog && CreateSearchProgress) {
    if (!SearchProgress) SearchProgress = CreateSearchProgress();
    if (SearchProgress) {
      if (SearchProgress->Canceled()) return;
      TFileListViewSearchProgressTexts texts;
      texts.Caption = options_.AddFolders ? StrRes.StrSearchFolder : StrRes.StrAddFiles;
      texts.Status = StrRes.StrFound + ":";
      texts.CurrentFile = StrRes.StrLastFound + ":";
      texts.CurrentFolder = StrRes.StrCurrentFolder + ":";
      texts.SearchedFiles = StrRes.StrSearchedFiles + ":";
      texts.SearchedFolders = StrRes.StrSearchedFolders + ":";
      texts.Cancel = StrRes.StrCancel;
      SearchProgress->Show(texts);
    }
  }
  {
    FlagScope searching(SearchingFolder, true);
    SearchBaseDir = folder;
    TFileFinderObj finder(folder, recursive);
    finder.FillLists = false;
    finder.FillDetails = false;
    finder.IncludeFiles = options_.AddFiles;
    finder.IncludeFolders = options_.AddFolders;
    finder.IncludeHidden = options_.AddHiddenFiles;
    finder.OnlyTextFiles = options_.AddOnlyTextFiles;
    finder.ExtensionFilter.Assign(options_.FileExtensionFilter);
    finder.NameFilter.Assign(options_.FileNameFilter);
    finder.OnFoundWithSearchRec = [this](TFileFinderObj& sender, const std::string& path,
                                         const TFileSearchRec& rec, std::int64_t, std::int64_t,
                                         std::int64_t filesSeen, std::int64_t,
                                         std::int64_t foldersSeen, bool isFolder) {
      FolderSearchEntryFound(sender, path, rec, filesSeen, foldersSeen, isFolder);
    };
    if (SearchProgress)
      finder.OnEnterFolder = [this](TFileFinderObj& sender, const std::string& path, std::int64_t,
                                    std::int64_t filesSeen, std::int64_t,
                                    std::int64_t foldersSeen) {
        FolderSearchFolderEntered(sender, path, filesSeen, foldersSeen);
      };
    try {
      finder.Execute();
    } catch (...) {
      SearchBaseDir.clear();
      throw;
    }
    SearchBaseDir.clear();
  }
  if (SearchProgress && !AddingBracketOpen) SearchProgress.reset();
  if (finish) FinishAdding();
}

void TFileListModel::FolderSearchEntryFound(TFileFinderObj& sender, const std::string& path,
                                            const TFileSearchRec& searchRec,
                                            std::int64_t filesSeen, std::int64_t foldersSeen,
                                            bool isFolder) {
  if (Admit(path, isFolder, searchRec.IsHidden, AdmitSource::kFolderSearch))
    CreateEntry(path, searchRec, isFolder);
  if (!SearchProgress) return;
  SearchProgress->SetCurrentFile(path);
  SearchProgress->SetCounts(filesSeen, foldersSeen);
  SearchProgress->RefreshGUI();
  if (SearchProgress->Canceled()) sender.Abort = true;
}

void TFileListModel::FolderSearchFolderEntered(TFileFinderObj& sender, const std::string& folder,
                                               std::int64_t filesSeen, std::int64_t foldersSeen) {
  if (!SearchProgress) return;
  SearchProgress->SetCurrentFolder(folder);
  SearchProgress->SetCounts(filesSeen, foldersSeen);
  SearchProgress->RefreshGUI();
  if (SearchProgress->Canceled()) sender.Abort = true;
}

void TFileListModel::AddFolder(const std::string& folder) {
  SearchFolder(folder, options_.SearchSubDirectories, true);
}

void TFileListModel::AddFilesAndFolders(const TStrArray& files, const TStrArray& folders, bool finish) {
  if (files.empty() && folders.empty()) return;
  if (SearchingFolder) return;
  for (const std::string& f : folders) AddItem(f, false);
  for (const std::string& f : files) AddItem(f, false);
  if (finish) FinishAdding();
}

void TFileListModel::AddDroppedFiles(const TStrArray& paths, bool finish) {
  if (paths.empty() || SearchingFolder) return;
  BeginAdding();
  try {
    for (const std::string& p : paths) AddItem(p, false);
  } catch (...) {
    EndAdding();
    throw;
  }
  EndAdding();
  if (finish) FinishAdding();
}

void TFileListModel::AddStrings(const TStrArray& strings, bool finish) {
  if (strings.empty() || SearchingFolder) return;
  for (const std::string& s : strings) AddItem(s, false);
  if (finish) FinishAdding();
}

void TFileListModel::BeginAdding() { AddingBracketOpen = true; }

void TFileListModel::EndAdding() {
  AddingBracketOpen = false;
  SearchProgress.reset();
}

void TFileListModel::FinishAdding() {
  RefreshItemCount();
  if (AddingBracketOpen) return;
  if (readingPort_)
    readingPort_->AfterAdding();
  else
    AnnounceAddingDone();
}

void TFileListModel::AnnounceAddingDone() {
  TIntArray added;
  added.swap(RecentlyAdded);
  if (OnAddingDone) OnAddingDone(added);
}

void TFileListModel::RefreshItemCount() {
  // Rebuilt every time so that no row maps to a removed or moved entry.
  if (options_.FilterOn) ComputeFilteredIndexes(*this);
  const auto count = options_.FilterOn
                         ? static_cast<std::int32_t>(entries_.FilteredIndexes().size())
                         : entries_.Count();
  if (entries_.Empty()) {
    const bool announced = announcedRows_ != 0 && resetDepth_ == 0;
    if (announced && Sink) Sink->rowsAboutToReset();
    EmptyList();
    announcedRows_ = 0;
    if (announced && Sink) Sink->rowsReset();
    return;
  }
  if (resetDepth_ > 0) {
    announcedRows_ = count;
    return;
  }
  if (count > announcedRows_) {
    const std::int32_t first = announcedRows_;
    announcedRows_ = count;
    if (Sink) Sink->rowsAppended(first, count - 1);
  } else if (count < announcedRows_) {
    if (Sink) Sink->rowsAboutToReset();
    announcedRows_ = count;
    if (Sink) Sink->rowsReset();
  } else if (Sink) {
    Sink->invalidate();
  }
}

void TFileListModel::ResetRows(const std::function<void()>& change) {
  if (resetDepth_ == 0 && Sink) Sink->rowsAboutToReset();
  ++resetDepth_;
  struct Leave {
    TFileListModel& m;
    ~Leave() {
      --m.resetDepth_;
      if (m.resetDepth_ == 0 && m.Sink) m.Sink->rowsReset();
    }
  } leave{*this};
  change();
  RefreshItemCount();
}

void TFileListModel::EmptyList() {
  entries_.Clear();
  for (TFileListViewReaderState& r : ReaderStates) {
    r.ReaderRequested = false;
    r.ReaderRestart = false;
  }
  RecentlyAdded.clear();
}

}  // namespace qb
