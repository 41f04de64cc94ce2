/*
 * Passes tray clicks to the program object and the program's visibility and text changes to the
 * tray. The constructor only stores its pointers; Create() makes the icon and its menu together,
 * and until it has succeeded the other calls do nothing or answer false.
 */
#include "framework/qt/prog_obj_tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace qb {

TProgObjTrayIcon::TProgObjTrayIcon(TOrlProgObj* prog, QWidget* window)
    : QObject(prog), prog_(prog), window_(window) {}

TProgObjTrayIcon::~TProgObjTrayIcon() {
  if (prog_ && prog_->Tray() == this) prog_->SetTray(nullptr);
  // Left to QObject, the icon would be deleted as a child only after the member menu_ was gone.
  delete icon_;  // before the menu it shows
}

bool TProgObjTrayIcon::Create() {
  if (icon_) return true;
  const bool available =
      TrayAvailableOverride ? TrayAvailableOverride() : QSystemTrayIcon::isSystemTrayAvailable();
  // Nothing has been made yet, so a later call can try again.
  if (!available) return false;
  // The first icon that is not null wins: the application's, the window's, then a standard one of
  // the style.
  QIcon picture = QApplication::windowIcon();
  if (picture.isNull() && window_) picture = window_->windowIcon();
  if (picture.isNull()) picture = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
  icon_ = new QSystemTrayIcon(picture, this);
  menu_ = std::make_unique<QMenu>();
  QAction* open = menu_->addAction(QStringLiteral("Open"));
  open->setObjectName(QStringLiteral("tray_open"));
  menu_->addSeparator()->setObjectName(QStringLiteral("tray_divider"));
  QAction* exit = menu_->addAction(QStringLiteral("Exit"));
  exit->setObjectName(QStringLiteral("tray_exit"));
  connect(open, &QAction::triggered, this, [this] {
    if (prog_) prog_->TrayRestore();
  });
  connect(exit, &QAction::triggered, this, [this] {
    if (prog_) prog_->TrayExit();
  });
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    // Other activations, such as a single click, are ignored here.
    if (r == QSystemTrayIcon::DoubleClick && prog_) prog_->TrayRestore();
  });
  icon_->setContextMenu(menu_.get());
  return true;
}

void TProgObjTrayIcon::SetVisible(bool visible) {
  if (icon_) icon_->setVisible(visible);
}

bool TProgObjTrayIcon::IsVisible() const { return icon_ && icon_->isVisible(); }

void TProgObjTrayIcon::SetTexts(const std::string& open, const std::string& exit,
                                const std::string& hint) {
  // Create() makes menu_ and icon_ together, so this test covers icon_ below too.
  if (!menu_) return;
  if (auto* a = menu_->findChild<QAction*>(QStringLiteral("tray_open")))
    a->setText(QString::fromStdString(open));
  if (auto* a = menu_->findChild<QAction*>(QStringLiteral("tray_exit")))
    a->setText(QString::fromStdString(exit));
  icon_->setToolTip(QString::fromStdString(hint));
}

}  // namespace qb
