/*
 * Shows a save-settings model in a panel of radio buttons, combo rows and check boxes, and passes
 * what the user changes back to that model. The constructor builds and connects the controls, then
 * Refresh copies the model into them. Both directions run through the same Qt signals, so
 * refreshing_ is set while Refresh writes and the handlers stay silent. The model is used through
 * a plain pointer and has to outlive the panel.
 */
#include "framework/qt/save_target_panel.h"
#include "core/qtstrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/dirselectdialog.h"
#include "core/paths.h"

namespace qb {

TSaveTargetPanel::TSaveTargetPanel(TSaveSettingsContainerModel* model, QWidget* parent)
    : QWidget(parent), model_(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(model_->VerticalControlDistanceSmall);
  overwrite_ = new QRadioButton(this);
  newFile_ = new QRadioButton(this);
  layout->addWidget(overwrite_);
  layout->addWidget(newFile_);
  // Takes the member pointers by reference and fills them in, so folderLabel_, folder_ and the
  // others are unset until their row is made. The browse button therefore has to follow row 0.
  auto makeRow = [&](QLabel*& label, QComboBox*& box, int index) {
    rows_[index] = new QWidget(this);
    auto* row = new QHBoxLayout(rows_[index]);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label = new QLabel(rows_[index]);
    box = new QComboBox(rows_[index]);
    box->setEditable(true);
    box->setMaxVisibleItems(16);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box, 1);
    layout->addWidget(rows_[index]);
  };
  makeRow(folderLabel_, folder_, 0);
  browse_ = new QToolButton(rows_[0]);
  browse_->setText("...");
  rows_[0]->layout()->addWidget(browse_);
  makeRow(nameLabel_, name_, 1);
  makeRow(formatLabel_, format_, 2);
  onlyOnChange_ = new QCheckBox(this);
  deleteOriginal_ = new QCheckBox(this);
  openAfter_ = new QCheckBox(this);
  layout->addSpacing(model_->VerticalControlDistanceLarge);
  layout->addWidget(onlyOnChange_);
  layout->addWidget(deleteOriginal_);
  layout->addWidget(openAfter_);
  layout->addStretch();

  // Only this button is connected: the two radio buttons share a parent and exclude each other, so
  // choosing newFile_ toggles this one off and reports false.
  connect(overwrite_, &QRadioButton::toggled, this, [this](bool on) {
    if (!refreshing_) model_->OverwriteChanged(on);
  });
  connect(folder_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!refreshing_) model_->FolderChanged(t.toStdString());
  });
  connect(name_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!refreshing_) model_->NameChanged(t.toStdString());
  });
  connect(format_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!refreshing_) model_->FormatChanged(t.toStdString());
  });
  // One handler serves three boxes; the member pointer picks the model's field at the moment of
  // the toggle.
  auto option = [this](QCheckBox* box, bool TSaveSettingsContainerModel::*field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      if (!refreshing_) model_->OptionChanged(model_->*field, on);
    });
  };
  option(onlyOnChange_, &TSaveSettingsContainerModel::OptSaveOnlyInCaseOfChange);
  option(deleteOriginal_, &TSaveSettingsContainerModel::OptDeleteOriginalFile);
  option(openAfter_, &TSaveSettingsContainerModel::OptOpenFileAfterCreating);
  connect(browse_, &QToolButton::clicked, this, &TSaveTargetPanel::Browse);
  // Has to come last, as it writes to every control made above.
  Refresh();
}

void TSaveTargetPanel::FillCombo(QComboBox* box, const TSaveTargetCombo& combo,
                                 const std::string& text) {
  // Clearing and refilling emit currentTextChanged with passing values, so this runs only while
  // refreshing_ is set; otherwise the model would take them as the user's input.
  box->clear();
  for (const std::string& item : combo.Items) box->addItem(ToQString(item));
  box->setCurrentText(ToQString(text));
}

void TSaveTargetPanel::Refresh() {
  refreshing_ = true;
  TSaveSettingsContainerModel& m = *model_;
  overwrite_->setText(ToQString(m.CaptionOverwrite));
  newFile_->setText(ToQString(m.CaptionNewFile));
  folderLabel_->setText(ToQString(m.CaptionFolder));
  nameLabel_->setText(ToQString(m.CaptionName));
  formatLabel_->setText(ToQString(m.CaptionFormat));
  onlyOnChange_->setText(ToQString(m.CaptionSaveOnlyOnChange));
  deleteOriginal_->setText(ToQString(m.CaptionDeleteOriginal));
  openAfter_->setText(ToQString(m.CaptionOpenAfterCreating));
  overwrite_->setChecked(m.OptOverwriteFile);
  newFile_->setChecked(!m.OptOverwriteFile);
  FillCombo(folder_, m.FolderCombo, m.ValFolder);
  FillCombo(name_, m.NameCombo, m.ValName);
  // Goes before the fill: setCurrentText writes free text into an editable box but only selects a
  // matching item in a fixed one.
  format_->setEditable(m.AllowCustomFormat);
  FillCombo(format_, m.FormatCombo, m.ValFormat);
  onlyOnChange_->setChecked(m.OptSaveOnlyInCaseOfChange);
  deleteOriginal_->setChecked(m.OptDeleteOriginalFile);
  openAfter_->setChecked(m.OptOpenFileAfterCreating);
  overwrite_->setVisible(m.ShowOverwriteFile);
  newFile_->setVisible(m.ShowOverwriteFile);
  onlyOnChange_->setVisible(m.ShowSaveOnlyInCaseOfChange);
  deleteOriginal_->setVisible(m.ShowDeleteOriginalFile);
  openAfter_->setVisible(m.ShowOpenFileAfterCreating);
  // The rows line up under the radio buttons' captions; the captions share
  // the widest one's width.
  const QFontMetrics fm(font());
  // The indent is the width of two letters in the panel's font, or 0 when the radio buttons are
  // hidden and there is nothing to line up with.
  const int indent = m.ShowOverwriteFile ? fm.horizontalAdvance("wo") : 0;
  // Hints of 40, 55 and 48 pixels give all three labels a minimum of 55, so the boxes start at the
  // same place.
  int labelWidth = 0;
  for (QLabel* l : {folderLabel_, nameLabel_, formatLabel_})
    labelWidth = std::max(labelWidth, l->sizeHint().width());
  for (QLabel* l : {folderLabel_, nameLabel_, formatLabel_}) l->setMinimumWidth(labelWidth);
  for (QWidget* row : rows_) row->layout()->setContentsMargins(indent, 0, 0, 0);
  refreshing_ = false;
}

void TSaveTargetPanel::SetLanguage(std::int32_t language) {
  model_->SetLanguage(language);
  Refresh();
}

void TSaveTargetPanel::Browse() {
  // The folder dialog finds out itself whether the start is there: a
  // question here would wait on the GUI thread.
  const std::string start = model_->ValFolder;
  std::string chosen;
  if (ChooseFolder) {
    chosen = ChooseFolder(start);
  } else {
    TDirSelectDialogSpr dlg;
    dlg.SetInitialDir(start);
    dlg.BiDiMode = layoutDirection();
    if (dlg.Execute()) chosen = dlg.SelectedDir();
  }
  if (chosen.empty()) return;
  // refreshing_ is off here, so the box's own signal carries the folder to the model as if it had
  // been typed.
  folder_->setCurrentText(ToQString(chosen));
}

}  // namespace qb
