#include "controls/advancedmemo.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextOption>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace qb {

TAdvancedMemo::TAdvancedMemo(QWidget* parent) : QPlainTextEdit(parent) {}

// Right to left, the lines start at the right edge and read right to left,
// as a mirrored edit control shows them; the document does not follow the
// widget's direction by itself.
void TAdvancedMemo::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() != QEvent::LayoutDirectionChange) return;
  QTextOption option = document()->defaultTextOption();
  option.setTextDirection(layoutDirection());
  // A plain text edit takes AlignLeft literally, whatever the direction.
  option.setAlignment(isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
  document()->setDefaultTextOption(option);
}

std::string TAdvancedMemo::Text() const { return toPlainText().toStdString(); }

void TAdvancedMemo::SetText(const std::string& text) {
  setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Blocks are the lines between breaks (LF, CR LF), so the block number is
// the count of breaks before the caret. Qt counts UTF-16 units; the
// position is in characters.
void TAdvancedMemo::CaretPosition(int& line, int& pos) const {
  const QTextCursor c = textCursor();
  line = c.blockNumber();
  const QString before = c.block().text().left(c.positionInBlock());
  pos = 0;
  for (qsizetype i = 0; i < before.size(); ++i) {
    if (before[i].isHighSurrogate() && i + 1 < before.size() && before[i + 1].isLowSurrogate()) ++i;
    ++pos;
  }
}

// The scroll bar of a plain text edit counts layout lines, as the edit
// control's first-visible-line message does.
int TAdvancedMemo::FirstVisibleLine() const { return verticalScrollBar()->value(); }

void TAdvancedMemo::ReportCaret() {
  int line = 0, pos = 0;
  CaretPosition(line, pos);
  emit OnCaretChange(line, pos);
}

void TAdvancedMemo::CheckFirstVisibleLine() {
  const int first = FirstVisibleLine();
  if (first == lastFirstVisibleLine_) return;
  lastFirstVisibleLine_ = first;
  emit OnFirstVisibleLineChange(first);
}

void TAdvancedMemo::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyOrCut(false);
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    CopyOrCut(true);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TAdvancedMemo::keyReleaseEvent(QKeyEvent* event) {
  ReportCaret();
  if (DoFirstVisibleLineChangeNotificationOnKeyUp) CheckFirstVisibleLine();
  QPlainTextEdit::keyReleaseEvent(event);
}

// The caret is reported after the press has moved it: reported before, it
// would name where the caret was.
void TAdvancedMemo::mousePressEvent(QMouseEvent* event) {
  if (DoFirstVisibleLineChangeNotificationOnMouseDown) CheckFirstVisibleLine();
  QPlainTextEdit::mousePressEvent(event);
  ReportCaret();
}

void TAdvancedMemo::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QPlainTextEdit::wheelEvent(event);
    return;
  }
  if (!AllowFontSizeChangeWithMouseWheel) {
    // A read-only QPlainTextEdit zooms on Ctrl + wheel by itself; with
    // zooming off the wheel only scrolls.
    QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                      event->buttons(), event->modifiers() & ~Qt::ControlModifier, event->phase(),
                      event->inverted(), event->source());
    QPlainTextEdit::wheelEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  event->accept();
  QFont f = font();
  int size = f.pointSize();
  if (size <= 0) size = static_cast<int>(std::lround(f.pixelSize() * 72.0 / logicalDpiY()));
  size += event->angleDelta().y() < 1 ? -1 : 1;
  if (size <= 0) return;
  f.setPointSize(size);
  setFont(f);
  emit OnZoom(size);
}

void TAdvancedMemo::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  // The standard Copy and Cut entries call the edit's own copy() and cut(),
  // which are not virtual: route them through the owner's handler.
  for (QAction* a : menu->actions()) {
    const bool cut = a->objectName() == QLatin1String("edit-cut");
    if (!cut && a->objectName() != QLatin1String("edit-copy")) continue;
    a->disconnect(SIGNAL(triggered()));
    a->disconnect(SIGNAL(triggered(bool)));
    connect(a, &QAction::triggered, this, [this, cut] { CopyOrCut(cut); });
  }
  menu->exec(event->globalPos());
}

// With a replacement text only that text goes on the clipboard: letting the
// normal copy run afterwards would put the selection over it.
void TAdvancedMemo::CopyOrCut(bool cut) {
  if (cut && isReadOnly()) return;
  if (OnCopyToClipboard) {
    std::string text;
    bool canCopy = true;
    OnCopyToClipboard(text, canCopy);
    if (!canCopy) return;
    if (!text.empty()) {
      QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
      if (cut) textCursor().removeSelectedText();
      return;
    }
  }
  if (cut) QPlainTextEdit::cut();
  else QPlainTextEdit::copy();
}

}  // namespace qb
