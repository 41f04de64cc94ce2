// The program object's tray icon: a QSystemTrayIcon with a menu of the
// open item "tray_open", a separator and the exit item "tray_exit"; a
// double click or the open item restores the window, the exit item closes
// it for good. Nothing is made on a desktop without a tray.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "framework/orl_prog_obj.h"

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace qb {

class TProgObjTrayIcon : public QObject, public TProgObjTrayPort {
  Q_OBJECT
 public:
  // window: whose icon the tray shows when the application has none.
  TProgObjTrayIcon(TOrlProgObj* prog, QWidget* window);
  ~TProgObjTrayIcon() override;

  // Tests inject the answer; empty means QSystemTrayIcon's.
  std::function<bool()> TrayAvailableOverride;

  bool Create() override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  void SetTexts(const std::string& open, const std::string& exit,
                const std::string& hint) override;

  QSystemTrayIcon* Icon() const { return icon_; }
  QMenu* Menu() const { return menu_.get(); }

 private:
  QPointer<TOrlProgObj> prog_;
  QPointer<QWidget> window_;
  QSystemTrayIcon* icon_ = nullptr;
  std::unique_ptr<QMenu> menu_;  // a QMenu has no QObject parent here
};

}  // namespace qb
