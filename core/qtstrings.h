// The one crossing between the program's UTF-8 strings and Qt's QString
// (QtCore only, so every library may use it).
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "core/utf8.h"

namespace qb {

inline QString ToQString(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A cell or name that may hold bytes that are not UTF-8, read as every saved
// file writes it: such a byte is its Latin-1 character (utf8::MakeValid),
// where ToQString would show U+FFFD.
inline QString ToQStringAsSaved(std::string_view s) {
  return utf8::IsValid(s) ? ToQString(s) : ToQString(utf8::MakeValid(s));
}

inline std::string ToStdString(const QString& s) { return s.toStdString(); }

}  // namespace qb
