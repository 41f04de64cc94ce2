// A canvas for the renderer that records what is drawn and measures with a
// fixed advance (7 px a character, 8 in bold, lines 16 px), so positions are
// checked without fonts.
#pragma once

#include <QImage>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

#include "controls/imageandprintobj.h"

namespace qb::test {

struct Drawn {
  enum Kind { kText, kLine, kPicture } kind;
  int x = 0;
  int y = 0;
  std::string text;
  bool bold = false;
  QRect rect;
};

struct CanvasLog {
  std::vector<Drawn> drawn;
  int fontChanges = 0;
  int backgroundChanges = 0;
  std::vector<Drawn> Texts() const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn)
      if (d.kind == Drawn::kText) out.push_back(d);
    return out;
  }
};

// Every character 7 px wide (8 in bold), every line 16 px high.
class RecordingCanvas final : public TIPOCanvas {
 public:
  explicit RecordingCanvas(std::shared_ptr<CanvasLog> log) : log_(std::move(log)) {}
  void SetFont(const TIPOFont& font) override {
    font_ = font;
    ++log_->fontChanges;
  }
  void SetBackground(TColor) override { ++log_->backgroundChanges; }
  int TextWidth(const std::string& text) override { return (font_.bold ? 8 : 7) * static_cast<int>(text.size()); }
  int TextHeight() override { return 16; }
  void DrawText(int x, int y, const std::string& text) override {
    log_->drawn.push_back({Drawn::kText, x, y, text, font_.bold, {}});
  }
  void DrawHorizontalLine(int x0, int x1, int y) override {
    log_->drawn.push_back({Drawn::kLine, x0, y, {}, false, QRect(x0, y, x1 - x0, 1)});
  }
  void DrawPicture(const QImage&, const QRect& target) override {
    log_->drawn.push_back({Drawn::kPicture, target.x(), target.y(), {}, false, target});
  }

 private:
  std::shared_ptr<CanvasLog> log_;
  TIPOFont font_;
};

inline std::unique_ptr<TIPOCanvas> Recorder(const std::shared_ptr<CanvasLog>& log) {
  return std::make_unique<RecordingCanvas>(log);
}

}  // namespace qb::test
