/*
 * Turns the tag markup into positioned text, pictures and link and hint areas. A Pass walks the
 * markup once, handing the text before a tag to DrawRun and the tag to ApplyTag; both move one pen
 * (x_, y_), so each starts where the other stopped. Widths come from the measurer while output
 * goes to the sink, so a style change must reach the sink before the next width is asked for.
 * PrepareHtml works on the text before a pass, and the link helpers work on the recorded targets
 * after it.
 */
#include "controls/htmllayout.h"

#include <algorithm>
#include <cctype>

#include "controls/hexcolor.h"
#include "core/basic.h"
#include "core/regex.h"
#include "core/utf8.h"

namespace qb {
namespace {

// The cast keeps UTF-8 bytes from 0x80 up from counting as blanks where char is signed. Tabs, CR
// and LF are blanks here, not only the space.
bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }

std::string_view DropLeadingBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The argument of a tag "<prefix...>" of more than minLength characters.
std::optional<std::string_view> TagArgument(std::string_view tag, std::string_view prefix, std::size_t minLength) {
  // "<hint=ab>" has 9 characters, more than 7, so the argument is the 9 - 6 - 1 = 2 characters
  // "ab". minLength must not be below the prefix length, or the subtraction could wrap around.
  if (tag.size() <= minLength || !StartsWith(tag, prefix)) return std::nullopt;
  return tag.substr(prefix.size(), tag.size() - prefix.size() - 1);
}

std::optional<int> Number(std::string_view s) {
  // Checked first so that a malformed number gives no value instead of 0, and the caller can leave
  // its position alone.
  if (!IsIntegerText(s)) return std::nullopt;
  return StrToIntDef(s, 0);
}

class Pass {
 public:
  Pass(const HtmlLayoutParams& p, HtmlRemembered& rem, const TextMeasurer& m, HtmlSink& sink, int style)
      : p_(p), rem_(rem), m_(m), sink_(sink), style_(style) {}

  HtmlLayoutResult Run(std::string_view html) {
    sink_.SetColor(clDefault);
    lineH_ = m_.TextHeight() + p_.lineHeight;
    lineStart_ = p_.padding + p_.paddingLeft + p_.startX;
    x_ = lineStart_;
    y_ = p_.padding + p_.paddingTop + p_.startY;
    maxY_ = y_;
    rightEdge_ = p_.width - p_.padding - p_.paddingRight;
    // With width 250, padding 5 and endX 10 the right edge is 245 and lines wrap at 235.
    wrapLimit_ = rightEdge_ - p_.endX;
    std::size_t pos = 0;
    for (;;) {
      const std::size_t lt = html.find('<', pos);
      if (lt == std::string_view::npos) {
        DrawRun(html.substr(pos));
        break;
      }
      // The first ">" closes the tag, whatever lies between: in "a < b <b>" the tag is "< b <b>",
      // which ApplyTag does not know and draws as text.
      const std::size_t gt = html.find('>', lt);
      if (gt == std::string_view::npos) {
        // No tag can close any more: the rest is text and the pass ends.
        DrawRun(html.substr(pos));
        break;
      }
      DrawRun(html.substr(pos, lt - pos));
      pos = gt + 1;
      ApplyTag(html.substr(lt, gt - lt + 1));
      // Tags can move the pen up again, so the lowest position is kept for the content height.
      maxY_ = std::max(maxY_, y_);
    }
    if (y_ < maxY_) y_ = maxY_;
    result_.contentHeight = y_ + lineH_ + p_.padding + p_.paddingBottom;
    // A member is not moved implicitly on return. The areas leave the object here, so a Pass
    // serves for a single Run.
    return std::move(result_);
  }

 private:
  // Strictly less: with the pen at 0 and the limit at 250, a text 249 wide fits and one 250 wide
  // does not.
  bool Fits(std::string_view s) const { return m_.TextWidth(s) + x_ < wrapLimit_; }

  void NewLine() {
    x_ = lineStart_;
    y_ += lineH_;
  }

  void Draw(std::string_view s) {
    sink_.Text(x_, y_, s);
    x_ += m_.TextWidth(s);
  }

  // Works in three steps: start a new line if the first word no longer fits behind the pen, draw
  // the run whole if it fits, else cut it line by line.
  void DrawRun(std::string_view run) {
    if (x_ > lineStart_) {
      std::string_view word = DropLeadingBlanks(run);
      const std::size_t space = word.find(' ');
      // The word is measured with its following space, so that space has to fit too.
      if (space != std::string_view::npos) word = word.substr(0, space + 1);
      if (!word.empty() && !Fits(word)) {
        NewLine();
        // The run now opens a line, where its leading blanks would show as an indent.
        run = DropLeadingBlanks(run);
      }
    }
    if (DropLeadingBlanks(run).empty()) return;
    if (Fits(run)) {
      Draw(run);
      return;
    }
    for (;;) {
      // With characters 10 wide, the pen at 0 and a limit of 55, "aaa bbb" fails at "aaa bb" (60).
      // The last break is the space at 3, so "aaa" is drawn and "bbb" starts the next line.
      std::size_t lastBreak = std::string_view::npos;
      std::size_t cut = std::string_view::npos;
      for (std::size_t i = 0; i < run.size();) {
        const utf8::CodePoint cp = utf8::DecodeAt(run, i);
        // Noted before the width test, so a space that itself no longer fits still serves as the
        // break. Index 0 is excluded because it would give an empty line.
        if (i > 0 && (cp.code == U' ' || cp.code > 10000)) lastBreak = i;
        if (!Fits(run.substr(0, i + cp.len))) {
          cut = i;
          break;
        }
        i += cp.len;
      }
      // The last trial was the whole rest: it fits. Measuring the rest
      // again before each line made a long unbroken run quadratic.
      if (cut == std::string_view::npos) {
        Draw(run);
        return;
      }
      std::size_t end = lastBreak != std::string_view::npos ? lastBreak : cut;
      // Not even the first character fits. Drawing the whole rest ends the loop, which would
      // otherwise cut empty pieces forever.
      if (end == 0) end = run.size();
      Draw(run.substr(0, end));
      NewLine();
      run = DropLeadingBlanks(run.substr(end));
      // An open link or hint begins again on the new line, so its area covers the part drawn from
      // there on.
      if (link_) linkStartX_ = x_, linkStartY_ = y_;
      if (hint_) hintStartX_ = x_, hintStartY_ = y_;
      if (run.empty()) return;
    }
  }

  HtmlRect AreaRect(int startX, int startY) const {
    return HtmlRect{x_ < startX ? lineStart_ : startX, startY, x_, y_ + lineH_};
  }

  void SetStyleBit(int bit, bool on) {
    style_ = on ? (style_ | bit) : (style_ & ~bit);
    sink_.SetStyle(style_);
  }

  void SetColor(TColor c) {
    color_ = c;
    sink_.SetColor(c);
  }

  // The first matching tag returns. Whatever matches nothing is drawn literally at the end,
  // including "</a>" or "</hint>" with none open.
  void ApplyTag(std::string_view tag) {
    static constexpr struct {
      std::string_view on, off;
      int bit;
    } kStyles[] = {{"<b>", "</b>", hfsBold},
                   {"<i>", "</i>", hfsItalic},
                   {"<u>", "</u>", hfsUnderline},
                   {"<s>", "</s>", hfsStrikeOut}};
    for (const auto& s : kStyles) {
      if (tag == s.on) return SetStyleBit(s.bit, true);
      if (tag == s.off) return SetStyleBit(s.bit, false);
    }
    if (tag == "<p>") {
      x_ = lineStart_;
      y_ += lineH_ + p_.paragraphHeight;
      return;
    }
    if (tag == "<p2>") {
      x_ = lineStart_;
      y_ += lineH_ + p_.paragraphHeight2;
      return;
    }
    if (tag == "<br>") return NewLine();
    // Six digits make 12 characters and three make 9. Three are doubled, "1AF" becoming "11AAFF";
    // a colour that cannot be read is ignored without drawing the tag.
    if (StartsWith(tag, "<col=") && (tag.size() == 12 || tag.size() == 9)) {
      const std::string_view digits = tag.substr(5, tag.size() - 6);
      std::string six;
      if (digits.size() == 3) {
        for (char c : digits) six += std::string(2, c);
      } else {
        six = digits;
      }
      if (auto c = HexColorToColor(six); c && six.find('#') == std::string::npos) SetColor(*c);
      return;
    }
    // Returns to the default colour, not to the one before the last <col=>.
    if (tag == "</col>") return SetColor(clDefault);
    if (auto target = TagArgument(tag, "<a=", 5)) {
      // Kept for "</a>". There is one slot, so one link is open at a time.
      savedColor_ = color_;
      SetColor(p_.linkColor);
      link_ = true;
      linkTarget_ = *target;
      linkStartX_ = x_, linkStartY_ = y_;
      return;
    }
    if (tag == "</a>" && link_) {
      SetColor(savedColor_);
      // Areas are recorded on closing; a link never closed leaves none.
      result_.links.push_back({linkTarget_, AreaRect(linkStartX_, linkStartY_)});
      link_ = false;
      return;
    }
    if (auto text = TagArgument(tag, "<hint=", 7)) {
      hint_ = true;
      hintText_ = *text;
      hintStartX_ = x_, hintStartY_ = y_;
      return;
    }
    if (tag == "</hint>" && hint_) {
      result_.hints.push_back({hintText_, AreaRect(hintStartX_, hintStartY_)});
      hint_ = false;
      return;
    }
    struct Move {
      std::string_view prefix;
      std::size_t minLength;
      int Pass::*field;
      bool relative;
    };
    // <setx=> and <sety=> count from the panel's corner without padding, the other two from the
    // pen. An unreadable number leaves the pen where it is.
    static constexpr Move kMoves[] = {{"<setx=", 7, &Pass::x_, false},
                                      {"<sety=", 7, &Pass::y_, false},
                                      {"<movex=", 8, &Pass::x_, true},
                                      {"<movey=", 8, &Pass::y_, true}};
    for (const Move& mv : kMoves) {
      if (auto arg = TagArgument(tag, mv.prefix, mv.minLength)) {
        if (auto n = Number(*arg)) this->*mv.field = mv.relative ? this->*mv.field + *n : *n;
        return;
      }
    }
    if (auto arg = TagArgument(tag, "<column=", 9)) {
      if (auto n = Number(*arg)) wrapLimit_ = lineStart_ + *n;
      return;
    }
    if (tag == "</column>") {
      wrapLimit_ = rightEdge_;
      return;
    }
    if (tag == "<remx>") {
      // Written to the caller's object, so a <setremx> early in the next pass finds the value left
      // by this one.
      rem_.x = x_;
      return;
    }
    if (tag == "<remy>") {
      rem_.y = y_;
      return;
    }
    if (tag == "<setremx>") {
      x_ = rem_.x;
      return;
    }
    if (tag == "<setremy>") {
      y_ = rem_.y;
      return;
    }
    if (auto arg = TagArgument(tag, "<setstartx=", 12)) {
      if (auto n = Number(*arg)) lineStart_ = *n + p_.padding + p_.paddingLeft;
      // The pen goes to the line start even when the number could not be read.
      x_ = lineStart_;
      return;
    }
    if (auto arg = TagArgument(tag, "<setendx=", 10)) {
      if (auto n = Number(*arg)) wrapLimit_ = rightEdge_ - *n;
      return;
    }
    if (auto name = TagArgument(tag, "<img=", 6)) {
      if (auto size = sink_.Picture(*name, x_, y_)) {
        // Puts the following text level with the picture's bottom: after a picture 50 high with
        // lines of 20 the pen drops by 30.
        y_ += size->height - lineH_;
        x_ += size->width;
      }
      return;
    }
    Draw(tag);
  }

  const HtmlLayoutParams& p_;
  HtmlRemembered& rem_;
  const TextMeasurer& m_;
  HtmlSink& sink_;
  // The starting bits are not announced to the sink, which must already be in that style.
  int style_;
  TColor color_ = clDefault;
  TColor savedColor_ = clDefault;
  int lineH_ = 0, lineStart_ = 0, x_ = 0, y_ = 0, maxY_ = 0, rightEdge_ = 0, wrapLimit_ = 0;
  bool link_ = false, hint_ = false;
  std::string linkTarget_, hintText_;
  int linkStartX_ = 0, linkStartY_ = 0, hintStartX_ = 0, hintStartY_ = 0;
  HtmlLayoutResult result_;
};

}  // namespace

HtmlLayoutResult LayoutHtml(std::string_view markup, const HtmlLayoutParams& params, HtmlRemembered& remembered,
                            const TextMeasurer& measurer, HtmlSink& sink, int styleBits) {
  return Pass(params, remembered, measurer, sink, styleBits).Run(markup);
}

std::string PrepareHtml(std::string_view text, bool links, bool lineBreaks) {
  std::string s(text);
  if (lineBreaks) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        out += "<p>";
        ++i;
      } else {
        out += s[i];
      }
    }
    s = std::move(out);
  }
  if (links) {
    static constexpr std::string_view kAddress = R"( ([a-z0-9.-]+\.[a-z]{2,4}/[a-z0-9.-]+))";
    static const struct {
      std::string tail, replacement;
    } kRules[] = {{R"(\. )", R"( <a=$1>$1</a>\. )"},
                  {R"(\.$)", R"( <a=$1>$1</a>\.)"},
                  {" ", " <a=$1>$1</a> "},
                  {"$", " <a=$1>$1</a>"}};
    // The rules with a full stop run first, because the address pattern accepts dots and the plain
    // rules would take a sentence's final one into the link. A replaced address follows "=" or ">"
    // instead of a space, so later rules pass it by.
    for (const auto& r : kRules) s = RegExprReplaceAll(s, std::string(kAddress) + r.tail, r.replacement);
  }
  return s;
}

std::string CompleteLinkTarget(std::string_view target) {
  if (StartsWith(target, "link:")) return std::string(target);
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then "://".
  const std::size_t colon = target.find("://");
  if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(target[0]))) {
    const bool scheme = std::all_of(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    if (scheme) return std::string(target);
  }
  if (StartsWith(target, "es.") || StartsWith(target, "fr.") || StartsWith(target, "www."))
    return "https://" + std::string(target);
  return "https://www." + std::string(target);
}

std::optional<int> LinkNumber(std::string_view target) {
  if (!StartsWith(target, "link:")) return std::nullopt;
  const std::string n = Trim(target.substr(5));
  if (n.empty()) return std::nullopt;
  return Number(n);
}

std::string AddUrlAppendix(std::string address, std::string_view part, std::string_view appendix) {
  // An empty part is refused first, since it would be found in every address.
  if (!part.empty() && utf8::LowerCase(address).find(utf8::LowerCase(part)) != std::string::npos)
    address += appendix;
  return address;
}

}  // namespace qb
