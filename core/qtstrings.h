// The one crossing between the program's UTF-8 strings and Qt's QString
// (QtCore only, so every library may use it).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qb {

inline QString ToQString(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string ToStdString(const QString& s) { return s.toStdString(); }

}  // namespace qb
