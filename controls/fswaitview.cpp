#include "controls/fswaitview.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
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
}  // namespace

TFsWaitWindow::TFsWaitWindow() = default;
TFsWaitWindow::~TFsWaitWindow() { delete dialog_.data(); }

QDialog* TFsWaitWindow::Window() const { return dialog_.data(); }

void TFsWaitWindow::Show(const std::string& path, std::function<void()> cancel) {
  path_ = path;
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  delete dialog_.data();
  dialog_ = new QDialog(parent);
  dialog_->setObjectName(QStringLiteral("fsWaitWindow"));
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setWindowTitle(QApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(dialog_.data());
  text_ = new QLabel(dialog_.data());
  text_->setObjectName(QStringLiteral("fsWaitText"));
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  std::string waiting = TextOr(kTextWaitingFor, "Waiting for <F>…");
  const std::size_t at = waiting.find("<F>");
  if (at != std::string::npos) waiting.replace(at, 3, path);
  text_->setText(ToQString(waiting));
  text_->setMinimumWidth(text_->fontMetrics().averageCharWidth() * 48);
  layout->addWidget(text_);
  auto* buttons = new QDialogButtonBox(dialog_.data());
  QPushButton* cancelButton = buttons->addButton(ToQString(TextOr(196, "Cancel")), QDialogButtonBox::RejectRole);
  cancelButton->setObjectName(QStringLiteral("fsWaitCancel"));
  layout->addWidget(buttons);
  // The box is not tied to its dialog by itself: Cancel rejects it, as Esc
  // and the window's close button do.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_.data(), &QDialog::reject);
  QObject::connect(dialog_.data(), &QDialog::rejected, dialog_.data(), [cancel] { cancel(); });
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

void TFsWaitWindow::SetSilent() {
  if (!text_) return;
  text_->setText(ToQString(path_ + ": " + TextOr(kTextNotResponding, "does not respond")));
}

void InstallFsWaitWindow() {
  SetFsWaitViewFactory([] { return std::make_unique<TFsWaitWindow>(); });
}

}  // namespace qb
