// Filling the placeholders of a text ("<X>", "<Y>", "<EXT>", ...).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qb {

struct Placeholder {
  std::string_view name;   // with its brackets: "<X>"
  std::string_view value;
};

// The text with every placeholder replaced by its value, in one pass: a
// value that itself holds a placeholder ("<Y>" inside a file name) is never
// replaced again. Where several names match at one place the longest wins.
std::string FillPlaceholders(std::string_view text, std::initializer_list<Placeholder> values);

// The placeholders that texts carry and translations must keep.
inline constexpr std::string_view kTextPlaceholders[] = {
    "<X>", "<Y>", "<E>", "<C>", "<C1>", "<C2>", "<F>", "<EXT>", "<WEB>"};

}  // namespace qb
