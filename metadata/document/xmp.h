// The few XMP values the document readers take from a metadata packet: the
// text of the first element with a given tag name (namespace prefix
// included), its text pieces trimmed and joined with a blank, so that a
// title inside rdf:Alt/rdf:li comes out as its plain text.
#pragma once

#include <string>
#include <string_view>

namespace qb {

class TXmpPacket {
 public:
  explicit TXmpPacket(std::string_view packet) : packet_(packet) {}
  // Empty when the element is missing. Character references and the five
  // XML entities are decoded; the result is valid UTF-8.
  std::string Value(std::string_view tagName) const;
  // The first 19 characters of the value with every "T" made a blank
  // ("2021-03-04T10:11:12+01:00" gives "2021-03-04 10:11:12").
  std::string DateValue(std::string_view tagName) const;

 private:
  std::string packet_;
};

}  // namespace qb
