// Binds a program object to its owner window: the close, show and
// window-state hooks, the title, right to left, Qt's own texts in the
// program's language, the geometry, the menus in
// the window's menu bar, the information dialog, the splash screen, the
// warning box, the tray icon, and the building of every settings panel
// registered with RegisterSettingsContainer(&panel->Model()). The
// pictures live here (QtGui). Typical use in the main window's constructor:
//
//   SP = new TOrlProgObj(this);
//   SPWindow = new TProgObjMainWindow(SP, this);
//   ... declare, register ...
//   SP->StartProgram();
//
// and in main(): if (SP->TerminateRequested()) return 0; show the window
// only when SP->ShowMainForm().
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

#include "framework/orl_prog_obj.h"

class QMenu;
class QAction;

namespace qb {

class TInfoDialogObj;
class TProgObjTrayIcon;

// A picture given as a pixmap or as a file read when it is first asked
// for: a start shows one splash of two languages and no header until the
// information dialog opens. A file counts as present before it is read.
class TLazyPicture {
 public:
  TLazyPicture() = default;
  TLazyPicture(const QPixmap& picture) : picture_(picture) {}  // NOLINT: a pixmap is a picture
  static TLazyPicture FromFile(const QString& path);
  bool IsNull() const { return path_.isEmpty() && picture_.isNull(); }
  // The pixmap, reading the file on the first call; null when it cannot
  // be read.
  const QPixmap& Picture();

 private:
  QString path_;
  QPixmap picture_;
};

class TProgObjMainWindow : public QObject, public TProgObjForm {
  Q_OBJECT
 public:
  // window null: the owner is not a window (no title, menus or geometry);
  // splash, warning and information dialog still work. Both must outlive
  // nothing of each other: the binding is a child of the program object.
  TProgObjMainWindow(TOrlProgObj* prog, QWidget* window);
  ~TProgObjMainWindow() override;

  TLazyPicture ImgSplashScreenEN, ImgSplashScreenDE;
  TLazyPicture ImgHeaderEN, ImgHeaderDE;
  TInfoDialogObj& InfoDialog() { return *infoDialog_; }
  // Made by the program object only when a tray switch is on.
  TProgObjTrayIcon& TrayIcon() { return *tray_; }

  // Tests inject screens; empty functions mean the real ones.
  std::function<TWindowRect()> PrimaryScreenOverride;
  std::function<std::vector<TWindowRect>()> ScreensOverride;

  // TProgObjForm
  void SetCaption(const std::string& title) override;
  void BeginLanguagePass() override;
  void EndLanguagePass() override;
  void SetRightToLeft(std::int32_t language) override;
  TWindowState WindowState() const override;
  TWindowRect Geometry() const override;
  void SetPosition(std::int32_t left, std::int32_t top) override;
  void SetSize(std::int32_t width, std::int32_t height) override;
  void Maximize() override;
  TWindowRect PrimaryScreen() const override;
  std::vector<TWindowRect> Screens() const override;
  std::int32_t MinimumWidth() const override;
  std::int32_t MinimumHeight() const override;
  bool HasMenuItem(const std::string& name) const override;
  std::vector<std::string> SubItemNames(const std::string& name) const override;
  void AddMenuItem(const TProgObjMenuItem& item) override;
  void RemoveMenuItem(const std::string& name) override;
  bool SetMenuCaption(const std::string& name, const std::string& caption) override;
  bool IsVisible() const override;
  void ShowNormalAndFocus() override;
  void Hide() override;
  void Close() override;

  // The menu or the menu entry of that name in the window's menu bar, or
  // null.
  QMenu* FindMenu(const std::string& name) const;
  QAction* FindAction(const std::string& name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QObject* MenuScope() const;
  QMenu* MenuBarMenu(const std::string& name);

  // Null once the program object is being destroyed (the binding is its child).
  QPointer<TOrlProgObj> prog_;
  QPointer<QWidget> window_;
  TInfoDialogObj* infoDialog_;
  TProgObjTrayIcon* tray_;
  int updatesOff_ = 0;
};

}  // namespace qb
