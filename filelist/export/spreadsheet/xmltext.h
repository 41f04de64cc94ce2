// The one escaper for every text written into XML or HTML.
//
// "&", "<", ">", "\"" and "'" become entities; characters that XML 1.0
// forbids (U+0000-U+0008, U+000B, U+000C, U+000E-U+001F, U+FFFE, U+FFFF)
// become U+FFFD; a byte that is not part of valid UTF-8 takes its Latin-1
// reading (the rule of core/utf8.h). CR is written as "&#13;", since a
// parser turns a raw CR into LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// Appends text escaped for element content.
void AppendXmlText(std::string& out, std::string_view text);
// v in decimal, as attribute values and cell numbers are written.
void AppendInt(std::string& out, std::int64_t v);

// Appends text escaped for an attribute value: TAB and LF also become
// character references, which attribute normalisation would turn into
// blanks.
void AppendXmlAttribute(std::string& out, std::string_view text);

// Appends text escaped for HTML element content or a quoted attribute: as
// AppendXmlText, but CR stays a character (HTML forbids the reference
// "&#13;") and the characters HTML also forbids (U+007F-U+009F, the
// noncharacters) become U+FFFD.
void AppendHtmlText(std::string& out, std::string_view text);

// AppendXmlText into a new string.
std::string XmlText(std::string_view text);

// The text cut after maxChars characters (never inside a character).
std::string_view CutChars(std::string_view text, std::size_t maxChars);

}  // namespace qb
