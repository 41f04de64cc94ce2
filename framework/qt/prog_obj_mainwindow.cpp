/*
 * Joins a program object to a real window in both directions. The constructor registers this
 * object as the program's form and fills its hooks, so the program reaches the title, geometry,
 * menus and message boxes through here, while the event filter carries the window's close, state
 * and show events back. The window is held by a guarded pointer, and methods that act on it do
 * nothing or return a default once it is gone. Menus and entries are looked up by object name in
 * Qt's own object tree, so the names set on creation are what later calls depend on.
 */
#include "framework/qt/prog_obj_mainwindow.h"
#include "core/qtstrings.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "framework/qt/info_dialog.h"
#include "framework/qt/prog_obj_tray.h"
#include "framework/qt/qt_translations.h"
#include "framework/qt/settings_container_panel.h"
#include "framework/qt/settings_widget_bridge.h"
#include "framework/qt/settings_window.h"
#include "framework/settings_object.h"
#include "framework/qt/packed_picture.h"
#include "framework/qt/splash_screen.h"
#include "texts/qt/flip_control.h"

namespace qb {

namespace {

TWindowRect ToRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

// Only notes the path. A missing file is not noticed here: IsNull() stays false until Picture()
// has tried to read it.
TLazyPicture TLazyPicture::FromFile(const QString& path) {
  TLazyPicture p;
  p.path_ = path;
  return p;
}

const QPixmap& TLazyPicture::Picture() {
  if (!path_.isEmpty()) {
    // The suffix, compared case-sensitively, picks the reader: the packed layout for ".argb", Qt's
    // image loader for other files.
    picture_ = path_.endsWith(QLatin1String(".argb")) ? QPixmap::fromImage(ReadPackedPicture(path_))
                                                      : QPixmap(path_);
    // A filled path_ means "not read yet". It is cleared after a failed read too, so the file is
    // tried once and IsNull() then reports the null pixmap.
    path_.clear();
  }
  return picture_;
}

TProgObjMainWindow::TProgObjMainWindow(TOrlProgObj* prog, QWidget* window)
    : QObject(prog),
      prog_(prog),
      window_(window),
      infoDialog_(new TInfoDialogObj(this)),
      tray_(new TProgObjTrayIcon(prog, window)) {
  // Without a window no form is registered and no events are watched, but the dialogs and hooks
  // below are still set up.
  if (window_) {
    prog_->SetForm(this);
    window_->installEventFilter(this);
  }
  prog_->SetInfoDialog(infoDialog_);
  prog_->SetTray(tray_);
  prog_->SettingsObj().BuildContainerControls = [](TSettingsContainerSprModel& model) {
    // The panel is the model's view; a model without a panel has nothing to build.
    if (auto* panel = dynamic_cast<TSettingsContainer*>(model.View())) panel->BuildControls();
  };
  infoDialog_->OnFetchHeaderImage = [this](std::int32_t language) {
    // The pick needs only IsNull(), which reads no file, so just the chosen picture is loaded: 2
    // is the DE one, 1 the EN one, other results give none.
    switch (PickLanguagePicture(language, !ImgHeaderEN.IsNull(), !ImgHeaderDE.IsNull())) {
      case 2: return ImgHeaderDE.Picture();
      case 1: return ImgHeaderEN.Picture();
      default: return QPixmap();
    }
  };
  prog_->ShowSplashHook = [this](std::int32_t language, std::int32_t durationMs) {
    switch (PickLanguagePicture(language, !ImgSplashScreenEN.IsNull(), !ImgSplashScreenDE.IsNull())) {
      case 2: ShowSplashScreen(ImgSplashScreenDE.Picture(), durationMs); break;
      case 1: ShowSplashScreen(ImgSplashScreenEN.Picture(), durationMs); break;
      default: break;
    }
  };
  prog_->ShowSettingsDialogHook = [this](std::int32_t page) {
    ShowSettingsDialog(prog_->SettingsObj(), page, window_);
  };
  prog_->SettingsLanguageHook = [this](std::int32_t language) {
    // Qt's own texts (file, print and message dialogs) follow too.
    UseQtTexts(language);
    SetSettingsLanguage(prog_->SettingsObj(), language);
  };
  prog_->ShowWarningHook = [this](const std::string& title, const std::string& text) {
    QMessageBox::warning(window_, ToQString(title), ToQString(text));
  };
  // Saved, loaded, deleted, refused and failed: every outcome of the
  // settings files reaches the user, over the settings window when it is open.
  prog_->SettingsObj().OnMessage = [this](const TSettingsMessage& message) {
    QWidget* parent = prog_ ? SettingsWindowOf(prog_->SettingsObj()) : nullptr;
    ShowSettingsMessage(parent ? parent : window_.data(), message);
  };
}

// The form and the dialog are withdrawn only if they are still this binding's, so a replacement
// stays registered. When the program object is itself being destroyed, prog_ is already null and
// only the event filter is left to remove.
TProgObjMainWindow::~TProgObjMainWindow() {
  if (prog_ && prog_->Form() == this) prog_->SetForm(nullptr);
  if (prog_ && prog_->InfoDialog() == infoDialog_) prog_->SetInfoDialog(nullptr);
  if (prog_) prog_->SettingsObj().OnMessage = nullptr;
  if (window_) window_->removeEventFilter(this);
}

bool TProgObjMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && prog_) {
    if (event->type() == QEvent::Close) {
      // A refused close needs both steps: ignore() makes the window's close() report failure, and
      // returning true keeps the window's own handler from accepting the event again.
      if (!prog_->FormCloseQuery()) {
        event->ignore();
        return true;
      }
    } else if (event->type() == QEvent::WindowStateChange) {
      // Hiding from inside the state change confuses some window managers.
      QTimer::singleShot(0, this, [this] {
        // The timer has this binding as its context, so the call is dropped if the binding dies
        // before the event loop gets to it.
        if (prog_) prog_->OwnerWindowStateChange();
      });
    } else if (event->type() == QEvent::Show) {
      // Stored splitter positions need the final sizes, which the layouts
      // know only after the show has been processed.
      QTimer::singleShot(0, this, [this] {
        if (prog_) prog_->FormShow();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

void TProgObjMainWindow::SetCaption(const std::string& title) {
  if (window_) window_->setWindowTitle(ToQString(title));
}

// Passes may nest, and only the outermost pair switches painting. After Begin, Begin, End the
// counter is 1 and the window stays frozen; the second End brings it to 0 and lets it repaint. A
// surplus End is ignored, so the counter never goes below 0.
void TProgObjMainWindow::BeginLanguagePass() {
  if (window_ && updatesOff_++ == 0) window_->setUpdatesEnabled(false);
}

void TProgObjMainWindow::EndLanguagePass() {
  if (window_ && updatesOff_ > 0 && --updatesOff_ == 0) window_->setUpdatesEnabled(true);
}

// Menus are windows of their own: the window's direction does not reach
// them by itself.
void TProgObjMainWindow::SetRightToLeft(std::int32_t language) {
  if (!window_) return;
  FlipControlForLanguage(window_, language);
  // Has to come after the flip, because it copies the direction the window has by then. Menus made
  // later take it over in MenuBarMenu().
  for (QMenu* m : window_->findChildren<QMenu*>()) m->setLayoutDirection(window_->layoutDirection());
}

TWindowState TProgObjMainWindow::WindowState() const {
  if (!window_) return TWindowState::Normal;
  const Qt::WindowStates s = window_->windowState();
  // The flags can be combined: a maximised window that is minimised carries both, so Minimized is
  // tested first. Full screen counts as Maximized.
  if (s & Qt::WindowMinimized) return TWindowState::Minimized;
  if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return TWindowState::Maximized;
  return TWindowState::Normal;
}

TWindowRect TProgObjMainWindow::Geometry() const {
  if (!window_) return {};
  // Frame position and client size: what move() and resize() take, so a
  // save and load cycle does not drift.
  return {window_->pos().x(), window_->pos().y(), window_->width(), window_->height()};
}

void TProgObjMainWindow::SetPosition(std::int32_t left, std::int32_t top) {
  if (window_) window_->move(left, top);
}

void TProgObjMainWindow::SetSize(std::int32_t width, std::int32_t height) {
  if (window_) window_->resize(width, height);
}

void TProgObjMainWindow::Maximize() {
  // Adds the flag to the present state and, unlike showMaximized(), does not show a hidden window.
  if (window_) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
}

TWindowRect TProgObjMainWindow::PrimaryScreen() const {
  if (PrimaryScreenOverride) return PrimaryScreenOverride();
  QScreen* s = QGuiApplication::primaryScreen();
  // The whole screen, including space taken by task bars; Screens() returns the available areas
  // instead.
  return s ? ToRect(s->geometry()) : TWindowRect{};
}

std::vector<TWindowRect> TProgObjMainWindow::Screens() const {
  if (ScreensOverride) return ScreensOverride();
  std::vector<TWindowRect> result;
  // The primary screen goes first whatever Qt's order, and the loop skips it so that it is not
  // listed twice. With screens A and B and B primary, the result is B, A.
  if (QScreen* p = QGuiApplication::primaryScreen()) result.push_back(ToRect(p->availableGeometry()));
  for (QScreen* s : QGuiApplication::screens())
    if (s != QGuiApplication::primaryScreen()) result.push_back(ToRect(s->availableGeometry()));
  return result;
}

std::int32_t TProgObjMainWindow::MinimumWidth() const {
  // An unset minimum is 0 in Qt and becomes 100; a window that sets 640 gives 640.
  return window_ ? std::max(window_->minimumWidth(), 100) : 100;
}

std::int32_t TProgObjMainWindow::MinimumHeight() const {
  return window_ ? std::max(window_->minimumHeight(), 50) : 50;
}

// The menus and their entries are the menu bar's children: a name is looked
// up there, not among every widget of the window (the language pass asks
// for each entry, also before the menus are built).
QObject* TProgObjMainWindow::MenuScope() const {
  // menuWidget() returns null while there is no menu bar, whereas menuBar() would create an empty
  // one just by being asked.
  if (auto* mw = qobject_cast<QMainWindow*>(window_)) return mw->menuWidget();
  return window_;
}

QMenu* TProgObjMainWindow::FindMenu(const std::string& name) const {
  QObject* scope = MenuScope();
  return scope ? scope->findChild<QMenu*>(ToQString(name)) : nullptr;
}

QAction* TProgObjMainWindow::FindAction(const std::string& name) const {
  QObject* scope = MenuScope();
  if (!scope) return nullptr;
  const QString objectName = ToQString(name);
  // A top-level menu shares its name with its menuAction(), which carries its title in the bar.
  // Returning that action lets captions be set on menus and entries alike.
  if (auto* m = scope->findChild<QMenu*>(objectName)) return m->menuAction();
  return scope->findChild<QAction*>(objectName);
}

// Finds or creates, so an entry may be added before its parent menu and a repeated name yields the
// same menu. Null if the menu is not found and the window is not a QMainWindow.
QMenu* TProgObjMainWindow::MenuBarMenu(const std::string& name) {
  if (QMenu* m = FindMenu(name)) return m;
  auto* mw = qobject_cast<QMainWindow*>(window_);
  if (!mw) return nullptr;
  // The name serves as the title until SetMenuCaption() replaces it.
  QMenu* m = mw->menuBar()->addMenu(ToQString(name));
  m->setObjectName(ToQString(name));
  m->setLayoutDirection(window_->layoutDirection());
  m->menuAction()->setObjectName(ToQString(name));
  return m;
}

bool TProgObjMainWindow::HasMenuItem(const std::string& name) const {
  return FindAction(name) != nullptr;
}

std::vector<std::string> TProgObjMainWindow::SubItemNames(const std::string& name) const {
  std::vector<std::string> names;
  if (QMenu* m = FindMenu(name))
    for (QAction* a : m->actions()) names.push_back(a->objectName().toStdString());
  return names;
}

void TProgObjMainWindow::AddMenuItem(const TProgObjMenuItem& item) {
  if (!window_) return;
  // An empty Parent means a menu in the bar itself; the item's tag, shortcut and click are not
  // used for it.
  if (item.Parent.empty()) {
    MenuBarMenu(item.Name);
    return;
  }
  QMenu* parent = MenuBarMenu(item.Parent);
  if (!parent) return;
  // A separator has no text: styles draw a separator's text as a section
  // header. Other entries get their caption from the language pass.
  auto* a = new QAction(parent);
  a->setObjectName(ToQString(item.Name));
  a->setSeparator(item.Separator);
  a->setData(item.Tag);
  if (item.ShortcutF1) {
    a->setShortcut(QKeySequence(Qt::Key_F1));
    a->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window as well ties F1 to the window, so the key does not depend on
    // the menu bar being visible.
    window_->addAction(a);
  }
  if (item.Click != TProgObjMenuClick::None) {
    // The item is a reference good for this call only, while the connection lives as long as the
    // action, so the lambda keeps its own copy.
    TProgObjMenuItem copy = item;
    connect(a, &QAction::triggered, this, [this, copy] {
      if (prog_) prog_->MenuItemClick(copy);
    });
  }
  parent->addAction(a);
}

void TProgObjMainWindow::RemoveMenuItem(const std::string& name) {
  if (QAction* a = FindAction(name)) {
    if (window_) window_->removeAction(a);
    // Deleting an action also takes it out of the menu that shows it.
    delete a;
  }
}

bool TProgObjMainWindow::SetMenuCaption(const std::string& name, const std::string& caption) {
  QAction* a = FindAction(name);
  if (!a) return false;
  // A separator keeps its empty text but still counts as found, so the result is false only for an
  // unknown name.
  if (!a->isSeparator()) a->setText(ToQString(caption));
  return true;
}

bool TProgObjMainWindow::IsVisible() const { return window_ && window_->isVisible(); }

void TProgObjMainWindow::ShowNormalAndFocus() {
  if (!window_) return;
  // showNormal() would also undo a maximised state, so it is called only for a minimised or hidden
  // window; a visible maximised one keeps its size.
  if (window_->isMinimized() || !window_->isVisible()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void TProgObjMainWindow::Hide() {
  if (window_) window_->hide();
}

void TProgObjMainWindow::Close() {
  // Sends a close event through eventFilter(), so FormCloseQuery() can refuse this close as well.
  if (window_) window_->close();
}

}  // namespace qb
