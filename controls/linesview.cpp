/*
 * Shows read-only text from a line source, fetching lines by index and laying them out when they
 * are painted, measured or hit. The vertical scroll bar counts lines, the horizontal one pixels. A
 * caret and an anchor, each a line and a column in UTF-16 units, span the selection; keys and
 * mouse turn into such a position and most pass through MoveCaret, which also scrolls to it.
 * SetSource or a font change must run UpdateMetrics, as line height, content width and scroll
 * ranges rest on it.
 */
#include "controls/linesview.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace qb {
namespace {

// The memo's document margin, so the preview looks as it did.
constexpr int kMargin = 4;
// A plain text edit's default tab stop.
constexpr int kTabStopPx = 80;

// Brings 64-bit line numbers into the range of the scroll bars and signals. Negative values become
// 0: 10 lines with room for 30 give a range end of 0, not -20.
int Clamp32(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
}

// Characters (code points) in the first col UTF-16 units of s.
int CharsBefore(const QString& s, int col) {
  int n = 0;
  for (int i = 0; i < col && i < s.size(); ++i) {
    // A surrogate pair is two units but one character: in a letter, an emoji and a letter, column
    // 3 lies after 2 characters.
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
    ++n;
  }
  return n;
}

std::string Utf8(const QString& s) {
  const QByteArray b = s.toUtf8();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// A text held whole with the start of each line.
class TTextLines : public TLineSource {
 public:
  // One pass over the bytes finds the breaks; nothing else is made per
  // line.
  explicit TTextLines(std::string text) : text_(std::move(text)) {
    const char* p = text_.data();
    const std::size_t n = text_.size();
    // memchr per break rather than a test per byte: a million-line text
    // is indexed well within one turn of the event loop.
    auto next = [p, n](char c, std::size_t from) {
      const void* at = from < n ? std::memchr(p + from, c, n - from) : nullptr;
      return at ? static_cast<std::size_t>(static_cast<const char*>(at) - p) : n;
    };
    // Room for every line at once: grown by doubling, the index of a
    // million lines would briefly take three times its size.
    std::size_t breaks = 0;
    // Counts LF only. A text broken by lone CRs grows the index past this room as it is filled.
    for (const char* at = p; (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(p + n - at)))); ++at)
      ++breaks;
    starts_.reserve(breaks + 1);
    starts_.push_back(0);
    std::size_t longest = 0, longestLen = 0, lineStart = 0;
    // lf and cr hold the next break of each kind, with n for none left. Each is searched again
    // only once passed, so a text without any CR is scanned for it a single time.
    std::size_t lf = next('\n', 0), cr = next('\r', 0);
    for (;;) {
      const std::size_t i = std::min(lf, cr);
      if (i >= n) break;
      if (i - lineStart > longestLen) {
        longestLen = i - lineStart;
        longest = starts_.size() - 1;
      }
      // A CR directly before an LF is one break: in "ab\r\ncd" the CR is at 2 and the next line
      // starts at 4. The test lf < n matters for a CR as the last byte, where lf is n only because
      // no LF is left; stepping by 2 would pass the end.
      lineStart = i + (i == cr && i + 1 == lf && lf < n ? 2 : 1);
      starts_.push_back(lineStart);
      if (lf < lineStart) lf = next('\n', lineStart);
      if (cr < lineStart) cr = next('\r', lineStart);
    }
    starts_.shrink_to_fit();
    // The last line has no break after it, so the loop has not measured it. Among equal lengths
    // the earliest line stays.
    if (n - lineStart > longestLen) longest = starts_.size() - 1;
    longestLine_ = static_cast<std::int64_t>(longest);
  }
  // At least 1, since the first start is pushed for an empty text too. A text that ends in a break
  // has an empty last line.
  std::int64_t LineCount() const override { return static_cast<std::int64_t>(starts_.size()); }
  std::int64_t LongestLine() const override { return longestLine_; }
  // The view points into text_ and is valid only as long as this source lives. An index out of
  // range gives an empty view.
  std::string_view Line(std::int64_t i) override {
    if (i < 0 || i >= LineCount()) return {};
    const std::size_t start = starts_[static_cast<std::size_t>(i)];
    std::size_t end = i + 1 < LineCount() ? starts_[static_cast<std::size_t>(i) + 1] : text_.size();
    // Back over the break that ends the line (LF, CR LF or CR).
    if (end > start && text_[end - 1] == '\n') --end;
    if (end > start && text_[end - 1] == '\r' && i + 1 < LineCount()) --end;
    return std::string_view(text_).substr(start, end - start);
  }

 private:
  std::string text_;
  std::vector<std::uint64_t> starts_;  // byte offset of each line
  std::int64_t longestLine_ = 0;       // the line with the most bytes
};

}  // namespace

TLinesView::TLinesView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // The view needs a source from the start: UpdateMetrics asks it for its longest line at once.
  source_ = std::make_unique<TTextLines>(std::string());
  UpdateMetrics();
}

TLinesView::~TLinesView() = default;

void TLinesView::SetText(std::string text) { SetSource(std::make_unique<TTextLines>(std::move(text))); }

// The source must not be null and must have at least one line, as the caret always stands on a
// line and positions are clamped to LineCount() - 1. Caret and anchor go back to the start because
// they index the old text.
void TLinesView::SetSource(std::unique_ptr<TLineSource> source) {
  source_ = std::move(source);
  anchor_ = caret_ = Pos{};
  contentWidth_ = 0;
  UpdateMetrics();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

QString TLinesView::LineText(std::int64_t i) const {
  const std::string_view s = Line(i);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Joins the lines with LF, whatever breaks the source had.
std::string TLinesView::Text() const {
  std::string out;
  for (std::int64_t i = 0; i < LineCount(); ++i) {
    if (i > 0) out += '\n';
    out += Line(i);
  }
  return out;
}

std::string TLinesView::SelectedText() const {
  const Pos from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  if (from == to) return {};
  if (from.line == to.line) return Utf8(LineText(from.line).mid(from.col, to.col - from.col));
  std::string out = Utf8(LineText(from.line).mid(from.col));
  for (std::int64_t i = from.line + 1; i < to.line; ++i) {
    out += '\n';
    out += Line(i);
  }
  out += '\n';
  out += Utf8(LineText(to.line).left(to.col));
  return out;
}

void TLinesView::SelectAll() {
  anchor_ = Pos{};
  caret_ = Pos{LineCount() - 1, static_cast<int>(LineText(LineCount() - 1).size())};
  viewport()->update();
}

bool TLinesView::AllSelected() const {
  const std::int64_t last = LineCount() - 1;
  return std::min(anchor_, caret_) == Pos{} &&
         std::max(anchor_, caret_) == Pos{last, static_cast<int>(LineText(last).size())};
}

void TLinesView::CaretPosition(int& line, int& pos) const {
  line = Clamp32(caret_.line);
  // Reports characters, not the UTF-16 column, so the two differ after an emoji.
  pos = CharsBefore(LineText(caret_.line), caret_.col);
}

int TLinesView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

void TLinesView::GoToLine(std::int64_t line) {
  MoveCaret(Pos{std::clamp<std::int64_t>(line, 0, LineCount() - 1), 0}, false);
}

// ---- Layout and painting ----------------------------------------------------

void TLinesView::Layout(QTextLayout& layout, const QString& text) const {
  layout.setText(text);
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(kTabStopPx);
  option.setTextDirection(layoutDirection());
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    // Very wide, so that the text stays on the one line created here; the callers read lineAt(0)
    // and nothing else.
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
}

// Left to right a line starts at the margin; right to left it ends there,
// and the horizontal scroll bar's value moves it the other way.
int TLinesView::LineX(int naturalWidth) const {
  const int h = horizontalScrollBar()->value();
  if (isRightToLeft()) return viewport()->width() - kMargin - naturalWidth + h;
  return kMargin - h;
}

void TLinesView::UpdateMetrics() {
  // At least 1, because VisibleLines and PosAt divide by it.
  lineHeight_ = std::max(1, QFontMetrics(font()).lineSpacing());
  // The longest line in bytes is the widest in a monospace font; painted
  // lines widen the range when a proportional font makes another wider.
  QTextLayout layout;
  Layout(layout, LineText(source_->LongestLine()));
  // The fraction is rounded up, and the extra pixel leaves room for the caret behind the last
  // character.
  contentWidth_ = static_cast<int>(std::ceil(layout.lineAt(0).naturalTextWidth())) + 1;
  UpdateScrollBars();
}

// Counts whole lines only: a height of 100 with lines of 15 gives 96 / 15 = 6. A tiny viewport
// still counts 1, so paging moves on.
int TLinesView::VisibleLines() const { return std::max(1, (viewport()->height() - kMargin) / lineHeight_); }

void TLinesView::UpdateScrollBars() {
  const int visible = VisibleLines();
  QScrollBar* v = verticalScrollBar();
  // The last value puts the final line at the bottom: 100 lines with 6 visible scroll from 0 to
  // 94.
  v->setRange(0, Clamp32(LineCount() - visible));
  v->setPageStep(visible);
  v->setSingleStep(1);
  QScrollBar* h = horizontalScrollBar();
  // Both margins count: content 700 wide in a viewport of 500 gives 700 + 8 - 500 = 208.
  h->setRange(0, std::max(0, contentWidth_ + 2 * kMargin - viewport()->width()));
  h->setPageStep(std::max(1, viewport()->width()));
  h->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth() * 2));
}

void TLinesView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  const std::int64_t first = verticalScrollBar()->value();
  const int top = event->rect().top(), bottom = event->rect().bottom();
  const Pos from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  painter.setPen(pal.color(QPalette::Text));
  int widest = contentWidth_;
  linesPainted_ = 0;
  // Starts at the first visible line and stops below the area to be painted, so the cost depends
  // on the viewport's height and not on the number of lines.
  for (std::int64_t i = first; i < LineCount(); ++i) {
    const int y = kMargin + static_cast<int>(i - first) * lineHeight_;
    if (y > bottom) break;
    if (y + lineHeight_ < top) continue;
    const QString text = LineText(i);
    QTextLayout layout;
    Layout(layout, text);
    ++linesPainted_;
    const int natural = static_cast<int>(std::ceil(layout.lineAt(0).naturalTextWidth()));
    widest = std::max(widest, natural + 1);
    QList<QTextLayout::FormatRange> selections;
    if (from.line <= i && i <= to.line && from != to) {
      QTextLayout::FormatRange r;
      r.start = i == from.line ? from.col : 0;
      r.length = (i == to.line ? to.col : static_cast<int>(text.size())) - r.start;
      r.format.setBackground(pal.brush(QPalette::Highlight));
      r.format.setForeground(pal.brush(QPalette::HighlightedText));
      if (r.length > 0) selections.push_back(r);
    }
    const QPointF origin(LineX(natural), y);
    layout.draw(&painter, origin, selections);
    if (i == caret_.line && caretVisible_) layout.drawCursor(&painter, origin, caret_.col);
  }
  // A proportional font can make a line wider than the longest in bytes.
  if (widest > contentWidth_) {
    // The width only grows while painting, so scrolling back does not shrink the range;
    // UpdateMetrics sets it afresh.
    contentWidth_ = widest;
    UpdateScrollBars();
  }
}

void TLinesView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TLinesView::scrollContentsBy(int, int) { viewport()->update(); }

void TLinesView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Also the way wheel zoom takes effect: setFont there leads here, and line height and ranges
  // follow.
  if (event->type() == QEvent::FontChange) UpdateMetrics();
  if (event->type() == QEvent::LayoutDirectionChange) viewport()->update();
}

void TLinesView::focusInEvent(QFocusEvent* event) {
  // The caret is painted only while the view has focus, without blinking.
  caretVisible_ = true;
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void TLinesView::focusOutEvent(QFocusEvent* event) {
  caretVisible_ = false;
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

// ---- Caret and selection ----------------------------------------------------

TLinesView::Pos TLinesView::PosAt(const QPoint& p) const {
  // Integer division rounds towards zero, so a point just above the text would count as row 0; -1
  // gives the line before it. With lines of 15, y 50 gives 46 / 15 = row 3.
  const std::int64_t row = (p.y() - kMargin) < 0 ? -1 : (p.y() - kMargin) / lineHeight_;
  const std::int64_t line = std::clamp<std::int64_t>(verticalScrollBar()->value() + row, 0, LineCount() - 1);
  QTextLayout layout;
  const QString text = LineText(line);
  Layout(layout, text);
  const QTextLine l = layout.lineAt(0);
  const int x0 = LineX(static_cast<int>(std::ceil(l.naturalTextWidth())));
  // Measures with the same layout and LineX as paintEvent, so the column fits the drawn text. A
  // point beyond either end of the line gives that end.
  return Pos{line, std::clamp(l.xToCursor(p.x() - x0), 0, static_cast<int>(text.size()))};
}

// Without keepAnchor the anchor moves along and the selection is dropped; with it the selection
// stretches to the new caret. No signal is sent here: the callers use ReportCaret.
void TLinesView::MoveCaret(Pos to, bool keepAnchor) {
  caret_ = to;
  if (!keepAnchor) anchor_ = to;
  EnsureCaretVisible();
  viewport()->update();
}

void TLinesView::EnsureCaretVisible() {
  QScrollBar* v = verticalScrollBar();
  const int line = Clamp32(caret_.line);
  if (line < v->value())
    v->setValue(line);
  else if (line >= v->value() + VisibleLines())
    v->setValue(line - VisibleLines() + 1);
  QTextLayout layout;
  const QString text = LineText(caret_.line);
  Layout(layout, text);
  const QTextLine l = layout.lineAt(0);
  const int natural = static_cast<int>(std::ceil(l.naturalTextWidth()));
  // Where the caret would be painted at the present scroll value, so the distance past a margin is
  // also the distance to scroll.
  const int x = LineX(natural) + static_cast<int>(l.cursorToX(caret_.col));
  QScrollBar* h = horizontalScrollBar();
  // Right to left, LineX adds the scroll value instead of taking it off, so the correction changes
  // sign.
  const int sign = isRightToLeft() ? -1 : 1;
  if (x < kMargin)
    h->setValue(h->value() - sign * (kMargin - x));
  else if (x > viewport()->width() - kMargin)
    h->setValue(h->value() + sign * (x - viewport()->width() + kMargin));
}

// In viewport pixels at the present scroll position; it lies outside the viewport when the caret's
// line is scrolled away.
QRect TLinesView::CursorRect() const {
  QTextLayout layout;
  Layout(layout, LineText(caret_.line));
  const QTextLine l = layout.lineAt(0);
  const int x = LineX(static_cast<int>(std::ceil(l.naturalTextWidth()))) + static_cast<int>(l.cursorToX(caret_.col));
  const int y = kMargin + static_cast<int>(caret_.line - verticalScrollBar()->value()) * lineHeight_;
  return QRect(x, y, 1, lineHeight_);
}

void TLinesView::ReportCaret() {
  int line = 0, pos = 0;
  CaretPosition(line, pos);
  emit OnCaretChange(line, pos);
}

void TLinesView::CheckFirstVisibleLine() {
  const int first = FirstVisibleLine();
  // Compares with the line last reported, so several scrolls between two checks give one signal,
  // and a return to the same line gives none.
  if (first == lastFirstVisibleLine_) return;
  lastFirstVisibleLine_ = first;
  emit OnFirstVisibleLineChange(first);
}

void TLinesView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    event->accept();
    return;
  }
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const std::int64_t last = LineCount() - 1;
  // Works on a copy, so caret_ changes once, in MoveCaret, after the target is complete.
  Pos to = caret_;
  const auto lineEnd = [this](std::int64_t i) { return static_cast<int>(LineText(i).size()); };
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // Visual order: right to left, Left moves on in the text.
      const bool forward = (event->key() == Qt::Key_Right) != isRightToLeft();
      QTextLayout layout;
      Layout(layout, LineText(to.line));
      if (forward) {
        // The layout's step takes a surrogate pair or a letter with its combining marks as one,
        // where adding 1 could stop inside it. At the end of a line the caret goes on to the next
        // line.
        if (to.col < lineEnd(to.line)) to.col = layout.nextCursorPosition(to.col);
        else if (to.line < last) to = Pos{to.line + 1, 0};
      } else {
        if (to.col > 0) to.col = layout.previousCursorPosition(to.col);
        else if (to.line > 0) to = Pos{to.line - 1, lineEnd(to.line - 1)};
      }
      break;
    }
    case Qt::Key_Up: to.line = std::max<std::int64_t>(0, to.line - 1); break;
    case Qt::Key_Down: to.line = std::min(last, to.line + 1); break;
    // A page is the number of whole visible lines; the caret moves by it and the view follows
    // through EnsureCaretVisible.
    case Qt::Key_PageUp: to.line = std::max<std::int64_t>(0, to.line - VisibleLines()); break;
    case Qt::Key_PageDown: to.line = std::min(last, to.line + VisibleLines()); break;
    case Qt::Key_Home:
      if (ctrl) to.line = 0;
      to.col = 0;
      break;
    case Qt::Key_End:
      if (ctrl) to.line = last;
      to.col = lineEnd(to.line);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  // The new line may be shorter: Down from column 40 to a line of 10 gives column 10. The old
  // column is not remembered, so a longer line after it keeps 10.
  to.col = std::min(to.col, lineEnd(to.line));
  MoveCaret(to, shift);
  event->accept();
}

void TLinesView::keyReleaseEvent(QKeyEvent* event) {
  // Runs on the release of any key, so a caret moved by a held key is reported once it is let go.
  ReportCaret();
  if (DoFirstVisibleLineChangeNotificationOnKeyUp) CheckFirstVisibleLine();
  QAbstractScrollArea::keyReleaseEvent(event);
}

void TLinesView::mousePressEvent(QMouseEvent* event) {
  if (DoFirstVisibleLineChangeNotificationOnMouseDown) CheckFirstVisibleLine();
  if (event->button() == Qt::LeftButton) {
    // Shift keeps the anchor, so a click extends the selection.
    MoveCaret(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    ReportCaret();
  }
  event->accept();
}

// Dragging past the top or bottom edge scrolls a line per move.
void TLinesView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  QPoint p = event->position().toPoint();
  QScrollBar* v = verticalScrollBar();
  if (p.y() < 0) v->setValue(v->value() - 1);
  if (p.y() > viewport()->height()) v->setValue(v->value() + 1);
  // Brought back inside after the scroll, so PosAt picks a line at the edge of the newly shown
  // part.
  p.setY(std::clamp(p.y(), 0, std::max(0, viewport()->height() - 1)));
  MoveCaret(PosAt(p), true);
}

void TLinesView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void TLinesView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Pos at = PosAt(event->position().toPoint());
  QTextLayout layout;
  const QString text = LineText(at.line);
  Layout(layout, text);
  // Widens both ways over letters and digits: column 5 in "foo bar_1" selects bar, as the
  // underscore ends it. Between other characters the selection stays empty.
  int from = at.col, to = at.col;
  while (from > 0 && text[from - 1].isLetterOrNumber()) --from;
  while (to < text.size() && text[to].isLetterOrNumber()) ++to;
  anchor_ = Pos{at.line, from};
  caret_ = Pos{at.line, to};
  viewport()->update();
  ReportCaret();
}

void TLinesView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  if (!AllowFontSizeChangeWithMouseWheel) return;
  QFont f = font();
  int size = f.pointSize();
  // A font set in pixels has no point size and reports -1; 16 px at 96 dpi becomes 12 points.
  if (size <= 0) size = static_cast<int>(std::lround(f.pixelSize() * 72.0 / logicalDpiY()));
  // One point per event, however large the delta; a delta of 0 also makes the font smaller.
  size += event->angleDelta().y() < 1 ? -1 : 1;
  if (size <= 0) return;
  f.setPointSize(size);
  setFont(f);
  emit OnZoom(size);
}

void TLinesView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu;
  // Uses the context of Qt's own text controls, so an installed Qt translation supplies the menu's
  // words.
  QAction* copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
  copy->setObjectName(QStringLiteral("edit-copy"));
  copy->setEnabled(HasSelection());
  // The menu lives on the stack and exec waits for it to close, so the actions and their
  // connections end with this call.
  connect(copy, &QAction::triggered, this, [this] { Copy(); });
  menu.addSeparator();
  QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
  all->setObjectName(QStringLiteral("select-all"));
  connect(all, &QAction::triggered, this, [this] { SelectAll(); });
  menu.exec(event->globalPos());
}

void TLinesView::Copy() {
  std::string text;
  bool canCopy = true;
  // The handler may supply its own text or forbid the copy through canCopy. Text it leaves empty
  // means the selection is used.
  if (OnCopyToClipboard) OnCopyToClipboard(text, canCopy);
  if (!canCopy) return;
  if (text.empty()) {
    if (!HasSelection()) return;
    // With everything selected the source may do the copy itself; when it returns true, the whole
    // text is not built here.
    if (AllSelected() && source_->CopyAll()) return;
    text = SelectedText();
  }
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace qb
