/*
 * Shows a modal dialog with two tabs of filter settings and carries the values between a file list
 * and the controls. ShowFilterOptionsDialog copies the list's options and texts into the dialog's
 * public fields, runs Execute, and writes the fields back to the list only when it returns 1.
 * Within the dialog, Prepare builds the form if needed and ToControls fills it from the fields;
 * closing the form runs FromControls, which reads the controls back. Captions other than the title
 * are read only while building, so the texts must be set before the first Prepare.
 */
#include "filelist/qt/filefilteroptionsdialog.h"
#include "core/qtstrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/optionspanel.h"
#include "filelist/filelistmodel.h"

namespace qb {

namespace {

// Blanks and control characters off both ends.
std::string TrimmedText(const std::string& s) {
  // The casts matter where char is signed: bytes of a UTF-8 letter would be negative, count as <=
  // 32 and be cut off. For " jpg \t" b stops at 1 and e at 4, giving "jpg"; a string of blanks
  // alone ends with b == e and gives an empty one.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// A page whose controls stack from the top: spacing 5 below, 10 at the sides.
class Page {
 public:
  // The layout belongs to the page widget, so this helper can go out of scope once the page is
  // filled. Widgets added to it become children of the page and are deleted with it.
  explicit Page(QWidget* page) : layout_(new QVBoxLayout(page)) {
    layout_->setContentsMargins(10, 0, 10, 0);
    layout_->setSpacing(5);
  }
  void Heading(const std::string& text) {
    auto* label = new QLabel(ToQString(text));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    // The first heading gets 10 above it, later ones 15 to set their group apart.
    layout_->addSpacing(layout_->count() == 0 ? 10 : 15);
    layout_->addWidget(label);
  }
  template <typename W>
  W* Add(W* w) {
    layout_->addWidget(w);
    return w;
  }
  // The stretch takes up the spare height; without it the controls would spread out over a tall
  // page.
  void End() { layout_->addStretch(1); }

 private:
  QVBoxLayout* layout_;
};

}  // namespace

TFileFilterOptionsDialog::TFileFilterOptionsDialog(QWidget* parent) : parent_(parent) {}
// Defaulted here, not in the header, because deleting form_ needs the complete QDialog type.
TFileFilterOptionsDialog::~TFileFilterOptionsDialog() = default;

void TFileFilterOptionsDialog::Build() {
  form_ = std::make_unique<QDialog>(parent_);
  QDialog& f = *form_;
  f.resize(450, 400);
  f.setMinimumSize(350, 250);
  // This replaces the whole set of flags, so Qt::Dialog has to be named again.
  f.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
  auto* outer = new QVBoxLayout(&f);
  outer->setContentsMargins(10, 10, 10, 0);
  auto* tabs = new QTabWidget;
  outer->addWidget(tabs, 1);

  auto* filterPage = new QWidget;
  Page p1(filterPage);
  p1.Heading(StrName);
  name_ = p1.Add(new QLineEdit);
  matchCase_ = p1.Add(new QCheckBox(ToQString(StrMatchCase)));
  regex_ = p1.Add(new QCheckBox(ToQString(StrRegularExpression)));
  // Exactly one of formats_ and extensions_ is created. The other stays null, and ToControls and
  // FromControls test for that.
  if (!AllowedExtensions.empty()) {
    p1.Heading(StrFormat);
    formats_ = p1.Add(new TOptionsPanel);
    formats_->SetColumns(4);
  } else {
    p1.Heading(StrExtension);
    extensions_ = p1.Add(new QLineEdit);
    extensions_->setToolTip(ToQString(StrHint));
    extensions_->setPlaceholderText(ToQString(StrHint));
  }
  p1.Heading(StrOptions);
  subfolders_ = p1.Add(new QCheckBox(ToQString(StrSearchSubfolders)));
  hidden_ = p1.Add(new QCheckBox(ToQString(StrIncludeHidden)));
  onlyText_ = p1.Add(new QCheckBox(ToQString(StrOnlyTextFiles)));
  p1.End();
  tabs->addTab(filterPage, ToQString(StrFilter));

  auto* settingsPage = new QWidget;
  Page p2(settingsPage);
  p2.Heading(StrApplication);
  onlyFolders_ = p2.Add(new QRadioButton(ToQString(StrFilterOnlyFolders)));
  singleFiles_ = p2.Add(new QRadioButton(ToQString(StrFilterSingleFiles)));
  auto* application = new QButtonGroup(settingsPage);
  application->addButton(onlyFolders_);
  application->addButton(singleFiles_);
  p2.Heading(StrUpdate);
  p2.Add(new QLabel(ToQString(StrUpdateAfterFilterChange)));
  // Qt makes radio buttons with the same parent exclusive, so a panel of their own keeps these
  // three apart from the application pair above.
  auto* updatePanel = p2.Add(new QWidget);
  auto* updateLayout = new QVBoxLayout(updatePanel);
  updateLayout->setContentsMargins(0, 0, 0, 0);
  always_ = new QRadioButton(ToQString(StrAlways));
  never_ = new QRadioButton(ToQString(StrNever));
  ask_ = new QRadioButton(ToQString(StrAsk));
  for (QRadioButton* b : {always_, never_, ask_}) updateLayout->addWidget(b);
  p2.End();
  tabs->addTab(settingsPage, ToQString(StrSettings));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 10, 0, 10);
  buttons->addStretch(1);
  auto* ok = new QPushButton(ToQString(StrOK));
  auto* cancel = new QPushButton(ToQString(StrCancel));
  for (QPushButton* b : {ok, cancel}) {
    b->setMinimumWidth(75);  // longer captions (German) widen it
    buttons->addWidget(b);
  }
  ok->setDefault(true);
  ok->setObjectName("ok");
  cancel->setObjectName("cancel");
  QObject::connect(ok, &QPushButton::clicked, &f, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &f, &QDialog::reject);
  outer->addLayout(buttons);
  // Runs for accept and reject alike, before exec returns, so after Cancel the fields hold the
  // edited values too. With the form as context, the connection ends when the form is deleted.
  QObject::connect(&f, &QDialog::finished, &f, [this](int) { FromControls(); });
}

void TFileFilterOptionsDialog::ToControls() {
  form_->setWindowTitle(ToQString(StrTitle));
  // Left alone otherwise: a window flipped for its language stays flipped.
  if (RightToLeft) form_->setLayoutDirection(Qt::RightToLeft);
  name_->setText(ToQString(NamePattern));
  matchCase_->setChecked(NameMatchCase);
  regex_->setChecked(NameRegEx);
  if (formats_) formats_->SetOptionsAsText(Extensions, AllowedExtensions);
  if (extensions_) extensions_->setText(ToQString(Extensions));
  subfolders_->setChecked(SearchSubfolders);
  hidden_->setChecked(IncludeHidden);
  onlyText_->setChecked(OnlyTextFiles);
  onlyText_->setVisible(ShowOnlyTextFilesOption);
  (FilterSingleFiles ? singleFiles_ : onlyFolders_)->setChecked(true);
  (UpdateAfterChange == 0 ? always_ : UpdateAfterChange == 1 ? never_ : ask_)->setChecked(true);
}

void TFileFilterOptionsDialog::FromControls() {
  if (formats_) Extensions = formats_->GetCheckedOptionsAsText(",");
  // Only the ends of the typed list are trimmed; NamePattern below is taken with its blanks.
  if (extensions_) Extensions = TrimmedText(extensions_->text().toStdString());
  SearchSubfolders = subfolders_->isChecked();
  IncludeHidden = hidden_->isChecked();
  // While the box is hidden the field keeps the caller's value.
  if (ShowOnlyTextFilesOption) OnlyTextFiles = onlyText_->isChecked();
  FilterSingleFiles = singleFiles_->isChecked();
  NamePattern = name_->text().toStdString();
  NameMatchCase = matchCase_->isChecked();
  NameRegEx = regex_->isChecked();
  // Mirrors the choice in ToControls. A value other than 0 or 1 selects Ask there, so 7 would come
  // back as 2.
  UpdateAfterChange = always_->isChecked() ? 0 : never_->isChecked() ? 1 : 2;
}

void TFileFilterOptionsDialog::Prepare() {
  // The page layout depends on whether there is an allowed list.
  if (form_ && (formats_ != nullptr) != !AllowedExtensions.empty()) {
    // Deletes every control along with the form. Build sets the other pointers anew each time but
    // only one of these two, so both are cleared first; a stale one would pass the null tests.
    // Example: built for "jpg,png" and now called with an empty list, true != false leads here.
    form_.reset();
    formats_ = nullptr;
    extensions_ = nullptr;
  }
  if (!form_) Build();
  ToControls();
}

int TFileFilterOptionsDialog::Execute() {
  Prepare();
  // Found by the object name given in Build; the two must stay the same. The form is reused, so
  // the focus is set on each run.
  QPushButton* ok = form_->findChild<QPushButton*>("ok");
  ok->setFocus();
  // Escape and the title bar's close button reject the dialog, which gives 2 as Cancel does.
  return form_->exec() == QDialog::Accepted ? 1 : 2;
}

// Call it before the first Prepare. The list's StrFilter serves as both window title and tab
// caption.
void SetFilterDialogTexts(const TFileListModel& list, TFileFilterOptionsDialog& d) {
  const TFileListViewStrRes& t = list.StrRes();
  d.StrTitle = t.StrFilter;
  d.StrOK = t.StrOK;
  d.StrCancel = t.StrCancel;
  d.StrFilter = t.StrFilter;
  d.StrSettings = t.StrSettings;
  d.StrSearchSubfolders = t.StrSearchSubfolders;
  d.StrExtension = t.StrExtension;
  d.StrHint = t.StrTermsHint;
  d.StrIncludeHidden = t.StrIncludeHidden;
  d.StrRegularExpression = t.StrRegularExpression;
  d.StrName = t.StrName;
  d.StrOptions = t.StrOptions;
  d.StrFormat = t.StrFormat;
  d.StrMatchCase = t.StrMatchCase;
  d.StrOnlyTextFiles = t.StrOnlyTextFiles;
  d.StrAlways = t.StrAlways;
  d.StrAsk = t.StrAsk;
  d.StrNever = t.StrNever;
  d.StrUpdateAfterFilterChange = t.StrUpdateAfterFilterChange;
  d.StrApplication = t.StrApplication;
  d.StrUpdate = t.StrUpdate;
  d.StrFilterOnlyFolders = t.StrFilterOnlyFolders;
  d.StrFilterSingleFiles = t.StrFilterSingleFiles;
}

bool ShowFilterOptionsDialog(TFileListModel& list, QWidget* parent, bool rightToLeft) {
  TFileFilterOptionsDialog d(parent);
  SetFilterDialogTexts(list, d);
  d.RightToLeft = rightToLeft;
  d.SearchSubfolders = list.Options().SearchSubDirectories;
  d.FilterSingleFiles = list.Options().ApplyFilterForSingleFiles;
  d.IncludeHidden = list.Options().AddHiddenFiles;
  d.OnlyTextFiles = list.Options().AddOnlyTextFiles;
  d.ShowOnlyTextFilesOption = list.Options().ShowFilterOptOnlyTextFiles;
  d.Extensions = list.FileExtensionFilter().GetCurrentExtensionsAsStr(",");
  // Whether this is empty decides between check boxes and a text field for the extensions.
  d.AllowedExtensions = list.FileExtensionFilter().GetGeneralExtensionsAsStr(",");
  d.NamePattern = list.FileNameFilter().Pattern;
  d.NameRegEx = list.FileNameFilter().UseRegex;
  d.NameMatchCase = list.FileNameFilter().MatchCase;
  d.UpdateAfterChange = list.Options().UpdateFileListAfterFilterChange;
  // The edits were already copied into d, but d is local, so leaving here discards them and the
  // list stays unchanged.
  if (d.Execute() != 1) return false;
  list.MutableOptions().SearchSubDirectories = d.SearchSubfolders;
  list.MutableOptions().ApplyFilterForSingleFiles = d.FilterSingleFiles;
  list.MutableOptions().AddHiddenFiles = d.IncludeHidden;
  list.MutableOptions().AddOnlyTextFiles = d.OnlyTextFiles;
  // The number is cast as it is, so the enum's values must agree with the dialog's 0 always, 1
  // never, 2 ask.
  list.MutableOptions().UpdateFileListAfterFilterChange =
      static_cast<TAlwaysNeverAskOption>(d.UpdateAfterChange);
  list.MutableFileExtensionFilter().SetCurrentExtensions(d.Extensions);
  list.MutableFileNameFilter().SetFilter(d.NamePattern, d.NameRegEx, d.NameMatchCase);
  return true;
}

}  // namespace qb
