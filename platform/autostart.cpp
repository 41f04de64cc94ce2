/*
 * Turns starting the program at login on or off by writing and deleting desktop entries in the
 * user's or the all-users autostart folder. A state of mode and scope maps to one file: the scope
 * picks the folder, the mode picks the name and the "-tray" argument. ApplyAutostart clears all
 * four possible files before it writes the chosen one, and GetAutostartState probes the same four
 * to rebuild the state. Reading and the check after writing share ReadOwnEntry, so both agree on
 * what counts as the program's entry. The one piece of state in memory is the replaceable check
 * for a writable folder.
 */
#include "platform/autostart.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/desktop_entry.h"

namespace qb {

namespace fs = std::filesystem;

namespace {

// Returned by reference so that the setter can assign to it; while it is empty,
// CanWriteSystemAutostart uses FolderWritable.
std::function<bool(const std::string&)>& WritableCheck() {
  static std::function<bool(const std::string&)> check;
  return check;
}

// Climbs to the nearest existing folder, because missing ones would be created under it. With only
// /etc present, "/etc/xdg/autostart" is judged by /etc. Adding an entry to a folder needs both
// write and search permission.
bool FolderWritable(const std::string& folder) {
  fs::path p(folder);
  std::error_code ec;
  while (!p.empty() && !fs::exists(p, ec)) {
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return access(p.c_str(), W_OK | X_OK) == 0;
}

// Resolves links, so the same program reached through two paths compares equal. The path is
// returned unchanged when it cannot be resolved.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(path, ec);
  return ec ? path : c.string();
}

// The stem goes into the path as it is; SetAutostartRunEntry refuses an empty one or one with "/"
// beforehand.
std::string EntryPath(const std::string& stem, bool allUsers) {
  return (allUsers ? SystemAutostartFolder() : UserAutostartFolder()) + "/" + stem + ".desktop";
}

bool ReadOwnEntry(const std::string& path, const std::string& programPath, TStrArray& params) {
  params.clear();
  TDesktopEntry e;
  if (!ReadDesktopEntry(path, e)) return false;
  // A missing Type disqualifies the entry, while a missing Hidden or X-GNOME-Autostart-enabled
  // leaves it enabled.
  if (e.Value("Type") != "Application" || e.IsTrue("Hidden") || e.Value("X-GNOME-Autostart-enabled") == "false")
    return false;
  TStrArray argv;
  if (!SplitExecValue(e.Value("Exec"), argv) || argv.empty()) return false;
  if (Canonical(argv[0]) != Canonical(programPath)) return false;
  params.assign(argv.begin() + 1, argv.end());
  return true;
}

}  // namespace

std::string AutostartEntryName(std::string_view programName) {
  std::string out;
  for (char c : programName)
    if (c != ' ') out += c;
  return Trim(out);
}

std::string UserAutostartFolder() { return XdgConfigHome() + "/autostart"; }

std::string SystemAutostartFolder() {
  TStrArray dirs = XdgConfigDirs();
  // The list is empty when XDG_CONFIG_DIRS holds only relative folders, as these are skipped.
  return (dirs.empty() ? std::string("/etc/xdg") : dirs[0]) + "/autostart";
}

bool CanWriteSystemAutostart() {
  const std::string folder = SystemAutostartFolder();
  return WritableCheck() ? WritableCheck()(folder) : FolderWritable(folder);
}

void SetSystemAutostartWritableCheck(std::function<bool(const std::string&)> check) {
  WritableCheck() = std::move(check);
}

bool SetAutostartRunEntry(const std::string& fileStem, const std::string& programName,
                          const std::string& programPath, const TStrArray& params, bool remove, bool allUsers,
                          std::string& reason) {
  if (fileStem.empty() || programPath.empty() || fileStem.find('/') != std::string::npos) {
    reason = "no entry name or program";
    return false;
  }
  const std::string path = EntryPath(fileStem, allUsers);
  if (remove) {
    std::error_code ec;
    // Looks at the link itself, so a dangling link is still found and deleted rather than taken
    // for a missing file. An entry that is not there counts as removed.
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    CheckWriteAllowed(path);
    fs::remove(path, ec);
    if (!ec) return true;
    reason = path + ": " + ec.message();
    return false;
  }
  TStrArray argv{programPath};
  argv.insert(argv.end(), params.begin(), params.end());
  // Starts from an empty entry, so keys of an older file with this name do not survive.
  TDesktopEntry e;
  std::string exec;
  if (!BuildExecValue(argv, "", exec, reason)) return false;
  e.Set("Type", "Application");
  e.Set("Name", programName.empty() ? fileStem : programName);
  e.Set("Exec", exec);
  e.Set("Terminal", "false");
  if (!WriteDesktopEntry(path, e, reason)) return false;
  TStrArray back;
  // Reads the file back through the parser, which proves that quoting and escaping kept the
  // program and each argument intact.
  if (ReadOwnEntry(path, programPath, back) && back == params) return true;
  reason = path + ": the written entry does not read back";
  return false;
}

bool GetAutostartRunEntry(const std::string& fileStem, const std::string& programPath, bool allUsers,
                          TStrArray& params) {
  params.clear();
  std::error_code ec;
  std::string path = EntryPath(fileStem, false);
  if (allUsers) {
    if (fs::exists(path, ec)) return false;  // the user's file decides, and it is no all-users entry
    path = EntryPath(fileStem, true);
  }
  return ReadOwnEntry(path, programPath, params);
}

// Later hits overwrite earlier ones: all-users beats the user's own, and within a folder the Tray
// file beats the normal one. The mode comes from the stored arguments, not from the file name, so
// a Tray file without "-tray" reports amNormal.
TAutostartState GetAutostartState(std::string_view programName, const std::string& programPath) {
  const std::string name = AutostartEntryName(programName);
  TAutostartState state;
  TStrArray params;
  for (bool allUsers : {false, true})
    for (int mode : {amNormal, amTray})
      if (GetAutostartRunEntry(mode == amTray ? name + "Tray" : name, programPath, allUsers, params))
        state = {params == TStrArray{"-tray"} ? amTray : amNormal, allUsers};
  return state;
}

bool ApplyAutostart(std::string_view programName, const std::string& programPath, TAutostartState state,
                    std::string& reason) {
  const std::string name = AutostartEntryName(programName);
  reason.clear();
  bool ok = true;
  // Old entries go first, so that switching from normal to tray does not leave both files and
  // start the program twice. A failed removal is noted but does not stop the rest.
  for (bool allUsers : {true, false})
    for (const std::string& stem : {name, name + "Tray"}) {
      std::string why;
      if (!SetAutostartRunEntry(stem, std::string(programName), programPath, {}, true, allUsers, why)) {
        ok = false;
        reason += (reason.empty() ? "" : "\n") + why;
      }
    }
  if (state.mode == amNone) return ok;
  std::string why;
  const bool tray = state.mode == amTray;
  if (!SetAutostartRunEntry(tray ? name + "Tray" : name, std::string(programName), programPath,
                            tray ? TStrArray{"-tray"} : TStrArray{}, false, state.allUsers, why)) {
    reason += (reason.empty() ? "" : "\n") + why;
    return false;
  }
  // Still false if a removal failed earlier, even though the new entry was written.
  return ok;
}

}  // namespace qb
