/*
 * Builds a modal folder chooser in which a path edit and a folder tree steer each other, with a
 * column of search options for the file-search form. Captions, flags and start values are read
 * once in Build, so they have to be set before it. Text typed in the edit becomes the selection as
 * it stands and sends the tree after it through MoveTree; a choice in the tree comes back through
 * TreeChanged. The moving_ flag, the edit's focus and quiet walks keep the two from answering each
 * other. Whether a typed path exists is asked only on Enter.
 */
#include "controls/dirselectdialog.h"
#include "core/qtstrings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/buttonsedits.h"
#include "controls/optionspanel.h"
#include "core/dirfuncs.h"
#include "core/fsanswer.h"
#include "core/paths.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// Enter moves the tree to the typed path and goes no further: the buttons
// are not default buttons, so the dialog does not see the key either.
class PathEdit : public QLineEdit {
 public:
  // Set at the end of Build; until then Enter is swallowed without effect.
  std::function<void()> onEnter;
  using QLineEdit::QLineEdit;

 protected:
  // Enter does not reach the base class, so QLineEdit's returnPressed is not emitted for it;
  // onEnter is the hook to use.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      if (onEnter) onEnter();
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

// Each heading but the first in the column keeps 15 pixels of space above it. The label has no
// parent yet; the layout it is added to gives it one.
QLabel* Heading(const std::string& text, bool first) {
  auto* l = new QLabel(ToQString(text));
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->setWordWrap(true);
  if (!first) l->setContentsMargins(0, 15, 0, 0);
  return l;
}

// "/home" becomes "/home/" and "/home/" stays. An empty text stays empty, as a slash would turn it
// into the root folder.
std::string WithSlashUnlessEmpty(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

}  // namespace

// The path is copied into the job because the worker may still sit in the call after the wait was
// given up. An empty answer is that case, which is why it is kept apart from a plain "no".
TFolderAnswer AwaitFolder(const std::string& path) {
  const std::optional<bool> folder = AwaitFs<bool>(path, [path] { return IsFolderPath(path); });
  if (!folder) return TFolderAnswer::kSilent;
  return *folder ? TFolderAnswer::kFolder : TFolderAnswer::kMissing;
}

std::string SaidOfPath(const std::string& path, const std::string& text) { return path + ": " + text; }

// The search form starts with its options folded behind the Filter button. A caller that wants
// them open from the start sets FilterOptions to dsfoVisible before Build.
TDirSelectDialog::TDirSelectDialog(bool fileSearchDialog)
    : FileSearchDialog(fileSearchDialog),
      FilterOptions(fileSearchDialog ? dsfoCollapsible : dsfoNone),
      StrCaption(fileSearchDialog ? "Add Files from Folder" : "Select Directory") {}

// The pointer is null when the window has gone already, and deleting null does nothing.
TDirSelectDialog::~TDirSelectDialog() { delete window_.data(); }

// The result is taken before the window is freed. The child pointers such as edit_ and tree_ hold
// only while that window lives, so nothing may use them after this until Build has set them again.
bool TDirSelectDialog::Execute() {
  QDialog* w = Build();
  const bool ok = w->exec() == QDialog::Accepted;
  delete w;
  return ok;
}

// The layouts give the widgets their parent, so freeing the window frees them too. The connections
// use the window as context and end with it. The tree and the path edit are connected last, after
// their start values are in.
QDialog* TDirSelectDialog::Build() {
  delete window_.data();
  auto* w = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint);
  window_ = w;
  w->setLayoutDirection(BiDiMode);
  w->setWindowTitle(ToQString(StrCaption));
  w->resize(400, 550);
  w->setMinimumSize(400, 350);

  auto* outer = new QVBoxLayout(w);
  outer->setContentsMargins(0, 10, 0, 0);
  outer->setSpacing(0);

  auto* edit = new PathEdit;
  edit->setObjectName(QStringLiteral("pathEdit"));
  edit_ = edit;
  auto* top = new QVBoxLayout;
  top->setContentsMargins(10, 0, 10, 0);
  top->setSpacing(6);
  top->addWidget(edit);
  missing_ = new QLabel(ToQString(StrDirectoryNotFound));
  missing_->setObjectName(QStringLiteral("missingFolder"));
  missing_->setWordWrap(true);
  missing_->hide();
  top->addWidget(missing_);
  // One of two boxes for SearchSubDirs: this one shows while the option column is closed, the
  // other one stands inside the column.
  subDirsTop_ = new TCheckBoxML;
  subDirsTop_->setObjectName(QStringLiteral("subDirsTop"));
  top->addWidget(subDirsTop_);
  outer->addLayout(top);

  auto* main = new QHBoxLayout;
  main->setContentsMargins(0, 10, 0, 0);
  main->setSpacing(0);
  outer->addLayout(main, 1);
  tree_ = new TDirTreeView;
  tree_->setObjectName(QStringLiteral("tree"));
  // Has to come before BuildRootNodes, which makes the top nodes from it. Without one the tree
  // keeps what its constructor read from the system.
  if (TreeEnvironment) tree_->SetEnvironment(*TreeEnvironment);
  tree_->SetMultiSelect(MultiSelect);
  tree_->NotRespondingText = StrNotResponding;
  auto* treeBox = new QVBoxLayout;
  treeBox->setContentsMargins(10, 0, 10, 0);
  treeBox->addWidget(tree_);
  main->addLayout(treeBox, 1);

  // The option column: on the right, on the left when mirrored (the
  // layout direction does that).
  options_ = new QWidget;
  options_->setObjectName(QStringLiteral("options"));
  options_->setMinimumWidth(100);
  auto* col = new QVBoxLayout(options_);
  col->setContentsMargins(10, 0, 10, 0);
  col->setSpacing(5);
  col->addWidget(Heading(StrName, true));
  auto* nameEdit = new QLineEdit(ToQString(FilterNameStr));
  nameEdit->setObjectName(QStringLiteral("nameEdit"));
  QObject::connect(nameEdit, &QLineEdit::textChanged, w, [this](const QString& t) { FilterNameStr = t.toStdString(); });
  col->addWidget(nameEdit);
  // The connection keeps a reference to value long after this helper has returned, so only members
  // of the dialog may be passed, not locals. The box gets its state before it is connected, so the
  // start value does not count as a change.
  auto box = [&](const char* name, const std::string& caption, bool& value) {
    auto* b = new TCheckBoxML;
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->setChecked(value);
    QObject::connect(b, &QCheckBox::toggled, w, [&value](bool on) { value = on; });
    col->addWidget(b);
    return b;
  };
  box("matchCase", StrMatchCase, FilterNameMatchCase);
  box("regex", StrInterpretAsRegex, FilterNameIsRegEx);
  // FilterExtensionCurrent is filled from either control: as the checked entries joined with
  // commas, or as the free text of the edit.
  if (!FilterExtensionGeneral.empty()) {
    col->addWidget(Heading(StrFormat, false));
    auto* panel = new TOptionsPanel;
    panel->setObjectName(QStringLiteral("extPanel"));
    panel->SetColumns(3);
    panel->SetOptionsAsText(FilterExtensionCurrent, FilterExtensionGeneral);
    QObject::connect(panel, &TOptionsPanel::OnChange, w,
                     [this, panel] { FilterExtensionCurrent = panel->GetCheckedOptionsAsText(","); });
    col->addWidget(panel);
  } else {
    col->addWidget(Heading(StrExtension, false));
    auto* ext = new QLineEdit(ToQString(FilterExtensionCurrent));
    ext->setObjectName(QStringLiteral("extEdit"));
    ext->setPlaceholderText(ToQString(StrFilterDesMultiCommaSemicolon));
    ext->setToolTip(ToQString(StrFilterDesMultiCommaSemicolon));
    QObject::connect(ext, &QLineEdit::textChanged, w,
                     [this](const QString& t) { FilterExtensionCurrent = t.toStdString(); });
    col->addWidget(ext);
  }
  col->addWidget(Heading(StrOptionen, false));
  subDirsOption_ = new TCheckBoxML;
  subDirsOption_->setObjectName(QStringLiteral("subDirsOption"));
  col->addWidget(subDirsOption_);
  TCheckBoxML* hidden = box("hidden", StrIncludeHiddenFilesAndFolders, AddHiddenFiles);
  TCheckBoxML* onlyText = box("onlyText", StrOnlyTextFiles, AddOnlyTextFiles);
  // Hidden rather than left out; with no box to click, AddOnlyTextFiles keeps the value the caller
  // gave it.
  onlyText->setVisible(ShowOptionOnlyTextFiles);
  col->addStretch(1);
  main->addWidget(options_);
  // With the minimum set above, the column stays between 100 and 240 wide; the tree has the
  // stretch and takes the rest.
  options_->setMaximumWidth(240);

  // Both boxes show the same property, and SetSubDirs keeps them in step, so it does not matter
  // which one is visible.
  for (TCheckBoxML* b : {subDirsTop_, subDirsOption_}) {
    b->SetCaption(StrSearchSubDirs);
    b->setChecked(SearchSubDirs);
    QObject::connect(b, &QCheckBox::toggled, w, [this](bool on) { SetSubDirs(on); });
  }
  hidden->SetCaption(StrIncludeHiddenFilesAndFolders);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(10, 10, 10, 10);
  buttons->setSpacing(6);  // the outer layout's 0 would be inherited
  auto* ok = new TPaddingButton(ToQString(StrOk));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setMinimumWidth(75);
  // A push button in a QDialog is auto-default unless told otherwise, and Enter elsewhere in the
  // dialog could then press it.
  ok->setAutoDefault(false);
  auto* cancel = new TPaddingButton(ToQString(StrCancel));
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setMinimumWidth(75);
  cancel->setAutoDefault(false);
  filter_ = new TPaddingButton(ToQString(StrFilter) + QStringLiteral("..."));
  filter_->setObjectName(QStringLiteral("filter"));
  filter_->setMinimumWidth(75);
  filter_->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  buttons->addWidget(filter_);
  outer->addLayout(buttons);
  // Without CanAccept, OK closes the window at once. Otherwise it is asked while the window is
  // still open.
  QObject::connect(ok, &QPushButton::clicked, w, [this, w] {
    if (!CanAccept || CanAccept()) w->accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, w, &QDialog::reject);
  QObject::connect(filter_, &QPushButton::clicked, w, [this] { ShowFilter(); });

  // Three forms come out of this: the plain chooser shows neither options nor Filter button, the
  // folded search form shows the upper box and the button, and the open one shows the column
  // alone.
  const bool optionsOpen = FileSearchDialog && FilterOptions == dsfoVisible;
  subDirsTop_->setVisible(FileSearchDialog && !optionsOpen);
  options_->setVisible(optionsOpen);
  filter_->setVisible(FileSearchDialog && !optionsOpen);

  // Start values, without change notifications.
  tree_->BuildRootNodes();
  // The walk to this folder may end long after Build has returned, as its levels are listed on
  // workers. The quiet flag keeps its selection from TreeChanged, which is connected by then.
  tree_->SetPath(selectedDir_, true);
  edit_->setText(ToQString(selectedDir_));
  // OK without any change thus gives the initial folder through SelectedDir and SelectedDirs
  // alike.
  selectedDirs_ = {selectedDir_};
  QObject::connect(tree_, &TDirTreeView::OnSelectionChanged, w, [this] { TreeChanged(); });
  // textEdited comes only from the user's own edits, not from setText, so text put in by
  // TreeChanged does not return here.
  QObject::connect(edit_, &QLineEdit::textEdited, w, [this](const QString& t) { EditChanged(t); });
  edit->onEnter = [this] { EnterPath(); };
  // While the focus is here, changes in the tree's selection do not touch the text.
  edit_->setFocus();
  return w;
}

// Copies the tree's choice to the edit and the selection. With MultiSelect the paths are joined,
// so "/tmp" and "/var" show as "/tmp|/var" with the default separator.
void TDirSelectDialog::TreeChanged() {
  // moving_ covers MoveTree's clearing of the selection, which would otherwise wipe the text being
  // followed.
  if (moving_ || edit_->hasFocus()) return;  // the user's typing stands
  const TStrArray paths = tree_->Paths();
  std::string text = tree_->Path();
  if (MultiSelect) text = Implode(std::string(1, MultiSelectSeparator), paths);
  if (edit_->text().toStdString() == text) return;
  const bool was = edit_->blockSignals(true);
  edit_->setText(ToQString(text));
  edit_->blockSignals(was);
  selectedDir_ = tree_->Path();
  selectedDirs_ = MultiSelect ? paths : TStrArray{selectedDir_};
}

// Runs on each edit and takes the text unchecked. With MultiSelect, "/a | /b" gives the folders
// "/a" and "/b", and SelectedDir is the first of them; separators alone give an empty list. A text
// without a separator is taken as it is, blanks included.
void TDirSelectDialog::EditChanged(const QString& qtext) {
  missing_->hide();
  const std::string text = qtext.toStdString();
  if (text != tree_->Path()) MoveTree(qtext);
  if (MultiSelect && text.find(MultiSelectSeparator) != std::string::npos) {
    // Blanks around the separator are the typist's, not the folder's.
    selectedDirs_.clear();
    TStrArray parts;
    Explode(parts, std::string(1, MultiSelectSeparator), text);
    for (const std::string& p : parts)
      if (!Trim(p).empty()) selectedDirs_.push_back(Trim(p));
    selectedDir_ = selectedDirs_.empty() ? std::string() : selectedDirs_.front();
  } else {
    selectedDir_ = text;
    selectedDirs_ = {text};
  }
}

// Sends the tree to the path again and then asks for each part in turn whether it is a folder. The
// first that is not gets the message and ends the check; empty parts, as in "/a||/b", are passed
// over.
void TDirSelectDialog::EnterPath() {
  const QString qtext = edit_->text();
  MoveTree(qtext);
  const std::string text = qtext.toStdString();
  TStrArray parts{text};
  if (MultiSelect && text.find(MultiSelectSeparator) != std::string::npos)
    Explode(parts, std::string(1, MultiSelectSeparator), text);
  missing_->hide();
  // The wait lets the user go on, even close the window. This copy turns null when that window is
  // freed, while window_ could already hold a newer one.
  const QPointer<QDialog> window = window_;
  for (const std::string& p : parts) {
    const std::string path = Trim(p);
    if (path.empty()) continue;
    const TFolderAnswer answer = AwaitFolder(path);
    if (!window) return;  // closed meanwhile
    if (answer == TFolderAnswer::kFolder) continue;
    // A folder whose wait the user gave up is not "not found": it did not
    // answer. The path stays for another try.
    missing_->setText(
        ToQString(SaidOfPath(path, answer == TFolderAnswer::kSilent ? StrNotResponding : StrDirectoryNotFound)));
    missing_->show();
    return;
  }
}

// Starts one quiet walk for each typed part. The walks may go on after moving_ is false again;
// from then on their quiet flag alone keeps them from TreeChanged.
void TDirSelectDialog::MoveTree(const QString& qtext) {
  const std::string text = qtext.toStdString();
  moving_ = true;
  // The walks go on as the levels are listed; what they select is not the
  // user's choice in the tree, so the typed text stands.
  tree_->CancelWalks();
  // The old walks had to end first, since with MultiSelect SetPath adds to those under way.
  // Clearing does report a change, which moving_ holds back.
  tree_->clearSelection();
  if (MultiSelect && text.find(MultiSelectSeparator) != std::string::npos) {
    TStrArray parts;
    Explode(parts, std::string(1, MultiSelectSeparator), text);
    for (const std::string& p : parts)
      if (!Trim(p).empty()) tree_->SetPath(WithSlashUnlessEmpty(Trim(p)), true);
  } else {
    tree_->SetPath(WithSlashUnlessEmpty(text), true);
  }
  moving_ = false;
}

void TDirSelectDialog::SetSubDirs(bool on) {
  SearchSubDirs = on;
  for (TCheckBoxML* b : {subDirsTop_, subDirsOption_}) {
    if (b->isChecked() == on) continue;
    // Without the block the second box would report its change and call this method again.
    const bool was = b->blockSignals(true);
    b->setChecked(on);
    b->blockSignals(was);
  }
}

// Goes one way: nothing folds the column again while this window lives. FilterOptions is left
// alone, so the next Build starts folded. The extra 200 pixels make room for the column beside the
// tree.
void TDirSelectDialog::ShowFilter() {
  window_->resize(window_->width() + 200, window_->height());
  subDirsTop_->hide();
  options_->show();
  filter_->hide();
}

TDirSelectDialogSpr::TDirSelectDialogSpr(bool fileSearchDialog) : TDirSelectDialog(fileSearchDialog) {
  UpdateLanguage();
}

// With an empty text table the built-in English captions stay. Build reads the captions, so a call
// while a window is open shows only in the next one.
void TDirSelectDialogSpr::UpdateLanguage() {
  if (SprTexts.empty()) return;
  StrCaption = SprText(FileSearchDialog ? 513 : 503);
  StrSearchSubDirs = SprText(271);
  StrOk = SprText(188);
  StrCancel = SprText(196);
  StrFilter = SprText(90);
  StrName = SprText(235);
  StrInterpretAsRegex = SprText(107);
  StrExtension = SprText(294);
  StrFilterDesMultiCommaSemicolon = SprText(92);
  StrOptionen = SprText(26);
  StrIncludeHiddenFilesAndFolders = SprText(341);
  StrFormat = SprText(290);
  StrMatchCase = SprText(104);
  StrDirectoryNotFound = SprText(177);
  // A table that ends before this entry leaves the built-in text.
  if (SprTexts.size() > kTextNotResponding) StrNotResponding = SprText(kTextNotResponding);
}

}  // namespace qb
