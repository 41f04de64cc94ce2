/*
 * Builds and runs small dialogs for messages, text or list input, and yes/no questions. The Make
 * functions return a finished dialog that is not yet shown, its children carrying fixed object
 * names; the other functions run it with exec() and find the input or the clicked button by those
 * names. Renaming a child therefore breaks the reading of the answer. Input functions set the
 * result to the no-value marker first and replace it only on OK, so a cancelled dialog differs
 * from an empty entry.
 */
#include "controls/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <functional>
#include <memory>

#include "controls/advancedmemo.h"
#include "controls/types.h"
#include "core/qtstrings.h"

namespace qb {
namespace {

// A form whose children are placed by hand; the memo dialog re-places them
// when resized.
class RuntimeForm : public QDialog {
 public:
  // CustomizeWindowHint turns off the default title bar buttons and WindowTitleHint brings back
  // the title alone, so the form has no close button. The active window becomes the parent, which
  // may be null.
  RuntimeForm() : QDialog(QApplication::activeWindow(), Qt::Dialog | Qt::WindowStaysOnTopHint |
                                                             Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
  std::function<void(QSize)> onResize;

 protected:
  // The base class goes first because it keeps the size grip in its corner. Forms without a
  // handler leave onResize empty, and calling an empty std::function would throw.
  void resizeEvent(QResizeEvent* e) override {
    QDialog::resizeEvent(e);
    if (onResize) onResize(e->size());
  }
};

// Takes the widget's font once, when constructed; a font set on the widget later does not change
// these measurements.
struct Measure {
  explicit Measure(const QWidget& w) : fm(w.font()) {}
  int Width(std::string_view s) const { return fm.horizontalAdvance(ToQString(s)); }
  int Height() const { return fm.height(); }
  QFontMetrics fm;
};

// Width at least minWidth and every line's width + 50; the line count and
// the line height.
struct TextBlock {
  int width;
  int lines;
  int lineHeight;
};
TextBlock MeasureLines(const Measure& m, std::string_view text, int minWidth) {
  TStrArray lines;
  SplitLines(lines, text);
  TextBlock b{minWidth, static_cast<int>(lines.size()), m.Height()};
  for (const auto& line : lines) b.width = std::max(b.width, m.Width(line) + 50);
  return b;
}

// The form is the button's parent and deletes it. The name is what callers later search for, so it
// must be unique within the form.
QPushButton* AddButton(QDialog& form, std::string_view caption, const char* icon, const char* name) {
  auto* b = new QPushButton(ToQString(caption), &form);
  b->setObjectName(QLatin1String(name));
  b->setIcon(QIcon(QString::fromLatin1(":/res/%1.png").arg(QLatin1String(icon))));
  return b;
}

}  // namespace

// Everything is computed from the text before the form gets its fixed size, so no layout object is
// involved. The caller owns the returned form, and the form owns its label and button.
std::unique_ptr<QDialog> MakeMessageForm(std::string_view title, std::string_view text,
                                         std::string_view buttonCaption) {
  auto owned = std::make_unique<RuntimeForm>();
  RuntimeForm& form = *owned;
  const Measure m(form);
  const TextBlock b = MeasureLines(m, text, 330);
  form.setWindowTitle(ToQString(title));
  auto* label = new QLabel(ToQString(text), &form);
  label->setObjectName(QStringLiteral("message"));
  label->setWordWrap(true);
  // Plain text keeps a message with tags or angle brackets from being read as rich text.
  label->setTextFormat(Qt::PlainText);
  // The height counts the text's own lines, not wrapped ones; the form's width already follows the
  // widest line.
  label->setGeometry(kDialogMargin, kDialogMargin, b.width - 2 * kDialogMargin, b.lines * b.lineHeight);
  const int bw = m.Width(buttonCaption) + 40;
  const int top = b.lines * b.lineHeight + kDialogMargin + kDialogSpacing;
  QPushButton* ok = AddButton(form, buttonCaption, "icon_ok_small", "ok");
  ok->setDefault(true);
  ok->setGeometry(b.width - kDialogMargin - bw, top, bw, kDialogButtonHeight);
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
  form.setFixedSize(b.width, top + kDialogButtonHeight + kDialogMargin);
  return owned;
}

// The temporary form lives until the end of this statement, so it outlasts exec() and is destroyed
// once closed. OK and Esc end it alike, as the result is not looked at.
void ShowMessageForm(std::string_view title, std::string_view text, std::string_view buttonCaption) {
  MakeMessageForm(title, text, buttonCaption)->exec();
}

// Works from top to bottom: measure the prompt, create the one input that kind asks for, then
// derive the button row from the input's height. Exactly one of edit, combo and memo is set, and
// the later steps test memo to tell the resizable form from the fixed ones.
std::unique_ptr<QDialog> MakeInputDialog(std::string_view title, std::string_view prompt,
                                         std::string_view okCaption, std::string_view cancelCaption,
                                         std::string_view defaultValue, const TStrArray& items,
                                         TInputDialogKind kind, bool passwordChar) {
  auto owned = std::make_unique<RuntimeForm>();
  RuntimeForm& form = *owned;
  const Measure m(form);
  TextBlock b = MeasureLines(m, prompt, 300);
  // A list item asks for 80 more than its text, a prompt line for 50. A prompt of 260 needs 310,
  // but an item of 290 widens the form to 370.
  if (kind == idkComboBox)
    for (const auto& item : items) b.width = std::max(b.width, m.Width(item) + 80);
  const int w = b.width;
  form.setWindowTitle(ToQString(title));
  auto* label = new QLabel(ToQString(prompt), &form);
  label->setObjectName(QStringLiteral("prompt"));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(kDialogMargin, kDialogMargin, w - 2 * kDialogMargin, b.lines * b.lineHeight);
  const int inputTop = b.lines * b.lineHeight + kDialogMargin + kDialogSpacing;
  const int inputWidth = w - 2 * kDialogMargin;

  QLineEdit* edit = nullptr;
  QComboBox* combo = nullptr;
  TAdvancedMemo* memo = nullptr;
  QWidget* input = nullptr;
  switch (kind) {
    case idkEdit:
      edit = new QLineEdit(ToQString(defaultValue), &form);
      edit->setObjectName(QStringLiteral("edit"));
      if (passwordChar) edit->setEchoMode(QLineEdit::Password);
      input = edit;
      break;
    case idkComboBox:
      combo = new QComboBox(&form);
      combo->setObjectName(QStringLiteral("combo"));
      for (const auto& item : items) combo->addItem(ToQString(item));
      // An empty list has index -1, which InputDialog turns into an empty string.
      combo->setCurrentIndex(items.empty() ? -1 : 0);
      input = combo;
      break;
    case idkMemo:
      memo = new TAdvancedMemo(&form);
      memo->setObjectName(QStringLiteral("memo"));
      memo->SetText(std::string(defaultValue));
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      input = memo;
      break;
  }
  const int inputHeight = memo ? 140 : input->sizeHint().height();
  input->setGeometry(kDialogMargin, inputTop, inputWidth, inputHeight);
  const int buttonTop = memo ? inputTop + inputHeight + kDialogSpacing + 2 : inputTop + inputHeight + kDialogMargin;

  // Both buttons share the width of the longer caption, so the place of OK can be worked out from
  // the same bw as that of Cancel.
  const int bw = std::max(std::max(m.Width(cancelCaption), m.Width(okCaption)) + 40, kDialogMinButtonWidth);
  // An empty cancel caption means no Cancel button. Esc still rejects the form, as in every
  // QDialog.
  const bool hasCancel = !cancelCaption.empty();
  QPushButton* ok = AddButton(form, okCaption, "icon_ok_small", "ok");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
  QPushButton* cancel = nullptr;
  if (hasCancel) {
    cancel = AddButton(form, cancelCaption, "icon_cancel_small", "cancel");
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  }
  // Placed for left to right; mirrored when the form reads right to left,
  // since the memo form places its children again on every resize.
  RuntimeForm* self = &form;
  // Captured by value, because the memo form keeps a copy in onResize after this function has
  // returned. The pointers stay good since the form owns the children as well as that copy. The
  // form goes in as a pointer: a QDialog cannot be copied.
  auto place = [=](QSize size) {
    const int cw = size.width();
    const bool rtl = self->isRightToLeft();
    auto put = [&](QWidget* w, int x, int y, int width, int height) {
      // In a form 300 wide, a button at x 200 and 80 wide is mirrored to 300 - 200 - 80 = 20.
      w->setGeometry(rtl ? cw - x - width : x, y, width, height);
    };
    // The height gained or lost against the starting size, 0 at first. If the form is dragged 50
    // taller, the buttons move down 50 and the memo grows from 140 to 190; the prompt stays.
    const int dy = size.height() - (buttonTop + kDialogButtonHeight + kDialogMargin - 2);
    const int top = buttonTop + dy;
    // With a Cancel button, OK stands 10 to its left; without one it takes the outer place itself.
    put(ok, hasCancel ? cw - kDialogMargin - bw - bw - 10 : cw - kDialogMargin - bw, top, bw, kDialogButtonHeight);
    if (cancel) put(cancel, cw - kDialogMargin - bw, top, bw, kDialogButtonHeight);
    if (memo) put(memo, kDialogMargin, inputTop, cw - 2 * kDialogMargin, inputHeight + dy);
  };
  const QSize size(w, buttonTop + kDialogButtonHeight + kDialogMargin - 2);
  if (memo) {
    form.setSizeGripEnabled(true);
    // The form can shrink below its starting height down to buttonTop; dy is then negative, and
    // the memo gives up what the buttons move up.
    form.setMinimumSize(w, buttonTop);
    form.resize(size);
    form.onResize = place;
  } else {
    form.setFixedSize(size);
  }
  // Needed for both forms: a fixed one has no resize handler, and the memo one would otherwise
  // have unplaced buttons until its first resize event.
  place(size);
  input->setFocus();
  return owned;
}

// value is overwritten before the form is built, so defaultValue and the other views must not
// point into the same string.
void InputDialog(std::string_view title, std::string_view prompt, std::string_view okCaption,
                 std::string_view cancelCaption, std::string_view defaultValue, const TStrArray& items,
                 TInputDialogKind kind, bool passwordChar, std::string& value) {
  value = kNoValueMarker;
  const auto form = MakeInputDialog(title, prompt, okCaption, cancelCaption, defaultValue, items, kind, passwordChar);
  if (form->exec() != QDialog::Accepted) return;
  if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("edit"))) {
    value = edit->text().toStdString();
  } else if (auto* combo = form->findChild<QComboBox*>(QStringLiteral("combo"))) {
    // With no item selected, OK gives an empty string, not the marker, so the caller can still
    // tell it from a cancel.
    value = combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
  } else if (auto* memo = form->findChild<TAdvancedMemo*>(QStringLiteral("memo"))) {
    value = memo->Text();
  }
}

// With a check, OK closes the form only once check returns true; until then the user goes on
// editing the same text. Esc and Cancel skip the check and leave the marker in value. As in
// InputDialog, defaultValue must not view value's own text.
void InputDialogEdit(std::string_view title, std::string_view prompt, std::string_view okCaption,
                     std::string_view cancelCaption, std::string_view defaultValue, bool passwordChar,
                     std::string& value, const std::function<bool(const std::string&)>& check) {
  if (!check) {
    InputDialog(title, prompt, okCaption, cancelCaption, defaultValue, {}, idkEdit, passwordChar, value);
    return;
  }
  value = kNoValueMarker;
  const auto form = MakeInputDialog(title, prompt, okCaption, cancelCaption, defaultValue, {}, idkEdit, passwordChar);
  auto* edit = form->findChild<QLineEdit*>(QStringLiteral("edit"));
  auto* ok = form->findChild<QPushButton*>(QStringLiteral("ok"));
  QDialog* dialog = form.get();
  // MakeInputDialog has already tied OK to accept; left connected, it would close the form
  // whatever check says.
  QObject::disconnect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  // Holding check by reference is fine here because exec() below returns before this function
  // does. Enter clicks the default button, so it goes through the check too.
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, edit, &check] {
    if (check(edit->text().toStdString())) {
      dialog->accept();
      return;
    }
    // The message that said why took the focus; the text is fixed where it is.
    dialog->activateWindow();
    edit->setFocus();
  });
  if (form->exec() == QDialog::Accepted) value = edit->text().toStdString();
}

void InputDialogComboBox(std::string_view title, std::string_view prompt, std::string_view okCaption,
                         std::string_view cancelCaption, std::string_view defaultValue, const TStrArray& items,
                         std::string& value) {
  InputDialog(title, prompt, okCaption, cancelCaption, defaultValue, items, idkComboBox, false, value);
}

void InputDialogMemo(std::string_view title, std::string_view prompt, std::string_view okCaption,
                     std::string_view cancelCaption, std::string_view defaultValue, std::string& value) {
  InputDialog(title, prompt, okCaption, cancelCaption, defaultValue, {}, idkMemo, false, value);
}

// Here the no-value marker leaves out the Cancel button, where MakeInputDialog looks for an empty
// caption.
std::unique_ptr<QDialog> MakeQuestionDialog(std::string_view title, std::string_view text,
                                            std::string_view yesCaption, std::string_view noCaption,
                                            std::string_view cancelCaption) {
  auto owned = std::make_unique<QMessageBox>(QMessageBox::Question, ToQString(title), ToQString(text), QMessageBox::NoButton,
                                             QApplication::activeWindow());
  QMessageBox& box = *owned;
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(ToQString(yesCaption), QMessageBox::YesRole);
  QPushButton* no = box.addButton(ToQString(noCaption), QMessageBox::NoRole);
  yes->setObjectName(QStringLiteral("yes"));
  no->setObjectName(QStringLiteral("no"));
  QPushButton* cancel = nullptr;
  if (!IsNoValue(cancelCaption)) {
    cancel = box.addButton(ToQString(cancelCaption), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Esc counts as a click on the escape button, so it answers Cancel when there is one and No
    // otherwise.
    box.setEscapeButton(cancel);
  } else {
    box.setEscapeButton(no);
  }
  box.setDefaultButton(yes);
  return owned;
}

int ShowQuestionDialog(std::string_view title, std::string_view text, std::string_view yesCaption,
                       std::string_view noCaption, std::string_view cancelCaption) {
  const auto form = MakeQuestionDialog(title, text, yesCaption, noCaption, cancelCaption);
  // The cast relies on MakeQuestionDialog creating a QMessageBox behind the QDialog pointer; the
  // two must change together.
  auto& box = static_cast<QMessageBox&>(*form);
  box.exec();
  // The button is told by its object name, not its caption, which the caller chooses. No clicked
  // button counts as Cancel.
  const QAbstractButton* clicked = box.clickedButton();
  if (clicked && clicked->objectName() == QLatin1String("yes")) return kAnswerYes;
  if (clicked && clicked->objectName() == QLatin1String("no")) return kAnswerNo;
  return kAnswerCancel;
}

// Without a Cancel button, Esc clicks No and gives false.
bool ShowYesNoDialog(std::string_view title, std::string_view text, std::string_view yesCaption,
                     std::string_view noCaption, bool) {
  return ShowQuestionDialog(title, text, yesCaption, noCaption, kNoValueMarker) == kAnswerYes;
}

int ShowYesNoCancelDialog(std::string_view title, std::string_view text, std::string_view yesCaption,
                          std::string_view noCaption, std::string_view cancelCaption, bool) {
  return ShowQuestionDialog(title, text, yesCaption, noCaption, cancelCaption);
}

// The limit is compared with the size in bytes, quotes not counted: at 400, a text of 399 goes
// quoted into a message and one of 400 unquoted into a scrolling memo.
void ShowStringDialog(std::string_view title, std::string_view text, std::size_t limit) {
  if (text.size() < limit) {
    // Appended, not "\"" + std::string(text): GCC 12 at -O3 takes that
    // insert for an overlapping copy (-Wrestrict) and fails the Release build.
    std::string quoted = "\"";
    quoted.append(text).push_back('"');
    ShowMessageForm(title, quoted, "OK");
    return;
  }
  // The memo can be edited, but what comes back is dropped. The empty cancel caption leaves OK as
  // its only button.
  std::string ignored;
  InputDialogMemo(title, "", "", "", text, ignored);
}

void ShowString(std::string_view text) { ShowStringDialog("String", text, 400); }

}  // namespace qb
