// A small, forgiving tree model for HTML and XML text: parsing never fails,
// keeps whatever it can and leaves text and entities as they stand. Lookups
// by tag name and a subset of CSS selectors.
//
// Outside files can nest without limit (every unclosed "<br>" opens a
// level), so nothing here recurses over the tree: parsing, writing, walking,
// matching and freeing use explicit stacks, and a closing tag finds its
// element in constant time. A million nested elements parse, query and free
// (with MaxNodes raised above its default cap).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/arrayobjs.h"
#include "core/limits.h"

namespace qb {

enum TDOMNodeType { dntRoot, dntNode, dntText };
// dncSelfClosing: written as "<x/>"; dncNone: written without a closing tag.
enum TDOMNodeClosingType { dncDefault, dncSelfClosing, dncNone };

class TDOMNode;
using TDOMNodeArray = std::vector<TDOMNode*>;  // not owning

class TDOMNode {
 public:
  // For dntText name is the text; otherwise the tag name. A non-empty
  // attribute text is parsed into Attributes, ID (attribute "id") and
  // Classes (attribute "class" split at blanks), both keys ignoring case.
  // The node does not add itself to the parent's children (see AddChild).
  TDOMNode(TDOMNode* parent, std::string_view name, TDOMNodeType nodeType,
           std::string_view attributes);
  ~TDOMNode();  // frees the subtree, iteratively
  TDOMNode(const TDOMNode&) = delete;
  TDOMNode& operator=(const TDOMNode&) = delete;

  TDOMNodeClosingType ClosingType = dncDefault;
  std::string Text;  // of a text node
  TDOMNode* Parent = nullptr;
  TKeyValueArrayObj Attributes;  // source order
  TStrArrayObj Classes;
  // Owned. Changed only through AddChild and Clear.
  TDOMNodeArray Children;
  std::string TagName;  // as written; empty for the root and text nodes
  TDOMNodeType NodeType = dntNode;

  // When on, GetAttribute, HasClass and the tag and ID tests of selectors
  // compare exactly, otherwise ignoring case. Setting a different value sets
  // it on the whole subtree.
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  const std::string& ID() const { return id_; }
  // A different value is stored and written to the attribute "id".
  void SetID(std::string_view value);

  std::int32_t Count() const { return static_cast<std::int32_t>(Children.size()); }
  // Index among the parent's children; -1 without parent.
  std::int32_t Position() const;

  // A new child appended to Children; the child is owned by this node.
  TDOMNode* AddChild(std::string_view name, TDOMNodeType nodeType, std::string_view attributes);
  void Clear();  // frees every child

  // Empty when missing.
  std::string GetAttribute(std::string_view name) const;
  // The trimmed value as an integer; fallback when missing or no integer.
  std::int32_t GetAttributeAsInt(std::string_view name, std::int32_t fallback) const;
  // False for an empty name; a leading "." is removed.
  bool HasClass(std::string_view className) const;
  bool IsEmpty() const { return Children.empty(); }
  // The nearest ancestor, from the parent on, with exactly that tag name.
  TDOMNode* FindAncestorByTagName(std::string_view name) const;
  // The sibling before this node; with skipText the nearest earlier one that
  // is no text node. None for the first child and without parent.
  TDOMNode* GetPreviousSibling(bool skipText) const;

  // Markup of the node: attribute values in double quotes, unescaped; no
  // closing tag for dncNone; the root writes only its children.
  std::string GetOuterHTML() const;
  std::string GetInnerHTML() const;  // the children's markup; a text node's Text
  // The non-empty texts of the text nodes in the subtree, in document order,
  // joined by separator.
  std::string GetTextContent(std::string_view separator) const;

  // The CSS subset: ",", the combinators " ", ">", "+", "~" (right to
  // left), "[a]", "[a=v]", "[a*=v]", "[a~=v]" (":" and ";" separate words),
  // "tag.class", "#id", ".class", ":empty", "tag", "*"; other pseudo-classes
  // from the third character on are ignored. Attribute names and values
  // compare exactly; quotes are not removed.
  bool MatchesSelector(std::string_view selector) const;

 private:
  bool caseSensitive_ = false;
  std::string id_;
  std::size_t index_ = 0;  // position in Parent->Children, kept by AddChild
};

class TDocDOM {
 public:
  TDocDOM();
  TDocDOM(const TDocDOM&) = delete;
  TDocDOM& operator=(const TDocDOM&) = delete;

  std::int32_t CodePage = 65001;  // not used by loading
  // The text before the first element when the text begins with
  // declarations ("<?xml ...?>", "<!DOCTYPE ...>").
  std::string Prolog;

  TDOMNode* Document() const { return document_.get(); }
  bool CaseSensitive() const { return caseSensitive_; }
  // A different value is applied to every node present; nodes of a later
  // load start case-insensitive.
  void SetCaseSensitive(bool value);

  // The file's text with its encoding detected; a missing file loads as the
  // empty text. The result of LoadFromString. Raises FileError (core/errors.h) when the file
  // exists but cannot be opened or read.
  bool LoadFromFile(const std::string& fileName);
  // Nodes (elements, texts and closing tags) one load parses; the rest of a
  // longer text is not parsed and the tree built so far stays.
  std::size_t MaxNodes = limits::kMaxDomNodes;

  // Rebuilds the tree; node references from before become invalid. Text
  // after the last ">" is not kept. Parsing stops at MaxNodes: then the
  // result is false, Capped() is set and CappedAt() is the byte offset in
  // text where the unparsed rest begins; otherwise true.
  bool LoadFromString(std::string_view text);
  bool Capped() const { return capped_; }
  std::size_t CappedAt() const { return cappedAt_; }

  // The first node in document order (root included) with exactly that tag.
  TDOMNode* FindElementByTagName(std::string_view tagName) const;
  // Every such node; without searchInsideMatches not below a match.
  TDOMNodeArray GetElementsByTagName(std::string_view tagName, bool searchInsideMatches) const;
  std::string GetInnerHTMLByTagName(std::string_view tagName, bool trim,
                                    std::string_view fallback) const;
  std::int32_t GetIntByTagName(std::string_view tagName, std::int32_t fallback) const;

  // Walks the tree in document order; a matching node becomes the result
  // and its subtree is skipped, so the result is the LAST match outside
  // earlier matches. Combinators are evaluated once per node and selector
  // part, so a query costs linear time also on deep trees.
  TDOMNode* QuerySelector(std::string_view selector) const;
  std::string GetInnerHTMLBySelector(std::string_view selector, bool trim,
                                     std::string_view fallback) const;
  // The value of the attribute with exactly that key (fallback when missing),
  // trimmed when trim; fallback untrimmed when no node matches.
  std::string GetAttributeBySelector(std::string_view selector, std::string_view attributeName,
                                     bool trim, std::string_view fallback) const;

 private:
  std::unique_ptr<TDOMNode> document_;
  bool caseSensitive_ = false;
  bool capped_ = false;
  std::size_t cappedAt_ = 0;
};

}  // namespace qb
