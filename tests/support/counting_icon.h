// An icon that counts how often a window asks for its sizes: each time,
// every size goes to the X server.
#pragma once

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

}  // namespace qb::test
