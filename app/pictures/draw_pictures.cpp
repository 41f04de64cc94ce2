// Draws the program's own pictures into a folder: the application icon as
// SVG and as PNG in the sizes the desktop asks for (16 to 256), and the
// splash screen and the information dialog's header in English and German.
// The PNGs under app/res/ are its output, committed so that the build needs
// no drawing step; draw them again after a change with
//
//   cmake --build build/debug --target draw_pictures
//   QT_QPA_PLATFORM=offscreen build/debug/app/draw_pictures app/res
//
// The icon is one list of shapes written both ways (SVG text and QPainter),
// so the two cannot drift apart. Text is set in DejaVu Sans, which
// scripts/setup installs.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

// The program's colour (the link colour of its dialogs), a darker shade
// and the paper white.
const QColor kGreen(0x4E, 0x76, 0x03);
const QColor kDark(0x2C, 0x46, 0x02);
const QColor kPaper(0xFB, 0xFA, 0xF4);
const QColor kInk(0x39, 0x3F, 0x2E);

// One shape of the icon on a 256 x 256 canvas.
struct Shape {
  enum Kind { RoundRect, Rect, Circle, Quill } kind;
  double x, y, w, h, r;  // r: corner radius (RoundRect) or radius (Circle)
  QColor fill;
  QColor gradientTo;  // valid: a top-left to bottom-right gradient
};

std::vector<Shape> IconShapes() {
  std::vector<Shape> s;
  // The tile.
  s.push_back({Shape::RoundRect, 8, 8, 240, 240, 44, kGreen, kDark});
  // The sheet with its list: a bullet and a line per row.
  s.push_back({Shape::RoundRect, 52, 36, 136, 180, 14, kPaper, {}});
  for (int row = 0; row < 5; ++row) {
    const double y = 70 + row * 28;
    s.push_back({Shape::Circle, 76, y, 0, 0, 7, kGreen, {}});
    s.push_back({Shape::Rect, 92, y - 5, row % 2 ? 60.0 : 76.0, 10, 0, kInk, {}});
  }
  // The quill across the sheet's lower right corner.
  s.push_back({Shape::Quill, 0, 0, 0, 0, 0, QColor(0xF2, 0xC1, 0x4E), QColor(0xD9, 0x8E, 0x1C)});
  return s;
}

// The feather: a leaf from the tip at the bottom left to the top right,
// and its shaft.
QPainterPath QuillPath() {
  QPainterPath p;
  p.moveTo(120, 224);
  p.cubicTo(150, 170, 190, 110, 236, 86);
  p.cubicTo(226, 132, 186, 186, 120, 224);
  p.closeSubpath();
  return p;
}

QString SvgColor(const QColor& c) { return c.name(QColor::HexRgb); }

QString IconSvg() {
  QString svg;
  QTextStream out(&svg);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 256 256\">\n";
  out << "  <title>Quillbox</title>\n";
  int gradients = 0;
  for (const Shape& s : IconShapes()) {
    QString fill = SvgColor(s.fill);
    if (s.gradientTo.isValid()) {
      const QString id = QStringLiteral("g%1").arg(gradients++);
      out << "  <defs><linearGradient id=\"" << id
          << "\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\""
          << SvgColor(s.fill) << "\"/><stop offset=\"1\" stop-color=\"" << SvgColor(s.gradientTo)
          << "\"/></linearGradient></defs>\n";
      fill = "url(#" + id + ")";
    }
    switch (s.kind) {
      case Shape::RoundRect:
        out << "  <rect x=\"" << s.x << "\" y=\"" << s.y << "\" width=\"" << s.w << "\" height=\""
            << s.h << "\" rx=\"" << s.r << "\" fill=\"" << fill << "\"/>\n";
        break;
      case Shape::Rect:
        out << "  <rect x=\"" << s.x << "\" y=\"" << s.y << "\" width=\"" << s.w << "\" height=\""
            << s.h << "\" rx=\"" << s.h / 2 << "\" fill=\"" << fill << "\"/>\n";
        break;
      case Shape::Circle:
        out << "  <circle cx=\"" << s.x << "\" cy=\"" << s.y << "\" r=\"" << s.r << "\" fill=\""
            << fill << "\"/>\n";
        break;
      case Shape::Quill:
        out << "  <path d=\"M120 224 C150 170 190 110 236 86 C226 132 186 186 120 224 Z\" fill=\""
            << fill << "\" stroke=\"" << SvgColor(kDark) << "\" stroke-width=\"4\"/>\n";
        out << "  <path d=\"M112 236 L214 112\" stroke=\"" << SvgColor(kDark)
            << "\" stroke-width=\"5\" stroke-linecap=\"round\"/>\n";
        break;
    }
  }
  out << "</svg>\n";
  return svg;
}

void PaintIcon(QPainter& p, double size) {
  p.save();
  p.scale(size / 256.0, size / 256.0);
  p.setRenderHint(QPainter::Antialiasing);
  for (const Shape& s : IconShapes()) {
    QBrush brush(s.fill);
    if (s.gradientTo.isValid()) {
      const QRectF box = s.kind == Shape::Quill ? QuillPath().boundingRect()
                                                : QRectF(s.x, s.y, s.w, s.h);
      QLinearGradient g(box.topLeft(), box.bottomRight());
      g.setColorAt(0, s.fill);
      g.setColorAt(1, s.gradientTo);
      brush = QBrush(g);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    switch (s.kind) {
      case Shape::RoundRect: p.drawRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.r, s.r); break;
      case Shape::Rect: p.drawRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.h / 2, s.h / 2); break;
      case Shape::Circle: p.drawEllipse(QPointF(s.x, s.y), s.r, s.r); break;
      case Shape::Quill:
        p.setPen(QPen(kDark, 4));
        p.drawPath(QuillPath());
        p.setPen(QPen(kDark, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(112, 236), QPointF(214, 112));
        break;
    }
  }
  p.restore();
}

QImage Icon(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  PaintIcon(p, size);
  return img;
}

QFont Font(int pixelSize, bool bold) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

struct Words {
  QString name, tagline, headerLine;
};

const Words kEnglish{QStringLiteral("Quillbox"),
                     QStringLiteral("Files and folders, listed your way"),
                     QStringLiteral("Lists of files as text, tables, pictures and print")};
const Words kGerman{QStringLiteral("Quillwerk"),
                    QStringLiteral("Dateien und Ordner, aufgelistet nach Ihrem Wunsch"),
                    QStringLiteral("Dateilisten als Text, Tabelle, Bild und Ausdruck")};

// White with the icon, the name and a line below it, on a green foot.
QImage Splash(const Words& w) {
  QImage img(480, 270, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.save();
  p.translate(36, 52);
  PaintIcon(p, 128);
  p.restore();
  p.setPen(kDark);
  p.setFont(Font(44, true));
  p.drawText(QRectF(186, 62, 280, 60), Qt::AlignLeft | Qt::AlignVCenter, w.name);
  p.setPen(kInk);
  p.setFont(Font(14, false));
  p.drawText(QRectF(188, 124, 280, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, w.tagline);
  QLinearGradient foot(0, 0, 480, 0);
  foot.setColorAt(0, kGreen);
  foot.setColorAt(1, kDark);
  p.fillRect(QRect(0, 226, 480, 44), foot);
  p.fillRect(QRect(0, 0, 480, 1), kGreen);
  p.fillRect(QRect(0, 0, 1, 226), kGreen);
  p.fillRect(QRect(479, 0, 1, 226), kGreen);
  return img;
}

// A green band as wide as the information dialog: icon, name, one line.
QImage Header(const Words& w) {
  QImage img(730, 84, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient band(0, 0, 730, 84);
  band.setColorAt(0, kGreen);
  band.setColorAt(1, kDark);
  p.fillRect(img.rect(), band);
  p.save();
  p.translate(18, 10);
  PaintIcon(p, 64);
  p.restore();
  p.setPen(Qt::white);
  p.setFont(Font(30, true));
  p.drawText(QRectF(98, 8, 600, 42), Qt::AlignLeft | Qt::AlignVCenter, w.name);
  p.setPen(QColor(0xE6, 0xEE, 0xD6));
  p.setFont(Font(13, false));
  p.drawText(QRectF(100, 48, 600, 26), Qt::AlignLeft | Qt::AlignVCenter, w.headerLine);
  return img;
}

bool Save(const QImage& img, const QString& path) {
  if (img.save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_pictures FOLDER\n");
    return 2;
  }
  if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
    std::fprintf(stderr, "DejaVu Sans is not installed (fonts-dejavu-core)\n");
    return 1;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.exists() && !QDir().mkpath(dir.path())) return 1;
  bool ok = true;
  QFile svg(dir.filePath(QStringLiteral("quillbox.svg")));
  ok = svg.open(QIODevice::WriteOnly | QIODevice::Truncate) && svg.write(IconSvg().toUtf8()) > 0 && ok;
  svg.close();
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    ok = Save(Icon(size), dir.filePath(QStringLiteral("quillbox-%1.png").arg(size))) && ok;
  ok = Save(Splash(kEnglish), dir.filePath(QStringLiteral("splash_en.png"))) && ok;
  ok = Save(Splash(kGerman), dir.filePath(QStringLiteral("splash_de.png"))) && ok;
  ok = Save(Header(kEnglish), dir.filePath(QStringLiteral("header_en.png"))) && ok;
  ok = Save(Header(kGerman), dir.filePath(QStringLiteral("header_de.png"))) && ok;
  return ok ? 0 : 1;
}
