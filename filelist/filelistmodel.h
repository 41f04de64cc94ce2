// The window-independent file list: entries, info arrays, column catalogue
// and layout, export options, texts and the adding of paths, files, folders
// and folder searches. The Qt view TFileListView owns one and forwards to
// it; everything here runs on the GUI thread.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/basic.h"
#include "core/filefilters.h"
#include "core/filefinder.h"
#include "core/numbers.h"
#include "filelist/exportoptions.h"
#include "filelist/filelistcolumns.h"
#include "filelist/filelistentries.h"
#include "filelist/filelistitems.h"
#include "filelist/filelistports.h"
#include "filelist/filelisttexts.h"

namespace qb {

// The reading categories with a background pass, in the order the
// end-of-adding step starts them.
enum TFileListViewReaderCategory : std::int32_t {
  flvReaderAudio,
  flvReaderVideo,
  flvReaderText,
  flvReaderCheckSums,
  flvReaderImage,
  flvReaderDocument,
  flvReaderAttributes,
  flvReaderVolume,
};
inline constexpr std::int32_t kFileListViewReaderCategoryCount = 8;

struct TFileListViewReaderState {
  bool ReaderRunning = false;
  bool ReaderRequested = false;  // another pass wanted when this one ends
  bool ReaderRestart = false;    // entries were removed during the pass
  std::int32_t ReaderDone = 0;
  std::int32_t ReaderTotal = 0;
  // The pass waits on a read that does not return, and no further reader
  // may be left behind (kMaxStuckReaders).
  bool ReaderHeld = false;
  // Entries not read because a read on their device was left behind (not
  // tried again while the device is held dead).
  std::int32_t ReaderSkipped = 0;
  // The entry being read now that takes long: bytes read of its size (0
  // of 0 when none is known).
  std::int64_t ReaderBytesDone = 0, ReaderBytesTotal = 0;
};

// One header column as the view shows it (RebuildHeader's result).
struct TFileListViewHeaderColumn {
  std::string Caption;
  std::int32_t Width = 0;
  TAlignment Alignment = taLeftJustify;
};

// Upper-case extensions whose files get audio and video slots (exact).
bool IsListAudioExtension(std::string_view upperExt);
bool IsListVideoExtension(std::string_view upperExt);

// One condition of the column-condition filter view.
struct TFileListViewFilterRec {
  TFileListViewColumnType ColumnType = flvColNone;
  std::string Text;
  std::int32_t Mode = 0;  // 0 equals, 1 contains, 2 starts with, 3 regular expression (whole)
  bool IgnoreCase = false;
  std::int32_t Disabled = 0;  // non-zero: skipped
};
using TFileListViewFilterArray = std::vector<TFileListViewFilterRec>;

using TFileListViewReaderStates =
    std::array<TFileListViewReaderState, kFileListViewReaderCategoryCount>;

class TFileListModel;
struct TFolderSearchEvent;
namespace test {
class FileListModelAccess;
}
using TCreateSearchProgress = std::function<std::unique_ptr<TFileListViewSearchProgress>()>;
using TImportFileList = std::function<void(TFileListModel& list, const std::string& path)>;
// Reports progress of long work; false when the user cancelled.
using TLongWorkProgress = std::function<bool(std::int64_t done, std::int64_t total)>;
// Runs job off the list's thread while its loop waits asleep; the job may
// read the list, whose entries' changes meanwhile end it first
// (SetReaderAside). Returns what job returned, false once stopped.
using TRunAside = std::function<bool(const std::function<bool(const TLongWorkProgress&)>& job)>;
// Long work with its progress and, when it can run a part aside, how.
using TRunLongWork =
    std::function<void(const std::function<void(const TLongWorkProgress&, const TRunAside&)>& work)>;
using TCanAddEvent = std::function<void(const std::string& path, std::int32_t expectedIndex,
                                        bool isFolder, bool& canAdd)>;
using TAddingDoneEvent = std::function<void(const TIntArray& recentlyAdded)>;
using TDeleteItemEvent =
    std::function<void(std::int32_t row, std::int32_t itemIndex, std::int32_t id, bool& canDelete)>;

// The list's settings: what the user and the settings file choose. A plain
// record, so a caller can copy it, change the copy and compare; every field
// takes effect when the list next reads it. Not here: what acts at once
// when it changes, through the model's own setter: the column auto size
// (rebuilds the header), the filter view (SetFilterOn, maps the rows anew),
// the reading categories (SetReadOut, starts a pass), and the extension and
// name filters (objects that keep their parsed and compiled state).
struct TFileListOptions {
  bool AllowDublicates = true;
  bool AllowItemRearranging = true;
  bool AllowSortingColumnHeaders = true;
  bool AllowDelKey = true;
  bool AllowFileListExport = true;
  bool AllowFileListImport = true;
  bool AddFiles = true;
  bool AddFilesFromFolders = true;
  bool SearchSubDirectories = true;
  bool OpenFileOnDoubleClick = true;
  bool ShowFileSearchProgressDialog = true;
  bool ShowPopUpMenuFileAddingOptions = true;
  bool ShowPopUpMenuOpenFile = true;
  bool SortStable = true;
  bool FileSizeIncludeUnit = true;
  bool UseThreads = true;
  bool AllowColumnCustomization = false;
  bool ApplyFilterForSingleFiles = false;
  bool AddFolders = false;
  bool AddHiddenFiles = false;
  bool AddOnlyTextFiles = false;
  bool AddOnlyTextFilesDefault = false;
  bool SaveBaseDir = false;
  bool ShowStandardPopUpMenu = false;
  bool ShowFilterOptOnlyTextFiles = false;
  bool CollectFilesRemoved = false;
  bool ReadOutDates = false;
  bool Checkboxes = false;
  bool ShowFileIcons = true;
  TFileListViewColumnType AutoSortColumn = flvColNone;
  TSortingOrderType AutoSortOrder = soAscending;
  TAlwaysNeverAskOption UpdateFileListAfterFilterChange = anaOptAsk;
  TSizeType FileSizeType = sizeTypeBestUnit;
  std::int32_t FileSizeDecimalPlaces = 3;
  std::int32_t FileLimit = 0;  // 0: no limit
  std::string DateFormat;      // the model's constructor sets it
  std::string FileListExportExt = "filelist";
  TFileListViewColumnTypeIndexRecArr ExportColumns;

  // What the main window sets for export and grouping.
  TFileListViewExportFormatInfo ExportFormatInfo;
  bool GroupingOn = false;
  TFileListViewColumnTypeArr GroupingColumns{flvColType};
  std::int32_t GroupOrder = 0;  // 0, 1 sorted ascending, descending; 2 first appearance
};
static_assert(std::is_aggregate_v<TFileListOptions> && std::is_copy_assignable_v<TFileListOptions>);

class TFileListModel {
 public:
  // dateFormat becomes DateFormat and the date formats of the export
  // options (the view derives it from the locale); monospaceFontName the
  // text style's font.
  explicit TFileListModel(const std::string& dateFormat = "dd.mm.yyyy hh:nn:ss",
                          const std::string& monospaceFontName = std::string());
  TFileListModel(const TFileListModel&) = delete;
  TFileListModel& operator=(const TFileListModel&) = delete;
  ~TFileListModel();

  // ---- Options -------------------------------------------------------------
  // Written freely: the list reads them when it next needs them.
  const TFileListOptions& Options() const { return options_; }
  TFileListOptions& MutableOptions() { return options_; }
  bool ColumnAutoSize() const { return columnAutoSize_; }
  // Rows map through FilteredIndexes while on. The setter counts the rows
  // anew inside one reset; nothing when unchanged. Off shows every entry
  // again and leaves the conditions as they are.
  bool FilterOn() const { return filterOn_; }
  void SetFilterOn(bool on);
  // Whether the list reads a category's values (folder counts, the readers'
  // infos). Switched on, the reading port starts the category's reading
  // (folder and volume on every switch on, the others when it was off);
  // without a port only the switch changes.
  bool ReadOut(TFileListViewReadOut category) const { return (readOut_ & category) != 0; }
  void SetReadOut(TFileListViewReadOut category, bool on);
  const TFileExtensionFilterObj& FileExtensionFilter() const { return fileExtensionFilter_; }
  TFileExtensionFilterObj& MutableFileExtensionFilter() { return fileExtensionFilter_; }
  const TFileNameFilterObj& FileNameFilter() const { return fileNameFilter_; }
  TFileNameFilterObj& MutableFileNameFilter() { return fileNameFilter_; }

  // ---- Entries and their information ----------------------------------------
  // The entry store keeps its parts in step (filelist/filelistentries.h).
  const TFileListEntries& Entries() const { return entries_; }
  const TFileListViewItems& Items() const { return entries_.Items(); }
  // The filter view: entry indexes that pass the column conditions, in
  // row order; rows map through it while FilterOn.
  const TIntArray& FilteredIndexes() const { return entries_.FilteredIndexes(); }
  // Changes of the entries go through these, each to the entry store's
  // member of the same meaning, so the store keeps its parts in step.
  bool ChangeEntry(std::int32_t index, const std::function<void(TFileListViewItem&)>& change) {
    return entries_.Change(index, change);
  }
  bool ReorderEntries(const std::vector<std::int32_t>& order,
                      const std::function<void(std::size_t moved)>& step = nullptr,
                      std::vector<std::int32_t>* newPosition = nullptr) {
    const bool reordered = entries_.Reorder(order, step, newPosition);
    if (readingPort_) readingPort_->EntriesMoved();
    return reordered;
  }
  // ReorderEntries in its three steps, for records moved on another thread
  // (TFileListEntries::BeginMove).
  bool BeginEntriesMove(const std::vector<std::int32_t>& order, std::vector<std::int32_t>& newPosition) {
    return entries_.BeginMove(order, newPosition);
  }
  void MoveEntries(const std::vector<std::int32_t>& order, const std::vector<std::int32_t>& newPosition,
                   const std::function<void(std::size_t moved)>& step = nullptr) {
    entries_.Move(order, newPosition, step);
  }
  void EndEntriesMove() {
    entries_.EndMove();
    if (readingPort_) readingPort_->EntriesMoved();
  }
  void RemoveEntriesIf(
      const std::function<bool(std::int32_t index, const TFileListViewItem& item)>& remove) {
    entries_.RemoveIf(remove);
  }
  // The entries only; EmptyList also resets the reading state.
  // With pathsRemoved the paths go onto RemovedPaths, moved, not copied (a
  // million copies held the window for seconds).
  void RemoveAllEntries(bool pathsRemoved = false) {
    if (pathsRemoved) TakeRemovedItemPaths();
    entries_.Clear(pathsRemoved ? &removedItems_ : nullptr);
  }
  void SetFilteredIndexes(TIntArray rows) { entries_.SetFilteredIndexes(std::move(rows)); }
  // A job on another thread reads the list: a change of the entries first
  // ends it (TFileListEntries::SetReaderAside). The options and columns
  // change by commands only, which wait for long work's end.
  void SetReaderAside(std::function<void()> stop) { entries_.SetReaderAside(std::move(stop)); }
  template <class Info>
  std::int32_t AddInfo(Info info = Info()) {
    return entries_.AddInfo<Info>(std::move(info));
  }
  template <class Info>
  void ReserveInfos(std::size_t extra) {
    entries_.ReserveInfos<Info>(extra);
  }
  // A reader's result for the record at slot; null when the record is gone.
  template <class Info>
  Info* EditInfoAt(std::int32_t slot) {
    return entries_.EditInfoAt<Info>(slot);
  }
  bool SetInfoIndex(std::int32_t entry, TFileListViewInfoKind kind, std::int32_t slot) {
    return entries_.SetInfoIndex(entry, kind, slot);
  }
  template <class Info>
  std::int32_t SetInfo(std::int32_t entry, Info info) {
    return entries_.SetInfo<Info>(entry, std::move(info));
  }

  // ---- Adding, removal, filter and reading state ----------------------------
  // Kept by the list's own steps; the setters serve the steps that live
  // outside the class (removal, the filter, the reading controller).
  // The paths of the last removal (with CollectFilesRemoved), for
  // OnDeletionDone.
  const TStrArray& RemovedPaths() const {
    TakeRemovedItemPaths();
    return removedPaths_;
  }
  // Take effect at the next count of the rows (SetFilterOn, RefreshItemCount).
  const TFileListViewFilterArray& FilterConditions() const { return filterConditions_; }
  // The custom columns' counts: 0 in the program, which fills no custom
  // column; tests set them.
  std::int32_t CustomStrColumnCount() const { return customStrColumnCount_; }
  std::int32_t CustomIntColumnCount() const { return customIntColumnCount_; }
  const TFileListViewReaderStates& ReaderStates() const { return readerStates_; }
  // The indexes added since the last OnAddingDone.
  const TIntArray& RecentlyAdded() const { return recentlyAdded_; }
  void ClearRecentlyAdded() { recentlyAdded_.clear(); }
  // A long removal's paths are freed aside, as the entries are.
  void ClearRemovedPaths() {
    struct Gone {
      TStrArray paths;
      TFileListViewItems items;
      void ReleaseInSteps() {
        ReleaseRecords(paths);
        ReleaseRecords(items);
      }
    };
    auto gone = std::make_unique<Gone>();
    gone->paths.swap(removedPaths_);
    gone->items.swap(removedItems_);
    const bool large = gone->paths.size() + gone->items.size() >= TFileListEntries::kFreeOffThreadEntries;
    FreeAside(std::move(gone), large);
  }
  void AddRemovedPath(const std::string& path) {
    TakeRemovedItemPaths();
    removedPaths_.push_back(path);
  }
  // The reading controller and its threads keep the pass states.
  TFileListViewReaderState& MutableReaderState(std::int32_t category) {
    return readerStates_[static_cast<std::size_t>(category)];
  }

  // ---- Texts ---------------------------------------------------------------
  const TFileListViewStrRes& StrRes() const { return strRes_; }
  const TStrArray& StatusTexts() const { return statusTexts_; }
  // The search window's texts under the given caption.
  TFileListViewSearchProgressTexts SearchProgressTexts(const std::string& caption) const;
  // The first folder of the add-files and folder dialogs.
  const std::string& LastFolder() const { return lastFolder_; }
  // The language's texts, written freely: the next rebuild or repaint
  // shows them.
  TFileListViewStrRes& MutableStrRes() { return strRes_; }
  void SetStatusTexts(TStrArray texts) { statusTexts_ = std::move(texts); }
  void SetLastFolder(std::string folder) {
    lastFolder_ = std::move(folder);
    proposedFolder_.reset();
  }
  // A stored first folder: it becomes LastFolder when it is seen to exist,
  // asked on a worker (it may lie on a share that answers late or not at
  // all). Until then, and when it is missing, LastFolder stays, and a save
  // writes the stored text back: a folder of an unplugged drive or a share
  // that is down is not lost.
  void ProposeLastFolder(const std::string& folder);
  const std::string& LastFolderToStore() const { return proposedFolder_ ? *proposedFolder_ : lastFolder_; }

  // ---- Columns -------------------------------------------------------------
  const TFileListViewColumnInfos& ColumnInfos() const { return columnInfos_; }
  // Column-info indexes in header order.
  const TIntArray& VisibleColumns() const { return visibleColumns_; }
  // Column-info indexes of the last applied layout.
  const TIntArray& ColumnOrder() const { return columnOrder_; }
  bool HeaderLocked() const { return headerLocked_; }
  // The header as RebuildHeader left it; the view mirrors it.
  const std::vector<TFileListViewHeaderColumn>& HeaderColumns() const { return headerColumns_; }
  // Pixels; the view keeps it current for auto size.
  void SetControlWidth(std::int32_t width) { controlWidth_ = width; }
  // While locked, RebuildHeader does nothing (a run of caption changes
  // rebuilds once at its end).
  void SetHeaderLocked(bool locked) { headerLocked_ = locked; }
  void SetColumnCategoryCaptionFunc(std::function<std::string(TFileListViewColumnType)> func) {
    columnCategoryCaptionFunc_ = std::move(func);
  }
  // Changes fields of one column info; false outside. The header follows
  // at the next rebuild.
  bool ChangeColumnInfo(std::int32_t index,
                        const std::function<void(TFileListViewColumnInfo&)>& change);
  // Every column back to its default width; true when one changed.
  bool ResetColumnWidths();
  // The user resized the header section at position: the column keeps the
  // width from then on.
  void HeaderColumnResized(std::int32_t position, std::int32_t width);
  // The header's widths as the view shows them, by position.
  void SetHeaderWidths(const std::vector<std::int32_t>& widths);
  // The header shows no column until the next layout.
  void ClearVisibleColumns();

  // ---- Folder search -------------------------------------------------------
  bool SearchingFolder() const { return searchingFolder_; }
  void ClearSearchBaseDir() { searchBaseDir_.clear(); }

  // ---- Ports (not owned; null or empty: the defaults) ----------------------
  TFileListViewFileSystem* FileSystem() const { return fileSystem_; }
  TFileListViewReaders* Readers() const { return readers_; }
  TFileListViewSink* Sink() const { return sink_; }
  void SetIconSource(TFileListViewIconSource* iconSource) { iconSource_ = iconSource; }
  void SetSink(TFileListViewSink* sink) { sink_ = sink; }
  void SetCreateSearchProgress(TCreateSearchProgress create) {
    createSearchProgress_ = std::move(create);
  }
  // Imports a file-list file: calls AddItem for each listed path. The list
  // runs it inside ImportOnce for that path, so it reads the file itself
  // (the guarded ImportFileList of filelist/filelistfile.h would find the
  // file under way).
  void SetImportFileList(TImportFileList import) { importFileList_ = std::move(import); }
  // Runs long work of the list (the sort of a long list) so that the window
  // stays responsive: calls work with a progress callback that turns the
  // event loop now and then and answers false when the user cancelled.
  // Empty: the work runs at once without progress.
  const TRunLongWork& RunLongWork() const { return runLongWork_; }
  void SetRunLongWork(TRunLongWork run) { runLongWork_ = std::move(run); }
  // The reading controller (not owned). It installs itself and clears it
  // again when it goes. Null: the end of adding only announces the new
  // entries (AnnounceAddingDone); column changes and removals start nothing.
  TFileListReadingPort* ReadingPort() const { return readingPort_; }
  void SetReadingPort(TFileListReadingPort* port) { readingPort_ = port; }

  // ---- Events --------------------------------------------------------------
  const TAddingDoneEvent& OnAddingDone() const { return onAddingDone_; }
  const std::function<void()>& OnSortingDone() const { return onSortingDone_; }
  // After every removal; RemovedPaths holds the removed paths (with
  // CollectFilesRemoved) until the handler returns.
  const std::function<void()>& OnDeletionDone() const { return onDeletionDone_; }
  // Asked once per entry about to be removed (not by RemoveAll); row is -1
  // for an entry no row shows. Clearing canDelete keeps the entry.
  const TDeleteItemEvent& OnDeleteItem() const { return onDeleteItem_; }
  void SetOnAddingDone(TAddingDoneEvent handler) { onAddingDone_ = std::move(handler); }
  void SetOnSortingDone(std::function<void()> handler) { onSortingDone_ = std::move(handler); }
  void SetOnDeletionDone(std::function<void()> handler) { onDeletionDone_ = std::move(handler); }
  // Once per drop or add: the paths it named that did not answer in time
  // (a mount whose server is silent), which were not added.
  void SetOnNotResponding(std::function<void(const TStrArray& paths)> handler) {
    onNotResponding_ = std::move(handler);
  }
  // Tells the user of paths left out because they did not answer (a count
  // of folders not counted, say), through that handler.
  void TellNotResponding(const TStrArray& paths);

  // ---- State queries -------------------------------------------------------
  std::int32_t GetItemCount() const { return entries_.Count(); }
  // "?" outside the status texts.
  std::string GetStatusText(std::int32_t status) const;
  // The category name (0 folder .. 12 other); empty outside.
  std::string GetCategoryText(std::int32_t category, bool plural) const;
  // While a folder search runs the list refuses every command (adding,
  // removing, sorting, drops, a second search); the view disables them.
  bool CommandsRefused() const { return searchingFolder_; }

  // ---- Info slots ----------------------------------------------------------
  // index in range: that slot is used again; otherwise one is appended.
  // Reads at once when the category's ReadOut flag is on and UseThreads off,
  // else resets the slot for a later pass. Returns the slot.
  std::int32_t MakeTextInfo(const std::string& path, std::int32_t index);
  std::int32_t MakeAudioInfo(const std::string& path, std::int32_t index);
  std::int32_t MakeImageInfo(const std::string& path, std::int32_t index);
  std::int32_t MakeVideoInfo(const std::string& path, std::int32_t index);
  std::int32_t MakeDocumentInfo(const std::string& path, std::int32_t index);
  std::int32_t MakeAttributeInfo(const std::string& path, std::int32_t index);
  std::int32_t MakeVolumeInfo(const std::string& path, std::int32_t index);
  std::int32_t AddFolderInfo(std::int32_t fileCountAll, std::int32_t fileCountDirect,
                             std::int32_t folderCountAll, std::int32_t folderCountDirect,
                             std::int32_t deepness);

  // ---- Columns -------------------------------------------------------------
  std::int32_t AddColumnInfo(TFileListViewColumnType columnType, std::int32_t customIndex,
                             const std::string& caption, std::int32_t width, std::int32_t id,
                             TAlignment alignment, TFileListViewEditType editType,
                             TFileListViewFormatType formatType, const TStrArray& dropDownItems,
                             bool selectable, bool visible);
  // The first info of the pair; with addIfMissing a new zeroed info is
  // appended for it. -1 when none.
  std::int32_t FindColumnInfo(TFileListViewColumnType columnType, std::int32_t customIndex,
                              bool addIfMissing);
  bool GetVisibleColumnType(std::int32_t position, TFileListViewColumnType& columnType,
                            std::int32_t& customIndex) const;
  bool IsColumnVisible(TFileListViewColumnType columnType) const;
  void SetVisibleColumns(const TFileListViewColumnTypeIndexRecArr& columns);
  // Up to nine types; flvColNone entries are skipped.
  void SetVisibleColumnsByTypes(std::initializer_list<TFileListViewColumnType> types);
  void SetColumnCaption(TFileListViewColumnType columnType, const std::string& caption);
  void RebuildHeader(bool setCaptions, bool setWidths, bool setColumns);
  void SetColumnAutoSize(bool value);
  std::string GetColumnCategoryCaption(TFileListViewColumnType columnType) const;
  void MarkVisibleColumns();
  // headerWidths: the header's current widths, by position.
  void StoreColumnWidths(const std::vector<std::int32_t>& headerWidths);
  TFileListViewColumnVisInfoArray GetDefaultColumnLayout() const;
  // updateReading: the reading port's UpdateReadOutFromColumns, when one is
  // installed.
  void ApplyColumnLayout(bool rebuild, bool updateReading,
                         const TFileListViewColumnVisInfoArray& layout);

  // ---- Adding --------------------------------------------------------------
  // The one door for a path. Returns the new entry's index, or -1 when no
  // entry was made for the path itself (a folder whose files were added
  // included). Refused (-1) while a folder search runs, except for the
  // paths a file-list import hands over from inside that search.
  std::int64_t AddItem(const std::string& path, bool finish);
  // The same for a path whose record the caller has just read through
  // FileSystem's FindFirst (a file-list import checks each line that way),
  // so the status is not read a second time.
  std::int64_t AddItem(std::string path, const TFileSearchRec& rec, bool finish);
  // The one guard against import cycles: runs import unless the file-list
  // file at path (compared after realpath) is being imported into this list
  // already, further up the call chain, so files that list themselves or
  // each other end. Other lists keep their own. False when refused.
  bool ImportOnce(const std::string& path, const std::function<void()>& import);
  void AddFolder(const std::string& folder);
  void AddFilesAndFolders(TStrArray files, TStrArray folders, bool finish);
  // The paths are taken, not copied (a caller's own array is moved in).
  void AddDroppedFiles(TStrArray paths, bool finish);
  void AddStrings(TStrArray strings, bool finish);
  // The one way a run of paths is asked: next(piece, most) fills piece
  // with up to most paths (false: none left); each piece is asked on a pool
  // worker (FindEach) and take(path, answer, rec) runs for each path
  // in order, the loop turning between paths as after each AddItem. Inside
  // an adding run of its own; ends once the run's window is cancelled. Only
  // a piece is held at a time: a million paths copied at once held the
  // window for seconds. take may take path (move it into an entry): the
  // worker is past it once its answer is there.
  using TPathPiece = std::function<bool(TStrArray& piece, std::size_t most)>;
  using TTakeAnswer =
      std::function<void(std::string& path, std::optional<bool> answer, const TFileSearchRec& rec)>;
  void AskEach(const TPathPiece& next, const TTakeAnswer& take);
  // For an import waiting on its file: the run's turn of the loop when one
  // is due, as between paths. False once the run's window was cancelled.
  bool TurnWhileWaiting();
  // Runs ask inside an adding run of its own, with the run's turn (the
  // run's window with Cancel once it takes long): for a batch of questions
  // the GUI thread asks about the list's paths (AnswerEach).
  void AskWithTurn(const std::function<void(const std::function<bool()>& turn)>& ask);
  // The same while a folder's statistics are counted: inside a folder
  // search, the search's window turns the loop.
  bool TurnWhileCounting();
  // The adding bracket: one progress window serves every folder search
  // inside it; its end frees the window.
  void BeginAdding();
  void EndAdding();
  // Announces new rows (RefreshItemCount) and, outside an adding bracket,
  // runs the end-of-adding step.
  void FinishAdding();
  // Empties RecentlyAdded and raises OnAddingDone with the indexes it held.
  void AnnounceAddingDone();
  // Announces rows appended since the last call through the sink; an empty
  // list goes through EmptyList.
  void RefreshItemCount();
  std::int32_t AnnouncedRowCount() const { return announcedRows_; }
  // Runs change inside one reset of the rows (removal, filter changes),
  // then counts the rows anew as RefreshItemCount does.
  void ResetRows(const std::function<void()>& change);
  // Runs remove (which takes entries away) as a removal of the announced
  // rows of ranges (ascending, disjoint): the sink hears of them before
  // and after, the views keep every other row with its selection; then the
  // rows are counted anew as RefreshItemCount does. Inside ResetRows the
  // reset tells all.
  void RemoveRows(const TRowRanges& ranges, const std::function<void()>& remove);
  // The one step by which the list becomes empty: items, the nine arrays,
  // the duplicate index and the base folders emptied, the epoch raised,
  // the requested and restart flags cleared.
  void EmptyList();

  // How often a run of adds, and a folder search, turn the loop (ms).
  static constexpr int kAddingSliceMs = 4;

 private:
  // Tests and benches set lists up through it without the adding steps.
  friend class test::FileListModelAccess;

  // AddFolder and the adding of a folder path search through it.
  // Refused while another search runs (no re-entrant search).
  void SearchFolder(const std::string& folder, bool recursive, bool finish);
  bool SetColumnInfo(std::int32_t index, const std::string& caption, std::int32_t width,
                     std::int32_t id, TAlignment alignment, TFileListViewEditType editType,
                     TFileListViewFormatType formatType, const TStrArray& dropDownItems,
                     bool selectable, bool visible);
  void SetCustomColumnCaption(TFileListViewColumnType columnType, std::int32_t customIndex,
                              const std::string& caption);
  // The search's progress window, made when missing and shown with the
  // search's texts; false when its user has cancelled it.
  bool ShowSearchProgress();
  // A run of adds (AddEach, an import), nested or not: inside it the loop
  // turns every kAddingSliceMs through a progress window of the run's own
  // (shown once the run has taken kAddingShowProgressMs), so that a drop or
  // a list of a million paths does not hold the window; its Cancel ends
  // the adding.
  class AddingRun {
   public:
    explicit AddingRun(TFileListModel& list);
    ~AddingRun();
    AddingRun(const AddingRun&) = delete;
    AddingRun& operator=(const AddingRun&) = delete;

   private:
    TFileListModel& list_;
  };
  // After each path of a run: the turn, when one is due.
  void TurnWhileAdding();
  void TurnIfDue();
  // While the run waits for a worker's answers: its turn asleep in the loop
  // until the worker wakes it (no value when the run has no window to
  // sleep in), then whether to go on.
  std::optional<bool> SleepWhileWaiting(std::chrono::milliseconds most);
  // The run's turn: due after a slice, or at once asleep for at most
  // sleepMs. Whether it slept.
  bool Turn(int sleepMs);
  std::chrono::steady_clock::time_point AddingNow() const {
    return addingClock_ ? addingClock_() : std::chrono::steady_clock::now();
  }
  // Asked at a time. A piece's paths are made and freed between two turns,
  // so a piece stays short.
  static constexpr std::size_t kAddingPiecePaths = 2048;
  static constexpr int kAddingShowProgressMs = 500;
  // Runs walk on a worker and, on this thread, makes the entries it finds in
  // its order and keeps the progress window turning, also while the walk is
  // held in a silent mount; returns when it ended or was cancelled.
  void TakeFolderSearch(std::unique_ptr<TFileFinderObj> walk);
  // One finding told to the progress window; false when cancelled.
  // path: the event's, or the entry's once the entry took it.
  bool TellSearchProgress(const TFolderSearchEvent& e, const std::string& path);
  // The wait for the walk's findings between turns of the progress window
  // (a slice: a walk held off a busy core must not hold the window), and
  // the quiet after which a search without a window shows one.
  static constexpr int kFolderSearchWaitMs = kAddingSliceMs;
  static constexpr int kFolderSearchQuietMs = 2000;
  // How many findings (or answers to a piece of paths) ahead the duplicate
  // index is asked to fetch a slot.
  static constexpr std::size_t kPrefetchAhead = 8;
  enum class AdmitSource { kSinglePath, kFolderSearch };
  // Admission tests 1 to 6; false at the first that fails. An admitted
  // file's upper-case extension is left in upperExt, for CreateEntry.
  bool Admit(const std::string& path, bool isFolder, bool hidden, AdmitSource source, std::string& upperExt);
  void RunImport(const std::string& path);
  std::int32_t CreateEntry(std::string path, const TFileSearchRec& rec, bool isFolder,
                           const std::string& upperExt);
  void RegisterCatalogue();
  std::uint32_t VisibleCheckSumColumns() const;

  // AddItem for each path, the records asked on one worker a piece at a
  // time; each path is moved out of paths into its piece.
  void AddEach(TStrArray& paths);
  void ReportNotResponding();
  TFileListViewReaders& Rd();
  TFileListViewIconSource& Icons();

  TFileListOptions options_;
  bool columnAutoSize_ = false;
  bool filterOn_ = false;
  std::uint32_t readOut_ = flvReadFolder;  // TFileListViewReadOut bits
  TFileExtensionFilterObj fileExtensionFilter_;
  // The list-file extension as the options last named it, and lower-case
  // without dots.
  std::string importExtFrom_, importExt_;
  TFileNameFilterObj fileNameFilter_;
  TIntArray recentlyAdded_;
  // A Remove All hands over its records whole; their paths are taken out
  // only when asked for: a million moved on the window's thread held it
  // for half a second, and the window's own handler never asks.
  mutable TStrArray removedPaths_;
  mutable TFileListViewItems removedItems_;
  void TakeRemovedItemPaths() const {
    if (removedItems_.empty()) return;
    removedPaths_.reserve(removedPaths_.size() + removedItems_.size());
    for (TFileListViewItem& item : removedItems_) removedPaths_.push_back(std::move(item.FullPath));
    auto gone = std::make_unique<TFileListViewItems>();
    gone->swap(removedItems_);
    const bool large = gone->size() >= TFileListEntries::kFreeOffThreadEntries;
    FreeAside(std::move(gone), large);
  }
  TFileListViewFilterArray filterConditions_;
  std::int32_t customStrColumnCount_ = 0;
  std::int32_t customIntColumnCount_ = 0;
  TFileListViewReaderStates readerStates_;
  TFileListViewStrRes strRes_;
  TStrArray statusTexts_;
  std::string lastFolder_;
  std::optional<std::string> proposedFolder_;
  TFileListViewColumnInfos columnInfos_;
  TIntArray visibleColumns_;
  TIntArray columnOrder_;
  bool headerLocked_ = false;
  std::function<std::string(TFileListViewColumnType)> columnCategoryCaptionFunc_;
  std::vector<TFileListViewHeaderColumn> headerColumns_;
  std::int32_t controlWidth_ = 0;
  std::unique_ptr<TFileListViewSearchProgress> searchProgress_;
  bool addingBracketOpen_ = false;
  std::string searchBaseDir_;
  bool searchingFolder_ = false;
  TFileListViewFileSystem* fileSystem_ = nullptr;
  TFileListViewIconSource* iconSource_ = nullptr;
  TFileListViewReaders* readers_ = nullptr;
  TFileListViewSink* sink_ = nullptr;
  TCreateSearchProgress createSearchProgress_;
  TImportFileList importFileList_;
  TRunLongWork runLongWork_;
  TCanAddEvent onCanAdd_;
  TAddingDoneEvent onAddingDone_;
  std::function<void()> onSortingDone_;
  std::function<void()> onDeletionDone_;
  TDeleteItemEvent onDeleteItem_;
  std::function<void(const TStrArray&)> onNotResponding_;
  TStrArray notResponding_;  // of the drop or add under way
  TFileListViewReaders defaultReaders_;
  TFileListViewIconSource defaultIcons_;
  TFileListEntries entries_;
  TFileListReadingPort* readingPort_ = nullptr;
  std::int32_t announcedRows_ = 0;
  std::int32_t resetDepth_ = 0;  // inside ResetRows: count without signals
  std::int32_t importDepth_ = 0;  // hook imports under way (AddItem lets them in during a search)
  std::int32_t addingRunDepth_ = 0;
  std::chrono::steady_clock::time_point addingStartedAt_, addingTurnedAt_;
  std::unique_ptr<TFileListViewSearchProgress> addingProgress_;
  bool addingShown_ = false, addingCancelled_ = false;
  std::int64_t addingSeen_ = 0;  // paths of the run so far
  std::function<std::chrono::steady_clock::time_point()> addingClock_;  // empty: steady_clock
  std::unordered_set<std::string> importing_;  // realpaths of the imports under way
  std::uint32_t checkSumColumns_ = 0;  // visible checksum columns at the last rebuild
  // What a late answer about this list checks: whether the list still lives.
  std::shared_ptr<TFileListModel*> self_ = std::make_shared<TFileListModel*>(this);
};

}  // namespace qb
