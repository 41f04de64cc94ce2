// XML text helpers of the document readers: the XMP values of a metadata
// packet, and the decoding of XML character data.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qb {

class TDocDOM;
class TDOMNode;

// The five XML entities and character references undone; anything else
// (an unknown entity, a bare "&") stays as written. The result is valid UTF-8.
std::string DecodeXmlText(std::string_view text);

// The trimmed texts of the text nodes below node, each decoded, joined with
// a blank (a title inside rdf:Alt/rdf:li comes out as its plain text).
std::string JoinedText(const TDOMNode& node);

class TXmpPacket {
 public:
  explicit TXmpPacket(std::string_view packet);
  ~TXmpPacket();
  // The text of the first element with exactly that tag name (namespace
  // prefix included); empty when there is none. In date form, its first 19
  // characters with every "T" made a blank ("2021-03-04T10:11:12+01:00"
  // gives "2021-03-04 10:11:12").
  std::string GetXMPValue(std::string_view tagName, bool dateForm = false) const;

 private:
  std::unique_ptr<TDocDOM> dom_;
};

}  // namespace qb
