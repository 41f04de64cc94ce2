/*
 * Escapes text for XML and HTML in one pass, with small helpers that write integers and cut text.
 * The three public appenders differ only in the mode they hand to one shared loop, which classes
 * ASCII bytes by a constant table and decodes the rest as UTF-8. Output goes behind what the
 * string already holds, and nothing is kept between calls.
 */
#include "filelist/export/spreadsheet/xmltext.h"

#include <charconv>

#include "core/utf8.h"

namespace qb {

namespace {

// Class of each ASCII byte: 0 copied, 1 entity or reference, 2 forbidden.
struct AsciiClasses {
  unsigned char cls[128];
  constexpr AsciiClasses() : cls{} {
    // Must run before the lines below, which take TAB, LF and CR out of the forbidden class again.
    for (int b = 0; b < 32; ++b) cls[b] = 2;
    cls['\t'] = 0;
    cls['\n'] = 0;
    cls['\r'] = 1;
    cls['&'] = cls['<'] = cls['>'] = cls['"'] = cls['\''] = 1;
  }
};
constexpr AsciiClasses kClasses;

const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

enum class TMarkup { Text, Attribute, Html };

bool IsNonCharacter(char32_t c) {
  // The mask drops the plane and the lowest bit, so U+1FFFE and U+1FFFF match as U+FFFE does.
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

void AppendEscaped(std::string& out, std::string_view text, TMarkup mode) {
  const bool attribute = mode == TMarkup::Attribute;
  const bool html = mode == TMarkup::Html;
  const std::size_t n = text.size();
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      const unsigned char c = kClasses.cls[b];
      // The table alone decides for element text; attributes and HTML deviate from it here.
      if ((c == 0 && !(attribute && (b == '\t' || b == '\n')) && !(html && b == 0x7F)) ||
          (html && b == '\r')) {
        ++i;
        continue;
      }
      out.append(text.data() + runStart, i - runStart);
      switch (b) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        default: out += kReplacement; break;
      }
      // Unchanged bytes are copied as whole runs: for "a<b" the run "a" goes out before "&lt;",
      // and the "b" after the loop.
      runStart = ++i;
      continue;
    }
    const utf8::CodePoint cp = utf8::DecodeAt(text, i);
    const bool invalid = cp.len == 1;  // a lone byte reads as its Latin-1 character
    const bool forbidden = html ? (cp.code >= 0x7F && cp.code <= 0x9F) || IsNonCharacter(cp.code)
                                : cp.code == 0xFFFE || cp.code == 0xFFFF;
    if (!invalid && !forbidden) {
      i += cp.len;
      continue;
    }
    out.append(text.data() + runStart, i - runStart);
    // A lone byte E9 becomes U+00E9, written as C3 A9; a lone 85 becomes U+FFFD in HTML but U+0085
    // in XML.
    if (invalid && !forbidden)
      utf8::Append(out, cp.code);
    else
      out += kReplacement;
    i += cp.len;
    runStart = i;
  }
  out.append(text.data() + runStart, n - runStart);
}

}  // namespace

void AppendInt(std::string& out, std::int64_t v) {
  // The longest value, the minimum with its sign, takes 20 characters, so the conversion cannot
  // fail.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendXmlText(std::string& out, std::string_view text) {
  AppendEscaped(out, text, TMarkup::Text);
}

void AppendXmlAttribute(std::string& out, std::string_view text) {
  AppendEscaped(out, text, TMarkup::Attribute);
}

void AppendHtmlText(std::string& out, std::string_view text) {
  AppendEscaped(out, text, TMarkup::Html);
}

std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendXmlText(out, text);
  return out;
}

// The result points into the caller's text and is valid only as long as that is.
std::string_view CutChars(std::string_view text, std::size_t maxChars) {
  if (text.size() <= maxChars) return text;  // a character is at least one byte
  return text.substr(0, utf8::AdvanceChars(text, 0, maxChars));
}

}  // namespace qb
