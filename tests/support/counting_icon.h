// An icon that counts how often a window asks for its sizes: each time,
// every size goes to the X server.
#pragma once

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace qb::test {

class CountingIconEngine : public QIconEngine {
 public:
  explicit CountingIconEngine(int& asked) : asked_(asked) {}
  void paint(QPainter* p, const QRect& r, QIcon::Mode, QIcon::State) override { p->fillRect(r, Qt::red); }
  QIconEngine* clone() const override { return new CountingIconEngine(asked_); }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    ++asked_;
    return {QSize(16, 16), QSize(256, 256)};
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    QPixmap p(size);
    p.fill(Qt::red);
    return p;
  }

 private:
  int& asked_;
};

// The application's icon is a counting one while this lives; the old one
// comes back at its end, also when a test stops early. Windows shown with
// it must go first.
class CountingAppIcon {
 public:
  CountingAppIcon() : before_(QGuiApplication::windowIcon()) {
    QGuiApplication::setWindowIcon(QIcon(new CountingIconEngine(asked)));
  }
  ~CountingAppIcon() { QGuiApplication::setWindowIcon(before_); }
  CountingAppIcon(const CountingAppIcon&) = delete;
  CountingAppIcon& operator=(const CountingAppIcon&) = delete;

  // How often a window asked for the icon's sizes.
  int asked = 0;

 private:
  QIcon before_;
};

}  // namespace qb::test
