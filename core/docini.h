// The in-memory INI document behind every settings and profile file:
// sections and keys in file order (repeats kept on load), lists under
// "name|i" keys, two-dimensional tables under "key|row|col" keys, values
// with escaped line breaks, and comment lines kept at their place. Names
// compare exactly (case-sensitive, untrimmed). Used on the GUI thread only.
//
// File form: UTF-8 without BOM (a BOM is skipped on load), CR LF line ends;
// "[name]" headers, "key=value" lines, everything else a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/arrayobjs.h"
#include "core/basic.h"

namespace qb {

// Value escaping of the file form, reversible: CR and LF become "\r" and
// "\n"; a run of backslashes right before CR, LF or a literal r or n is
// doubled. Values holding none of CR, LF, "\r" and "\n" are stored as they
// are. Files written by the older rule read back as before wherever that
// rule was unambiguous (runs of one or two backslashes before r or n).
std::string IniEscapeValue(std::string_view value);
std::string IniUnescapeValue(std::string_view stored);

class TDocINI {
 public:
  struct TItem {
    std::string Key;
    std::string Value;  // escaped form, as in the file
    // Set once a read or write has found the key: what the settings code
    // never asked for is a line it would drop.
    mutable bool Used = false;
    // Set when a reader found the key but could not take its value: the
    // value stays the one in place or the default.
    mutable bool Refused = false;
  };
  struct TSection {
    std::string Name;
    std::vector<TItem> Items;
  };
  struct TGroup {
    std::string Name;        // the parent of "parent|child" section names
    TIntArray SectionIndexes;  // no duplicates
  };

  std::vector<TSection> Sections;
  std::vector<TGroup> Groups;
  // Non-key lines are kept on load and written back.
  bool KeepComments = true;
  // Cell (0, 0): lines before the first header; row i+1 belongs to section
  // i: column 0 the lines after its header, column j+1 those after key j.
  // Several lines in one cell are joined with CR LF.
  TStrArray2DObj Comments;
  // A line starting with this character is never a key line.
  char CommentChar = '#';

  TDocINI() = default;
  // A new document loaded from the file (a missing file gives an empty one).
  // Raises FileError (core/errors.h) when the file exists but cannot be
  // opened or read.
  static TDocINI CreateFromFile(const std::string& fileName);
  virtual ~TDocINI() = default;
  TDocINI(const TDocINI&) = default;
  TDocINI& operator=(const TDocINI&) = default;
  TDocINI(TDocINI&&) = default;
  TDocINI& operator=(TDocINI&&) = default;

  // A section name that is empty or holds "]", CR or LF, and a key that is
  // empty, holds "=", CR or LF, or starts with "[" or CommentChar would
  // change the file's structure on reload: such names are refused.
  bool IsValidSectionName(std::string_view name) const;
  bool IsValidKey(std::string_view key) const;

  // Sets the key in the first section named section that holds it, else
  // appends it to the first section of that name (created when missing).
  // False, with nothing changed, for a refused section name or key.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  // Replaces the table under key: the old "key|..." keys are deleted, then
  // every cell is written as "key|r|c" in row-major order; an empty row
  // is written as the marker key "key|r|-" so that the rows after it stay.
  bool WriteStrArray2D(std::string_view section, std::string_view key, const TStrArray2D& table);

  // The unescaped value from the first section named section that holds key.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  bool TryReadString(std::string_view section, std::string_view key, std::string& value) const;
  // "1" true, "0" false, anything else or a missing key the fallback. Read,
  // like every reader here, from the first section that holds the key (so a
  // WriteBool is always what the next ReadBool sees). A present value that
  // is neither is marked refused.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
  // False and value false when missing; otherwise true and value == "1".
  bool TryReadBool(std::string_view section, std::string_view key, bool& value) const;
  // True only for an existing integer text (value then the number, else 0);
  // a present value that is no integer is marked refused.
  bool TryReadInteger(std::string_view section, std::string_view key, std::int32_t& value) const;
  // Marks the key that the readers find as refused: a reader that checks a
  // value itself says so here. Nothing happens for a missing key.
  void MarkRefused(std::string_view section, std::string_view key) const;
  // Rows r = 0, 1, ... of "key|r|c" cells until a row has neither cell 0
  // nor the empty-row marker. True when at least one row was read.
  bool ReadStrArray2D(std::string_view section, std::string_view key, TStrArray2D& table) const;

  // Creates the folder when missing and writes GetText as UTF-8 without BOM
  // through the safe writer. False when the folder or file cannot be made;
  // a failing write raises FileError and leaves the old file.
  bool SaveToFile(const std::string& fileName) const;
  // False for a missing or empty file; otherwise merges the file in (see
  // LoadFromText). Raises FileError (core/errors.h) when the file exists but
  // cannot be opened or read; the document is then unchanged.
  bool LoadFromFile(const std::string& fileName);
  // Into an empty document: every section and key in file order, repeats
  // kept. Into a document with sections: a section of the text replaces the
  // keys of the first section of that name; new sections are appended.
  // A header without keys creates no section. False for an empty text.
  bool LoadFromText(std::string_view text);
  std::string GetText() const;

  // Appends a section without keys when force is set or none of that name
  // exists ("parent|child" names join the parent's group). Refused names
  // are ignored.
  void AddSection(std::string_view name, bool force);
  void AddToGroup(std::string_view parent, std::string_view child);
  std::int32_t IndexOfSection(std::string_view name) const;
  bool SectionExists(std::string_view name) const { return IndexOfSection(name) >= 0; }
  std::int32_t IndexOfGroup(std::string_view name) const;
  // Index of the key within the first section named section that holds it.
  std::int32_t IndexOfKey(std::string_view section, std::string_view key) const;

  // Removes the key from the first section that holds it; the comment lines
  // that followed it join those of the key before. A key holding "|"
  // renumbers the section's lists. False when no section holds the key.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Deletes every key of the first section of that name that begins with
  // prefix (from the last to the first). False when the section is missing.
  bool DeleteKeysWithPrefix(std::string_view section, std::string_view prefix);
  // List keys "name|x" (exactly one "|") are renamed "name|0", "name|1", ...
  // in document order, a counter per name. Table keys with two or more "|"
  // are left alone, so no other table of the section is touched.
  void RenumberListKeys(std::int32_t sectionIndex);

 private:
  // (section index, item index) of the key, or (-1, -1).
  std::pair<std::int32_t, std::int32_t> FindKey(std::string_view section,
                                                std::string_view key) const;
  std::int32_t StoreSectionKeys(const std::string& name, std::vector<TItem>& pairs,
                                bool wasEmpty);
  void AppendComment(std::int32_t row, std::int32_t col, std::string_view lines);
};

}  // namespace qb
