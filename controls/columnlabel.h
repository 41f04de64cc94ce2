// A small table drawn as text: the caption's lines (CR LF) are rows, its
// TAB-separated parts cells, left-aligned in columns as wide as their widest
// cell + 20. "#CLS#" before a cell keeps it from widening its column; with
// formatting on, "\b\cRRGGBB text" draws text bold and in that colour.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "controls/textmeasurer.h"
#include "controls/types.h"
#include "core/basic.h"

namespace qb {

struct ColumnLabelCell {
  int x = 0;
  int y = 0;
  std::string text;  // without the format prefix
  bool bold = false;
  TColor color = clBlack;
};

// Where each cell is drawn. Widths are measured on the drawn text, so a
// format prefix takes no room.
std::vector<ColumnLabelCell> LayoutColumnLabel(const TStrArray2D& cells, const std::vector<std::vector<bool>>& spans,
                                               int fixedColumnWidth, bool formatting, const TextMeasurer& m);
// Splits "\codes text" into its text, bold and colour.
void ParseColumnLabelFormat(const std::string& cell, std::string& text, bool& bold, TColor& color);

class TColumnLabel : public QWidget {
  Q_OBJECT
 public:
  explicit TColumnLabel(QWidget* parent = nullptr);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int FixedColumnWidth() const { return fixedWidth_; }
  void SetFixedColumnWidth(int width);
  bool FormattingEnabled() const { return formatting_; }
  void SetFormattingEnabled(bool on);
  const TStrArray2D& Cells() const { return cells_; }
  const std::vector<std::vector<bool>>& SpanMarks() const { return spans_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string caption_;
  TStrArray2D cells_;
  std::vector<std::vector<bool>> spans_;
  int fixedWidth_ = 0;
  bool formatting_ = false;
};

}  // namespace qb
