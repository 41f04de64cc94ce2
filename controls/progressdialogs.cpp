#include "controls/progressdialogs.h"

#include "core/loopwake.h"
#include "core/qtstrings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QImage>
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
  // What it was built with: the rows it has, and whether it has a bar.
  std::string shape;
  QLabel* title = nullptr;
  QProgressBar* bar = nullptr;
  QPushButton* cancel = nullptr;
  QGridLayout* rows = nullptr;
  // Per row: the caption and the value (null where the row is not shown).
  struct Row {
    QLabel *name = nullptr, *value = nullptr;
  };
  Row status, file, target, files, folder, folders;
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

// The progress objects whose work is under way (their window is on screen,
// or they turned the loop before it shows), latest last. Never freed:
// objects of static lifetime may go after it.
std::vector<TBaseProgressDialogObj*>& WorkingObjects() {
  static auto* working = new std::vector<TBaseProgressDialogObj*>;
  return *working;
}

void Forget(TBaseProgressDialogObj* p) {
  auto& working = WorkingObjects();
  working.erase(std::remove(working.begin(), working.end(), p), working.end());
}

// Windows of ended work, hidden and kept for the next work of their shape:
// a window made anew costs round trips to the X server and fonts loaded,
// which held the loop 70-100 ms on a busy machine as a search began. One
// per shape; never freed (a QApplication that ended leaves its own behind
// unused).
struct KeptWindow {
  QPointer<ProgressWindow> window;
  const QCoreApplication* app;
};
std::vector<KeptWindow>& KeptWindows() {
  static auto* kept = new std::vector<KeptWindow>;
  return *kept;
}

ProgressWindow* TakeKept(const std::string& shape) {
  for (KeptWindow& k : KeptWindows())
    if (k.window && k.app == QCoreApplication::instance() && k.window->shape == shape) {
      ProgressWindow* w = k.window.data();
      k.window.clear();
      return w;
    }
  return nullptr;
}

// False when one of its shape is kept already.
bool Keep(ProgressWindow* w) {
  auto& kept = KeptWindows();
  for (const KeptWindow& k : kept)
    if (k.window && k.app == QCoreApplication::instance() && k.window->shape == w->shape) return false;
  for (KeptWindow& k : kept)
    if (!k.window && k.app == QCoreApplication::instance()) {
      k.window = w;
      return true;
    }
  kept.push_back({w, QCoreApplication::instance()});
  return true;
}

// The rows it shows and whether it has a bar.
std::string ShapeOf(const TBaseProgressDialogObj& p) {
  std::string shape = p.FileCount() > 0 ? "bar" : "-";
  for (bool shown : {p.ShowLabelStatus, p.ShowLabelCurrentFile, p.ShowLabelTargetFile, p.ShowLabelSearchedFiles,
                     p.ShowLabelCurrentFolder, p.ShowLabelSearchedFolders})
    shape += shown ? '1' : '0';
  return shape;
}

// The window for p's shape, without texts.
ProgressWindow* MakeWindow(const TBaseProgressDialogObj& p) {
  auto* w = new ProgressWindow(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowStaysOnTopHint);
  w->shape = ShapeOf(p);
  w->setWindowModality(Qt::ApplicationModal);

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
  w->title = new QLabel;
  QFont tf = w->title->font();
  tf.setPointSize(12);
  w->title->setFont(tf);
  content->addWidget(w->title);
  content->addSpacing(14);
  if (p.FileCount() > 0) {
    w->bar = new QProgressBar;
    content->addWidget(w->bar);
    content->addSpacing(20);
  }

  w->rows = new QGridLayout;
  w->rows->setHorizontalSpacing(0);
  w->rows->setVerticalSpacing(5);
  w->rows->setColumnStretch(1, 1);
  content->addLayout(w->rows);
  auto addRow = [w](ProgressWindow::Row& row, bool path) {
    const int at = w->rows->rowCount();
    row.name = new ValueLabel;
    row.value = new ValueLabel;
    row.value->setTextFormat(Qt::PlainText);
    // Path rows follow the window's width instead of growing it.
    if (path) row.value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    w->rows->addWidget(row.name, at, 0, Qt::AlignTop);
    w->rows->addWidget(row.value, at, 1);
  };
  if (p.ShowLabelStatus) addRow(w->status, false);
  if (p.ShowLabelCurrentFile) addRow(w->file, true);
  if (p.ShowLabelTargetFile) addRow(w->target, true);
  if (p.ShowLabelSearchedFiles) addRow(w->files, false);
  if (p.ShowLabelCurrentFolder) addRow(w->folder, true);
  if (p.ShowLabelSearchedFolders) addRow(w->folders, false);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 15, 0, 0);
  w->cancel = new QPushButton;
  w->cancel->setMinimumWidth(80);
  w->cancel->setAutoDefault(false);
  buttons->addWidget(w->cancel);
  buttons->addStretch(1);
  content->addLayout(buttons);
  return w;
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
  auto* w = static_cast<ProgressWindow*>(window_.data());
  if (!w) return;
  w->onCancel = nullptr;
  if (!Keep(w)) delete w;
}

void TBaseProgressDialogObj::PrepareWindow() {
  if (!window_) Build();
  // The native window and the fonts its texts use, made now: drawn once
  // off screen.
  window_->winId();
  QImage drawn(window_->size(), QImage::Format_ARGB32_Premultiplied);
  window_->render(&drawn);
}

void TBaseProgressDialogObj::ShowDialog() {
  if (!window_) Build();
  window_->show();
  window_->raise();
  // Asked for here, not left to the platform or the window manager: keys
  // typed meanwhile would go to the main window, which the window blocks.
  window_->activateWindow();
  Forget(this);
  WorkingObjects().push_back(this);
}

bool TBaseProgressDialogObj::CancelWorkUnderWay() {
  auto& working = WorkingObjects();
  if (working.empty()) return false;
  working.back()->Canceled = true;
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

void TBaseProgressDialogObj::Build() {
  auto* w = TakeKept(ShapeOf(*this));
  if (!w) w = MakeWindow(*this);
  w->onCancel = [this] { Canceled = true; };
  window_ = w;
  bar_ = w->bar;
  if (bar_) {
    bar_->setRange(0, fileCount_);
    bar_->setValue(0);
  }
  cancel_ = w->cancel;
  connect(cancel_, &QPushButton::clicked, this, [this] { Canceled = true; });
  status_ = w->status.value;
  file_ = w->file.value;
  target_ = w->target.value;
  files_ = w->files.value;
  folder_ = w->folder.value;
  folders_ = w->folders.value;
  // A kept window still shows the last work's values until the first
  // refresh.
  for (QLabel* value : {status_, file_, target_, files_, folder_, folders_})
    if (value) {
      value->clear();
      value->setToolTip(QString());
    }

  w->setWindowTitle(ToQString(StrCaption));
  w->title->setText(ToQString(StrCaption));
  cancel_->setText(ToQString(StrCancel));
  const std::string& fileCaption = ShowLabelTargetFile ? StrSourceFile : StrCurrentFile;
  const FontMeasurer m(w->font());
  int captionWidth = 0;
  const std::pair<ProgressWindow::Row*, const std::string*> captions[] = {
      {&w->status, &StrStatus},         {&w->file, &fileCaption},   {&w->target, &StrTargetFile},
      {&w->files, &StrSearchedFiles}, {&w->folder, &StrCurrentFolder}, {&w->folders, &StrSearchedFolders}};
  for (const auto& [row, text] : captions)
    if (row->name) captionWidth = std::max(captionWidth, m.TextWidth(*text));
  captionWidth += 20;
  for (const auto& [row, text] : captions)
    if (row->name) {
      row->name->setText(ToQString(*text));
      row->name->setMinimumWidth(captionWidth);
    }
  // At its natural height and at least 700 wide; the path rows take what
  // the width leaves them.
  w->setMinimumSize(0, 0);
  w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  w->layout()->activate();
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
  Refresh(flags, now, 0);
}

void TBaseProgressDialogObj::SleepGUI(std::int32_t mostMs, QEventLoop::ProcessEventsFlags flags) {
  Refresh(flags, Clock(), mostMs);
}

void TBaseProgressDialogObj::Refresh(QEventLoop::ProcessEventsFlags flags, std::int64_t now, std::int32_t sleepMs) {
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
  // Work turning the loop before its window shows (an adding's first half
  // second) is under way too: an Esc that reaches the main window then
  // cancels it rather than ending the program.
  if (auto& working = WorkingObjects(); std::find(working.begin(), working.end(), this) == working.end())
    working.push_back(this);
  if (sleepMs > 0)
    SleepInLoop(flags.toInt(), std::chrono::milliseconds(sleepMs));
  else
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
