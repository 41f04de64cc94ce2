// Copies the program's options into the file list's own fields: the export
// options (ExportFormatInfo with the per-column captions and alignments),
// grouping, auto-sort, the include flags, the exported and visible columns
// and the reading categories. The options live in the settings panel's
// model (SC, the columns tree) and in the settings object (the format pages,
// app/formatsettings.h); the list never reads either.
//
// How the main window uses it (GUI thread only):
//   - FormCreate, after the tree and the format pages are declared: create
//     one TApplySettings over SC's model, the settings object and the list,
//     fill Hooks with what lives in the window, and call ConnectContainer()
//     (SC's value-change and tab-activation events). Route the program
//     object's OnSettingsCustomInputChange to SPSettingsCustomInputChange.
//   - After the reading-out object installed itself as the list's reading
//     port, GuardReadOutHook().
//   - After the start-up, a settings load and a reset: ApplySettings(), then
//     RefreshColumns(true, true). The include boxes' toggled signal goes to
//     RefreshFileFolderOption().
// Nothing here runs a column or preview rebuild while Hooks.FormReady says
// the window is not ready.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "filelist/filelistcolumns.h"
#include "filelist/filelistports.h"

namespace qb {

class TFileListModel;
class TSettingsContainerModel;
class TSettingsObj;

// What lives in the window. Every member may be empty.
struct TApplySettingsHooks {
  // Empty: ready.
  std::function<bool()> FormReady;
  // Rebuild the preview of the chosen format.
  std::function<void()> CreatePreview;
  // The list view repaints its cells (options that change shown cells).
  std::function<void()> RepaintList;
  // After SetVisibleColumns: the view syncs its header (widths and such).
  std::function<void()> ColumnsChanged;
  std::function<void()> RefreshFileCount;
  // The include boxes cb_files and cb_folders; empty: the list's flags.
  std::function<bool()> IncludeFiles;
  std::function<bool()> IncludeFolders;
  // The selected storage format; empty: TXT.
  std::function<std::int32_t()> StorageFormat;
  // The preview memo's font; size 0 keeps the size.
  std::function<void(const std::string& name, std::int32_t size)> SetPreviewFont;
  // Sorts the list now; empty: AutoSort of filelist/filelistsort.h.
  std::function<void()> AutoSort;
};

// The column a column tab stands for and the reading it needs.
struct TColumnTabTarget {
  std::int32_t Tab;
  TFileListViewColumnType ColumnType;
  std::uint32_t Reading;  // TFileListViewReadOut bits
};
// Null for tabs that stand for no column.
const TColumnTabTarget* FindColumnTabTarget(std::int32_t tab);
// The reading a grouping column needs (TFileListViewReadOut bits).
std::uint32_t GroupingColumnReading(TFileListViewColumnType columnType);

// The eight categories the column set decides, in the order they are set.
inline constexpr TFileListViewReadOut kColumnReadingCategories[] = {
    flvReadAudio, flvReadVideo, flvReadImage, flvReadText,
    flvReadDocument, flvReadAttributes, flvReadCheckSums, flvReadVolume};

class TApplySettings {
 public:
  // All three must outlive this object.
  TApplySettings(TSettingsContainerModel& sc, TSettingsObj& so, TFileListModel& list,
                 TApplySettingsHooks hooks = {});
  // Hands the list back the reading port the guard stood in for.
  ~TApplySettings();
  TApplySettings(const TApplySettings&) = delete;
  TApplySettings& operator=(const TApplySettings&) = delete;

  TApplySettingsHooks Hooks;

  // Sets SC's OnCustomTabValueChange and OnTabActivationChange to the two
  // handlers below.
  void ConnectContainer();
  // Stands in as the list's reading port in front of the one installed (the
  // reading-out object's), so that the categories the grouping columns need
  // stay on after its UpdateReadOutFromColumns ran: that looks at the
  // visible columns only. Once in force, a second call changes nothing.
  void GuardReadOutHook();

  // Everything at once (after start-up, a load, a reset): every option of
  // SC, every format-page control, sorting, grouping, and the include
  // flags taken from the include boxes (unticked kinds removed).
  void ApplySettings();
  // One option of SC changed (its event; also for tabs reporting while
  // inactive). Numbers go through the same typed getters as ApplySettings.
  void SCCustomTabValueChange(std::int32_t controlID, const std::string& newValue,
                              std::int32_t newValueInt, double newValueDouble);
  // One control of a format page changed (after the settings object took
  // the value). Read back through the same getters as ApplySettings.
  void SPSettingsCustomInputChange(std::int32_t controlID, const std::string& newValue,
                                   std::int32_t newValueInt);
  // A column tab was switched on or off: that tab's options are copied
  // (edits made while it was inactive take effect), then the columns are
  // rebuilt with both flags.
  void SCTabActivationChange(std::int32_t tabID, bool newState);

  // Rebuilds the column set from the active tabs in the order list's order
  // and sets the reading categories (grouping columns included). U: the
  // visible and exported columns are replaced; U or P: the preview is
  // rebuilt. Nothing while the window is not ready.
  void RefreshColumns(bool updateColumns, bool preview);
  void ApplyGroupingSettings();
  void ApplySortingSettings();
  // Appends a column (custom number 0) to the set being built.
  void AddColumn(TFileListViewColumnType columnType);
  // The include boxes: removes the unticked kinds from the list, sets
  // AddFiles and AddFolders, then the file count and the preview.
  void RefreshFileFolderOption();

 private:
  bool StoreSCOption(std::int32_t controlID);
  std::int32_t SCInt(std::int32_t controlID) const;
  void ApplyColumnTab(std::int32_t tab);
  void ApplyIncludeFlags(bool removeUnticked);
  void SetReading(TFileListViewReadOut category, bool on);
  bool Ready() const;
  void Preview();
  void Repaint();

  // Passes every step on to the port it stands in for; without one, the
  // end of adding announces the new entries as the list itself would.
  class TReadingGuard final : public TFileListReadingPort {
   public:
    explicit TReadingGuard(TApplySettings& owner) : owner_(owner) {}
    TFileListReadingPort* Inner = nullptr;
    void AfterAdding() override;
    void StartCheckSumReading() override;
    void UpdateReadOutFromColumns() override;
    void ReadingAfterDeletion() override;
    void ReadOutSwitchedOn(TFileListViewReadOut category, bool wasOn) override;
    void EntriesMoved() override;

   private:
    TApplySettings& owner_;
  };

  TSettingsContainerModel& sc_;
  TSettingsObj& so_;
  TFileListModel& list_;
  TFileListViewColumnTypeIndexRecArr building_;
  std::uint32_t wantedReading_ = 0;
  // Inside one handler the preview is built once, at its end.
  int bulkDepth_ = 0;
  bool previewPending_ = false;
  TReadingGuard readingGuard_{*this};
};

}  // namespace qb
