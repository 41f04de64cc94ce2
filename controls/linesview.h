// A read-only view of a long text that lays out and draws only the lines in
// view, asking its line source for them: a text given whole is held once
// as UTF-8 with the start of each line (its bytes plus eight per line); a
// source may instead make each line when asked. Never a layout per line. Lines are selectable with the mouse and the keyboard and
// copied as the memo copies them (breaks as LF). It reports its caret and
// first visible line and zooms with Ctrl + wheel as TAdvancedMemo does; the
// text preview uses it.
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

class QTextLayout;

namespace qb {

// The lines a TLinesView shows.
class TLineSource {
 public:
  virtual ~TLineSource() = default;
  // At least 1 (an empty text has one empty line).
  virtual std::int64_t LineCount() const = 0;
  // Line i (from 0) without its break, "" outside; valid until the next
  // call.
  virtual std::string_view Line(std::int64_t i) = 0;
  // A line with the most bytes (the widest in a monospace font).
  virtual std::int64_t LongestLine() const = 0;
  // Copies the whole text to the clipboard its own way (a long text
  // streamed, with progress); false: the view copies the lines.
  virtual bool CopyAll() { return false; }
};

class TLinesView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // As TAdvancedMemo's: asked on every copy, clipboardText empty and canCopy
  // true. canCopy false: nothing is copied; a non-empty clipboardText goes
  // on the clipboard instead of the selection.
  using CopyToClipboardProc = std::function<void(std::string& clipboardText, bool& canCopy)>;

  explicit TLinesView(QWidget* parent = nullptr);
  ~TLinesView() override;

  // Takes the text; lines end at LF, CR LF or a lone CR, and a text ending
  // with a break has an empty last line. Selection and caret go to the top.
  void SetText(std::string text);
  // Shows the lines of source (never null); selection and caret go to the
  // top.
  void SetSource(std::unique_ptr<TLineSource> source);
  // The lines joined by LF (the memo's plain text).
  std::string Text() const;
  std::int64_t LineCount() const { return source_->LineCount(); }
  // Line i (from 0) without its break; "" outside. Valid until the next
  // call.
  std::string_view Line(std::int64_t i) const { return source_->Line(i); }

  bool HasSelection() const { return anchor_ != caret_; }
  // The selected characters, lines joined by LF.
  std::string SelectedText() const;
  void SelectAll();
  // Line (from 0) and position in it (characters from 0) of the caret.
  void CaretPosition(int& line, int& pos) const;
  // The first line shown.
  int FirstVisibleLine() const;
  // Moves the caret to the start of line (clamped) and scrolls it into view.
  void GoToLine(std::int64_t line);
  // The caret's rectangle in viewport coordinates (as a text edit's
  // cursorRect).
  QRect CursorRect() const;
  // Pixels from one line's top to the next's.
  int LineHeight() const { return lineHeight_; }

  CopyToClipboardProc OnCopyToClipboard;
  bool DoFirstVisibleLineChangeNotificationOnKeyUp = true;
  bool DoFirstVisibleLineChangeNotificationOnMouseDown = true;
  bool AllowFontSizeChangeWithMouseWheel = true;

  // Number of lines laid out by the last paint (what a paint costs).
  int LinesPaintedLastTime() const { return linesPainted_; }

  // Copies the selection (or the handler's text) to the clipboard; the
  // whole text selected, the source may copy it its own way.
  void Copy();

 signals:
  void OnCaretChange(int line, int pos);
  void OnFirstVisibleLineChange(int firstVisibleLine);
  void OnZoom(int newFontSize);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // A place between characters: line and UTF-16 unit within the line's text.
  struct Pos {
    std::int64_t line = 0;
    int col = 0;
    bool operator==(const Pos&) const = default;
    bool operator<(const Pos& o) const { return line != o.line ? line < o.line : col < o.col; }
  };

  QString LineText(std::int64_t i) const;
  // Lays line i out as one unwrapped line in the view's font.
  void Layout(QTextLayout& layout, const QString& text) const;
  int LineX(int naturalWidth) const;
  Pos PosAt(const QPoint& viewportPoint) const;
  void MoveCaret(Pos to, bool keepAnchor);
  void EnsureCaretVisible();
  void UpdateMetrics();
  void UpdateScrollBars();
  int VisibleLines() const;
  void ReportCaret();
  void CheckFirstVisibleLine();

  bool AllSelected() const;

  std::unique_ptr<TLineSource> source_;
  int contentWidth_ = 0;               // widest line measured so far, px
  int lineHeight_ = 1;
  Pos anchor_, caret_;
  bool caretVisible_ = false;
  int lastFirstVisibleLine_ = -1;
  int linesPainted_ = 0;
};

}  // namespace qb
