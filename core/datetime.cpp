// 64-bit time_t in this file on 32-bit targets too, so that Unix times past
// 2038 convert; no time_t crosses this file's interface.
#ifndef _TIME_BITS
#define _TIME_BITS 64
#endif

#include "core/datetime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "core/basic.h"
#include "core/rounding.h"
#include "core/utf8.h"

namespace qb {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kSerialOf1970 = 25569;  // 1970-01-01 as a TDateTime
constexpr std::int64_t kSerialOf1904 = 1462;   // 1904-01-01
constexpr std::int64_t kMinSerial = -693593;   // 0001-01-01
constexpr std::int64_t kMaxSerial = 2958465;   // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard
// Hinnant's algorithms; exact for every year).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 +
                       static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

std::int64_t SerialOf(int y, int m, int d) { return DaysFromCivil(y, m, d) + kSerialOf1970; }

// A value as whole days and milliseconds of that day.
bool SplitValue(TDateTime v, std::int64_t& day, std::int64_t& msOfDay) {
  if (!std::isfinite(v) || v < static_cast<double>(kMinSerial) - 1 ||
      v >= static_cast<double>(kMaxSerial + 1))
    return false;
  if (v >= 0) {
    const auto total = static_cast<std::int64_t>(std::llround(v * static_cast<double>(kMsPerDay)));
    day = total / kMsPerDay;
    msOfDay = total % kMsPerDay;
  } else {
    // Before day 0 the fraction counts forward from the start of the day:
    // -1.25 is day -1 at 06:00.
    const double d = std::trunc(v);
    day = static_cast<std::int64_t>(d);
    msOfDay = static_cast<std::int64_t>(std::llround((d - v) * static_cast<double>(kMsPerDay)));
    if (msOfDay >= kMsPerDay) {
      msOfDay -= kMsPerDay;
      day -= 1;
    }
  }
  return day >= kMinSerial && day <= kMaxSerial;
}

TDateTime Compose(std::int64_t day, std::int64_t msOfDay) {
  const double t = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
  return day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t;
}

std::string Pad(std::int64_t v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int DigitsValue(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

// ---- Calendar -------------------------------------------------------------------------

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         millisecond >= 0 && millisecond < 1000;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, TDateTime& value) {
  if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second, millisecond)) return false;
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  value = Compose(SerialOf(year, month, day), ms);
  return true;
}

bool DecodeDateTime(TDateTime value, DateTimeParts& parts) {
  std::int64_t day = 0, ms = 0;
  if (!SplitValue(value, day, ms)) return false;
  std::int64_t y = 0;
  CivilFromDays(day - kSerialOf1970, y, parts.month, parts.day);
  parts.year = static_cast<int>(y);
  parts.hour = static_cast<int>(ms / 3600000);
  parts.minute = static_cast<int>(ms / 60000 % 60);
  parts.second = static_cast<int>(ms / 1000 % 60);
  parts.millisecond = static_cast<int>(ms % 1000);
  // Day 0 (1899-12-30) was a Saturday.
  parts.dayOfWeek = static_cast<int>(((day % 7) + 7 + 6) % 7);
  return true;
}

// ---- Unix time ---------------------------------------------------------------------------

bool DateTimeToUnixTime(TDateTime localValue, std::int64_t& unixSeconds) {
  std::int64_t day = 0, ms = 0;
  if (!SplitValue(localValue, day, ms)) return false;
  // Local seconds since 1970 as if local were UTC, halves of a second to even.
  const std::int64_t totalMs = (day - kSerialOf1970) * kMsPerDay + ms;
  std::int64_t local = totalMs / 1000;
  std::int64_t rem = totalMs % 1000;
  if (rem < 0) {
    rem += 1000;
    local -= 1;
  }
  if (rem > 500 || (rem == 500 && (local & 1) != 0)) ++local;

  // Convert with the rules of that date: mktime with the DST flag unknown.
  std::int64_t y = 0;
  int m = 0, d = 0;
  std::int64_t days = local / 86400, secs = local % 86400;
  if (secs < 0) {
    secs += 86400;
    days -= 1;
  }
  CivilFromDays(days, y, m, d);
  std::tm tm{};
  tm.tm_year = static_cast<int>(y - 1900);
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = static_cast<int>(secs / 3600);
  tm.tm_min = static_cast<int>(secs / 60 % 60);
  tm.tm_sec = static_cast<int>(secs % 60);
  tm.tm_isdst = -1;
  errno = 0;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) && errno != 0) return false;
  unixSeconds = static_cast<std::int64_t>(t);
  return true;
}

std::atomic<unsigned> TimeZoneGeneration{0};

bool UnixTimeToDateTime(std::int64_t unixSeconds, TDateTime& value) {
  // localtime_r costs more than the rest of a file's walk together.
  struct Kept {
    std::int64_t seconds = 0;
    unsigned generation = 0;
    TDateTime value = 0;
    bool ok = false;
    bool set = false;
  };
  thread_local Kept kept;
  const unsigned generation = TimeZoneGeneration.load(std::memory_order_acquire);
  if (kept.set && kept.seconds == unixSeconds && kept.generation == generation) {
    value = kept.value;
    return kept.ok;
  }
  value = 0;
  const auto t = static_cast<std::time_t>(unixSeconds);
  if (static_cast<std::int64_t>(t) != unixSeconds) return false;
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return false;
  const bool ok = TryEncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                    std::min(tm.tm_sec, 59), 0, value);
  if (!ok) value = 0;
  kept = {unixSeconds, generation, value, ok, true};
  return ok;
}

// ---- Stamps ----------------------------------------------------------------------------------

namespace {

// The stamp filled to 14 digits, or empty when it is no stamp.
std::string PrepareStamp(std::string_view stamp) {
  if (stamp.size() > 14) return "";
  std::string s(stamp);
  s.resize(14, '0');
  return AllDigits(s) ? s : "";
}

}  // namespace

std::string DateTimeToStamp(TDateTime value) {
  DateTimeParts p;
  if (!DecodeDateTime(value, p)) return "";
  return Pad(p.year, 4) + Pad(p.month, 2) + Pad(p.day, 2) + Pad(p.hour, 2) + Pad(p.minute, 2) +
         Pad(p.second, 2);
}

TDateTime StampToDateTime(std::string_view stamp, TDateTime fallback) {
  const std::string s = PrepareStamp(stamp);
  if (s.empty()) return fallback;
  std::string_view v(s);
  TDateTime result = 0;
  // A damaged stamp (month 13, hour 24) is bad input like any other: the
  // fallback, not an exception.
  if (!TryEncodeDateTime(DigitsValue(v.substr(0, 4)), DigitsValue(v.substr(4, 2)),
                         DigitsValue(v.substr(6, 2)), DigitsValue(v.substr(8, 2)),
                         DigitsValue(v.substr(10, 2)), DigitsValue(v.substr(12, 2)), 0, result))
    return fallback;
  return result;
}

std::string StampToReadable(std::string_view stamp) {
  const std::string s = PrepareStamp(stamp);
  if (s.empty()) return "";
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(8, 2) + ":" +
         s.substr(10, 2) + ":" + s.substr(12, 2);
}

// ---- Parsing ------------------------------------------------------------------------------------

TDateTime ISOToDateTime(std::string_view text) {
  const std::string t = Trim(text);
  if (t.size() < 10) return 0;
  const std::string_view v(t);
  const std::string_view ys = v.substr(0, 4), ms = v.substr(5, 2), ds = v.substr(8, 2);
  if (!IsIntegerText(ys) || !IsIntegerText(ms) || !IsIntegerText(ds)) return 0;
  const int y = StrToIntDef(ys, 0), m = StrToIntDef(ms, 0), d = StrToIntDef(ds, 0);
  TDateTime result = 0;
  // An invalid date stays 0 even with a valid time; a time alone on day 0
  // would read as 1899-12-30.
  if (!TryEncodeDateTime(y, m, d, 0, 0, 0, 0, result)) return 0;
  if (t.size() == 19) {
    const std::string_view hs = v.substr(11, 2), ns = v.substr(14, 2), ss = v.substr(17, 2);
    if (IsIntegerText(hs) && IsIntegerText(ns) && IsIntegerText(ss)) {
      TDateTime withTime = 0;
      if (TryEncodeDateTime(y, m, d, StrToIntDef(hs, 0), StrToIntDef(ns, 0), StrToIntDef(ss, 0), 0,
                            withTime))
        result = withTime;
    }
  }
  return result;
}

bool IsValidISODate(std::string_view text, std::string_view separator) {
  if (separator.empty() || utf8::CountChars(separator) != 1) return false;
  std::string digits;
  std::size_t pos = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos >= text.size()) return false;
    const std::size_t len = utf8::DecodeAt(text, pos).len;
    const std::string_view ch = text.substr(pos, len);
    pos += len;
    if (i == 4 || i == 7) {
      if (ch != separator) return false;
    } else {
      if (len != 1 || ch[0] < '0' || ch[0] > '9') return false;
      digits += ch[0];
    }
  }
  if (pos != text.size()) return false;
  const std::string_view dv(digits);
  return IsValidDate(DigitsValue(dv.substr(0, 4)), DigitsValue(dv.substr(4, 2)),
                     DigitsValue(dv.substr(6, 2)));
}

TDateTime ParseDateTimeByPattern(std::string_view text, std::string_view pattern,
                                 TDateTime fallback) {
  if (text.empty() || pattern.empty()) return fallback;
  std::string fields;
  for (char c : pattern) {
    const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (std::string_view("dhsymn").find(l) == std::string_view::npos) continue;
    if (fields.empty() || fields.back() != l) fields += l;
  }
  std::vector<int> numbers;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), 1000000000);  // beyond any field
    numbers.push_back(static_cast<int>(v));
  }
  if (numbers.size() != fields.size()) return fallback;
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    switch (fields[i]) {
      case 'y': y = numbers[i]; break;
      case 'm': m = numbers[i]; break;
      case 'd': d = numbers[i]; break;
      case 'h': h = numbers[i]; break;
      case 'n': n = numbers[i]; break;
      case 's': s = numbers[i]; break;
    }
  }
  TDateTime result = 0;
  return TryEncodeDateTime(y, m, d, h, n, s, 0, result) ? result : fallback;
}

// ---- Durations --------------------------------------------------------------------------------

namespace {

std::string TimeStr(std::int64_t seconds, std::string_view sep, bool dropZeroHours) {
  std::string sign;
  std::uint64_t s = static_cast<std::uint64_t>(seconds);
  if (seconds < 0) {
    sign = "-";
    s = 0 - s;  // magnitude, INT64_MIN included
  }
  const std::uint64_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
  // Appended in place: GCC 12 at -O3 warns falsely (restrict) on a literal
  // plus a temporary string.
  std::string out = sign;
  auto two = [&out](std::uint64_t v) {
    if (v < 10) out += '0';
    out += std::to_string(v);
  };
  if (!(dropZeroHours && h == 0)) {
    two(h);
    out += sep;
  }
  two(m);
  out += sep;
  two(sec);
  return out;
}

}  // namespace

std::string SecondsToTimeStr(std::int32_t seconds, std::string_view separator) {
  return TimeStr(seconds, separator, false);
}

std::string SecondsToShortTimeStr(std::int32_t seconds, std::string_view separator) {
  return TimeStr(seconds, separator, true);
}

std::string FormatSecondsDuration(bool withMilliseconds, std::string_view separator,
                                  double seconds) {
  if (!withMilliseconds) return TimeStr(RoundHalfEven(seconds), separator, true);
  // Round the whole value to milliseconds first, so 1.9996 carries into the
  // seconds ("00:02:000") instead of giving 1000 milliseconds.
  const std::int64_t totalMs = RoundHalfEven(seconds * 1000.0);
  const std::uint64_t mag =
      totalMs < 0 ? 0 - static_cast<std::uint64_t>(totalMs) : static_cast<std::uint64_t>(totalMs);
  const std::string head = TimeStr(static_cast<std::int64_t>(mag / 1000), separator, true);
  return (totalMs < 0 ? "-" : "") + head + std::string(separator) +
         Pad(static_cast<std::int64_t>(mag % 1000), 3);
}

// ---- Formatting ---------------------------------------------------------------------------------

namespace {

constexpr int kMaxFormatDepth = 3;  // locale formats nested in "c", "t", "ddddd"

void AppendFormatted(std::string& out, std::string_view pattern, const DateTimeParts& p,
                     bool timeIsZero, const FormatSettings& fs, int depth) {
  if (depth > kMaxFormatDepth) return;
  char lastLetter = 0;  // upper-case letter of the previous letter token
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = pattern.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end == pattern.size() ? end : end + 1;
      continue;
    }
    char token = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    std::size_t count = 1;
    while (i + count < pattern.size() && (pattern[i + count] | 0x20) == (c | 0x20) &&
           ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      ++count;
    const bool letter = token >= 'A' && token <= 'Z';
    // "m" right after an hour token means minutes.
    if (token == 'M' && lastLetter == 'H' && count <= 2) token = 'N';
    if (letter) lastLetter = token;
    switch (token) {
      case 'Y':
        out += count <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
        break;
      case 'M':
        if (count == 1) out += std::to_string(p.month);
        else if (count == 2) out += Pad(p.month, 2);
        else if (count == 3) out += fs.shortMonthNames[static_cast<std::size_t>(p.month - 1)];
        else out += fs.longMonthNames[static_cast<std::size_t>(p.month - 1)];
        break;
      case 'D':
        if (count == 1) out += std::to_string(p.day);
        else if (count == 2) out += Pad(p.day, 2);
        else if (count == 3) out += fs.shortDayNames[static_cast<std::size_t>(p.dayOfWeek)];
        else if (count == 4) out += fs.longDayNames[static_cast<std::size_t>(p.dayOfWeek)];
        else if (count == 5) AppendFormatted(out, fs.shortDateFormat, p, timeIsZero, fs, depth + 1);
        else AppendFormatted(out, fs.longDateFormat, p, timeIsZero, fs, depth + 1);
        break;
      case 'H':
        out += count == 1 ? std::to_string(p.hour) : Pad(p.hour, 2);
        break;
      case 'N':
        out += count == 1 ? std::to_string(p.minute) : Pad(p.minute, 2);
        break;
      case 'S':
        out += count == 1 ? std::to_string(p.second) : Pad(p.second, 2);
        break;
      case 'Z':
        out += count >= 3 ? Pad(p.millisecond, 3) : std::to_string(p.millisecond);
        break;
      case 'T':
        AppendFormatted(out, count == 1 ? fs.shortTimeFormat : fs.longTimeFormat, p, timeIsZero, fs,
                        depth + 1);
        break;
      case 'C':
        AppendFormatted(out, fs.shortDateFormat, p, timeIsZero, fs, depth + 1);
        if (!timeIsZero) {
          out += ' ';
          AppendFormatted(out, fs.longTimeFormat, p, timeIsZero, fs, depth + 1);
        }
        break;
      case '/':
        out += fs.dateSeparator;
        break;
      case ':':
        out += fs.timeSeparator;
        break;
      default:
        out.append(pattern.substr(i, count));
    }
    i += count;
  }
}

std::string JulianDateText(const DateTimeParts& p, std::int64_t msOfDay, const FormatSettings& fs) {
  const std::int64_t a = (14 - p.month) / 12;
  const std::int64_t y = p.year + 4800 - a;
  const std::int64_t m = p.month + 12 * a - 3;
  const std::int64_t n = p.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400;
  // In units of 1e-5 days, exactly: (n - 32045.5) * 1e5 + ms / 864, the
  // milliseconds rounded half up (display rounding, positive here).
  std::int64_t frac = msOfDay / 864;
  if ((msOfDay % 864) * 2 >= 864) ++frac;
  const std::int64_t units = n * 100000 - 3204550000 + frac;
  return std::to_string(units / 100000) + fs.decimalSeparator + Pad(units % 100000, 5);
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& fs) {
  DateTimeParts p;
  if (!DecodeDateTime(value, p)) return "";
  const bool timeIsZero = p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0;
  std::string out;
  AppendFormatted(out, pattern.empty() ? std::string_view("c") : pattern, p, timeIsZero, fs, 0);
  return out;
}

namespace {

// The format upper-cased without blanks, as the special formats are named.
std::string FormatKey(std::string_view format) {
  std::string key;
  for (char c : format)
    if (c != ' ') key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return key;
}

}  // namespace

std::string FormatDateTimeEx(std::string_view format, TDateTime value, std::int64_t unixSeconds,
                             const FormatSettings& fs) {
  const std::string key = FormatKey(format);
  if (key == "UNIXTIMESTAMP" || key == "UNIX") return std::to_string(unixSeconds);
  return FormatDateTimeEx(format, value, fs);
}

std::string FormatDateTimeEx(std::string_view format, TDateTime value, const FormatSettings& fs) {
  const std::string key = FormatKey(format);

  if (key == "UNIXTIMESTAMP" || key == "UNIX") {
    // Unix time is UTC by definition: the local value is converted, not
    // written as if it were UTC.
    std::int64_t secs = 0;
    return DateTimeToUnixTime(value, secs) ? std::to_string(secs) : "";
  }
  std::int64_t day = 0, ms = 0;
  if (key == "MACTIMESTAMP" || key == "MAC") {
    if (!SplitValue(value, day, ms)) return "";
    // Signed: a date before 1904 is negative, not the mirror of one after.
    const std::int64_t totalMs = (day - kSerialOf1904) * kMsPerDay + ms;
    return std::to_string(totalMs / 1000);
  }
  if (key == "JULIANDATE" || key == "JD") {
    DateTimeParts p;
    if (!DecodeDateTime(value, p) || !SplitValue(value, day, ms)) return "";
    return JulianDateText(p, ms, fs);
  }

  std::string prepared;
  const bool dropA = format.find_first_of("aA") != std::string_view::npos;
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else if (quote == '"' && dropA && (c == 'a' || c == 'A')) {
        continue;  // only single quotes protect the letter a
      }
      prepared += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      prepared += c;
    } else if (dropA && (c == 'a' || c == 'A')) {
      // am/pm markers: the list shows 24-hour times.
    } else if (c == '/') {
      prepared += "'/'";  // a slash, not the locale's date separator
    } else {
      prepared += c;
    }
  }
  return FormatDateTime(prepared, value, fs);
}

bool TryDosDateTimeToDateTime(std::uint32_t packed, TDateTime& value) {
  return TryEncodeDateTime(static_cast<int>(packed >> 25) + 1980, static_cast<int>((packed >> 21) & 0xF),
                           static_cast<int>((packed >> 16) & 0x1F), static_cast<int>((packed >> 11) & 0x1F),
                           static_cast<int>((packed >> 5) & 0x3F), static_cast<int>(packed & 0x1F) * 2, 0, value);
}

}  // namespace qb
