// The splash screen: a borderless picture window in the middle of the
// screen that closes itself after a given time, on a click, or when a modal
// window (a start-up message) is about to show. One at most.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace qb {

class TSplashScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashScreen(const QPixmap& picture, int durationMs);
  ~TSplashScreen() override;
  int Ticks() const { return ticks_; }
  QTimer& Timer() { return timer_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Tick();
  QTimer timer_;
  int ticks_ = 0;
};

// A 1x1 transparent icon: a window given it sends the X server nothing of
// the program's icon (every size of it, about 100 KB).
QIcon NoWindowIcon();

// Shows the splash window, creating it when there is none; a call while one
// is open only shows it again (its timer goes on). A null picture shows
// nothing.
void ShowSplashScreen(const QPixmap& picture, int durationMs);
// The open splash window, or null (also once it is closed).
TSplashScreen* CurrentSplashScreen();

}  // namespace qb
