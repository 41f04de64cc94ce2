// Selector matching on the selector text itself, by position rules, without
// a parse step. The rules are tried in order; the first that applies
// decides. Recursion runs over the selector only (each step matches a
// strictly shorter part), never over the tree: the combinators that look at
// ancestors or earlier siblings keep a memo per node and selector part, so
// every node is matched against a part at most once per query.
#include <unordered_map>

#include "core/basic.h"
#include "core/docdom.h"
#include "core/limits.h"
#include "core/utf8.h"

namespace qb {

namespace {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Exact, or equal after upper-casing both sides by Unicode rules.
bool SameText(std::string_view a, std::string_view b, bool caseSensitive) {
  if (caseSensitive) return a == b;
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
      if (x != y) return false;
    }
    return true;
  }
  return utf8::UpperCase(a) == utf8::UpperCase(b);
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

class SelectorMatcher {
 public:
  bool Match(const TDOMNode& n, std::string_view s, int depth = 0) {
    if (s.empty() || depth > limits::kMaxSelectorDepth) return false;
    if (s == "*") return true;

    if (s.find(',') != std::string_view::npos) {
      TStrArray parts;
      Explode(parts, ",", s);
      for (const std::string& p : parts)
        if (Match(n, TrimView(p), depth + 1)) return true;
      return false;
    }

    if (HasCombinator(s)) return MatchCombinator(n, s, depth);

    if (s.find('[') != std::string_view::npos && s.back() == ']') {
      const std::size_t open = s.find('[');
      std::string_view inner;
      if (open == 0) {
        inner = s.substr(1, s.size() - 2);
      } else {
        if (!Match(n, s.substr(0, open), depth + 1)) return false;
        inner = s.substr(open + 1, s.size() - open - 2);
      }
      return MatchAttribute(n, inner);
    }

    if (s.size() > 1 && s.find('.', 1) != std::string_view::npos) {
      const std::size_t dot = s.find('.');
      return SameText(n.TagName, TrimView(s.substr(0, dot)), n.CaseSensitive()) &&
             n.HasClass(TrimView(s.substr(dot + 1)));
    }

    const std::size_t colon = s.find(':');
    if (colon != std::string_view::npos && colon >= 2)
      return Match(n, TrimView(s.substr(0, colon)), depth + 1);
    switch (s.front()) {
      case '#': return SameText(s.substr(1), n.ID(), n.CaseSensitive());
      case '.': return n.HasClass(s);
      case ':': return s == ":empty" && n.IsEmpty();
      default: return SameText(n.TagName, s, n.CaseSensitive());
    }
  }

 private:
  using Memo = std::unordered_map<const TDOMNode*, bool>;
  // Per selector part: does the node or an ancestor (an earlier sibling)
  // match it.
  std::unordered_map<std::string, Memo> selfOrAncestor_;
  std::unordered_map<std::string, Memo> selfOrEarlier_;

  static bool IsCombinatorAt(std::string_view s, std::size_t i) {
    const char c = s[i];
    if (c == ' ' || c == '>' || c == '+') return true;
    return c == '~' && !(i + 1 < s.size() && s[i + 1] == '=');
  }

  static bool HasCombinator(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (IsCombinatorAt(s, i)) return true;
    return false;
  }

  bool MatchCombinator(const TDOMNode& n, std::string_view s, int depth) {
    // The last run of combinator characters splits s into Left, the run
    // and Right.
    std::size_t i = s.size();
    while (i > 0 && !IsCombinatorAt(s, i - 1)) --i;
    if (i == 0) return false;
    const std::size_t runEnd = i;  // one past the run
    while (i > 0 && IsCombinatorAt(s, i - 1)) --i;
    if (i == 0) return false;
    const std::string_view left = s.substr(0, i);
    const std::string_view comb = TrimView(s.substr(i, runEnd - i));
    const std::string_view right = s.substr(runEnd);
    if (!Match(n, right, depth + 1)) return false;

    if (comb.empty()) return n.Parent && SelfOrAncestorMatches(*n.Parent, left, depth);
    if (comb == ">") return n.Parent && Match(*n.Parent, left, depth + 1);
    if (comb == "+") {
      const TDOMNode* prev = n.GetPreviousSibling(true);
      return prev && Match(*prev, left, depth + 1);
    }
    if (comb == "~") {
      const TDOMNode* prev = n.GetPreviousSibling(false);
      return prev && SelfOrEarlierMatches(*prev, left, depth);
    }
    return false;  // mixed runs such as ">~"
  }

  // Shared shape of both memo walks: step(x) gives the next node to look at
  // (parent or earlier sibling), or null at the end.
  template <class Step>
  bool SelfOrNextMatches(Memo& memo, const TDOMNode& start, std::string_view part, int depth,
                         Step step) {
    std::vector<const TDOMNode*> unknown;
    bool result = false;
    for (const TDOMNode* x = &start; x; x = step(x)) {
      if (auto it = memo.find(x); it != memo.end()) {
        result = it->second;
        break;
      }
      unknown.push_back(x);
    }
    // From the farthest node back to start: once one matches, all nearer
    // ones answer true without a match of their own.
    for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
      if (!result) result = Match(**it, part, depth + 1);
      memo[*it] = result;
    }
    return result;
  }

  bool SelfOrAncestorMatches(const TDOMNode& start, std::string_view part, int depth) {
    Memo& memo = selfOrAncestor_[std::string(part)];
    return SelfOrNextMatches(memo, start, part, depth,
                             [](const TDOMNode* x) -> const TDOMNode* { return x->Parent; });
  }

  bool SelfOrEarlierMatches(const TDOMNode& start, std::string_view part, int depth) {
    Memo& memo = selfOrEarlier_[std::string(part)];
    return SelfOrNextMatches(memo, start, part, depth, [](const TDOMNode* x) -> const TDOMNode* {
      return x->GetPreviousSibling(false);
    });
  }

  static bool MatchAttribute(const TDOMNode& n, std::string_view inner) {
    if (const std::size_t at = inner.find("~="); at != std::string_view::npos) {
      const std::string name(TrimView(inner.substr(0, at)));
      const std::string_view value = inner.substr(at + 2);
      std::string words = " " + n.Attributes.GetValue(name, "") + " ";
      for (char& c : words)
        if (c == ':' || c == ';') c = ' ';
      return words.find(" " + std::string(value) + " ") != std::string::npos;
    }
    if (const std::size_t at = inner.find("*="); at != std::string_view::npos) {
      const std::string name(TrimView(inner.substr(0, at)));
      const std::string_view value = inner.substr(at + 2);
      return !value.empty() && n.Attributes.GetValue(name, "").find(value) != std::string::npos;
    }
    if (const std::size_t at = inner.find('='); at != std::string_view::npos)
      return n.Attributes.ContainsPair(TrimView(inner.substr(0, at)), inner.substr(at + 1));
    return n.Attributes.ContainsKey(inner);
  }
};

}  // namespace

bool TDOMNode::MatchesSelector(std::string_view selector) const {
  SelectorMatcher m;
  return m.Match(*this, selector);
}

TDOMNode* TDocDOM::QuerySelector(std::string_view selector) const {
  SelectorMatcher m;
  TDOMNode* result = nullptr;
  std::vector<TDOMNode*> stack{Document()};
  while (!stack.empty()) {
    TDOMNode* n = stack.back();
    stack.pop_back();
    if (m.Match(*n, selector)) {
      result = n;
      continue;
    }
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(*it);
  }
  return result;
}

std::string TDocDOM::GetInnerHTMLBySelector(std::string_view selector, bool trim,
                                            std::string_view fallback) const {
  const TDOMNode* n = QuerySelector(selector);
  if (!n) return std::string(fallback);
  return trim ? Trim(n->GetInnerHTML()) : n->GetInnerHTML();
}

std::string TDocDOM::GetAttributeBySelector(std::string_view selector,
                                            std::string_view attributeName, bool trim,
                                            std::string_view fallback) const {
  const TDOMNode* n = QuerySelector(selector);
  if (!n) return std::string(fallback);
  std::string value;
  n->Attributes.TryGetValue(attributeName, value, fallback);
  return trim ? Trim(value) : value;
}

}  // namespace qb
