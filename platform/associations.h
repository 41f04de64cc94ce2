// File associations on the freedesktop desktop: a shared-mime-info package
// for an extension the MIME database does not know, the program's desktop
// entry with MimeType in $XDG_DATA_HOME/applications, and the default set
// through xdg-mime (which writes $XDG_CONFIG_HOME/mimeapps.list). Outside
// programs run through QProcess with an argument list and a timeout; a
// missing tool is a failure with its name, never a silent success.
#pragma once

#include <string>
#include <string_view>

#include "core/basic.h"

namespace qb {

// The program's desktop ID and the vendor prefix of its MIME packages.
inline constexpr std::string_view kDesktopId = "halvcrest-quillbox.desktop";
inline constexpr std::string_view kMimeVendor = "halvcrest-quillbox";

// Runs program with args (never through a shell), waiting at most
// timeoutMs. True when it ran and exited with 0; out gets its standard
// output; reason names the program and what failed.
bool RunTool(const std::string& program, const TStrArray& args, std::string& out, std::string& reason,
             int timeoutMs = 15000);

// The extension lower-cased without a leading "." ("" when nothing is left
// or it holds "/" or a control character).
std::string NormalizeExtension(std::string_view extension);

// The MIME type of "x.<ext>" in the system's database, or the program's own
// type "application/x-quillbox-<description>" (sanitised) when there is none.
std::string MimeTypeForExtension(std::string_view extension, std::string_view description, bool& ownType);

// The program's desktop entry file in $XDG_DATA_HOME/applications.
std::string ProgramDesktopFile();

// Associates the extension with programPath: installs the MIME package when
// needed, writes the desktop entry (Exec "<path>" %f, MimeType merged),
// updates the desktop database and sets the default. True only when every
// step succeeded and xdg-mime then names our entry; reason says otherwise.
bool AssociateFileExtension(std::string_view extension, std::string_view description, std::string_view programName,
                            const std::string& programPath, std::string& reason);

// Removes only what AssociateFileExtension wrote: our default line in
// mimeapps.list (every other byte kept), the type in our MimeType, the
// MIME package. True when every step succeeded.
bool RemoveFileAssociation(std::string_view extension, std::string_view description, std::string& reason);

// The program the desktop opens the extension with: the default entry's
// Exec argv[0], resolved through PATH; "" when there is none.
std::string GetAssociatedProgram(std::string_view extension, std::string_view description);

// mimeapps.list text without our default for type: the value of that key in
// [Default Applications] loses desktopId (the line goes when nothing is
// left); every other byte stays.
std::string RemoveMimeAppsDefault(std::string_view text, std::string_view type, std::string_view desktopId);

}  // namespace qb
