/*
 * Reads and writes desktop entry files and converts between argument lists and their Exec text.
 * Two layers of escaping are kept apart: BuildExecValue and SplitExecValue handle the quoting of
 * arguments, while WriteDesktopEntry and ReadDesktopEntry apply the string escape around whatever
 * value they are given. A command therefore passes through build, set and write on its way to
 * disk, and through read and split on its way back; TDesktopEntry holds values with the string
 * escape removed. The XDG folder lookups and the test guard used by the writers are here too, and
 * they read the environment on each call.
 */
#include "platform/desktop_entry.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "core/safewrite.h"

namespace qb {

namespace {

constexpr std::size_t kMaxDesktopFileSize = 1 << 20;

bool IsFieldCode(char c) { return std::string_view("fFuUdDnNickvm").find(c) != std::string_view::npos; }

// The variable counts only when it holds an absolute path; unset, empty and relative values give
// the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? std::string(v) : fallback;
}

// An unset or empty variable gives the fallback list, but one holding only relative folders gives
// an empty list, so callers have to cope with that.
TStrArray SplitPathList(const char* name, std::string_view fallback) {
  const char* v = std::getenv(name);
  std::string text = v && *v ? v : std::string(fallback);
  TStrArray out;
  std::stringstream ss(text);
  for (std::string part; std::getline(ss, part, ':');)
    if (!part.empty() && part[0] == '/') out.push_back(part);  // relative entries are ignored
  return out;
}

}  // namespace

bool BuildExecValue(const TStrArray& argv, std::string_view fieldCode, std::string& value, std::string& reason) {
  value.clear();
  if (argv.empty() || argv[0].empty()) {
    reason = "no program";
    return false;
  }
  // unsigned char matters here: as negative values, UTF-8 bytes in a path would pass for control
  // characters.
  for (unsigned char c : argv[0])
    if (c == '=' || c < 0x20 || c == 0x7F) {
      reason = "the program path holds '=' or a control character";
      return false;
    }
  for (const std::string& arg : argv) {
    if (arg.find('\0') != std::string::npos) {
      reason = "an argument holds a NUL";
      return false;
    }
    if (!value.empty()) value += ' ';
    value += '"';
    // The argument 50% $x becomes "50%% \$x" with its quotes. WriteDesktopEntry then doubles the
    // backslash, so the file holds "50%% \\$x".
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') value += '\\';
      if (c == '%') value += '%';
      value += c;
    }
    value += '"';
  }
  // Stays outside the quotes, since the Desktop Entry rules do not allow field codes inside a
  // quoted argument.
  if (!fieldCode.empty()) (value += ' ') += fieldCode;
  return true;
}

// Walks the value once with three flags: have means an argument has begun, quoted that the
// position is inside double quotes, fieldOnly that the argument began as a bare field code. On
// failure argv may already hold the arguments before the fault, so it is of use only when the
// result is true.
bool SplitExecValue(std::string_view value, TStrArray& argv) {
  argv.clear();
  std::string cur;
  bool have = false, quoted = false, fieldOnly = false;
  auto flush = [&] {
    // Testing have rather than the text keeps empty arguments: a "" b gives three, the middle one
    // empty.
    if (have && !fieldOnly) argv.push_back(cur);
    cur.clear();
    have = fieldOnly = false;
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\') {
        if (i + 1 >= value.size()) return false;
        char n = value[++i];
        // These four are the characters that BuildExecValue escapes with a backslash; any other
        // one after a backslash makes the whole value invalid.
        if (n != '"' && n != '`' && n != '$' && n != '\\') return false;
        cur += n;
      } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
        cur += '%';
        ++i;
      } else {
        cur += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      flush();
    } else if (c == '"') {
      quoted = have = true;
    } else if (c == '%' && i + 1 < value.size()) {
      // In "/opt/qb" %f the code stands alone and is dropped, leaving one argument. In --open=%f
      // the argument has already begun, so --open= remains.
      char n = value[++i];
      if (n == '%') {
        cur += '%';
      } else if (IsFieldCode(n)) {
        fieldOnly = !have;  // a bare field code is no argument of ours
      }
      have = true;
    } else {
      cur += c;
      have = true;
    }
  }
  // A quote still open at the end means that the last argument is incomplete.
  if (quoted) return false;
  flush();
  return true;
}

std::string EscapeDesktopValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      // Only a leading blank needs this, because ReadDesktopEntry trims the left of a value before
      // unescaping it. Blanks further on are written as they are.
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeDesktopValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 >= value.size()) {
      out += value[i];
      continue;
    }
    switch (char n = value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: (out += '\\') += n;  // other escapes (";" in lists) stay for the list reader
    }
  }
  return out;
}

// Returns the first match if a file repeats a key. The pointer leads into keys, so it must not be
// used after Set has added a key.
const std::string* TDesktopEntry::Find(std::string_view key) const {
  for (const auto& [k, v] : keys)
    if (k == key) return &v;
  return nullptr;
}

std::string TDesktopEntry::Value(std::string_view key) const {
  const std::string* v = Find(key);
  return v ? *v : std::string();
}

// Replaces the value in place, which keeps the order of the file; a new key goes to the end.
void TDesktopEntry::Set(std::string_view key, std::string_view value) {
  for (auto& [k, v] : keys)
    if (k == key) {
      v = value;
      return;
    }
  keys.emplace_back(key, value);
}

// Clears entry first, and it stays empty whenever the result is false, so a caller may go on with
// it as a new entry. Groups ahead of the main one, and comments or lines without "=" inside it,
// are not kept.
bool ReadDesktopEntry(const std::string& path, TDesktopEntry& entry) {
  entry = {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // One byte beyond the limit is requested, so a file that is too large shows itself by filling
  // the buffer and is refused instead of being cut off.
  std::string text(kMaxDesktopFileSize + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxDesktopFileSize) return false;
  enum { before, main, after } where = before;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string_view line(text.data() + pos, (end == std::string::npos ? text.size() : end) - pos);
    if (where == after) {
      // Takes everything from this group header to the end of the file unparsed, so action groups
      // are written back as they were read.
      entry.otherGroups.append(text, pos, std::string::npos);
      break;
    }
    if (!line.empty() && line[0] == '[') {
      if (where == before && line == "[Desktop Entry]") {
        where = main;
      } else if (where == main) {
        where = after;
        continue;  // this line starts the kept text
      }
    } else if (where == main && !line.empty() && line[0] != '#') {
      std::size_t eq = line.find('=');
      if (eq != std::string_view::npos)
        entry.keys.emplace_back(Trim(line.substr(0, eq)), UnescapeDesktopValue(TrimLeft(line.substr(eq + 1))));
    }
    pos = next;
  }
  return where != before;
}

bool WriteDesktopEntry(const std::string& path, const TDesktopEntry& entry, std::string& reason) {
  CheckWriteAllowed(path);
  std::string text = "[Desktop Entry]\n";
  for (const auto& [k, v] : entry.keys) {
    // A "=" in a key would shift the point where the line is split, a newline would start another
    // line, and a leading "[" would read as a group header. Newlines in values are fine, because
    // they are escaped.
    if (v.find('\0') != std::string::npos || k.find_first_of("=\n[") != std::string::npos) {
      reason = "invalid value for " + k;
      return false;
    }
    text += k + "=" + EscapeDesktopValue(v) + "\n";
  }
  // The blank line added here does not pile up over repeated rewrites, since the reader skips
  // blank lines in the main group.
  if (!entry.otherGroups.empty()) text += "\n" + entry.otherGroups;
  try {
    if (SafeWriteFile(path, text, true)) return true;
    reason = "cannot create " + path;
  } catch (const FileError& e) {
    reason = e.what();
  }
  return false;
}

// A bare name that PATH does not resolve is returned as it stands; "" means that Exec is missing,
// malformed or without arguments.
std::string DesktopEntryProgram(const TDesktopEntry& entry) {
  TStrArray argv;
  if (!SplitExecValue(entry.Value("Exec"), argv) || argv.empty()) return {};
  if (argv[0].find('/') != std::string::npos) return argv[0];
  QString found = QStandardPaths::findExecutable(QString::fromStdString(argv[0]));
  return found.isEmpty() ? argv[0] : found.toStdString();
}

// "My Notes!" gives "mynotes". Text without one allowed character, such as a name wholly in
// another script, gives "".
std::string SanitizeDesktopName(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-') out += c;
  }
  return out;
}

void CheckWriteAllowed(const std::string& path) {
  const char* root = std::getenv("QB_TEST_ROOT");
  if (!root || !*root) return;
  // Both paths are resolved first, so a link inside the test folder that leads out of it is
  // caught; the target itself need not exist yet.
  std::string r = std::filesystem::weakly_canonical(root).string();
  std::string p = std::filesystem::weakly_canonical(path).string();
  // The match must end at a path separator: with the root /tmp/a, /tmp/a/x passes and /tmp/ab does
  // not.
  if (p.compare(0, r.size(), r) == 0 && (p.size() == r.size() || p[r.size()] == '/')) return;
  std::fprintf(stderr, "refusing to write %s outside QB_TEST_ROOT %s\n", p.c_str(), r.c_str());
  std::abort();
}

std::string XdgConfigHome() { return EnvOr("XDG_CONFIG_HOME", QDir::homePath().toStdString() + "/.config"); }
std::string XdgDataHome() { return EnvOr("XDG_DATA_HOME", QDir::homePath().toStdString() + "/.local/share"); }
TStrArray XdgConfigDirs() { return SplitPathList("XDG_CONFIG_DIRS", "/etc/xdg"); }
TStrArray XdgDataDirs() { return SplitPathList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"); }

}  // namespace qb
