// The file list's view: 20 generated entries with icons under the default
// columns, a column of every group, check boxes under a sorted header, the
// popup with its status submenu, and the in-place editor open.
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

#include "filelist/filelistsort.h"
#include "filelist/qt/filelistview.h"
#include "gallery/gallery.h"
#include "tests/support/filelist_access.h"

namespace qb::gallery {
namespace {

// MakeList reads these by index with a fixed count of 20, so keep at least that many. A name
// without a dot becomes a folder, here "Backup" (6) and "Photos" (15).
const char* const kNames[] = {"Letter to Anna.odt", "Holiday 2024.jpg", "Budget.xlsx", "Notes.txt",
                              "Concert recording.flac", "Presentation.pdf", "Backup", "Archive.zip",
                              "Script.sh", "Portrait.png", "Interview.mp3", "Report final.docx",
                              "Invoice 0042.pdf", "Trailer.mkv", "Readme.md", "Photos",
                              "Setup.desktop", "Data.csv", "Quartet in C minor.ogg", "Sketch.svg"};

// The view with the twenty entries; their values are fixed, so the
// pictures do not change from run to run.
std::unique_ptr<TFileListView> MakeList() {
  auto view = std::make_unique<TFileListView>();
  TFileListModel& list = view->List();
  list.MutableOptions().DateFormat = "dd.mm.yyyy hh:nn:ss";  // as the main window sets it
  for (int i = 0; i < 20; ++i) {
    const std::string name = kNames[i];
    const bool folder = name.find('.') == std::string::npos;
    TFileListViewItem it;
    // Folder paths end in a slash: "Backup" gives "/home/anna/Documents/Backup/".
    it.FullPath = "/home/anna/Documents/" + name + (folder ? "/" : "");
    it.IsFolder = folder;
    // Each file gets a size of its own that grows with its index: entry 2 gets 1000 + 2 * 73421 =
    // 147842. Folders stay at 0.
    it.Size = folder ? 0 : 1000 + static_cast<std::int64_t>(i) * 73421;
    it.Date = 45500.25 + i * 1.5;
    // Entries 0, 5, 10 and 15 get 4; the others cycle through 0 to 2, so entry 7 gets 1 and entry
    // 8 gets 2.
    it.Status = i % 5 == 0 ? 4 : i % 3;
    it.Checked = i % 4 == 1;
    // Files run through 1 to 12 and start again: entry 11 gets 12, entry 12 gets 1. 0 is kept for
    // folders.
    it.Category = folder ? 0 : 1 + i % 12;
    // The folder icon is asked for with the temp directory, because the made-up folder paths need
    // not exist on this machine.
    it.IconIndex = folder ? view->SystemIcons().GetFolderIconIndex(QDir::tempPath().toStdString())
                          : view->SystemIcons().GetFileIconIndex(it.FullPath);
    test::FileListModelAccess::AppendEntry(list, it);
  }
  // One refresh after the loop covers all the entries appended through the test access class.
  list.RefreshItemCount();
  return view;
}

// The popup's captions in the gallery's language (the language-aware list
// does this in the program).
void PopUpTexts(TFileListViewStrRes& t) {
  // An empty text leaves the caption that is already there, so a missing translation does not
  // blank a menu entry.
  auto set = [](std::string& s, int id) {
    const QString q = Text(id);
    if (!q.isEmpty()) s = q.toStdString();
  };
  set(t.StrOpen, 220);
  set(t.StrOpenContainingFolder, 272);
  set(t.StrRemoveAll, 54);
  set(t.StrRemoveSelected, 61);
  set(t.StrRemoveNotSelected, 62);
  set(t.StrRemoveWithStatus, 56);
  set(t.StrRemoveWithOtherStatus, 57);
  set(t.StrRemoveNonexistent, 59);
  set(t.StrCopyToClipboard, 536);
  set(t.StrProperties, 319);
  set(t.StrAddFiles, 506);
  set(t.StrSearchFolder, 508);
  set(t.StrExportFileList, 260);
  set(t.StrImportFileList, 259);
  set(t.StrFilter, 90);
  set(t.StrColumns, 568);
}

void AddFileList(Gallery& g) {
  g.Add("filelist", {640, 360}, [](int) -> std::unique_ptr<QWidget> { return MakeList(); });
  g.Add("filelist-groups", {900, 300}, [](int) -> std::unique_ptr<QWidget> {
    auto view = MakeList();
    view->List().SetVisibleColumns({{flvColName, 0},
                                    {flvColFileCountAll, 0},
                                    {flvColTextLineCount, 0},
                                    {flvColImageWidth, 0},
                                    {flvColAudioArtist, 0},
                                    {flvColVideoDuration, 0},
                                    {flvColDocumentAuthor, 0},
                                    {flvColAttributeHidden, 0},
                                    {flvColCheckSumMD5, 0},
                                    {flvColCombinedWidth, 0},
                                    {flvColStatus, 0}});
    return view;
  });
  g.Add("filelist-checks", {640, 360}, [](int) -> std::unique_ptr<QWidget> {
    auto view = MakeList();
    view->SetCheckboxes(true);
    view->ColumnClicked(2);  // sorted by size
    view->header()->setSortIndicatorShown(true);
    // The arrow is set by hand and must name the same column as the ColumnClicked call above;
    // change the two together.
    view->header()->setSortIndicator(2, Qt::AscendingOrder);
    // Row 3 is a position in the view after the sort, so it need not be the fourth name of kNames.
    view->selectionModel()->select(view->model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return view;
  });
  g.Add("filelist-popup", {300, 420}, [](int) -> std::unique_ptr<QWidget> {
    // The menu lives in its own window; the list stays with it.
    static std::vector<std::unique_ptr<TFileListView>> kept;
    auto view = MakeList();
    // Captions, columns and selection are in place before PopUpMenuOpening, so whatever it reads
    // from them is already final.
    PopUpTexts(view->List().MutableStrRes());
    view->List().SetVisibleColumnsByTypes({flvColName, flvColStatus});
    view->SetShowStandardPopUpMenu(true);
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->PopUpMenuOpening();
    QMenu* menu = view->StandardPopUpMenu();
    // Dropping any parent leaves the returned pointer as the menu's owner on the Qt side, and
    // Qt::Window replaces the popup window type with that of an ordinary window.
    menu->setParent(nullptr, Qt::Window);
    // Without a parent the menu has nothing to inherit a direction from, so it is copied from the
    // view.
    menu->setLayoutDirection(view->layoutDirection());
    // Only the pointer moves, not the view itself, so the menu's ties to it hold. The local view
    // is null from here on.
    kept.push_back(std::move(view));
    return std::unique_ptr<QWidget>(menu);
  });
  g.Add("filelist-editor", {640, 300}, [](int) -> std::unique_ptr<QWidget> {
    auto view = MakeList();
    TFileListModel& list = view->List();
    // Makes room for one custom string and passes the integer count back unchanged. This comes
    // before the entries get their string and before the column that shows it is added.
    qb::test::FileListModelAccess::SetCustomColumnCounts(list, 1, list.CustomIntColumnCount());
    test::FileListModelAccess::ChangeEachEntry(
        list, [](TFileListViewItem& it) { it.EditCustomStrings() = {"Reviewed"}; });
    list.AddColumnInfo(flvColCustomStr, 0, "Note", 140, 1, taLeftJustify, flvEditText, flvFormatDefault, {},
                       true, true);
    list.SetVisibleColumns({{flvColName, 0}, {flvColCustomStr, 0}, {flvColSize, 0}});
    // The view takes the shot's size before the editor opens, so the gallery's own resize does not
    // shift the cell under it.
    view->resize(640, 300);
    view->OpenCellEditor(MakeCellInfo(list, 2, 1));
    // The cast gives null when there is no editor or it is not a line edit; the text is then left
    // out.
    if (auto* e = qobject_cast<QLineEdit*>(view->EditorWidget())) e->setText("Needs a second look");
    return view;
  });
}

}  // namespace

QB_GALLERY_FAMILY(AddFileList);

}  // namespace qb::gallery
