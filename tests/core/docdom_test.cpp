/*
 * Checks a parser that builds a tree of nodes from HTML or XML text: how tags nest, how the tree
 * is written back, and which nodes lookups by tag name and by selector choose. Tests load a text
 * into a TDocDOM, reach nodes by their child positions with At, and compare them with what a
 * lookup or match returns. A load replaces the tree, so node pointers have to be fetched again
 * after it. Larger tests cover very deep nesting, the limit on nodes, and generated XML that
 * xmllint and Python also read.
 */
#include "core/docdom.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/errors.h"
#include "core/limits.h"

#include "tests/support/test_support.h"

namespace qb {
namespace {

// A compact form of a small tree: 'text', tag{k=v,..}, "/" self-closing,
// "!" without closing tag, (children).
std::string Dump(const TDOMNode& n) {
  std::string s;
  if (n.NodeType == dntText) return "'" + n.Text + "'";
  if (n.NodeType == dntNode) {
    s = n.TagName;
    if (n.Attributes.Count() > 0) {
      s += '{';
      for (std::size_t i = 0; i < n.Attributes.Items.size(); ++i)
        s += (i ? "," : "") + n.Attributes.Items[i].Key + "=" + n.Attributes.Items[i].Value;
      s += '}';
    }
    if (n.ClosingType == dncSelfClosing) s += '/';
    if (n.ClosingType == dncNone) s += '!';
    if (n.Children.empty()) return s;
    s += '(';
  }
  for (std::size_t i = 0; i < n.Children.size(); ++i) s += (i ? "," : "") + Dump(*n.Children[i]);
  if (n.NodeType == dntNode) s += ')';
  return s;
}

// Follows child positions down from the document node. Text nodes count too: with an element, a
// text and an element side by side, {2} is the second element. An empty path gives the document
// itself, and a position out of range gives null, which callers that use the result directly must
// rule out.
TDOMNode* At(const TDocDOM& doc, std::initializer_list<int> path) {
  TDOMNode* n = doc.Document();
  for (int i : path) {
    if (i < 0 || i >= n->Count()) return nullptr;
    n = n->Children[static_cast<std::size_t>(i)];
  }
  return n;
}

// An element passed over by an outer closing tag gets dncNone and is written without a closing
// tag, so in the second case br takes 'b' as its child and the closing p ends both. One still open
// at the end of the text is written with a closing tag, as P and q are. Text after the last tag is
// dropped: 'after' and the final x do not reach the tree.
TEST(DocDOM, ParsesAsTheRulesBuild) {
  struct Case {
    std::string text;
    std::string prolog;
    std::string tree;
    std::string outer;  // of the root
  } cases[] = {
      {R"(<?xml version="1.0"?><a x="1"><b>t</b><c/></a>)", R"(<?xml version="1.0"?>)",
       "a{x=1}(b('t'),c/)", R"(<a x="1"><b>t</b><c/></a>)"},
      {"<p>a<br>b</p>", "", "p('a',br!('b'))", "<p>a<br>b</p>"},
      // Unquoted values are attributes, as HTML reads them.
      {"<a href=x>y</a>", "", "a{href=x}('y')", R"(<a href="x">y</a>)"},
      // A closing tag in other letter case closes nothing.
      {"<P>x</p>y<q>", "", "P('x','y',q)", "<P>xy<q></q></P>"},
      {"text before <b>x</b> after", "", "'text before ',b('x')", "text before <b>x</b>"},
      {"<img src='a.png' />", "", "img{src=a.png}/", R"(<img src="a.png"/>)"},
      {"<div><p>a<p>b</div><i>c</i>", "", "div(p!('a',p!('b'))),i('c')", "<div><p>a<p>b</div><i>c</i>"},
      {"<!DOCTYPE html>\n<html><body>x</body></html>", "<!DOCTYPE html>\n", "html(body('x'))",
       "<html><body>x</body></html>"},
      // A text that begins with an element has no prolog, whatever follows.
      {"<a><?pi x?><b/></a>", "", "a(?pi{x?=}!(b/))", "<a><?pi x?=\"\"><b/></a>"},
      {"", "", "", ""},
      {"no tags at all", "", "", ""},
      {"<>x</>y<//>z< a>", "", "'x','y','z'", "xyz"},
      {"<a b<c>d</a>", "", "'d'", "d"},
      {"a > b <x>1 > 0</x>", "", "'a > b ',x('1 > 0')", "a > b <x>1 > 0</x>"},
      {"<x/><y></y>", "", "x/,y", "<x/><y></y>"},
      {"</a></b><c>", "", "c", "<c></c>"},
      {"<a><b><c></a>x", "", "a(b!(c!))", "<a><b><c></a>"},
  };
  for (const Case& c : cases) {
    TDocDOM d;
    EXPECT_TRUE(d.LoadFromString(c.text));
    EXPECT_EQ(d.Prolog, c.prolog) << c.text;
    EXPECT_EQ(Dump(*d.Document()), c.tree) << c.text;
    EXPECT_EQ(d.Document()->GetOuterHTML(), c.outer) << c.text;
  }
}

TEST(DocDOM, LookupsByTagName) {
  TDocDOM d;
  d.LoadFromString("<b>x</b>");
  // Tag name lookup compares letter case exactly, while selectors ignore it on the same document
  // unless told otherwise.
  EXPECT_EQ(d.FindElementByTagName("B"), nullptr);
  EXPECT_EQ(d.GetInnerHTMLByTagName("B", true, "none"), "none");
  EXPECT_EQ(d.GetInnerHTMLByTagName("b", true, "none"), "x");
  d.LoadFromString("<n> 42 </n>");
  EXPECT_EQ(d.GetIntByTagName("n", 7), 42);
  // Text that is only partly a number gives the default and not the leading 4; the blanks around
  // 42 above do no harm.
  d.LoadFromString("<n>4x</n>");
  EXPECT_EQ(d.GetIntByTagName("n", 7), 7);
  EXPECT_EQ(d.GetIntByTagName("m", 7), 7);

  d.LoadFromString("<a>x<b>y</b><c></c>z</a>");
  EXPECT_EQ(At(d, {0})->GetTextContent(" "), "x y z");
  EXPECT_EQ(At(d, {0})->GetInnerHTML(), "x<b>y</b><c></c>z");

  d.LoadFromString("<r><t>1<t>2</t></t><u><t>3</t></u></r>");
  // With false the search does not enter a match, so the t holding 2 is missed and two remain.
  // With true all three come back in document order, which makes all[1] the nested one.
  EXPECT_EQ(d.GetElementsByTagName("t", false).size(), 2u);
  const TDOMNodeArray all = d.GetElementsByTagName("t", true);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1]->GetTextContent(""), "2");
  EXPECT_EQ(all[1]->FindAncestorByTagName("r"), At(d, {0}));
  EXPECT_EQ(all[1]->FindAncestorByTagName("u"), nullptr);
  EXPECT_EQ(At(d, {0, 1})->Position(), 1);
  EXPECT_EQ(d.Document()->Position(), -1);
}

TEST(DocDOM, SiblingsAttributesAndCase) {
  TDocDOM d;
  d.LoadFromString(R"(<x ID="Main" Class=" a  B " n=" 12 "/>text<y/>)");
  TDOMNode* x = At(d, {0});
  EXPECT_EQ(x->ID(), "Main");
  EXPECT_EQ(x->Classes.Items, (TStrArray{"a", "B"}));
  EXPECT_EQ(x->GetAttributeAsInt("n", -1), 12);
  EXPECT_EQ(x->GetAttributeAsInt("m", -1), -1);
  TDOMNode* y = At(d, {2});
  // False counts the text between the elements as a sibling; true passes over it.
  EXPECT_EQ(y->GetPreviousSibling(false), At(d, {1}));
  EXPECT_EQ(y->GetPreviousSibling(true), x);
  EXPECT_EQ(x->GetPreviousSibling(false), nullptr);
  EXPECT_EQ(At(d, {1})->GetPreviousSibling(true), x);

  struct Case {
    bool caseSensitive;
    std::string attribute;
    bool hasClassB;
    bool matchesMain;
  } cases[] = {{false, "Main", true, true}, {true, "", false, false}};
  for (const Case& c : cases) {
    d.SetCaseSensitive(c.caseSensitive);
    EXPECT_EQ(x->CaseSensitive(), c.caseSensitive);
    // The attribute is written ID, so id finds it only while case is ignored; the class B and the
    // tag x behave alike.
    EXPECT_EQ(x->GetAttribute("id"), c.attribute);
    EXPECT_EQ(x->HasClass(".b"), c.hasClassB);
    EXPECT_EQ(x->MatchesSelector("#main"), c.matchesMain);
    EXPECT_EQ(x->MatchesSelector("X"), c.matchesMain);
  }
  EXPECT_FALSE(x->HasClass(""));
  EXPECT_FALSE(x->HasClass("."));
  // A later load starts case-insensitive whatever the document says.
  d.LoadFromString("<x id='Main'/>");
  EXPECT_TRUE(d.CaseSensitive());
  EXPECT_TRUE(At(d, {0})->MatchesSelector("#main"));

  x = At(d, {0});
  x->SetID("other");
  EXPECT_EQ(x->ID(), "other");
  EXPECT_EQ(x->GetOuterHTML(), R"(<x id="other"/>)");
  TDOMNode* added = x->AddChild("z", dntNode, "id=\"q\"");
  EXPECT_EQ(added->Parent, x);
  EXPECT_EQ(added->ID(), "q");
  // Once it has a child, the element can no longer be written as self-closing.
  EXPECT_EQ(x->GetOuterHTML(), R"(<x id="other"><z id="q"></z></x>)");
}

TEST(DocDOM, Selectors) {
  struct Case {
    std::string markup;
    // The + sign looks past text, so h1 + p holds across a text but not across another element.
    // Extra blanks around the > sign are allowed, but one at the start or end of the selector
    // makes it fail. Commas separate alternatives, of which one match is enough. Attribute values
    // are compared as written, so quotes inside the brackets are part of the value.
    std::string selector;
    std::initializer_list<int> node;
    // The star also matches text nodes and the document, and :empty matches a text node.
    // :first-child holds for li inside ul but not for a top-level p.
    bool matches;
  } cases[] = {
      {"<ul><li>1</li><li><ol><li>2</li></ol></li></ul>", "ul > li", {0, 0}, true},
      {"<ul><li>1</li><li><ol><li>2</li></ol></li></ul>", "ul > li", {0, 1, 0, 0}, false},
      {"<ul><li>1</li><li><ol><li>2</li></ol></li></ul>", "ul li", {0, 1, 0, 0}, true},
      {"<ul><li>1</li><li><ol><li>2</li></ol></li></ul>", "ul  >  li", {0, 0}, true},
      {"<div><ul><li>1</li></ul></div>", "div > ul li", {0, 0, 0}, true},
      {"<p><ul><li>1</li></ul></p>", "div > ul li", {0, 0, 0}, false},
      {"<h1>T</h1> text <p>x</p>", "h1 + p", {2}, true},
      {"<h1>T</h1> text <p>x</p>", "h1 ~ p", {2}, true},
      {"<h1>T</h1> text <p>x</p>", "h1 >~ p", {2}, false},
      {"<h1>T</h1><i/><p>x</p>", "h1 + p", {2}, false},
      {"<h1>T</h1><i/><p>x</p>", "h1 ~ p", {2}, true},
      {"<meta property='schema:numberOfPages' content='12'/>", "meta[property=schema:numberOfPages]", {0}, true},
      {"<a title='hello'>", "a[title]", {0}, true},
      {"<a title='hello'>", "a[title*=ell]", {0}, true},
      {"<a title='hello'>", "a[title*=]", {0}, false},
      {"<a title='hello'>", "a[title=hello]", {0}, true},
      {"<a title='hello'>", "a[title='hello']", {0}, false},
      {"<a title='hello'>", "a[TITLE]", {0}, false},
      {"<a title='hello'>", "b[title]", {0}, false},
      {"<a title='a b'>", "[title=a b]", {0}, false},
      {"<i class='a b'/>", "[class~=b]", {0}, true},
      {"<i style='x:b;'/>", "[style~=b]", {0}, true},
      {"<i style='x:b;'/>", "[style~=x:b]", {0}, false},
      {"<i class='a b'/>", "i.b", {0}, true},
      {"<i class='a b'/>", "I.B", {0}, true},
      {"<i class='a b'/>", "p.b", {0}, false},
      {"<i class='a b'/>", ".a", {0}, true},
      {"<i class='a b'/>", "p, .c,  i", {0}, true},
      {"<i class='a b'/>", "p,,", {0}, false},
      {"<ul><li>x</li></ul>", "li:first-child", {0, 0}, true},
      {"<p>x</p>", "p:first-child", {0}, false},
      {"<a></a>", "a:empty", {0}, false},
      {"<a></a>", ":empty", {0}, true},
      {"<a>x</a>", ":empty", {0}, false},
      {"<a>x</a>", ":empty", {0, 0}, true},
      {"<a>x</a>", ":hover", {0}, false},
      {"<a>x</a>", "*", {0, 0}, true},
      {"<a>x</a>", "*", {}, true},
      {"x<p/>", "* ~ p", {1}, true},
      {"<p/>", "* ~ p", {0}, false},
      {"<a>x</a>", "", {0}, false},
      {"<a>x</a>", " a", {0}, false},
      {"<a>x</a>", "a ", {0}, false},
  };
  for (const Case& c : cases) {
    TDocDOM d;
    d.LoadFromString(c.markup);
    const TDOMNode* n = At(d, c.node);
    ASSERT_NE(n, nullptr) << c.markup;
    EXPECT_EQ(n->MatchesSelector(c.selector), c.matches) << c.markup << " / " << c.selector;
  }
}

TEST(DocDOM, QueryReturnsTheLastMatchOutsideEarlierMatches) {
  TDocDOM d;
  d.LoadFromString("<p>a</p><p>b</p>");
  EXPECT_EQ(d.QuerySelector("p"), At(d, {1}));
  d.LoadFromString("<div><div>x</div></div>");
  // The walk does not enter a match, so the inner div is not reached. For div div the outer one
  // does not match, and the walk goes on into it.
  EXPECT_EQ(d.QuerySelector("div"), At(d, {0}));
  EXPECT_EQ(d.QuerySelector("div div"), At(d, {0, 0}));
  EXPECT_EQ(d.QuerySelector("span"), nullptr);

  d.LoadFromString("<head><meta property='schema:numberOfPages' content=' 12 '/></head>");
  EXPECT_EQ(d.GetAttributeBySelector("meta[property=schema:numberOfPages]", "content", true, "d"), "12");
  EXPECT_EQ(d.GetAttributeBySelector("meta[property=schema:numberOfPages]", "content", false, "d"), " 12 ");
  // The names differ in case, so the node found lacks the attribute and the default comes back
  // trimmed. When no node matches at all, as with link below, the default stays untrimmed.
  EXPECT_EQ(d.GetAttributeBySelector("meta[property=schema:numberOfPages]", "Content", true, " d "), "d");
  EXPECT_EQ(d.GetAttributeBySelector("link", "content", true, " d "), " d ");
  EXPECT_EQ(d.GetInnerHTMLBySelector("head", false, "-"),
            R"(<meta property="schema:numberOfPages" content=" 12 "/>)");
  EXPECT_EQ(d.GetInnerHTMLBySelector("body", false, "-"), "-");
}

// Every walk is iterative: a tree a million levels deep parses, answers
// lookups and queries, writes out and frees (with the node cap raised).
TEST(DocDOM, MillionNestedElements) {
  const std::size_t depth = 1000000;
  std::string text = "<a>";
  for (std::size_t i = 0; i < depth; ++i) text += "<b>";
  text += "x";
  for (std::size_t i = 0; i < depth; ++i) text += "</q>";  // closes nothing
  // The extra closing tags match no open element, so i lands beside the x in the innermost b,
  // whose count is then 2.
  text += "<i>";
  {
    TDocDOM d;
    d.MaxNodes = 4 * depth;
    d.LoadFromString(text);
    EXPECT_EQ(d.GetElementsByTagName("b", true).size(), depth);
    EXPECT_EQ(d.FindElementByTagName("i")->Parent->Count(), 2);
    EXPECT_EQ(d.Document()->GetTextContent("|"), "x");
    const std::string outer = d.Document()->GetOuterHTML();
    // In order: a opened, the b tags opened, the text, i opened and closed, the b tags closed, a
    // closed; 7,000,015 bytes in all. The unmatched q tags leave nothing behind.
    EXPECT_EQ(outer.size(), 3 + depth * 3 + 1 + 3 + 4 + depth * 4 + 4);
    d.SetCaseSensitive(true);
    EXPECT_TRUE(d.FindElementByTagName("i")->CaseSensitive());
    EXPECT_EQ(d.QuerySelector("b"), At(d, {0, 0}));
    EXPECT_EQ(d.QuerySelector("a b i"), d.FindElementByTagName("i"));
    EXPECT_EQ(d.QuerySelector("x b"), nullptr);
    EXPECT_TRUE(d.FindElementByTagName("i")->MatchesSelector("a i"));
  }
  // One closing tag far down closes every level at once.
  std::string closing = "<r>";
  for (std::size_t i = 0; i < depth; ++i) closing += "<br>";
  closing += "</r><after/>";
  TDocDOM d;
  d.MaxNodes = 4 * depth;
  d.LoadFromString(closing);
  ASSERT_EQ(d.Document()->Count(), 2);
  EXPECT_EQ(d.Document()->Children[1]->TagName, "after");
  EXPECT_EQ(d.FindElementByTagName("br")->ClosingType, dncNone);
}

// Well-formed XML without prolog and entities writes back as read, and its
// text content is what Python's xml.etree reads.
// Millions of unclosed tags in a few MiB of text: parsing stops at the node
// cap, keeps what came before it and says where it stopped.
TEST(DocDOM, NodeCapStopsParsingAndKeepsTheHead) {
  constexpr std::size_t kCap = 100000;
  const std::string head = "<html><head><title>T</title></head><body>";
  std::string page = head;
  // Each round offers two nodes, an element and its text, so about half of the rounds fit under
  // the cap and the later i is never reached.
  for (std::size_t i = 0; i < kCap; ++i) page += "<b>x";
  page += "<i id=\"late\">y</i>";
  TDocDOM dom;
  dom.MaxNodes = kCap;
  EXPECT_FALSE(dom.LoadFromString(page));
  EXPECT_TRUE(dom.Capped());
  // The rest begins at a node of the "<b>x" run, after the head.
  ASSERT_GT(dom.CappedAt(), head.size());
  ASSERT_LT(dom.CappedAt(), page.size());
  const std::string rest = page.substr(dom.CappedAt());
  EXPECT_TRUE(rest.rfind("<b>", 0) == 0 || rest.rfind("x", 0) == 0) << rest.substr(0, 8);
  EXPECT_EQ(dom.GetInnerHTMLByTagName("title", true, ""), "T");
  EXPECT_EQ(dom.FindElementByTagName("i"), nullptr);
  std::size_t nodes = 0;
  // The b elements nest about 50,000 deep, so the count uses its own stack instead of recursion.
  std::vector<const TDOMNode*> stack{dom.Document()};
  while (!stack.empty()) {
    const TDOMNode* n = stack.back();
    stack.pop_back();
    nodes += n->Children.size();
    for (const TDOMNode* c : n->Children) stack.push_back(c);
  }
  EXPECT_LE(nodes, kCap);
  EXPECT_GT(nodes, kCap / 2);
  // A whole parse, also one ending exactly at the cap with only text
  // after its last tag, is no capped one; the next load clears the state.
  EXPECT_TRUE(dom.LoadFromString("<a>b</a>tail"));
  EXPECT_FALSE(dom.Capped());
  dom.MaxNodes = 3;
  EXPECT_TRUE(dom.LoadFromString("<a>b</a> tail"));
  // The a and its text fit, c does not. Parsing stops at offset 8, the length of the text before
  // the tag of c.
  EXPECT_FALSE(dom.LoadFromString("<a>b</a><c>"));
  EXPECT_EQ(dom.CappedAt(), 8u);
}

TEST(DocDOM, UnreadableFileRaisesFileError) {
  TDocDOM dom;
  // This path opens as a file but reading from offset 0 fails, so the error comes from the read
  // and not from a missing file.
  EXPECT_THROW(dom.LoadFromFile("/proc/self/mem"), FileError);
}

TEST(DocDOM, GeneratedXmlRoundTripsAndMatchesPython) {
  QB_REQUIRE_TOOL("python3");
  QB_REQUIRE_TOOL("xmllint");
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* names[] = {"a", "b", "dc:title", "x-y", "Item", "\xC3\xA4l"};
  // None of these holds a less-than sign or an ampersand, which would need entities.
  const char* texts[] = {"t", " ", "\n  ", "1 > 0", "caf\xC3\xA9", "a'b\"c", "x y"};
  test::TempDir dir;
  std::string args;
  std::vector<std::string> docs;
  for (int k = 0; k < 40; ++k) {
    std::string s;
    std::vector<std::string> open;
    auto element = [&](bool canNest) {
      std::string name = names[pick(6)];
      std::string tag = "<" + name;
      // Counting down gives different attribute names, since XML forbids duplicates. Only the
      // first byte of a text is used, and none of those is a quote that would end the value.
      for (int a = pick(3); a > 0; --a) tag += " k" + std::to_string(a) + "=\"" + texts[pick(7)][0] + "v\"";
      if (!canNest || pick(4) == 0) {
        s += tag + "/>";
      } else {
        s += tag + ">";
        open.push_back(name);
      }
    };
    s += "<doc xmlns:dc=\"urn:x\">";
    open.push_back("doc");
    // The steps end early once the root is closed, because XML allows no further element or text
    // after it.
    for (int steps = 0; steps < 60 && !open.empty(); ++steps) {
      switch (pick(4)) {
        case 0: element(open.size() < 12); break;
        case 1: s += texts[pick(7)]; break;
        case 2: s += "</" + open.back() + ">"; open.pop_back(); break;
        default: element(false);
      }
    }
    while (!open.empty()) {
      s += "</" + open.back() + ">";
      open.pop_back();
    }
    docs.push_back(s);
    const std::string file = dir.file("d" + std::to_string(k) + ".xml");
    test::WriteFile(file, s);
    args += " " + test::ShellQuote(file);
  }
  int status = -1;
  // Confirms that the generator made well-formed XML before the parser is judged by it.
  test::RunCommand("xmllint --noout" + args, &status);
  ASSERT_EQ(status, 0);
  // Hex keeps line breaks inside the texts from splitting the output, so there is one line per
  // file.
  const std::string py = test::RunCommand(
      "python3 -c " +
      test::ShellQuote("import sys,xml.etree.ElementTree as E\n"
                       "for f in sys.argv[1:]: print(''.join(E.parse(f).getroot().itertext()).encode().hex())\n") +
      args);
  // A byte offset into py, moved past one line per document in the order of the files.
  std::size_t line = 0;
  for (const std::string& s : docs) {
    TDocDOM d;
    d.LoadFromString(s);
    EXPECT_EQ(d.Document()->GetOuterHTML(), s);
    const std::string hex = test::HexBytes(d.Document()->GetTextContent(""));
    const std::size_t end = py.find('\n', line);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(hex, py.substr(line, end - line)) << s;
    line = end + 1;
  }
}

}  // namespace
}  // namespace qb
