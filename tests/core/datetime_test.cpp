/*
 * Exercises conversions of date values held as a double, where the whole part counts days from
 * 1899-12-30 and the fraction is the time of day. Most tests walk a table of inputs and expected
 * results, and many expected values are built with Dt, so the first test pins Dt to literal
 * numbers before the others lean on it. Larger samples are compared with Python and the system's
 * date command as independent references. Tests of Unix time first set a time zone for their
 * scope, because the result depends on it. The last test runs a second thread through several zone
 * changes to show that an answer kept per thread doesn't outlive its zone.
 */
#include "core/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/locales.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::De;
using test::En;

// A refused date is recorded as a failure of the running test but doesn't stop it. The caller then
// gets 0, because a failed encode leaves its output as it was.
TDateTime Dt(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  TDateTime v = 0;
  EXPECT_TRUE(TryEncodeDateTime(y, m, d, h, n, s, ms, v)) << y << "-" << m << "-" << d;
  return v;
}

// The local value of a Unix time the local calendar holds.
TDateTime LocalOfUnix(std::int64_t n) {
  // Starting at -1 keeps an output that was never written apart from 0, which is both a real local
  // time and what a failed conversion stores.
  TDateTime v = -1;
  EXPECT_TRUE(UnixTimeToDateTime(n, v)) << n;
  return v;
}

TEST(Calendar, EncodeDecodeAndTheDayZeroConvention) {
  EXPECT_EQ(Dt(1899, 12, 30), 0.0);
  EXPECT_EQ(Dt(1970, 1, 1), 25569.0);
  // 1900-01-01 is day 2, and the four years 1900 to 1903 add 4 * 365 = 1460 days because 1900 is
  // no leap year, which gives 1462.
  EXPECT_EQ(Dt(1904, 1, 1), 1462.0);
  EXPECT_EQ(Dt(1, 1, 1), -693593.0);
  EXPECT_EQ(Dt(9999, 12, 31), 2958465.0);
  EXPECT_EQ(Dt(2000, 1, 1, 12), 36526.5);
  // Before day 0 the fraction still counts forward from midnight.
  EXPECT_EQ(Dt(1899, 12, 29, 6), -1.25);

  // The last number of each row is the weekday, counted from Sunday as 0. The sign of a value
  // belongs to its day alone: -1.25 is day -1 plus a quarter day, so 06:00 on 12-29, and -0.5 is
  // day 0 at noon, the same moment as 0.5. The row just below 45323 is under a tenth of a
  // millisecond short of midnight, so rounding has to carry into the day, the month and the
  // weekday.
  struct Case {
    TDateTime value;
    DateTimeParts parts;
  } cases[] = {
      {0, {1899, 12, 30, 0, 0, 0, 0, 6}},
      {-1.25, {1899, 12, 29, 6, 0, 0, 0, 5}},
      {-0.5, {1899, 12, 30, 12, 0, 0, 0, 6}},
      {25569.75, {1970, 1, 1, 18, 0, 0, 0, 4}},
      {36585.0, {2000, 2, 29, 0, 0, 0, 0, 2}},
      {45322.999999999, {2024, 2, 1, 0, 0, 0, 0, 4}},  // rounds to the next midnight
      {-693593, {1, 1, 1, 0, 0, 0, 0, 1}},
      {2958465.5, {9999, 12, 31, 12, 0, 0, 0, 5}},
  };
  for (const auto& c : cases) {
    DateTimeParts p;
    ASSERT_TRUE(DecodeDateTime(c.value, p)) << c.value;
    EXPECT_EQ(p.year, c.parts.year) << c.value;
    EXPECT_EQ(p.month, c.parts.month) << c.value;
    EXPECT_EQ(p.day, c.parts.day) << c.value;
    EXPECT_EQ(p.hour, c.parts.hour) << c.value;
    EXPECT_EQ(p.minute, c.parts.minute) << c.value;
    EXPECT_EQ(p.second, c.parts.second) << c.value;
    EXPECT_EQ(p.dayOfWeek, c.parts.dayOfWeek) << c.value;
  }
  DateTimeParts p;
  // NaN compares false with both ends of the range, so a check that only asks whether a value is
  // too small or too large would let it pass.
  EXPECT_FALSE(DecodeDateTime(std::numeric_limits<double>::quiet_NaN(), p));
  EXPECT_FALSE(DecodeDateTime(std::numeric_limits<double>::infinity(), p));
  // The first whole days outside the range at either end: 9999-12-31 is 2958465 and 0001-01-01 is
  // -693593.
  EXPECT_FALSE(DecodeDateTime(2958466.0, p));
  EXPECT_FALSE(DecodeDateTime(-693594.0, p));
  EXPECT_FALSE(DecodeDateTime(1e300, p));

  // The 7 must survive all the refused calls below: a failed encode reports false and doesn't
  // touch its output.
  TDateTime v = 7;
  EXPECT_FALSE(TryEncodeDateTime(2023, 2, 29, 0, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(0, 1, 1, 0, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(10000, 1, 1, 0, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(2024, 1, 1, 24, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(2024, 1, 1, 0, 60, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(2024, 1, 1, 0, 0, -1, 0, v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  // A month outside 1 to 12 has no days, so the answer is 0.
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

// The calendar over the whole valid range against Python's proleptic
// Gregorian date.
TEST(Calendar, SerialsMatchPythonOverTheWholeRange) {
  QB_REQUIRE_TOOL("python3");
  // A fixed seed repeats the same serials on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> serial(-693593, 2958465);
  // Both ends of the range and the days around zero are always included. 60 and 61 are 1900-02-28
  // and 1900-03-01, with no leap day between them, and -36522 is 1800-01-01, at the start of
  // another century year without one.
  std::vector<int> serials = {-693593, 2958465, 0, -1, 60, 61, -36522};
  while (serials.size() < 3000) serials.push_back(serial(rng));
  std::ostringstream args;
  for (int s : serials) args << s << '\n';
  test::TempDir dir;
  test::WriteFile(dir.file("serials.txt"), args.str());
  // Python's isoweekday gives Monday 1 to Sunday 7, and the remainder by 7 turns Sunday into 0,
  // which is how dayOfWeek counts.
  const std::string script =
                  "import sys, datetime\n"
                  "base = datetime.date(1899, 12, 30)\n"
                  "for line in open(sys.argv[1]):\n"
                  "    d = base + datetime.timedelta(days=int(line))\n"
                  "    print(d.year, d.month, d.day, d.isoweekday() % 7)\n";
  int status = -1;
  std::istringstream out(test::RunPython(dir, "cal.py", script, {dir.file("serials.txt")}, &status));
  ASSERT_EQ(status, 0);
  for (int s : serials) {
    int y = 0, m = 0, d = 0, wd = 0;
    // Answers are matched to serials by position alone, so a missing or unreadable number has to
    // end the test; going on would compare later serials with the wrong dates.
    ASSERT_TRUE(out >> y >> m >> d >> wd);
    DateTimeParts p;
    ASSERT_TRUE(DecodeDateTime(s, p));
    ASSERT_EQ(p.year, y) << s;
    ASSERT_EQ(p.month, m) << s;
    ASSERT_EQ(p.day, d) << s;
    ASSERT_EQ(p.dayOfWeek, wd) << s;
    // The way back: encoding the date Python names must give exactly the serial it came from.
    ASSERT_EQ(Dt(y, m, d), s);
  }
}

TEST(Stamps, WriteReadAndReadable) {
  EXPECT_EQ(DateTimeToStamp(Dt(2024, 1, 31, 23, 59, 59)), "20240131235959");
  EXPECT_EQ(DateTimeToStamp(Dt(1, 1, 1)), "00010101000000");
  EXPECT_EQ(DateTimeToStamp(std::numeric_limits<double>::quiet_NaN()), "");

  // The fallback differs from each real date in the table, so a rejected stamp can't be mistaken
  // for a parsed one.
  const TDateTime def = -42;
  // A stamp shorter than 14 digits is read as if filled up with zeros on the right. "202401311200"
  // therefore means 12:00:00 and "20240131" midnight, while "2024" ends up with month 00 and is
  // refused.
  struct Case {
    const char* stamp;
    TDateTime expected;
  } cases[] = {
      {"202401311200", Dt(2024, 1, 31, 12)},
      {"20240131", Dt(2024, 1, 31)},
      {"20240131235959", Dt(2024, 1, 31, 23, 59, 59)},
      {"20240229", Dt(2024, 2, 29)},
      {"2024013112000000", def},  // longer than 14
      {"2024x131", def},
      {" 20240131", def},
      {"", def},
      {"2024", def},  // month 00
      // 14 digits that are no date or time: the fallback, not an exception.
      {"20241399", def},
      {"20230229", def},
      {"20240131240000", def},
      {"20240131235960", def},
      {"00000101000000", def},
  };
  for (const auto& c : cases) {
    EXPECT_NO_THROW({ EXPECT_EQ(StampToDateTime(c.stamp, def), c.expected) << c.stamp; });
  }

  // Making a stamp readable only places the separators: month 13 and day 99 pass through. It
  // yields an empty text just for input that is too long or holds something other than digits.
  EXPECT_EQ(StampToReadable("20241399"), "2024-13-99 00:00:00");
  EXPECT_EQ(StampToReadable("20240131235959"), "2024-01-31 23:59:59");
  EXPECT_EQ(StampToReadable(""), "0000-00-00 00:00:00");
  EXPECT_EQ(StampToReadable("202401311200000"), "");
  EXPECT_EQ(StampToReadable("2024-01-31"), "");
}

TEST(IsoDates, ReadsDatesAndTimes) {
  // After trimming, the date comes from the first ten characters by position, which is why
  // "2024-2-29" fails. A time is read only when the text has exactly 19 characters; at other
  // lengths, or with a bad time, a valid date still counts as midnight. An invalid date gives 0
  // whatever follows it.
  struct Case {
    const char* text;
    TDateTime expected;
  } cases[] = {
      {" 2024-02-29 ", Dt(2024, 2, 29)},
      {"2023-02-29", 0},
      {"2024-02-29T10:20:30", Dt(2024, 2, 29, 10, 20, 30)},
      {"2024/02/29 10.20.30", Dt(2024, 2, 29, 10, 20, 30)},  // separators not looked at
      // An invalid date with a valid time is 0, not 10:20:30 on 1899-12-30.
      {"2023-02-29T10:20:30", 0},
      {"2024-13-01T10:20:30", 0},
      {"2024-02-29T24:00:00", Dt(2024, 2, 29)},  // bad time: date only
      {"2024-02-29T10:60:00", Dt(2024, 2, 29)},
      {"2024-02-29T1x:20:30", Dt(2024, 2, 29)},
      {"2024-02-29 10:20", Dt(2024, 2, 29)},         // 16 characters: date only
      {"2024-02-29T10:20:30Z", Dt(2024, 2, 29)},     // 20 characters: date only
      {"2024-02-29T10:20:30.5", Dt(2024, 2, 29)},
      {"abcd-02-29", 0},
      {"2024-2-29", 0},
      {"", 0},
      {"1899-12-30T12:00:00", 0.5},
  };
  for (const auto& c : cases) EXPECT_EQ(ISOToDateTime(c.text), c.expected) << c.text;

  // The separator must be exactly one character, counted as a character and not as bytes, and the
  // remaining places must be digits, so a sign as in "+024" is refused. The row with the two-byte
  // separator is written as adjacent literals because a hex escape swallows all hex digits after
  // it: "\xB7" joined to "02" would be read as one escape.
  struct Valid {
    const char* text;
    const char* sep;
    bool expected;
  } valid[] = {
      {"2024/02/29", "/", true},
      {"2024/02/29", "-", false},
      {"2024-02-29", "-", true},
      {"2023-02-29", "-", false},
      {"2024-02-2x", "-", false},
      {"2024-02-290", "-", false},
      {"2024-02-2", "-", false},
      {"2024-02-29", "", false},
      {"2024--02--29", "--", false},
      {"2024\xC2\xB7" "02\xC2\xB7" "29", "\xC2\xB7", true},  // one character, two bytes
      {"0000-01-01", "-", false},
      {"+024-01-01", "-", false},
  };
  for (const auto& c : valid) EXPECT_EQ(IsValidISODate(c.text, c.sep), c.expected) << c.text;
}

TEST(PatternParsing, FieldsAndNumbers) {
  const TDateTime def = -1;
  // The numbers in the text are assigned in order to the fields of the pattern, and the characters
  // between them don't have to match. Both counts must agree: "31.1.2024" has three numbers but
  // "dd.mm.yyyy hh:nn" has five fields, so the fallback is returned. In "d.m.y.d" the day is first
  // 1 and then 15. A number too large for its field also leads to the fallback.
  struct Case {
    const char* text;
    const char* pattern;
    TDateTime expected;
  } cases[] = {
      {"31.1.2024 7:05", "dd.mm.yyyy hh:nn", Dt(2024, 1, 31, 7, 5)},
      {"2024", "yyyy", def},  // no month and day
      {"2024-01-31 23:59:59", "yyyy-mm-dd hh:nn:ss", Dt(2024, 1, 31, 23, 59, 59)},
      {"01/31/2024", "MM/DD/YYYY", Dt(2024, 1, 31)},
      {"2024-01-31", "yyyy-yy-mm-dd", Dt(2024, 1, 31)},  // "yyyy-yy" is one field
      {"1.2.2024.15", "d.m.y.d", Dt(2024, 2, 15)},        // a later field overwrites
      {"31.1.2024", "dd.mm.yyyy hh:nn", def},             // count differs
      {"31.1.2024 7:05:01", "dd.mm.yyyy hh:nn", def},
      {"31.1.2024 24:00", "dd.mm.yyyy hh:nn", def},
      {"30.2.2024", "dd.mm.yyyy", def},
      {"31.1.99999999999999999999", "dd.mm.yyyy", def},
      {"", "dd.mm.yyyy", def},
      {"31.1.2024", "", def},
      {"x31x1x2024x", "d m y", Dt(2024, 1, 31)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseDateTimeByPattern(c.text, c.pattern, def), c.expected) << c.text << " / " << c.pattern;
}

TEST(Durations, ClockTextsAndRounding) {
  EXPECT_EQ(SecondsToTimeStr(3725, ":"), "01:02:05");
  // Hours don't wrap into days and may take more than two digits: 360000 / 3600 = 100.
  EXPECT_EQ(SecondsToTimeStr(360000, ":"), "100:00:00");
  EXPECT_EQ(SecondsToTimeStr(0, "."), "00.00.00");
  EXPECT_EQ(SecondsToTimeStr(-65, ":"), "-00:01:05");
  // The magnitude 2147483648 doesn't fit in 32 bits, so the sign has to be removed in a wider
  // type. It splits into 596523 hours, 14 minutes and 8 seconds.
  EXPECT_EQ(SecondsToTimeStr(std::numeric_limits<std::int32_t>::min(), ":"), "-596523:14:08");
  // The short form leaves out the hours while they are zero.
  EXPECT_EQ(SecondsToShortTimeStr(65, ":"), "01:05");
  EXPECT_EQ(SecondsToShortTimeStr(3725, ":"), "01:02:05");
  EXPECT_EQ(SecondsToShortTimeStr(59, " - "), "00 - 59");

  // Rounding comes before the split into fields and before the choice of form. 3599.5 becomes 3600
  // and so gains an hours field, and 1.9996 becomes 2000 milliseconds, which carry into the
  // seconds. Negative values round by the same rule and keep a leading sign, while NaN reads as
  // zero.
  struct Case {
    bool ms;
    double seconds;
    const char* expected;
  } cases[] = {
      {false, 59.5, "01:00"},
      {false, 58.5, "00:58"},  // half to even
      {false, 2.5, "00:02"},
      {false, 3599.5, "01:00:00"},
      {false, -1.5, "-00:02"},
      {false, std::numeric_limits<double>::quiet_NaN(), "00:00"},
      {true, 65.25, "01:05:250"},
      {true, 3725.0004, "01:02:05:000"},
      {true, 1.9996, "00:02:000"},  // rounded as a whole: never "1000" milliseconds
      {true, -1.5, "-00:01:500"},
      {true, 359999.9999, "100:00:00:000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatSecondsDuration(c.ms, ":", c.seconds), c.expected) << c.seconds;
}

TEST(Formatting, TheListsDateFormatsUnderBothLocales) {
  // Month, day, hour, minute and second are all different single digits, so a swapped field or a
  // lost leading zero shows in the text.
  const TDateTime v = Dt(2024, 3, 5, 7, 8, 9);
  // An m is the minute when the field before it is h, even with quoted text between them as in "h
  // 'x' mm"; in "mm hh" nothing comes before it, so it is the month. Upper and lower case mean the
  // same.
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"dd.mm.yyyy hh:nn:ss", "05.03.2024 07:08:09"},
      {"dd.mm.yyyy hh:nn", "05.03.2024 07:08"},
      {"dd.mm.yy hh:nn:ss", "05.03.24 07:08:09"},
      {"dd.mm.yy hh:nn", "05.03.24 07:08"},
      {"dd.mm.yy", "05.03.24"},
      {"yyyy-mm-dd hh:nn:ss", "2024-03-05 07:08:09"},
      {"yyyy-mm-dd hh:nn", "2024-03-05 07:08"},
      {"yy-mm-dd hh:nn:ss", "24-03-05 07:08:09"},
      {"yy-mm-dd hh:nn", "24-03-05 07:08"},
      {"yy-mm-dd", "24-03-05"},
      {"yyyy/mm/dd hh:nn:ss", "2024/03/05 07:08:09"},
      {"yyyy/mm/dd hh:nn", "2024/03/05 07:08"},
      {"yy/mm/dd hh:nn:ss", "24/03/05 07:08:09"},
      {"yy/mm/dd hh:nn", "24/03/05 07:08"},
      {"yy/mm/dd", "24/03/05"},
      {"dd/mm/yyyy hh:nn:ss", "05/03/2024 07:08:09"},
      {"dd/mm/yyyy hh:nn", "05/03/2024 07:08"},
      {"dd/mm/yy hh:nn:ss", "05/03/24 07:08:09"},
      {"dd/mm/yy hh:nn", "05/03/24 07:08"},
      {"dd/mm/yy", "05/03/24"},
      {"mm/dd/yyyy hh:nn:ss", "03/05/2024 07:08:09"},
      {"mm/dd/yyyy hh:nn", "03/05/2024 07:08"},
      {"mm/dd/yy hh:nn:ss", "03/05/24 07:08:09"},
      {"mm/dd/yy hh:nn", "03/05/24 07:08"},
      {"mm/dd/yy", "03/05/24"},
      {"d.m.yyyy h:n:s", "5.3.2024 7:8:9"},
      {"hh:mm", "07:08"},      // m after h is the minute
      {"h 'x' mm", "7 x 08"},
      {"mm hh", "03 07"},
      {"zzz z", "000 0"},
      {"'yyyy' \"dd\"", "yyyy dd"},
      {"YYYY-MM-DD", "2024-03-05"},
  };
  for (const auto& c : cases) {
    // One expected text serves both locales: this function keeps "/" as written, whereas
    // FormatDateTime puts the locale's date separator in its place.
    EXPECT_EQ(FormatDateTimeEx(c.format, v, En()), c.expected) << c.format;
    EXPECT_EQ(FormatDateTimeEx(c.format, v, De()), c.expected) << c.format;
  }
  EXPECT_EQ(FormatDateTimeEx("dd/mm/yyyy", Dt(2024, 1, 31), De()), "31/01/2024");

  // Names and the locale's own formats.
  EXPECT_EQ(FormatDateTime("ddd dddd mmm mmmm", v, En()), "Tue Tuesday Mar March");
  EXPECT_EQ(FormatDateTime("dddd mmmm", v, De()), "Dienstag März");
  EXPECT_EQ(FormatDateTime("ddddd", v, De()), "05.03.24");
  EXPECT_EQ(FormatDateTime("ddddd", v, En()), "3/5/24");
  EXPECT_EQ(FormatDateTime("dd/mm", v, De()), "05.03");  // raw "/": the locale's separator
  // An empty format gives the locale's date and time, and at midnight, as in the next check, the
  // date alone.
  EXPECT_EQ(FormatDateTime("", v, De()), "05.03.24 07:08:09");
  EXPECT_EQ(FormatDateTime("", Dt(2024, 3, 5), De()), "05.03.24");
  EXPECT_EQ(FormatDateTime("t", v, De()), "07:08");
  EXPECT_EQ(FormatDateTime("ddddd", Dt(2024, 3, 5), En()), "3/5/24");

  // am/pm markers go; single quotes protect; "/" inside quotes stays.
  EXPECT_EQ(FormatDateTimeEx("hh:nn am", v, En()), "07:08 3");  // the "m" left is the month
  EXPECT_EQ(FormatDateTimeEx("'am' hh", v, En()), "am 07");
  EXPECT_EQ(FormatDateTimeEx("'a/b' dd", v, De()), "a/b 05");

  EXPECT_EQ(FormatDateTimeEx("dd.mm.yyyy", std::numeric_limits<double>::quiet_NaN(), En()), "");
  // A value beyond the calendar gives an empty text for the named formats too, not a number
  // computed from it.
  EXPECT_EQ(FormatDateTimeEx("JD", 1e12, En()), "");
}

TEST(Formatting, TimestampsAndJulianDate) {
  // With local time equal to UTC, the expected Unix numbers are plain day and second counts
  // without an offset.
  test::ScopedTimeZone utc("UTC");
  EXPECT_EQ(FormatDateTimeEx("unix timestamp", Dt(1970, 1, 2), En()), "86400");
  EXPECT_EQ(FormatDateTimeEx("UNIX", Dt(1969, 12, 31, 23, 59, 59), En()), "-1");
  EXPECT_EQ(FormatDateTimeEx("Unix", Dt(1970, 1, 1, 0, 0, 0, 500), En()), "0");    // half to even
  EXPECT_EQ(FormatDateTimeEx("Unix", Dt(1970, 1, 1, 0, 0, 1, 500), En()), "2");
  EXPECT_EQ(FormatDateTimeEx("unix", Dt(2100, 1, 1), En()), "4102444800");  // beyond 2038
  EXPECT_EQ(FormatDateTimeEx("unix", Dt(1, 1, 1), En()), "-62135596800");

  EXPECT_EQ(FormatDateTimeEx("Mac Timestamp", Dt(1904, 1, 1), En()), "0");
  EXPECT_EQ(FormatDateTimeEx("MAC", Dt(1904, 1, 2), En()), "86400");
  // Signed: a day before 1904 is negative, not the mirror of a day after.
  EXPECT_EQ(FormatDateTimeEx("MAC", Dt(1903, 12, 31), En()), "-86400");
  EXPECT_EQ(FormatDateTimeEx("mactimestamp", Dt(1903, 12, 31, 12), En()), "-43200");
  // The stored value is -1.25, yet the moment lies only 0.75 days before day 0. The distance to
  // 1904 is thus 1462.75 days, or 126381600 seconds; subtracting the raw doubles would give
  // 1463.25 days.
  EXPECT_EQ(FormatDateTimeEx("MAC", Dt(1899, 12, 29, 6), En()), "-126381600");

  // Julian days begin at noon, so noon gives a whole number and midnight one ending in .5.
  EXPECT_EQ(FormatDateTimeEx("JD", Dt(2000, 1, 1, 12), En()), "2451545.00000");
  EXPECT_EQ(FormatDateTimeEx("Julian Date", Dt(2000, 1, 1), En()), "2451544.50000");
  // The decimal sign comes from the locale.
  EXPECT_EQ(FormatDateTimeEx("julian date", Dt(2000, 1, 1), De()), "2451544,50000");
  EXPECT_EQ(FormatDateTimeEx("JD", Dt(1, 1, 1), En()), "1721425.50000");
  // 432 ms are 0.000005 of a day, exactly half of the last decimal shown. A double can't hold that
  // sum exactly, so the tie must be settled before the value is turned into a floating-point
  // Julian date.
  EXPECT_EQ(FormatDateTimeEx("JD", Dt(2000, 1, 1, 0, 0, 0, 432), En()), "2451544.50001");  // 0.5 unit up
}

// The Unix timestamp is UTC: a local value converted with the rules of its
// own date. Written unconverted, Berlin would be an hour off in winter and
// two in summer.
TEST(Formatting, UnixTimestampConvertsLocalTimeToUtc) {
  {
    test::ScopedTimeZone berlin("Europe/Berlin");
    // Midnight in Berlin on 1970-01-02 is 23:00 UTC the day before: 86400 - 3600 = 82800.
    EXPECT_EQ(FormatDateTimeEx("UNIX", Dt(1970, 1, 2), En()), "82800");
    EXPECT_EQ(FormatDateTimeEx("UNIX", Dt(2024, 1, 15, 12), En()), "1705316400");
    // Noon in July is 10:00 UTC here, while noon in January above is 11:00 UTC; the offset follows
    // the date being converted, not today's.
    EXPECT_EQ(FormatDateTimeEx("UNIX", Dt(2024, 7, 15, 12), En()), "1721037600");
  }
  {
    test::ScopedTimeZone newYork("America/New_York");
    // Noon in New York is 17:00 UTC in January and 16:00 UTC in July, six hours after the Berlin
    // results in both cases.
    EXPECT_EQ(FormatDateTimeEx("UNIX", Dt(2024, 1, 15, 12), En()), "1705338000");
    EXPECT_EQ(FormatDateTimeEx("UNIX", Dt(2024, 7, 15, 12), En()), "1721059200");
  }
}

// 10,000 random instants in two time zones, summer and winter: the local
// fields, the Unix timestamp and the Julian date against Python.
TEST(Formatting, UnixTimeAndJulianDateMatchPythonInTwoTimeZones) {
  QB_REQUIRE_TOOL("python3");
  // Flipping fold yields the other instant with the same local time; where the local time is
  // unique, that is the same number again. The Julian date is computed in exact fractions as a
  // count of 0.00001 days, rounded half up, so no floating-point error enters the reference.
  const char* script =
      "import sys, datetime, zoneinfo\n"
      "from fractions import Fraction\n"
      "tz = zoneinfo.ZoneInfo(sys.argv[1])\n"
      "for line in open(sys.argv[2]):\n"
      "    n = int(line)\n"
      "    d = datetime.datetime.fromtimestamp(n, tz)\n"
      "    other = int(d.replace(fold=1 - d.fold).timestamp())\n"
      "    secs = d.hour * 3600 + d.minute * 60 + d.second\n"
      "    jd = (d.toordinal() + Fraction(17214245, 10) + Fraction(secs, 86400)) * 100000\n"
      "    units = int(jd + Fraction(1, 2))\n"
      "    dst = 1 if d.dst() else 0\n"
      "    print(d.year, d.month, d.day, d.hour, d.minute, d.second, units, other, dst)\n";
  test::TempDir dir;
  std::mt19937_64 rng(42);
  // 1902 to 2100: inside every zone's rules, beyond 2038.
  std::uniform_int_distribution<std::int64_t> instant(-2145916800LL, 4102444799LL);
  std::vector<std::int64_t> instants;
  std::ostringstream input;
  for (int i = 0; i < 10000; ++i) {
    instants.push_back(instant(rng));
    input << instants.back() << '\n';
  }
  test::WriteFile(dir.file("instants.txt"), input.str());

  for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
    SCOPED_TRACE(zone);
    int status = -1;
    std::istringstream out(test::RunPython(dir, "tz.py", script, {zone, dir.file("instants.txt")}, &status));
    ASSERT_EQ(status, 0);
    test::ScopedTimeZone tz(zone);
    int summer = 0, winter = 0;
    for (std::int64_t n : instants) {
      // These follow the order in which the script prints them.
      int y, mo, d, h, mi, s, dst;
      std::int64_t units, other;
      ASSERT_TRUE(out >> y >> mo >> d >> h >> mi >> s >> units >> other >> dst);
      (dst ? summer : winter)++;
      const TDateTime v = Dt(y, mo, d, h, mi, s);
      // A local time that occurs twice may give either instant.
      const std::string unixText = FormatDateTimeEx("UNIX", v, En());
      // A local value doesn't say which of two repeated hours it means, so both of Python's
      // instants are accepted.
      ASSERT_TRUE(unixText == std::to_string(n) || unixText == std::to_string(other)) << n << " got " << unixText;
      // The remainder needs its leading zeros back to make five decimals: 42 becomes "00042".
      const std::string jd = std::to_string(units / 100000) + "." +
                             std::string(5 - std::to_string(units % 100000).size(), '0') +
                             std::to_string(units % 100000);
      ASSERT_EQ(FormatDateTimeEx("JD", v, En()), jd) << n;
      // And back: the local value of the instant.
      ASSERT_EQ(LocalOfUnix(n), v) << n;
    }
    // Guards the sample itself: without enough instants on each side of the clock change, the
    // comparisons above would say little about one of the offsets.
    EXPECT_GT(summer, 1000);
    EXPECT_GT(winter, 1000);
  }
}

// Unix times whose local date lies outside the years 1 to 9999 have no
// value: 0 would read as 1899-12-30 00:00, a time like any other, which the
// instant that is that local time does give. The edge follows the zone.
TEST(Formatting, UnixTimeOutsideTheCalendarHasNoLocalValue) {
  constexpr std::int64_t kLastUtcSecond = 253402300799;  // 9999-12-31 23:59:59 UTC
  constexpr std::int64_t kFirstUtcSecond = -62135596800;  // 0001-01-01 00:00:00 UTC
  // At the last UTC second Berlin, an hour ahead, is already in the year 10000, so its final valid
  // second comes 3600 earlier. New York is behind UTC and still in the year 0 at the first UTC
  // second.
  const struct {
    const char* zone;
    std::int64_t seconds;
    bool held;
  } cases[] = {
      {"UTC", kLastUtcSecond, true},           {"UTC", kLastUtcSecond + 1, false},
      {"UTC", kFirstUtcSecond, true},          {"UTC", kFirstUtcSecond - 1, false},
      {"UTC", std::numeric_limits<std::int64_t>::max(), false},
      {"UTC", std::numeric_limits<std::int64_t>::min(), false},
      {"Europe/Berlin", kLastUtcSecond, false},  // 10000-01-01 00:59:59 there
      {"Europe/Berlin", kLastUtcSecond - 3600, true},
      {"America/New_York", kFirstUtcSecond, false},  // the year 0 there
  };
  // The date file asks for a 64-bit time_t on i386 too: these answers are
  // the same there, although this file's own time_t has 32 bits.
  for (const auto& c : cases) {
    test::ScopedTimeZone tz(c.zone);
    TDateTime v = -1;
    const bool held = c.held;
    EXPECT_EQ(UnixTimeToDateTime(c.seconds, v), held) << c.zone << " " << c.seconds;
    // Unlike a failed encode, a failed conversion overwrites its output with 0. Callers must look
    // at the returned bool, since 0 is also a real local time.
    if (!held) {
      EXPECT_EQ(v, 0) << c.zone << " " << c.seconds;
    }
    // Asked again: the kept answer says the same.
    TDateTime again = -1;
    EXPECT_EQ(UnixTimeToDateTime(c.seconds, again), held) << c.zone << " " << c.seconds;
    EXPECT_EQ(again, v);
  }
  test::ScopedTimeZone utc("UTC");
  TDateTime zero = -1;
  // -25569 days * 86400 seconds: the one local time whose value is 0, here reported as success.
  ASSERT_TRUE(UnixTimeToDateTime(-2209161600, zero));  // 1899-12-30 00:00:00 UTC
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(LocalOfUnix(kLastUtcSecond), Dt(9999, 12, 31, 23, 59, 59));
}

// The same local fields as the system's date command for a sample.
TEST(Formatting, LocalFieldsMatchTheDateCommand) {
  QB_REQUIRE_TOOL("date");
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<std::int64_t> instant(0, 4102444799LL);
  for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
    std::string cmd;
    std::vector<std::int64_t> instants;
    for (int i = 0; i < 40; ++i) {
      instants.push_back(instant(rng));
      // Each command prints one stamp, and the shell runs them in order, so the output lines up
      // with the instants. The "-d @" form is GNU date's way of taking a Unix time.
      cmd += "TZ=" + std::string(zone) + " date -d @" + std::to_string(instants.back()) +
             " +%Y%m%d%H%M%S; ";
    }
    int status = -1;
    std::istringstream out(test::RunCommand(cmd, &status));
    ASSERT_EQ(status, 0);
    test::ScopedTimeZone tz(zone);
    for (std::int64_t n : instants) {
      std::string stamp;
      ASSERT_TRUE(out >> stamp);
      const TDateTime v = StampToDateTime(stamp, -1);
      // Compared as text, so this checks the conversion and the stamp writer together.
      EXPECT_EQ(DateTimeToStamp(LocalOfUnix(n)), stamp) << zone << " " << n;
      std::int64_t back = 0;
      ASSERT_TRUE(DateTimeToUnixTime(v, back));
      // Twice-occurring local hours may map to the other instant, an hour off.
      EXPECT_TRUE(back == n || std::llabs(back - n) == 3600) << zone << " " << n;
    }
  }
}

}  // namespace

// Each thread keeps its last local answer: the same second asked again in
// another zone, on this thread and on one that lives through the changes,
// is converted anew.
TEST(Formatting, LocalTimeOfTheSameSecondFollowsAZoneChange) {
  const std::int64_t second = 1721037600;  // 2024-07-15 10:00 UTC
  // Guards the two counters, the stop flag and the answer, which both threads use.
  std::mutex m;
  std::condition_variable cv;
  // A request is open while asked is greater than answered. Counting, instead of a flag, lets each
  // side see from the numbers whether its turn has come, even after a spurious wakeup.
  int asked = 0, answered = 0;
  bool stop = false;
  TDateTime answer = 0;
  // One thread serves all the requests, because a new thread for each would start without a kept
  // answer and could not show a stale one.
  std::thread other([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return stop || asked > answered; });
      if (stop) return;
      answer = LocalOfUnix(second);
      ++answered;
      cv.notify_all();
    }
  });
  // Hands one request to the other thread and blocks until it is answered. The wait releases the
  // mutex, which lets the other thread in, and the answer is copied while the lock is held again.
  const auto onOther = [&] {
    std::unique_lock<std::mutex> lock(m);
    ++asked;
    cv.notify_all();
    cv.wait(lock, [&] { return answered == asked; });
    return answer;
  };
  // Each zone differs from the one before it, and UTC returns at the end, so an answer left over
  // from the previous row would be hours off.
  const struct {
    const char* zone;
    TDateTime local;
  } cases[] = {{"UTC", Dt(2024, 7, 15, 10)}, {"Europe/Berlin", Dt(2024, 7, 15, 12)},
               {"America/New_York", Dt(2024, 7, 15, 6)}, {"UTC", Dt(2024, 7, 15, 10)}};
  for (const auto& c : cases) {
    // The other thread is idle while the zone changes: onOther returns only once its answer is
    // stored, and the thread then converts nothing until asked again.
    test::ScopedTimeZone tz(c.zone);
    // The first round meets an answer kept from the previous zone, and the second meets the one
    // just made for this zone.
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ(LocalOfUnix(second), c.local) << c.zone << " " << twice;
      EXPECT_EQ(onOther(), c.local) << c.zone << " " << twice;
    }
  }
  {
    // Setting the flag under the mutex keeps the other thread from missing it between testing its
    // condition and going to sleep. The block ends before the notification, so the woken thread
    // can take the lock.
    std::lock_guard<std::mutex> lock(m);
    stop = true;
  }
  cv.notify_all();
  // The thread uses this function's locals by reference and must end before they do; destroying a
  // std::thread that is still joinable would also terminate the program.
  other.join();
}

}  // namespace qb
