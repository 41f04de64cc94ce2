// The HTML panel's markup pass without a window: it scans the program's own
// small tag language, wraps the text, records link and hint areas and
// measures the content height. It draws through a sink and measures through
// a TextMeasurer, so that the panel paints with it and tests run it with a
// fixed-advance fake font.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/textmeasurer.h"
#include "controls/types.h"

namespace qb {

// Font style bits switched by <b>, <i>, <u> and <s>.
enum HtmlFontStyle { hfsBold = 1, hfsItalic = 2, hfsUnderline = 4, hfsStrikeOut = 8 };

struct HtmlRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  // Left and top inside, right and bottom outside.
  bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
  bool operator==(const HtmlRect&) const = default;
};

struct HtmlArea {
  std::string text;  // link target or hint text
  HtmlRect rect;
};

struct HtmlLayoutParams {
  int width = 250;
  int lineHeight = 0;  // extra pixels per line
  int paragraphHeight = 10;
  int paragraphHeight2 = 10;
  int padding = 0;
  int paddingTop = 0, paddingRight = 0, paddingBottom = 0, paddingLeft = 0;
  int startX = 0, startY = 0;
  int endX = 0;
  TColor linkColor = 0xFF0000;
};

// Positions kept by <remx>/<remy> from one pass to the next.
struct HtmlRemembered {
  int x = 0;
  int y = 0;
};

struct HtmlPictureSize {
  int width = 0;
  int height = 0;
};

// What the pass draws. The measurer passed beside it must measure in the
// style last set here.
class HtmlSink {
 public:
  virtual ~HtmlSink() = default;
  virtual void SetStyle(int styleBits) { (void)styleBits; }
  // clDefault: the panel's own text colour.
  virtual void SetColor(TColor color) { (void)color; }
  virtual void Text(int x, int y, std::string_view text) { (void)x, (void)y, (void)text; }
  // Draws the named picture with its top left corner at (x, y); no value
  // when there is no such picture.
  virtual std::optional<HtmlPictureSize> Picture(std::string_view name, int x, int y) {
    (void)name, (void)x, (void)y;
    return std::nullopt;
  }
};

struct HtmlLayoutResult {
  int contentHeight = 0;
  std::vector<HtmlArea> links;
  std::vector<HtmlArea> hints;
};

// One pass over markup. The style starts at styleBits (the pass changes it
// as the tags say; the sink hears every change).
HtmlLayoutResult LayoutHtml(std::string_view markup, const HtmlLayoutParams& params, HtmlRemembered& remembered,
                            const TextMeasurer& measurer, HtmlSink& sink, int styleBits = 0);

// The automatic markup: with lineBreaks every CR LF becomes "<p>"; with
// links a lower-case "host.tld/path" after a space becomes a link.
std::string PrepareHtml(std::string_view text, bool links, bool lineBreaks);

// The address a link target opens: a target with a scheme ("https://...")
// unchanged, a bare host completed with https. "link:N" targets unchanged.
std::string CompleteLinkTarget(std::string_view target);

// The number of a "link:N" target (blanks around N allowed); no value when
// the target is not one.
std::optional<int> LinkNumber(std::string_view target);

// The address with appendix added when part occurs in it in any case.
std::string AddUrlAppendix(std::string address, std::string_view part, std::string_view appendix);

}  // namespace qb
