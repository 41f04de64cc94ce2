#include "controls/fswaitview.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/qtstrings.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {

namespace {
// The text IDs may not be loaded (a test without the program's texts).
std::string TextOr(int id, const char* fallback) {
  const std::string t = id < static_cast<int>(SprTexts.size()) ? SprText(id) : std::string();
  return t.empty() ? std::string(fallback) : t;
}

// The window kept between waits, hidden; a wait takes it and gives it back.
QPointer<QDialog>& Kept() {
  static auto* kept = new QPointer<QDialog>;
  return *kept;
}

QDialog* MakeWaitDialog() {
  auto* dialog = new QDialog;
  dialog->setObjectName(QStringLiteral("fsWaitWindow"));
  dialog->setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(dialog);
  auto* text = new QLabel(dialog);
  text->setObjectName(QStringLiteral("fsWaitText"));
  text->setWordWrap(true);
  text->setTextFormat(Qt::PlainText);
  text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 48);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("fsWaitCancel"));
  layout->addWidget(buttons);
  // The box is not tied to its dialog by itself: Cancel rejects it, as Esc
  // and the window's close button do.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return dialog;
}

QLabel* TextOf(QDialog* dialog) { return dialog->findChild<QLabel*>(QStringLiteral("fsWaitText")); }

// The texts of the program's language now, which may have changed since
// the window was made.
void SetTexts(QDialog* dialog, const std::string& path) {
  dialog->setWindowTitle(QApplication::applicationDisplayName());
  std::string waiting = TextOr(kTextWaitingFor, "Waiting for <F>…");
  const std::size_t at = waiting.find("<F>");
  if (at != std::string::npos) waiting.replace(at, 3, path);
  TextOf(dialog)->setText(ToQString(waiting));
  dialog->findChild<QPushButton*>(QStringLiteral("fsWaitCancel"))->setText(ToQString(TextOr(196, "Cancel")));
}
}  // namespace

TFsWaitWindow::TFsWaitWindow() = default;

TFsWaitWindow::~TFsWaitWindow() {
  QDialog* dialog = dialog_.data();
  if (!dialog) return;
  QObject::disconnect(cancel_);
  if (Kept()) {
    delete dialog;
    return;
  }
  // Kept for the next wait, still a child of the window it showed over
  // (which may take it along).
  dialog->hide();
  Kept() = dialog;
}

QDialog* TFsWaitWindow::Window() const { return dialog_.data(); }

void TFsWaitWindow::Show(const std::string& path, std::function<void()> cancel) {
  path_ = path;
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  QObject::disconnect(cancel_);
  delete dialog_.data();
  QDialog* dialog = Kept().data();
  Kept() = nullptr;
  if (!dialog) dialog = MakeWaitDialog();
  // Made over no window, it keeps its native window when it takes one.
  if (dialog->parentWidget() != parent) dialog->setParent(parent, dialog->windowFlags());
  // Placed and sized over its window as a new one would be.
  dialog->setAttribute(Qt::WA_Moved, false);
  dialog->setAttribute(Qt::WA_Resized, false);
  dialog_ = dialog;
  SetTexts(dialog, path);
  cancel_ = QObject::connect(dialog, &QDialog::rejected, dialog, [cancel] { cancel(); });
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void TFsWaitWindow::SetSilent() {
  if (!dialog_) return;
  TextOf(dialog_.data())->setText(ToQString(path_ + ": " + TextOr(kTextNotResponding, "does not respond")));
}

void InstallFsWaitWindow() {
  SetFsWaitViewFactory([] { return std::make_unique<TFsWaitWindow>(); });
}

void PrepareFsWaitWindow() {
  if (Kept()) return;
  QDialog* dialog = MakeWaitDialog();
  SetTexts(dialog, std::string(40, 'x'));
  // The native window and the fonts its texts use, made now: drawn once
  // off screen.
  dialog->winId();
  dialog->adjustSize();
  QImage drawn(dialog->size(), QImage::Format_ARGB32_Premultiplied);
  dialog->render(&drawn);
  Kept() = dialog;
}

}  // namespace qb
