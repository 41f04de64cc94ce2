/*
 * Puts action-list controls into a settings panel: each has a chooser of lists, a view as rows or
 * text, four buttons and a shared popup menu. Declare registers a control and its block, Build
 * creates the widgets later, and SelectList loads the chosen list into the view. Edits pass
 * through Edited into the block's CurrentText and wait there until SaveList moves them to the
 * default text or the list file. suppress_ keeps program fills from counting as edits. Editor and
 * new-action windows are tracked by index in editors_ and dialogs_ and report back through
 * callbacks.
 */
#include "framework/qt/actionlist_option.h"
#include "core/qtstrings.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controls/advancedmemo.h"
#include "controls/controlhelpers.h"
#include "controls/dialogs.h"
#include "controls/idcombobox.h"
#include "controls/types.h"
#include "controls/virtuallistview.h"
#include "core/docini.h"
#include "core/paths.h"
#include "framework/actionlist_rows.h"
#include "framework/qt/actionlist_controls.h"
#include "framework/qt/actionlist_dialogs.h"
#include "framework/qt/settings_container_panel.h"
#include "texts/text_table.h"

namespace qb {

namespace {

namespace fs = std::filesystem;
// Height of a panel without a stored one; the Save hook also compares against it to leave out an
// unchanged height.
constexpr int kPanelHeight = 140;

}  // namespace

// Connects itself to the panel: a builder for the widgets and hooks through which the model
// selects, saves and loads lists. Being a child of the panel, the object is deleted with it.
TActionListOptions::TActionListOptions(TSettingsContainer& panel, TActionListRec* model)
    : QObject(&panel), panel_(panel), model_(model) {
  panel_.BuildActionList = [this](std::int32_t id, QWidget* parent, QVBoxLayout* layout) {
    Build(id, parent, layout);
  };
  auto& hooks = panel_.Model().ActionListHooks;
  hooks.Select = [this](std::int32_t id) { SelectList(id); };
  hooks.SavePending = [this] { SavePending(); };
  // Writes two entries next to the control's own key: for "x" they are "x_default" and "x_height".
  // With noDefaults set, an empty default text and a height of 140 are left out. It writes
  // DefaultText, not CurrentText, so pending edits must have gone through SavePending before.
  hooks.Save = [this](std::int32_t id, TDocINI& ini, const std::string& section, bool noDefaults) {
    TActionListBlock* b = Block(id);
    const std::string& key = panel_.Model().Control(id).INIKey;
    if (!b || key.empty()) return;
    if (!b->DefaultText.empty() || !noDefaults) ini.WriteString(section, key + "_default", b->DefaultText);
    if (b->PanelHeight != kPanelHeight || !noDefaults) ini.WriteInteger(section, key + "_height", b->PanelHeight);
  };
  // An entry that is absent resets its value when defaults is set and otherwise leaves the current
  // one.
  hooks.Load = [this](std::int32_t id, const TDocINI& ini, const std::string& section, bool defaults) {
    TActionListBlock* b = Block(id);
    const std::string& key = panel_.Model().Control(id).INIKey;
    if (!b || key.empty()) return;
    std::string text;
    if (ini.TryReadString(section, key + "_default", text)) {
      b->DefaultText = text;
    } else if (defaults) {
      b->DefaultText.clear();
    }
    std::int32_t h = 0;
    // A height outside 75 to 4000 is treated like a missing entry: 50 becomes 140 with defaults
    // set, and changes nothing without.
    if (ini.TryReadInteger(section, key + "_height", h) && h >= 75 && h <= 4000) {
      b->PanelHeight = h;
    } else if (defaults) {
      b->PanelHeight = kPanelHeight;
    }
    // Before Build there is no panel; the height then waits in the block, and Build applies it.
    if (b->Panel) b->Panel->setFixedHeight(b->PanelHeight);
  };
}

// The windows have no parent and can outlive this object. OnUnregister captures this, so it is
// detached here, or closing a window later would reach into destroyed lists.
TActionListOptions::~TActionListOptions() {
  for (auto& e : editors_) {
    if (e) e->OnUnregister = nullptr;
  }
  for (auto& d : dialogs_) {
    if (d) d->OnUnregister = nullptr;
  }
}

// Adds the control with "default" as its value and creates the matching block, still without
// widgets. Returns the control ID by which the other methods find the block.
std::int32_t TActionListOptions::Declare(std::int32_t tab, const std::string& key, const std::string& caption,
                                         const std::string& folder, const std::string& ext,
                                         std::int32_t category) {
  auto& m = panel_.Model();
  const std::int32_t id = m.AddControl(sccActionList, tab, caption, !key.empty(), key, -1, alkDefault,
                                       "default", false);
  TActionListBlock b;
  b.ControlID = id;
  b.Folder = folder;
  b.Ext = ext.empty() ? "al" : ext;
  b.Category = category;
  // The field carries the index of the block for this kind of control. It must be read from size()
  // before the push_back: the first block gets 0.
  m.MutableControl(id).ParentControlID = static_cast<std::int32_t>(blocks_.size());
  blocks_.push_back(std::move(b));
  return id;
}

// Returns null for an ID that was not declared. Event handlers keep the ID and look the block up
// on each call instead of storing its address.
TActionListBlock* TActionListOptions::Block(std::int32_t controlID) {
  for (auto& b : blocks_) {
    if (b.ControlID == controlID) return &b;
  }
  return nullptr;
}

// Creates the widgets of one declared control; an unknown ID is ignored. The list is not loaded
// here, that is left to SelectList.
void TActionListOptions::Build(std::int32_t id, QWidget* parent, QVBoxLayout* layout) {
  TActionListBlock* b = Block(id);
  if (!b) return;
  b->Chooser = qobject_cast<TIDComboBox*>(panel_.Model().Control(id).Control);
  layout->addSpacing(8);
  b->Panel = new QStackedWidget(parent);
  b->Panel->setObjectName("actionListPanel");
  b->Panel->setFixedHeight(b->PanelHeight);
  b->List = new TVirtualListView(b->Panel);
  b->List->setObjectName("actionListRows");
  b->List->SetMultiSelect(true);
  AddActionListColumns(b->List, {130, 140, 165, 165, 100});
  b->List->SetColumnAutoSize(true);
  b->Memo = new TAdvancedMemo(b->Panel);
  b->Memo->setObjectName("actionListText");
  // The page order must match ViewMode, which is used as the page index: 0 for rows, 1 for text.
  b->Panel->addWidget(b->List);
  b->Panel->addWidget(b->Memo);
  layout->addWidget(b->Panel);
  // One popup serves all blocks; PreparePopup notes for which control it opens.
  if (!popup_) BuildPopup();
  for (QWidget* w : {static_cast<QWidget*>(b->List), static_cast<QWidget*>(b->Memo)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, id, w](const QPoint& pos) {
      if (PreparePopup(id)) popup_->popup(w->mapToGlobal(pos));
    });
  }
  connect(b->List, &TVirtualListView::OnChange, this, [this, id] {
    if (TActionListBlock* bb = Block(id)) Edited(*bb);
  });
  connect(b->Memo, &QPlainTextEdit::textChanged, this, [this, id] {
    if (TActionListBlock* bb = Block(id)) Edited(*bb);
  });
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 6, 0, 0);
  for (int i = 0; i < 4; ++i) {
    b->Buttons[i] = new QPushButton(parent);
    b->Buttons[i]->setObjectName(QString("actionListButton%1").arg(i + 1));
    row->addWidget(b->Buttons[i]);
    // Buttons are numbered from 1, so array slot 0 is button 1.
    connect(b->Buttons[i], &QPushButton::clicked, this, [this, id, i] { Button(id, i + 1); });
  }
  row->addStretch(1);
  layout->addLayout(row);
  // Captions the popup and the new buttons, so it must follow their creation.
  UpdateLanguage(language_);
  FillChooser(*b);
}

void TActionListOptions::BuildPopup() {
  popup_ = new QMenu(&panel_);
  popup_->setObjectName("actionListPopup");
  // The owner is read when the item is triggered, not when the menu is built, so the same action
  // works for whichever control opened the menu.
  auto item = [this](int tag) {
    QAction* a = popup_->addAction("", this, [this, tag] { Command(popupOwner_, tag); });
    a->setData(tag);
  };
  item(1);
  popup_->addSeparator();
  item(10);
  item(11);
  popup_->addSeparator();
  item(12);
  // Tags 14 to 17 add options 0 to 3, and 18 to 21 remove them.
  for (int t = 14; t <= 21; ++t) item(t);
  popup_->addSeparator();
  item(5);
  item(6);
  item(7);
  popup_->addSeparator();
  item(8);
  item(9);
  popup_->addSeparator();
  item(13);
}

// Remembers the language for widgets and windows created later, then updates the popup, the built
// blocks and the open windows.
void TActionListOptions::UpdateLanguage(int language) {
  language_ = language;
  if (popup_) {
    for (QAction* a : popup_->actions()) {
      const int tag = a->data().toInt();
      std::string text;
      switch (tag) {
        case 1: text = SprText(696) + "..."; break;
        case 5: text = SprText(55); break;
        case 6: text = SprText(58); break;
        case 7: text = SprText(53); break;
        case 8: text = StrReplaceAll(SprText(89), "<X>", SprText(253)); break;
        case 9: text = StrReplaceAll(SprText(89), "<X>", SprText(555)); break;
        case 10: text = SprText(40); break;
        case 11: text = SprText(41); break;
        case 12: text = SprText(699); break;
        case 13: text = SprText(68); break;
        default:
          // The tag's distance from its base is the option index: 16 captions "add" for option 2,
          // 18 "remove" for option 0.
          if (tag >= 14 && tag <= 17) text = ActionOptionItemText(700, tag - 14);
          if (tag >= 18 && tag <= 21) text = ActionOptionItemText(701, tag - 18);
          break;
      }
      // Separators carry no data, which reads as 0, and keep their empty text.
      if (tag > 0) a->setText(ToQString(text));
    }
  }
  for (auto& b : blocks_) {
    // A declared block whose tab has not been built has no widgets to caption.
    if (!b.List) continue;
    CaptionActionListColumns(b.List);
    const std::string captions[4] = {SprText(696) + "...", SprText(682), SprText(684), SprText(46)};
    for (int i = 0; i < 4; ++i) b.Buttons[i]->setText(ToQString(captions[i]));
  }
  for (auto& e : editors_) {
    if (e) e->UpdateLanguage(language);
  }
  for (auto& d : dialogs_) {
    if (d) d->UpdateLanguage(language);
  }
}

// Rebuilds the chooser from the folder while keeping the selection. On the first fill the chooser
// is empty, so the selection comes from the control's stored value instead.
void TActionListOptions::FillChooser(TActionListBlock& b) {
  if (!b.Chooser) return;
  const std::string chosen = b.Chooser->Count() > 0 ? b.Chooser->SelectedStrId()
                                                    : panel_.Model().Control(b.ControlID).ValueText;
  // Clearing and refilling would otherwise look to listeners like the user choosing other lists.
  b.Chooser->blockSignals(true);
  b.Chooser->ClearItems();
  // Added ahead of the sorted files, so the first item is the default list, on which the fallback
  // below relies.
  b.Chooser->AddItem("Default List", "default", alkDefault);
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that is missing or unreadable ends the loop through ec without an exception and
  // leaves just the default entry.
  for (fs::directory_iterator it(b.Folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    // The length test drops a file named merely ".al": with the extension "al" a name needs more
    // than 3 characters.
    if (name.size() > b.Ext.size() + 1 && name.ends_with("." + b.Ext)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    // Cuts off the dot and the extension: "abc.al" has 6 characters, less 2 and 1 leaves "abc".
    const std::string shown = n.substr(0, n.size() - b.Ext.size() - 1);
    b.Chooser->AddItem(shown, n, alkStored);
  }
  if (b.Chooser->IndexOfStrId(chosen) >= 0) {
    b.Chooser->SetSelectedStrId(chosen);
  } else {
    // The selected list no longer exists, for example after a rename or deletion.
    b.Chooser->SelectFirstItem();
  }
  b.Chooser->blockSignals(false);
}

// Fills the view that is showing and leaves the other one stale. The earlier suppress_ value is
// put back, so nested calls keep the outer guard.
void TActionListOptions::ShowText(TActionListBlock& b, const std::string& text) {
  const bool was = suppress_;
  suppress_ = true;
  if (b.ViewMode == 0) {
    TActionListViewRows rows(b.List);
    ActionListTextToListView(rows, model_, text, true);
  } else {
    b.Memo->SetText(text);
  }
  suppress_ = was;
}

std::string TActionListOptions::ViewText(TActionListBlock& b) {
  if (b.ViewMode == 1) return b.Memo->Text();
  std::string text;
  TActionListViewRows rows(b.List);
  ActionListViewToText(rows, model_, false, text);
  return text;
}

// Takes a copy of the view's text at each edit. SaveList works from that copy, so it does not
// matter what the view shows by then.
void TActionListOptions::Edited(TActionListBlock& b) {
  if (suppress_) return;
  b.CurrentText = ViewText(b);
  b.Changed = true;
  if (panel_.Model().OnCustomTabValueChange) panel_.Model().OnCustomTabValueChange(b.ControlID, "", 0, 0);
}

// Does nothing without pending edits. The default list moves to DefaultText in memory and reaches
// the settings through the Save hook; a stored list is written to its file at once.
void TActionListOptions::SaveList(TActionListBlock& b) {
  if (!b.Changed) return;
  if (b.Kind == alkDefault) {
    b.DefaultText = b.CurrentText;
  } else if (!b.Path.empty()) {
    SaveActionListFile(b.Path, b.CurrentText);
  }
  b.CurrentText.clear();
  b.Changed = false;
}

void TActionListOptions::SavePending() {
  for (auto& b : blocks_) SaveList(b);
}

// Shows the list selected in the chooser; an empty ID counts as the default list. SaveList must
// run before Kind and Path change, because they still name the list to which the pending edits
// belong.
void TActionListOptions::SelectList(std::int32_t controlID) {
  TActionListBlock* b = Block(controlID);
  if (!b || !b->Chooser) return;
  // Unsaved edits of the list shown so far are written before it goes.
  SaveList(*b);
  const std::string name = b->Chooser->SelectedStrId();
  std::string text;
  if (name == "default" || name.empty()) {
    b->Kind = alkDefault;
    b->Path.clear();
    text = b->DefaultText;
  } else {
    b->Kind = alkStored;
    b->Path = b->Folder + name;
    text = LoadActionListFile(b->Path);
  }
  b->ListName = name;
  ShowText(*b, text);
}

// Shows the items that fit the control's view, selection and pending edits, and records the
// control as the popup's owner for Command.
bool TActionListOptions::PreparePopup(std::int32_t controlID) {
  TActionListBlock* b = Block(controlID);
  if (!b || !popup_) return false;
  popupOwner_ = controlID;
  TActionListViewRows rows(b->List);
  const bool rowView = b->ViewMode == 0;
  const int count = b->List->GetItemCount();
  // The row list keeps its rows while the text is showing, so row commands are tied to rowView as
  // well.
  const bool selected = rowView && b->List->HasSelectedItems();
  bool all = count > 0;
  for (int r = 0; r < count && all; ++r) all = b->List->IsRowSelected(r);
  const TActionRowOptionStates s = GetActionRowOptionStates(rows, model_, true);
  for (QAction* a : popup_->actions()) {
    const int tag = a->data().toInt();
    bool on = true;
    switch (tag) {
      case 0: continue;
      case 10: on = selected; break;
      case 11: on = !QApplication::clipboard()->text().isEmpty(); break;
      case 12: on = rowView && ListViewHasSwappableActions(rows, model_); break;
      case 5:
      case 6: on = selected && !all; break;
      case 7: on = rowView && count > 0; break;
      case 8: on = !rowView; break;
      case 9: on = rowView; break;
      case 13: on = b->Changed; break;
      default:
        // Each tag tests its own bit: tag 15 looks at bit 1 of CanAdd, tag 20 at bit 2 of
        // CanRemove.
        if (tag >= 14 && tag <= 17) on = rowView && (s.CanAdd & (1u << (tag - 14))) != 0;
        if (tag >= 18 && tag <= 21) on = rowView && (s.CanRemove & (1u << (tag - 18))) != 0;
        break;
    }
    a->setVisible(on);
  }
  HideSuperfluousMenuSeparators(popup_);
  return true;
}

// Cases that leave by break end in the Edited call at the bottom; those that return change no
// content or deal with the report themselves.
void TActionListOptions::Command(std::int32_t controlID, int tag) {
  TActionListBlock* b = Block(controlID);
  if (!b) return;
  TActionListViewRows rows(b->List);
  switch (tag) {
    case 1: Button(controlID, 1); return;
    case 5: b->List->DeleteSelectedItems(); return;
    case 6: b->List->DeleteNotSelectedItems(); return;
    case 7: b->List->DeleteAllItems(); return;
    case 8:
    case 9: {
      // The text is read with the old ViewMode before it changes and then put into the other view.
      // Pending edits stay pending, as a switch is not an edit.
      const std::string text = ViewText(*b);
      b->ViewMode = tag == 8 ? 0 : 1;
      b->Panel->setCurrentIndex(b->ViewMode);
      ShowText(*b, text);
      return;
    }
    case 10: {
      std::string text;
      ActionListViewToText(rows, model_, true, text);
      if (!Trim(text).empty()) QApplication::clipboard()->setText(ToQString(text));
      return;
    }
    case 11: {
      const int before = b->List->GetItemCount();
      const bool was = suppress_;
      // Rows are added silently and reported once afterwards, and not at all if the clipboard held
      // no usable action.
      suppress_ = true;
      ActionListTextToListView(rows, model_, QApplication::clipboard()->text().toStdString(), false);
      suppress_ = was;
      if (b->List->GetItemCount() != before) Edited(*b);
      return;
    }
    case 12: {
      const bool was = suppress_;  // one change report for the whole edit
      suppress_ = true;
      SwapActionParameters(rows, model_);
      suppress_ = was;
      break;
    }
    case 13:
      b->CurrentText.clear();
      // Must be cleared before SelectList, which would otherwise save the edits being discarded.
      // SelectList then reloads the stored text.
      b->Changed = false;
      SelectList(controlID);
      if (panel_.Model().OnCustomTabValueChange) panel_.Model().OnCustomTabValueChange(controlID, "", 0, 0);
      return;
    default:
      if (tag < 14 || tag > 21) return;
      const bool was = suppress_;
      suppress_ = true;
      if (tag <= 17) {
        AddActionRowOption(rows, model_, tag - 14);
      } else {
        RemoveActionRowOption(rows, model_, tag - 18);
      }
      suppress_ = was;
      break;
  }
  Edited(*b);
}

// Buttons 1 to 4 open the new-action dialog, start a new list, edit the shown list and delete it.
// Without a model none of them acts.
void TActionListOptions::Button(std::int32_t controlID, int button) {
  TActionListBlock* b = Block(controlID);
  if (!b || model_ == nullptr) return;
  switch (button) {
    case 1: {
      auto* d = new TActionListNewActionDialog;
      const auto index = static_cast<std::int32_t>(dialogs_.size());
      dialogs_.emplace_back(d);
      d->OnUnregister = [this](std::int32_t i) {
        // The slot is set to null, not erased, so the indices held by other open dialogs stay
        // valid.
        if (i >= 0 && i < static_cast<std::int32_t>(dialogs_.size())) dialogs_[i] = nullptr;
      };
      // The target is fixed when the dialog opens; switching the view later does not redirect it.
      QWidget* target = b->ViewMode == 0 ? static_cast<QWidget*>(b->List) : static_cast<QWidget*>(b->Memo);
      d->Open(index, controlID, language_, b->Category, model_, target);
      break;
    }
    case 2: OpenEditor(*b, true); break;
    case 3:
      // The editor reads the file or the default text, so pending edits have to be saved there
      // first to show up in it.
      SaveList(*b);
      OpenEditor(*b, false);
      break;
    case 4: DeleteList(*b); break;
    default: break;
  }
}

// Opens an editor for a new list or for the one shown. A list already open is not opened twice,
// while new lists may each have their own editor.
void TActionListOptions::OpenEditor(TActionListBlock& b, bool newList) {
  const std::int32_t kind = newList ? alkNew : b.Kind;
  const std::string path = kind == alkStored ? b.Path : std::string();
  // The same list open already: bring that editor to the front.
  for (auto& e : editors_) {
    if (e && e->ControlIndex() == b.ControlID && !newList && e->ActionListType() == kind &&
        e->ActionListFile() == path) {
      e->raise();
      e->activateWindow();
      return;
    }
  }
  auto* e = new TActionListEditor;
  const auto index = static_cast<std::int32_t>(editors_.size());
  editors_.emplace_back(e);
  e->StoredLists = b.Chooser;
  const std::int32_t id = b.ControlID;
  e->OnUnregister = [this](std::int32_t i) {
    if (i >= 0 && i < static_cast<std::int32_t>(editors_.size())) editors_[i] = nullptr;
    // The slots are dropped together once no editor is left; erasing single ones would shift the
    // indices of editors still open.
    if (std::none_of(editors_.begin(), editors_.end(), [](const auto& p) { return !p.isNull(); })) {
      editors_.clear();
    }
  };
  // The new default text is kept in any case, but the view is refreshed only while it shows the
  // default list.
  e->OnDefaultActionListChange = [this, id](std::int32_t, const std::string& text) {
    if (TActionListBlock* bb = Block(id)) {
      bb->DefaultText = text;
      if (bb->Kind == alkDefault) ShowText(*bb, text);
    }
  };
  e->OnActionListChange = [this, id](std::int32_t, bool) {
    if (TActionListBlock* bb = Block(id)) {
      // The editor has already selected the saved list in the chooser, and FillChooser keeps that
      // selection while rereading the folder. ControlChange then passes it to the model.
      FillChooser(*bb);
      panel_.Model().ControlChange(id, bb->Chooser->SelectedStrId(), bb->Chooser->SelectedIntId());
    }
  };
  e->Open(index, id, model_, b.Folder, b.Ext, kind, kind == alkStored ? path : b.DefaultText, b.Category, 0,
          language_);
}

// Asks first. The default list cannot be removed, so it is emptied along with its pending edits; a
// stored list loses its file and its chooser entry.
void TActionListOptions::DeleteList(TActionListBlock& b) {
  const bool isDefault = b.Kind == alkDefault;
  const std::string shown = isDefault ? "Default" : b.Chooser->GetItemCaption(b.Chooser->currentIndex());
  if (!ShowYesNoDialog(SprText(2), StrReplaceAll(SprText(694), "<X>", shown), SprText(189), SprText(196))) return;
  if (isDefault) {
    b.DefaultText.clear();
    b.Changed = false;
    ShowText(b, "");
    return;
  }
  std::error_code ec;
  const bool existed = fs::is_regular_file(b.Path, ec);
  if (existed && fs::remove(b.Path, ec) && !ec) {
    b.Chooser->DeleteItemByID(b.ListName, alkStored);
    // Cleared before the selection moves on, because SaveList would otherwise write the pending
    // text back to the path just deleted.
    b.Changed = false;
    ShowMessageForm(SprText(1), SprText(178), "OK");
    b.Chooser->SelectFirstItem();
    panel_.Model().ControlChange(b.ControlID, "default", alkDefault);
  } else {
    // The closing text depends on whether the file was there and could not be removed or was not
    // found at all; the list stays selected in both cases.
    ShowMessageForm(SprText(3), SprText(171) + "\r\n\r\n" + b.Path + "\r\n\r\n" + (existed ? SprText(173) : SprText(156)), "OK");
  }
}

}  // namespace qb
