#include "core/numbers.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/basic.h"

namespace qb {

// ---- Locale capture -------------------------------------------------------------

namespace {

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }

// The first character after the first run of one of `letters`, skipping
// nothing else: for "dd.MM.yy" with "dMy" that is ".", for "h:mm AP" with
// "hH" it is ":". Falls back when the format has none.
std::string SeparatorAfterRun(const QString& format, const QString& letters,
                              const std::string& fallback) {
  int i = 0;
  const int n = format.size();
  while (i < n && !letters.contains(format[i])) ++i;
  if (i == n) return fallback;
  const QChar letter = format[i];
  while (i < n && format[i] == letter) ++i;
  if (i == n || format[i].isLetter() || format[i] == u'\'') return fallback;
  return ToUtf8(QString(format[i]));
}

// Qt's date/time format language into ours: M -> m (month), m -> n
// (minute), H -> h, the am/pm markers and time zones dropped, quoted text
// kept quoted, any other letter quoted so that it stays literal.
std::string QtFormatToPattern(const QString& qt) {
  std::string out;
  const int n = qt.size();
  int i = 0;
  while (i < n) {
    const QChar c = qt[i];
    if (c == u'\'') {
      // Quoted text; '' is a literal quote.
      int j = i + 1;
      QString lit;
      while (j < n) {
        if (qt[j] == u'\'') {
          if (j + 1 < n && qt[j + 1] == u'\'') {
            lit += u'\'';
            j += 2;
            continue;
          }
          break;
        }
        lit += qt[j++];
      }
      i = j + 1;
      if (lit.isEmpty()) {
        out += "\"'\"";
      } else if (lit.contains(u'"')) {
        out += "'" + ToUtf8(lit) + "'";
      } else {
        out += "\"" + ToUtf8(lit) + "\"";
      }
      continue;
    }
    int run = 1;
    while (i + run < n && qt[i + run] == c) ++run;
    switch (c.unicode()) {
      case u'd': out.append(std::min(run, 4), 'd'); break;
      case u'M': out.append(std::min(run, 4), 'm'); break;
      case u'y': out.append(run <= 2 ? 2 : 4, 'y'); break;
      case u'h': case u'H': out.append(std::min(run, 2), 'h'); break;
      case u'm': out.append(std::min(run, 2), 'n'); break;
      case u's': out.append(std::min(run, 2), 's'); break;
      case u'z': out.append(run >= 3 ? 3 : 1, 'z'); break;
      case u'a': case u'A': case u'p': case u'P': case u't': break;  // am/pm, zone
      default:
        if (c.isLetter()) {
          out += "\"" + ToUtf8(QString(run, c)) + "\"";
        } else {
          out += ToUtf8(QString(run, c));
        }
    }
    i += run;
  }
  return Trim(out);
}

FormatSettings Capture(const QLocale& loc) {
  FormatSettings fs;
  fs.decimalSeparator = ToUtf8(loc.decimalPoint());
  fs.thousandSeparator = ToUtf8(loc.groupSeparator());
  if (fs.decimalSeparator.empty()) fs.decimalSeparator = ".";
  const QString shortDate = loc.dateFormat(QLocale::ShortFormat);
  const QString shortTime = loc.timeFormat(QLocale::ShortFormat);
  fs.dateSeparator = SeparatorAfterRun(shortDate, QStringLiteral("dMy"), "/");
  fs.timeSeparator = SeparatorAfterRun(shortTime, QStringLiteral("hHm"), ":");
  for (int m = 1; m <= 12; ++m) {
    fs.shortMonthNames[m - 1] = ToUtf8(loc.monthName(m, QLocale::ShortFormat));
    fs.longMonthNames[m - 1] = ToUtf8(loc.monthName(m, QLocale::LongFormat));
  }
  // Qt counts Monday as 1 and Sunday as 7; our tables start with Sunday.
  for (int d = 0; d < 7; ++d) {
    const int qtDay = d == 0 ? 7 : d;
    fs.shortDayNames[d] = ToUtf8(loc.dayName(qtDay, QLocale::ShortFormat));
    fs.longDayNames[d] = ToUtf8(loc.dayName(qtDay, QLocale::LongFormat));
  }
  fs.shortDateFormat = QtFormatToPattern(shortDate);
  fs.longDateFormat = QtFormatToPattern(loc.dateFormat(QLocale::LongFormat));
  fs.shortTimeFormat = QtFormatToPattern(shortTime);
  fs.longTimeFormat = QtFormatToPattern(loc.timeFormat(QLocale::LongFormat));
  return fs;
}

}  // namespace

FormatSettings FormatSettings::ForLocale(std::string_view localeName) {
  return Capture(QLocale(QString::fromUtf8(localeName.data(), static_cast<qsizetype>(localeName.size()))));
}

const FormatSettings& SystemFormatSettings() {
  static const FormatSettings settings = Capture(QLocale::system());
  return settings;
}

// ---- Number formats -----------------------------------------------------------------

namespace {

constexpr int kMaxDecimals = 30;

// Fixed notation of a finite, non-negative value with `decimals` decimals,
// rounded half away from zero, "." as the decimal point.
std::string FixedMagnitude(long double v, int decimals) {
  // A tie at `decimals` decimals means v = n / (2 * 10^decimals), whose binary
  // fraction has at most decimals + 1 bits. With more fraction bits there is
  // no tie and to_chars' correct rounding is already the answer; with at most
  // decimals + 1 digits are exact and we round the last one ourselves.
  const bool exactTail = std::trunc(std::ldexp(v, decimals + 1)) == std::ldexp(v, decimals + 1);
  const int precision = exactTail ? decimals + 1 : decimals;

  std::string buf(64 + precision, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, precision);
  if (r.ec != std::errc()) {
    buf.assign(5000 + precision, '\0');
    r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, precision);
  }
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  if (!exactTail) return buf;

  const bool up = buf.back() >= '5';
  buf.pop_back();
  if (!buf.empty() && buf.back() == '.') buf.pop_back();
  if (up) {
    int i = static_cast<int>(buf.size()) - 1;
    for (; i >= 0; --i) {
      if (buf[i] == '.') continue;
      if (buf[i] == '9') {
        buf[i] = '0';
        continue;
      }
      ++buf[i];
      break;
    }
    if (i < 0) buf.insert(buf.begin(), '1');
  }
  return buf;
}

std::string Group(std::string_view digits, const std::string& sep) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

std::string FormatFloat(long double value, int decimals, bool grouped, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  std::string mag = FixedMagnitude(std::fabs(value), decimals);
  const bool zero = mag.find_first_not_of("0.") == std::string::npos;
  const std::size_t dot = mag.find('.');
  std::string intPart = mag.substr(0, dot);
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += grouped ? Group(intPart, fs.thousandSeparator) : intPart;
  if (dot != std::string::npos) out += fs.decimalSeparator + mag.substr(dot + 1);
  return out;
}

}  // namespace

std::string FormatFixed(long double value, int decimals, const FormatSettings& fs) {
  return FormatFloat(value, decimals, false, fs);
}

std::string FormatNumber(long double value, int decimals, const FormatSettings& fs) {
  return FormatFloat(value, decimals, true, fs);
}

std::string FormatInteger(std::int64_t value, bool thousandSeparator, const FormatSettings& fs) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  if (!thousandSeparator) return std::string(s);
  if (s.front() == '-') return "-" + Group(s.substr(1), fs.thousandSeparator);
  return Group(s, fs.thousandSeparator);
}

// ---- Floating point input ---------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses the whole of s as a float whose decimal separator is one of sep1 or
// sep2.
bool ParseFloat(std::string_view s, std::string_view sep1, std::string_view sep2, double& out) {
  std::string norm;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') norm += '-';
    ++i;
  }
  int digits = 0;
  while (i < s.size() && IsDigit(s[i])) {
    norm += s[i++];
    ++digits;
  }
  auto startsWith = [&](std::string_view sep) {
    return !sep.empty() && s.substr(i, sep.size()) == sep;
  };
  if (startsWith(sep1) || startsWith(sep2)) {
    i += startsWith(sep1) ? sep1.size() : sep2.size();
    norm += '.';
    while (i < s.size() && IsDigit(s[i])) {
      norm += s[i++];
      ++digits;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    norm += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      if (s[i] == '-') norm += '-';
      ++i;
    }
    int expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      norm += s[i++];
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  double v = 0;
  auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (r.ec != std::errc() || r.ptr != norm.data() + norm.size()) return false;
  out = v;
  return true;
}

}  // namespace

bool TryStrToFloatAnySep(std::string_view text, double& value, const FormatSettings& fs) {
  value = 0;
  std::string s = Trim(text);
  const bool commaLocale = fs.decimalSeparator == ",";
  const char from = commaLocale ? '.' : ',';
  const char to = commaLocale ? ',' : '.';
  if (auto p = s.find(from); p != std::string::npos) s[p] = to;
  // A locale whose separator is neither "," nor "." still reads "1.5".
  const std::string_view sep1 = commaLocale ? "," : ".";
  const std::string_view sep2 = commaLocale ? "" : std::string_view(fs.decimalSeparator);
  double v = 0;
  if (!ParseFloat(s, sep1, sep2, v)) return false;
  value = v;
  return true;
}

double StrToFloatDefAnySep(std::string_view text, double fallback, const FormatSettings& fs) {
  double v = 0;
  return TryStrToFloatAnySep(text, v, fs) ? v : fallback;
}

// ---- Size units -------------------------------------------------------------------------

namespace {

constexpr const char* kSizeTypeNames[] = {"BestUnit", "Byte", "KB", "MB", "GB", "TB"};
constexpr const char* kUnitTexts[] = {" Byte", " KB", " MB", " GB", " TB"};

}  // namespace

std::string SizeTypeToStr(TSizeType t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i <= 5 ? kSizeTypeNames[i] : "";
}

TSizeType StrToSizeType(std::string_view s, TSizeType fallback) {
  for (int i = 0; i <= 5; ++i)
    if (s == kSizeTypeNames[i]) return static_cast<TSizeType>(i);
  return fallback;
}

TSizeType IntToSizeType(int i, TSizeType fallback) {
  return i >= 0 && i <= 5 ? static_cast<TSizeType>(i) : fallback;
}

namespace {

// value / 2^shift (shift 1 to 40) as FormatFixed (grouped: FormatNumber)
// writes that exact value, by integer arithmetic: a list formats a size
// per row, and the floating-point path goes through the C library's printf.
std::string SizeInUnit(std::int64_t value, int shift, int decimals, bool grouped,
                       const FormatSettings& fs) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  const std::uint64_t mag =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
  std::uint64_t whole = mag >> shift, rest = mag & mask;
  // The fraction of a power of two ends after shift decimals; each digit
  // is exact, the rest decides the rounding (half away from zero).
  char fraction[kMaxDecimals];
  for (int i = 0; i < decimals; ++i) {
    rest *= 10;
    fraction[i] = static_cast<char>('0' + (rest >> shift));
    rest &= mask;
  }
  if (rest * 2 > mask) {
    int i = decimals - 1;
    for (; i >= 0 && fraction[i] == '9'; --i) fraction[i] = '0';
    if (i >= 0)
      ++fraction[i];
    else
      ++whole;
  }
  const bool zero =
      whole == 0 && std::all_of(fraction, fraction + decimals, [](char c) { return c == '0'; });
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
  std::string out;
  out.reserve(32);
  if (value < 0 && !zero) out += '-';
  out += grouped ? Group(std::string_view(digits, static_cast<std::size_t>(end - digits)),
                         fs.thousandSeparator)
                 : std::string(digits, end);
  if (decimals > 0) {
    out += fs.decimalSeparator;
    out.append(fraction, static_cast<std::size_t>(decimals));
  }
  return out;
}

// Characters of value written as a decimal integer, sign included.
std::size_t DecimalLength(std::int64_t value) {
  char digits[24];
  return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

}  // namespace

std::string FormatSizeAuto(std::int64_t sizeBytes, const FormatSettings& fs) {
  // The unit goes by the length of the decimal text, sign included.
  const std::size_t len = DecimalLength(sizeBytes);
  if (len <= 3) return FormatInteger(sizeBytes, true, fs) + kUnitTexts[0];
  const int unit = len <= 6 ? 1 : len <= 9 ? 2 : len <= 12 ? 3 : 4;
  return SizeInUnit(sizeBytes, 10 * unit, 3, true, fs) + kUnitTexts[unit];
}

std::string FormatSize(TSizeType sizeType, int decimals, bool showUnit, std::int64_t sizeBytes,
                       bool thousandSeparator, const FormatSettings& fs) {
  int unit = 0;  // power of 1024
  switch (sizeType) {
    case sizeTypeBestUnit: {
      std::int64_t limit = 1024;
      while (unit < 4 && sizeBytes >= limit) {
        ++unit;
        limit <<= 10;
      }
      break;
    }
    case sizeTypeKB: unit = 1; break;
    case sizeTypeMB: unit = 2; break;
    case sizeTypeGB: unit = 3; break;
    case sizeTypeTB: unit = 4; break;
    default: unit = 0;
  }
  std::string out;
  if (decimals > 0 || thousandSeparator) {
    if (unit == 0) {
      out = FormatInteger(sizeBytes, thousandSeparator, fs);
    } else {
      out = SizeInUnit(sizeBytes, 10 * unit, decimals, thousandSeparator, fs);
    }
  } else {
    out = std::to_string(sizeBytes / (std::int64_t{1} << (10 * unit)));
  }
  if (showUnit) out += kUnitTexts[unit];
  return out;
}

// ---- Aspect ratio ------------------------------------------------------------------------

std::string FormatAspectRatio(int width, int height, int mode, bool largerFirst,
                              std::string_view separator, const FormatSettings& fs) {
  if (width == 0 || height == 0) return "";
  const std::string sep(separator);
  auto decimal = [&] {
    const long double w = width, h = height;
    return FormatFixed(largerFirst && height > width ? h / w : w / h, 2, fs);
  };
  if (width == height) return mode == 1 ? FormatFixed(1, 2, fs) : "1" + sep + "1";
  if (mode == 1) return decimal();
  // 64-bit so that INT_MIN has a magnitude.
  std::int64_t a = std::llabs(width), b = std::llabs(height);
  while (b != 0) {
    const std::int64_t t = a % b;
    a = b;
    b = t;
  }
  const std::int64_t w = width / a, h = height / a;
  if (mode == 0 && w > 19 && h > 19) return decimal();
  if (largerFirst && h >= w) return std::to_string(h) + sep + std::to_string(w);
  return std::to_string(w) + sep + std::to_string(h);
}

// ---- Font styles and sort order -------------------------------------------------------------

std::string FontStyleTypeToStr(TFontStyleType t) {
  switch (t) {
    case fstBold: return "bold";
    case fstItalic: return "italic";
    case fstBoldItalic: return "bold-italic";
    default: return "regular";
  }
}

TFontStyleType StrToFontStyleType(std::string_view s) {
  if (s == "bold") return fstBold;
  if (s == "italic") return fstItalic;
  if (s == "bold-italic") return fstBoldItalic;
  return fstRegular;
}

int FontStyleTypeToInt(TFontStyleType t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i <= 3 ? i : -1;
}

TSortingOrderType IntToSortingOrderType(int i) { return i == 1 ? soDescending : soAscending; }

}  // namespace qb
