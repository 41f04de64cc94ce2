// The HTML panel's markup: the automatic markup of a plain text, then one
// layout pass with a fixed-advance font at a width taken from the input.
#include "controls/htmllayout.h"
#include "fuzz/fuzz_support.h"

namespace {

class FixedMeasurer : public qb::TextMeasurer {
 public:
  // Width counts bytes, not characters: "abc" is 21 wide, and a two-byte UTF-8 letter is 14.
  int TextWidth(std::string_view text) const override { return static_cast<int>(text.size()) * 7; }
  int TextHeight() const override { return 13; }
};

class CountingSink : public qb::HtmlSink {
 public:
  void Text(int, int, std::string_view text) override { bytes += text.size(); }
  std::optional<qb::HtmlPictureSize> Picture(std::string_view name, int, int) override {
    // An empty name reports no picture, so markup can reach both the sized and the missing case.
    if (name.empty()) return std::nullopt;
    return qb::HtmlPictureSize{16, 16};
  }
  std::size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  qb::HtmlLayoutParams params;
  // Width runs from 20 to 1040 in steps of 4, so it is never zero.
  params.width = 20 + data[0] * 4;
  params.padding = data[1] % 8;
  const std::string_view markup(reinterpret_cast<const char*>(data + 2), size - 2);
  const FixedMeasurer measurer;
  CountingSink sink;
  qb::HtmlRemembered remembered;
  (void)qb::LayoutHtml(markup, params, remembered, measurer, sink, data[1] >> 4);
  // The second byte serves several switches: 0x35 gives padding 5, 3 as the first pass's last
  // argument, and here the first flag on and the second off.
  const std::string prepared = qb::PrepareHtml(markup, data[1] & 1, data[1] & 2);
  const qb::HtmlLayoutResult r = qb::LayoutHtml(prepared, params, remembered, measurer, sink);
  for (const qb::HtmlArea& link : r.links) {
    (void)qb::CompleteLinkTarget(link.text);
    (void)qb::LinkNumber(link.text);
  }
  return 0;
}
