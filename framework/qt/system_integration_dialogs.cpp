/*
 * Builds two modal, fixed-size dialogs and carries their choices to the desktop. The autostart
 * dialog only collects: its radio buttons start from the current state, ChosenState reads them
 * back, and ShowAutostartDialog applies the result once the dialog is accepted. The associations
 * dialog acts at once: each button click goes through the backend's functions, the row is then
 * read again with RefreshStatus, and a message tells the outcome, so closing it has nothing left
 * to save. Widgets belong to their dialog through Qt's parent ownership; the pointers kept in
 * members and rows do not own them.
 */
#include "framework/qt/system_integration_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <algorithm>
#include <QVBoxLayout>

#include "controls/columnlabel.h"
#include "controls/fontmeasurer.h"
#include "controls/dialogs.h"
#include "platform/associations.h"
#include "texts/placeholders.h"
#include "texts/text_table.h"

namespace qb {

namespace {

QString T(int id) { return QString::fromStdString(SprText(id)); }

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

// The group matters because radio buttons with the same parent exclude each other by default. Mode
// and scope buttons share the dialog as parent, so without two groups checking a scope would
// uncheck the mode.
QRadioButton* Radio(int id, const char* name, QWidget* parent, QVBoxLayout* layout, QButtonGroup* group) {
  auto* radio = new QRadioButton(T(id), parent);
  radio->setObjectName(name);
  group->addButton(radio);
  layout->addWidget(radio);
  return radio;
}

// Goes through QString because its upper-casing works on Unicode characters; a byte-wise
// conversion would miss letters that take several bytes in UTF-8.
std::string Upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

// An empty reason adds no blank lines, so a failure without details shows the plain text.
std::string WithReason(const std::string& text, const std::string& reason) {
  return reason.empty() ? text : text + "\r\n\r\n" + reason;
}

}  // namespace

TSystemIntegrationAutostartDialog::TSystemIntegrationAutostartDialog(int choices, TAutostartState current,
                                                                     bool allUsersWritable, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(T(756));  // "Auto Start Settings"
  // setWindowFlags replaces the whole set, so Qt::Dialog has to be named again along with the
  // title bar hints.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
  layout->setSpacing(kDialogSpacing);
  // The strut measures the contents without the margins; taking both side margins off makes the
  // window at least 450 pixels wide in total.
  layout->addStrut(450 - 2 * kDialogMargin);  // the minimum width under the fixed-size layout
  layout->addWidget(BoldLabel(T(756), this));
  auto* modes = new QButtonGroup(this);
  // A mode that is not offered gets no button and its member stays null, which the code below and
  // ChosenState test for. With choices 5 (acNone and acTray), normal_ is null.
  if (choices & acNone) none_ = Radio(750, "none", this, layout, modes);
  if (choices & acNormal) normal_ = Radio(751, "normal", this, layout, modes);
  if (choices & acTray) tray_ = Radio(752, "tray", this, layout, modes);
  // When the current mode is not offered, this picks a null pointer and no mode is checked;
  // ChosenState then gives amNone unless the user picks one.
  QRadioButton* checked = current.mode == amTray ? tray_ : current.mode == amNormal ? normal_ : none_;
  if (checked) checked->setChecked(true);
  layout->addSpacing(kDialogSpacing);
  layout->addWidget(BoldLabel(T(26), this));  // "Options"
  auto* scope = new QButtonGroup(this);
  QRadioButton* user = Radio(757, "currentUser", this, layout, scope);
  allUsers_ = Radio(758, "allUsers", this, layout, scope);
  (current.allUsers ? allUsers_ : user)->setChecked(true);
  if (!allUsersWritable) {
    // No elevation on this desktop: all users only where the folder is ours.
    allUsers_->setEnabled(false);
    allUsers_->setToolTip(QString::fromStdString(SystemAutostartFolder()));
    // A disabled button would still stay checked if the current entry is for all users; checking
    // the other button of the exclusive group clears it.
    user->setChecked(true);
  }
  layout->addSpacing(kDialogSpacing);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* save = new QPushButton(T(200), this);
  save->setObjectName("save");
  save->setDefault(true);
  save->setMinimumSize(kDialogMinButtonWidth, kDialogButtonHeight);
  auto* cancel = new QPushButton(T(196), this);
  cancel->setObjectName("cancel");
  cancel->setMinimumSize(kDialogMinButtonWidth, kDialogButtonHeight);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Ties the window to the layout's size hint, so the user cannot resize it and it follows its
  // contents.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The scope counts only together with a mode: with "none" and "allUsers" both checked the result
// is amNone and false. The isEnabled test keeps a locked all-users choice out of the result.
TAutostartState TSystemIntegrationAutostartDialog::ChosenState() const {
  int mode = tray_ && tray_->isChecked() ? amTray : normal_ && normal_->isChecked() ? amNormal : amNone;
  return {mode, mode != amNone && allUsers_->isChecked() && allUsers_->isEnabled()};
}

// The current state and the folder's write permission are read once, before the dialog opens.
// Cancel or closing the window returns before ApplyAutostart, so nothing is changed. exec only
// hides the dialog when it ends, which is why ChosenState can still read the buttons afterwards.
void ShowAutostartDialog(const std::string& programName, const std::string& programPath, int choices, int) {
  TSystemIntegrationAutostartDialog dialog(choices, GetAutostartState(programName, programPath),
                                           CanWriteSystemAutostart());
  if (dialog.exec() != QDialog::Accepted) return;
  std::string reason;
  if (ApplyAutostart(programName, programPath, dialog.ChosenState(), reason))
    ShowMessageForm(SprText(1), SprText(753), SprText(188));
  else
    ShowMessageForm(SprText(7), WithReason(SprText(754), reason), SprText(188));
}

// Binds the three operations to the platform functions. They get the row's extension and typeName;
// the description is for display and is not passed on.
TFileAssociationBackend TFileAssociationBackend::Desktop() {
  TFileAssociationBackend b;
  b.associatedProgram = [](const TFileAssociationRow& r) { return GetAssociatedProgram(r.extension, r.typeName); };
  b.associate = [](const TFileAssociationRow& r, const std::string& name, const std::string& path,
                   std::string& reason) { return AssociateFileExtension(r.extension, r.typeName, name, path, reason); };
  b.remove = [](const TFileAssociationRow& r, std::string& reason) {
    return RemoveFileAssociation(r.extension, r.typeName, reason);
  };
  return b;
}

// Tabs separate the label from its value, and the backslash marks are formatting for the column
// label, which must have formatting enabled. A foreign program's path goes on a third line that
// starts with a tab, so that it stands in the value column.
std::string FileAssociationStatusText(const std::string& extension, const std::string& program,
                                      const std::string& programPath) {
  std::string text = SprText(293) + ":\t" + Upper(extension) + "\r\n" + SprText(239) + ": \t";
  // The test for empty comes first so that an empty program never counts as our own, even if
  // programPath is empty too.
  if (!program.empty() && QString::fromStdString(program).compare(QString::fromStdString(programPath),
                                                                  Qt::CaseInsensitive) == 0)
    return text + "\\b\\c007500 " + SprText(732);
  if (program.empty()) return text + "\\b\\c9B0000 " + SprText(733);
  return text + "\\b\\c9B0000 " + SprText(734) + "\r\n \t" + program;
}

TSystemIntegrationFileAssociationsDialog::TSystemIntegrationFileAssociationsDialog(
    std::string programName, std::string programPath, std::vector<TFileAssociationRow> rows,
    TFileAssociationBackend backend, QWidget* parent)
    : QDialog(parent),
      programName_(std::move(programName)),
      programPath_(std::move(programPath)),
      backend_(std::move(backend)) {
  setWindowTitle(T(729));  // "File Associations"
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
  // No general spacing: the gaps inside and between the rows are set one by one with addSpacing.
  layout->setSpacing(0);
  layout->addStrut(400 - 2 * kDialogMargin);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString n = QString::number(i);
    Row row{rows[i]};
    auto* description = BoldLabel(QString::fromStdString(rows[i].description), this);
    description->setObjectName("description" + n);
    layout->addWidget(description);
    layout->addSpacing(10);
    row.status = new TColumnLabel(this);
    row.status->setObjectName("status" + n);
    row.status->SetFormattingEnabled(true);
    layout->addWidget(row.status);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    row.associate = new QPushButton(T(735), this);
    row.associate->setObjectName("associate" + n);
    row.remove = new QPushButton(T(736), this);
    row.remove->setObjectName("delete" + n);
    for (QPushButton* b : {row.associate, row.remove}) {
      b->setMinimumSize(kDialogMinButtonWidth, kDialogButtonHeight);
      buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(kDialogMargin);
    // Counting from 1 leaves the sign free to tell the two buttons apart: row 0 sends 1 or -1, row
    // 2 sends 3 or -3. With plain row numbers, 0 and -0 would be the same. The lambdas copy the
    // tag, so each keeps its own row's number.
    const int tag = static_cast<int>(i) + 1;
    connect(row.associate, &QPushButton::clicked, this, [this, tag] { AssociateButtonClick(tag); });
    connect(row.remove, &QPushButton::clicked, this, [this, tag] { AssociateButtonClick(-tag); });
    // The row must be in rows_ before RefreshStatus, which looks it up there by index. Copying it
    // is cheap on the widget side, as only pointers are copied.
    rows_.push_back(row);
    RefreshStatus(static_cast<int>(i));
  }
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  auto* close = new QPushButton(T(221), this);
  close->setObjectName("close");
  close->setMinimumSize(kDialogMinButtonWidth, kDialogButtonHeight);
  bottom->addWidget(close);
  layout->addLayout(bottom);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Push buttons in a QDialog can become the default by themselves; giving Close both default and
  // focus makes Enter close the fresh dialog instead of starting an association.
  close->setDefault(true);
  close->setFocus();
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Asks the backend anew on each call, so text and buttons show what the desktop has now and not
// what a click was meant to do. The index must be that of an existing row: at() throws for others,
// and a negative one turns into a huge unsigned value.
void TSystemIntegrationFileAssociationsDialog::RefreshStatus(int index) {
  Row& row = rows_.at(static_cast<std::size_t>(index));
  const std::string program = backend_.associatedProgram(row.data);
  row.status->SetCaption(FileAssociationStatusText(row.data.extension, program, programPath_));
  // The column label has no width of its own: room for its widest cell.
  const FontMeasurer m(row.status->font(), row.status);
  QFont bold = row.status->font();
  bold.setBold(true);
  const QFontMetrics boldMetrics(bold);
  int width = 0;
  // The width needed is the furthest right end of a cell, measured with the bold font where the
  // cell is bold. Cells at 0 with width 60 and at 100 with width 80 give 180, and 184 with the
  // extra 4 pixels.
  for (const ColumnLabelCell& c :
       LayoutColumnLabel(row.status->Cells(), row.status->SpanMarks(), row.status->FixedColumnWidth(), true, m))
    width = std::max(width, c.x + (c.bold ? boldMetrics.horizontalAdvance(QString::fromStdString(c.text))
                                          : m.TextWidth(c.text)));
  row.status->setMinimumWidth(width + 4);
  row.status->updateGeometry();
  // The same comparison as in FileAssociationStatusText; the two must agree, or the buttons would
  // contradict the text beside them.
  const bool ours = !program.empty() && QString::fromStdString(program).compare(
                                            QString::fromStdString(programPath_), Qt::CaseInsensitive) == 0;
  // One button of the pair is enabled at a time: delete for our own association, associate when
  // there is none or another program has it.
  row.associate->setEnabled(!ours);
  row.remove->setEnabled(ours);
}

// The sign selects the action and the absolute value minus 1 the row: -3 deletes the association
// of row 2. Tag 0 would give index -1, which passes the size check, so it is rejected separately.
void TSystemIntegrationFileAssociationsDialog::AssociateButtonClick(int tag) {
  const int index = (tag < 0 ? -tag : tag) - 1;
  if (tag == 0 || index >= static_cast<int>(rows_.size())) return;
  Row& row = rows_[static_cast<std::size_t>(index)];
  const std::string ext = Upper(row.data.extension);
  std::string reason;
  if (tag < 0) {
    const bool ok = backend_.remove(row.data, reason);
    // Done before the message and also after a failure, so the dialog behind the message already
    // shows the real state.
    RefreshStatus(index);
    if (ok)
      ShowMessageForm(SprText(1), SprText(739), SprText(188));
    else
      ShowMessageForm(SprText(7), WithReason(SprText(740), reason), SprText(188));
    return;
  }
  // Asked again here and not taken from the shown status, since the association may have changed
  // while the dialog was open. Answering no leaves before anything is written.
  const std::string other = backend_.associatedProgram(row.data);
  if (!other.empty()) {
    const std::string question = FillPlaceholders(SprText(741), {{"<EXT>", ext}}) + "\r\n\r\n" + other + "\r\n\r\n" +
                                 FillPlaceholders(SprText(742), {{"<EXT>", ext}});
    if (!ShowYesNoDialog(SprText(3), question, SprText(189), SprText(190))) return;
  }
  const bool ok = backend_.associate(row.data, programName_, programPath_, reason);
  RefreshStatus(index);
  if (ok)
    ShowMessageForm(SprText(1), FillPlaceholders(SprText(737), {{"<EXT>", ext}}), SprText(188));
  else
    ShowMessageForm(SprText(7), WithReason(FillPlaceholders(SprText(738), {{"<EXT>", ext}}), reason), SprText(188));
}

void ShowFileAssociationsDialog(const std::string& programName, const std::string& programPath,
                                const std::vector<TFileAssociationRow>& rows) {
  // The backend argument is left out, so the dialog works on the real desktop. The result of exec
  // is ignored because the clicks have already done the work.
  TSystemIntegrationFileAssociationsDialog dialog(programName, programPath, rows);
  dialog.exec();
}

}  // namespace qb
