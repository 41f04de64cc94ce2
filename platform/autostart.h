// Autostart as XDG autostart entries: "<Entry>.desktop" (normal start) and
// "<Entry>Tray.desktop" (with "-tray") in $XDG_CONFIG_HOME/autostart for the
// current user, or in the first $XDG_CONFIG_DIRS folder + /autostart for all
// users, offered only where that folder is writable. Nothing is elevated.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/basic.h"

namespace qb {

enum TAutostartMode { amNone = 0, amNormal = 1, amTray = 2 };

struct TAutostartState {
  int mode = amNone;
  bool allUsers = false;
  bool operator==(const TAutostartState&) const = default;
};

// The program name without blanks, trimmed ("My Tool" gives "MyTool").
std::string AutostartEntryName(std::string_view programName);
std::string UserAutostartFolder();
std::string SystemAutostartFolder();

// Whether the all-users folder can be written (the folder, or the nearest
// existing folder above it). Tests replace the check; an empty function
// restores it.
bool CanWriteSystemAutostart();
void SetSystemAutostartWritableCheck(std::function<bool(const std::string& folder)> check);

// Writes (or, with remove, deletes) "<fileStem>.desktop" starting
// programPath with params (blank-separated, each one argument). True when
// the file was written and reads back as this program's entry, or when
// after a removal no such file is left. False with the reason otherwise.
bool SetAutostartRunEntry(const std::string& fileStem, const std::string& programName,
                          const std::string& programPath, const TStrArray& params, bool remove, bool allUsers,
                          std::string& reason);

// True when the folder's "<fileStem>.desktop" is an enabled entry of
// programPath (argv[0] equal after making both canonical; Hidden=true or
// X-GNOME-Autostart-enabled=false count as off); params gets the remaining
// arguments. For all users, a user file of the same name overrides the
// system one (it is what the session starts), so it is read instead.
bool GetAutostartRunEntry(const std::string& fileStem, const std::string& programPath, bool allUsers,
                          TStrArray& params);

// The current state: the user's entries first, the all-users ones winning.
TAutostartState GetAutostartState(std::string_view programName, const std::string& programPath);

// Removes every entry of the program (both names, both folders), then
// creates the chosen one. True only when every step succeeded; otherwise
// reason names what failed or remains.
bool ApplyAutostart(std::string_view programName, const std::string& programPath, TAutostartState state,
                    std::string& reason);

}  // namespace qb
