/*
 * Shows the markup as a widget by running LayoutHtml anew for every measurement and every paint,
 * with a PanelSink that measures and, when given a painter, also draws. Relayout and paintEvent
 * both refill the stored height and the link and hint areas, and the mouse handlers test points
 * against those areas. The layout itself always runs left to right; a right-to-left panel is
 * mirrored on the way to the painter and back again on the way from the mouse.
 */
#include "controls/htmlpanel.h"

#include <QBitmap>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "controls/colors.h"
#include "controls/fontmeasurer.h"
#include "core/qtstrings.h"
#include "platform/qt/desktop.h"

namespace qb {
namespace {

// Measures and, with a painter, draws in the style the pass last set.
class PanelSink : public HtmlSink, public TextMeasurer {
 public:
  // A null painter makes a pure measuring sink; the same metrics serve both uses, so painted lines
  // break where the measured ones did.
  PanelSink(const QFont& font, const QPalette& palette, QPainter* painter, int width, bool rtl, TColor transparentBmp)
      : base_(font),
        font_(font),
        metrics_(font, MeasuringDevice()),
        palette_(palette),
        painter_(painter),
        width_(width),
        rtl_(rtl),
        transparentBmp_(transparentBmp) {
    if (painter_) painter_->setFont(font_);
  }

  int TextWidth(std::string_view text) const override { return metrics_.horizontalAdvance(ToQString(text)); }
  int TextHeight() const override { return metrics_.height(); }

  void SetStyle(int bits) override {
    font_ = base_;
    font_.setBold(bits & hfsBold);
    font_.setItalic(bits & hfsItalic);
    font_.setUnderline(bits & hfsUnderline);
    font_.setStrikeOut(bits & hfsStrikeOut);
    // Renewed without a painter too, or bold text would be measured with the widths of the former
    // style.
    metrics_ = QFontMetrics(font_, MeasuringDevice());
    if (painter_) painter_->setFont(font_);
  }

  void SetColor(TColor color) override {
    if (painter_) painter_->setPen(ToQColor(color, palette_, palette_.color(QPalette::WindowText)));
  }

  void Text(int x, int y, std::string_view text) override {
    if (!painter_) return;
    const QString s = ToQString(text);
    const int w = metrics_.horizontalAdvance(s);
    painter_->drawText(QRect(Mirror(x, w), y, w, metrics_.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       s);
  }

  // Tries the .png first, then the .bmp, and applies the transparent colour to the .bmp alone. The
  // size is returned without a painter as well, because the pass moves its pen by it.
  std::optional<HtmlPictureSize> Picture(std::string_view name, int x, int y) override {
    const QString stem = QStringLiteral(":/res/") + ToQString(name);
    QPixmap pix(stem + QStringLiteral(".png"));
    if (pix.isNull()) {
      const QImage img(stem + QStringLiteral(".bmp"));
      if (img.isNull()) return std::nullopt;
      pix = QPixmap::fromImage(img);
      if (transparentBmp_ != clNone) {
        const QColor c = ToQColor(transparentBmp_, palette_);
        pix.setMask(QBitmap::fromImage(img.createMaskFromColor(c.rgb(), Qt::MaskOutColor)));
      }
    }
    if (painter_) painter_->drawPixmap(Mirror(x, pix.width()), y, pix);
    return HtmlPictureSize{pix.width(), pix.height()};
  }

 private:
  // Keeps the distance to the opposite edge: in a panel 250 wide, a text at x 10 and 40 wide goes
  // to 200, leaving 10 on its right.
  int Mirror(int x, int w) const { return rtl_ ? width_ - x - w : x; }

  QFont base_;
  QFont font_;
  QFontMetrics metrics_;
  QPalette palette_;
  QPainter* painter_;
  int width_;
  bool rtl_;
  TColor transparentBmp_;
};

}  // namespace

THTMLPanel::THTMLPanel(QWidget* parent) : QWidget(parent), opener_([](const std::string& a) { OpenURL(a); }) {
  resize(250, 50);
  // Without tracking, Qt reports moves only while a button is held, and hints and the link cursor
  // would not react to hovering.
  setMouseTracking(true);
}

void THTMLPanel::SetHTML(std::string_view html) {
  // The prepared text is what is stored, so HTML() returns it, and switching an automatic option
  // later takes effect at the next SetHTML.
  html_ = (autoLinks_ || autoLineBreaks_) ? PrepareHtml(html, autoLinks_, autoLineBreaks_) : std::string(html);
  Relayout();
}

void THTMLPanel::SetLayoutParams(const HtmlLayoutParams& params) {
  params_ = params;
  Relayout();
}
void THTMLPanel::SetLineHeight(int v) {
  params_.lineHeight = v;
  Relayout();
}
void THTMLPanel::SetPadding(int v) {
  params_.padding = v;
  Relayout();
}
void THTMLPanel::SetLinkColor(TColor c) {
  params_.linkColor = c;
  // A colour changes no measurement, so a repaint is enough.
  update();
}
void THTMLPanel::SetColor(TColor c) {
  color_ = c;
  update();
}
void THTMLPanel::SetTransparentColorBitmapRes(TColor c) {
  transparentBmp_ = c;
  update();
}

void THTMLPanel::SetAutoSize(bool on) {
  autoSize_ = on;
  QSizePolicy policy = sizePolicy();
  // Makes a surrounding layout ask heightForWidth.
  policy.setHeightForWidth(on);
  setSizePolicy(policy);
  Relayout();
}

HtmlLayoutResult THTMLPanel::Measure(int width) const {
  HtmlLayoutParams params = params_;
  params.width = width;
  PanelSink sink(font(), palette(), nullptr, width, isRightToLeft(), transparentBmp_);
  // Even a trial width writes remembered_, which is mutable for this reason; <setremx> and
  // <setremy> may read what any earlier pass left.
  return LayoutHtml(html_, params, remembered_, sink, sink);
}

int THTMLPanel::ContentHeight() {
  HtmlLayoutResult r = Measure(width());
  contentHeight_ = r.contentHeight;
  links_ = std::move(r.links);
  hints_ = std::move(r.hints);
  return contentHeight_;
}

int THTMLPanel::heightForWidth(int width) const { return Measure(width).contentHeight; }

QSize THTMLPanel::sizeHint() const {
  const int w = width() > 0 ? width() : 250;
  return QSize(w, autoSize_ ? Measure(w).contentHeight : 50);
}

void THTMLPanel::Relayout() {
  ContentHeight();
  if (autoSize_) {
    updateGeometry();
    // Inside a layout the geometry belongs to the layout, which updateGeometry has just told to
    // ask again.
    if (!parentWidget() || !parentWidget()->layout()) resize(width(), contentHeight_);
  }
  update();
}

void THTMLPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Line breaks depend on the width alone. Ignoring height changes also keeps the resize in
  // Relayout from starting another one.
  if (event->oldSize().width() != width()) Relayout();
}

void THTMLPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) Relayout();
}

void THTMLPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (color_ != clDefault) painter.fillRect(rect(), ToQColor(color_, palette()));
  // Each run reads in its own direction; only the positions are mirrored.
  painter.setLayoutDirection(Qt::LayoutDirectionAuto);
  HtmlLayoutParams params = params_;
  params.width = width();
  PanelSink sink(font(), palette(), &painter, width(), isRightToLeft(), transparentBmp_);
  // The areas are taken from the painting pass too, so clicks are tested against what is on the
  // screen.
  HtmlLayoutResult r = LayoutHtml(html_, params, remembered_, sink, sink);
  contentHeight_ = r.contentHeight;
  links_ = std::move(r.links);
  hints_ = std::move(r.hints);
}

void THTMLPanel::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A press dragged out of the panel before the release does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    ClickAt(event->position().toPoint());
}

// Areas are laid out left to right; a mirrored panel mirrors the point.
static QPoint LayoutPoint(const QWidget& w, QPoint p) {
  // Pixels run from 0 to width - 1, hence the extra 1: in a panel 250 wide, 0 becomes 249.
  return w.isRightToLeft() ? QPoint(w.width() - 1 - p.x(), p.y()) : p;
}

// The first area under the point wins, and the loop ends there. That matters beyond speed: a
// signal handler or the opener may set new markup, which replaces links_ while it is being walked.
void THTMLPanel::ClickAt(QPoint pos) {
  const QPoint p = LayoutPoint(*this, pos);
  for (const HtmlArea& area : links_) {
    if (!area.rect.Contains(p.x(), p.y())) continue;
    const std::string address = CompleteLinkTarget(area.text);
    if (address.rfind("link:", 0) == 0) {
      // A "link:" target without a readable number does nothing; it is not handed to the opener.
      if (auto n = LinkNumber(address)) emit OnLinkClick(*n);
    } else if (opener_) {
      opener_(AddUrlAppendix(address, urlAppendixPart_, urlAppendix_));
    }
    return;
  }
}

void THTMLPanel::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const QPoint p = LayoutPoint(*this, event->position().toPoint());
  QString hint;
  // Where hints overlap the last one wins. With none under the mouse the empty text clears the
  // former tool tip.
  for (const HtmlArea& area : hints_)
    if (area.rect.Contains(p.x(), p.y())) hint = ToQString(area.text);
  setToolTip(hint);
  for (const HtmlArea& area : links_) {
    if (area.rect.Contains(p.x(), p.y())) {
      setCursor(Qt::PointingHandCursor);
      return;
    }
  }
  // Qt sets this attribute in setCursor, so the cursor is reset once on leaving a link and not at
  // each move.
  if (testAttribute(Qt::WA_SetCursor)) unsetCursor();
}

}  // namespace qb
