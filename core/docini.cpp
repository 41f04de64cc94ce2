/*
 * Parses, edits and writes back an INI document held as vectors of sections and items, with the
 * comment lines in a grid beside them. Items hold values in their escaped form, so escaping
 * happens when a value is set and unescaping when a string is read. Single-key access goes through
 * FindKey, which also records that the key was used. Comments are tied to sections and keys by
 * position alone, so code that removes a key must shift its cells too. Loading collects keys and
 * comment lines until the next header, then stores them as one block.
 */
#include "core/docini.h"

#include <sys/stat.h>

#include <charconv>
#include <optional>
#include <unordered_map>

#include "core/codepages.h"
#include "core/paths.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "core/utf8.h"

namespace qb {

namespace {

constexpr std::string_view kCRLF = "\r\n";
// Stands for an empty row of a two-dimensional table ("key|r|-").
constexpr std::string_view kEmptyRowColumn = "-";

// Lets ordinary values skip the rewriting: only a line break, or a backslash directly before r or
// n, needs it. "C:\dir" is stored as it is, while "C:\new" holds a backslash before n and gets a
// second one.
bool HoldsEscapable(std::string_view v) {
  return v.find_first_of("\r\n") != std::string_view::npos ||
         v.find("\\r") != std::string_view::npos || v.find("\\n") != std::string_view::npos;
}

std::string IntText(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The older rule turned CR into "\r" and a literal "\r" into "\\r" without
// touching other backslashes, so "\" followed by CR came back as a literal
// "\r". Doubling every backslash run that stands before r, n, CR or LF
// keeps the older output for single backslashes and makes the rule
// reversible.
std::string IniEscapeValue(std::string_view value) {
  if (!HoldsEscapable(value)) return std::string(value);
  std::string out;
  out.reserve(value.size() + 8);
  for (std::size_t i = 0; i < value.size();) {
    const char c = value[i];
    if (c == '\\') {
      std::size_t run = value.find_first_not_of('\\', i);
      if (run == std::string_view::npos) run = value.size();
      // The run is measured whole because its meaning depends on what comes after it. One
      // backslash followed by a CR becomes two, and the CR then adds a backslash and r, which
      // makes three before the r. IniUnescapeValue turns three into one backslash (3 / 2) and, as
      // three is odd, a CR.
      const std::size_t count = run - i;
      const char next = run < value.size() ? value[run] : '\0';
      const bool doubled = next == 'r' || next == 'n' || next == '\r' || next == '\n';
      out.append(doubled ? 2 * count : count, '\\');
      i = run;
      continue;
    }
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
    ++i;
  }
  return out;
}

// Left to right: a run of k backslashes before r or n stands for k div 2
// backslashes, followed by CR or LF when k is odd and by the letter when it
// is even. Other backslashes are literal.
std::string IniUnescapeValue(std::string_view stored) {
  if (stored.find("\\r") == std::string_view::npos && stored.find("\\n") == std::string_view::npos)
    return std::string(stored);
  std::string out;
  out.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size();) {
    if (stored[i] != '\\') {
      out += stored[i++];
      continue;
    }
    std::size_t run = stored.find_first_not_of('\\', i);
    if (run == std::string_view::npos) run = stored.size();
    const std::size_t count = run - i;
    const char next = run < stored.size() ? stored[run] : '\0';
    // Two backslashes and r give one backslash and the letter r; one backslash and n give an LF
    // alone, since 1 / 2 is 0.
    if (next == 'r' || next == 'n') {
      out.append(count / 2, '\\');
      if (count % 2)
        out += next == 'r' ? '\r' : '\n';
      else
        out += next;
      i = run + 1;
    } else {
      out.append(count, '\\');
      i = run;
    }
  }
  return out;
}

TDocINI TDocINI::CreateFromFile(const std::string& fileName) {
  TDocINI d;
  d.LoadFromFile(fileName);
  return d;
}

bool TDocINI::IsValidSectionName(std::string_view name) const {
  return !name.empty() && name.find_first_of("]\r\n") == std::string_view::npos;
}

bool TDocINI::IsValidKey(std::string_view key) const {
  if (key.empty() || key.find_first_of("=\r\n") != std::string_view::npos) return false;
  if (key.front() == CommentChar) return false;
  // "[k=...]" would read back as a header.
  std::string lead = TrimLeft(key);
  return lead.empty() || lead.front() != '[';
}

// ---- Sections and groups ----------------------------------------------------------

void TDocINI::AddSection(std::string_view name, bool force) {
  if (!IsValidSectionName(name)) return;
  if (!force && IndexOfSection(name) >= 0) return;
  Sections.push_back({std::string(name), {}});
  std::size_t bar = name.find('|');
  if (bar != std::string_view::npos) AddToGroup(name.substr(0, bar), name.substr(bar + 1));
}

// Expects the section to exist already, which is why AddSection appends before calling it. For a
// repeated name the lookup gives the first section, so the group lists that index once.
void TDocINI::AddToGroup(std::string_view parent, std::string_view child) {
  std::string full = std::string(parent) + "|" + std::string(child);
  std::int32_t section = IndexOfSection(full);
  if (section < 0) return;
  std::int32_t g = IndexOfGroup(parent);
  if (g < 0) {
    Groups.push_back({std::string(parent), {}});
    g = static_cast<std::int32_t>(Groups.size() - 1);
  }
  // The reference is taken after the push_back above, which may move the groups in memory.
  TIntArray& idx = Groups[g].SectionIndexes;
  if (std::find(idx.begin(), idx.end(), section) == idx.end()) idx.push_back(section);
}

std::int32_t TDocINI::IndexOfSection(std::string_view name) const {
  for (std::size_t i = 0; i < Sections.size(); ++i)
    if (Sections[i].Name == name) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t TDocINI::IndexOfGroup(std::string_view name) const {
  for (std::size_t i = 0; i < Groups.size(); ++i)
    if (Groups[i].Name == name) return static_cast<std::int32_t>(i);
  return -1;
}

// Sections sharing the name are searched in turn, so a key absent from the first is still found in
// a later one. Used is mutable, so even const lookups set it, IndexOfKey included.
std::pair<std::int32_t, std::int32_t> TDocINI::FindKey(std::string_view section,
                                                       std::string_view key) const {
  for (std::size_t s = 0; s < Sections.size(); ++s) {
    if (Sections[s].Name != section) continue;
    const auto& items = Sections[s].Items;
    for (std::size_t k = 0; k < items.size(); ++k)
      if (items[k].Key == key) {
        items[k].Used = true;
        return {static_cast<std::int32_t>(s), static_cast<std::int32_t>(k)};
      }
  }
  return {-1, -1};
}

std::int32_t TDocINI::IndexOfKey(std::string_view section, std::string_view key) const {
  return FindKey(section, key).second;
}

// ---- Writing --------------------------------------------------------------------------

bool TDocINI::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsValidSectionName(section) || !IsValidKey(key)) return false;
  AddSection(section, false);
  std::string stored = IniEscapeValue(value);
  auto [s, k] = FindKey(section, key);
  if (s >= 0) {
    Sections[s].Items[k].Value = std::move(stored);
    Sections[s].Items[k].Refused = false;  // a new value, not the one refused
  } else {
    Sections[IndexOfSection(section)].Items.push_back({std::string(key), std::move(stored)});
  }
  return true;
}

bool TDocINI::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool TDocINI::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  return WriteString(section, key, IntText(value));
}

// For the key "t", the rows {x, y}, {} and {z} give "t|0|0", "t|0|1", "t|1|-" and "t|2|0". An
// empty table just removes the old keys.
bool TDocINI::WriteStrArray2D(std::string_view section, std::string_view key,
                              const TStrArray2D& table) {
  if (!IsValidSectionName(section) || !IsValidKey(key)) return false;
  const std::string base = std::string(key) + "|";
  DeleteKeysWithPrefix(section, base);
  for (std::size_t r = 0; r < table.size(); ++r) {
    const std::string rowBase = base + IntText(static_cast<std::int64_t>(r)) + "|";
    if (table[r].empty()) {
      WriteString(section, rowBase + std::string(kEmptyRowColumn), "");
      continue;
    }
    for (std::size_t c = 0; c < table[r].size(); ++c)
      WriteString(section, rowBase + IntText(static_cast<std::int64_t>(c)), table[r][c]);
  }
  return true;
}

// ---- Reading --------------------------------------------------------------------------

std::string TDocINI::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  auto [s, k] = FindKey(section, key);
  if (s < 0) return std::string(fallback);
  return IniUnescapeValue(Sections[s].Items[k].Value);
}

bool TDocINI::TryReadString(std::string_view section, std::string_view key,
                            std::string& value) const {
  auto [s, k] = FindKey(section, key);
  value = s < 0 ? std::string() : IniUnescapeValue(Sections[s].Items[k].Value);
  return s >= 0;
}

bool TDocINI::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  auto [s, k] = FindKey(section, key);
  if (s < 0) return fallback;
  // A switch or number is read without the blanks a hand edit leaves.
  const std::string v = Trim(Sections[s].Items[k].Value);
  if (v == "1") return true;
  if (v == "0") return false;
  Sections[s].Items[k].Refused = true;
  return fallback;
}

bool TDocINI::TryReadBool(std::string_view section, std::string_view key, bool& value) const {
  auto [s, k] = FindKey(section, key);
  // Any other text, "0" or "yes" alike, gives false with a true result, and the key is not marked
  // refused as in ReadBool.
  value = s >= 0 && Trim(Sections[s].Items[k].Value) == "1";
  return s >= 0;
}

bool TDocINI::TryReadInteger(std::string_view section, std::string_view key,
                             std::int32_t& value) const {
  value = 0;
  auto [s, k] = FindKey(section, key);
  if (s < 0) return false;
  const std::string v = Trim(Sections[s].Items[k].Value);
  if (v.empty() || !IsIntegerText(v)) {
    Sections[s].Items[k].Refused = true;
    return false;
  }
  value = StrToIntDef(v, 0);
  return true;
}

void TDocINI::MarkRefused(std::string_view section, std::string_view key) const {
  if (auto [s, k] = FindKey(section, key); s >= 0) Sections[s].Items[k].Refused = true;
}

bool TDocINI::ReadStrArray2D(std::string_view section, std::string_view key,
                             TStrArray2D& table) const {
  table.clear();
  // One map of the keys, first section first, so a large table reads in
  // linear time instead of one section walk per cell.
  std::unordered_map<std::string_view, const std::string*> values;
  for (const auto& s : Sections) {
    if (s.Name != section) continue;
    // emplace keeps the entry already there, so for a repeated key the first one wins, as in
    // FindKey. The map holds views and pointers into Sections, which stay valid because nothing
    // here changes them.
    for (const auto& it : s.Items) values.emplace(it.Key, &it.Value);
  }
  const std::string base = std::string(key) + "|";
  // Both loops have no upper limit and end at the first gap. With "t|0|0", "t|0|2" and "t|1|0" the
  // first row has one cell, because column 1 is missing, and the second row is still read.
  for (std::size_t r = 0;; ++r) {
    const std::string rowBase = base + IntText(static_cast<std::int64_t>(r)) + "|";
    TStrArray row;
    for (std::size_t c = 0;; ++c) {
      auto it = values.find(rowBase + IntText(static_cast<std::int64_t>(c)));
      if (it == values.end()) break;
      row.push_back(IniUnescapeValue(*it->second));
    }
    if (row.empty() && !values.count(rowBase + std::string(kEmptyRowColumn))) break;
    table.push_back(std::move(row));
  }
  return !table.empty();
}

// ---- Deleting ----------------------------------------------------------------------------

bool TDocINI::DeleteKey(std::string_view section, std::string_view key) {
  auto [s, k] = FindKey(section, key);
  if (s < 0) return false;
  auto& items = Sections[s].Items;
  items.erase(items.begin() + k);
  // The lines that followed the deleted key now follow the key before it
  // (or the header); the cells after it move down with their keys.
  const std::size_t row = static_cast<std::size_t>(s) + 1;
  if (row < Comments.Items.size()) {
    TStrArray& cells = Comments.Items[row];
    // With keys a, b and c, deleting b (k = 1) takes cell 2, joins its lines to cell 1 after a,
    // and moves cell 3 down to cell 2 for c. For the first key the lines go to cell 0, after the
    // header.
    const std::size_t cell = static_cast<std::size_t>(k) + 1;
    if (cell < cells.size()) {
      if (!cells[cell].empty()) {
        std::string& before = cells[cell - 1];
        before = before.empty() ? cells[cell] : before + std::string(kCRLF) + cells[cell];
      }
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(cell));
      cells.emplace_back();
    }
  }
  // Runs after the erase so that the new numbers close the gap; s still names the right section
  // because no section was removed.
  if (key.find('|') != std::string_view::npos) RenumberListKeys(s);
  return true;
}

bool TDocINI::DeleteKeysWithPrefix(std::string_view section, std::string_view prefix) {
  const std::int32_t s = IndexOfSection(section);
  if (s < 0) return false;
  // Going down from the last item, an erase never moves an unvisited item out of reach. If a key
  // occurs twice, DeleteKey takes the first one; the later one drops to k - 1 and is met in the
  // next pass.
  for (std::int32_t k = static_cast<std::int32_t>(Sections[s].Items.size()) - 1; k >= 0; --k) {
    if (k >= static_cast<std::int32_t>(Sections[s].Items.size())) continue;
    // A copy is needed: DeleteKey erases the item and still looks for a bar in the key afterwards,
    // when a view into the item would no longer show the same text.
    const std::string key = Sections[s].Items[k].Key;
    if (key.compare(0, prefix.size(), prefix) == 0) DeleteKey(section, key);
  }
  return true;
}

void TDocINI::RenumberListKeys(std::int32_t sectionIndex) {
  if (sectionIndex < 0 || static_cast<std::size_t>(sectionIndex) >= Sections.size()) return;
  // "f|3", "g|5", "f|7" and "t|0|1" become "f|0", "g|0", "f|1" and "t|0|1": a new counter starts
  // at 0, and the second bar exempts the last key.
  std::unordered_map<std::string, std::int32_t> counters;
  for (auto& it : Sections[sectionIndex].Items) {
    std::size_t bar = it.Key.find('|');
    if (bar == std::string::npos || it.Key.find('|', bar + 1) != std::string::npos) continue;
    std::string part = it.Key.substr(0, bar);
    std::int32_t n = counters[part]++;
    it.Key = part + "|" + IntText(n);
  }
}

// ---- Files and text ----------------------------------------------------------------------

void TDocINI::AppendComment(std::int32_t row, std::int32_t col, std::string_view lines) {
  Comments.EnsureCell(row, col);
  std::string& cell = Comments.Items[row][col];
  if (!cell.empty()) cell += kCRLF;
  cell += lines;
}

std::int32_t TDocINI::StoreSectionKeys(const std::string& name, std::vector<TItem>& pairs,
                                       bool wasEmpty) {
  // A header whose name would be refused on writing (a lone CR or LF inside
  // it) makes no section: its keys are dropped, nothing else changes.
  if (!IsValidSectionName(name)) {
    pairs.clear();
    return -1;
  }
  // The state before loading decides. Into an empty document each block goes in as its own
  // section, repeats included. When merging, a text with two [a] blocks leaves the keys of the
  // second, as each block replaces the whole list.
  std::int32_t idx = wasEmpty ? -1 : IndexOfSection(name);
  if (idx < 0) {
    AddSection(name, true);
    idx = static_cast<std::int32_t>(Sections.size() - 1);
  }
  Sections[idx].Items = std::move(pairs);
  pairs.clear();
  return idx;
}

bool TDocINI::LoadFromText(std::string_view text) {
  if (text.empty()) return false;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Taken before the first section is stored; tested later, a repeated header in the same text
  // would count as a merge.
  const bool wasEmpty = Sections.empty();
  TStrArray lines;
  ExplodeLines(lines, text);

  std::optional<std::string> current;
  std::vector<TItem> pairs;
  // Comment cells of the section being read: [0] after its header, [j+1]
  // after its key j. They are placed once the section's index is known, so
  // a merge or a header without keys never moves them to another section.
  TStrArray pending;
  std::int32_t lastStored = -1;
  auto flush = [&](std::int32_t row) {
    for (std::size_t c = 0; c < pending.size(); ++c)
      if (!pending[c].empty()) AppendComment(row, static_cast<std::int32_t>(c), pending[c]);
    pending.clear();
  };
  // Reads current without a test because pairs fill only once a header has been seen, and both
  // calls are made only with pairs present.
  auto store = [&] {
    const std::int32_t stored = StoreSectionKeys(*current, pairs, wasEmpty);
    if (stored < 0) {
      pending.clear();
      return;
    }
    lastStored = stored;
    flush(lastStored + 1);
  };

  for (const std::string& line : lines) {
    // The shortest key line, such as "k=", has two characters. One-character lines are dropped, a
    // lone "#" included, and blank lines are not kept either.
    if (utf8::CountChars(line) < 2) continue;
    const std::string trimmed = Trim(line);
    if (trimmed.empty()) continue;
    // The first "]" has to be the last character, which matches the ban on "]" in section names;
    // "[]" is too short to count as a header.
    if (trimmed.size() > 2 && trimmed.front() == '[' && trimmed.find(']') == trimmed.size() - 1) {
      if (!pairs.empty()) store();
      // A header without keys: its comment lines stay pending and go to
      // the next section's header cell.
      current = trimmed.substr(1, trimmed.size() - 2);
      continue;
    }
    const std::size_t eq = line.find('=');
    // The line is split at its first "=", so "a=b=c" gives key "a" and value "b=c". Blanks around
    // the key stay part of it, and the value is taken as already escaped. A line beginning with
    // "=" has no key and counts as a comment.
    if (current && eq != std::string::npos && eq > 0 && line.front() != CommentChar) {
      pairs.push_back({line.substr(0, eq), line.substr(eq + 1)});
      continue;
    }
    if (!KeepComments) continue;
    // Before the first header even "k=v" lines end up here and are kept as plain text.
    if (!current) {
      AppendComment(0, 0, line);
      continue;
    }
    // For "[a]", "#x", "k=1", "#y" the first comment finds no pairs and takes cell 0; the second
    // finds one and takes cell 1.
    const std::size_t col = pairs.size();
    if (pending.size() <= col) pending.resize(col + 1);
    if (!pending[col].empty()) pending[col] += kCRLF;
    pending[col] += line;
  }
  if (!pairs.empty()) {
    store();
  } else if (!pending.empty()) {
    // Trailing headers without keys: keep their lines at the end of the
    // last section read (or at the top when there is none).
    std::string all;
    for (const std::string& p : pending)
      if (!p.empty()) all += (all.empty() ? "" : std::string(kCRLF)) + p;
    pending.clear();
    if (!all.empty()) {
      if (lastStored >= 0)
        AppendComment(lastStored + 1, static_cast<std::int32_t>(Sections[lastStored].Items.size()), all);
      else
        AppendComment(0, 0, all);
    }
  }
  return true;
}

std::string TDocINI::GetText() const {
  std::string out;
  const bool withComments = KeepComments && Comments.CountNonEmpty() > 0;
  // The grid may be smaller than the document, as sections and keys added by writing bring no
  // cells; a position outside it has no lines.
  auto cell = [this](std::size_t row, std::size_t col) -> std::string_view {
    if (row >= Comments.Items.size() || col >= Comments.Items[row].size()) return {};
    return Comments.Items[row][col];
  };
  auto comment = [&](std::size_t row, std::size_t col) {
    if (!withComments) return;
    std::string_view c = cell(row, col);
    if (c.empty()) return;
    out += c;
    out += kCRLF;
  };
  comment(0, 0);
  for (std::size_t i = 0; i < Sections.size(); ++i) {
    out += "[";
    out += Sections[i].Name;
    out += "]";
    out += kCRLF;
    comment(i + 1, 0);
    for (std::size_t j = 0; j < Sections[i].Items.size(); ++j) {
      out += Sections[i].Items[j].Key;
      out += "=";
      out += Sections[i].Items[j].Value;
      out += kCRLF;
      comment(i + 1, j + 1);
    }
  }
  return out;
}

bool TDocINI::SaveToFile(const std::string& fileName) const {
  const std::string folder = FolderOfPath(fileName);
  // A bare file name has no folder part and skips this step. The folder is looked up again after
  // ForceFolders, so the outcome rests on what exists.
  if (!folder.empty() && !IsFolder(folder)) {
    ForceFolders(folder);
    if (!IsFolder(folder)) return false;
  }
  return SaveTextFile(GetText(), fileName, cpUTF8, false, false) && IsRegularFile(fileName);
}

bool TDocINI::LoadFromFile(const std::string& fileName) {
  if (!IsRegularFile(fileName)) return false;
  // The file is read completely before LoadFromText touches the document, so an error raised while
  // reading leaves it as it was.
  return LoadFromText(LoadTextFileWithCodePage(fileName, cpUTF8));
}

}  // namespace qb
