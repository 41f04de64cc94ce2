// A plain-text memo that reports its caret and its first visible line, zooms
// its font with Ctrl + wheel, and lets its owner replace or forbid what
// copy and cut put on the clipboard. The text preview and the memo input
// dialog use it.
#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <string>

namespace qb {

class TAdvancedMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  // Asked on every copy and cut (keys and context menu), clipboardText empty
  // and canCopy true. canCopy false: nothing is copied or cut. A non-empty
  // clipboardText goes on the clipboard instead of the selection (a cut
  // still deletes the selection).
  using CopyToClipboardProc = std::function<void(std::string& clipboardText, bool& canCopy)>;

  explicit TAdvancedMemo(QWidget* parent = nullptr);

  std::string Text() const;
  void SetText(const std::string& text);

  CopyToClipboardProc OnCopyToClipboard;
  bool DoFirstVisibleLineChangeNotificationOnKeyUp = true;
  bool DoFirstVisibleLineChangeNotificationOnMouseDown = true;
  bool AllowFontSizeChangeWithMouseWheel = true;

  // Line (from 0) and position in it (characters from 0) of the caret.
  void CaretPosition(int& line, int& pos) const;
  // The first line shown (wrapped lines count).
  int FirstVisibleLine() const;

 signals:
  void OnCaretChange(int line, int pos);
  void OnFirstVisibleLineChange(int firstVisibleLine);
  void OnZoom(int newFontSize);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CopyOrCut(bool cut);
  void ReportCaret();
  void CheckFirstVisibleLine();

  int lastFirstVisibleLine_ = -1;
};

}  // namespace qb
