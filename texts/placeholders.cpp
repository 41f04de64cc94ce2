/*
 * Copies a text from left to right and swaps in a value wherever a placeholder name begins. The
 * position moves on in the source text only, so values already written to the result are not
 * searched again: "<X> of <Y>" with "<Y>" for <X> and "3" for <Y> gives "<Y> of 3".
 */
#include "texts/placeholders.h"

namespace qb {

std::string FillPlaceholders(std::string_view text, std::initializer_list<Placeholder> values) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Placeholder* best = nullptr;
    // An empty name is skipped because it would match everywhere and never move the position on,
    // so the loop wouldn't end. Near the end of the text substr returns a shorter piece, which
    // simply fails to match a longer name. With equal names the first one given is kept, since
    // only a longer name replaces it.
    for (const Placeholder& p : values)
      if (!p.name.empty() && p.name[0] == text[pos] &&
          text.substr(pos, p.name.size()) == p.name &&
          (!best || p.name.size() > best->name.size()))
        best = &p;
    if (best) {
      out.append(best->value);
      pos += best->name.size();
    } else {
      // A "<" that starts no given name is copied like any other character, so tags and
      // placeholders without a value stay in the text as they are.
      out.push_back(text[pos++]);
    }
  }
  return out;
}

}  // namespace qb
