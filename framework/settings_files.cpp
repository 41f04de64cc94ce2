// The settings object's files: settings files, profiles, the start file and
// "lang.cfg". A settings file is outside input (command line, file
// associations, hand edits): it is read with a size cap and without
// blocking on special files, and every value is checked before it is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/fsanswer.h"
#include "core/paths.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "framework/limits.h"
#include "framework/save_target.h"
#include "framework/settings_container_spr.h"
#include "framework/settings_object.h"
#include "texts/languages.h"
#include "texts/placeholders.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {

using utf8::AsciiLowerCase;

namespace {

constexpr int kTextInformation = 1;
constexpr int kTextWarning = 3;
constexpr int kTextError = 7;
constexpr int kTextInvalidFileName = 148;
constexpr int kTextLoadingFailed = 150;
constexpr int kTextNotCreated = 154;
constexpr int kTextNotFound = 155;
constexpr int kTextDeleted = 178;
constexpr int kTextNotDeleted = 179;
constexpr int kTextSaved = 181;
constexpr int kTextLoaded = 182;
constexpr int kTextNoStoredSettings = 791;

const char* kSectionSettings = "settings";
constexpr std::string_view kProfileNameRefusedChars = "/\\";
const char* kSectionTextFiles = "textfiles";
// Read only from the user's own files.
const char* const kStorageSwitches[] = {"autosave", "location", "windowsize"};

std::string Text(int id) {
  return id >= 0 && id < static_cast<int>(SprTexts.size()) ? SprTexts[id] : std::string();
}

// Present, or hidden behind a folder we may not enter: the latter is a
// file that cannot be read, not a missing one.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// A switch is read without the blanks a hand edit leaves around it.
bool IsBoolText(std::string_view v) {
  const std::string t = Trim(v);
  return t == "0" || t == "1";
}

bool IsKnownCodePage(std::string_view v) {
  const std::string t = Trim(v);
  if (t.empty()) return false;
  if (IsIntegerText(t)) {
    const TIntArray list = GetCodePageList();
    return std::find(list.begin(), list.end(), StrToIntDef(t, 0)) != list.end();
  }
  if (StrToCodePage(t) != cpUTF8) return true;
  // StrToCodePage takes anything unknown for UTF-8: accept only its names.
  std::string n;
  for (char c : t)
    if (c != ' ' && c != '-' && c != '_' && c != '(' && c != ')') n += c;
  return AsciiLowerCase(n) == "utf8";
}

// The line as written, quoted, with what cannot be seen made visible:
// control characters as \t or \xNN, each trailing blank as "␣".
std::string VisibleLine(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') --end;
  std::string out = "\"";
  static const char* kHex = "0123456789ABCDEF";
  for (std::size_t i = 0; i < end; ++i) {
    const auto u = static_cast<unsigned char>(line[i]);
    const std::size_t len = u >= 0x80 ? utf8::DecodeAt(line, i).len : 1;
    if (len > 1) {
      out.append(line.substr(i, len));
      i += len - 1;
    } else if (line[i] == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u >= 0x7F) {  // a control, or a byte that is not UTF-8
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += line[i];
    }
  }
  for (std::size_t i = end; i < line.size(); ++i) out += "\u2423";
  return out + "\"";
}

std::string NumberedLine(std::size_t index, std::string_view line) {
  return FillPlaceholders(Text(kTextSettingsLine), {{"<X>", std::to_string(index + 1)}}) + " " +
         VisibleLine(line);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Outside a value nobody types a control character: random bytes, a run of
// zeros or UTF-16 hold them. Tabs, form feeds and the end-of-file mark are
// what editors leave.
bool HasForeignControl(std::string_view part) {
  return std::any_of(part.begin(), part.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t' && c != '\f' && c != '\x1A') || u == 0x7F;
  });
}

// The line (0-based, as ExplodeLines counts) of the first byte that is not
// UTF-8 when the bytes also hold UTF-8 characters: a file of two encodings.
// npos when the bytes are one encoding.
std::size_t MixedEncodingLine(std::string_view bytes) {
  const char brk = bytes.find('\n') != std::string_view::npos ? '\n' : '\r';
  bool sawUtf8 = false;
  std::size_t firstBad = std::string_view::npos;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const utf8::CodePoint cp = utf8::DecodeAt(bytes, pos);
    if (cp.len > 1) sawUtf8 = true;
    if (cp.len == 1 && static_cast<unsigned char>(bytes[pos]) >= 0x80 &&
        firstBad == std::string_view::npos)
      firstBad = pos;
    pos += cp.len;
  }
  if (!sawUtf8 || firstBad == std::string_view::npos) return std::string_view::npos;
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + firstBad, brk));
}

// The position of the "]" that closes a header line (trimmed): "[name]",
// or "[name]" with a "#" or ";" comment after it. npos for any other line.
std::size_t HeaderEnd(std::string_view trimmed) {
  if (trimmed.size() < 3 || trimmed.front() != '[') return std::string_view::npos;
  const std::size_t close = trimmed.find(']');
  if (close == std::string_view::npos || close < 2) return std::string_view::npos;
  std::size_t rest = close + 1;
  // Blanks as Trim counts them; a control character among them refuses the
  // line later.
  while (rest < trimmed.size() && static_cast<unsigned char>(trimmed[rest]) <= 32) ++rest;
  if (rest == trimmed.size() || trimmed[rest] == '#' || trimmed[rest] == ';') return close;
  return std::string_view::npos;
}

// Reads a settings text the way a person writes INI files: blanks around a
// key and "=" do not count, "#" and ";" begin comments (also after a
// header), form feeds, an end-of-file mark and a last line without a break
// are nothing. A text it cannot be (bytes that are not text, a header cut
// off at the end) gives the reason's text and its line; 0 when it loaded.
int ParseSettingsText(std::string_view text, TConfigSaver& doc, TSettingsObj::TLoadedLines& out,
                      std::size_t& badLine) {
  // Old editors end a file with Ctrl-Z.
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  if (end > 0 && text[end - 1] == '\x1A') {
    while (end > 0 && text[end - 1] == '\x1A') --end;
    text = text.substr(0, end);
  }
  const bool endsWithBreak = !text.empty() && (text.back() == '\n' || text.back() == '\r');
  ExplodeLines(out.Lines, text);
  std::optional<std::string> current;
  bool sectionStored = false;
  for (std::size_t i = 0; i < out.Lines.size(); ++i) {
    const std::string& line = out.Lines[i];
    const std::string trimmed = Trim(line);
    badLine = i;
    if (trimmed.empty()) continue;
    if (const std::size_t close = HeaderEnd(trimmed); close != std::string::npos) {
      if (HasForeignControl(trimmed)) return kTextLineNotText;
      current = trimmed.substr(1, close - 1);
      sectionStored = false;
      continue;
    }
    if (trimmed.front() == doc.CommentChar || trimmed.front() == ';') {
      if (HasForeignControl(line)) return kTextLineNotText;
      continue;
    }
    const std::size_t eq = line.find('=');
    const std::string key = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
    if (current && !key.empty()) {
      if (HasForeignControl(line.substr(0, eq))) return kTextLineNotText;
      std::string value = line.substr(eq + 1);
      // "key = value": the blank after "=" belongs to the form, not to the
      // value. Without one before "=" a leading blank is the value's own
      // (the program writes text values as typed).
      if (eq > 0 && IsBlank(line[eq - 1]) && !value.empty() && IsBlank(value.front()))
        value.erase(0, 1);
      if (!sectionStored) {
        const std::size_t before = doc.Sections.size();
        doc.AddSection(*current, true);
        if (doc.Sections.size() == before) {  // a name the document refuses
          out.WordLines.push_back(i);
          continue;
        }
        out.ItemLines.emplace_back();
        sectionStored = true;
      }
      doc.Sections.back().Items.push_back({key, std::move(value)});
      out.ItemLines.back().push_back(i);
      continue;
    }
    if (HasForeignControl(line)) return kTextLineNotText;
    // A header cut short at the very end: the file was cut while a section
    // began, and what follows is missing. Words at the end, one or several,
    // are words like those on any other line.
    const bool last = i + 1 == out.Lines.size() && !endsWithBreak;
    if (last && trimmed.front() == '[' && trimmed.find(']') == std::string::npos) return kTextLineCutOff;
    out.WordLines.push_back(i);
  }
  return 0;
}

// The value of key, or none when the document lacks it.
std::optional<std::string> ValueOf(const TDocINI& doc, const std::string& section, const std::string& key) {
  std::string v;
  return doc.TryReadString(section, key, v) ? std::optional<std::string>(std::move(v)) : std::nullopt;
}

// Paths are compared as written: asking the file system could hang.
bool SameFile(const std::string& a, const std::string& b) {
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// Puts a stored item into doc where it stood in its file: after the nearest
// key before it that doc holds, in its section, which is made after the
// nearest section before it when doc lacks it.
void PlaceItem(TDocINI& doc, const std::string& section, const TDocINI::TItem& item,
               const TStrArray& keysBefore, const TStrArray& sectionsBefore) {
  std::int32_t s = doc.IndexOfSection(section);
  if (s < 0) {
    std::size_t at = 0;
    for (const std::string& before : sectionsBefore)
      if (const std::int32_t b = doc.IndexOfSection(before); b >= 0) {
        at = static_cast<std::size_t>(b) + 1;
        break;
      }
    doc.Sections.insert(doc.Sections.begin() + static_cast<std::ptrdiff_t>(at), {section, {}});
    // Groups count sections by index.
    for (TDocINI::TGroup& g : doc.Groups)
      for (std::int32_t& index : g.SectionIndexes)
        if (index >= static_cast<std::int32_t>(at)) ++index;
    s = static_cast<std::int32_t>(at);
  }
  std::vector<TDocINI::TItem>& items = doc.Sections[static_cast<std::size_t>(s)].Items;
  for (TDocINI::TItem& it : items)
    if (it.Key == item.Key) {
      it.Value = item.Value;
      return;
    }
  std::size_t at = 0;
  for (const std::string& before : keysBefore) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const TDocINI::TItem& it) { return it.Key == before; });
    if (found != items.end()) {
      at = static_cast<std::size_t>(found - items.begin()) + 1;
      break;
    }
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), {item.Key, item.Value});
}

// The folder of path, resolved, with a trailing "/"; empty when unknown.
std::string CanonicalFolderOf(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  if (ec) return {};
  std::string folder = p.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string CanonicalFolder(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  std::string s = std::filesystem::weakly_canonical(std::filesystem::path(folder), ec).string();
  if (ec) return {};
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// Why nothing could be written at path, in the system's words: the first
// obstacle found by trying what the safe writer does (a missing folder that
// cannot be made, a folder without write access, a read-only file system,
// a name too long, a folder in the file's place). Empty when every step
// works now.
std::string WriteFailureReason(const std::string& path) {
  if (path.empty()) return std::strerror(ENOENT);
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  // The nearest folder that exists is where a missing one would be made.
  std::filesystem::path existing = folder;
  std::error_code ec;
  while (!std::filesystem::is_directory(existing, ec)) {
    struct stat st {};
    if (::stat(existing.c_str(), &st) == 0) return std::strerror(ENOTDIR);
    if (!existing.has_parent_path() || existing.parent_path() == existing)
      return std::strerror(ENOENT);
    existing = existing.parent_path();
  }
  if (::access(existing.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  if (existing != folder) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax > 0 && std::filesystem::path(path).filename().string().size() >
                         static_cast<std::size_t>(nameMax))
    return std::strerror(ENAMETOOLONG);
  // Under a temporary's name: a probe cut off by a kill goes with the next
  // save in that folder.
  const std::string probe = SafeWriteTempName(path);
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

// Without an application there is no loop to keep turning (a tool, a test,
// a forked child, whose copy of the workers' pool has no threads): the
// files are then written and read on this thread.
bool HasLoop() { return QCoreApplication::instance() != nullptr; }

// query on a worker while the window waits (AwaitFs: shown after a moment,
// with Cancel), or here without a loop; no value: the user cancelled.
template <typename T, typename Query>
std::optional<T> AwaitOrRun(const std::string& path, Query query) {
  return HasLoop() ? AwaitFs<T>(path, std::move(query)) : std::optional<T>(query());
}

// The folder a wait on the profiles names: the user's, else the program's.
std::string WaitedFolder(const TSettingsObj::TProfilePlaces& places) {
  return places.UserFolder.empty() ? places.ProgramFolder : places.UserFolder;
}

// The file and, when the system names one, the reason. A writer's own
// error already names both.
std::string FailureDetail(const std::string& path, const std::string& caught) {
  if (!caught.empty()) return caught;
  const std::string reason = WriteFailureReason(path);
  return reason.empty() ? path : path + "\n" + reason;
}

// Where the settings of name are: a path as it is, a profile's name in the
// program's folder, then the user's. It asks the file system: a worker's call.
std::string FindSettingsFileIn(const std::string& name, const std::string& extension, const std::string& program,
                               const std::string& user, bool& trusted) {
  trusted = false;
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) {
    if (!Exists(name)) return {};
    // A path into a settings folder (a profile picked in a file dialog) is
    // one of the user's own files.
    const std::string folder = CanonicalFolderOf(name);
    trusted = !folder.empty() &&
              (folder == CanonicalFolder(program) || folder == CanonicalFolder(user));
    return name;
  }
  if (!TSettingsObj::IsValidProfileName(name)) return {};
  const std::string withExt = name + "." + extension;
  for (const std::string& file : {name, withExt})
    for (const std::string& folder : {program, user})
      if (!folder.empty() && Exists(folder + file)) {
        trusted = true;
        return folder + file;
      }
  // The profiles list "alpha.QBS" as "alpha": found by that name, and by
  // "alpha.qbs", the extension's case aside.
  const std::string ext = AsciiLowerCase(extension);
  for (const std::string& file : {name, withExt}) {
    if (AsciiLowerCase(GetFileExtWithoutDot(file)) != ext) continue;
    const std::size_t stem = file.size() - ext.size();  // up to and with the dot
    for (const std::string& folder : {program, user}) {
      if (folder.empty()) continue;
      std::error_code ec;
      for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
           it.increment(ec)) {
        const std::string fileName = it->path().filename().string();
        if (fileName.size() == file.size() && fileName.compare(0, stem, file, 0, stem) == 0 &&
            AsciiLowerCase(fileName.substr(stem)) == ext) {
          trusted = true;
          return folder + fileName;
        }
      }
    }
  }
  return {};
}

// The bytes of a settings file, capped; false, failure the path, when it
// cannot be read. A worker's call.
bool ReadSettingsBytes(const std::string& path, std::string& bytes, std::string& failure) {
  // O_NONBLOCK: a FIFO put in the file's place must not hang the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure = path;
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_size) <= limits::kMaxSettingsFileBytes;
  if (ok) {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      // The file may grow after fstat: the cap holds for what is read.
      if (limits::kMaxSettingsFileBytes - bytes.size() < static_cast<std::size_t>(n)) {
        ok = false;
        break;
      }
      bytes.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) {
    failure = path;
    return false;
  }
  return true;
}

}  // namespace

std::string TSettingsObj::SettingsFolder() const {
  return saveToAppDir_ ? GetProgramFolder() : GetConfigFolder(ProgName);
}

void TSettingsObj::ShowMessage(TSettingsMessageKind kind, int textID, const std::string& extra) const {
  if (!OnMessage) return;
  TSettingsMessage m;
  m.Kind = kind;
  m.Title = Text(kind == TSettingsMessageKind::Error     ? kTextError
                 : kind == TSettingsMessageKind::Warning ? kTextWarning
                                                         : kTextInformation);
  m.Text = Text(textID);
  if (!extra.empty()) m.Text += "\n\n" + extra;
  OnMessage(m);
}

int TSettingsObj::ProfileNameFault(std::string_view name) {
  if (name.empty()) return kTextInvalidFileName;
  // "." and ".." too: a profile is never hidden and never a folder.
  if (name.front() == '.') return kTextNameStartsWithDot;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return kTextNameHasControlChar;
  // Any name the file system takes, but no second folder level: "/", and the
  // backslash, which the settings folders' helpers keep out as well.
  if (name.find_first_of(kProfileNameRefusedChars) != std::string_view::npos) return kTextNameHasSlash;
  return 0;
}

bool TSettingsObj::IsValidProfileName(std::string_view name) { return ProfileNameFault(name) == 0; }

// ---- Saving --------------------------------------------------------------------------------

void TSettingsObj::WriteDocument(TConfigSaver& doc) const {
  const bool only = SaveNoDefaultValues;
  for (const TSettingsObjRegisteredControl& r : registrations_) {
    switch (r.Kind) {
      case rkSettingsContainer:
        if (r.Container) r.Container->SaveSettings(doc, only);
        break;
      case rkFileListView:
        if (r.FileList) r.FileList->SaveSettings(doc, r.Section, saveWindowSize_, only);
        break;
      case rkSaveSettingsContainer:
        if (r.SaveTarget) r.SaveTarget->SaveSettings(doc, r.Section, only);
        break;
      case rkCheckBox: case rkRadioButton: {
        if (!WidgetBridge || !r.Control) break;
        const std::string v = WidgetBridge->Value(r) == "1" ? "1" : "0";
        if (only && v == std::to_string(r.DefaultInt)) break;
        doc.WriteString(r.Section, r.Key, v);
        break;
      }
      case rkComboBoxText: case rkTextComboBox: {
        if (!WidgetBridge || !r.Control) break;
        const std::string v = WidgetBridge->Value(r);
        if (only && v == r.DefaultText) break;
        doc.WriteString(r.Section, r.Key, v);
        break;
      }
      case rkVirtualListView:
        if (WidgetBridge && r.Control) doc.WriteStrArray2D(r.Section, r.Key, WidgetBridge->Table(r));
        break;
      default: break;
    }
  }
  auto writeCustom = [&](const TSettingsObjCustomControl& c, const std::string& section) {
    if (!c.InUse || !c.Save || c.IniKey.empty()) return;
    if (only && c.ValueText == c.DefaultText) return;
    doc.WriteString(section, c.IniKey, c.ValueText);
  };
  for (std::int32_t t = 0; t < CustomTabCount(); ++t)
    for (const TSettingsObjCustomControl& c : customControls_)
      if (c.Tab == t) writeCustom(c, customTabs_[t].Section);
  if (TabCodePage) {
    doc.WriteString(kSectionTextFiles, "codepage", CodePageToName(CodePage, false));
    doc.WriteBool(kSectionTextFiles, "bom", CodePageWriteBOM);
  }
  if (TabSaveSettings) {
    if (!only || autoSaveOnExit_) doc.WriteBool(kSectionSettings, "autosave", autoSaveOnExit_);
    if (!only || saveToAppDir_) doc.WriteBool(kSectionSettings, "location", saveToAppDir_);
    if (!only || !saveWindowSize_) doc.WriteBool(kSectionSettings, "windowsize", saveWindowSize_);
    for (const TSettingsObjCustomControl& c : customControls_)
      if (c.Tab == kSaveSettingsTab) writeCustom(c, kSectionSettings);
  }
}

bool TSettingsObj::SaveSettings(std::int32_t mode, const std::string& name, bool showMessage) {
  if (const int fault = mode != 2 ? ProfileNameFault(name) : 0) {
    if (showMessage) ShowMessage(TSettingsMessageKind::Error, fault);
    return false;
  }
  TConfigSaver doc;
  WriteDocument(doc);
  if (OnSaveSettings) OnSaveSettings(doc);
  // The program folder is used as it is, never made; the others are.
  std::string target;
  if (mode == 0) {
    const std::string folder = GetProgramFolder();
    target = folder.empty() ? std::string() : folder + name;
  } else if (mode == 1) {
    const std::string folder = GetConfigFolder(ProgName);
    target = folder.empty() ? std::string() : folder + name;
  } else {
    target = name;
  }
  if (target.empty()) {
    lastSaveFailure_ = (name.empty() ? ProgName : name) + "\n" + std::strerror(ENOENT);
    if (showMessage) ShowMessage(TSettingsMessageKind::Error, kTextNotCreated, lastSaveFailure_);
    return false;
  }
  KeepRefusedValues(doc, target);
  // Written by a worker while the window waits: a settings folder or a file
  // the user names may lie on a share. Its reason is found there too.
  const auto detail = [](const std::string& t, int) {
    const std::string reason = WriteFailureReason(t);
    return reason.empty() ? t : t + "\n" + reason;
  };
  TPlaceResult placed;
  if (HasLoop()) {
    placed = AwaitPlaceBytes(target, doc.GetText(), mode != 0, detail);
  } else {
    placed = PlaceBytesOnto(doc.GetText(), target, mode != 0);
    if (!placed.Ok && placed.Error.empty()) placed.Error = detail(target, placed.Err);
  }
  // A cancelled save kept the old file: nothing to say.
  lastSaveFailure_ = placed.Ok || placed.Cancelled ? std::string() : placed.Error;
  if (showMessage && !placed.Cancelled)
    ShowMessage(placed.Ok ? TSettingsMessageKind::Information : TSettingsMessageKind::Error,
                placed.Ok ? kTextSaved : kTextNotCreated, lastSaveFailure_);
  return placed.Ok;
}

void TSettingsObj::WriteEveryValue(TConfigSaver& doc) {
  const bool onlyChanged = SaveNoDefaultValues;
  SaveNoDefaultValues = false;
  WriteDocument(doc);
  SaveNoDefaultValues = onlyChanged;
  if (OnSaveSettings) OnSaveSettings(doc);
  SaveWindowStateSettings(doc);
}

void TSettingsObj::RetakeValuesInEffect() {
  if (keptValues_.empty()) return;
  TConfigSaver now;
  WriteEveryValue(now);
  for (auto& [path, kept] : keptValues_)
    for (TKeptValue& k : kept) k.InEffect = ValueOf(now, k.Section, k.Key);
}

void TSettingsObj::KeepRefusedValues(TConfigSaver& doc, const std::string& target) {
  const auto file = std::find_if(keptValues_.begin(), keptValues_.end(),
                                 [&](const auto& entry) { return SameFile(entry.first, target); });
  if (file == keptValues_.end()) return;
  TConfigSaver now;
  WriteEveryValue(now);
  std::vector<TKeptValue>& kept = file->second;
  // A value the user has set since is written as set, and is not kept again.
  std::erase_if(kept, [&](const TKeptValue& k) { return ValueOf(now, k.Section, k.Key) != k.InEffect; });
  for (const TKeptValue& k : kept) PlaceItem(doc, k.Section, {k.Key, k.Stored}, k.KeysBefore, k.SectionsBefore);
  if (kept.empty()) keptValues_.erase(file);
}

void TSettingsObj::SaveWindowStateSettings(TConfigSaver& doc) const {
  if (!saveWindowSize_ || !WidgetBridge) return;
  for (const TSettingsObjRegisteredControl& r : registrations_) {
    if (!r.Control) continue;
    switch (r.Kind) {
      case rkSplitterPanel: case rkCollapsibleSplitterPosition: {
        const std::int32_t pos = StrToIntDef(WidgetBridge->Value(r), 0);
        if (pos > 0) doc.WriteInteger(r.Section, r.Key, pos);
        break;
      }
      case rkCollapsiblePanel: case rkCollapsibleSplitterOpenState: {
        const std::int32_t state = StrToIntDef(WidgetBridge->Value(r), r.DefaultInt);
        if (SaveNoDefaultValues && state == r.DefaultInt) break;
        doc.WriteInteger(r.Section, r.Key, state);
        break;
      }
      default: break;
    }
  }
}

// ---- Loading -------------------------------------------------------------------------------

bool TSettingsObj::ParseSettingsBytes(const std::string& path, const std::string& bytes, TConfigSaver& doc,
                                      std::string& failure, TLoadedLines& lines) {
  // An empty file holds no settings: nothing to apply, nothing damaged.
  if (bytes.empty()) return false;
  const std::string_view raw = std::string_view(bytes).starts_with("\xEF\xBB\xBF")
                                   ? std::string_view(bytes).substr(3)
                                   : std::string_view(bytes);
  const std::string text = DecodeText(raw, cpUTF8);
  std::size_t badLine = 0;
  int reason = ParseSettingsText(text, doc, lines, badLine);
  if (const std::size_t mixed = MixedEncodingLine(raw); reason == 0 && mixed != std::string::npos) {
    reason = kTextMixedEncodings;
    badLine = mixed;
  }
  if (reason != 0) {
    doc = TConfigSaver();
    failure = path;
    if (badLine < lines.Lines.size()) failure += "\n" + NumberedLine(badLine, lines.Lines[badLine]);
    failure += "\n" + Text(reason);
    lines = TLoadedLines();
    return false;
  }
  return true;
}

void TSettingsObj::LoadCustomValue(const TDocINI& doc, const std::string& section,
                                   TSettingsObjCustomControl& c, bool isSaveTab) {
  if (!c.InUse || !c.Save || c.IniKey.empty()) return;
  std::string v;
  bool present = doc.TryReadString(section, c.IniKey, v);
  const std::string t = Trim(v);
  std::int32_t number = 0;
  TColor color = 0;
  const bool isInt = IsIntegerText(t);
  if (isInt) number = StrToIntDef(t, 0);
  if (present) {
    bool valid = true;
    switch (c.ControlType) {
      case ctCheckBox: case ctRadioButton: valid = t == "0" || t == "1"; break;
      case ctColorEditTextTop: case ctColorEditTextBeside:
        valid = ParseHashColor(t, color);
        break;
      case ctCodePageComboBoxTextTop: case ctCodePageComboBoxTextBeside:
        valid = IsKnownCodePage(t);
        break;
      case ctRadioGroup: {
        valid = false;
        for (std::int32_t m : c.Members) {
          const TSettingsObjCustomControl& b = customControls_[m];
          if ((isInt && b.ControlID == number) || b.ItemText == v) valid = true;
        }
        break;
      }
      default: break;
    }
    const auto id = static_cast<std::size_t>(&c - customControls_.data());
    if (valid && id < customChecks_.size() && customChecks_[id]) valid = customChecks_[id](v);
    if (!valid) {
      doc.MarkRefused(section, c.IniKey);
      v = c.DefaultText;
    }
  } else if (LoadDefaultValueIfNoKey) {
    v = c.DefaultText;
  } else {
    return;
  }
  c.ValueText = v;
  const std::string tv = Trim(v);
  if (IsIntegerText(tv)) {
    c.ValueInt = StrToIntDef(tv, 0);
    return;
  }
  if (isSaveTab) return;
  switch (c.ControlType) {
    case ctRadioGroup: {
      c.ValueInt = c.DefaultInt;
      for (std::int32_t m : c.Members)
        if (customControls_[m].ItemText == v) c.ValueInt = customControls_[m].ControlID;
      break;
    }
    case ctCodePageComboBoxTextTop: case ctCodePageComboBoxTextBeside:
      c.ValueInt = StrToCodePage(tv);
      break;
    default: c.ValueInt = 0; break;
  }
}

void TSettingsObj::ApplyDocument(const TConfigSaver& doc, bool trusted) {
  const bool defaults = LoadDefaultValueIfNoKey;
  for (TSettingsObjRegisteredControl& r : registrations_) {
    std::string v;
    const bool present = !r.Key.empty() && doc.TryReadString(r.Section, r.Key, v);
    switch (r.Kind) {
      case rkSettingsContainer:
        if (r.Container) r.Container->LoadSettings(doc, defaults);
        break;
      case rkFileListView:
        if (r.FileList) r.FileList->LoadSettings(doc, r.Section, defaults);
        break;
      case rkSaveSettingsContainer:
        if (r.SaveTarget) r.SaveTarget->LoadSettings(doc, r.Section, defaults);
        break;
      case rkCheckBox: case rkRadioButton: {
        if (!WidgetBridge || !r.Control) break;
        bool use = present && IsBoolText(v);
        if (present && !use) doc.MarkRefused(r.Section, r.Key);
        if (use) {
          WidgetBridge->SetValue(r, Trim(v));
        } else if (defaults) {
          WidgetBridge->SetValue(r, r.DefaultInt == 1 ? "1" : "0");
        }
        break;
      }
      case rkComboBoxText: case rkTextComboBox:
        if (!WidgetBridge || !r.Control) break;
        if (present) {
          WidgetBridge->SetValue(r, v);
        } else if (defaults) {
          WidgetBridge->SetValue(r, r.DefaultText);
        }
        if (r.Kind == rkTextComboBox) WidgetBridge->SetLanguage(r, Language);
        break;
      case rkSplitterPanel: case rkCollapsibleSplitterPosition:
      case rkCollapsibleSplitterOpenState: {
        if (!r.Control) break;
        const std::string t = Trim(v);
        const bool isInt = present && IsIntegerText(t);
        if (present && !isInt) doc.MarkRefused(r.Section, r.Key);
        std::int32_t value = isInt ? StrToIntDef(t, 0) : r.DefaultInt;
        // Positions are fractions of 10000; a hand-edited value outside is
        // refused rather than handed to the panel.
        if (isInt && r.Kind != rkCollapsibleSplitterOpenState && (value < 0 || value > 10000)) {
          doc.MarkRefused(r.Section, r.Key);
          break;
        }
        if (isInt || (r.Kind == rkCollapsibleSplitterOpenState && defaults))
          deferredPanelStates_.push_back({r.Control, r.Kind, value});
        break;
      }
      case rkVirtualListView: {
        TStrArray2D table;
        if (WidgetBridge && r.Control && doc.ReadStrArray2D(r.Section, r.Key, table))
          WidgetBridge->SetTable(r, table);
        break;
      }
      default: break;
    }
  }
  for (std::int32_t t = 0; t < CustomTabCount(); ++t)
    for (TSettingsObjCustomControl& c : customControls_)
      if (c.Tab == t) LoadCustomValue(doc, customTabs_[t].Section, c, false);
  if (TabCodePage) {
    std::string v;
    if (doc.TryReadString(kSectionTextFiles, "codepage", v)) {
      if (IsKnownCodePage(v)) {
        CodePage = IsIntegerText(Trim(v)) ? StrToIntDef(Trim(v), CodePage) : StrToCodePage(Trim(v));
      } else {
        doc.MarkRefused(kSectionTextFiles, "codepage");
      }
    }
    if (doc.TryReadString(kSectionTextFiles, "bom", v)) {
      if (IsBoolText(v)) {
        CodePageWriteBOM = Trim(v) == "1";
      } else {
        doc.MarkRefused(kSectionTextFiles, "bom");
      }
    }
  }
  if (TabSaveSettings) {
    // The storage switches come only from the user's own files: a file from
    // elsewhere must not switch on auto-save over the start file.
    if (trusted) {
      auto readSwitch = [&](const char* key, bool& field, bool fallback) {
        std::string v;
        const bool present = doc.TryReadString(kSectionSettings, key, v);
        if (present && IsBoolText(v)) {
          field = Trim(v) == "1";
          return;
        }
        if (present) doc.MarkRefused(kSectionSettings, key);
        if (defaults) field = fallback;
      };
      readSwitch("autosave", autoSaveOnExit_, false);
      readSwitch("location", saveToAppDir_, false);
      readSwitch("windowsize", saveWindowSize_, true);
    }
    for (TSettingsObjCustomControl& c : customControls_)
      if (c.Tab == kSaveSettingsTab) LoadCustomValue(doc, kSectionSettings, c, true);
  }
}

bool TSettingsObj::LoadSettings(const std::string& name, bool showMessage) {
  refused_.clear();
  // Found and read on a worker while the window waits (the file or a
  // settings folder may lie on a share); parsed here.
  struct Found {
    std::string path, bytes, failure;
    bool trusted = false, read = false;
  };
  auto find = [name, ext = progFileExtSettings_, program = GetProgramFolder(), user = GetConfigFolder(ProgName)] {
    Found f;
    f.path = FindSettingsFileIn(name, ext, program, user, f.trusted);
    f.read = !f.path.empty() && ReadSettingsBytes(f.path, f.bytes, f.failure);
    return f;
  };
  const std::optional<Found> found = HasLoop() ? AwaitFs<Found>(name, std::move(find)) : std::optional<Found>(find());
  if (!found) return false;  // cancelled: the settings stay as they are
  const bool trusted = found->trusted;
  const std::string& path = found->path;
  TConfigSaver doc;
  std::string failure = found->failure;
  TLoadedLines lines;
  if (!found->read || !ParseSettingsBytes(path, found->bytes, doc, failure, lines)) {
    if (!failure.empty()) {
      // Damaged or unreadable: shown even when the caller asked for silence,
      // so that the user learns why the defaults are in place.
      ShowMessage(TSettingsMessageKind::Error, kTextLoadingFailed, failure);
    } else if (showMessage) {
      ShowMessage(TSettingsMessageKind::Error, name == startFileName_ ? kTextNoStoredSettings : kTextNotFound);
    }
    return false;
  }
  // Only comments and headers hold no setting, as an empty file: applied,
  // they would read as every key missing (every column off). Their lines
  // of words are still named below.
  if (!doc.Sections.empty()) {
    const bool oldAuto = autoSaveOnExit_, oldAppDir = saveToAppDir_, oldSize = saveWindowSize_;
    ApplyDocument(doc, trusted);
    // The program object keeps copies of the switches: tell it.
    if ((oldAuto != autoSaveOnExit_ || oldAppDir != saveToAppDir_ || oldSize != saveWindowSize_) &&
        OnSaveSettingsChange)
      OnSaveSettingsChange();
    if (OnLoadSettings) OnLoadSettings(doc);
    if (OnRefreshDialogControls) OnRefreshDialogControls();
  }
  // Lines the program neither read nor would write: an auto-save drops
  // them, so the user hears of them now. The storage switches of a file
  // from elsewhere are written, but not read.
  TConfigSaver written;
  WriteEveryValue(written);
  const auto isIgnoredSwitch = [&](const std::string& section, const std::string& key) {
    return !trusted && TabSaveSettings && section == kSectionSettings &&
           std::any_of(std::begin(kStorageSwitches), std::end(kStorageSwitches),
                       [&](const char* k) { return key == k; });
  };
  std::vector<std::size_t> unused = lines.WordLines, refused;
  std::vector<TKeptValue> kept;
  for (std::size_t s = 0; s < doc.Sections.size() && s < lines.ItemLines.size(); ++s) {
    const TDocINI::TSection& section = doc.Sections[s];
    for (std::size_t k = 0; k < section.Items.size() && k < lines.ItemLines[s].size(); ++k) {
      const TDocINI::TItem& item = section.Items[k];
      if (item.Refused) {
        refused.push_back(lines.ItemLines[s][k]);
        refused_.push_back("[" + section.Name + "] " + item.Key + "=" + IniUnescapeValue(item.Value));
        // The value as written stays in this file until the user sets one.
        TKeptValue v{section.Name, item.Key, item.Value, {}, {}, ValueOf(written, section.Name, item.Key)};
        for (std::size_t b = k; b-- > 0;) v.KeysBefore.push_back(section.Items[b].Key);
        for (std::size_t b = s; b-- > 0;) v.SectionsBefore.push_back(doc.Sections[b].Name);
        kept.push_back(std::move(v));
      } else if (!item.Used && (written.IndexOfKey(section.Name, item.Key) < 0 ||
                                isIgnoredSwitch(section.Name, item.Key))) {
        unused.push_back(lines.ItemLines[s][k]);
      }
    }
  }
  std::erase_if(keptValues_, [&](const auto& entry) { return SameFile(entry.first, path); });
  if (!kept.empty()) keptValues_[std::filesystem::path(path).lexically_normal().string()] = std::move(kept);
  std::sort(unused.begin(), unused.end());
  std::sort(refused.begin(), refused.end());
  const auto listed = [&](const std::vector<std::size_t>& entries) {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i == limits::kMaxRefusedValuesShown) {
        text += "\n…";
        break;
      }
      // Two appends: GCC 12 at -O3 takes "\n" + a temporary for an
      // overlapping copy (-Wrestrict) and fails the Release build.
      text += '\n';
      text += NumberedLine(entries[i], lines.Lines[entries[i]]);
    }
    return text;
  };
  if (!refused.empty() || !unused.empty()) {
    // The file loaded; these values alone took their defaults, these lines
    // are not kept. Not an error: the rest is in effect.
    std::string extra = path;
    if (!refused.empty()) extra += listed(refused);
    if (!refused.empty() && !unused.empty()) extra += "\n\n" + Text(kTextLinesNotUsed);
    if (!unused.empty()) extra += listed(unused);
    ShowMessage(TSettingsMessageKind::Warning, refused.empty() ? kTextLinesNotUsed : kTextValuesRefused, extra);
  } else if (showMessage) {
    ShowMessage(TSettingsMessageKind::Information, kTextLoaded);
  }
  return true;
}

void TSettingsObj::LoadWindowStateSettings(const TConfigSaver& doc) {
  if (!saveWindowSize_ || !WidgetBridge) return;
  for (const TSettingsObjRegisteredControl& r : registrations_) {
    if (r.Kind != rkCollapsiblePanel || !r.Control) continue;
    std::string v;
    const bool present = doc.TryReadString(r.Section, r.Key, v);
    if (present && IsBoolText(Trim(v))) {
      WidgetBridge->SetValue(r, Trim(v));
    } else {
      if (present) doc.MarkRefused(r.Section, r.Key);
      if (LoadDefaultValueIfNoKey) WidgetBridge->SetValue(r, std::to_string(r.DefaultInt));
    }
  }
}

void TSettingsObj::ApplyDeferredPanelStates() {
  if (!saveWindowSize_) return;
  for (const TSettingsObjDeferredPanelState& d : deferredPanelStates_) {
    if (!d.Control || !WidgetBridge) continue;
    TSettingsObjRegisteredControl r;
    r.Control = d.Control;
    r.Kind = d.Kind;
    WidgetBridge->SetValue(r, std::to_string(d.Value));
  }
  deferredPanelStates_.clear();
}

void TSettingsObj::OwnerShow() {
  if (saveWindowSize_) ApplyDeferredPanelStates();
}

void TSettingsObj::OwnerCloseQuery() {
  if (!autoSaveOnExit_ || BatchMode) return;
  // Quiet when it works; a start file that could not be written is said,
  // or the user would find the old settings at the next start.
  if (!SaveSettings(saveToAppDir_ ? 0 : 1, startFileName_, false) && !lastSaveFailure_.empty())
    ShowMessage(TSettingsMessageKind::Error, kTextNotCreated, lastSaveFailure_);
}

bool TSettingsObj::LoadStartSettings(const TStrArray& commandLineParams) {
  // What a save killed midway left behind; a running instance's stays.
  if (const std::string folder = SettingsFolder(); !folder.empty()) RemoveStaleSafeWriteTempsIn(folder);
  bool result = true;
  if (!BatchMode || BatchLoadStartSettingsInBatchMode) result = LoadSettings(startFileName_, false);
  const std::string ext = AsciiLowerCase(progFileExtSettings_);
  for (const std::string& p : commandLineParams) {
    if (AsciiLowerCase(GetFileExtWithoutDot(p)) != ext || p.empty()) continue;
    // A command-line file is a path, relative to the working folder.
    std::string path = p;
    if (path.front() != '/') {
      std::error_code ec;
      path = (std::filesystem::current_path(ec) / p).string();
    }
    result = LoadSettings(path, false);
  }
  return result;
}

// ---- Profiles, deletion, language file ------------------------------------------------------

TSettingsObj::TProfilePlaces TSettingsObj::ProfilePlaces(bool programFolder, bool userFolder) const {
  TProfilePlaces places;
  if (userFolder) places.UserFolder = GetConfigFolder(ProgName);
  if (programFolder) places.ProgramFolder = GetProgramFolder();
  places.Extension = progFileExtSettings_;
  places.StartFileName = startFileName_;
  return places;
}

TStrArray TSettingsObj::GetProfileFiles(const TProfilePlaces& places) {
  TStrArray files;
  // "alpha.QBS" is a profile as the command line takes it: the extension's
  // case does not count (the start file's name does).
  const std::string suffix = AsciiLowerCase("." + places.Extension);
  auto scan = [&](const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string fileName = it->path().filename().string();
      if (fileName.size() <= suffix.size() ||
          AsciiLowerCase(fileName.substr(fileName.size() - suffix.size())) != suffix)
        continue;
      std::error_code ec2;
      if (!it->is_regular_file(ec2) || fileName == places.StartFileName) continue;
      files.push_back(folder + fileName);
    }
  };
  scan(places.UserFolder);
  scan(places.ProgramFolder);
  std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return AsciiLowerCase(a) < AsciiLowerCase(b);
  });
  return files;
}

TStrArray TSettingsObj::GetProfileNames(const TProfilePlaces& places) {
  TStrArray names;
  for (const std::string& f : GetProfileFiles(places)) {
    const std::string n = GetFileNameWithoutExt(f);
    const std::string key = AsciiLowerCase(n);
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& x) { return AsciiLowerCase(x) == key; }))
      names.push_back(n);
  }
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return AsciiLowerCase(a) < AsciiLowerCase(b);
  });
  return names;
}

std::optional<TStrArray> TSettingsObj::AwaitProfileNames(bool programFolder, bool userFolder) const {
  const TProfilePlaces places = ProfilePlaces(programFolder, userFolder);
  return AwaitOrRun<TStrArray>(WaitedFolder(places), [places] { return GetProfileNames(places); });
}

void TSettingsObj::AskProfileNames(const QObject* context, std::function<void(TStrArray)> onNames) const {
  const TProfilePlaces places = ProfilePlaces(true, true);
  if (!HasLoop()) return onNames(GetProfileNames(places));
  AskFs<TStrArray>(WaitedFolder(places), context, [places] { return GetProfileNames(places); }, std::move(onNames));
}

std::optional<TStrArray> TSettingsObj::StoredSettingsFiles() const {
  const TProfilePlaces places = ProfilePlaces(saveToAppDir_, true);
  const std::string user = places.UserFolder;
  return AwaitOrRun<TStrArray>(WaitedFolder(places), [places, user] {
    TStrArray files = GetProfileFiles(places);
    for (const std::string& folder : {places.UserFolder, places.ProgramFolder}) {
      if (folder.empty()) continue;
      for (const std::string& name : {places.StartFileName, std::string(kLanguageConfigFile)})
        if (Exists(folder + name)) files.push_back(folder + name);
    }
    // The per-user folder goes whole: an editor's backup or a file the user
    // keeps there goes too, so it is named as well.
    TStrArray others;
    std::error_code ec;
    if (!user.empty())
      for (std::filesystem::directory_iterator it(user, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        if (std::find(files.begin(), files.end(), path) == files.end())
          others.push_back(it->is_directory(ec) ? path + "/" : path);
      }
    std::sort(others.begin(), others.end());
    files.insert(files.end(), others.begin(), others.end());
    return files;
  });
}

bool TSettingsObj::DeleteStoredSettings() {
  // In portable use the settings live beside the program: the page promises
  // that all of them go.
  const TProfilePlaces places = ProfilePlaces(saveToAppDir_, false);
  const std::string user = GetConfigFolder(ProgName);
  const std::optional<TStrArray> remaining =
      AwaitOrRun<TStrArray>(user.empty() ? places.ProgramFolder : user, [places, user, prog = ProgName] {
        TStrArray left;
        if (!DeleteConfigFolder(prog)) left.push_back(user.empty() ? prog : user);
        const std::string& program = places.ProgramFolder;
        if (program.empty()) return left;
        TStrArray files = GetProfileFiles(places);
        files.push_back(program + places.StartFileName);
        files.push_back(program + std::string(kLanguageConfigFile));
        for (const std::string& f : files)
          if (Exists(f) && ::unlink(f.c_str()) != 0) left.push_back(f);
        return left;
      });
  // Cancelled: what the worker still removes goes without a word.
  if (!remaining) return false;
  if (!remaining->empty()) {
    ShowMessage(TSettingsMessageKind::Error, kTextNotDeleted, Implode("\n", *remaining));
    return false;
  }
  ShowMessage(TSettingsMessageKind::Information, kTextDeleted);
  if (OnProfilesChange) OnProfilesChange();
  return true;
}

bool TSettingsObj::SaveLanguageFile() {
  const std::string folder = saveToAppDir_ ? GetProgramFolder() : GetConfigFolder(ProgName);
  const std::string target = folder + std::string(kLanguageConfigFile);
  struct Saved {
    bool Ok = false;
    std::string Failure;
  };
  // Written by a worker while the window waits: the settings folder may lie
  // on a share (a link from the home folder into one). Its reason is found
  // there too. A cancelled wait leaves the small write to the worker.
  const std::optional<Saved> saved = AwaitOrRun<Saved>(
      target, [prog = ProgName, code = AsciiLowerCase(GetLanguageCode(Language)), toProgram = saveToAppDir_, target] {
        Saved s;
        std::string caught;
        try {
          s.Ok = SaveLanguageChoice(prog, code, toProgram);
        } catch (const FileError& e) {
          caught = e.what();
        }
        if (!s.Ok) s.Failure = FailureDetail(target, caught);
        return s;
      });
  if (!saved) return false;
  ShowMessage(saved->Ok ? TSettingsMessageKind::Information : TSettingsMessageKind::Error, saved->Ok ? kTextSaved : kTextNotCreated, saved->Failure);
  return saved->Ok;
}

}  // namespace qb
