/*
 * Two top-level windows for building action lists: an editor for a whole list, and a small dialog
 * that appends one configured action to a list view or memo. In the editor, Open picks the source
 * (new, default text or file), PutText fills the visible view, and CurrentText reads that view
 * back for a view switch or a save. Menu entries, buttons and popup items end in Command. loading_
 * keeps program fills apart from user edits, and modified_ decides whether closeEvent asks about
 * saving. Results reach the owner through callbacks, with OnUnregister called last on closing.
 */
#include "framework/qt/actionlist_dialogs.h"
#include "core/qtstrings.h"

#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "controls/advancedmemo.h"
#include "controls/controlhelpers.h"
#include "controls/dialogs.h"
#include "controls/idcombobox.h"
#include "controls/virtuallistview.h"
#include "core/paths.h"
#include "framework/actionlist_rows.h"
#include "framework/qt/actionlist_controls.h"
#include "framework/qt/settings_container_panel.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// The error_code overload keeps a bad path or a denied access from throwing; such cases, like
// directories, count as "no file".
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Commands of the editor's menus, buttons and popup.
enum : int {
  // The numbers are stored in the popup actions and looked up by PopupItem, so they must stay
  // unique. cmdAddOption and cmdRemoveOption are bases of four consecutive commands each, 70 to 73
  // and 80 to 83, so those numbers have to stay free.
  cmdSave = 10, cmdSaveAsNew = 11, cmdDiscard = 12, cmdClose = 14, cmdAdd = 20, cmdUpdate = 21,
  cmdList = 30, cmdText = 31, cmdCopy = 40, cmdPaste = 41, cmdRemoveSelected = 50,
  cmdRemoveNotSelected = 51, cmdRemoveAll = 52, cmdSwap = 60, cmdAddOption = 70, cmdRemoveOption = 80,
};

// Builds the widget tree but shows nothing: Open must supply the model and the list before the
// window is usable. There is no parent widget to delete it, so WA_DeleteOnClose ends its life and
// an owner should hold it through a QPointer.
TActionListEditor::TActionListEditor() : QWidget(nullptr, kOptionEditorWindow) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("actionListEditor");
  Build();
}

TActionListEditor::~TActionListEditor() = default;

// Creates every widget with an empty caption and lets UpdateLanguage at the end fill them in, so
// texts are set in one place. model_ is still null here, so nothing in this method may depend on
// it.
void TActionListEditor::Build() {
  resize(1100, 670);
  setMinimumSize(550, 350);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QMenuBar(this);
  root->setMenuBar(bar);
  fileMenu_ = bar->addMenu("");
  saveAction_ = fileMenu_->addAction("", QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { Command(cmdSave); });
  saveNewAction_ = fileMenu_->addAction("", this, [this] { Command(cmdSaveAsNew); });
  // Stays hidden for new and stored lists; Open reveals it when the default list is edited.
  saveNewAction_->setVisible(false);
  fileMenu_->addSeparator();
  KeepEscapeForPopups();  // Esc in an open drop-down list closes the list only
  closeAction_ = fileMenu_->addAction("", QKeySequence(Qt::Key_Escape), this, [this] { Command(cmdClose); });
  viewMenu_ = bar->addMenu("");
  listAction_ = viewMenu_->addAction("", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), this,
                                     [this] { Command(cmdList); });
  textAction_ = viewMenu_->addAction("", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), this,
                                     [this] { Command(cmdText); });
  // The actions are added to the window itself as well as to the menus, so their shortcuts belong
  // to the whole window and work whichever child has the focus.
  for (QAction* a : {saveAction_, closeAction_, listAction_, textAction_}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }

  splitter_ = new QSplitter(Qt::Horizontal, this);
  // The splitter handle cannot squeeze a side away: the left keeps at least 200 pixels and the
  // right at least 300.
  splitter_->setChildrenCollapsible(false);
  root->addWidget(splitter_, 1);

  // Left: the list's name and the new-action panel.
  auto* left = new QWidget(splitter_);
  left->setMinimumWidth(200);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(10, 10, 5, 10);
  namePanel_ = new QWidget(left);
  auto* nl = new QVBoxLayout(namePanel_);
  nl->setContentsMargins(0, 0, 0, 8);
  nameLabel_ = MakeBoldLabel("", namePanel_);
  name_ = new QLineEdit(namePanel_);
  name_->setObjectName("name");
  nl->addWidget(nameLabel_);
  nl->addWidget(name_);
  ll->addWidget(namePanel_);
  newActionLabel_ = MakeBoldLabel("", left);
  ll->addWidget(newActionLabel_);
  auto* scroll = new QScrollArea(left);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget(scroll);
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  chooser_ = new TActionTypeChooser(inner);
  config_ = new TActionConfig(inner);
  il->addWidget(chooser_);
  il->addWidget(config_);
  auto* buttons = new QHBoxLayout;
  add_ = new QPushButton(inner);
  add_->setObjectName("add");
  update_ = new QPushButton(inner);
  update_->setObjectName("update");
  // There is no row to update until PickRow has loaded one into the panel.
  update_->hide();
  buttons->addWidget(add_);
  buttons->addSpacing(20);
  buttons->addWidget(update_);
  buttons->addStretch(1);
  il->addLayout(buttons);
  il->addStretch(1);
  scroll->setWidget(inner);
  ll->addWidget(scroll, 1);
  connect(add_, &QPushButton::clicked, this, [this] { Command(cmdAdd); });
  connect(update_, &QPushButton::clicked, this, [this] { Command(cmdUpdate); });
  // Choosing another type by hand starts a new action, so the link to the picked row is cut and
  // Update disappears.
  chooser_->OnChange = [this](int type) {
    config_->SetActionType(type);
    editedRow_ = -1;
    update_->hide();
  };

  // Right: the list as rows or text.
  auto* right = new QWidget(splitter_);
  right->setMinimumWidth(300);
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(5, 10, 10, 10);
  auto* tabRow = new QHBoxLayout;
  tabsLabel_ = new QLabel(right);
  tabs_ = new QTabBar(right);
  tabs_->setObjectName("tabs");
  tabs_->addTab("");
  tabs_->addTab("");
  tabRow->addWidget(tabsLabel_);
  tabRow->addWidget(tabs_);
  tabRow->addStretch(1);
  rl->addLayout(tabRow);
  pages_ = new QStackedWidget(right);
  list_ = new TVirtualListView(pages_);
  list_->setObjectName("list");
  list_->SetMultiSelect(true);
  AddActionListColumns(list_, {130, 140, 175, 175, 80});
  list_->SetColumnAutoSize(true);
  memo_ = new TAdvancedMemo(pages_);
  memo_->setObjectName("memo");
  // The font is chosen after the label of the panel's first parameter, so config_ must exist
  // before this line.
  ApplyMonospaceFont(config_->Param(1).Label, {memo_});
  pages_->addWidget(list_);
  pages_->addWidget(memo_);
  rl->addWidget(pages_, 1);
  auto* bottom = new QHBoxLayout;
  save_ = new QPushButton(right);
  save_->setObjectName("save");
  discard_ = new QPushButton(right);
  discard_->setObjectName("discard");
  bottom->addWidget(save_);
  bottom->addWidget(discard_);
  bottom->addStretch(1);
  rl->addLayout(bottom);
  connect(save_, &QPushButton::clicked, this, [this] { Command(cmdSave); });
  connect(discard_, &QPushButton::clicked, this, [this] { Command(cmdDiscard); });
  // The tab index is the mode itself: 0 shows the rows, 1 the text. The pages are added in the
  // same order further up.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { SetMode(i); });
  // textEdited fires for typing but not for setText, so the names filled in by Open do not count
  // as changes.
  connect(name_, &QLineEdit::textEdited, this, [this] { SetModified(); });
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    if (!loading_) SetModified();
  });
  connect(list_, &TVirtualListView::OnChange, this, [this] {
    if (!loading_) SetModified();
  });
  connect(list_, &TVirtualListView::OnCopy, this, [this] { Command(cmdCopy); });
  connect(list_, &TVirtualListView::OnPaste, this, [this] { Command(cmdPaste); });
  // Deselecting a row is ignored, which leaves the action last picked in the panel.
  connect(list_, &TVirtualListView::OnSelectVirtualListItem, this,
          [this](int index, std::int32_t, bool selected) {
            if (selected) PickRow(index);
          });

  popup_ = new QMenu(this);
  popup_->setObjectName("popup");
  // Each item carries its command as data, so PopupItem can find it again. Separators are not put
  // into popupItems_.
  auto item = [this](int command) {
    QAction* a = popup_->addAction("", this, [this, command] { Command(command); });
    a->setData(command);
    popupItems_.push_back(a);
  };
  item(cmdCopy);
  item(cmdPaste);
  popup_->addSeparator();
  item(cmdSwap);
  for (int i = 0; i < 4; ++i) item(cmdAddOption + i);
  for (int i = 0; i < 4; ++i) item(cmdRemoveOption + i);
  popup_->addSeparator();
  item(cmdRemoveSelected);
  item(cmdRemoveNotSelected);
  item(cmdRemoveAll);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in viewport coordinates because the list is a scroll area, hence the
  // mapping through viewport(). No menu appears when PreparePopup finds nothing to offer.
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (PreparePopup()) popup_->popup(list_->viewport()->mapToGlobal(pos));
  });
  UpdateLanguage(0);
}

// Returns null for a command that Build did not add. Callers use the result unchecked, so a new
// popup command must be added in Build before UpdateLanguage or PreparePopup mentions it.
QAction* TActionListEditor::PopupItem(int command) const {
  for (QAction* a : popupItems_) {
    if (a->data().toInt() == command) return a;
  }
  return nullptr;
}

// Gives the left side 375 pixels and the right side the rest, but asks for no less than 300 there:
// a width of 1100 yields 375 and 725, a width of 550 yields 375 and 300, which the splitter then
// scales to fit. It runs on each show event, so a handle position set before is replaced.
void TActionListEditor::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  splitter_->setSizes({375, std::max(300, width() - 375)});
}

// Sets the state first, then fills the views, because PutText depends on both model_ and mode_.
// The chooser and the panel get the model last, just before the window is shown.
void TActionListEditor::Open(std::int32_t editorIndex, std::int32_t controlIndex, TActionListRec* model,
                             const std::string& folder, const std::string& extension,
                             std::int32_t listType, const std::string& text, std::int32_t category,
                             std::int32_t dialogMode, int language) {
  editorIndex_ = editorIndex;
  controlIndex_ = controlIndex;
  model_ = model;
  folder_ = folder;
  ext_ = extension.empty() ? "al" : extension;
  listType_ = listType;
  category_ = category;
  // A mode above 1 has no page and falls back to the row view.
  mode_ = dialogMode > 1 ? 0 : dialogMode;
  file_.clear();
  // Without the block, currentChanged would call SetMode, which converts the old content and
  // reports a settings change to the owner.
  tabs_->blockSignals(true);
  tabs_->setCurrentIndex(mode_);
  tabs_->blockSignals(false);
  pages_->setCurrentIndex(mode_);
  UpdateLanguage(language);
  // Held across all three branches, so that filling the name and the views is not taken for an
  // edit.
  loading_ = true;
  if (listType == alkNew) {
    newList_ = true;
    name_->setText(ToQString(SprText(682)));
  } else if (listType == alkDefault) {
    newList_ = false;
    // The default list has no file and a fixed name, so the name panel is hidden and "save as new"
    // is offered as the way to turn it into a stored list.
    name_->setText("default");
    PutText(text);
    namePanel_->hide();
    saveNewAction_->setVisible(true);
  } else {
    newList_ = false;
    name_->setText(ToQString(GetFileNameBeforeFirstDot(text)));
    LoadFile(text);
  }
  loading_ = false;
  // Cleared after the fill. The caption is set again although UpdateLanguage already did it,
  // because newList_ and file_ received their values only afterwards.
  modified_ = false;
  UpdateCaption();
  // The chooser goes first, since the panel starts with the action the chooser has selected.
  chooser_->SetModel(model, category);
  config_->SetModel(model, category, chooser_->SelectedAction());
  show();
}

// Fills the visible view and leaves the other one with its old content, which is why readers must
// go by mode_. The former loading_ value is restored instead of false, so a call from within Open
// or LoadFile does not end their own guard early.
void TActionListEditor::PutText(const std::string& text) {
  const bool was = loading_;
  loading_ = true;
  if (mode_ == 0) {
    TActionListViewRows rows(list_);
    ActionListTextToListView(rows, model_, text, true);
  } else {
    memo_->SetText(text);
  }
  loading_ = was;
}

// Reads the view chosen by mode_, so SetMode must call it before changing the mode. Rows are
// converted to text through the model; the memo is returned as typed.
std::string TActionListEditor::CurrentText() const {
  if (mode_ == 1) return memo_->Text();
  std::string text;
  TActionListViewRows rows(list_);
  ActionListViewToText(rows, model_, false, text);
  return text;
}

// Both views are emptied first, so nothing of an earlier list survives in the hidden one. A
// missing file is not an error: the list stays empty, and file_ still keeps the path for the
// caption and the next save.
void TActionListEditor::LoadFile(const std::string& fileName) {
  const bool was = loading_;
  loading_ = true;
  memo_->clear();
  list_->ClearItems();
  list_->RowsChanged();
  file_ = fileName;
  if (FileExists(fileName)) PutText(LoadActionListFile(fileName));
  loading_ = was;
  modified_ = false;
}

void TActionListEditor::SetModified() {
  if (loading_) return;
  modified_ = true;
}

// A new list takes precedence over a file name; with neither, the window is titled as the default
// list.
void TActionListEditor::UpdateCaption() {
  std::string caption;
  if (newList_) {
    caption = SprText(682);
  } else if (!file_.empty()) {
    caption = SprText(684) + ": " + GetFileNameBeforeFirstDot(file_);
  } else {
    caption = SprText(680);
  }
  setWindowTitle(ToQString(caption));
}

// The language number is passed on to the chooser and the panel alone. The other captions are
// fetched from the text table by number, so the table must already hold the new language when this
// is called.
void TActionListEditor::UpdateLanguage(int language) {
  fileMenu_->setTitle(ToQString(SprText(9)));
  saveAction_->setText(ToQString(SprText(200)));
  saveNewAction_->setText(ToQString(SprText(683)));
  closeAction_->setText(ToQString(SprText(221)));
  viewMenu_->setTitle(ToQString(SprText(123)));
  listAction_->setText(ToQString(SprText(253)));
  textAction_->setText(ToQString(SprText(555)));
  nameLabel_->setText(ToQString(SprText(686)));
  newActionLabel_->setText(ToQString(SprText(696)));
  add_->setText(ToQString(SprText(512)));
  update_->setText(ToQString(SprText(35)));
  tabsLabel_->setText(ToQString(SprText(679)));
  tabs_->setTabText(0, ToQString(SprText(253)));
  tabs_->setTabText(1, ToQString(SprText(555)));
  save_->setText(ToQString(SprText(200)));
  discard_->setText(ToQString(SprText(68)));
  CaptionActionListColumns(list_);
  // Pairs of popup command and text number. The option items are handled separately below, as
  // their captions are composed from a text and an option index.
  const std::pair<int, int> plain[] = {{cmdCopy, 40}, {cmdPaste, 41}, {cmdSwap, 699},
                                       {cmdRemoveSelected, 55}, {cmdRemoveNotSelected, 58},
                                       {cmdRemoveAll, 53}};
  for (auto [command, text] : plain) PopupItem(command)->setText(ToQString(SprText(text)));
  for (int i = 0; i < 4; ++i) {
    PopupItem(cmdAddOption + i)->setText(ToQString(ActionOptionItemText(700, i)));
    PopupItem(cmdRemoveOption + i)->setText(ToQString(ActionOptionItemText(701, i)));
  }
  if (mode_ == 0 && model_ != nullptr) {
    for (int r = 0; r < list_->GetItemCount(); ++r) {
      auto& item = list_->Data().Item(r);
      // Cell 1 is rewritten for scope kinds 0 and 5, whose text is a caption that depends on the
      // language. Other kinds keep the cell as it is, and a row with an invalid type is treated as
      // kind 1 for that reason.
      const int kind = model_->ValidType(item.Data) ? model_->Types[item.Data].ScopeKind : 1;
      if ((kind == 0 || kind == 5) && item.StrCells.size() > 1) {
        item.StrCells[1] = ActionScopeCaption(*model_, item.Data);
      }
    }
    list_->RowsChanged();
  }
  chooser_->RefreshTypeCaptions(language);
  config_->ApplyTypeCaptions(language);
  UpdateCaption();
}

// Carries the content over as text: read with the old mode, then put into the other view with the
// new one. An unknown or unchanged mode does nothing, which also stops the tab bar and the menu
// from triggering each other.
void TActionListEditor::SetMode(std::int32_t mode) {
  if (mode == mode_ || mode < 0 || mode > 1) return;
  const std::string text = CurrentText();
  const bool modified = modified_;
  mode_ = mode;
  tabs_->blockSignals(true);
  tabs_->setCurrentIndex(mode);
  tabs_->blockSignals(false);
  pages_->setCurrentIndex(mode);
  PutText(text);
  // Update replaces a picked row, and the text view has none.
  if (mode == 1) update_->hide();
  // Changing the view is not an edit, so the flag keeps the value it had before.
  modified_ = modified;
  if (OnSettingsChange) OnSettingsChange(controlIndex_);
}

// Loads a row into the panel for editing. The cells are copied and padded to five, so a short row
// yields empty parameters instead of an access past the end. The type is found by the text of cell
// 0; an unknown one leaves the chooser and the panel as they are.
void TActionListEditor::PickRow(int index) {
  if (model_ == nullptr || index < 0 || index >= list_->GetItemCount()) return;
  const auto& item = list_->Data().Item(index);
  // Keeps the row's ID, not its index; cmdUpdate hands it to PutActionRowCells to name the row to
  // replace.
  editedRow_ = item.ID;
  TStrArray c = item.StrCells;
  c.resize(5);
  const int type = model_->FindActionType(c[0]);
  if (type < 0) return;
  chooser_->SetSelectedAction(type);
  config_->SetAction(type, c[1], c[2], c[3], c[4]);
  update_->show();
}

// Sets the visibility of each item from the selection, the clipboard and the rows. Returns false
// when the list is empty and the clipboard has no text, because then no command would apply.
bool TActionListEditor::PreparePopup() {
  TActionListViewRows rows(list_);
  const bool selected = list_->HasSelectedItems();
  const QString clip = QApplication::clipboard()->text();
  const int count = list_->GetItemCount();
  // Starts as false for an empty list and stops at the first unselected row.
  bool allSelected = count > 0;
  for (int r = 0; r < count && allSelected; ++r) allSelected = list_->IsRowSelected(r);
  if (count == 0 && !selected && clip.isEmpty()) return false;
  const TActionRowOptionStates s = GetActionRowOptionStates(rows, model_, true);
  PopupItem(cmdCopy)->setVisible(selected);
  PopupItem(cmdPaste)->setVisible(!clip.isEmpty());
  PopupItem(cmdSwap)->setVisible(ListViewHasSwappableActions(rows, model_));
  for (int i = 0; i < 4; ++i) {
    // Bit i stands for option i: a CanAdd of 5 (binary 101) shows the items for options 0 and 2
    // and hides 1 and 3.
    PopupItem(cmdAddOption + i)->setVisible((s.CanAdd & (1u << i)) != 0);
    PopupItem(cmdRemoveOption + i)->setVisible((s.CanRemove & (1u << i)) != 0);
  }
  // With every row selected, removing the selected ones equals removing all and removing the
  // others does nothing, so both items give way to "remove all".
  PopupItem(cmdRemoveSelected)->setVisible(selected && !allSelected);
  PopupItem(cmdRemoveNotSelected)->setVisible(selected && !allSelected);
  PopupItem(cmdRemoveAll)->setVisible(count > 0);
  // Has to come after all visibility changes, since it depends on which items are left between the
  // separators.
  HideSuperfluousMenuSeparators(popup_);
  return true;
}

// Single entry point for menus, buttons, popup and outside callers. Commands without a case or
// range here are ignored.
void TActionListEditor::Command(int command) {
  TActionListViewRows rows(list_);
  switch (command) {
    case cmdSave: Save(); break;
    // Saves nothing yet; it turns the open default list into an unnamed stored one. With file_
    // empty, Save will not ask about renaming, and the cleared name makes it insist on a new one.
    // modified_ is set so that closing asks first.
    case cmdSaveAsNew:
      namePanel_->show();
      name_->clear();
      listType_ = alkStored;
      file_.clear();
      newList_ = true;
      setWindowTitle(ToQString(SprText(682)));
      modified_ = true;
      saveNewAction_->setVisible(false);
      break;
    case cmdDiscard:
      // Must precede close(), or closeEvent would ask about the very changes being dropped.
      modified_ = false;
      close();
      break;
    case cmdClose: close(); break;
    case cmdAdd:
    case cmdUpdate: {
      if (mode_ == 0) {
        int type = -1;
        TStrArray cells;
        if (!config_->GetActionRow(type, cells)) break;
        // Add passes -1 where Update passes the ID of the picked row. If the panel cannot supply a
        // row, the case ends earlier and the list stays unmodified.
        PutActionRowCells(rows, command == cmdAdd ? -1 : editedRow_, type, cells);
        modified_ = true;
      } else {
        // Comparing the text before and after avoids marking the list as changed when no line was
        // appended.
        const std::string before = memo_->Text();
        AppendActionTextLine(*config_, memo_);
        if (memo_->Text() != before) modified_ = true;
      }
      break;
    }
    case cmdList: SetMode(0); break;
    case cmdText: SetMode(1); break;
    case cmdCopy: {
      std::string text;
      ActionListViewToText(rows, model_, true, text);
      // A blank result is not copied, so the clipboard keeps what it had.
      if (!Trim(text).empty()) QApplication::clipboard()->setText(ToQString(text));
      break;
    }
    case cmdPaste: {
      // Pasted text may contain no usable action, so the list counts as modified only if the
      // number of rows changed.
      const int before = list_->GetItemCount();
      ActionListTextToListView(rows, model_, QApplication::clipboard()->text().toStdString(), false);
      if (list_->GetItemCount() != before) modified_ = true;
      break;
    }
    case cmdRemoveSelected: list_->DeleteSelectedItems(); break;
    case cmdRemoveNotSelected: list_->DeleteNotSelectedItems(); break;
    case cmdRemoveAll: list_->DeleteAllItems(); break;
    case cmdSwap:
      SwapActionParameters(rows, model_);
      modified_ = true;
      break;
    default:
      // The distance from the base is the option index: command 72 adds option 2, command 81
      // removes option 1.
      if (command >= cmdAddOption && command < cmdAddOption + 4) {
        AddActionRowOption(rows, model_, command - cmdAddOption);
        modified_ = true;
      } else if (command >= cmdRemoveOption && command < cmdRemoveOption + 4) {
        RemoveActionRowOption(rows, model_, command - cmdRemoveOption);
        modified_ = true;
      }
      break;
  }
}

// Stores the list as a file or, for the default list, hands its text to the owner. Returns false
// when the name is refused, the user cancels or writing fails; the editor then stays modified and
// closeEvent keeps it open.
bool TActionListEditor::Save() {
  std::string value = "default";
  bool nameChanged = false;
  const std::string text = CurrentText();
  if (listType_ != alkDefault) {
    const std::string name = name_->text().toStdString();
    const std::string relative = name + "." + ext_;
    // Relies on folder_ ending in a slash: "lists/" with the name "abc" and the extension "al"
    // gives "lists/abc.al".
    const std::string file = folder_ + relative;
    if (name.empty()) {
      ShowMessageForm(SprText(4), SprText(687), "OK");
      return false;
    }
    if (!IsValidFileName(name)) {
      ShowMessageForm(SprText(4), SprText(149) + "\r\n" + GetInvalidFileNameCharsText(" "), "OK");
      return false;
    }
    bool rename = false;
    // A stored list was given another name. The first answer renames it, the second leaves the old
    // file and writes a separate list, and Cancel stops before anything is written.
    if (!file_.empty() && file != file_) {
      const int answer = ShowYesNoCancelDialog(SprText(2), SprText(688) + "\r\n\r\n" + SprText(689), SprText(547), SprText(683), SprText(196));
      if (answer == kAnswerCancel) return false;
      rename = answer == kAnswerYes;
    }
    // Asks before replacing a different list; writing over the list's own file needs no question.
    if (FileExists(file) && file != file_) {
      if (!ShowYesNoDialog(SprText(2), SprText(690) + "\r\n\r\n" + SprText(691), SprText(189), SprText(196))) return false;
    }
    if (!SaveActionListFile(file, text)) {
      ShowMessageForm(SprText(7), SprText(166) + "\r\n\r\n" + file + "\r\n\r\n" + (FileExists(file) ? SprText(173) : SprText(168)),
                      "OK");
      return false;
    }
    const std::string oldRelative = file_.empty() ? std::string() : std::filesystem::path(file_).filename().string();
    // The old file goes only after the new one has been written, so a failed save leaves it in
    // place. An error while removing it is ignored.
    if (rename) {
      std::error_code ec;
      std::filesystem::remove(file_, ec);
    }
    if (StoredLists) {
      // Keeps the box from announcing half-finished changes while its items are replaced; the
      // owner hears of the result through the callbacks below.
      StoredLists->blockSignals(true);
      if (rename) StoredLists->DeleteItemByID(oldRelative, alkStored);
      if (rename || file != file_) {
        // The name can be in the box already when another list was overwritten, and a second entry
        // must not appear.
        if (StoredLists->IndexOfStrId(relative) < 0) StoredLists->AddItem(name, relative, alkStored);
        StoredLists->SortItems();
      }
      StoredLists->SetSelectedStrId(relative);
      StoredLists->blockSignals(false);
    }
    value = relative;
    // Also true for a list saved for the first time, since oldRelative is empty then.
    nameChanged = oldRelative != relative;
    file_ = file;
    listType_ = alkStored;
    newList_ = false;
  } else if (OnDefaultActionListChange) {
    OnDefaultActionListChange(controlIndex_, text);
  }
  // The state is settled before the callbacks run, so an owner that queries the editor from one of
  // them sees the saved list.
  modified_ = false;
  UpdateCaption();
  if (OnValueChange) OnValueChange(controlIndex_, listType_, value);
  if (OnActionListChange) OnActionListChange(controlIndex_, nameChanged);
  return true;
}

// Asks about unsaved changes; declining drops them, while a failed or cancelled save keeps the
// window open. closing_ prevents a second question if another close event arrives.
void TActionListEditor::closeEvent(QCloseEvent* e) {
  if (modified_ && !closing_) {
    const bool save = ShowYesNoDialog(SprText(2), newList_ ? SprText(693) : SprText(692), SprText(66), SprText(68));
    if (save && !Save()) {
      e->ignore();
      return;
    }
  }
  closing_ = true;
  e->accept();
  // Last step: the owner releases its slot for this index, and the window is deleted afterwards.
  if (OnUnregister) OnUnregister(editorIndex_);
}

// ---- New-action dialog ----------------------------------------------------------------

TActionListNewActionDialog::TActionListNewActionDialog() : QWidget(nullptr, kOptionEditorWindow) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("newActionDialog");
  resize(350, 500);
  setMinimumWidth(450);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(10, 10, 10, 10);
  label_ = MakeBoldLabel("", this);
  lay->addWidget(label_);
  chooser_ = new TActionTypeChooser(this);
  config_ = new TActionConfig(this);
  lay->addWidget(chooser_);
  lay->addWidget(config_);
  auto* row = new QHBoxLayout;
  add_ = new QPushButton(this);
  add_->setObjectName("add");
  cancel_ = new QPushButton(this);
  cancel_->setObjectName("cancel");
  for (QPushButton* b : {add_, cancel_}) {
    b->setMinimumWidth(100);
    row->addWidget(b);
  }
  row->addStretch(1);
  lay->addLayout(row);
  lay->addStretch(1);
  // 20 and 13 are the add and cancel numbers that Command of this class expects; they are separate
  // from the editor's enum.
  connect(add_, &QPushButton::clicked, this, [this] { Command(20); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Command(13); });
  chooser_->OnChange = [this](int type) { config_->SetActionType(type); };
}

// The target is held weakly and may vanish while the dialog is open. The chooser receives the
// model before the panel, which starts from the chooser's selection.
void TActionListNewActionDialog::Open(std::int32_t dialogIndex, std::int32_t controlIndex, int language,
                                      std::int32_t category, TActionListRec* model, QWidget* target) {
  dialogIndex_ = dialogIndex;
  controlIndex_ = controlIndex;
  model_ = model;
  target_ = target;
  chooser_->SetModel(model, category);
  config_->SetModel(model, category, chooser_->SelectedAction());
  UpdateLanguage(language);
  show();
}

void TActionListNewActionDialog::UpdateLanguage(int language) {
  setWindowTitle(ToQString(SprText(696)));
  label_->setText(ToQString(SprText(677)));
  add_->setText(ToQString(SprText(695)));
  cancel_->setText(ToQString(SprText(196)));
  chooser_->RefreshTypeCaptions(language);
  config_->ApplyTypeCaptions(language);
}

// Adding leaves the dialog open, so several actions can be appended in a row. If the target is
// gone or is neither a list view nor a memo, nothing happens.
void TActionListNewActionDialog::Command(int command) {
  if (command == 13) {
    close();
  } else if (command == 20 && target_) {
    if (auto* view = qobject_cast<TVirtualListView*>(target_.data())) {
      TActionListViewRows rows(view);
      AppendActionRow(*config_, rows);
      // Emitted by hand so that the view's owner learns of the new row; the memo reports its own
      // change through textChanged.
      emit view->OnChange();
    } else if (auto* memo = qobject_cast<TAdvancedMemo*>(target_.data())) {
      AppendActionTextLine(*config_, memo);
    }
  }
}

void TActionListNewActionDialog::closeEvent(QCloseEvent* e) {
  e->accept();
  if (OnUnregister) OnUnregister(dialogIndex_);
}

}  // namespace qb
