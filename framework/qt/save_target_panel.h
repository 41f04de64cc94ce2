// The save-target panel: overwrite/new-file radio buttons, folder, name and
// format rows with preset combo boxes, and three option check boxes, all
// showing a TSaveSettingsContainerModel (not owned) and reporting the
// user's changes to it.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "framework/save_target.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace qb {

class TSaveTargetPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TSaveTargetPanel(TSaveSettingsContainerModel* model, QWidget* parent = nullptr);

  // The model's values, captions, lists and shown parts into the controls;
  // run after the model changed other than through this panel.
  void Refresh();
  // The model's SetLanguage, then Refresh.
  void SetLanguage(std::int32_t language);

  // The browse button's folder choice: the start folder in, the chosen folder
  // out (empty: cancelled). The default opens the folder dialog.
  std::function<std::string(const std::string&)> ChooseFolder;

  QRadioButton* OverwriteButton() const { return overwrite_; }
  QRadioButton* NewFileButton() const { return newFile_; }
  QComboBox* FolderBox() const { return folder_; }
  QComboBox* NameBox() const { return name_; }
  QComboBox* FormatBox() const { return format_; }
  QToolButton* BrowseButton() const { return browse_; }
  QCheckBox* SaveOnlyOnChangeBox() const { return onlyOnChange_; }
  QCheckBox* DeleteOriginalBox() const { return deleteOriginal_; }
  QCheckBox* OpenAfterCreatingBox() const { return openAfter_; }

 private:
  void FillCombo(QComboBox* box, const TSaveTargetCombo& combo, const std::string& text);
  void Browse();

  TSaveSettingsContainerModel* model_;
  bool refreshing_ = false;
  QRadioButton* overwrite_;
  QRadioButton* newFile_;
  QLabel* folderLabel_;
  QLabel* nameLabel_;
  QLabel* formatLabel_;
  QComboBox* folder_;
  QComboBox* name_;
  QComboBox* format_;
  QToolButton* browse_;
  QWidget* rows_[3];
  QCheckBox* onlyOnChange_;
  QCheckBox* deleteOriginal_;
  QCheckBox* openAfter_;
};

}  // namespace qb
