// The hostile names every writer test feeds through its writer: markup,
// quotes, blanks at the edges, TAB, LF, a control character, non-ASCII and a
// byte that is not UTF-8.
#pragma once

#include <string>
#include <vector>

namespace qb::test {

inline std::vector<std::string> HostileFileNames() {
  return {
      "Tom & Jerry.mp3",
      "<img src=x onerror=\"document.title='IN'+'JECTED'\">.txt",
      "a\"b.txt",
      " lead.txt",
      "trail.txt\t",
      "two\nlines.txt",
      "bad\x01.txt",
      "\xC3\x84rger.txt",
      "\xE6\x97\xA5\xE6\x9C\xAC.txt",
      "=1+1.csv",
      "caf\xE9.txt",  // E9 alone: not UTF-8
  };
}

// Tag texts: markup with closing tags cannot be a Linux file name.
inline std::vector<std::string> HostileTagTexts() {
  return {
      "<script>document.title='IN'+'JECTED'</script>",
      "<a href=\"http://example.invalid/\">x</a>",
  };
}

// What a reader gets back for a written text: invalid bytes in their
// Latin-1 reading, characters XML forbids as U+FFFD.
inline std::string HostileReadBack(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x01) {
      out += "\xEF\xBF\xBD";
    } else if (b == 0xE9 && (i + 1 >= s.size() || (static_cast<unsigned char>(s[i + 1]) & 0xC0) != 0x80)) {
      out += "\xC3\xA9";
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

}  // namespace qb::test
