#include "controls/progressdialogs.h"
#include "core/qtstrings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "controls/fontmeasurer.h"
#include "controls/textfit.h"

namespace qb {
namespace {

// Neither Escape nor the window manager closes it: the caller's work is
// still running. Escape means Cancel.
class ProgressWindow : public QDialog {
 public:
  std::function<void()> onCancel;
  using QDialog::QDialog;

 protected:
  void reject() override {
    if (onCancel) onCancel();
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (onCancel) onCancel();
  }
};

// Captions and values stand together in either reading direction, whatever
// the direction of the text itself (paths and numbers read left to right).
class ValueLabel : public QLabel {
 public:
  ValueLabel() { Align(); }

 protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::LayoutDirectionChange) Align();
    QLabel::changeEvent(e);
  }

 private:
  void Align() {
    setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                 (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
  }
};

// The progress objects whose window is on screen, latest last. Never freed:
// objects of static lifetime may go after it.
std::vector<TBaseProgressDialogObj*>& ShownObjects() {
  static auto* shown = new std::vector<TBaseProgressDialogObj*>;
  return *shown;
}

void Forget(TBaseProgressDialogObj* p) {
  auto& shown = ShownObjects();
  shown.erase(std::remove(shown.begin(), shown.end(), p), shown.end());
}

}  // namespace

TBaseProgressDialogObj::TBaseProgressDialogObj(QObject* owner, std::int32_t fileCount)
    : QObject(owner), fileCount_(fileCount) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  Clock = [timer] { return timer->elapsed(); };
}

// The caller's work usually goes on after the window closes (the end of an
// adding sorts and counts a long list): what the window covered is drawn
// again now, not once that work returns to the event loop.
TBaseProgressDialogObj::~TBaseProgressDialogObj() {
  CloseDialog();
  delete window_.data();
}

void TBaseProgressDialogObj::ShowDialog() {
  if (!window_) Build();
  window_->show();
  window_->raise();
  // Asked for here, not left to the platform or the window manager: keys
  // typed meanwhile would go to the main window, which the window blocks.
  window_->activateWindow();
  Forget(this);
  ShownObjects().push_back(this);
}

bool TBaseProgressDialogObj::CancelShownWork() {
  auto& shown = ShownObjects();
  if (shown.empty()) return false;
  shown.back()->Canceled = true;
  return true;
}

void TBaseProgressDialogObj::CloseDialog() {
  if (!window_ || !window_->isVisible()) {
    Forget(this);
    return;
  }
  // Keys already typed belong to the work that just ended, not to the
  // window below (Esc there would end the program).
  QCoreApplication::processEvents();
  const QRect covered = window_->frameGeometry();
  window_->hide();
  Forget(this);
  std::vector<QPointer<QWidget>> below;  // the wait below may end some of them
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != window_ && w->isVisible() && w->frameGeometry().intersects(covered)) below.push_back(w);
  // A window manager takes its frame away only after the hide; the windows
  // below are drawn again once that has happened, not after the caller's
  // work. Input waits for the event loop. With none below (a start whose
  // window is not shown yet) there is nothing to wait for.
  if (!below.empty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
    QEventLoop wait;
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  for (const QPointer<QWidget>& w : below)
    if (w && w->isVisible()) w->repaint();
}

QLabel* TBaseProgressDialogObj::AddRow(const std::string& caption, int captionWidth, bool path) {
  const int row = rows_->rowCount();
  auto* name = new ValueLabel;
  name->setText(ToQString(caption));
  name->setMinimumWidth(captionWidth);
  auto* value = new ValueLabel;
  value->setTextFormat(Qt::PlainText);
  // Path rows follow the window's width instead of growing it.
  if (path) value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  rows_->addWidget(name, row, 0, Qt::AlignTop);
  rows_->addWidget(value, row, 1);
  return value;
}

void TBaseProgressDialogObj::Build() {
  auto* w = new ProgressWindow(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowStaysOnTopHint);
  w->onCancel = [this] { Canceled = true; };
  window_ = w;
  w->setWindowTitle(ToQString(StrCaption));
  w->setWindowModality(Qt::ApplicationModal);
  w->setMinimumWidth(700);

  auto* outer = new QHBoxLayout(w);
  outer->setContentsMargins(20, 20, 20, 20);
  outer->setSpacing(26);
  auto* icon = new QLabel;
  icon->setFixedSize(48, 48);
  const QIcon appIcon = QApplication::windowIcon();
  if (!appIcon.isNull()) icon->setPixmap(appIcon.pixmap(48, 48));
  outer->addWidget(icon, 0, Qt::AlignTop);

  auto* content = new QVBoxLayout;
  outer->addLayout(content, 1);
  auto* title = new QLabel(ToQString(StrCaption));
  QFont tf = title->font();
  tf.setPointSize(12);
  title->setFont(tf);
  content->addWidget(title);
  content->addSpacing(14);
  if (fileCount_ > 0) {
    bar_ = new QProgressBar;
    bar_->setRange(0, fileCount_);
    bar_->setValue(0);
    content->addWidget(bar_);
    content->addSpacing(20);
  }

  const std::string& fileCaption = ShowLabelTargetFile ? StrSourceFile : StrCurrentFile;
  const FontMeasurer m(w->font());
  int captionWidth = 0;
  auto widen = [&](bool shown, const std::string& s) {
    if (shown) captionWidth = std::max(captionWidth, m.TextWidth(s));
  };
  widen(ShowLabelStatus, StrStatus);
  widen(ShowLabelCurrentFile, fileCaption);
  widen(ShowLabelTargetFile, StrTargetFile);
  widen(ShowLabelSearchedFiles, StrSearchedFiles);
  widen(ShowLabelCurrentFolder, StrCurrentFolder);
  widen(ShowLabelSearchedFolders, StrSearchedFolders);
  captionWidth += 20;

  rows_ = new QGridLayout;
  rows_->setHorizontalSpacing(0);
  rows_->setVerticalSpacing(5);
  rows_->setColumnStretch(1, 1);
  content->addLayout(rows_);
  if (ShowLabelStatus) status_ = AddRow(StrStatus, captionWidth, false);
  if (ShowLabelCurrentFile) file_ = AddRow(fileCaption, captionWidth, true);
  if (ShowLabelTargetFile) target_ = AddRow(StrTargetFile, captionWidth, true);
  if (ShowLabelSearchedFiles) files_ = AddRow(StrSearchedFiles, captionWidth, false);
  if (ShowLabelCurrentFolder) folder_ = AddRow(StrCurrentFolder, captionWidth, true);
  if (ShowLabelSearchedFolders) folders_ = AddRow(StrSearchedFolders, captionWidth, false);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 15, 0, 0);
  cancel_ = new QPushButton(ToQString(StrCancel));
  cancel_->setMinimumWidth(80);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { Canceled = true; });
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  content->addLayout(buttons);
  // Built once at its natural height and at least 700 wide; the path rows
  // take what the width leaves them.
  const QSize hint = w->sizeHint();
  w->setFixedSize(std::max(700, hint.width()), hint.height());
}

void TBaseProgressDialogObj::SetPathLabel(QLabel* label, const std::string& path) {
  if (!label) return;
  const FontMeasurer m(label->font());
  label->setText(ToQString(MinimizeFileName(path, std::max(1, label->width() - 15), m)));
  label->setToolTip(ToQString(path));
}

void TBaseProgressDialogObj::SetPosition(std::int32_t n) {
  currentFileNumber_ = n;
  Changed();
}

void TBaseProgressDialogObj::RefreshGUI(QEventLoop::ProcessEventsFlags flags) {
  const std::int64_t now = Clock();
  if (drawn_ && now - lastRefreshMs_ < RefreshGUIInterval) return;
  const bool redraw = !drawn_ || now - lastRedrawMs_ >= RedrawInterval;
  drawn_ = true;
  if (redraw) {
    ++draws_;
    lastRedrawMs_ = now;
  }
  if (window_ && redraw) {
    SetPathLabel(file_, currentFile_);
    if (ShowLabelTargetFile) SetPathLabel(target_, targetFile_);
    if (bar_) bar_->setValue(std::min(currentFileNumber_, fileCount_));
    if (status_) {
      if (fileCount_ > 0) {
        status_->setText(QString::number(currentFileNumber_) + QStringLiteral(" / ") + QString::number(fileCount_));
      } else {
        status_->setText(QString::number(currentFileNumber_));
      }
    }
    if (files_) files_->setText(QString::number(searchedFiles_));
    if (folders_) folders_->setText(QString::number(searchedFolders_));
    SetPathLabel(folder_, currentFolder_);
  }
  QCoreApplication::processEvents(flags);
  lastRefreshMs_ = now;
}

void TBaseProgressDialogObj::Changed() {
  if (AutoRefreshGUIOnValueChange) RefreshGUI();
}

void TBaseProgressDialogObj::SetCurrentFile(const std::string& path) {
  currentFile_ = path;
  ++currentFileNumber_;
  Changed();
}

void TBaseProgressDialogObj::SetTargetFile(const std::string& path) {
  targetFile_ = path;
  Changed();
}

void TBaseProgressDialogObj::SetCurrentFolder(const std::string& path) {
  if (path == currentFolder_) return;
  currentFolder_ = path;
  Changed();
}

void TBaseProgressDialogObj::SetSearchedFiles(std::int64_t n) {
  if (n == searchedFiles_) return;
  searchedFiles_ = n;
  Changed();
}

void TBaseProgressDialogObj::SetSearchedFolders(std::int64_t n) {
  if (n == searchedFolders_) return;
  searchedFolders_ = n;
  Changed();
}

TFileSearchProgressObj::TFileSearchProgressObj(QObject* owner) : TBaseProgressDialogObj(owner, 0) {
  ShowLabelStatus = ShowLabelCurrentFile = ShowLabelCurrentFolder = ShowLabelSearchedFiles =
      ShowLabelSearchedFolders = true;
  ShowLabelTargetFile = false;
  StrStatus = "Found:";
  StrCurrentFile = "Last found:";
}

}  // namespace qb
