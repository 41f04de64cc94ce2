// The action-list option of the settings panel (option type 39): a chooser
// of stored lists ("Default List" and the "*.al" files of the list folder),
// a panel showing the chosen list as rows or as text, a popup, four buttons
// (new action, new list, edit list, delete list), the open editors and
// new-action dialogs, and the lists' storage beside the option's key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "framework/actionlist.h"

class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace qb {

class TActionListEditor;
class TActionListNewActionDialog;
class TAdvancedMemo;
class TIDComboBox;
class TSettingsContainer;
class TVirtualListView;

struct TActionListBlock {
  std::int32_t ControlID = -1;
  std::string Folder;  // with a trailing "/"
  std::string Ext = "al";
  std::int32_t Category = 0;  // handed to the new-action dialog and editor
  TIDComboBox* Chooser = nullptr;
  TAdvancedMemo* Memo = nullptr;
  TVirtualListView* List = nullptr;
  QStackedWidget* Panel = nullptr;
  QPushButton* Buttons[4] = {};
  std::int32_t ViewMode = 0;  // 0 rows, 1 text
  std::int32_t PanelHeight = 140;
  std::string ListName;  // the chooser's StrId
  std::int32_t Kind = 2;  // 2 default list, 3 file
  std::string Path;
  bool Changed = false;
  std::string CurrentText;
  std::string DefaultText;
};

class TActionListOptions : public QObject {
 public:
  // Fills the panel's build hook and the model's action-list hooks.
  TActionListOptions(TSettingsContainer& panel, TActionListRec* model);
  ~TActionListOptions() override;

  // Declares an option of type 39 on a tab; folder with a trailing "/".
  std::int32_t Declare(std::int32_t tab, const std::string& key, const std::string& caption,
                       const std::string& folder, const std::string& ext = "al",
                       std::int32_t category = 0);
  TActionListBlock* Block(std::int32_t controlID);
  QMenu* Popup() const { return popup_; }
  // Popup commands by tag and buttons 1 to 4 on an option's block.
  void Command(std::int32_t controlID, int tag);
  void Button(std::int32_t controlID, int button);
  bool PreparePopup(std::int32_t controlID);
  void FillChooser(TActionListBlock& b);
  void SelectList(std::int32_t controlID);
  void SaveList(TActionListBlock& b);
  void SavePending();
  void UpdateLanguage(int language);
  const std::vector<QPointer<TActionListEditor>>& Editors() const { return editors_; }

 private:
  TSettingsContainer& panel_;
  TActionListRec* model_;
  std::vector<TActionListBlock> blocks_;
  QMenu* popup_ = nullptr;
  std::int32_t popupOwner_ = -1;
  bool suppress_ = false;
  int language_ = 0;
  std::vector<QPointer<TActionListEditor>> editors_;
  std::vector<QPointer<TActionListNewActionDialog>> dialogs_;

  void Build(std::int32_t controlID, QWidget* parent, QVBoxLayout* layout);
  void BuildPopup();
  void ShowText(TActionListBlock& b, const std::string& text);
  std::string ViewText(TActionListBlock& b);
  void Edited(TActionListBlock& b);
  void OpenEditor(TActionListBlock& b, bool newList);
  void DeleteList(TActionListBlock& b);
};

}  // namespace qb
