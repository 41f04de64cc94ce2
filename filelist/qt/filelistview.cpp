#include "filelist/qt/filelistview.h"
#include "core/qtstrings.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include <atomic>

#include "controls/controlhelpers.h"
#include "controls/dialogs.h"
#include "controls/dirselectdialog.h"
#include "controls/filedialog.h"
#include "controls/textfit.h"
#include "core/datetime.h"
#include "core/fsanswer.h"
#include "core/paths.h"
#include "core/qt/clipboard.h"
#include "filelist/filelistfile.h"
#include "filelist/filelistfilter.h"
#include "filelist/filelistremoval.h"
#include "filelist/filelistsort.h"
#include "filelist/qt/filelistdesktop.h"
#include "platform/allocator.h"
#include "platform/qt/desktop.h"

namespace qb {

namespace {

// Paints cells as the standard delegate does, but never toggles a check
// mark by itself: the view does that in its own press handler, so one
// click toggles once and raises OnCheckItem.
//
// The standard delegate asks the model for seven roles per cell and paint.
// The list has no fonts or colours per cell and the same alignment down a
// column, and only the first column can hold an icon or a check mark, so
// this one asks for the text, and in the first column for the icon and
// the check mark only while the list shows them: the option it hands to
// the style is the one the standard delegate builds.
class TFileListDelegate : public QStyledItemDelegate {
 public:
  TFileListDelegate(TFileListView* view) : QStyledItemDelegate(view), view_(view) {}
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
    return false;
  }
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    return FileListCellDisplayText(QStyledItemDelegate::displayText(value, locale), view_->layoutDirection());
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    option->index = index;
    const QAbstractItemModel* model = index.model();
    if (!model) return;
    const QVariant alignment = model->headerData(index.column(), Qt::Horizontal, Qt::TextAlignmentRole);
    if (alignment.isValid()) option->displayAlignment = alignment.value<Qt::Alignment>();
    const TFileListModel& list = view_->List();
    if (index.column() == 0 && list.Options().Checkboxes) {
      const QVariant check = index.data(Qt::CheckStateRole);
      if (check.isValid()) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = check.value<Qt::CheckState>();
      }
    }
    if (index.column() == 0 && list.Options().ShowFileIcons) {
      const QVariant decoration = index.data(Qt::DecorationRole);
      if (decoration.userType() == QMetaType::QIcon) {
        option->icon = decoration.value<QIcon>();
        if (!option->icon.isNull()) {
          option->features |= QStyleOptionViewItem::HasDecoration;
          const QIcon::Mode mode = !(option->state & QStyle::State_Enabled)  ? QIcon::Disabled
                                   : (option->state & QStyle::State_Selected) ? QIcon::Selected
                                                                              : QIcon::Normal;
          const QIcon::State state = option->state & QStyle::State_Open ? QIcon::On : QIcon::Off;
          const QSize actual = option->icon.actualSize(option->decorationSize, mode, state);
          option->decorationSize = option->decorationSize.boundedTo(actual);
        }
      }
    }
    const QVariant text = index.data(Qt::DisplayRole);
    if (text.isValid()) {
      option->features |= QStyleOptionViewItem::HasDisplay;
      option->text = displayText(text, option->locale);
    }
    option->backgroundBrush = QBrush();
    option->styleObject = nullptr;
  }

 private:
  TFileListView* view_;
};

// A Qt file-dialog filter from the list's "Name|*.a;*.b|..." form.
QString QtDialogFilter(const std::string& filter) {
  const QStringList parts = ToQString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    const int paren = name.indexOf(" (");
    if (paren >= 0) name.truncate(paren);
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    if (patterns == "*.*") patterns = "*";
    out << name + " (" + patterns + ")";
  }
  return out.join(";;");
}

// No value: the user cancelled the wait.
std::optional<bool> IsRunnable(const std::string& path) {
  const QString name = ToQString(path);
  if (QFileInfo(name).suffix().compare("desktop", Qt::CaseInsensitive) == 0) return true;
  return AwaitFs<bool>(path, [name] {
    const QFileInfo fi(name);
    return fi.isFile() && fi.isExecutable();
  });
}

}  // namespace

QString FileListCellDisplayText(const QString& text, Qt::LayoutDirection direction) {
  // In a right-to-left cell the number and unit of "26 Byte" are two
  // left-to-right runs around a blank that takes the cell's direction, so
  // they swap places. An isolate keeps such a text in its own order; texts
  // that begin right-to-left are left to the cell.
  if (direction != Qt::RightToLeft || text.isEmpty() || text.isRightToLeft()) return text;
  return QChar(0x2066) + text + QChar(0x2069);
}

// ---- Shell -------------------------------------------------------------------

bool TFileListShell::Open(const std::string& path) { return OpenFileWithDefaultProgram(path); }
bool TFileListShell::Properties(const std::string& path) { return ShellExecuteProperties(path); }
bool TFileListShell::ConfirmRun(const std::string& path, const std::string& title, const std::string& text) {
  (void)path;
  return ShowYesNoDialog(title, text, "OK", "Cancel");
}
void TFileListShell::Inform(const std::string& title, const std::string& text) {
  QMessageBox::information(QApplication::activeWindow(), ToQString(title), ToQString(text));
}
void TFileListShell::Error(const std::string& title, const std::string& text) {
  QMessageBox::critical(QApplication::activeWindow(), ToQString(title), ToQString(text));
}

// ---- Construction ----------------------------------------------------------------

namespace {
// What a long list's release gives back on its own thread is sorted here,
// a few thousand blocks in a turn of the loop per ask (SortFreedAside).
void SortFreedBlocksInATurn() {
  static std::atomic<bool> asked{false};
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || asked.exchange(true)) return;
  QMetaObject::invokeMethod(
      app,
      [] {
        asked = false;
        SortFreedBlocks();
      },
      Qt::QueuedConnection);
}
}  // namespace

const char* TFileListView::RowsMimeType() { return "application/x-quillbox-filelist-rows"; }

TFileListView::TFileListView(QWidget* parent) : TFlatRowsView(parent) {
  list_ = std::make_unique<TFileListModel>(SystemListDateFormat(), GetMonospaceFontName("monospace"));
  SortFreedAside = SortFreedBlocksInATurn;
  // The dialogs start in the user's home folder.
  list_->SetLastFolder(QDir::homePath().toStdString());
  sysIcons_ = std::make_unique<TSysIconsImageList>();
  // A file's own icon comes from a worker, after its kind's.
  sysIcons_->OnIconChanged = [this](std::int32_t) { viewport()->update(); };
  iconSource_ = std::make_unique<TFileListViewSysIcons>(*sysIcons_);
  list_->SetIconSource(iconSource_.get());
  list_->SetCreateSearchProgress([] { return std::make_unique<TFileListViewProgressWindow>(); });
  // File-list files added, dropped or found bring the paths they name.
  InstallFileListImport(*list_);
  list_->SetOnNotResponding([this](const TStrArray& paths) { SayNotResponding(paths); });
  ImportFileListsHook = [](TFileListView& view, const TStrArray& paths) {
    ImportFileLists(view.List(), paths, true);
  };

  adapter_ = new TFileListQtAdapter(*list_, this);
  // One QIcon per index: a fresh one per cell would scale its pixmap again
  // at every repaint (QIcon keeps its scaled forms).
  adapter_->IconProvider = [this](std::int32_t i) -> QIcon {
    if (i < 0 || i >= sysIcons_->Count()) return {};
    const auto at = static_cast<std::size_t>(i);
    if (iconCache_.size() > static_cast<std::size_t>(sysIcons_->Count())) iconCache_.clear();
    if (at >= iconCache_.size()) iconCache_.resize(at + 1);
    if (iconCache_[at].isNull()) iconCache_[at] = QIcon(sysIcons_->Pixmap(i));
    return iconCache_[at];
  };
  adapter_->CellTexts().OnFetchDynamicColumnContent = [this](std::int32_t item, std::int32_t fetchId) {
    if (!OnFetchDynamicColumnContent || item < 0 || item >= list_->GetItemCount()) return std::string("?");
    const TFileListViewItem& it = list_->Items()[static_cast<std::size_t>(item)];
    std::int32_t id = it.ID;
    std::string text = OnFetchDynamicColumnContent(item, fetchId, it.FullPath, id);
    // Painted once per cell: the entry is changed only when the handler
    // gave it another number.
    const TFileListViewItem* now = list_->Entries().Find(item);
    if (now && now->ID != id) list_->ChangeEntry(item, [id](TFileListViewItem& e) { e.ID = id; });
    return text;
  };

  // Reader hand-overs arrive as a queued call without data; the destructor
  // joins every worker before this object goes, and Qt drops calls posted
  // to a deleted object.
  reading_ = std::make_unique<TFileListReadingOut>(*list_, [this] {
    QMetaObject::invokeMethod(
        this, [this] { if (reading_) reading_->Drain(); }, Qt::QueuedConnection);
  });
  // A long walk of the collect goes on in the loop's next round, after the
  // input and paints that came meanwhile.
  reading_->Later = [this](std::function<void()> fn) { QTimer::singleShot(0, this, std::move(fn)); };
  // The arrow names the automatic sort's column, or none when that column
  // is not shown.
  reading_->AutoSort = [this](TFileListModel& l) {
    AutoSort(l, adapter_->CellTexts().OnFetchDynamicColumnContent);
    if (l.Options().AutoSortColumn != flvColNone) header()->setSortIndicatorShown(false);
    TFileListViewColumnType type = flvColNone;
    std::int32_t custom = 0;
    for (int i = 0; l.Options().AutoSortColumn != flvColNone && i < header()->count(); ++i)
      if (l.GetVisibleColumnType(i, type, custom) && type == l.Options().AutoSortColumn &&
          custom == 0)
        ShowSortIndicator(i, l.Options().AutoSortOrder == soDescending);
  };
  reading_->OnReadingOutDone = [this] {
    if (OnReadingOutDone) OnReadingOutDone();
  };
  reading_->OnReadingOutStatus = [this](std::int32_t cur, std::int32_t count,
                                        const TFileListViewReadingOutStatusInfoArray& s) {
    if (OnReadingOutStatus) OnReadingOutStatus(cur, count, s);
  };

  setItemDelegate(new TFileListDelegate(this));
  setModel(adapter_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setSectionsClickable(true);
  SetAllowItemRearranging(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);

  // The header flips its arrow itself before telling of the click; the
  // arrow shows only the sorts that were done, so the old one goes back first.
  auto arrow = std::make_shared<std::pair<int, Qt::SortOrder>>(-1, Qt::AscendingOrder);
  connect(header(), &QHeaderView::sectionPressed, this, [this, arrow](int) {
    *arrow = {header()->sortIndicatorSection(), header()->sortIndicatorOrder()};
  });
  connect(header(), &QHeaderView::sectionClicked, this, [this, arrow](int section) {
    header()->setSortIndicator(arrow->first, arrow->second);
    ColumnClicked(section);
  });
  // A width the user gives a column is the list's width of that column from
  // then on: rebuilding the header (new captions, a new column set) keeps it.
  connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (syncingHeader_) return;
    CloseCellEditor();
    if (resettingRows_ || section < 0 || size <= 0) return;
    list_->HeaderColumnResized(section, size);
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { CloseCellEditor(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CloseCellEditor(); });
  // Any change of the rows (sort, removal, clear, drop, the file limit's
  // cut) closes the editor without committing.
  connect(adapter_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    resettingRows_ = true;
    CloseCellEditor();
  });
  connect(adapter_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { CloseCellEditor(); });
  connect(adapter_, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { CloseCellEditor(); });
  connect(adapter_, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { CloseCellEditor(); });
  connect(adapter_, &QAbstractItemModel::modelReset, this, [this] {
    resettingRows_ = false;
    SyncHeader();
  });
  // Added entries come at the end: the list is sorted again only by the
  // automatic sort (whose arrow then comes back), so a header's arrow would
  // claim an order the new rows do not keep.
  connect(adapter_, &QAbstractItemModel::rowsInserted, this,
          [this] { header()->setSortIndicatorShown(false); });
  connect(adapter_, &QAbstractItemModel::headerDataChanged, this, [this] {
    SyncHeader();
    FollowColumnChange();
  });
  connect(adapter_, &QAbstractItemModel::columnsInserted, this, [this] { SelectNewColumns(); });
  connect(adapter_, &TFileListQtAdapter::ValuesRead, this, &TFileListView::UpdateRowsWhoseTextsChanged);
  // A removal keeps the rest of the rows as they were; the list's own
  // removals clear the selection without a word, as a reset did.
  connect(adapter_, &TFileListQtAdapter::AboutToRemoveRows, this, &TFileListView::KeepAcrossRemoval);
  connect(adapter_, &TFileListQtAdapter::RowsRemovedAt, this, &TFileListView::FollowRemoval);
  connect(adapter_, &TFileListQtAdapter::ClearSelectionAsked, this, [this] {
    relayingSelection_ = false;
    clearSelection();
    relayingSelection_ = true;
  });

  list_->SetControlWidth(viewport()->width());
  list_->RebuildHeader(true, true, true);
  SyncHeader();
}

TFileListView::~TFileListView() {
  CloseCellEditor();
  // Workers first: they are cancelled and joined here, before the list goes.
  reading_.reset();
  setModel(nullptr);
  delete adapter_;
  adapter_ = nullptr;
  delete popup_.data();
  popup_ = nullptr;
}

void TFileListView::SyncHeader() {
  syncingHeader_ = true;
  const auto& cols = list_->HeaderColumns();
  for (int i = 0; i < static_cast<int>(cols.size()) && i < header()->count(); ++i)
    if (cols[static_cast<std::size_t>(i)].Width > 0)
      header()->resizeSection(i, cols[static_cast<std::size_t>(i)].Width);
  syncingHeader_ = false;
}

void TFileListView::finishSetup() {
  std::uint32_t bits = 0;
  for (TFileListViewReadOut bit : kFileListViewReadOuts)
    if (list_->ReadOut(bit)) bits |= bit;
  reading_->ReadOutRemembered = bits;
  reading_->UpdateReadOutFromColumns();
}

void TFileListView::ClearAll() {
  CloseCellEditor();
  qb::ClearAll(*list_);
}

// ---- Setters -------------------------------------------------------------------

void TFileListView::SetShowFileIcons(bool value) {
  list_->MutableOptions().ShowFileIcons = value;
  adapter_->invalidate();
}

void TFileListView::SetFileLimit(std::int32_t value) {
  CloseCellEditor();
  qb::SetFileLimit(*list_, value);
}

void TFileListView::SetCheckboxes(bool value) {
  if (value == list_->Options().Checkboxes) return;
  list_->MutableOptions().Checkboxes = value;
  checkBoxImages_.Clear();
  if (value) AddCheckBoxImages(checkBoxImages_, style());
  adapter_->invalidate();
  viewport()->update();
}

void TFileListView::SetColumnAutoSize(bool value) {
  list_->SetControlWidth(viewport()->width());
  list_->SetColumnAutoSize(value);
}

void TFileListView::SetShowStandardPopUpMenu(bool value) {
  if (value == list_->Options().ShowStandardPopUpMenu) return;
  list_->MutableOptions().ShowStandardPopUpMenu = value;
  if (value) {
    BuildPopUpMenu();
  } else {
    delete popup_.data();
    popup_ = nullptr;
    popupActions_.clear();
    statusMenus_[0] = statusMenus_[1] = nullptr;
  }
}

void TFileListView::SetAllowItemRearranging(bool value) {
  list_->MutableOptions().AllowItemRearranging = value;
  setDragEnabled(value);
  setDragDropMode(value ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
  // Drops stay accepted at the widget; dropEvent refuses what is not ours.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
}

void TFileListView::SetFilterOn(bool value) {
  CloseCellEditor();
  list_->SetFilterOn(value);
}

// ---- Rows ----------------------------------------------------------------------

std::vector<bool> TFileListView::SelectedRows() const {
  std::vector<bool> rows(static_cast<std::size_t>(adapter_->rowCount()), false);
  if (!selectionModel()) return rows;
  for (const QItemSelectionRange& r : selectionModel()->selection())
    for (int row = r.top(); row <= r.bottom(); ++row)
      if (row >= 0 && static_cast<std::size_t>(row) < rows.size()) rows[static_cast<std::size_t>(row)] = true;
  return rows;
}

std::int32_t TFileListView::SelectedRowCount() const {
  const auto rows = SelectedRows();
  return static_cast<std::int32_t>(std::count(rows.begin(), rows.end(), true));
}

void TFileListView::ColumnClicked(int position) {
  CloseCellEditor();
  if (list_->CommandsRefused()) return;
  clearSelection();
  TFileListViewColumnType type = flvColNone;
  std::int32_t custom = 0;
  if (!list_->GetVisibleColumnType(position, type, custom) || type == flvColNone ||
      !list_->Options().AllowSortingColumnHeaders)
    return;
  const bool descending = !NextHeaderSortAscending;
  NextHeaderSortAscending = !NextHeaderSortAscending;
  Sort(*list_, type, custom, descending, adapter_->CellTexts().OnFetchDynamicColumnContent);
  ShowSortIndicator(position, descending);
}

void TFileListView::ShowSortIndicator(int position, bool descending) {
  sortedType_ = flvColNone;
  sortedCustom_ = 0;
  list_->GetVisibleColumnType(position, sortedType_, sortedCustom_);
  header()->setSortIndicator(position, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  header()->setSortIndicatorShown(true);
}

// The header's sections are the list's column positions: a new column set
// keeps the section numbers, not the columns on them.
void TFileListView::FollowColumnChange() {
  if (!header()->isSortIndicatorShown()) return;
  const int count = header()->count();
  const int now = header()->sortIndicatorSection();
  TFileListViewColumnType type = flvColNone;
  std::int32_t custom = 0;
  const auto sortedAt = [&](int p) {
    return list_->GetVisibleColumnType(p, type, custom) && type == sortedType_ && custom == sortedCustom_;
  };
  int at = sortedType_ != flvColNone && now >= 0 && now < count && sortedAt(now) ? now : -1;
  for (int p = 0; at < 0 && sortedType_ != flvColNone && p < count; ++p)
    if (sortedAt(p)) at = p;
  if (at < 0) {
    header()->setSortIndicatorShown(false);
    return;
  }
  if (at != now) header()->setSortIndicator(at, header()->sortIndicatorOrder());
}

// Qt keeps a selection as cell ranges: columns added at the end would
// start unselected in every selected row.
void TFileListView::SelectNewColumns() {
  const int columns = adapter_->columnCount();
  if (!selectionModel() || columns <= 0) return;
  const QItemSelection now = selectionModel()->selection();
  if (now.isEmpty()) return;
  QItemSelection rows;
  for (const QItemSelectionRange& r : now)
    rows.select(adapter_->index(r.top(), 0), adapter_->index(r.bottom(), columns - 1));
  // The rows were selected already: nothing to relay.
  relayingSelection_ = false;
  selectionModel()->select(rows, QItemSelectionModel::Select);
  relayingSelection_ = true;
}

bool TFileListView::DropSelectedRowsAt(std::int32_t row) {
  CloseCellEditor();
  if (!list_->Options().AllowItemRearranging || list_->CommandsRefused()) return false;
  if (!RearrangeRows(*list_, SelectedRows(), row)) return false;
  header()->setSortIndicatorShown(false);  // the order is the user's now
  clearSelection();
  if (OnRearrangingDone) OnRearrangingDone();
  return true;
}

void TFileListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  TFlatRowsView::selectionChanged(selected, deselected);
  if (!OnSelectFileListItem || !relayingSelection_) return;
  // One event per changed row, but a change of many rows (select all over
  // a long list) relays nothing rather than a flood.
  int rows = 0;
  for (const auto& r : selected) rows += r.height();
  for (const auto& r : deselected) rows += r.height();
  if (rows > 1000) return;
  int budget = 1000;
  RelaySelection(deselected, false, budget);
  RelaySelection(selected, true, budget);
}

void TFileListView::RelaySelection(const QItemSelection& range, bool selected, int& budget) {
  std::vector<int> seen;
  for (const QItemSelectionRange& r : range) {
    for (int row = r.top(); row <= r.bottom() && budget > 0; ++row) {
      if (std::find(seen.begin(), seen.end(), row) != seen.end()) continue;
      seen.push_back(row);
      --budget;
      // Cells that go with a removed column leave their rows selected.
      if (!selected && selectionModel()->rowIntersectsSelection(row, QModelIndex())) continue;
      const std::int32_t item = RowToItemIndex(*list_, row);
      if (item < 0) continue;
      const TFileListViewItem& it = list_->Items()[static_cast<std::size_t>(item)];
      OnSelectFileListItem(row, selected, item, it.ID, it.FullPath);
    }
  }
}

void TFileListView::KeepAcrossRemoval(const TRowRemoval& removal) {
  CloseCellEditor();
  kept_ = TKeptAcrossRemoval();
  const QModelIndex current = currentIndex();
  if (current.isValid()) {
    kept_.CurrentRow = current.row();
    kept_.CurrentColumn = current.column();
    kept_.CurrentGoes = removal.Removes(current.row());
  }
  if (!selectionModel()) return;
  // Rows, not Qt's ranges: the selection model would split its ranges at
  // every run told, and a change of the layout takes a selection as it
  // takes a sort, where rows never go.
  for (const QItemSelectionRange& r : selectionModel()->selection()) kept_.Selected.emplace_back(r.top(), r.bottom());
  std::sort(kept_.Selected.begin(), kept_.Selected.end());
  relayingSelection_ = false;
  selectionModel()->clearSelection();
  // Qt would make the row above a removed current row the current one
  // (and scroll to it); the row after it is chosen once the rows are gone.
  if (kept_.CurrentGoes) selectionModel()->clearCurrentIndex();
  relayingSelection_ = true;
}

void TFileListView::FollowRemoval(const TRowRemoval& removal) {
  const int rows = adapter_->rowCount();
  const int columns = adapter_->columnCount();
  if (!selectionModel() || rows <= 0 || columns <= 0) return;
  QItemSelection kept;
  int lastRow = -1;
  for (const auto& [top, bottom] : kept_.Selected) {
    // The kept rows of a run are one run once the others are gone.
    const int first = std::max(removal.NewRow(top), lastRow + 1);
    const int last = std::min(removal.NewRow(bottom + 1) - 1, rows - 1);
    if (first > last) continue;
    kept.append(QItemSelectionRange(adapter_->index(first, 0), adapter_->index(last, columns - 1)));
    lastRow = last;
  }
  relayingSelection_ = false;
  if (!kept.isEmpty()) selectionModel()->select(kept, QItemSelectionModel::Select);
  relayingSelection_ = true;
  if (!kept_.CurrentGoes) return;
  // The row after the removed current one, without scrolling: the view
  // stays where it was.
  const int row = std::min(removal.NewRow(kept_.CurrentRow), rows - 1);
  const bool scrolls = hasAutoScroll();
  setAutoScroll(false);
  selectionModel()->setCurrentIndex(adapter_->index(row, std::clamp(kept_.CurrentColumn, 0, columns - 1)),
                                    QItemSelectionModel::NoUpdate);
  setAutoScroll(scrolls);
}

// ---- Input ---------------------------------------------------------------------

void TFileListView::keyPressEvent(QKeyEvent* event) {
  if (list_->CommandsRefused()) {
    event->ignore();
    return;
  }
  const Qt::KeyboardModifiers m = event->modifiers();
  TFileListKeyModifiers mods;
  mods.Ctrl = m.testFlag(Qt::ControlModifier);
  mods.Shift = m.testFlag(Qt::ShiftModifier);
  mods.Alt = m.testFlag(Qt::AltModifier);
  mods.Meta = m.testFlag(Qt::MetaModifier);
  int key = 0;
  if (event->key() == Qt::Key_A) key = 'A';
  if (event->key() == Qt::Key_Delete) key = kFileListKeyDelete;
  switch (FileListKeyCommand(key, mods, list_->Options().AllowDelKey)) {
    case TFileListKeyCommand::kSelectAll:
      if (selectionMode() == QAbstractItemView::ExtendedSelection ||
          selectionMode() == QAbstractItemView::MultiSelection) {
        // Every entry, also the rows of an adding still on their way to
        // the view: the command that follows acts on the selection.
        adapter_->AnnounceAllRows();
        selectAll();
      }
      event->accept();
      return;
    case TFileListKeyCommand::kRemoveSelected: RemoveSelected(); break;
    case TFileListKeyCommand::kRemoveNotSelected: RemoveNotSelected(); break;
    case TFileListKeyCommand::kRemoveAll: RemoveAll(); break;
    case TFileListKeyCommand::kNone:
      // Qt's own Ctrl+A would select all with other modifiers held too.
      if (key == 'A' && (mods.Ctrl || mods.Meta)) {
        event->accept();
        return;
      }
      break;
  }
  // Keys that move towards the end go to the list's last entry, also while
  // the rows of an adding are still on their way to the view.
  if (event->key() == Qt::Key_End || event->key() == Qt::Key_PageDown) adapter_->AnnounceAllRows();
  TFlatRowsView::keyPressEvent(event);
}

QRect TFileListView::CheckRect(int row) const {
  const QModelIndex idx = adapter_->index(row, 0);
  if (!idx.isValid()) return {};
  QStyleOptionViewItem opt;
  opt.initFrom(this);
  opt.rect = visualRect(idx);
  opt.features |= QStyleOptionViewItem::HasCheckIndicator;
  opt.direction = layoutDirection();
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
}

void TFileListView::mousePressEvent(QMouseEvent* event) {
  CloseCellEditor();
  pressPos_ = event->position().toPoint();
  TFlatRowsView::mousePressEvent(event);
  if (!list_->Options().Checkboxes) return;
  const QPoint pos = event->position().toPoint();
  const QModelIndex idx = indexAt(pos);
  if (!idx.isValid() || !CheckRect(idx.row()).contains(pos)) return;
  const std::int32_t item = RowToItemIndex(*list_, idx.row());
  if (item < 0) return;
  list_->ChangeEntry(item, [](TFileListViewItem& e) { e.Checked = !e.Checked; });
  const TFileListViewItem& it = list_->Items()[static_cast<std::size_t>(item)];
  if (OnCheckItem) OnCheckItem(idx.row(), it.Checked, item, it.ID, it.FullPath);
  viewport()->update();
}

void TFileListView::mouseDoubleClickEvent(QMouseEvent* event) {
  CloseCellEditor();
  const TFileListViewCellInfo cell = GetCellAt(event->position().toPoint());
  bool editor = false;
  if (cell.Exists() && cell.EditType != flvEditNone) {
    OpenCellEditor(cell);
    editor = true;
  }
  // The row under the pointer: the first click of the double click
  // selected it.
  const QModelIndex at = indexAt(event->position().toPoint());
  const QModelIndex current = currentIndex();
  const std::int32_t row = at.isValid() ? at.row()
                           : current.isValid() && selectionModel()->isRowSelected(current.row(), {})
                               ? current.row()
                               : -1;
  const std::int32_t item = row >= 0 ? RowToItemIndex(*list_, row) : -1;
  if (!editor && list_->Options().OpenFileOnDoubleClick && item >= 0) OpenEntry(item);
  if (OnDblClickItem && item >= 0) {
    const TFileListViewItem& it = list_->Items()[static_cast<std::size_t>(item)];
    OnDblClickItem(row, item, it.ID, it.FullPath);
  }
  if (!editor) TFlatRowsView::mouseDoubleClickEvent(event);
}

void TFileListView::doItemsLayout() {
  TFlatRowsView::doItemsLayout();
  if (OnItemsLaidOut) OnItemsLaidOut();
}

void TFileListView::resizeEvent(QResizeEvent* event) {
  TFlatRowsView::resizeEvent(event);
  list_->SetControlWidth(viewport()->width());
  if (list_->ColumnAutoSize()) list_->RebuildHeader(false, true, false);
}

// ---- Drag and drop -----------------------------------------------------------------

// Other programs are offered a copy or a link of the files, never a move:
// a list of references must not take a user's file away (a file manager
// moves what it is offered to move). Rearranging takes the copy too.
void TFileListView::startDrag(Qt::DropActions) {
  const std::vector<bool> selected = SelectedRows();
  const std::vector<std::int32_t> items = SelectedItemIndexes(*list_, selected);
  if (items.empty()) return;
  auto* mime = new QMimeData;
  mime->setData(RowsMimeType(), DragToken());
  QList<QUrl> urls;
  urls.reserve(static_cast<qsizetype>(items.size()));
  for (std::int32_t i : items) urls << QUrl::fromLocalFile(ToQString(list_->Items()[static_cast<std::size_t>(i)].FullPath));
  mime->setUrls(urls);
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  SetDragPicture(*drag, selected, static_cast<std::int32_t>(items.size()));
  drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

// The dragged rows in view as the view shows them, with the number of all
// dragged rows beside them when the picture does not hold them all.
void TFileListView::SetDragPicture(QDrag& drag, const std::vector<bool>& selected, std::int32_t dragged) const {
  const int h = RowHeight();
  if (h <= 0) return;
  const auto isSelected = [&](int r) { return r >= 0 && static_cast<std::size_t>(r) < selected.size() && selected[static_cast<std::size_t>(r)]; };
  const int first = std::max(0, RowAt(0));
  const int last = RowAt(viewport()->height() - 1) >= 0 ? RowAt(viewport()->height() - 1) : adapter_->rowCount() - 1;
  std::vector<int> rows;
  for (int r = first; r <= last; ++r)
    if (isSelected(r)) rows.push_back(r);
  // Dragged from out of view (the rows were scrolled away): the first ones.
  for (int r = 0; rows.empty() && r < adapter_->rowCount(); ++r)
    if (isSelected(r)) rows.push_back(r);
  QPixmap picture = RowsPixmap(rows);
  if (picture.isNull()) return;
  if (dragged > static_cast<std::int32_t>(rows.size())) {
    QPainter p(&picture);
    const QString count = QString::number(dragged);
    const QFontMetrics fm(font());
    const QSize logical = picture.deviceIndependentSize().toSize();
    QRect badge(0, 0, fm.horizontalAdvance(count) + fm.height(), fm.height() + 4);
    badge.moveBottomRight(QPoint(logical.width() - 2, logical.height() - 2));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Dark on the rows' highlight, as a text is on a base.
    p.setBrush(palette().color(QPalette::Text));
    p.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    p.setPen(palette().color(QPalette::Base));
    p.drawText(badge, Qt::AlignCenter, count);
  }
  drag.setPixmap(picture);
  // Where the row was taken: the picture hangs from the pointer there.
  const auto at = std::find(rows.begin(), rows.end(), RowAt(pressPos_.y()));
  if (at != rows.end())
    drag.setHotSpot(QPoint(std::clamp(pressPos_.x(), 0, picture.deviceIndependentSize().toSize().width() - 1),
                           static_cast<int>(at - rows.begin()) * h + pressPos_.y() - RowRect(*at).top()));
}

QByteArray TFileListView::DragToken() const {
  return QByteArray::number(QCoreApplication::applicationPid()) + ":" +
         QByteArray::number(reinterpret_cast<quintptr>(this), 16);
}

bool TFileListView::AcceptsDrag(const QDropEvent* event) const {
  if (!list_->Options().AllowItemRearranging || list_->CommandsRefused() || !event->mimeData())
    return false;
  // Only this list's own rows: the source where Qt knows it, and always
  // the token the drag carries (another list has another one).
  if (event->source() && event->source() != this) return false;
  return event->mimeData()->data(RowsMimeType()) == DragToken();
}

void TFileListView::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsDrag(event)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TFileListView::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsDrag(event)) {
    TFlatRowsView::dragMoveEvent(event);  // the drop indicator and auto-scroll
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TFileListView::dropEvent(QDropEvent* event) {
  if (!AcceptsDrag(event)) {
    event->ignore();
    return;
  }
  const QModelIndex idx = indexAt(event->position().toPoint());
  DropSelectedRowsAt(idx.isValid() ? idx.row() : -1);
  event->setDropAction(Qt::CopyAction);
  event->accept();
  stopAutoScroll();
  setState(QAbstractItemView::NoState);
  viewport()->update();
}

// ---- Commands ------------------------------------------------------------------

void TFileListView::OpenEntry(std::int32_t index) {
  if (index < 0 || index >= list_->GetItemCount()) return;
  // Copied: the loop turns while the user waits (shown after a moment,
  // with Cancel, which gives no value).
  const std::string path = list_->Items()[static_cast<std::size_t>(index)].FullPath;
  const bool isFolder = list_->Items()[static_cast<std::size_t>(index)].IsFolder;
  if (!AwaitExists(list_->FileSystem(), path, isFolder).value_or(false)) return;
  // A desktop entry or a program would run, not open: ask first.
  if (!isFolder) {
    const std::optional<bool> runnable = IsRunnable(path);
    if (!runnable || (*runnable && !Shell().ConfirmRun(path, list_->StrRes().StrOpen, path))) return;
  }
  Shell().Open(path);
}

void TFileListView::OpenSelected() {
  if (list_->CommandsRefused()) return;
  for (std::int32_t i : SelectedItemIndexes(*list_, SelectedRows())) OpenEntry(i);
}

void TFileListView::OpenContainingFolders() {
  if (list_->CommandsRefused()) return;
  std::vector<std::string> opened;
  for (std::int32_t i : SelectedItemIndexes(*list_, SelectedRows())) {
    const std::string folder = GetContainingFolder(*list_, i);
    if (folder.empty() || std::find(opened.begin(), opened.end(), folder) != opened.end()) continue;
    opened.push_back(folder);
    const std::optional<bool> exists = AwaitExists(list_->FileSystem(), folder, true);
    if (!exists) break;  // cancelled while it waited
    if (*exists) Shell().Open(folder);
  }
}

void TFileListView::SayNotResponding(const TStrArray& paths) {
  if (paths.empty()) return;
  const TFileListViewStrRes& t = list_->StrRes();
  // A count and the first few: a dead share may hold thousands.
  std::string text = std::to_string(paths.size()) + " " + t.StrLeftOutNoResponse;
  constexpr std::size_t kNamed = 5;
  for (std::size_t i = 0; i < paths.size() && i < kNamed; ++i) text += "\n" + paths[i];
  if (paths.size() > kNamed) text += "\n…";
  Shell().Error(t.StrError, text);
}

void TFileListView::ShowEntryProperties(std::int32_t index) {
  if (index < 0 || index >= list_->GetItemCount()) return;
  const TFileListViewItem& it = list_->Items()[static_cast<std::size_t>(index)];
  if (Shell().Properties(it.FullPath)) return;
  // No file manager takes the call: what the list knows of the entry.
  std::string text = it.FullPath + "\n";
  if (!it.IsFolder) text += adapter_->CellTexts().SizeText(it.Size) + "\n";
  text += FormatDateTime("c", it.Date);
  Shell().Inform(list_->StrRes().StrProperties, text);
}

void TFileListView::ShowSelectedProperties() {
  if (list_->CommandsRefused()) return;
  for (std::int32_t i : SelectedItemIndexes(*list_, SelectedRows())) ShowEntryProperties(i);
}

void TFileListView::CopySelectedToClipboard() {
  if (list_->CommandsRefused()) return;
  TStrArray paths;
  for (std::int32_t i : SelectedItemIndexes(*list_, SelectedRows()))
    paths.push_back(list_->Items()[static_cast<std::size_t>(i)].FullPath);
  if (!paths.empty()) CopyFilesToClipboard(paths, kClipboardDropList);
}

void TFileListView::RemoveSelected() {
  if (list_->CommandsRefused()) return;
  CloseCellEditor();
  qb::RemoveSelected(*list_, SelectedRows());
}

void TFileListView::RemoveNotSelected() {
  if (list_->CommandsRefused()) return;
  CloseCellEditor();
  qb::RemoveNotSelected(*list_, SelectedRows());
}

void TFileListView::RemoveAll() {
  if (list_->CommandsRefused()) return;
  CloseCellEditor();
  qb::RemoveAll(*list_);
}

void TFileListView::RemoveNonexistent() {
  if (list_->CommandsRefused()) return;
  CloseCellEditor();
  qb::RemoveNonexistent(*list_);
}

void TFileListView::RemoveByStatus(std::int32_t status, bool sameStatus) {
  if (list_->CommandsRefused()) return;
  CloseCellEditor();
  qb::RemoveByStatus(*list_, status, sameStatus);
}

void TFileListView::ShowAddFilesDialog() {
  if (list_->CommandsRefused()) return;
  TStrArray paths = GetOpenFileNames(this, list_->StrRes().StrAddFilesTitle, list_->LastFolder(),
                                     QtDialogFilter(list_->FileExtensionFilter().GetDialogFilter()));
  if (paths.empty()) return;
  const std::size_t slash = paths.front().rfind('/');
  list_->SetLastFolder(slash == 0 ? std::string("/") : paths.front().substr(0, slash));
  list_->AddStrings(std::move(paths), true);
}

void TFileListView::ShowSearchFolderDialog() {
  if (list_->CommandsRefused()) return;
  TFileListModel& l = *list_;
  TStrArray folders;
  bool ok = false;
  if (SearchFolderDialogHook) {
    ok = SearchFolderDialogHook(*this, folders);
  } else {
    TDirSelectDialogSpr dlg(true);
    const TFileListViewStrRes& t = l.StrRes();
    dlg.StrOk = t.StrOK;
    dlg.StrCancel = t.StrCancel;
    dlg.StrName = t.StrName;
    dlg.StrInterpretAsRegex = t.StrRegularExpression;
    dlg.StrExtension = t.StrExtension;
    dlg.StrFilterDesMultiCommaSemicolon = t.StrTermsHint;
    dlg.StrOptionen = t.StrOptions;
    dlg.StrSearchSubDirs = t.StrSearchSubfolders;
    dlg.StrIncludeHiddenFilesAndFolders = t.StrIncludeHidden;
    dlg.StrFormat = t.StrFormat;
    dlg.StrMatchCase = t.StrMatchCase;
    dlg.StrFilter = t.StrFilter;
    dlg.StrOnlyTextFiles = t.StrOnlyTextFiles;
    dlg.StrCaption = l.Options().AddFiles && !l.Options().AddFolders ? t.StrAddFilesFromFolder
                                                                     : t.StrSearchFolder;
    dlg.SetInitialDir(l.LastFolder());
    dlg.SearchSubDirs = l.Options().SearchSubDirectories;
    dlg.AddHiddenFiles = l.Options().AddHiddenFiles;
    dlg.AddOnlyTextFiles = l.Options().AddOnlyTextFiles;
    dlg.ShowOptionOnlyTextFiles = l.Options().ShowFilterOptOnlyTextFiles;
    dlg.FilterExtensionCurrent = l.FileExtensionFilter().GetCurrentExtensionsAsStr(", ");
    dlg.FilterExtensionGeneral = l.FileExtensionFilter().GetGeneralExtensionsAsStr(", ");
    dlg.FilterNameStr = l.FileNameFilter().Pattern;
    dlg.FilterNameIsRegEx = l.FileNameFilter().UseRegex;
    dlg.FilterNameMatchCase = l.FileNameFilter().MatchCase;
    dlg.MultiSelect = true;
    dlg.BiDiMode = layoutDirection();
    // A mistyped path is said and the dialog stays, path and all; one that
    // does not answer (the user gave up the wait) is not said to be missing.
    dlg.CanAccept = [&] {
      if (dlg.SelectedDir().empty()) return true;
      const std::string first = dlg.SelectedDirs().empty() ? dlg.SelectedDir() : dlg.SelectedDirs().front();
      switch (AwaitFolder(first)) {
        case TFolderAnswer::kFolder: return true;
        case TFolderAnswer::kMissing: Shell().Error(l.StrRes().StrError, SaidOfPath(first, l.StrRes().StrDirectoryNotFound)); return false;
        case TFolderAnswer::kSilent: return false;
      }
      return false;
    };
    ok = dlg.Execute() && !dlg.SelectedDir().empty();
    if (ok) {
      l.SetLastFolder(dlg.SelectedDir());
      l.MutableOptions().SearchSubDirectories = dlg.SearchSubDirs;
      l.MutableOptions().AddHiddenFiles = dlg.AddHiddenFiles;
      l.MutableOptions().AddOnlyTextFiles = dlg.AddOnlyTextFiles;
      l.MutableFileExtensionFilter().SetCurrentExtensions(dlg.FilterExtensionCurrent);
      l.MutableFileNameFilter().SetFilter(dlg.FilterNameStr, dlg.FilterNameIsRegEx,
                                          dlg.FilterNameMatchCase);
      folders = dlg.SelectedDirs();
      if (folders.empty()) folders.push_back(dlg.SelectedDir());
    }
  }
  if (!ok || folders.empty()) return;
  switch (AwaitFolder(folders.front())) {
    case TFolderAnswer::kFolder: break;
    case TFolderAnswer::kMissing:
      Shell().Error(l.StrRes().StrError, SaidOfPath(folders.front(), l.StrRes().StrDirectoryNotFound));
      return;
    case TFolderAnswer::kSilent: return;  // the user gave up the wait
  }
  l.BeginAdding();
  try {
    for (const std::string& f : folders) l.AddFolder(f);
  } catch (...) {
    l.EndAdding();
    throw;
  }
  l.EndAdding();
  // The bracket held back each folder's end of adding: one for all of them.
  l.FinishAdding();
}

void TFileListView::ShowExportFileListDialog() {
  if (list_->CommandsRefused() || !ExportFileListHook) return;
  const TFileListViewStrRes& t = list_->StrRes();
  const QString filter = ToQString(t.StrFileList + " (*." + list_->Options().FileListExportExt +
                                   ");;" + t.StrTextFile + " (*.txt)");
  const std::string path =
      GetSaveFileName(this, t.StrExportFileList, list_->LastFolder() + "/" + t.StrFileList, filter);
  if (!path.empty()) ExportFileListHook(*this, path);
}

void TFileListView::ShowImportFileListDialog() {
  if (list_->CommandsRefused() || !ImportFileListsHook) return;
  const TFileListViewStrRes& t = list_->StrRes();
  const QString filter = ToQString(t.StrFileLists + " (*." + list_->Options().FileListExportExt +
                                   ");;" + t.StrTextFiles + " (*.txt);;" + t.StrAllFiles + " (*)");
  // The dialog has seen each file there.
  const TStrArray paths = GetOpenFileNames(this, t.StrImportFileList, list_->LastFolder(), filter);
  if (!paths.empty()) ImportFileListsHook(*this, paths);
}

void TFileListView::ShowFilterOptions() {
  if (list_->CommandsRefused() || !FilterOptionsDialogHook) return;
  if (FilterOptionsDialogHook(*this)) ApplyFilterChange();
}

void TFileListView::ShowColumnsDialog() {
  if (list_->CommandsRefused() || !ColumnsDialogHook) return;
  CloseCellEditor();
  ColumnsDialogHook(*this);
}

void TFileListView::ApplyFilterChange() {
  switch (list_->Options().UpdateFileListAfterFilterChange) {
    case anaOptAlways:
      if (AnyItemNotMatching(*list_))
        RemoveNotMatchingFilter(*list_, [this](std::int32_t i) { return ItemMatchesFilter(*list_, i); });
      break;
    case anaOptAsk: AskRemoveNotMatching(); break;
    default: break;
  }
}

void TFileListView::AskRemoveNotMatching() {
  if (!AnyItemNotMatching(*list_)) return;
  const TFileListViewStrRes& t = list_->StrRes();
  if (ShowYesNoDialog(t.StrNote, t.StrFilterChangeInfo + "\r\n\r\n" + t.StrFilterChangeQuestion, t.StrYes, t.StrNo)) {
    CloseCellEditor();
    RemoveNotMatchingFilter(*list_, [this](std::int32_t i) { return ItemMatchesFilter(*list_, i); });
  }
}

bool TFileListView::GetSelectedItemInfo(std::string& path, std::int32_t& id, std::int32_t& index) const {
  path.clear();
  id = 0;
  index = -1;
  if (!selectionModel() || !selectionModel()->hasSelection()) return false;
  int row = -1;
  const QModelIndex cur = currentIndex();
  if (cur.isValid() && selectionModel()->isRowSelected(cur.row(), {})) {
    row = cur.row();
  } else {
    const auto rows = SelectedRows();
    const auto it = std::find(rows.begin(), rows.end(), true);
    if (it != rows.end()) row = static_cast<int>(it - rows.begin());
  }
  const std::int32_t item = row >= 0 ? RowToItemIndex(*list_, row) : -1;
  if (item < 0) return false;
  path = list_->Items()[static_cast<std::size_t>(item)].FullPath;
  id = list_->Items()[static_cast<std::size_t>(item)].ID;
  index = item;
  return true;
}

// ---- Popup menu ------------------------------------------------------------------

void TFileListView::BuildPopUpMenu() {
  delete popup_.data();
  popup_ = new QMenu(this);
  popupActions_.clear();
  statusMenus_[0] = statusMenus_[1] = nullptr;
  connect(popup_, &QMenu::aboutToShow, this, [this] { PopUpMenuOpening(); });
  for (std::int32_t tag : PopUpMenuTags(PopUpCustomItems)) {
    QAction* a = nullptr;
    if (tag == flpSeparator) {
      a = popup_->addSeparator();
    } else if (tag == flpRemoveWithStatus || tag == flpRemoveWithOtherStatus) {
      const int k = tag == flpRemoveWithStatus ? 0 : 1;
      QMenu* sub = popup_->addMenu(QString());
      statusMenus_[k] = sub;
      for (std::size_t s = 0; s < list_->StatusTexts().size(); ++s) {
        QAction* sa = sub->addAction(QString());
        sa->setData(static_cast<int>(s));
        connect(sa, &QAction::triggered, this, [this, s, k] {
          RemoveByStatus(static_cast<std::int32_t>(s), k == 0);
        });
      }
      a = sub->menuAction();
    } else {
      a = popup_->addAction(QString());
      connect(a, &QAction::triggered, this, [this, tag] { PopUpMenuClick(tag); });
    }
    a->setData(tag);
    popupActions_.push_back(a);
  }
  SetPopUpMenuCaptions();
}

void TFileListView::SetPopUpMenuCaptions() {
  if (!popup_) return;
  for (QAction* a : popupActions_) {
    const int tag = a->data().toInt();
    if (tag == flpSeparator) continue;
    if (tag >= flpCustomBase) {
      const auto k = static_cast<std::size_t>(tag - flpCustomBase);
      if (k < PopUpCustomItems.size()) a->setText(ToQString(PopUpCustomItems[k].Caption));
      continue;
    }
    a->setText(ToQString(PopUpMenuCaption(list_->StrRes(), tag)));
  }
  for (QMenu* sub : statusMenus_) {
    if (!sub) continue;
    const auto actions = sub->actions();
    if (static_cast<std::size_t>(actions.size()) != list_->StatusTexts().size()) continue;
    for (int j = 0; j < actions.size(); ++j)
      actions[j]->setText(ToQString(list_->StatusTexts()[static_cast<std::size_t>(j)]));
  }
}

void TFileListView::PopUpMenuOpening() {
  if (!popup_) return;
  popup_->setLayoutDirection(layoutDirection());
  for (QMenu* sub : popup_->findChildren<QMenu*>()) sub->setLayoutDirection(layoutDirection());
  TFileListPopUpState state;
  state.SelectedRows = SelectedRowCount();
  state.Entries = list_->GetItemCount();
  state.StatusShown = list_->IsColumnVisible(flvColStatus);
  std::vector<std::int32_t> tags;
  for (QAction* a : popupActions_) tags.push_back(a->data().toInt());
  const std::vector<bool> shown = PopUpVisibility(*list_, tags, state, PopUpCustomItems);
  const bool refused = list_->CommandsRefused();
  for (std::size_t i = 0; i < popupActions_.size(); ++i) {
    popupActions_[i]->setVisible(shown[i]);
    popupActions_[i]->setEnabled(!refused);
  }
  if (state.Entries > 0 && state.StatusShown) {
    const std::vector<bool> present = StatusesPresent(*list_);
    for (QMenu* sub : statusMenus_) {
      if (!sub) continue;
      const auto actions = sub->actions();
      if (static_cast<std::size_t>(actions.size()) != present.size()) continue;
      for (int j = 0; j < actions.size(); ++j) actions[j]->setVisible(present[static_cast<std::size_t>(j)]);
    }
  }
}

void TFileListView::PopUpMenuClick(std::int32_t tag) {
  switch (tag) {
    case flpOpen: OpenSelected(); return;
    case flpOpenContainingFolder: OpenContainingFolders(); return;
    case flpRemoveAll: RemoveAll(); return;
    case flpRemoveSelected: RemoveSelected(); return;
    case flpRemoveNotSelected: RemoveNotSelected(); return;
    case flpRemoveNonexistent: RemoveNonexistent(); return;
    case flpCopyToClipboard: CopySelectedToClipboard(); return;
    case flpProperties: ShowSelectedProperties(); return;
    case flpAddFiles: ShowAddFilesDialog(); return;
    case flpSearchFolder: ShowSearchFolderDialog(); return;
    case flpExportFileList: ShowExportFileListDialog(); return;
    case flpImportFileList: ShowImportFileListDialog(); return;
    case flpFilter: ShowFilterOptions(); return;
    case flpColumns: ShowColumnsDialog(); return;
    default: break;
  }
  if (tag < flpCustomBase || !OnPopUpClick) return;
  const auto k = static_cast<std::size_t>(tag - flpCustomBase);
  if (k >= PopUpCustomItems.size()) return;
  std::string path;
  std::int32_t id = 0, index = -1;
  if (!GetSelectedItemInfo(path, id, index)) {
    OnPopUpClick(PopUpCustomItems[k].ID, -1, -1, 0, std::string());
    return;
  }
  // The row of the entry reported, which is not the current row when that
  // one is not selected.
  std::int32_t row = -1;
  if (const QModelIndex cur = currentIndex(); cur.isValid() && RowToItemIndex(*list_, cur.row()) == index) {
    row = cur.row();
  } else {
    const auto rows = SelectedRows();
    for (std::size_t r = 0; r < rows.size() && row < 0; ++r)
      if (rows[r] && RowToItemIndex(*list_, static_cast<std::int32_t>(r)) == index) row = static_cast<std::int32_t>(r);
  }
  OnPopUpClick(PopUpCustomItems[k].ID, row, index, id, path);
}

void TFileListView::contextMenuEvent(QContextMenuEvent* event) {
  if (!popup_) {
    TFlatRowsView::contextMenuEvent(event);
    return;
  }
  CloseCellEditor();
  popup_->popup(event->globalPos());
  event->accept();
}

// ---- In-place editor -----------------------------------------------------------------

TFileListViewCellInfo TFileListView::GetCellAt(const QPoint& pos) const {
  const QModelIndex idx = indexAt(pos);
  if (!idx.isValid()) {
    // Right of the last column: the row without a column.
    const QModelIndex rowIdx = indexAt(QPoint(0, pos.y()));
    return rowIdx.isValid() ? MakeCellInfo(*list_, rowIdx.row(), -1) : TFileListViewCellInfo{};
  }
  return MakeCellInfo(*list_, idx.row(), idx.column());
}

QWidget* TFileListView::EditorWidget() const {
  if (editorEdit_) return editorEdit_;
  if (editorCombo_) return editorCombo_;
  return nullptr;
}

void TFileListView::OpenCellEditor(const TFileListViewCellInfo& cell) {
  if (!cell.Exists() || cell.EditType == flvEditNone || list_->CommandsRefused()) return;
  CloseCellEditor();
  std::string value = GetCellEditText(*list_, cell.ItemIndex, cell.ColumnPosition);
  bool canChange = true;
  bool showEditInput = true;
  const std::int32_t item = RowToItemIndex(*list_, cell.ItemIndex);
  if (OnCellChangeInit) OnCellChangeInit(cell, item, cell.ItemID, value, canChange, showEditInput);
  if (value == "?" || !canChange) return;
  if (!showEditInput) {
    if (value == cell.Text) return;
    bool can = true;
    if (OnCellChange) OnCellChange(cell, item, cell.ItemID, cell.Text, value, can);
    if (!can) return;
    StoreCellValue(*list_, cell.ItemIndex, cell.ColumnPosition, value);
    viewport()->update();
    if (OnCellChangeDone) OnCellChangeDone();
    return;
  }
  const QModelIndex idx = adapter_->index(cell.ItemIndex, cell.ColumnPosition);
  scrollTo(idx, QAbstractItemView::EnsureVisible);
  const QString start = ToQString(EditorStartText(*list_, cell, value));
  QWidget* editor = nullptr;
  const TFileListViewColumnInfo& info =
      list_->ColumnInfos()[static_cast<std::size_t>(cell.ColumnInfoIndex)];
  if (cell.EditType == flvEditText) {
    auto* e = new QLineEdit(viewport());
    e->setText(start);
    e->setAlignment(info.Alignment == taRightJustify ? Qt::AlignRight
                    : info.Alignment == taCenter     ? Qt::AlignHCenter
                                                     : Qt::AlignLeft);
    editorEdit_ = e;
    editor = e;
  } else {
    auto* c = new QComboBox(viewport());
    c->setMaxVisibleItems(16);
    c->setEditable(cell.EditType == flvEditDropDown);
    for (const std::string& s : info.DropDownItems) c->addItem(ToQString(s));
    if (c->isEditable()) {
      c->setEditText(start);
    } else {
      c->setCurrentIndex(c->findText(start));
    }
    editorCombo_ = c;
    editor = c;
    if (c->lineEdit()) c->lineEdit()->installEventFilter(this);
  }
  editor->setObjectName("celleditor");
  editor->installEventFilter(this);
  editor->setGeometry(visualRect(idx));
  editCell_ = cell;
  editorOpen_ = true;
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
}

void TFileListView::CommitCellEdit() {
  if (!editorOpen_) return;
  std::string text = "?";
  if (editCell_.EditType == flvEditText && editorEdit_) text = editorEdit_->text().toStdString();
  if (editCell_.EditType != flvEditText && editorCombo_) text = editorCombo_->currentText().toStdString();
  const std::string value = text == "?" ? text : EditorCommitValue(*list_, editCell_, text);
  bool canChange = true;
  const std::int32_t item = RowToItemIndex(*list_, editCell_.ItemIndex);
  if (value != "?" && value != editCell_.Text) {
    if (OnCellChange) OnCellChange(editCell_, item, editCell_.ItemID, editCell_.Text, value, canChange);
    if (canChange && StoreCellValue(*list_, editCell_.ItemIndex, editCell_.ColumnPosition, value))
      editCell_.Text = GetCellEditText(*list_, editCell_.ItemIndex, editCell_.ColumnPosition);
  }
  viewport()->update();
  if (canChange && OnCellChangeDone) OnCellChangeDone();
}

void TFileListView::CloseCellEditor() {
  if (!editorOpen_) return;
  editorOpen_ = false;
  editCell_ = TFileListViewCellInfo{};
  // Detached before it goes, so that its focus loss commits nothing.
  for (QWidget* w : {static_cast<QWidget*>(editorEdit_.data()), static_cast<QWidget*>(editorCombo_.data())}) {
    if (!w) continue;
    w->removeEventFilter(this);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->removeEventFilter(this);
    const bool hadFocus = w->isAncestorOf(QApplication::focusWidget()) || w->hasFocus();
    w->hide();
    w->deleteLater();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
  }
  editorEdit_ = nullptr;
  editorCombo_ = nullptr;
  viewport()->update();
}

bool TFileListView::eventFilter(QObject* watched, QEvent* event) {
  QWidget* editor = EditorWidget();
  const bool ours = editor && (watched == editor || (editorCombo_ && watched == editorCombo_->lineEdit()));
  if (!ours || !editorOpen_) return TFlatRowsView::eventFilter(watched, event);
  if (IsEscapeShortcutCheck(event)) {
    event->accept();  // the key press below closes the editor, not a window's shortcut
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
      CloseCellEditor();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      const TFileListViewCellInfo next = CellBelow(*list_, editCell_);
      CommitCellEdit();
      CloseCellEditor();
      if (next.Exists()) {
        const int after = std::min(next.ItemIndex + 1, adapter_->rowCount() - 1);
        scrollTo(adapter_->index(after, std::max(0, next.ColumnPosition)), QAbstractItemView::EnsureVisible);
        OpenCellEditor(MakeCellInfo(*list_, next.ItemIndex, next.ColumnPosition));
      }
      return true;
    }
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      const bool forward = k->key() == Qt::Key_Tab && !k->modifiers().testFlag(Qt::ShiftModifier);
      const TFileListViewCellInfo next = NextEditableCell(*list_, editCell_, forward);
      CommitCellEdit();
      CloseCellEditor();
      if (next.Exists()) OpenCellEditor(MakeCellInfo(*list_, next.ItemIndex, next.ColumnPosition));
      return true;
    }
  } else if (event->type() == QEvent::FocusOut) {
    // A combo box's own popup takes the focus without ending the edit.
    auto* f = static_cast<QFocusEvent*>(event);
    if (f->reason() != Qt::PopupFocusReason) {
      QWidget* now = QApplication::focusWidget();
      if (!(now && editor->isAncestorOf(now)) && now != editor) CommitCellEdit();
    }
  }
  return TFlatRowsView::eventFilter(watched, event);
}

}  // namespace qb
