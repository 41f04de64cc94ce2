// Configuration folders and the small key=value configuration files.
//
// The per-user folder of an application is
//   $XDG_CONFIG_HOME/Halvcrest/<app>/   ($HOME/.config when XDG_CONFIG_HOME is
//                                        unset or not absolute)
// and the program folder (GetProgramFolder) serves a portable copy. On a
// normal installation the program folder is read-only: saving there fails
// and reading finds nothing, and the callers fall back to the user folder.
//
// Application and file names are single path components: an empty name,
// ".", "..", or a name holding "/", "\" or a NUL byte is refused (false or
// the empty text), so no routine reaches outside its folder.
//
// Small config files are lines of key=value, written as 7-bit text (every
// byte of 80 hex or more becomes "?") without byte-order mark, through a
// temporary file renamed over the old one; read with encoding detection. A
// file that exists but cannot be read or written, or holds more than
// limits::kMaxConfigFileBytes, raises qb::FileError (core/errors.h); a
// missing file is no error.
#pragma once

#include <string>
#include <string_view>

#include "core/basic.h"
#include "core/docini.h"

namespace qb {

// The maker's folder below the user's configuration folder.
inline constexpr std::string_view kMakerFolderName = "Halvcrest";
// The language choice: key "lang" of "lang.cfg".
inline constexpr std::string_view kLanguageConfigFile = "lang.cfg";
inline constexpr std::string_view kLanguageConfigKey = "lang";

// The per-user folder of appName with a trailing "/"; not created. Empty
// when the name is refused or no home folder is known.
std::string GetConfigFolder(std::string_view appName);

// Writes text to fileName in the per-user folder, creating the folder.
// An empty text writes an empty file. True when the file exists afterwards.
bool SaveUserConfigFile(std::string_view appName, std::string_view fileName, std::string_view text);
// The same in the program folder; false, with nothing written, for an empty
// text.
bool SaveProgramConfigFile(std::string_view fileName, std::string_view text);

// The whole file; empty when a name is refused or the file is missing.
std::string ReadUserConfigFile(std::string_view appName, std::string_view fileName);
std::string ReadProgramConfigFile(std::string_view fileName);

// The text after the first "=" of the first line that begins with key + "="
// (exact, case-sensitive, at the line's first character), untrimmed; empty
// when there is none, the file is missing or a name or the key is empty.
std::string ReadUserConfigValue(std::string_view appName, std::string_view fileName,
                                std::string_view key);
std::string ReadProgramConfigValue(std::string_view fileName, std::string_view key);
// Both places, the program folder first when programFolderFirst; a key with
// an empty value counts as missing.
std::string ReadConfigValue(std::string_view appName, std::string_view fileName,
                            std::string_view key, bool programFolderFirst);

// Removes the per-user folder with everything in it. True when the folder
// does not exist (any more); false when the name is refused or something
// could not be removed (removal stops there and the folder remains).
// Symbolic links are removed, never followed: their targets survive.
bool DeleteConfigFolder(std::string_view appName);

// Removes path and everything below it without following symbolic links (a
// link, also as path itself, is removed as a link). Refuses the empty path,
// the root and the user's home folder, compared by device and inode, so no
// spelling ("/.", "//", "/tmp/..") or link leading there passes. Stops at
// the first entry that cannot be removed. True when path does not exist
// afterwards.
bool DeleteFolderRecursive(const std::string& path);

// The language choice, program folder first; empty when none is stored.
std::string ReadLanguageChoice(std::string_view appName);
// Stores "lang=<code>" in the per-user or the program folder.
bool SaveLanguageChoice(std::string_view appName, std::string_view code, bool toProgramFolder);

// The settings document: an INI document saved to and loaded from the
// per-user or the program folder. Names are checked as above. A failing
// write raises FileError and leaves the old file.
class TConfigSaver : public TDocINI {
 public:
  TConfigSaver() = default;

  // Saves as fileName in the per-user folder (created when missing) or the
  // program folder (never created); true when the file exists afterwards.
  bool SaveToUserFolder(std::string_view fileName, std::string_view appName) const;
  bool SaveToProgramFolder(std::string_view fileName) const;
  // Loads (merges) that file; false when it is missing or empty.
  bool LoadFromUserFolder(std::string_view fileName, std::string_view appName);
  bool LoadFromProgramFolder(std::string_view fileName);
  // One folder first (the program folder when programFolderFirst), the other
  // only when that load fails; the result of the last load tried.
  bool LoadFromFolders(std::string_view fileName, std::string_view appName, bool programFolderFirst);
};

}  // namespace qb
