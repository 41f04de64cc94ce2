/*
 * Checks the two filters that decide whether a file passes, one by its extension and the other by
 * its name without folder and last extension. The extension filter holds a current and a general
 * list, given in that order; the general list limits the current one, and the flag passed to
 * Matches picks which of them answers. The name filter tests as plain text, wildcard mask or
 * regular expression. Setters rebuild the derived state, while raw additions and direct field
 * writes leave it as it was.
 */
#include "core/filefilters.h"

#include <gtest/gtest.h>

#include <string>

namespace qb {
namespace {

TEST(TFileExtensionFilterObj, EmptyListsAllowEverything) {
  TFileExtensionFilterObj f;
  EXPECT_TRUE(f.AllowAllExtensions);
  for (bool general : {false, true}) {
    EXPECT_TRUE(f.Matches("txt", general));
    EXPECT_TRUE(f.Matches("", general));
  }
  EXPECT_EQ(f.GetDialogFilter(), "All Files|*.*");
}

TEST(TFileExtensionFilterObj, ParsingNormalises) {
  // Semicolon and comma both separate, and the empty part between the two commas is dropped. Case,
  // blanks and the dot go, but the star stays, so *.doc becomes *doc.
  TFileExtensionFilterObj f(".TXT; Jpg,, *.doc", "");
  EXPECT_EQ(f.CurrentExtensions, TStrArray({"txt", "jpg", "*doc"}));
  EXPECT_EQ(f.GetCurrentExtensionsAsStr("|"), "txt|jpg|*doc");
  EXPECT_FALSE(f.AllowAllExtensions);
  f.SetCurrentExtensions(" ;.,. ; ");
  EXPECT_TRUE(f.CurrentExtensions.empty());
  EXPECT_TRUE(f.AllowAllExtensions);
  f.SetCurrentExtensions("\xC3\x89T\xC3\x89");  // Unicode lower case
  EXPECT_EQ(f.CurrentExtensions, TStrArray({"\xC3\xA9t\xC3\xA9"}));
}

TEST(TFileExtensionFilterObj, CurrentListWithWildcards) {
  TFileExtensionFilterObj f;
  f.SetCurrentExtensions("txt;*.Log");
  EXPECT_EQ(f.CurrentExtensions, TStrArray({"txt", "*log"}));
  EXPECT_FALSE(f.AllowAllExtensions);
  EXPECT_TRUE(f.CurrentHasWildcards);
  // The item *log matches log as well as mylog, because the star may stand for nothing. The plain
  // item txt is compared as a whole, so txt2 fails.
  struct Case {
    const char* ext;
    bool expected;
  } cases[] = {{"txt", true}, {"log", true},  {"mylog", true}, {"doc", false},
               {"", false},   {"TXT", true},  {"MyLog", true}, {"txt2", false}};
  for (const Case& c : cases) EXPECT_EQ(f.Matches(c.ext, false), c.expected) << c.ext;
  // Without a general list the general test lets everything through.
  EXPECT_TRUE(f.Matches("doc", true));
}

TEST(TFileExtensionFilterObj, OneCaseRuleAtTheBoundary) {
  // The file list passes upper-case extensions, the finder lower case: both
  // must get the same answer.
  TFileExtensionFilterObj f("jpg", "jpg,png,\xC3\xA9t\xC3\xA9");
  for (const char* ext : {"jpg", "JPG", "Jpg"}) {
    EXPECT_TRUE(f.Matches(ext, false)) << ext;
    EXPECT_TRUE(f.Matches(ext, true)) << ext;
  }
  EXPECT_FALSE(f.Matches("PNG", false));
  EXPECT_TRUE(f.Matches("PNG", true));
  EXPECT_TRUE(f.Matches("\xC3\x89T\xC3\x89", true));
}

TEST(TFileExtensionFilterObj, GeneralAndCurrentInterplay) {
  TFileExtensionFilterObj f("", "jpg,png");
  // An item missing from the general list is not taken into the current one: gif goes, png stays.
  f.SetCurrentExtensions("png, gif");
  EXPECT_EQ(f.CurrentExtensions, TStrArray({"png"}));

  // With the current list empty the general items answer for both flags, so gif still fails and
  // AllowAllExtensions stays false.
  f.SetCurrentExtensions("");
  EXPECT_TRUE(f.Matches("png", false));
  EXPECT_FALSE(f.Matches("gif", false));
  EXPECT_FALSE(f.Matches("gif", true));
  EXPECT_FALSE(f.AllowAllExtensions);

  f.SetExtensions("", "*");
  EXPECT_TRUE(f.Matches("gif", true));
  EXPECT_TRUE(f.Matches("", true));
  // The general items stand in for the current list, but not as masks.
  EXPECT_FALSE(f.Matches("gif", false));
  // A wildcard general item admits no other current item.
  f.SetExtensions("gif", "*");
  EXPECT_TRUE(f.CurrentExtensions.empty());
}

TEST(TFileExtensionFilterObj, AddCurrentExtensionsIsRawUntilAssign) {
  TFileExtensionFilterObj f;
  // The text is split at "-" and stored as it is. AllowAllExtensions follows at once, whereas
  // EffectiveSet stays empty until Assign normalises the items and fills it.
  f.AddCurrentExtensions("TXT-doc", "-", true);
  EXPECT_EQ(f.CurrentExtensions, TStrArray({"TXT", "doc"}));
  EXPECT_FALSE(f.AllowAllExtensions);
  EXPECT_EQ(f.EffectiveSet.Count(), 0);
  TFileExtensionFilterObj copy;
  copy.Assign(f);
  EXPECT_EQ(copy.CurrentExtensions, TStrArray({"txt", "doc"}));
  EXPECT_TRUE(copy.EffectiveSet.Contains("txt"));
  EXPECT_TRUE(copy.EffectiveSet.Contains("doc"));
  EXPECT_TRUE(copy.Matches("TXT", false));
  // Source and target are one object here, so emptying the target before reading the source would
  // lose the list.
  f.Assign(f);  // to itself: normalised in place
  EXPECT_EQ(f.CurrentExtensions, TStrArray({"txt", "doc"}));
  // With true as the last argument the parts replace the list, so txt and doc are gone.
  // SetCurrentExtensions would drop the empty part; the raw path keeps it.
  f.AddCurrentExtensions("", "-", true);  // one empty part
  EXPECT_EQ(f.CurrentExtensions, TStrArray({""}));
}

TEST(TFileExtensionFilterObj, ResetReturnsToTheInitialTexts) {
  TFileExtensionFilterObj f("png", "jpg,png");
  f.SetExtensions("a", "b");
  f.AllFilesCaption = "Alle";
  f.Reset();
  EXPECT_EQ(f.CurrentExtensions, TStrArray({"png"}));
  EXPECT_EQ(f.GeneralExtensions, TStrArray({"jpg", "png"}));
  EXPECT_EQ(f.AllFilesCaption, "Alle");
}

TEST(TFileExtensionFilterObj, DialogFilter) {
  // Extensions of one kind share a group, so PNG joins jpg under Images although doc stands
  // between them, while xyz and mp3 get a Files group each.
  TFileExtensionFilterObj f("", "txt,jpg,doc,PNG,ttf,xyz,mp3");
  EXPECT_EQ(f.GetDialogFilter(),
            "Text Files (*.txt)|*.txt|Images (*.jpg;*.png)|*.jpg;*.png|Documents (*.doc)|*.doc|"
            "Fonts (*.ttf)|*.ttf|Files (*.xyz)|*.xyz|Files (*.mp3)|*.mp3");
  // A current list alone: no general groups, and not every extension passes.
  TFileExtensionFilterObj current("txt", "");
  EXPECT_EQ(current.GetDialogFilter(), "");
}

TEST(TFileNameFilterObj, PlainTextAndWildcards) {
  struct Case {
    const char* pattern;
    bool matchCase;
    const char* path;
    bool expected;
  } cases[] = {
      {"report", false, "/x/Annual REPORT 2019.pdf", true},
      {"report", true, "/x/Annual REPORT 2019.pdf", false},
      {"report", false, "/x/report.bak.txt", true},  // tested name "report.bak"
      {"txt", false, "/x/report.txt", false},        // the last extension is never tested
      {"*.txt", false, "notes.txt.bak", true},
      {"*.txt", false, "notes.txt", false},
      {"n?tes", true, "/a/notes.md", true},
      {"N?TES", true, "/a/notes.md", false},
      {"N?TES", false, "/a/notes.md", true},
      {"\xC3\x89T\xC3\x89", false, "/a/\xC3\xA9t\xC3\xA9 2020.txt", true},  // Unicode case
      {"?t?", false, "/a/\xC3\xA9t\xC3\xA9.txt", true},  // "?" is one character
      {"summary", false, "/a/final.txt", false},
  };
  for (const Case& c : cases) {
    TFileNameFilterObj f(c.pattern, false, c.matchCase);
    EXPECT_EQ(f.Matches(c.path), c.expected) << c.pattern << " / " << c.path;
  }
  TFileNameFilterObj all;
  EXPECT_TRUE(all.AllowAllNames);
  EXPECT_TRUE(all.Matches("/a/anything"));
}

TEST(TFileNameFilterObj, RegularExpressions) {
  // The first match found has to cover the whole name. For a|abc against abc the left alternative
  // wins with one character of three, so the name fails; with abc first, all three are covered.
  struct Case {
    const char* pattern;
    bool matchCase;
    const char* path;
    bool expected;
  } cases[] = {
      {"a|abc", true, "/d/abc.txt", false},  // the first match is "a"
      {"abc|a", true, "/d/abc.txt", true},
      {"ab", true, "/d/abc.txt", false},     // must be the whole name
      {"\\D+", false, "/d/123.txt", false},  // \D stays "not a digit" when caseless
      {"\\D+", false, "/d/ABC.txt", true},
      {"[a-z]+", false, "/d/ABC.txt", true},
      {"[a-z]+", true, "/d/ABC.txt", false},
      {"\xC3\xA9t\xC3\xA9", false, "/d/\xC3\x89T\xC3\x89.txt", true},
      {"a.c", true, "/d/a\xC3\xA9" "c.txt", true},  // "." is one whole character
      {"a..c", true, "/d/a\xC3\xA9" "c.txt", false},
      {"a.c", true, "/d/abc.txt", true},
      {"k", false, "/d/\xE2\x84\xAA.txt", true},  // Kelvin sign folds to k
      {"(a+)+$", true, "/d/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab.txt", false},
  };
  // The nested repeat in the last row offers a backtracking matcher an exponential number of ways
  // to split the run of a's before the b; the answer must still be a plain no.
  for (const Case& c : cases) {
    TFileNameFilterObj f(c.pattern, true, c.matchCase);
    // Rows that expect false say something about the expression only if it compiled; a faulty one
    // would clear UseRegex and be tested as text.
    EXPECT_TRUE(f.UseRegex) << c.pattern;
    EXPECT_EQ(f.Matches(c.path), c.expected) << c.pattern << " / " << c.path;
  }
}

TEST(TFileNameFilterObj, FaultyExpressionFallsBackToContainment) {
  // The unclosed group cannot compile, so the filter looks for the bracket itself in the name: x(y
  // contains it, xy does not.
  TFileNameFilterObj f("(", true, true);
  EXPECT_FALSE(f.UseRegex);
  EXPECT_EQ(f.Regex, nullptr);
  EXPECT_TRUE(f.Matches("/a/x(y.txt"));
  EXPECT_FALSE(f.Matches("/a/xy.txt"));
}

TEST(TFileNameFilterObj, AssignAndResetKeepMatchCase) {
  TFileNameFilterObj source("ab*", true, false);
  TFileNameFilterObj f;
  f.Assign(source);
  EXPECT_EQ(f.Pattern, "ab*");
  EXPECT_TRUE(f.UseRegex);
  EXPECT_FALSE(f.MatchCase);
  EXPECT_TRUE(f.Matches("ABBB.txt"));
  f.SetInitialFilter("x", false, true);
  f.SetFilter("y", true, false);
  // Reset brings back the pattern and regex flag from SetInitialFilter but leaves MatchCase at the
  // false that SetFilter gave it, not at the initial true.
  f.Reset();
  EXPECT_EQ(f.Pattern, "x");
  EXPECT_FALSE(f.UseRegex);
  EXPECT_FALSE(f.MatchCase);  // kept
  EXPECT_EQ(f.Regex, nullptr);
  f.Assign(f);
  EXPECT_EQ(f.Pattern, "x");
  // Fields set directly take effect through SetFilter only; until then a
  // regex flag without an expression tests as text.
  f.UseRegex = true;
  EXPECT_TRUE(f.Matches("/a/x.txt"));
}

}  // namespace
}  // namespace qb
