/*
 * Implements two edits with a "..." button that share the row built by BuildRow. In the colour
 * edit, typing, the dialog and the setters all pass through SetColorAsTColor, which keeps color_,
 * the text and the background in step. The font edit keeps fontName_ equal to its text and lets a
 * replaceable chooser supply names. In both, the setters stay silent and OnChange is emitted only
 * from the handlers of user actions.
 */
#include "controls/coloredit.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "controls/fontselectdialog.h"
#include "controls/hexcolor.h"
#include "core/basic.h"
#include "core/qtstrings.h"

namespace qb {
namespace {

// Edit and "..." side by side; the layout puts the button left when mirrored.
void BuildRow(QWidget* owner, QLineEdit*& edit, QToolButton*& button) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  edit = new QLineEdit(owner);
  button = new QToolButton(owner);
  button->setText(QStringLiteral("..."));
  row->addWidget(edit, 1);
  row->addWidget(button);
  // Focus given to the compound control lands in the edit.
  owner->setFocusProxy(edit);
}

}  // namespace

TColorEdit::TColorEdit(QWidget* parent) : QWidget(parent) {
  BuildRow(this, edit_, button_);
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textEdited, this, &TColorEdit::EditChanged);
  connect(button_, &QToolButton::clicked, this, &TColorEdit::ChooseColor);
  SetColorAsTColor(clWhite);
}

void TColorEdit::SetColorAsTColor(TColor color) {
  color_ = color;
  {
    const QSignalBlocker block(edit_);
    // setText moves the cursor to the end, so its place is kept for a user who is still typing.
    const int cursor = edit_->cursorPosition();
    edit_->setText(QStringLiteral("#") + ToQString(ColorToHexColor(color)));
    edit_->setCursorPosition(cursor);
  }
  QPalette pal = edit_->palette();
  // The text colour is derived from the background so that the digits stay readable on it.
  const TColor text = GetContrastColor(color);
  pal.setColor(QPalette::Base, QColor(RedOf(color), GreenOf(color), BlueOf(color)));
  pal.setColor(QPalette::Text, QColor(RedOf(text), GreenOf(text), BlueOf(text)));
  edit_->setPalette(pal);
}

std::string TColorEdit::ColorAsHexColor() const { return ColorToHexColor(color_); }

void TColorEdit::SetColorAsHexColor(std::string_view text) {
  const std::string t = Trim(text);
  if (IsValidHexColor(t)) SetColorAsTColor(HexColorToColorDef(t, color_));
}

// The text is copied first because a valid colour rewrites the edit. Half-typed input changes
// nothing and is not reported.
void TColorEdit::EditChanged() {
  const std::string text = edit_->text().toStdString();
  SetColorAsHexColor(text);
  if (IsValidHexColor(Trim(text))) emit OnChange();
}

// Returning true swallows the key: "F" passes, "g" does not. Control combinations pass so that
// pasting works, as do keys without printable text, such as the arrows.
bool TColorEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    if (key->modifiers() & Qt::ControlModifier) return false;
    if (key->key() == Qt::Key_Backspace || t.isEmpty() || t[0] < QChar(' ')) return false;
    const bool hex = t.size() == 1 && ((t[0] >= '0' && t[0] <= '9') || (t[0] >= 'a' && t[0] <= 'f') ||
                                       (t[0] >= 'A' && t[0] <= 'F'));
    return !hex;
  }
  return QWidget::eventFilter(watched, event);
}

void TColorEdit::ChooseColor() {
  const QColor chosen =
      QColorDialog::getColor(QColor(RedOf(color_), GreenOf(color_), BlueOf(color_)), this);
  // A cancelled dialog returns an invalid colour.
  if (!chosen.isValid()) return;
  SetColorAsTColor(RGBToColor(chosen.red(), chosen.green(), chosen.blue()));
  emit OnChange();
}

TFontNameEditSpr::TFontNameEditSpr(QWidget* parent) : QWidget(parent) {
  BuildRow(this, edit_, button_);
  resize(100, sizeHint().height());
  chooser_ = [](QWidget* owner, std::string& name) {
    TFontSelectDialogSpr dialog(true);
    // InitialFont carries the name in and, after confirmation, the chosen one out.
    dialog.InitialFont = name;
    dialog.BiDiMode = owner->layoutDirection();
    if (!dialog.Execute(owner)) return false;
    name = dialog.InitialFont;
    return true;
  };
  // textEdited fires for user edits only, so SetFontName does not come through here.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    fontName_ = text.toStdString();
    edit_->setToolTip(text);
    emit OnChange();
  });
  connect(button_, &QToolButton::clicked, this, &TFontNameEditSpr::Choose);
}

void TFontNameEditSpr::SetFontName(std::string_view name) {
  if (name == fontName_) return;
  fontName_ = name;
  edit_->setText(ToQString(name));
  edit_->setToolTip(ToQString(name));
}

void TFontNameEditSpr::Choose() {
  // The chooser works on a copy, so cancelling leaves fontName_ alone. An empty chooser turns the
  // button into a no-op.
  std::string name = fontName_;
  if (!chooser_ || !chooser_(this, name)) return;
  if (name != fontName_) {
    SetFontName(name);
    emit OnChange();
  }
}

}  // namespace qb
