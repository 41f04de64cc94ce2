// The HTML panel's markup pass with a fixed-advance fake font (7 px a
// character, 16 px a line), its automatic markup and link completion: no
// window needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/htmllayout.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

struct DrawnText {
  int x, y;
  std::string text;
  bool operator==(const DrawnText&) const = default;
};

std::ostream& operator<<(std::ostream& os, const DrawnText& d) { return os << "(" << d.x << "," << d.y << ",\"" << d.text << "\")"; }

class RecordingSink : public HtmlSink {
 public:
  std::vector<DrawnText> texts;
  std::vector<TColor> colors;
  std::vector<int> styles;
  void SetStyle(int bits) override { styles.push_back(bits); }
  void SetColor(TColor c) override { colors.push_back(c); }
  void Text(int x, int y, std::string_view t) override { texts.push_back({x, y, std::string(t)}); }
  std::optional<HtmlPictureSize> Picture(std::string_view name, int, int) override {
    if (name == "pic") return HtmlPictureSize{20, 30};
    return std::nullopt;
  }
};

struct Laid {
  RecordingSink sink;
  HtmlLayoutResult result;
};

Laid Lay(std::string_view markup, int width = 250, HtmlRemembered* rem = nullptr, HtmlLayoutParams params = {}) {
  test::FixedAdvanceMeasurer m;
  HtmlRemembered local;
  params.width = width;
  Laid r;
  r.result = LayoutHtml(markup, params, rem ? *rem : local, m, r.sink);
  return r;
}

TEST(HtmlLayout, EmptyMarkupIsPaddingsStartAndOneLine) {
  HtmlLayoutParams p;
  p.padding = 2;
  p.paddingTop = 3;
  p.paddingBottom = 5;
  p.startY = 4;
  p.lineHeight = 1;
  const Laid r = Lay("", 250, nullptr, p);
  EXPECT_EQ(r.result.contentHeight, 2 + 3 + 4 + 16 + 1 + 2 + 5);
  EXPECT_TRUE(r.sink.texts.empty());
}

TEST(HtmlLayout, TextsAndTagsAsDrawn) {
  const struct {
    const char* markup;
    std::vector<DrawnText> drawn;
  } cases[] = {
      // The lone space between two tags is lost.
      {"<b>ab</b> <i>cd</i>", {{0, 0, "ab"}, {14, 0, "cd"}}},
      // One-character link target, stray closing tags and unknown tags are text.
      {"<a=x>y", {{0, 0, "<a=x>"}, {35, 0, "y"}}},
      {"</a>z</hint>", {{0, 0, "</a>"}, {28, 0, "z"}, {35, 0, "</hint>"}}},
      {"<blink>a", {{0, 0, "<blink>"}, {49, 0, "a"}}},
      // Colour tags of the right length draw nothing, valid or not; others are text.
      {"<col=zzz>ab", {{0, 0, "ab"}}},
      {"<col=12>ab", {{0, 0, "<col=12>"}, {56, 0, "ab"}}},
      {"<col=1234567>a", {{0, 0, "<col=1234567>"}, {91, 0, "a"}}},
      // Breaks and paragraphs.
      {"a<br>b<p>c<p2>d", {{0, 0, "a"}, {0, 16, "b"}, {0, 42, "c"}, {0, 68, "d"}}},
      // A "<" that no ">" follows: the rest is text and the pass ends.
      {"ab<b>c<d e", {{0, 0, "ab"}, {14, 0, "c<d e"}}},
      {"<", {{0, 0, "<"}}},
      // Positions.
      {"<setx=30>a<movex=-10>b<sety=5>c", {{30, 0, "a"}, {27, 0, "b"}, {34, 5, "c"}}},
      {"<setstartx=20>a<br>b<setstartx=x>c", {{20, 0, "a"}, {20, 16, "b"}, {20, 16, "c"}}},
      {"<setx=12q>a", {{0, 0, "a"}}},
      // A picture: text after it stands on its bottom line; a missing one is nothing.
      {"a<img=pic>b<img=none>c", {{0, 0, "a"}, {27, 14, "b"}, {34, 14, "c"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lay(c.markup).sink.texts, c.drawn) << c.markup;
}

TEST(HtmlLayout, ColourTagsSetRedFirstValues) {
  const Laid r = Lay("<col=F80>a<col=00ff7F>b</col>c<col=zzz>");
  const std::vector<TColor> expected = {clDefault, RGBToColor(0xFF, 0x88, 0), RGBToColor(0, 0xFF, 0x7F), clDefault};
  EXPECT_EQ(r.sink.colors, expected);
}

TEST(HtmlLayout, WrapCutsWordsBreaksAtSpacesAndBetweenCjkCharacters) {
  // Wrap limit 50: seven characters (49 px) fit, eight do not.
  const struct {
    const char* markup;
    std::vector<DrawnText> drawn;
  } cases[] = {
      {"abcdefghijkl", {{0, 0, "abcdefg"}, {0, 16, "hijkl"}}},
      {"abc defgh", {{0, 0, "abc"}, {0, 16, "defgh"}}},
      {"xx 一二三四五六七", {{0, 0, "xx 一二三四"}, {0, 16, "五六七"}}},
      {"一二三四五六七八九十", {{0, 0, "一二三四五六七"}, {0, 16, "八九十"}}},
      // A word that does not fit after others starts a new line.
      {"<b>abcd</b>efgh", {{0, 0, "abcd"}, {0, 16, "efgh"}}},
      // A position beyond the limit: the next word starts a new line.
      {"<setx=200>word", {{0, 16, "word"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lay(c.markup, 50).sink.texts, c.drawn) << c.markup;
}

TEST(HtmlLayout, PanelNarrowerThanItsPaddingsStillEnds) {
  HtmlLayoutParams p;
  p.padding = 20;
  const Laid r = Lay("ab cd<column=0>ef gh", 10, nullptr, p);
  // Each run forms its own line, overflowing.
  EXPECT_EQ(r.sink.texts, (std::vector<DrawnText>{{20, 20, "ab cd"}, {20, 36, "ef gh"}}));
}

TEST(HtmlLayout, NegativeMoveYKeepsTheLowestLineInTheHeight) {
  const Laid r = Lay("a<br>b<br>c<movey=-40>d");
  EXPECT_EQ(r.sink.texts.back(), (DrawnText{7, -8, "d"}));
  EXPECT_EQ(r.result.contentHeight, 32 + 16);
}

TEST(HtmlLayout, RememberedXPersistsBetweenPasses) {
  HtmlRemembered rem;
  Lay("<setremx>a", 250, &rem);
  EXPECT_EQ(Lay("<setremx>a", 250, &rem).sink.texts[0].x, 0);
  Lay("abc<remx>", 250, &rem);
  EXPECT_EQ(rem.x, 21);
  EXPECT_EQ(Lay("<br><setremx>z", 250, &rem).sink.texts[0], (DrawnText{21, 16, "z"}));
}

TEST(HtmlLayout, ColumnsWrapAtTheirOwnLimit) {
  const Laid r = Lay("<column=40>ab cd</column><setstartx=40>ef");
  EXPECT_EQ(r.sink.texts, (std::vector<DrawnText>{{0, 0, "ab cd"}, {40, 0, "ef"}}));
  const Laid wrapped = Lay("<column=30>abc defg");
  EXPECT_EQ(wrapped.sink.texts, (std::vector<DrawnText>{{0, 0, "abc"}, {0, 16, "defg"}}));
}

TEST(HtmlLayout, LinkAndHintAreas) {
  Laid r = Lay("go <a=example.org/x>here</a> <hint=tip>now</hint>");
  ASSERT_EQ(r.result.links.size(), 1u);
  EXPECT_EQ(r.result.links[0].text, "example.org/x");
  EXPECT_EQ(r.result.links[0].rect, (HtmlRect{21, 0, 49, 16}));
  ASSERT_EQ(r.result.hints.size(), 1u);
  EXPECT_EQ(r.result.hints[0].text, "tip");
  EXPECT_EQ(r.result.hints[0].rect, (HtmlRect{49, 0, 70, 16}));
  // Link colour while open, the earlier colour after.
  EXPECT_EQ(r.sink.colors, (std::vector<TColor>{clDefault, 0xFF0000, clDefault}));
  // A link whose text wraps is clickable on its last line, from the line start.
  r = Lay("abc <a=link:1>defg hij</a>", 50);
  ASSERT_EQ(r.result.links.size(), 1u);
  EXPECT_EQ(r.result.links[0].rect, (HtmlRect{0, 32, 21, 48}));
  // A link opened inside another replaces it.
  r = Lay("<a=aa>x<a=bb>y</a>");
  ASSERT_EQ(r.result.links.size(), 1u);
  EXPECT_EQ(r.result.links[0].text, "bb");
}

TEST(PrepareHtml, AddressesAfterASpaceBecomeLinks) {
  const struct {
    const char* text;
    const char* markup;
  } cases[] = {
      {"see example.com/page. Next", "see <a=example.com/page>example.com/page</a>. Next"},
      {"see example.com/page.", "see <a=example.com/page>example.com/page</a>."},
      {"see example.com/page now", "see <a=example.com/page>example.com/page</a> now"},
      {"see es.example.com/a-b", "see <a=es.example.com/a-b>es.example.com/a-b</a>"},
      {"example.com/page at the start", "example.com/page at the start"},
      {"see Example.com/Page now", "see Example.com/Page now"},
      {"see example.com now", "see example.com now"},
      {"see example.com/a/b now", "see example.com/a/b now"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrepareHtml(c.text, true, false), c.markup) << c.text;
}

TEST(PrepareHtml, CrLfBecomesAParagraphLoneBreaksStay) {
  EXPECT_EQ(PrepareHtml("one\r\ntwo", false, true), "one<p>two");
  EXPECT_EQ(PrepareHtml("one\ntwo\r", false, true), "one\ntwo\r");
  EXPECT_EQ(PrepareHtml("one\r\ntwo", false, false), "one\r\ntwo");
}

// Decided: a target with any scheme opens unchanged, a bare one gets
// "https://" ("https://www." before a host without a known prefix). Putting
// "http://www." before everything that lacks "www." would open
// "http://www.https://example.org" for a plain https address.
TEST(LinkTargets, CompletionKeepsSchemesAndGivesBareHostsHttps) {
  const struct {
    const char* target;
    const char* address;
  } cases[] = {
      {"https://host/x", "https://host/x"},
      {"https://example.org", "https://example.org"},
      {"http://example.org/x", "http://example.org/x"},
      {"ftp://files.example.org/a", "ftp://files.example.org/a"},
      {"https://www.example.org", "https://www.example.org"},
      {"http://www.example.org", "http://www.example.org"},
      {"link:3", "link:3"},
      {"es.example.org/x", "https://es.example.org/x"},
      {"fr.example.org", "https://fr.example.org"},
      {"www.example.org", "https://www.example.org"},
      {"example.org/x", "https://www.example.org/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompleteLinkTarget(c.target), c.address) << c.target;
}

TEST(LinkTargets, LinkNumbers) {
  EXPECT_EQ(LinkNumber("link: 12 "), 12);
  EXPECT_EQ(LinkNumber("link:-3"), -3);
  EXPECT_EQ(LinkNumber("link:x"), std::nullopt);
  EXPECT_EQ(LinkNumber("link:"), std::nullopt);
  EXPECT_EQ(LinkNumber("https://x/y"), std::nullopt);
}

TEST(LinkTargets, AppendixWhenThePartOccursInAnyCase) {
  EXPECT_EQ(AddUrlAppendix("https://www.Example.org/x", "EXAMPLE.org", "?l=de"), "https://www.Example.org/x?l=de");
  EXPECT_EQ(AddUrlAppendix("https://www.other.org/x", "example.org", "?l=de"), "https://www.other.org/x");
  EXPECT_EQ(AddUrlAppendix("https://www.example.org/x", "", "?l=de"), "https://www.example.org/x");
}

}  // namespace
}  // namespace qb
