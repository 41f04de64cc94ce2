/*
 * Paints a small text table from one caption string. SetCaption splits it into rows at line breaks
 * and cells at tabs, and notes which cells carry the span mark. On every paint LayoutColumnLabel
 * turns these cells into positioned texts, reading bold and colour through ParseColumnLabelFormat
 * when formatting is on. cells_ and spans_ must keep the same shape, since the layout indexes both
 * alike.
 */
#include "controls/columnlabel.h"

#include <QPainter>

#include <algorithm>

#include "controls/colors.h"
#include "controls/fontmeasurer.h"
#include "controls/hexcolor.h"

namespace qb {
namespace {
const std::string kSpanMark = "#CLS#";
}

void ParseColumnLabelFormat(const std::string& cell, std::string& text, bool& bold, TColor& color) {
  text = cell;
  bold = false;
  color = clBlack;
  const std::size_t space = cell.find(' ');
  // Codes need a leading backslash and a space that ends them; other cells stay whole. "\b\cFF0000
  // Total" gives the codes "b" and "cFF0000", so "Total" is drawn bold and red.
  if (cell.empty() || cell[0] != '\\' || space == std::string::npos) return;
  text = cell.substr(space + 1);
  TStrArray codes;
  Explode(codes, "\\", std::string_view(cell).substr(1, space - 1));
  for (const std::string& c : codes) {
    if (c == "b") bold = true;
    if (c.size() == 7 && c[0] == 'c') color = HexColorToColorDef(c.substr(1), clBlack);
  }
}

std::vector<ColumnLabelCell> LayoutColumnLabel(const TStrArray2D& cells, const std::vector<std::vector<bool>>& spans,
                                               int fixedColumnWidth, bool formatting, const TextMeasurer& m) {
  std::vector<ColumnLabelCell> out;
  auto shown = [&](const std::string& raw) {
    ColumnLabelCell c;
    if (formatting)
      ParseColumnLabelFormat(raw, c.text, c.bold, c.color);
    else
      c.text = raw;
    return c;
  };
  std::vector<int> lefts;
  // Without a fixed width each column is as wide as its widest text plus 20: texts of 30 and 40
  // put the second column at 50 and a third at 110. Spanning cells are not measured and so run on
  // over the columns to their right.
  if (fixedColumnWidth <= 0) {
    std::size_t columns = 0;
    for (const auto& r : cells) columns = std::max(columns, r.size());
    std::vector<int> widths(columns, 0);
    for (std::size_t i = 0; i < cells.size(); ++i)
      for (std::size_t j = 0; j < cells[i].size(); ++j)
        if (!spans[i][j]) widths[j] = std::max(widths[j], m.TextWidth(shown(cells[i][j]).text) + 20);
    int x = 0;
    for (int w : widths) {
      lefts.push_back(x);
      x += w;
    }
  }
  const int h = m.TextHeight();
  for (std::size_t i = 0; i < cells.size(); ++i)
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      ColumnLabelCell c = shown(cells[i][j]);
      c.y = static_cast<int>(i) * h;
      // lefts is filled only in the measured mode. A fixed width of 80 puts the third column at
      // 160.
      c.x = j == 0 ? 0 : fixedColumnWidth > 0 ? fixedColumnWidth * static_cast<int>(j) : lefts[j];
      out.push_back(std::move(c));
    }
  return out;
}

TColumnLabel::TColumnLabel(QWidget* parent) : QWidget(parent) { SetCaption(""); }

void TColumnLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  cells_.clear();
  spans_.clear();
  // An empty caption leaves no rows at all.
  if (!caption.empty()) Explode2D(cells_, caption, "\r\n", "\t");
  for (auto& row : cells_) {
    spans_.emplace_back();
    for (auto& cell : row) {
      const bool span = cell.compare(0, kSpanMark.size(), kSpanMark) == 0;
      // The mark is removed here, so measuring and drawing never see it.
      if (span) cell.erase(0, kSpanMark.size());
      spans_.back().push_back(span);
    }
  }
  updateGeometry();
  update();
}

void TColumnLabel::SetFixedColumnWidth(int width) {
  if (width == fixedWidth_) return;
  fixedWidth_ = width;
  // The size hint does not depend on this width, so a repaint is enough.
  update();
}

void TColumnLabel::SetFormattingEnabled(bool on) {
  if (on == formatting_) return;
  formatting_ = on;
  update();
}

QSize TColumnLabel::sizeHint() const {
  const int rows = static_cast<int>(cells_.size());
  // The width hint is 0, so the surrounding layout has to supply the width; 21 is the height
  // without rows.
  return {0, rows ? FontMeasurer(font()).TextHeight() * rows : 21};
}

void TColumnLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FontMeasurer m(font(), this);
  // Cell positions are row tops while drawText expects the baseline, hence the added ascent.
  const int ascent = m.metrics().ascent();
  for (const ColumnLabelCell& c : LayoutColumnLabel(cells_, spans_, fixedWidth_, formatting_, m)) {
    QFont f = font();
    f.setBold(c.bold);
    p.setFont(f);
    p.setPen(formatting_ ? ToQColor(c.color, palette()) : palette().color(QPalette::WindowText));
    const QString t = QString::fromStdString(c.text);
    // Right to left mirrors the table: columns run from the right edge.
    const int x = isRightToLeft() ? width() - c.x - QFontMetrics(f).horizontalAdvance(t) : c.x;
    p.drawText(x, c.y + ascent, t);
  }
}

}  // namespace qb
