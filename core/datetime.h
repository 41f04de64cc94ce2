// Dates, times and durations.
//
// A TDateTime counts days since 1899-12-30 00:00 (proleptic Gregorian), the
// time of day being the fraction. Before that day the integer part is the
// day and the magnitude of the fraction the time: -1.25 is 1899-12-29 06:00.
// Values are local time. Valid values lie from 0001-01-01 to 9999-12-31;
// routines that decode a value give their empty or default result outside
// that range and for NaN.
//
// All routines are pure and thread-safe except that the Unix timestamp
// conversions read the process's time zone (TZ).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numbers.h"

namespace qb {

using TDateTime = double;

struct DateTimeParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 0;  // 0 Sunday to 6 Saturday
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12
// Year 1 to 9999, month 1 to 12, day within the month.
bool IsValidDate(int year, int month, int day);
// Hour below 24, minute and second below 60, millisecond below 1000, none
// negative.
bool IsValidTime(int hour, int minute, int second, int millisecond = 0);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, TDateTime& value);
// Splits a value, rounded to whole milliseconds. False outside the valid
// range.
bool DecodeDateTime(TDateTime value, DateTimeParts& parts);

// ---- Unix time -----------------------------------------------------------------

// The local value converted with the time-zone rules of its own date to
// seconds since 1970-01-01 00:00 UTC (halves of a second to even). A local
// time that occurs twice (clocks turned back) gives one of its two
// instants. False outside the valid range.
bool DateTimeToUnixTime(TDateTime localValue, std::int64_t& unixSeconds);
// The local date-time of a Unix time. False, value 0, when the local time
// cannot be represented (a year before 1 or after 9999 there): 0 is also
// the value of 1899-12-30 00:00, a time like any other. Each thread keeps
// its last answer: a file's three times, and the files of one folder,
// often share their second.
bool UnixTimeToDateTime(std::int64_t unixSeconds, TDateTime& value);
// Whoever changes TZ (and calls tzset) counts it up: the kept answers are
// then asked again.
extern std::atomic<unsigned> TimeZoneGeneration;

// ---- Stamps ------------------------------------------------------------------------

// "yyyymmddhhnnss"; empty for an invalid value.
std::string DateTimeToStamp(TDateTime value);
// Up to 14 digits, filled with "0" on the right, read as
// yyyymmddhhnnss. Longer texts, non-digits and digits that form no valid
// date and time give fallback.
TDateTime StampToDateTime(std::string_view stamp, TDateTime fallback);
// A stamp prepared as above, shown as "yyyy-mm-dd hh:nn:ss" without any date
// check; empty for anything else.
std::string StampToReadable(std::string_view stamp);

// ---- Parsing -----------------------------------------------------------------------

// "yyyy?mm?dd" (the characters between the fields are not looked at),
// optionally followed at exactly 19 characters by "?hh?nn?ss"; the text is
// trimmed first. 0 when no valid date can be read; a time is added only to a
// valid date.
TDateTime ISOToDateTime(std::string_view text);
// Exactly 10 characters, the 5th and 8th equal to separator (which must be
// one character), the others digits, forming a valid date.
bool IsValidISODate(std::string_view text, std::string_view separator);
// The letters y, m, d, h, n, s of pattern name fields (a run of one letter is
// one field, other characters are skipped); every run of digits in text is
// one number; the counts must agree and the fields form a valid date and
// time, else fallback.
TDateTime ParseDateTimeByPattern(std::string_view text, std::string_view pattern,
                                 TDateTime fallback);

// A packed DOS file date and time (year - 1980 in bits 25-31, month 21-24,
// day 16-20, hour 11-15, minute 5-10, seconds / 2 in 0-4). False for a
// value naming no real moment, 0 among them.
bool TryDosDateTimeToDateTime(std::uint32_t packed, TDateTime& value);

// ---- Durations ------------------------------------------------------------------------

// Hours (at least two digits), separator, minutes, separator, seconds:
// 3725 gives "01:02:05". A negative count gets a leading "-".
std::string SecondsToTimeStr(std::int32_t seconds, std::string_view separator);
// The same without the hours field when the hours are 0: 65 gives "01:05".
std::string SecondsToShortTimeStr(std::int32_t seconds, std::string_view separator);
// Without milliseconds: the short form of seconds rounded half to even.
// With them: seconds rounded to whole milliseconds (half to even), the short
// form of the whole seconds, separator, three digits of milliseconds
// (1.9996 gives "00:02:000").
std::string FormatSecondsDuration(bool withMilliseconds, std::string_view separator,
                                  double seconds);

// ---- Formatting ----------------------------------------------------------------------------

// The pattern formatter. Tokens (letters in either case): y/yy two-digit
// year, yyy/yyyy four digits; m, mm month, mmm, mmmm its short and long name;
// m or mm right after an h token (separators between allowed) are minutes;
// d, dd day, ddd, dddd the weekday's short and long name, ddddd, dddddd the
// locale's short and long date; h, hh hour 0-23; n, nn minute; s, ss second;
// z, zzz millisecond; t, tt the locale's short and long time; c the short
// date and, unless the time is 0, the long time. "/" is the locale's date
// separator, ":" its time separator; text in single or double quotes is
// literal; everything else is copied. An empty pattern means "c". Empty for
// an invalid value.
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& fs = SystemFormatSettings());

// The list's date formatter. The format upper-cased without blanks picks:
//   "UNIXTIMESTAMP"/"UNIX": Unix seconds (DateTimeToUnixTime, so UTC);
//   "MACTIMESTAMP"/"MAC": seconds since 1904-01-01 00:00 local, negative
//     before it;
//   "JULIANDATE"/"JD": the Julian date with 5 decimals.
// Any other format: every "a"/"A" outside single quotes is removed, every
// "/" outside quotes is written as a slash, and FormatDateTime does the rest.
std::string FormatDateTimeEx(std::string_view format, TDateTime value,
                             const FormatSettings& fs = SystemFormatSettings());
// The same for a file time known in UTC as well: "UNIX" gives unixSeconds
// as they are (whole seconds, as stat shows them), so that an instant in a
// repeated clock-change hour keeps its own number; every other format
// reads value.
std::string FormatDateTimeEx(std::string_view format, TDateTime value, std::int64_t unixSeconds,
                             const FormatSettings& fs = SystemFormatSettings());

}  // namespace qb
