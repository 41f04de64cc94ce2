// Small text helpers of the spreadsheet writer tests.
#pragma once

#include <sstream>
#include <string>

namespace qb::test {

// The piece of s from the first "from" to the next "to" after it, both
// included; a marker naming what is missing otherwise.
inline std::string Between(const std::string& s, const std::string& from, const std::string& to) {
  const auto a = s.find(from);
  if (a == std::string::npos) return "<missing " + from + ">";
  const auto b = s.find(to, a + from.size());
  if (b == std::string::npos) return "<missing " + to + ">";
  return s.substr(a, b + to.size() - a);
}

// Lower-case hex of the bytes (how the Python checks print texts).
inline std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  for (unsigned char c : s) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

// The lines of text that start with prefix, each with its LF.
inline std::string Lines(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) out += line + "\n";
  return out;
}

}  // namespace qb::test
