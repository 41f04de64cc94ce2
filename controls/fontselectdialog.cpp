/*
 * Builds the font chooser's window in code and runs it modally. The manager decides which families
 * are visible, and the list asks it for each row by index through the OnData callback. Each change
 * of the filter or a class switch goes to the manager first, and the list is then given the new
 * count. The name edit holds the result: picking in the list fills it, and closing the window
 * copies it to InitialFont.
 */
#include "controls/fontselectdialog.h"
#include "core/qtstrings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/fontlistbox.h"
#include "core/basic.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// Continues after each inserted text, so a replacement that itself contains the searched text is
// not replaced again. The searched text must not be empty, as that is found at every position and
// the loop would not end.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}
}  // namespace

TFontSelectDialog::TFontSelectDialog(bool showAdvanced) : showAdvanced_(showAdvanced) { manager_.LoadSystemFonts(); }

TFontSelectDialog::~TFontSelectDialog() = default;

// The connections capture this and use manager_, so the returned form must not outlive the
// TFontSelectDialog.
std::unique_ptr<QDialog> TFontSelectDialog::BuildForm(QWidget* parent) {
  auto form = std::make_unique<QDialog>(parent);
  QDialog* f = form.get();
  f->setObjectName(QStringLiteral("FontSelectDialog"));
  f->setWindowTitle(ToQString(StrCaption));
  f->setLayoutDirection(BiDiMode);
  f->resize(400, 550);
  f->setMinimumSize(350, 470);
  auto* outer = new QVBoxLayout(f);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* name = new QLineEdit(ToQString(InitialFont), f);
  name->setObjectName(QStringLiteral("FontName"));
  auto* top = new QHBoxLayout;
  top->setContentsMargins(10, 10, 10, 3);
  top->addWidget(name);
  outer->addLayout(top);

  // The options column goes right (left when mirrored) of the list.
  auto* client = new QHBoxLayout;
  client->setContentsMargins(0, 7, 0, 0);
  outer->addLayout(client, 1);
  auto* list = new TFontListBox(f);
  list->setObjectName(QStringLiteral("FontList"));
  // Has to come before SetCount, which takes a count only in this mode.
  list->SetOwnerData(true);
  list->SetShowFont(true);
  list->SetShowSubTitle(true);
  list->SetFontSize(16);
  list->SetInitialFontName(InitialFont);
  auto* listBox = new QHBoxLayout;
  listBox->setContentsMargins(10, 0, 10, 0);
  listBox->addWidget(list);
  client->addLayout(listBox, 1);

  auto* options = new QWidget(f);
  options->setObjectName(QStringLiteral("Options"));
  options->setMinimumWidth(150);
  options->setFixedWidth(200);
  auto* column = new QVBoxLayout(options);
  column->setContentsMargins(10, 0, 10, 0);
  column->setSpacing(5);
  bool firstLabel = true;
  auto label = [&](const std::string& text) {
    auto* l = new QLabel(ToQString(text), options);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    l->setWordWrap(true);
    if (!firstLabel) column->addSpacing(15);
    firstLabel = false;
    column->addWidget(l);
  };
  label(StrExampleText);
  // The placeholder stands for each row's own family, so by default a row shows its name as the
  // sample; "Abc %name%" shows "Abc Arial" for Arial.
  auto* sample = new QLineEdit(QStringLiteral("%name%"), options);
  sample->setObjectName(QStringLiteral("Sample"));
  column->addWidget(sample);
  label(StrFilter);
  auto* filter = new QLineEdit(ToQString(FilterNameStr), options);
  filter->setObjectName(QStringLiteral("Filter"));
  filter->setToolTip(ToQString(StrFilterDesMultiCommaSemicolon));
  column->addWidget(filter);
  // The indexes follow the argument order of SetShowFlags, not the order on screen, where the
  // width boxes 6 and 7 stand before the weight boxes 3 to 5.
  QCheckBox* boxes[8];  // serif, sans, others, thin, average, thick, fixed, variable
  auto box = [&](int i, const std::string& text) {
    boxes[i] = new QCheckBox(ToQString(text), options);
    boxes[i]->setChecked(true);
    column->addWidget(boxes[i]);
  };
  label(StrType);
  box(0, StrSerif);
  box(1, StrSansSerif);
  box(2, StrOthers);
  label(StrCharacterWidth);
  box(6, StrFixedWidth);
  box(7, StrVariableWidth);
  label(StrLineWeight);
  box(3, StrThin);
  box(4, StrAverage);
  box(5, StrThick);
  column->addStretch(1);
  // Hidden, the column takes no room in the layout, but its edits and boxes exist and keep their
  // values, so the sample text works without it.
  options->hide();
  client->addWidget(options);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 10, 0, 10);
  buttons->setSpacing(0);
  auto* cancel = new QPushButton(ToQString(StrCancel), f);
  auto* ok = new QPushButton(ToQString(StrOk), f);
  ok->setObjectName(QStringLiteral("OK"));
  cancel->setObjectName(QStringLiteral("Cancel"));
  // Enter in one of the edits accepts the dialog.
  ok->setDefault(true);
  auto* advanced = new QPushButton(ToQString(StrAdvanced + "..."), f);
  advanced->setObjectName(QStringLiteral("Advanced"));
  for (QPushButton* b : {cancel, ok, advanced}) b->setMinimumWidth(75);
  buttons->addSpacing(6);
  buttons->addWidget(cancel);
  buttons->addSpacing(16);
  buttons->addWidget(ok);
  buttons->addStretch(1);
  buttons->addWidget(advanced);
  buttons->addSpacing(10);
  advanced->setVisible(showAdvanced_);
  outer->addLayout(buttons);

  // The filter edit got its text before its signal was connected, so the manager is told here,
  // ahead of the first count.
  manager_.SetFilter(FilterNameStr);
  // The index is a position among the visible families, so it is valid only for the manager's
  // current filter. Asking for a record also classifies it the first time.
  list->SetOnData([this, sample](int index, std::string& fontName, std::string& text, std::string& subTitle) {
    fontName = manager_.GetFontRec(index).Name;
    text = ReplaceAll(sample->text().toStdString(), "%name%", fontName);
    subTitle = fontName;
  });
  list->SetCount(manager_.StyleFontCountVisible());
  QObject::connect(list, &TFontListBox::OnSelectFont, name, [f, name](const QString& font) {
    // Typing in the edit while browsing would otherwise be overwritten.
    if (f->focusWidget() != name) name->setText(font);
  });
  for (QCheckBox* b : boxes) {
    // boxes is captured by value: the array is local to BuildForm, while the check boxes it points
    // to live as long as the form.
    QObject::connect(b, &QCheckBox::clicked, list, [this, list, boxes] {
      bool on[8];
      for (int i = 0; i < 8; ++i) on[i] = boxes[i]->isChecked();
      manager_.SetShowFlags(on[0], on[1], on[2], on[3], on[4], on[5], on[6], on[7]);
      // A new choice can leave the same number of families but different ones. Going through 0
      // makes the count change even then, unless nothing passes.
      list->SetCount(0);
      list->SetCount(manager_.StyleFontCountVisible());
    });
  }
  // The set of families stays the same, so the count and selection are kept; drawing the rows
  // again fetches the new sample through OnData.
  QObject::connect(sample, &QLineEdit::textChanged, list, [list] { list->viewport()->update(); });
  QObject::connect(filter, &QLineEdit::textChanged, list, [this, list](const QString& text) {
    manager_.SetFilter(text.toStdString());
    // Runs for every edit of the text, so the selection is cleared even where the manager finds
    // its filter unchanged, as when only the case differs.
    list->SetCount(0);
    list->SetCount(manager_.StyleFontCountVisible());
  });
  QObject::connect(advanced, &QPushButton::clicked, f, [f, options, advanced] {
    // 200 is the fixed width of the options column, so the window grows by that much rather than
    // squeezing the list. The button then hides, so this happens once per form.
    f->resize(f->width() + 200, f->height());
    options->show();
    advanced->hide();
  });
  QObject::connect(ok, &QPushButton::clicked, f, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, f, &QDialog::reject);
  // finished comes for OK, Cancel and Esc alike, while the edit still exists; Execute destroys the
  // form right after exec returns.
  QObject::connect(f, &QDialog::finished, f, [this, name] { InitialFont = name->text().toStdString(); });
  // While the name edit has the focus, the OnSelectFont handler leaves its text alone, so the
  // initial name stays until the user moves on.
  name->setFocus();
  return form;
}

bool TFontSelectDialog::Execute(QWidget* parent) {
  // Held in the member so that Form() gives the window while exec runs; after the reset it gives
  // null. The edit is looked up by object name, which must match the one BuildForm sets.
  form_ = BuildForm(parent);
  form_->findChild<QLineEdit*>(QStringLiteral("FontName"))->setFocus();
  const bool ok = form_->exec() == QDialog::Accepted;
  form_.reset();
  return ok;
}

// Without a loaded table the English defaults stay. "Serif" and "Sans Serif" keep theirs in either
// case. The texts are read once, here, and BuildForm uses whatever the strings hold when it runs.
TFontSelectDialogSpr::TFontSelectDialogSpr(bool showAdvanced) : TFontSelectDialog(showAdvanced) {
  if (SprTexts.empty()) return;
  StrCaption = SprText(582);
  StrOk = SprText(188);
  StrCancel = SprText(196);
  StrFilter = SprText(90);
  StrExampleText = SprText(579);
  StrAdvanced = SprText(27);
  StrCharacterWidth = SprText(592);
  StrFixedWidth = SprText(593);
  StrVariableWidth = SprText(594);
  StrLineWeight = SprText(595);
  StrThin = SprText(629);
  StrAverage = SprText(369);
  StrThick = SprText(628);
  StrType = SprText(236);
  StrOthers = SprText(650);
  StrFilterDesMultiCommaSemicolon = SprText(92);
}

}  // namespace qb
