// Folding of accented letters and character-set strings.
#include <algorithm>
#include <vector>

#include "core/basic.h"
#include "core/utf8.h"

namespace qb {

namespace {

// The strings pack their characters back to back with no separator, and one character may take
// several bytes, so members must be walked by code point and never by char.
struct AccentGroup {
  const char* members;  // UTF-8
  char letter;
};

// Tested in this order; the first group holding a character gives its letter.
// Ligatures fold to one letter and the eth to E; dotless i, sharp s and thorn
// are deliberately absent.
constexpr AccentGroup kAccentGroups[] = {
    {"ÀÁÂÃÄÅÆǺĀĂĄ", 'A'}, {"ÇĆĈĊČ", 'C'},       {"ĐĎ", 'D'},          {"ÈÉÊËȨÐĒĔĖĘĚ", 'E'},
    {"ĜĞĠĢǦ", 'G'},       {"ĤĦ", 'H'},          {"ÌÍÎÏĨĪĬĮİ", 'I'},   {"Ĵ", 'J'},
    {"ĶǨ", 'K'},          {"ĹĻĽĿŁ", 'L'},       {"ŃŅŇŊÑ", 'N'},       {"ŌŎŐŒÒÓÔÕÖØƠ", 'O'},
    {"ŔŖŘ", 'R'},         {"ŚŜŞŠȘ", 'S'},       {"ŢŤŦȚ", 'T'},        {"ŨŪŬŮŰŲƯÙÚÛÜ", 'U'},
    {"Ŵ", 'W'},           {"ŶŸÝ", 'Y'},         {"ŹŻŽ", 'Z'},
    {"àáâãäåæǻāăą", 'a'}, {"çćĉċč", 'c'},       {"đď", 'd'},          {"èéêëȩðēĕėęě", 'e'},
    {"ĝğġģǧ", 'g'},       {"ĥħ", 'h'},          {"ìíîïĩīĭį", 'i'},    {"ĵ", 'j'},
    {"ķǩ", 'k'},          {"ĺļľŀł", 'l'},       {"ńņňŋñ", 'n'},       {"ōŏőœòóôõöøơ", 'o'},
    {"ŕŗř", 'r'},         {"śŝşšș", 's'},       {"ţťŧț", 't'},        {"ũūŭůűųưùúûü", 'u'},
    {"ŵ", 'w'},           {"ŷÿý", 'y'},         {"źżž", 'z'},
};

// Code -> letter for every grouped character, first group winning; built once.
const std::vector<std::pair<char32_t, char>>& AccentTable() {
  // The function-local static is filled on the first call and shared from then on. It must stay
  // sorted by code, since RemoveAccents searches it by halving.
  static const std::vector<std::pair<char32_t, char>> table = [] {
    std::vector<std::pair<char32_t, char>> t;
    for (const AccentGroup& g : kAccentGroups) {
      std::string_view s = g.members;
      for (std::size_t i = 0; i < s.size();) {
        utf8::CodePoint cp = utf8::DecodeAt(s, i);
        t.emplace_back(cp.code, g.letter);
        i += cp.len;
      }
    }
    // Stability matters here: entries with equal codes keep the order of the groups, so the unique
    // step below keeps the letter of the earlier group. A plain sort could leave either one in
    // front.
    std::stable_sort(t.begin(), t.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    t.erase(std::unique(t.begin(), t.end(),
                        [](const auto& x, const auto& y) { return x.first == y.first; }),
            t.end());
    return t;
  }();
  return table;
}

}  // namespace

std::string RemoveAccents(std::string_view text) {
  const auto& table = AccentTable();
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    utf8::CodePoint cp = utf8::DecodeAt(text, i);
    i += cp.len;
    // The groups hold no ASCII characters, so these skip the search.
    if (cp.code < 128) {
      out += static_cast<char>(cp.code);
      continue;
    }
    auto it = std::lower_bound(table.begin(), table.end(), cp.code,
                               [](const auto& e, char32_t c) { return e.first < c; });
    // lower_bound stops at the first code not below the wanted one, which may be a larger code or
    // the end, hence both tests.
    if (it != table.end() && it->first == cp.code)
      out += it->second;
    else
      utf8::Append(out, cp.code);  // an invalid byte comes out as its Latin-1 character
  }
  return out;
}

// Adding each new character to members as well as to out drops repeats within chars too: "ab" plus
// "bcc" gives "abc". Repeats already in charSet stay.
std::string CharSetAddChars(std::string_view charSet, std::string_view chars) {
  std::string out(charSet);
  std::u32string members = utf8::ToUtf32(charSet);
  for (char32_t c : utf8::ToUtf32(chars)) {
    if (members.find(c) != std::u32string::npos) continue;
    members.push_back(c);
    utf8::Append(out, c);
  }
  return out;
}

// The order of charSet is kept, and every occurrence goes: "abcb" without "b" gives "ac".
std::string CharSetRemoveChars(std::string_view charSet, std::string_view chars) {
  const std::u32string drop = utf8::ToUtf32(chars);
  std::string out;
  for (char32_t c : utf8::ToUtf32(charSet))
    if (drop.find(c) == std::u32string::npos) utf8::Append(out, c);
  return out;
}

// Order and repeats don't matter, and an empty chars gives true for any set.
bool CharSetContainsAll(std::string_view charSet, std::string_view chars) {
  const std::u32string members = utf8::ToUtf32(charSet);
  for (char32_t c : utf8::ToUtf32(chars))
    if (members.find(c) == std::u32string::npos) return false;
  return true;
}

}  // namespace qb
