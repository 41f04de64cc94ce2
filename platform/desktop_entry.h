// Desktop Entry files (.desktop): the one reader and writer of autostart
// entries, the program's association entry and shortcuts. Values follow the
// Desktop Entry rules (string escapes \s \n \t \r \\; Exec arguments quoted
// and escaped a second time), never the INI document's escaping.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basic.h"

namespace qb {

// The Exec value (before the string escape) of argv: every argument in
// double quotes with '"', '`', '$' and '\' escaped by a backslash and '%'
// doubled, then fieldCode ("%f", "%u", ... or empty) unquoted. False, with
// reason, for an empty argv or an executable holding '=' or a control
// character (the Exec key cannot carry them safely); arguments other than
// the executable may hold anything but NUL.
bool BuildExecValue(const TStrArray& argv, std::string_view fieldCode, std::string& value, std::string& reason);

// The arguments of an Exec value (already string-unescaped): quoting
// removed, "%%" made "%", field codes dropped. False for unbalanced quotes
// or an invalid escape inside quotes.
bool SplitExecValue(std::string_view value, TStrArray& argv);

// The string escape of a value (\\, \n, \t, \r; a leading blank as \s) and
// its reverse.
std::string EscapeDesktopValue(std::string_view value);
std::string UnescapeDesktopValue(std::string_view value);

// The group "[Desktop Entry]" as ordered key/value pairs (values
// unescaped). Other groups (actions) are kept as raw lines.
struct TDesktopEntry {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string otherGroups;  // raw text after the main group

  const std::string* Find(std::string_view key) const;
  std::string Value(std::string_view key) const;  // "" when missing
  void Set(std::string_view key, std::string_view value);
  bool IsTrue(std::string_view key) const { return Value(key) == "true"; }
};

// Reads a desktop file (at most 1 MiB). False when it cannot be read or has
// no "[Desktop Entry]" group.
bool ReadDesktopEntry(const std::string& path, TDesktopEntry& entry);

// Writes the entry through the safe writer (folders created). False with
// the reason when writing fails; refuses values with a NUL.
bool WriteDesktopEntry(const std::string& path, const TDesktopEntry& entry, std::string& reason);

// argv[0] of the entry's Exec, resolved through PATH when it has no "/"
// ("" when there is none).
std::string DesktopEntryProgram(const TDesktopEntry& entry);

// Only [a-z0-9.+-] of the lower-cased text (other characters dropped), for
// desktop IDs and MIME type names.
std::string SanitizeDesktopName(std::string_view text);

// Test safety: with QB_TEST_ROOT set, a write outside that folder aborts
// the process (a fault then fails the test instead of changing the real
// desktop). Called by every writer of this layer.
void CheckWriteAllowed(const std::string& path);

// The XDG folders of the freedesktop specifications, with their defaults.
std::string XdgConfigHome();
std::string XdgDataHome();
TStrArray XdgConfigDirs();
TStrArray XdgDataDirs();

}  // namespace qb
