#include "core/docini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/basic.h"
#include "core/errors.h"
#include "core/shell.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using namespace std::string_literals;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TStrArray Keys(const TDocINI& d, std::size_t section) {
  TStrArray keys;
  for (const auto& it : d.Sections.at(section).Items) keys.push_back(it.Key);
  return keys;
}

TEST(DocINI, RoundTripFixture) {
  const std::string file =
      "# top comment\n"
      "orphan=1\n"
      "[main]\n"
      "; about main\n"
      "a=1\n"
      "# note after a\n"
      "b=\n"
      "x\n"
      "\n"
      "[empty]\n"
      "; under empty\n"
      "  [main]  \n"
      "a=2\n"
      ";k=v\n"
      "[bad]]\n"
      "[ spaced ]\n"
      "k = v \n";
  const std::string expected =
      "# top comment\r\n"
      "orphan=1\r\n"
      "[main]\r\n"
      "; about main\r\n"
      "a=1\r\n"
      "# note after a\r\n"
      "b=\r\n"
      "[main]\r\n"
      "; under empty\r\n"
      "a=2\r\n"
      ";k=v\r\n"
      "[bad]]\r\n"
      "[ spaced ]\r\n"
      "k = v \r\n";
  TDocINI d;
  ASSERT_TRUE(d.LoadFromText(file));
  ASSERT_EQ(d.Sections.size(), 3u);
  EXPECT_EQ(d.Sections[0].Name, "main");
  EXPECT_EQ(d.Sections[1].Name, "main");  // repeated headers stay apart
  EXPECT_EQ(d.Sections[2].Name, " spaced ");
  EXPECT_EQ(Keys(d, 1), (TStrArray{"a", ";k"}));  // ";" lines with "=" are keys
  EXPECT_EQ(Keys(d, 2), (TStrArray{"k "}));
  EXPECT_EQ(d.ReadString(" spaced ", "k ", "?"), " v ");
  EXPECT_EQ(d.ReadString("main", "a", "?"), "1");  // the first section that holds it
  EXPECT_FALSE(d.SectionExists("empty"));
  EXPECT_EQ(d.GetText(), expected);

  TDocINI again;
  ASSERT_TRUE(again.LoadFromText(d.GetText()));
  EXPECT_EQ(again.GetText(), expected);

  TempDir dir;
  ASSERT_TRUE(d.SaveToFile(dir.file("new/folder/s.ini")));
  EXPECT_EQ(ReadFile(dir.file("new/folder/s.ini")), expected);
  WriteFile(dir.file("bom.ini"), "\xEF\xBB\xBF" + file);
  TDocINI fromFile = TDocINI::CreateFromFile(dir.file("bom.ini"));
  EXPECT_EQ(fromFile.GetText(), expected);
}

// Comments stay with the section they were written in, also after a header
// without keys and in a merge.
TEST(DocINI, CommentsKeepTheirSection) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;
  } cases[] = {
      {"after a header without keys",
       "[a]\r\nx=1\r\n[empty]\r\n[b]\r\ny=2\r\n; after y\r\n",
       "[a]\r\nx=1\r\n[b]\r\ny=2\r\n; after y\r\n"},
      {"lines of a header without keys go to the next header",
       "[a]\r\nx=1\r\n[empty]\r\n; c1\r\n[b]\r\n; c2\r\ny=2\r\n",
       "[a]\r\nx=1\r\n[b]\r\n; c1\r\n; c2\r\ny=2\r\n"},
      {"trailing header without keys", "[a]\r\nx=1\r\n[tail]\r\n; last\r\n",
       "[a]\r\nx=1\r\n; last\r\n"},
      {"only a header", "[a]\r\n; alone\r\n", "; alone\r\n"},
      {"one-character lines are lost", "[a]\r\n;\r\nx=1\r\n\xC3\xA9\r\n", "[a]\r\nx=1\r\n"},
  };
  for (const auto& c : cases) {
    TDocINI d;
    d.LoadFromText(c.file);
    EXPECT_EQ(d.GetText(), c.text) << c.name;
  }
}

TEST(DocINI, MergeLoad) {
  TDocINI d;
  d.WriteString("s", "a", "1");
  d.WriteString("s", "b", "2");
  d.WriteString("t", "c", "3");
  ASSERT_TRUE(d.LoadFromText("[s]\nz=9\n[u]\nq=1\n[u]\nq=2\n"));
  // The file's section replaces the keys; other sections stay; new ones join.
  EXPECT_EQ(d.GetText(), "[s]\r\nz=9\r\n[t]\r\nc=3\r\n[u]\r\nq=2\r\n");
  EXPECT_FALSE(d.LoadFromText(""));
  TempDir dir;
  EXPECT_FALSE(d.LoadFromFile(dir.file("missing.ini")));
  WriteFile(dir.file("empty.ini"), "");
  EXPECT_FALSE(d.LoadFromFile(dir.file("empty.ini")));
  EXPECT_FALSE(d.LoadFromFile(dir.path()));
  EXPECT_EQ(d.GetText(), "[s]\r\nz=9\r\n[t]\r\nc=3\r\n[u]\r\nq=2\r\n");
}

// The older rule, kept here to show which stored values still read the same.
std::string OldEscape(const std::string& v) {
  if (v.find_first_of("\r\n") == std::string::npos && v.find("\\r") == std::string::npos &&
      v.find("\\n") == std::string::npos)
    return v;
  std::string s = StrReplaceAll(v, "\\r", "\\\\r");
  s = StrReplaceAll(s, "\\n", "\\\\n");
  s = StrReplaceAll(s, "\r", "\\r");
  return StrReplaceAll(s, "\n", "\\n");
}

TEST(DocINI, ValueEscaping) {
  struct Case {
    std::string value;
    std::string stored;
  } cases[] = {
      {"a\r\nb", R"(a\r\nb)"},
      {R"(\r)", R"(\\r)"},
      {R"(x\ny)", R"(x\\ny)"},
      {"plain", "plain"},
      {R"(a=b\c)", R"(a=b\c)"},
      {"a=b\\c\n", R"(a=b\c\n)"},
      // A backslash before a line break reads back as written.
      {"C:\\\r\nD:\\", R"(C:\\\r\nD:\)"},
      {"line\\\n", R"(line\\\n)"},
      {"l1\nend\\", R"(l1\nend\)"},
      {R"(\\r)", R"(\\\\r)"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IniEscapeValue(c.value), c.stored) << c.value;
    EXPECT_EQ(IniUnescapeValue(c.stored), c.value) << c.stored;
    TDocINI d;
    d.WriteString("s", "k", c.value);
    EXPECT_EQ(d.Sections[0].Items[0].Value, c.stored);
    EXPECT_EQ(d.ReadString("s", "k", "?"), c.value);
  }
  // Stored forms of older files.
  EXPECT_EQ(IniUnescapeValue(R"(a\rb\nc)"), "a\rb\nc");
  EXPECT_EQ(IniUnescapeValue(R"(x\\ry)"), R"(x\ry)");
  EXPECT_EQ(IniUnescapeValue(R"(\\)"), R"(\\)");
}

TEST(DocINI, EscapingIsReversibleAndKeepsOlderFilesReading) {
  std::mt19937 rng(7);
  const std::string alphabet = "\\\\\\rn\r\na=";
  for (int i = 0; i < 20000; ++i) {
    std::string v;
    for (std::size_t n = rng() % 12; n > 0; --n) v += alphabet[rng() % alphabet.size()];
    ASSERT_EQ(IniUnescapeValue(IniEscapeValue(v)), v) << v;
    // Where the older rule was unambiguous (no backslash before a line break,
    // at most one before a letter r or n), the stored text and its reading
    // are unchanged.
    bool unambiguous = v.find("\\\r") == std::string::npos && v.find("\\\n") == std::string::npos &&
                       v.find("\\\\r") == std::string::npos && v.find("\\\\n") == std::string::npos;
    if (unambiguous) {
      ASSERT_EQ(IniEscapeValue(v), OldEscape(v)) << v;
      ASSERT_EQ(IniUnescapeValue(OldEscape(v)), v) << v;
    }
  }
}

TEST(DocINI, TypedValues) {
  TDocINI d;
  d.WriteString("s", "word", "true");
  d.WriteBool("s", "yes", true);
  d.WriteBool("s", "no", false);
  d.WriteInteger("s", "n", -42);
  EXPECT_EQ(d.ReadString("s", "n", ""), "-42");
  EXPECT_TRUE(d.ReadBool("s", "word", true));
  EXPECT_FALSE(d.ReadBool("s", "word", false));
  EXPECT_TRUE(d.ReadBool("s", "yes", false));
  EXPECT_FALSE(d.ReadBool("s", "no", true));
  EXPECT_TRUE(d.ReadBool("s", "missing", true));
  // A switch that is neither "1" nor "0" is marked refused; the others not.
  const auto refused = [&](const char* section, const char* key) {
    const TDocINI::TSection& sec = d.Sections[d.IndexOfSection(section)];
    return sec.Items[d.IndexOfKey(section, key)].Refused;
  };
  EXPECT_TRUE(refused("s", "word"));
  EXPECT_FALSE(refused("s", "yes"));
  EXPECT_FALSE(refused("s", "no"));
  bool b = true;
  EXPECT_TRUE(d.TryReadBool("s", "word", b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(d.TryReadBool("s", "missing", b));
  EXPECT_FALSE(b);

  struct Case {
    std::string value;
    bool ok;
    std::int32_t number;
  } cases[] = {{"", false, 0},      {"12", true, 12},    {" 12", true, 12},
               {"12 \t", true, 12}, {"1 2", false, 0},   {"  ", false, 0},
               {"1e3", false, 0},   {"-5", true, -5},    {"2147483647", true, 2147483647},
               {"2147483648", false, 0}, {"0x10", false, 0}};
  for (const auto& c : cases) {
    d.WriteString("i", "k", c.value);
    std::int32_t v = 99;
    EXPECT_EQ(d.TryReadInteger("i", "k", v), c.ok) << c.value;
    EXPECT_EQ(v, c.number) << c.value;
    EXPECT_EQ(refused("i", "k"), !c.ok) << c.value;
  }
  std::int32_t v = 99;
  EXPECT_FALSE(d.TryReadInteger("i", "missing", v));
  EXPECT_EQ(v, 0);

  std::string s = "x";
  EXPECT_FALSE(d.TryReadString("s", "missing", s));
  EXPECT_EQ(s, "");
  EXPECT_TRUE(d.TryReadString("s", "word", s));
  EXPECT_EQ(s, "true");
  EXPECT_EQ(d.ReadString("nosection", "k", "dflt"), "dflt");

  // A reader that checks a value itself marks it; a new value clears it.
  d.WriteString("s", "word", "cvs");
  EXPECT_FALSE(refused("s", "word"));
  d.MarkRefused("s", "word");
  EXPECT_TRUE(refused("s", "word"));
  d.MarkRefused("s", "missing");
  EXPECT_LT(d.IndexOfKey("s", "missing"), 0);
  d.WriteString("s", "word", "csv");
  EXPECT_FALSE(refused("s", "word"));
}

TEST(DocINI, RepeatedSectionsReadAndWriteTheFirstHolder) {
  TDocINI d;
  d.LoadFromText("[s]\r\na=1\r\n[s]\r\nflag=1\r\n[s]\r\nflag=0\r\n");
  EXPECT_EQ(d.IndexOfKey("s", "flag"), 0);
  // Every reader takes the first section holding the key, so what
  // WriteBool stores is what ReadBool returns.
  EXPECT_TRUE(d.ReadBool("s", "flag", false));
  d.WriteBool("s", "flag", false);
  EXPECT_FALSE(d.ReadBool("s", "flag", true));
  d.WriteString("s", "new", "x");
  EXPECT_EQ(Keys(d, 0), (TStrArray{"a", "new"}));  // appended to the first of that name
  EXPECT_EQ(d.IndexOfSection("s"), 0);
}

TEST(DocINI, RefusesNamesThatChangeTheFileStructure) {
  TDocINI d;
  for (const char* section : {"", "a]b", "a\nb", "a\rb", "x]"})
    EXPECT_FALSE(d.WriteString(section, "k", "v")) << section;
  for (const char* key : {"", "k=1", "k\n", "\rk", "#k", "[k", " [k"})
    EXPECT_FALSE(d.WriteString("s", key, "]")) << key;
  EXPECT_FALSE(d.WriteStrArray2D("a]", "t", {{"x"}}));
  d.AddSection("bad]", true);
  EXPECT_TRUE(d.Sections.empty());
  EXPECT_EQ(d.GetText(), "");

  for (const char* key : {";k", "k|1", " k", "k]", "k["}) EXPECT_TRUE(d.WriteString(" s ", key, "]")) << key;
  TDocINI back;
  back.LoadFromText(d.GetText());
  EXPECT_EQ(back.GetText(), d.GetText());
  EXPECT_EQ(Keys(back, 0), Keys(d, 0));

  d.CommentChar = ';';
  EXPECT_FALSE(d.WriteString("s", ";other", "v"));
  EXPECT_TRUE(d.WriteString("s", "#now", "v"));
}

// A header that holds a lone CR or LF inside the detected CR LF lines names
// a section that may not exist: its keys are dropped, nothing else changes.
TEST(DocINI, RefusedHeaderDropsItsKeysOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"ini-header-with-cr-first", "[a\rb]\r\nk=v\r\n", ""},
      {"ini-header-with-lf-first", "[a\nb]\r\nk=v\r\n", ""},
      {"ini-header-with-cr-after-good", "[good]\r\nx=1\r\ny=2\r\n[a\rb]\r\nk=v\r\n",
       "[good]\r\nx=1\r\ny=2\r\n"},
      {"ini-header-with-cr-between", "[good]\r\nx=1\r\n[a\rb]\r\nk=v\r\n[next]\r\nz=3\r\n",
       "[good]\r\nx=1\r\n[next]\r\nz=3\r\n"},
  };
  for (const Case& c : cases) {
    TDocINI d;
    d.LoadFromText(c.text);
    EXPECT_EQ(d.GetText(), c.expected) << c.name;
    // Merged into a document that already has the good section.
    TDocINI filled;
    filled.WriteString("good", "x", "0");
    filled.LoadFromText(c.text);
    EXPECT_EQ(filled.ReadString("good", "k", "none"), "none") << c.name;
  }
  // The same path on a reader thread: an internet shortcut whose header
  // holds a CR gives no URL (and no crash).
  TempDir dir;
  const std::string url = dir.file("cr-header.url");
  WriteFile(url, "[InternetShortcut\r]\r\nURL=http://example.org/\r\n");
  EXPECT_EQ(GetInternetShortcutURL(url), "");
}

// The process's own memory at offset 0 is a regular file whose read fails,
// also for root.
TEST(DocINI, UnreadableFileRaisesFileError) {
  TDocINI d;
  d.WriteString("s", "k", "old");
  EXPECT_THROW(d.LoadFromFile("/proc/self/mem"), FileError);
  EXPECT_THROW(TDocINI::CreateFromFile("/proc/self/mem"), FileError);
  EXPECT_EQ(d.GetText(), "[s]\r\nk=old\r\n");
  // The internet-shortcut reader that reader threads call catches it.
  EXPECT_EQ(GetInternetShortcutURL("/proc/self/mem"), "");
}

TEST(DocINI, ListsAndDeletion) {
  TDocINI d;
  d.WriteString("s", "L|0", "a");
  d.WriteString("s", "L|1", "b");
  d.WriteString("s", "L|2", "c");
  d.WriteString("s", "M|5", "m");
  EXPECT_TRUE(d.DeleteKey("s", "L|1"));
  EXPECT_EQ(Keys(d, 0), (TStrArray{"L|0", "L|1", "M|0"}));
  EXPECT_EQ(d.ReadString("s", "L|1", ""), "c");
  EXPECT_FALSE(d.DeleteKey("s", "L|7"));
  EXPECT_FALSE(d.DeleteKey("none", "L|0"));
  EXPECT_TRUE(d.DeleteKeysWithPrefix("s", "L|"));
  EXPECT_EQ(Keys(d, 0), (TStrArray{"M|0"}));
  EXPECT_FALSE(d.DeleteKeysWithPrefix("none", "L|"));

  // Comment lines after a deleted key now follow the key before it.
  TDocINI c;
  c.LoadFromText("[s]\r\na=1\r\n# after a\r\nb=2\r\n# after b\r\nc=3\r\n");
  EXPECT_TRUE(c.DeleteKey("s", "a"));
  EXPECT_EQ(c.GetText(), "[s]\r\n# after a\r\nb=2\r\n# after b\r\nc=3\r\n");
  EXPECT_TRUE(c.DeleteKey("s", "c"));
  EXPECT_TRUE(c.DeleteKey("s", "b"));
  EXPECT_EQ(c.GetText(), "[s]\r\n# after a\r\n# after b\r\n");
}

TEST(DocINI, TwoDimensionalTables) {
  TDocINI d;
  const TStrArray2D t23{{"a", "b", "c"}, {"d", "", "f"}};
  d.WriteStrArray2D("s", "T", t23);
  EXPECT_EQ(Keys(d, 0), (TStrArray{"T|0|0", "T|0|1", "T|0|2", "T|1|0", "T|1|1", "T|1|2"}));
  TStrArray2D back;
  EXPECT_TRUE(d.ReadStrArray2D("s", "T", back));
  EXPECT_EQ(back, t23);

  // Ragged rows, an empty row in the middle and at the end: all rows stay.
  const TStrArray2D ragged{{"x"}, {}, {"y", "z\r\nw"}, {}};
  d.WriteStrArray2D("s", "R", ragged);
  EXPECT_TRUE(d.ReadStrArray2D("s", "R", back));
  EXPECT_EQ(back, ragged);

  // Rewriting one table leaves the other one and a list alone.
  d.WriteString("s", "L|0", "first");
  d.WriteString("s", "L|1", "second");
  d.WriteStrArray2D("s", "R", {{"only"}});
  EXPECT_TRUE(d.ReadStrArray2D("s", "T", back));
  EXPECT_EQ(back, t23);
  EXPECT_TRUE(d.ReadStrArray2D("s", "R", back));
  EXPECT_EQ(back, (TStrArray2D{{"only"}}));
  EXPECT_EQ(d.ReadString("s", "L|1", ""), "second");

  TDocINI reloaded;
  reloaded.LoadFromText(d.GetText());
  EXPECT_TRUE(reloaded.ReadStrArray2D("s", "T", back));
  EXPECT_EQ(back, t23);

  EXPECT_FALSE(d.ReadStrArray2D("s", "none", back));
  EXPECT_TRUE(back.empty());
  d.WriteStrArray2D("s", "E", {});
  EXPECT_FALSE(d.ReadStrArray2D("s", "E", back));
  // A file of the older form (no empty-row marker) reads as before.
  TDocINI old;
  old.LoadFromText("[s]\r\nT|0|0=a\r\nT|2|0=c\r\n");
  EXPECT_TRUE(old.ReadStrArray2D("s", "T", back));
  EXPECT_EQ(back, (TStrArray2D{{"a"}}));
}

TEST(DocINI, GroupsAndSections) {
  TDocINI d;
  d.AddSection("p|c1", false);
  d.AddSection("p|c2", false);
  d.AddSection("p|c1", false);  // exists: nothing new
  d.AddSection("q", false);
  d.AddSection("q", true);      // forced: a second one
  EXPECT_EQ(d.Sections.size(), 4u);
  ASSERT_EQ(d.IndexOfGroup("p"), 0);
  EXPECT_EQ(d.Groups[0].SectionIndexes, (TIntArray{0, 1}));
  EXPECT_EQ(d.IndexOfGroup("q"), -1);
  d.AddToGroup("p", "c2");
  EXPECT_EQ(d.Groups[0].SectionIndexes, (TIntArray{0, 1}));
  d.AddToGroup("p", "none");
  EXPECT_EQ(d.Groups[0].SectionIndexes, (TIntArray{0, 1}));
  EXPECT_EQ(d.GetText(), "[p|c1]\r\n[p|c2]\r\n[q]\r\n[q]\r\n");
}

TEST(DocINI, KeepCommentsOffAndLineBreakStyles) {
  TDocINI d;
  d.KeepComments = false;
  d.LoadFromText("# c\n[s]\n# d\nk=v\n");
  EXPECT_EQ(d.GetText(), "[s]\r\nk=v\r\n");
  EXPECT_EQ(d.Comments.CountNonEmpty(), 0);

  // The whole text's line break splits: with one CR LF, lone LFs stay
  // inside the lines.
  TDocINI m;
  m.LoadFromText("[s]\r\na=1\nb=2\r\n");
  EXPECT_EQ(m.ReadString("s", "a", ""), "1\nb=2");
  TDocINI cr;
  cr.LoadFromText("[s]\ra=1\rb=2");
  EXPECT_EQ(cr.ReadString("s", "b", ""), "2");
}

TEST(DocINI, SaveToFile) {
  TempDir dir;
  TDocINI d;
  d.WriteString("s", "k", "v\xC3\xA9");
  EXPECT_TRUE(d.SaveToFile(dir.file("a/b/c.ini")));
  EXPECT_EQ(ReadFile(dir.file("a/b/c.ini")), "[s]\r\nk=v\xC3\xA9\r\n");  // no BOM
  WriteFile(dir.file("blocker"), "");
  EXPECT_FALSE(d.SaveToFile(dir.file("blocker/c.ini")));
  EXPECT_FALSE(d.SaveToFile(dir.path()));
  TDocINI back = TDocINI::CreateFromFile(dir.file("a/b/c.ini"));
  EXPECT_EQ(back.ReadString("s", "k", ""), "v\xC3\xA9");
  TDocINI none = TDocINI::CreateFromFile(dir.file("missing.ini"));
  EXPECT_TRUE(none.Sections.empty());
}

}  // namespace
}  // namespace qb
