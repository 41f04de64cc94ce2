/*
 * Tests how lines of text become actions and how actions become lines again. ParseText splits a
 * line into key, scope, parameters and options by the registered type, and LineText or
 * EscapedLineText writes the fields back. The main rule under test is that a written line reads
 * back as the same action, also with empty fields, quotes, NUL bytes and line breaks. Further
 * tests cover the limit on number lists, lookups on types and choices, and loading and saving list
 * files. Each test registers the fixture types or a type of its own first, since parsing depends
 * on them.
 */
#include "framework/actionlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "framework/actionlist_rows.h"
#include "framework/limits.h"
#include "tests/framework/actionlist_fixture.h"

namespace qb {
namespace {

using test::RegisterActionFixture;

// One input with the fields expected of its first action. When count is 0 the remaining fields are
// not looked at.
struct ParseCase {
  const char* name;
  bool comment;
  bool decode;
  std::string text;
  int count;
  int type;  // of the first action
  std::string p1, p2, scope, options;
};

TEST(ActionListParse, Table) {
  // Three rules are easy to miss here. An unknown key becomes a comment only if a comment type is
  // registered, and its fields are then joined by single blanks with the quotes gone. "case xyz"
  // gets the first choice, "upper", because "xyz" is not a choice and so moves on to parameter 2.
  // With decoding, backslash r becomes a CR, while a doubled backslash gives one backslash and
  // leaves the r as a letter.
  const ParseCase cases[] = {
      {"empty", false, false, "", 0, -1, "", "", "", ""},
      {"only line ends", false, false, "\r\n\r\n", 0, -1, "", "", "", ""},
      {"unknown without comment", false, false, "nope 1 2", 0, -1, "", "", "", ""},
      {"unknown as comment", true, false, "nope  \"a b\"   c", 1, test::atComment, "nope a b c", "",
       "", ""},
      {"replace full", false, false, "replace ALL a \"b c\" -cr", 1, test::atReplace, "a", "b c",
       "ALL", "-cr"},
      {"replace missing fields", false, false, "replace 2", 1, test::atReplace, "", "", "2", ""},
      {"first-choice omission", false, false, "case xyz", 1, test::atCase, "upper", "xyz", "", ""},
      {"choice kept", false, false, "case title xyz", 1, test::atCase, "title", "xyz", "", ""},
      {"decode", false, true, "replace ALL a\\rb a\\\\rb", 1, test::atReplace, "a\rb", "a\\rb",
       "ALL", ""},
      {"no decode", false, false, "replace ALL a\\rb", 1, test::atReplace, "a\\rb", "", "ALL", ""},
      {"blank line kept", true, false, " ", 1, test::atComment, "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TActionListRec m;
    RegisterActionFixture(m, c.comment);
    // The result tells whether at least one action was read, not whether every line was
    // understood.
    EXPECT_EQ(m.ParseText(c.text, c.decode), c.count > 0);
    ASSERT_EQ(m.GetActionCount(), c.count);
    if (c.count == 0) continue;
    const auto& a = m.Actions[0];
    EXPECT_EQ(a.TypeIndex, c.type);
    EXPECT_EQ(a.Param1, c.p1);
    EXPECT_EQ(a.Param2, c.p2);
    EXPECT_EQ(a.Scope, c.scope);
    EXPECT_EQ(a.Options, c.options);
  }
}

TEST(ActionListParse, KeyNeverDecoded) {
  TActionListRec m;
  RegisterActionFixture(m, true);
  // The unknown key becomes part of the comment text. Its backslash and r stay as typed, while the
  // backslash n in the second field turns into a line feed.
  ASSERT_TRUE(m.ParseText("a\\rb x\\ny", true));
  EXPECT_EQ(m.Actions[0].Param1, "a\\rb x\ny");
}

TEST(ActionListParse, ScopesAndNumbers) {
  TActionListRec m;
  RegisterActionFixture(m, false);
  ASSERT_TRUE(m.ParseText("move 1-2 1,3,5-9\r\nmove SELECTED\r\nmove \" 2 : 4 \"\r\nmove all\r\n"
                          "replace SELECTED a b -wc\r\nreplace 3 a b\r\n",
                          false));
  ASSERT_EQ(m.GetActionCount(), 6);
  const auto& a = m.Actions[0];
  // Text counts from 1 and the lists from 0, so "1-2" gives 0 and 1. ScopeTexts keeps the text as
  // typed.
  EXPECT_EQ(a.ScopeLists[0], (TIntArray{0, 1}));
  EXPECT_EQ(a.ScopeTexts[0], "1-2");
  // The line names one scope only, so the second falls back to its default for this type, all.
  EXPECT_TRUE(a.ScopeAll[1]);
  EXPECT_EQ(a.Param1List, (TIntArray{0, 2, 4, 5, 6, 7, 8}));
  EXPECT_EQ(a.TypeCategory, 1);
  // A lone SELECTED applies to both scopes.
  EXPECT_TRUE(m.Actions[1].ScopeSelected[0] && m.Actions[1].ScopeSelected[1]);
  // Blanks around the colon and at the ends of the quoted field are dropped.
  EXPECT_EQ(m.Actions[2].ScopeTexts, (TStrArray{"2", "4"}));
  const auto& lower = m.Actions[3];
  // The scope words are matched with their case. Lower-case "all" is neither a keyword nor a
  // number, so it gives no flag and an empty list.
  EXPECT_FALSE(lower.ScopeAll[0] || lower.ScopeSelected[0]);
  EXPECT_TRUE(lower.ScopeLists[0].empty());
  // Letter order does not matter: w is 8 and c is 1, together 9.
  EXPECT_EQ(m.Actions[4].OptionBits, 9);
  EXPECT_TRUE(m.Actions[4].ScopeSelected[0]);
  EXPECT_EQ(m.Actions[5].ScopeLists[0], (TIntArray{2}));
}

// A range asks for at most kMaxIntListValues numbers, and the lists of one
// action list share one budget: a line whose lists do not fit into what is
// left gives no action, so no line, and no file of lines, asks for
// gigabytes, and every action read holds the whole lists of its line.
TEST(ActionListParse, NumberListsShareOneBudget) {
  const std::size_t cap = limits::kMaxIntListValues;
  // A line can ask for three full lists, two scopes and one parameter, so room for four guarantees
  // that a line alone fits.
  static_assert(limits::kMaxActionListNumbers >= 4 * limits::kMaxIntListValues);
  TActionListRec m;
  RegisterActionFixture(m, false);
  // The first line takes 2 numbers plus one full list and the second takes two full lists. The
  // third would need three more, which is over the budget, and it must leave what remains
  // untouched so that "move 3 4" still fits.
  ASSERT_TRUE(m.ParseText("move 1-2 1-300000000\r\nmove 1-2000000000 1-2000000000\r\n"
                          "move 1-2000000000:1-2000000000 1-2000000000\r\nmove 3 4\r\n",
                          false));
  ASSERT_EQ(m.GetActionCount(), 3);
  EXPECT_EQ(m.Actions[0].ScopeLists[0], (TIntArray{0, 1}));
  EXPECT_EQ(m.Actions[0].Param1List.size(), cap);
  // The capped list holds the start of the range: it begins at 0, so its last value is one less
  // than its size.
  EXPECT_EQ(m.Actions[0].Param1List.back(), static_cast<std::int32_t>(cap - 1));
  EXPECT_EQ(m.Actions[1].ScopeLists[0].size(), cap);
  EXPECT_EQ(m.Actions[1].Param1List.size(), cap);
  // The third line (three lists more) did not fit; the small fourth did.
  EXPECT_EQ(m.Actions[2].ScopeLists[0], (TIntArray{2}));
  EXPECT_EQ(m.Actions[2].Param1List, (TIntArray{3}));
  // Each parse has the whole budget again; a line alone always fits.
  ASSERT_TRUE(m.ParseText("move 1-2000000000:1-2000000000 1-2000000000", false));
  // The second scope of the line that was refused before now gets its full list.
  EXPECT_EQ(m.Actions[0].ScopeLists[1].size(), cap);
  ASSERT_TRUE(m.ParseText("move 1-2 1,3,5-9", false));
  EXPECT_EQ(m.Actions[0].ScopeLists[0], (TIntArray{0, 1}));
  EXPECT_EQ(m.Actions[0].Param1List, (TIntArray{0, 2, 4, 5, 6, 7, 8}));
}

TEST(ActionListParse, TypeWithoutLetterOptionsIgnoresTrailingField) {
  TActionListRec m;
  RegisterActionFixture(m, false);
  // The type has no option that is set by a letter, so the extra field is dropped without making
  // the line fail.
  ASSERT_TRUE(m.ParseText("move 1 2 -c", false));
  EXPECT_EQ(m.Actions[0].Options, "");
  EXPECT_EQ(m.Actions[0].OptionBits, 0);
}

TEST(ActionListModel, Queries) {
  TActionListRec m;
  RegisterActionFixture(m, true);
  EXPECT_EQ(m.FindActionType("move"), test::atMove);
  // Keys are compared with their case.
  EXPECT_EQ(m.FindActionType("Move"), -1);
  EXPECT_EQ(m.FindCommentType(), test::atComment);
  // An index outside the registered types adds nothing and gives -1; the key lookup below gives an
  // empty string instead.
  EXPECT_EQ(m.AddAction(99, "", "", "", ""), -1);
  EXPECT_EQ(m.AddAction(-1, "", "", "", ""), -1);
  EXPECT_EQ(m.GetActionTypeKey(5), "");
  EXPECT_EQ(TActionListRec::OptionLetter(3), 'w');
  EXPECT_EQ(TActionListRec::OptionLetter(4), '\0');
  // The mask has eleven bits set. The first flag leaves four of them out of the count and the
  // second three more: 11, 7, 4.
  EXPECT_EQ(TActionListRec::CountTypeOptions(0x7FF, false, false), 11);
  EXPECT_EQ(TActionListRec::CountTypeOptions(0x7FF, true, false), 7);
  EXPECT_EQ(TActionListRec::CountTypeOptions(0x7FF, true, true), 4);
  std::int32_t label = 0, visible = 0;
  EXPECT_FALSE(m.GetChoiceLayout(test::atCase, "nope", label, visible));
  // A failed lookup still writes its outputs: label started at 0 and is now -1.
  EXPECT_EQ(label, -1);
  EXPECT_TRUE(m.GetChoiceLayout(test::atCase, "title", label, visible));
  // The value comes from the registered choice record, where "title" has 2.
  EXPECT_EQ(visible, 2);
  EXPECT_FALSE(m.ChoiceUsesParam2(test::atCase, "upper"));
  EXPECT_TRUE(m.ChoiceUsesParam2(test::atCase, "custom"));
  EXPECT_FALSE(m.ChoiceUsesParam2(test::atCase, "nope"));
  // The fixture never sets ScopeCount; it follows from the scope kind, with kind 3 giving two
  // scopes.
  EXPECT_EQ(m.Types[test::atMove].ScopeCount, 2);
  EXPECT_EQ(m.Types[test::atCase].ScopeCount, 0);
}

// The written form is given without its line end, which the test adds.
struct WriteCase {
  const char* name;
  std::string line;  // parsed, then written back through the rows
  std::string written;
};

TEST(ActionListWrite, RoundTripThroughRows) {
  // Quotes are written only where a field needs them, so "1:SELECTED" loses its own. An empty
  // second parameter is kept as "" when options follow, because "-c" would otherwise move into its
  // place, and is dropped at the end of the line.
  const WriteCase cases[] = {
      {"omitted first choice", "case xyz", "case xyz"},
      {"other choice", "case title xyz", "case title xyz"},
      {"quoted", "replace ALL \"a b\" \"say \"\"hi\"\"\" -cr", "replace ALL \"a b\" \"say \"\"hi\"\"\" -cr"},
      {"empty param 2 before options", "replace 1 a \"\" -c", "replace 1 a \"\" -c"},
      {"empty param 2 at the end dropped", "replace 1 a \"\"", "replace 1 a"},
      {"empty scope written", "replace \"\" a b", "replace \"\" a b"},
      {"two scopes", "move \"1:SELECTED\" 3", "move 1:SELECTED 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TActionListRec m;
    RegisterActionFixture(m, false);
    TActionRowTable rows;
    ActionListTextToListView(rows, &m, c.line, true);
    ASSERT_EQ(rows.RowCount(), 1);
    std::string text;
    // The model's parsed actions were cleared by the call above, so this text comes from the row
    // cells, with the model supplying the types.
    ActionListViewToText(rows, &m, false, text);
    EXPECT_EQ(text, c.written + "\r\n");
  }
}

// Every action type with every mix of empty and filled fields: the written
// line reads back as the same action ("replace ALL \"\" hello" must not
// become a search for "hello", "case upper \"\" w" must keep its choice).
TEST(ActionListWrite, EveryTypeWithEmptyFieldsReadsBack) {
  // This model only supplies types and writes lines. Below, one model gets the action directly
  // through AddAction and another gets it by parsing the written line, so the expected values
  // never pass through the text.
  TActionListRec m;
  RegisterActionFixture(m, true);
  const char* const scopes[] = {"", "ALL", "2"};
  const char* const firsts[] = {"", "a", "upper", "title"};
  const char* const seconds[] = {"", "hello", "title"};
  const char* const options[] = {"", "-cw"};
  int checked = 0;
  for (int type = 0; type < m.GetTypeCount(); ++type)
    for (const char* scope : scopes)
      for (const char* p1 : firsts)
        for (const char* p2 : seconds)
          for (const char* opt : options) {
            const TActionListActionTypeRecord& t = m.Types[type];
            // Kinds 0 and 5 have no scope field. Fields that a type does not have are emptied
            // first, as the line has no place for them and they could not come back.
            const bool hasScope = t.ScopeKind != 0 && t.ScopeKind != 5;
            const std::string s = hasScope ? scope : "";
            const std::string a = t.Param1Kind != 0 ? p1 : "";
            const std::string b = t.Param2Kind != 0 ? p2 : "";
            const std::string o = m.TypeHasLetterOptions(type) ? opt : "";
            TActionListRec want;
            RegisterActionFixture(want, true);
            ASSERT_EQ(want.AddAction(type, a, b, s, o), 0);
            const std::string line = m.LineText(type, s, a, b, o);
            SCOPED_TRACE(line);
            TActionListRec got;
            RegisterActionFixture(got, true);
            ASSERT_TRUE(got.ParseText(line, false));
            ASSERT_EQ(got.GetActionCount(), 1);
            const TActionListActionRecord& w = want.Actions[0];
            const TActionListActionRecord& g = got.Actions[0];
            EXPECT_EQ(g.TypeIndex, type);
            EXPECT_EQ(g.Scope, w.Scope);
            EXPECT_EQ(g.Param1, w.Param1);
            EXPECT_EQ(g.Param2, w.Param2);
            // The parsed bits are compared rather than the option text.
            EXPECT_EQ(g.OptionBits, w.OptionBits);
            ++checked;
          }
  // 4 types, 3 scopes, 4 first and 3 second parameters and 2 option texts make 288 rounds. Emptied
  // fields make some of them equal, but none is skipped. A new fixture type or field value changes
  // this number.
  EXPECT_EQ(checked, 4 * 3 * 4 * 3 * 2);
  EXPECT_EQ(m.LineText(test::atReplace, "ALL", "", "hello", ""), "replace ALL \"\" hello");
  // Without the "" the w would be read as parameter 2 instead of as an option.
  EXPECT_EQ(m.LineText(test::atCase, "", "upper", "", "w"), "case upper \"\" w");
  // The first choice may be left out only if what follows cannot be taken for a choice. "case
  // title" would select title, so "upper" stays, whereas "xyz" is no choice and "case xyz" is
  // enough.
  EXPECT_EQ(m.LineText(test::atCase, "", "upper", "title", ""), "case upper title");
  EXPECT_EQ(m.LineText(test::atCase, "", "upper", "xyz", ""), "case xyz");
}

// Hostile lines (NUL bytes, lone CRs and LFs inside lines, quotes, blanks,
// backslashes before line breaks and letters) read back as the same action
// from the writer's line, with and without decoding of line breaks, and
// through the rows of the editor.
TEST(ActionListWrite, HostileLinesReadBackTheSame) {
  // A std::string with an explicit length is needed, since a string literal added to a std::string
  // ends at its first NUL.
  const std::string nul(1, '\0');
  const std::string lines[] = {
      "case se title " + nul + "r\r" + nul + "\r\n",
      "case se title \"" + nul + "r \r" + nul + "\"\r\n",
      "case se title \"" + nul + "r\r x\r\n",  // unclosed quote
      "case se title " + nul + "\"r\"" + nul + "\"\r\n",
      "case se title \\" + nul + "r\\\\r\\\r\n",
      "case se \"ti\"\"tle\" \"-\"\"r\" x\n",
      "case \"\" " + nul + " -r\n",
      "case upper \"\" \"r\r\"\r\n",
      "replace \"1\r2\" \"a\\r\" \"b\\\\n\" \"-c" + nul + "r\"\r\n",
      "replace \" \" \"\" \"\" r\n",
      "move \"\r1-2 : 3\" \"1,\r2\"\r\n",
      "# " + nul + "\r\" x\r\n",
      // Decoded, the options are a backslash and "r": the regex option.
      "replace ALL a b \\\\r\r\n",
      "replace 1\\\\n2 \\\\ \\r -c\r\n",
      "move 2\\\\:3 1\r\n",
  };
  for (const std::string& line : lines)
    for (bool decode : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(line) + (decode ? " decoded" : " as is"));
      TActionListRec m;
      RegisterActionFixture(m, true);
      ASSERT_TRUE(m.ParseText(line, decode));
      ASSERT_EQ(m.GetActionCount(), 1);
      const TActionListActionRecord& a = m.Actions[0];
      // Writer and reader must agree on the mode: the escaped form is read with decoding, the
      // plain form without. A mix would change backslashes.
      const std::string written = decode ? m.EscapedLineText(a.TypeIndex, a.Scope, a.Param1, a.Param2, a.Options)
                                         : m.LineText(a.TypeIndex, a.Scope, a.Param1, a.Param2, a.Options);
      TActionListRec again;
      RegisterActionFixture(again, true);
      // A field with a line break is only written in the decoded form.
      if (!decode && (a.Scope + a.Param1 + a.Param2 + a.Options).find_first_of("\r\n") != std::string::npos)
        continue;
      ASSERT_TRUE(again.ParseText(written, decode)) << ::testing::PrintToString(written);
      ASSERT_EQ(again.GetActionCount(), 1) << ::testing::PrintToString(written);
      const TActionListActionRecord& b = again.Actions[0];
      EXPECT_EQ(b.TypeIndex, a.TypeIndex);
      EXPECT_EQ(b.Scope, a.Scope);
      EXPECT_EQ(b.Param1, a.Param1);
      EXPECT_EQ(b.Param2, a.Param2);
      EXPECT_EQ(b.Options, a.Options);
      EXPECT_EQ(b.OptionBits, a.OptionBits);
      // The number lists are compared too, so text that looks the same but is split into scopes
      // differently would show up.
      EXPECT_EQ(b.ScopeLists, a.ScopeLists);
      EXPECT_EQ(b.Param1List, a.Param1List);
      // The way through the rows below is read without decoding, so it is checked only for the
      // plain form.
      if (decode) continue;
      // The editor's rows keep the fields as read and write them back.
      TActionRowTable rows;
      // The second model is reused for its types. Its actions are replaced here, so the reference
      // b must not be used from now on; the checks below compare with a, which belongs to the
      // first model.
      ActionListTextToListView(rows, &again, line, true);
      std::string text;
      ActionListViewToText(rows, &again, false, text);
      ASSERT_TRUE(again.ParseText(text, false)) << ::testing::PrintToString(text);
      ASSERT_EQ(again.GetActionCount(), 1) << ::testing::PrintToString(text);
      EXPECT_EQ(again.Actions[0].Param2, a.Param2);
      EXPECT_EQ(again.Actions[0].Options, a.Options);
      EXPECT_EQ(again.Actions[0].OptionBits, a.OptionBits);
    }
}

TEST(ActionListWrite, EmptyParam1OnlyQuotedWhenSomethingFollows) {
  TActionListRec m;
  // No fixture type allows an empty first parameter through this option bit, so one is built here,
  // with two line parameters and one letter option.
  auto t = TActionListActionTypeRecord{};
  t.Key = "k";
  t.Param1Kind = 1;
  t.Param2Kind = 1;
  t.Options = AlOpt(alOptTypeParam1CanBeEmptyString) | AlOpt(alOptTypeCase);
  m.RegisterType(t);
  EXPECT_EQ(m.LineText(0, "", "", "b", ""), "k \"\" b");
  // Both empty parameters stand before the options: "k \"\" -c" would read
  // back with "-c" as the second parameter.
  EXPECT_EQ(m.LineText(0, "", "", "", "-c"), "k \"\" \"\" -c");
  // With nothing after them, both empty parameters are left out and the key stands alone.
  EXPECT_EQ(m.LineText(0, "", "", "", ""), "k");
}

// Escaping must be undone exactly, also for backslashes next to real line
// breaks (the one-way rule turned "x\" LF "y" into a literal "x\ny").
TEST(ActionListEscape, RoundTripProperty) {
  // The fixed seed gives the same strings on every run, so a failure can be repeated.
  std::mt19937 rng(36);
  const char alphabet[] = {'\\', 'r', 'n', '\r', '\n', 'a', ' '};
  for (int i = 0; i < 5000; ++i) {
    std::string s;
    const int len = static_cast<int>(rng() % 12);
    // Each element is one byte, so sizeof is the number of characters, 7. Lengths run from 0 to
    // 11, which includes the empty string.
    for (int k = 0; k < len; ++k) s += alphabet[rng() % sizeof alphabet];
    const std::string enc = ActionListEscapeField(s);
    // A raw line break in an escaped field would end the line early when the list is parsed.
    EXPECT_EQ(enc.find_first_of("\r\n"), std::string::npos) << s;
    ASSERT_EQ(ActionListDecodeField(enc), s) << enc;
  }
  EXPECT_EQ(ActionListDecodeField(ActionListEscapeField("x\\\ny")), "x\\\ny");
  // Through a whole line: the multi-line parameter comes back exactly.
  TActionListRec m;
  // The parameter holds a backslash right before CR LF, a blank and quotes. Escaping handles the
  // first two characters' meaning and LineText the quoting; parsing undoes the quoting and then
  // the escapes.
  RegisterActionFixture(m, false);
  const std::string p2 = "x\\\r\ny \"q\"";
  ASSERT_TRUE(m.ParseText(m.LineText(test::atCase, "", "title", ActionListEscapeField(p2), ""), true));
  EXPECT_EQ(m.Actions[0].Param2, p2);
}

TEST(ActionListFiles, FolderAndSafeWrite) {
  const auto dir = std::filesystem::temp_directory_path() / "qb_actionlist_files";
  std::filesystem::remove_all(dir);
  // The data folder is taken from the environment at each call, so the change made further down
  // takes effect too. The variable belongs to the whole process.
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  const std::string folder = GetActionListFolder(false);
  EXPECT_EQ(folder, dir.string() + "/Halvcrest/Quillbox/actionlists/");
  // The tree was removed at the start, so the folder has to be created by the calls under test for
  // this save to succeed.
  ASSERT_TRUE(SaveActionListFile(folder + "a.al", "replace ALL ä b\r\n"));
  EXPECT_EQ(LoadActionListFile(folder + "a.al"), "replace ALL ä b\r\n");
  // A missing file loads as an empty string, so the result alone does not tell it from an empty
  // file.
  EXPECT_EQ(LoadActionListFile(folder + "missing.al"), "");
  // A relative XDG_DATA_HOME does not count, and the folder falls back to .local/share under the
  // home directory.
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_NE(GetActionListFolder(false).find("/.local/share/Halvcrest/Quillbox/actionlists/"),
            std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qb
