/*
 * Checks the desktop-facing helpers: star ratings, file times, volume labels, path clean-up, and
 * the targets of .url and .lnk files. Most tests run a table of inputs against fixed answers,
 * while file times and links are also held against the external tools date and lnkinfo. Link bytes
 * come from a builder, are parsed in memory first, then damaged, and then read back from disk. The
 * volume label source and its cache outlive a single object, so the test that replaces them has to
 * put them back.
 */
#include "core/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/limits.h"
#include "core/textfile.h"
#include "tests/support/bytes.h"
#include "tests/support/shell_link.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::BuildLink;
using test::Bytes;
using test::LinkSpec;

TEST(ShellRating, MapsShellValuesToStars) {
  // The pairs sit on both sides of each step: 11 and 12, 35 and 36, 66 and 67, 85 and 86. Negative
  // values count as unrated, down to the smallest int, which is written as a subtraction because
  // 2147483648 does not fit an int.
  const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {11, 1}, {12, 2}, {25, 2},
                                       {35, 2}, {36, 3}, {50, 3}, {66, 3}, {67, 4},
                                       {75, 4}, {85, 4}, {86, 5}, {99, 5}, {100, 5},
                                       {-1, 0}, {-2147483647 - 1, 0}};
  for (auto [value, stars] : cases) EXPECT_EQ(ShellRatingToStars(value), stars) << value;
}

TEST(ShellRating, ReadsHalfStarsFromTheBalooAttribute) {
  test::TempDir dir;
  const std::string file = dir.file("rated.jpg");
  test::WriteFile(file, "x");
  EXPECT_EQ(GetShellRating(file), 0);  // unrated
  EXPECT_EQ(GetShellRating(dir.file("missing.jpg")), -1);  // not asked: no rating of 0 stars
  QB_REQUIRE_CAPABILITY(::setxattr(file.c_str(), "user.baloo.rating", "1", 1, 0) == 0,
                        "user extended attributes on " + dir.path());
  // The attribute counts half stars and odd values round up, so 5 gives 3 and 9 gives 5. A value
  // just over the range, 11, is held at five stars, but text that is no number, or forty digits
  // long, gives 0.
  const std::pair<std::string, int> cases[] = {
      {"0", 0}, {"1", 1}, {"2", 1}, {"3", 2}, {"4", 2}, {"5", 3}, {"6", 3},
      {"7", 4}, {"8", 4}, {"9", 5}, {"10", 5}, {"11", 5}, {" 6 ", 3},
      {"-4", 0}, {"x", 0}, {"", 0}, {std::string(40, '9'), 0}};
  for (const auto& [value, stars] : cases) {
    // Flags of 0 create or replace the attribute, so each case overwrites the one before. The
    // length is passed without a terminating NUL, so the reader has to go by the size.
    ASSERT_EQ(::setxattr(file.c_str(), "user.baloo.rating", value.data(), value.size(), 0), 0);
    EXPECT_EQ(GetShellRating(file, true), stars) << value;
  }
}

TEST(FileTimeToLocalDateTime, UsesTheRulesOfThatDate) {
  QB_REQUIRE_TOOL("date");
  test::ScopedTimeZone berlin("Europe/Berlin");  // restored however the test ends
  // A July and a January instant; either converts with its own offset
  // whatever the season of the run.
  for (std::int64_t t : {1720000000ll, 1705000000ll, 1711846799ll, 1711846800ll, 0ll}) {
    // The zone is set inside the command, so the expected value does not lean on the process's own
    // setting. The tool ends its output with a newline, which the comparisons below add to their
    // side. 1711846799 and 1711846800 are one second apart across Berlin's spring change:
    // 01:59:59, then 03:00:00.
    const std::string expected =
        test::RunCommand("TZ=Europe/Berlin date -d @" + std::to_string(t) + " +%Y%m%d%H%M%S");
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(t);
    // One nanosecond short of the next second: the fraction has to be cut to 999 ms, since
    // rounding up would carry into the seconds and change the stamp.
    ts.tv_nsec = 999999999;
    const TDateTime v = FileTimeToLocalDateTime(ts);
    EXPECT_EQ(DateTimeToStamp(v) + "\n", expected) << t;
    DateTimeParts parts;
    ASSERT_TRUE(DecodeDateTime(v, parts));
    EXPECT_EQ(parts.millisecond, 999);
    // The same instant as a Windows file time, in 100 ns ticks from 1601, which lies 11644473600
    // seconds before the Unix epoch; t = 0 becomes 116444736000000000.
    const std::uint64_t fileTime = (static_cast<std::uint64_t>(t) + 11644473600ull) * 10000000ull;
    EXPECT_EQ(DateTimeToStamp(FileTimeToLocalDateTime(fileTime)) + "\n", expected) << t;
  }
  EXPECT_EQ(FileTimeToLocalDateTime(~0ull), 0);
}

TEST(VolumeInfo, LabelsAreAskedOncePerDevice) {
  test::TempDir dir;
  test::WriteFile(dir.file("a"), "");
  test::WriteFile(dir.file("b"), "");
  int calls = 0;
  // The answer depends on the path, so a second question for the same device would show up as
  // OTHER as well as in the count.
  SetVolumeLabelSource([&](const std::string& path) {
    ++calls;
    return path == dir.file("a") ? "DATA" : "OTHER";
  });
  TVolumeInfo a(dir.file("a"));
  TVolumeInfo b(dir.file("b"));
  EXPECT_EQ(a.VolumeName, "DATA");
  EXPECT_EQ(b.VolumeName, "DATA");  // same device, cached
  EXPECT_EQ(a.Tag, 0);
  EXPECT_EQ(calls, 1);
  // An empty path and a missing file both give an empty name without reaching the label source, so
  // the count stays at 1.
  TVolumeInfo empty("");
  EXPECT_EQ(empty.VolumeName, "");
  TVolumeInfo gone(dir.file("missing"));
  EXPECT_EQ(gone.VolumeName, "");
  EXPECT_EQ(calls, 1);
  a.Clear();
  EXPECT_EQ(a.VolumeName, "");
  a.ReadFromPath("");
  EXPECT_EQ(a.VolumeName, "");
  // With the cache emptied the device is asked again, this time through the second file, hence
  // OTHER and a second call.
  ClearVolumeNameCache();
  b.ReadFromPath(dir.file("b"));
  EXPECT_EQ(b.VolumeName, "OTHER");
  EXPECT_EQ(calls, 2);
  // The lambda refers to locals of this test, so it must be taken out before they go.
  SetVolumeLabelSource({});
  // The real source answers for the root's device: a label, or none, but
  // never a cached test label.
  ClearVolumeNameCache();
  TVolumeInfo real("/");
  EXPECT_NE(real.VolumeName, "DATA");
  EXPECT_NE(real.VolumeName, "OTHER");
}

TEST(ShellPaths, PropertiesPathAndExpandShortPath) {
  // Outer spaces go first, then at most one trailing slash: " /data// " becomes "/data/". The root
  // keeps its slash.
  const std::pair<std::string, std::string> cases[] = {
      {"/data/ ", "/data"}, {" /data// ", "/data/"}, {"/data", "/data"}, {"/", "/"}, {" / ", "/"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ShellPropertiesPath(in), out) << in;
  test::TempDir dir;
  EXPECT_EQ(ExpandShortPath(dir.path()), dir.path());
  EXPECT_EQ(ExpandShortPath(dir.file("missing")), "");
  EXPECT_EQ(ExpandShortPath(""), "");
}

TEST(InternetShortcut, UrlKeyOfTheSection) {
  test::TempDir dir;
  // A key counts only under its section and by its whole name, so URLs is no match. Other
  // sections, a byte order mark and either line ending are tolerated.
  const std::pair<std::string, std::string> cases[] = {
      {"[InternetShortcut]\r\nURL=https://example.org/a?b=c\r\nIconIndex=0\r\n", "https://example.org/a?b=c"},
      {"[{000214A0-0000-0000-C000-000000000046}]\nProp3=19,11\n[InternetShortcut]\nURL=http://x/\n", "http://x/"},
      {"\xEF\xBB\xBF[InternetShortcut]\r\nURL=http://bom/\r\n", "http://bom/"},
      {"[Other]\r\nURL=http://x/\r\n", ""},
      {"URL=http://x/\r\n", ""},
      // Names in any case, as Windows reads them; the first section holding the key.
      {"[InternetShortcut]\r\nurl=http://x/\r\n", "http://x/"},
      {"[internetshortcut]\r\nUrl=http://y/\r\n", "http://y/"},
      {"[INTERNETSHORTCUT]\r\nIconIndex=0\r\n[InternetShortcut]\r\nURL=http://z/\r\n", "http://z/"},
      {"[InternetShortcut]\r\nURLs=http://x/\r\n", ""},
      {"", ""},
  };
  for (const auto& [text, url] : cases) {
    test::WriteFile(dir.file("s.url"), text);
    EXPECT_EQ(GetInternetShortcutURL(dir.file("s.url")), url) << text;
  }
  EXPECT_EQ(GetInternetShortcutURL(dir.file("missing.url")), "");
  EXPECT_EQ(GetInternetShortcutURL(dir.path()), "");
  // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did not turn
  // it away would hang here.
  ASSERT_EQ(::mkfifo(dir.file("fifo.url").c_str(), 0600), 0);
  EXPECT_EQ(GetInternetShortcutURL(dir.file("fifo.url")), "");
  std::filesystem::resize_file(dir.file("s.url"), limits::kMaxShellLinkBytes + 1);
  EXPECT_EQ(GetInternetShortcutURL(dir.file("s.url")), "");
}

// ---- Shell links ---------------------------------------------------------------------------

TEST(ShellLink, TargetsOfWellFormedLinks) {
  // One item whose size of 20 counts its own two bytes plus 18 of filler, then the zero size that
  // ends the list.
  const std::string idList = Bytes().u16le(20).raw(std::string(18, '\x1F')).u16le(0).str();
  const struct Case {
    const char* what;
    LinkSpec spec;
    std::string target;
  } cases[] = {
      {"ansi local path", {"", "C:\\Users\\J\xF6rg\\a.txt", u"", "", ""}, "C:\\Users\\J\xC3\xB6rg\\a.txt"},
      {"unicode wins", {"", "C:\\??\\x.txt", u"C:\\\u0414\u0430\\x.txt", "", ""}, "C:\\\xD0\x94\xD0\xB0\\x.txt"},
      {"with item ids", {idList, "D:\\dir\\f.doc", u"", "", ""}, "D:\\dir\\f.doc"},
      {"suffix joined", {"", "E:\\base", u"", "rest\\f.txt", ""}, "E:\\base\\rest\\f.txt"},
      {"network share", {"", "", u"", "dir\\f.txt", "\\\\server\\share"}, "\\\\server\\share\\dir\\f.txt"},
      {"no link info", {idList, "", u"", "", "", false}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseShellLinkTarget(BuildLink(c.spec)), c.target) << c.what;
}

TEST(ShellLink, DamagedLinksGiveEmptyTargets) {
  const std::string good = BuildLink({"", "C:\\a\\b.txt", u"C:\\a\\b.txt", "", ""});
  ASSERT_EQ(ParseShellLinkTarget(good), "C:\\a\\b.txt");
  // Cut anywhere inside the link info: nothing, and no read beyond the end.
  for (std::size_t n = 0; n + 4 < good.size(); ++n)
    EXPECT_EQ(ParseShellLinkTarget(good.substr(0, n)), "") << n;

  // Returns a copy of the good link with four bytes at the offset replaced, lowest byte first, so
  // each case carries a single fault.
  auto patched = [&](std::size_t at, std::uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
  };
  // The header is 0x4C = 76 bytes long and this link has no item id list, so the link info starts
  // right behind it. Setting the flags at offset 20 to 0x83 claims a list that is not there, and
  // the link info's first bytes are then read as its size.
  const std::size_t info = 0x4C;
  const std::pair<const char*, std::string> cases[] = {
      {"header size", patched(0, 0x4D)},
      {"class id", patched(4, 0)},
      {"id list past the end", patched(20, 0x83)},
      {"link info size huge", patched(info, 0xFFFFFFF0)},
      {"link info size tiny", patched(info, 4)},
      {"unicode base offset past the end", patched(info + 0x1C, 0xFFFFFF00)},
      {"unicode suffix offset past the end", patched(info + 0x20, 0x7FFFFFFF)},
  };
  for (const auto& [what, bytes] : cases) EXPECT_EQ(ParseShellLinkTarget(bytes), "") << what;

  // Flipped bytes never crash and never read outside the buffer (ASan).
  // A target is read up to its terminator, so it never holds a NUL byte.
  std::mt19937 rng(7);
  // Counted over all rounds, so a fault reports one number and not thousands of failures. The
  // generator's seed is fixed, which repeats the same damage in each run.
  int withNul = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string s = good;
    // Overwrites one to four bytes, possibly the same one twice; the next line also cuts the
    // result at a random length from 0 to the full size.
    for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) s[rng() % s.size()] = static_cast<char>(rng());
    if (ParseShellLinkTarget(s.substr(0, rng() % (s.size() + 1))).find('\0') != std::string::npos) ++withNul;
  }
  EXPECT_EQ(withNul, 0);
}

TEST(ShellLink, FilesOnDisk) {
  test::TempDir dir;
  const std::string lnk = dir.file("a.lnk");
  test::WriteFile(lnk, BuildLink({"", "C:\\x\\y.txt", u"", "", ""}));
  EXPECT_EQ(GetShortcutTarget(lnk), "C:\\x\\y.txt");
  EXPECT_EQ(GetShortcutTarget(dir.file("missing.lnk")), "");
  EXPECT_EQ(GetShortcutTarget(dir.path()), "");
  ASSERT_EQ(::mkfifo(dir.file("fifo.lnk").c_str(), 0600), 0);
  EXPECT_EQ(GetShortcutTarget(dir.file("fifo.lnk")), "");
  test::WriteFile(dir.file("garbage.lnk"), "not a link at all");
  EXPECT_EQ(GetShortcutTarget(dir.file("garbage.lnk")), "");
  // The file still begins with the link that resolved above; it is only grown with zero bytes to
  // one past the limit.
  std::filesystem::resize_file(lnk, limits::kMaxShellLinkBytes + 1);
  EXPECT_EQ(GetShortcutTarget(lnk), "");
}

TEST(ShellLink, AgreesWithLnkinfo) {
  QB_REQUIRE_TOOL("lnkinfo");
  test::TempDir dir;
  const LinkSpec specs[] = {
      {"", "C:\\Users\\J\xF6rg\\a.txt", u"", "", ""},
      {"", "C:\\??\\x.txt", u"C:\\\u0414\u0430\\x.txt", "", ""},
      {"", "", u"", "dir\\f.txt", "\\\\server\\share"},
  };
  int k = 0;
  for (const LinkSpec& s : specs) {
    const std::string file = dir.file("l" + std::to_string(k++) + ".lnk");
    test::WriteFile(file, BuildLink(s));
    const std::string info = test::RunCommand("lnkinfo " + test::ShellQuote(file) + " 2>&1");
    const std::string target = GetShortcutTarget(file);
    // An empty target would make the search below look for a bare ": " at a line end, which could
    // match an unrelated empty field.
    ASSERT_FALSE(target.empty());
    // lnkinfo prints "Local path : ..." or "Network path : ..." (share
    // and suffix joined).
    EXPECT_NE(info.find(": " + target + "\n"), std::string::npos) << info;
  }
}

}  // namespace
}  // namespace qb
