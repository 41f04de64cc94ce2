// The journey's eyes: a picture of the whole X display, and where a caption
// is on it, so that the driver can click where no key reaches a control.
//   journey_grab shot OUT.png
//   journey_grab find TEXT [bold] [@X0,Y0,X1,Y1] [SHOT.png]  prints "x y"
//     (centre, screen coordinates) of every place the caption is drawn in
//     the rectangle, top to bottom; exit 1 when there is none
//   journey_grab close WINDOW  sends WM_DELETE_WINDOW, the message a window
//     manager sends when the close button of the window's frame is clicked
//     (Xvfb runs no window manager)
// The caption is drawn with the application font, as the program draws its
// labels, and compared as ink and background (anti-aliasing and the
// background colour differ between controls).
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Ink {
  std::vector<QPoint> core;   // dark in the drawn caption
  std::vector<QPoint> clear;  // untouched by the caption
  std::vector<QPoint> probe;  // a few core pixels tried first
  std::vector<QPoint> ground;  // a few clear pixels: the background's brightness
  int width = 0, height = 0;
};

Ink CaptionInk(const QString& text, bool bold) {
  QFont font = QApplication::font();
  font.setBold(bold);
  const QFontMetrics fm(font);
  QImage img(fm.horizontalAdvance(text) + 8, fm.height() + 8, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(4, 4 + fm.ascent(), text);
  }
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 250) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  Ink ink;
  if (x1 < 0) return ink;
  ink.width = x1 - x0 + 1;
  ink.height = y1 - y0 + 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const int g = qGray(img.pixel(x, y));
      if (g < 90) ink.core.push_back({x - x0, y - y0});
      else if (g > 245) ink.clear.push_back({x - x0, y - y0});
    }
  const std::size_t step = std::max<std::size_t>(1, ink.core.size() / 12);
  for (std::size_t i = 0; i < ink.core.size(); i += step) ink.probe.push_back(ink.core[i]);
  const std::size_t clearStep = std::max<std::size_t>(1, ink.clear.size() / 16);
  for (std::size_t i = 0; i < ink.clear.size(); i += clearStep) ink.ground.push_back(ink.clear[i]);
  return ink;
}

// Dark where the caption is dark, light where it is not, with a few
// pixels of slack for a different sub-pixel start.
bool MatchesAt(const std::vector<int>& gray, int w, const Ink& ink, int x, int y) {
  const auto at = [&](const QPoint& p) { return gray[(y + p.y()) * w + x + p.x()]; };
  for (const QPoint& p : ink.probe)
    if (at(p) > 200) return false;
  int light = 0;
  for (const QPoint& p : ink.ground) light = std::max(light, at(p));
  if (light < 140) return false;
  const int slackCore = static_cast<int>(ink.core.size()) / 8;
  const int slackClear = static_cast<int>(ink.clear.size()) / 12;
  int bad = 0;
  for (const QPoint& p : ink.core)
    if (at(p) > light - 70 && ++bad > slackCore) return false;
  bad = 0;
  for (const QPoint& p : ink.clear)
    if (at(p) < light - 60 && ++bad > slackClear) return false;
  return true;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

int SendClose(xcb_window_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 2;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = Atom(c, "WM_PROTOCOLS");
  ev.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  ev.data.data32[1] = XCB_CURRENT_TIME;
  // A round trip before the disconnect: a request still queued when the
  // connection closes may never be carried out, and the close then
  // looks like a program that ignores its close button.
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev)));
  const int result = error ? 3 : 0;
  std::free(error);
  xcb_disconnect(c);
  return result;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 3 && std::strcmp(argv[1], "close") == 0)
    return SendClose(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)));
  QApplication app(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "shot") == 0) {
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    return shot.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 2;
  }
  if (argc >= 3 && std::strcmp(argv[1], "find") == 0) {
    const QString text = QString::fromUtf8(argv[2]);
    bool bold = false;
    QImage screen;
    QRect area;
    for (int i = 3; i < argc; ++i) {
      int x0, y0, x1, y1;
      if (std::strcmp(argv[i], "bold") == 0) bold = true;
      else if (std::sscanf(argv[i], "@%d,%d,%d,%d", &x0, &y0, &x1, &y1) == 4) area = QRect(QPoint(x0, y0), QPoint(x1, y1));
      else screen.load(QString::fromLocal8Bit(argv[i]));
    }
    if (screen.isNull()) screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // Only the rectangle is searched: a fraction of the screen is a
    // fraction of the time.
    QPoint origin;
    if (area.isValid()) {
      area = area.intersected(screen.rect());
      screen = screen.copy(area);
      origin = area.topLeft();
    }
    const Ink ink = CaptionInk(text, bold);
    if (ink.core.empty()) return 2;
    const int w = screen.width(), h = screen.height();
    std::vector<int> gray(static_cast<size_t>(w) * h);
    screen = screen.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
      for (int x = 0; x < w; ++x) gray[y * w + x] = qGray(line[x]);
    }
    std::vector<QPoint> hits;  // one per drawn caption, not one per pixel of slack
    for (int y = 0; y + ink.height <= h; ++y)
      for (int x = 0; x + ink.width <= w; ++x)
        if (MatchesAt(gray, w, ink, x, y)) {
          const QPoint c(x + ink.width / 2, y + ink.height / 2);
          bool near = false;
          for (const QPoint& o : hits)
            if (std::abs(o.x() - c.x()) <= 3 && std::abs(o.y() - c.y()) <= 3) near = true;
          if (!near) hits.push_back(c);
        }
    for (const QPoint& c : hits) std::printf("%d %d\n", c.x() + origin.x(), c.y() + origin.y());
    return hits.empty() ? 1 : 0;
  }
  std::fprintf(stderr, "usage: journey_grab shot OUT.png | find TEXT [bold] [SHOT.png]\n");
  return 2;
}
