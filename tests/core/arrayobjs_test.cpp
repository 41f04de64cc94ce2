/*
 * Checks four small array holders: key/value pairs with an attribute parser, a string list, a list
 * of counted strings and a two-dimensional string table. The tests fill an object through its
 * methods and compare either single lookups or the whole Items array, which also fixes the order,
 * the duplicates and the padding. Lookups that find nothing give -1, 0, an empty text or the
 * caller's default instead of failing. Writing past the end grows an array, while a negative index
 * changes nothing.
 */
#include "core/arrayobjs.h"

#include <gtest/gtest.h>

#include <string>

namespace qb {
namespace {

using KV = TKeyValueArrayObjItems;

}  // namespace

// Gtest finds this printer by argument-dependent lookup, which does not look into the unnamed
// namespace. It is therefore defined between the two unnamed blocks, so failures show readable
// pairs.
void PrintTo(const TKeyValueArrayObjItem& item, std::ostream* os) {
  *os << "(" << item.Key << ", " << item.Value << ")";
}

namespace {

// An unclosed quote runs to the next quote of the same kind: in the fourth case the value of a
// ends behind "b=", and the remaining 2" becomes a bare key. Keys keep their case, duplicates
// stay, and entities such as &amp; are not decoded.
TEST(ParseAttributes, QuotedUnquotedAndBareAttributes) {
  struct Case {
    std::string text;
    KV pairs;
  } cases[] = {
      {R"(a="1")", {{"a", "1"}}},
      {R"(a='say "hi"')", {{"a", R"(say "hi")"}}},
      {R"(a="it's")", {{"a", "it's"}}},
      {R"(a="unclosed rest b="2")", {{"a", R"(unclosed rest b=)"}, {"2\"", ""}}},
      {R"(a="open)", {{"a", "open"}}},
      {R"(a="1" a="2")", {{"a", "1"}, {"a", "2"}}},
      // Unquoted values are captured and never shift onto the next key.
      {"a=1", {{"a", "1"}}},
      {R"(a=1 b="2")", {{"a", "1"}, {"b", "2"}}},
      {"name=author content=Ann", {{"name", "author"}, {"content", "Ann"}}},
      // A bare attribute is its own key and does not glue onto the next one.
      {R"(disabled class="x")", {{"disabled", ""}, {"class", "x"}}},
      {"checked", {{"checked", ""}}},
      {R"(a = "1"   b ='2')", {{"a", "1"}, {"b", "2"}}},
      {R"(src="x.png" />)", {{"src", "x.png"}}},
      {R"(a="1">)", {{"a", "1"}}},
      {R"(version="1.0" encoding="UTF-8"?)", {{"version", "1.0"}, {"encoding", "UTF-8"}}},
      {"\tA=\"\"\r\nB=''", {{"A", ""}, {"B", ""}}},
      {R"(="x")", {{"", "x"}}},
      {"a=", {{"a", ""}}},
      {"", {}},
      {"   ", {}},
      {R"(href=a?b=c&amp;d)", {{"href", "a?b=c&amp;d"}}},
      // The tag's ">" ends an unquoted value; a "/" inside it does not.
      {"a=1>", {{"a", "1"}}},
      {"href=/x/ b=2>", {{"href", "/x/"}, {"b", "2"}}},
  };
  for (const auto& c : cases) {
    TKeyValueArrayObj o;
    o.ParseAttributes(c.text);
    EXPECT_EQ(o.Items, c.pairs) << c.text;
  }
  TKeyValueArrayObj o;
  o.Add("first", "0");
  o.ParseAttributes("x=1");
  EXPECT_EQ(o.Items, (KV{{"first", "0"}, {"x", "1"}}));  // appends
}

TEST(KeyValueArrayObj, LookupsAndChanges) {
  TKeyValueArrayObj o;
  EXPECT_EQ(o.ToAttributeString(), "");
  EXPECT_EQ(o.Add("key", "1"), 0);
  EXPECT_EQ(o.Add("key", "2"), 1);  // both kept
  EXPECT_EQ(o.Count(), 2);
  // With a duplicate key the lookup returns the first pair, and AddOrSet below changes only that
  // one.
  EXPECT_EQ(o.GetValue("key", "d"), "1");
  EXPECT_EQ(o.GetValue("none", "d"), "d");
  EXPECT_EQ(o.IndexOfKeyCaseInsensitive("KEY"), 0);
  EXPECT_EQ(o.IndexOfKey("KEY"), -1);
  EXPECT_TRUE(o.ContainsPair("key", "2"));
  EXPECT_FALSE(o.ContainsPair("key", "3"));
  // SetValue only changes existing keys. An unknown key gives -1 and adds nothing.
  EXPECT_EQ(o.SetValue("none", "x"), -1);
  EXPECT_EQ(o.Count(), 2);
  EXPECT_EQ(o.AddOrSet("key", "a"), 0);
  EXPECT_EQ(o.AddOrSet("b", "2"), 2);
  EXPECT_EQ(o.AddOrSetCaseInsensitive("B", "3"), 2);
  EXPECT_EQ(o.GetKey(2), "b");  // keeps its spelling
  // AddOrAppend joins the text to the existing value: "3" and "4" become "34".
  EXPECT_EQ(o.AddOrAppend("b", "4"), 2);
  EXPECT_EQ(o.GetValueAt(2), "34");
  EXPECT_EQ(o.GetValueAt(3), "");
  EXPECT_EQ(o.GetKey(-1), "");
  EXPECT_EQ(o.GetKeyOfValue("34", "none"), "b");
  EXPECT_EQ(o.GetKeyOfValue("zz", "none"), "none");
  std::string v;
  EXPECT_TRUE(o.TryGetValueCaseInsensitive("KEY", v, "d"));
  EXPECT_EQ(v, "a");
  // A miss still writes the output: it receives the default, so the old "a" does not survive.
  EXPECT_FALSE(o.TryGetValue("KEY", v, "d"));
  EXPECT_EQ(v, "d");
  EXPECT_EQ(o.ToAttributeString(), R"(key="a" key="2" b="34")");

  TKeyValueArrayObj p;
  p.Add("\xC3\x84rger", "x");
  EXPECT_EQ(p.IndexOfKeyCaseInsensitive("\xC3\xA4RGER"), 0);  // Unicode case
  p.AddItems(o);
  // Adding a list to itself must work on the original length: 1 + 3 pairs double to 8, and the
  // loop must not chase its own additions.
  p.AddItems(p);
  EXPECT_EQ(p.Count(), 8);
  p.Clear();
  EXPECT_EQ(p.Count(), 0);
}

TEST(StrArrayObj, IndexOf) {
  TStrArrayObj s;
  // The literal is split because the "e" would otherwise be read as another hex digit of the
  // escape.
  s.Items = {"Stra\xC3\x9F" "e", "abc", "ABC"};
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s.IndexOf("ABC", false), 2);
  // Ignoring case, "abc" at index 1 matches before the exact "ABC" at index 2.
  EXPECT_EQ(s.IndexOf("ABC", true), 1);
  EXPECT_EQ(s.IndexOf("\xC3\xA9", true), -1);
  EXPECT_EQ(s.IndexOf("STRA\xC3\x9F" "E", true), 0);
}

TEST(IntStrArrayObj, CountersAndGrowth) {
  TIntStrArrayObj c;
  for (int i = 0; i < 3; ++i) c.IncOrAdd("x", 1);
  EXPECT_EQ(c.Items, (std::vector<TIntStrArrayObj::TItem>{{3, "x"}}));
  EXPECT_EQ(c.GetIntOfStr("x", -1), 3);
  EXPECT_EQ(c.GetIntOfStr("y", -1), -1);

  TIntStrArrayObj e;
  // Incrementing index 5 of an empty list creates six entries. The five in front of it are filled
  // with 0 and empty text.
  e.IncAt(5, 1);
  ASSERT_EQ(e.Items.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e.Items[i], (TIntStrArrayObj::TItem{0, ""}));
  EXPECT_EQ(e.Items[5], (TIntStrArrayObj::TItem{1, ""}));
  EXPECT_EQ(e.GetInt(5), 1);
  EXPECT_EQ(e.GetInt(6), 0);
  EXPECT_EQ(e.GetInt(-1), 0);

  TIntStrArrayObj ins;
  ins.Add(1, "a");
  ins.Add(3, "c");
  ins.Insert(1, 2, "b");
  // The list has three entries, so inserting at 4 first fills index 3 with an empty entry. The
  // negative index below is ignored.
  ins.Insert(4, 5, "e");
  ins.Insert(-1, 9, "never");
  EXPECT_EQ(ins.Items, (std::vector<TIntStrArrayObj::TItem>{{1, "a"}, {2, "b"}, {3, "c"}, {0, ""}, {5, "e"}}));
  EXPECT_EQ(ins.IndexOfStr("c"), 2);
  EXPECT_EQ(ins.IndexOfStr("z"), -1);
}

TEST(StrArray2DObj, EnsureCell) {
  TStrArray2DObj t;
  EXPECT_TRUE(t.ExpandLinesToSameLength);
  // The arguments are zero-based, so cell (2, 3) needs three lines, and with expansion on every
  // line gets four cells.
  t.EnsureCell(2, 3);
  ASSERT_EQ(t.LineCount(), 3);
  for (const auto& row : t.Items) EXPECT_EQ(row, TStrArray(4));

  TStrArray2DObj u;
  u.ExpandLinesToSameLength = false;
  u.EnsureCell(2, 3);
  EXPECT_EQ(u.Items, (TStrArray2D{{}, {}, TStrArray(4)}));
  u.Items[0] = {"a", "", "b"};
  EXPECT_EQ(u.CountNonEmpty(), 2);
  u.EnsureCell(0, 1);  // never shrinks
  EXPECT_EQ(u.Items[0].size(), 3u);
  u.EnsureCell(-1, 0);
  EXPECT_EQ(u.LineCount(), 3);
  u.Clear();
  EXPECT_EQ(u.LineCount(), 0);
}

}  // namespace
}  // namespace qb
