// The program's style: the desktop's (or the one given with -style), with
// the overflow arrows of menu and tool bars read when first drawn.
// QMenuBar asks for its arrow in its constructor, and reading that picture
// asks every image plugin whether it reads it, which loads all of them
// (and libjpeg) during the start; the arrow shows only when the menus do
// not fit. Menu items are drawn in the reading direction of their menu,
// those of a combo box's popup list in the box's; a progress bar's text
// shows when the bar fills from the right.
#pragma once

#include <QProxyStyle>

namespace qb {

class TProgramStyle : public QProxyStyle {
 public:
  // key: a style's name for QStyleFactory; empty for the one given with
  // -style, else the desktop's.
  explicit TProgramStyle(const QString& key = QString());
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;

 private:
  bool DrawReversedBarLabel(const QStyleOption* option, QPainter* painter) const;
};

}  // namespace qb
