// The action-list editor (a whole list as rows or as text, saved as a list
// file or handed back as the default list) and the new-action dialog that
// appends configured actions to a list view or memo. Both stay on top, are
// not modal and free themselves when closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "framework/actionlist.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QLabel;

namespace qb {

class TActionConfig;
class TActionTypeChooser;
class TAdvancedMemo;
class TIDComboBox;
class TVirtualListView;

enum TActionListKind : std::int32_t { alkNew = 1, alkDefault = 2, alkStored = 3 };

class TActionListEditor : public QWidget {
 public:
  TActionListEditor();
  ~TActionListEditor() override;

  // Events to the owner (the settings panel's action-list block).
  std::function<void(std::int32_t controlIndex, bool nameChanged)> OnActionListChange;
  std::function<void(std::int32_t controlIndex)> OnSettingsChange;
  std::function<void(std::int32_t controlIndex, const std::string& text)> OnDefaultActionListChange;
  std::function<void(std::int32_t editorIndex)> OnUnregister;
  // The list's new value after a save: its kind and name ("default" or the
  // file name relative to the folder).
  std::function<void(std::int32_t controlIndex, std::int32_t kind, const std::string& value)> OnValueChange;
  // The owner's stored-lists box, kept in step on save (may be null).
  QPointer<TIDComboBox> StoredLists;

  // folder: the list folder with a trailing "/"; text: the file path
  // (stored), the list text (default) or nothing (new).
  void Open(std::int32_t editorIndex, std::int32_t controlIndex, TActionListRec* model,
            const std::string& folder, const std::string& extension, std::int32_t listType,
            const std::string& text, std::int32_t category, std::int32_t dialogMode, int language);
  void LoadFile(const std::string& fileName);
  bool Save();
  void UpdateLanguage(int language);
  void Command(int command);

  const std::string& ActionListFile() const { return file_; }
  std::int32_t ActionListType() const { return listType_; }
  std::int32_t DialogMode() const { return mode_; }
  bool Modified() const { return modified_; }
  std::int32_t EditorIndex() const { return editorIndex_; }
  std::int32_t ControlIndex() const { return controlIndex_; }

  // Children, for the tests and the gallery.
  TVirtualListView* ListView() const { return list_; }
  TAdvancedMemo* Memo() const { return memo_; }
  QLineEdit* NameEdit() const { return name_; }
  TActionTypeChooser* Chooser() const { return chooser_; }
  TActionConfig* Config() const { return config_; }
  QMenu* Popup() const { return popup_; }
  QPushButton* UpdateButton() const { return update_; }
  // The popup's items as it would open now; false when it would not open.
  bool PreparePopup();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  TActionListRec* model_ = nullptr;
  std::int32_t category_ = 0;
  std::int32_t controlIndex_ = -1;
  std::int32_t editorIndex_ = -1;
  std::string folder_;
  std::string ext_ = "al";
  std::int32_t listType_ = alkDefault;
  std::int32_t mode_ = 0;
  std::int32_t editedRow_ = -1;
  std::string file_;
  bool modified_ = false;
  bool newList_ = true;
  bool loading_ = false;
  bool closing_ = false;

  QSplitter* splitter_;
  QWidget* namePanel_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QLabel* newActionLabel_;
  TActionTypeChooser* chooser_;
  TActionConfig* config_;
  QPushButton* add_;
  QPushButton* update_;
  QLabel* tabsLabel_;
  QTabBar* tabs_;
  QStackedWidget* pages_;
  TVirtualListView* list_;
  TAdvancedMemo* memo_;
  QPushButton* save_;
  QPushButton* discard_;
  QMenu* fileMenu_;
  QMenu* viewMenu_;
  QAction* saveAction_;
  QAction* saveNewAction_;
  QAction* closeAction_;
  QAction* listAction_;
  QAction* textAction_;
  QMenu* popup_;
  std::vector<QAction*> popupItems_;  // by command, see PreparePopup

  void Build();
  void SetModified();
  void UpdateCaption();
  void SetMode(std::int32_t mode);
  void PickRow(int index);
  std::string CurrentText() const;
  void PutText(const std::string& text);
  QAction* PopupItem(int command) const;
};

class TActionListNewActionDialog : public QWidget {
 public:
  TActionListNewActionDialog();
  std::function<void(std::int32_t dialogIndex)> OnUnregister;
  // target: a TVirtualListView (rows) or a TAdvancedMemo (text lines).
  void Open(std::int32_t dialogIndex, std::int32_t controlIndex, int language, std::int32_t category,
            TActionListRec* model, QWidget* target);
  void UpdateLanguage(int language);
  void Command(int command);
  TActionTypeChooser* Chooser() const { return chooser_; }
  TActionConfig* Config() const { return config_; }
  std::int32_t DialogIndex() const { return dialogIndex_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  std::int32_t dialogIndex_ = -1;
  std::int32_t controlIndex_ = -1;
  TActionListRec* model_ = nullptr;
  QPointer<QWidget> target_;
  QLabel* label_;
  TActionTypeChooser* chooser_;
  TActionConfig* config_;
  QPushButton* add_;
  QPushButton* cancel_;
};

}  // namespace qb
