// The settings object's files: settings files, profiles, the start file and
// "lang.cfg". A settings file is outside input (command line, file
// associations, hand edits): it is read with a size cap and without
// blocking on special files, and every value is checked before it is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "framework/limits.h"
#include "framework/save_target.h"
#include "framework/settings_container_spr.h"
#include "framework/settings_object.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {

using utf8::AsciiLowerCase;

namespace {

constexpr int kTextInformation = 1;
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

std::string Text(int id) {
  return id >= 0 && id < static_cast<int>(SprTexts.size()) ? SprTexts[id] : std::string();
}

// Present, or hidden behind a folder we may not enter: the latter is a
// file that cannot be read, not a missing one.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool IsBoolText(std::string_view v) { return v == "0" || v == "1"; }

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

// Damage, told apart from what a person writes by hand. The INI form takes
// a line it does not know (words, "=x", "[main] ; note") for a comment, so
// such lines load. But nobody types a control character outside a value:
// random bytes, a run of zeros or UTF-16 hold them in header, key or comment
// lines. And the program ends every line with a line break: a last line
// without one that is neither blank, a comment, a header nor key=value is a
// file cut short. Either way the sections that survived would load
// silently short.
bool IsDamagedSettingsText(std::string_view text, char commentChar) {
  const auto hasControl = [](std::string_view part) {
    return std::any_of(part.begin(), part.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return (u < 0x20 && c != '\t') || u == 0x7F;
    });
  };
  TStrArray lines;
  ExplodeLines(lines, text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string trimmed = Trim(line);
    const bool header =
        trimmed.size() > 2 && trimmed.front() == '[' && trimmed.find(']') == trimmed.size() - 1;
    const std::size_t eq = line.find('=');
    const bool keyLine = !header && eq != std::string::npos && eq > 0 && line.front() != commentChar;
    // Values may hold control characters: the program writes them as typed.
    if (hasControl(keyLine ? std::string_view(line).substr(0, eq) : std::string_view(line))) return true;
    const bool last = i + 1 == lines.size();
    if (last && !text.empty() && text.back() != '\n' && text.back() != '\r' && !trimmed.empty() &&
        !header && !keyLine && trimmed.front() != commentChar && trimmed.front() != ';')
      return true;
  }
  return false;
}

std::string RefusedLine(const std::string& section, const std::string& key,
                        const std::string& value) {
  return "[" + section + "] " + key + "=" + value;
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

// The file and, when the system names one, the reason. A writer's own
// error already names both.
std::string FailureDetail(const std::string& path, const std::string& caught) {
  if (!caught.empty()) return caught;
  const std::string reason = WriteFailureReason(path);
  return reason.empty() ? path : path + "\n" + reason;
}

}  // namespace

std::string TSettingsObj::SettingsFolder() const {
  return saveToAppDir_ ? GetProgramFolder() : GetConfigFolder(ProgName);
}

void TSettingsObj::ShowMessage(bool error, int textID, const std::string& extra) const {
  if (!OnMessage) return;
  TSettingsMessage m;
  m.IsError = error;
  m.Title = Text(error ? kTextError : kTextInformation);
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
    if (showMessage) ShowMessage(true, fault);
    return false;
  }
  TConfigSaver doc;
  WriteDocument(doc);
  if (OnSaveSettings) OnSaveSettings(doc);
  bool ok = false;
  std::string target, caught;
  try {
    if (mode == 0) {
      target = GetProgramFolder() + name;
      ok = doc.SaveToProgramFolder(name);
    } else if (mode == 1) {
      const std::string folder = GetConfigFolder(ProgName);
      target = folder.empty() ? name : folder + name;
      ok = doc.SaveToUserFolder(name, ProgName);
    } else if (!name.empty()) {
      target = name;
      ok = doc.SaveToFile(name);
    }
  } catch (const FileError& e) {
    ok = false;
    caught = e.what();
  }
  lastSaveFailure_ = ok ? std::string() : FailureDetail(target, caught);
  if (showMessage) ShowMessage(!ok, ok ? kTextSaved : kTextNotCreated, lastSaveFailure_);
  return ok;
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

std::string TSettingsObj::FindSettingsFile(const std::string& name, bool& trusted) const {
  trusted = false;
  if (name.empty()) return {};
  const std::string program = GetProgramFolder();
  const std::string user = GetConfigFolder(ProgName);
  if (name.find('/') != std::string::npos) {
    if (!Exists(name)) return {};
    // A path into a settings folder (a profile picked in a file dialog) is
    // one of the user's own files.
    const std::string folder = CanonicalFolderOf(name);
    trusted = !folder.empty() &&
              (folder == CanonicalFolder(program) || folder == CanonicalFolder(user));
    return name;
  }
  if (!IsValidProfileName(name)) return {};
  const std::string withExt = name + "." + progFileExtSettings_;
  for (const std::string& file : {name, withExt})
    for (const std::string& folder : {program, user})
      if (!folder.empty() && Exists(folder + file)) {
        trusted = true;
        return folder + file;
      }
  // The profiles list "alpha.QBS" as "alpha": found by that name, and by
  // "alpha.qbs", the extension's case aside.
  const std::string ext = AsciiLowerCase(progFileExtSettings_);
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

bool TSettingsObj::ReadSettingsFile(const std::string& path, TConfigSaver& doc,
                                    std::string& failure) {
  // O_NONBLOCK: a FIFO put in the file's place must not hang the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure = path;
    return false;
  }
  struct stat st {};
  std::string bytes;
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
  // An empty file holds no settings: nothing to apply, nothing damaged.
  if (bytes.empty()) return false;
  const std::string text = DecodeText(bytes, cpUTF8);
  const std::string_view body = std::string_view(text).starts_with("\xEF\xBB\xBF")
                                    ? std::string_view(text).substr(3)
                                    : std::string_view(text);
  if (IsDamagedSettingsText(body, doc.CommentChar) || !doc.LoadFromText(text) ||
      doc.Sections.empty()) {
    doc = TConfigSaver();
    failure = path;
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
    if (!valid) {
      refused_.push_back(RefusedLine(section, c.IniKey, v));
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
        if (r.SaveTarget) r.SaveTarget->LoadSettings(doc, r.Section, defaults, &refused_);
        break;
      case rkCheckBox: case rkRadioButton: {
        if (!WidgetBridge || !r.Control) break;
        bool use = present && IsBoolText(v);
        if (present && !use) refused_.push_back(RefusedLine(r.Section, r.Key, v));
        if (use) {
          WidgetBridge->SetValue(r, v);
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
        if (present && !isInt) refused_.push_back(RefusedLine(r.Section, r.Key, v));
        std::int32_t value = isInt ? StrToIntDef(t, 0) : r.DefaultInt;
        // Positions are fractions of 10000; a hand-edited value outside is
        // refused rather than handed to the panel.
        if (isInt && r.Kind != rkCollapsibleSplitterOpenState && (value < 0 || value > 10000)) {
          refused_.push_back(RefusedLine(r.Section, r.Key, v));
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
        refused_.push_back(RefusedLine(kSectionTextFiles, "codepage", v));
      }
    }
    if (doc.TryReadString(kSectionTextFiles, "bom", v)) {
      if (IsBoolText(v)) {
        CodePageWriteBOM = v == "1";
      } else {
        refused_.push_back(RefusedLine(kSectionTextFiles, "bom", v));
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
          field = v == "1";
          return;
        }
        if (present) refused_.push_back(RefusedLine(kSectionSettings, key, v));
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
  bool trusted = false;
  const std::string path = FindSettingsFile(name, trusted);
  TConfigSaver doc;
  std::string failure;
  if (path.empty() || !ReadSettingsFile(path, doc, failure)) {
    if (!failure.empty()) {
      // Damaged or unreadable: shown even when the caller asked for silence,
      // so that the user learns why the defaults are in place.
      ShowMessage(true, kTextLoadingFailed, failure);
    } else if (showMessage) {
      ShowMessage(true, name == startFileName_ ? kTextNoStoredSettings : kTextNotFound);
    }
    return false;
  }
  const bool oldAuto = autoSaveOnExit_, oldAppDir = saveToAppDir_, oldSize = saveWindowSize_;
  ApplyDocument(doc, trusted);
  // The program object keeps copies of the switches: tell it.
  if ((oldAuto != autoSaveOnExit_ || oldAppDir != saveToAppDir_ || oldSize != saveWindowSize_) &&
      OnSaveSettingsChange)
    OnSaveSettingsChange();
  if (OnLoadSettings) OnLoadSettings(doc);
  if (OnRefreshDialogControls) OnRefreshDialogControls();
  if (!refused_.empty()) {
    std::string lines = path;
    for (std::size_t i = 0; i < refused_.size(); ++i) {
      if (i == limits::kMaxRefusedValuesShown) {
        lines += "\n…";
        break;
      }
      lines += "\n" + refused_[i];
    }
    // The file loaded; these values alone took their defaults.
    ShowMessage(true, kTextValuesRefused, lines);
  } else if (showMessage) {
    ShowMessage(false, kTextLoaded);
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
      if (present) refused_.push_back(RefusedLine(r.Section, r.Key, v));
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
  if (!SaveSettings(saveToAppDir_ ? 0 : 1, startFileName_, false))
    ShowMessage(true, kTextNotCreated, lastSaveFailure_);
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

TStrArray TSettingsObj::GetProfileFiles(bool programFolder, bool userFolder) const {
  TStrArray files;
  // "alpha.QBS" is a profile as the command line takes it: the extension's
  // case does not count (the start file's name does).
  const std::string suffix = AsciiLowerCase("." + progFileExtSettings_);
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
      if (!it->is_regular_file(ec2) || fileName == startFileName_) continue;
      files.push_back(folder + fileName);
    }
  };
  if (userFolder) scan(GetConfigFolder(ProgName));
  if (programFolder) scan(GetProgramFolder());
  std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return AsciiLowerCase(a) < AsciiLowerCase(b);
  });
  return files;
}

TStrArray TSettingsObj::GetProfileNames(bool programFolder, bool userFolder) const {
  TStrArray names;
  for (const std::string& f : GetProfileFiles(programFolder, userFolder)) {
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

bool TSettingsObj::DeleteStoredSettings() {
  TStrArray remaining;
  if (!DeleteConfigFolder(ProgName)) {
    const std::string user = GetConfigFolder(ProgName);
    remaining.push_back(user.empty() ? ProgName : user);
  }
  // In portable use the settings live beside the program: the page promises
  // that all of them go.
  if (saveToAppDir_) {
    const std::string program = GetProgramFolder();
    TStrArray files = GetProfileFiles(true, false);
    if (!program.empty()) {
      files.push_back(program + startFileName_);
      files.push_back(program + std::string(kLanguageConfigFile));
    }
    for (const std::string& f : files)
      if (Exists(f) && ::unlink(f.c_str()) != 0) remaining.push_back(f);
  }
  if (!remaining.empty()) {
    ShowMessage(true, kTextNotDeleted, Implode("\n", remaining));
    return false;
  }
  ShowMessage(false, kTextDeleted);
  if (OnProfilesChange) OnProfilesChange();
  return true;
}

bool TSettingsObj::SaveLanguageFile() {
  bool ok = false;
  std::string caught;
  try {
    ok = SaveLanguageChoice(ProgName, AsciiLowerCase(GetLanguageCode(Language)), saveToAppDir_);
  } catch (const FileError& e) {
    ok = false;
    caught = e.what();
  }
  const std::string folder = saveToAppDir_ ? GetProgramFolder() : GetConfigFolder(ProgName);
  ShowMessage(!ok, ok ? kTextSaved : kTextNotCreated,
              ok ? std::string() : FailureDetail(folder + std::string(kLanguageConfigFile), caught));
  return ok;
}

}  // namespace qb
