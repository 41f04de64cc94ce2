/*
 * Parses an XMP packet once into a DOM when the object is built, then answers each lookup from
 * that tree. A lookup finds the element, gathers the text nodes under it in document order and
 * decodes each piece separately, so a reference split over two nodes is not joined.
 */
#include "metadata/document/xmp.h"

#include "core/basic.h"
#include "core/docdom.h"
#include "core/utf8.h"
#include "metadata/limits.h"

#include <algorithm>
#include <vector>

namespace qb {

std::string DecodeXmlText(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const std::size_t semi = s.find(';', i);
    if (semi == std::string_view::npos || semi - i > 12) {
      out += '&';
      continue;
    }
    const std::string_view ent = s.substr(i + 1, semi - i - 1);
    char32_t code = 0;
    if (ent == "amp") code = '&';
    else if (ent == "lt") code = '<';
    else if (ent == "gt") code = '>';
    else if (ent == "quot") code = '"';
    else if (ent == "apos") code = '\'';
    else if (ent.size() > 1 && ent[0] == '#') {
      const bool hex = ent[1] == 'x' || ent[1] == 'X';
      for (std::size_t k = hex ? 2 : 1; k < ent.size(); ++k) {
        const char c = ent[k];
        int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        // Tested before multiplying, so code stays below 2^25 and cannot wrap, however many digits
        // follow.
        if (d < 0 || code > 0x10FFFF) {
          code = 0;
          break;
        }
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(d);
      }
    }
    // Zero stands for an unknown name, a bad digit and "&#0;" alike. Only the "&" is written and i
    // stays put, so the following characters are copied by later rounds.
    if (code == 0) {
      out += '&';
      continue;
    }
    utf8::Append(out, code);
    // Resuming after the semicolon means decoded text is not scanned again: "&amp;lt;" gives
    // "&lt;".
    i = semi;
  }
  return utf8::MakeValid(out);
}

std::string JoinedText(const TDOMNode& node) {
  std::string result;
  std::vector<const TDOMNode*> stack{&node};
  while (!stack.empty()) {
    const TDOMNode* n = stack.back();
    stack.pop_back();
    if (n->NodeType == dntText) {
      // Trimmed before decoding, so a blank written as "&#32;" survives.
      const std::string piece = Trim(n->Text);
      if (piece.empty()) continue;
      if (!result.empty()) result += ' ';
      result += DecodeXmlText(piece);
    }
    // Pushed last to first, so the first child is popped next.
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(*it);
  }
  return result;
}

TXmpPacket::TXmpPacket(std::string_view packet) : dom_(std::make_unique<TDocDOM>()) {
  dom_->SetCaseSensitive(true);
  dom_->MaxNodes = limits::kDocumentMaxDomNodes;
  // A packet cut by the node cap gives no values rather than those of its
  // beginning.
  if (!dom_->LoadFromString(packet)) dom_->LoadFromString(std::string_view());
}

TXmpPacket::~TXmpPacket() = default;

std::string TXmpPacket::GetXMPValue(std::string_view tagName, bool dateForm) const {
  const TDOMNode* n = dom_->FindElementByTagName(tagName);
  if (!n) return std::string();
  std::string v = JoinedText(*n);
  if (!dateForm) return v;
  // The minimum keeps resize from padding a shorter value with NULs: "2021-03" stays 7 bytes.
  v.resize(std::min<std::size_t>(v.size(), 19));
  for (char& c : v)
    if (c == 'T') c = ' ';
  return v;
}

}  // namespace qb
