#include "framework/qt/splash_screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace qb {

namespace {
QPointer<TSplashScreen> gSplash;
}

QIcon NoWindowIcon() {
  QPixmap none(1, 1);
  none.fill(Qt::transparent);
  return QIcon(none);
}

TSplashScreen::TSplashScreen(const QPixmap& picture, int durationMs)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("splashscreen");
  // No title bar or taskbar entry shows it, so the program's icon stays
  // unsent. A window is made with its window handle's icon, the
  // application's when that has none, and only a native widget has that
  // handle before it is made.
  setAttribute(Qt::WA_NativeWindow);
  setWindowIcon(NoWindowIcon());
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* image = new QLabel(this);
  image->setObjectName("splashimage");
  image->setPixmap(picture);
  image->setCursor(Qt::PointingHandCursor);
  // Clicks on the picture reach the window (mousePressEvent).
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(image);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(picture.isNull() ? QSize(300, 200) : picture.deviceIndependentSize().toSize());
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  timer_.setInterval(durationMs / 5);
  connect(&timer_, &QTimer::timeout, this, &TSplashScreen::Tick);
  timer_.start();
  // The splash stays on top and centred where a message box centres: a
  // message of the start-up would wait hidden under it.
  qApp->installEventFilter(this);
}

TSplashScreen::~TSplashScreen() = default;

void TSplashScreen::Tick() {
  if (++ticks_ >= 5) {
    timer_.stop();
    close();
  }
}

// A closed splash waits for its deferred deletion, and showing a splash
// window runs pending events: showing the closed one again would delete it
// in the middle of its own show. It stops being the current one instead.
void TSplashScreen::closeEvent(QCloseEvent* event) {
  if (gSplash == this) gSplash.clear();
  qApp->removeEventFilter(this);
  QWidget::closeEvent(event);
}

bool TSplashScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
    const auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->isModal()) {
      timer_.stop();
      close();
    }
  }
  return false;
}

void TSplashScreen::mousePressEvent(QMouseEvent*) {
  timer_.stop();
  close();
}

void ShowSplashScreen(const QPixmap& picture, int durationMs) {
  if (!gSplash) {
    if (picture.isNull()) return;
    gSplash = new TSplashScreen(picture, durationMs);
  }
  gSplash->show();
}

TSplashScreen* CurrentSplashScreen() { return gSplash; }

}  // namespace qb
