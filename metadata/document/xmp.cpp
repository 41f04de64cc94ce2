#include "metadata/document/xmp.h"

#include "core/basic.h"
#include "core/utf8.h"

namespace qb {

namespace {

bool IsNameEnd(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Character data with entities and character references undone.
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
        if (d < 0 || code > 0x10FFFF) {
          code = 0;
          break;
        }
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(d);
      }
    }
    if (code == 0) {
      out += '&';
      continue;
    }
    utf8::Append(out, code);
    i = semi;
  }
  return out;
}

}  // namespace

std::string TXmpPacket::Value(std::string_view tagName) const {
  const std::string open = "<" + std::string(tagName);
  std::size_t at = 0;
  for (;;) {
    at = packet_.find(open, at);
    if (at == std::string::npos) return std::string();
    const std::size_t after = at + open.size();
    if (after < packet_.size() && IsNameEnd(packet_[after])) break;
    at = after;
  }
  const std::size_t tagEnd = packet_.find('>', at);
  if (tagEnd == std::string::npos || packet_[tagEnd - 1] == '/') return std::string();
  const std::size_t close = packet_.find("</" + std::string(tagName), tagEnd);
  const std::string_view inner =
      std::string_view(packet_).substr(tagEnd + 1, (close == std::string::npos ? packet_.size() : close) - tagEnd - 1);
  // The text between the tags inside, each piece trimmed, joined by a blank.
  std::string result;
  std::size_t pos = 0;
  while (pos < inner.size()) {
    const std::size_t lt = inner.find('<', pos);
    const std::string piece = Trim(inner.substr(pos, (lt == std::string_view::npos ? inner.size() : lt) - pos));
    if (!piece.empty()) {
      if (!result.empty()) result += ' ';
      result += DecodeXmlText(piece);
    }
    if (lt == std::string_view::npos) break;
    const std::size_t gt = inner.find('>', lt);
    if (gt == std::string_view::npos) break;
    pos = gt + 1;
  }
  return utf8::MakeValid(result);
}

std::string TXmpPacket::DateValue(std::string_view tagName) const {
  std::string v = Value(tagName).substr(0, 19);
  for (char& c : v)
    if (c == 'T') c = ' ';
  return v;
}

}  // namespace qb
