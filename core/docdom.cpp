#include "core/docdom.h"

#include <unordered_map>

#include "core/basic.h"
#include "core/textfile.h"

namespace qb {

namespace {

// Calls visit(node) for the subtree of top in document order; visit returns
// whether to descend into the node's children.
template <class Visit>
void WalkPreorder(const TDOMNode* top, Visit visit) {
  std::vector<const TDOMNode*> stack{top};
  while (!stack.empty()) {
    const TDOMNode* n = stack.back();
    stack.pop_back();
    if (!visit(n)) continue;
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(*it);
  }
}

void AppendOuterHTML(const TDOMNode* top, std::string& out) {
  struct Frame {
    const TDOMNode* node;
    std::size_t next;
  };
  std::vector<Frame> stack;
  // Writes the start of a node; true when it has children and a frame.
  auto open = [&](const TDOMNode* n) {
    if (n->NodeType == dntText) {
      out += n->Text;
      return;
    }
    std::string attrs;
    if (n->Attributes.Count() > 0) attrs = " " + n->Attributes.ToAttributeString();
    if (n->ClosingType != dncDefault && n->Children.empty()) {
      out += '<';
      out += n->TagName;
      out += attrs;
      out += n->ClosingType == dncSelfClosing ? "/>" : ">";
      return;
    }
    if (n->NodeType != dntRoot) {
      out += '<';
      out += n->TagName;
      out += attrs;
      out += '>';
    }
    stack.push_back({n, 0});
  };
  open(top);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.node->Children.size()) {
      const TDOMNode* child = f.node->Children[f.next++];
      open(child);  // may grow the stack; f is not used after this
      continue;
    }
    if (f.node->NodeType != dntRoot && f.node->ClosingType != dncNone) {
      out += "</";
      out += f.node->TagName;
      out += '>';
    }
    stack.pop_back();
  }
}

}  // namespace

// ---- TDOMNode --------------------------------------------------------------------------------

TDOMNode::TDOMNode(TDOMNode* parent, std::string_view name, TDOMNodeType nodeType,
                   std::string_view attributes)
    : Parent(parent), NodeType(nodeType) {
  if (nodeType == dntText)
    Text = name;
  else
    TagName = name;
  if (attributes.empty()) return;
  Attributes.ParseAttributes(attributes);
  std::string value;
  if (Attributes.TryGetValueCaseInsensitive("id", value, "")) id_ = value;
  if (Attributes.TryGetValueCaseInsensitive("class", value, "")) {
    TStrArray parts;
    Explode(parts, " ", value);
    for (const std::string& p : parts) {
      std::string t = Trim(p);
      if (!t.empty()) Classes.Items.push_back(std::move(t));
    }
  }
}

TDOMNode::~TDOMNode() { Clear(); }

void TDOMNode::Clear() {
  // Detach every level before freeing it, so no destructor recurses.
  TDOMNodeArray pending;
  pending.swap(Children);
  while (!pending.empty()) {
    TDOMNode* n = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), n->Children.begin(), n->Children.end());
    n->Children.clear();
    delete n;
  }
}

void TDOMNode::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  WalkPreorder(this, [value](const TDOMNode* n) {
    const_cast<TDOMNode*>(n)->caseSensitive_ = value;
    return true;
  });
}

void TDOMNode::SetID(std::string_view value) {
  if (value == id_) return;
  id_ = value;
  Attributes.AddOrSetCaseInsensitive("id", value);
}

std::int32_t TDOMNode::Position() const {
  if (!Parent) return -1;
  if (index_ < Parent->Children.size() && Parent->Children[index_] == this)
    return static_cast<std::int32_t>(index_);
  for (std::size_t i = 0; i < Parent->Children.size(); ++i)
    if (Parent->Children[i] == this) return static_cast<std::int32_t>(i);
  return -1;
}

TDOMNode* TDOMNode::AddChild(std::string_view name, TDOMNodeType nodeType,
                             std::string_view attributes) {
  auto child = std::make_unique<TDOMNode>(this, name, nodeType, attributes);
  child->index_ = Children.size();
  Children.push_back(child.get());
  return child.release();
}

std::string TDOMNode::GetAttribute(std::string_view name) const {
  const std::int32_t i =
      caseSensitive_ ? Attributes.IndexOfKey(name) : Attributes.IndexOfKeyCaseInsensitive(name);
  return i >= 0 ? Attributes.GetValueAt(i) : std::string();
}

std::int32_t TDOMNode::GetAttributeAsInt(std::string_view name, std::int32_t fallback) const {
  const std::int32_t i =
      caseSensitive_ ? Attributes.IndexOfKey(name) : Attributes.IndexOfKeyCaseInsensitive(name);
  if (i < 0) return fallback;
  return StrToIntDef(Trim(Attributes.GetValueAt(i)), fallback);
}

bool TDOMNode::HasClass(std::string_view className) const {
  if (!className.empty() && className.front() == '.') className.remove_prefix(1);
  if (className.empty()) return false;
  return Classes.IndexOf(className, !caseSensitive_) >= 0;
}

TDOMNode* TDOMNode::FindAncestorByTagName(std::string_view name) const {
  for (TDOMNode* a = Parent; a; a = a->Parent)
    if (a->TagName == name) return a;
  return nullptr;
}

TDOMNode* TDOMNode::GetPreviousSibling(bool skipText) const {
  std::int32_t i = Position();
  if (i <= 0) return nullptr;
  while (--i >= 0) {
    TDOMNode* s = Parent->Children[static_cast<std::size_t>(i)];
    if (!skipText || s->NodeType != dntText) return s;
  }
  return nullptr;
}

std::string TDOMNode::GetOuterHTML() const {
  std::string out;
  AppendOuterHTML(this, out);
  return out;
}

std::string TDOMNode::GetInnerHTML() const {
  if (NodeType == dntText) return Text;
  std::string out;
  for (const TDOMNode* c : Children) AppendOuterHTML(c, out);
  return out;
}

std::string TDOMNode::GetTextContent(std::string_view separator) const {
  // Each level joins its children's non-empty contents, so the whole is the
  // non-empty texts of the subtree joined once.
  std::string out;
  WalkPreorder(this, [&](const TDOMNode* n) {
    if (n->NodeType == dntText && !n->Text.empty()) {
      if (!out.empty()) out += separator;
      out += n->Text;
    }
    return true;
  });
  return out;
}

// ---- TDocDOM ---------------------------------------------------------------------------------

TDocDOM::TDocDOM() : document_(std::make_unique<TDOMNode>(nullptr, "", dntRoot, "")) {}

void TDocDOM::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  document_->SetCaseSensitive(value);
}

bool TDocDOM::LoadFromFile(const std::string& fileName) {
  return LoadFromString(LoadTextFile(fileName));
}

bool TDocDOM::LoadFromString(std::string_view text) {
  TDOMNode* root = document_.get();
  root->Clear();
  Prolog.clear();
  capped_ = false;
  cappedAt_ = 0;
  const std::size_t n = text.size();

  // Declarations before the first element form the prolog. The search
  // starts at the first character: a text that begins with an element has
  // no prolog, whatever comments or instructions follow later.
  std::size_t pos = 0;
  if (text.find("<!") != std::string_view::npos || text.find("<?") != std::string_view::npos) {
    for (std::size_t p = 0; p + 1 < n; ++p) {
      if (text[p] == '<' && text[p + 1] != '!' && text[p + 1] != '?') {
        Prolog = text.substr(0, p);
        pos = p;
        break;
      }
    }
  }

  // The open elements from the root to the current one, and for each tag
  // name the indexes of its open elements in that chain: a closing tag finds
  // its nearest open element without walking the ancestors.
  TDOMNodeArray chain{root};
  std::unordered_map<std::string_view, std::vector<std::size_t>> openByName;
  auto popTo = [&](std::size_t size) {
    while (chain.size() > size) {
      auto& v = openByName[chain.back()->TagName];
      v.pop_back();
      chain.pop_back();
    }
  };

  constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
  bool tagOpen = false;
  std::size_t tagStart = 0;
  std::size_t nameEnd = kUnset;  // one past the name
  bool textPending = false;
  std::size_t textStart = 0;
  // Every node costs a few hundred bytes: a page of millions of unclosed
  // tags stays within a few dozen MiB.
  std::size_t nodes = 0;

  std::size_t i = pos;
  for (; i < n && nodes < MaxNodes; ++i) {
    const char c = text[i];
    if (c == '<') {
      if (textPending) {
        ++nodes;
        chain.back()->AddChild(text.substr(textStart, i - textStart), dntText, "");
        textPending = false;
      }
      tagOpen = true;
      tagStart = i + 1;
      continue;
    }
    if (c == '>') {
      if (!tagOpen) continue;
      if (nameEnd == kUnset) nameEnd = i;
      std::string_view tagText =
          nameEnd > tagStart ? text.substr(tagStart, nameEnd - tagStart) : std::string_view();
      std::string_view attrView = text.substr(nameEnd, i - nameEnd);
      while (!attrView.empty() && attrView.back() == '/') attrView.remove_suffix(1);
      const std::string attrText = Trim(attrView);
      if (!tagText.empty()) {
        ++nodes;
        TDOMNode* current = chain.back();
        if (tagText.front() == '/') {
          const std::string_view name = tagText.substr(1);
          if (current->TagName == name) {
            if (chain.size() > 1) popTo(chain.size() - 1);
          } else if (auto it = openByName.find(name); it != openByName.end() && !it->second.empty()) {
            // The nearest open element of that name; the elements opened
            // after it were never closed.
            const std::size_t at = it->second.back();
            for (std::size_t k = at + 1; k < chain.size(); ++k) chain[k]->ClosingType = dncNone;
            popTo(at);
          }
        } else if (i >= 2 && text[i - 1] == '/') {
          std::string name;
          for (char ch : tagText)
            if (ch != '/') name += ch;
          current->AddChild(name, dntNode, attrText)->ClosingType = dncSelfClosing;
        } else {
          TDOMNode* node = current->AddChild(tagText, dntNode, attrText);
          openByName[node->TagName].push_back(chain.size());
          chain.push_back(node);
        }
      }
      tagOpen = false;
      nameEnd = kUnset;
      continue;
    }
    if (tagOpen) {
      if (c == ' ' && nameEnd == kUnset) nameEnd = i;
    } else if (!textPending) {
      textPending = true;
      textStart = i;
    }
  }
  // Stopped by the cap with text left: a part is no whole, and a reader
  // that needs the rest must know. The rest begins at the node being built.
  if (i < n && (text.find('<', i) != std::string_view::npos ||
                (tagOpen && text.find('>', i) != std::string_view::npos))) {
    capped_ = true;
    cappedAt_ = textPending ? textStart : tagOpen ? tagStart - 1 : i;
  }
  return !capped_;
}

TDOMNode* TDocDOM::FindElementByTagName(std::string_view tagName) const {
  TDOMNode* found = nullptr;
  WalkPreorder(document_.get(), [&](const TDOMNode* n) {
    if (found) return false;
    if (n->TagName == tagName) {
      found = const_cast<TDOMNode*>(n);
      return false;
    }
    return true;
  });
  return found;
}

TDOMNodeArray TDocDOM::GetElementsByTagName(std::string_view tagName,
                                            bool searchInsideMatches) const {
  TDOMNodeArray result;
  WalkPreorder(document_.get(), [&](const TDOMNode* n) {
    if (n->TagName != tagName) return true;
    result.push_back(const_cast<TDOMNode*>(n));
    return searchInsideMatches;
  });
  return result;
}

std::string TDocDOM::GetInnerHTMLByTagName(std::string_view tagName, bool trim,
                                           std::string_view fallback) const {
  const TDOMNode* n = FindElementByTagName(tagName);
  if (!n) return std::string(fallback);
  return trim ? Trim(n->GetInnerHTML()) : n->GetInnerHTML();
}

std::int32_t TDocDOM::GetIntByTagName(std::string_view tagName, std::int32_t fallback) const {
  const TDOMNode* n = FindElementByTagName(tagName);
  if (!n) return fallback;
  return StrToIntDef(Trim(n->GetInnerHTML()), fallback);
}

}  // namespace qb
